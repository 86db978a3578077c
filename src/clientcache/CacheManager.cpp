/*
 * Keeps the list of server connections shared by the process, the result sets that servers fill,
 * the position objects waiting to be freed and the gauges, with separate locks for these four
 * groups. Opening takes the shared services, then finds or makes a connection under the connection
 * lock; the close that drops the last reference undoes this in reverse. Objects to free gather in
 * a queue that ReSize empties, one request per connection, with the queue's lock released during
 * the remote call.
 */
#include "clientcache/CacheManager.h"

#include <algorithm>
#include <thread>

#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheClient.h"
#include "clientcache/SnapShotVXClient.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"

namespace {

// Each connection holds the cache manager and the worker pool. Both are taken and given back outside the connection
// lock: a change of the retry settings takes that lock while it holds the engine manager's.

void xHoldSharedServices() {
    gpclVXManager->InitCacheManagerWithRef();
    // Both services are held or neither: if the worker pool cannot be taken, the reference just
    // added to the cache manager is given back.
    ScopeFail clUndo([] { gpclVXManager->ReleaseCacheManager(); });
    gpclVXManager->xAddComThreadPoolRef();
}

void ReleaseSharedServices() {
    gpclVXManager->ReleaseComThreadPool();
    gpclVXManager->ReleaseCacheManager();
}

// A setting still at its default is not sent, so a process that changed neither makes no remote
// call here.
void xSendRetrySettings(CVXClient& clClient) {
    if (!clClient.bIsFoncSupported(eFONC_CS::RetrySettings)) return;
    if (const int32_t nCount = gpclVXManager->nGetVNbEssais(); nCount != CVXManager::nDefaultRetries)
        clClient.dwSetVNbEssais(CCacheManager::LockRetries, nCount);
    if (const int32_t nCount = gpclVXManager->nGetVNbEssaisLecture(); nCount != CVXManager::nDefaultRetries)
        clClient.dwSetVNbEssais(CCacheManager::ReadRetries, nCount);
}

}  // namespace

CCacheManager::CCacheManager() {
    CGarbageCollector::Register(this);
}

CCacheManager::~CCacheManager() {
    // Unregistering comes before the members that ReSize works on are torn down.
    CGarbageCollector::Unregister(this);
    std::unique_lock clLock(m_clConnectionLock);
    // The list is emptied under the lock but the connections are destroyed after it is released,
    // because a destruction may wait for a connection's thread, and that thread may want this lock
    // in VXClientSocketError.
    const std::vector<CVXClient*> apclLeft = std::move(m_apclConnections);
    clLock.unlock();
    for (CVXClient* pclClient : apclLeft) delete pclClient;
    delete m_pclCacheClient.load();
}

// The services come first because holding them is what keeps gpclCacheManager in existence. One
// hold belongs to a connection, not to an opening: if two callers open the same address, the first
// hold stays with the new connection and the second is returned on exit, as it is when the opening
// throws.
CVXClient* CCacheManager::xOpenVXClient(const char* pszAddress, const char* pszName) {
    xHoldSharedServices();
    bool bCreated = false;
    ScopeExit clRelease([&] {
        if (!bCreated) ReleaseSharedServices();
    });
    return gpclCacheManager->__xOpenVXClient(pszAddress, pszName, &bCreated);
}

CVXClient* CCacheManager::__xOpenVXClient(const char* pszAddress, const char* pszName, bool* pbCreated) {
    // A leading double backslash is dropped, so "\\SRV" and "SRV" lead to the same connection.
    if (pszAddress && std::string_view(pszAddress).starts_with("\\\\")) pszAddress += 2;
    char szAddress[CVXClient::AddressSize];
    CVXClient::xsComputeServerAddr(pszAddress, szAddress);

    const CCriticalScope clSection(m_clConnectionLock);
    // The lookup enters the same lock a second time, which relies on the critical section being
    // re-entrant.
    CVXClient* pclClient = pclGetVXClient(szAddress);
    // A dead connection is taken off the list but not deleted, since its holders still have
    // references to give back through FermeVXClient.
    if (pclClient && (pclClient->bIsBroken() || !pclClient->bIsSocketOpen()))
        __Unlist(std::exchange(pclClient, nullptr));
    if (!pclClient) {
        // The smart pointer owns the connection until the list has accepted it, so a failure while
        // sending the settings or growing the list destroys it and leaves no entry behind.
        std::unique_ptr<CVXClient> pclNew(CVXClient::xVXClientFactory(szAddress, pszName));
        xSendRetrySettings(*pclNew);
        m_apclConnections.push_back(pclNew.get());
        pclClient = pclNew.release();
        pclClient->SetInCacheManager(true);
        *pbCreated = true;
    }
    // The reference is added before the lock is left; otherwise a close on another thread could
    // see a count of 1 and destroy the connection just found.
    pclClient->dwAddRef();
    return pclClient;
}

void CCacheManager::FermeVXClient(CVXClient* pclClient) {
    if (!pclClient) return;
    {
        const CCriticalScope clSection(gpclCacheManager->m_clConnectionLock);
        // The list holds no reference of its own, so a count of 1 is the caller's. With a count of
        // 2 the connection drops to 1 and stays listed. Testing and unlisting under one lock keeps
        // an opening from picking up a connection about to go.
        if (pclClient->dwGetRefCount() != 1) {
            pclClient->dwRelease();
            return;
        }
        gpclCacheManager->__Unlist(pclClient);
    }
    // The last release runs outside the lock, as it waits for the connection's threads.
    pclClient->dwRelease();
    ReleaseSharedServices();
}

void CCacheManager::VXClientSocketError(CVXClient* pclClient) {
    CCacheManager* pclManager = gpclCacheManager;
    if (!pclManager) return;
    // The holder of the lock may be destroying this connection, and so be waiting for this very thread.
    std::unique_lock clLock(pclManager->m_clConnectionLock, std::defer_lock);
    while (!clLock.try_lock()) {
        // FermeVXClient and the destructor take a connection off the list before ending it, so
        // nothing is left to do here.
        if (pclClient->bIsEnding()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pclManager->__Unlist(pclClient);
}

// The caller holds the connection lock. A connection no longer listed is accepted, which happens
// when a close follows a socket error. The reference count is not touched.
void CCacheManager::__Unlist(CVXClient* pclClient) {
    std::erase(m_apclConnections, pclClient);
    pclClient->SetInCacheManager(false);
}

CVXClient* CCacheManager::pclGetVXClient(const char* pszAddress) {
    const CCriticalScope clSection(m_clConnectionLock);
    // The string_view makes the search compare the text of the addresses rather than their
    // pointers.
    const auto itClient =
        std::ranges::find(m_apclConnections, std::string_view(pszAddress), &CVXClient::pzGetServerAddrPort);
    return itClient == m_apclConnections.end() ? nullptr : *itClient;
}

// With two connections, positions 0 and 1 return true and the third call, at position 2, returns
// false. Leaving the lock between calls could make the walk skip an entry.
bool CCacheManager::bParseVXClient(uint32_t* pnPosition, CVXClient** ppclClient) const {
    if (*pnPosition >= m_apclConnections.size()) return false;
    *ppclClient = m_apclConnections[(*pnPosition)++];
    return true;
}

// Without a manager there is no connection to tell; one opened later gets the settings from
// xSendRetrySettings.
void CCacheManager::SetVNbEssais(int32_t nWhich, int32_t nCount) {
    CCacheManager* pclManager = gpclCacheManager;
    if (!pclManager) return;
    const CCriticalScope clSection(pclManager->m_clConnectionLock);
    for (CVXClient* pclClient : pclManager->m_apclConnections)
        if (pclClient->bIsFoncSupported(eFONC_CS::RetrySettings) && !pclClient->bIsBroken())
            pclClient->dwSetVNbEssais(nWhich, nCount);
}

CCacheClient* CCacheManager::pclGetCacheClient() {
    std::call_once(m_clCacheMade, [this] { m_pclCacheClient = new CCacheClient; });
    return m_pclCacheClient;
}

void CCacheManager::InvalidatePageTRS(const char* pszName) {
    CCacheManager* pclManager = gpclCacheManager;
    if (!pclManager) return;
    const CCriticalScope clSection(pclManager->m_clConnectionLock);
    // The cache pointer is read directly, not through pclGetCacheClient, so that an invalidation
    // does not create a cache just to empty it. The pointer is atomic because this read bypasses
    // the once flag.
    if (CCacheClient* pclCache = pclManager->m_pclCacheClient) pclCache->InvalidatePageTRS(pszName);
}

void CCacheManager::AddSnapShotVXClient(const CVXClient* pclClient, uint32_t dwId, CSnapShotVXClient* pclResultSet) {
    const CCriticalScope clSection(m_clResultSetLock);
    m_mapResultSets[{pclClient, dwId}] = pclResultSet;
}

CSnapShotVXClient* CCacheManager::pclGetSnapShotVXClient(const CVXClient* pclClient, uint32_t dwId) {
    const CCriticalScope clSection(m_clResultSetLock);
    const auto itResultSet = m_mapResultSets.find({pclClient, dwId});
    return itResultSet == m_mapResultSets.end() ? nullptr : itResultSet->second;
}

void CCacheManager::RemoveSnapShotVXClient(const CVXClient* pclClient, uint32_t dwId,
                                           const CSnapShotVXClient* pclResultSet) {
    const CCriticalScope clSection(m_clResultSetLock);
    const auto itResultSet = m_mapResultSets.find({pclClient, dwId});
    // If a newer result set was registered under the same key, the late removal of the older one
    // must leave it in place.
    if (itResultSet != m_mapResultSets.end() && itResultSet->second == pclResultSet) m_mapResultSets.erase(itResultSet);
}

void CCacheManager::FailSnapShotsOf(const CVXClient* pclClient, const CXError* pclError) {
    const CCriticalScope clSection(m_clResultSetLock);
    // Keys sort by connection, then by number, so those of one connection are neighbours. With
    // (A,3), (A,7) and (B,1), a failure of A visits the first two and stops at B.
    for (auto itResultSet = m_mapResultSets.lower_bound({pclClient, 0});
         itResultSet != m_mapResultSets.end() && itResultSet->first.first == pclClient; ++itResultSet) {
        CSnapShotVXClient* pclResultSet = itResultSet->second;
        if (pclResultSet->bIsComplete()) continue;
        CXError clError =
            pclError ? CXError(*pclError) : clMakeError(family::ServerResultSet, 9, err::ServerLinkFailed, "");
        pclResultSet->SetErrorDuringThreadFilling(&clError);
    }
}

void CCacheManager::xAddPositionObjectRefToFreeOnServer(CNAVXConnection* pclSession, uint32_t dwReference,
                                                        eREFTYPE eKind, int32_t nPosition, uint32_t nCount,
                                                        const CVXClient* pclOrigin) {
    const std::lock_guard clLock(m_clPositionLock);
    CVXClient* pclClient = pclSession->pclGetVXClient();
    // A reference number means something only to the server that gave it, so it is dropped when
    // the session has no connection or has moved to another.
    if (!pclClient || (pclOrigin && pclOrigin != pclClient)) return;
    // The position is zeroed for kinds without one, so that equal references share one entry.
    const stPositionObject stObject{pclSession, dwReference, eKind == eREFTYPE::Filter ? nPosition : 0};
    // A new entry starts at 0 and then takes the count; releases of 2 and 3 for the same object
    // leave one entry of 5.
    m_mapPositionObjects.try_emplace(stObject, stRelease{pclClient, eKind, 0}).first->second.nCount += nCount;
    _Schedule(dwGetPeriod());
}

/// Those of one session, or of every session of the connection when there is none. The caller holds the lock.
uint32_t CCacheManager::__nMovePositionObjects(CSerialiseClientServeur* pclMessage, const CVXClient* pclClient,
                                               const CNAVXConnection* pclSession) {
    uint32_t nMoved = 0;
    pclMessage->AddPart([&](CRZBuffer& clPart) {
        const uint32_t dwCountOffset = (clPart << serial::Value).dwReserveNombreElement();
        // The predicate also writes: an entry goes into the message exactly when it leaves the
        // queue. The number is known only after this pass, hence the slot reserved before it and
        // filled in afterwards.
        nMoved = static_cast<uint32_t>(std::erase_if(m_mapPositionObjects, [&](const auto& stEntry) {
            const auto& [stObject, stHow] = stEntry;
            if (stHow.pclClient != pclClient || (pclSession && stObject.pclSession != pclSession)) return false;
            const bool bWithKinds = pclClient->bIsFoncSupported(eFONC_CS::PositionKinds);
            // A server without PositionKinds gets just the reference and the count, so the kind
            // and the filter position must be left out together.
            if (bWithKinds) clPart << static_cast<uint8_t>(stHow.eKind);
            clPart << stObject.dwReference << stHow.nCount;
            if (bWithKinds && stHow.eKind == eREFTYPE::Filter) clPart << stObject.nPosition;
            return true;
        }));
        clPart.SetNombreElement(dwCountOffset, nMoved);
    });
    return nMoved;
}

// The entries leave the queue here, so a caller that does not send the message loses them.
void CCacheManager::GetPositionObjectRefOnServer(CSerialiseClientServeur* pclMessage, CNAVXConnection* pclSession) {
    const std::lock_guard clLock(m_clPositionLock);
    __nMovePositionObjects(pclMessage, pclSession->pclGetVXClient(), pclSession);
}

void CCacheManager::FreePositionObjectRefOnServer(CNAVXConnection* pclSession) {
    CVXClient* pclClient = pclSession->pclGetVXClient();
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    {
        const std::lock_guard clLock(m_clPositionLock);
        // The lock covers only the move out of the queue, not the remote call that follows.
        if (__nMovePositionObjects(&clBody, pclClient, pclSession) == 0) return;
    }
    clBody.bTermineSerialisation();
    pclSession->xdwCheck(pclClient->dwFreePositionObjectRef(&clBody), &clBody);
}

void CCacheManager::ReSize() {
    CSerialiseClientServeur clBody;
    std::unique_lock clLock(m_clPositionLock);
    // One server's failure does not leave the objects of the others waiting for ever.
    ScopeFail clTryLater([&] { _Schedule(dwGetPeriod()); });
    while (!m_mapPositionObjects.empty()) {
        // The queue is read afresh on each turn, as other threads may change it during the call.
        // Each turn removes at least the first entry; entries for A, A and B take two requests.
        CVXClient* pclClient = m_mapPositionObjects.begin()->second.pclClient;
        clBody.InitSerialisation();
        __nMovePositionObjects(&clBody, pclClient, nullptr);
        clBody.bTermineSerialisation();

        // Set before the lock is released, so that DiscardObjectRefOfSession can see the call in
        // progress and wait for it.
        m_pclFreeingOn = pclClient;
        clLock.unlock();
        // This runs on failure too, and before clTryLater, which therefore reschedules with the
        // lock held again.
        ScopeExit clSent([&] {
            clLock.lock();
            m_pclFreeingOn = nullptr;
            m_clFreed.notify_all();
        });
        clBody.xdwCheck(pclClient->dwFreePositionObjectRef(&clBody), pclClient, pclClient->pszGetOriginalServerName());
    }
}

void CCacheManager::DiscardObjectRefOfSession(const CNAVXConnection* pclSession, const CVXClient* pclClient) {
    std::unique_lock clLock(m_clPositionLock);
    std::erase_if(m_mapPositionObjects, [&](const auto& stEntry) { return stEntry.first.pclSession == pclSession; });
    // ReSize holds a bare pointer to the connection during its call, so the connection must not go
    // away until that call has ended.
    m_clFreed.wait(clLock, [&] { return m_pclFreeingOn != pclClient; });
}

void CCacheManager::DiscardObjectRefOnDisconnectedServer() {
    const std::lock_guard clLock(m_clPositionLock);
    // This uses the connection of each entry, so entries must be discarded before their connection
    // is destroyed.
    std::erase_if(m_mapPositionObjects, [](const auto& stEntry) { return !stEntry.second.pclClient->bIsSocketOpen(); });
}

uint64_t CCacheManager::qwGaugeRegister(IGaugeControl* piGauge) {
    const std::lock_guard clLock(m_clGaugeLock);
    const uint64_t qwGauge = m_qwNextGauge;
    m_mapGauges[qwGauge] = {piGauge, false};
    // 0 stands for no gauge in a request.
    if (++m_qwNextGauge == 0) m_qwNextGauge = 1;
    return qwGauge;
}

CCacheManager::stGauge* CCacheManager::__pstAwaitGauge(std::unique_lock<std::mutex>& clLock, uint64_t qwGauge) {
    // The gauge is looked up again after each wait, since it may have been unregistered meanwhile.
    // The pointer returned is good only while the caller keeps the lock.
    for (;; m_clGaugeReleased.wait(clLock)) {
        const auto itGauge = m_mapGauges.find(qwGauge);
        if (itGauge == m_mapGauges.end()) return nullptr;
        if (!itGauge->second.bInUse) return &itGauge->second;
    }
}

// A thread that still holds this gauge from piGetGauge must release it first, or it would wait for
// itself.
void CCacheManager::GaugeUnregister(uint64_t qwGauge) {
    std::unique_lock clLock(m_clGaugeLock);
    if (__pstAwaitGauge(clLock, qwGauge)) m_mapGauges.erase(qwGauge);
}

IGaugeControl* CCacheManager::piGetGauge(uint64_t qwGauge) {
    std::unique_lock clLock(m_clGaugeLock);
    stGauge* pstGauge = __pstAwaitGauge(clLock, qwGauge);
    if (!pstGauge) return nullptr;
    pstGauge->bInUse = true;
    return pstGauge->piGauge;
}

void CCacheManager::ReleaseGauge(uint64_t qwGauge) {
    const std::lock_guard clLock(m_clGaugeLock);
    if (const auto itGauge = m_mapGauges.find(qwGauge); itGauge != m_mapGauges.end()) itGauge->second.bInUse = false;
    // Waiters for different gauges share one condition, so all are woken and check their own.
    m_clGaugeReleased.notify_all();
}
