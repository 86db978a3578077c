// The engine's one recursive lock, and the scoped objects through which it is taken.
#pragma once

#include <pthread.h>

#include <atomic>

/// A recursive mutex that knows its depth, so that its holder can leave it entirely around a wait.
/// Constant-initialised and trivially destructible: a global one is usable at any time.
class CCriticalSection {
public:
    constexpr CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void EnterCritical() {
        if (!bHeldByThisThread()) {
            pthread_mutex_lock(&m_stMutex);
            m_nOwner.store(pthread_self(), std::memory_order_relaxed);
        }
        ++m_nDepth;
    }

    /// Enters one level unless another thread holds the section.
    bool bTryEnterCritical() {
        if (!bHeldByThisThread()) {
            if (pthread_mutex_trylock(&m_stMutex) != 0) return false;
            m_nOwner.store(pthread_self(), std::memory_order_relaxed);
        }
        ++m_nDepth;
        return true;
    }

    /// Leaves one level. Does nothing in a thread that does not hold the section.
    void LeaveCritical() {
        if (bHeldByThisThread() && --m_nDepth == 0) Unlock();
    }

    /// Leaves every level and returns how many there were: 0 in a thread that does not hold the section.
    int nLeaveCritical() {
        const int nLevels = nGetDepth();
        if (nLevels > 0) {
            m_nDepth = 0;
            Unlock();
        }
        return nLevels;
    }

    /// Takes back the levels that nLeaveCritical returned; nothing for 0.
    void EnterCritical(int nLevels) {
        if (nLevels > 0) {
            EnterCritical();
            m_nDepth += nLevels - 1;
        }
    }

    bool bHeldByThisThread() const { return m_nOwner.load(std::memory_order_relaxed) == pthread_self(); }

    /// The levels that the calling thread holds.
    int nGetDepth() const { return bHeldByThisThread() ? m_nDepth : 0; }

    // The standard library's names, for std::condition_variable_any and std::unique_lock.
    void lock() { EnterCritical(); }
    bool try_lock() { return bTryEnterCritical(); }
    void unlock() { LeaveCritical(); }

private:
    void Unlock() {
        m_nOwner.store(pthread_t{}, std::memory_order_relaxed);
        pthread_mutex_unlock(&m_stMutex);
    }

    pthread_mutex_t m_stMutex = PTHREAD_MUTEX_INITIALIZER;
    std::atomic<pthread_t> m_nOwner{};  ///< Relaxed is enough: a thread only ever compares it with itself.
    int m_nDepth = 0;                   ///< Touched by the owner alone.
};

/// Holds one level for its lifetime, of a CCriticalSection or of any object that has `EnterCritical()` and
/// `LeaveCritical()`: `const CCriticalScope clSection(m_clSection);`.
template <class TSection>
class [[nodiscard]] CCriticalScope {
public:
    explicit CCriticalScope(TSection& clSection) : m_clSection(clSection) { m_clSection.EnterCritical(); }
    ~CCriticalScope() { m_clSection.LeaveCritical(); }
    CCriticalScope(const CCriticalScope&) = delete;
    CCriticalScope& operator=(const CCriticalScope&) = delete;

private:
    TSection& m_clSection;
};

/// The reverse, for waits: leaves every level for its lifetime, then takes them all back.
template <class TSection>
class [[nodiscard]] CCriticalRelease {
public:
    explicit CCriticalRelease(TSection& clSection) : m_clSection(clSection), m_nLevels(clSection.nLeaveCritical()) {}
    ~CCriticalRelease() { m_clSection.EnterCritical(m_nLevels); }
    CCriticalRelease(const CCriticalRelease&) = delete;
    CCriticalRelease& operator=(const CCriticalRelease&) = delete;

private:
    TSection& m_clSection;
    const int m_nLevels;
};
