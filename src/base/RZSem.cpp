/*
 * Wraps a POSIX semaphore and turns its `errno` values into the codes of `sem`. The three waits
 * share one loop that resumes after a signal, and each operation checks first that initialisation
 * succeeded.
 */
#include "base/RZSem.h"

#include <sched.h>

#include <cerrno>
#include <ctime>

namespace {

/// Repeats a wait that signals interrupt. `nBusyError` is the errno that stands for `nBusyResult`.
template <class TWait>
int nWaitResumed(TWait nWait, int nBusyError, int nBusyResult) {
    while (nWait() != 0) {
        if (errno != EINTR) return errno == nBusyError ? nBusyResult : sem::Error;
    }
    return sem::Ok;
}

}  // namespace

CRZSem::~CRZSem() {
    if (m_bInitialised) sem_destroy(&m_stSemaphore);
}

void CRZSem::Init(unsigned nInitial, unsigned /*nMaximum*/) {
    if (m_bInitialised) sem_destroy(&m_stSemaphore);
    // A failed initialisation, such as a count above the system's limit, leaves the flag false,
    // and later calls then answer `sem::Error`.
    m_bInitialised = sem_init(&m_stSemaphore, 0, nInitial) == 0;
}

int CRZSem::Wait() {
    if (!m_bInitialised) return sem::Error;
    return nWaitResumed([&] { return sem_wait(&m_stSemaphore); }, 0, sem::Error);
}

int CRZSem::TryWait() {
    if (!m_bInitialised) return sem::Error;
    return nWaitResumed([&] { return sem_trywait(&m_stSemaphore); }, EAGAIN, sem::NotAvailable);
}

int CRZSem::WaitTimeout(unsigned nMilliseconds) {
    if (nMilliseconds == sem::Infinite || !m_bInitialised) return Wait();

    constexpr long long NanosecondsPerSecond = 1'000'000'000;
    timespec stDeadline{};
    // `sem_timedwait` expects an absolute time on this clock, so a wait resumed after a signal
    // keeps its original end.
    clock_gettime(CLOCK_REALTIME, &stDeadline);
    const long long llNanoseconds = stDeadline.tv_nsec + nMilliseconds * 1'000'000LL;
    // Whole seconds are carried over because `tv_nsec` must stay below one billion: 900 ms plus
    // 250 ms gives one more second and 150000000 ns.
    stDeadline.tv_sec += llNanoseconds / NanosecondsPerSecond;
    stDeadline.tv_nsec = llNanoseconds % NanosecondsPerSecond;
    return nWaitResumed([&] { return sem_timedwait(&m_stSemaphore, &stDeadline); }, ETIMEDOUT, sem::Timeout);
}

int CRZSem::Post() {
    const int nResult = PostNoYield();
    sched_yield();
    return nResult;
}

int CRZSem::PostNoYield() {
    return m_bInitialised && sem_post(&m_stSemaphore) == 0 ? sem::Ok : sem::Error;
}

int CRZSem::GetValue(int* pnValue) {
    return m_bInitialised && sem_getvalue(&m_stSemaphore, pnValue) == 0 ? sem::Ok : sem::Error;
}
