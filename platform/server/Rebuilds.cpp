/*
 * Publishes the progress of running index rebuilds in a map guarded by m_clLock: a gauge writes
 * its own percentage there as it moves and takes it out when it ends, and nGetProgress reads it. A
 * CRebuilds must outlive its gauges, whose destructors still use it.
 */
#include "platform/server/Rebuilds.h"

#include <algorithm>

CRebuilds::CPublishingGauge::CPublishingGauge(CRebuilds& clRebuilds, std::string sFile)
    : m_clRebuilds(clRebuilds), m_sFile(std::move(sFile)) {}

CRebuilds::CPublishingGauge::~CPublishingGauge() {
    __Withdraw();
}

void CRebuilds::CPublishingGauge::RefreshValue() {
    if (m_bEnded) return;
    const double dMaximum = std::max(nGetMax(), 1u);
    if (m_bShown && dGetCurrentValue() >= dMaximum) {
        // What follows the last step closes the files, and the rebuild has ended for the others.
        __Withdraw();
        // Later moves are ignored, so a finished rebuild does not appear again.
        m_bEnded = true;
        return;
    }
    // 30 of 120 gives 25; a value of 0 gives 1, because 0 tells callers that no rebuild runs.
    const int nProgress = static_cast<int>(std::clamp(dGetCurrentValue() / dMaximum * 100, 1.0, 100.0));
    const std::lock_guard clLock(m_clRebuilds.m_clLock);
    m_clRebuilds.m_mapRunning[m_sFile][this] = nProgress;
    m_bShown = true;
}

void CRebuilds::CPublishingGauge::__Withdraw() {
    if (!m_bShown) return;
    const std::lock_guard clLock(m_clRebuilds.m_clLock);
    const auto itFile = m_clRebuilds.m_mapRunning.find(m_sFile);
    if (itFile != m_clRebuilds.m_mapRunning.end() && itFile->second.erase(this) != 0 && itFile->second.empty())
        m_clRebuilds.m_mapRunning.erase(itFile);
    m_bShown = false;
}

int CRebuilds::nGetProgress(const std::string& sFile) const {
    const std::lock_guard clLock(m_clLock);
    const auto itFile = m_mapRunning.find(sFile);
    if (itFile == m_mapRunning.end()) return 0;
    int nProgress = 0;
    // Of several rebuilds on one file the furthest counts: 25 and 60 give 60.
    for (const auto& [pclGauge, nOne] : itFile->second) nProgress = std::max(nProgress, nOne);
    return nProgress;
}
