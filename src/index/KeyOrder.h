#pragma once

#include <cstdint>
#include <cstring>

class ICollator;

/// The order of the keys of one index, for everything that must agree with it. Keys compare as unsigned bytes, and a
/// descending one arrives inverted; only Unicode keys have a collator, whose result the descending flag negates.
class CKeyOrder {
public:
    explicit CKeyOrder(ICollator* piCollator = nullptr, bool bDescending = false)
        : m_piCollator(piCollator), m_bDescending(bDescending) {}

    /// Below, at or above zero, over the first `nSize` bytes of both.
    int nCompare(const void* pFirst, const void* pSecond, uint32_t nSize) const {
        if (m_piCollator) return nCollate(pFirst, pSecond, nSize);
        return nSize ? std::memcmp(pFirst, pSecond, nSize) : 0;
    }

    bool bIsCollated() const { return m_piCollator != nullptr; }
    bool bIsDescending() const { return m_bDescending; }
    void SetDescending(bool bDescending) { m_bDescending = bDescending; }

private:
    int nCollate(const void* pFirst, const void* pSecond, uint32_t nSize) const;

    ICollator* m_piCollator;
    bool m_bDescending;
};
