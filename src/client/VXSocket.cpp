/*
 * Moves bytes over a non-blocking TCP descriptor, with poll() supplying the waits and their
 * limits. Outgoing frames are checksummed, compressed, ciphered and then written under a mutex;
 * incoming bodies are read, deciphered and decompressed. SetSocket() must come before any
 * transfer, since every wait first tests the open flag that it sets. Timeouts, system errors and
 * an end of stream go through helpers that call Close() before they throw, so other threads using
 * the link stop as well.
 */
#include "client/VXSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <thread>

#include "base/Crypt.h"
#include "client/BufferCom.h"
#include "client/SerializeRPC.h"
#include "client/SessionCoding.h"
#include "client/VXClient.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"

using namespace std::chrono_literals;

namespace {

constexpr CVXSocket::Milliseconds clNoLimit = -1ms;
constexpr CVXSocket::Milliseconds clSendLimit = 20s;
constexpr uint32_t dwShortestReceiveSeconds = 5;
// A receive gets one second for each 62 bytes still missing, and at least five: 6200 bytes allow
// 100 seconds, 100 bytes allow 5.
constexpr uint32_t dwSlowestBytesPerSecond = 62;

// A full socket is tried again at once, then after a wait for room, then after a pause as well.
constexpr int nFirstWaitingSend = 500;
constexpr int nFirstPausedSend = 506;
// Counts refusals in a row, as accepted bytes reset the count. Refusals 506 to 544 each sleep 25
// ms, so at least 975 ms of pauses pass before the 545th throws.
constexpr int nLastSend = 545;
constexpr int nMaxEmptyReceives = 20;

constexpr uint32_t nSocketErrorSite = 10;
constexpr uint32_t nClosedSite = 11;

using CipherOperation = void (CCrypt::*)(uint8_t*, uint32_t, const CryptKey*);

// Takes the operation as a member pointer, so that both directions choose the cipher by the same
// test. Without a coding, with an empty body or with another method, the bytes stay as they are.
void ApplyCipher(const stSessionCoding* pstCoding, CipherOperation pfnOperation, uint8_t* pbyData, uint32_t dwSize) {
    if (!pstCoding || dwSize == 0) return;
    const bool bHomeMade = pstCoding->eCryptMethod == eBUFFER_CRYPTMETHOD::HomeMade;
    if (!bHomeMade && pstCoding->eCryptMethod != eBUFFER_CRYPTMETHOD::RC5Rounds16) return;
    const CCriticalScope clSection(gpclVXManager->clGetCipherLock());
    CCrypt& clCipher = bHomeMade ? gpclVXManager->clGetCryptHomeMade() : gpclVXManager->clGetCryptRC5();
    (clCipher.*pfnOperation)(pbyData, dwSize, &pstCoding->abyKey);
}

}  // namespace

CVXSocket::~CVXSocket() {
    Close();
    if (m_hSocket != -1) close(m_hSocket);
}

void CVXSocket::SetSocket(int hSocket) {
    int nNonBlocking = 1;
    ioctl(hSocket, FIONBIO, &nNonBlocking);
    m_hSocket = hSocket;
    m_bOpen = true;
}

void CVXSocket::Close() {
    if (m_bOpen.exchange(false)) shutdown(m_hSocket, SHUT_RDWR);
}

void CVXSocket::xCompressCryptSendWithTimeout(CBufferCom* pclBuffer, stFrameHeader stHeader,
                                              const stSessionCoding* pstCoding, const char* pszName) {
    uint8_t* pbyFrame = pclBuffer->pbyGetBuffer();
    // The checksum covers the plain body, so it must be taken before compression and ciphering
    // change the bytes.
    stHeader.dwBodyChecksum =
        frame::dwChecksum({pbyFrame + frame::HeaderSize, pbyFrame + stHeader.dwTotalLength}, frame::BodyMask);
    if (pstCoding && pstCoding->bCompress) {
        gpclVXManager->Compress(pclBuffer, &stHeader.dwTotalLength, frame::HeaderSize);
        pbyFrame = pclBuffer->pbyGetBufferZ();
    }
    // Stored only now, because compression may have changed both the total length and the buffer
    // to send. The header itself goes out unciphered.
    stHeader.Store(pbyFrame);
    ApplyCipher(pstCoding, &CCrypt::Crypt, pbyFrame + frame::HeaderSize, stHeader.dwTotalLength - frame::HeaderSize);
    xSendWithTimeout(pbyFrame, stHeader.dwTotalLength, pszName);
}

void CVXSocket::xRecvUnCompressUnCryptWithTimeout(CBufferCom* pclBuffer, uint32_t* pdwLength,
                                                  const stSessionCoding* pstCoding) {
    const bool bCompressed = pstCoding && pstCoding->bCompress;
    if (bCompressed)
        pclBuffer->VerifieTailleBufferZ(*pdwLength);
    else if (pclBuffer->dwGetSize() < *pdwLength)
        pclBuffer->VerifieTailleBuffer(*pdwLength);
    uint8_t* pbyBody = bCompressed ? pclBuffer->pbyGetBufferZ() : pclBuffer->pbyGetBuffer();
    xRecvWithTimeout(pbyBody, *pdwLength);
    // The sender ciphers last, so deciphering comes first here; UnCompress() then works on the
    // compressed bytes and updates the length.
    ApplyCipher(pstCoding, &CCrypt::Uncrypt, pbyBody, *pdwLength);
    if (bCompressed && !gpclVXManager->UnCompress(pclBuffer, pdwLength))
        xThrowInvalidMessage(m_pclClient->pzGetServerAddrPort());
}

void CVXSocket::xSendWithTimeout(const void* pData, uint32_t dwSize, const char* pszName) {
    // Held for the whole block, waits included, so a second sender cannot slip bytes into a
    // half-sent frame.
    const std::lock_guard clLock(m_clSendMutex);
    const auto* pbyNext = static_cast<const uint8_t*>(pData);
    __xWaitWritable(dwSize, pszName);
    for (int nBlocked = 0; dwSize != 0;) {
        // A cap of 0 counts as 1, so the loop still advances. With a cap of 4096, 10000 bytes go
        // as 4096, 4096 and 1808 if each piece is accepted whole. MSG_NOSIGNAL makes a broken link
        // an error code instead of a signal.
        const ssize_t nSent = send(m_hSocket, pbyNext, std::clamp(m_dwSendMaxSize.load(), 1u, dwSize), MSG_NOSIGNAL);
        if (nSent > 0) {
            pbyNext += nSent;
            dwSize -= static_cast<uint32_t>(nSent);
            nBlocked = 0;
        } else if (errno == EAGAIN) {
            if (++nBlocked == nLastSend) __xThrowTimeout(eTIMEOUT::SendBlocked, 0ms, dwSize);
            if (nBlocked >= nFirstPausedSend) std::this_thread::sleep_for(25ms);
            if (nBlocked >= nFirstWaitingSend) __xWaitWritable(dwSize, pszName);
        } else if (errno != EINTR) {
            __xThrowSocketError(errno, pszName);
        }
    }
}

void CVXSocket::xRecvWithTimeout(void* pData, uint32_t dwSize) {
    auto* pbyNext = static_cast<uint8_t*>(pData);
    for (int nBlocked = 0; dwSize != 0;) {
        const std::chrono::seconds clLimit(std::max(dwSize / dwSlowestBytesPerSecond, dwShortestReceiveSeconds));
        // The limit is worked out afresh from the bytes still missing after each piece. After an
        // EAGAIN the pause below replaces poll(), which had already reported the socket ready.
        if (nBlocked == 0 && !__xbWait(POLLIN, clLimit, nullptr)) __xThrowTimeout(eTIMEOUT::Receive, clLimit, dwSize);
        const ssize_t nReceived = recv(m_hSocket, pbyNext, dwSize, 0);
        if (nReceived > 0) {
            pbyNext += nReceived;
            dwSize -= static_cast<uint32_t>(nReceived);
            nBlocked = 0;
        } else if (nReceived == 0) {
            __xThrowClosed();
        } else if (errno == EAGAIN) {
            if (++nBlocked > nMaxEmptyReceives) __xThrowTimeout(eTIMEOUT::ReceiveBlocked, 0ms, dwSize);
            std::this_thread::sleep_for(100ms);
        } else if (errno != EINTR) {
            __xThrowSocketError(errno, nullptr);
        }
    }
}

void CVXSocket::xWaitData() {
    __xbWait(POLLIN, clNoLimit, nullptr);
}

void CVXSocket::xWaitData(Milliseconds clLimit) {
    if (!__xbWait(POLLIN, clLimit, nullptr)) __xThrowTimeout(eTIMEOUT::Data, clLimit, 0);
    __xCheckPendingError(nullptr);
}

void CVXSocket::xWaitConnected(Milliseconds clLimit, const char* pszName) {
    // A non-blocking connect makes the socket writable whether it succeeded or failed; only the
    // pending error tells which.
    if (!__xbWait(POLLOUT, clLimit, pszName)) __xThrowTimeout(eTIMEOUT::Connect, clLimit, 0);
    __xCheckPendingError(pszName);
}

void CVXSocket::__xWaitWritable(uint32_t dwLeft, const char* pszName) {
    if (!__xbWait(POLLOUT, clSendLimit, pszName)) __xThrowTimeout(eTIMEOUT::Send, clSendLimit, dwLeft);
}

// Returns false only when the limit has elapsed. poll() also reports an error or a hang-up as
// ready, so true does not prove that there is data or room. A signal starts the wait again with
// the whole limit.
bool CVXSocket::__xbWait(short nEvents, Milliseconds clLimit, const char* pszName) {
    for (;;) {
        if (!m_bOpen) __xThrowClosed();
        pollfd stWait{m_hSocket, nEvents, 0};
        const int nReady = poll(&stWait, 1, static_cast<int>(std::min<int64_t>(clLimit.count(), INT_MAX)));
        if (nReady >= 0) return nReady > 0;
        if (errno != EINTR) __xThrowSocketError(errno, pszName);
    }
}

void CVXSocket::__xCheckPendingError(const char* pszName) {
    int nError = 0;
    socklen_t nSize = sizeof nError;
    if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &nError, &nSize) != 0) nError = errno;
    if (nError != 0) __xThrowSocketError(nError, pszName);
}

void CVXSocket::InitHostName(CTString* psName, CTString* psIP, uint16_t* pwPort) const {
    sockaddr_in stLocal{};
    socklen_t nSize = sizeof stLocal;
    getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&stLocal), &nSize);
    *pwPort = ntohs(stLocal.sin_port);
    char szIP[INET_ADDRSTRLEN] = {};
    *psIP = inet_ntop(AF_INET, &stLocal.sin_addr, szIP, sizeof szIP);

    char szName[NI_MAXHOST] = {};
    const bool bNamed =
        getnameinfo(reinterpret_cast<sockaddr*>(&stLocal), nSize, szName, sizeof szName, nullptr, 0, NI_NAMEREQD) == 0;
    *psName = bNamed ? szName : szIP;
    char szOwnName[HOST_NAME_MAX + 1] = {};
    // A loopback address resolves to a name that means nothing on other machines, so the machine's
    // own name replaces it if there is one.
    if (strcasecmp(szName, "localhost") == 0 && gethostname(szOwnName, sizeof szOwnName) == 0 && *szOwnName)
        *psName = szOwnName;
}

const char* CVXSocket::__pszGetPeerName() const {
    const char* pszName = m_pclClient->pszGetOriginalServerName();
    return *pszName ? pszName : "?";
}

void CVXSocket::__xThrowTimeout(eTIMEOUT eKind, Milliseconds clLimit, uint32_t dwLeft) {
    Close();
    CXError clError = clMakeError(family::Socket, static_cast<uint32_t>(eKind), err::ServerTimeout, __pszGetPeerName());
    // Written as seconds and microseconds, then the bytes left: 2500 ms with 40 bytes left gives
    // 2:500000 40.
    clError.AddDebugMessage("%1$u:%2$u %3$u", static_cast<uint32_t>(clLimit / 1s),
                            static_cast<uint32_t>(clLimit % 1s / 1us), dwLeft);
    clError.AddInfo(EIT_SERVEURCS, __pszGetPeerName());
    throw clError;
}

void CVXSocket::__xThrowSocketError(int nError, const char* pszName) {
    // The error number came in by value, so the shutdown() in Close() may overwrite errno without
    // losing it.
    Close();
    CXError clError =
        clMakeError(family::Socket, nSocketErrorSite, err::ServerLinkFailed, pszName ? pszName : __pszGetPeerName());
    clError.SetSystemError(static_cast<uint32_t>(nError));
    clError.AddInfo(EIT_SERVEURCS, __pszGetPeerName());
    throw clError;
}

CXError CVXSocket::clMakeClosedError() const {
    CXError clError = clMakeError(family::Socket, nClosedSite, err::ServerLinkClosed, __pszGetPeerName());
    clError.AddInfo(EIT_SERVEURCS, __pszGetPeerName());
    return clError;
}

void CVXSocket::__xThrowClosed() {
    Close();
    throw clMakeClosedError();
}
