// The life of a connection, and its sessions.
#include "client/VXClient.h"

#include <algorithm>

#include "base/XError.h"
#include "client/VXClientLink.h"

// The link receives this client while the client is still being constructed.
CVXClient::CVXClient(const stCapabilities& stServer)
    : m_stCapabilities(stServer), m_pstLink(std::make_unique<stLink>(this)) {}

// The order matters: the socket is closed, the receive thread stopped, and the server calls still
// running are awaited, all before the link they use is destroyed.
CVXClient::~CVXClient() {
    m_bEnding = true;
    Close();
    m_pstLink->clReceiveThread.Stop(true);
    {
        // Released at the end of this block, as the mutex belongs to the link destroyed next.
        std::unique_lock clLock(m_pstLink->clMutex);
        m_pstLink->clServerCallEnded.wait(clLock, [this] { return m_pstLink->nServerCalls == 0; });
    }
    m_pstLink.reset();
    delete m_pclError.load();
}

void CVXClient::SetSendMaxSize(uint32_t dwSize) {
    m_pstLink->clSocket.SetSendMaxSize(dwSize);
}

bool CVXClient::bIsSocketOpen() const {
    return m_pstLink->clSocket.bIsOpen();
}

// The first error wins. The exchange succeeds only while no error is stored, and the client then
// owns the copy until its destructor; otherwise the unique_ptr frees the copy.
void CVXClient::SetXError(const CXError* pclError) {
    auto pclCopy = std::make_unique<CXError>(*pclError);
    CXError* pclNone = nullptr;
    if (m_pclError.compare_exchange_strong(pclNone, pclCopy.get())) static_cast<void>(pclCopy.release());
}

void CVXClient::Close() {
    m_pstLink->clSocket.Close();
}

CVXSocket* CVXClient::pclGetVXSocket() const {
    return &m_pstLink->clSocket;
}

CNotifier* CVXClient::pclGetNotfier() const {
    return &m_pstLink->clNotifier;
}

// Detaching first replaces an earlier entry of the same session, for instance one with an old key.
void CVXClient::AttachSession(const CNAVXConnection* pclSession, uint32_t nContext, const stSessionCoding& stCoding) {
    DetachSession(pclSession);
    const std::lock_guard clLock(m_pstLink->clMutex);
    m_pstLink->astSessions.push_back({pclSession, nContext, stCoding});
}

// Does nothing when the source is not attached.
void CVXClient::AttachSessionCopy(const CNAVXConnection* pclCopy, uint32_t nContext, const CNAVXConnection* pclSource) {
    if (stSessionCoding stCoding; __bFindSession(pclSource, &stCoding)) AttachSession(pclCopy, nContext, stCoding);
}

void CVXClient::DetachSession(const CNAVXConnection* pclSession) {
    const std::lock_guard clLock(m_pstLink->clMutex);
    std::erase_if(m_pstLink->astSessions, [&](const auto& stSession) { return stSession.pclSession == pclSession; });
}

bool CVXClient::bHasSessionOfContext(uint32_t nContext) const {
    const std::lock_guard clLock(m_pstLink->clMutex);
    return std::ranges::count(m_pstLink->astSessions, nContext, &stLink::stSession::nContext) != 0;
}

// The coding is copied out under the lock, since a pointer into the vector could dangle after
// another attach or detach. When nothing is found, *pstCoding is left as it was.
bool CVXClient::__bFindSession(const CNAVXConnection* pclSession, stSessionCoding* pstCoding) const {
    const std::lock_guard clLock(m_pstLink->clMutex);
    const auto itSession = std::ranges::find(m_pstLink->astSessions, pclSession, &stLink::stSession::pclSession);
    if (itSession == m_pstLink->astSessions.end()) return false;
    *pstCoding = itSession->stCoding;
    return true;
}

bool CVXClient::__bFindSession(uint32_t dwSessionId, stSessionCoding* pstCoding) const {
    const std::lock_guard clLock(m_pstLink->clMutex);
    for (const stLink::stSession& stSession : m_pstLink->astSessions) {
        if (stSession.stCoding.dwSessionId != dwSessionId) continue;
        *pstCoding = stSession.stCoding;
        return true;
    }
    return false;
}

// Each call must be paired with __EndServerCall, or the destructor waits forever.
void CVXClient::__BeginServerCall() {
    const std::lock_guard clLock(m_pstLink->clMutex);
    ++m_pstLink->nServerCalls;
}

void CVXClient::__EndServerCall() {
    const std::lock_guard clLock(m_pstLink->clMutex);
    // Notified under the lock: otherwise the destructor could see 0 and destroy the condition
    // variable before this call reaches it.
    if (--m_pstLink->nServerCalls == 0) m_pstLink->clServerCallEnded.notify_all();
}
