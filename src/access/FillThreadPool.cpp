// The threads of the background fills, kept between fills.
#include "access/FillThreadPool.h"

#include <chrono>
#include <new>

#include "base/WinThread.h"

namespace {

/// The fill threads run at the system's ordinary priority.
constexpr int FillPriority = 0;

}  // namespace

namespace {

/// The process's pool, made by its first use and deleted by the engine's end, so that nothing of it outlives the
/// library.
std::mutex g_clProcessPoolMutex;
CFillThreadPool* g_pclProcessPool = nullptr;

}  // namespace

CFillThreadPool& CFillThreadPool::s_clGet() {
    static std::once_flag s_clForkHandlers;
    std::call_once(s_clForkHandlers, [] {
        // A fork waits until no thread holds the pool's mutexes; the child has none of the parent's threads.
        pthread_atfork(
            [] {
                g_clProcessPoolMutex.lock();
                if (g_pclProcessPool) g_pclProcessPool->m_clMutex.lock();
            },
            [] {
                if (g_pclProcessPool) g_pclProcessPool->m_clMutex.unlock();
                g_clProcessPoolMutex.unlock();
            },
            [] {
                if (g_pclProcessPool) g_pclProcessPool->__ForgetThreads();
                g_clProcessPoolMutex.unlock();
            });
    });
    const std::scoped_lock clLock(g_clProcessPoolMutex);
    if (!g_pclProcessPool) g_pclProcessPool = new CFillThreadPool();
    return *g_pclProcessPool;
}

void CFillThreadPool::s_Release() {
    CFillThreadPool* pclPool = nullptr;
    {
        const std::scoped_lock clLock(g_clProcessPoolMutex);
        std::swap(pclPool, g_pclProcessPool);
    }
    // Its destruction stops its threads.
    delete pclPool;
}

CFillThreadPool::CFillThreadPool(std::chrono::milliseconds tIdleLimit) : m_tIdleLimit(tIdleLimit) {}

CFillThreadPool::~CFillThreadPool() {
    Stop();
}

void CFillThreadPool::__ForgetThreads() {
    // Only the thread that forked lives in the child, and it holds the mutex (taken before the fork). The condition
    // variable may count waiters that the child does not have: it is made anew, not destroyed.
    m_afnTasks.clear();
    m_ahThreads.clear();
    m_ahRetired.clear();
    m_nWaiting = 0;
    m_bStopping = false;
    new (&m_clWork) std::condition_variable();
    m_clMutex.unlock();
}

bool CFillThreadPool::bRun(Task fnTask) {
    std::unique_lock clLock(m_clMutex);
    __JoinRetired(clLock);
    if (m_bStopping) return false;
    if (m_nWaiting > m_afnTasks.size()) {
        m_afnTasks.push_back(std::move(fnTask));
        clLock.unlock();
        m_clWork.notify_one();
        return true;
    }
    // Every thread is busy, or given a task already: a new one takes this task. The thread takes the mutex before
    // it looks for a task, so that it finds this one.
    const pthread_t hThread = _beginthreadex(nullptr, 0, s_pWorker, this, 0, nullptr);
    if (!hThread || hThread == INVALID_THREAD) return false;
    SetThreadPriority(hThread, FillPriority);
    m_ahThreads.push_back(hThread);
    m_afnTasks.push_back(std::move(fnTask));
    return true;
}

void* CFillThreadPool::s_pWorker(void* pPool) {
    static_cast<CFillThreadPool*>(pPool)->__Work();
    return nullptr;
}

void CFillThreadPool::__Work() {
    std::unique_lock clLock(m_clMutex);
    for (;;) {
        if (!m_afnTasks.empty()) {
            Task fnTask = std::move(m_afnTasks.front());
            m_afnTasks.pop_front();
            clLock.unlock();
            fnTask();
            // What the task holds goes before the thread waits again.
            fnTask = nullptr;
            clLock.lock();
            continue;
        }
        if (m_bStopping) return;
        ++m_nWaiting;
        const bool bWoken = m_clWork.wait_for(clLock, m_tIdleLimit, [&] { return !m_afnTasks.empty() || m_bStopping; });
        --m_nWaiting;
        if (!bWoken) break;
    }
    // Idle for too long: the next bRun or Stop joins this thread.
    const pthread_t hSelf = pthread_self();
    std::erase_if(m_ahThreads, [&](pthread_t hThread) { return pthread_equal(hThread, hSelf); });
    m_ahRetired.push_back(hSelf);
}

void CFillThreadPool::__JoinRetired(std::unique_lock<std::mutex>& clLock) {
    if (m_ahRetired.empty()) return;
    std::vector<pthread_t> ahRetired;
    ahRetired.swap(m_ahRetired);
    // A retired thread needs the mutex no more, but may still be returning.
    clLock.unlock();
    for (const pthread_t hThread : ahRetired) pthread_join(hThread, nullptr);
    clLock.lock();
}

void CFillThreadPool::Stop() {
    std::vector<pthread_t> ahThreads;
    {
        std::unique_lock clLock(m_clMutex);
        m_bStopping = true;
        ahThreads.swap(m_ahThreads);
        ahThreads.insert(ahThreads.end(), m_ahRetired.begin(), m_ahRetired.end());
        m_ahRetired.clear();
    }
    m_clWork.notify_all();
    // A thread that retires meanwhile is among these already: it takes itself off a list that is now empty.
    for (const pthread_t hThread : ahThreads) pthread_join(hThread, nullptr);
    const std::scoped_lock clLock(m_clMutex);
    m_ahRetired.clear();
    m_bStopping = false;
}

uint32_t CFillThreadPool::nGetThreadCount() const {
    const std::scoped_lock clLock(m_clMutex);
    return static_cast<uint32_t>(m_ahThreads.size());
}
