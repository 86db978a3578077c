// From a server's name to a connection whose version has been checked.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "base/Scope.h"
#include "base/WinProcess.h"
#include "client/FrameFields.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClientLink.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"

namespace {

// The limit covers the whole text, port included, because xstResolve cuts the text before it looks
// for the colon.
constexpr size_t nMaxNameLength = 250;
constexpr const char* pszClientVersion = "01F140030f\t14.00Icb";

// What the client announces, and the oldest server that it accepts.
constexpr uint32_t dwProductVersion = 14;
constexpr uint16_t wProtocolMajor = 3;
constexpr uint16_t wProtocolMinor = 3;
constexpr stCapabilities stClientCapabilities = stCapabilities::s_stFirst(35);
// Product version takes 4 bytes and the two protocol numbers 2 each, which leaves 10 for the
// capability bitmap. _xCheckVersion reserves this size before it writes, so a field added to the
// request must be counted here too.
constexpr uint32_t dwVersionRequestSize = 18;
constexpr int nOldestMajor = 1;
constexpr int nOldestMinor = 10;

namespace site {
// The site tells apart places that raise the same error code: NotAServer comes from both
// VersionHeader and VersionBody.
constexpr uint32_t VersionHeader = 2;
constexpr uint32_t VersionBody = 3;
constexpr uint32_t VersionTooOld = 4;
constexpr uint32_t CreateSocket = 8;
constexpr uint32_t Bind = 9;
constexpr uint32_t Connect = 10;
constexpr uint32_t Resolve = 11;
}  // namespace site

struct stServerAddress {
    std::string strHost;
    sockaddr_in stSocket{};
};

// Callers in __xInit pass errno directly in the throwing call, before cleanup or another system
// call can replace it.
[[noreturn]] void xThrowUnreachable(uint32_t nSite, const std::string& strHost, int nSystemError) {
    CXError clError = clMakeError(family::ServerLink, nSite, err::ServerUnreachable, strHost.c_str());
    clError.SetSystemError(static_cast<uint32_t>(nSystemError));
    throw clError;
}

// Splits at the last colon: for "srv:4900" the colon is at 3, so nPort becomes 4900 and strHost
// shrinks to "srv". Without a colon the default port stays. A null name is handled as an empty
// one.
stServerAddress xstResolve(const char* pszName) {
    stServerAddress stAddress{std::string(pszName ? pszName : "").substr(0, nMaxNameLength)};
    unsigned long nPort = CVXClient::DefaultPort;
    if (const size_t nColon = stAddress.strHost.rfind(':'); nColon != std::string::npos) {
        nPort = std::strtoul(stAddress.strHost.c_str() + nColon + 1, nullptr, 10);
        stAddress.strHost.resize(nColon);
    }
    // Cut to 16 bits, it would name some other service.
    if (nPort > UINT16_MAX) xThrowUnreachable(site::Resolve, stAddress.strHost, EINVAL);

    // Restricting the answer to IPv4 is what makes the later copy of exactly one sockaddr_in
    // valid.
    addrinfo stHints{};
    stHints.ai_family = AF_INET;
    stHints.ai_socktype = SOCK_STREAM;
    addrinfo* pstFound = nullptr;
    if (const int nFailure = getaddrinfo(stAddress.strHost.c_str(), nullptr, &stHints, &pstFound)) {
        CXError clError =
            clMakeError(family::ServerLink, site::Resolve, err::ServerUnreachable, stAddress.strHost.c_str());
        // These codes are getaddrinfo's own and not errno values, so their text has to be given
        // along with them. With glibc they are negative: EAI_NONAME, -2, is stored as 2.
        clError.SetSystemErrorMessage(static_cast<uint32_t>(-nFailure), gai_strerror(nFailure));
        throw clError;
    }
    // The first address found is used, and it must be copied before the list is freed. The port is
    // filled in afterwards, since the resolver was given no service.
    std::memcpy(&stAddress.stSocket, pstFound->ai_addr, sizeof stAddress.stSocket);
    freeaddrinfo(pstFound);
    stAddress.stSocket.sin_port = htons(static_cast<uint16_t>(nPort));
    return stAddress;
}

// pszAddress must have room for CVXClient::AddressSize characters; a longer text would be cut
// there.
void FormatAddress(const sockaddr_in& stSocket, char* pszAddress) {
    char szIP[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &stSocket.sin_addr, szIP, sizeof szIP);
    std::snprintf(pszAddress, CVXClient::AddressSize, "%s:%u", szIP, unsigned{ntohs(stSocket.sin_port)});
}

// The result is not examined, so a refused option does not prevent the connection.
void SwitchOn(int hSocket, int nLevel, int nOption) {
    const int nOn = 1;
    setsockopt(hSocket, nLevel, nOption, &nOn, sizeof nOn);
}

std::string strProjectName() {
    char szPath[PATH_MAX] = {};
    std::string strName = GetModuleFileName(nullptr, szPath, sizeof szPath) ? szPath : "";
    // For "/opt/app/demo" rfind gives 8, so 9 characters go and "demo" stays. Without a slash,
    // npos + 1 wraps to 0 and nothing is erased.
    strName.erase(0, strName.rfind('/') + 1);
    if (IVMProjet* piProject = gpclVXManager->pGetVMProjetInterface(service::Project, nullptr)) {
        // Gives the interface back even if building the text throws.
        ScopeExit clGiveBack([&] { gpclVXManager->FreeVMProjetInterface(service::Project, piProject); });
        const char* pszProject = piProject->pszGetNomProjet();
        strName.append(" ( ").append(pszProject ? pszProject : "").append(" )");
    }
    return strName;
}

}  // namespace

void CVXClient::xsComputeServerAddr(const char* pszName, char* pszAddress) {
    FormatAddress(xstResolve(pszName).stSocket, pszAddress);
}

// The receive thread starts after __xInit, which reads the version answer from the same socket
// itself; started earlier, the thread would compete for that answer. Until release() the
// unique_ptr destroys the client if a step throws.
CVXClient* CVXClient::xVXClientFactory(const char* pszAddress, const char* pszName) {
    auto pclClient = std::make_unique<CVXClient>();
    pclClient->__xInit(pszAddress, pszName);
    pclClient->_bStart();
    return pclClient.release();
}

void CVXClient::xGetServeurNameAndIP(CNAVXConnectionDescription* pclDescription) const {
    const char* pszSource = pclDescription->pszGetConnectionDataBase();
    sockaddr_in stSource{};
    stSource.sin_family = AF_INET;
    char szHost[NI_MAXHOST];
    // The source is replaced only if it is a numeric IPv4 address that has a name. NI_NAMEREQD
    // makes the lookup fail when there is none, instead of returning the digits again.
    if (pszSource && inet_pton(AF_INET, pszSource, &stSource.sin_addr) == 1 &&
        getnameinfo(reinterpret_cast<sockaddr*>(&stSource), sizeof stSource, szHost, sizeof szHost, nullptr, 0,
                    NI_NAMEREQD) == 0)
        pclDescription->xSetConnectionDataBase(szHost);
    pclDescription->SetIPServeurVX7(m_szAddress);
}

void CVXClient::__xInit(const char* pszAddress, const char* pszName) {
    m_sServerName = pszName;
    const stServerAddress stServer = xstResolve(pszAddress);
    m_wPort = ntohs(stServer.stSocket.sin_port);
    inet_ntop(AF_INET, &stServer.stSocket.sin_addr, m_szIP, sizeof m_szIP);
    FormatAddress(stServer.stSocket, m_szAddress);

    const int hSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (hSocket == -1) xThrowUnreachable(site::CreateSocket, stServer.strHost, errno);
    CVXSocket& clSocket = m_pstLink->clSocket;
    // Handed over before the steps that may throw, so that the link already holds the descriptor
    // when one of them fails.
    clSocket.SetSocket(hSocket);
    clSocket.SetSendMaxSize(gpclVXManager->dwGetTailleTrame());
    // Port 0 and address 0 let the system choose the local end.
    sockaddr_in stAny{};
    stAny.sin_family = AF_INET;
    if (bind(hSocket, reinterpret_cast<const sockaddr*>(&stAny), sizeof stAny) != 0)
        xThrowUnreachable(site::Bind, stServer.strHost, errno);
    SwitchOn(hSocket, SOL_SOCKET, SO_KEEPALIVE);
    SwitchOn(hSocket, IPPROTO_TCP, TCP_NODELAY);
    // EINPROGRESS means that a non-blocking connect is still under way; xWaitConnected then waits
    // for its outcome.
    if (connect(hSocket, reinterpret_cast<const sockaddr*>(&stServer.stSocket), sizeof stServer.stSocket) != 0 &&
        errno != EINPROGRESS)
        xThrowUnreachable(site::Connect, stServer.strHost, errno);
    clSocket.xWaitConnected(CVXSocket::Milliseconds(ms_nTimeout), pszName);

    _xCheckVersion(pszName);
    __xInitClientName();
}

void CVXClient::__xInitClientName() {
    xSetProjectName(strProjectName().c_str());
    CTString sComputer;
    CTString sIP;
    uint16_t wLocalPort = 0;
    m_pstLink->clSocket.InitHostName(&sComputer, &sIP, &wLocalPort);
    xSetClientComputerName(sComputer.pszGet());
    xSetClientComputerIP(sIP.pszGet());
    xSetClientVersion(pszClientVersion);
}

void CVXClient::_xCheckVersion(const char* pszName) {
    CVXSocket& clSocket = m_pstLink->clSocket;
    CBufferCom clBuffer;
    CByteWriter clRequest({frame::pbyReserveBody(clBuffer, dwVersionRequestSize), dwVersionRequestSize});
    clRequest.Write<uint32_t>(dwProductVersion);
    clRequest.Write<uint16_t>(wProtocolMajor);
    clRequest.Write<uint16_t>(wProtocolMinor);
    clRequest.WriteBytes(stClientCapabilities.abyBits.data(), stClientCapabilities.abyBits.size());
    stFrameHeader stHeader{static_cast<int16_t>(eFUNCTION::CheckVersion), frame::HeaderSize + dwVersionRequestSize, 1};
    clSocket.xCompressCryptSendWithTimeout(&clBuffer, stHeader, nullptr, pszName);

    clSocket.xWaitData(CVXSocket::Milliseconds(ms_nTimeout));
    clSocket.xRecvWithTimeout(clBuffer.pbyGetBuffer(), frame::HeaderSize);
    // The header must load before its fields mean anything, and the lower length bound keeps the
    // subtraction below from wrapping around.
    if (!stHeader.bLoad(clBuffer.pbyGetBuffer()) || stHeader.nFunction != frame::Reply ||
        stHeader.dwTotalLength < frame::HeaderSize || stHeader.dwTotalLength > DefaultTrameMaxSize)
        xThrowError(family::ServerLink, site::VersionHeader, err::NotAServer, pzGetServerAddrPort());
    uint32_t dwLength = stHeader.dwTotalLength - frame::HeaderSize;
    clSocket.xRecvUnCompressUnCryptWithTimeout(&clBuffer, &dwLength, nullptr);
    // The checksum covers the plain body, so it can be compared only after decoding, which also
    // updates dwLength.
    if (frame::dwChecksum({clBuffer.pbyGetBuffer(), dwLength}, frame::BodyMask) != stHeader.dwBodyChecksum)
        xThrowError(family::ServerLink, site::VersionBody, err::NotAServer, pzGetServerAddrPort());

    // A malformed answer at this stage means that the peer is something else than a server. Other
    // errors, such as ServerTooOld, pass through unchanged.
    try {
        __xReadVersionAnswer(clBuffer.pbyGetBuffer(), dwLength);
    } catch (const CXError& clError) {
        if (clError.nGetUserErrorCode() != err::ServerProtocolError) throw;
        xThrowError(family::ServerLink, site::VersionBody, err::NotAServer, pzGetServerAddrPort());
    }
}

void CVXClient::__xReadVersionAnswer(const uint8_t* pbyBody, uint32_t dwLength) {
    CFieldReader clAnswer({pbyBody, dwLength}, m_szAddress);
    const auto abyVersion = clAnswer.xabyBlock();
    CSerialiseClientServeur clParts;
    clAnswer.xReadBody(&clParts);
    clParts.xdwCheck(clAnswer.Read<uint32_t>(), this, m_szAddress);

    CFieldReader clVersion(abyVersion, m_szAddress);
    m_nServerMajor = clVersion.Read<int16_t>();
    m_nServerMinor = clVersion.Read<int16_t>();
    // Major decides first: 0.20 and 1.9 are refused, while 1.10 and 2.0 are accepted.
    if (m_nServerMajor < nOldestMajor || (m_nServerMajor == nOldestMajor && m_nServerMinor < nOldestMinor))
        xThrowError(family::ServerLink, site::VersionTooOld, err::ServerTooOld, int{m_nServerMajor},
                    int{m_nServerMinor}, nOldestMajor, nOldestMinor);
    const auto abyBitmap = abyVersion.subspan(2 * sizeof(int16_t));
    // Cleared first, so that a bitmap shorter than ours leaves the remaining capabilities off;
    // extra bytes of a longer one are dropped.
    m_stCapabilities = {};
    std::copy_n(abyBitmap.begin(), std::min(abyBitmap.size(), m_stCapabilities.abyBits.size()),
                m_stCapabilities.abyBits.begin());

    // The bits must be in place before this test. Without this capability the identity part is not
    // read at all.
    if (!bIsFoncSupported(eFONC_CS::ServerGUID)) return;
    clParts.bDeserialisation();
    CRZBuffer& clIdentity = *clParts.pclGetRZBufferPartie(0, true);
    std::string_view(clIdentity.xpszGetString()).copy(m_szServerGUID, sizeof m_szServerGUID - 1);
    // Read from the same buffer after the GUID, whose extraction has moved the reading position;
    // the two lines cannot be exchanged.
    if (bIsFoncSupported(eFONC_CS::ConnectionId)) clIdentity >> m_dwConnectionId;
}
