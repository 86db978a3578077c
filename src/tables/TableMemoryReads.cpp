// The reads, searches and positions of a memory table, and their waits for its fill.
#include <algorithm>
#include <chrono>

#include "access/SnapShot.h"
#include "access/TableAccess.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItemKeyMemory.h"
#include "items/Record.h"
#include "storage/VXError.h"
#include "tables/TableMemory.h"

namespace {

/// The time limits of the successive waits of one loop.
class CWaitLimits {
public:
    // Gives the limit in milliseconds for the next wait. The first 101 calls answer 10; each later
    // one adds 9 while the limit is below 200, so 199 still grows and 208 is the last value,
    // reached at call 123.
    uint32_t nNext() {
        if (m_nLimit < 200 && m_nWaits++ > 100) m_nLimit += 9;
        return m_nLimit;
    }

private:
    uint32_t m_nLimit = 10;
    uint32_t m_nWaits = 0;
};

/// A memory table cannot move a position without reading the record.
void xRequireRead(uint64_t ullOptions, uint32_t nSite) {
    if (!(ullOptions & opt::ReadRecord)) xThrowError(family::MemoryTable, nSite, err::OperationUnavailable);
}

/// What a read of a stored record touches, about: the record and its image after it.
constexpr size_t RecordPrefetchBytes = 320;
constexpr size_t CacheLineBytes = 64;

constexpr ePARSEDIRECTION eOnward(bool bForward) {
    return bForward ? ePARSEDIRECTION::Next : ePARSEDIRECTION::Previous;
}

}  // namespace

// Moves the counters that xWaitForFill watches, under the same lock. An end also counts as a move,
// so a thread that waits for a record wakes when no more will come.
void CTableMemory::SignalFill(eFILLWAIT eWhat) {
    bool bWake = true;
    {
        const std::lock_guard clLock(m_clFillLock);
        ++m_ullFillMoves;
        if (eWhat == eFILLWAIT::End) {
            ++m_ullFillEnds;
            // The thread that filled becomes an ordinary reader again: eGetFill no longer answers
            // None on account of its id.
            m_idFiller = std::thread::id();
        } else
            bWake = m_nRecordWaiters > 0;
    }
    // Waits for the end are not counted in m_nRecordWaiters, so an end wakes without looking at
    // that count, while a mere record skips the call when nobody waits for one. The lock is
    // already released, so a woken thread does not block on it at once.
    if (bWake) m_clFillMoved.notify_all();
}

void CTableMemory::SetFilledInIndexOrder(CItem* pclItem) {
    const CCriticalScope clSection(*this);
    // eGetFill compares addresses with this item: another CItem object does not match, even one
    // that describes the same column.
    m_pclFilledInOrder = CRef<CItem>::Share(pclItem);
}

// None tells the callers not to wait. The filling thread gets it too, since it would otherwise
// wait for records that it has to add itself.
IIndexedTable::eFILL CTableMemory::eGetFill(CDataAccess* pclAccess, const CItem* pclIndexed) const {
    if (!pclAccess || pclAccess->vbFillTerminated() || m_idFiller == std::this_thread::get_id()) return eFILL::None;
    return pclIndexed && pclIndexed == m_pclFilledInOrder.get() ? eFILL::InIndexOrder : eFILL::InAnyOrder;
}

// Waits until the watched counter moves or the time runs out, and does not tell which: callers
// test their condition again in a loop. Both sections are open during the wait, so whatever was
// read from the table before may have changed.
void CTableMemory::xWaitForFill(CDataAccess* pclAccess, uint32_t nMilliseconds, eFILLWAIT eWait) {
    std::unique_lock clLock(m_clFillLock);
    const bool bForRecord = eWait == eFILLWAIT::Record;
    // A reference, so that the wait below compares the live counter with the value seen here. The
    // fill lock is held from this reading until wait_for releases it, so a signal cannot slip in
    // between and be missed.
    const uint64_t& ullCounter = bForRecord ? m_ullFillMoves : m_ullFillEnds;
    const uint64_t ullSeen = ullCounter;
    // Every nested level is left, on the table and on the access, and the numbers are kept to
    // restore the same depth afterwards.
    const int nTableLevels = nLeaveCritical();
    const int nAccessLevels = pclAccess->nLeaveCritical();
    if (bForRecord) ++m_nRecordWaiters;
    m_clFillMoved.wait_for(clLock, std::chrono::milliseconds(nMilliseconds), [&] { return ullCounter != ullSeen; });
    if (bForRecord) --m_nRecordWaiters;
    // Released before the sections are entered again. This method takes the fill lock while its
    // caller holds the section; waiting for the section with the fill lock held would be the
    // reverse order, and two threads could block each other.
    clLock.unlock();
    pclAccess->EnterCritical(nAccessLevels);
    EnterCritical(nTableLevels);
    // Tested after the sections are back, so that an exception leaves with the levels the caller
    // had on entry.
    if (pclAccess->vpclGetLastFillingError(false)) xThrowError(pclAccess->vpclGetLastFillingError(true));
}

void CTableMemory::_xWaitUntilFilled(CDataAccess* pclAccess) {
    if (eGetFill(pclAccess, nullptr) == eFILL::None) return;
    // The section is left here, as the capture is initialised, and entered again at scope exit,
    // even when the wait throws.
    const ScopeExit clEnterAgain([this, nLevels = nLeaveCritical()] { EnterCritical(nLevels); });
    pclAccess->vxWaitUntilFillTerminated();
}

// Waits in short turns until the table has that many records. False means that the number is below
// 1, which never waits, or that no fill can bring it any more.
bool CTableMemory::_xbWaitForRecord(CDataAccess* pclAccess, int64_t llRecord) {
    for (CWaitLimits clLimits; llRecord > _llGetCount(); xWaitForFill(pclAccess, clLimits.nNext(), eFILLWAIT::Record))
        if (eGetFill(pclAccess, nullptr) == eFILL::None) return false;
    return llRecord >= 1;
}

// The index that asks holds the section.
void CTableMemory::PrefetchPlace(int64_t llRecord) const {
    // Record numbers begin at 1 and places at 0: record 1 lies at index 0.
    if (llRecord >= 1 && llRecord <= _llGetCount()) __builtin_prefetch(&m_apclRecords[llRecord - 1]);
}

// Reads the record's pointer from its place, which stalls if that place is not in the cache yet;
// PrefetchPlace, called some steps earlier, brings it in.
void CTableMemory::PrefetchRecord(int64_t llRecord) const {
    if (llRecord < 1 || llRecord > _llGetCount()) return;
    // A stored record is a clone, whose image follows it in the same block: a read touches both.
    const auto* pbyRecord = reinterpret_cast<const char*>(m_apclRecords[llRecord - 1].get());
    // Five lines, at offsets 0, 64, 128, 192 and 256. A prefetch is a hint that does not fault, so
    // a record shorter than that does no harm.
    for (size_t nAt = 0; nAt < RecordPrefetchBytes; nAt += CacheLineBytes) __builtin_prefetch(pbyRecord + nAt);
}

bool CTableMemory::xbHasRecord(CDataAccess* pclAccess, int64_t llRecord) {
    const CCriticalScope clSection(*this);
    return _xbWaitForRecord(pclAccess, llRecord);
}

// Never answers null: a number without a record throws the end-of-file exception, which is also
// what ends the sequential browses. The pointer stays the table's.
CRecord* CTableMemory::_xCheckRecNum(CDataAccess* pclAccess, int64_t llRecord) {
    if (!_xbWaitForRecord(pclAccess, llRecord)) throw CXException_EOF();
    return m_apclRecords[llRecord - 1].get();
}

void CTableMemory::_xReadRecord(CTableAccess* pclAccess, int64_t llRecord, uint64_t ullOptions) {
    // The number is checked before the access is touched, so a failed read leaves its next current
    // record as it was.
    pclAccess->SetNextCurrentRecord(_xCheckRecNum(pclAccess, llRecord));
    // Only a result set read on a single source shows its record to the program's side of that source: a join
    // or a merge has no one source, and passes its values on only when it is itself another view's source.
    if (!(ullOptions & opt::FromProgram) || !pclAccess->vbSnapShot()) return;
    if (static_cast<CSnapShot*>(pclAccess)->vbShowsReadRecord()) pclAccess->vxCopyCurrentRecordIntoSource();
}

// Takes no record lock: the lock arguments are ignored and no previous lock is written back.
void CTableMemory::xVLit(CTableAccess* pclAccess, int64_t llRecord, uint64_t ullOptions, eLOCKTYPE, eLOCKTYPE*) {
    const CCriticalScope clSection(*this);
    _xReadRecord(pclAccess, llRecord, ullOptions);
}

bool CTableMemory::__bIndexed(const CItemData* pclItem) {
    return pclItem->pclGetItem()->bIsKey() || _pclGetIndex(pclItem);
}

void CTableMemory::xVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                            uint64_t ullOptions, eLOCKTYPE*) {
    xRequireRead(ullOptions, 1);
    // A browse always follows an item: a caller that lost it must not walk on nothing.
    if (!ppclItem || !*ppclItem) {
        const CXError clError = clMakeInternalError(family::MemoryTable, 90);
        xThrowError(&clError);
    }
    const CCriticalScope clSection(*this);
    _xReadRecord(pclAccess,
                 __bIndexed(*ppclItem) ? _xParseTableIndexed(pclAccess, ppclItem, eDirection, ullOptions)
                                       : _xParseTableSequential(pclAccess, *ppclItem, eDirection),
                 ullOptions);
}

// Computes the step afresh after each wait. A fill can change the answer for Last, and for a Next
// that found nothing; the other directions return at once. Last therefore goes round until the
// fill is over.
int64_t CTableMemory::__SequentialFollowingRecNum_Thread(CTableAccess* pclAccess, CItemData* pclItem,
                                                         ePARSEDIRECTION eDirection) {
    for (CWaitLimits clLimits;; xWaitForFill(pclAccess, clLimits.nNext(), eFILLWAIT::Record)) {
        int64_t llRecord = recnum::None;
        _SequentialFollowingRecNum(&llRecord, pclItem, eDirection);
        const bool bMayChange =
            eDirection == ePARSEDIRECTION::Last || (eDirection == ePARSEDIRECTION::Next && llRecord == recnum::None);
        if (!bMayChange || eGetFill(pclAccess, nullptr) == eFILL::None) return llRecord;
    }
}

int64_t CTableMemory::_xParseTableSequential(CTableAccess* pclAccess, CItemData* pclItem, ePARSEDIRECTION eDirection) {
    CLastItem* pclPosition = pclItem->pclGetLastItem();
    // A browse that begins again from an end must not be held to the value of an earlier search.
    if (eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last) pclPosition->vForgetSearch();
    // Goes on past the records it rejects, and ends by a return or by the exception of
    // _xCheckRecNum.
    for (;; eDirection = eFollowingDirection(eDirection)) {
        const int64_t llRecord = __SequentialFollowingRecNum_Thread(pclAccess, pclItem, eDirection);
        CRecord* pclRecord = _xCheckRecNum(pclAccess, llRecord);
        if (pclRecord->bIsActive() && !_bAlreadyReturned(pclAccess, llRecord, eDirection) &&
            (!pclPosition->bNeedTestParseSuccess() || _xbPassesPosition(pclItem, pclRecord)))
            return llRecord;
    }
}

int64_t CTableMemory::_xParseTableIndexed(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                                          uint64_t ullOptions) {
    bool bFound = false;
    // bFound is dropped: the caller passes the number to _xReadRecord, which throws if it names no
    // record.
    return _xllStepInIndex(*this, pclAccess, ppclItem, eDirection, ullOptions, &bFound);
}

// Without a filter, an index moves by the whole count in one read. Otherwise the steps are made
// one by one, and under a filter the matching records alone count: to skip 2 where the matches run
// no, yes, no, yes takes four reads.
void CTableMemory::xSkipRecord(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                               int64_t llCount, uint32_t dwOptions, int64_t*) {
    const CCriticalScope clSection(*this);
    const bool bIndexed = __bIndexed(*ppclItem);
    const bool bFiltered = pclAccess->bActiveISQLFilter();
    const uint32_t dwDistinct = bIndexed ? dwOptions & opt::Distinct : 0;
    if (bIndexed && !bFiltered) {
        int64_t llRecord = recnum::None;
        _xIndexedRead(&llRecord, pclAccess, *ppclItem, eDirection, llCount, dwDistinct != 0, nullptr);
        if (llRecord == recnum::None) throw CXException_EOF();
        return;
    }
    for (; llCount > 0; eDirection = eFollowingDirection(eDirection)) {
        // The filter is tested on the current record, so each step has to read it; the unfiltered
        // step below moves the position alone.
        if (bFiltered)
            xVLitxxx(pclAccess, ppclItem, eDirection, opt::ReadRecord | dwDistinct, nullptr);
        else
            _xParseTableSequential(pclAccess, *ppclItem, eDirection);
        if (!bFiltered || pclAccess->xbCurrentRecordMatchFilter(*ppclItem)) --llCount;
    }
}

bool CTableMemory::xbBeginFilteredParse_First(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                              eLOCKTYPE*) {
    return __xbBeginFilteredParse(pclAccess, ppclItem, true, true, ullOptions);
}

bool CTableMemory::xbBeginFilteredParse_Last(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                             eLOCKTYPE*) {
    return __xbBeginFilteredParse(pclAccess, ppclItem, false, false, ullOptions);
}

bool CTableMemory::xbBeginFilteredParse_FirstMax(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                                 eLOCKTYPE*) {
    return __xbBeginFilteredParse(pclAccess, ppclItem, false, true, ullOptions);
}

bool CTableMemory::xbBeginFilteredParse_LastMin(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                                eLOCKTYPE*) {
    return __xbBeginFilteredParse(pclAccess, ppclItem, true, false, ullOptions);
}

// The two flags are independent: First starts at the minimum and goes forward, Last at the maximum
// and backward, FirstMax at the maximum but forward, LastMin at the minimum but backward.
bool CTableMemory::__xbBeginFilteredParse(CTableAccess* pclAccess, CItemData** ppclItem, bool bFromMin, bool bForward,
                                          uint64_t ullOptions) {
    xRequireRead(ullOptions, 13);
    const CCriticalScope clSection(*this);
    int64_t llRecord = recnum::None;
    if ((*ppclItem)->pclGetLastItem()->bMinInferiorToMax())
        _xGoToBound(&llRecord, pclAccess, *ppclItem, bFromMin, bForward);
    // The next bound is tried when this one gave no record or one that xbVTrouve refuses; after a
    // success it must not be, as that would move the position.
    const bool bFound = (llRecord != recnum::None && xbVTrouve(pclAccess, *ppclItem)) ||
                        _xbContinueParsingOnNextBound(&llRecord, pclAccess, ppclItem, eOnward(bForward), ullOptions);
    // Done even when bFound is false: the record where the parse stopped becomes current, or the
    // exception leaves if there is none.
    _xReadRecord(pclAccess, llRecord, ullOptions);
    return bFound;
}

void CTableMemory::xVRecherche(CTableAccess* pclAccess, CLinkedRecord*, CItemData** ppclItem, const void* pValue,
                               uint32_t nSize, eLOCKTYPE, eLOCKTYPE*, uint32_t dwOptions, int32_t nConversion) {
    xRequireRead(dwOptions, 3);
    const CCriticalScope clSection(*this);
    const bool bExact = !(dwOptions & opt::Generic);
    const bool bForward = dwOptions & opt::Forward;
    int64_t llRecord = recnum::None;
    if (__bIndexed(*ppclItem)) {
        // Repeats the same search on each following bound until a record is accepted or no bound
        // is left.
        do {
            _xbIndexedSearch(&llRecord, pclAccess, *ppclItem, pValue, nSize, bExact, true, bForward, false,
                             nConversion);
        } while ((llRecord == recnum::None || !xbVTrouve(pclAccess, *ppclItem)) &&
                 _xbContinueParsingOnNextBound(&llRecord, pclAccess, ppclItem, eOnward(bForward), dwOptions));
    } else {
        // The call may redirect pValue and nSize to the converted value, so the vector has to live
        // until the search is over.
        const std::vector<uint16_t> awStoredForm = _awToStoredForm(*ppclItem, &pValue, &nSize, nConversion);
        _xbSequentialSearch(&llRecord, pclAccess, *ppclItem, pValue, nSize, bExact, bForward);
    }
    _xReadRecord(pclAccess, llRecord, dwOptions);
}

// With the value in record 2 of 3, a forward search reads 1 and 2 and answers true. If no record
// has it, it reads all three, leaves 3 in pllRecord and answers false. An empty table leaves
// recnum::None.
bool CTableMemory::_xbSequentialSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem,
                                       const void* pValue, uint32_t nSize, bool bExact, bool bForward) {
    CLastItem* pclPosition = pclItem->pclGetLastItem();
    pclPosition->xInitParsing(pValue, nSize, bExact);
    // A backward search starts from the last record, so the fill must be over before the count is
    // taken below; a forward one can follow the fill record by record.
    if (!bForward) _xWaitUntilFilled(pclAccess);

    *pllRecord = recnum::None;
    bool bFound = false;
    for (int64_t llRecord = bForward ? 1 : _llGetCount(); !bFound && _xbWaitForRecord(pclAccess, llRecord);
         llRecord += bForward ? 1 : -1) {
        *pllRecord = llRecord;
        bFound = _xbHoldsValue(pclItem, pclGetRecord(llRecord), pValue, nSize, bExact);
    }
    if (*pllRecord == recnum::None) return false;
    // Set on a miss too, so that a browse can go on from the last record read.
    pclPosition->SetRecNum(*pllRecord);
    pclPosition->SetSearch(bFound);
    return bFound;
}

// Places the item on the record that is already current, so that a browse can go on along this
// item from there.
void CTableMemory::xVChangeCle(CTableAccess* pclAccess, CItemData* pclItem, bool, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    CLastItem* pclPosition = pclItem->pclGetLastItem();
    pclPosition->InitParsing();
    const CRecord* pclCurrent = pclAccess->pclGetCurrentRecord();
    const int64_t llCurrent = pclCurrent->llGetRecNum();
    if (!__bIndexed(pclItem)) return pclPosition->SetRecNum(llCurrent);

    const CItem* pclDesc = pclItem->pclGetItem();
    const uint8_t* pbyKey = pclCurrent->vxpGetKeyValue(pclAccess, pclDesc);
    // Copied, as the searches below may run twice and need the same bytes each time.
    const std::vector<uint8_t> abyKey(pbyKey, pbyKey + pclDesc->nGetKeySize());
    int64_t llRecord = recnum::None;
    const auto xbSearch = [&] {
        return _xbIndexedSearch(&llRecord, pclAccess, pclItem, abyKey.data(), pclDesc->nGetKeySize(), true, false, true,
                                false, 0);
    };
    // Several records can share the key. With 4, 7 and 9 under it and 7 current, the search lands
    // on 4 and one step reaches 7. The test of the key stops the walk at the end of that run.
    for (bool bSameKey = xbSearch(); bSameKey && llRecord != llCurrent;) {
        _xIndexedRead(&llRecord, pclAccess, pclItem, ePARSEDIRECTION::Next, 1, false, nullptr);
        bSameKey = llRecord != recnum::None && pclPosition->xbTestSearchSuccess(nullptr, CLastItem::UnknownSize, false);
    }
    // The current record was not met under its key: the position goes back to where the search
    // lands, and that record is read below in its place.
    if (llRecord != llCurrent) xbSearch();
    pclPosition->vForgetSearch();
    if (llRecord != llCurrent) _xReadRecord(pclAccess, llRecord, dwOptions);
}

// Looks forward first and backward only if nothing active follows, so the answer is not always the
// nearest: from 4, with only 3 and 7 active, it is 7.
int64_t CTableMemory::__llGetClosestActiveRecNum(int64_t llRecord) const {
    // Must come before the clamp, whose upper limit would be 0, below its lower one, which
    // std::clamp does not allow.
    if (m_apclRecords.empty()) return recnum::None;
    llRecord = std::clamp<int64_t>(llRecord, 1, _llGetCount());
    for (int64_t llAt = llRecord; llAt <= _llGetCount(); ++llAt)
        if (m_apclRecords[llAt - 1]->bIsActive()) return llAt;
    for (int64_t llAt = llRecord - 1; llAt >= 1; --llAt)
        if (m_apclRecords[llAt - 1]->bIsActive()) return llAt;
    return recnum::None;
}

int32_t CTableMemory::xnVPositionCourante(CTableAccess* pclAccess, CItemData* pclItem, _eVPRECISION ePrecision,
                                          uint32_t) {
    const CCriticalScope clSection(*this);
    const CItem* pclDesc = pclItem->pclGetItem();
    if (!pclItem->bParsingStarted())
        xThrowError(family::MemoryTable, 15, err::BrowseNotStarted, pclDesc->pszGetName(), pclAccess->pszGetName());
    // An item that is no key is placed by record number among records of all states, even when it
    // has a sorted index; ePrecision then plays no part.
    if (!pclDesc->bIsKey())
        return _nThousandthsOf(pclAccess->pclGetCurrentRecord()->llGetRecNum(),
                               xllVNbEnr(pclAccess, countstate::All, 0));
    // A share of the index counts every record of the fill, as that of the records does.
    _xWaitUntilFilled(pclAccess);
    return _xpclUseWholeIndex(pclAccess, pclItem)
        ->xnGetPosition(static_cast<CLastItemKeyMemory*>(pclItem->pclGetLastItem()), ePrecision);
}

void CTableMemory::xVPositionne(CTableAccess* pclAccess, CItemData* pclItem, uint32_t nPosition,
                                _eVPRECISION ePrecision, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    // Used in the branch of a key alone.
    auto* pclPosition = static_cast<CLastItemKeyMemory*>(pclItem->pclGetLastItem());
    int64_t llRecord = recnum::None;
    if (pclItem->pclGetItem()->bIsKey()) {
        _xWaitUntilFilled(pclAccess);
        _xpclUseWholeIndex(pclAccess, pclItem)
            ->xSetPosition(&llRecord, pclPosition, static_cast<int32_t>(nPosition), ePrecision);
    } else if (const int64_t llTarget = nPosition * xllVNbEnr(pclAccess, countstate::All, 0) / 1000; llTarget != 0) {
        // Multiplied before it is divided: position 500 of 7 records gives 3500 / 1000 = 3.
        // Position 100 gives 0, which skips this search and leaves recnum::None.
        llRecord = __llGetClosestActiveRecNum(llTarget);
    }
    // Must precede xVChangeCle, which takes its place from the current record.
    _xReadRecord(pclAccess, llRecord, dwOptions);
    // The browse goes on from there, also in the index of a sorted item.
    if (!pclItem->pclGetItem()->bIsKey()) xVChangeCle(pclAccess, pclItem, false, dwOptions);
}

void CTableMemory::xVRetourPosition(CTableAccess* pclAccess, CItemData* pclItem, CRecordedPosition* pclPosition,
                                    uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    // Goes back by record number, without touching the item's own position. A recorded position
    // without a number changes nothing.
    if (!pclItem || (dwOptions & opt::ReadRecord)) {
        if (pclPosition->llGetRecNum() != recnum::None)
            xVLit(pclAccess, pclPosition->llGetRecNum(), dwOptions, eLOCKTYPE::NotAsked, nullptr);
        return;
    }
    CLastItem* pclOwn = pclItem->pclGetLastItem();
    if (pclOwn->llGetRecNum() == recnum::None) return;

    // The cast is reached for a KeyMemory position alone. If that one no longer stands on a valid
    // entry, the return is made by record number below, even for an indexed item.
    const bool bOnEntry = pclPosition->veGetType() != ePOSITIONTYPE::KeyMemory ||
                          static_cast<CLastItemKeyMemory*>(pclPosition)->bValidIndexPosition();
    if (__bIndexed(pclItem) && bOnEntry)
        return _xReadRecord(
            pclAccess, _xParseTableIndexed(pclAccess, &pclItem, ePARSEDIRECTION::Current, dwOptions & ~opt::Distinct),
            dwOptions);
    // The record may have become inactive since, and the sequential step would reject it and move
    // on; starting from an active one lets Current stay there.
    pclOwn->SetRecNum(__llGetClosestActiveRecNum(pclOwn->llGetRecNum()));
    _xReadRecord(pclAccess, _xParseTableSequential(pclAccess, pclItem, ePARSEDIRECTION::Current), dwOptions);
}
