#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/CriticalSection.h"
#include "client/GarbageCollector.h"

class CCacheClient;
class CNAVXConnection;
class CSerialiseClientServeur;
class CSnapShotVXClient;
class CVXClient;
class CXError;
class IGaugeControl;

/// Which of the three objects on a server a saved position refers to. Only the second has a position number.
enum class eREFTYPE : uint8_t { Item = 0, Filter = 1, Other = 2 };

/// What the process keeps about database servers outside any context. It exists as long as a connection does, or a
/// reference taken through CVXManager::InitCacheManagerWithRef. Any thread may call it.
class CCacheManager : public IGarbageInfo {
public:
    /// The settings of SetVNbEssais.
    static constexpr int32_t LockRetries = 0;
    static constexpr int32_t ReadRetries = 1;

    CCacheManager();
    ~CCacheManager() override;

    /// Sends the queued position objects, one request for each server.
    void ReSize() override;
    virtual uint32_t dwGetPeriod() const { return 5; }

    // Connections

    /// The connection to an address, made now if need be, with one reference. `pszName` names it in errors.
    static CVXClient* xOpenVXClient(const char* pszAddress, const char* pszName);
    /// Gives a reference back. Never called by a thread of the connection or of the worker pool, since the last
    /// reference waits for those.
    static void FermeVXClient(CVXClient* pclClient);
    /// The next opening makes a new connection; the holders of this one keep it.
    static void VXClientSocketError(CVXClient* pclClient);
    /// By its normalised address; no reference is added.
    CVXClient* pclGetVXClient(const char* pszAddress);
    /// Walks the connections from the position 0. The caller holds the connection lock.
    bool bParseVXClient(uint32_t* pnPosition, CVXClient** ppclClient) const;
    void EnterCriticalVXClient() { m_clConnectionLock.EnterCritical(); }
    void LeaveCriticalVXClient() { m_clConnectionLock.LeaveCritical(); }
    CCriticalSection& clGetConnectionLock() { return m_clConnectionLock; }
    /// Tells every server, if there is any.
    static void SetVNbEssais(int32_t nWhich, int32_t nCount);

    // The record cache

    /// Made at first need.
    CCacheClient* pclGetCacheClient();
    static void InvalidatePageTRS(const char* pszName);

    // Result sets that a server fills, by their connection and the server's number, as two servers may give the same
    // one. Hold their lock for as long as one that was looked up is used.

    void AddSnapShotVXClient(const CVXClient* pclClient, uint32_t dwId, CSnapShotVXClient* pclResultSet);
    CSnapShotVXClient* pclGetSnapShotVXClient(const CVXClient* pclClient, uint32_t dwId);
    /// Only when that result set is the one registered.
    void RemoveSnapShotVXClient(const CVXClient* pclClient, uint32_t dwId, const CSnapShotVXClient* pclResultSet);
    /// A lost link: each unfinished result set of the connection takes a copy of its error as its filling error.
    void FailSnapShotsOf(const CVXClient* pclClient, const CXError* pclError);
    void EnterCriticalSnapShot() { m_clResultSetLock.EnterCritical(); }
    void LeaveCriticalSnapShot() { m_clResultSetLock.LeaveCritical(); }
    CCriticalSection& clGetResultSetLock() { return m_clResultSetLock; }

    // Objects that a server keeps for saved positions, and that are no longer needed

    /// Has the object freed in a few seconds. `pclOrigin` is the connection that gave the reference, where the caller
    /// knows it: a reference from any other than the session's present one is ignored.
    void xAddPositionObjectRefToFreeOnServer(CNAVXConnection* pclSession, uint32_t dwReference, eREFTYPE eKind,
                                             int32_t nPosition, uint32_t nCount, const CVXClient* pclOrigin = nullptr);
    /// Moves those of a session into a new part of the message, even when there is none.
    void GetPositionObjectRefOnServer(CSerialiseClientServeur* pclMessage, CNAVXConnection* pclSession);
    /// Sends those of a session now.
    void FreePositionObjectRefOnServer(CNAVXConnection* pclSession);
    /// For a session that leaves its connection. Also waits for a periodic request on that connection.
    void DiscardObjectRefOfSession(const CNAVXConnection* pclSession, const CVXClient* pclClient);
    void DiscardObjectRefOnDisconnectedServer();

    // Gauges that a server moves

    /// Never 0.
    uint64_t qwGaugeRegister(IGaugeControl* piGauge);
    /// Waits while the gauge is in use.
    void GaugeUnregister(uint64_t qwGauge);
    /// For one user at a time, until ReleaseGauge; null for an unknown identifier.
    IGaugeControl* piGetGauge(uint64_t qwGauge);
    void ReleaseGauge(uint64_t qwGauge);

private:
    struct stPositionObject {
        const CNAVXConnection* pclSession;  ///< only compared
        uint32_t dwReference;
        int32_t nPosition;  ///< 0 unless the kind has one

        // NOLINTNEXTLINE(modernize-use-nullptr): the check mistakes the 0 that a defaulted comparison compares with.
        auto operator<=>(const stPositionObject&) const = default;
    };
    struct stRelease {
        CVXClient* pclClient;
        eREFTYPE eKind;
        uint32_t nCount;
    };
    struct stGauge {
        IGaugeControl* piGauge;
        bool bInUse;
    };

    CVXClient* __xOpenVXClient(const char* pszAddress, const char* pszName, bool* pbCreated);
    void __Unlist(CVXClient* pclClient);
    uint32_t __nMovePositionObjects(CSerialiseClientServeur* pclMessage, const CVXClient* pclClient,
                                    const CNAVXConnection* pclSession);
    stGauge* __pstAwaitGauge(std::unique_lock<std::mutex>& clLock, uint64_t qwGauge);

    std::vector<CVXClient*> m_apclConnections;
    std::map<std::pair<const CVXClient*, uint32_t>, CSnapShotVXClient*> m_mapResultSets;
    std::once_flag m_clCacheMade;
    std::atomic<CCacheClient*> m_pclCacheClient = nullptr;  ///< owned

    std::map<stPositionObject, stRelease> m_mapPositionObjects;
    const CVXClient* m_pclFreeingOn = nullptr;  ///< the connection that ReSize is calling
    std::condition_variable m_clFreed;
    std::mutex m_clPositionLock;
    CCriticalSection m_clConnectionLock;
    CCriticalSection m_clResultSetLock;

    std::unordered_map<uint64_t, stGauge> m_mapGauges;
    uint64_t m_qwNextGauge = 1;
    std::mutex m_clGaugeLock;
    std::condition_variable m_clGaugeReleased;
};

inline CCacheManager* gpclCacheManager = nullptr;

/// Gives a connection back: `const CClientRef pclClient(CCacheManager::xOpenVXClient(pszAddress, pszName));`.
struct stCloseClient {
    void operator()(CVXClient* pclClient) const { CCacheManager::FermeVXClient(pclClient); }
};
using CClientRef = std::unique_ptr<CVXClient, stCloseClient>;

/// Registers a gauge, which may be null, for the time of a remote call.
class CGaugeRegistration {
public:
    explicit CGaugeRegistration(IGaugeControl* piGauge)
        : m_qwGauge(piGauge ? gpclCacheManager->qwGaugeRegister(piGauge) : 0) {}
    ~CGaugeRegistration() {
        if (m_qwGauge != 0) gpclCacheManager->GaugeUnregister(m_qwGauge);
    }
    CGaugeRegistration(const CGaugeRegistration&) = delete;
    CGaugeRegistration& operator=(const CGaugeRegistration&) = delete;

    uint64_t qwGet() const { return m_qwGauge; }

private:
    const uint64_t m_qwGauge;
};
