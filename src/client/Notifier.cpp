/*
 * Applies a server's notices of stale pages and locks to the record cache, in sequence order. Add
 * queues each notice by its number, and the worker takes only the exact next number, sleeping when
 * it is absent. The mutex covers the queue and the next number, but not Process, so notices can
 * arrive while one is applied.
 */
#include "client/Notifier.h"

#include "base/Ref.h"
#include "client/VXClient.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CacheManager.h"

CNotif::CNotif(CVXClient* pclClient, CRZBuffer* pclSource)
    : m_dwSequence(pclSource->Read<uint32_t>()), m_pclClient(pclClient) {
    m_clContent.Set(pclSource, pclSource->dwGetBytesLeft());
    m_clContent.Seek(0);
}

CNotifier::~CNotifier() {
    // The stop is requested before the post, so that the worker, once woken, finds it and leaves
    // its loop.
    m_clThread.Stop(false);
    m_clWakeUp.Post();
    m_clThread.Stop(true);
}

void CNotifier::Add(CRZBuffer* pclNotification) {
    auto pclNotif = std::make_unique<CNotif>(m_pclClient, pclNotification);
    const uint32_t dwSequence = pclNotif->dwGetSequence();
    // With 0xFFFFFFFE expected, number 1 differs by 3 and is queued, while 0xFFFFFFFD differs by
    // -1 and is dropped.
    const std::lock_guard clLock(m_clMutex);
    // The difference, since the numbers wrap.
    if (static_cast<int32_t>(dwSequence - m_dwNextSequence) < 0) return;
    // A duplicate of a queued number leaves the first one in place.
    m_mapQueue.try_emplace(dwSequence, std::move(pclNotif));
    m_clWakeUp.PostNoYield();
}

void CNotifier::NotifFunc(void* pThread) {
    CRZThread& clThread = *static_cast<CRZThread*>(pThread);
    clThread.Started();
    static_cast<CNotifier*>(clThread.pGetParam())->__Run();
    clThread.Stopped();
}

std::unique_ptr<CNotif> CNotifier::__pclTakeNext() {
    const std::lock_guard clLock(m_clMutex);
    auto clNode = m_mapQueue.extract(m_dwNextSequence);
    if (!clNode) return nullptr;
    // Advanced before the notice is applied, so one that throws is not tried again.
    ++m_dwNextSequence;
    return std::move(clNode.mapped());
}

void CNotifier::__Run() {
    while (!m_clThread.bMustStop()) {
        // The queue is tried before each sleep, as one wake-up may stand for several notices.
        const std::unique_ptr<CNotif> pclNotif = __pclTakeNext();
        try {
            if (pclNotif)
                pclNotif->Process();
            else
                m_clWakeUp.Wait();
        } catch (...) {
            // One that cannot be applied is given up, or it would hold back all the others.
        }
    }
}

void CNotif::Process() {
    CCacheManager* pclManager = gpclCacheManager;
    if (!pclManager) return;
    CCacheClient* pclCache = pclManager->pclGetCacheClient();
    const uint32_t nPages = CSerializeRPC::xdwGetCount(&m_clContent, 0);
    const uint32_t nLocks = CSerializeRPC::xdwGetCount(&m_clContent, 0);
    // Each page number takes 4 bytes: with 40 bytes left, a count of 11 is refused before any page
    // is invalidated.
    if (nPages > m_clContent.dwGetBytesLeft() / sizeof(uint32_t))
        xThrowInvalidMessage(m_pclClient->pzGetServerAddrPort());
    for (uint32_t i = 0; i < nPages; ++i) pclCache->InvalidatePage(m_clContent.Read<uint32_t>());

    const bool bExtended = m_pclClient->bIsFoncSupported(eFONC_CS::LockFlags);
    for (uint32_t i = 0; i < nLocks; ++i) {
        const CTString sFile = m_clContent.xpszGetString();
        const auto dwAccess = m_clContent.Read<uint32_t>();
        const auto llRecord = m_clContent.Read<int64_t>();
        const auto eType = static_cast<eLOCKTYPE>(m_clContent.Read<uint8_t>());
        const bool bFile = m_clContent.Read<uint8_t>() != 0;
        const CTString sInfo = m_clContent.xpszGetString();
        uint8_t byFlags = 0;
        uint32_t dwExtra = 0;
        if (bExtended) {
            byFlags = m_clContent.Read<uint8_t>();
            // The extra value is present only with this bit; reading it otherwise would shift all
            // the fields that follow.
            if (byFlags & 0x2) dwExtra = m_clContent.Read<uint32_t>();
            byFlags |= 0x4;
        }
        const CRef<CCacheEnreg> pclRecords =
            CRef<CCacheEnreg>::Adopt(pclCache->xpclGetCacheEnregAndAddRef(sFile.pszGet()));
        // Checked after the whole entry is read, so the cursor is already on the next lock.
        if (!pclRecords) continue;
        if (bFile)
            pclRecords->xSetFileLockedServer(dwAccess, eType, sInfo.pszGet());
        else
            pclRecords->xSetRecordLockedServer(dwAccess, llRecord, eType, sInfo.pszGet(), byFlags, dwExtra);
    }
}
