/*
 * Keeps a long list editable at any rank by holding it in pages of at most 2048 entries, beside a
 * parallel list of the rank at which each page starts. A lookup finds the page by binary search
 * and then indexes into it. Insert and Remove move entries within a page or two and adjust the
 * first ranks of the pages that follow, so the two lists must change together.
 */
#include "index/RecordSequence.h"

namespace {

constexpr size_t PageSize = 2048;

}  // namespace

// Takes the last page that starts at or before the rank: with first ranks 0, 1024 and 3072, rank
// 1024 is in page 1. A rank equal to the count falls in the last page, which lets Insert append.
// There must be at least one page.
size_t CRecordSequence::nPageOf(int64_t llRank) const {
    const auto itAfter = std::upper_bound(m_allFirstRanks.begin(), m_allFirstRanks.end(), llRank);
    return static_cast<size_t>(itAfter - m_allFirstRanks.begin()) - 1;
}

const CRecordSequence::stEntry& CRecordSequence::stAt(int64_t llRank) const {
    const size_t nPage = nPageOf(llRank);
    return m_aastPages[nPage][static_cast<size_t>(llRank - m_allFirstRanks[nPage])];
}

int64_t CRecordSequence::llFind(int64_t llRecord, int64_t llFrom, int64_t llTo) const {
    // llTo must not exceed the count: at the end of the last page llFrom would stop rising and the
    // loop would not end.
    while (llFrom < llTo) {
        const size_t nPage = nPageOf(llFrom);
        const std::vector<stEntry>& astPage = m_aastPages[nPage];
        const int64_t llFirst = m_allFirstRanks[nPage];
        const auto itEnd = astPage.begin() + std::min<int64_t>(llTo - llFirst, std::ssize(astPage));
        const auto itFound = std::find_if(astPage.begin() + (llFrom - llFirst), itEnd,
                                          [llRecord](const stEntry& stEntry) { return stEntry.llRecord == llRecord; });
        llFrom = llFirst + (itFound - astPage.begin());
        if (itFound != itEnd) return llFrom;
    }
    return -1;
}

void CRecordSequence::Insert(int64_t llRank, int64_t llRecord, uint64_t ullTag) {
    if (m_aastPages.empty()) return Assign({{llRecord, ullTag}});

    size_t nPage = nPageOf(llRank);
    if (m_aastPages[nPage].size() == PageSize) {
        // Whatever can fail comes before the first change.
        std::vector<stEntry> astUpper(m_aastPages[nPage].begin() + PageSize / 2, m_aastPages[nPage].end());
        m_allFirstRanks.reserve(m_allFirstRanks.size() + 1);
        const auto nAfter = static_cast<ptrdiff_t>(nPage + 1);
        m_aastPages.insert(m_aastPages.begin() + nAfter, std::move(astUpper));
        m_allFirstRanks.insert(m_allFirstRanks.begin() + nAfter, m_allFirstRanks[nPage] + int64_t{PageSize / 2});
        m_aastPages[nPage].resize(PageSize / 2);
        // The rank may now belong to the new page: once a full first page is split, rank 1500 goes
        // to the page that starts at 1024, at index 476.
        nPage = nPageOf(llRank);
    }
    m_aastPages[nPage].insert(m_aastPages[nPage].begin() + (llRank - m_allFirstRanks[nPage]), {llRecord, ullTag});
    for (size_t nLater = nPage + 1; nLater < m_allFirstRanks.size(); ++nLater) ++m_allFirstRanks[nLater];
    ++m_llCount;
}

void CRecordSequence::Remove(int64_t llRank) {
    const size_t nPage = nPageOf(llRank);
    m_aastPages[nPage].erase(m_aastPages[nPage].begin() + (llRank - m_allFirstRanks[nPage]));
    for (size_t nLater = nPage + 1; nLater < m_allFirstRanks.size(); ++nLater) --m_allFirstRanks[nLater];
    --m_llCount;
    // llPartition reads the first entry of the pages it visits, so an emptied page has to go. A
    // page after it has already taken over its first rank.
    if (m_aastPages[nPage].empty()) {
        m_aastPages.erase(m_aastPages.begin() + static_cast<ptrdiff_t>(nPage));
        m_allFirstRanks.erase(m_allFirstRanks.begin() + static_cast<ptrdiff_t>(nPage));
    }
}

void CRecordSequence::Assign(const std::vector<stEntry>& astEntries) {
    // Built aside, so that a failed allocation leaves the former entries. 5000 entries give pages
    // of 2048, 2048 and 904; an empty list gives none.
    CRecordSequence clNew;
    clNew.m_llCount = std::ssize(astEntries);
    for (int64_t llFirst = 0; llFirst < clNew.m_llCount; llFirst += PageSize) {
        const int64_t llEnd = std::min<int64_t>(llFirst + int64_t{PageSize}, clNew.m_llCount);
        clNew.m_aastPages.emplace_back(astEntries.begin() + llFirst, astEntries.begin() + llEnd);
        clNew.m_allFirstRanks.push_back(llFirst);
    }
    *this = std::move(clNew);
}

std::vector<CRecordSequence::stEntry> CRecordSequence::astGetAll() const {
    std::vector<stEntry> astEntries;
    astEntries.reserve(static_cast<size_t>(m_llCount));
    for (const std::vector<stEntry>& astPage : m_aastPages)
        astEntries.insert(astEntries.end(), astPage.begin(), astPage.end());
    return astEntries;
}
