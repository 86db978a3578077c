#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The keys of the groups of a grouped result set, each with its rank: the order in which it was added. A lookup
/// reads one slot and the key's bytes, which lie one after another: with thousands of groups, each read is a wait for
/// memory, and a table of nodes would add two more.
class CGroupHash {
public:
    /// The rank of that key, or -1 when it was never added.
    int64_t llFind(std::string_view svKey) const;
    /// Adds a key that llFind does not know, and gives its rank: the count of keys before it.
    uint32_t nAdd(std::string_view svKey);
    void Clear();

private:
    struct stSlot {
        uint64_t ullHash = 0;
        uint64_t oKey = 0;  ///< where its length and bytes begin in m_sKeys
        uint32_t nRank = 0;
        bool bUsed = false;
    };

    static uint64_t ullHashOf(std::string_view svKey);
    std::string_view svKeyAt(uint64_t oKey) const;
    /// The slot of the key, or the free one where it goes.
    size_t nSlotOf(std::string_view svKey, uint64_t ullHash) const;
    void Grow();

    std::vector<stSlot> m_astSlots;  ///< a power of two of them, at most half used
    std::string m_sKeys;             ///< each key as its length (4 bytes) and its bytes
    uint32_t m_nCount = 0;
};
