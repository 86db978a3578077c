/*
 * Keeps table descriptions under their logical names, with two separate counts. An entry holds a
 * single reference on its description however many uses it has, while nUses counts the keepers:
 * xKeepDescription raises it and bReleaseTableDesc lowers it. Every removal goes through
 * __itRemove, which gives that reference back. Ranks remember the order of creation, which the
 * map, sorted by key, does not.
 */
#include "storage/HashTableDesc.h"

#include <algorithm>

#include "analysis/TableDesc.h"
#include "storage/CopyContext.h"
#include "storage/HashNames.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

using eORIGIN = CHashTableDesc::eTABLEDESCORIGINE;

// Applied when storing and when asking alike, so a search for AnalysisNotKept finds the entries
// stored as Analysis.
eORIGIN eStoredOrigin(eORIGIN eOrigin) {
    return eOrigin == eORIGIN::AnalysisNotKept ? eORIGIN::Analysis : eOrigin;
}

bool bHasOrigin(const CHashTableDesc::stEntry& stEntry, eORIGIN eOrigin) {
    return eOrigin == eORIGIN::Any || stEntry.eOrigin == eStoredOrigin(eOrigin);
}

}  // namespace

CHashTableDesc::~CHashTableDesc() {
    while (!m_mapEntries.empty()) __itRemove(m_mapEntries.begin());
}

CHashTableDesc::Entries::iterator CHashTableDesc::__itRemove(Entries::iterator itEntry) {
    // The pointer is saved before the erasure destroys the entry, and released after it, when the
    // table no longer shows a description that may be dying.
    CTableDesc* pclDesc = itEntry->second.pclDesc;
    itEntry = m_mapEntries.erase(itEntry);
    pclDesc->dwRelease();
    return itEntry;
}

void CHashTableDesc::xKeepDescription(CTableDesc* pclDesc, const char* pszName, eTABLEDESCORIGINE eOrigin) {
    // An existing entry keeps its own description, origin and name, and `pclDesc` gains no
    // reference. A new one starts at 0 uses, so the increment below serves both cases. The rank
    // advances even when nothing is inserted; the gaps do not disturb the order.
    const auto [itEntry, bNew] = m_mapEntries.try_emplace(
        sLogicalKey(pszName), stRankedEntry{{eStoredOrigin(eOrigin), 0, pszName, pclDesc}, m_ullNextRank++});
    ++itEntry->second.nUses;
    if (bNew) pclDesc->AddRef();
}

bool CHashTableDesc::bGetElement(const char* pszName, eTABLEDESCORIGINE eOrigin, const stEntry** ppstEntry) const {
    const auto itEntry = m_mapEntries.find(sLogicalKey(pszName));
    if (itEntry == m_mapEntries.end() || !bHasOrigin(itEntry->second, eOrigin)) return false;
    if (ppstEntry) *ppstEntry = &itEntry->second;
    return true;
}

CTableDesc* CHashTableDesc::pclGetTableDesc(const char* pszName, eTABLEDESCORIGINE* peOrigin) const {
    const stEntry* pstEntry;
    if (!bGetElement(pszName, eORIGIN::Any, &pstEntry)) return nullptr;
    if (peOrigin) *peOrigin = pstEntry->eOrigin;
    return pstEntry->pclDesc;
}

bool CHashTableDesc::bReleaseTableDesc(const CTableDesc* pclDesc, const char* pszName, bool bKeepDeclared) {
    const auto itEntry = m_mapEntries.find(sLogicalKey(m_pclManager->pszGetOriginalName(pszName)));
    if (itEntry == m_mapEntries.end()) return false;
    stEntry& stFound = itEntry->second;
    if (stFound.eOrigin == eORIGIN::Declared) {
        if (stFound.pclDesc != pclDesc && !stFound.pclDesc->bGetDynamic()) return false;
        // A declared entry with 2 uses drops to 1 and the answer is true; the next such call
        // answers false and leaves it at 1. Entries from the analysis skip these checks.
        if (bKeepDeclared && stFound.nUses == 1) return false;
    }
    if (--stFound.nUses == 0) __itRemove(itEntry);
    return true;
}

void CHashTableDesc::xCancelDescription(const char* pszName) {
    // A refusal has two causes. If a declared entry is still there, it was in use; otherwise there
    // was nothing to cancel, which is no error.
    if (!bCancelDescription(pszName) && bGetElement(pszName, eORIGIN::Declared))
        xThrowError(family::Registries, 1, err::DescriptionInUse, pszName);
}

bool CHashTableDesc::bCancelDescription(const char* pszName) {
    const auto itEntry = m_mapEntries.find(sLogicalKey(pszName));
    if (itEntry == m_mapEntries.end() || itEntry->second.eOrigin != eORIGIN::Declared || itEntry->second.nUses > 1)
        return false;
    __itRemove(itEntry);
    return true;
}

void CHashTableDesc::FreeAllExternalTableDesc() {
    // Removes declared entries whatever their uses. Erasing invalidates the iterator, so the walk
    // goes on from the one that __itRemove returns.
    for (auto itEntry = m_mapEntries.begin(); itEntry != m_mapEntries.end();)
        itEntry = itEntry->second.eOrigin == eORIGIN::Declared ? __itRemove(itEntry) : std::next(itEntry);
}

uint32_t CHashTableDesc::nGetCount(eTABLEDESCORIGINE eOrigin) const {
    return static_cast<uint32_t>(
        std::ranges::count_if(m_mapEntries, [&](const auto& entry) { return bHasOrigin(entry.second, eOrigin); }));
}

std::vector<CHashTableDesc::stEntry> CHashTableDesc::astGetEntries(eTABLEDESCORIGINE eOrigin) const {
    std::vector<stRankedEntry> astRanked;
    for (const auto& [sKey, stRanked] : m_mapEntries)
        if (bHasOrigin(stRanked, eOrigin)) astRanked.push_back(stRanked);
    std::ranges::sort(astRanked, {}, &stRankedEntry::ullRank);
    // Building the result from the ranked entries slices the rank off.
    return {astRanked.begin(), astRanked.end()};
}

// A name that this table already has keeps its entry, and takes no reference from the source's.
void CHashTableDesc::vxCopyContext(CContext*, const CHashTableDesc* pclSource, CHashTableBounce* pclMap,
                                   ICopyContextInfo*, uint32_t) {
    xRegisterCopy(pclMap, pclSource, this);
    // The uses come along, because the accesses that hold them are copied too.
    for (const auto& [sKey, stRanked] : pclSource->m_mapEntries)
        if (m_mapEntries.try_emplace(sKey, stRanked).second) stRanked.pclDesc->AddRef();
    // Entries made later must rank after the copied ones: with 0 here and 7 in the source, the
    // next rank is 7.
    m_ullNextRank = std::max(m_ullNextRank, pclSource->m_ullNextRank);
}
