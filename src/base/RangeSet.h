#pragma once

#include <cstdint>
#include <map>

/// The half-open range [llStart, llEnd).
struct stRange {
    uint64_t llStart;
    uint64_t llEnd;
};

/// A set of numbers, kept as ranges that neither overlap nor touch.
class CRangeSet {
public:
    using Ranges = std::map<uint64_t, uint64_t>;  ///< From start to end.

    CRangeSet() = default;
    explicit CRangeSet(stRange stFirst) { Add(stFirst); }

    void Add(stRange stAdded);
    void Remove(stRange stRemoved);
    void Add(const CRangeSet& clOther);
    void Remove(const CRangeSet& clOther);
    void Clear() { m_mapRanges.clear(); }

    Ranges::const_iterator begin() const { return m_mapRanges.begin(); }
    Ranges::const_iterator end() const { return m_mapRanges.end(); }
    bool bIsEmpty() const { return m_mapRanges.empty(); }

private:
    Ranges m_mapRanges;
};
