// What contexts hold on servers: its copy for a new thread, and its restoration after a lost link.
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "client/ReconnectInfo.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "storage/ContextRegistry.h"
#include "storage/CopyContextInfo.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

void CCopyContextInfo::Serialise(CContext* pclSource, CVXClient* pclServer, CSerialiseClientServeur* pclBody) const {
    std::vector<uint32_t> adwSessions;
    uint32_t nCursor = 0;
    while (CNAVXConnection* pclConnection = pclSource->pclGetTableManager()->pclEnumConnection(&nCursor))
        if (pclConnection->pclGetVXClient() == pclServer) adwSessions.push_back(pclConnection->dwGetSessionId());

    pclBody->AddPart([&](CRZBuffer& clPart) { WriteInfos(pclServer, clPart); });
    pclBody->AddPart([&](CRZBuffer& clPart) { WriteRequests(pclServer, clPart); });
    pclBody->AddPart([&](CRZBuffer& clPart) {
        clPart << static_cast<uint32_t>(adwSessions.size());
        for (const uint32_t dwSession : adwSessions) clPart << dwSession;
    });
    if (pclServer->bIsFoncSupported(eFONC_CS::PositionKinds))
        pclBody->AddPart([&](CRZBuffer& clPart) { WriteFilterPositions(pclServer, clPart); });
}

void CVXManager::__DeSerialiseAnswerCopyContext(const CVXClient* pclServer, CHashInfoCpyCtx* pclNewReferences,
                                                CRZBuffer* pclAnswer) {
    for (auto nLeft = pclAnswer->Read<uint32_t>(); nLeft > 0; --nLeft) {
        const auto dwOld = pclAnswer->Read<uint32_t>();
        (*pclNewReferences)[{pclServer, dwOld}] = pclAnswer->Read<uint32_t>();
    }
}

// The source's sessions keep every server alive, so the cache manager's lock, which workers need, is not held here.
void CVXManager::__xCopyOfContextServeur(CContext* pclSource, CContext* pclCopy, CCopyContextInfo* pclInfo) {
    CHashInfoCpyCtx clNewReferences;
    for (CVXClient* pclServer : pclInfo->ListServer()) {
        CSerialiseClientServeur clBody;
        clBody.InitSerialisation();
        pclInfo->Serialise(pclSource, pclServer, &clBody);
        clBody.bTermineSerialisation();
        const char* pszServer = pclServer->pszGetOriginalServerName();
        clBody.xdwCheck(pclServer->dwCopyOfContext(pclCopy->nGetContextID(), &clBody), pclServer, pszServer);
        if (!clBody.bDeserialisation() || clBody.nGetNbPartieTotal() == 0)
            xThrowError(family::Manager, 9, err::ServerProtocolError, pszServer);
        __DeSerialiseAnswerCopyContext(pclServer, &clNewReferences, clBody.pclGetRZBufferPartie(0, true));
    }
    pclInfo->FreeRefFilterPos();
    CHashTableBounce clPatched;
    pclCopy->vxPatchCopyContext(&clPatched, &clNewReferences, false);
}

void CVXManager::xReconnecte() {
    // Taken before the lock, and so released after it: a context that ends meanwhile needs the lock too.
    const std::vector<std::shared_ptr<CContext>> apclContexts = m_pclContexts->apclGetAll();
    // Not the connection lock: a thread that opens a connection takes its table manager's lock and then that one, and
    // a reconnection walks the table managers. The cache manager is held instead, so that no last connection that
    // closes meanwhile destroys it.
    const CCriticalScope clSection(m_clReconnectionLock);
    InitCacheManagerWithRef();
    const ScopeExit clRelease([this] { ReleaseCacheManager(); });
    gpclCacheManager->DiscardObjectRefOnDisconnectedServer();

    CReconnectInfo clInfo;
    const ScopeFail clDisconnect([&] { clInfo.Disconnect(); });
    for (const auto& pclContext : apclContexts) pclContext->xReconnectSession(&clInfo);
    clInfo.xReconnectSession();
    for (const auto& pclContext : apclContexts) pclContext->vxReconnect(&clInfo);
    clInfo.xExecute();
}
