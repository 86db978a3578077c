// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "clientcache/SnapShotVXClient.h"
#include "clientcache/TableMemoryVXClient.h"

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
