#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "base/RZThread.h"
#include "client/SerializeRPC.h"

class CVXClient;

/// What a server says has become stale: cache pages, and the locks of its other clients.
class CNotif {
public:
    /// Copies what follows the cursor, where the sequence number comes first.
    CNotif(CVXClient* pclClient, CRZBuffer* pclSource);

    uint32_t dwGetSequence() const { return m_dwSequence; }
    /// Applies it to the record cache.
    void Process();

private:
    uint32_t m_dwSequence;
    CMessageBuffer m_clContent;
    CVXClient* const m_pclClient;
};

/// Applies the notifications of one connection in the order of their numbers, on a thread of its own. A gap holds back
/// those that follow it.
class CNotifier {
public:
    explicit CNotifier(CVXClient* pclClient) : m_pclClient(pclClient) {}
    /// Drops what is still queued.
    ~CNotifier();

    void xStart() { m_clThread.xbStart(NotifFunc, this); }
    /// From any thread. Ignores a number that has already come.
    void Add(CRZBuffer* pclNotification);

private:
    static void NotifFunc(void* pThread);
    void __Run();
    std::unique_ptr<CNotif> __pclTakeNext();

    CVXClient* const m_pclClient;
    CRZThread m_clThread;
    std::map<uint32_t, std::unique_ptr<CNotif>> m_mapQueue;
    uint32_t m_dwNextSequence = 1;
    std::mutex m_clMutex;
    CRZSem m_clWakeUp{0, 1};
};
