// The key form of an item's values.

#include <cstring>

#include "access/DataAccess.h"
#include "base/ScratchArray.h"
#include "items/ItemData.h"
#include "storage/VXUtil.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"
#include "values/Any.h"

// Turns item values into the form used in keys, and compares, reads and builds such keys.
// Conversion and comparison make the same choice: the table of the access does the work if there
// is one, and the generic code does it otherwise. Values held in a CAny are first cast to the
// storage type; an item that is not a key keeps the cast value as its result, while a key item
// goes through __xMakeKey and comes out as binary.
void CItemData::__xConvertKey(void** ppKey, const void* pValue, uint32_t* pnSize, uint16_t wKeyType, int32_t nPadding,
                              int32_t nConversion) const {
    if (CTable* pclTable = m_pclAccess->pclGetTable())
        pclTable->vxCalculateKeyValue(m_pclAccess, pclGetItem(), ppKey, pValue, pnSize, wKeyType, nPadding,
                                      nConversion);
    else
        CTableGeneric::xCalculateGenericKeyValue(pclGetItem(), ppKey, pValue, pnSize, wKeyType, nPadding, 0,
                                                 nConversion);
}

// pnSize works both ways: it brings in the size of the value and takes back the size of the key.
void CItemData::xCalculateKeyValue(void** ppKey, const void* pValue, uint32_t* pnSize, int32_t nConversion) const {
    __xConvertKey(ppKey, pValue, pnSize, m_pclItem->wGetKeyType(), 0, nConversion);
}

void CItemData::__xMakeKey(CAny* pclResult, CAny& clValue, uint16_t wKeyType, int32_t nFlags) const {
    // Any non-zero content becomes the same true, so a stored 5 and a stored 1 give equal keys.
    if (clValue.wGetType() == type::Bool) clValue.SetBool(clValue.Get<int32_t>() != 0);
    if (eGetType() == eITEMTYPE::Bool) clValue.nCastTo(type::I1);

    // This view points into clValue, so the casts have to be finished before it is taken. For a
    // decimal it is redirected below to acDecimal, which must live until the conversion is done.
    std::string_view svValue = clValue.svGetUtilData();
    const bool bDecimal = clValue.wGetType() == type::Decimal;
    CScratchArray<char, 32> acDecimal(bDecimal ? m_pclItem->nGetItemSize() : 0);
    if (bDecimal) {
        __xCheckDecimal(clValue, 31);
        [[maybe_unused]] const bool bStored = m_pclItem->bStoreDecimal(acDecimal.pGet(), clValue.Get<IDecimal*>());
        svValue = {acDecimal.pGet(), m_pclItem->nGetItemSize()};
    }

    CScratchArray<uint8_t> abyKey(m_pclItem->nGetKeySize());
    void* pKey = abyKey.pGet();
    auto nSize = static_cast<uint32_t>(svValue.size());
    // Successor is handled in this method, so it is removed before the remaining flags go on as
    // padding. The increment then works on the finished key bytes, over the size that the
    // conversion returned.
    __xConvertKey(&pKey, svValue.data(), &nSize, wKeyType, nFlags & ~keyflag::Successor, keyconversion::Wide);
    if (nFlags & keyflag::Successor) VXMISC_bIncVal(abyKey.pGet(), nSize);
    pclResult->SetBinary(abyKey.pGet(), nSize);
}

void CItemData::xCalculateKeyValue(CAny* pclResult, const CAny* pclValue) const {
    xCalculateKeyValue(pclResult, pclValue, m_pclItem->eGetAnalysisType(), m_pclItem->wGetKeyType(), 0);
}

// The source is copied before the result is written, so both pointers may name the same object.
// The type of the item itself gives its own storage type, and any other eType gives the standard
// one for that type.
void CItemData::xCalculateKeyValue(CAny* pclResult, const CAny* pclValue, eVXTYPES eType, uint16_t wKeyType,
                                   int nFlags) const {
    const uint16_t wType = eType == m_pclItem->eGetAnalysisType() ? nGetKLType() : stGetStorageType(eType).wKLType;
    CAny clValue(*pclValue);
    clValue.nCastTo(wType);
    if (bKey_()) return __xMakeKey(pclResult, clValue, wKeyType, nFlags);

    if (!(nFlags & keyflag::Successor)) {
        *pclResult = std::move(clValue);
        return;
    }
    // The bytes that are changed must be shared with no other value.
    if (clValue.wGetType() == type::Buffer) clValue.nCastTo(type::Binary);
    pclResult->nCopy(&clValue);
    // The view lies over the bytes of pclResult itself, so the increment changes the result in
    // place.
    const std::string_view svBytes = pclResult->svGetUtilData();
    VXMISC_bIncVal(reinterpret_cast<uint8_t*>(const_cast<char*>(svBytes.data())),
                   static_cast<uint32_t>(svBytes.size()));
}

void CItemData::xFillCAnyIndexedFormat(CAny* pclValue, int nElement) {
    // Held to the end, because pKey points to key bytes obtained from the current record and they
    // are still being read in the last statement.
    const CCriticalScope clSection(*m_pclAccess);
    const CRecord* pclRecord = m_pclAccess->pclGetCurrentRecord();
    if (!bKey_()) return vxGetValue(pclValue, pclRecord, std::max(nElement, 0), copyflag::Unicode);

    const auto* pKey = reinterpret_cast<const char*>(pclRecord->vxpGetKeyValue(m_pclAccess, pclGetItem()));
    const uint32_t nSize = m_pclItem->nGetKeySize();
    // Text ends at its first zero byte, so ABC in a key of 10 bytes gives 3 bytes. Other types
    // keep the full size, since a zero byte can be part of their value.
    pclValue->SetBinary(pKey, nGetKLType() == type::Text ? static_cast<uint32_t>(strnlen(pKey, nSize)) : nSize);
}

// Has to choose between table and generic code as __xConvertKey does, or keys would be compared by
// other rules than those that built them.
int32_t CItemData::xnCompareKey(CRecord* pclFirst, CRecord* pclSecond) const {
    CTable* pclTable = m_pclAccess->pclGetTable();
    return pclTable ? pclTable->vxnCompareKey(m_pclAccess, pclGetItem(), pclFirst, pclSecond)
                    : CTableGeneric::xnCompareGenericKeyValue(m_pclAccess, pclGetItem(), pclFirst, pclSecond);
}

int32_t CItemData::xnCompareKey(const void* pFirst, const void* pSecond, uint32_t nSize) const {
    CTable* pclTable = m_pclAccess->pclGetTable();
    return pclTable
               ? pclTable->vxnCompareKey(m_pclAccess, pclGetItem(), pFirst, pSecond, nSize)
               : CTableGeneric::xnCompareGenericKeyValue(m_pclAccess, pclGetItem(), pFirst, pSecond, nSize, true, true);
}

int32_t CItemData::xnCompareKey(CAny* pclFirst, CAny* pclSecond) const {
    CTable* pclTable = m_pclAccess->pclGetTable();
    return pclTable ? pclTable->vxnCompareKey(m_pclAccess, pclGetItem(), pclFirst, pclSecond)
                    : CTableGeneric::xnCompareGenericKeyValue(m_pclAccess, pclGetItem(), pclFirst, pclSecond);
}

void CItemData::xBuildKey(CAny* pclResult, uint32_t nCount, CAny** ppclComponents, int32_t nFlags) const {
    // A single date and time is handed over unconverted, and nFlags has no effect on this path.
    if (!bComposed_() && nCount == 1 && eGetType() == eITEMTYPE::DateTime) {
        if (pclResult != *ppclComponents) *pclResult = **ppclComponents;
        return;
    }
    // The values lie one after the other, and the item takes the address of each.
    CScratchArray<const CAny*> apValues(nCount);
    // Only the first pointer of ppclComponents is read. With nCount at 3, the addresses are that
    // pointer, the next CAny and the one after it, so an array of separate pointers would not work
    // here.
    for (uint32_t i = 0; i < nCount; ++i) apValues.pGet()[i] = *ppclComponents + i;
    m_pclItem->xBuildKey(m_pclAccess, pclResult, nCount, apValues.pGet(), nFlags);
}
