/*
 * Listens on the loopback interface and gives each accepted connection a CPeer of its own. Run
 * accepts until Stop shuts the listener down, and clears ended peers out of the list whenever a
 * connection arrives. m_clPeersMutex guards that list while Run and DropConnections use it, but is
 * not held while peers are destroyed.
 */
#include "platform/server/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

#include "base/SHA160.h"
#include "platform/server/Peer.h"

using enum eFONC_CS;

const stCapabilities CServer::s_stDefaultCapabilities = {
    MemoEx,       RecordFormat,      FilterActivation, RecordFormCS,     ResultSetFormCS,   DeleteAllLocks,
    CharacterSet, Transactions,      Thumbnails,       LockFlags,        DescriptionOnOpen, NewUserDataAccessEx,
    ItemCaption,  QueryRecordCount,  RollBackImages,   LeafRecordNumber, UnicodeItems,      FullTextIndexes,
    Compression,  Reconnection,      DeleteAll,        UnicodeQuery,     BackupProcedures,  DataAccessFromDataAccess,
    AutoIndexing, JournalRecreation, HistoryBounds,    StationName,      UnicodeConditions};

CServer::CServer(stServerSettings stSettings, CUsers clUsers)
    : m_stSettings(std::move(stSettings)), m_clUsers(std::move(clUsers)) {
    sockaddr_in stAddress{};
    stAddress.sin_family = AF_INET;
    stAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    stAddress.sin_port = htons(m_stSettings.wPort);
    socklen_t nSize = sizeof stAddress;
    auto* pstAddress = reinterpret_cast<sockaddr*>(&stAddress);
    m_hListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int nOn = 1;
    setsockopt(m_hListener, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    if (m_hListener == -1 || bind(m_hListener, pstAddress, nSize) != 0 || listen(m_hListener, 16) != 0 ||
        getsockname(m_hListener, pstAddress, &nSize) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(m_stSettings.wPort));
    // With a port setting of 0 the system chooses a free port, so the number is read back from the
    // socket before the name is built from it.
    m_wPort = ntohs(stAddress.sin_port);
    m_sName = "127.0.0.1:" + std::to_string(m_wPort);
    const std::string sFolder = m_stSettings.clDataDirectory.string();
    CSHA160 clDigest;
    clDigest.AddData(reinterpret_cast<const uint8_t*>(sFolder.data()), static_cast<uint32_t>(sFolder.size()));
    uint8_t abyDigest[CSHA160::DigestSize];
    clDigest.FinalDigest(abyDigest);
    static constexpr char szDigits[] = "0123456789ABCDEF";
    // The first 16 bytes of the digest give 32 hexadecimal digits, high half first: 0xA7 adds A,
    // then 7. The same folder text gives the same m_sGUID after a restart, while m_sRun below is
    // drawn anew.
    for (size_t i = 0; i < 16; ++i) (m_sGUID += szDigits[abyDigest[i] >> 4]) += szDigits[abyDigest[i] & 0xF];
    std::random_device clRandom;
    for (int i = 0; i < 2; ++i) {
        const uint32_t dwWord = clRandom();
        for (int nShift = 28; nShift >= 0; nShift -= 4) m_sRun += szDigits[dwWord >> nShift & 0xF];
    }
}

CServer::~CServer() {
    Stop();
    {
        const std::lock_guard clLock(m_clPeersMutex);
        for (const auto& pclPeer : m_apclPeers) pclPeer->Drop();
    }
    // The list is cleared without the lock, so Run must have returned before the server is
    // destroyed.
    m_apclPeers.clear();
    close(m_hListener);
}

void CServer::Run() {
    while (!m_bStopping) {
        const int hLink = accept4(m_hListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (hLink == -1) {
            // An interrupted call or a connection that was given up before its acceptance is
            // passed over; another error ends the loop, as does the one that follows the shutdown
            // in Stop.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;
        }
        const int nOn = 1;
        setsockopt(hLink, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
        setsockopt(hLink, SOL_SOCKET, SO_KEEPALIVE, &nOn, sizeof nOn);
        __ForgetEndedPeers();
        auto pclPeer = std::make_unique<CPeer>(*this, hLink);
        pclPeer->Start();
        const std::lock_guard clLock(m_clPeersMutex);
        m_apclPeers.push_back(std::move(pclPeer));
    }
}

void CServer::Stop() {
    m_bStopping = true;
    shutdown(m_hListener, SHUT_RDWR);
}

void CServer::DropConnections() {
    const std::lock_guard clLock(m_clPeersMutex);
    for (const auto& pclPeer : m_apclPeers) pclPeer->Drop();
}

void CServer::__ForgetEndedPeers() {
    std::list<std::unique_ptr<CPeer>> apclEnded;
    {
        const std::lock_guard clLock(m_clPeersMutex);
        for (auto itPeer = m_apclPeers.begin(); itPeer != m_apclPeers.end();) {
            // The next position is taken before the splice, which moves the node into apclEnded,
            // where a step forward would no longer lead through m_apclPeers.
            const auto itNext = std::next(itPeer);
            if ((*itPeer)->bIsEnded()) apclEnded.splice(apclEnded.end(), m_apclPeers, itPeer);
            itPeer = itNext;
        }
    }
    // Their threads are awaited outside the lock.
}
