#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Record numbers, addressed by rank from 0. They lie in pages, so that a change in a million moves a few thousand.
class CRecordSequence {
public:
    int64_t llGetCount() const { return m_llCount; }
    int64_t operator[](int64_t llRank) const;
    /// The rank of a number within the ranks [llFrom, llTo); -1 when it is not there.
    int64_t llFind(int64_t llRecord, int64_t llFrom, int64_t llTo) const;

    void Insert(int64_t llRank, int64_t llRecord);
    void Remove(int64_t llRank);
    void Assign(const std::vector<int64_t>& allRecords);
    std::vector<int64_t> allGetAll() const;

private:
    size_t nPageOf(int64_t llRank) const;

    std::vector<std::vector<int64_t>> m_aallPages;  ///< none is empty
    std::vector<int64_t> m_allFirstRanks;
    int64_t m_llCount = 0;
};
