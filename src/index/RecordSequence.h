#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

/// Record numbers, addressed by rank from 0, each with a tag of 64 bits that the owner gives it. They lie in pages, so
/// that a change in a million moves a few thousand.
class CRecordSequence {
public:
    struct stEntry {
        int64_t llRecord;
        uint64_t ullTag;
    };

    int64_t llGetCount() const { return m_llCount; }
    int64_t operator[](int64_t llRank) const { return stAt(llRank).llRecord; }
    const stEntry& stAt(int64_t llRank) const;
    /// The rank of a number within the ranks [llFrom, llTo); -1 when it is not there.
    int64_t llFind(int64_t llRecord, int64_t llFrom, int64_t llTo) const;
    /// The first rank whose entry `fnBefore` does not place before the one sought, the entries being in that order.
    /// `fnBefore(const stEntry&)` may throw; the sequence is then unchanged.
    template <class F>
    int64_t llPartition(F&& fnBefore) const;

    void Insert(int64_t llRank, int64_t llRecord, uint64_t ullTag);
    void Remove(int64_t llRank);
    void Assign(const std::vector<stEntry>& astEntries);
    std::vector<stEntry> astGetAll() const;

private:
    size_t nPageOf(int64_t llRank) const;

    std::vector<std::vector<stEntry>> m_aastPages;  ///< none is empty
    std::vector<int64_t> m_allFirstRanks;
    int64_t m_llCount = 0;
};

template <class F>
int64_t CRecordSequence::llPartition(F&& fnBefore) const {
    // The page first, by its first entry, then the entry in it: no rank is looked up again at each step.
    const auto itPage = std::partition_point(m_aastPages.begin(), m_aastPages.end(),
                                             [&](const std::vector<stEntry>& astPage) { return fnBefore(astPage[0]); });
    if (itPage == m_aastPages.begin()) return 0;
    const std::vector<stEntry>& astPage = *(itPage - 1);
    const auto itEntry = std::partition_point(astPage.begin() + 1, astPage.end(), fnBefore);
    return m_allFirstRanks[static_cast<size_t>(itPage - 1 - m_aastPages.begin())] + (itEntry - astPage.begin());
}
