/*
 * Keeps the description of one item or composite key consistent while it is built, and answers
 * questions about it once it is in use. The storage type decides the category and language type,
 * and the category in turn drives the size, text and key rules. A complete simple item is its own
 * component 0, while a composite key points to other items without holding references to them. The
 * key size of a composite key and the collator are filled in on first demand by const methods,
 * through atomics, so that readers need no lock.
 */
#include "items/Item.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/UnicodeManager.h"
#include "items/Link.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "values/Any.h"
#include "values/Decimal.h"

namespace {

// Relaxed order is enough: the number only has to be unique, and orders no other memory.
std::atomic<uint64_t> gnNextKeyValueIndice{0};

}  // namespace

CItem::CItem()
    : m_nKeyValueIndice(gnNextKeyValueIndice.fetch_add(1, std::memory_order_relaxed)), m_tabDefaultValues(1) {}

CItem::CItem(const char* pszName, const char* pszSourceName, const char* pszNameInSource, int32_t nIndiceInSource,
             uint32_t nLogicalIndice, uint32_t nPhysicalIndice, int32_t nKeyIndice, uint32_t nDimension,
             uint32_t nItemSize, uint32_t nOffset, eVXTYPES eType, const char* pszGUID)
    : CItem() {
    SetAnalysisType(eType);
    xSetName(pszName);
    xSetSource(pszSourceName, pszNameInSource);
    xSetGUID(pszGUID);
    xSetDimension(nDimension);
    m_nIndiceInSource = nIndiceInSource;
    m_nLogicalIndice = nLogicalIndice;
    m_nPhysicalIndice = nPhysicalIndice;
    m_nSubItemIndice = -1;
    m_nKeyIndice = nKeyIndice;
    m_nItemSize = nItemSize;
    m_nOffset = nOffset;
    // The key word is still 0 here, so the component is stored as ascending.
    SetComponent(0, this, m_wKeyType);
    if (eType == eVXTYPES::Decimal) SetKeySize(decimal::KeySize);
}

CItem::CItem(const char* pszName, const char* pszSourceName, const char* pszNameInSource, uint32_t nLogicalIndice,
             uint32_t nPhysicalIndice, int32_t nKeyIndice, uint32_t nDimension, uint32_t nItemSize, uint32_t nOffset,
             eVXTYPES eType, const char* pszGUID, eITEMTYPE eCategory, uint16_t wKLType)
    : CItem(pszName, pszSourceName, pszNameInSource, -1, nLogicalIndice, nPhysicalIndice, nKeyIndice, nDimension,
            nItemSize, nOffset, eType, pszGUID) {
    // These replace the values that the delegated constructor derived from the storage type, so
    // they have to come after it.
    m_eCategory = eCategory;
    m_wKLType = wKLType;
}

CItem::~CItem() {
    // The collator is a raw pointer that carries a reference, so no member destructor gives it
    // back.
    FreeCollator();
}

uint32_t CItem::dwRelease() {
    const auto [dwCount, bLast] = m_clReferences.stReleaseInternal();
    // dwCount is a local copy and stays valid after the delete; no member may be touched from here
    // on.
    if (bLast) delete this;
    return dwCount;
}

int32_t CItem::nExternalRelease() {
    const auto [dwCount, bLast] = m_clReferences.stReleaseExternal();
    if (bLast) delete this;
    return static_cast<int32_t>(dwCount);
}

INAItemDescription* CItem::piGetNAItemDescription() {
    ExternalAddRef();
    return this;
}

// ---- Names

const char* CItem::pszGetUnPrefixedName(const char* pszPrefix) const {
    // Skips the length of the prefix plus one separator without comparing them; strnlen stops at
    // the end of a short name. With prefix "AB", "AB_CITY" gives "CITY" and "AB" gives an empty
    // text.
    return pszGetName() + strnlen(pszGetName(), std::strlen(pszPrefix) + 1);
}

bool CItem::bValidItemNameSyntax(const char* pszName) {
    const auto bBlank = [](char c) { return c == ' ' || c == '\t'; };
    return pszName && *pszName && !bBlank(*pszName) && !bBlank(pszName[std::strlen(pszName) - 1]);
}

void CItem::xSetName(const char* pszName) {
    m_sName = pszName;
    m_sSearchName = COptionalText::s_clSearchForm(m_sName.pszGet());
}

void CItem::xPrefixName(const char* pszPrefix) {
    char* pszName = nullptr;
    xPrefixName(&pszName, pszGetName(), pszPrefix);
    xSetName(CHeapPtr<char>(pszName).get());
}

void CItem::xPrefixName(char** ppszOut, const char* pszName, const char* pszPrefix) {
    *ppszOut = STR_xpszConcat(pszPrefix, "_", pszName);
}

void CItem::xSetGUID(const char* pszGUID) {
    // A GUID taken from pszGetGUID of this same item is left alone, as source and target would
    // overlap. Null empties it.
    if (pszGUID != m_szGUID) STR_nCopy(m_szGUID, sizeof m_szGUID, pszGUID ? pszGUID : "");
}

void CItem::xSetSource(const char* pszSourceName, const char* pszNameInSource) {
    m_sSourceName = pszSourceName;
    if (pszNameInSource) m_sNameInSource = pszNameInSource;
}

void CItem::xResetSource() {
    m_sSourceName = nullptr;
    m_sNameInSource = nullptr;
}

// ---- Types and sizes

void CItem::xSetType(_eVITEMTYPE eType) {
    if (eType < _eVITEMTYPE::Invalid || eType > _eVITEMTYPE::Decimal)
        xThrowError(family::Options, 10, err::InvalidOption);
    SetAnalysisType(eStorageTypeOf(eType));
}

// Sets the three type fields together, because predicates such as bLiteral_ read the category and
// others such as bIDAuto the storage type. Sizes, dimension and key size are untouched.
void CItem::SetAnalysisType(eVXTYPES eType) {
    m_eStorageType = eType;
    m_eCategory = stGetStorageType(eType).eCategory;
    m_wKLType = stGetStorageType(eType).wKLType;
}

bool CItem::bNumerical() const {
    using enum eITEMTYPE;
    // A range test: it relies on the order of the enumerators from I1 to UI8.
    return (m_eCategory >= I1 && m_eCategory <= UI8) || m_eCategory == Currency || m_eCategory == Duration ||
           m_eCategory == Bool || m_eCategory == Decimal;
}

bool CItem::bFloat() const {
    return m_eCategory == eITEMTYPE::R4 || m_eCategory == eITEMTYPE::R8 || m_eCategory == eITEMTYPE::Currency;
}

uint32_t CItem::nGetLogicalSize(int32_t nElement) const {
    // A negative element means the whole array. A Unicode text of 22 bytes has 20 useful ones, so
    // 10 characters, and an array of 3 gives 30.
    const uint32_t nBytes = nGetUsefulSize() * (nElement < 0 ? m_nDimension : 1);
    return bLiteralUnicode_() ? nBytes / sizeof(uint16_t) : nBytes;
}

void CItem::xSetDimension(uint32_t nDimension) {
    // Shrinking destroys the default values past the new end; growing adds empty slots. Done
    // first, so a failed allocation leaves the dimension as it was.
    m_tabDefaultValues.resize(nDimension);
    m_nDimension = nDimension;
}

void CItem::xSetLogicalSize(int32_t nSize) {
    CXError clError;
    if (!bSetLogicalSize(nSize, &clError)) xThrowError(&clError);
}

_eVCONTENTTYPE CItem::eGetContentType() const {
    return m_wFlags & FlagFormatted ? _eVCONTENTTYPE::Formatted : _eVCONTENTTYPE::Ordinary;
}

void CItem::SetContentType(_eVCONTENTTYPE eType) {
    __SetBits(m_wFlags, FlagFormatted,
              eType == _eVCONTENTTYPE::Formatted && (bLiteral_() || m_eCategory == eITEMTYPE::TextMemo));
}

// ---- The key

_eVKEYTYPE CItem::eGetKeyType() const {
    return bUnique() ? _eVKEYTYPE::Unique : bDuplicates() ? _eVKEYTYPE::Duplicates : _eVKEYTYPE::NotAKey;
}

_eVORDER CItem::eGetOrderType(int32_t nComponent) const {
    if (!bIsKey()) return _eVORDER::NotSorted;
    // The cast turns -1 into 4,294,967,295, so the whole key and any index past the end use the
    // item's own word.
    const uint16_t wKey =
        static_cast<uint32_t>(nComponent) < nGetNumComponents() ? wGetKeyType(nComponent) : m_wKeyType;
    if (wKey & keyword::Ascending) return _eVORDER::Ascending;
    return wKey & keyword::Descending ? _eVORDER::Descending : _eVORDER::NotSorted;
}

// nGetKeySize comes here for binaries and composite keys that have no stored size. A binary takes
// twice its useful size: stored on 12 bytes, 2 of them for the length, it gives (12 - 2) x 2 = 20.
uint32_t CItem::__nComputeKeySize() const {
    if (!bIsComposedKey()) return nGetUsefulSize() * 2;

    uint32_t nSize = 0;
    // Turns false for a component without an item, or one that is this key itself, which would
    // recurse without end.
    bool bResolved = true;
    for (const stCOMPONENT& stComponent : m_tabComponents) {
        // A size set on the component wins over that of its item. With one set to 4 and another
        // left at 0 whose item gives 11, the key takes 15.
        if (stComponent.nKeySize)
            nSize += stComponent.nKeySize;
        else if (stComponent.pclItem && stComponent.pclItem != this)
            nSize += stComponent.pclItem->nGetKeySize();
        else
            bResolved = false;
    }
    // A sum with an unresolved component is returned but not kept, so a later call counts again.
    // Threads that race here store the same number, hence the relaxed order.
    if (bResolved) m_nKeySize.store(nSize, std::memory_order_relaxed);
    return nSize;
}

// Ten bytes of text give 11, ten of a binary 20, and ten of a type outside the cases below stay
// 10; a decimal ignores the size.
uint32_t CItem::nCalculateKeySize(eVXTYPES eType, uint32_t nSize) {
    if (eType == eVXTYPES::Decimal) return decimal::KeySize;
    if (eType == eVXTYPES::Binary) return 2 * nSize;
    return bLiteral_(stGetStorageType(eType).eCategory) || eType == eVXTYPES::TextMemo ? nSize + 1 : nSize;
}

bool CItem::__bKeyOption(uint16_t wBit, int32_t nComponent) const {
    if (nComponent == -1) return m_wKeyType & wBit;
    // Index 0 wraps to 4,294,967,295 and fails the range test below.
    const uint32_t n = static_cast<uint32_t>(nComponent) - 1;
    // An array counts by its dimension: with 5 elements and one component, index 3 is valid and
    // reads the item's own word.
    if (n >= (bIsComposedKey() ? nGetNumComponents() : m_nDimension)) return false;
    return (n < nGetNumComponents() ? wGetKeyType(n) : m_wKeyType) & wBit;
}

void CItem::__SetKeyKind(uint16_t wKind, bool bOn) {
    if (bOn) __SetBits(m_wKeyType, keyword::AnyKind, false);
    __SetBits(m_wKeyType, wKind, bOn);
}

void CItem::__SetKeyOption(uint16_t wMask, uint16_t wBits, int32_t nComponent) {
    uint16_t& wKey = nComponent < 0 ? m_wKeyType : __stGrowComponents(nComponent).wKeyType;
    wKey = (wKey & ~wMask) | wBits;
    if (!bIsComposedKey() && m_tabComponents.size() < 2) __stGrowComponents(0).wKeyType = m_wKeyType;
}

void CItem::SetAscendant(bool bOn, int32_t nComponent) {
    SetOrderType(bOn ? _eVORDER::Ascending : _eVORDER::Descending, nComponent);
}

void CItem::SetOrderType(_eVORDER eOrder, int32_t nComponent) {
    const uint16_t wBits = eOrder == _eVORDER::Ascending    ? keyword::Ascending
                           : eOrder == _eVORDER::Descending ? keyword::Descending
                                                            : 0;
    __SetKeyOption(keyword::AnyOrder, wBits, nComponent);
}

void CItem::SetIgnoreCase(bool bOn, int32_t nComponent) {
    __SetKeyOption(keyword::IgnoreCase, bOn ? keyword::IgnoreCase : 0, nComponent);
}

void CItem::SetIgnorePunctuation(bool bOn, int32_t nComponent) {
    __SetKeyOption(keyword::IgnorePunctuation, bOn ? keyword::IgnorePunctuation : 0, nComponent);
}

void CItem::SetIgnoreAccent(bool bOn, int32_t nComponent) {
    __SetKeyOption(keyword::IgnoreAccents, bOn ? keyword::IgnoreAccents : 0, nComponent);
}

// ---- Components

CItem::stCOMPONENT& CItem::__stGrowComponents(uint32_t nComponent) {
    // Summed in size_t, since index 4,294,967,295 plus one would wrap to 0 in 32 bits. Growing can
    // move the components, so earlier references to them may be void.
    if (nComponent >= m_tabComponents.size()) m_tabComponents.resize(size_t{nComponent} + 1);
    return m_tabComponents[nComponent];
}

const char* CItem::pszGetComponent(int32_t nComponent) const {
    const auto n = static_cast<uint32_t>(nComponent);
    if (n < nGetNumComponents() && pclGetComponent(n)) return pclGetComponent(n)->pszGetName();
    return n < m_tabComponentNames.size() ? m_tabComponentNames[n].pszGet() : nullptr;
}

void CItem::SetComponent(uint32_t nComponent, CItem* pclItem, uint16_t wKeyType) {
    if (wKeyType == 0) wKeyType = pclItem && pclItem->bIsKey() ? pclItem->m_wKeyType : keyword::Ascending;
    // Replaces the whole entry, so a key size set before is lost; RebindComponent keeps it.
    __stGrowComponents(nComponent) = {wKeyType, 0, pclItem};
}

void CItem::RebindComponent(uint32_t nComponent, CItem* pclItem) {
    __stGrowComponents(nComponent).pclItem = pclItem;
    if (nComponent < m_tabComponentNames.size()) m_tabComponentNames[nComponent] = pclItem->pszGetName();
}

IVXItemDescription* CItem::piComponent(int32_t nComponent) const {
    // 0 and negative indexes wrap to large numbers and fall out of range.
    const uint32_t n = static_cast<uint32_t>(nComponent) - 1;
    return n < nGetNumComponents() ? pclGetComponent(n) : nullptr;
}

INAItemDescription* CItem::piGetItemComponent(int32_t nComponent) const {
    auto* pclItem = static_cast<CItem*>(piComponent(nComponent));
    return pclItem ? pclItem->piGetNAItemDescription() : nullptr;
}

uint32_t CItem::nGetComponentKeySize(int32_t nComponent) const {
    const uint32_t n = static_cast<uint32_t>(nComponent) - 1;
    if (n >= nGetNumComponents()) return 0;
    const stCOMPONENT& stComponent = m_tabComponents[n];
    return stComponent.nKeySize || !stComponent.pclItem ? stComponent.nKeySize : stComponent.pclItem->nGetKeySize();
}

void CItem::SetComponentKeySize(uint32_t nSize, int32_t nComponent) {
    if (nComponent >= 1 && nComponent <= MaxSize) __stGrowComponents(nComponent - 1).nKeySize = nSize;
}

void CItem::SetLinkedComposedKey(CItem* pclKey) {
    // Built aside so that the new references are held before the old ones go; linking the same key
    // again cannot free its components midway.
    std::vector<CRef<CItem>> tabComponents;
    if (pclKey)
        for (const stCOMPONENT& stComponent : pclKey->m_tabComponents)
            tabComponents.push_back(CRef<CItem>::Share(stComponent.pclItem));
    m_pclLinkedComposedKey = CRef<CItem>::Share(pclKey);
    m_tabLinkedComponents = std::move(tabComponents);
}

// ---- Default values

const CAny* CItem::pclDefaultValue(uint32_t nElement) const {
    return nElement < m_tabDefaultValues.size() ? m_tabDefaultValues[nElement].get() : nullptr;
}

const CAny* CItem::pclGetDefaultValue(int32_t nElement) const {
    // The check turns nElement from 1-based into 0-based in place, so the lookup must come after
    // it.
    return __bValidKLIndex_Allowed(&nElement, false, nullptr) ? pclDefaultValue(nElement) : nullptr;
}

void CItem::xSetDefaultValue(const CAny* pValue, int32_t nElement) {
    const size_t n = std::max(nElement, 0);
    if (n >= m_tabDefaultValues.size()) m_tabDefaultValues.resize(n + 1);
    // Covers a slot given its own value, and null for a slot already empty.
    if (pValue == m_tabDefaultValues[n].get()) return;

    // Copied before the slot changes, so running out of memory leaves the old value in place.
    std::unique_ptr<CAny> pCopy;
    if (pValue) {
        pCopy = std::make_unique<CAny>();
        if (pCopy->nCopy(pValue) == result::NoMemory) throw CXExceptionMemory();
    }
    m_tabDefaultValues[n] = std::move(pCopy);
}

void CItem::__SetEmptyDefaultValues() {
    CAny clEmpty;
    clEmpty.__SetType(m_wKLType);
    for (uint32_t i = 0; i < m_nDimension; ++i) xSetDefaultValue(&clEmpty, static_cast<int32_t>(i));
}

void CItem::__DeleteTabDefaultValue() {
    for (auto& pValue : m_tabDefaultValues) pValue.reset();
}

// ---- Thumbnails

void CItem::GetThumbnailType(uint32_t n, _stTHUMBNAILTYPE* pstType) const {
    *pstType = n < m_tabThumbnails.size() ? m_tabThumbnails[n] : _stTHUMBNAILTYPE{};
}

void CItem::GetThumbnailType(uint32_t n, eTHUMBNAILTYPE* peKind, uint16_t* pwFirst, uint16_t* pwWidth,
                             uint16_t* pwHeight, uint16_t* pwFifth, uint16_t* pwSixth) const {
    _stTHUMBNAILTYPE stType;
    GetThumbnailType(n, &stType);
    if (peKind) *peKind = stType.eKind;
    if (pwFirst) *pwFirst = stType.wFirst;
    if (pwWidth) *pwWidth = stType.wMaxWidth;
    if (pwHeight) *pwHeight = stType.wMaxHeight;
    if (pwFifth) *pwFifth = stType.wFifth;
    if (pwSixth) *pwSixth = stType.wSixth;
}

void CItem::SetThumbnailWidth(uint32_t n, uint16_t wWidth) {
    // Kinds between the former end and n come in as zeros with kind None.
    if (n >= m_tabThumbnails.size()) m_tabThumbnails.resize(size_t{n} + 1);
    m_tabThumbnails[n].wMaxWidth = wWidth;
}

void CItem::SetThumbnailHeight(uint32_t n, uint16_t wHeight) {
    if (n >= m_tabThumbnails.size()) m_tabThumbnails.resize(size_t{n} + 1);
    m_tabThumbnails[n].wMaxHeight = wHeight;
}

// ---- Locale and collator

void CItem::SetUnicodeLocaleTransforme(const char* pszLocale) {
    std::string strLocale;
    for (; pszLocale && *pszLocale; ++pszLocale) {
        // Each separator becomes a tab, and a run of them only one: "fr, FR" gives "fr", a tab and
        // "FR".
        const char c = std::strchr(" ,_", *pszLocale) ? '\t' : *pszLocale;
        if (c != '\t' || !strLocale.ends_with('\t')) strLocale += c;
    }
    SetUnicodeLocale(strLocale.c_str());
}

ICollator* CItem::xpiGetCollator() const {
    if (!bUnicode_()) return nullptr;
    ICollator* piKept = m_piCollator.load(std::memory_order_acquire);
    if (piKept) return piKept;

    constexpr int32_t nKind = 1;
    IUnicodeManager* piService = gpclVXManager->xpiGetUnicodeManager();
    // Asked without an error object, because a refusal here is not final: the second call drops
    // the case option, and only its failure throws.
    ICollator* piNew = piService->piGetCollator(m_sLocale.pszGet(), nullptr, nKind, m_wKeyType & keyword::IgnoreCase);
    if (!piNew) {
        CXError clError;
        piNew = piService->piGetCollator(m_sLocale.pszGet(), &clError, nKind, false);
        if (!piNew) {
            clError.AddDebugMessageNoFormat(CInternalErrorText(family::Item, 55).pszGet());
            xThrowError(&clError);
        }
    }
    // Another thread may have asked at the same time.
    if (m_piCollator.compare_exchange_strong(piKept, piNew, std::memory_order_acq_rel)) return piNew;
    // The failed exchange has put the winner's pointer in piKept, so this thread gives up its own.
    // The strong form matters: a spurious failure would leave piKept null and return that.
    piNew->Release();
    return piKept;
}

void CItem::FreeCollator() {
    // The exchange hands the reference to one caller alone. A pointer got from xpiGetCollator is
    // borrowed and must not be used after this call.
    if (ICollator* piCollator = m_piCollator.exchange(nullptr)) piCollator->Release();
}

// ---- Links

void CItem::xAddLink(const char* pszTable, CLink* pclLink) {
    const char* pszOwnName = m_sNameInSource.bIsAbsentOrEmpty() ? pszGetName() : pszGetNameInSource();
    auto pclHeld = CRef<CLink>::Share(pclLink);
    // The item is the foreign side when both names match; a former primary link is then replaced.
    // Otherwise the link is appended to the foreign ones.
    if (STR_nCmpLogiqueAnsiFast(pclLink->pzGetTableForeign(), pszTable ? pszTable : "") == 0 &&
        STR_nCmpLogiqueAnsiFast(pclLink->pzGetItemForeign(), pszOwnName) == 0)
        m_pclPrimaryLink = std::move(pclHeld);
    else
        m_tabForeignLinks.push_back(std::move(pclHeld));
}

CLink* CItem::pclGetLink(ILinkE::eSIDE* peSide, const char* pszTable, const char* pszItem) const {
    *peSide = ILinkE::eSIDE::Primary;
    // The side set just above is both the answer and the value to match, so each link is accepted
    // only from the expected end.
    if (m_pclPrimaryLink && m_pclPrimaryLink->eImplicateItem(pszTable, pszItem) == *peSide)
        return m_pclPrimaryLink.get();
    *peSide = ILinkE::eSIDE::Foreign;
    for (const CRef<CLink>& pclLink : m_tabForeignLinks)
        if (pclLink->eImplicateItem(pszTable, pszItem) == *peSide) return pclLink.get();
    *peSide = ILinkE::eSIDE::None;
    return nullptr;
}

void CItem::DeleteLink() {
    m_tabForeignLinks.clear();
    m_pclPrimaryLink.Reset();
}

void CItem::DeleteLink(const CLink* pclLink) {
    // A link held as the primary is not looked for in the foreign list.
    if (m_pclPrimaryLink.get() == pclLink)
        m_pclPrimaryLink.Reset();
    else
        std::erase_if(m_tabForeignLinks, [&](const CRef<CLink>& pclHeld) { return pclHeld.get() == pclLink; });
}
