#include "access/QueryRecCount.h"

#include <memory>

#include "storage/CopyContext.h"

void CQueryRecCount::xAddEntry(int64_t llRecord, int32_t nBound, ePARSEDIRECTION eDirection) {
    using enum ePARSEDIRECTION;
    const bool bGoesOn =
        (m_eFirstDirection == First && eDirection == Next) || (m_eFirstDirection == Last && eDirection == Previous);
    if (bGoesOn || m_astEntries.empty()) {
        m_astEntries.push_back({llRecord, nBound});
        m_clRanks[llRecord] = m_llFrontRank + std::ssize(m_astEntries) - 1;
        return;
    }
    m_astEntries.push_front({llRecord, nBound});
    --m_llFrontRank;
    if (m_nRestoreIndex != 0) ++m_nRestoreIndex;
    m_clRanks[llRecord] = m_llFrontRank;
}

bool CQueryRecCount::bSearchEntry(int64_t llRecord, const __stQUERYRECCOUNT** ppstEntry) const {
    const auto itRank = m_clRanks.find(llRecord);
    if (itRank == m_clRanks.end()) return false;
    if (ppstEntry) *ppstEntry = &m_astEntries[itRank->second - m_llFrontRank];
    return true;
}

uint32_t CQueryRecCount::nGetIndice(int64_t llRecord) const {
    const auto itRank = m_clRanks.find(llRecord);
    return itRank == m_clRanks.end() ? 0 : static_cast<uint32_t>(itRank->second - m_llFrontRank);
}

void CQueryRecCount::vxCopyContext(CContext*, CQueryRecCount* pclSource, CHashTableBounce* pclMap, ICopyContextInfo*,
                                   uint32_t) {
    xRegisterCopy(pclMap, pclSource, this);
    *this = *pclSource;
}

CQueryRecCount* CQueryRecCount::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    auto pclCopy = std::make_unique<CQueryRecCount>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
