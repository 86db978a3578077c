// One client connection: its socket, its sessions, its contexts, and the threads that serve it.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"
#include "client/Functions.h"
#include "client/SessionCoding.h"
#include "client/VXClient.h"
#include "platform/server/Users.h"

class CServer;
class CServedContext;
class CVXSocket;
struct stRequest;

/// A session that function 7 opened. Its identifier is the reference that the client gave for it.
struct stPeerSession {
    uint32_t dwId = 0;
    std::string sUser;
    CUsers::Digest abyPasswordHash;
    stSessionCoding stCoding{};
    std::vector<uint8_t> abyExpectedAnswer;
    bool bValidated = false;
    /// Set by function 8, and checked to be one plain folder name.
    std::string sDatabase;
    uint32_t nContext = 0;
    /// The contexts that use it: the copy of a context for a thread shares the sessions of its parent, and each closes
    /// it when it ends.
    uint32_t nUsers = 1;
};

/// One lock taken or released, as the other clients of the file are told of it.
struct stLockEvent {
    std::string sFile;  ///< the file's identification
    uint32_t dwAccess = 0;
    int64_t llRecord = 0;
    uint8_t byLock = 0;  ///< 2 and 3 lock, anything else releases
    bool bFile = false;
    std::string sText;
    uint8_t byFlags = 0;  ///< bit 1: the context number follows, for the client that owns the lock only
    uint32_t dwContext = 0;
};

/// Serves one socket. One thread only reads frames; requests run on a pool of workers of this connection, which grows
/// whenever none is idle, so that a request may call the client and wait while others go on.
class CPeer {
public:
    CPeer(CServer& clServer, int hSocket);
    /// Ends the link, and waits for every thread of the connection.
    ~CPeer();
    CPeer(const CPeer&) = delete;
    CPeer& operator=(const CPeer&) = delete;

    void Start();
    /// Shuts the socket: the reading thread then ends the connection.
    void Drop();
    /// True once the link has ended and everything that the connection held is released.
    bool bIsEnded() const { return m_bReleased; }

    CServer& clGetServer() const { return m_clServer; }
    /// What the serialisers need of the server's side: its capabilities.
    CVXClient* pclGetForm() const { return m_pclForm.get(); }
    const char* pszGetName() const { return m_sName.c_str(); }

    // Sessions

    std::shared_ptr<stPeerSession> pstFindSession(uint32_t dwId) const;
    void AddSession(std::shared_ptr<stPeerSession> pstSession);
    /// True once a login of this connection has been checked.
    bool bHasValidatedSession() const;
    /// Ends the session when no other context uses it.
    void CloseSession(uint32_t dwId);
    /// One more context uses the session.
    void ShareSession(uint32_t dwId);

    // Contexts: one engine context for each context number of the client.

    /// Creates it on first use. Throws a CXError.
    std::shared_ptr<CServedContext> xpclGetContext(uint32_t nContext);
    /// The context of a thread of the client, made as a copy of its parent's, so that it knows the files and links
    /// that the parent described; a new one when the parent has none here. Throws a CXError.
    std::shared_ptr<CServedContext> xpclCopyContext(uint32_t nContext, uint32_t nParent);
    std::shared_ptr<CServedContext> pclFindContext(uint32_t nContext) const;
    void CloseContext(uint32_t nContext);
    /// The access of a reference, whichever context holds it; a null access when none does.
    std::pair<std::shared_ptr<CServedContext>, struct stServedAccess*> xFindAccessInAnyContext(uint32_t dwReference);
    uint32_t dwGetConnectionId() const { return m_dwConnectionId; }

    /// Sends a notification, numbered from 1 on this connection without a gap. A lost link is ignored: the reader ends
    /// the connection.
    void Notify(const std::vector<uint32_t>& adwPages, const std::vector<stLockEvent>& astLocks);

    /// Calls the client while one of its requests is pending, and gives the body of its reply. Throws a CXError when
    /// the link ends first.
    std::vector<uint8_t> xabyCallClient(eCLIENTFUNCTION eFunction, const stPeerSession* pstSession,
                                        const std::vector<uint8_t>& abyBody);
    /// Calls the client with a function that has no reply. Throws a CXError when the link has ended.
    void PushToClient(eCLIENTFUNCTION eFunction, const stPeerSession* pstSession, const std::vector<uint8_t>& abyBody);
    /// Runs calls without reply after the request's reply, on a thread of the connection that its end waits for.
    void PushLater(std::function<void()> fnPush);
    /// True once the link has ended or is ending.
    bool bIsEnding() const { return m_bEnded; }

private:
    struct stPendingCall {
        int16_t nFunction = 0;
        bool bAnswered = false;
        std::vector<uint8_t> abyReply;
    };

    void __Read();
    bool __bReadFrame();
    void __Work();
    void __Serve(stRequest& stCall);
    /// The folder of the request's database, empty before a login names one.
    std::filesystem::path __clDatabaseOf(const stRequest& stCall) const;
    void __Send(int16_t nFunction, uint8_t byCall, const stPeerSession* pstSession,
                const std::vector<uint8_t>& abyBody);
    void __End();

    CServer& m_clServer;
    CRef<CVXClient> m_pclForm;
    CVXSocket& m_clSocket;
    std::string m_sName;
    const uint32_t m_dwConnectionId;
    std::atomic<bool> m_bEnded = false;
    std::atomic<bool> m_bReleased = false;
    std::thread m_clReader;
    std::mutex m_clLaterMutex;
    std::vector<std::thread> m_aclLater;  ///< guarded by m_clLaterMutex

    mutable std::mutex m_clMutex;  ///< guards what follows
    std::condition_variable m_clChanged;
    std::map<uint32_t, std::shared_ptr<stPeerSession>> m_mapSessions;
    std::map<uint32_t, std::shared_ptr<CServedContext>> m_mapContexts;
    std::deque<std::unique_ptr<stRequest>> m_apstQueue;
    std::vector<std::thread> m_aclWorkers;
    uint32_t m_nIdleWorkers = 0;
    std::map<uint8_t, stPendingCall> m_mapPendingCalls;
    uint8_t m_byLastCall = 0;

    std::mutex m_clNoticeMutex;  ///< guards m_dwLastNotice, and keeps the notifications in their order
    uint32_t m_dwLastNotice = 0;
};
