// Making and opening a tree, and moving in it.
#include "index/BTree.h"

#include <algorithm>

#include "index/NodeStore.h"
#include "index/TreePreloader.h"
#include "items/LastItemKeyBTree.h"
#include "storage/FileNdx.h"
#include "storage/VXError.h"

// Sets only the order and the weighting. There is no store until `Attach`, so a tree must be
// created or opened before it is searched.
CBTree::CBTree(ICollator* piCollator, bool bDescending, bool bWeighted)
    : m_clOrder(piCollator, bDescending), m_bWeighted(bWeighted) {}

// Defined here because the deletion of the store and the preloader needs their complete types,
// which the includes above supply.
CBTree::~CBTree() = default;

void CBTree::Attach(CFileNdx* pclFile, bool bDescending) {
    // The preloader works on the present store, so it has to go before the next line replaces that
    // store.
    m_pclPreloader.reset();
    m_pclStore = std::make_unique<CNodeStore>(*pclFile);
    m_clOrder.SetDescending(bDescending);
}

// The root starts as an empty leaf. It is written before the anchor that names it, and the answer
// is the anchor's offset, not the root's.
int64_t CBTree::xoCreateEmpty(const CFileUser& clUser, uint32_t nKeySize, int32_t nRank) {
    m_pclStore->clGetFile().xInChange(clUser, [&] {
        m_pclStore->xCreate(nKeySize, m_bWeighted, nRank);
        const CRef<CNode> pclRoot = m_pclStore->xpclAllocate(CNode::LeafLevel);
        m_pclStore->xWriteNew(*pclRoot);
        m_pclStore->xWriteAnchor(pclRoot->oGetOffset(), {});
    });
    return m_pclStore->oGetAnchor();
}

int64_t CBTree::xoCreate(const CFileUser& clUser, CFileNdx* pclFile, CRZBuffer*, uint32_t nKeySize, bool /*bAutoId*/,
                         bool bDescending) {
    Attach(pclFile, bDescending);
    return xoCreateEmpty(clUser, nKeySize, -1);
}

// The direction comes from the caller and is not checked against the file here. It must be the one
// the tree was created with, or the searches would run against the order of the entries.
void CBTree::xOpen(const CFileUser& clUser, CFileNdx* pclFile, CRZBuffer*, int64_t oOffset, bool /*bAutoId*/,
                   bool bDescending) {
    Attach(pclFile, bDescending);
    const CVXFile::CReadScope clRead(*pclFile, clUser);
    m_pclStore->xOpen(clUser, oOffset, m_bWeighted);
}

int64_t CBTree::xoRecreate(const CFileUser& clUser) {
    // Key size and rank are read first because `Attach` replaces the store that holds them.
    const uint32_t nKeySize = wGetKeySize();
    const int32_t nRank = m_pclStore->nGetRank();
    Attach(&m_pclStore->clGetFile(), m_clOrder.bIsDescending());
    return xoCreateEmpty(clUser, nKeySize, nRank);
}

uint16_t CBTree::wGetKeySize() const {
    return m_pclStore ? m_pclStore->stGetLayout().wKeySize : 0;
}

void CBTree::PreLoadBTree(const CFileUser& clUser, CFileNdx* pclFile) {
    // A running preloader is left alone; one that has finished is replaced. The tree must already
    // have its store.
    if (m_pclPreloader && m_pclPreloader->bIsRunning()) return;
    const CVXFile::CReadScope clRead(*pclFile, clUser);
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    m_pclPreloader = std::make_unique<CTreePreloader>(*m_pclStore);
}

// Leads to the gap where the probe belongs in a leaf. `pastPath`, if given, receives the inner
// nodes from the root down, each with the child taken, but not the leaf.
CBTree::stCursor CBTree::xstDescend(const stKeyProbe& stProbe, std::vector<stPathStep>* pastPath) {
    CRef<CNode> pclNode = m_pclStore->xpclGetRoot();
    while (!pclNode->bIsLeaf()) {
        // The search starts at entry 1, so the result less 1 is always a valid child and the first
        // entry serves for everything lower. With separators 10 and 20 at entries 1 and 2, a probe
        // for 15 finds entry 2 and takes child 1.
        const uint32_t nChild = pclNode->nFind(m_clOrder, stProbe, 1) - 1;
        CRef<CNode> pclChild = m_pclStore->xpclGetChild(*pclNode, nChild);
        if (pastPath) pastPath->push_back({std::move(pclNode), nChild});
        pclNode = std::move(pclChild);
    }
    // May equal the number of entries, when the probe comes after all of them; `xbSettle` then
    // moves on to the next leaf.
    const uint32_t nEntry = pclNode->nFind(m_clOrder, stProbe);
    return {std::move(pclNode), nEntry};
}

bool CBTree::bIsPair(const CNode& clLeaf, uint32_t nEntry, const void* pKey, int64_t llRecord) const {
    // The range test comes first, so callers may pass a guessed or past-the-end entry.
    if (nEntry >= clLeaf.nGetCount() || clLeaf.__oGetKeyOffset(nEntry) != llRecord) return false;
    const uint8_t* pbyKey = clLeaf.pbyGetKey(nEntry);
    // Equal bytes settle it cheaply; otherwise the collation may still hold two different byte
    // strings equal.
    return std::memcmp(pbyKey, pKey, clLeaf.nGetKeySize()) == 0 || nCompareKey(pbyKey, pKey) == 0;
}

// Looking just after the pair leads to the one leaf that may hold it, even when the pair is also a separator.
bool CBTree::xbFindPair(const void* pKey, int64_t llRecord, stCursor& stGap, std::vector<stPathStep>* pastPath) {
    const int64_t llAfter = llRecord == INT64_MAX ? llRecord : llRecord + 1;
    // In a leaf with (A,3), (A,7), (B,1), the pair (A,7) is sought as (A,8): the gap is 2 and
    // entry 1 is the pair. If the pair is missing, the gap stays before the first entry that would
    // follow it, which callers rely on.
    stGap = xstDescend({pKey, wGetKeySize(), llAfter}, pastPath);
    if (stGap.nEntry == 0 || !bIsPair(*stGap.pclNode, stGap.nEntry - 1, pKey, llRecord)) return false;
    --stGap.nEntry;
    return true;
}

bool CBTree::bStandsOnEntry(const CLastItemKeyBTree& clPosition) const {
    return clPosition.oGetLeafOffset() != CNode::NoNode && clPosition.pGetValue() &&
           clPosition.nGetValueSize() >= wGetKeySize();
}

// Tries the leaf that the position remembers before descending from the root. On false, `stGap`
// stands where the pair would have been, before its successor.
bool CBTree::xbLocate(const CLastItemKeyBTree& clPosition, stCursor& stGap) {
    const void* pKey = clPosition.pGetValue();
    const int64_t llRecord = clPosition.llGetLeafRecNum();
    if (clPosition.vbValid()) {
        CRef<CNode> pclLeaf = m_pclStore->xpclTryGet(clPosition.oGetLeafOffset());
        // An unchanged write counter shows that the leaf has not been written since the position
        // was taken.
        if (pclLeaf && pclLeaf->bIsLeaf() && pclLeaf->dwGetWriteCounter() == clPosition.dwGetLeafVersion()) {
            // Only a guess: the tree keeps one last entry for all its positions, so `bIsPair` has
            // to confirm it.
            uint32_t nEntry = m_nLastEntry;
            bool bFound = bIsPair(*pclLeaf, nEntry, pKey, llRecord);
            if (!bFound) {
                nEntry = pclLeaf->nFind(m_clOrder, {pKey, wGetKeySize(), llRecord});
                bFound = bIsPair(*pclLeaf, nEntry, pKey, llRecord);
            }
            if (bFound) {
                stGap = {std::move(pclLeaf), nEntry};
                return true;
            }
        }
    }
    return xbFindPair(pKey, llRecord, stGap);
}

// Leaves that link back and whose entries go on rising cannot form a loop.
CRef<CNode> CBTree::xpclGetSibling(const CNode& clLeaf, bool bNext) {
    const int64_t oSibling = bNext ? clLeaf.oGetNext() : clLeaf.oGetPrevious();
    if (oSibling == CNode::NoNode) return nullptr;
    CRef<CNode> pclSibling = m_pclStore->xpclGet(oSibling);
    const CNode& clLeft = bNext ? clLeaf : *pclSibling;
    const CNode& clRight = bNext ? *pclSibling : clLeaf;
    // The counts are tested before `nComparePairs` reads entry 0. Callers rely on this too: a
    // sibling that is returned has at least one entry.
    if (!pclSibling->bIsLeaf() || clLeft.nGetCount() == 0 || clRight.nGetCount() == 0 ||
        clLeft.oGetNext() != clRight.oGetOffset() || clRight.oGetPrevious() != clLeft.oGetOffset() ||
        nComparePairs(clLeft, 0, clRight, 0) >= 0)
        m_pclStore->xThrow(err::IndexDamaged);
    return pclSibling;
}

int CBTree::nComparePairs(const CNode& clFirst, uint32_t nFirst, const CNode& clSecond, uint32_t nSecond) const {
    if (const int nOrder = nCompareKey(clFirst.pbyGetKey(nFirst), clSecond.pbyGetKey(nSecond))) return nOrder;
    const int64_t llFirst = clFirst.__oGetKeyOffset(nFirst);
    const int64_t llSecond = clSecond.__oGetKeyOffset(nSecond);
    // Gives -1, 0 or 1 without a subtraction, which could overflow for distant record numbers.
    return (llFirst > llSecond) - (llFirst < llSecond);
}

// Turns a gap at the end of a leaf into entry 0 of the next one. At the end of the tree it answers
// false and leaves the gap as it is.
bool CBTree::xbSettle(stCursor& stGap) {
    if (stGap.nEntry < stGap.pclNode->nGetCount()) return true;
    CRef<CNode> pclNext = xpclGetSibling(*stGap.pclNode, true);
    if (!pclNext) return false;
    stGap = {std::move(pclNext), 0};
    return true;
}

int64_t CBTree::xllAdvance(stCursor& stGap, int64_t llCount) {
    int64_t llPassed = 0;
    while (llPassed < llCount && xbSettle(stGap)) {
        // With the gap at 3 in a leaf of 5 and a count of 4, two entries are passed here and two
        // in the next leaf, which leaves the gap at 2 there.
        const int64_t llHere = std::min<int64_t>(llCount - llPassed, stGap.pclNode->nGetCount() - stGap.nEntry);
        stGap.nEntry += static_cast<uint32_t>(llHere);
        llPassed += llHere;
    }
    return llPassed;
}

// Afterwards the gap's index is that of the last entry passed, so no correction is needed, unlike
// after `xllAdvance`.
int64_t CBTree::xllRetreat(stCursor& stGap, int64_t llCount) {
    int64_t llPassed = 0;
    while (llPassed < llCount) {
        if (stGap.nEntry == 0) {
            CRef<CNode> pclPrevious = xpclGetSibling(*stGap.pclNode, false);
            if (!pclPrevious) break;
            stGap.nEntry = pclPrevious->nGetCount();
            stGap.pclNode = std::move(pclPrevious);
        }
        const int64_t llHere = std::min<int64_t>(llCount - llPassed, stGap.nEntry);
        stGap.nEntry -= static_cast<uint32_t>(llHere);
        llPassed += llHere;
    }
    return llPassed;
}

// Each turn passes every record of one key. From (B,2) in A1 A2 B1 B2 C1, forward lands on C1 and
// backward on A2, the last record of the lower key.
int64_t CBTree::xllSkipKeys(stCursor& stEntry, const void* pKey, bool bForward, int64_t llCount) {
    int64_t llPassed = 0;
    for (; llPassed < llCount; ++llPassed) {
        const stKeyProbe stProbe =
            bForward ? stKeyProbe::AfterKey(pKey, wGetKeySize()) : stKeyProbe::BeforeKey(pKey, wGetKeySize());
        stCursor stGap{stEntry.pclNode, stEntry.pclNode->nFind(m_clOrder, stProbe)};
        // A gap at either edge of the leaf does not show where the key ends, as its records may go
        // on in a neighbour, so the search starts again from the root.
        if (stGap.nEntry == 0 || stGap.nEntry == stGap.pclNode->nGetCount()) stGap = xstDescend(stProbe);
        if (bForward ? !xbSettle(stGap) : xllRetreat(stGap, 1) == 0) break;
        stEntry = std::move(stGap);
        // Points into the leaf that `stEntry` now holds; the former key may have gone with the
        // former leaf.
        pKey = stEntry.pbyGetKey();
    }
    return llPassed;
}

// Common end of the searches and reads. Without an entry the record becomes `recnum::None` and the
// position stays untouched.
bool CBTree::xbLand(bool bOnEntry, const stCursor& stEntry, int64_t* pllRecord, CLastItemKeyBTree* pclPosition) {
    if (pllRecord) *pllRecord = bOnEntry ? stEntry.llGetRecord() : recnum::None;
    if (bOnEntry && pclPosition) {
        pclPosition->xSetBTreePosition(stEntry.pclNode.get(), stEntry.nEntry);
        m_nLastEntry = stEntry.nEntry;
    }
    return bOnEntry;
}

bool CBTree::xbSeek(const CFileUser& clUser, stCursor* pstCursor, const stKeyProbe& stProbe) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    *pstCursor = xstDescend({stProbe.pKey, std::min<uint32_t>(stProbe.nSize, wGetKeySize()), stProbe.llRecord});
    return xbSettle(*pstCursor);
}

bool CBTree::xbStep(const CFileUser& clUser, stCursor* pstCursor) {
    // A step inside the leaf needs no access to the store; only the passage to the next leaf does.
    if (++pstCursor->nEntry < pstCursor->pclNode->nGetCount()) return true;
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    return xbSettle(*pstCursor);
}

bool CBTree::xbSearch(const CFileUser& clUser, int64_t* pllRecord, const void* pKey, eNEIGHBOUR eNeighbour) {
    stCursor stEntry;
    bool bOnEntry = xbSeek(clUser, &stEntry, stKeyProbe::BeforeKey(pKey, wGetKeySize()));
    // Asks for the second entry of the key. With A1 A2 it gives record 2; with A1 B1 the key test
    // below fails and the answer is false.
    if (bOnEntry && eNeighbour == eNEIGHBOUR::Next) bOnEntry = xbStep(clUser, &stEntry);
    return xbLand(bOnEntry && nCompareKey(stEntry.pbyGetKey(), pKey) == 0, stEntry, pllRecord, nullptr);
}

bool CBTree::xbSearch(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition, const void* pValue,
                      uint32_t nSize, bool bExact, bool bForward, bool bExcludeValue) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    nSize = std::min<uint32_t>(nSize, wGetKeySize());
    // For the value 20 in 10, 20, 20, 30: forward lands on the first 20, or on 30 if the value is
    // excluded; backward lands on the last 20, or on 10 if it is excluded.
    stKeyProbe stProbe =
        bForward != bExcludeValue ? stKeyProbe::BeforeKey(pValue, nSize) : stKeyProbe::AfterKey(pValue, nSize);

    // An excluded Unicode text is a whole text, not the beginning of others.
    std::vector<uint8_t> abyWhole;
    if (bExcludeValue && m_clOrder.bIsCollated()) {
        // Pads the value with zero bytes to the full key size. The buffer is declared outside this
        // block because the probe points into it during the descent.
        abyWhole.resize(stProbe.nSize = wGetKeySize());
        std::copy_n(static_cast<const uint8_t*>(pValue), nSize, abyWhole.begin());
        stProbe.pKey = abyWhole.data();
    }

    stCursor stEntry = xstDescend(stProbe);
    const bool bOnEntry = bForward ? xbSettle(stEntry) : xllRetreat(stEntry, 1) == 1;
    // Only `nSize` bytes are compared, so a prefix counts as found. On false the record and
    // position may still have moved, to the nearest entry in that direction.
    const bool bFound = bOnEntry && (bExcludeValue || m_clOrder.nCompare(stEntry.pbyGetKey(), pValue, nSize) == 0);
    if (pclPosition) pclPosition->xInitParsing(pValue, nSize, bExact);
    xbLand(bOnEntry, stEntry, pllRecord, pclPosition);
    return bFound;
}

bool CBTree::xbSearchExact(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition,
                           const void* pKey, int64_t llRecord) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    stCursor stEntry;
    const bool bFound = xbFindPair(pKey, llRecord, stEntry);
    // When the pair is missing, this lands on the entry that follows its place, although the
    // answer is false.
    xbLand(xbSettle(stEntry), stEntry, pllRecord, pclPosition);
    return bFound;
}

bool CBTree::__xbReadLimit(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition, eLIMIT eLimit) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    if (pclPosition) pclPosition->InitParsing();
    const bool bLowest = eLimit == eLIMIT::Lowest;
    stCursor stEntry = xstDescend(bLowest ? stKeyProbe::Start() : stKeyProbe::End());
    // Cleared before the landing, so that a failed read leaves no record from an earlier one.
    m_llRecordAhead = recnum::None;
    const bool bLanded =
        xbLand(bLowest ? xbSettle(stEntry) : xllRetreat(stEntry, 1) == 1, stEntry, pllRecord, pclPosition);
    if (bLanded) __NoteAhead(stEntry, bLowest);
    return bLanded;
}

bool CBTree::__xbReadNeighbour(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition,
                               eNEIGHBOUR eNeighbour, int64_t llCount, bool bDistinct, int64_t* pllPassed) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    if (pllPassed) *pllPassed = 0;
    m_llRecordAhead = recnum::None;
    stCursor stEntry;
    if (!bStandsOnEntry(*pclPosition)) return xbLand(false, stEntry, pllRecord, nullptr);
    // Answers from the position alone, without checking that the entry is still in the tree.
    if (llCount <= 0) {
        if (pllRecord) *pllRecord = pclPosition->llGetLeafRecNum();
        return true;
    }

    const bool bStillThere = xbLocate(*pclPosition, stEntry);
    const bool bForward = eNeighbour == eNEIGHBOUR::Next;
    int64_t llPassed;
    if (bDistinct) {
        llPassed = xllSkipKeys(stEntry, pclPosition->pGetValue(), bForward, llCount);
    } else if (bForward) {
        // If the pair is gone, the gap already stands before its successor. With 20 removed from
        // 10, 20, 30, forward must still land on 30, and a further step would miss it.
        if (bStillThere) ++stEntry.nEntry;
        llPassed = xllAdvance(stEntry, llCount);
        // The last entry passed is just before the gap and in the same leaf, since `xllAdvance`
        // changes leaf only to pass something there.
        if (llPassed > 0) --stEntry.nEntry;
    } else {
        llPassed = xllRetreat(stEntry, llCount);
    }
    if (pllPassed) *pllPassed = llPassed;
    // Falling short does not move the position: with 5 asked and 3 left, `pllPassed` gets 3 and
    // the answer is false.
    const bool bLanded = xbLand(llPassed == llCount, stEntry, pllRecord, pclPosition);
    if (bLanded && !bDistinct && llCount == 1) __NoteAhead(stEntry, bForward);
    return bLanded;
}

void CBTree::__NoteAhead(const stCursor& stEntry, bool bForward) {
    const CNode& clLeaf = *stEntry.pclNode;
    // Looks only inside the leaf already held. At its edge nothing is noted, and the
    // `recnum::None` set by the caller stands.
    if (bForward ? stEntry.nEntry + 1 < clLeaf.nGetCount() : stEntry.nEntry > 0)
        m_llRecordAhead = clLeaf.__oGetKeyOffset(bForward ? stEntry.nEntry + 1 : stEntry.nEntry - 1);
}

bool CBTree::xbReadHere(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition) {
    const CNodeStore::CUse clUse(*m_pclStore, clUser);
    stCursor stEntry;
    // The position is tested before `xbLocate` reads its key. If the entry has gone, the gap that
    // `xbLocate` leaves is settled on the one that follows.
    const bool bOnEntry = bStandsOnEntry(*pclPosition) && (xbLocate(*pclPosition, stEntry) || xbSettle(stEntry));
    return xbLand(bOnEntry, stEntry, pllRecord, pclPosition);
}
