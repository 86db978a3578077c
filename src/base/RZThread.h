#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>

#include "base/CriticalSection.h"
#include "base/RZSem.h"

/// A worker thread that starts, suspends and stops by agreement between its owner and its routine:
///
///     void Routine(void* pThread) {
///         CRZThread& clThread = *static_cast<CRZThread*>(pThread);
///         clThread.Started();
///         while (!clThread.bMustStop())
///             Step(clThread.pGetParam());
///         clThread.Stopped();
///     }
///
/// A routine must call Started or Stopped, and must let no exception escape. A stopped object can be started again.
class CRZThread {
public:
    using Routine = void (*)(void* pThread);

    /// The events of the machine's thread-data interface.
    static constexpr int EventStarted = 3;
    static constexpr int EventEnded = 4;
    using EventHook = void (*)(int nEvent);

    /// Names the function that every thread calls, on itself, before and after its routine. The engine
    /// installs one that tells its IVMData; the launcher has none. Null removes it.
    static void s_SetEventHook(EventHook pfHook);

    CRZThread();
    /// Stop(true).
    ~CRZThread();
    CRZThread(const CRZThread&) = delete;
    CRZThread& operator=(const CRZThread&) = delete;

    // The owner's side.

    /// Runs the routine on a new thread, with this object as its argument; does nothing when it already runs.
    /// With `bWaitStart`, waits for Started or Stopped and tells whether the routine is running; otherwise true.
    /// Throws when the system grants no thread in 11 attempts. `pnThreadId` is not filled.
    bool xbStart(Routine pfRoutine, void* pParam, bool bWaitStart = true, bool bSuspended = false,
                 unsigned* pnThreadId = nullptr);

    /// Asks the routine to stop and wakes it. With `bWait`, returns once the routine has returned and the end
    /// event has been given; the routine's own thread never waits for itself.
    void Stop(bool bWait = true);

    /// Stop in two halves, without waking a sleeping routine. The first returns with the state lock held, which
    /// keeps the routine from seeing the request until the second.
    void TakeSynchroStop();
    void LeaveSynchroStop(bool bWait);

    /// The routine honours a suspension at its next Wait.
    void Suspend();
    void Resume();
    bool bThreadRunning() const;

    // The routine's side.

    void* pGetParam() const { return m_pParam; }
    void Started();
    void Stopped();
    bool bMustStop() const;
    /// Blocks while the thread is suspended.
    void Wait();
    /// sem::Timeout after the whole time, sem::Ok when woken by Stop.
    int Sleep(unsigned nMilliseconds);
    /// As Sleep, but sem::Ok at once when a stop is already requested.
    int SleepOrStop(unsigned nMilliseconds);
    /// Sleeps until Stop (sem::Ok); sem::Stopping at once when a stop is already requested.
    int SleepOrStop();

private:
    struct CRun;

    static void* s_pEntry(void* pRun);
    bool bHasState(uint32_t dwFlags) const;
    void ChangeState(uint32_t dwClear, uint32_t dwSet);
    template <class TCondition>
    void AwaitState(TCondition bReached);
    void xCreateThread();
    void AwaitEnd();

    uint32_t m_dwState;
    mutable CCriticalSection m_clSection;  ///< Guards the state and m_pclRun.
    void* m_pParam = nullptr;
    CRZSem m_clSuspension;
    CRZSem m_clSleep;
    Routine m_pfRoutine = nullptr;
    std::condition_variable_any m_clStateChanged;
    std::shared_ptr<CRun> m_pclRun;  ///< The latest system thread, which may outlive this object.
};
