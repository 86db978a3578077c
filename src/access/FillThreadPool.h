#pragma once

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

/// The threads that fill result sets in the background, kept between fills: a program that makes many small views
/// does not pay for the creation and the join of a thread for each. Each fill runs on a thread of its own, as it would
/// on a new one, so that a fill may wait for another: one that finds every thread busy gets a new thread. A thread
/// that has had nothing to run for a while ends.
///
/// A fill tells the machine's thread-data interface of its start and of its end itself, as a new thread would; the
/// pool runs nothing else.
class CFillThreadPool {
public:
    using Task = std::function<void()>;

    /// How long a thread of the process's pool waits for another fill before it ends.
    static constexpr std::chrono::milliseconds DefaultIdleLimit{5000};

    /// The process's pool, made by its first use.
    static CFillThreadPool& s_clGet();
    /// Stops and deletes the process's pool, when there is one: the engine's end calls it, before the library goes,
    /// when no fill is left. A later s_clGet makes a new one.
    static void s_Release();

    explicit CFillThreadPool(std::chrono::milliseconds tIdleLimit = DefaultIdleLimit);
    /// Stop.
    ~CFillThreadPool();
    CFillThreadPool(const CFillThreadPool&) = delete;
    CFillThreadPool& operator=(const CFillThreadPool&) = delete;

    /// Runs the task on a thread of the pool that waits for work, or on a new one. False, with nothing run, when the
    /// system grants no thread and none waits. The task must let no exception out.
    bool bRun(Task fnTask);

    /// Ends every thread, once it has finished its task, and waits for its end. The engine's end calls it, before the
    /// library goes; a later bRun starts threads again.
    void Stop();

    /// The threads that live now, waiting or running a task.
    uint32_t nGetThreadCount() const;

private:
    static void* s_pWorker(void* pPool);
    void __Work();
    /// After a fork, the child has none of the parent's threads.
    void __ForgetThreads();
    /// Joins the threads that have ended of themselves. Under the pool's mutex.
    void __JoinRetired(std::unique_lock<std::mutex>& clLock);

    const std::chrono::milliseconds m_tIdleLimit;
    mutable std::mutex m_clMutex;
    std::condition_variable m_clWork;
    std::deque<Task> m_afnTasks;
    std::vector<pthread_t> m_ahThreads;  ///< every live thread
    std::vector<pthread_t> m_ahRetired;  ///< ended of themselves, not joined yet
    uint32_t m_nWaiting = 0;             ///< threads that wait for a task, less the tasks given them
    bool m_bStopping = false;
};
