// What a record asks of its table and its data access.

#include "access/DataAccess.h"
#include "items/RecordGeneric.h"
#include "native/TableNative.h"
#include "storage/FileFic.h"
#include "storage/Memo.h"
#include "tables/TableVX.h"

CMemo* CRecord::xpclGetMemo(const CDataAccess* pclAccess, uint32_t i, bool bCreate) {
    if (!bCreate || pclGetMemo(i)) return pclGetMemo(i);
    const auto pclMemo = CRef<CMemo>::Share(CTable::xpclNewMemo(pclAccess, pclAccess->pclGetItemDataMemo(i)));
    if (CTable* pclTable = pclAccess->pclGetTable(); pclTable && pclMemo) pclTable->pclInitMmoFile(pclMemo.get());
    SetMemo(i, pclMemo.get());
    return pclMemo.get();
}

void CRecordVX::_vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey) const {
    CTableGeneric::xCalculateGenericKeyValue(pclAccess, pclItem, ppKey, this,
                                             const_cast<CDataAccess*>(pclAccess)->vxdwGetCharset());
}

void CRecordGeneric::_vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey) const {
    if (pclAccess->eGetAccessType() != eDATAACCESSTYPE::NativeTable)
        return CRecordVX::_vxCalculateKeyValue(pclAccess, pclItem, ppKey);
    static_cast<CTableNative*>(pclAccess->pclGetTable())->vxCalculateKeyValue(pclAccess, pclItem, ppKey, this);
}

void CRecordGeneric::SetFileFic(CTableVX* pclTable) {
    CFileFic* pclFile = pclTable->pclGetFileFic();
    SetFile(pclFile, pclFile ? pclFile->pclGetBuffer() : nullptr);
}
