// Saving the position of a table access and returning to it, and the second position that table controls move.
#include <algorithm>
#include <cstring>
#include <utility>

#include "access/QueryRecCount.h"
#include "access/RecordedPositionList.h"
#include "access/TableAccess.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "host/SQLFilter.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "native/TableNative.h"
#include "storage/VXError.h"

namespace {

// Tested as a mask, so either bit is enough: a return with Internal alone, as from
// xQueryMode_VRetourPosition, puts bounds and filter back without RestoreFilter.
constexpr uint32_t RestoresFilter = posopt::RestoreFilter | posopt::Internal;

// In __xbBeforeParse this pair starts the browse with the second keep-filter flag set instead of
// the first, and it stops the bounds of an item other than the filtered one from being dropped.
constexpr uint32_t VirtualBrowse = opt::KeepFilter | opt::NotLocking;
// Where a virtual move starts. Any other mode names a saved position.
constexpr uint32_t FromVirtualPosition = 0;
constexpr uint32_t FromFirst = 2;
constexpr uint32_t FromLast = 3;

template <class Visit>
void ForEachMember(CRecordedPosition* pclPosition, Visit fnVisit) {
    // Lets the steps of a return treat a list and a single position alike. The cast holds for the
    // lists built here, since _xpclSaveAllPositions adds nothing but CLastItem members.
    for (int32_t i = 0; i < pclPosition->nGetNumPosition(); ++i)
        fnVisit(static_cast<CLastItem*>(pclPosition->pclGetPosition(i)));
}

}  // namespace

// ---- Saving

CRecordedPosition* CTableAccess::xpclVSauvePosition(const char* pszItem, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    // A null name, an empty name and "*" all ask for the positions of all items, which come back
    // as one list.
    if (!pszItem || !*pszItem || std::strcmp(pszItem, "*") == 0) return _xpclSaveAllPositions(dwOptions);
    return __xpclSavePosition(xpclGetAndSetLastItemData(pszItem), dwOptions);
}

CRecordedPosition* CTableAccess::xpclSavePosition(const char* pszItem) {
    const CCriticalScope clSection(*this);
    // Takes the item's own position and nothing else: unlike __xpclSavePosition, it asks no native
    // table and records no parsing state, query index or filter.
    return xpclGetItemData(pszItem)->xpclGetNewCurrentPosition(0);
}

CRecordedPosition* CTableAccess::_xpclSavePosition(CItemData* pclItem, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    return __xpclSavePosition(pclItem, dwOptions);
}

CRecordedPosition* CTableAccess::__xpclSavePosition(CItemData* pclItem, uint32_t dwOptions) {
    // The unique_ptr frees the new position if saving the filter state throws; release then hands
    // it to the caller. Null comes back when the item gives no position.
    std::unique_ptr<CLastItem> pclPosition(__xpclNewItemPosition(pclItem, dwOptions));
    if (pclPosition) __xSaveFilterState(pclPosition.get());
    return pclPosition.release();
}

// Builds the part of a position that belongs to one item. The filter state is left out because a
// list stores it once, on itself, while a single position gets it from __xpclSavePosition.
CLastItem* CTableAccess::__xpclNewItemPosition(CItemData* pclItem, uint32_t dwOptions) {
    std::unique_ptr<CLastItem> pclPosition(pclItem->xpclGetNewCurrentPosition(dwOptions));
    if (!pclPosition) return nullptr;
    if (__bNativeTable())
        static_cast<CTableNative*>(m_pclTable)->xVSauvePosition(this, pclItem, pclPosition.get(), dwOptions);
    // Whether the bounds are on has to travel with the copy, because __xRestoreBounds later
    // switches the item's bounds on or off by this flag alone.
    if (pclItem->pclGetLastItem()->bActiveFilter()) pclPosition->ActivateFilter();
    pclPosition->SetParsingStarted(pclItem->bParsingStarted());
    pclPosition->SetParsingKeepFilter(pclItem->bParsingKeepFilter(false), pclItem->bParsingKeepFilter(true));
    // The index of the record among the counted ones is looked up now and handed back by
    // __xRestoreRecord. A position without a record has no number to look up.
    if (bQueryRecCountActive() && pclPosition->llGetRecNum() != recnum::None)
        pclPosition->SetQueryPosition(m_pclQueryRecCount->nGetIndice(pclPosition->llGetRecNum()));
    return pclPosition.release();
}

void CTableAccess::__xSaveFilterState(CRecordedPosition* pclPosition) {
    // The two filtered items are kept beside the filter itself, since __xRestoreFilterState
    // decides by the first of them whether there was any filter to return to.
    pclPosition->SaveFilter(m_piFilter.get(), m_nCurrentBound, m_pclQueryRecCount.get());
    pclPosition->SetFilterItemData(m_pclOriginalFilteredItem, m_pclFilteredItem);
}

CRecordedPosition* CTableAccess::_xpclSaveAllPositions(uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    auto pclList = std::make_unique<CRecordedPositionList>();
    pclList->SetDataAccess(this, dwOptions);
    pclList->SetCurrentRecordRecNum(llVNumEnr());

    // A member keeps the record of its own browse: on an item that is not a key, that is the whole of its position.
    // The list holds the current record.
    const uint32_t dwMemberOptions = (dwOptions & ~posopt::SaveItems) | posopt::Internal;
    const auto xSave = [&](CItemData* pclItem) {
        const CLastItem* pclCurrent = pclItem->pclGetLastItem();
        // An item that is neither browsed nor bounded has nothing to put back and gets no member.
        // The return of a list makes up for it by dropping the current filter before the members
        // come back.
        if (!pclCurrent || (!pclItem->bParsingStarted() && !pclCurrent->bActiveFilter())) return;
        const auto pclMember = CRef<CLastItem>::Share(__xpclNewItemPosition(pclItem, dwMemberOptions));
        if (pclMember) pclList->xAdd(pclMember.get());
    };
    // A native table goes on from the member that it is given last.
    CItemData* const pclNativeLast = __bNativeTable() ? m_pclLastParsedItem : nullptr;
    for (CItemData* pclItem : clGetItemDatas())
        if (pclItem != pclNativeLast) xSave(pclItem);
    if (m_pclHeldItem && std::ranges::count(clGetItemDatas(), m_pclHeldItem) == 0)
        xSave(m_pclHeldItem);
    else if (pclNativeLast)
        xSave(pclNativeLast);

    __xSaveFilterState(pclList.get());
    return pclList.release();
}

// ---- Returning

void CTableAccess::xVRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) {
    if (!pclPosition) return;
    const CCriticalScope clSection(*this);
    // A list yields no item, so returning to one leaves m_pclLastUsedItem as it was; returning to
    // a single position makes its item the last used.
    if (CItemData* pclItem = __xpclRestorePosition(pclPosition, dwOptions)) m_pclLastUsedItem = pclItem;
}

// Puts a position back in three steps: the items' browses and bounds, then the filter, then the
// record. The record comes last because reaching it may end in CXException_EOF, and by then the
// other two are already in place.
CItemData* CTableAccess::__xpclRestorePosition(CRecordedPosition* pclPosition, uint32_t dwOptions) {
    _xpclNeedTable();
    // The position adds to what the caller asked. For example, options of 0 become RestoreFilter
    // when the access has a filter and the position reports the same one active.
    if (pclPosition->bCopyExist()) dwOptions |= posopt::Keep;
    if (pclPosition->bItemValuesSaved()) dwOptions |= posopt::ItemsSaved;
    if (m_piFilter && pclPosition->bSameActiveFilter()) dwOptions |= posopt::RestoreFilter;

    const bool bList = pclPosition->veGetType() == ePOSITIONTYPE::List;
    // Bounds set since the save, on an item that has no member in the list, would otherwise
    // survive, as the members only reach their own items.
    if (bList && (dwOptions & RestoresFilter)) xVDesactiveFiltre(nullptr);
    CItemData* const pclItem = bList ? nullptr : static_cast<CLastItem*>(pclPosition)->pclGetItemData();
    if (pclItem) _SetDefaultPosition();

    // A table may leave a candidate behind when it throws, and the next read must not mistake it
    // for its own; the guard covers each way out.
    const ScopeExit clDropCandidate([&] { m_pclNextCurrentRecord.Reset(); });
    try {
        ForEachMember(pclPosition, [&](CLastItem* pclMember) { __xRestoreItemPosition(pclMember, dwOptions); });
        if (dwOptions & RestoresFilter) __xRestoreFilterState(pclPosition, dwOptions);
        __xRestoreRecord(pclItem, pclPosition, dwOptions);
    } catch (const CXException_EOF&) {
        // The position has no record, or no longer has one: the browses and the filter stay as they were put back.
    }
    return pclItem;
}

void CTableAccess::__xRestoreItemPosition(CLastItem* pclMember, uint32_t dwOptions) {
    CItemData* pclItem = pclMember->pclGetItemData();
    // The item's own position goes first; the bounds, the native table and the parsing state are
    // then set on top of it.
    pclItem->vxRestorePosition(pclMember, (dwOptions & RestoresFilter) != 0);
    if (dwOptions & RestoresFilter) __xRestoreBounds(pclMember);
    // A native table is told of each member in turn. Other tables are called once for the whole
    // position, in __xRestoreRecord.
    if (__bNativeTable()) m_pclTable->xVRetourPosition(this, pclItem, pclMember, dwOptions);
    // A member may have been saved for its bounds alone, and then no browse is started for it.
    if (!pclMember->bParsingStarted()) return;
    pclItem->StartParsing(pclMember->vbParsingKeepFilter(false), pclMember->vbParsingKeepFilter(true));
    // Members return in list order, so the last browsed one stays here. That is why
    // _xpclSaveAllPositions adds the last parsed item of a native table at the end.
    if (__bNativeTable()) m_pclLastParsedItem = pclItem;
}

void CTableAccess::__xRestoreBounds(const CLastItem* pclMember) {
    // The saved flag works both ways: bounds that were off at the save are switched off again even
    // if they have been set since.
    if (pclMember->bActiveFilter())
        __xActivateFilter(pclMember->pclGetItemData());
    else
        _xDeactivateFilter(pclMember->pclGetItemData());
}

void CTableAccess::__xRestoreFilterState(CRecordedPosition* pclPosition, uint32_t dwOptions) {
    // The reference keeps the former filter object alive, so the comparison of pointers below
    // cannot be deceived by a new filter at the same address.
    const CRef<ISQLFilter> piFormer = m_piFilter;
    pclPosition->xRestoreFilter(dwOptions);
    // Releasing the former filter has switched its items' bounds off, which may be those just put back.
    if (m_piFilter != piFormer)
        ForEachMember(pclPosition, [&](const CLastItem* pclMember) { __xRestoreBounds(pclMember); });

    pclPosition->GetFilterItemData(&m_pclOriginalFilteredItem, &m_pclFilteredItem);
    // A position saved while no item was filtered returns to no filter at all, and there is then
    // no parse key to align.
    if (!m_pclOriginalFilteredItem) return xVDesactiveFiltre(nullptr);
    m_pclDeactivatedFilteredItem = nullptr;
    const char* pszOriginal = m_pclOriginalFilteredItem->pszGetName();
    // The filter's parse key is set only when it differs from the restored item's name, ignoring
    // case and accents. A filter without conditions is left alone.
    if (m_piFilter && m_piFilter->bHasConditions() &&
        STR_nEmptyNullCompare(pszOriginal, m_piFilter->pszGetParseItem(), strmode::IgnoreCaseAndAccents) != 0)
        m_piFilter->xSetLeftParseKey(pszOriginal);
}

void CTableAccess::__xRestoreRecord(CItemData* pclItem, CRecordedPosition* pclPosition, uint32_t dwOptions) {
    // For a list pclItem is null here. Native tables are passed over because
    // __xRestoreItemPosition has already given them the members.
    if (!__bNativeTable()) m_pclTable->xVRetourPosition(this, pclItem, pclPosition, dwOptions);
    if (m_pclNextCurrentRecord && llVNumEnr() != recnum::None) {
        // With ItemsSaved the contents come from the saved records, here or in the caller, so both
        // records take only the candidate's number. Without it, the content of the candidate
        // itself becomes current.
        if (dwOptions & posopt::ItemsSaved)
            for (CRecord* pclRecord : {m_pclCurrentRecord.get(), m_pclOriginalRecord.get()})
                pclRecord->SetRecNum(m_pclNextCurrentRecord->llGetRecNum());
        else
            _vxCopyAndFreeNextCurrentRecord(false);
    }
    m_pclNextCurrentRecord.Reset();

    if (pclItem) {
        if (bQueryRecCountActive())
            m_pclQueryRecCount->SetRestorePositionIndice(static_cast<CLastItem*>(pclPosition)->nGetQueryPosition());
        xSetValidPosition(pclItem);
    } else {
        // With no single item to ask, being outside follows from the position having no record,
        // and m_bVTrouve keeps its value.
        m_bVEnDehors = pclPosition->llGetRecNum() == recnum::None;
    }
    // Done last, so that the saved values win over whatever the table has loaded on the way.
    if (pclPosition->bItemValuesSaved()) pclPosition->RestoreRecords();
}

void CTableAccess::xSetValidPosition(const CItemData* pclItem) {
    const CCriticalScope clSection(*this);
    m_bVTrouve = _xpclNeedTable()->xbVTrouve(this, pclItem);
    // Not finding the record counts as being outside only while the item's bounds are on. Without
    // bounds both flags end up false.
    m_bVEnDehors = !m_bVTrouve && pclItem->pclGetLastItem()->bActiveFilter();
}

void CTableAccess::vxRestorePosition(CRecordedPosition* pclPosition) {
    if (!pclPosition) return;
    const CCriticalScope clSection(*this);
    // The position is used up: it is deleted on return, even after an exception, and the caller
    // must not touch it again. It has to be the position of one item, not a list, because of the
    // cast.
    const std::unique_ptr<CLastItem> pclConsumed(static_cast<CLastItem*>(pclPosition));
    pclConsumed->pclGetItemData()->vxRestorePosition(pclConsumed.get(), true);
}

void CTableAccess::xVLiberePosition(CRecordedPosition* pclPosition) {
    const CCriticalScope clSection(*this);
    // Gives up what the position holds for the filter. The object itself is not deleted here and
    // stays with its owner.
    if (pclPosition) pclPosition->xFreeFilterPosition();
}

// ---- The one place that the access keeps itself

void CTableAccess::vxSaveCurrentRecordAndPosition() {
    // There is one slot, so a second save overwrites the first and saves do not nest. Restoring
    // copies out of the slot without emptying it.
    const CCriticalScope clSection(*this);
    __xSaveCurrentRecord();
    _xSaveCurrentKeyAndPosition();
    CDataAccess::vxSaveCurrentRecordAndPosition();
}

void CTableAccess::vxRestoreRecordAndPosition() {
    const CCriticalScope clSection(*this);
    __xRestoreCurrentRecord();
    _xRestoreCurrentKeyAndPosition();
    CDataAccess::vxRestoreRecordAndPosition();
}

void CTableAccess::__xSaveCurrentRecord() {
    const auto xKeep = [&](const CRecord* pclRecord, CRef<CRecord>& pclSaved) {
        // The clones of the first save are reused: later saves copy into them instead of
        // allocating new ones.
        if (pclSaved)
            vxClone(pclRecord, pclSaved.get(), recordclone::All);
        else
            pclSaved = CRef<CRecord>::Share(vxpclGetClone(pclRecord, recordclone::All));
    };
    xKeep(m_pclCurrentRecord.get(), m_pclSavedCurrentRecord);
    xKeep(m_pclOriginalRecord.get(), m_pclSavedOriginalRecord);
}

void CTableAccess::__xRestoreCurrentRecord() {
    // Without an earlier save there is no clone, and the current records stay untouched.
    if (m_pclSavedCurrentRecord) vxClone(m_pclSavedCurrentRecord.get(), m_pclCurrentRecord.get(), recordclone::All);
    if (m_pclSavedOriginalRecord) vxClone(m_pclSavedOriginalRecord.get(), m_pclOriginalRecord.get(), recordclone::All);
}

CLastItemLight* CTableAccess::__xpclGetLastItemLight(CItemData* pclItem, bool bCreate) {
    // The copy is created once, for the item of that call, and later calls return it whatever item
    // they name. The caller therefore has to reset it when the item changes. Without bCreate the
    // result may be null.
    if (!m_pclSavedLastItem && bCreate)
        m_pclSavedLastItem = CRef<CLastItemLight>::Share(pclItem->xpclNewLastItemLight());
    return m_pclSavedLastItem.get();
}

void CTableAccess::_xSaveCurrentKeyAndPosition() {
    // The browse key may also be a full-text search, which is no item. Without one set, a query browses the
    // default item, whose position is then the one to keep.
    const char* pszKey = pszGetQueryParseKey();
    CItemData* pclItem = pszKey && *pszKey ? pclGetItemData(pszKey) : nullptr;
    // Emptying the name makes the next restore do nothing, where an older name would rewind an
    // item to a position from an earlier save.
    if (!pclItem) return m_clSavedPositionItem.Vide();
    if (m_clSavedPositionItem.svGet() != std::string_view(pszKey)) {
        // A light copy fits the kind and the size of one item.
        m_pclSavedLastItem.Reset();
        m_clSavedPositionItem = pszKey;
    }
    if (CLastItemLight* pclLight = __xpclGetLastItemLight(pclItem, true))
        pclItem->pclGetLastItem()->RecordPosition(pclLight);
}

void CTableAccess::_xRestoreCurrentKeyAndPosition() {
    // Empty when nothing was saved, or when the last save found no item behind the browse key.
    if (m_clSavedPositionItem.bEstVide()) return;
    CItemData* pclItem = xpclGetItemData(m_clSavedPositionItem.pszGet());
    if (const CLastItemLight* pclLight = __xpclGetLastItemLight(pclItem, false))
        pclItem->pclGetLastItem()->RewindPosition(pclLight);
}

void CTableAccess::__SaveAllPosition() {
    // The mark is kept inside each item by the same call that __xbBeforeParse makes at the start
    // of a browse, so a browse between this and __RestoreAllPosition records anew.
    for (CItemData* pclItem : clGetItemDatas())
        if (pclItem->bParsingStarted()) pclItem->pclGetLastItem()->RecordPosition();
}

void CTableAccess::__RestoreAllPosition() {
    for (CItemData* pclItem : clGetItemDatas())
        if (pclItem->bParsingStarted()) pclItem->pclGetLastItem()->RewindPosition();
}

// ---- The virtual move

void CTableAccess::vxTableVirtualMove(const char* pszItem, int64_t* pllCount, uint32_t dwMode,
                                      CRecordedPosition* pclStart) {
    const CCriticalScope clSection(*this);
    // The count carries the signed request in and the number of records passed out. It is zeroed
    // at once so that an early return or a throw reports no move. Asking for -5 with three records
    // left gives 3.
    const int64_t llAsked = std::exchange(*pllCount, 0);
    if (llAsked == 0) return;
    _xpclNeedTable();
    CItemData* pclItem = xpclGetItemData(pszItem);
    const auto pclOwn = CRef<CRecordedPosition>::Share(xpclVSauvePosition(pclItem->pszGetName(), posopt::SaveItems));

    // A return says nothing of an access that stands on no record, so its state is kept apart.
    const auto xComeBack = [&, bStarted = pclItem->bParsingStarted(), bFound = m_bVTrouve, bOut = m_bVEnDehors,
                            llRecord = llVNumEnr()] {
        // The record numbers come back through the return and the contents through RestoreRecords,
        // which is why ItemsSaved is passed.
        xVRetourPosition(pclOwn.get(), posopt::ItemsSaved | posopt::RestoreFilter | posopt::SaveItems);
        if (pclOwn) pclOwn->RestoreRecords();
        // The virtual move has to start a browse on an item that had none, and that browse must
        // not outlive it.
        if (!bStarted) pclItem->vxStopParsing();
        // These three come after the return, which works out its own values for them and would
        // overwrite earlier ones.
        m_pclCurrentRecord->SetRecNum(llRecord);
        m_bVTrouve = bFound;
        m_bVEnDehors = bOut;
    };
    {
        // The guard covers only this block: a throw inside it comes back through the guard, and a
        // normal end through the call after the block, so the access returns once either way.
        const ScopeFail clComeBack(xComeBack);
        __xPlaceVirtualPosition(pclItem, dwMode, pclStart);
        __xMoveVirtualPosition(pclItem, llAsked, pllCount);
        xVLiberePosition(m_pclVirtualPosition.get());
        // Where the move arrived is saved before the access goes back to its own place. The next
        // move with mode FromVirtualPosition goes on from here.
        m_pclVirtualPosition = CRef<CRecordedPosition>::Share(xpclVSauvePosition(pclItem->pszGetName(), 0));
    }
    xComeBack();
}

void CTableAccess::__xPlaceVirtualPosition(CItemData* pclItem, uint32_t dwMode, CRecordedPosition* pclStart) {
    constexpr uint32_t dwReturn = posopt::VirtualMove | posopt::RestoreFilter | posopt::Keep;
    // With mode 0 and no virtual position yet, an item already browsed matches no branch and the
    // move starts where the access stands; an item not yet browsed starts at its first record.
    // Keep lets the same position be returned to again.
    if (dwMode == FromVirtualPosition && m_pclVirtualPosition)
        xVRetourPosition(m_pclVirtualPosition.get(), dwReturn);
    else if (dwMode == FromLast)
        _xParseTable(&pclItem, nullptr, ePARSEDIRECTION::Last, 1, VirtualBrowse, nullptr);
    else if (dwMode == FromFirst || !pclItem->bParsingStarted())
        _xParseTable(&pclItem, nullptr, ePARSEDIRECTION::First, 1, VirtualBrowse, nullptr);
    else if (dwMode != FromVirtualPosition)
        xVRetourPosition(pclStart, dwReturn);
}

void CTableAccess::__xMoveVirtualPosition(CItemData* pclItem, int64_t llAsked, int64_t* pllMoved) {
    // Not even started when the filter lets no record through.
    if (!pclItem->bParsingStarted()) return;
    const ePARSEDIRECTION eDirection = llAsked > 0 ? ePARSEDIRECTION::Next : ePARSEDIRECTION::Previous;
    // The most negative value has no positive counterpart, so it is first raised to -INT64_MAX;
    // negating it directly would overflow. A request of -5 gives 5.
    const int64_t llCount = llAsked > 0 ? llAsked : -std::max(llAsked, -INT64_MAX);
    // The table skips records without testing them against the bounds of another item.
    const bool bBoundsElsewhere = !m_piFilter && m_pclOriginalFilteredItem && m_pclOriginalFilteredItem != pclItem &&
                                  m_pclOriginalFilteredItem->pclGetLastItem()->bActiveFilter();
    // Without foreign bounds the whole distance goes to one browse, which also does the counting.
    if (!bBoundsElsewhere) return _xParseTable(&pclItem, nullptr, eDirection, llCount, VirtualBrowse, pllMoved);

    // One record per browse, so that each one is tested. A step that ends outside is not counted:
    // if the fourth step fails, the count stays at 3.
    for (; *pllMoved < llCount; ++*pllMoved) {
        _xParseTable(&pclItem, nullptr, eDirection, 1, VirtualBrowse, nullptr);
        if (m_bVEnDehors) break;
    }
}
