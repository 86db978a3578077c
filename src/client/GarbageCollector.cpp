/*
 * Runs a background thread that trims registered pools when their deadlines fall due. A pool keeps
 * its deadlines in its own queue and posts a semaphore for a new one; _Run sleeps until the
 * nearest deadline, trims what is due and works out the next wait. A user count creates the
 * collector with the first user and deletes it with the last. Where both are needed, the
 * collector's m_clLock is taken before a pool's m_clDeadlineLock.
 */
#include "client/GarbageCollector.h"

#include <algorithm>
#include <ctime>
#include <mutex>

#include "base/Scope.h"

namespace {

/// Guards the two below, and is never held together with the collector's own lock.
std::mutex gclUsersMutex;
CGarbageCollector* gpclCollector = nullptr;
uint32_t gnUsers = 0;

void TrimPool(IGarbageInfo& iPool) {
    try {
        iPool.ReSize();
    } catch (...) {
        // Nobody waits for this work, and the other pools still need theirs.
    }
}

}  // namespace

void IGarbageInfo::_Schedule(uint32_t dwSeconds) {
    const uint32_t dwDeadline = CGarbageCollector::dwGetSecond() + dwSeconds;
    const CCriticalScope clSection(m_clDeadlineLock);
    // With a deadline at second 110 queued, a request for 130 adds nothing, while one for 105 is
    // pushed and wakes the thread to shorten its sleep. Before registration a deadline is only
    // stored; the post in Register makes the thread see it.
    if (m_tabDeadlines.nGetNbElement() != 0 && m_tabDeadlines.Top() <= dwDeadline) return;
    m_tabDeadlines.xPush(dwDeadline);
    if (m_pclCollector) m_pclCollector->m_clWakeUp.PostNoYield();
}

CGarbageCollector::CGarbageCollector() {
    m_clThread.xbStart(GarbageCollectorThreadRoutine, this);
}

CGarbageCollector::~CGarbageCollector() {
    // The stop is requested before the wake-up: woken first, _Run could find no request and go
    // back to sleep.
    m_clThread.Stop(false);
    m_clWakeUp.Post();
    m_clThread.Stop(true);
}

CGarbageCollector* CGarbageCollector::s_pclAddUser(bool bCreate) {
    const std::lock_guard clLock(gclUsersMutex);
    if (!gpclCollector && bCreate) gpclCollector = new CGarbageCollector;
    if (gpclCollector) ++gnUsers;
    return gpclCollector;
}

void CGarbageCollector::Register(IGarbageInfo* piPool) {
    CGarbageCollector* pclCollector = s_pclAddUser(true);
    if (!piPool) return;
    // Declared before the locks, so that if push_back throws they are released before Unregister
    // takes gclUsersMutex.
    ScopeFail clUndo([] { Unregister(); });
    const CCriticalScope clSection(pclCollector->m_clLock);
    pclCollector->m_apiRegistered.push_back(piPool);
    const CCriticalScope clDeadlines(piPool->m_clDeadlineLock);
    piPool->m_pclCollector = pclCollector;
    pclCollector->m_clWakeUp.PostNoYield();
}

void CGarbageCollector::Unregister(IGarbageInfo* piPool) {
    if (piPool) {
        CGarbageCollector& clCollector = *piPool->m_pclCollector;
        const CCriticalScope clSection(clCollector.m_clLock);
        std::erase(clCollector.m_apiRegistered, piPool);
        const CCriticalScope clDeadlines(piPool->m_clDeadlineLock);
        piPool->m_pclCollector = nullptr;
    }
    const std::lock_guard clLock(gclUsersMutex);
    if (--gnUsers == 0) delete std::exchange(gpclCollector, nullptr);
}

void CGarbageCollector::CollectAll() {
    CGarbageCollector* pclCollector = s_pclAddUser(false);
    if (!pclCollector) return;
    // The user counted above keeps the collector alive until the pools are trimmed.
    ScopeExit clLeave([] { Unregister(); });
    const CCriticalScope clSection(pclCollector->m_clLock);
    for (IGarbageInfo* piPool : pclCollector->m_apiRegistered) TrimPool(*piPool);
}

uint32_t CGarbageCollector::dwGetSecond() {
    return static_cast<uint32_t>(std::time(nullptr));
}

void CGarbageCollector::GarbageCollectorThreadRoutine(void* pThread) {
    CRZThread& clThread = *static_cast<CRZThread*>(pThread);
    clThread.Started();
    static_cast<CGarbageCollector*>(clThread.pGetParam())->_Run();
    clThread.Stopped();
}

void CGarbageCollector::_Run() {
    for (;;) {
        m_clWakeUp.WaitTimeout(_dwMinimalRemaining());
        if (m_clThread.bMustStop()) return;
        __GarbageCollect();
    }
}

uint32_t CGarbageCollector::_dwMinimalRemaining() {
    const CCriticalScope clSection(m_clLock);
    const int64_t llNow = dwGetSecond();
    int64_t llWait = sem::Infinite;
    for (IGarbageInfo* piPool : m_apiRegistered) {
        const CCriticalScope clDeadlines(piPool->m_clDeadlineLock);
        // A running minimum in milliseconds: at second 100, deadlines 130 and 110 give 30000, then
        // 10000. A past deadline gives 0, and without one the wait stays Infinite.
        if (piPool->m_tabDeadlines.nGetNbElement() != 0)
            llWait = std::clamp<int64_t>((piPool->m_tabDeadlines.Top() - llNow) * 1000, 0, llWait);
    }
    return static_cast<uint32_t>(llWait);
}

void CGarbageCollector::__GarbageCollect() {
    const CCriticalScope clSection(m_clLock);
    const uint32_t dwNow = dwGetSecond();
    for (IGarbageInfo* piPool : m_apiRegistered) {
        const CCriticalScope clDeadlines(piPool->m_clDeadlineLock);
        while (piPool->m_tabDeadlines.nGetNbElement() != 0 && piPool->m_tabDeadlines.Top() <= dwNow) {
            // Popped before the call, or a _Schedule made inside ReSize would find this deadline
            // still on top and drop its request.
            piPool->m_tabDeadlines.Pop();
            const CCriticalRelease clOutside(piPool->m_clDeadlineLock);
            TrimPool(*piPool);
        }
    }
}
