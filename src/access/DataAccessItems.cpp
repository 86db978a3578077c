// The item values of a data access: how they are registered and found, and the commands on one of them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/CharTables.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "host/InfoRubrique.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/LastItem.h"
#include "items/RecordVX.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

namespace {

bool bHasText(const char* psz) {
    return psz && *psz;
}

// A null or empty separator means a tab.
const char* pszSeparatorOrTab(const char* pszSeparator) {
    return bHasText(pszSeparator) ? pszSeparator : "\t";
}

template <class Predicate>
CItemData* pclFindItem(std::span<CItemData* const> clItems, Predicate bMatches) {
    const auto itItem = std::find_if(clItems.begin(), clItems.end(), bMatches);
    return itItem == clItems.end() ? nullptr : *itItem;
}

// Each entry of the array stands for one reference, which must be released before the entries are
// dropped.
template <class T>
void ReleaseAll(CTSimpleArray<T*>& clItems) {
    for (T* pclItem : clItems) pclItem->dwRelease();
    clItems.Delete();
}

// Relies on the order of the type codes: those from UnicodeString up to, but not including, Date
// count as text, and WideText lies apart.
bool bIsTextType(uint16_t wType) {
    return (wType >= type::UnicodeString && wType < type::Date) || wType == type::WideText;
}

// Only a lack of memory or a too long text throws. Other failures pass, so a caller that must know
// whether a conversion took place looks at the type afterwards.
void xCheckMemory(int nResult) {
    if (nResult == result::NoMemory || nResult == result::TooLong) throw CXExceptionMemory();
}

/// The bytes of a value as 8-bit or wide text, up to its first zero character; none when it has no such form.
std::string_view xsvCastToText(CAny& clValue, bool bWide) {
    const uint16_t wTarget = bWide ? type::UnicodeString : type::AnsiString;
    // For wide output, a value that is not yet text goes through Text before it becomes
    // UnicodeString.
    if (bWide && !bIsTextType(clValue.wGetType())) xCheckMemory(clValue.nCastTo(type::Text));
    xCheckMemory(clValue.nCastTo(wTarget));
    // A conversion that failed shows only here, by the type. The view returned otherwise points
    // into clValue, so it must be used before clValue is changed.
    if (clValue.wGetType() != wTarget) return {};
    const CKLDSTRBase& clText = clValue.clGetDSTR();
    if (!bWide) return clText.pszGetString();
    // The view is measured in bytes: "ab" gives 4 where wchar_t has 2 bytes.
    return clText.svGetBytes().substr(0, std::wcslen(clText.pwszGetString()) * sizeof(wchar_t));
}

// The separator gets the same width as the values it stands between; the wide form is converted
// from the current code page.
CKLDSTR xclSeparator(const char* pszSeparator, bool bWide) {
    pszSeparator = pszSeparatorOrTab(pszSeparator);
    CKLDSTR clSeparator;
    xCheckMemory(bWide ? clSeparator.nAffecteToUNICODE(pszSeparator, -1, STR_dwGetCurrentCodePage())
                       : clSeparator.nAssign(pszSeparator, std::strlen(pszSeparator)));
    return clSeparator;
}

}  // namespace

// ---- Registration

void CDataAccess::xAddItemDatasToDataAccess(CTableDesc* pclDesc) {
    for (uint32_t i = 0; i < pclDesc->nGetNumItems(); ++i) {
        CItem* pclItem = pclDesc->pclGetItem(i);
        if (!pclItem) continue;
        CItemData* pclData = pclItem->bMemo_() ? new CItemDataMemo(this, pclItem) : new CItemData(this, pclItem);
        // This reference holds the item while it is set up and registered. xAddItemData takes its
        // own, so if a step throws before that, the guard gives up the only one.
        pclData->AddRef();
        const ScopeExit clRelease([pclData] { pclData->dwRelease(); });
        pclData->xInitLastItem(false);
        xAddItemData(pclData);
    }
}

// Each list, the hash and the auto-identifier pointer hold a reference of their own, taken once
// the item is in place, so a failed addition leaves none too many. A plain key whose name is new
// has three: item list, key list and hash. _FreeDataAccessItemData gives them back in the same
// measure.
void CDataAccess::xAddItemData(CItemData* pclItem) {
    m_clItems.xAdd(pclItem);
    pclItem->AddRef();
    if (pclItem->bMemo_()) {
        // The index is the count before the addition, so the first memo gets 0 and the index
        // matches its place in m_clMemoItems.
        pclItem->SetItemMemoIndice(m_clMemoItems.nGetNumItems());
        m_clMemoItems.xAdd(static_cast<CItemDataMemo*>(pclItem));
        pclItem->AddRef();
    }
    if (pclItem->bKey_()) {
        m_clKeyItems.xAdd(pclItem);
        pclItem->AddRef();
    }
    _xAddItemDataToHash(pclItem);
    // The first auto-identifier item registered is kept; later ones do not replace it.
    if (pclItem->bIDAuto() && !m_pclIdAutoItem) {
        m_pclIdAutoItem = pclItem;
        pclItem->AddRef();
    }
}

// The first item registered under a name keeps it. A later one with the same name can still be
// reached by its rank, but not through the hash.
void CDataAccess::_xAddItemDataToHash(CItemData* pclItem) {
    if (m_clItemHash.bGetElement(pclItem->pszGetNAME())) return;
    m_clItemHash.xAddElement(pclItem->pszGetNAME(), pclItem);
    pclItem->AddRef();
}

// Makes an item already registered into a key, at the place its description gives; an item that is
// in the key list already is left untouched.
void CDataAccess::xReinitExistingItemData(const char* pszItem) {
    CItemData* pclItem = xpclGetItemData(pszItem);
    if (std::find(m_clKeyItems.begin(), m_clKeyItems.end(), pclItem) != m_clKeyItems.end()) return;
    // Taken before the addition, so that the rank is at most the old count, which is the new key's
    // own place at the end.
    const uint32_t nRank = std::min<uint32_t>(pclItem->pclGetItem()->nGetKeyIndice(), m_clKeyItems.nGetNumItems());
    m_clKeyItems.xAdd(pclItem);
    pclItem->AddRef();
    // Moves the new last entry to its rank and shifts the rest by one: with keys A, B, C, a new D
    // and rank 1, the list becomes A, D, B, C.
    std::rotate(m_clKeyItems.begin() + nRank, m_clKeyItems.end() - 1, m_clKeyItems.end());
    pclItem->xInitLastItem(true);
}

void CDataAccess::_FreeDataAccessItemData() {
    if (CItemData* pclIdAuto = std::exchange(m_pclIdAutoItem, nullptr)) pclIdAuto->dwRelease();
    // These pointers hold no reference and are only cleared, before the releases below can leave
    // them pointing at items that are gone.
    m_pclLastUsedItem = m_pclLastParsedItem = m_pclUniqueItemQuery = nullptr;
    m_pclFilteredItem = m_pclOriginalFilteredItem = m_pclDeactivatedFilteredItem = nullptr;
    // The hash knows nothing of references, so its entries are released one by one before they are
    // deleted.
    m_clItemHash.ForEach([](const void*, void* pItem) { static_cast<CItemData*>(pItem)->dwRelease(); });
    m_clItemHash.xDeleteAll();
    ReleaseAll(m_clMemoItems);
    ReleaseAll(m_clKeyItems);
    ReleaseAll(m_clItems);
}

void CDataAccess::SetItemDataAvailable(bool bAvailable) {
    for (CItemData* pclItem : clGetItemDatas()) pclItem->SetAvailable(bAvailable);
}

void CDataAccess::_vxQuery_InitItemData(CDataAccess* pclSource, IEnumInfoRubrique* piColumns, bool bHaving) {
    const auto piGetColumn = [&](bool bFirst) {
        return bHaving ? piColumns->piGetHavingItem(bFirst) : piColumns->piGetSelectItem(bFirst);
    };
    // A column is known by its alias if it has one, else by its name alone if it names no table,
    // else by table and name within this access. A column found this way is skipped, so one that
    // appears in both the select and the having parts gets one item.
    const auto bAlreadyHeld = [this](const IInfoRubrique& clColumn) {
        if (bHasText(clColumn.pszGetAlias())) return pclGetItemData(clColumn.pszGetAlias()) != nullptr;
        if (!bHasText(clColumn.pszGetTableName())) return pclGetItemData(clColumn.pszGetName()) != nullptr;
        return vpclQuery_GetItemData(clColumn.pszGetTableName(), clColumn.pszGetName(), eITEMSEARCHLEVEL::ThisAccess) !=
               nullptr;
    };

    // Over a union, each column is added as a normal item under the union's table name, whatever
    // its kind.
    const bool bOverUnion = pclSource->eGetAccessType() == eDATAACCESSTYPE::QueryUnion;
    for (IInfoRubrique* piColumn = piGetColumn(true); piColumn; piColumn = piGetColumn(false)) {
        if (bAlreadyHeld(*piColumn)) continue;
        if (bOverUnion || piColumn->eGetKind() == eCOLUMNKIND::Item)
            _vxQuery_AddNormalItemData(pclSource, piColumn, bOverUnion ? piColumns->pszGetUnionTableName() : nullptr);
        else if (piColumn->eGetKind() == eCOLUMNKIND::Valued)
            _vxQuery_AddValuedItemData(pclSource, piColumn);
    }
    // A query that ended up with no item borrows one from its source, so that the steps below do
    // not start from an empty list.
    if (nGetNumItemData() == 0) _vxAddItemData(pclSource->vpclQuery_GetOneItemData());
    _vxQuery_InitCalculateItem();
    _vxQuery_InitValuedRecord();
}

// ---- Look-up

CDataAccess::CItemNAME::CItemNAME(const char* pszItem) {
    // Maps the name to the form in which the items are stored, so that case and accents do not
    // matter. A name longer than the buffer is cut, and a null one becomes empty.
    std::size_t nLength = 0;
    if (pszItem)
        for (; pszItem[nLength] && nLength < sizeof m_szNAME - 1; ++nLength)
            STR_nMapCharIgnoreCaseAccent(&m_szNAME[nLength], pszItem[nLength]);
    m_szNAME[nLength] = '\0';
}

// The name must already be in the mapped form of CItemNAME, as the comparison is exact. The last
// used item is tried first, which spares the hash when the same item is asked for again and again.
CItemData* CDataAccess::_pclFindItemData(const char* pszITEM) const {
    if (m_pclLastUsedItem && std::strcmp(m_pclLastUsedItem->pszGetNAME(), pszITEM) == 0) return m_pclLastUsedItem;
    return static_cast<CItemData*>(m_clItemHash.pGetElement(pszITEM));
}

CItemData* CDataAccess::pclGetItemData(const char* pszItem) const {
    return _pclFindItemData(CItemNAME(pszItem).pszGet());
}

IItemData* CDataAccess::piGetItemData(const char* pszItem) {
    return pclGetItemData(pszItem);
}

// An empty name means the last used item, and is an error if there is none.
CItemData* CDataAccess::xpclGetItemData(const char* pszItem) const {
    if (!bHasText(pszItem)) {
        if (!m_pclLastUsedItem) xThrowError(family::DataAccess, 6, err::NoCurrentItem, pszGetName());
        return m_pclLastUsedItem;
    }
    if (CItemData* pclItem = pclGetItemData(pszItem)) return pclItem;
    // The name is tried before the number, so an item really named "3" wins over the third one.
    // Otherwise "3" is rank 3 and gives index 2, while "abc" reads as 0 and is reported as
    // unknown.
    const long long llRank = std::strtoll(pszItem, nullptr, 10);
    if (llRank < 1 || llRank > nGetNumItemData())
        xThrowError(family::DataAccess, 1, err::ItemUnknown, pszItem, pszGetName());
    return pclGetNItemData(static_cast<uint32_t>(llRank - 1));
}

CItemData* CDataAccess::xpclGetItemData(uint32_t nIndex) const {
    // Callers that subtract 1 from a rank rely on this test: rank 0 wraps to 4294967295, is out of
    // range, and appears in the message as 0 again.
    if (nIndex >= nGetNumItemData())
        xThrowError(family::DataAccess, 2, err::ItemNumberOutOfRange, static_cast<int32_t>(nIndex + 1), pszGetName());
    return pclGetNItemData(nIndex);
}

CItemData* CDataAccess::xpclGetVisibleItemData(const char* pszItem) const {
    CItemData* pclItem = xpclGetItemData(pszItem);
    // A hidden item gives the message of an unknown one. If no name was passed, the message takes
    // that of the last used item.
    if (!pclItem->bGetVisibility())
        xThrowError(family::DataAccess, 3, err::ItemUnknown, bHasText(pszItem) ? pszItem : pclItem->pszGetName(),
                    pszGetName());
    return pclItem;
}

CItemData* CDataAccess::xpiExternalGetItemData(const char* pszItem) {
    return xpclGetVisibleItemData(pszItem);
}

// The table has to match this access's alias in the query, and a null table matches nothing. The
// search level plays no part here.
CItemData* CDataAccess::vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL) {
    return pszTable && STR_nCmpLogiqueAnsiFast(pszTable, pszGetAliasNameInQuery()) == 0 ? pclGetItemData(pszItem)
                                                                                        : nullptr;
}

IItemData* CDataAccess::vpiQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) {
    return vpclQuery_GetItemData(pszTable, pszItem, eLevel);
}

// Prefers the first key, then the first item that is not a memo, then whatever item comes first;
// null only when the access has no item.
CItemData* CDataAccess::pclGetDefaultParsingItem() const {
    if (!clGetKeyItemDatas().empty()) return clGetKeyItemDatas().front();
    if (CItemData* pclItem = pclFindItem(clGetItemDatas(), [](const CItemData* pcl) { return !pcl->bMemo_(); }))
        return pclItem;
    return clGetItemDatas().empty() ? nullptr : clGetItemDatas().front();
}

IItemData* CDataAccess::piGetDefaultParsingItem() const {
    return pclGetDefaultParsingItem();
}

const char* CDataAccess::pszGetDefaultParsingItemName() {
    const CItemData* pclItem = pclGetDefaultParsingItem();
    return pclItem ? pclItem->pszGetName() : "";
}

// The default is used only when the description proposes no item. If it proposes one that this
// access does not hold, the result is null.
CItemData* CDataAccess::vpclGetBestParseItem() {
    const CTableDesc* pclDesc = pclGetTableDesc();
    const CItem* pclItem = pclDesc ? pclDesc->pclGetBestParseItem() : nullptr;
    return pclItem ? pclGetItemData(pclItem->pszGetName()) : pclGetDefaultParsingItem();
}

// Prefers the auto-identifier, then the first key that is not composed, then the first item. With
// no item at all, the last line throws instead of returning null.
CItemData* CDataAccess::vpclQuery_GetOneItemData() {
    if (CItemData* pclItem = pclFindItem(clGetItemDatas(), [](const CItemData* pcl) { return pcl->bIDAuto(); }))
        return pclItem;
    if (CItemData* pclKey = pclFindItem(clGetKeyItemDatas(), [](const CItemData* pcl) { return !pcl->bComposed_(); }))
        return pclKey;
    return xpclGetItemData(0u);
}

// Only the first component of each composed key is compared, since a search on such a key can
// serve an item just when that item leads it.
bool CDataAccess::bFirstComponentInComposedKey(const char* pszItem) {
    const CItemNAME clNAME(pszItem);
    return pclFindItem(clGetKeyItemDatas(), [&](const CItemData* pclKey) {
        return pclKey->bComposed_() &&
               std::strcmp(pclKey->pclGetItem()->pclGetComponent(0)->pszGetNAME(), clNAME.pszGet()) == 0;
    });
}

const char* CDataAccess::vpszGetNameOfLastParsedItem() const {
    return m_pclLastParsedItem ? m_pclLastParsedItem->pszGetName() : nullptr;
}

// A literal takes the length of the text passed, without its final zero, and 0 for a null value.
// Other items have a fixed size, whatever the value.
uint32_t CDataAccess::_nGetDataSize(const CItemData* pclItem, const void* pValue) {
    if (!pclItem->bLiteral_()) return pclItem->pclGetItem()->nGetItemMemorySize();
    return pValue ? static_cast<uint32_t>(std::strlen(static_cast<const char*>(pValue))) : 0;
}

// ---- Commands

CItemData* CDataAccess::__xpclGetKeyItemData(const char* pszKey) {
    // Also makes the key the last used item, even when the call then fails because it is not a
    // key.
    CItemData* pclKey = xpclGetAndSetLastItemData(pszKey);
    if (!pclKey->bKey_()) xThrowError(family::DataAccess, 5, err::NotAKey, pclKey->pszGetName(), pszGetName());
    return pclKey;
}

void CDataAccess::xVConstruitValCle(CAny* pclResult, const char* pszKey, uint32_t nComponents, CAny** ppclComponents) {
    xVConstruitValCleEx(pclResult, pszKey, nComponents, ppclComponents, 0);
}

void CDataAccess::xVConstruitValCleEx(CAny* pclResult, const char* pszKey, uint32_t nComponents, CAny** ppclComponents,
                                      int nFlags) {
    CItemData* pclKey = __xpclGetKeyItemData(pszKey);
    // The components lie side by side behind the first pointer, not one pointer each. A null in
    // one of them is refused before the key is built, so the result is not touched.
    for (uint32_t i = 0; i < nComponents; ++i)
        if ((*ppclComponents)[i].bIsNull())
            xThrowError(family::DataAccess, 43, err::NullKeyValue, pclKey->pszGetName(), pszGetName());
    pclKey->xBuildKey(pclResult, nComponents, ppclComponents, nFlags);
}

void CDataAccess::xVConstruitValCle(void** ppKey, const char* pszKey, void* pComponents) {
    __xpclGetKeyItemData(pszKey)->xBuildKey(ppKey, static_cast<stRawValue*>(pComponents));
}

void CDataAccess::xVAnnuleRecherche(const char* pszItem) {
    xpclGetAndSetLastItemData(pszItem)->pclGetLastItem()->vForgetSearch();
}

void CDataAccess::xVRAZ(const char* pszItem, uint32_t dwOptions, CRecord* pclRecord) {
    const CCriticalScope clSection(*this);
    SetNewRecordFlag();
    const CRecord* pclDefaults = pclGetTableDesc()->pclGetDefaultRecord();
    const auto xReset = [&](CItemData* pclItem) {
        // The number is cleared in the record passed or, without one, in the current record of the
        // item's own access, which need not be this one.
        if (dwOptions & razopt::ForgetRecordNumber)
            (pclRecord ? pclRecord : pclItem->pclGetDataAccess()->pclGetCurrentRecord())->SetRecNum(recnum::None);
        pclItem->vxRAZ(pclDefaults, pclRecord, dwOptions & razopt::AsNull);
    };
    // Naming one item makes it the last used; the form for all items leaves the last used one as
    // it was.
    if (!bIsAllName(pszItem)) return xReset(xpclGetAndSetLastItemData(pszItem));
    // A composed key is skipped because its value is made of components, which are reset in their
    // own turn.
    for (CItemData* pclItem : clGetItemDatas())
        if (!pclItem->bComposed_()) xReset(pclItem);
}

void CDataAccess::xSetItemDataValue(const char* pszItem, const CItemData* pclSource) {
    xpclGetVisibleItemData(pszItem)->xSetValue(pclSource);
}

void CDataAccess::xVVersRubrique(uint32_t nRank, int nElement, const char* pszSeparator, CAny* pclValue) {
    // The rank counts from 1. A null or empty separator is replaced by a tab here, before the item
    // sees it.
    xpclGetItemData(nRank - 1)->xSetValueWithCheck(pclValue, nElement, pszSeparatorOrTab(pszSeparator));
}

void CDataAccess::xVRecupereRubrique(CAny* pclValue, uint32_t nRank, int nElement, const char* pszSeparator) {
    CItemData* pclItem = xpclGetItemData(nRank - 1);
    // An item with no defined value reads as empty text, not as an error.
    if (!pclItem->bItemValueDefined(pclGetCurrentRecord(pclItem))) return pclValue->SetText("");

    pclItem->xGetValueWithCheck(pclValue, nElement, pszSeparatorOrTab(pszSeparator));
    const uint16_t wType = pclValue->wGetType();
    // A binary item gives its bytes as they are: a text would end at the first zero.
    if (wType == type::Binary) return;
    if (wType == type::Buffer) return xCheckMemory(pclValue->nCastTo(type::Binary));
    // wType keeps the type the item gave, so the tests below still judge by it after these
    // conversions. Numbers and other values that are not text go through Text, become AnsiString
    // and leave without any handling of spaces.
    if (wType == type::UnicodeString || wType == type::WideText || !bIsTextType(wType))
        xCheckMemory(pclValue->nCastTo(type::Text));
    if (!bIsTextType(wType)) return xCheckMemory(pclValue->nCastTo(type::AnsiString));

    const eVSPACEMANAGMENT eSpace = pclItem->eGetSpace();
    // Only a literal item whose value is now Text goes on to the handling of spaces; other texts
    // are returned as they stand.
    if (pclValue->wGetType() != type::Text || !pclItem->bLiteralAll_()) return;
    xCheckMemory(pclValue->nCastTo(type::AnsiString));
    if (pclValue->wGetType() != type::AnsiString || eSpace == eVSPACEMANAGMENT::None) return;
    CKLDSTRBase& clText = pclValue->clGetDSTR();
    // The item's space mode either trims the text or pads it to the logical size: "AB" in an item
    // of 5 gets three spaces. A text that is already as long is not cut.
    const uint32_t nWidth = pclItem->pclGetItem()->nGetLogicalSize(-1);
    if (eSpace == eVSPACEMANAGMENT::Trim)
        clText.SansEspace();
    else if (clText.dwGetLength() < nWidth)
        xCheckMemory(clText.nComplete(nWidth, ' '));
}

void CDataAccess::xVRecupereEnregistrement(CKLDSTR* pclResult, const char* pszItemSeparator,
                                           const char* pszElementSeparator, uint32_t dwOptions) {
    // The lowest option bit asks for wide output. It governs the separators and the values alike,
    // as mixed widths would make the joined bytes unreadable.
    const bool bWide = dwOptions & 1;
    const CKLDSTR clItemSeparator = xclSeparator(pszItemSeparator, bWide);
    const CKLDSTR clElementSeparator = xclSeparator(pszElementSeparator, bWide);
    const auto xAppend = [&](std::string_view svBytes) {
        if (!svBytes.empty()) xCheckMemory(pclResult->nConcat(svBytes.data(), static_cast<uint32_t>(svBytes.size())));
    };

    CAny clValue;
    bool bFirst = true;
    for (CItemData* pclItem : clGetItemDatas()) {
        // The first composed item ends the record; its content has already been written through
        // its components, so plain items must stand before composed ones in the list.
        if (pclItem->bComposed_()) break;
        // Written before each item but the first, even if the item then adds nothing, so that
        // columns keep their place: A, an undefined item and C give A, two separators and C.
        if (!std::exchange(bFirst, false)) xAppend(clItemSeparator.svGetBytes());
        if (pclItem->bMemoBinary_() || !pclItem->bItemValueDefined(pclGetCurrentRecord(pclItem))) continue;
        bool bAfterText = false;
        for (uint32_t i = 0; i < pclItem->nGetDimension_(); ++i) {
            // Between elements, a separator follows only an element that gave text: "x", empty,
            // "y" come out as "x", one separator, "y". Unlike items, empty elements do not hold
            // their place.
            if (bAfterText) xAppend(clElementSeparator.svGetBytes());
            pclItem->xGetValue(&clValue, static_cast<int>(i));
            const std::string_view svText = xsvCastToText(clValue, bWide);
            xAppend(svText);
            bAfterText = !svText.empty();
        }
    }
}
