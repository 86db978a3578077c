// From a text, a driver's item or a program's settings to a complete description.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/TableDesc.h"
#include "base/TString.h"
#include "component/InformationDLL.h"
#include "items/Item.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/Decimal.h"

namespace {

// Four digits are hours and minutes, the form used when no length is described.
constexpr uint32_t nDefaultTimeDigits = 4;
constexpr uint32_t nMaxTimeDigits = 9;
constexpr int32_t nDefaultIntegerDigits = 32;

// Case does not matter: 't' and 'T' both give Text. A letter outside the list throws, and so does
// an empty field.
_eVITEMTYPE xeTypeOfLetter(char cLetter) {
    using enum _eVITEMTYPE;
    switch (cAsciiUpper(cLetter)) {
    case 'A': return Date8;
    case 'C': return I1;
    case 'D': return R8;
    case 'E': return I2;
    case 'F': return Currency;
    case 'H': return Time;
    case 'L': return I4;
    case 'M': return TextMemo;
    case 'O': return BinaryMemo;
    case 'S': return R4;
    case 'T': return Text;
    default: xThrowError(family::Options, 43, err::InvalidOption);
    }
}

/// Hours, minutes, seconds and hundredths take two digits each; thousandths make nine.
uint32_t nNormalTimeDigits(uint32_t nDigits) {
    if (nDigits == 0) return nDefaultTimeDigits;
    // An odd count is raised to the next even one, so 5 becomes 6 and 7 becomes 8. From 9 upwards
    // the result is 9, the one odd count that is allowed.
    return nDigits >= nMaxTimeDigits ? nMaxTimeDigits : nDigits + nDigits % 2;
}

/// The bytes that an element takes in a record, from the size that was described.
uint32_t nStoredSize(const CItem& clItem, uint32_t nDescribed) {
    // Only the low 16 bits of the described size count: 65546 is taken as 10. The additions below
    // are done in 32 bits, so they do not wrap.
    nDescribed = static_cast<uint16_t>(nDescribed);
    switch (clItem.eGetAnalysisType()) {
    case eVXTYPES::Text:
    case eVXTYPES::Time:
    case eVXTYPES::Picture: return nDescribed + 1;
    case eVXTYPES::Binary: return nDescribed + CItem::BinaryPrefixSize;
    // One more character is added before the size is turned into bytes: 10 characters take (10 +
    // 1) * 2 = 22 bytes.
    case eVXTYPES::UnicodeText: return (nDescribed + 1) * sizeof(uint16_t);
    case eVXTYPES::Decimal:
        // A known precision selects the size from the table. Without one, the decimal takes the
        // general PsbSize.
        return clItem.nGetPrecision() ? IDecimal::mg_PToN[clItem.nGetPrecision()] : decimal::PsbSize;
    // Other types have a fixed size, and the described one is ignored.
    default: return stGetStorageType(clItem.eGetAnalysisType()).byFixedSize;
    }
}

/// Whether the driver is too old to name the source of its items.
bool bDriverNamesNoSource(ePROVIDER eProvider) {
    return (eProvider == ePROVIDER::OleDb && gnIDOLEDB <= 3) || (eProvider == ePROVIDER::Oracle && gnIDORA <= 2) ||
           eProvider == ePROVIDER::AS400;
}

// The limits leave room for what nStoredSize adds: 65534 characters of text take 65535 bytes, and
// 32766 Unicode characters take 32767 * 2 = 65534, both within 16 bits. Types without a row in the
// table are not checked.
void xCheckDescribedSize(const CItem& clItem) {
    struct stLimit {
        eVXTYPES eType;
        uint32_t nMaxSize;
        uint32_t nSite;
    };
    static constexpr stLimit astLimits[] = {{eVXTYPES::Text, 65534, 42},
                                            {eVXTYPES::Picture, 65534, 42},
                                            {eVXTYPES::UnicodeText, 32766, 42},
                                            {eVXTYPES::Binary, 65533, 43}};
    const uint32_t nSize = clItem.nGetItemSize();
    for (const stLimit& stRow : astLimits)
        if (stRow.eType == clItem.eGetAnalysisType() && (nSize == 0 || nSize > stRow.nMaxSize))
            xThrowError(family::Item, nSize ? stRow.nSite : 22, err::InvalidItemSize, clItem.pszGetName(), nSize);
}

}  // namespace

// Reads a text of the form name, type letter, size. "Title,T,20" gives a text item whose logical
// size is 21, the 20 characters and one more byte. Fields are read from left to right, and a
// missing or invalid one throws, which leaves the item partly filled.
void CItem::xSetDescription(const char* pszText, const char* pszSourceName, const char* pszMarker) {
    const CTString sText(pszText);
    CTString sField;
    if (!sText.bExtraitChaine(0, ",", &sField)) xThrowError(family::Item, 33, err::ItemNameMissing, sText.pszGet());
    sField.SansEspace();
    if (!bValidItemNameSyntax(sField.pszGet())) xThrowError(family::Item, 34, err::InvalidItemName, sField.pszGet());
    xSetName(sField.pszGet());
    xSetSource(pszSourceName, pszGetName());
    // A name made of the two characters of the marker followed by CLEUNIK describes the primary
    // key, sorted upwards. The length test comes first, so shorter names never reach clMilieu.
    if (pszMarker && sField.nTaille() > 2 && std::strncmp(pszGetName(), pszMarker, 2) == 0 &&
        sField.clMilieu(2) == "CLEUNIK") {
        SetPrimary(true);
        SetAscendant(true, -1);
    }

    if (!sText.bExtraitChaine(1, ",", &sField)) xThrowError(family::Item, 35, err::ItemTypeMissing, pszGetName());
    // Only the first character of the field is looked at.
    xSetType(xeTypeOfLetter(sField.cGetChar(0)));

    // This default serves times, whose text has no size field: 4 digits give a stored size of 5.
    // Types of fixed size ignore it in nStoredSize.
    uint32_t nLength = nDefaultTimeDigits;
    if (m_eStorageType == eVXTYPES::Text) {
        // Text is the one type that must have a third field. If it does not begin with a number,
        // strtol gives 0.
        if (!sText.bExtraitChaine(2, ",", &sField))
            xThrowError(family::Item, 36, err::InvalidItemSize, pszGetName(), 0);
        nLength = static_cast<uint32_t>(std::strtol(sField.pszGet(), nullptr, 10));
    }
    xSetLogicalSize(static_cast<int32_t>(nStoredSize(*this, nLength)));
    // The key type is passed as it stands now, so this has to follow the test that may have made
    // the item a primary key.
    SetComponent(0, this, m_wKeyType);
    __CompleteDefaultValues();
}

void CItem::xSetDescription(const CTableDesc* pclTable, INAItemDescription* piNative, const char* pszName) {
    xSetName(pszName ? pszName : piNative->pszGetName());

    const ePROVIDER eProvider = pclTable->eGetProvider();
    // Old drivers cannot name a source, so the logical name of the table and the item's own name
    // stand in. For the local and server providers no source is set here.
    if (bDriverNamesNoSource(eProvider))
        xSetSource(pclTable->pszGetLogicalName(), pszGetName());
    else if (eProvider != ePROVIDER::Local && eProvider != ePROVIDER::Server)
        xSetSource(piNative->pszGetSourceName(), piNative->pszGetNameInSource());

    // A negative NA version falls back to the other version number. The result decides which later
    // methods may be called on the driver's item: the XBase ones above 3, bUpdatable above 5.
    const int32_t nVersion = piNative->nGetNAVersion() >= 0 ? piNative->nGetNAVersion() : piNative->nGetVersion();
    if (nVersion > 3) {
        xSetXBaseIndexPath(piNative->pszGetXBaseIndexPath());
        xSetXBaseKeyExpression(piNative->pszGetXBaseKeyExpression());
    }
    xSetCaption(piNative->pszGetCaption());
    xSetExtendedInfo(piNative->pszGetExtendedInfo());
    xSetDBType(piNative->pszGetDBType());

    const _eVITEMTYPE eType = piNative->eNAGetItemType();
    // A record number from a driver gets no storage type, unlike the other types, which are
    // converted.
    SetAnalysisType(eType == _eVITEMTYPE::RecNum ? eVXTYPES::None : eStorageTypeOf(eType));
    xSetLogicalSize(static_cast<int32_t>(piNative->nGetItemSize()));
    SetIntegerPart(piNative->nGetIntegerPart());
    SetDecimalPart(piNative->nGetDecimalPart());
    xSetDimension(piNative->nGetDimension());
    SetComponent(0, this, m_wKeyType);
    if (m_eStorageType == eVXTYPES::Decimal) SetKeySize(decimal::KeySize);

    __SetEmptyDefaultValues();
    // The driver counts default values from 1 and the item from 0, so element 0 is read with rank
    // 1. A null value from the driver leaves the empty one in place.
    if (eProvider == ePROVIDER::AS400)
        for (int32_t i = 0; i < static_cast<int32_t>(m_nDimension); ++i)
            if (const CAny* pValue = piNative->pclGetDefaultValue(i + 1)) xSetDefaultValue(pValue, i);
    if (nVersion > 5) SetUpdatable(piNative->bUpdatable());
}

// Changes nothing and throws at the first broken rule. The site number passed to xThrowError tells
// apart rules that share an error code.
void CItem::xCheckDescription() const {
    const char* pszName = pszGetName();
    if (!*pszName) xThrowError(family::Item, 20, err::ItemNameMissing);

    // A composite key needs neither type nor size here, because __xCompleteComposedKey sets both
    // from the components.
    const bool bComposite = !__bDescribedAsSimple();
    if (!bComposite) {
        if (m_eCategory == eITEMTYPE::None) xThrowError(family::Item, 21, err::ItemTypeMissing, pszName);
        xCheckDescribedSize(*this);
    }
    if ((bIsKey() || bComposite) && m_nDimension > 1) xThrowError(family::Item, 28, err::ArrayItemAsKey, pszName);

    if (bMemo_()) {
        // A memo cannot be part of a key's make-up, and a binary memo cannot be a key. A text memo
        // can, provided that a key size is stored, since its content has no fixed length to index.
        if (bComposite || bIsComposedKey() || (bMemoBinary_() && bIsKey()))
            xThrowError(family::Item, 57, err::MemoAsKey, pszName);
        if (bIsKey() && nGetStoredKeySize() == 0)
            xThrowError(family::Item, 58, err::InvalidItemSize, pszName, m_nItemSize);
        if (m_nDimension > 1) xThrowError(family::Item, 14, err::MemoAsArray, pszName);
    }
    if (bIDAuto()) {
        if (eGetKeyType() == _eVKEYTYPE::Duplicates) xThrowError(family::Item, 31, err::AutoIdWithDuplicates, pszName);
        if (m_nDimension > 1) xThrowError(family::Item, 2, err::AutoIdAsArray, pszName);
    }
    if (bThumbnail() && !bMemoBinary_()) xThrowError(family::Item, 54, err::ThumbnailsNeedBinaryMemo, pszName);
}

// Default values come last because their number and type follow from the completed description.
void CItem::xCompleteDescription(const CTableDesc* pclTable) {
    if (__bDescribedAsSimple())
        __CompleteSimpleItem();
    else
        __xCompleteComposedKey(pclTable);
    __CompleteDefaultValues();
}

void CItem::__CompleteSimpleItem() {
    // A text memo used as a key gets a key size from its stored length: 30 characters give 31
    // bytes, or 62 in Unicode. For other items the key size goes back to 0, and decimals receive
    // theirs below.
    const uint32_t nMemoKeySize = bMemoText_() && bIsKey() ? nGetStoredKeySize() : 0;
    SetKeySize(nMemoKeySize ? (nMemoKeySize + 1) * (bUnicode_() ? sizeof(uint16_t) : 1) : 0);

    // Uniqueness is set before m_wKeyType is copied into the item's single component, which would
    // otherwise miss it.
    if (bIDAuto()) SetUnique(true);
    m_tabComponents.assign(1, {m_wKeyType, 0, this});
    if (bIsKey() && eGetOrderType(-1) == _eVORDER::NotSorted) SetOrderType(_eVORDER::Ascending, -1);

    if (m_eStorageType == eVXTYPES::Decimal) {
        // Digits beyond those that a decimal holds are taken from the integer part when it was left to its default.
        if (m_nIntegerPart < 0)
            m_nIntegerPart = std::clamp(decimal::MaxDigits - std::max(m_nDecimalPart, 0), 0, nDefaultIntegerDigits);
        // The integer part is served first and the decimals get what is left. With 6 decimals and
        // no integer part described, the integer part is MaxDigits - 6, held between 0 and 32. A
        // negative decimal part takes the whole remaining room.
        m_nIntegerPart = std::min(m_nIntegerPart, decimal::MaxDigits);
        const int32_t nRoom = decimal::MaxDigits - m_nIntegerPart;
        m_nDecimalPart = m_nDecimalPart < 0 ? nRoom : std::min(m_nDecimalPart, nRoom);
        SetKeySize(decimal::KeySize);
    }
    // The described size is replaced by the stored one, so this step must run once per
    // description: a text of 20 becomes 21, and a second pass would make it 22. A time of 5 digits
    // is first raised to 6 and then stored in 7.
    m_nItemSize = nStoredSize(*this, m_eStorageType == eVXTYPES::Time ? nNormalTimeDigits(m_nItemSize) : m_nItemSize);
}

// Builds a composite key from the names of its components. The size starts at 0 and grows with the
// items found in the table, which must therefore have their own sizes already. An exception leaves
// the key partly built.
void CItem::__xCompleteComposedKey(const CTableDesc* pclTable) {
    SetKeySize(0);
    SetComposed(true);
    // A composite key described without a kind accepts duplicates.
    if (!(m_wKeyType & keyword::AnyKind)) SetDuplicates(true);
    if (eGetOrderType(-1) == _eVORDER::NotSorted) SetOrderType(_eVORDER::Ascending, -1);
    SetAnalysisType(eVXTYPES::Binary);
    m_nItemSize = 0;

    m_tabComponents.resize(m_tabComponentNames.size());
    // The index does not advance in the loop header, because erasing an unknown component moves
    // the next one to the same place.
    for (int32_t i = 0; i < static_cast<int32_t>(m_tabComponents.size());) {
        const char* pszName = m_tabComponentNames[i].pszGetOrEmpty();
        CItem* pclItem = pclTable->pclGetItem(pszName);
        if (!pclItem) {
            if (!pclTable->bGetDBaseTable())
                xThrowError(family::Item, 27, err::ItemUnknown, pszName, pclTable->pszGetLogicalName());
            // In a dBase table an unknown component is dropped instead of refused. Both arrays
            // lose the same row, so names and components keep matching ranks.
            m_tabComponents.erase(m_tabComponents.begin() + i);
            m_tabComponentNames.erase(m_tabComponentNames.begin() + i);
            continue;
        }
        if (pclItem->bUnicode_())
            xThrowError(family::Item, 56, err::UnicodeInCompositeKey, pszGetName(), pszName,
                        pclTable->pszGetLogicalName());
        if (pclItem->bMemo_())
            xThrowError(family::Item, 29, err::MemoInCompositeKey, pszGetName(), pszName, pszGetName());
        if (pclItem->bIsComposedKey())
            xThrowError(family::Item, 30, err::NestedCompositeKey, pszGetName(), pszName, pszGetName());

        m_tabComponents[i].pclItem = pclItem;
        // Literal items count with their useful size and others with their whole item size: a
        // useful size of 10 and a 4-byte number make a key of 14.
        m_nItemSize += pclItem->bLiteral_() ? pclItem->nGetUsefulSize() : pclItem->m_nItemSize;
        // A component without an order of its own takes that of its item. An unsorted item counts
        // as ascending, since only Descending gives false.
        if (eGetOrderType(i) == _eVORDER::NotSorted)
            SetAscendant(pclItem->eGetOrderType(-1) != _eVORDER::Descending, i);
        ++i;
    }
}

// Binds the components to the items of pclTable by name and leaves sizes, orders and key types as
// they are. This suits an item whose component pointers were cleared by a copy. An unknown name
// throws here even for a dBase table.
void CItem::xResolveComponents(const CTableDesc* pclTable) {
    if (!bIsComposedKey()) return;
    for (uint32_t i = 0; i < nGetNumComponents(); ++i) {
        const char* pszName = pszGetComponent(static_cast<int32_t>(i));
        // The lookup and the error message both need a text, so an absent name becomes an empty
        // one.
        if (!pszName) pszName = "";
        CItem* pclItem = pclTable->pclGetItem(pszName);
        if (!pclItem) xThrowError(family::Item, 27, err::ItemUnknown, pszName, pclTable->pszGetLogicalName());
        if (pclItem->bIsComposedKey()) xThrowError(family::Item, 30, err::NestedCompositeKey, pszGetName(), pszName);
        m_tabComponents[i].pclItem = pclItem;
    }
}

// Keeps one default value per element of the item. A value already set survives, except on a memo,
// where it is replaced by an empty string of the right kind.
void CItem::__CompleteDefaultValues() {
    m_tabDefaultValues.resize(m_nDimension);
    for (auto& pValue : m_tabDefaultValues) {
        if (pValue && !bMemo_()) continue;
        pValue = std::make_unique<CAny>();
        pValue->__SetType(!bMemo_() ? m_wKLType : bUnicode_() ? type::UnicodeString : type::AnsiString);
    }
}
