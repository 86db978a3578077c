#pragma once

#include <atomic>
#include <cstdint>

/// Root of the objects whose lifetime is shared. The count starts at 0 and the creator takes the first
/// reference; holders never delete such an object, they release it. Any thread may add or release.
class CRZUnknown {
public:
    CRZUnknown() = default;
    /// A copy is a new object that nobody holds yet, and an assignment leaves the holders as they are.
    CRZUnknown(const CRZUnknown&) noexcept {}
    CRZUnknown& operator=(const CRZUnknown&) noexcept { return *this; }
    virtual ~CRZUnknown() = default;

    /// Gives one reference back and returns the new count. The release that reaches 0 destroys the object.
    virtual uint32_t dwRelease();

    void dwAddRef() const noexcept { m_dwRefCount.fetch_add(1, std::memory_order_relaxed); }

    /// Stays true only as long as the caller keeps other threads from adding or releasing.
    uint32_t dwGetRefCount() const noexcept { return m_dwRefCount.load(std::memory_order_acquire); }

protected:
    /// Lowers the count and returns it without destroying anything, for a `dwRelease` that ends its object
    /// in its own way.
    uint32_t _dwDecrementRef() noexcept { return m_dwRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    mutable std::atomic<uint32_t> m_dwRefCount{0};
};

/// Empty base of the objects that the component shows as classes of the application language.
class CClasseVideInterface {
public:
    virtual ~CClasseVideInterface() = default;
};
