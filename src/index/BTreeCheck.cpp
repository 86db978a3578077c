// The check of a whole tree, and the report on it.
#include <cinttypes>

#include "base/DiskFile.h"
#include "index/BTree.h"
#include "index/NodeStore.h"
#include "storage/FileNdx.h"
#include "storage/VXError.h"

// What one walk gathers, handed by reference through the whole recursion of xCheckSubtree.
struct CBTree::stSurvey {
    uint32_t nLevels = 0;
    int64_t llInnerNodes = 0;
    int64_t llLeaves = 0;
    int64_t llEntries = 0;
    // The leaf visited latest, from left to right. It carries over from one subtree to the next,
    // so links between leaves of different parents are checked as well.
    CRef<CNode> pclLastLeaf;
};

/// The node's pairs must rise, from `stLower` (included) to `stUpper` (excluded); a bound without a node is open.
void CBTree::xCheckSubtree(const CRef<CNode>& pclNode, const stCursor& stLower, const stCursor& stUpper,
                           stSurvey& stSeen) {
    const auto xRequire = [this](bool bHolds) {
        if (!bHolds) m_pclStore->xThrow(err::IndexDamaged);
    };
    const CNode& clNode = *pclNode;
    const uint32_t nCount = clNode.nGetCount();
    // The first key of an inner node is not compared, since its first child takes its lower bound
    // from stLower.
    const uint32_t nFirst = clNode.bIsLeaf() ? 0 : 1;
    // An empty root leaf or an inner node with a single child has no pair to compare.
    if (nFirst < nCount) {
        // A separator may equal the first pair below it, so the lower bound admits equality and
        // the upper one does not.
        xRequire(!stLower.pclNode || nComparePairs(*stLower.pclNode, stLower.nEntry, clNode, nFirst) <= 0);
        xRequire(!stUpper.pclNode || nComparePairs(clNode, nCount - 1, *stUpper.pclNode, stUpper.nEntry) < 0);
    }
    for (uint32_t nEntry = nFirst + 1; nEntry < nCount; ++nEntry)
        xRequire(nComparePairs(clNode, nEntry - 1, clNode, nEntry) < 0);

    if (clNode.bIsLeaf()) {
        const CNode* pclPrevious = stSeen.pclLastLeaf.get();
        // The chain is checked from both sides: this leaf must name the previous one, and that one
        // must name this leaf. The first leaf must have no predecessor.
        xRequire(clNode.oGetPrevious() == (pclPrevious ? pclPrevious->oGetOffset() : CNode::NoNode));
        xRequire(!pclPrevious || pclPrevious->oGetNext() == clNode.oGetOffset());
        ++stSeen.llLeaves;
        stSeen.llEntries += nCount;
        stSeen.pclLastLeaf = pclNode;
        return;
    }

    ++stSeen.llInnerNodes;
    for (uint32_t nEntry = 0; nEntry < nCount; ++nEntry) {
        const CRef<CNode> pclChild = m_pclStore->xpclReadAndCheck(clNode.oGetChild(nEntry));
        // Levels must fall by exactly one, which also ends the recursion when damaged links form a
        // loop.
        xRequire(pclChild->nGetLevel() + 1 == clNode.nGetLevel() && pclChild->nGetCount() > 0);
        // Figures for leaves are exempt because xRefreshTotalsIfStale lets them drift; those for
        // inner nodes must be exact.
        xRequire(pclChild->bIsLeaf() || pclChild->llGetTotal() == clNode.llGetChildTotal(nEntry));
        // With three children, the first runs from stLower to separator 1, the second from
        // separator 1 to separator 2, and the third from separator 2 to stUpper.
        xCheckSubtree(pclChild, nEntry > 0 ? stCursor{pclNode, nEntry} : stLower,
                      nEntry + 1 < nCount ? stCursor{pclNode, nEntry + 1} : stUpper, stSeen);
    }
}

CBTree::stSurvey CBTree::xstSurvey(const CFileUser& clUser) {
    const CVXFile::CReadScope clRead(m_pclStore->clGetFile(), clUser);
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    // The anchor is read before oGetRoot is asked, so the walk starts from the root that the file
    // names now.
    m_pclStore->xReadAnchor();
    const CRef<CNode> pclRoot = m_pclStore->xpclReadAndCheck(m_pclStore->oGetRoot());
    stSurvey stSeen;
    stSeen.nLevels = pclRoot->nGetLevel() + 1u;
    xCheckSubtree(pclRoot, {}, {}, stSeen);
    if (stSeen.pclLastLeaf->oGetNext() != CNode::NoNode || (!pclRoot->bIsLeaf() && pclRoot->nGetCount() < 2))
        m_pclStore->xThrow(err::IndexDamaged);
    return stSeen;
}

// The counts are dropped; damage shows only as the exception thrown on the way.
void CBTree::xCheckLinks(const CFileUser& clUser) {
    xstSurvey(clUser);
}

void CBTree::xPrintInfo(const CFileUser& clUser, CDiskFile* pclOutput) {
    // A damaged tree throws here, before anything is written to the output.
    const stSurvey stSeen = xstSurvey(clUser);
    // All leaves share one layout, so the last one's capacity serves for each. Three leaves with
    // room for 40 and 90 entries in all give 9000 / 120 = 75 percent.
    const int64_t llRoom = stSeen.llLeaves * stSeen.pclLastLeaf->nGetCapacity();
    pclOutput->xWriteString("Entries: %" PRId64 "\r\nLevels: %u\r\nNode size: %u\r\nInner nodes: %" PRId64
                            "\r\nLeaves: %" PRId64 "\r\nLeaf fill: %" PRId64 "%%\r\n",
                            stSeen.llEntries, stSeen.nLevels, m_pclStore->stGetLayout().nNodeSize, stSeen.llInnerNodes,
                            stSeen.llLeaves, 100 * stSeen.llEntries / llRoom);
}
