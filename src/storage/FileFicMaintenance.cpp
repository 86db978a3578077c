// Passes over a whole data file: freeing, checking, mending and compacting.
#include <algorithm>
#include <cstring>

#include "base/GaugeControl.h"
#include "base/Scope.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"

namespace {

/// In m_llNextToCompact: a transaction holds a record, so none may change its number.
constexpr int64_t NotCompacting = -1;

bool bUsable(const CFileMmo* pclMemoFile) {
    return pclMemoFile && pclMemoFile->bIsOpenForWriting();
}

// Reduces an invalid state to one that stands alone. Crossed wins over Deleted, so a byte with
// both bits becomes plain Crossed; with neither, the bits left after the two cleared ones stay.
uint8_t byMended(uint8_t byState) {
    byState &= ~(recordstate::Reserved | recordstate::InTransaction);
    if (byState & recordstate::Crossed) return recordstate::Crossed;
    return byState & recordstate::Deleted ? recordstate::Deleted : byState;
}

}  // namespace

// Turns crossed records into deleted ones, last place first. __xStore puts each at the head of the
// chain, so freeing 7 and then 3 leaves 3 at the head, linked to 7.
void CFileFic::xFreeAllCrossedRecord(const CFileUser& clUser, CFileMmo* pclMemoFile) {
    xInChange(clUser, [&] {
        m_clLocks.xCheckMayChange(clUser, recnum::None);
        std::vector<int64_t> aoMemos;
        m_abyImage.resize(m_nPlaceSize);
        // __xStore lowers the Crossed count with each record freed, so the scan ends as soon as
        // none remain.
        for (int64_t llRecord = m_llPlaces; llRecord >= 1 && __llValue(Crossed) > 0; --llRecord) {
            // The state must be exactly Crossed: a crossed record that a transaction still holds
            // is passed over.
            if (__xbyState(llRecord) != recordstate::Crossed || !m_clLocks.xbMayChange(clUser, llRecord)) continue;
            __xReadImage(llRecord, m_abyImage.data());
            aoMemos.clear();
            // The memo numbers are taken before the next step overwrites them with -1. The memos
            // themselves go only after the record is stored without them, so a failure in between
            // leaves no record pointing at a deleted memo.
            for (const uint32_t nOffset : m_anMemoOffsets) aoMemos.push_back(LoadLE<int64_t>(&m_abyImage[nOffset]));
            __ClearMemoReferences(m_abyImage.data());
            __xStore(clUser, llRecord, m_abyImage.data(), recordstate::Deleted);
            m_clLocks.xUnlockRecord(clUser.nGetContextID(), llRecord, eDELETE_LOCKS_MODE::User);
            if (!bUsable(pclMemoFile)) continue;
            // A memo is deleted only if its chain names this record as owner; one that belongs to
            // another record stays.
            for (const int64_t oMemo : aoMemos)
                if (const auto stChain = pclMemoFile->xstReadChain(oMemo, nullptr);
                    stChain && stChain->llRecord == llRecord)
                    pclMemoFile->xDeleteWithInfo(clUser, oMemo);
        }
    });
}

void CFileFic::xFreeAllTransactionRecord(const CFileUser& clUser) {
    xInChange(clUser, [&] {
        for (int64_t llRecord = m_llPlaces; llRecord >= 1; --llRecord) {
            const uint8_t byState = __xbyState(llRecord);
            if (!(byState & recordstate::InTransaction) || !m_clLocks.xbMayChange(clUser, llRecord)) continue;
            // Going through __xSetState keeps counts and chain right: a record that was Deleted
            // and InTransaction becomes plain Deleted and is linked into the chain here.
            __xSetState(clUser, llRecord, byState & ~recordstate::InTransaction);
            m_clLocks.xUnlockRecord(clUser.nGetContextID(), llRecord, eDELETE_LOCKS_MODE::Transaction);
        }
    });
}

void CFileFic::xCheckDeletedRecordLinks(const CFileUser& clUser) {
    const CReadScope clReading(*this, clUser);
    int64_t llActive = 0;
    int64_t llCrossed = 0;
    int64_t llChained = 0;
    for (int64_t llRecord = 1; llRecord <= m_llPlaces; ++llRecord) {
        const uint8_t byState = __xbyState(llRecord);
        llActive += s_bActive(byState);
        llCrossed += (byState & recordstate::Crossed) != 0;
        // Counts only places that are exactly Deleted, since a deleted record still in a
        // transaction is not in the chain.
        llChained += byState == recordstate::Deleted;
    }
    // Each link followed takes one from the count, which must end at 0. The lower bound also stops
    // a loop: with two deleted places chained 4, 6, 4, the count falls to -1 and the check below
    // throws.
    for (int64_t llAt = __llValue(ChainHead); llAt != recnum::None && llChained >= 0; --llChained)
        llAt = __xllLinkOf(clUser, llAt);
    if (llChained != 0 || llActive != __llValue(Active) || llCrossed != __llValue(Crossed) ||
        m_llPlaces - llActive - llCrossed != __llValue(Deleted))
        __xThrowOutOfStep(clUser);
}

// True when a transaction holds a record. A place that fails its check becomes a deleted record, given up.
bool CFileFic::__xbMendHeaders(bool bDeleteInvalid) {
    bool bInTransaction = false;
    for (int64_t llRecord = 1; llRecord <= m_llPlaces; ++llRecord) {
        if (m_bChecked) {
            m_abyLinked.resize(m_nPlaceSize);
            if (!__xbReadPassing(llRecord, m_abyLinked.data())) {
                // The whole place is replaced by a valid deleted image, so its state needs no
                // further mending.
                __xWriteGivenUp(llRecord);
                __MarkGivenUp({.llDamaged = 1, .llDamagedFirst = llRecord});
                continue;
            }
        }
        // The place that passed holds its state, unless the redo area speaks for it.
        const bool bRead = m_bChecked && llRecord != m_llRedoRecord && llRecord != m_llRedoSource;
        const uint8_t byState = bRead ? m_abyLinked[0] : __xbyState(llRecord);
        if (CRecordVX::s_bValidState(byState)) {
            bInTransaction |= (byState & recordstate::InTransaction) != 0;
            continue;
        }
        // The caller chooses whether an invalid record is deleted outright or keeps what its state
        // bits still tell.
        const uint8_t byValid = bDeleteInvalid ? recordstate::Deleted : byMended(byState);
        __xBeginRecordWrite();
        // The check goes before the byte. It holds both the new and the former sum, so a place
        // that was sound passes even if the process dies between the two writes. Counts and chain
        // are not touched here; the caller must recount.
        __xWriteCheck(llRecord, &byValid, 0, 1, true);
        _xWriteInPlace(__oPlace(llRecord), &byValid, 1);
    }
    return bInTransaction;
}

void CFileFic::__xRenumberMemos(CFileMmo* pclMemoFile, int64_t llRecord) {
    if (!bUsable(pclMemoFile) || llRecord < 1 || llRecord > m_llPlaces || !s_bActive(__xbyState(llRecord))) return;
    m_abyImage.resize(m_nPlaceSize);
    __xReadImage(llRecord, m_abyImage.data());
    for (const uint32_t nOffset : m_anMemoOffsets) {
        const auto oMemo = LoadLE<int64_t>(&m_abyImage[nOffset]);
        // Chains that already name this record are skipped, so the pass can be repeated after an
        // interruption.
        if (const auto stChain = pclMemoFile->xstReadChain(oMemo, nullptr); stChain && stChain->llRecord != llRecord)
            pclMemoFile->xSetOwner(oMemo, llRecord, stChain->wMemoIndex);
    }
}

// Several repairs of one file may each give up records: the mark covers them all.
void CFileFic::__MarkGivenUp(const stGivenUp& stNew) {
    // A record whose members have default values is not yet default-constructible for clang where the file's class
    // is still being read, so the optional takes a made one.
    if (!m_ostDropped) m_ostDropped = stGivenUp{};
    stGivenUp& stTold = *m_ostDropped;
    // The stored figures count only if the flag was already set; otherwise the new ones replace
    // them. With 50 to 60 stored, a new loss of 40 to 45 gives 40 to 60.
    const bool bMarked = m_stState.dwFlags & RecordsLost;
    if (stNew.llLostFirst != 0) {
        stTold.llLostFirst = stNew.llLostFirst;
        stTold.llLostLast = stNew.llLostLast;
        const bool bHadLoss = bMarked && __llValue(LostFrom) != 0;
        __llValue(LostFrom) = bHadLoss ? std::min(__llValue(LostFrom), stNew.llLostFirst) : stNew.llLostFirst;
        __llValue(LostTo) = bHadLoss ? std::max(__llValue(LostTo), stNew.llLostLast) : stNew.llLostLast;
    }
    if (stNew.llDamaged != 0) {
        if (stTold.llDamaged++ == 0) stTold.llDamagedFirst = stNew.llDamagedFirst;
        const bool bHadDamage = bMarked && __llValue(DamagedCount) != 0;
        __llValue(DamagedFirst) =
            bHadDamage ? std::min(__llValue(DamagedFirst), stNew.llDamagedFirst) : stNew.llDamagedFirst;
        __llValue(DamagedCount) = (bHadDamage ? __llValue(DamagedCount) : 0) + stNew.llDamaged;
    }
    m_stState.dwFlags |= RecordsLost | uint32_t{IndexDamaged} | FullTextDamaged;
    m_bStateChanged = true;
}

// The places past the end are gone; so is a place that the end cuts through, which no check could vouch for.
void CFileFic::__xDropLostRecords() {
    // Both numbers are taken before __SetPlaces changes m_llPlaces. With 100 places and 81 the
    // first missing, 80 remain and 81 to 100 are reported lost.
    const int64_t llFirst = m_llMissingFrom;
    const int64_t llLast = m_llPlaces;
    __SetPlaces(llFirst - 1);
    m_clBytes.xTruncate(m_stState.oSize);
    m_llMissingFrom = 0;
    __MarkGivenUp({.llLostFirst = llFirst, .llLostLast = llLast});
}

void CFileFic::xUpdateFile(const CFileUser& clUser, CRecord*, IGaugeControl* piGauge, _eVNDXMODE* peMode,
                           CFileMmo* pclMemoFile, double) {
    const CRepairScope clRepairing(*this);
    xInChange(clUser, [&] {
        __xRequireKey();
        _xBeginWrite();
        ScopeFail clLeaveMarked([&] { SetCutShort(); });
        if (m_llMissingFrom != 0) __xDropLostRecords();
        // A compaction may have stopped between moving a record and renumbering its memos.
        __xRenumberMemos(pclMemoFile, __llValue(MovedTo));
        __llValue(MovedTo) = 0;
        // Compact is cleared in the caller's own mode, which is how xCompact learns that no record
        // may move.
        if (__xbMendHeaders(*peMode & reindex::Delete)) *peMode &= ~reindex::Compact;
        __xRecount(true);
        clLeaveMarked.Dismiss();
        // Crossed records are freed before any move, because a move overwrites their places and
        // with them the memo numbers.
        if (*peMode & reindex::Compact) xFreeAllCrossedRecord(clUser, pclMemoFile);
    });
    if (piGauge) piGauge->Increase();
}

void CFileFic::__xBeginCompaction(const CFileUser& clUser) {
    xInChange(clUser, [&] {
        // Set first, so that the early return below leaves compaction off.
        m_llNextToCompact = NotCompacting;
        for (int64_t llRecord = 1; llRecord <= m_llPlaces; ++llRecord)
            if (__xbyState(llRecord) & recordstate::InTransaction) return;
        m_llNextToCompact = 1;
        // The moves overwrite the links.
        __llValue(ChainHead) = recnum::None;
        m_bStateChanged = true;
    });
}

// Fills place llRecord with the next active record. Callers start at 1 and go up by one. With
// places active, deleted, active, active, call 2 moves 3 to 2, call 3 moves 4 to 3, and call 4
// returns false.
bool CFileFic::xbGetActiveRecord(const CFileUser& clUser, CRecord* pclBuffer, int64_t llRecord, int64_t* pllSource,
                                 int64_t* pllBound, bool* pbMoved) {
    if (llRecord == 1) __xBeginCompaction(clUser);
    const CReadScope clReading(*this, clUser);
    const bool bCompacting = m_llNextToCompact != NotCompacting;
    int64_t llSource = bCompacting ? std::max(m_llNextToCompact, llRecord) : llRecord;
    while (bCompacting && llSource <= m_llPlaces && !s_bActive(__xbyState(llSource))) ++llSource;
    if (bCompacting) m_llNextToCompact = llSource + 1;
    *pbMoved = false;
    if (pllBound) *pllBound = m_llPlaces;
    if (llSource > m_llPlaces || !s_bActive(__xbyState(llSource))) return false;

    *pllSource = llSource;
    *pbMoved = llSource != llRecord;
    if (*pbMoved) {
        xInChange(clUser, [&] {
            m_abyImage.resize(m_nPlaceSize);
            __xReadImage(llSource, m_abyImage.data());
            m_stState.dwFlags |= IndexDamaged | FullTextDamaged;
            // Set before the move: __xWriteImage commits the changed state first, so the file
            // already names the target if the process dies, and xUpdateFile can finish its memos.
            __llValue(MovedTo) = llRecord;
            m_bStateChanged = true;
            // Read before the image replaces it, to know which count loses a place. The source
            // becomes deleted, so Deleted gains one and Active stays the same.
            const uint8_t byOverwritten = __xbyState(llRecord);
            __xWriteImage(llRecord, m_abyImage.data(), llSource);
            --__llCountOf(byOverwritten);
            ++__llValue(Deleted);
        });
    }
    xGetRecord(clUser, pclBuffer, llRecord, opt::AsStored);
    return true;
}

void CFileFic::xEndCompact(int64_t llAfterLast) {
    xInChange(nullptr, [&] {
        int64_t llLast = m_llPlaces;
        // Walks down from the end and stops at a record that is active or in a transaction, so
        // neither is cut off.
        for (; llLast >= std::max<int64_t>(llAfterLast, 1); --llLast)
            if (const uint8_t byState = __xbyState(llLast);
                s_bActive(byState) || (byState & recordstate::InTransaction))
                break;
        __xBeginRecordWrite();
        const ScopeFail clLeaveMarked([&] { SetCutShort(); });
        // Sets the size that the truncation uses, so it must come first.
        __SetPlaces(llLast);
        m_clBytes.xTruncate(m_stState.oSize);
        __llValue(MovedTo) = 0;
        // Rebuilds the chain that __xBeginCompaction emptied.
        __xRecount(true);
    });
}

void CFileFic::xCompact(const CFileUser& clUser, CRecord* pclBuffer, IGaugeControl* piGauge, _eVNDXMODE eMode,
                        CFileMmo* pclMemoFile, double dStep) {
    eMode |= reindex::Compact;
    xUpdateFile(clUser, pclBuffer, nullptr, &eMode, pclMemoFile, dStep);
    if (eMode & reindex::Compact) {
        int64_t llRecord = 1;
        int64_t llSource = 0;
        for (bool bMoved = false; xbGetActiveRecord(clUser, pclBuffer, llRecord, &llSource, nullptr, &bMoved);
             ++llRecord) {
            if (!bMoved || m_anMemoOffsets.empty()) continue;
            const CReadScope clReading(*this, clUser);
            // MovedTo remembers one move only, so the memos are renumbered before the next record
            // moves.
            __xRenumberMemos(pclMemoFile, llRecord);
        }
        // The loop ends with llRecord at the first number left unfilled.
        xEndCompact(llRecord);
    }
    if (piGauge) piGauge->Increase();
}
