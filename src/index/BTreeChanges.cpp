// Insertion and deletion. m_astPath holds the inner nodes above the node being worked on.
#include <cstdlib>

#include "base/Scope.h"
#include "index/BTree.h"
#include "index/NodeStore.h"
#include "storage/VXError.h"

namespace {

/// A parent's figure for a leaf may be out by this share of the leaf's capacity, so that most changes write one node.
constexpr uint32_t TotalTolerance = 16;

}  // namespace

void CBTree::xInsert(const CFileUser& clUser, const void* pKey, int64_t llRecord, CLastItemKeyBTree* pclPosition,
                     int64_t llWeight) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    // The path is emptied on every way out, exceptions included, so that the next change starts
    // with a fresh one.
    const ScopeExit clReleasePath([this] { m_astPath.clear(); });
    stCursor stEntry;
    // A pair that is found skips the change altogether, and llWeight is then ignored.
    if (!xbFindPair(pKey, llRecord, stEntry, &m_astPath)) {
        CNodeStore::CChange clChange(*m_pclStore);
        CNode& clLeaf = *stEntry.pclNode;
        m_pclStore->Edit(clLeaf);
        if (clLeaf.nGetCount() < clLeaf.nGetCapacity()) {
            clLeaf.InsertEntry(stEntry.nEntry, pKey, llRecord, llWeight);
            xRefreshTotalsIfStale(clLeaf);
        } else {
            xSplitLeaf(stEntry, pKey, llRecord, llWeight);
        }
        clChange.xCommit();
    }
    xbLand(true, stEntry, nullptr, pclPosition);
}

// Expects a full leaf that is already under edit, with m_astPath leading to it. On return stGap
// stands on the new entry, wherever the split put it, so that xInsert can set the position there.
void CBTree::xSplitLeaf(stCursor& stGap, const void* pKey, int64_t llRecord, int64_t llWeight) {
    const CRef<CNode> pclLeft = stGap.pclNode;
    // Fetched before the links change, since the old next link is what leads to it.
    const CRef<CNode> pclFollowing = xpclGetSibling(*pclLeft, true);
    const CRef<CNode> pclRight = m_pclStore->xpclNew(CNode::LeafLevel);

    pclRight->SetPrevious(pclLeft->oGetOffset());
    pclRight->SetNext(pclLeft->oGetNext());
    pclLeft->SetNext(pclRight->oGetOffset());
    if (pclFollowing) {
        m_pclStore->Edit(*pclFollowing);
        pclFollowing->SetPrevious(pclRight->oGetOffset());
    }

    // Keys that arrive in order, at either end of the tree, leave full leaves behind them.
    const uint32_t nCount = pclLeft->nGetCount();
    const bool bAppending = stGap.nEntry == nCount && !pclFollowing;
    const bool bPrepending = stGap.nEntry == 0 && pclLeft->oGetPrevious() == CNode::NoNode;
    // Of 100 entries, appending keeps all 100 on the left and prepending moves all 100 to the
    // right, so the new entry has a leaf to itself. Elsewhere 50 stay.
    const uint32_t nKept = bAppending ? nCount : bPrepending ? 0 : nCount / 2;
    pclLeft->MoveTailTo(nKept, *pclRight);
    // With 50 kept, gap 70 becomes entry 20 on the right, while gap 50 stays at the end of the
    // left leaf. Appending needs its own test, because its gap equals nKept and the left leaf is
    // still full.
    if (bAppending || stGap.nEntry > nKept) stGap = {pclRight, stGap.nEntry - nKept};
    stGap.pclNode->InsertEntry(stGap.nEntry, pKey, llRecord, llWeight);

    xInsertSibling(pclLeft, pclRight, bAppending);
}

// Enters the right node beside the left one, climbing m_astPath for as long as the parents are
// full. Each step taken off the path leaves only the ancestors above it, as xRefreshTotals
// expects.
void CBTree::xInsertSibling(CRef<CNode> pclLeft, CRef<CNode> pclRight, bool bAppending) {
    while (!m_astPath.empty()) {
        const auto [pclParent, nLeft] = std::move(m_astPath.back());
        m_astPath.pop_back();
        m_pclStore->Edit(*pclParent);
        // The left node has just lost entries to the right one, so its old figure would count them
        // twice.
        pclParent->SetChildTotal(nLeft, pclLeft->llGetTotal());

        const uint32_t nCount = pclParent->nGetCount();
        if (nCount < pclParent->nGetCapacity()) {
            pclParent->InsertChild(nLeft + 1, *pclRight);
            xRefreshTotals(*pclParent);
            return;
        }

        CRef<CNode> pclUncle = m_pclStore->xpclNew(pclParent->nGetLevel());
        // When appending, the parent keeps all its children and the new node starts with pclRight
        // alone.
        const uint32_t nKept = bAppending ? nCount : nCount / 2;
        pclParent->MoveTailTo(nKept, *pclUncle);
        // With 50 of 100 children kept, nLeft 49 puts the new child first in the new node, while
        // nLeft 48 puts it last but one in the old one.
        if (nLeft + 1 >= nKept)
            pclUncle->InsertChild(nLeft + 1 - nKept, *pclRight);
        else
            pclParent->InsertChild(nLeft + 1, *pclRight);
        // The two halves of the parent become the pair to enter one level higher.
        pclLeft = pclParent;
        pclRight = std::move(pclUncle);
    }

    // The path ran out, so the root itself was split and the tree grows by one level.
    const CRef<CNode> pclRoot = m_pclStore->xpclNew(static_cast<uint8_t>(pclLeft->nGetLevel() + 1));
    pclRoot->InsertChild(0, *pclLeft);
    pclRoot->InsertChild(1, *pclRight);
    m_pclStore->SetRoot(*pclRoot);
}

// Expects m_astPath to end at the parent of clNode. An empty path means that clNode is the root,
// for which no figure is kept.
void CBTree::xRefreshTotals(const CNode& clNode) {
    if (m_astPath.empty()) return;
    const stPathStep& stParent = m_astPath.back();
    // The same difference holds on every level: if a leaf's figure goes from 95 to 108, each
    // ancestor's figure rises by 13.
    const int64_t llChange = clNode.llGetTotal() - stParent.pclNode->llGetChildTotal(stParent.nEntry);
    for (const auto& [pclNode, nChild] : m_astPath) {
        m_pclStore->Edit(*pclNode);
        pclNode->SetChildTotal(nChild, pclNode->llGetChildTotal(nChild) + llChange);
    }
}

void CBTree::xRefreshTotalsIfStale(const CNode& clLeaf) {
    if (m_astPath.empty()) return;
    const stPathStep& stParent = m_astPath.back();
    const int64_t llError = std::abs(stParent.pclNode->llGetChildTotal(stParent.nEntry) - clLeaf.nGetCount());
    // For a leaf of 200 entries the tolerance is 200 / 16 = 12, so the thirteenth insertion since
    // the figure was exact is the one that updates the ancestors.
    if (llError > clLeaf.nGetCapacity() / TotalTolerance) xRefreshTotals(clLeaf);
}

void CBTree::xDelete(const CFileUser& clUser, const void* pKey, int64_t llRecord) {
    if (xbDeleteIfPresent(clUser, pKey, llRecord)) return;
    // The use opened by xbDeleteIfPresent has ended, so the error needs one of its own to carry
    // clUser.
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    m_pclStore->xThrow(err::IndexOutOfStep);
}

bool CBTree::xbDeleteIfPresent(const CFileUser& clUser, const void* pKey, int64_t llRecord) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    const ScopeExit clReleasePath([this] { m_astPath.clear(); });
    stCursor stEntry;
    if (!xbFindPair(pKey, llRecord, stEntry, &m_astPath)) return false;

    CNodeStore::CChange clChange(*m_pclStore);
    CNode& clLeaf = *stEntry.pclNode;
    // A leaf below a parent goes with its last entry, since xCheckSubtree accepts no empty child.
    // A root leaf may become empty.
    if (clLeaf.nGetCount() == 1 && !m_astPath.empty()) {
        xRemoveLeaf(clLeaf);
    } else {
        m_pclStore->Edit(clLeaf);
        clLeaf.RemoveEntry(stEntry.nEntry);
        xRefreshTotalsIfStale(clLeaf);
    }
    clChange.xCommit();
    return true;
}

// Unlinks the leaf from both neighbours, then removes it from the tree. Its own links must still
// be intact while the siblings are looked up.
void CBTree::xRemoveLeaf(CNode& clLeaf) {
    if (const CRef<CNode> pclPrevious = xpclGetSibling(clLeaf, false)) {
        m_pclStore->Edit(*pclPrevious);
        pclPrevious->SetNext(clLeaf.oGetNext());
    }
    if (const CRef<CNode> pclNext = xpclGetSibling(clLeaf, true)) {
        m_pclStore->Edit(*pclNext);
        pclNext->SetPrevious(clLeaf.oGetPrevious());
    }
    m_pclStore->Free(clLeaf);

    // Parents whose only child is gone go too. With nodes of 3, 1 and 1 children above the leaf,
    // the lower two are freed and the top one loses an entry.
    for (; m_astPath.back().pclNode->nGetCount() == 1; m_astPath.pop_back()) {
        // An inner root always has two children.
        if (m_astPath.size() == 1) m_pclStore->xThrow(err::IndexDamaged);
        m_pclStore->Free(*m_astPath.back().pclNode);
    }
    auto [pclNode, nChild] = std::move(m_astPath.back());
    m_astPath.pop_back();
    m_pclStore->Edit(*pclNode);
    pclNode->RemoveEntry(nChild);
    xRefreshTotals(*pclNode);

    // Only the root is replaced by its single child, as other inner nodes may have just one. That
    // child may in turn have a single child, hence the loop.
    while (m_astPath.empty() && !pclNode->bIsLeaf() && pclNode->nGetCount() == 1) {
        m_pclStore->Free(*pclNode);
        pclNode = m_pclStore->xpclGetChild(*pclNode, 0);
        m_pclStore->SetRoot(*pclNode);
    }
}
