/*
 * Runs a full-text query and then answers from the stored result, by membership or by a cursor
 * that walks it in rank order. Evaluation builds a new result set, puts it in place of the old one
 * and resets the cursor. The set is const and shared, so evaluating a search again leaves the
 * results of its copies as they were.
 */
#include "index/OpFullTextVX.h"

#include <algorithm>
#include <atomic>

#include "index/FTIndex.h"
#include "storage/CopyContext.h"
#include "storage/Options.h"
#include "storage/VXError.h"

namespace {

std::atomic<uint64_t> gullLastSearch = 0;

const char* pszOrEmpty(const char* pszText) {
    return pszText ? pszText : "";
}

}  // namespace

COpFullTextVX::COpFullTextVX(const char* pszIndex, const char* pszQuery, int32_t nOption)
    : m_sIndex(pszOrEmpty(pszIndex)),
      m_sQuery(pszOrEmpty(pszQuery)),
      m_nOption(nOption),
      m_sName(m_sIndex + "#" + std::to_string(++gullLastSearch)) {}

bool COpFullTextVX::bContains(int64_t llRecord) const {
    return std::ranges::binary_search(m_pstResults->allByNumber, llRecord);
}

bool COpFullTextVX::bSame(const char* pszIndex, const char* pszQuery, int32_t nOption) const {
    return m_sIndex == pszOrEmpty(pszIndex) && m_sQuery == pszOrEmpty(pszQuery) && m_nOption == nOption;
}

void COpFullTextVX::xEvalue(const CFileUser& clUser, CFTIndex& clIndex) {
    auto pstResults = std::make_shared<stResults>();
    pstResults->mapWords = clIndex.xGetQueryWords(m_sQuery.c_str());
    pstResults->allByNumber = pstResults->allRanked = clIndex.xallSearch(clUser, pstResults->mapWords);
    std::ranges::sort(pstResults->allByNumber);
    // Reached only once the search and the sort have succeeded; an exception before it leaves the
    // former results and cursor in place.
    m_pstResults = std::move(pstResults);
    m_llCursor = -1;
}

bool COpFullTextVX::bSkipRecord(int64_t llCount, ePARSEDIRECTION eDirection) {
    const int64_t llEnd = llGetNumResults();
    // The longest move, from -1 to llEnd, takes llEnd + 1 steps, so the clamp loses nothing and
    // keeps the sums from overflowing. With 5 results, Last with 2 gives rank 3; Next with 9
    // counts as 6 and ends at 5, which returns false.
    llCount = std::clamp<int64_t>(llCount, 0, llEnd + 1);
    switch (eDirection) {
    case ePARSEDIRECTION::First: m_llCursor = llCount - 1; break;
    case ePARSEDIRECTION::Last: m_llCursor = llEnd - llCount; break;
    case ePARSEDIRECTION::Next: m_llCursor += llCount; break;
    case ePARSEDIRECTION::Previous: m_llCursor -= llCount; break;
    default: break;
    }
    m_llCursor = std::clamp<int64_t>(m_llCursor, -1, llEnd);
    return m_llCursor >= 0 && m_llCursor != llEnd;
}

int64_t COpFullTextVX::llGetCurentRecord() const {
    if (m_llCursor < 0 || m_llCursor >= llGetNumResults()) throw CXException_EOF();
    return m_pstResults->allRanked[m_llCursor];
}

COpFullTextVX* COpFullTextVX::vxpclCopyContext(CContext*, CHashTableBounce* pclMap, ICopyContextInfo*, uint32_t) {
    if (COpFullTextVX* pclCopy = pclFindCopy(pclMap, this)) return pclCopy;
    auto pclCopy = std::make_unique<COpFullTextVX>(*this);
    // The unique_ptr still owns the copy here and frees it if the registration throws.
    xRegisterCopy(pclMap, this, pclCopy.get());
    return pclCopy.release();
}
