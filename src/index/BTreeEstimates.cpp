// Positions in thousandths and statistics, which rest on the totals that inner nodes keep of their children.
#include <algorithm>
#include <ctime>

#include "index/BTree.h"
#include "index/NodeStore.h"
#include "items/LastItemKeyBTree.h"
#include "storage/FileNdx.h"

namespace {

// Up to this many full leaves, counting is worth its cost.
constexpr int64_t LeavesCountedAtLowPrecision = 8;
constexpr int64_t LeavesCountedAtMediumPrecision = 64;
constexpr int32_t Whole = 1000;

/// Products of totals, which a damaged tree can make as large as it likes.
using Wide = __int128;

// A negative product becomes 0 and one above INT64_MAX becomes INT64_MAX, where a plain cast would
// wrap round.
int64_t llNarrow(Wide llValue) {
    return static_cast<int64_t>(std::clamp<Wide>(llValue, 0, INT64_MAX));
}

}  // namespace

// High always counts. The other precisions count while the root's total stays within a number of
// full leaves: with nodes of 4096 bytes and entries of 32, llPerLeaf is 128, so Low counts up to
// 1024 entries and Medium up to 8192.
bool CBTree::xbCountsExactly(_eVPRECISION ePrecision) {
    if (ePrecision == _eVPRECISION::High) return true;
    const stNodeLayout& stLayout = m_pclStore->stGetLayout();
    const int64_t llPerLeaf = stLayout.nNodeSize / (stLayout.wKeySize + stLayout.nRecordWidth);
    const bool bMedium = ePrecision == _eVPRECISION::Medium;
    return m_pclStore->xpclGetRoot()->llGetTotal() <=
           llPerLeaf * (bMedium ? LeavesCountedAtMediumPrecision : LeavesCountedAtLowPrecision);
}

/// About how many entries lie before the probe, on the scale of the root's total.
int64_t CBTree::xllEstimateRank(const stKeyProbe& stProbe, stCursor& stGap) {
    std::vector<stPathStep> astPath;
    stGap = xstDescend(stProbe, &astPath);
    // An empty path means that the root is itself a leaf, so the entry number is already the exact
    // rank.
    if (astPath.empty()) return stGap.nEntry;

    // Each node's totals are bounded, but those of a damaged path need not agree: the sum is made wide.
    Wide llRank = 0;
    // At each level, everything under the children to the left of the one taken lies before the
    // probe.
    for (const auto& [pclNode, nTaken] : astPath)
        for (uint32_t nChild = 0; nChild < nTaken; ++nChild) llRank += pclNode->llGetChildTotal(nChild);
    // Inside the leaf the rank is scaled, since the total that the parent keeps may differ from
    // the leaf's real count: with a total of 100 and the gap at entry 30 of 60, 50 is added.
    const Wide llLeafTotal = astPath.back().pclNode->llGetChildTotal(astPath.back().nEntry);
    return llNarrow(llRank + llLeafTotal * stGap.nEntry / stGap.pclNode->nGetCount());
}

int32_t CBTree::xnGetPosition(const CFileUser& clUser, CLastItemKeyBTree* pclPosition, _eVPRECISION ePrecision) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    if (!bStandsOnEntry(*pclPosition)) return -1;

    stCursor stGap;
    // The record number is part of the probe, so that among equal keys the rank is that of this
    // very entry.
    int64_t llRank = xllEstimateRank({pclPosition->pGetValue(), wGetKeySize(), pclPosition->llGetLeafRecNum()}, stGap);
    int64_t llTotal = m_pclStore->xpclGetRoot()->llGetTotal();
    if (xbCountsExactly(ePrecision)) {
        // The copy has to be made before xllRetreat moves stGap to the start; the entries walked
        // backwards and those walked forwards from the same gap then add up to the total.
        stCursor stAhead = stGap;
        llRank = xllRetreat(stGap, INT64_MAX);
        llTotal = llRank + xllAdvance(stAhead, INT64_MAX);
    }
    if (llTotal <= 0) return -1;
    // Adding llTotal - 1 rounds up: rank 0 of 3 gives (1000 + 2) / 3 = 334, and rank 2 gives 1000.
    // The minimum keeps an estimated rank beyond the total from passing 1000.
    return static_cast<int32_t>((Whole * std::min<Wide>(Wide{llRank} + 1, llTotal) + llTotal - 1) / llTotal);
}

void CBTree::xSetPosition(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition,
                          int32_t nThousandths, _eVPRECISION ePrecision) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    // The inverse of xnGetPosition, which gives the entry of rank r (from 0) among n the position ⌈1000 (r + 1) / n⌉:
    // going back to a position that it gave lands on the same entry, as in the memory index.
    const auto llRankAmong = [&](int64_t llTotal) {
        // Positions outside 1 to 1000 are clamped first. Among 4 entries, 500 gives 4 * 499 / 1000
        // = rank 1, and 1000 gives rank 3, the last, so the rank stays below the total.
        return llNarrow(Wide{llTotal} * (std::clamp(nThousandths, 1, Whole) - 1) / Whole);
    };

    stCursor stGap;
    if (xbCountsExactly(ePrecision)) {
        stGap = xstDescend(stKeyProbe::Start());
        stCursor stEnd = stGap;
        // The inner walk moves the copy stEnd to the end to learn the total; stGap still stands at
        // the start for the outer walk.
        xllAdvance(stGap, llRankAmong(xllAdvance(stEnd, INT64_MAX)));
    } else {
        CRef<CNode> pclNode = m_pclStore->xpclGetRoot();
        int64_t llTotal = pclNode->llGetTotal();
        int64_t llRank = llRankAmong(llTotal);
        while (!pclNode->bIsLeaf()) {
            uint32_t nChild = 0;
            // Skips whole children and keeps the remainder: rank 25 over totals 10, 20 and 30
            // leaves 15 in the second child, with llTotal at 20. The last child is taken even if
            // the rank exceeds its total, so nChild stays a valid index when the totals disagree.
            for (; llRank >= (llTotal = pclNode->llGetChildTotal(nChild)) && nChild + 1 < pclNode->nGetCount();
                 ++nChild)
                llRank -= llTotal;
            pclNode = m_pclStore->xpclGetChild(*pclNode, nChild);
        }
        const int64_t llCount = pclNode->nGetCount();
        // The remainder is scaled from the parent's total to the leaf's real count. A total of 0
        // is divided as 1, and the result may equal llCount, which is the gap behind the last
        // entry.
        const auto llEntry =
            static_cast<int64_t>(std::clamp<Wide>(Wide{llRank} * llCount / std::max<int64_t>(llTotal, 1), 0, llCount));
        stGap = {std::move(pclNode), static_cast<uint32_t>(llEntry)};
    }
    // If no entry can be settled on from the gap, the cursor goes back by one; if that fails too,
    // as in an empty tree, xbLand is told that there is no entry.
    xbLand(xbSettle(stGap) || xllRetreat(stGap, 1) == 1, stGap, pllRecord, pclPosition);
}

// Reads the whole tree once in key order. Each entry after the first of a run of equal keys counts
// as a duplicate: keys A, A, A, B give 4 entries and 2 duplicates.
void CBTree::xCalculateStatistic(const CFileUser& clUser, stBTreeStatistic* pstStatistic, int32_t* pnMode) {
    *pstStatistic = {.llTime = std::time(nullptr)};
    if (pnMode) *pnMode = std::max(*pnMode, 0);

    const CVXFile::CReadScope clRead(m_pclStore->clGetFile(), clUser);
    stCursor stEntry, stPrevious;
    for (bool bMore = xbSeek(clUser, &stEntry, stKeyProbe::Start()); bMore; bMore = xbStep(clUser, &stEntry)) {
        ++pstStatistic->llEntries;
        // stPrevious stays on the first entry of the run, and its null node marks that nothing has
        // been read yet.
        if (stPrevious.pclNode && nCompareKey(stPrevious.pbyGetKey(), stEntry.pbyGetKey()) == 0)
            ++pstStatistic->llDuplicates;
        else
            stPrevious = stEntry;
    }
}

// The anchor is written with root and statistic together, so the current root is passed again
// beside the new figures.
void CBTree::xWriteStatistic(const CFileUser& clUser, const stBTreeStatistic* pstStatistic, int32_t /*nMode*/) {
    m_pclStore->clGetFile().xInChange(clUser, [&] {
        const CNodeStore::CUse clUse(*m_pclStore, clUser);
        m_pclStore->xWriteAnchor(m_pclStore->oGetRoot(), *pstStatistic);
    });
}

// Both ends are gaps between entries, so the difference of their ranks is the number of entries
// between them. Ends in reverse order give 0.
int64_t CBTree::xllCountRange(const stKeyProbe& stFrom, const stKeyProbe& stTo) {
    stCursor stStart, stEnd;
    const int64_t llFrom = xllEstimateRank(stFrom, stStart);
    const int64_t llEstimate = xllEstimateRank(stTo, stEnd) - llFrom;
    if (llEstimate < 0) return 0;

    // A short range is counted: the totals are too coarse for it.
    int64_t llCount = int64_t{stEnd.nEntry} - stStart.nEntry;
    CRef<CNode> pclLeaf = stStart.pclNode;
    for (int64_t llLeaves = 0; pclLeaf && llLeaves < LeavesCountedAtLowPrecision; ++llLeaves) {
        // Here llCount is the exact distance: from entry 5 of a leaf of 10 to entry 3 of the next,
        // it is 3 - 5 + 10 = 8. If the end leaf is not met within the first 8 leaves, the estimate
        // is returned instead.
        if (pclLeaf->oGetOffset() == stEnd.pclNode->oGetOffset()) return std::max<int64_t>(llCount, 0);
        llCount += pclLeaf->nGetCount();
        pclLeaf = xpclGetSibling(*pclLeaf, true);
    }
    return llEstimate;
}

// The totals come from the stored statistic, but the range is measured in the tree as it is now.
// Null output pointers are skipped, a null bound leaves that side open, and entries equal to a
// bound are included.
bool CBTree::xbGetStatistic(const CFileUser& clUser, const CItem*, int64_t* pllRecords, int64_t* pllDuplicates,
                            int64_t* pllInRange, const void* pLower, uint32_t nLowerSize, const void* pUpper,
                            uint32_t nUpperSize) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    const stBTreeStatistic& stStored = m_pclStore->stGetStatistic();
    // A time of 0 means that no statistic has been stored, and the outputs are then left
    // untouched.
    if (stStored.llTime == 0) return false;

    if (pllRecords) *pllRecords = stStored.llEntries;
    if (pllDuplicates) *pllDuplicates = stStored.llDuplicates;
    if (pllInRange) {
        const uint32_t nKeySize = wGetKeySize();
        *pllInRange =
            xllCountRange(pLower ? stKeyProbe::BeforeKey(pLower, std::min(nLowerSize, nKeySize)) : stKeyProbe::Start(),
                          pUpper ? stKeyProbe::AfterKey(pUpper, std::min(nUpperSize, nKeySize)) : stKeyProbe::End());
    }
    return true;
}

int64_t CBTree::xlGetStatTime(const CFileUser& clUser) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    return m_pclStore->stGetStatistic().llTime;
}

// Gives -1 while no statistic is stored; otherwise the field's place within the anchor.
int64_t CBTree::xoGetStatisticOffset(const CFileUser& clUser) {
    return xlGetStatTime(clUser) == 0 ? -1 : m_pclStore->oGetAnchor() + CNodeStore::StatisticField;
}

uint32_t CBTree::xnGetBestStatisticSize(const CFileUser&) const {
    return CNodeStore::StatisticSize;
}
