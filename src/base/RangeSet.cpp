/*
 * Keeps the set as a map from range start to range end, merging on Add and cutting on Remove so
 * that ranges never overlap or touch. The overloads that take a whole set pass its ranges one by
 * one to the single-range ones.
 */
#include "base/RangeSet.h"

#include <algorithm>
#include <iterator>

void CRangeSet::Add(stRange stAdded) {
    if (stAdded.llStart >= stAdded.llEnd) return;
    auto it = m_mapRanges.upper_bound(stAdded.llStart);
    // The comparison includes equality so that touching ranges merge: [0, 5) plus [5, 8) becomes
    // [0, 8).
    if (it != m_mapRanges.begin() && std::prev(it)->second >= stAdded.llStart)
        --it;
    else
        it = m_mapRanges.emplace_hint(it, stAdded.llStart, stAdded.llEnd);

    it->second = std::max(it->second, stAdded.llEnd);
    for (auto itNext = std::next(it); itNext != m_mapRanges.end() && itNext->first <= it->second;) {
        it->second = std::max(it->second, itNext->second);
        itNext = m_mapRanges.erase(itNext);
    }
}

void CRangeSet::Remove(stRange stRemoved) {
    if (stRemoved.llStart >= stRemoved.llEnd) return;
    auto it = m_mapRanges.upper_bound(stRemoved.llStart);
    // Strict, unlike in Add: a range that ends where the removal starts loses nothing.
    if (it != m_mapRanges.begin() && std::prev(it)->second > stRemoved.llStart) --it;

    while (it != m_mapRanges.end() && it->first < stRemoved.llEnd) {
        // The tail is stored before this range is cut or erased, while its end can still be read:
        // [0, 10) without [3, 5) leaves [0, 3) and [5, 10).
        if (it->second > stRemoved.llEnd) m_mapRanges.emplace_hint(std::next(it), stRemoved.llEnd, it->second);
        if (it->first < stRemoved.llStart)
            (it++)->second = stRemoved.llStart;
        else
            it = m_mapRanges.erase(it);
    }
}

void CRangeSet::Add(const CRangeSet& clOther) {
    for (const auto& [llStart, llEnd] : clOther) Add({llStart, llEnd});
}

void CRangeSet::Remove(const CRangeSet& clOther) {
    if (bIsEmpty() || clOther.bIsEmpty()) return;
    // The other set may be far larger: visit only those of its ranges that can meet this one.
    const uint64_t llLimit = m_mapRanges.rbegin()->second;
    auto it = clOther.m_mapRanges.upper_bound(m_mapRanges.begin()->first);
    // The range before may start earlier and still reach into this set.
    if (it != clOther.begin()) --it;
    for (; it != clOther.end() && it->first < llLimit; ++it) Remove({it->first, it->second});
}
