// The fill of a SELECT with grouping: one record per group, found by the bytes of its values.
#include "access/SnapShotQuery.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "host/ExpEvaluable.h"
#include "host/InfoRubrique.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"
#include "tables/Table.h"
#include "tables/TableVX.h"
#include "values/Any.h"
#include "values/Calculation.h"

namespace {

/// A result set of this prefix is a branch of a union: over an empty source it has no row at all.
constexpr const char* UnionBranchPrefix = "UNION_SRC";
/// The form of a text key in which a group compares its texts.
constexpr int32_t GroupKeyConversion = 16;
/// The options of a browse on the sort item.
constexpr uint64_t SortedBrowse = 0x4;
/// A count kept aside whose value is still undefined: no row has counted yet.
constexpr int64_t UndefinedCount = -1;

/// The bytes of a value, as a group or a DISTINCT aggregate compares them.
std::string sBytesOf(const CAny& clValue) {
    // The bytes are copied out because the view points into the value, while a DISTINCT set keeps
    // them long after the value is gone.
    const std::string_view svData = clValue.svGetUtilData();
    return std::string(svData);
}

/// Whether the value of the item, a plain text of one byte a character, is the bytes of the record up to the first
/// zero within the text's useful size: those that its value would hold.
bool bTextWhereItLies(const CItemData& clItem) {
    const uint16_t wType = clItem.nGetKLType() & type::CodeMask;
    return !clItem.bCalculated() && !clItem.bComposed_() && !clItem.bMemo_() && clItem.bLiteral_() &&
           (wType == type::Text || wType == type::AnsiString);
}

/// Adds one 8-byte count of rows.
void Increment(CAny* pclValue) {
    // A null or empty value becomes 1 at once, so the first counted row gives a defined count.
    if (pclValue->bIsNull() || pclValue->bIsEmpty()) {
        pclValue->SetI8(1);
        return;
    }
    pclValue->SetNull(false);
    pclValue->nIncremente();
}

}  // namespace

CSnapShotQuery::CSnapShotQuery(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                               CContext* pclContext)
    : CSnapShot(pszName, pclTable, pclParameters, pclContext) {
    // A grouping is filled in the command that makes it.
    m_bThreadAllowed = false;
    // The fill keeps its groups, its key buffer and its counts in members that the methods below
    // use without a lock.
    m_bThreadedFill = false;
}

CSnapShotQuery::~CSnapShotQuery() {
    CSnapShotQuery::_vTerminate();
}

// The connections go before the average counts because each average's connection holds a bare
// pointer into one of those vectors. A second call returns at once.
void CSnapShotQuery::_vTerminate() {
    if (m_bTerminated) return;
    m_astConnections.clear();
    m_astGroups.clear();
    m_apanAverageCounts.clear();
    m_piHaving.Reset();
    __FreeHashQueryGroupBy();
    CSnapShot::_vTerminate();
}

void CSnapShotQuery::SetHaving(IExpEvaluable* piCondition) {
    m_piHaving = CRef<IExpEvaluable>::Share(piCondition);
}

// ---- Initialisation

CItemData* CSnapShotQuery::__xpclAddResultItem(CItem* pclItem) {
    CItemData* pclItemData = pclItem->bMemo_() ? new CItemDataMemo(this, pclItem) : new CItemData(this, pclItem);
    // This reference covers the steps that may throw: if the initialisation or the insertion
    // fails, the scope exit releases the item. On success it is released too, so the caller gets a
    // pointer that it does not own.
    pclItemData->AddRef();
    const ScopeExit clRelease([pclItemData] { pclItemData->dwRelease(); });
    pclItemData->xInitLastItem(false);
    xAddItemData(pclItemData);
    return pclItemData;
}

// Ties one result item to what feeds it: an aggregate with its code and argument, or a plain
// column with its source item. The fill walks these connections for every row, so a result item
// without one receives no aggregate.
void CSnapShotQuery::__xAddItemDataInList(IInfoRubrique* piColumn, CItemData* pclResult) {
    _stITEMCONNECTION stConnection;
    stConnection.pclResult = CRef<CItemData>::Share(pclResult);
    CDataAccess* pclSource = __pclSource();
    if (piColumn->eGetKind() == eCOLUMNKIND::Aggregate) {
        IInfoRubrique* piAggregate = piColumn->piGetAggregate();
        stConnection.eCode = static_cast<eCODE>(piAggregate->nGetAggregateCode());
        const char* pszAggregated = piAggregate->pszGetAggregatedItem();
        // An aggregate without an argument, such as COUNT(*), gets a null source. The fill reads
        // that as "defined in each row", so every row counts.
        stConnection.pclSource =
            pszAggregated ? pclSource->vpclQuery_GetItemData(nullptr, pszAggregated, eITEMSEARCHLEVEL::ThisAccess)
                          : nullptr;
        if (stConnection.pclSource)
            pclResult->pclGetItem()->xSetCaption(stConnection.pclSource->pclGetItem()->pszGetCaption());
        stConnection.nIndex = piAggregate->nGetPosition() - 1;
        m_bHasAggregates = true;
        // The counts live in a vector behind a unique pointer, so the address kept in the
        // connection stays good when a further average makes the outer list grow.
        if (stConnection.eCode == eCODE::Average) {
            m_apanAverageCounts.push_back(std::make_unique<std::vector<uint32_t>>());
            stConnection.panCounts = m_apanAverageCounts.back().get();
        }
        // DISTINCT cannot change a minimum or a maximum, so those two keep no set of seen values.
        stConnection.bDistinct =
            !piColumn->bAllValues() && stConnection.eCode != eCODE::Minimum && stConnection.eCode != eCODE::Maximum;
        // The number is the place of this aggregate's set in the group's list of DISTINCT sets.
        // With COUNT(DISTINCT a) and SUM(DISTINCT b) they get 0 and 1, and each group is later
        // given two sets.
        if (stConnection.bDistinct) stConnection.nDistinct = m_nDistinctAggregates++;
    } else {
        // The source name that the column gives is tried first. If it is missing, empty or not
        // found, the column's own name is searched instead.
        const char* pszSource = piColumn->pszGetSourceItemName();
        if (pszSource && *pszSource)
            stConnection.pclSource =
                pclSource->vpclQuery_GetItemData(nullptr, pszSource, eITEMSEARCHLEVEL::WithSources);
        if (!stConnection.pclSource)
            stConnection.pclSource =
                pclSource->vpclQuery_GetItemData(nullptr, piColumn->pszGetName(), eITEMSEARCHLEVEL::WithSources);
        if (stConnection.pclSource)
            pclResult->pclGetItem()->xSetCaption(stConnection.pclSource->pclGetItem()->pszGetCaption());
        stConnection.nIndex = piColumn->nGetPosition();
    }
    m_astConnections.push_back(std::move(stConnection));
}

// Builds the result items in three passes whose order matters: the selected columns first, then
// the grouping columns, which look up result items made by the first pass, and last the columns
// that HAVING alone needs.
void CSnapShotQuery::xInit(IEnumInfoRubrique* piColumns) {
    const CTableDesc* pclDesc = pclGetTableDesc();
    // The bytes past the described items, and the empty slots that the description reserved for them.
    uint32_t nOffset = 0;
    // A null item in the description marks a slot reserved for a hidden item. The others move the
    // end of the record: items at offset 4 with size 8 and at offset 12 with size 4 leave nOffset
    // at 16. Composed keys do not take part in that end.
    std::vector<uint32_t> anHiddenSlots;
    for (uint32_t i = 0; i < pclDesc->nGetNumItems(); ++i) {
        const CItem* pclItem = pclDesc->pclGetItem(i);
        if (!pclItem)
            anHiddenSlots.push_back(i);
        else if (!pclItem->bIsComposedKey())
            nOffset = std::max(nOffset, pclItem->nGetOffset() + pclItem->nGetTotalSize());
    }
    for (IInfoRubrique* piColumn = piColumns->piGetSelectItem(true); piColumn;
         piColumn = piColumns->piGetSelectItem(false)) {
        CItem* pclItem = pclDesc->pclGetItem(piColumn->pszGetName());
        // A selected column that the description does not hold gets neither an item nor a
        // connection.
        if (!pclItem) continue;
        __xAddItemDataInList(piColumn, __xpclAddResultItem(pclItem));
    }
    for (IInfoRubrique* piColumn = piColumns->piGetGroupItem(true); piColumn;
         piColumn = piColumns->piGetGroupItem(false)) {
        _stITEMGROUP stGroup;
        stGroup.pclResult = pclGetItemData(piColumn->pszGetName());
        stGroup.pclSource =
            __pclSource()->vpclQuery_GetItemData(nullptr, piColumn->pszGetName(), eITEMSEARCHLEVEL::ThisAccess);
        // A grouping column takes part in the key only when both its ends are found, so the fill
        // can use the two pointers of a group untested.
        if (stGroup.pclResult && stGroup.pclSource) m_astGroups.push_back(stGroup);
    }
    // The items that only HAVING reads lie past the described ones, in the bytes that the description reserved.
    size_t nHidden = 0;
    for (IInfoRubrique* piColumn = piColumns->piGetHavingItem(true); piColumn;
         piColumn = piColumns->piGetHavingItem(false)) {
        // A HAVING column that the description or an earlier pass has already given is used as it
        // is, without a hidden twin.
        if (pclDesc->pclGetItem(piColumn->pszGetName()) || pclGetItemData(piColumn->pszGetName())) continue;
        eVXTYPES eType = piColumn->eGetType(__pclSource());
        uint32_t nSize = piColumn->nGetSize(__pclSource());
        if (piColumn->eGetKind() == eCOLUMNKIND::Item) {
            // For a plain item the type and size come from the source item itself. The column's
            // own answer stands for the other kinds, or when the source item is not found.
            if (CItemData* pclSource = __pclSource()->vpclQuery_GetItemData(nullptr, piColumn->pszGetName(),
                                                                            eITEMSEARCHLEVEL::WithSources)) {
                eType = pclSource->pclGetItem()->eGetAnalysisType();
                nSize = pclSource->pclGetItem()->nGetItemSize();
            }
        }
        // Each hidden item uses up one reserved slot, and the loop ends when none is left.
        if (nHidden >= anHiddenSlots.size()) break;
        const uint32_t nSlot = anHiddenSlots[nHidden++];
        auto pclItem = MakeRef<CItem>(piColumn->pszGetName(), __pclSource()->pszGetName(), piColumn->pszGetName(), -1,
                                      nSlot, nSlot, -1, 1u, nSize, nOffset, eType, "");
        // The next hidden item begins where this one ends: from offset 16, an item of 8 bytes
        // moves the offset to 24.
        nOffset += pclItem->nGetTotalSize();
        m_apclHiddenItems.push_back(pclItem);
        CItemData* pclResult = __xpclAddResultItem(pclItem.get());
        pclResult->SetVisibility(false);
        __xAddItemDataInList(piColumn, pclResult);
    }
}

CItemData* CSnapShotQuery::vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) {
    // Without a table name, or with this result's own name, only the connected result items are
    // searched, and a miss does not go on to the source.
    if (!pszTable || STR_nCmpLogiqueAnsiFast(pszTable, pszGetName()) == 0) {
        for (const _stITEMCONNECTION& stConnection : m_astConnections)
            if (STR_nCmpLogiqueAnsiFast(stConnection.pclResult->pszGetName(), pszItem) == 0)
                return stConnection.pclResult.get();
        return nullptr;
    }
    // Another table name is passed to the source unless the search is limited to this access.
    // WithSources is lowered to ThisAccess on the way, so that the search goes down one level and
    // no further.
    if (eLevel == eITEMSEARCHLEVEL::ThisAccess || !__pclSource()) return nullptr;
    return __pclSource()->vpclQuery_GetItemData(
        pszTable, pszItem, eLevel == eITEMSEARCHLEVEL::WithSources ? eITEMSEARCHLEVEL::ThisAccess : eLevel);
}

void CSnapShotQuery::xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) {
    // A browse that names no item follows the sorted item if there is one, with the sorted option
    // added to those of the caller.
    if ((!pszItem || !*pszItem) && pclGetSortedItem())
        return CTableAccess::xVLitxxx(pclGetSortedItem()->pszGetName(), eDirection, llCount, ullOptions | SortedBrowse);
    CTableAccess::xVLitxxx(pszItem, eDirection, llCount, ullOptions);
}

void CSnapShotQuery::vxInitAfterCopy(const CSnapShot* pclOther) {
    CSnapShot::vxInitAfterCopy(pclOther);
    const auto* pclGrouped = dynamic_cast<const CSnapShotQuery*>(pclOther);
    if (!pclGrouped) return;
    // The connections are tied again to this view's own result items, found by name; one whose
    // name is not found here is dropped. The source items stay those of the other view.
    for (const _stITEMCONNECTION& stOther : pclGrouped->m_astConnections) {
        _stITEMCONNECTION stConnection = stOther;
        stConnection.pclResult = CRef<CItemData>::Share(pclGetItemData(stOther.pclResult->pszGetName()));
        // The pointer copied from the other view leads into a vector that the other view owns, so
        // it must not be kept.
        stConnection.panCounts = nullptr;
        if (stConnection.pclResult) m_astConnections.push_back(std::move(stConnection));
    }
}

// Makes an empty object for vxpclCopyContext, with the same thread flags as the public
// constructor. vxCopyContext must then fill it.
CSnapShotQuery::CSnapShotQuery() {
    m_bThreadAllowed = false;
    m_bThreadedFill = false;
}

CDataAccess* CSnapShotQuery::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                              uint32_t dwOptions) {
    // The unique pointer frees a half-made copy if the copying throws. Once it is complete,
    // release hands the ownership to the caller.
    std::unique_ptr<CSnapShotQuery> pclCopy(new CSnapShotQuery());
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

void CSnapShotQuery::vxCopyContext(CContext* pclContext, CSnapShotQuery* pclSource, CHashTableBounce* pclMap,
                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CSnapShot::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    // The source's lists are walked under its lock, so that they do not change in the middle of
    // the copy.
    const CCriticalScope clSection(*pclSource);
    const auto xpclCopy = [&](CItemData* pclItem) {
        return xpclCopyOf(pclItem, pclContext, pclMap, piInfo, dwOptions);
    };
    m_allValues = pclSource->m_allValues;
    // Each average keeps counts of its own, by group record.
    std::unordered_map<const std::vector<uint32_t>*, std::vector<uint32_t>*> clCounts;
    // The map leads from each old counts vector to its new one. The connections copied next use it
    // to point at this object's counts and never at those of the source, which would be written by
    // two fills.
    for (const auto& panCounts : pclSource->m_apanAverageCounts) {
        m_apanAverageCounts.push_back(std::make_unique<std::vector<uint32_t>>(*panCounts));
        clCounts[panCounts.get()] = m_apanAverageCounts.back().get();
    }
    for (const _stITEMCONNECTION& stOther : pclSource->m_astConnections) {
        _stITEMCONNECTION stConnection = stOther;
        stConnection.pclResult = CRef<CItemData>::Share(xpclCopy(stOther.pclResult.get()));
        stConnection.pclSource = xpclCopy(stOther.pclSource);
        // The lookup finds each non-null pointer, because xInit takes them from the same list that
        // the loop above has just copied.
        stConnection.panCounts = stOther.panCounts ? clCounts.at(stOther.panCounts) : nullptr;
        m_astConnections.push_back(std::move(stConnection));
    }
    for (const _stITEMGROUP& stOther : pclSource->m_astGroups)
        m_astGroups.push_back({xpclCopy(stOther.pclResult), xpclCopy(stOther.pclSource)});
    // The condition is copied with the same map as the items.
    if (pclSource->m_piHaving)
        m_piHaving = CRef<IExpEvaluable>::Share(pclSource->m_piHaving->vxpiCopyContext(pclMap, piInfo, dwOptions));
    m_bHasAggregates = pclSource->m_bHasAggregates;
    m_nDistinctAggregates = pclSource->m_nDistinctAggregates;
    // The hidden items are shared with the source through their references, unlike the item data
    // built on them, which is copied.
    m_apclHiddenItems = pclSource->m_apclHiddenItems;
}

// ---- Fill

void CSnapShotQuery::_vxInitDistinctRecord() {
    // With grouping, the group key already brings equal rows together, so the base class prepares
    // its distinct records only when there is no grouping. The flag itself gets its value back
    // afterwards.
    const bool bSaved = m_bDistinctRecords;
    m_bDistinctRecords = bSaved && m_astGroups.empty();
    CSnapShot::_vxInitDistinctRecord();
    m_bDistinctRecords = bSaved;
}

// The group list, the key table and the list of count positions are indexed by the same rank, the
// order in which groups were first met. They must therefore be emptied together; emptying one
// alone would make a rank point at another group.
void CSnapShotQuery::__FreeHashQueryGroupBy() {
    m_bSingleGroupPending = false;
    m_astGroupList.clear();
    m_clGroupKeys.Clear();
    m_aclSingleGroupDistinct.clear();
    m_allCounts.clear();
    m_allCountsAt.clear();
}

// Tells whether the counts may be kept outside the group's record. There must be a grouping and at
// least one aggregate, and each aggregate must be a COUNT without DISTINCT into an 8-byte integer.
// A city with COUNT(*) qualifies; adding SUM(price) does not.
bool CSnapShotQuery::__bCountsOnly() const {
    if (m_astGroups.empty()) return false;
    bool bCounts = false;
    for (const _stITEMCONNECTION& stConnection : m_astConnections) {
        if (stConnection.eCode == eCODE::Plain) continue;
        const CItem& clResult = *stConnection.pclResult->pclGetItem();
        if (stConnection.eCode != eCODE::Count || stConnection.bDistinct || stConnection.pclResult->bComposed_() ||
            clResult.eGetAnalysisType() != eVXTYPES::I8)
            return false;
        bCounts = true;
    }
    return bCounts;
}

void CSnapShotQuery::vxInitGroup() {
    // What an earlier fill left is dropped before anything is derived anew, so a view can be
    // filled again.
    __FreeHashQueryGroupBy();
    m_bCountsAside = __bCountsOnly();
    // Groups are written only at the end, yet their record numbers are known from here: the first
    // free number plus the rank. In an empty result the first is 1, so the group of rank 2 will be
    // record 3.
    m_llFirstGroupRecord = m_astGroups.empty() ? recnum::None : xllVNbEnr(countstate::All, opt::NoRefresh) + 1;
    m_anCountConnections.clear();
    for (size_t n = 0; m_bCountsAside && n < m_astConnections.size(); ++n)
        if (m_astConnections[n].eCode == eCODE::Count) m_anCountConnections.push_back(n);
    for (const auto& panCounts : m_apanAverageCounts) panCounts->clear();
    const bool bUnionBranch =
        STR_nCmpLogiqueAnsiFast(std::string(pszGetName()).substr(0, 9).c_str(), UnionBranchPrefix) == 0;
    // An aggregate without grouping gives one row even over an empty source, with counts at 0 and
    // the other aggregates undefined. The call is made only for that effect, so the values that it
    // hands back are not used.
    if (m_bHasAggregates && m_astGroups.empty() && !bUnionBranch) {
        bool bNew = false;
        std::vector<CDistinctTable>* paclDistinct = nullptr;
        int64_t llRank = -1;
        __xpstPositionOnGroupRecord(&bNew, &paclDistinct, &llRank);
    }
}

bool CSnapShotQuery::_vxbFillFromKeys(CTableAccess& clSource, CXError* pclError) {
    // Makes the groups from the index alone, reading about one record per group instead of every
    // row. It answers false when the query or the indexes do not allow that. Each such return
    // comes before the first group is made, so the caller can still fill row by row.
    if (!m_bCountsAside || m_astGroups.size() != 1 || !m_apclHiddenItems.empty()) return false;
    const _stITEMGROUP& stGroup = m_astGroups.front();
    CItemData* pclGrouped = stGroup.pclSource;
    // The group's value and counts of rows, nothing that another item of the row would give.
    for (const _stITEMCONNECTION& stConnection : m_astConnections)
        if (stConnection.pclResult->bComposed_() ||
            (stConnection.eCode == eCODE::Plain ? stConnection.pclSource != pclGrouped
                                                : stConnection.pclSource != nullptr))
            return false;
    // A text of one byte a character, held in its key form by the result's key as by the file's: equal keys are one
    // group on either road. A value that may be null would be a group of its own, which the index does not tell.
    auto* pclTable = dynamic_cast<CTableVX*>(clSource.pclGetTable());
    if (!pclTable || !pclTable->pclGetFileNdx() || !pclGrouped || pclGrouped->pclGetDataAccess() != &clSource ||
        !bTextWhereItLies(*pclGrouped) || !pclGrouped->pclGetItem()->bIsKey() ||
        !stGroup.pclResult->pclGetItem()->bIsKey() ||
        stGroup.pclResult->pclGetItem()->nGetKeySize() != pclGrouped->pclGetItem()->nGetKeySize() ||
        clSource.bNullSupported() || __pclSource()->bNullSupported())
        return false;
    // Every row, as a browse without condition, filter or bounds reads them along the source's key.
    if (clSource.bActiveISQLFilter() || __pclSource()->bActiveISQLFilter()) return false;
    // The item along which the source is browsed gives the order of the rows, and with it the
    // order of the groups. It must be a simple key, so that its index can give that order.
    CItemData* pclParsed = clSource.pclGetItemData(clSource.pszGetQueryParseKey());
    if (!pclParsed || !pclParsed->pclGetItem()->bIsKey() || pclParsed->bComposed_()) return false;
    for (const CItemData* pclKey : clSource.clGetKeyItemDatas()) {
        const CLastItem* pclPosition = pclKey->pclGetLastItem();
        if (pclPosition && (pclPosition->bActiveCondition() || pclPosition->bActiveSearch())) return false;
    }

    // The rank of each record along the road of the source, then the runs of the grouped item's entries: their
    // lengths, and the record of least rank in each, its first row.
    constexpr uint32_t NoRank = UINT32_MAX;
    // When the source is browsed by the grouped item itself, an entry's position is already its
    // rank, and a single walk is enough.
    const bool bSameKey = pclParsed->pclGetItem() == pclGrouped->pclGetItem();
    // Example: the index holds A for records 5 and 2, then B for record 1, and the browse meets 1,
    // 2, 5, which gives them ranks 0, 1, 2. Run A is then 2 rows, first rank 1, entry 0; run B is
    // 1 row, first rank 0, entry 2. After the sort B comes before A, as reading the rows would
    // have it.
    struct stRun {
        uint32_t nRows = 0;
        uint32_t nFirstRank = NoRank;
        uint32_t nEntry = 0;  ///< where its records begin in allRecords
    };
    std::vector<uint32_t> anRanks;
    std::vector<int64_t> allRecords;
    std::vector<stRun> astRuns;
    uint32_t nParsed = 0;
    bool bInStep = true;
    std::vector<const CItem*> apclKeys;
    // The browse key is put first because the entries of the grouped key need the ranks that its
    // walk fills in. An entry that comes without a rank makes the whole attempt fall back to the
    // records.
    if (!bSameKey) apclKeys.push_back(pclParsed->pclGetItem());
    apclKeys.push_back(pclGrouped->pclGetItem());
    const size_t nGroupedKey = apclKeys.size() - 1;
    const int64_t llActive =
        pclTable->xllWalkKeys(&clSource, apclKeys, [&](size_t nKey, bool bNewRun, int64_t llRecord) {
            // Records index a vector and ranks are 32-bit numbers, so a record number outside that
            // range clears the flag. The walk goes on, but its result will be discarded.
            if (llRecord < 0 || llRecord >= INT32_MAX) {
                bInStep = false;
                return;
            }
            const auto nRecord = static_cast<size_t>(llRecord);
            if (nKey != nGroupedKey) {
                // The table at least doubles when it grows, which keeps the walk from copying it
                // at each entry: with 100 ranks, record 100 makes it 200 long. The new places hold
                // NoRank until their record is met.
                if (anRanks.size() <= nRecord) anRanks.resize(std::max(nRecord + 1, anRanks.size() * 2), NoRank);
                // A record met twice in the browse index would have two ranks, so the index does
                // not match the records one to one.
                if (anRanks[nRecord] != NoRank) bInStep = false;
                anRanks[nRecord] = nParsed++;
                return;
            }
            const uint32_t nRank = bSameKey ? static_cast<uint32_t>(allRecords.size())
                                            : (nRecord < anRanks.size() ? anRanks[nRecord] : NoRank);
            if (nRank == NoRank) bInStep = false;
            // A new run notes where its records start in the common list. The first entry of the
            // walk must open a run, as the next line takes the last one.
            if (bNewRun) astRuns.push_back({0, NoRank, static_cast<uint32_t>(allRecords.size())});
            stRun& stLast = astRuns.back();
            ++stLast.nRows;
            stLast.nFirstRank = std::min(stLast.nFirstRank, nRank);
            allRecords.push_back(llRecord);
        });
    // Indexes that do not hold each active record once, as the records would, leave the grouping to the records.
    if (!bInStep || static_cast<int64_t>(allRecords.size()) != llActive ||
        (!bSameKey && static_cast<int64_t>(nParsed) != llActive))
        return false;
    // Safe to index without a test from here on, because the check above has established that
    // every listed record has a rank.
    const auto nRankOf = [&](uint32_t nEntry) {
        return bSameKey ? nEntry : anRanks[static_cast<size_t>(allRecords[nEntry])];
    };
    // The groups in the order of their first rows, which gives their records the numbers that the rows would.
    std::sort(astRuns.begin(), astRuns.end(),
              [](const stRun& stA, const stRun& stB) { return stA.nFirstRank < stB.nFirstRank; });

    for (const stRun& stRun : astRuns) {
        _xCancelOnUserRequest();
        // The run's rows in their order, of which the first whose record reads and reports makes the group; a row that
        // fails is reported in the fill's error and left out, as on the records' road.
        std::vector<uint32_t> anEntries;
        // Counts the rows of the run not yet given up, the one being tried included. With 5 rows
        // of which the first fails, it is 4 when the second makes the group; that row gives 1 and
        // the other 3 are added below, for a count of 4.
        uint32_t nLeft = stRun.nRows;
        bool bMade = false;
        for (uint32_t nTried = 0; !bMade && nLeft > 0; ++nTried, --nLeft) {
            uint32_t nEntry = stRun.nEntry;
            // The first try needs only the entry of least rank, found by a plain scan. The run is
            // sorted by rank only if that row fails, which spares the sort in the usual case.
            if (nTried == 0) {
                while (nRankOf(nEntry) != stRun.nFirstRank) ++nEntry;
            } else {
                if (anEntries.empty()) {
                    for (uint32_t n = 0; n < stRun.nRows; ++n) anEntries.push_back(stRun.nEntry + n);
                    std::sort(anEntries.begin(), anEntries.end(),
                              [&](uint32_t nA, uint32_t nB) { return nRankOf(nA) < nRankOf(nB); });
                }
                nEntry = anEntries[nTried];
            }
            const int64_t llRecord = allRecords[nEntry];
            try {
                clSource.xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
            } catch (const CXError& clError) {
                // A stop asked for by the user is not an error of this row: it must end the fill
                // instead of going on to the next row.
                if (clError.nGetUserErrorCode() == err::InterruptedByUser) throw;
                // No record number is given here, since the row failed before a group record was
                // prepared for it. A failure in the report below names the number of the result's
                // record instead.
                _AddRowError(pclError, clError, recnum::None);
                continue;
            }
            // Comparing this size with the one after the report tells whether the row made a
            // group. If 3 groups became 4, the new one has rank 3; otherwise the key left by the
            // report is looked up.
            const size_t nGroups = m_astGroupList.size();
            try {
                _vxReportCurrentSourceRecordInSnapShot();
            } catch (const CXError& clError) {
                _AddRowError(pclError, clError, llVNumEnr());
                continue;
            }
            bMade = true;
            // The group that the row made, or found when the result's key holds two of the index's runs equal.
            const int64_t llRank =
                m_astGroupList.size() > nGroups ? static_cast<int64_t>(nGroups) : m_clGroupKeys.llFind(m_sGroupKey);
            if (llRank < 0) continue;
            // The rows after the first, each as the records' road would add it.
            const int64_t llCounts = m_allCountsAt[static_cast<size_t>(llRank)];
            // Without counts kept aside, the same source record is reported once for each
            // remaining row. That is enough because the rows share the grouped value and COUNT(*)
            // reads nothing else from them.
            if (llCounts < 0) {
                for (uint32_t n = 1; n < nLeft; ++n) _vxReportCurrentSourceRecordInSnapShot();
                continue;
            }
            int64_t* pllCount = m_allCounts.data() + llCounts;
            // The report has already counted one row, so the remaining nLeft - 1 are added: a run
            // of 5 rows gives 1 + 4 = 5. An undefined count starts from 0, so the marker -1 never
            // enters the sum.
            for (size_t n = 0; n < m_anCountConnections.size(); ++n, ++pllCount)
                *pllCount = (*pllCount == UndefinedCount ? 0 : *pllCount) + (nLeft - 1);
        }
    }
    return true;
}

void CSnapShotQuery::__xFillQueryGroupByWithCurrentRecord(std::string* psKey) {
    // Builds the group's key from one part for each grouping item. An undefined value is a single
    // zero byte, so undefined values form one group, apart from the empty text. A defined one is a
    // byte 1, its length in 4 bytes and its bytes.
    psKey->clear();
    for (const _stITEMGROUP& stGroup : m_astGroups) {
        if (!stGroup.pclSource->bItemValueDefined(nullptr)) {
            psKey->push_back('\0');
            continue;
        }
        CAny clValue;
        std::string_view svBytes;
        // In either branch the bytes are only viewed, in the record or in clValue. The value is
        // declared outside the branches so that it outlives the view, which is read when the key
        // is appended.
        if (bTextWhereItLies(*stGroup.pclSource)) {
            // The bytes that its value would hold, up to the first zero, read in the record without a copy.
            const void* pValue = nullptr;
            uint32_t nSize = 0;
            stGroup.pclSource->xGetAddress(&pValue, &nSize, 0, nullptr);
            const auto* pszText = static_cast<const char*>(pValue);
            svBytes = pszText ? std::string_view(pszText, strnlen(pszText, nSize)) : std::string_view();
        } else {
            stGroup.pclSource->xGetValue(&clValue, 0);
            svBytes = clValue.svGetUtilData();
        }
        const CItem& clResult = *stGroup.pclResult->pclGetItem();
        // The key form decides equality, so texts that differ but give the same key land in the
        // same group. The group shows the text of its first row.
        if (clResult.bIsKey() &&
            (clResult.eGetType() == eITEMTYPE::Text || clResult.eGetType() == eITEMTYPE::UnicodeText)) {
            // Texts that the key holds equal are one group. Their key form, at most the key's size, is made in a
            // buffer kept from row to row.
            m_abyKeyForm.resize(std::max<size_t>(clResult.nGetKeySize(), 1));
            // The key's address and size are passed by pointer and both read back afterwards, so
            // the view must be built from them and not from the buffer.
            void* pKey = m_abyKeyForm.data();
            auto nKeySize = static_cast<uint32_t>(svBytes.size());
            stGroup.pclResult->xCalculateKeyValue(&pKey, svBytes.data(), &nKeySize, GroupKeyConversion);
            svBytes = {static_cast<const char*>(pKey), nKeySize};
        }
        psKey->push_back('\1');
        // The length keeps neighbouring values apart: without it the pairs "a", "bc" and "ab", "c"
        // would both give "abc" and fall into one group.
        const auto nLength = static_cast<uint32_t>(svBytes.size());
        psKey->append(reinterpret_cast<const char*>(&nLength), sizeof nLength);
        psKey->append(svBytes);
    }
}

// Brings the current record to the group of the source's row. A grouping returns its entry, found
// or made; a single group returns null and works on record 1; a plain row is copied and added at
// once, also with null. The entry is used only until the next row, as the list may grow.
CSnapShotQuery::__CQueryGroupBy* CSnapShotQuery::__xpstPositionOnGroupRecord(
    bool* pbNewGroup, std::vector<CDistinctTable>** ppaclDistinct, int64_t* pllRank) {
    CRecord* pclRecord = pclGetCurrentRecord();
    *pllRank = -1;
    if (!m_astGroups.empty()) {
        __xFillQueryGroupByWithCurrentRecord(&m_sGroupKey);
        if (const int64_t llRank = m_clGroupKeys.llFind(m_sGroupKey); llRank >= 0) {
            // The group's record is taken as its rows left it, not read back from the table: the table gets it once,
            // at the end of the fill.
            const auto nRank = static_cast<size_t>(llRank);
            __CQueryGroupBy& stGroup = m_astGroupList[nRank];
            *pbNewGroup = false;
            *pllRank = llRank;
            *ppaclDistinct = &stGroup.aclDistinct;
            // A group whose counts are kept aside needs no record to count a row, so the copy is
            // skipped. The current record then holds another group's values, and the caller must
            // not aggregate into it.
            if (m_allCountsAt[nRank] < 0)
                vxClone(stGroup.pclValues.get(), pclRecord, recordclone::Values | recordclone::Memos);
            pclRecord->SetRecNum(m_llFirstGroupRecord + llRank);
            return &stGroup;
        }
        *pbNewGroup = true;
        CDataAccess::xVRAZ("*", 0, nullptr);
        for (const _stITEMCONNECTION& stConnection : m_astConnections) {
            if (stConnection.pclResult->bComposed_()) continue;
            // Sums, averages, minimums and maximums begin undefined, so that the first value that
            // counts is taken as it is and not compared with or added to a reset value.
            if (stConnection.eCode != eCODE::Plain && stConnection.eCode != eCODE::Count) {
                pclRecord->vItemValueDefined(stConnection.pclResult->pclGetItem(), false,
                                             stConnection.pclResult->nGetItemMemoIndice());
            } else if (stConnection.eCode == eCODE::Plain && stConnection.pclSource &&
                       stConnection.pclSource->bCalculated()) {
                // A calculated column is evaluated on the group's first row, and later rows do not
                // change it.
                CAny clValue;
                stConnection.pclSource->xEvalueColonneCalcule(&clValue);
                stConnection.pclResult->xSetValue(&clValue, 0);
            }
        }
        // The grouping values are written from the first row too. An undefined one is marked
        // undefined in the result instead of being given an empty value.
        for (const _stITEMGROUP& stGroup : m_astGroups) {
            if (stGroup.pclSource->bItemValueDefined(nullptr)) {
                CAny clValue;
                stGroup.pclSource->xGetValue(&clValue, 0);
                stGroup.pclResult->xSetValue(&clValue, 0);
            } else {
                pclRecord->vItemValueDefined(stGroup.pclResult->pclGetItem(), false,
                                             stGroup.pclResult->nGetItemMemoIndice());
            }
        }
        // The group's record goes to the table once its rows have made it, when the fill ends, in the order of the
        // groups' first rows: until then the table is not touched for it.
        // The number that the record will have, which a failure of this row names.
        pclRecord->SetRecNum(m_llFirstGroupRecord + static_cast<int64_t>(m_astGroupList.size()));
        __CQueryGroupBy stNew;
        // The group gets one set of seen values for each DISTINCT aggregate, placed by the number
        // given in __xAddItemDataInList.
        stNew.aclDistinct.resize(static_cast<size_t>(m_nDistinctAggregates));
        // The group's copy stands for the add and the reads of its record that its rows would make: memory that runs
        // out for it moves the result set to the disk as such an add would, and the copy is made once more.
        _xRunMovingToDisk(
            [&] { stNew.pclValues = CRef<CRecord>::Share(vxpclGetClone(pclGetCurrentRecord(), recordclone::All)); });
        __CQueryGroupBy& stGroup = m_astGroupList.emplace_back(std::move(stNew));
        // The entry, its count position and its key must be added together or not at all. If a
        // later step throws, the scope guards take back what was added, so the ranks of the three
        // lists stay equal.
        const ScopeFail clForget([&] { m_astGroupList.pop_back(); });
        // A negative position says that the counts are in the record. __xKeepCountsAside replaces
        // it after the first row.
        m_allCountsAt.push_back(-1);
        const ScopeFail clForgetCounts([&] { m_allCountsAt.pop_back(); });
        *pllRank = m_clGroupKeys.nAdd(m_sGroupKey);
        *ppaclDistinct = &stGroup.aclDistinct;
        return &stGroup;
    }
    if (m_bHasAggregates) {
        *ppaclDistinct = &m_aclSingleGroupDistinct;
        // The existence of a record is the sign that the single group has been started, which is
        // why that record is added at once and not at the end. If another record is current,
        // record 1 is read back.
        if (xllVNbEnr(countstate::All, opt::NoRefresh) != 0) {
            *pbNewGroup = false;
            if (llVNumEnr() != 1)
                _xRunMovingToDisk([this] { CTableAccess::xVLit(1, opt::ReadRecord, eLOCKTYPE::NotAsked, false); });
            return nullptr;
        }
        *pbNewGroup = true;
        CDataAccess::xVRAZ("*", 0, nullptr);
        for (const _stITEMCONNECTION& stConnection : m_astConnections) {
            if (stConnection.pclResult->bComposed_()) continue;
            // Counts start defined at 0 and the other aggregates undefined. This is the row that
            // an empty source leaves.
            const bool bCount = stConnection.eCode == eCODE::Count;
            pclRecord->vItemValueDefined(stConnection.pclResult->pclGetItem(), bCount,
                                         stConnection.pclResult->nGetItemMemoIndice());
            if (bCount) {
                CAny clZero;
                clZero.SetI8(0);
                stConnection.pclResult->xSetValue(&clZero, 0);
            }
            // The single group has one slot for each average, index 0, for record 1.
            if (stConnection.panCounts) stConnection.panCounts->assign(1, 0);
        }
        m_aclSingleGroupDistinct.assign(static_cast<size_t>(m_nDistinctAggregates), {});
        _xRunMovingToDisk([this] { CTableAccess::_xVAjoute(opt::IgnoreDuplicates); });
        return nullptr;
    }
    *pbNewGroup = true;
    *ppaclDistinct = nullptr;
    __xCopyPlainRecord();
    return nullptr;
}

void CSnapShotQuery::__xCopyPlainRecord() {
    CDataAccess::xVRAZ("*", 0, nullptr);
    for (const _stITEMCONNECTION& stConnection : m_astConnections) {
        // A composed item is not set itself, and a column whose source was not found keeps the
        // value of the reset record.
        if (stConnection.pclResult->bComposed_() || !stConnection.pclSource) continue;
        stConnection.pclResult->xSetValue(stConnection.pclSource);
    }
    _xRunMovingToDisk([this] { CTableAccess::_xVAjoute(opt::IgnoreDuplicates); });
}

void CSnapShotQuery::_vxReportCurrentSourceRecordInSnapShot() {
    bool bNew = false;
    std::vector<CDistinctTable>* paclDistinct = nullptr;
    int64_t llRank = -1;
    // Adds one source row to the result: the positioning finds or starts the group, the aggregates
    // take in the row, and the record is saved back to the group's copy.
    __CQueryGroupBy* pstGroup = __xpstPositionOnGroupRecord(&bNew, &paclDistinct, &llRank);
    // The plain row was added to the table by the positioning, so nothing remains to aggregate.
    if (m_astGroups.empty() && !m_bHasAggregates) return;
    // Once a group's counts are kept aside, a row costs a key lookup and an addition, and its
    // record is neither copied nor changed.
    if (pstGroup && !bNew && m_allCountsAt[static_cast<size_t>(llRank)] >= 0)
        return __AddToCounts(m_allCountsAt[static_cast<size_t>(llRank)]);
    // A single group uses its record number less one as slot, so record 1 has slot 0. A group of a
    // grouping uses its rank, which __xWriteGroups turns into a slot by record number.
    const int64_t llSingle = llVNumEnr();
    __CopyRecordFromTAToSS(
        bNew, pstGroup ? static_cast<size_t>(llRank) : static_cast<size_t>(llSingle > 0 ? llSingle - 1 : 0),
        paclDistinct);
    // Rewriting the group's record after each row would pass every row through the whole change path of the table;
    // the record is kept aside instead, and written when the fill ends.
    if (pstGroup) {
        vxClone(pclGetCurrentRecord(), pstGroup->pclValues.get(), recordclone::Values | recordclone::Memos);
        // The counts are taken out after the first row only, when the record holds them in full.
        // From then on those in the group's copy are out of date, until __xPutCounts replaces
        // them.
        if (bNew && m_bCountsAside) __xKeepCountsAside(static_cast<size_t>(llRank));
    } else {
        // The single group's record stays current between rows and is written once by
        // __xWriteGroups.
        m_bSingleGroupPending = true;
    }
}

void CSnapShotQuery::__xKeepCountsAside(size_t nRank) {
    // A group's counts lie side by side, in the order of m_anCountConnections. With two counts in
    // each group and all kept aside, the group of rank 2 begins at 4.
    const size_t nFirst = m_allCounts.size();
    const ScopeFail clForget([&] { m_allCounts.resize(nFirst); });
    for (const size_t n : m_anCountConnections) {
        CItemData& clResult = *m_astConnections[n].pclResult;
        int64_t llCount = UndefinedCount;
        if (clResult.bItemValueDefined(nullptr)) {
            CAny clValue;
            clResult.xGetValue(&clValue, 0);
            // A value that is no plain count leaves the group to its record.
            if (clValue.wGetType() != type::I8 || clValue.bIsNull() || clValue.Get<int64_t>() < 0) {
                // The guard acts only on an exception, so this ordinary return has to remove the
                // counts already added. The position stays negative, and the group goes on through
                // its record.
                m_allCounts.resize(nFirst);
                return;
            }
            llCount = clValue.Get<int64_t>();
        }
        m_allCounts.push_back(llCount);
    }
    // Set last, so that a group is known as kept aside only when all its counts are there.
    m_allCountsAt[nRank] = static_cast<int64_t>(nFirst);
}

void CSnapShotQuery::__AddToCounts(int64_t llCounts) {
    auto* pllCount = m_allCounts.data() + llCounts;
    // Must walk the counts in the order in which __xKeepCountsAside laid them down, since the
    // pointer moves on by one for each connection, whether or not the row counts.
    for (const size_t n : m_anCountConnections) {
        const _stITEMCONNECTION& stConnection = m_astConnections[n];
        // As a count in the record: a row with no value leaves it, and the first that counts makes it 1.
        if (!stConnection.pclSource || stConnection.pclSource->bItemValueDefined(nullptr))
            *pllCount = *pllCount == UndefinedCount ? 1 : *pllCount + 1;
        ++pllCount;
    }
}

void CSnapShotQuery::__xPutCounts(int64_t llCounts) {
    const int64_t* pllCount = m_allCounts.data() + llCounts;
    for (const size_t n : m_anCountConnections) {
        const int64_t llCount = *pllCount++;
        // A count that no row has made defined is left as it is in the group's record.
        if (llCount == UndefinedCount) continue;
        CAny clValue;
        clValue.SetI8(llCount);
        m_astConnections[n].pclResult->xSetValue(&clValue, 0);
    }
}

void CSnapShotQuery::__xWriteGroups() {
    if (m_bSingleGroupPending) {
        // The flag is lowered before the write, so a later call does not write the record again.
        m_bSingleGroupPending = false;
        _xRunMovingToDisk([this] { CTableAccess::xVModifie(llVNumEnr(), 0); });
    }
    if (m_astGroupList.empty()) return;
    // Writing in rank order gives each group the number that m_llFirstGroupRecord plus its rank
    // announced during the fill.
    for (size_t nRank = 0; nRank < m_astGroupList.size(); ++nRank) {
        __CQueryGroupBy& stGroup = m_astGroupList[nRank];
        _xRunMovingToDisk([&] {
            // Everything that the add needs is rebuilt inside the block, because the block may run
            // once more after a move to disk. The counts come after the copy, which would
            // otherwise overwrite them with the first row's.
            vxClone(stGroup.pclValues.get(), pclGetCurrentRecord(), recordclone::Values | recordclone::Memos);
            if (m_allCountsAt[nRank] >= 0) __xPutCounts(m_allCountsAt[nRank]);
            CTableAccess::_xVAjoute(opt::IgnoreDuplicates);
        });
        // The number that the table really gave is kept, as the averages below are placed by it.
        stGroup.llRecord = llVNumEnr();
    }
    // The averages counted their values by group; they are read by the groups' records.
    for (const auto& panCounts : m_apanAverageCounts) {
        // __xCalculateAverage looks for the counts at the record number less one. If the first
        // group became record 3, its count moves from slot 0 to slot 2. The last group has the
        // highest number, which gives the size.
        std::vector<uint32_t> anByRecord(static_cast<size_t>(std::max<int64_t>(m_astGroupList.back().llRecord, 0)), 0);
        for (size_t nRank = 0; nRank < m_astGroupList.size() && nRank < panCounts->size(); ++nRank)
            if (const int64_t llRecord = m_astGroupList[nRank].llRecord;
                llRecord > 0 && static_cast<size_t>(llRecord) <= anByRecord.size())
                anByRecord[static_cast<size_t>(llRecord - 1)] = (*panCounts)[nRank];
        *panCounts = std::move(anByRecord);
    }
}

// Takes the current source row into each aggregate of the current record. The slot is the place of
// the group's counts for averages, and the DISTINCT sets are those of the same group.
void CSnapShotQuery::__CopyRecordFromTAToSS(bool bNewGroup, size_t nSlot, std::vector<CDistinctTable>* paclDistinct) {
    for (const _stITEMCONNECTION& stConnection : m_astConnections) {
        if (stConnection.eCode == eCODE::Plain || stConnection.pclResult->bComposed_()) continue;
        CItemData& clResult = *stConnection.pclResult;
        // An aggregate without a source is defined in every row, which makes COUNT(*) count rows
        // that have no values.
        const bool bDefined = !stConnection.pclSource || stConnection.pclSource->bItemValueDefined(nullptr);
        CAny clValue;
        if (stConnection.pclSource && bDefined) stConnection.pclSource->xGetValue(&clValue, 0);
        bool bUsed = false;
        // Inserting fails when the bytes are already in the set, so a repeated value is marked as
        // used. Of 5, 5 and 7, the second 5 is left out, and a DISTINCT sum gives 12.
        if (stConnection.bDistinct && bDefined && paclDistinct && stConnection.nDistinct >= 0 &&
            static_cast<size_t>(stConnection.nDistinct) < paclDistinct->size())
            bUsed = !(*paclDistinct)[static_cast<size_t>(stConnection.nDistinct)].insert(sBytesOf(clValue)).second;

        CAny clAggregate;
        const bool bAggregateDefined = clResult.bItemValueDefined(nullptr);
        clResult.xGetValue(&clAggregate, 0);
        // An undefined aggregate is turned into null, the state in which the branches below take
        // the first value as it is.
        if (!bAggregateDefined) clAggregate.SetNull();
        const bool bCounts = bDefined && !bUsed && !clValue.bIsNull();
        const auto AddInto = [&] {
            const uint16_t wType = clValue.wGetType();
            // A value whose type code lies outside 2 to 15 is first converted to the type of the
            // aggregate.
            if (wType < 2 || wType > 15) clValue.nCastTo(clAggregate.wGetType());
            if (clAggregate.bIsNull()) {
                clAggregate = clValue;
                return;
            }
            clAggregate.SetNull(false);
            CAny clSum;
            // The sum goes to a separate value, so an addition that fails leaves the aggregate as
            // it was.
            if (!result::bFailed(nAjoute(clAggregate, clValue, &clSum))) clAggregate = clSum;
        };
        switch (stConnection.eCode) {
        // Only the sum is kept in the record here, with the number of values beside it. For 4, an
        // undefined value and 8, that is 12 and 2, from which __xCalculateAverage makes 6.
        case eCODE::Average: {
            if (bCounts) AddInto();
            std::vector<uint32_t>& anCounts = *stConnection.panCounts;
            if (anCounts.size() <= nSlot) anCounts.resize(nSlot + 1, 0);
            // The first row of a group sets its count instead of adding to it, so nothing left in
            // the slot is carried over.
            anCounts[nSlot] = bNewGroup ? (bCounts ? 1u : 0u) : anCounts[nSlot] + (bCounts ? 1u : 0u);
            break;
        }
        case eCODE::Sum:
            if (bCounts) AddInto();
            break;
        case eCODE::Minimum:
        case eCODE::Maximum: {
            if (!bCounts) break;
            // The comparison is strict, so an equal value leaves the aggregate unchanged. A null
            // aggregate takes the row's value without any comparison.
            int bBetter = 0;
            if (!clAggregate.bIsNull()) {
                if (stConnection.eCode == eCODE::Minimum)
                    nInferieur(clValue, clAggregate, &bBetter);
                else
                    nSuperieur(clValue, clAggregate, &bBetter);
            }
            if (clAggregate.bIsNull() || bBetter) clAggregate = clValue;
            break;
        }
        case eCODE::Count:
            // The test is only whether the item is defined and not already seen; the value itself
            // does not matter.
            if (bDefined && !bUsed) Increment(&clAggregate);
            break;
        case eCODE::Plain: break;
        }
        // An aggregate that no value has reached is written as undefined, and not as zero.
        if (clAggregate.bIsNull())
            pclGetCurrentRecord()->vItemValueDefined(clResult.pclGetItem(), false, clResult.nGetItemMemoIndice());
        else
            clResult.xSetValue(&clAggregate, 0);
    }
}

void CSnapShotQuery::_vxTermFill() {
    // The order is needed. The groups must be in the table before averages and HAVING read them by
    // number, and writing them needs the lists that are freed next. The averages must be divided
    // before HAVING, which would otherwise test their sums.
    __xWriteGroups();
    __FreeHashQueryGroupBy();
    __xCalculateAverage();
    if (m_piHaving) __xHavingEvaluation();
}

void CSnapShotQuery::__xCalculateAverage() {
    if (m_apanAverageCounts.empty()) return;
    for (int64_t llRecord = xllVNbEnr(countstate::All, opt::NoRefresh); llRecord >= 1; --llRecord) {
        CTableAccess::xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        for (const _stITEMCONNECTION& stConnection : m_astConnections) {
            // An undefined sum means that no value counted. It is skipped, so the average stays
            // undefined and there is no division by zero.
            if (stConnection.eCode != eCODE::Average || !stConnection.pclResult->bItemValueDefined(nullptr)) continue;
            const std::vector<uint32_t>& anCounts = *stConnection.panCounts;
            // The counts are by record number here, as arranged by __xWriteGroups, or as the
            // single group's slot 0.
            const auto nSlot = static_cast<size_t>(llRecord - 1);
            CAny clCount;
            clCount.SetI8(nSlot < anCounts.size() ? anCounts[nSlot] : 0);
            CAny clSum;
            stConnection.pclResult->xGetValue(&clSum, 0);
            CAny clAverage;
            if (!result::bFailed(nDivise(clSum, clCount, &clAverage))) stConnection.pclResult->xSetValue(&clAverage, 0);
        }
        CTableAccess::xVModifie(0, 0);
    }
}

void CSnapShotQuery::__xHavingEvaluation() {
    bool bDeleted = false;
    // Evaluates the condition on each finished record. Going from the last to the first, a
    // deletion does not affect the numbers still to be visited.
    for (int64_t llRecord = xllVNbEnr(countstate::All, opt::NoRefresh); llRecord >= 1; --llRecord) {
        CTableAccess::xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        CAny clResult;
        // A condition that cannot be evaluated ends the fill with its error, instead of keeping or
        // dropping the group.
        if (!m_piHaving->bEvaluate(&clResult)) xThrowError(m_piHaving->pclGetError());
        if (clResult.Get<int32_t>() == 0) {
            CTableAccess::xVSupprime(0, 0);
            bDeleted = true;
        }
    }
    // If every group passed, the records are left as they are and need no compaction or new sort.
    if (!bDeleted) return;
    // The deletions only mark records, so the table then removes the inactive ones. The sort, if
    // the view has a sorted item, comes after that and works on the remaining records.
    _xpclNeedTable()->xDeleteInactiveRecords(this);
    if (pclGetSortedItem()) _xVTrieVue();
}
