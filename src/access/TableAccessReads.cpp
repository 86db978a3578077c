// Reads, browses and searches. The table offers candidates, as the next current record, until the filter takes one.
#include <optional>

#include "access/QueryRecCount.h"
#include "access/TableAccess.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "host/VXTransaction.h"
#include "index/OpFullTextVX.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "storage/VXError.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"
#include "tables/TableVXChange.h"
#include "values/Any.h"

using enum ePARSEDIRECTION;

// The state of one browse. Direction and options change from candidate to candidate, while lock
// and bRead stay as the caller gave them: __PrepareLoop may add ReadRecord for the filter's sake,
// and __xAfterParse must still know whether the caller wanted the content.
struct CTableAccess::stBROWSE {
    stBROWSE(ePARSEDIRECTION eFirstStep, uint64_t ullGiven)
        : eDirection(eFirstStep),
          ullOptions(ullGiven),
          eLock(eLockTypeFromOptions(ullGiven)),
          bRead(ullGiven & opt::ReadRecord) {}

    ePARSEDIRECTION eDirection;    ///< of the coming step
    ePARSEDIRECTION eLoop = Next;  ///< after a rejected candidate
    uint64_t ullOptions;
    const eLOCKTYPE eLock;
    const bool bRead;  ///< the caller wants the content, whatever the filter needs
};

namespace {

// The journal command of __xSearch: this one with opt::Forward, the next one without.
constexpr uint32_t SearchFirstCommand = 12;
constexpr uint32_t SearchLastCommand = 52;

uint32_t nGetReadCommand(ePARSEDIRECTION eDirection) {
    switch (eDirection) {
    case First: return vxfunction::ReadFirst;
    case Last: return vxfunction::ReadLast;
    case Next: return vxfunction::ReadNext;
    case Previous: return vxfunction::ReadPrevious;
    // Any other direction, such as Current, is journalled as a plain read.
    default: return vxfunction::Read;
    }
}

// Turns a browse round for a descending order. A direction without an opposite, such as Current,
// stays as it is.
ePARSEDIRECTION eOpposite(ePARSEDIRECTION eDirection) {
    switch (eDirection) {
    case First: return Last;
    case Last: return First;
    case Next: return Previous;
    case Previous: return Next;
    default: return eDirection;
    }
}

/// Runs the read of a candidate. False when another holder has it locked and the browse passes over such records.
template <class Read>
bool xbReadUnlessLocked(uint64_t ullOptions, Read fnRead) {
    try {
        fnRead();
        return true;
    } catch (const CXError& clError) {
        // Only a lock error under SkipLocked is swallowed. Everything else goes on to the caller.
        if (!(ullOptions & opt::SkipLocked) || !bLockErrorCode(clError.nGetUserErrorCode())) throw;
        return false;
    }
}

}  // namespace

// ---- By number

void CTableAccess::xVLit(int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock, bool bForce) {
    const CCriticalScope clSection(*this);
    // The number is translated first, so that the journal and the table work with the same one.
    llRecord = _vxllGetRealRecNum(llRecord);
    CTable* pclTable = _xpclNeedTable();
    const ScopeExit clDropCandidate([&] { m_pclNextCurrentRecord.Reset(); });
    try {
        // Opened before the read, while its entry is written only after the record has become
        // current; a read that ends in CXException_EOF does not reach that line.
        CJournalLock clJournal(this, vxfunction::Read, llRecord);
        pclTable->xVLit(this, llRecord, ullOptions, eLock, nullptr);
        _vxCopyAndFreeNextCurrentRecord(bForce);
        clJournal.xWriteEntry(llRecord);
        m_bVEnDehors = false;
    } catch (const CXException_EOF&) {
        // A number without a record is no error for the caller, who sees it from this flag.
        m_bVEnDehors = true;
    }
}

// ---- Browses

void CTableAccess::xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = nullptr;
    IOpFullTextVX* piSearch = nullptr;
    if (pszItem && *pszItem) {
        // A full-text search of that name takes precedence; only otherwise is the name looked up
        // as an item.
        piSearch = piGetOpFullTextByName(pszItem);
        if (!piSearch) pclItem = xpclGetAndSetLastItemData(pszItem);
    } else {
        // Settled before the lookup below, which gets no name to go by. The last used item comes
        // first, then the one the filter works on, then the best one for a browse.
        if (!m_pclLastUsedItem) m_pclLastUsedItem = m_pclFilteredItem ? m_pclFilteredItem : vpclGetBestParseItem();
        pclItem = xpclGetItemData(pszItem);
    }
    // RewindOnFailure brings the item back to its place when the browse finds no record.
    _xParseTable(&pclItem, piSearch, eDirection, llCount, ullOptions | opt::RewindOnFailure, nullptr);
}

void CTableAccess::xParseTable(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    xParseTable(xpclGetItemData(pszItem), eDirection, llCount, dwOptions);
}

void CTableAccess::xParseTable(CItemData* pclItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    // RewindOnFailure is not added here, so an abandoned browse rewinds the item only if the
    // caller passed it.
    _xParseTable(&pclItem, nullptr, eDirection, llCount, dwOptions | opt::NoRefresh, nullptr);
}

// Runs one browse: __xbBeforeParse sets up the item and its bounds, one of the two loops steps
// until a candidate is accepted, and __xAfterParse makes it current. An item that the filter
// chooses goes back to the caller through ppclItem.
void CTableAccess::_xParseTable(CItemData** ppclItem, IOpFullTextVX* piSearch, ePARSEDIRECTION eDirection,
                                int64_t llCount, uint64_t ullOptions, int64_t* pllMoved) {
    // A browse follows an item or a full-text search: a caller that lost both must not walk on nothing.
    if (!piSearch && !*ppclItem) {
        const CXError clError = clMakeInternalError(family::TableAccess, 190);
        xThrowError(&clError);
    }
    _xpclNeedTable();
    stBROWSE stBrowse(eDirection, ullOptions);
    // The filter has no range to browse. The flags have already been set to not found and outside,
    // and that is the answer.
    if (!__xbBeforeParse(ppclItem, &piSearch, stBrowse)) return;
    // Turned round only now, because __xbBeforeParse reasons in the caller's direction. In
    // descending order First becomes Last, and the Next that follows becomes Previous.
    if (m_eOrder == _eVORDER::Descending) {
        stBrowse.eDirection = eOpposite(stBrowse.eDirection);
        stBrowse.eLoop = eOpposite(stBrowse.eLoop);
    }
    __PrepareLoop(stBrowse);

    // Taken after __xbBeforeParse, so this is the item the filter chose at the start. The loop may
    // move on to another one, and xAbandon needs this one to come back.
    CItemData* const pclEntryItem = *ppclItem;
    const _eVORDER eEntryOrder = m_eOrder;
    const auto xAbandon = [&] {
        __xAbandonParse(ppclItem, pclEntryItem, eEntryOrder, ullOptions & opt::RewindOnFailure);
    };
    // Covers errors that leave the method. The end of the file is caught below and calls xAbandon
    // itself.
    const ScopeFail clAbandon(xAbandon);
    try {
        if (piSearch ? !__xbParseTableFullText(static_cast<COpFullTextVX*>(piSearch), stBrowse, llCount, pllMoved)
                     : !__xbParseTableItem(ppclItem, stBrowse, llCount, pllMoved))
            xAbandon();
    } catch (const CXException_EOF&) {
        xAbandon();
    }
}

bool CTableAccess::__xbBeforeParse(CItemData** ppclItem, IOpFullTextVX** ppiSearch, stBROWSE& stBrowse) {
    // Set to failure first, so that an early return or an exception leaves the access not found
    // and outside. __xAfterParse corrects both on success.
    m_bVTrouve = false;
    m_bVEnDehors = true;
    stBrowse.eLoop = eFollowingDirection(stBrowse.eDirection);

    CItemData* pclItem = *ppclItem;
    const bool bKeepFilter = stBrowse.ullOptions & opt::KeepFilter;
    const bool bVirtualMove = stBrowse.ullOptions & opt::NotLocking;
    // Bounds on an item other than the filtered one are dropped unless this browse, or the one
    // that started the item, keeps the filter. A Next without KeepFilter therefore still respects
    // bounds kept by its First.
    if (pclItem && m_pclOriginalFilteredItem && pclItem != m_pclOriginalFilteredItem && !bKeepFilter && !bVirtualMove &&
        !pclItem->bParsingKeepFilter(false))
        pclItem->pclGetLastItem()->DeactivateFilter();

    // First and Last begin a new browse and so choose the filter's range afresh; other directions
    // go on with the item as it stands.
    if (stBrowse.eDirection == First || stBrowse.eDirection == Last) {
        const bool bQueryMode = stBrowse.ullOptions & opt::QueryMode;
        m_pclFilteredItem = nullptr;
        if (bQueryMode) m_pclOriginalFilteredItem = nullptr;
        const bool bFollowsFilter = bKeepFilter || !m_pclOriginalFilteredItem || pclItem == m_pclOriginalFilteredItem;
        if (bFollowsFilter && bActiveISQLFilter()) {
            // This may replace the item, or set a full-text search in its place.
            if (!xbFilter_SetNextBounds(stBrowse.eDirection, ppclItem, ppiSearch, stBrowse.ullOptions)) return false;
            // A search cannot run on the results of a full-text filter, and stays on its item.
            if (!*ppclItem && !ppiSearch) *ppclItem = pclItem;
            // _xParseTable picks its loop by the search pointer, so an item chosen by the filter
            // must clear it.
            if (*ppclItem && ppiSearch) *ppiSearch = nullptr;
            pclItem = *ppclItem;
        }
        if (pclItem)
            pclItem->StartParsing(bKeepFilter && !bQueryMode && !bVirtualMove,
                                  bKeepFilter && !bQueryMode && bVirtualMove);
    } else if (pclItem) {
        // Next or Previous has no place to step from until a First, a Last or a positioning has
        // started the item.
        if (!pclItem->bParsingStarted())
            xThrowError(family::TableAccess, 2, err::BrowseNotStarted, pclItem->pszGetName(), pszGetName());
        // Distinct is dropped quietly when the query's unique item is no key or is not the item
        // being browsed. The test after it thus refuses only a Distinct that is still wanted.
        if ((stBrowse.ullOptions & opt::Distinct) && m_pclUniqueItemQuery &&
            (!m_pclUniqueItemQuery->pclGetItem()->bIsKey() ||
             STR_nCompare(m_pclUniqueItemQuery->pszGetName(), pclItem->pszGetName(), strmode::IgnoreCaseAndAccents) !=
                 0))
            stBrowse.ullOptions &= ~uint64_t{opt::Distinct};
        if ((stBrowse.ullOptions & opt::Distinct) && !pclItem->pclGetItem()->bIsKey())
            xThrowError(family::TableAccess, 3, err::DistinctNeedsKey, pszGetName(), pclItem->pszGetName());
    }
    m_pclLastParsedItem = pclItem;
    // The mark to which RewindPosition returns if this browse is abandoned.
    if (pclItem) pclItem->pclGetLastItem()->RecordPosition();
    return true;
}

// A filter is tested on the content of the record.
void CTableAccess::__PrepareLoop(stBROWSE& stBrowse) const {
    if (bActiveISQLFilter() || m_pclOriginalFilteredItem) stBrowse.ullOptions |= opt::ReadRecord;
}

bool CTableAccess::__xbParseTableItem(CItemData** ppclItem, stBROWSE& stBrowse, int64_t llCount, int64_t* pllMoved) {
    CItemData* const pclEntryItem = *ppclItem;
    // All but the last record are skipped by the table, and the last goes through the loop. First
    // with a count of 3 skips 2 starting from First and then takes one step in the loop direction;
    // Current stays Current.
    if (llCount > 1) {
        m_pclTable->xSkipRecord(this, ppclItem, stBrowse.eDirection, llCount - 1,
                                static_cast<uint32_t>(stBrowse.ullOptions), pllMoved);
        if (stBrowse.eDirection != Current) stBrowse.eDirection = stBrowse.eLoop;
    }
    for (;;) {
        bool bFound = false;
        bool bEnd = false;
        // Starts out equal to the lock asked for, so if the read fails on a lock, __xParseLopp
        // sees no difference and leaves the locks alone.
        eLOCKTYPE ePrevious = stBrowse.eLock;
        const bool bReached = xbReadUnlessLocked(
            stBrowse.ullOptions, [&] { ePrevious = __xeParseToRecord(&bFound, ppclItem, stBrowse, llCount, &bEnd); });
        if (bEnd) return false;
        // The order matters: the filter may look at the record only after it was read and found.
        if (bReached && bFound && __xbAcceptsCandidate(*ppclItem, stBrowse.ullOptions)) break;
        __xParseLopp(stBrowse, ePrevious);
    }

    bool bFound = false;
    bool bInFile = false;
    // The table has the last word on two separate questions: whether the record matches, and
    // whether the browse is still inside the file.
    m_pclTable->xEvalVTrouve(this, *ppclItem, &bFound, &bInFile, static_cast<uint32_t>(stBrowse.ullOptions));
    // Gets the item the browse began with, since that one carries the mark to rewind to.
    __xAfterParse(pclEntryItem, stBrowse, bFound, bInFile);
    if (pllMoved && bInFile) ++*pllMoved;
    return true;
}

bool CTableAccess::__xbParseTableFullText(COpFullTextVX* pclSearch, stBROWSE& stBrowse, int64_t llCount,
                                          int64_t* pllMoved) {
    // Leaving the list of results is the normal end of the browse, and no exception.
    if (llCount > 1) {
        if (!pclSearch->bSkipRecord(llCount - 1, stBrowse.eDirection)) return false;
        if (stBrowse.eDirection != Current) stBrowse.eDirection = stBrowse.eLoop;
        // The skipped records are counted here and the accepted one at the end: a count of 4 gives
        // 3 and then 1 more.
        if (pllMoved) *pllMoved = llCount - 1;
    }
    for (;;) {
        if (!pclSearch->bSkipRecord(1, stBrowse.eDirection)) return false;
        eLOCKTYPE ePrevious = stBrowse.eLock;
        bool bHolds = true;
        const bool bReached = xbReadUnlessLocked(stBrowse.ullOptions, [&] {
            const int64_t llRecord = pclSearch->llGetCurentRecord();
            // This kind of table can tell whether the record still belongs to the search once it
            // is read. Any other table just reads it, and bHolds stays true.
            if (auto* pclLocal = dynamic_cast<CTableVX*>(m_pclTable))
                bHolds = pclLocal->xbVLitFullText(this, *pclSearch, llRecord, stBrowse.ullOptions, stBrowse.eLock,
                                                  &ePrevious);
            else
                m_pclTable->xVLit(this, llRecord, stBrowse.ullOptions, stBrowse.eLock, &ePrevious);
        });
        // A record may have been deleted since the search was evaluated, or changed while its lock was awaited.
        if (bReached && bHolds && pclGetCurrentRecord()->bIsActive() &&
            (!bActiveISQLFilter() || xbCurrentRecordMatchFilter(nullptr)))
            break;
        // If the record was not read or no longer holds, the lock asked for is passed as the
        // previous one, and __xParseLopp then changes no lock.
        __xParseLopp(stBrowse, bReached && bHolds ? ePrevious : stBrowse.eLock);
    }
    // There is no item to rewind; the search keeps its own place in the results.
    __xAfterParse(nullptr, stBrowse, true, true);
    if (pllMoved) ++*pllMoved;
    return true;
}

eLOCKTYPE CTableAccess::__xeParseToRecord(bool* pbFound, CItemData** ppclItem, const stBROWSE& stBrowse,
                                          int64_t& llCount, bool* pbEnd) {
    *pbFound = true;
    const bool bRead = stBrowse.ullOptions & opt::ReadRecord;
    std::optional<CJournalLock> clJournal;
    // A journal entry is made only when content is read; a browse that just moves leaves none.
    if (bRead && bJournal()) clJournal.emplace(this, nGetReadCommand(stBrowse.eDirection), llVNumEnr());

    eLOCKTYPE ePrevious = stBrowse.eLock;
    // A count of 0 means the record on which the item already stands. It is then set to 1 in the
    // caller's variable, so if the filter rejects that record, the next pass makes a real step.
    if (llCount > 0) {
        if (!_vxbParseToRecord(stBrowse.eDirection, ppclItem, stBrowse.ullOptions, &ePrevious, pbFound)) {
            *pbEnd = true;
            return ePrevious;
        }
    } else {
        llCount = 1;
        const int64_t llRecord = (*ppclItem)->pclGetLastItem()->llGetRecNum();
        // An item standing on no record is treated like the end of the file.
        if (llRecord == recnum::None) throw CXException_EOF();
        if (bRead) m_pclTable->xVLit(this, llRecord, stBrowse.ullOptions, stBrowse.eLock, &ePrevious);
    }
    if (clJournal) clJournal->xWriteEntry(llVNumEnr());
    return ePrevious;
}

bool CTableAccess::_vxbParseToRecord(ePARSEDIRECTION eDirection, CItemData** ppclItem, uint64_t ullOptions,
                                     eLOCKTYPE* pePrevious, bool* pbFound) {
    // Bounds need a special start only at the end where they apply: the lower bound for First, the
    // upper one for Last. A miss there is reported through pbFound with a result of true, while
    // false means that the browse is over.
    if (eDirection == First && (*ppclItem)->pclGetLastItem()->bActiveFilterMin())
        *pbFound = m_pclTable->xbBeginFilteredParse_First(this, ppclItem, ullOptions, pePrevious);
    else if (eDirection == Last && (*ppclItem)->pclGetLastItem()->bActiveFilterMax())
        *pbFound = m_pclTable->xbBeginFilteredParse_Last(this, ppclItem, ullOptions, pePrevious);
    else
        return m_pclTable->xbVLitxxx(this, ppclItem, eDirection, ullOptions, pePrevious);
    return true;
}

// Decides whether the record is tested on its content, which __PrepareLoop has had read for this
// purpose.
bool CTableAccess::__xbAcceptsCandidate(const CItemData* pclItem, uint64_t ullOptions) {
    const bool bFiltered = pclItem == m_pclOriginalFilteredItem || pclItem == m_pclFilteredItem;
    // The table itself keeps to the bounds of the item that it browses.
    if (!bActiveISQLFilter() && (bFiltered || !m_pclOriginalFilteredItem)) return true;
    // A browse on another item ignores the filter unless it was started with the matching
    // keep-filter flag, the second one for a virtual move.
    if (!bFiltered && !pclItem->bParsingKeepFilter((ullOptions & opt::NotLocking) != 0)) return true;
    return xbCurrentRecordMatchFilter(pclItem);
}

void CTableAccess::__xParseLopp(stBROWSE& stBrowse, eLOCKTYPE ePrevious) {
    // Gives a rejected record back the lock it had before: unlocked if it had none, otherwise the
    // former kind. Nothing is done when no lock was asked for or when it has not changed.
    if (stBrowse.eLock != eLOCKTYPE::NotAsked && stBrowse.eLock != ePrevious) {
        if (ePrevious == eLOCKTYPE::NoLock)
            xVDebloqueNumEnr(llVNumEnr());
        else
            xVBloqueNumEnr(llVNumEnr(), ePrevious);
    }
    m_pclNextCurrentRecord.Reset();
    // The rejected record may share its key with one that the filter accepts, and Distinct would
    // pass over that one.
    stBrowse.ullOptions &= ~uint64_t{opt::Distinct};
    stBrowse.eDirection = stBrowse.eLoop;
}

void CTableAccess::__xAfterParse(CItemData* pclItem, const stBROWSE& stBrowse, bool bFound, bool bInFile) {
    // Leaving the file rewinds the item even when the caller did not pass RewindOnFailure.
    if (!bInFile) return __CancelParse(pclItem, true);

    m_bVEnDehors = false;
    if (bQueryRecCountActive() && !m_pclQueryRecCount->bSearchEntry(llVNumEnr()))
        _xKeepRecordNumber(llVNumEnr(), stBrowse.eDirection);
    // If the caller did not ask for the content, only the number moves to the current record, even
    // though the filter may have had the candidate read. Its other values are then not those of
    // the new record.
    if (stBrowse.bRead) {
        _vxCopyAndFreeNextCurrentRecord(false);
    } else if (m_pclNextCurrentRecord) {
        if (bFound) m_pclCurrentRecord->SetRecNum(m_pclNextCurrentRecord->llGetRecNum());
        m_pclNextCurrentRecord.Reset();
    }
    m_bVTrouve = bFound;
}

void CTableAccess::__CancelParse(CItemData* pclItem, bool bRewind) {
    m_pclNextCurrentRecord.Reset();
    // Returns to the mark made by __xbBeforeParse. A full-text browse passes no item.
    if (pclItem && bRewind) pclItem->pclGetLastItem()->RewindPosition();
}

// The ranges of a filter may have led the browse to another item.
void CTableAccess::__xAbandonParse(CItemData** ppclItem, CItemData* pclEntryItem, _eVORDER eEntryOrder, bool bRewind) {
    __CancelParse(pclEntryItem, bRewind);
    if (*ppclItem == pclEntryItem) return;
    *ppclItem = pclEntryItem;
    // Item and order are put back together, as a range of the filter may have changed both.
    xSetQueryParseKey(pclEntryItem->pszGetName(), eEntryOrder);
}

bool CTableAccess::bNbEnrNeedParse(const char* pszItem) {
    const CCriticalScope clSection(*this);
    // A filter or active bounds make a stored total useless, as the records that pass have to be
    // walked.
    if (bActiveISQLFilter() || (m_pclOriginalFilteredItem && bActiveFilter(m_pclOriginalFilteredItem))) return true;
    return pszItem && *pszItem && bActiveFilter(xpclGetItemData(pszItem));
}

// ---- Searches

void CTableAccess::xVRecherche(const char* pszItem, const void* pValue, int nSize, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    __xSearch(&pclItem, nullptr, pValue, nSize, dwOptions, keyconversion::UTF16);
}

void CTableAccess::xVRecherche(const char* pszItem, const CAny* pclValue, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    CAny clValue;
    // The cast to the item's type works on a copy, which leaves the caller's value alone. The copy
    // must live until the search is done, as pValue may point into it.
    clValue.nCopy(pclValue);
    const void* pValue = nullptr;
    uint32_t nSize = 0;
    pclItem->xGetPtrAndSizeWithCast(&pValue, &nSize, &clValue);
    __xSearch(&pclItem, nullptr, pValue, static_cast<int>(nSize), dwOptions, keyconversion::Wide);
}

void CTableAccess::xSearch(const char* pszItem, CLinkedRecord* pclLinked, const void* pValue, int nSize,
                           uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = xpclGetItemData(pszItem);
    CLastItem* const pclPosition = pclItem->pclGetLastItem();
    const bool bBounds = pclPosition->bActiveFilter();
    const bool bCondition = bActiveISQLFilter();
    // Set up before anything is switched off, so that an exception cannot leave the filter off.
    // The filtered item is captured too, since __xbBeforeParse clears it in query mode.
    const ScopeExit clResume([&, pclOriginal = m_pclOriginalFilteredItem] {
        if (bBounds) pclPosition->ActivateFilter();
        if (bCondition) ActivateISQLFilter();
        m_pclOriginalFilteredItem = pclOriginal;
    });
    pclPosition->DeactivateFilter();
    DeactivateISQLFilter();
    __xSearch(&pclItem, pclLinked, pValue, nSize, dwOptions, keyconversion::UTF16);
}

// Looks the value up in the table, then steps on from there, like a browse, until the filter takes
// a record.
void CTableAccess::__xSearch(CItemData** ppclItem, CLinkedRecord* pclLinked, const void* pValue, int nSize,
                             uint32_t dwOptions, int32_t nValueForm) {
    _xpclNeedTable();
    const CItem& clItem = *(*ppclItem)->pclGetItem();
    // For a composed or literal key the caller's size is used unchanged; for other items the size
    // is worked out from the value.
    const bool bSizeAsGiven = clItem.bIsKey() && (clItem.bIsComposedKey() || clItem.bLiteralAll_());
    const uint32_t nValueSize =
        bSizeAsGiven ? static_cast<uint32_t>(nSize) : (*ppclItem)->nGetDataSize(pValue, nSize, 0);

    const bool bForward = dwOptions & opt::Forward;
    // First or Last is given only so that __xbBeforeParse starts a new browse and derives the loop
    // direction. Distinct is left out, and the direction becomes that of the loop right
    // afterwards.
    stBROWSE stBrowse(bForward ? First : Last, dwOptions & ~opt::Distinct);
    if (!__xbBeforeParse(ppclItem, nullptr, stBrowse)) return;
    stBrowse.eDirection = stBrowse.eLoop;
    __PrepareLoop(stBrowse);

    CItemData* const pclEntryItem = *ppclItem;
    const _eVORDER eEntryOrder = m_eOrder;
    const auto xAbandon = [&] { __xAbandonParse(ppclItem, pclEntryItem, eEntryOrder, true); };
    const ScopeFail clAbandon(xAbandon);
    try {
        std::optional<CJournalLock> clJournal;
        if (stBrowse.bRead && bJournal())
            clJournal.emplace(this, bForward ? SearchFirstCommand : SearchLastCommand, llVNumEnr());

        eLOCKTYPE ePrevious = stBrowse.eLock;
        m_pclTable->xVRecherche(this, pclLinked, ppclItem, pValue, nValueSize, stBrowse.eLock, &ePrevious,
                                static_cast<uint32_t>(stBrowse.ullOptions), nValueForm);
        bool bFound = false;
        // True at the start, so that the table's first answer is evaluated at least once.
        bool bInFile = true;
        while (bInFile) {
            m_pclTable->xEvalVTrouve(this, *ppclItem, &bFound, &bInFile, static_cast<uint32_t>(stBrowse.ullOptions));
            const bool bFiltered =
                m_pclOriginalFilteredItem && ((dwOptions & opt::KeepFilter) || *ppclItem == m_pclOriginalFilteredItem);
            // Without a filter on this item the first answer stands, whether it matches exactly or
            // not.
            if (!bFiltered || xbCurrentRecordMatchFilter(*ppclItem)) break;

            // The table locks only a record that it has found.
            __xParseLopp(stBrowse, bFound ? ePrevious : stBrowse.eLock);
            stBrowse.ullOptions |= opt::NoRefresh;
            // A count of 1 makes __xeParseToRecord take an ordinary step instead of reading the
            // item's present record.
            int64_t llCount = 1;
            bool bEnd = false;
            ePrevious = __xeParseToRecord(&bInFile, ppclItem, stBrowse, llCount, &bEnd);
            // Sent through the handler below, so the end of the browse rewinds and passes over the
            // journal entry and __xAfterParse.
            if (bEnd) throw CXException_EOF();
        }
        __xAfterParse(pclEntryItem, stBrowse, bFound, bInFile);
        if (clJournal) clJournal->xWriteEntry(llVNumEnr());
    } catch (const CXException_EOF&) {
        xAbandon();
    }
}

void CTableAccess::xVAnnuleRecherche(const char* pszItem) {
    const CCriticalScope clSection(*this);
    CDataAccess::xVAnnuleRecherche(pszItem);
    // Without a name, the item that an empty name resolves to is used. With no table there is
    // nothing further to cancel.
    if (m_pclTable)
        m_pclTable->xVAnnuleRecherche(this, pszItem && *pszItem ? pszItem : xpclGetItemData("")->pszGetName());
}

// ---- Positioning

void CTableAccess::xVChangeCle(const char* pszItem, int nMode, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    // A virtual move without a name takes the best browse item, by name, so that the lookup below
    // treats it like a named one.
    if ((dwOptions & opt::NotLocking) && (!pszItem || !*pszItem)) pszItem = vpclGetBestParseItem()->pszGetName();
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    _xpclNeedTable()->xVChangeCle(this, pclItem, nMode != 0, dwOptions);
    // The same rule as in __xbBeforeParse: KeepFilter alone sets the first flag, together with
    // NotLocking the second, and with QueryMode neither.
    const uint32_t dwKeep = dwOptions & (opt::KeepFilter | opt::QueryMode | opt::NotLocking);
    pclItem->StartParsing(dwKeep == opt::KeepFilter, dwKeep == (opt::KeepFilter | opt::NotLocking));
    m_pclLastParsedItem = pclItem;
}

void CTableAccess::xVPositionCourante(int* pnPosition, const char* pszItem, _eVPRECISION ePrecision,
                                      uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    CTable* pclTable = _xpclNeedTable();
    *pnPosition = pclTable->xnVPositionCourante(this, xpclGetAndSetLastItemData(pszItem), ePrecision, dwOptions);
}

void CTableAccess::_xVPositionCourante(int* pnPosition, CItemData* pclItem, _eVPRECISION ePrecision) {
    // Works on the item it is given, with no options, and performs no lookup by name.
    const CCriticalScope clSection(*this);
    *pnPosition = _xpclNeedTable()->xnVPositionCourante(this, pclItem, ePrecision, 0);
}

void CTableAccess::xVPositionne(const char* pszItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    _xVPositionne(xpclGetAndSetLastItemData(pszItem), nPosition, ePrecision, dwOptions);
}

void CTableAccess::_xVPositionne(CItemData* pclItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    // Marks the item as browsed, without keeping the filter, so that a later Next or Previous
    // passes the test in __xbBeforeParse.
    pclItem->StartParsing();
    const ScopeExit clDropCandidate([&] { m_pclNextCurrentRecord.Reset(); });
    try {
        _xpclNeedTable()->xVPositionne(this, pclItem, nPosition, ePrecision, dwOptions);
        _vxCopyAndFreeNextCurrentRecord(false);
        m_bVEnDehors = false;
    } catch (const CXException_EOF&) {
        // A place without a record ends quietly, as in xVLit: the current record stays and this
        // flag tells the caller.
        m_bVEnDehors = true;
    }
}
