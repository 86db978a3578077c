// The B+-tree of one key or full-text index (docs/formats/index-nodes.md).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Ref.h"
#include "index/KeyOrder.h"
#include "index/Node.h"
#include "storage/FileUser.h"
#include "storage/Options.h"

class CDiskFile;
class CFileNdx;
class CItem;
class CLastItemKeyBTree;
class CNodeStore;
class CRZBuffer;
class CTreePreloader;

enum class eLIMIT : int32_t { Lowest = 0, Highest = 1 };
enum class eNEIGHBOUR : int32_t { None = 0, Next = 1, Previous = 2 };

struct stBTreeStatistic {
    int64_t llEntries = 0;
    int64_t llDuplicates = 0;  ///< the entries less the distinct keys
    int64_t llTime = 0;        ///< of the computation, in seconds since 1970 UTC; 0 for no statistics
};

/// The state of a bulk build, which its caller holds from xReindexStart to xoReindexEnd.
struct stReindexInfo {
    std::vector<CRef<CNode>> apclOpenNodes;  ///< the last node of each level, the leaf first
    uint32_t nFillPercent = 100;
    stBTreeStatistic stStatistic;
};

/// A sorted set of pairs (key, record number), which never enforces that keys are unique.
///
/// The caller holds its table's section and a pass on the index file. `clUser` is the data access, or null;
/// it only goes into errors. Damage is thrown as err::IndexDamaged or err::IndexNodeDamaged. A read that finds
/// no entry gives recnum::None and leaves its position where it was; a record output may be null.
class CBTree {
public:
    /// The collator, for a Unicode key only, outlives the tree. Entries of a weighted tree carry one more number.
    explicit CBTree(ICollator* piCollator = nullptr, bool bDescending = false, bool bWeighted = false);
    CBTree(const CBTree&) = delete;
    CBTree& operator=(const CBTree&) = delete;
    ~CBTree();

    // The offset that names a tree never moves. The trees of a file are made in the order of their ranks, each offset
    // being stored with SetBTreeOffset before the next tree is made: by that rank a tree follows another process's
    // rebuild. The file outlives the tree, and enciphers the nodes itself: `pclBuffer`, which is its own, is not
    // needed.

    /// Throws err::InvalidItemSize for a key of more than 65535 bytes.
    int64_t xoCreate(const CFileUser& clUser, CFileNdx* pclFile, CRZBuffer* pclBuffer, uint32_t nKeySize, bool bAutoId,
                     bool bDescending);
    void xOpen(const CFileUser& clUser, CFileNdx* pclFile, CRZBuffer* pclBuffer, int64_t oOffset, bool bAutoId,
               bool bDescending);
    /// A new empty tree with the same settings, in a file that has been emptied.
    int64_t xoRecreate(const CFileUser& clUser);

    /// As stored in the file.
    uint16_t wGetKeySize() const;
    const CKeyOrder& clGetOrder() const { return m_clOrder; }
    /// Two whole keys, in the tree's order.
    int nCompareKey(const void* pFirst, const void* pSecond) const {
        return m_clOrder.nCompare(pFirst, pSecond, wGetKeySize());
    }

    // Changes. One that fails leaves the tree as it was.

    /// Puts the position, if any, on the entry. A pair that is there already stays as it is.
    void xInsert(const CFileUser& clUser, const void* pKey, int64_t llRecord, CLastItemKeyBTree* pclPosition = nullptr,
                 int64_t llWeight = 0);
    /// Throws err::IndexOutOfStep when the pair is not there.
    void xDelete(const CFileUser& clUser, const void* pKey, int64_t llRecord);
    bool xbDeleteIfPresent(const CFileUser& clUser, const void* pKey, int64_t llRecord);

    // Searches

    /// The first entry with that whole key or, with eNEIGHBOUR::Next, the second.
    bool xbSearch(const CFileUser& clUser, int64_t* pllRecord, const void* pKey,
                  eNEIGHBOUR eNeighbour = eNEIGHBOUR::None);
    /// Starts the position's search and puts it on the first (forward) or last entry whose first `nSize` bytes equal
    /// the value. A miss answers false and stands on the nearest entry in that direction, if there is one. With
    /// `bExcludeValue` the matches are passed over, and the answer is whether an entry lies beyond them.
    bool xbSearch(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition, const void* pValue,
                  uint32_t nSize, bool bExact, bool bForward, bool bExcludeValue = false);
    /// The pair itself; false, on the next entry, when it is not there. The position may be null.
    bool xbSearchExact(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition, const void* pKey,
                       int64_t llRecord);

    // Reads

    /// Also ends the position's search.
    bool __xbReadLimit(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition, eLIMIT eLimit);
    /// Moves by `llCount` entries or distinct keys; by 0 it stays. `*pllPassed` counts the steps that could be made.
    bool __xbReadNeighbour(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition,
                           eNEIGHBOUR eNeighbour, int64_t llCount = 1, bool bDistinct = false,
                           int64_t* pllPassed = nullptr);
    /// The position's entry or, when it is gone, the next.
    bool xbReadHere(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition);
    /// After __xbReadLimit or a single step of __xbReadNeighbour that landed: the record of the entry that the next
    /// step the same way reaches, when that lies in the same leaf; recnum::None otherwise. A hint for the data file,
    /// which may bring that record's place closer while this one is read; nothing reads it as an answer.
    int64_t llGetRecordAhead() const { return m_llRecordAhead; }

    /// A place in a leaf, for a reader that needs no position. It must not be kept across a change or a pass.
    struct stCursor {
        CRef<CNode> pclNode;
        uint32_t nEntry = 0;

        const uint8_t* pbyGetKey() const { return pclNode->pbyGetKey(nEntry); }
        int64_t llGetRecord() const { return pclNode->__oGetKeyOffset(nEntry); }
        int64_t llGetWeight() const { return pclNode->llGetWeight(nEntry); }
    };
    /// Puts the cursor on the first entry after the probe, or on the next entry; false when there is none.
    bool xbSeek(const CFileUser& clUser, stCursor* pstCursor, const stKeyProbe& stProbe);
    bool xbStep(const CFileUser& clUser, stCursor* pstCursor);

    // Positions in thousandths. They are exact at high precision and in a small tree; otherwise they cost one descent.

    /// 1000 x n / total, rounded up, for the n-th entry; -1 in an empty tree or for a position on no entry.
    int32_t xnGetPosition(const CFileUser& clUser, CLastItemKeyBTree* pclPosition, _eVPRECISION ePrecision);
    /// The entry of rank total x `nThousandths` / 1000, counted from 0; the last one at most.
    void xSetPosition(const CFileUser& clUser, int64_t* pllRecord, CLastItemKeyBTree* pclPosition, int32_t nThousandths,
                      _eVPRECISION ePrecision);

    // Statistics. There is one way to compute them, so every mode gives the same.

    void xCalculateStatistic(const CFileUser& clUser, stBTreeStatistic* pstStatistic, int32_t* pnMode);
    void xWriteStatistic(const CFileUser& clUser, const stBTreeStatistic* pstStatistic, int32_t nMode);
    /// False when none were written. The range is inclusive and estimated on the tree as it now stands; a bound may
    /// be null, or shorter than the key. Any output may be null.
    bool xbGetStatistic(const CFileUser& clUser, const CItem* pclItem, int64_t* pllRecords, int64_t* pllDuplicates,
                        int64_t* pllInRange, const void* pLower, uint32_t nLowerSize, const void* pUpper,
                        uint32_t nUpperSize);
    /// 0 when there are none.
    int64_t xlGetStatTime(const CFileUser& clUser);
    /// Where they lie in the file; -1 when there are none.
    int64_t xoGetStatisticOffset(const CFileUser& clUser);
    /// The bytes that they take there.
    uint32_t xnGetBestStatisticSize(const CFileUser& clUser) const;

    // Bulk build, from pairs in the tree's order. Afterwards the tree is open.

    /// Nodes are filled to 50 + (`nFillRate` + 1) / 2 percent, or wholly for an automatic identifier.
    void xReindexStart(stReindexInfo* pstInfo, CFileNdx* pclFile, CRZBuffer* pclBuffer, uint32_t nKeySize, bool bAutoId,
                       bool bDescending, uint32_t nFillRate);
    /// The build then writes statistics. It counts for itself, so the two figures are not needed.
    void xReindexSetStatisticOn(int64_t /*llCount*/, uint32_t /*nSize*/) { m_bBuildStatistic = true; }
    void xReindexInsert(stReindexInfo* pstInfo, const void* pKey, int64_t llRecord, int64_t llWeight = 0);
    int64_t xoReindexEnd(stReindexInfo* pstInfo);

    // Upkeep

    /// Reads every node from the file itself, and checks its bytes, its order and all links.
    void xCheckLinks(const CFileUser& clUser = nullptr);
    void xPrintInfo(const CFileUser& clUser, CDiskFile* pclOutput);
    /// Reads the nodes into the block cache on a thread of low priority, as far as it has room. Needs no pass.
    void PreLoadBTree(const CFileUser& clUser, CFileNdx* pclFile);

private:
    /// An inner node on the way down, and the child that was taken.
    using stPathStep = stCursor;

    void Attach(CFileNdx* pclFile, bool bDescending);

    int64_t xoCreateEmpty(const CFileUser& clUser, uint32_t nKeySize, int32_t nRank);

    // A gap is a cursor that stands before its entry, which may be one past the leaf's last. xbFindPair and xbLocate
    // give the gap before a pair and say whether the pair is there; xbSettle turns a gap into the entry that follows.
    bool xbFindPair(const void* pKey, int64_t llRecord, stCursor& stGap, std::vector<stPathStep>* pastPath = nullptr);
    int nComparePairs(const CNode& clFirst, uint32_t nFirst, const CNode& clSecond, uint32_t nSecond) const;
    stCursor xstDescend(const stKeyProbe& stProbe, std::vector<stPathStep>* pastPath = nullptr);
    bool xbLocate(const CLastItemKeyBTree& clPosition, stCursor& stGap);
    bool bIsPair(const CNode& clLeaf, uint32_t nEntry, const void* pKey, int64_t llRecord) const;
    CRef<CNode> xpclGetSibling(const CNode& clLeaf, bool bNext);
    bool xbSettle(stCursor& stGap);
    int64_t xllAdvance(stCursor& stGap, int64_t llCount);
    int64_t xllRetreat(stCursor& stGap, int64_t llCount);
    int64_t xllSkipKeys(stCursor& stEntry, const void* pKey, bool bForward, int64_t llCount);
    bool xbLand(bool bOnEntry, const stCursor& stEntry, int64_t* pllRecord, CLastItemKeyBTree* pclPosition);
    /// Sets the record ahead from where a read landed.
    void __NoteAhead(const stCursor& stEntry, bool bForward);
    bool bStandsOnEntry(const CLastItemKeyBTree& clPosition) const;

    void xSplitLeaf(stCursor& stGap, const void* pKey, int64_t llRecord, int64_t llWeight);
    void xInsertSibling(CRef<CNode> pclLeft, CRef<CNode> pclRight, bool bAppending);
    void xRemoveLeaf(CNode& clLeaf);
    void xRefreshTotals(const CNode& clNode);
    void xRefreshTotalsIfStale(const CNode& clLeaf);

    bool xbCountsExactly(_eVPRECISION ePrecision);
    int64_t xllEstimateRank(const stKeyProbe& stProbe, stCursor& stGap);
    int64_t xllCountRange(const stKeyProbe& stFrom, const stKeyProbe& stTo);

    void xCloseBuildNode(stReindexInfo& stInfo, size_t nLevel, bool bLast);

    struct stSurvey;
    stSurvey xstSurvey(const CFileUser& clUser);
    void xCheckSubtree(const CRef<CNode>& pclNode, const stCursor& stLower, const stCursor& stUpper, stSurvey& stSeen);

    CKeyOrder m_clOrder;
    bool m_bWeighted;
    bool m_bBuildStatistic = false;
    std::unique_ptr<CNodeStore> m_pclStore;
    std::unique_ptr<CTreePreloader> m_pclPreloader;  ///< reads the store, so it ends first
    std::vector<stPathStep> m_astPath;               ///< of the change under way, the root first
    uint32_t m_nLastEntry = 0;                       ///< where the latest read landed in its leaf
    int64_t m_llRecordAhead = recnum::None;          ///< of the entry beyond where the latest read landed
};
