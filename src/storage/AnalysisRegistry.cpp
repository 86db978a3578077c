/*
 * Shares one open analysis among openings whose arguments give the same digest. The map holds one
 * reference on each analysis and every xpclOpen hands out another, which Close takes back. The
 * manager's two methods only forward to the registry.
 */
#include "storage/AnalysisRegistry.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "analysis/Analysis.h"
#include "base/DiskFile.h"
#include "base/Ref.h"
#include "base/SHA160.h"
#include "base/SimpleBuffer.h"
#include "storage/VXManager.h"

namespace {

std::string sOpeningDigest(const char* pszPath, const char* pszPassword, const CSimpleBuffer* pclContent,
                           const char* pszExtra) {
    CSHA160 clDigest;
    const auto add = [&](const void* pData, size_t nSize) {
        clDigest.AddData(static_cast<const uint8_t*>(pData), static_cast<uint32_t>(nSize));
    };
    // Each text is added with its final zero, so that "ab", "c" and "a", "bc" give different keys.
    // A null text counts as an empty one.
    for (const char* pszText : {pszPath, pszPassword, pszExtra})
        add(pszText ? pszText : "", pszText ? std::strlen(pszText) + 1 : 1);
    if (pclContent && pclContent->dwLng() > 0) {
        add(pclContent->pGetConstBuffer(), pclContent->dwLng());
    } else if (struct stat stFile; pszPath && CDiskFile::bGetFileStatus(pszPath, &stFile)) {
        // Without content in memory, the file's identity, size and time of change stand for its
        // bytes, so a file written anew gets another key.
        const int64_t allVersion[] = {static_cast<int64_t>(stFile.st_dev), static_cast<int64_t>(stFile.st_ino),
                                      stFile.st_size, stFile.st_mtim.tv_sec, stFile.st_mtim.tv_nsec};
        add(allVersion, sizeof allVersion);
    }
    std::string sDigest(CSHA160::DigestSize, '\0');
    clDigest.FinalDigest(reinterpret_cast<uint8_t*>(sDigest.data()));
    return sDigest;
}

}  // namespace

CAnalysis* CAnalysisRegistry::xpclOpen(const char* pszPath, const char* pszPassword, CSimpleBuffer* pclContent,
                                       const char* pszExtra) {
    const std::string sKey = sOpeningDigest(pszPath, pszPassword, pclContent, pszExtra);
    const CCriticalScope clSection(m_clLock);
    auto itAnalysis = m_mapAnalyses.find(sKey);
    if (itAnalysis == m_mapAnalyses.end()) {
        const CRef<CAnalysis> pclNew = MakeRef<CAnalysis>();
        // The entry is made only after the opening has succeeded: an exception here leaves the map
        // as it was.
        pclNew->xOpen(pszPath, pszPassword, pclContent, pszExtra);
        itAnalysis = m_mapAnalyses.emplace(sKey, pclNew.get()).first;
        pclNew->dwAddRef();
    }
    itAnalysis->second->dwAddRef();
    return itAnalysis->second;
}

void CAnalysisRegistry::Close(CAnalysis* pclAnalysis) {
    if (!pclAnalysis) return;
    const CCriticalScope clSection(m_clLock);
    const auto itAnalysis =
        std::ranges::find(m_mapAnalyses, pclAnalysis, [](const auto& entry) { return entry.second; });
    // One reference left is the map's own. After two openings the count is 3: the first Close
    // leaves 2 and returns, the second leaves 1 and drops the entry. An analysis that ReleaseAll
    // has taken out just loses the caller's reference.
    if (pclAnalysis->dwRelease() != 1 || itAnalysis == m_mapAnalyses.end()) return;
    m_mapAnalyses.erase(itAnalysis);
    pclAnalysis->dwRelease();
}

void CAnalysisRegistry::ReleaseAll() {
    const CCriticalScope clSection(m_clLock);
    // Only the map's references go: an analysis that a caller still holds lives on until its
    // Close.
    for (const auto& [sKey, pclAnalysis] : std::exchange(m_mapAnalyses, {})) pclAnalysis->dwRelease();
}

CAnalysis* CVXManager::xpclOpenAnalysis(const char* pszPath, const char* pszPassword, CSimpleBuffer* pclContent,
                                        const char* pszExtra) {
    return m_pclAnalyses->xpclOpen(pszPath, pszPassword, pclContent, pszExtra);
}

void CVXManager::CloseAnalysis(CAnalysis* pclAnalysis) {
    m_pclAnalyses->Close(pclAnalysis);
}
