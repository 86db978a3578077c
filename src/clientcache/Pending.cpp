// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "clientcache/CachePage.h"
#include "clientcache/DataAccessVXClient.h"
#include "clientcache/LockDescVXClient.h"
#include "clientcache/RecordedPositionVXClient.h"
#include "clientcache/SnapShotVXClient.h"
#include "clientcache/TableMemoryVXClient.h"

CCachePage* CCachePage::vxpclCopyContext(CContext*, CHashTableBounce*, ICopyContextInfo*, uint32_t) {
    xThrowPending("CCachePage::vxpclCopyContext");
}

void CLockDescVXClient::vxReconnect(CReconnectInfo*) {
    xThrowPending("CLockDescVXClient::vxReconnect");
}

void CCachePage::vxPatchCopyContext(CHashTableBounce*, CHashInfoCpyCtx*, bool) {
    xThrowPending("CCachePage::vxPatchCopyContext");
}

CRecordedPositionVXClient* CRecordedPositionVXClient::vxpclCopyContext(CContext*, CHashTableBounce*, ICopyContextInfo*,
                                                                       uint32_t) {
    xThrowPending("CRecordedPositionVXClient::vxpclCopyContext");
}

void CRecordedPositionVXClient::vxCopyContext(CContext*, CRecordedPositionVXClient*, CHashTableBounce*,
                                              ICopyContextInfo*, uint32_t) {
    xThrowPending("CRecordedPositionVXClient::vxCopyContext");
}

void CRecordedPositionVXClient::vxPatchCopyContext(CHashTableBounce*, CHashInfoCpyCtx*, bool) {
    xThrowPending("CRecordedPositionVXClient::vxPatchCopyContext");
}

void CRecordedPositionVXClient::vxReconnect(CReconnectInfo*) {
    xThrowPending("CRecordedPositionVXClient::vxReconnect");
}

void CRecordedPositionVXClient::vxReconnectPatch(CReconnectInfo*, CRZBuffer*) {
    xThrowPending("CRecordedPositionVXClient::vxReconnectPatch");
}

void CDataAccessVXClient::vxReconnect(CReconnectInfo*) {
    xThrowPending("CDataAccessVXClient::vxReconnect");
}

void CDataAccessVXClient::vxReconnectPatch(CReconnectInfo*, CRZBuffer*) {
    xThrowPending("CDataAccessVXClient::vxReconnectPatch");
}

CSnapShotVXClient::CSnapShotVXClient(CNAVXConnection*, const char* pszName, CTable* pclTable,
                                     CDataAccessParameters* pclParameters, CContext* pclContext)
    : CSnapShot(pszName, pclTable, pclParameters, pclContext) {
    xThrowPending("CSnapShotVXClient::CSnapShotVXClient");
}

CNAVXConnection* CSnapShotVXClient::pclGetConnection() const {
    xThrowPending("CSnapShotVXClient::pclGetConnection");
}

void CSnapShotVXClient::xAutoRead() {
    xThrowPending("CSnapShotVXClient::xAutoRead");
}

void CSnapShotVXClient::xInitFromSnapShot(CSnapShotVXClient*) {
    xThrowPending("CSnapShotVXClient::xInitFromSnapShot");
}

void CSnapShotVXClient::Terminate(CHashTerminateDataAccess*) {
    xThrowPending("CSnapShotVXClient::Terminate");
}

CTableMemoryVXClient::CTableMemoryVXClient(const char* pszName, CContext* pclContext)
    : CTableMemory(pszName, eDATATYPE::ServerMemory, pclContext) {
    xThrowPending("CTableMemoryVXClient::CTableMemoryVXClient");
}
