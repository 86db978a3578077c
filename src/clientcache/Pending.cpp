// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "clientcache/CachePage.h"
#include "clientcache/DataAccessVXClient.h"
#include "clientcache/LockDescVXClient.h"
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

CDataAccessVXClient* CDataAccessVXClient::s_xpclNew(const char*, CDataAccessParameters*, CContext*, bool) {
    xThrowPending("CDataAccessVXClient::s_xpclNew");
}

void CDataAccessVXClient::xConstructor() {
    xThrowPending("CDataAccessVXClient::xConstructor");
}

void CDataAccessVXClient::xInit(bool, bool) {
    xThrowPending("CDataAccessVXClient::xInit");
}

void CDataAccessVXClient::Terminate(CHashTerminateDataAccess*) {
    xThrowPending("CDataAccessVXClient::Terminate");
}

const char* CDataAccessVXClient::pszGetIdentification() const {
    xThrowPending("CDataAccessVXClient::pszGetIdentification");
}

void CDataAccessVXClient::VOuvreListStart(CSerialiseClientServeur*, const char*) {
    xThrowPending("CDataAccessVXClient::VOuvreListStart");
}

void CDataAccessVXClient::VCreationSiInexistantListStart(CSerialiseClientServeur*, const char*, bool) {
    xThrowPending("CDataAccessVXClient::VCreationSiInexistantListStart");
}

void CDataAccessVXClient::VOuvreListEnd(CRZBuffer*) {
    xThrowPending("CDataAccessVXClient::VOuvreListEnd");
}

void CDataAccessVXClient::VFermeList() {
    xThrowPending("CDataAccessVXClient::VFermeList");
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
