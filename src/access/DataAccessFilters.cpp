// Filters: what the program sees of them, the walk over the ranges of an SQL filter, and the records already returned.
#include <utility>

#include "access/DataAccess.h"
#include "access/FilterProperty.h"
#include "access/QueryRecCount.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "base/XMalloc.h"
#include "host/SQLFilter.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "tables/Table.h"

namespace {

// Added by the four xParse methods to the caller's options; xSearch passes opt::Forward instead.
constexpr uint64_t ReadForQuery = opt::ReadRecord | opt::NoRefresh;

// Gives the property a value for both sides even if the program named one. With only a lower bound
// of "M", the upper one becomes the single character 0xFF.
void SetBound(CAny& clTarget, const CAny* pclBound, char cWhenAbsent) {
    if (pclBound) {
        clTarget.nCopy(pclBound);
        return;
    }
    const char szChar[] = {cWhenAbsent, '\0'};
    clTarget.Set(type::Char, szChar);
}

/// The empty text has no key bytes, which a position would take for an open side.
void GiveEmptyTextAKey(CAny* pclBound, const CItem& clItem) {
    // A null bound is a side left open on purpose and stays so. An empty one is changed in place
    // to a single byte, 0x00 on an ascending key and 0xFF otherwise.
    if (!pclBound || !pclBound->svGetUtilData().empty()) return;
    const uint8_t byLowest = clItem.wGetKeyType() & keyword::Ascending ? 0x00 : 0xFF;
    pclBound->SetBinary(&byLowest, 1);
}

}  // namespace

// ---- The filter as the program gave it

void CDataAccess::_xInitFilterProperty(const CAny* pclLower, const CAny* pclUpper, const CAUStringManip& clCondition,
                                       const char* pszItem) {
    // The arguments may lie in the present property.
    const CRef<CFilterProperty> pclFormer = m_pclFilterProperty;
    // Two references are the member's and pclFormer's. A third means that someone else, for
    // instance through SetFilterProperty, shares the property, so a new one is made and the other
    // holder keeps its values. Otherwise the present object is written over, which is why the
    // branch without bounds has to empty the name and both bounds.
    if (!pclFormer || pclFormer->dwGetRefCount() > 2) m_pclFilterProperty = MakeRef<CFilterProperty>();

    CFilterProperty& clProperty = *m_pclFilterProperty;
    clProperty.m_bWithBounds = pclLower || pclUpper;
    if (clProperty.m_bWithBounds) {
        clProperty.m_clItemName = pszItem;
        SetBound(clProperty.m_clLowerBound, pclLower, '\0');
        SetBound(clProperty.m_clUpperBound, pclUpper, '\xFF');
    } else {
        clProperty.m_clItemName.Vide();
        clProperty.m_clLowerBound.Vide();
        clProperty.m_clUpperBound.Vide();
    }
    clProperty.m_clCondition = clCondition;
}

void CDataAccess::_NewFilterActive(CItemData* pclItem, const CAny* pclLower, const CAny* pclUpper,
                                   const CAUStringManip& clCondition) {
    // The former item gives up its range first, then the new one is activated. A null item is
    // allowed and leaves only the condition in the property, without an item name.
    _SetFilteredItemData(pclItem, true);
    if (pclItem) pclItem->ActivateFilter();
    m_pclDeactivatedFilteredItem = nullptr;
    _xInitFilterProperty(pclLower, pclUpper, clCondition, pclItem ? pclItem->pszGetName() : nullptr);
}

void CDataAccess::_NewFilterActive(CItemData* pclItem, const void* pLower, uint32_t nLowerSize, const void* pUpper,
                                   uint32_t nUpperSize, const CAUStringManip& clCondition) {
    CAny clLower;
    CAny clUpper;
    // The item turns the raw bytes into values, so it must not be null when a bound is given. The
    // two locals live only for this call, which is enough because SetBound copies them into the
    // property. A null side stays absent and is filled in there.
    if (pLower) pclItem->SetCAny(&clLower, pLower, nLowerSize);
    if (pUpper) pclItem->SetCAny(&clUpper, pUpper, nUpperSize);
    _NewFilterActive(pclItem, pLower ? &clLower : nullptr, pUpper ? &clUpper : nullptr, clCondition);
}

void CDataAccess::SetFilterProperty(CFilterProperty* pclProperty) {
    m_pclFilterProperty = CRef<CFilterProperty>::Share(pclProperty);
}

bool CDataAccess::__bOriginalFilterActive() const {
    return m_pclOriginalFilteredItem && bActiveFilter(m_pclOriginalFilteredItem);
}

// A property can outlast the activity of its filter, so the getters read it through this test.
// Null means either that no filter is active or that there is no property.
const CFilterProperty* CDataAccess::__pclGetActiveFilterProperty() const {
    return __bOriginalFilterActive() ? m_pclFilterProperty.get() : nullptr;
}

void CDataAccess::GetFilterCondition(CAny* pclValue) const {
    const CCriticalScope clSection(*this);
    const CFilterProperty* pclProperty = __pclGetActiveFilterProperty();
    if (!pclProperty || pclProperty->m_clCondition.bNullOrEmpty())
        pclValue->SetText("");
    else if (pclProperty->m_clCondition.bIsWide())
        pclValue->Set(type::WideText, pclProperty->m_clCondition.pszGetWide());
    else
        pclValue->SetText(pclProperty->m_clCondition.pszGetAnsi());
}

void CDataAccess::GetLowerFilterBound(CAny* pclValue) const {
    const CCriticalScope clSection(*this);
    // Emptied first, so that a caller who reuses a value does not keep an old bound when no filter
    // is active.
    pclValue->Vide();
    if (const CFilterProperty* pclProperty = __pclGetActiveFilterProperty())
        pclValue->nCopy(&pclProperty->m_clLowerBound);
}

void CDataAccess::GetUpperFilterBound(CAny* pclValue) const {
    const CCriticalScope clSection(*this);
    pclValue->Vide();
    if (const CFilterProperty* pclProperty = __pclGetActiveFilterProperty())
        pclValue->nCopy(&pclProperty->m_clUpperBound);
}

// True as soon as one side was given. The bound getters alone do not show this, since the side
// left out was filled in by SetBound.
bool CDataAccess::bFilterWithBounds() const {
    const CCriticalScope clSection(*this);
    const CFilterProperty* pclProperty = __pclGetActiveFilterProperty();
    return pclProperty && pclProperty->m_bWithBounds;
}

// ---- The filtered item

CItemData* CDataAccess::vxpclGetFilteredItem() const {
    const CCriticalScope clSection(*this);
    return m_pclOriginalFilteredItem;
}

// The name is a newly created string that passes to the caller; without an active filter the
// result is null.
char* CDataAccess::vxpszFilteredItem() const {
    const CCriticalScope clSection(*this);
    return __bOriginalFilterActive() ? STR_xpszCreate(m_pclOriginalFilteredItem->pszGetName()) : nullptr;
}

// m_pclFilteredItem is the item that carries the range of the present browse,
// m_pclOriginalFilteredItem the one reported to the program. A browse may move the first and leave
// the second by passing false. Setting the same item again keeps its range; another item, or null,
// frees the range of the former one.
void CDataAccess::_SetFilteredItemData(CItemData* pclItem, bool bOriginal) {
    if (m_pclFilteredItem && m_pclFilteredItem != pclItem) m_pclFilteredItem->pclGetLastItem()->FreeFilter();
    m_pclFilteredItem = pclItem;
    if (bOriginal) m_pclOriginalFilteredItem = pclItem;
}

// An active SQL filter applies to the whole access, so it makes any item count as filtered.
bool CDataAccess::bActiveFilter(const CItemData* pclItem) const {
    return m_bActiveISQLFilter || pclItem->pclGetLastItem()->bActiveFilter();
}

bool CDataAccess::bActiveSearch(const CItemData* pclItem) const {
    return pclItem->pclGetLastItem()->bActiveSearch();
}

bool CDataAccess::xbCurrentRecordMatchFilter(const CItemData* pclItem) {
    // An SQL filter decides alone. A group that cannot match is refused before the filter is
    // evaluated on the record.
    if (m_bActiveISQLFilter) return !m_piFilter->bNoRecordMatch() && m_piFilter->xbEvaluate();

    CItemData* pclFiltered = m_pclOriginalFilteredItem;
    // From here on true also means that there is nothing to test here: no filtered item, a
    // position that asks for no test, a given item whose browse has not begun, or a native table.
    if (!pclFiltered || !pclFiltered->pclGetLastItem()->bNeedTestParseSuccess()) return true;
    if (pclItem && !pclItem->bParsingStarted()) return true;
    if (const CTable* pclTable = pclGetTable(); pclTable && pclTable->eGetType() == eDATATYPE::Native) return true;

    CLastItem& clPosition = *pclFiltered->pclGetLastItem();
    CRecord* pclRecord = pclGetCurrentRecord();
    // What the position remembers is about its own record, which is another one during a browse on another item.
    if (clPosition.llGetRecNum() != pclRecord->llGetRecNum())
        clPosition.ForgetEvaluations();
    else if (clPosition.bFilterEvaluated())
        return clPosition.bFilterEvaluation();

    const void* pKey = pclFiltered->bMemo_() ? nullptr : pclRecord->vxpGetKeyValue(this, pclFiltered->pclGetItem());
    uint32_t nKeySize = pclFiltered->pclGetItem()->nGetKeySize();
    void* pBuiltKey = nullptr;
    // Only a key built below is freed, on every way out. A key obtained from the record is not
    // ours, which is why pBuiltKey is kept apart from pKey.
    const ScopeExit clFreeKey([&] { XMALLOC_Del_(pBuiltKey); });
    if (!pKey) {
        const void* pValue = nullptr;
        pclFiltered->xGetAddress(&pValue, &nKeySize, -1, pclRecord);
        pclFiltered->xCalculateKeyValue(&pBuiltKey, pValue ? pValue : "", &nKeySize, valueflag::UTF16);
        pKey = pBuiltKey;
        // nKeySize served as the length of the value in the two calls above. It is set back to the
        // key size of the item, so that a built key is tested with the same length as one taken
        // from the record.
        nKeySize = pclFiltered->pclGetItem()->nGetKeySize();
    }
    bool bSearched = true;
    bool bInRange = true;
    clPosition.xTestParseSuccess(pKey, nKeySize, &bSearched, &bInRange, true);
    return bInRange;
}

// ---- The SQL filter

void CDataAccess::vxSetFilter(ISQLFilter* piFilter, bool bCarryBound, bool bInitCount) {
    if (m_piFilter == piFilter) return;
    // Takes a reference before ReleaseFilter drops the present filter, so the new one survives
    // even if only the old one kept it alive.
    CRef<ISQLFilter> piNew = CRef<ISQLFilter>::Share(piFilter);
    // Has to run while the old filter is still there, since its parse item and bounds are needed.
    // If the range cannot be carried over, the walk restarts at bound 0. Without bCarryBound the
    // index is left alone; a browse by First or Last sets it anew.
    if (bCarryBound && m_piFilter && piNew) {
        CItemData* pclItem = pclGetItemData(m_piFilter->pszGetParseItem());
        CAny clKey;
        if (pclItem) pclItem->xFillCAnyIndexedFormat(&clKey, -1);
        if (!pclItem || !piNew->xbCarryBound(m_piFilter.get(), &clKey, &m_nCurrentBound)) m_nCurrentBound = 0;
    }
    // Also drops the filter property of the program. The record count is kept, and
    // _xInitQueryRecCount decides about it only when a new filter is set with bInitCount.
    ReleaseFilter(false);
    if (!piNew) return;
    m_piFilter = std::move(piNew);
    m_bActiveISQLFilter = true;
    if (bInitCount) _xInitQueryRecCount(m_piFilter->bNeedRecCount());
}

// Does nothing without a filter, which keeps the rule that m_bActiveISQLFilter implies a non-null
// m_piFilter.
void CDataAccess::ActivateISQLFilter() {
    if (!m_piFilter) return;
    m_bActiveISQLFilter = true;
    m_pclOriginalFilteredItem = pclGetItemData(m_piFilter->pszGetParseItem());
}

bool CDataAccess::bNoRecordMatchFilter() const {
    return m_bActiveISQLFilter && m_piFilter->bNoRecordMatch();
}

void CDataAccess::ReleaseFilter(bool bFreeCount) {
    m_pclFilterProperty.Reset();
    if (m_piFilter) {
        m_bActiveISQLFilter = false;
        m_piFilter.Reset();
        if (bFreeCount) __FreeQueryRecCount();
    }
    // A null name selects the default item in ascending order. That lookup is left out once the
    // access is terminated.
    if (!m_bTerminated) xSetQueryParseKey(nullptr, _eVORDER::Ascending);
}

void CDataAccess::vxResetFilter() {
    if (!m_piFilter) return;
    // The parse item and order are read after the reset, as it may change them. With the original
    // item cleared, the next xbFilter_SetNextBounds enters the item it browses as the original
    // one.
    m_piFilter->xReset();
    xSetQueryParseKey(m_piFilter->pszGetParseItem(), m_piFilter->eGetParseOrder());
    m_pclOriginalFilteredItem = nullptr;
}

ISQLBound* CDataAccess::__piFilter_InitNextBound(ePARSEDIRECTION eDirection) {
    switch (eDirection) {
    case ePARSEDIRECTION::First: return __piFilter_GetFirstBound();
    case ePARSEDIRECTION::Last: return __piFilter_GetLastBound();
    case ePARSEDIRECTION::Next: return __piFilter_GetNextBound();
    case ePARSEDIRECTION::Previous: return __piFilter_GetPreviousBound();
    case ePARSEDIRECTION::Current: return __piFilter_GetCurrentBound();
    default: return nullptr;
    }
}

ISQLBound* CDataAccess::__piFilter_GetCurrentBound() {
    const std::span<ISQLBound* const> clBounds = m_piFilter->clGetBounds();
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends:
    // with 3 bounds, 0 to 2 give a bound, -1 and 3 give null. A group without bounds gives null as
    // well.
    return static_cast<std::size_t>(m_nCurrentBound) < clBounds.size() ? clBounds[m_nCurrentBound] : nullptr;
}

// Going backwards starts at the last bound, index 3 of 4; going forwards, or in a group without
// bounds, the index is 0.
ISQLBound* CDataAccess::__piFilter_EnterGroup(bool bAtEnd) {
    const std::span<ISQLBound* const> clBounds = m_piFilter->clGetBounds();
    m_nCurrentBound = bAtEnd && !clBounds.empty() ? static_cast<int32_t>(clBounds.size() - 1) : 0;
    return __piFilter_GetCurrentBound();
}

// Skips groups that cannot match: if groups 1 and 2 of four are such, a forward step from group 0
// enters group 3 at its first bound. Null means no further group, and m_nCurrentBound then keeps
// its value.
ISQLBound* CDataAccess::__piFilter_LeaveGroup(bool bBackwards) {
    if (m_piFilter->nGetNumGroups() < 2) return nullptr;
    do {
        if (!(bBackwards ? m_piFilter->xbPreviousGroup() : m_piFilter->xbNextGroup())) return nullptr;
    } while (m_piFilter->bNoRecordMatch());
    return __piFilter_EnterGroup(bBackwards);
}

ISQLBound* CDataAccess::__piFilter_GetFirstBound() {
    m_piFilter->xFirstGroup();
    // Set here because __piFilter_LeaveGroup may return null without touching the index, which
    // would otherwise remain from an earlier browse.
    m_nCurrentBound = 0;
    return m_piFilter->bNoRecordMatch() ? __piFilter_LeaveGroup(false) : __piFilter_EnterGroup(false);
}

ISQLBound* CDataAccess::__piFilter_GetLastBound() {
    m_piFilter->xLastGroup();
    m_nCurrentBound = 0;
    return m_piFilter->bNoRecordMatch() ? __piFilter_LeaveGroup(true) : __piFilter_EnterGroup(true);
}

ISQLBound* CDataAccess::__piFilter_GetNextBound() {
    // With 3 bounds, index 1 moves to 2, and index 2 leaves the group. The signed size matters for
    // a group without bounds, where 1 >= 0 leaves at once.
    if (m_nCurrentBound + 1 >= std::ssize(m_piFilter->clGetBounds())) return __piFilter_LeaveGroup(false);
    ++m_nCurrentBound;
    return __piFilter_GetCurrentBound();
}

ISQLBound* CDataAccess::__piFilter_GetPreviousBound() {
    if (m_nCurrentBound <= 0) return __piFilter_LeaveGroup(true);
    --m_nCurrentBound;
    return __piFilter_GetCurrentBound();
}

// Moves the filter to the range for the given direction and places that range on the key to
// browse. True means that there is something to read. ppclItem brings the caller's item in and
// takes the item to browse out, or null when a full-text index does the work. A null bound alone
// is ambiguous: on First or Last it can be a group without bounds, on a step the end of the
// ranges.
bool CDataAccess::xbFilter_SetNextBounds(ePARSEDIRECTION eDirection, CItemData** ppclItem, IOpFullTextVX** ppiFullText,
                                         uint64_t ullOptions) {
    using enum ePARSEDIRECTION;
    const bool bStep = eDirection == Next || eDirection == Previous;
    const bool bRestart = eDirection == First || eDirection == Last;
    // The caller has turned the direction round for a descending browse; the ranges lie in browse order.
    if (bStep && m_eOrder == _eVORDER::Descending) eDirection = eDirection == Next ? Previous : Next;
    // Without an SQL filter the whole browse is one range: starting it succeeds, and there is no
    // next one to step to.
    if (!m_bActiveISQLFilter) return bRestart;

    const bool bQueryMode = ullOptions & opt::QueryMode;
    const bool bKeepFilter = (ullOptions & opt::KeepFilter) && !bQueryMode;
    CItemData* const pclGiven = *ppclItem;
    // The key must be settled before the bounds are fetched. With KeepFilter the browse runs on
    // the caller's item, unless QueryMode overrules it; otherwise a restart returns to the
    // original item if an earlier browse moved the range elsewhere.
    if (bKeepFilter && pclGiven) {
        m_piFilter->xSetLeftParseKey(pclGiven->pszGetName());
        _SetFilteredItemData(pclGiven, !m_pclOriginalFilteredItem);
    } else if (bRestart && !bQueryMode && m_pclOriginalFilteredItem && m_pclOriginalFilteredItem != m_pclFilteredItem) {
        m_piFilter->xSetLeftParseKey(m_pclOriginalFilteredItem->pszGetName());
        _SetFilteredItemData(m_pclOriginalFilteredItem, false);
    }
    if (bRestart && m_pclQueryRecCount) {
        // A new object rather than an emptied one, so another holder of the count keeps its
        // entries. The direction is remembered for bRecordNumberHiddenByRestorePosition.
        m_pclQueryRecCount = MakeRef<CQueryRecCount>();
        m_pclQueryRecCount->SetFirstParseDirection(eDirection);
    }

    ISQLBound* piBound = __piFilter_InitNextBound(eDirection);
    if (bNoRecordMatchFilter()) return false;

    // Read after the step, which may have entered another group.
    const char* pszItem = m_piFilter->pszGetParseItem();
    const auto xFollowFilter = [&] { xSetQueryParseKey(pszItem, m_piFilter->eGetParseOrder()); };
    if (IOpFullTextVX* piFullText = piGetOpFullTextByName(pszItem)) {
        xFollowFilter();
        if (ppiFullText) *ppiFullText = piFullText;
        *ppclItem = nullptr;
        return true;
    }

    CItemData* pclItem = xpclGetItemData(pszItem);
    // A step that finds no further range skips this block, leaving the parse key and the filtered
    // item as they were.
    if (piBound || bRestart) {
        const bool bVirtualMove = ullOptions & opt::NotLocking;
        xFollowFilter();
        pclItem->StartParsing(bKeepFilter && !bVirtualMove, bKeepFilter && bVirtualMove);
        _SetFilteredItemData(pclItem, !m_pclOriginalFilteredItem);
        if (!m_bActiveKLSearch || !pclGiven) *ppclItem = pclItem;
    }
    // No range can be set on an item that is not a key, so it is read in one pass: First, Last and
    // Current succeed, and a step ends the browse.
    if (!pclItem->bKey_()) return !bStep;
    if (!piBound) {
        // A group without bounds reads the whole key: bounds that an earlier group or filter left on it must go.
        if (bRestart) pclItem->pclGetLastItem()->FreeFilter();
        return bRestart;
    }

    const CItem& clKey = *pclItem->pclGetItem();
    std::pair stFrom(piBound->pclGetMin(), piBound->bIncludeMin());
    std::pair stTo(piBound->pclGetMax(), piBound->bIncludeMax());
    if (clKey.bLiteral_()) {
        GiveEmptyTextAKey(stFrom.first, clKey);
        GiveEmptyTextAKey(stTo.first, clKey);
    }
    // Each value travels with its inclusion flag. For 10 included to 20 excluded, a descending key
    // gets 20 excluded as its start and 10 included as its end.
    if (clKey.wGetKeyType() & keyword::Descending) std::swap(stFrom, stTo);
    // The string returned is not needed here, but it has to be released.
    STR_Delete(_xpzSetMinMaxFilter(pszItem, stFrom.first, stFrom.second, stTo.first, stTo.second, false));
    _SetFilteredItemData(pclItem, !m_pclOriginalFilteredItem || bQueryMode);
    return true;
}

// ---- The filters of an outer join

void CDataAccess::xSetFilterLeft(ISQLFilter* piFilter) {
    m_piFilterLeft = CRef<ISQLFilter>::Share(piFilter);
}

void CDataAccess::xSetFilterJointureSelectionSeule(ISQLFilter* piFilter) {
    m_piFilterSelectionOnly = CRef<ISQLFilter>::Share(piFilter);
}

void CDataAccess::xSetFilterJointureUniquement(ISQLFilter* piFilter) {
    m_piFilterJoinOnly = CRef<ISQLFilter>::Share(piFilter);
}

void CDataAccess::ChangeJoinFilter(eJOINFILTER eKind, const CDataAccess* pclOther) {
    ISQLFilter* piFilter = nullptr;
    switch (eKind) {
    case eJOINFILTER::JoinOnly: piFilter = m_piFilterJoinOnly.get(); break;
    case eJOINFILTER::SelectionOnly: piFilter = m_piFilterSelectionOnly.get(); break;
    case eJOINFILTER::Left:
        // The left filter applies only if it refers to the other access. Otherwise piFilter stays
        // null, and the access is browsed without an SQL filter.
        if (m_piFilterLeft && m_piFilterLeft->bUsesDataAccess(pclOther)) piFilter = m_piFilterLeft.get();
        break;
    }
    if (m_piFilter == piFilter) return;
    // Only the first change saves the filter. Going from W to the join filter and then to the
    // selection filter still leaves W saved. The flag is needed besides the pointer because the
    // saved filter may itself be null.
    if (!std::exchange(m_bJoinFilterChanged, true)) m_piSavedFilter = m_piFilter;
    vxSetFilter(piFilter, false, true);
}

void CDataAccess::RestaureJoinFilter(bool bInitCount) {
    if (!m_bJoinFilterChanged) return;
    // vxSetFilter takes its own reference, so the saved one can be dropped afterwards. A null
    // saved filter removes the present one.
    vxSetFilter(m_piSavedFilter.get(), false, bInitCount);
    m_piSavedFilter.Reset();
    m_bJoinFilterChanged = false;
}

void CDataAccess::ReleaseFilterForJoin() {
    // First of all, since m_piFilter may be one of the three join filters. After it the access has
    // its own filter back, and the others can go.
    RestaureJoinFilter(false);
    m_piFilterSelectionOnly.Reset();
    m_piFilterJoinOnly.Reset();
    m_piFilterLeft.Reset();
}

// ---- The records already returned

void CDataAccess::SetQueryRecCount(CQueryRecCount* pclCount) {
    m_pclQueryRecCount = CRef<CQueryRecCount>::Share(pclCount);
}

void CDataAccess::_xInitQueryRecCount(bool bOn) {
    if (!bOn)
        __FreeQueryRecCount();
    else if (!m_pclQueryRecCount)
        m_pclQueryRecCount = MakeRef<CQueryRecCount>();
}

void CDataAccess::__FreeQueryRecCount() {
    m_pclQueryRecCount.Reset();
}

// Needs both a record count and a filter. The group number passed here is what
// bRecordNumberHiddenByRestorePosition compares as nBound.
void CDataAccess::_xKeepRecordNumber(int64_t llRecord, ePARSEDIRECTION eDirection) {
    m_pclQueryRecCount->xAddEntry(llRecord, m_piFilter->nGetCurrentGroup(), eDirection);
}

bool CDataAccess::bSearchRecordNumber(int64_t llRecord, const __stQUERYRECCOUNT** ppstEntry) const {
    // Without a count the answer is false and ppstEntry is left unwritten.
    return m_pclQueryRecCount && m_pclQueryRecCount->bSearchEntry(llRecord, ppstEntry);
}

bool CDataAccess::bRecordNumberHiddenByRestorePosition(const __stQUERYRECCOUNT* pstEntry,
                                                       ePARSEDIRECTION eDirection) const {
    using enum ePARSEDIRECTION;
    if (eDirection == Current) return true;
    const bool bForwards = eDirection == First || eDirection == Next;
    const int nGroup = m_piFilter->nGetCurrentGroup();
    // In a browse begun with First and moving by Next from group 2, an entry of group 3 is hidden
    // and one of group 1 is not. Within the group the index decides: with restored index 4, entry
    // 6 is hidden and entry 2 is not.
    bool bAhead = bForwards ? pstEntry->nBound > nGroup : pstEntry->nBound < nGroup;
    if (pstEntry->nBound == nGroup) {
        const uint32_t nRestored = m_pclQueryRecCount->nGetRestorePositionIndice();
        const uint32_t nIndex = m_pclQueryRecCount->nGetIndice(pstEntry->llRecord);
        if (nRestored == 0 || nRestored == nIndex) return true;
        bAhead = nIndex > nRestored;
    }
    // Moving against the direction in which the browse began reverses the answer: begun with Last
    // and moving by Next, entry 2 is hidden and entry 6 is not.
    return bAhead != (m_pclQueryRecCount->eGetFirstParseDirection() == (bForwards ? Last : First));
}

// ---- How a query browses the access

void CDataAccess::xSetQueryParseKey(const char* pszItem, _eVORDER eOrder) {
    // A join sets its inner side's key again for each outer row: the same name kept with the same order was known.
    if (pszItem && *pszItem && m_eOrder == eOrder && m_clQueryParseKey.svGet() == pszItem) return;
    // A name must belong to an item or a full-text index. For a null, empty or unknown one the
    // requested order is dropped too: an unknown name with Descending gives the default item in
    // ascending order.
    const bool bKnown = pszItem && *pszItem && (pclGetItemData(pszItem) || piGetOpFullTextByName(pszItem));
    m_clQueryParseKey = bKnown ? pszItem : pszGetDefaultParsingItemName();
    m_eOrder = bKnown ? eOrder : _eVORDER::Ascending;
}

const char* CDataAccess::pszGetQueryParseKey() const {
    // An empty key is answered with the default item but not stored; the cast is there because
    // that lookup is not const.
    return m_clQueryParseKey.bEstVide() ? const_cast<CDataAccess*>(this)->pszGetDefaultParsingItemName()
                                        : m_clQueryParseKey.pszGet();
}

void CDataAccess::xSetLeftParseKey(const char* pszItem) {
    xSetQueryParseKey(pszItem, _eVORDER::Ascending);
    // The filter must learn the key as well, because xbFilter_SetNextBounds sets the parse key
    // again from the filter's own parse item.
    if (m_piFilter) m_piFilter->xSetLeftParseKey(pszItem);
}

void CDataAccess::xParseFirst(const char* pszItem, uint32_t dwOptions) {
    xVLitxxx(pszItem, ePARSEDIRECTION::First, 1, dwOptions | ReadForQuery);
}

void CDataAccess::xParseLast(const char* pszItem, uint32_t dwOptions) {
    xVLitxxx(pszItem, ePARSEDIRECTION::Last, 1, dwOptions | ReadForQuery);
}

void CDataAccess::xParseNext(const char* pszItem, int64_t llCount, uint32_t dwOptions) {
    xVLitxxx(pszItem, ePARSEDIRECTION::Next, llCount, dwOptions | ReadForQuery);
}

void CDataAccess::xParsePrevious(const char* pszItem, int64_t llCount, uint32_t dwOptions) {
    xVLitxxx(pszItem, ePARSEDIRECTION::Previous, llCount, dwOptions | ReadForQuery);
}

void CDataAccess::xSearch(const char* pszItem, const CAny* pclValue, uint32_t dwOptions) {
    xVRecherche(pszItem, pclValue, dwOptions | opt::Forward);
}
