#pragma once

#include <semaphore.h>

/// Results of the semaphore operations and of the sleeps of CRZThread.
namespace sem {
inline constexpr int Ok = 0;
inline constexpr int Stopping = 1;  ///< Only from CRZThread::SleepOrStop().
inline constexpr int NotAvailable = 2;
inline constexpr int Timeout = 3;
inline constexpr int Error = 5;

/// The time-out of a wait without limit.
inline constexpr unsigned Infinite = 0xFFFFFFFF;
}  // namespace sem

/// A counting semaphore, private to the process. Waits resume after a signal; the maximum is not enforced.
/// Every operation answers sem::Error until the semaphore is initialised.
class CRZSem {
public:
    CRZSem() = default;
    CRZSem(unsigned nInitial, unsigned nMaximum) { Init(nInitial, nMaximum); }
    ~CRZSem();
    CRZSem(const CRZSem&) = delete;
    CRZSem& operator=(const CRZSem&) = delete;

    /// No thread may be waiting.
    void Init(unsigned nInitial, unsigned nMaximum);

    int Wait();
    /// sem::NotAvailable when the count is 0.
    int TryWait();
    /// sem::Timeout when the count stays 0 for that long.
    int WaitTimeout(unsigned nMilliseconds);

    /// Increments the count, then yields the processor.
    int Post();
    /// May be called from a signal handler.
    int PostNoYield();
    int GetValue(int* pnValue);

private:
    sem_t m_stSemaphore{};
    bool m_bInitialised = false;
};
