// The server as a whole: its settings, its users, its listening socket and its connections.
#pragma once

#include <atomic>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "client/Capabilities.h"
#include "platform/server/PageRegister.h"
#include "platform/server/Rebuilds.h"
#include "platform/server/Users.h"

class CPeer;

struct stServerSettings {
    std::filesystem::path clDataDirectory;  ///< one folder for each database
    uint16_t wPort = 0;                     ///< 0 takes a free one
    std::string sUsersFile;
    stCapabilities stAnnounced;
    /// The largest block of a memo in one frame, as the sizes of the session opening announce it.
    uint32_t dwFrameLimit = 1 << 20;
};

/// Listens on loopback and gives each accepted socket a CPeer. Threads: the caller of Run accepts, and each
/// connection has its own.
class CServer {
public:
    /// The capabilities announced when no other is asked.
    static const stCapabilities s_stDefaultCapabilities;

    /// Binds the socket. Throws std::runtime_error.
    CServer(stServerSettings stSettings, CUsers clUsers);
    ~CServer();

    uint16_t wGetPort() const { return m_wPort; }
    /// "127.0.0.1:port", as errors name the server.
    const char* pszGetName() const { return m_sName.c_str(); }
    /// The identifier that the version exchange gives: the same for one data folder, across restarts.
    const char* pszGetGUID() const { return m_sGUID.c_str(); }
    /// A name new at each start of the server, which the files that only this run may hold carry.
    const std::string& sGetRun() const { return m_sRun; }
    const stServerSettings& stGetSettings() const { return m_stSettings; }
    const CUsers& clGetUsers() const { return m_clUsers; }
    CPageRegister& clGetPages() { return m_clPages; }
    CRebuilds& clGetRebuilds() { return m_clRebuilds; }

    /// Accepts until Stop.
    void Run();
    void Stop();
    /// Ends every connection at once, as a lost network would; the server goes on accepting.
    void DropConnections();

    /// A reference for an object that a client names, never 0, unique over the server's life.
    uint32_t dwNewReference() {
        uint32_t dwReference;
        while ((dwReference = ++m_dwLastReference) == 0) {
        }
        return dwReference;
    }

private:
    void __ForgetEndedPeers();

    const stServerSettings m_stSettings;
    const CUsers m_clUsers;
    CPageRegister m_clPages;
    CRebuilds m_clRebuilds;
    int m_hListener = -1;
    uint16_t m_wPort = 0;
    std::string m_sName;
    std::string m_sGUID;
    std::string m_sRun;
    std::atomic<bool> m_bStopping = false;
    std::atomic<uint32_t> m_dwLastReference = 0;
    std::mutex m_clPeersMutex;  ///< guards m_apclPeers
    std::list<std::unique_ptr<CPeer>> m_apclPeers;
};
