/*
 * Listens on a loopback port that the system picks and joins each accepted client to a fresh
 * connection to the server. One thread per link carries client frames up whole, counting calls by
 * function number and applying the treatment set for that number. A second thread copies the
 * replies down as raw bytes. The mutex guards the treatments, the counts and the list of links,
 * which tests and threads share. Threads only shut sockets down; the destructor closes them once
 * the threads have ended.
 */
#include "Relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "client/Frame.h"

namespace {

/// No function of the protocol has this number, and it lies among those of a session, whose body the server reads.
constexpr int16_t nNoFunction = 32000;

sockaddr_in stLoopback(uint16_t wPort) {
    sockaddr_in stAddress{};
    stAddress.sin_family = AF_INET;
    stAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    stAddress.sin_port = htons(wPort);
    return stAddress;
}

// True only when all nSize bytes came. An end of stream or an error midway gives false, and a size
// of 0 gives true without touching the socket, which a frame without a body relies on.
bool bReadAll(int hSocket, uint8_t* pbyTo, size_t nSize) {
    while (nSize > 0) {
        const ssize_t nCame = recv(hSocket, pbyTo, nSize, 0);
        if (nCame < 0 && errno == EINTR) continue;
        if (nCame <= 0) return false;
        pbyTo += nCame;
        nSize -= static_cast<size_t>(nCame);
    }
    return true;
}

bool bSendAll(int hSocket, const uint8_t* pbyFrom, size_t nSize) {
    while (nSize > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the whole test process.
        const ssize_t nSent = send(hSocket, pbyFrom, nSize, MSG_NOSIGNAL);
        if (nSent < 0 && errno == EINTR) continue;
        if (nSent <= 0) return false;
        pbyFrom += nSent;
        nSize -= static_cast<size_t>(nSent);
    }
    return true;
}

// Turns off the gathering of small writes, so that a short frame is not held back waiting for an
// acknowledgement.
void NoDelay(int hSocket) {
    const int nOn = 1;
    setsockopt(hSocket, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
}

}  // namespace

CRelay::CRelay(const std::string& sServer) {
    const size_t nColon = sServer.rfind(':');
    if (nColon == std::string::npos) throw std::invalid_argument("no port in " + sServer);
    m_wServerPort = static_cast<uint16_t>(std::stoul(sServer.substr(nColon + 1)));

    m_hListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system choose a free one; getsockname then overwrites stAddress with the
    // real port, which m_sAddress needs.
    sockaddr_in stAddress = stLoopback(0);
    socklen_t nSize = sizeof stAddress;
    if (m_hListener < 0 || bind(m_hListener, reinterpret_cast<const sockaddr*>(&stAddress), sizeof stAddress) != 0 ||
        listen(m_hListener, 16) != 0 ||
        getsockname(m_hListener, reinterpret_cast<sockaddr*>(&stAddress), &nSize) != 0) {
        // The destructor does not run for a constructor that throws, so the listener is closed
        // here.
        if (m_hListener >= 0) close(m_hListener);
        throw std::runtime_error("the relay cannot listen");
    }
    m_sAddress = "127.0.0.1:" + std::to_string(ntohs(stAddress.sin_port));
    // Started last, because __Accept reads m_hListener and m_wServerPort without a lock.
    m_clAccepting = std::thread([this] { __Accept(); });
}

CRelay::~CRelay() {
    // The flag comes before the shutdown, so that a client accepted at the last moment is closed
    // instead of becoming a link. The shutdown wakes accept4, and the join must precede the walk
    // over m_astLinks, which takes no lock.
    m_bEnding = true;
    shutdown(m_hListener, SHUT_RDWR);
    m_clAccepting.join();
    close(m_hListener);
    // No link is added any more.
    for (stLink& stOn : m_astLinks) {
        // Shutting down both sockets wakes threads blocked in recv or send. Closing waits for the
        // joins, since a closed descriptor's number could be reused while a thread still held it.
        shutdown(stOn.hClient, SHUT_RDWR);
        shutdown(stOn.hServer, SHUT_RDWR);
        stOn.clUp.join();
        stOn.clDown.join();
        close(stOn.hClient);
        close(stOn.hServer);
    }
}

void CRelay::Treat(eFUNCTION eFunction, eTREATMENT eTreatment) {
    const std::lock_guard clLock(m_clMutex);
    m_mapTreatments[static_cast<int16_t>(eFunction)] = eTreatment;
}

int CRelay::nCallsOf(eFUNCTION eFunction) const {
    const std::lock_guard clLock(m_clMutex);
    const auto itCalls = m_mapCalls.find(static_cast<int16_t>(eFunction));
    return itCalls == m_mapCalls.end() ? 0 : itCalls->second;
}

void CRelay::__Accept() {
    // errno counts only when accept4 returned -1: an interrupted call is tried again, any other
    // failure ends the loop.
    for (int hClient; (hClient = accept4(m_hListener, nullptr, nullptr, SOCK_CLOEXEC)) != -1 || errno == EINTR;) {
        if (hClient == -1) continue;
        if (m_bEnding) {
            close(hClient);
            break;
        }
        const int hServer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in stServer = stLoopback(m_wServerPort);
        if (hServer < 0 || connect(hServer, reinterpret_cast<const sockaddr*>(&stServer), sizeof stServer) != 0) {
            // The client sees its link end, as with a server that is gone.
            if (hServer >= 0) close(hServer);
            close(hClient);
            continue;
        }
        NoDelay(hClient);
        NoDelay(hServer);
        const std::lock_guard clLock(m_clMutex);
        // A std::list never moves its elements, so the reference that both threads hold stays
        // valid as later links are added.
        stLink& stOn = m_astLinks.emplace_back();
        stOn.hClient = hClient;
        stOn.hServer = hServer;
        stOn.clUp = std::thread([this, &stOn] { __PassUp(stOn); });
        stOn.clDown = std::thread([&stOn] { __PassDown(stOn); });
    }
}

// Counts the call before its treatment is applied, so calls that are cut or renumbered count too.
// A function without an entry passes.
CRelay::eTREATMENT CRelay::__eCalled(int16_t nFunction) {
    const std::lock_guard clLock(m_clMutex);
    ++m_mapCalls[nFunction];
    const auto itTreatment = m_mapTreatments.find(nFunction);
    return itTreatment == m_mapTreatments.end() ? eTREATMENT::Pass : itTreatment->second;
}

void CRelay::__PassUp(stLink& stOn) {
    std::vector<uint8_t> abyFrame(frame::HeaderSize);
    while (bReadAll(stOn.hClient, abyFrame.data(), frame::HeaderSize)) {
        stFrameHeader stHeader;
        // A frame that the relay cannot read goes on as it came: the server judges it.
        const bool bRead = stHeader.bLoad(abyFrame.data()) && stHeader.dwTotalLength >= frame::HeaderSize;
        // With a total length of HeaderSize + 10 the body is 10 bytes. An unreadable header gives
        // 0, so just those header bytes go on.
        const size_t nBody = bRead ? stHeader.dwTotalLength - frame::HeaderSize : 0;
        abyFrame.resize(frame::HeaderSize + nBody);
        if (!bReadAll(stOn.hClient, abyFrame.data() + frame::HeaderSize, nBody)) break;
        if (bRead && stHeader.nFunction != frame::Reply) {
            const eTREATMENT eTreatment = __eCalled(stHeader.nFunction);
            if (eTreatment == eTREATMENT::Cut) break;
            if (eTreatment == eTREATMENT::Unknown) {
                // The body keeps its coding and its checksum, which the header carries for the plain body.
                stHeader.nFunction = nNoFunction;
                stHeader.Store(abyFrame.data());
            }
        }
        if (!bSendAll(stOn.hServer, abyFrame.data(), abyFrame.size())) break;
        abyFrame.resize(frame::HeaderSize);
    }
    // Ending both sides wakes __PassDown as well, so neither thread outlives the link's other
    // direction.
    shutdown(stOn.hClient, SHUT_RDWR);
    shutdown(stOn.hServer, SHUT_RDWR);
}

void CRelay::__PassDown(const stLink& stOn) {
    std::vector<uint8_t> abyBytes(1 << 16);
    for (;;) {
        const ssize_t nCame = recv(stOn.hServer, abyBytes.data(), abyBytes.size(), 0);
        if (nCame < 0 && errno == EINTR) continue;
        // Bytes go on without regard to frame borders: a reply may be split over several reads, or
        // several replies may share one.
        if (nCame <= 0 || !bSendAll(stOn.hClient, abyBytes.data(), static_cast<size_t>(nCame))) break;
    }
    shutdown(stOn.hClient, SHUT_RDWR);
    shutdown(stOn.hServer, SHUT_RDWR);
}
