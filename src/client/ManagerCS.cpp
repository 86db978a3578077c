/*
 * Talks to a server manager over TCP in lines of tab-separated fields, to find the name of a
 * server on a machine. xConnect tries two ports in turn and reads the greeting; after that,
 * xGetServerName sends a request and searches the reply. The socket in m_hSocket is shared by
 * these steps, and __xSelect bounds the wait before each send or receive. Refusals, timeouts and
 * broken links are raised as errors that name the cause.
 */
#include "client/ManagerCS.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "client/VXClient.h"
#include "storage/VXError.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string_view> asvFields(std::string_view svLine) {
    std::vector<std::string_view> asvResult;
    for (size_t nStart = 0;;) {
        const size_t nTab = svLine.find('\t', nStart);
        // For the last field nTab is npos, and substr cuts the oversized count to what is left.
        // There is thus at least one field, even for an empty line, and callers may read element 0
        // unchecked. The views point into the line, which must outlive them.
        asvResult.push_back(svLine.substr(nStart, nTab - nStart));
        if (nTab == std::string_view::npos) return asvResult;
        nStart = nTab + 1;
    }
}

bool bSameName(std::string_view svFirst, const char* pszSecond) {
    return svFirst.size() == std::strlen(pszSecond) && strncasecmp(svFirst.data(), pszSecond, svFirst.size()) == 0;
}

}  // namespace

void CManagerCS::xConnect(const char* pszAddress) {
    std::string strHost = std::string(pszAddress ? pszAddress : "").substr(0, MachineLength);
    // A port in the address is that of a server, not of the manager, so "host:4900" is reduced to
    // "host".
    if (const size_t nColon = strHost.rfind(':'); nColon != std::string::npos) strHost.resize(nColon);
    m_sHost = strHost.c_str();

    char szResolved[CVXClient::AddressSize];
    CVXClient::xsComputeServerAddr(strHost.c_str(), szResolved);
    *std::strchr(szResolved, ':') = 0;
    in_addr stAddress{};
    inet_pton(AF_INET, szResolved, &stAddress);

    stFailure stFailed;
    // The second port is tried only if the first attempt returns false; if both do, the error
    // reports the second failure.
    if (!__bConnect(stAddress.s_addr, Port, &stFailed) && !__bConnect(stAddress.s_addr, SecondPort, &stFailed)) {
        CXError clError = clMakeError(family::ServerManager, stFailed.nSite, err::ServerUnreachable, m_sHost.pszGet());
        clError.SetSystemError(static_cast<uint32_t>(stFailed.nSystemError));
        throw clError;
    }
    CTString sGreeting;
    // The greeting must be taken off the stream here, or it would be read as the reply to the
    // first request.
    xRecv(&sGreeting);
}

bool CManagerCS::__bConnect(uint32_t dwAddress, uint16_t wPort, stFailure* pstFailed) {
    // Callers pass errno as an argument, so its value is saved before Close can change it.
    const auto bFail = [&](uint32_t nSite, int nSystemError) {
        *pstFailed = {nSite, nSystemError};
        Close();
        return false;
    };
    Close();
    m_hSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_hSocket < 0) return bFail(SocketSite, errno);
    sockaddr_in stLocal{};
    stLocal.sin_family = AF_INET;
    sockaddr_in stRemote = stLocal;
    stRemote.sin_port = htons(wPort);
    stRemote.sin_addr.s_addr = dwAddress;
    const int nFlags = fcntl(m_hSocket, F_GETFL);
    if (bind(m_hSocket, reinterpret_cast<sockaddr*>(&stLocal), sizeof stLocal) != 0) return bFail(SocketSite, errno);
    // Non-blocking, so that connect returns at once with EINPROGRESS and __xSelect limits the wait
    // instead of the system.
    if (fcntl(m_hSocket, F_SETFL, nFlags | O_NONBLOCK) != 0 ||
        (connect(m_hSocket, reinterpret_cast<sockaddr*>(&stRemote), sizeof stRemote) != 0 && errno != EINPROGRESS))
        return bFail(ConnectSite, errno);
    __xSelect(true, ms_dwTimeout);
    // Writable means only that the attempt has ended; SO_ERROR tells whether it succeeded.
    int nError = 0;
    socklen_t nSize = sizeof nError;
    if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &nError, &nSize) != 0) nError = errno;
    if (nError != 0) return bFail(ConnectSite, nError);
    fcntl(m_hSocket, F_SETFL, nFlags);
    return true;
}

void CManagerCS::__xSelect(bool bWrite, uint32_t dwMilliseconds) {
    pollfd stWait{m_hSocket, static_cast<short>(bWrite ? POLLOUT : POLLIN), 0};
    int nReady;
    do nReady = poll(&stWait, 1, static_cast<int>(dwMilliseconds));
    while (nReady < 0 && errno == EINTR);
    // A refused connection reports itself as writable, with its error pending.
    const bool bFailed = (stWait.revents & POLLNVAL) != 0 || (!bWrite && (stWait.revents & POLLERR) != 0);
    if (nReady <= 0 || bFailed) xThrowError(family::ServerManager, 5, err::ServerManagerTimeout, m_sHost.pszGet());
}

void CManagerCS::xSend(const char* pszText) {
    __xSelect(true, ms_dwTimeout);
    const size_t nLength = std::strlen(pszText);
    // MSG_NOSIGNAL turns a link closed by the other side into an error return instead of SIGPIPE.
    // A partial send counts as a failure too.
    if (send(m_hSocket, pszText, nLength, MSG_NOSIGNAL) != static_cast<ssize_t>(nLength))
        xThrowError(family::ServerManager, 6, err::ServerManagerLinkFailed, m_sHost.pszGet());
}

void CManagerCS::xRecv(CTString* psLine) {
    *psLine = nullptr;
    std::string strReceived;
    // One deadline covers the whole line, however many pieces it comes in: with 10000 ms allowed
    // and 4000 gone, the next wait is at most 6000.
    const Clock::time_point clDeadline = Clock::now() + std::chrono::milliseconds(ms_dwTimeout);
    while (strReceived.find("\r\n") == std::string::npos) {
        const auto clLeft = std::chrono::duration_cast<std::chrono::milliseconds>(clDeadline - Clock::now()).count();
        __xSelect(false, static_cast<uint32_t>(std::max<int64_t>(clLeft, 0)));
        char achPiece[1024];
        const ssize_t nReceived = recv(m_hSocket, achPiece, sizeof achPiece, 0);
        if (nReceived <= 0) xThrowError(family::ServerManager, 7, err::ServerManagerLinkFailed, m_sHost.pszGet());
        strReceived.append(achPiece, static_cast<size_t>(nReceived));
    }
    // What follows the first line end is not kept, so each request must be answered by a single
    // line.
    strReceived.resize(strReceived.find("\r\n"));
    *psLine = strReceived.c_str();
}

void CManagerCS::xRecvAndCheckACK(CTString* psLine) {
    CTString sLine;
    xRecv(&sLine);
    const std::vector<std::string_view> asvLine = asvFields(sLine.svGet());
    if (bSameName(asvLine[0], "ERROR")) {
        // The message is the third field: "ERROR", "12", "busy" gives "busy", and a shorter line
        // gives an empty text.
        const std::string strMessage(asvLine.size() > 2 ? asvLine[2] : std::string_view());
        xThrowError(family::ServerManager, 4, err::ServerManagerRefused, strMessage.c_str());
    }
    if (psLine) *psLine = std::move(sLine);
}

void CManagerCS::xGetServerName(CTString* psName, const char* pszAddress, const char* pszServer) {
    const std::string_view svAddress(pszAddress ? pszAddress : "");
    const size_t nColon = svAddress.rfind(':');
    const bool bHasPort = nColon != std::string_view::npos;
    const int32_t nPort =
        bHasPort ? std::atoi(std::string(svAddress.substr(nColon + 1)).c_str()) : CVXClient::DefaultPort;

    xSend("INFO\r\n");
    CTString sLine;
    xRecvAndCheckACK(&sLine);
    const std::vector<std::string_view> asvLine = asvFields(sLine.svGet());
    // From field 6 on, the reply lists names and ports in pairs: ten fields hold pairs at 6 and 8.
    // A last name without a port is ignored.
    for (size_t i = 6; i + 1 < asvLine.size(); i += 2) {
        const int32_t nListed = std::atoi(std::string(asvLine[i + 1]).c_str());
        // Without a name the port decides, given or default. With a name, the name decides and a
        // port is compared only if the address has one.
        if (!pszServer || !*pszServer) {
            if (nListed != nPort) continue;
            *psName = CTString(asvLine[i]);
            return;
        }
        if (!bSameName(asvLine[i], pszServer)) continue;
        if (bHasPort && nListed != nPort)
            xThrowError(family::ServerManager, 2, err::ServerOnOtherPort, pszServer, nPort);
        *psName = pszServer;
        return;
    }
    if (!pszServer || !*pszServer) xThrowError(family::ServerManager, 3, err::NoServerOnPort, nPort);
    xThrowError(family::ServerManager, bHasPort ? 9 : 8, err::ServerNameUnknown, pszServer);
}

void CManagerCS::Close() {
    if (m_hSocket >= 0) close(m_hSocket);
    m_hSocket = -1;
}
