// The receive thread of a connection.
#include <optional>

#include "base/Scope.h"
#include "client/ComThreadPool.h"
#include "client/VXClientLink.h"
#include "clientcache/CacheManager.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"

namespace {
namespace site {
// Most of these share one error code, ServerProtocolError, so the site is what says which check
// failed.
constexpr uint32_t HeaderChecksum = 30;
constexpr uint32_t Function = 31;
constexpr uint32_t Length = 32;
constexpr uint32_t BodyChecksum = 33;
constexpr uint32_t InvalidPacket = 34;
constexpr uint32_t CallNumber = 35;
constexpr uint32_t Session = 36;
constexpr uint32_t Exception = 37;
}  // namespace site
}  // namespace

/// The frame that is being read.
struct CVXClient::stIncoming : stFrameHeader {
    uint32_t dwBodyLength = 0;  ///< as it travels, then plain
    // Engaged for session-level frames only; while it is empty, the body is decoded without a
    // session's coding.
    std::optional<stSessionCoding> stSession;
};

// The notifier is started first, so it is already running when the receive thread handles its
// first frame.
bool CVXClient::_bStart() {
    m_pstLink->clNotifier.xStart();
    return m_pstLink->clReceiveThread.xbStart(CommCSThreadReception, this);
}

void CVXClient::CommCSThreadReception(void* pThread) {
    CRZThread& clThread = *static_cast<CRZThread*>(pThread);
    clThread.Started();
    static_cast<CVXClient*>(clThread.pGetParam())->_Run();
    clThread.Stopped();
}

// Handles one frame at a time until the connection is ending or something throws. Resetting
// stFrame after each turn keeps one frame's session coding from being applied to the next.
void CVXClient::_Run() {
    try {
        for (stIncoming stFrame; _bGetAndCheckHeader(stFrame); stFrame = {}) {
            if (stFrame.nFunction == frame::Reply)
                __xReceiveReply(stFrame);
            else
                __xReceiveCall(stFrame);
        }
    } catch (const CXError& clError) {
        _EndConnexionOnError(&clError);
    } catch (...) {
        CXError clError = clErrorOfCurrentException(family::ServerLink, site::Exception);
        __nTransformUserErrorCodeForUser(&clError);
        _EndConnexionOnError(&clError);
    }
}

bool CVXClient::_bGetAndCheckHeader(stIncoming& stFrame) {
    uint8_t abyHeader[frame::HeaderSize];
    try {
        // Waits without a time limit, since an idle connection is normal; the header itself is
        // then read under the timeout.
        m_pstLink->clSocket.xWaitData();
        m_pstLink->clSocket.xRecvWithTimeout(abyHeader, sizeof abyHeader);
    } catch (CXError& clError) {
        clError.AddDebugMessageNoFormat("GetHeader");
        throw;
    }
    // Tested after the wait, because closing may have begun while the thread was blocked there.
    if (m_bEnding) return false;

    if (!stFrame.bLoad(abyHeader)) __xThrowInvalidFrame(site::HeaderChecksum);
    // Tested ahead of the function check, so that a rejection sent by the server is reported under
    // its own site.
    if (stFrame.nFunction == frame::InvalidPacket) __xThrowInvalidFrame(site::InvalidPacket);
    if (stFrame.nFunction != frame::Reply && !CComThreadPool::s_bServes(stFrame.nFunction))
        __xThrowInvalidFrame(site::Function);
    if (stFrame.dwTotalLength < frame::HeaderSize) __xThrowInvalidFrame(site::Length);
    stFrame.dwBodyLength = stFrame.dwTotalLength - frame::HeaderSize;
    return true;
}

void CVXClient::_GetPacketAndCheckSum(stIncoming& stFrame, CBufferCom* pclBuffer) {
    // A frame without a body leaves the buffer untouched and has no checksum to verify.
    if (stFrame.dwBodyLength == 0) return;
    m_pstLink->clSocket.xRecvUnCompressUnCryptWithTimeout(pclBuffer, &stFrame.dwBodyLength,
                                                          stFrame.stSession ? &*stFrame.stSession : nullptr);
    if (frame::dwChecksum({pclBuffer->pbyGetBuffer(), stFrame.dwBodyLength}, frame::BodyMask) != stFrame.dwBodyChecksum)
        __xThrowInvalidFrame(site::BodyChecksum);
}

// The frame says only that it is a reply, so the waiting call, found by its number, supplies the
// function that decides whether a session's coding is needed.
void CVXClient::__xReceiveReply(stIncoming& stFrame) {
    CSignal* pclSignal = m_pstLink->clPendingCalls.pclGetSignal(stFrame.byCallNumber);
    if (!pclSignal) __xThrowInvalidFrame(site::CallNumber);
    if (bIsSessionLevel(pclSignal->eGetFunction()) &&
        !__bFindSession(stFrame.dwSessionId, &stFrame.stSession.emplace()))
        __xThrowInvalidFrame(site::Session);
    _GetPacketAndCheckSum(stFrame, &m_pstLink->clReply);
    pclSignal->SetSignal({m_pstLink->clReply.pbyGetBuffer(), stFrame.dwBodyLength});
    // clReply is reused for the next reply, so the thread must not read on until the woken caller
    // has finished with it.
    m_pstLink->clPendingCalls.AttendreAcquitement(pclSignal);
}

void CVXClient::__xReceiveCall(stIncoming& stFrame) {
    const eCLIENTFUNCTION eFunction{stFrame.nFunction};
    if (bIsSessionLevel(eFunction) && !__bFindSession(stFrame.dwSessionId, &stFrame.stSession.emplace())) {
        // A page may well arrive after its session has closed.
        m_pstLink->clSocket.xRecvUnCompressUnCryptWithTimeout(&m_pstLink->clReply, &stFrame.dwBodyLength, nullptr);
        return;
    }
    CComThreadPool& clPool = *gpclVXManager->pclGetComThreadPool();
    CThreadInfo* pclWorker = clPool.pclReserveThread();
    // Returns the worker if reading the body throws. On success it stays reserved, because
    // SetFunction has given it the call.
    ScopeFail clGiveBack([&] { clPool.EndOfThread(pclWorker); });
    // Read into the worker's own buffer, so the receive thread can go on to other frames while the
    // call is being served.
    _GetPacketAndCheckSum(stFrame, pclWorker->pclGetBuffer());
    pclWorker->SetFunction(eFunction, stFrame.byCallNumber, this, stFrame.stSession, stFrame.dwBodyLength);
}

void CVXClient::__xThrowInvalidFrame(uint32_t nSite) const {
    xThrowError(family::ServerLink, nSite, err::ServerProtocolError, pzGetServerAddrPort());
}

// Does nothing once the connection is ending, so a deliberate close is not reported as an error.
void CVXClient::_EndConnexionOnError(const CXError* pclError) {
    if (m_bEnding) return;
    SetBroken();
    Close();
    // In this order: a caller may be waiting for its reply with the cache manager's lock held.
    m_pstLink->clPendingCalls.EnvoyerErreur(pclError, this);
    // The result sets that it fills wait for no more pages.
    if (gpclCacheManager) gpclCacheManager->FailSnapShotsOf(this, pclError);
    CCacheManager::VXClientSocketError(this);
}

// Sends a bare header with no body, and lets no CXError out to its caller.
void CVXClient::_InvalidPacket() {
    uint8_t abyHeader[frame::HeaderSize];
    stFrameHeader{frame::InvalidPacket}.Store(abyHeader);
    try {
        m_pstLink->clSocket.xSendWithTimeout(abyHeader, sizeof abyHeader, nullptr);
    } catch (const CXError&) {
        // The socket is closed by now, which tells the server as much.
    }
}
