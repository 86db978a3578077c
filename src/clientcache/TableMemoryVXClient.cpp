/*
 * Sets up the base memory table first, then keeps a counted reference on the connection's
 * description.
 */
#include "clientcache/TableMemoryVXClient.h"

#include "native/NAVXConnectionDescription.h"

CTableMemoryVXClient::CTableMemoryVXClient(const char* pszName, CContext* pclContext)
    : CTableMemory(pszName, eDATATYPE::ServerMemory, pclContext) {}

void CTableMemoryVXClient::xInit(CTableManager* pclManager, CTableDesc* pclDesc,
                                 CNAVXConnectionDescription* pclConnection, CDataAccessParameters* pclParameters,
                                 IVM* piVM) {
    // Held until the method returns, so the base set-up and the stored reference fall under one
    // lock.
    const CCriticalScope clSection(*this);
    CTableMemory::xInit(pclManager, pclDesc, pclConnection, pclParameters, piVM);
    m_pclConnection = CRef<CNAVXConnectionDescription>::Share(pclConnection);
}
