/*
 * Keeps the entries in a deque and finds them through a hash table that maps a record number to a
 * rank. The rank of the front entry is the base: a rank less that base is the index in the deque.
 * Adding at either end therefore leaves the stored ranks as they are, and a copy rebuilds the
 * table with ranks that start from 0.
 */
#include "access/QueryRecCount.h"

#include <memory>

#include "base/Scope.h"
#include "storage/CopyContext.h"

void CQueryRecCount::xAddEntry(int64_t llRecord, int32_t nBound, ePARSEDIRECTION eDirection) {
    using enum ePARSEDIRECTION;
    // An entry against the first direction goes to the front. With entries A and B at ranks 0 and
    // 1, C gets rank -1 and the base becomes -1, so A is then found at index 0 - (-1) = 1.
    const bool bGoesOn =
        (m_eFirstDirection == First && eDirection == Next) || (m_eFirstDirection == Last && eDirection == Previous);
    if (bGoesOn || m_astEntries.empty()) {
        m_astEntries.push_back({llRecord, nBound});
        // If indexing throws, the entry is taken out again, so that deque and table keep matching.
        const ScopeFail clUnlist([this] { m_astEntries.pop_back(); });
        m_clRanks.xAddElement(llRecord, m_llFrontRank + std::ssize(m_astEntries) - 1);
        return;
    }
    m_astEntries.push_front({llRecord, nBound});
    const ScopeFail clUnlist([this] { m_astEntries.pop_front(); });
    m_clRanks.xAddElement(llRecord, m_llFrontRank - 1);
    --m_llFrontRank;
    // The entries have moved by one, so a restored index follows its entry; 0 means none and
    // stays.
    if (m_nRestoreIndex != 0) ++m_nRestoreIndex;
}

bool CQueryRecCount::bSearchEntry(int64_t llRecord, const __stQUERYRECCOUNT** ppstEntry) const {
    const int64_t* pllRank = m_clRanks.pFindElement(llRecord);
    if (!pllRank) return false;
    if (ppstEntry) *ppstEntry = &m_astEntries[static_cast<size_t>(*pllRank - m_llFrontRank)];
    return true;
}

uint32_t CQueryRecCount::nGetIndice(int64_t llRecord) const {
    const int64_t* pllRank = m_clRanks.pFindElement(llRecord);
    return pllRank ? static_cast<uint32_t>(*pllRank - m_llFrontRank) : 0;
}

void CQueryRecCount::__xDeleteAll() {
    m_astEntries.clear();
    m_clRanks.xDeleteAll();
    m_llFrontRank = 0;
}

void CQueryRecCount::__xCopyFrom(const CQueryRecCount& clSource) {
    __xDeleteAll();
    m_nRestoreIndex = clSource.m_nRestoreIndex;
    m_eFirstDirection = clSource.m_eFirstDirection;
    m_astEntries = clSource.m_astEntries;
    // The base is 0 after __xDeleteAll, so rank and index are equal here.
    for (size_t i = 0; i < m_astEntries.size(); ++i)
        m_clRanks.xAddElement(m_astEntries[i].llRecord, static_cast<int64_t>(i));
}

CQueryRecCount* CQueryRecCount::xpclGetCopy() const {
    auto pclCopy = std::make_unique<CQueryRecCount>();
    pclCopy->__xCopyFrom(*this);
    return pclCopy.release();
}

void CQueryRecCount::vxCopyContext(CContext*, CQueryRecCount* pclSource, CHashTableBounce* pclMap, ICopyContextInfo*,
                                   uint32_t) {
    xRegisterCopy(pclMap, pclSource, this);
    __xCopyFrom(*pclSource);
}

CQueryRecCount* CQueryRecCount::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    auto pclCopy = std::make_unique<CQueryRecCount>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
