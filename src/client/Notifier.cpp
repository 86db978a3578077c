#include "client/Notifier.h"

CNotif::CNotif(CVXClient* pclClient, CRZBuffer* pclSource)
    : m_dwSequence(pclSource->Read<uint32_t>()), m_pclClient(pclClient) {
    m_clContent.Set(pclSource, pclSource->dwGetBytesLeft());
    m_clContent.Seek(0);
}

CNotifier::~CNotifier() {
    m_clThread.Stop(false);
    m_clWakeUp.Post();
    m_clThread.Stop(true);
}

void CNotifier::Add(CRZBuffer* pclNotification) {
    auto pclNotif = std::make_unique<CNotif>(m_pclClient, pclNotification);
    const uint32_t dwSequence = pclNotif->dwGetSequence();
    const std::lock_guard clLock(m_clMutex);
    // The difference, since the numbers wrap.
    if (static_cast<int32_t>(dwSequence - m_dwNextSequence) < 0) return;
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
    ++m_dwNextSequence;
    return std::move(clNode.mapped());
}

void CNotifier::__Run() {
    while (!m_clThread.bMustStop()) {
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
