#include "clientcache/SnapShotFactoryVXClient.h"

#include "analysis/TableDesc.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "clientcache/SnapShotVXClient.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/TableMemory.h"

namespace {

/// The parts of the reply that creates a result set.
constexpr int DescriptionPart = 0;
constexpr int CountersPart = 1;
constexpr int StatePart = 3;

}  // namespace

void CSnapShotFactoryVXClient::vxInit(CNAVXConnection* pclSession, const char* pszName, const char* pszSource,
                                      const char* pszItems, uint32_t dwOptions, CSerialiseClientServeur* pclReply) {
    m_pclSession = pclSession;
    m_dwOptions = dwOptions;
    m_sSource = pszSource;
    m_sItems = pszItems && *pszItems ? pszItems : "*";
    m_sName = pszName;
    m_eWhere = eLOCALIZATION::ServerMemory;
    m_pclSourceDesc = CRef<CTableDesc>::Share(m_pclManager->xpclGetTableDesc(pszSource));
    __xBuild(pclReply);
}

void CSnapShotFactoryVXClient::vxInit(CNAVXConnection* pclSession, uint32_t dwAccess, const char* pszName,
                                      CSerialiseClientServeur* pclReply) {
    m_pclSession = pclSession;
    m_dwAccess = dwAccess;
    m_sName = pszName;
    m_sItems = "*";
    m_eWhere = eLOCALIZATION::ServerMemory;
    __xBuild(pclReply);
}

CSnapShotVXClient* CSnapShotFactoryVXClient::pclGetSnapShotVXClient() const {
    return static_cast<CSnapShotVXClient*>(m_pclSnapShot);
}

void CSnapShotFactoryVXClient::__xBuild(CSerialiseClientServeur* pclReply) {
    const char* pszPeer = m_pclSession->pszGetSourceName();
    if (!pclReply->bDeserialisation() || pclReply->nGetNbPartieTotal() <= StatePart) xThrowInvalidMessage(pszPeer);
    __xInitDescription(pclReply);
    __xInitTable(pclReply);
    _xInitSSAccess();
    CSnapShotVXClient* pclResultSet = pclGetSnapShotVXClient();
    pclResultSet->DeserializeSnapShotAfterInit(pclReply->pclGetRZBufferPartie(StatePart, true));
}

void CSnapShotFactoryVXClient::__xInitDescription(CSerialiseClientServeur* pclReply) {
    m_pclDesc = CRef<CTableDesc>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
        pclReply->pclGetRZBufferPartie(DescriptionPart, true), m_pclSession->pclGetVXClient(), 0));
    m_pclDesc->xSetLogicalName(m_sName.pszGet());
    m_pclDesc->SetType(eDATATYPE::ServerMemory);
    m_pclDesc->SetSubType(-1);
    if (const CTableDesc* pclSource = m_pclSourceDesc.get()) {
        m_pclDesc->SetHugeFile(pclSource->bGetHugeFile());
        m_pclDesc->SetFileReplicated(pclSource->bGetFileReplicated());
        m_pclDesc->SetTransactionFile(pclSource->bGetTransactionFile());
        m_pclDesc->SetSpace(pclSource->bGetSpace());
        m_pclDesc->SetLogFile(pclSource->bGetLogFile());
        m_pclDesc->SetNullSupported(pclSource->bGetNullSupported());
    }
    m_pclDesc->xCreateDefaultRecord();
}

void CSnapShotFactoryVXClient::__xInitTable(CSerialiseClientServeur* pclReply) {
    CTable* pclTable = m_pclManager->xpclCreateNewTable(m_pclDesc->pszGetLogicalName(), eDATATYPE::ServerMemory);
    // The table is no shared one: its only references are the result set's, and this one until the factory ends.
    gpclVXManager->AddRefVXManager(pclTable);
    m_pclTable = pclTable;
    pclTable->xInit(m_pclManager, m_pclDesc.get(), m_pclSession->pclGetConnectionDescription(),
                    m_pclManager->xpclGetDataAccessParameters(m_pclDesc->pszGetLogicalName(), nullptr, true, true),
                    nullptr);
    CRZBuffer& clCounters = *pclReply->pclGetRZBufferPartie(CountersPart, true);
    if (clCounters.Read<uint8_t>() != CTableMemory::CountersTag) xThrowInvalidMessage(m_pclSession->pszGetSourceName());
    if (auto* pclMemory = dynamic_cast<CTableMemory*>(pclTable)) pclMemory->bDeserializeInfos(&clCounters, 0);
}

CSnapShot* CSnapShotFactoryVXClient::_vxpclGetSnapShot() {
    auto* pclAccess = static_cast<CSnapShotVXClient*>(m_pclManager->__xpclAllocateDataAccess(
        m_sName.pszGet(), m_pclTable, m_pclDesc.get(), m_pclManager->pclGetContext(), eDATAACCESSTYPE::ServerSnapShot,
        0, m_pclSession));
    pclAccess->xSetTableSrc(m_sSource.pszGet());
    pclAccess->SetDataAccessServer(m_dwAccess);
    pclAccess->SetRoutingSize(0);
    return pclAccess;
}
