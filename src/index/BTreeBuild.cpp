// The bulk build: each level has one open node, which is written once and handed to the level above when it is full.
#include <algorithm>
#include <ctime>

#include "index/BTree.h"
#include "index/NodeStore.h"
#include "storage/FileNdx.h"
#include "storage/VXError.h"

namespace {

// The limit rounds down: at 88 percent, a node with room for 45 entries counts as filled at 39.
bool bIsFilled(const CNode& clNode, uint32_t nPercent) {
    return clNode.nGetCount() >= clNode.nGetCapacity() * nPercent / 100;
}

}  // namespace

void CBTree::xReindexStart(stReindexInfo* pstInfo, CFileNdx* pclFile, CRZBuffer*, uint32_t nKeySize, bool bAutoId,
                           bool bDescending, uint32_t nFillRate) {
    Attach(pclFile, bDescending);
    // Clears a flag left by an earlier build, so xReindexSetStatisticOn takes effect only when
    // called after this method.
    m_bBuildStatistic = false;
    *pstInfo = {};
    // A rate of 0 gives 50 percent, 75 gives 50 + 76 / 2 = 88, and 100 or more gives 50 + 101 / 2
    // = 100.
    pstInfo->nFillPercent = bAutoId ? 100 : 50 + (std::min(nFillRate, 100u) + 1) / 2;
    pclFile->xInChange(nullptr, [&] {
        m_pclStore->xCreate(nKeySize, m_bWeighted);
        pstInfo->apclOpenNodes.push_back(m_pclStore->xpclAllocate(CNode::LeafLevel));
    });
}

void CBTree::xReindexInsert(stReindexInfo* pstInfo, const void* pKey, int64_t llRecord, int64_t llWeight) {
    // The open leaf is empty only before the first pair, because a leaf is closed just before the
    // next pair goes in. The last entry is therefore the previous pair, even across leaves.
    const CNode* pclLeaf = pstInfo->apclOpenNodes[0].get();
    if (const uint32_t nCount = pclLeaf->nGetCount()) {
        const int nOrder = nCompareKey(pclLeaf->pbyGetKey(nCount - 1), pKey);
        if (nOrder > 0 || (nOrder == 0 && pclLeaf->__oGetKeyOffset(nCount - 1) >= llRecord))
            throw clMakeInternalError(family::BTree, 2);
        // Counts each entry whose key equals the one before it, so three equal keys add 2.
        if (nOrder == 0) ++pstInfo->stStatistic.llDuplicates;
    }
    if (bIsFilled(*pclLeaf, pstInfo->nFillPercent))
        m_pclStore->clGetFile().xInChange(nullptr, [&] { xCloseBuildNode(*pstInfo, 0, false); });

    // Fetched again, because closing the leaf puts a new one in its place.
    CNode& clLeaf = *pstInfo->apclOpenNodes[0];
    clLeaf.InsertEntry(clLeaf.nGetCount(), pKey, llRecord, llWeight);
    ++pstInfo->stStatistic.llEntries;
}

// Recursion closes a filled node above before the child goes into its successor. A successor thus
// receives an entry as soon as it is opened.
void CBTree::xCloseBuildNode(stReindexInfo& stInfo, size_t nLevel, bool bLast) {
    std::vector<CRef<CNode>>& apclOpen = stInfo.apclOpenNodes;
    const CRef<CNode> pclNode = apclOpen[nLevel];
    // Both links are set before the write, as the closed node is written only once. This needs the
    // successor's offset already, hence the allocation first.
    if (!bLast) {
        apclOpen[nLevel] = m_pclStore->xpclAllocate(pclNode->nGetLevel());
        if (pclNode->bIsLeaf()) {
            pclNode->SetNext(apclOpen[nLevel]->oGetOffset());
            apclOpen[nLevel]->SetPrevious(pclNode->oGetOffset());
        }
    }
    m_pclStore->xWriteNew(*pclNode);

    const size_t nAbove = nLevel + 1;
    if (nAbove == apclOpen.size()) {
        // With no level above, the last node is the root and has no parent to enter.
        if (bLast) return;
        apclOpen.push_back(m_pclStore->xpclAllocate(static_cast<uint8_t>(nAbove)));
    } else if (bIsFilled(*apclOpen[nAbove], stInfo.nFillPercent)) {
        xCloseBuildNode(stInfo, nAbove, false);
    }
    apclOpen[nAbove]->InsertChild(apclOpen[nAbove]->nGetCount(), *pclNode);
}

int64_t CBTree::xoReindexEnd(stReindexInfo* pstInfo) {
    m_pclStore->clGetFile().xInChange(nullptr, [&] {
        // The size is read again on each pass, since closing a node can add a level that must be
        // closed too.
        for (size_t nLevel = 0; nLevel < pstInfo->apclOpenNodes.size(); ++nLevel)
            xCloseBuildNode(*pstInfo, nLevel, true);
        pstInfo->stStatistic.llTime = std::time(nullptr);
        // The anchor comes after all nodes, once the top level is known. Without statistics it
        // gets a zero time, which marks them as absent.
        m_pclStore->xWriteAnchor(pstInfo->apclOpenNodes.back()->oGetOffset(),
                                 m_bBuildStatistic ? pstInfo->stStatistic : stBTreeStatistic{});
    });
    pstInfo->apclOpenNodes.clear();
    return m_pclStore->oGetAnchor();
}
