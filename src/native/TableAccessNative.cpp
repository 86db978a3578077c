#include "native/TableAccessNative.h"

#include <algorithm>
#include <cstring>

#include "host/NADriver.h"
#include "items/Record.h"
#include "items/RecordedPosition.h"
#include "native/NAVXRecord.h"
#include "native/TableNative.h"

CTableAccessNative::CTableAccessNative(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                                       CContext* pclContext)
    : CTableAccess(pszName, pclTable, pclParameters, pclContext) {}

CDataAccess* CTableAccessNative::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                  ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return s_xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

namespace {

CTableNative* pclNativeTable(CTable* pclTable);

}  // namespace

void CTableAccessNative::vxCopyContext(CContext* pclContext, CTableAccess* pclSource, CHashTableBounce* pclMap,
                                       ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CTableAccess::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    CTableNative* pclTable = pclNativeTable(pclGetTable());
    if (pclTable && !pclSource->bGetVEnDehors() && pclSource->llVNumEnr() > 0)
        pclTable->xPlaceCopy(this, pclSource->llVNumEnr());
}

namespace {

CTableNative* pclNativeTable(CTable* pclTable) {
    return pclTable && pclTable->eGetType() == eDATATYPE::Native ? static_cast<CTableNative*>(pclTable) : nullptr;
}

}  // namespace

void CTableAccessNative::xUpdateRecordFromNative(const CNAVXRecord& clNative, CRecord* pclRecord, int64_t llRecord,
                                                 uint32_t dwState) {
    pclRecord->SetRecNum(llRecord);
    if (dwState & nativestate::Deleted)
        pclRecord->SetAsDeleted();
    else if (dwState & nativestate::Crossed)
        pclRecord->SetAsCrossed();
    else
        pclRecord->SetAsActive();
    std::memcpy(pclRecord->pbyGetValues(), clNative.pbyGetValues(),
                std::min(pclRecord->nGetValSize(), clNative.nGetValuesSize()));
    pclRecord->vxUndefineAllKeyValue();
    if (pclRecord == pclGetCurrentRecord()) pclGetOriginalRecord()->vxClone(pclRecord, recordclone::All);
}

void CTableAccessNative::vxFreeNativeCache() {
    if (CTableNative* pclTable = pclNativeTable(pclGetTable())) pclTable->vxFreeNativeCache(this);
}

bool CTableAccessNative::bNbEnrNeedParse(const char* pszFilter) {
    CTableNative* pclTable = pclNativeTable(pclGetTable());
    return !pclTable || pclTable->xbNbEnrNeedParse(this, pszFilter);
}

void CTableAccessNative::xVLiberePosition(CRecordedPosition* pclPosition) {
    if (CTableNative* pclTable = pclNativeTable(pclGetTable()); pclTable && pclPosition)
        pclTable->xVLiberePosition(this, pclPosition);
    CTableAccess::xVLiberePosition(pclPosition);
}
