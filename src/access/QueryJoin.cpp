// Products and joins of two accesses. The browse is the product's: a join changes it only through its hooks, which
// reset the filters of one side on the values of the other and produce the rows of outer joins.
#include <algorithm>
#include <cstring>

#include "access/Query.h"
#include "access/RecordedPositionQuery.h"
#include "host/InfoRubrique.h"
#include "host/SQLFilter.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "storage/CopyContext.h"
#include "values/Any.h"

namespace {

/// Of the options of a read, a source sees these bits only; a following step may also keep the distinct browse.
constexpr uint64_t SourceRead = opt::ReadRecord;
constexpr uint64_t SourceStep = opt::ReadRecord | opt::Distinct;
// Used for the rows of the right side that have no partner, which are read outside the normal
// step.
constexpr uint64_t RightOnlyRead = opt::ReadRecord | opt::NoRefresh;
/// Clears every item to a null value, and forgets the record number.
constexpr uint32_t ClearAsNull = razopt::AsNull | razopt::ForgetRecordNumber;
// One value for both directions, so the record saved by __xRAZFirstBranch and the one put back by
// __xReinitFirstBranch cover the same parts.
constexpr uint32_t CloneForOuterRow = recordclone::All;
/// Of a search: the right side of the row found starts from its first record, not its last.
constexpr uint32_t SearchRightFromFirst = 0x2;

bool bFirstOrLast(ePARSEDIRECTION eDirection) {
    return eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last;
}

// Moves one source in query mode. The tree below is initialised for First and Last only; a Next or
// a Previous goes on from where the source stands.
void ReadSource(CDataAccess& clSource, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) {
    clSource.xQueryMode_ParseTable(eDirection, llCount, ullOptions, nullptr, bFirstOrLast(eDirection));
}

// Both flags are needed to call a row present: an access that is found but outside counts as
// empty, and so does one that is neither.
bool bHasRecord(const CDataAccess& clSource) {
    return clSource.bGetVTrouve() && !clSource.bGetVEnDehors();
}

// A kind outside 0 to 3 is treated as 0. The two names that the call fills in are not needed here
// and are dropped.
int32_t nJoinKindOf(IEnumInfoRubrique& clColumns) {
    char szLeft[260] = {};
    char szRight[260] = {};
    const int32_t nKind = clColumns.nGetJoinKind(szLeft, szRight);
    return nKind >= 0 && nKind <= 3 ? nKind : 0;
}

// Empties the values only as far as the caller can count on; whoever needs the side to look
// present or absent sets its two flags afterwards.
void ClearSide(CDataAccess& clSource) {
    clSource.xVRAZ("*", ClearAsNull, nullptr);
}

}  // namespace

CQueryCartesian::CQueryCartesian(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext)
    : CQuery(pszName, pclParameters, pclContext) {}

CQueryCartesian::CQueryCartesian() = default;

CQueryCartesian::~CQueryCartesian() {
    CQueryCartesian::_vTerminate();
}

// Ends the product. The sides can be null here, after FreeSource or in an object that was never
// given any, hence the tests.
void CQueryCartesian::_vTerminate() {
    if (m_bTerminated) return;
    // The join filters are released while the sides are still held; after the two resets at the
    // end there would be nothing left to release them through.
    if (m_pclLeft) m_pclLeft->ReleaseFilterForJoin();
    if (m_pclRight) m_pclRight->ReleaseFilterForJoin();
    CQuery::_vTerminate();
    m_pclLeft.Reset();
    m_pclRight.Reset();
}

// Takes a shared hold on both sides and sets them before the columns are resolved, because that
// lookup goes through this object and from it into its two sides. The initial kind is kept apart,
// since a browse can change the current one.
void CQueryCartesian::xInit(CDataAccess* pclLeft, CDataAccess* pclRight, IEnumInfoRubrique* piColumns) {
    m_pclLeft = CRef<CDataAccess>::Share(pclLeft);
    m_pclRight = CRef<CDataAccess>::Share(pclRight);
    m_nJoinKind = m_nInitialJoinKind = nJoinKindOf(*piColumns);
    vxQuery_InitItemData(piColumns, 0);
}

void CQueryCartesian::vxQuery_InitItemData(IEnumInfoRubrique* piColumns, int) {
    _vxQuery_InitItemData(this, piColumns, false);
}

// Hands both sides to the caller together with the references on them, and leaves this object
// without sources. Afterwards it can still be terminated, but the methods below use the sides
// without a test.
void CQueryCartesian::FreeSource(CDataAccess** ppclLeft, CDataAccess** ppclRight) {
    *ppclLeft = m_pclLeft.pclDetach();
    *ppclRight = m_pclRight.pclDetach();
}

// ---- Over both sources

bool CQueryCartesian::bIsOpen() const {
    return m_pclLeft->bIsOpen() && m_pclRight->bIsOpen();
}
bool CQueryCartesian::bQuery_CheckWriteAllowed() const {
    return m_pclLeft->bQuery_CheckWriteAllowed() && m_pclRight->bQuery_CheckWriteAllowed();
}
// The right side is not asked if the left one already needs opening.
bool CQueryCartesian::vbNeedOpen(eACCESS eAccess, bool bAutomatic) {
    return m_pclLeft->vbNeedOpen(eAccess, bAutomatic) || m_pclRight->vbNeedOpen(eAccess, bAutomatic);
}
bool CQueryCartesian::vbGetSpace() const {
    return m_pclLeft->vbGetSpace() || m_pclRight->vbGetSpace();
}
// Both calls are made before the results are combined. Written as one expression with ||, the
// right side would be skipped whenever the left answered yes, and its accesses would be missing
// from the array.
bool CQueryCartesian::vbInitCommonDataAccess(CTSimpleArray<const CDataAccess*>* pclAccesses) const {
    const bool bLeft = m_pclLeft->vbInitCommonDataAccess(pclAccesses);
    const bool bRight = m_pclRight->vbInitCommonDataAccess(pclAccesses);
    return bLeft || bRight;
}
bool CQueryCartesian::bNullSupported() {
    // Uses the initial kind, because the current one is lowered at the end of an outer browse.
    // Columns of an outer join can be null even if neither source has nulls.
    return m_pclLeft->bNullSupported() || m_pclRight->bNullSupported() || m_nInitialJoinKind != JoinInner;
}
IOpFullTextVX* CQueryCartesian::piGetOpFullText(const char* pszTable, const char* pszIndex, const char* pszText,
                                                int nOptions) {
    if (IOpFullTextVX* piSearch = m_pclLeft->piGetOpFullText(pszTable, pszIndex, pszText, nOptions)) return piSearch;
    return m_pclRight->piGetOpFullText(pszTable, pszIndex, pszText, nOptions);
}
// The left side wins if both know the alias.
CDataAccess* CQueryCartesian::pclGetDataAccessInQuery(const char* pszALIAS) {
    if (CDataAccess* pclAccess = m_pclLeft->pclGetDataAccessInQuery(pszALIAS)) return pclAccess;
    return m_pclRight->pclGetDataAccessInQuery(pszALIAS);
}
bool CQueryCartesian::vbUseDBOnServer(CNAVXConnection* pclConnection, const char* pszDatabase) {
    return m_pclRight->vbUseDBOnServer(pclConnection, pszDatabase) ||
           m_pclLeft->vbUseDBOnServer(pclConnection, pszDatabase);
}
// With a null alias the question is about this object itself; with a name it is about an access
// somewhere below.
bool CQueryCartesian::vbNullByRightJoin(const char* pszALIAS) const {
    if (!pszALIAS) return CDataAccess::vbNullByRightJoin(nullptr);
    return m_pclLeft->vbNullByRightJoin(pszALIAS) || m_pclRight->vbNullByRightJoin(pszALIAS);
}
uint32_t CQueryCartesian::vxdwGetCharset() {
    const CCriticalScope clSection(*this);
    return m_pclLeft->vxdwGetCharset();
}
CItemData* CQueryCartesian::vpclQuery_GetOneItemData() {
    return m_pclLeft->vpclQuery_GetOneItemData();
}
void CQueryCartesian::xSetLeftParseKey(const char* pszItem) {
    m_pclLeft->xSetLeftParseKey(pszItem);
}
// A change in the version of either side shows in the sum: 3 and 4 give 7, and 3 and 5 give 8.
uint32_t CQueryCartesian::xnVVersion() {
    return m_pclLeft->xnVVersion() + m_pclRight->xnVVersion();
}
uint32_t CQueryCartesian::nGetRecordRoutingSize() const {
    return m_pclLeft->nGetRecordRoutingSize() + m_pclRight->nGetRecordRoutingSize();
}
// The right side's block starts where the left side's ends. With nOffset 0 and a left size of 24,
// the right side begins at 24. The offset of the product is therefore that of its left side, which
// is what nGetRecordRoutingOffset returns.
void CQueryCartesian::SetRecordRoutingOffset(uint32_t nOffset) {
    m_pclLeft->SetRecordRoutingOffset(nOffset);
    m_pclRight->SetRecordRoutingOffset(nOffset + m_pclLeft->nGetRecordRoutingSize());
}
uint32_t CQueryCartesian::nGetRecordRoutingOffset() const {
    return m_pclLeft->nGetRecordRoutingOffset();
}
void CQueryCartesian::xInitRouting() {
    m_pclLeft->xInitRouting();
    m_pclRight->xInitRouting();
}
void CQueryCartesian::SerializeRouting(CRecordGeneric* pclRecord) {
    m_pclLeft->SerializeRouting(pclRecord);
    m_pclRight->SerializeRouting(pclRecord);
}
void CQueryCartesian::SerializeRoutingNewRecord(CRecordGeneric* pclRecord) {
    m_pclLeft->SerializeRoutingNewRecord(pclRecord);
    m_pclRight->SerializeRoutingNewRecord(pclRecord);
}
void CQueryCartesian::DeserializeRouting(CRecordGeneric* pclRecord) {
    m_pclLeft->DeserializeRouting(pclRecord);
    m_pclRight->DeserializeRouting(pclRecord);
}
void CQueryCartesian::vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses,
                                          CTSimpleArray<int64_t>* pclIds, uint32_t nOffset) const {
    m_pclLeft->vGetTabCurrentRecId(pclAccesses, pclIds, nOffset);
    m_pclRight->vGetTabCurrentRecId(pclAccesses, pclIds, nOffset);
}
void CQueryCartesian::vxQuery_CopyRecordItemsAndRecNum(CDataAccess* pclSource) {
    m_pclLeft->vxQuery_CopyRecordItemsAndRecNum(pclSource);
    m_pclRight->vxQuery_CopyRecordItemsAndRecNum(pclSource);
}
void CQueryCartesian::xVRAZ(const char* pszItem, uint32_t dwOptions, CRecord* pclRecord) {
    m_pclLeft->xVRAZ(pszItem, dwOptions, pclRecord);
    m_pclRight->xVRAZ(pszItem, dwOptions, pclRecord);
}
void CQueryCartesian::xVModifie(int64_t llRecord, uint32_t dwOptions) {
    m_pclLeft->xVModifie(llRecord, dwOptions);
    m_pclRight->xVModifie(llRecord, dwOptions);
}
void CQueryCartesian::xQueryMode_StartOperation(uint32_t dwOptions) {
    m_pclLeft->xQueryMode_StartOperation(dwOptions);
    m_pclRight->xQueryMode_StartOperation(dwOptions);
}
void CQueryCartesian::xQueryMode_KeepCurrentRecNum() {
    m_pclLeft->xQueryMode_KeepCurrentRecNum();
    m_pclRight->xQueryMode_KeepCurrentRecNum();
}
void CQueryCartesian::xQueryMode_ExecuteOperation(_stSQLOPERATION* pstOperation, uint32_t dwOptions) {
    m_pclLeft->xQueryMode_ExecuteOperation(pstOperation, dwOptions);
    m_pclRight->xQueryMode_ExecuteOperation(pstOperation, dwOptions);
}
void CQueryCartesian::xQueryMode_EndOperation() {
    m_pclLeft->xQueryMode_EndOperation();
    m_pclRight->xQueryMode_EndOperation();
}
void CQueryCartesian::vxSaveCurrentRecordAndPosition() {
    m_pclLeft->vxSaveCurrentRecordAndPosition();
    m_pclRight->vxSaveCurrentRecordAndPosition();
    CDataAccess::vxSaveCurrentRecordAndPosition();
}
void CQueryCartesian::vxRestoreRecordAndPosition() {
    m_pclLeft->vxRestoreRecordAndPosition();
    m_pclRight->vxRestoreRecordAndPosition();
    CDataAccess::vxRestoreRecordAndPosition();
}
// For an inner join a row needs both sides. For the outer kinds the left side alone decides,
// because a row without partner has an empty right side and must still count as found. Rows that
// exist only on the right fit this as well: __bNoRightJoinedRecord marks the cleared left side as
// found.
bool CQueryCartesian::bGetVTrouve() const {
    return __bInner() ? m_pclLeft->bGetVTrouve() && m_pclRight->bGetVTrouve() : m_pclLeft->bGetVTrouve();
}
// The mirror of the found test: in an inner join one side that is outside is enough to put the row
// outside.
bool CQueryCartesian::bGetVEnDehors() const {
    return __bInner() ? m_pclLeft->bGetVEnDehors() || m_pclRight->bGetVEnDehors() : m_pclLeft->bGetVEnDehors();
}
// Follows the same rule as the getters: an outer join changes the left side only, so the state of
// an empty right side is not overwritten.
void CQueryCartesian::SetVTrouve(bool bFound) {
    m_pclLeft->SetVTrouve(bFound);
    if (__bInner()) m_pclRight->SetVTrouve(bFound);
}
void CQueryCartesian::SetVEnDehors(bool bOut) {
    m_pclLeft->SetVEnDehors(bOut);
    if (__bInner()) m_pclRight->SetVEnDehors(bOut);
}
bool CQueryCartesian::bSameQueryParseItem(CItemData* pclItem, _eVORDER* peOrder) {
    *peOrder = _eVORDER::Ascending;
    // The rows follow the order of the left side only while each of them comes from a left row.
    // The right and full kinds add rows that have no left record, and these come after the others
    // in the right side's order.
    if (m_nJoinKind != JoinInner && m_nJoinKind != JoinLeft) return false;
    return m_pclLeft->bSameQueryParseItem(pclItem, peOrder);
}
CItemData* CQueryCartesian::vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) {
    if (CItemData* pclItem = CQuery::vpclQuery_GetItemData(pszTable, pszItem, eLevel)) return pclItem;
    if (eLevel == eITEMSEARCHLEVEL::ThisAccess) return nullptr;
    // As in the named query, WithSources goes down one level only. The left side is searched
    // before the right, so a name present in both gives the left item.
    const eITEMSEARCHLEVEL eBelow = eLevel == eITEMSEARCHLEVEL::WithSources ? eITEMSEARCHLEVEL::ThisAccess : eLevel;
    if (CItemData* pclItem = m_pclLeft->vpclQuery_GetItemData(pszTable, pszItem, eBelow)) return pclItem;
    return m_pclRight->vpclQuery_GetItemData(pszTable, pszItem, eBelow);
}

// ---- Browse

void CQueryCartesian::xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                                            _stSQLOPERATION*, bool bInitialise) {
    const CCriticalScope clSection(*this);
    const uint64_t ullRead = ullOptions & SourceRead;
    const uint64_t ullStep = ullOptions & SourceStep;
    CDataAccess& clLeft = *m_pclLeft;
    CDataAccess& clRight = *m_pclRight;
    const bool bOuterLeft = m_nJoinKind == JoinFull || m_nJoinKind == JoinLeft;
    const bool bOuterRight = m_nJoinKind == JoinFull || m_nJoinKind == JoinRight;
    // After the opening read, First goes on as Next and Last as Previous. The right side restarts
    // at its end when going backwards, so the rows come in exactly the reverse order.
    const ePARSEDIRECTION eStep = eDirection == ePARSEDIRECTION::First  ? ePARSEDIRECTION::Next
                                  : eDirection == ePARSEDIRECTION::Last ? ePARSEDIRECTION::Previous
                                                                        : eDirection;
    const ePARSEDIRECTION eRightRestart =
        eStep == ePARSEDIRECTION::Previous ? ePARSEDIRECTION::Last : ePARSEDIRECTION::First;

    // Puts back records that were blanked for the previous row; a step must start from the real
    // record of each source.
    __xReinitFirstBranch();
    if (bFirstOrLast(eDirection)) {
        if (bInitialise) __vxReinitJoin();
        ReadSource(clLeft, eDirection, llCount, ullRead);
        if (bHasRecord(clLeft)) {
            // True means that the right side has already been made empty for this left row, so the
            // row is complete and reading the right side would spoil it.
            if (__xbResetAllFilter(0, true)) return;
            ReadSource(clRight, eDirection, 1, ullRead);
            __xRAZFirstBranch();
        }
        // With no left row at all, an inner or a left join is finished. A right or full join goes
        // on into the loop, as its right side may still have rows without partner.
        if (m_nJoinKind != JoinFull && m_nJoinKind != JoinRight && !bHasRecord(clLeft)) return;
        if (bHasRecord(clLeft) && bHasRecord(clRight)) {
            __xbResetAllFilter(1, true);
            return;
        }
        // The left row found no right row. It is returned alone only if the join condition by
        // itself has no partner for it; otherwise the loop goes on to the next left row.
        if (bHasRecord(clLeft) && bOuterLeft && __bNoLeftJoinedRecord()) return;
    }

    for (;;) {
        // Once the left side is used up, each later call continues directly with the unmatched
        // right rows.
        if (m_bRightOnlyScan) {
            __bNoRightJoinedRecord();
            return;
        }
        // The right side is used up for this left row: take the next left row and start the right
        // side again.
        if (!bHasRecord(clRight)) {
            __xReinitFirstBranch();
            ReadSource(clLeft, eStep, 1, ullStep);
            if (!bHasRecord(clLeft)) {
                if (bOuterRight) {
                    m_bRightOnlyScan = true;
                    __bNoRightJoinedRecord();
                }
                return;
            }
            // Not forced: if the new left row has the same join value as the one before, the right
            // side's filter can stay as it is.
            if (__xbResetAllFilter(0, false)) return;
            ReadSource(clRight, eRightRestart, 1, ullRead);
            __xRAZFirstBranch();
            if (!bHasRecord(clRight) && bOuterLeft && __bNoLeftJoinedRecord()) return;
            if (__xbResetAllFilter(1, true)) return;
            if (bHasRecord(clRight)) return;
            // This left row gives nothing, so the next turn finds the right side empty and moves
            // the left side on.
            continue;
        }
        // The ordinary step: same left row, next right row. When there is none, the loop comes
        // round to the branch above.
        ReadSource(clRight, eStep, 1, ullStep);
        __xRAZFirstBranch();
        if (bHasRecord(clRight)) {
            __xbResetAllFilter(1, false);
            return;
        }
    }
}

// Searches in the left side and then places the right side on a record that goes with the left row
// found. The right side is read after the filters have been set from that row; before that it
// would be read under the filter of an earlier one.
void CQueryCartesian::xSearch(const char* pszItem, CLinkedRecord* pclLinked, const void* pValue, int nSize,
                              uint32_t dwOptions) {
    m_pclLeft->xSearch(pszItem, pclLinked, pValue, nSize, dwOptions);
    if (!bHasRecord(*m_pclLeft) || __xbResetAllFilter(0, false)) return;
    ReadSource(*m_pclRight, (dwOptions & SearchRightFromFirst) ? ePARSEDIRECTION::First : ePARSEDIRECTION::Last, 1,
               dwOptions & SourceStep);
    if (bHasRecord(*m_pclRight)) __xbResetAllFilter(1, true);
}

// A plain product has no values that tie its sides together, so there is nothing to reset.
// CQueryJoin replaces this; there, true means that the right side was made empty and must not be
// read.
bool CQueryCartesian::__xbResetAllFilter(int, bool) {
    return false;
}

// ---- Saved positions

CRecordedPosition* CQueryCartesian::xQueryMode_pclVSauvePosition(uint32_t dwOptions) {
    CRecordedPosition* pclLeft = m_pclLeft->xQueryMode_pclVSauvePosition(dwOptions);
    CRecordedPosition* pclRight = m_pclRight->xQueryMode_pclVSauvePosition(dwOptions);
    auto* pclPosition = new CRecordedPositionCartesian();
    pclPosition->SetDataAccess(this, 0);
    pclPosition->SetPositions(pclLeft, pclRight);
    // Remembers an outer row whose right side was empty, since the saved right position alone
    // could not tell this when the row is put back.
    pclPosition->SetRightEmpty(m_nJoinKind != JoinInner && bHasRecord(*m_pclLeft) && !bHasRecord(*m_pclRight));
    return pclPosition;
}

void CQueryCartesian::xQueryMode_VRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) {
    auto* pclOwn = static_cast<CRecordedPositionCartesian*>(pclPosition);
    // The left side comes first, because its values set the filter under which the right side's
    // position is then put back.
    m_pclLeft->xQueryMode_VRetourPosition(pclOwn->pclGetLeft(), dwOptions | posopt::Internal);
    // Not forced: filters change only where the returned left row has another join value than the
    // last one used.
    __xbResetAllFilter(0, false);
    // The right side of a row without partner was read under its join filter and found nothing: its position holds
    // no record of the row, and putting it back would give the right access a filter state that matches nothing
    // that the row stands for. The row comes back as it was made, and the next step moves the left side on.
    if (pclOwn->bRightEmpty()) {
        // Rebuilds the empty right side with null values and both flags saying that no record is
        // there, as a browse leaves it for such a row.
        ClearSide(*m_pclRight);
        m_pclRight->SetVTrouve(false);
        m_pclRight->SetVEnDehors(true);
        return;
    }
    m_pclRight->xQueryMode_VRetourPosition(pclOwn->pclGetRight(), dwOptions | posopt::Internal);
    __xbResetAllFilter(1, false);
}

// Each side releases the position that it made; either of them can be missing.
void CQueryCartesian::xVLiberePosition(CRecordedPosition* pclPosition) {
    auto* pclOwn = static_cast<CRecordedPositionCartesian*>(pclPosition);
    if (pclOwn->pclGetLeft()) m_pclLeft->xVLiberePosition(pclOwn->pclGetLeft());
    if (pclOwn->pclGetRight()) m_pclRight->xVLiberePosition(pclOwn->pclGetRight());
}

// ---- Copy of a context

void CQueryCartesian::vxCopyContext(CContext* pclContext, CQueryCartesian* pclSource, CHashTableBounce* pclMap,
                                    ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CQuery::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    // The progress of an outer browse is copied too, so a copy taken in the middle of the
    // unmatched right rows goes on from there instead of repeating the matched ones.
    m_nJoinKind = pclSource->m_nJoinKind;
    m_nInitialJoinKind = pclSource->m_nInitialJoinKind;
    m_bRightOnlyScan = pclSource->m_bRightOnlyScan;
    m_eRightOnlyDirection = pclSource->m_eRightOnlyDirection;
    m_pclLeft = CRef<CDataAccess>::Share(xpclCopyOf(pclSource->m_pclLeft.get(), pclContext, pclMap, piInfo, dwOptions));
    m_pclRight =
        CRef<CDataAccess>::Share(xpclCopyOf(pclSource->m_pclRight.get(), pclContext, pclMap, piInfo, dwOptions));
}

CDataAccess* CQueryCartesian::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                               uint32_t dwOptions) {
    auto pclCopy = std::make_unique<CQueryCartesian>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

// ---- Joins

CQueryJoin::~CQueryJoin() {
    CQueryJoin::_vTerminate();
}

// The reset entries share references to the accesses and go first, so the base is not left with
// accesses held only by them.
void CQueryJoin::_vTerminate() {
    if (m_bTerminated) return;
    __FreeResetFilters();
    m_pclResultSet.Reset();
    CQueryCartesian::_vTerminate();
}

void CQueryJoin::__FreeResetFilters() {
    m_astLeft.clear();
    m_astRight.clear();
}

void CQueryJoin::xInit(CDataAccess* pclLeft, CDataAccess* pclRight, IEnumInfoRubrique* piColumns,
                       CDataAccess* pclResultSet) {
    CQueryCartesian::xInit(pclLeft, pclRight, piColumns);
    if (pclResultSet) m_pclResultSet = CRef<CDataAccess>::Share(pclResultSet);
}

// Records that a value of pclFirstItem governs the filter of pclSecond. The accesses are shared,
// while the items are plain pointers. Each entry goes to the list of the side that holds pclFirst:
// the left list is worked through after a left move, the right list after a right one. The sides
// must be set before this is called.
void CQueryJoin::xAddResetFilterEntry(CDataAccess* pclFirst, CItemData* pclFirstItem, CDataAccess* pclSecond,
                                      CItemData* pclSecondItem, bool bReset, CDataAccess* pclThird) {
    auto pstEntry = std::make_unique<_stRESETFILTER>();
    pstEntry->pclFirst = CRef<CDataAccess>::Share(pclFirst);
    pstEntry->pclFirstItem = pclFirstItem;
    pstEntry->pclSecond = CRef<CDataAccess>::Share(pclSecond);
    pstEntry->pclSecondItem = pclSecondItem;
    pstEntry->nReset = bReset;
    // The old value is sized for the whole item and starts at zero. Its size later fixes how many
    // bytes are compared. The first row read does not depend on these zeros, as the reset made for
    // it is forced.
    pstEntry->abyOldValue.assign(pclFirstItem->pclGetItem()->nGetTotalMemorySize(), 0);
    if (pclThird) {
        pstEntry->pclThird = CRef<CDataAccess>::Share(pclThird);
        pstEntry->pclThirdItem = pclThird->vpclQuery_GetItemData(
            pclSecond->pszGetALIASNAMEINQUERY(), pclSecondItem->pszGetName(), eITEMSEARCHLEVEL::WithSources);
        pclThird->xSetLeftParseKey(pclSecondItem->pszGetName());
    }
    // Two tests for the left side: it has this item as its own under the alias, or the alias leads
    // to this very access somewhere below it. If neither holds, the entry belongs to the right.
    const bool bOnLeft = m_pclLeft->vpclQuery_GetItemData(pclFirst->pszGetALIASNAMEINQUERY(),
                                                          pclFirstItem->pszGetName(), eITEMSEARCHLEVEL::ThisAccess) ||
                         m_pclLeft->pclGetDataAccessInQuery(pclFirst->pszGetALIASNAMEINQUERY()) == pclFirst;
    (bOnLeft ? m_astLeft : m_astRight).push_back(std::move(pstEntry));
}

// Branch 0 stands for a move of the left side and 1 for a move of the right.
bool CQueryJoin::__xbResetAllFilter(int nBranch, bool bForce) {
    if (nBranch == 0) return __xbResetAllFilter(m_astLeft, bForce);
    if (nBranch == 1) return __xbResetAllFilter(m_astRight, bForce);
    return false;
}

// Compares the join values of the current row with those last used and resets the filter of the
// other access where they differ. If two left rows in turn carry the value 7, the second leaves
// the filter alone. bForce resets regardless, as the start of a browse needs.
bool CQueryJoin::__xbResetAllFilter(std::vector<std::unique_ptr<_stRESETFILTER>>& astTable, bool bForce) {
    for (const auto& pstEntry : astTable) {
        // The governing access is itself blank in an outer join below. A blank value joins with
        // nothing, so the right side is made empty and the remaining entries are not looked at.
        if (pstEntry->pclFirst->vbNullByRightJoin(nullptr)) {
            ClearSide(*m_pclRight);
            m_pclRight->SetVTrouve(false);
            m_pclRight->SetVEnDehors(true);
            return true;
        }
        const CItemData& clItem = *pstEntry->pclFirstItem;
        // Read into a buffer that the entry keeps, so that a row makes no block of its own.
        std::vector<uint8_t>& abyValue = pstEntry->abyNewValue;
        // Cleared over its full length, so a shorter value leaves zeros behind it and not the tail
        // of an earlier row, which would make equal values look different.
        abyValue.assign(pstEntry->abyOldValue.size(), 0);
        // A composed item is compared through its key in index format, which has to be built from
        // its parts; the other kinds are compared by their bytes in the record.
        if (clItem.bComposed_()) {
            CAny clKey;
            CItemData& clWritable = const_cast<CItemData&>(clItem);
            clWritable.xFillCAnyIndexedFormat(&clKey, -1);
            const void* pKey = nullptr;
            uint32_t nKeySize = 0;
            clItem.GetPtrAndSizeWithoutCast(&pKey, &nKeySize, &clKey);
            if (pKey) std::memcpy(abyValue.data(), pKey, std::min<size_t>(nKeySize, abyValue.size()));
        } else {
            const CRecord* pclRecord = clItem.pclGetDataAccess()->pclGetCurrentRecord(&clItem);
            if (pclRecord) {
                const std::span<uint8_t> abyPlace = pclRecord->xabyGetItemPlace(clItem.pclGetItem(), -1);
                std::memcpy(abyValue.data(), abyPlace.data(), std::min(abyPlace.size(), abyValue.size()));
            }
        }
        if (!bForce && abyValue == pstEntry->abyOldValue) continue;
        // The swap keeps the new value for the next comparison and leaves the former block in the
        // entry to be used again.
        pstEntry->abyOldValue.swap(abyValue);
        // An entry that does not ask for a reset still follows the value, but leaves the filter
        // alone.
        if (pstEntry->nReset) pstEntry->pclSecond->vxResetFilter();
    }
    return false;
}

// Where the second access of an entry is blank from an outer join below, the first one must be
// shown blank as well. Its record is copied before it is cleared, because __xReinitFirstBranch
// needs the copy to bring the record back before the next step.
void CQueryJoin::__xRAZFirstBranch() {
    for (const auto& pstEntry : m_astLeft) {
        if (!pstEntry->pclSecond->vbNullByRightJoin(nullptr)) continue;
        CDataAccess& clFirst = *pstEntry->pclFirst;
        pstEntry->pclSavedRecord =
            CRef<CRecord>::Share(clFirst.vxpclGetClone(clFirst.pclGetCurrentRecord(), CloneForOuterRow));
        // Marked blank so that __xbResetAllFilter and outer joins above treat its values as
        // absent.
        clFirst.SetNullByRightJoin(true);
        ClearSide(clFirst);
    }
}

// Undoes __xRAZFirstBranch. The saved record is put back first, then the marks are removed and the
// copy dropped, so calling it again without a new blanking changes nothing.
void CQueryJoin::__xReinitFirstBranch() {
    for (const auto& pstEntry : m_astLeft) {
        CDataAccess& clFirst = *pstEntry->pclFirst;
        if (pstEntry->pclSecond->vbNullByRightJoin(nullptr)) {
            if (pstEntry->pclSavedRecord)
                clFirst.vxClone(pstEntry->pclSavedRecord.get(), clFirst.pclGetCurrentRecord(), CloneForOuterRow);
            pstEntry->pclSecond->SetNullByRightJoin(false);
            pstEntry->pclSavedRecord.Reset();
        }
        if (clFirst.vbNullByRightJoin(nullptr)) clFirst.SetNullByRightJoin(false);
    }
}

// Brings the join back to its starting state. A former browse may have lowered the join kind, and
// one stopped among the unmatched right rows leaves both filters changed, so kind and filters are
// set back here. Without entries no filter was changed.
void CQueryJoin::__vxReinitJoin() {
    m_nJoinKind = m_nInitialJoinKind;
    // A former browse may have stopped during its right-only rows: the next one starts with the matched rows.
    m_bRightOnlyScan = false;
    m_eRightOnlyDirection = ePARSEDIRECTION::First;
    // With the right side marked as not found, the loop takes a new left row first instead of
    // stepping on from an old right record.
    m_pclRight->SetVTrouve(false);
    if (m_astLeft.empty()) return;
    m_astLeft.front()->pclFirst->RestaureJoinFilter(true);
    m_astLeft.front()->pclSecond->RestaureJoinFilter(true);
}

// Tells whether the current left row has no partner at all. The right side is read again under the
// join condition alone, without the selection. Say the left value 7 has a partner with quantity 3
// while the selection asks for 5: the normal read finds nothing, this one finds the 3, and the row
// is dropped instead of being returned with nulls.
bool CQueryJoin::__bNoLeftJoinedRecord() {
    if (m_astLeft.empty()) {
        ClearSide(*m_pclRight);
        return true;
    }
    CDataAccess& clSecond = *m_astLeft.front()->pclSecond;
    // The found flag is kept and put back, since this extra read is a test and must not pass for a
    // move of the browse.
    const bool bFound = clSecond.bGetVTrouve();
    clSecond.ChangeJoinFilter(eJOINFILTER::JoinOnly, nullptr);
    clSecond.vxResetFilter();
    ReadSource(clSecond, ePARSEDIRECTION::First, 1, SourceRead);
    const bool bNone = !bHasRecord(clSecond);
    // The filter is restored before either answer is returned, so the following reads apply the
    // selection again.
    clSecond.RestaureJoinFilter(true);
    clSecond.SetVTrouve(bFound);
    if (!bNone) return false;
    ClearSide(*m_pclRight);
    return true;
}

// Finds the next right row without a left partner. The roles are exchanged for this: the right
// side is walked under its selection only, and for each of its rows the left side is searched
// under a filter taken from it. On success both filters stay changed and m_bRightOnlyScan stays
// set, so that the next call can continue.
bool CQueryJoin::__bNoRightJoinedRecord() {
    // Marks both sides as empty, so the join reads as finished whatever its kind, and ends the
    // scan.
    const auto EndScan = [this] {
        m_pclLeft->SetVTrouve(false);
        m_pclLeft->SetVEnDehors(true);
        m_pclRight->SetVTrouve(false);
        m_pclRight->SetVEnDehors(true);
        m_bRightOnlyScan = false;
        return false;
    };
    if (m_astLeft.empty()) return EndScan();
    CDataAccess& clFirst = *m_astLeft.front()->pclFirst;
    CDataAccess& clSecond = *m_astLeft.front()->pclSecond;
    if (clFirst.piGetFilterJointureUniquement() && clFirst.piGetFilter() != clFirst.piGetFilterSelection())
        return EndScan();
    clFirst.ChangeJoinFilter(eJOINFILTER::Left, this);
    clSecond.ChangeJoinFilter(eJOINFILTER::SelectionOnly, nullptr);
    m_pclRight->xQueryMode_ParseTable(m_eRightOnlyDirection, 1, RightOnlyRead, nullptr,
                                      m_eRightOnlyDirection == ePARSEDIRECTION::First);
    // Only the first call of a scan starts the right side from its beginning; the later ones go on
    // from the row returned last.
    m_eRightOnlyDirection = ePARSEDIRECTION::Next;
    while (bHasRecord(*m_pclRight)) {
        // The left filter takes its value from the current right row, so it has to be reset for
        // each one before the search.
        clFirst.vxResetFilter();
        ReadSource(clFirst, ePARSEDIRECTION::First, 1, SourceRead);
        // No left partner: the left side is cleared to nulls but marked as found, because for an
        // outer join the left flags decide whether there is a row.
        if (!bHasRecord(clFirst)) {
            ClearSide(*m_pclLeft);
            m_pclLeft->SetVTrouve(true);
            m_pclLeft->SetVEnDehors(false);
            m_pclRight->SetVTrouve(true);
            m_pclRight->SetVEnDehors(false);
            return true;
        }
        m_pclRight->xQueryMode_ParseTable(ePARSEDIRECTION::Next, 1, RightOnlyRead, nullptr, false);
    }
    clFirst.RestaureJoinFilter(true);
    clSecond.RestaureJoinFilter(true);
    // The unmatched right rows are done, so that part is taken out of the kind: a full join
    // becomes a left one, a right join an inner one. __vxReinitJoin sets the initial kind again.
    m_nJoinKind = m_nJoinKind == JoinFull ? JoinLeft : JoinInner;
    return EndScan();
}

void CQueryJoin::vxCopyContext(CContext* pclContext, CQueryJoin* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The base comes first, so both sides are copied by the time the entries are; sharing one map
    // lets the entries refer to those same copies.
    CQueryCartesian::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    const auto CopyTable = [&](const std::vector<std::unique_ptr<_stRESETFILTER>>& astFrom,
                               std::vector<std::unique_ptr<_stRESETFILTER>>& astTo) {
        for (const auto& pstFrom : astFrom) {
            auto pstTo = std::make_unique<_stRESETFILTER>();
            const auto Copy = [&](const CRef<CDataAccess>& pclAccess) {
                return CRef<CDataAccess>::Share(xpclCopyOf(pclAccess.get(), pclContext, pclMap, piInfo, dwOptions));
            };
            pstTo->pclFirst = Copy(pstFrom->pclFirst);
            pstTo->pclSecond = Copy(pstFrom->pclSecond);
            pstTo->pclThird = Copy(pstFrom->pclThird);
            pstTo->pclFirstItem = xpclCopyOf(pstFrom->pclFirstItem, pclContext, pclMap, piInfo, dwOptions);
            pstTo->pclSecondItem = xpclCopyOf(pstFrom->pclSecondItem, pclContext, pclMap, piInfo, dwOptions);
            pstTo->pclThirdItem = xpclCopyOf(pstFrom->pclThirdItem, pclContext, pclMap, piInfo, dwOptions);
            pstTo->nReset = pstFrom->nReset;
            // The last join value goes along with the copied filters, so the copy can tell whether
            // its next row needs a reset. The buffer for the new value is not copied, as it is
            // filled afresh before each comparison.
            pstTo->abyOldValue = pstFrom->abyOldValue;
            if (pstFrom->pclSavedRecord)
                pstTo->pclSavedRecord = CRef<CRecord>::Share(
                    xpclCopyOf(pstFrom->pclSavedRecord.get(), pclContext, pclMap, piInfo, dwOptions));
            astTo.push_back(std::move(pstTo));
        }
    };
    CopyTable(pclSource->m_astLeft, m_astLeft);
    CopyTable(pclSource->m_astRight, m_astRight);
}

CDataAccess* CQueryJoin::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                          uint32_t dwOptions) {
    // Creates the join's own type; the version of the base would make a plain product without the
    // reset entries.
    auto pclCopy = std::make_unique<CQueryJoin>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
