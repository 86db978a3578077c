#pragma once

#include <atomic>
#include <cstdint>

/// The two reference counts of an object that the engine shares with other libraries: its own and the outside one.
/// They lie in one word, so that exactly one release finds both at 0, whatever the threads do.
class CDualRefCount {
public:
    struct stRelease {
        uint32_t dwCount;  ///< The lowered count.
        bool bLast;        ///< Both counts are 0: the caller destroys the object.
    };

    void AddRef() noexcept { m_ullCounts.fetch_add(1, std::memory_order_relaxed); }
    void ExternalAddRef() noexcept { m_ullCounts.fetch_add(uint64_t{1} << ExternalShift, std::memory_order_relaxed); }
    /// A count that is 0 already stays so.
    stRelease stReleaseInternal() noexcept { return stLower(0); }
    stRelease stReleaseExternal() noexcept { return stLower(ExternalShift); }
    uint32_t dwGetRef() const noexcept { return static_cast<uint32_t>(m_ullCounts.load(std::memory_order_acquire)); }
    uint32_t dwGetExternalRef() const noexcept {
        return static_cast<uint32_t>(m_ullCounts.load(std::memory_order_acquire) >> ExternalShift);
    }

private:
    static constexpr int ExternalShift = 32;

    stRelease stLower(int nShift) noexcept {
        uint64_t ullOld = m_ullCounts.load(std::memory_order_relaxed);
        uint64_t ullNew;
        do {
            ullNew = static_cast<uint32_t>(ullOld >> nShift) ? ullOld - (uint64_t{1} << nShift) : ullOld;
        } while (!m_ullCounts.compare_exchange_weak(ullOld, ullNew, std::memory_order_acq_rel));
        return {static_cast<uint32_t>(ullNew >> nShift), ullNew == 0};
    }

    std::atomic<uint64_t> m_ullCounts{0};
};
