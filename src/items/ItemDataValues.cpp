// The engine's reads and writes of an item value.

#include <algorithm>
#include <cstring>
#include <string>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/CodePages.h"
#include "base/LittleEndian.h"
#include "host/ExpEvaluable.h"
#include "items/ItemData.h"
#include "items/RecordVX.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/Decimal.h"

namespace {

bool bIsAnsi(uint16_t wType) {
    return wType == type::Text || wType == type::AnsiString;
}

bool bIsWide(uint16_t wType) {
    return wType == type::WideText || wType == type::UnicodeString;
}

bool bIsBytes(uint16_t wType) {
    return wType == type::Binary || wType == type::Buffer;
}

/// Whether the bytes of a value of that type need no conversion to be the item's.
bool bSuits(const CItem& clItem, uint16_t wType) {
    const uint16_t wItemType = clItem.wGetKLType();
    // Text and AnsiString suit each other, as do the two wide types and the two byte types. Text
    // for a wide item does not, and has to be cast first.
    return wType == wItemType || (bIsAnsi(wType) && bIsAnsi(wItemType)) || (bIsWide(wType) && bIsWide(wItemType)) ||
           (bIsBytes(wType) && bIsBytes(wItemType));
}

// Asked after a failed conversion: a blank value then leaves the item empty, where another value
// is refused.
bool bIsBlank(const CAny& clValue) {
    const uint16_t wType = clValue.wGetType();
    return clValue.bIsEmpty() || ((bIsAnsi(wType) || bIsWide(wType)) && clValue.svGetUtilData().empty());
}

// The table and the item are named twice, in the message and as separate details of the error. It
// does not return, so callers need no code after it.
[[noreturn]] void xRefuseValue(const CItemData& clItem, uint32_t nSite, uint32_t nCode) {
    const char* pszTable = clItem.pclGetFinalDataAccess()->pszGetName();
    CXError clError = clMakeErrorList(family::ItemData, nSite, nCode, MakeMessageArgs(pszTable, clItem.pszGetName_()));
    clError.AddInfo(EIT_LOGICALTABLENAME, pszTable);
    clError.AddInfo(EIT_ITEMNAME, clItem.pszGetName_());
    xThrowError(&clError);
}

std::string_view svGetBytes(const CAny& clValue) {
    // A decimal's bytes lie in its IDecimal object, so they are fetched through that and not from
    // the value's own data.
    if (clValue.wGetType() != type::Decimal) return clValue.svGetUtilData();
    const IDecimal* piValue = clValue.Get<IDecimal*>();
    return {reinterpret_cast<const char*>(piValue->pGetUtileData()), static_cast<size_t>(piValue->nGetUtileDataSize())};
}

/// An empty searched text counts as one character. In a table that fills its texts with spaces, so does the search.
template <class TChar>
std::string_view svAdjustSearchedText(CAny* pclValue, uint16_t wStringType, bool bSpaces) {
    // Static, because the view returned for an empty text points at it after the function has
    // ended.
    static constexpr TChar cZero = 0;
    const std::string_view svBytes = pclValue->svGetUtilData();
    const std::basic_string_view<TChar> svText(reinterpret_cast<const TChar*>(svBytes.data()),
                                               svBytes.size() / sizeof(TChar));
    if (!bSpaces)
        return svText.empty() ? std::string_view(reinterpret_cast<const char*>(&cZero), sizeof cZero) : svBytes;
    // Only an empty text or one that ends in zeros needs filling; another is searched as it
    // stands.
    if (!svText.empty() && svText.back() != 0) return svBytes;

    // The zeros at the end give way to spaces and the length stays: "AB" followed by two zeros
    // becomes "AB" followed by two spaces. An empty text, or one of a single zero, becomes one
    // space.
    std::basic_string<TChar> strText(svText.substr(0, svText.find_last_not_of(cZero) + 1));
    strText.resize(std::max<size_t>(svText.size(), 1), ' ');
    // A dynamic string takes its bytes through Set; its SetValueFromANSI would read them as a string object.
    if constexpr (sizeof(TChar) == 1) {
        pclValue->Set(wStringType, strText.c_str(), static_cast<uint32_t>(strText.size()));
    } else {
        pclValue->__SetType(wStringType);
        pclValue->SetValueFromUNICODE(strText.c_str(), static_cast<uint32_t>(strText.size()));
    }
    // The view points into the value, so it holds only until the value is changed or destroyed.
    return pclValue->svGetUtilData();
}

/// Writes a value of the item's type into the zeroed room of one element; a text in the form asked for. A decimal that
/// the item cannot hold is the caller's to refuse.
void StoreResult(const CItem& clItem, uint8_t* pbyTarget, CAny& clValue, bool bUnicode) {
    if (clValue.wGetType() == type::Decimal) {
        [[maybe_unused]] const bool bStored = clItem.bStoreDecimal(pbyTarget, clValue.Get<IDecimal*>());
        return;
    }
    // Any number other than 0 is brought to true, so that one stored form stands for it.
    if (clValue.wGetType() == type::Bool) clValue.SetBool(clValue.Get<int32_t>() != 0);
    if (clItem.bLiteralAll_() && bUnicode != bIsWide(clValue.wGetType()))
        clValue.nCastTo(bUnicode ? type::WideText : type::Text);

    const std::string_view svValue = clValue.svGetUtilData();
    if (clItem.bLiteralAll_() && bIsWide(clValue.wGetType())) {
        // One unit is kept for the closing zero, which the zeroed room already holds: a size of 10
        // bytes gives 5 units, so at most 4 are written. The maximum keeps the subtraction from
        // wrapping round for a size below 2.
        const size_t nRoom = std::max<size_t>(clItem.nGetItemSize() / sizeof(uint16_t), 1) - 1;
        for (size_t i = 0; i < std::min(svValue.size() / sizeof(wchar_t), nRoom); ++i) {
            uint16_t wUnit = 0;
            // Converting unit by unit to 16 bits makes the stored form independent of the width of
            // wchar_t, which differs between platforms.
            WideCharToUTF16(reinterpret_cast<const wchar_t*>(svValue.data()) + i, 1, &wUnit, 1);
            StoreLE<uint16_t>(pbyTarget + i * sizeof wUnit, wUnit);
        }
        return;
    }
    // A value longer than the item is cut off without an error.
    const size_t nSize = std::min<size_t>(svValue.size(), clItem.nGetUsefulSize());
    // A binary element starts with its length: 3 bytes are stored as 03 00 and then the bytes. For
    // an empty value the zeroed room already reads as length 0.
    if (clItem.bBinary_() && nSize > 0) {
        StoreLE<uint16_t>(pbyTarget, static_cast<uint16_t>(nSize));
        pbyTarget += CItem::BinaryPrefixSize;
    }
    std::memcpy(pbyTarget, svValue.data(), nSize);
}

// Decides whether bytes may be copied between two items without a conversion. Decimals must agree
// in scale too, since the same bytes could stand for another number under another scale. A
// composite key never qualifies.
bool bSameStoredForm(const CItem& clFirst, const CItem& clSecond) {
    return clFirst.eGetType() == clSecond.eGetType() && clFirst.nGetItemSize() == clSecond.nGetItemSize() &&
           !clFirst.bIsComposedKey() && !clSecond.bIsComposedKey() &&
           (clFirst.eGetType() != eITEMTYPE::Decimal || clFirst.nGetScale() == clSecond.nGetScale());
}

}  // namespace

// Null means the current record of the item's own access, and that can be null as well. The const
// is cast away so that reading and writing methods can share this.
CRecord* CItemData::_pclOrCurrent(const CRecord* pclRecord) const {
    return pclRecord ? const_cast<CRecord*>(pclRecord) : m_pclAccess->pclGetCurrentRecord();
}

void CItemData::_SetDefined(CRecord* pclRecord, bool bDefined) const {
    pclRecord->vItemValueDefined(pclGetItem(), bDefined, nGetItemMemoIndice());
}

bool CItemData::bItemValueDefined(const CRecord* pclRecord) const {
    return _pclOrCurrent(pclRecord)->vbItemValueDefined(pclGetItem());
}

void CItemData::xEvalueColonneCalcule(CAny* pclValue) const {
    if (!m_piCalculated->bEvaluate(pclValue)) xThrowError(m_piCalculated->pclGetError());
}

void CItemData::vxGetValue(CAny* pclValue, const CRecord* pclRecord, int32_t nElement, int32_t nFlags) const {
    pclRecord = _pclOrCurrent(pclRecord);
    // The expression of a calculated column is given neither the record nor the element, so every
    // element yields the same evaluation.
    if (m_piCalculated) {
        xEvalueColonneCalcule(pclValue);
        // An empty result still has to carry the item's type. The null state is saved first and
        // put back, so that setting the type cannot change it.
        if (pclValue->bIsEmpty()) {
            const bool bNull = pclValue->bIsNull();
            pclValue->__SetType(nGetKLType());
            pclValue->SetNull(bNull);
        }
    } else {
        m_pclItem->CopyValueTo(pclValue, pclRecord, nElement, nFlags);
    }
    // Done last, so that an undefined item gives a null value which already has its type.
    if (pclRecord && !pclRecord->vbItemValueDefined(pclGetItem())) pclValue->SetNull();
}

void CItemData::vxGetValue(void* pTarget, int32_t nFlags, uint32_t* pnSize, const CRecord* pclRecord,
                           int32_t nElement) const {
    if (!m_piCalculated) {
        m_pclItem->CopyValueTo(pTarget, pnSize, nFlags, _pclOrCurrent(pclRecord), nElement, m_pclAccess);
        return;
    }
    CopyValueTo(pTarget, nFlags, pclRecord, nElement);
    // For a calculated column the size is the item's full size, however short the value is.
    if (pnSize) *pnSize = m_pclItem->nGetItemSize();
}

// Returns false for a null calculated value, which __xCopyElement uses to leave its target
// undefined. The target needs room for the item's full size, since all of it is zeroed.
bool CItemData::CopyValueTo(void* pTarget, int32_t nFlags, const CRecord* pclRecord, int32_t nElement) const {
    if (!m_piCalculated)
        return m_pclItem->CopyValueTo(pTarget, nullptr, nFlags, _pclOrCurrent(pclRecord), nElement, m_pclAccess);

    CAny clValue;
    xEvalueColonneCalcule(&clValue);
    std::memset(pTarget, 0, m_pclItem->nGetItemSize());
    // The zeroed room is the result here: a null value returns false, an empty one true.
    if (clValue.bIsNull() || clValue.bIsEmpty()) return !clValue.bIsNull();
    if (!bSuits(*m_pclItem, clValue.wGetType()) && result::bFailed(clValue.nCastTo(nGetKLType()))) {
        // "abc" for a number is refused, but an empty text leaves the zeros and counts as a
        // defined value.
        if (bIsBlank(clValue)) return true;
        xRefuseValue(*this, 35, err::ValueNotConvertible);
    }
    __xCheckDecimal(clValue, 35);
    StoreResult(*m_pclItem, static_cast<uint8_t*>(pTarget), clValue, nFlags & copyflag::Unicode);
    return true;
}

void* CItemData::vxpGetValue(const CRecord* pclRecord, int32_t nElement) const {
    return m_pclItem->pGetValue(_pclOrCurrent(pclRecord), nElement);
}

void CItemData::xGetAddress(const void** ppValue, uint32_t* pnSize, int32_t nElement, CRecord* pclRecord) const {
    *ppValue = vxpGetValue(pclRecord, nElement);
    if (!pnSize) return;
    // A composite key has no bytes of its own, so there is no size to give.
    if (bComposed_()) {
        *pnSize = 0;
        return;
    }
    const auto abyValue = _pclOrCurrent(pclRecord)->__GetItemPtrAndSize(pclGetItem(), nElement);
    // One text reports the size that nGetDataSize finds in its bytes. A whole array of texts, like
    // an item of another type, reports all the bytes of its place.
    const bool bOneText = bLiteralAll_() && (nElement >= 0 || nGetDimension_() == 1);
    *ppValue = abyValue.data();
    *pnSize = bOneText ? nGetDataSize(abyValue.data(), -1) : static_cast<uint32_t>(abyValue.size());
}

bool CItemData::xvbEquals(CRecord* pclRecord, const void* pValue, uint32_t nSize) const {
    return m_pclItem->bEquals(_pclOrCurrent(pclRecord), pValue, nSize);
}

void CItemData::vxSetValueSize(CRecord* pclRecord, int32_t nForm, const void* pValue, uint32_t nSize,
                               int32_t nElement) {
    m_pclItem->xSetValue(_pclOrCurrent(pclRecord), nForm, pValue, nSize, nElement);
}

void CItemData::xSetValue(CRecord* pclRecord, int32_t nForm, const void* pValue, int32_t nElement) {
    // A single binary value arrives with its length in front, which is taken off here: 03 00 AA BB
    // CC is passed on as 3 bytes from AA. Everything else goes on unchanged with size 0, including
    // a whole array of binary elements.
    if (!pValue || !bBinary_() || bComposed_() || (nElement < 0 && nGetDimension_() > 1))
        return vxSetValueSize(pclRecord, nForm, pValue, 0, nElement);
    vxSetValueSize(pclRecord, nForm, static_cast<const uint8_t*>(pValue) + CItem::BinaryPrefixSize,
                   LoadLE<uint16_t>(pValue), nElement);
}

void CItemData::__xCheckDecimal(const CAny& clValue, uint32_t nSite) const {
    if (clValue.wGetType() == type::Decimal && !m_pclItem->bHoldsDecimal(clValue.Get<IDecimal*>()))
        xRefuseValue(*this, nSite, err::ValueNotConvertible);
}

// Expects a value already in a form that suits the item. Bytes and memos go through
// vxSetValueSize, which CItemDataMemo overrides to store in the memo; there a negative element
// counts as 0. Other values are handed to the record with the element as given.
void CItemData::__xStoreValue(CRecord* pclRecord, const CAny& clValue, int32_t nElement) {
    __xCheckDecimal(clValue, 35);
    if (!bMemo_() && !bIsBytes(clValue.wGetType()))
        return pclRecord->vxSetItemValue(pclGetItem(), &clValue, nElement, -1);
    const std::string_view svBytes = clValue.svGetUtilData();
    vxSetValueSize(pclRecord, bIsWide(clValue.wGetType()) ? int32_t{valueflag::Wide} : int32_t{valueflag::Ansi},
                   svBytes.data(), static_cast<uint32_t>(svBytes.size()), std::max(nElement, 0));
}

void CItemData::vxSetValue(CRecord* pclRecord, const CAny* pclValue, int32_t nElement) {
    pclRecord = _pclOrCurrent(pclRecord);
    if (bComposed_())
        xThrowError(family::ItemData, 11, err::CompositeKeyNotWritable, m_pclFinalAccess->pszGetName(), pszGetName_());
    // A null value only marks the item as undefined; no bytes are stored for it.
    if (pclValue->bIsNull()) return _SetDefined(pclRecord, false);
    if (bSuits(*m_pclItem, pclValue->wGetType())) return __xStoreValue(pclRecord, *pclValue, nElement);

    // The cast changes the value, so it works on a copy and the caller's value stays as it was.
    CAny clValue(*pclValue);
    // A buffer is first turned into a Binary value, and the cast to the item's type starts from
    // there.
    if (clValue.wGetType() == type::Buffer) clValue.nCastTo(type::Binary);
    if (!result::bFailed(clValue.nCastTo(nGetKLType()))) return __xStoreValue(pclRecord, clValue, nElement);
    if (!bIsBlank(clValue)) xRefuseValue(*this, 35, err::ValueNotConvertible);
    // Reached by a blank value that cannot be converted, such as an empty text for a number: the
    // item is set from an empty value and no error is raised.
    vxSetValueSize(pclRecord, valueflag::Ansi, nullptr, 0, std::max(nElement, 0));
}

void CItemData::xSetValueFromString(CRecord* pclRecord, const char* pszText, int32_t nElement) {
    // A memo's text goes through vxSetValue and so ends in the memo's own vxSetValueSize; the
    // item's setter is left to the other types.
    if (!bMemo_()) return m_pclItem->xSetValueFromString(_pclOrCurrent(pclRecord), pszText, nElement);
    CAny clText;
    clText.SetText(pszText);
    vxSetValue(pclRecord, &clText, nElement);
}

void CItemData::vxRAZ(const CRecord* pclDefaults, CRecord* pclTarget, bool bAsNull) {
    if (bComposed_())
        xThrowError(family::ItemData, 14, err::CompositeKeyNotWritable, m_pclFinalAccess->pszGetName(), pszGetName_());
    pclTarget = _pclOrCurrent(pclTarget);
    // Element -1 stands for the whole place, so an array is reset in all its elements at once.
    const auto abyPlace = pclTarget->xabyGetItemPlace(pclGetItem(), -1);
    if (pclDefaults)
        pclDefaults->vxCopyValueTo(pclGetItem(), abyPlace.data(), nullptr, -1);
    else
        std::memset(abyPlace.data(), 0, abyPlace.size());
    // The bytes were written straight into the record's place, so the key value has to be
    // undefined separately.
    pclTarget->vxUndefineKeyValue(pclGetItem());
    // The item ends up defined unless null is asked for or the default record itself leaves it
    // undefined. Without a default record, the zeros count as a defined value.
    _SetDefined(pclTarget, !bAsNull && (!pclDefaults || bItemValueDefined(pclDefaults)));
}

void CItemData::xRAZ(CRecord* pclTarget) {
    const CTableDesc* pclTable = m_pclAccess->pclGetTableDesc();
    vxRAZ(pclTable ? pclTable->pclGetDefaultRecord() : nullptr, pclTarget, false);
}

void CItemData::_xCheckNullCopy(bool bDefined, uint32_t dwOptions, uint32_t nFamily, uint32_t nSite) const {
    // A null passes if the caller accepts it or the access supports it; one of the two is enough.
    if (!bDefined && !(dwOptions & copyopt::AcceptNull) && !m_pclAccess->bNullSupported())
        xThrowError(nFamily, nSite, err::NullNotSupported, m_pclAccess->pszGetName());
}

void CItemData::__xCopyElement(CRecord* pclTarget, const CItemData& clSource, CRecord* pclSourceRecord,
                               uint32_t dwOptions, int32_t nSourceElement, int32_t nTargetElement) {
    const bool bSameForm = bSameStoredForm(*m_pclItem, *clSource.m_pclItem);
    // With the same stored form the bytes go straight into the target's place. Otherwise the value
    // travels as a CAny and vxSetValue converts it, or marks the item undefined if it is null.
    if (bSameForm && !m_piCalculated) {
        pclTarget->vxUndefineKeyValue(pclGetItem());
        const bool bDefined =
            clSource.CopyValueTo(pclTarget->xabyGetItemPlace(pclGetItem(), nTargetElement).data(),
                                 bUnicode_() ? copyflag::Unicode : copyflag::Ansi, pclSourceRecord, nSourceElement);
        _xCheckNullCopy(bDefined, dwOptions, family::ItemData, 36);
        return _SetDefined(pclTarget, bDefined);
    }
    CAny clValue;
    clSource.vxGetValue(&clValue, pclSourceRecord, nSourceElement, copyflag::Unicode);
    _xCheckNullCopy(!clValue.bIsNull(), dwOptions, family::ItemData, bSameForm ? 34 : 33);
    vxSetValue(pclTarget, &clValue, nTargetElement);
}

void CItemData::xCopyValueFrom(CRecord* pclTarget, const CItemData* pclSource, CRecord* pclSourceRecord,
                               uint32_t dwOptions, int32_t nSourceElement, int32_t nTargetElement) {
    pclTarget = _pclOrCurrent(pclTarget);
    const CItem& clSourceItem = *pclSource->m_pclItem;
    if (bComposed_() && clSourceItem.bIsComposedKey()) {
        // A composite key has no bytes of its own.
        for (uint32_t i = 0; i < std::min(m_pclItem->nGetNumComponents(), clSourceItem.nGetNumComponents()); ++i)
            m_pclItem->pclGetComponent(i)
                ->pclGetItemData(m_pclAccess)
                ->xCopyValueFrom(pclTarget, clSourceItem.pclGetComponent(i)->pclGetItemData(pclSource->m_pclAccess),
                                 pclSourceRecord, dwOptions, -1, -1);
    } else if (nSourceElement < 0 && nTargetElement < 0) {
        // Only the elements both sides have are copied: from 3 elements to 5, elements 3 and 4 of
        // the target keep their values.
        const auto nCount = static_cast<int32_t>(std::min(nGetDimension_(), clSourceItem.nGetDimension()));
        for (int32_t i = 0; i < nCount; ++i) __xCopyElement(pclTarget, *pclSource, pclSourceRecord, dwOptions, i, i);
    } else {
        // When just one index is given, the other counts as 0: source -1 and target 2 copy element
        // 0 into element 2.
        __xCopyElement(pclTarget, *pclSource, pclSourceRecord, dwOptions, std::max(nSourceElement, 0),
                       std::max(nTargetElement, 0));
    }
}

void CItemData::xSetValue(const CItemData* pclSource) {
    // Two null records mean the current record on each side. For a memo or a composite key, a null
    // source is accepted only if the access supports nulls.
    xCopyValueFrom(nullptr, pclSource, nullptr, bMemo_() || bComposed_() ? 0 : copyopt::AcceptNull, -1, -1);
}

bool CItemData::bSetValue(const IItemData* piSource, CXError*) {
    // A copy that fails throws, so the result is true whenever this returns; the error parameter
    // is not filled.
    xCopyValueFrom(nullptr, static_cast<const CItemData*>(piSource), nullptr, 0, -1, -1);
    return true;
}

// Turns the language's index, which counts from 1, into one from 0: 1 becomes 0, while 0, -2 or a
// number above the dimension is refused. An index of -1 means none was given: it becomes 0 for a
// single element and stays -1 for an array if the caller allows that.
void CItemData::__xCheckAccessValidity(int32_t* pnIndex, bool bAllowWholeArray) const {
    const char* pszTable = m_pclFinalAccess->pszGetName();
    const int32_t nIndex = *pnIndex;
    if (nIndex != -1 && (nIndex < 1 || static_cast<uint32_t>(nIndex) > nGetDimension_()))
        xThrowError(family::ItemData, 10, err::ItemIndexOutOfRange, nIndex, pszTable, pszGetName_(), nIndex);
    if (bComposed_()) xThrowError(family::ItemData, 11, err::CompositeKeyNotWritable, pszTable, pszGetName_());
    if (!m_bVisible) xThrowError(family::ItemData, 2, err::ItemUnknown, pszGetName_(), pszTable);
    if (nIndex != -1)
        *pnIndex = nIndex - 1;
    else if (nGetDimension_() <= 1)
        *pnIndex = 0;
    else if (!bAllowWholeArray)
        xThrowError(family::ItemData, 32, err::ItemIndexMissing, pszTable, pszGetName_());
}

void CItemData::xGetValueWithCheck(CAny* pclValue, const CRecord* pclRecord, int32_t nIndex) const {
    __xCheckAccessValidity(&nIndex, false);
    vxGetValue(pclValue, pclRecord, nIndex, copyflag::Unicode);
}

void CItemData::xGetValueWithCheck(CAny* pclValue, int32_t nIndex, const char* pszSeparator) const {
    __xCheckAccessValidity(&nIndex, pszSeparator != nullptr);
    // An index still negative here means a whole array, which only a call with a separator can
    // reach; its elements are joined into one text.
    if (nIndex >= 0) return vxGetValue(pclValue, nullptr, nIndex, copyflag::Unicode);
    CTString clText;
    xGetStringValue(&clText, pszSeparator);
    pclValue->SetText(clText.pszGet());
}

void CItemData::xGetStringValue(CTString* pclText, const CRecord* pclRecord, const char* pszSeparator) const {
    CAny clValue;
    bool bSeparate = false;
    for (int32_t i = 0; i < static_cast<int32_t>(nGetDimension_()); ++i) {
        vxGetValue(&clValue, pclRecord, i, copyflag::Unicode);
        clValue.ClearFlags();
        clValue.nCastTo(type::Text);
        const char* pszElement = PROP_pszGetText(&clValue);
        // The separator goes in only after an element that was not empty: "a", "" and "b" joined
        // with ";" give "a;b". An empty last element after "b" leaves a separator at the end.
        if (bSeparate && pszSeparator) *pclText += pszSeparator;
        *pclText += pszElement;
        bSeparate = *pszElement != '\0';
    }
}

void CItemData::xSetValueWithCheck(CAny* pclValue, int32_t nIndex, const char* pszSeparator) {
    __xCheckAccessValidity(&nIndex, pszSeparator != nullptr);
    if (nIndex >= 0) return xSetValue(pclValue, nIndex);

    CAny clText(*pclValue);
    if (result::bFailed(clText.nCastTo(type::Text))) xRefuseValue(*this, 35, err::ValueNotConvertible);
    // The view points into clText, which therefore must stay unchanged until the loop is done.
    std::string_view svRest = clText.svGetUtilData();
    CAny clElement;
    for (int32_t i = 0; i < static_cast<int32_t>(nGetDimension_()); ++i) {
        // An empty separator splits nothing, so the whole text goes into element 0. The pointer
        // cannot be null here, since the check above refuses an array without an index or a
        // separator.
        const size_t nEnd = *pszSeparator ? svRest.find(pszSeparator) : svRest.npos;
        clElement.Set(type::Text, svRest.data(), static_cast<uint32_t>(std::min(nEnd, svRest.size())));
        xSetValue(&clElement, i);
        // The text is used up, and the elements that remain keep their values: "a;b" set in an
        // array of 3 changes elements 0 and 1. Pieces beyond the dimension are dropped.
        if (nEnd == svRest.npos) break;
        svRest.remove_prefix(nEnd + std::strlen(pszSeparator));
    }
}

// Each element has a value of its own, made on first use and kept by the item, so the caller must
// not free it. A negative element shares the one of element 0. The type is set only at creation.
CAny* CItemData::xpclGetCAny(int nElement) {
    const size_t nSlot = std::max(nElement, 0);
    if (nSlot >= m_tabValues.size()) m_tabValues.resize(nSlot + 1);
    if (!m_tabValues[nSlot]) {
        m_tabValues[nSlot] = std::make_unique<CAny>();
        m_tabValues[nSlot]->__SetType(nGetKLType());
    }
    return m_tabValues[nSlot].get();
}

std::unique_ptr<CAny> CItemData::xpclAllocAny() const {
    auto pclValue = std::make_unique<CAny>();
    pclValue->__SetType(bKey_() ? type::Binary : nGetKLType());
    return pclValue;
}

void CItemData::SetCAny(CAny* pclValue, const void* pValue, uint32_t nSize) const {
    const uint16_t wType = nGetKLType();
    if (bIsBytes(wType)) return pclValue->SetBinary(pValue, nSize);
    // The text ends at its first zero, or at nSize if it has none: "AB" and two zeros in 4 bytes
    // give 2 characters.
    if (bIsAnsi(wType))
        return pclValue->Set(wType, pValue, static_cast<uint32_t>(strnlen(static_cast<const char*>(pValue), nSize)));

    pclValue->__SetType(wType);
    if (bIsWide(wType)) {
        const size_t nLength = wcsnlen(static_cast<const wchar_t*>(pValue), nSize / sizeof(wchar_t));
        return pclValue->SetValueFromUNICODE(pValue, static_cast<uint32_t>(nLength));
    }
    // The caller's bytes may be fewer than those of the type.
    uint8_t abyValue[std::max<size_t>(decimal::PsbSize, sizeof(stValueArea))] = {};
    // The smallest of the three sizes bounds the copy, so neither the caller's bytes nor the
    // buffer are overrun. What is missing stays zero.
    std::memcpy(abyValue, pValue, std::min<size_t>({nSize, m_pclItem->nGetItemSize(), sizeof abyValue}));
    // A decimal is loaded through the item, which knows its form. A type that owns its contents
    // takes nothing from the raw bytes and stays as __SetType left it.
    if (pclValue->wGetType() == type::Decimal)
        m_pclItem->LoadDecimal(pclValue->Get<IDecimal*>(), abyValue);
    else if (!CAny::s_bOwnsContents(wType))
        pclValue->SetValue(abyValue);
}

void CItemData::xGetPtrAndSizeWithCast(const void** ppValue, uint32_t* pnSize, CAny* pclValue) const {
    constexpr uint16_t wLastTextType = 23;
    const uint16_t wItemType = nGetKLType();
    const uint16_t wType = pclValue->wGetType();
    // A binary item takes bytes, or a type in the range from Char to wLastTextType. Others are
    // refused here, before a cast is tried.
    if (wItemType == type::Binary && !bIsBytes(wType) && (wType < type::Char || wType > wLastTextType))
        xRefuseValue(*this, 18, err::NotABinaryValue);

    if (!bSuits(*m_pclItem, wType)) {
        // For a date-time or a duration, a binary value of exactly 8 bytes is taken as the raw
        // form and has its own conversion. With another length it goes through the ordinary cast.
        const bool bRawBytes = wType == type::Binary && pclValue->svGetUtilData().size() == sizeof(int64_t);
        const int nResult = bRawBytes && wItemType == type::DateTime ? pclValue->nCastFrom_BIN_DATEHEURE_To_DATEHEURE()
                            : bRawBytes && wItemType == type::Duration ? pclValue->nCastFrom_BIN_DUREE_To_DUREE()
                                                                       : pclValue->nCastTo(wItemType);
        if (result::bFailed(nResult)) xRefuseValue(*this, 31, err::ValueNotConvertible);
    }
    if (pclValue->wGetType() == type::Decimal) {
        // The range is checked before the decimal is brought to the item's precision and scale,
        // because the result of that cast is not looked at.
        __xCheckDecimal(*pclValue, 31);
        pclValue->Get<IDecimal*>()->nCastTo(m_pclItem->nGetPrecision(), m_pclItem->nGetScale());
    }
    if (pclValue->wGetType() == type::Bool) pclValue->SetBool(pclValue->Get<int32_t>() != 0);

    const CTableDesc* pclTable = m_pclAccess->pclGetTableDesc();
    const bool bSpaces = pclTable && pclTable->bGetSpace();
    // The address handed out points into pclValue, or at a static zero for an empty text. The
    // caller must keep the value alive and unchanged while using it.
    const std::string_view svValue = bLiteral_() ? svAdjustSearchedText<char>(pclValue, type::AnsiString, bSpaces)
                                     : bLiteralUnicode_()
                                         ? svAdjustSearchedText<wchar_t>(pclValue, type::WideText, bSpaces)
                                         : svGetBytes(*pclValue);
    *ppValue = svValue.data();
    *pnSize = static_cast<uint32_t>(svValue.size());
}

// Neither casts nor checks, so the value must already have the item's form. An empty text still
// gets the size 1, which is how svAdjustSearchedText counts it.
void CItemData::GetPtrAndSizeWithoutCast(const void** ppValue, uint32_t* pnSize, const CAny* pclValue) const {
    const std::string_view svValue = svGetBytes(*pclValue);
    *ppValue = svValue.data();
    *pnSize = svValue.empty() && bLiteral_() ? 1 : static_cast<uint32_t>(svValue.size());
}
