#pragma once

#include <cstdint>
#include <vector>

#include "index/KeyOrder.h"
#include "index/RecordSequence.h"
#include "storage/Options.h"

class CDataAccess;
class CItem;
class CLastItemKeyMemory;
class CRecord;

/// What a memory table gives to its indexes and to the positions on them. CTableMemory derives from it.
class IIndexedTable {
public:
    enum class eFILL {
        None,          ///< the access's fill is over, or runs on the calling thread
        InIndexOrder,  ///< it runs, and each record that it adds goes after every entry of that index
        InAnyOrder,
    };

    /// Null for a number that the table does not have.
    virtual CRecord* pclGetRecord(int64_t llRecord) const = 0;
    /// What a wait for a fill needs: any record that it adds, or only its end (or its failure).
    enum class eFILLWAIT { Record, End };

    /// The fill as a reader of the index of that item sees it; without an item, whether one runs.
    virtual eFILL eGetFill(CDataAccess* pclAccess, const CItem* pclIndexed) const = 0;
    /// Leaves the table's and the access's sections until the fill has done what the wait needs, for that time at
    /// most; takes them again, and raises a pending error of the fill.
    virtual void xWaitForFill(CDataAccess* pclAccess, uint32_t nMilliseconds, eFILLWAIT eWait) = 0;

    // Hints for a browse, which reads records in no order of their places: the first brings the place where that
    // record's address lies into the cache, the second the record itself. Neither reads it, nor fails.
    virtual void PrefetchPlace(int64_t /*llRecord*/) const {}
    virtual void PrefetchRecord(int64_t /*llRecord*/) const {}

protected:
    ~IIndexedTable() = default;
};

/// The active records of a memory table in the order of one item, as a B-tree would give it or reversed. It holds
/// their numbers, with the first bytes of each one's key as it was inserted, and reads the rest of the keys from the
/// table. The caller holds the table's section.
///
/// Searches and steps wait for a fill that runs on another thread; the index must outlive such a wait. A read that
/// finds no entry gives recnum::None and leaves its position where it was.
class CIndexMemory {
public:
    /// The item outlives the index.
    CIndexMemory(IIndexedTable* piTable, CItem* pclItem, _eVORDER eOrder);

    CItem* pclGetItem() const { return m_pclItem; }
    _eVORDER eGetOrder() const { return m_eOrder; }
    int64_t llGetCount() const { return m_clRecords.llGetCount(); }
    int64_t llGetRecordAt(int64_t llRank) const { return m_clRecords[llRank]; }
    /// Reverses the index when the order changes.
    void SetOrder(_eVORDER eOrder);

    // What the memory budget charges: an array that grows by whole steps.
    void SetGrowingStep(uint32_t nStep) { m_nGrowingStep = nStep; }
    uint32_t nGetGrowingStep() const { return m_nGrowingStep; }
    bool bNextInsertWillGrowSize(int64_t llCount) const;
    static int64_t nSizeOf(int64_t llCount, uint32_t nStep);

    // Changes. Only the last two correct the access's own position and the saved ones.

    void Empty();
    /// Replaces the content by the active ones among the records 1 to `llRecordCount`, equal keys in record order.
    void xInsertTabRecord(CDataAccess* pclAccess, int64_t llRecordCount);
    /// For a table that is about to be filled in no order of this index, from its first record on: the entries of
    /// the records that it adds at its end are made in one sort when the index is next read or changed otherwise,
    /// or by xCatchUp. Nothing when the index or the table has entries, or when a position would have to follow
    /// each entry made (one on a rank, of the access or of its context).
    void Defer(CDataAccess* pclAccess, int64_t llRecordCount);
    bool bDeferred() const { return m_bDeferred; }
    /// Makes the entries that wait: the index holds then every active record it was given, as if one by one.
    void xCatchUp(CDataAccess* pclAccess);
    /// Inserts after the entries with an equal key, and gives the rank.
    int64_t xoInsert(CDataAccess* pclAccess, CRecord* pclRecord);
    /// With opt::AffectBrowse the access's position goes to the new entry.
    void xInsertRecord(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t dwOptions);
    /// Quickest while the stored record of that number still has its old key. Nothing for one that has no entry.
    void xDeleteRecord(CDataAccess* pclAccess, CRecord* pclRecord);

    /// `oRank` is that of the entry.
    static void xUpdateSavedPositionAfterInsertion(CLastItemKeyMemory* pclPosition, int64_t oRank, uint32_t dwOptions);
    static void xUpdateSavedPositionAfterDeletion(CLastItemKeyMemory* pclPosition, int64_t oRank);

    // Reads

    /// As CBTree::xbSearch, with a position that may be null. With `bConvert` the value is in the item's stored form,
    /// else key bytes. With `bNeighbour` it gives the entry after the one found, and answers whether that matches too.
    bool xbSearch(CDataAccess* pclAccess, int64_t* pllRecord, CLastItemKeyMemory* pclPosition, const void* pValue,
                  uint32_t nSize, bool bExact, bool bConvert, bool bForward, bool bNeighbour = false,
                  bool bExcludeValue = false, int32_t nConversion = 0);
    /// First and last end the position's search. With opt::Distinct the count is one of distinct keys.
    int64_t xllParse(CDataAccess* pclAccess, CLastItemKeyMemory* pclPosition, ePARSEDIRECTION eDirection,
                     int64_t llCount, uint32_t dwOptions);
    /// 1000 x n / total, rounded up, for the n-th entry; -1 in an empty index.
    int32_t xnGetPosition(const CLastItemKeyMemory* pclPosition, _eVPRECISION ePrecision) const;
    void xSetPosition(int64_t* pllRecord, CLastItemKeyMemory* pclPosition, int32_t nThousandths,
                      _eVPRECISION ePrecision) const;

private:
    /// How many first bytes of its key each entry keeps.
    static constexpr uint32_t PrefixSize = 8;
    /// The first `nSize` bytes (at most PrefixSize) as an unsigned number that orders as they do, zeros after them.
    static uint64_t ullPrefixOf(const void* pKey, uint32_t nSize);
    /// What an entry of that key keeps: nothing in a collated index, whose keys do not compare as bytes.
    uint64_t ullTagOf(const uint8_t* pbyKey) const;
    const uint8_t* xpbyGetKey(CDataAccess* pclAccess, int64_t llRecord) const;
    std::vector<uint8_t> xabyCopyKey(CDataAccess* pclAccess, int64_t llRecord) const;
    int nCompare(const void* pFirst, const void* pSecond, uint32_t nSize) const;
    int64_t xllBound(CDataAccess* pclAccess, const void* pKey, uint32_t nSize, bool bAfterEquals) const;
    int64_t xllStep(CDataAccess* pclAccess, const CLastItemKeyMemory& clPosition, ePARSEDIRECTION eDirection,
                    int64_t llCount, bool bDistinct) const;
    int64_t llLand(CLastItemKeyMemory* pclPosition, int64_t llRank) const;
    /// Puts back on its record a position that a change of another context moved: the index corrects the positions
    /// of the context that changes it only, and a thread's context shares its parent's memory tables.
    void xFollowRecord(CDataAccess* pclAccess, CLastItemKeyMemory* pclPosition) const;
    /// Before the read of the entry at that rank, of a browse that goes on in that direction.
    void PrefetchAhead(int64_t llRank, bool bForward) const;
    void xUpdateManagerPositions(CDataAccess* pclAccess, int64_t llRank, bool bInserted);
    CLastItemKeyMemory* pclGetOwnPosition(CDataAccess* pclAccess) const;
    /// Whether an entry made now would move no position, so that it can wait.
    bool bMovesNoPosition(CDataAccess* pclAccess) const;

    IIndexedTable* m_piTable;
    CItem* m_pclItem;
    _eVORDER m_eOrder;
    CKeyOrder m_clOrder;
    uint32_t m_nKeySize;
    uint32_t m_nGrowingStep = 10;
    CRecordSequence m_clRecords;
    /// The records 1 to m_llDeferred have no entries yet, and will have theirs when they are active.
    bool m_bDeferred = false;
    int64_t m_llDeferred = 0;
};
