#pragma once

#include <cstdint>
#include <vector>

#include "base/CriticalSection.h"
#include "base/PriorityQueue.h"
#include "base/RZThread.h"

class CGarbageCollector;

/// A pool that wants to give back, from time to time, what it no longer needs. It registers at the end of its
/// constructor and unregisters at the start of its destructor.
class IGarbageInfo {
public:
    virtual ~IGarbageInfo() = default;
    /// Called once for each deadline, under the collector's lock: it must not wait for a thread that may register.
    virtual void ReSize() = 0;

protected:
    /// Asks for a call in that many seconds, unless one is due by then. Any thread may ask.
    void _Schedule(uint32_t dwSeconds);

private:
    friend class CGarbageCollector;

    CPriorityQueue<uint32_t> m_tabDeadlines;
    CCriticalSection m_clDeadlineLock;
    CGarbageCollector* m_pclCollector = nullptr;  ///< while registered
};

/// The one thread that calls every pool at its deadlines. It exists while something is registered.
class CGarbageCollector {
public:
    /// Without a pool, these only count a user. Unregistering waits for a running collection.
    static void Register(IGarbageInfo* piPool = nullptr);
    static void Unregister(IGarbageInfo* piPool = nullptr);
    /// Calls every pool now. A failure of one does not reach the caller.
    static void CollectAll();
    static uint32_t dwGetSecond();

private:
    friend class IGarbageInfo;

    CGarbageCollector();
    ~CGarbageCollector();

    static CGarbageCollector* s_pclAddUser(bool bCreate);
    static void GarbageCollectorThreadRoutine(void* pThread);
    void _Run();
    uint32_t _dwMinimalRemaining();
    void __GarbageCollect();

    CRZThread m_clThread;
    CCriticalSection m_clLock;
    std::vector<IGarbageInfo*> m_apiRegistered;
    CRZSem m_clWakeUp{0, 1};
};
