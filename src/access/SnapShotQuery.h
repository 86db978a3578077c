#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "access/GroupHash.h"
#include "access/SnapShot.h"

class IExpEvaluable;
class IInfoRubrique;

/// The result set of a SELECT with aggregates, GROUP BY or HAVING. Its fill, always in the command, copies no source
/// row: each row finds or makes the record of its group and adds to the aggregates there. At the end the averages are
/// divided and the groups that fail HAVING are deleted.
///
/// Groups compare their values byte for byte, texts of a key in their key form; a null value is a group of its own,
/// apart from the empty one. Aggregates pass over null values; a sum, an average, a minimum or a maximum of no value
/// stays null.
class CSnapShotQuery : public CSnapShot {
public:
    CSnapShotQuery(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext);
    ~CSnapShotQuery() override;

    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::SnapShotQuery; }
    /// Builds the aggregates, the group items and the items that only HAVING reads, from the SQL library's lists.
    void xInit(IEnumInfoRubrique* piColumns);
    /// Takes a reference.
    void SetHaving(IExpEvaluable* piCondition) override;
    CItemData* vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) override;
    /// Without an item, on the sort item when there is one.
    void xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) override;
    void vxInitAfterCopy(const CSnapShot* pclOther) override;
    /// The result set's part, then the aggregates, the groups and HAVING, for another thread.
    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;

protected:
    CSnapShotQuery();
    void vxCopyContext(CContext* pclContext, CSnapShotQuery* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions);
    void _vTerminate() override;
    void vxInitGroup() override;
    void _vxReportCurrentSourceRecordInSnapShot() override;
    void _vxTermFill() override;
    void _vxInitDistinctRecord() override;
    /// A grouping on one text key of the file whose columns are that item and counts of rows: each run of equal
    /// entries of the item's index is a group, counted there, which takes its shown value from its first row's record
    /// along the road that the source is read by; the rank of each record on that road comes from its own index.
    bool _vxbFillFromKeys(CTableAccess& clSource, CXError* pclError) override;

private:
    /// What the result item of one column holds.
    enum class eCODE : int32_t { Average = 27, Sum = 28, Minimum = 29, Maximum = 30, Count = 31, Plain = 47 };

    struct _stITEMCONNECTION {
        eCODE eCode = eCODE::Plain;
        CRef<CItemData> pclResult;
        CItemData* pclSource = nullptr;  ///< null for a count of rows
        int32_t nIndex = -1;
        bool bDistinct = false;
        int32_t nDistinct = -1;  ///< the rank among the DISTINCT aggregates
        std::vector<uint32_t>* panCounts =
            nullptr;  ///< of an average: the values added, by group, then by group record
    };
    struct _stITEMGROUP {
        CItemData* pclResult = nullptr;
        CItemData* pclSource = nullptr;
    };
    using CDistinctTable = std::unordered_set<std::string>;
    /// One group: its record, the values already counted by each DISTINCT aggregate, and the group's record as
    /// its rows have made it so far, which the table receives once, at the end of the fill.
    struct __CQueryGroupBy {
        int64_t llRecord = -1;  ///< once the fill has written it
        std::vector<CDistinctTable> aclDistinct;
        CRef<CRecord> pclValues;
    };

    void __xAddItemDataInList(IInfoRubrique* piColumn, CItemData* pclResult);
    CItemData* __xpclAddResultItem(CItem* pclItem);
    /// Reads or makes the record of the current source row's group, and gives the group and its rank (null and -1 for
    /// the single group). A group whose counts are kept aside is not touched: its rows only add to those counts.
    __CQueryGroupBy* __xpstPositionOnGroupRecord(bool* pbNewGroup, std::vector<CDistinctTable>** ppaclDistinct,
                                                 int64_t* pllRank);
    /// Adds each group's record as its rows left it, in the order of their first rows.
    void __xWriteGroups();
    /// The row's group key: each value marked null or given with its length, so that null, empty and values of other
    /// lengths all differ.
    void __xFillQueryGroupByWithCurrentRecord(std::string* psKey);
    /// Adds the current row to the aggregates of the current record. nSlot is the group's place in the counts of the
    /// averages: its rank among the groups, or for the single group its record's number less one.
    void __CopyRecordFromTAToSS(bool bNewGroup, size_t nSlot, std::vector<CDistinctTable>* paclDistinct);
    /// Whether every column is a grouped item or a count held in an 8-byte integer, none of distinct values.
    bool __bCountsOnly() const;
    /// Takes the counts of a new group, as its first row left them in the current record, into m_allCounts.
    void __xKeepCountsAside(size_t nRank);
    /// Adds the current row to the counts that a group keeps aside from that place in m_allCounts.
    void __AddToCounts(int64_t llCounts);
    /// Gives the current record the counts that a group kept aside from that place in m_allCounts.
    void __xPutCounts(int64_t llCounts);
    void __xCopyPlainRecord();
    void __xCalculateAverage();
    void __xHavingEvaluation();
    void __FreeHashQueryGroupBy();
    CDataAccess* __pclSource() const { return m_pclSource.get(); }

    std::vector<_stITEMCONNECTION> m_astConnections;
    std::vector<_stITEMGROUP> m_astGroups;
    std::vector<std::unique_ptr<std::vector<uint32_t>>> m_apanAverageCounts;
    /// The groups in the order of their first row, found by the bytes of their values through m_clGroupKeys.
    std::deque<__CQueryGroupBy> m_astGroupList;
    /// The number that the first group's record will have; the groups' records follow it in their order.
    int64_t m_llFirstGroupRecord = -1;
    CGroupHash m_clGroupKeys;
    /// The current row's group key, its bytes kept from one row to the next.
    std::string m_sGroupKey;
    std::vector<uint8_t> m_abyKeyForm;
    CRef<IExpEvaluable> m_piHaving;
    std::vector<int64_t> m_allValues;
    bool m_bHasAggregates = false;
    int32_t m_nDistinctAggregates = 0;
    std::vector<CDistinctTable> m_aclSingleGroupDistinct;
    /// The single group's record has aggregates that its table has not yet received.
    bool m_bSingleGroupPending = false;
    std::vector<CRef<CItem>> m_apclHiddenItems;
    /// A grouping of counts only keeps each group's counts as numbers while the rows come, and copies no record for
    /// a row: the connections of the counts, and the counts of all the groups one after another.
    bool m_bCountsAside = false;
    std::vector<size_t> m_anCountConnections;
    std::vector<int64_t> m_allCounts;
    /// By a group's rank: where its counts begin in m_allCounts, or -1 when its record holds them. A row of such a
    /// group reads this and its counts, which lie close together, and neither the group nor its record.
    std::vector<int64_t> m_allCountsAt;
};
