#include "index/RecordSequence.h"

#include <algorithm>

namespace {

constexpr size_t PageSize = 2048;

}  // namespace

size_t CRecordSequence::nPageOf(int64_t llRank) const {
    const auto itAfter = std::upper_bound(m_allFirstRanks.begin(), m_allFirstRanks.end(), llRank);
    return static_cast<size_t>(itAfter - m_allFirstRanks.begin()) - 1;
}

int64_t CRecordSequence::operator[](int64_t llRank) const {
    const size_t nPage = nPageOf(llRank);
    return m_aallPages[nPage][static_cast<size_t>(llRank - m_allFirstRanks[nPage])];
}

int64_t CRecordSequence::llFind(int64_t llRecord, int64_t llFrom, int64_t llTo) const {
    while (llFrom < llTo) {
        const size_t nPage = nPageOf(llFrom);
        const std::vector<int64_t>& allPage = m_aallPages[nPage];
        const int64_t llFirst = m_allFirstRanks[nPage];
        const auto itEnd = allPage.begin() + std::min<int64_t>(llTo - llFirst, std::ssize(allPage));
        const auto itFound = std::find(allPage.begin() + (llFrom - llFirst), itEnd, llRecord);
        llFrom = llFirst + (itFound - allPage.begin());
        if (itFound != itEnd) return llFrom;
    }
    return -1;
}

void CRecordSequence::Insert(int64_t llRank, int64_t llRecord) {
    if (m_aallPages.empty()) return Assign({llRecord});

    size_t nPage = nPageOf(llRank);
    if (m_aallPages[nPage].size() == PageSize) {
        // Whatever can fail comes before the first change.
        std::vector<int64_t> allUpper(m_aallPages[nPage].begin() + PageSize / 2, m_aallPages[nPage].end());
        m_allFirstRanks.reserve(m_allFirstRanks.size() + 1);
        const auto nAfter = static_cast<ptrdiff_t>(nPage + 1);
        m_aallPages.insert(m_aallPages.begin() + nAfter, std::move(allUpper));
        m_allFirstRanks.insert(m_allFirstRanks.begin() + nAfter, m_allFirstRanks[nPage] + int64_t{PageSize / 2});
        m_aallPages[nPage].resize(PageSize / 2);
        nPage = nPageOf(llRank);
    }
    m_aallPages[nPage].insert(m_aallPages[nPage].begin() + (llRank - m_allFirstRanks[nPage]), llRecord);
    for (size_t nLater = nPage + 1; nLater < m_allFirstRanks.size(); ++nLater) ++m_allFirstRanks[nLater];
    ++m_llCount;
}

void CRecordSequence::Remove(int64_t llRank) {
    const size_t nPage = nPageOf(llRank);
    m_aallPages[nPage].erase(m_aallPages[nPage].begin() + (llRank - m_allFirstRanks[nPage]));
    for (size_t nLater = nPage + 1; nLater < m_allFirstRanks.size(); ++nLater) --m_allFirstRanks[nLater];
    --m_llCount;
    if (m_aallPages[nPage].empty()) {
        m_aallPages.erase(m_aallPages.begin() + static_cast<ptrdiff_t>(nPage));
        m_allFirstRanks.erase(m_allFirstRanks.begin() + static_cast<ptrdiff_t>(nPage));
    }
}

void CRecordSequence::Assign(const std::vector<int64_t>& allRecords) {
    CRecordSequence clNew;
    clNew.m_llCount = std::ssize(allRecords);
    for (int64_t llFirst = 0; llFirst < clNew.m_llCount; llFirst += PageSize) {
        const int64_t llEnd = std::min<int64_t>(llFirst + int64_t{PageSize}, clNew.m_llCount);
        clNew.m_aallPages.emplace_back(allRecords.begin() + llFirst, allRecords.begin() + llEnd);
        clNew.m_allFirstRanks.push_back(llFirst);
    }
    *this = std::move(clNew);
}

std::vector<int64_t> CRecordSequence::allGetAll() const {
    std::vector<int64_t> allRecords;
    allRecords.reserve(static_cast<size_t>(m_llCount));
    for (const std::vector<int64_t>& allPage : m_aallPages)
        allRecords.insert(allRecords.end(), allPage.begin(), allPage.end());
    return allRecords;
}
