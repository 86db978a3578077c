#include "base/RZThread.h"

#include <cerrno>
#include <mutex>
#include <utility>

#include "base/Scope.h"
#include "base/WinThread.h"
#include "base/WinTime.h"
#include "base/XError.h"

namespace {

namespace state {
constexpr uint32_t Stop = 1;      ///< Requested, or done.
constexpr uint32_t Starting = 2;  ///< Until the routine calls Started or Stopped.
constexpr uint32_t Running = 4;
constexpr uint32_t Suspend = 8;
constexpr uint32_t Waiting = 16;  ///< The routine is blocked in Wait.
}  // namespace state

constexpr unsigned MinimumStackSize = 65536;
constexpr int CreationAttempts = 11;
constexpr uint32_t CreationRetryMilliseconds = 40;

std::atomic<CRZThread::EventHook> gpfEventHook{nullptr};

/// The run that the calling thread carries out, if it belongs to a CRZThread.
thread_local const void* gpCurrentRun = nullptr;

void NotifyEvent(int nEvent) {
    if (const CRZThread::EventHook pfHook = gpfEventHook.load()) pfHook(nEvent);
}

}  // namespace

/// One system thread. It is joined rather than left to end by itself, because the engine's code may be unloaded as
/// soon as a waiting stop has returned. The thread does not look at the record once its routine has begun.
struct CRZThread::CRun {
    CRZThread* pclOwner = nullptr;
    Routine pfRoutine = nullptr;
    std::shared_ptr<CRun> pclPrevious;  ///< An earlier run, which had stopped but not ended when this one began.
    pthread_t nThread = 0;
    std::mutex clJoinMutex;

    ~CRun() {
        if (nThread != 0) pthread_detach(nThread);
    }

    /// Joins this thread and the earlier ones if they have ended, without waiting.
    bool bReap() {
        if (pclPrevious && !pclPrevious->bReap()) return false;
        const std::unique_lock clLock(clJoinMutex, std::try_to_lock);
        if (!clLock || (nThread != 0 && pthread_tryjoin_np(nThread, nullptr) != 0)) return false;
        nThread = 0;
        return true;
    }

    /// Waits for the thread to end, unless it is the caller's own.
    void Join() {
        if (gpCurrentRun == this) return;
        if (pclPrevious) pclPrevious->Join();
        const std::lock_guard clLock(clJoinMutex);
        if (nThread != 0) pthread_join(std::exchange(nThread, 0), nullptr);
    }
};

void CRZThread::s_SetEventHook(EventHook pfHook) {
    gpfEventHook = pfHook;
}

CRZThread::CRZThread() : m_dwState(state::Stop), m_clSuspension(0, 1), m_clSleep(0, INT32_MAX) {}

CRZThread::~CRZThread() {
    Stop(true);
}

void* CRZThread::s_pEntry(void* pRun) {
    gpCurrentRun = pRun;
    const CRun& clRun = *static_cast<CRun*>(pRun);
    NotifyEvent(EventStarted);
    clRun.pfRoutine(clRun.pclOwner);
    NotifyEvent(EventEnded);
    return nullptr;
}

bool CRZThread::bHasState(uint32_t dwFlags) const {
    const CCriticalScope clScope(m_clSection);
    return (m_dwState & dwFlags) != 0;
}

void CRZThread::ChangeState(uint32_t dwClear, uint32_t dwSet) {
    const CCriticalScope clScope(m_clSection);
    m_dwState = (m_dwState & ~dwClear) | dwSet;
    m_clStateChanged.notify_all();
}

/// The caller holds the section, at any depth.
template <class TCondition>
void CRZThread::AwaitState(TCondition bReached) {
    const int nOuterLevels = m_clSection.nGetDepth() - 1;
    for (int n = 0; n < nOuterLevels; ++n) m_clSection.LeaveCritical();
    m_clStateChanged.wait(m_clSection, bReached);
    m_clSection.EnterCritical(nOuterLevels);
}

bool CRZThread::xbStart(Routine pfRoutine, void* pParam, bool bWaitStart, bool bSuspended, unsigned* /*pnThreadId*/) {
    const CCriticalScope clScope(m_clSection);
    if (bThreadRunning() && !bMustStop()) return true;
    AwaitState([&] { return !bThreadRunning() || !bMustStop(); });

    if (!bHasState(state::Starting | state::Running)) {
        m_pParam = pParam;
        m_pfRoutine = pfRoutine;
        // Wake-ups that earlier stops left behind would cut the new routine's sleeps short.
        while (m_clSleep.TryWait() == sem::Ok) {
        }
        ChangeState(~0U, bSuspended ? state::Starting | state::Suspend : state::Starting);
        const ScopeFail clStayStopped([&] { ChangeState(~0U, state::Stop); });
        xCreateThread();
    }
    if (!bWaitStart) return true;
    AwaitState([&] { return bHasState(state::Running | state::Stop); });
    return bThreadRunning();
}

void CRZThread::xCreateThread() {
    // Earlier runs stay chained only while their threads are alive, so that a waiting stop covers them too.
    if (m_pclRun && m_pclRun->bReap()) m_pclRun.reset();

    auto pclRun = std::make_shared<CRun>();
    pclRun->pclOwner = this;
    pclRun->pfRoutine = m_pfRoutine;
    pclRun->pclPrevious = m_pclRun;
    for (int nAttempt = 1; CreateThread(nullptr, MinimumStackSize, s_pEntry, pclRun.get(), 0, &pclRun->nThread) == 0;
         ++nAttempt) {
        if (nAttempt == CreationAttempts) {
            const int nSystemError = errno;
            CXError clError(err::ThreadStartFailed);
            clError.SetSystemError(nSystemError);
            throw clError;
        }
        ::Sleep(CreationRetryMilliseconds);
    }
    m_pclRun = std::move(pclRun);
}

void CRZThread::Stop(bool bWait) {
    TakeSynchroStop();
    m_clSleep.PostNoYield();
    LeaveSynchroStop(bWait);
}

void CRZThread::TakeSynchroStop() {
    m_clSection.EnterCritical();
    if (gpCurrentRun != m_pclRun.get()) AwaitState([&] { return bHasState(state::Running | state::Stop); });
    ChangeState(0, state::Stop);
    Resume();
}

void CRZThread::LeaveSynchroStop(bool bWait) {
    const ScopeExit clLeave([&] { m_clSection.LeaveCritical(); });
    if (bWait && gpCurrentRun != m_pclRun.get()) AwaitEnd();
}

/// The caller holds the section.
void CRZThread::AwaitEnd() {
    // Another thread may start the object again meanwhile: that routine is asked to stop as well.
    while (bHasState(state::Starting | state::Running)) {
        if (!bMustStop()) Stop(false);
        AwaitState([&] { return !bHasState(state::Starting | state::Running) || !bMustStop(); });
    }
    if (const std::shared_ptr<CRun> pclRun = m_pclRun) {
        const CCriticalRelease clRelease(m_clSection);
        pclRun->Join();
    }
}

void CRZThread::Suspend() {
    const CCriticalScope clScope(m_clSection);
    if (bHasState(state::Starting | state::Running)) ChangeState(0, state::Suspend);
}

void CRZThread::Resume() {
    const CCriticalScope clScope(m_clSection);
    if (bHasState(state::Waiting)) m_clSuspension.PostNoYield();
    ChangeState(state::Suspend | state::Waiting, 0);
}

bool CRZThread::bThreadRunning() const {
    return bHasState(state::Running);
}

bool CRZThread::bMustStop() const {
    return bHasState(state::Stop);
}

void CRZThread::Started() {
    ChangeState(state::Starting, state::Running);
}

void CRZThread::Stopped() {
    ChangeState(state::Starting | state::Running | state::Suspend, state::Stop);
}

void CRZThread::Wait() {
    {
        const CCriticalScope clScope(m_clSection);
        if (!bHasState(state::Suspend) || bMustStop()) return;
        ChangeState(0, state::Waiting);
    }
    m_clSuspension.Wait();
}

int CRZThread::Sleep(unsigned nMilliseconds) {
    return m_clSleep.WaitTimeout(nMilliseconds);
}

int CRZThread::SleepOrStop(unsigned nMilliseconds) {
    return bMustStop() ? sem::Ok : Sleep(nMilliseconds);
}

int CRZThread::SleepOrStop() {
    return bMustStop() ? sem::Stopping : m_clSleep.Wait();
}
