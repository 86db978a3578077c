// The operations of descriptions, records and name lists that read an item value.

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemNameExtractor.h"
#include "items/RecordVX.h"
#include "values/Any.h"

namespace {

/// The flags of a plain read into a language value.
constexpr int32_t nPlainRead = 8;

}  // namespace

void CItem::xSetDefaultValue(CItemData* pclItemData, CRecord* pclRecord, int32_t nElement) {
    // Without a record the values come from the table's default record. If there is no table or it
    // has no such record, the item gets empty defaults.
    if (!pclRecord) {
        const CTableDesc* pclTable = pclItemData->pclGetDataAccess()->pclGetTableDesc();
        if (pclTable) pclRecord = pclTable->pclGetDefaultRecord();
        if (!pclRecord) return __SetEmptyDefaultValues();
    }

    CAny clValue;
    // A memo's default is not read from the record: it becomes a null value of the memo's type.
    if (bMemo_()) {
        clValue.__SetType(bUnicode_() ? type::UnicodeString : type::Buffer);
        clValue.SetNull();
        return xSetDefaultValue(&clValue, 0);
    }
    if (nElement < 0 && pclItemData->bCalculated()) return __SetEmptyDefaultValues();

    // With nElement -1 and a dimension of 4, elements 0 to 3 become defaults 0 to 3. With nElement
    // 3, that one element is read and becomes default 0.
    const int32_t nCount = nElement < 0 ? static_cast<int32_t>(m_nDimension) : 1;
    for (int32_t i = 0; i < nCount; ++i) {
        pclItemData->vxGetValue(&clValue, pclRecord, nElement < 0 ? i : nElement, nPlainRead);
        // The definedness belongs to the item as a whole, so an undefined item makes each of its
        // defaults null.
        if (!pclRecord->vbItemValueDefined(pclItemData->pclGetItem())) clValue.SetNull();
        xSetDefaultValue(&clValue, i);
    }
}

void CRecord::DestroyMemo(const CItemData* pclItemData) {
    DestroyMemo(pclItemData->nGetItemMemoIndice(), false);
}

const char* CItemNameExtractor::__pszGetItemName(uint32_t nItem) const {
    return m_pclAccess->pclGetNItemData(nItem)->pclGetItem()->pszGetName();
}
