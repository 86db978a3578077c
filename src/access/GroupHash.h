#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The keys of the groups of a grouped result set, each with its rank: the order in which it was added. With
/// thousands of groups, each slot read is a wait for memory: a slot is one cache line and holds a short key itself, so
/// that a lookup that finds its group mostly reads that line alone.
class CGroupHash {
public:
    /// The rank of that key, or -1 when it was never added.
    int64_t llFind(std::string_view svKey) const;
    /// Adds a key that llFind does not know, and gives its rank: the count of keys before it.
    uint32_t nAdd(std::string_view svKey);
    void Clear();

private:
    /// The longest key that a slot holds itself; a longer one lies in m_sKeys.
    static constexpr size_t InlineKeyBytes = 48;
    static constexpr uint32_t FreeSlot = UINT32_MAX;

    struct alignas(64) stSlot {
        uint64_t ullHash = 0;
        uint32_t nRank = 0;
        uint32_t nLength = FreeSlot;  ///< the key's length, FreeSlot for a slot that holds none
        union {
            char acKey[InlineKeyBytes];
            uint64_t oKey;  ///< where the bytes of a longer key begin in m_sKeys
        };
    };

    static_assert(sizeof(stSlot) == 64);

    static uint64_t ullHashOf(std::string_view svKey);
    std::string_view svKeyOf(const stSlot& stAt) const;
    /// The slot of the key, or the free one where it goes.
    size_t nSlotOf(std::string_view svKey, uint64_t ullHash) const;
    void Grow();

    std::vector<stSlot> m_astSlots;  ///< a power of two of them, at most half used
    std::string m_sKeys;             ///< the bytes of the keys that are too long for a slot, one after another
    uint32_t m_nCount = 0;
};
