// The record changes of a local table.
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LinkedRecord.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/VXError.h"
#include "tables/TableVXChange.h"

namespace {

// Adds, modifies, writes, deletes and crosses out records of a local table, keeping its memos and
// automatic identifiers in step. A change normally runs as a body given to __xRunChange, whose
// CChange carries the access, the record number and the options from helper to helper. The body
// reads the stored record if there is one, declares the operation, prepares the new record with
// its mark, memos and identifier, and then touches the data file. Memos that a change replaces are
// deleted last, when nothing needs the former record any more. __xWrite and vxReplaceRecord enter
// the data file through xInChange instead, and free the memos they wrote themselves if they fail.
CRef<CRecordVX> xpclCloneOf(const CRecordVX* pclRecord) {
    return CRef<CRecordVX>::Share(pclRecord->vxpclGetClone(recordclone::All));
}

// The length passed is the item's own size, so pValue must point to at least that many bytes.
void __xCopyIdAuto(const CItem* pclIdAuto, const void* pValue, CRecord* pclRecord) {
    pclIdAuto->xSetValue(pclRecord, 0, pValue, pclIdAuto->nGetItemSize(), 0);
}

}  // namespace

// Returns the access's own current record, not a copy, so whatever a caller sets in it shows in
// the access. Callers that must leave it alone clone it first. The cast is unchecked: the current
// record has to be a CRecordVX.
CRecordVX* CTableVX::__pclGetRecordToStore(CTableAccess* pclAccess) {
    auto* pclRecord = static_cast<CRecordVX*>(pclAccess->pclGetCurrentRecord());
    __SetRecordFile(pclRecord, m_pclFic.get());
    if (m_pclDesc->bGetSpace()) _SetSpace(pclAccess, pclRecord);
    return pclRecord;
}

void CTableVX::xVAjoute(CTableAccess* pclAccess, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    CRecordVX* pclRecord = __pclGetRecordToStore(pclAccess);
    __xRunChange(pclAccess, vxfunction::Add, recnum::None, nullptr, dwOptions,
                 [&](CChange& clChange) { __xAdd(clChange, pclRecord); });
}

void CTableVX::__xAdd(CChange& clChange, CRecordVX* pclRecord) {
    CTableAccess* pclAccess = clChange.pclGetAccess();
    const uint32_t dwOptions = clChange.dwGetOptions();
    clChange.xRecordOperation(vxfunction::Add, nullptr);

    // With a memo file, a failed addition puts the whole record back from this clone. Without one,
    // the number, offset and state captured below are put back instead.
    const CRef<CRecordVX> pclBackup = __bMemoFile() ? xpclCloneOf(pclRecord) : nullptr;
    // The captures are evaluated here, before the number and offset are reset to None further
    // down, so they hold the values from before the addition.
    const ScopeFail clRestoreRecord(
        [&, llNumber = pclRecord->llGetRecNum(), oOffset = pclRecord->oGetOffset(), byState = pclRecord->byGetState()] {
            // A failure may come once the change already stands. The record then keeps its new
            // number and state, since they describe what is stored.
            if (clChange.bStanding()) return;
            if (pclBackup) return pclRecord->vxClone(pclBackup.get(), recordclone::All);
            pclRecord->SetRecNum(llNumber);
            pclRecord->SetOffset(oOffset);
            pclRecord->SetState(byState);
        });

    // Memos go first because the record holds their offsets: those must be known before it is
    // inserted. The number passed is still recnum::None, as an addition has no place yet.
    if (__bMemoFile() && __bInitMemoForAdd(pclAccess, pclRecord, clChange.llGetRecNum()))
        clChange.xWriteMemos(pclRecord);
    clChange.Mark(pclRecord);
    pclRecord->SetAsActive();
    __xSetIdAuto(pclAccess, pclRecord, dwOptions);
    // The current record may still carry the place of a record read earlier, which is not where
    // this one will go.
    pclRecord->SetRecNum(CRecord::None);
    pclRecord->SetOffset(CRecord::None);
    __xInIndexChange(pclAccess, eOPERATION::Add, dwOptions,
                     [&] { _xInsert(pclAccess, pclRecord, dwOptions, clChange.fnConfirmStored()); });
}

// Takes one of two paths. If the original record of the access has this number, the change is made
// on the current record, after a check for conflicts. Otherwise a copy of the current values
// replaces the record, without that check. With an original read as 12, modifying 12 takes the
// first path and modifying 15 the second, as does any number when there is no original.
void CTableVX::xVModifie(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    CRecordVX* pclCurrent = __pclGetRecordToStore(pclAccess);
    const CRecord* pclOriginal = pclAccess->pclGetOriginalRecord();
    const bool bInPlace = pclOriginal && pclOriginal->llGetRecNum() == llRecord;
    __xRunChange(pclAccess, vxfunction::Modify, llRecord, pclLinked, dwOptions, [&](CChange& clChange) {
        // Only a write may grow the file: a number past its end is refused, as by a delete.
        m_pclFic->xValidRecordNumber(llRecord);
        if (bInPlace)
            __xModifyCurrentRecord(clChange, pclCurrent, pclLinked);
        else
            __xModifyRecNum(clChange, pclCurrent, pclLinked);
    });
}

void CTableVX::__xModifyCurrentRecord(CChange& clChange, CRecordVX* pclCurrent, CLinkedRecord* pclLinked) {
    pclCurrent->SetRecNum(clChange.llGetRecNum());
    // The mask lets just the AsStored bit through to the reading; the other options concern the
    // writing.
    const CRef<CRecordVX> pclDisk = __xpclGetAndVerifyRecord(clChange.pclGetAccess(), clChange.llGetRecNum(),
                                                             clChange.dwGetOptions() & opt::AsStored);
    // Taken after the conflict check and before the mark, the memos and the identifier alter the
    // record, so a failed modification gives the program back the values it had entered.
    const CRef<CRecordVX> pclBackup = xpclCloneOf(pclCurrent);
    const ScopeFail clRestoreRecord([&] {
        if (!clChange.bStanding()) pclCurrent->vxClone(pclBackup.get(), recordclone::All);
    });
    __xModifyStored(clChange, pclDisk.get(), pclCurrent, pclLinked);
}

// Works on a clone, so the current record needs no restoring on failure.
void CTableVX::__xModifyRecNum(CChange& clChange, const CRecordVX* pclCurrent, CLinkedRecord* pclLinked) {
    CTableAccess* pclAccess = clChange.pclGetAccess();
    const CRef<CRecordVX> pclCopy = xpclCloneOf(pclCurrent);
    const CRef<CRecordVX> pclDisk =
        __xpclGetRecordToReplace(pclAccess, clChange.llGetRecNum(), clChange.dwGetOptions() & opt::AsStored);
    __xModifyStored(clChange, pclDisk.get(), pclCopy.get(), pclLinked);
    // The record written is not the access's current one, so a journaled change has to hand it
    // over explicitly.
    if (clChange.bJournaled()) pclAccess->vxSaveNewRecord(pclCopy.get());
}

CRef<CRecordVX> CTableVX::__xpclGetRecordToReplace(CTableAccess* pclAccess, int64_t llRecord, uint32_t dwOptions,
                                                   bool* pbNew) {
    return m_pclFic->xpclGetRecord(pclAccess, llRecord, CFileFic::ForChange, pbNew, nullptr, nullptr, dwOptions);
}

// Reads the stored record and throws if it no longer agrees with what the access first read. The
// access must have an original record, since it is dereferenced without a test; xVModifie ensures
// this by coming here only for that record's number.
CRef<CRecordVX> CTableVX::__xpclGetAndVerifyRecord(CTableAccess* pclAccess, int64_t llRecord, uint32_t dwOptions) {
    bool bNew = false;
    CRef<CRecordVX> pclDisk = __xpclGetRecordToReplace(pclAccess, llRecord, dwOptions, &bNew);
    CRecord* pclOriginal = pclAccess->pclGetOriginalRecord();
    // Nothing is compared when the check is off, when the place has just been created, or when the
    // record was deleted at reading and still is.
    if (!pclAccess->bCheckModificationConflict() || bNew || (pclOriginal->bIsDeleted() && pclDisk->bIsDeleted()))
        return pclDisk;

    // Refuses a record that has lost standing since it was read: active then and now crossed or
    // deleted, or crossed then and now deleted. The opposite moves, such as crossed to active, go
    // on to the comparison of values.
    if ((pclOriginal->bIsActive() && !pclDisk->bIsActive()) || (pclOriginal->bIsCrossed() && pclDisk->bIsDeleted()))
        _xThrowModif(nullptr, pclAccess, pclOriginal, pclDisk.get());

    // The values of a record that was read as deleted mean nothing.
    const CRecord* pclCurrent = pclAccess->pclGetCurrentRecord();
    const CTString sItems = _pzModificationConflict(pclAccess, pclOriginal->bIsDeleted() ? pclCurrent : pclOriginal,
                                                    pclDisk.get(), pclCurrent);
    if (!sItems.bEstVide()) _xThrowModif(sItems.pszGet(), pclAccess, pclOriginal, pclDisk.get());
    return pclDisk;
}

// Replaces pclDisk, the record as stored, by pclRecord. A deleted place counts as an addition:
// modifying record 7 when it is deleted declares Add, with no former record.
void CTableVX::__xModifyStored(CChange& clChange, CRecordVX* pclDisk, CRecordVX* pclRecord, CLinkedRecord* pclLinked) {
    CTableAccess* pclAccess = clChange.pclGetAccess();
    const uint32_t dwOptions = clChange.dwGetOptions();
    if (pclDisk->bIsDeleted())
        clChange.xRecordOperation(vxfunction::Add, nullptr);
    else
        clChange.xRecordOperation(vxfunction::Modify, pclDisk);

    __xPrepareReplacement(clChange, pclDisk, pclRecord);
    // Collected once pclRecord has its new memos, and while pclDisk still describes the stored
    // record.
    const std::vector<int64_t> aoReplacedMemos = __aoGetReplacedMemos(pclAccess, pclDisk, pclRecord);
    __xInIndexChange(pclAccess, eOPERATION::Modify, dwOptions, [&] {
        // An indexed record has former keys to replace. One that is not has none to look for, so
        // its keys are inserted; a record put past the end by __xWriteNewRecord is in that case
        // until it is indexed.
        if (pclDisk->bIsIndexed())
            _xModify(pclAccess, pclDisk, pclRecord, pclLinked, dwOptions, clChange.fnConfirmStored());
        else
            _xInsertAt(pclAccess, pclDisk, pclRecord, dwOptions, true, clChange.fnConfirmStored());
    });
    // Comes after the replacement, so that a failure before this point leaves the former record
    // with its memos.
    __DeleteMemos(pclAccess, aoReplacedMemos);
}

// The preparation shared by a modification and a write over an existing record. The journal's copy
// of the stored record comes first, before anything is changed.
void CTableVX::__xPrepareReplacement(CChange& clChange, CRecordVX* pclDisk, CRecordVX* pclRecord) {
    CTableAccess* pclAccess = clChange.pclGetAccess();
    if (clChange.bJournaled()) pclAccess->xCopyFileRecord(pclDisk);

    pclRecord->SetAsActive();
    clChange.Mark(pclRecord);
    if (__bMemoFile() && __bInitMemoForModify(pclAccess, pclDisk, pclRecord, clChange.llGetRecNum(), false))
        clChange.xWriteMemos(pclRecord);
    // The number must be set before the offset, because SetRecordOffset is given nothing but the
    // record to find its place from.
    pclRecord->SetRecNum(clChange.llGetRecNum());
    m_pclFic->SetRecordOffset(pclRecord);
    __xVModifeVEcrit_SetIdAuto(pclAccess, pclDisk, pclRecord, clChange.dwGetOptions());
}

// Stores the current values at a given number without an index change. If the last record is 10,
// writing 10 replaces it, while writing 11 or 15 grows the file. The linked record is ignored.
void CTableVX::xVEcrit(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord*, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const CRecordVX* pclCurrent = __pclGetRecordToStore(pclAccess);
    __xRunChange(pclAccess, vxfunction::Write, llRecord, nullptr, dwOptions, [&](CChange& clChange) {
        const CRef<CRecordVX> pclCopy = xpclCloneOf(pclCurrent);
        if (llRecord <= m_pclFic->xllGetLastRecNum())
            __xWriteExistingRecord(clChange, pclCopy.get());
        else
            __xWriteNewRecord(clChange, pclCopy.get());
        // Reached only if the write succeeded; after a failure the access keeps the current record
        // it had.
        pclAccess->SetNextCurrentRecord(pclCopy.get());
    });
}

void CTableVX::__xWriteExistingRecord(CChange& clChange, CRecordVX* pclRecord) {
    CTableAccess* pclAccess = clChange.pclGetAccess();
    const CRef<CRecordVX> pclDisk =
        __xpclGetRecordToReplace(pclAccess, clChange.llGetRecNum(), clChange.dwGetOptions() & opt::AsStored);
    clChange.xRecordOperation(vxfunction::Write, pclDisk.get());
    __xPrepareReplacement(clChange, pclDisk.get(), pclRecord);
    const std::vector<int64_t> aoReplacedMemos = __aoGetReplacedMemos(pclAccess, pclDisk.get(), pclRecord);

    _xInsertRecordAt(pclAccess, pclDisk.get(), pclRecord);
    {
        // If the confirmation fails, the former record is put back. The block ends this undo step
        // before the memos are deleted, so an error in that deletion cannot bring back a record
        // whose memos may be gone.
        const auto clRestoreRecord = _clUndoStep([&] { _xPutBack(pclAccess, pclRecord, pclDisk.get()); });
        clChange.fnConfirmStored()();
    }
    __DeleteMemos(pclAccess, aoReplacedMemos);
}

void CTableVX::__xWriteNewRecord(CChange& clChange, CRecordVX* pclRecord) {
    CTableAccess* pclAccess = clChange.pclGetAccess();
    const int64_t llRecord = clChange.llGetRecNum();
    clChange.xRecordOperation(vxfunction::Write, nullptr);
    if (__bMemoFile() && __bInitMemoForAdd(pclAccess, pclRecord, llRecord)) clChange.xWriteMemos(pclRecord);
    clChange.Mark(pclRecord);
    // A write inserts no keys. Left marked as indexed, the record would later send __xModifyStored
    // looking for keys that do not exist.
    pclRecord->UnsetAsIndexed();
    pclRecord->SetAsActive();

    bool bNew = false;
    // This call does the storing: it gets a number past the end together with the record to put
    // there, and no insertion follows. From here on, a failure has to delete the record again,
    // which the undo step below does.
    m_pclFic->xpclGetRecord(pclAccess, llRecord, CFileFic::ForChange, &bNew, pclAccess->pclGetIdAutoItem(), pclRecord,
                            clChange.dwGetOptions());
    const auto clRemoveRecord = _clUndoStep([&] {
        pclRecord->UnsetAsInTransaction();
        _xDeleteRecord(pclAccess, pclRecord);
    });
    if (clChange.bJournaled()) pclAccess->xVRAZFileRecord(pclRecord);
    clChange.fnConfirmStored()();
}

// Writes a copy of the current record at llRecord without a CChange, so there is no operation,
// journal or confirmation here.
void CTableVX::__xWrite(CTableAccess* pclAccess, int64_t llRecord, uint32_t dwOptions) {
    const CRef<CRecordVX> pclRecord = xpclCloneOf(static_cast<CRecordVX*>(pclAccess->pclGetCurrentRecord()));
    __SetRecordFile(pclRecord.get(), m_pclFic.get());
    m_pclFic->xInChange(pclAccess, [&] {
        std::vector<int64_t> aoWrittenMemos;
        // The list is declared before this guard and so outlives it; __xSetMemo fills it, and on
        // failure the guard frees what was written.
        const ScopeFail clFreeMemos([&] { __DeleteMemos(pclAccess, aoWrittenMemos); });
        // The values of a deleted record hold its link in the chain.
        if (!pclRecord->bIsDeleted()) {
            if (__bMemoFile() && __bInitMemoForModify(pclAccess, nullptr, pclRecord.get(), llRecord, true))
                __xSetMemo(pclAccess, pclRecord.get(), aoWrittenMemos);
            __xSetIdAuto(pclAccess, pclRecord.get(), dwOptions);
        }
        pclRecord->SetRecNum(llRecord);
        m_pclFic->SetRecordOffset(pclRecord.get());
        m_pclFic->xUpgradeWriteRecord(pclRecord.get());
    });
}

// Deletes a record, or merely crosses it when the linked record is in the midst of a recursion. A
// record that is already deleted is accepted silently, where xVRaye throws.
void CTableVX::xVSupprime(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const bool bOnlyCrossed = pclLinked && pclLinked->bRecursionInProgress();
    __xRunChange(pclAccess, vxfunction::Delete, llRecord, pclLinked, dwOptions, [&](CChange& clChange) {
        const CRef<CRecordVX> pclDisk =
            __xpclGetRecordToRemove(clChange, bOnlyCrossed ? vxfunction::Cross : vxfunction::Delete);
        if (pclDisk->bIsDeleted()) return;

        // With no new record to compare with, the stored record's memos are what is being
        // replaced.
        const std::vector<int64_t> aoMemos = __aoGetReplacedMemos(pclAccess, pclDisk.get(), nullptr);
        __xInIndexChange(pclAccess, eOPERATION::Delete, dwOptions, [&] {
            // The validation is passed as a callback, so it runs inside the deletion, and the
            // change is declared standing only once _xDelete has returned.
            _xDelete(pclAccess, pclDisk.get(), pclLinked, dwOptions, true, [&] { clChange.xValidate(); });
            clChange.SetStanding();
        });
        // A crossed record still has its values, so its memos must stay.
        if (!bOnlyCrossed) __DeleteMemos(pclAccess, aoMemos);
    });
}

void CTableVX::xVRaye(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                      uint16_t*) {
    const CCriticalScope clSection(*this);
    __xRunChange(pclAccess, vxfunction::Cross, llRecord, pclLinked, dwOptions, [&](CChange& clChange) {
        const CRef<CRecordVX> pclDisk = __xpclGetRecordToRemove(clChange, vxfunction::Cross);
        if (pclDisk->bIsDeleted()) xThrowError(family::LocalTable, 11, err::RecordDeleted, llRecord);
        // Crossing a crossed record is no error: the file is left as it is, and the current record
        // is still marked below if it has this number.
        if (!pclDisk->bIsCrossed()) {
            __xInIndexChange(pclAccess, eOPERATION::Cross, dwOptions, [&] {
                _xCross(pclAccess, pclDisk.get(), pclLinked, dwOptions, [&] { clChange.xValidate(); });
                clChange.SetStanding();
            });
        }
        CRecord* pclCurrent = pclAccess->pclGetCurrentRecord();
        if (pclCurrent->llGetRecNum() == llRecord) pclCurrent->SetAsCrossed();
    });
}

// Common start of a deletion and a crossing. The journal copies the record before it is marked, so
// the copy shows it as it was stored.
CRef<CRecordVX> CTableVX::__xpclGetRecordToRemove(CChange& clChange, uint32_t nFunction) {
    CTableAccess* pclAccess = clChange.pclGetAccess();
    CRef<CRecordVX> pclDisk = m_pclFic->xpclGetRecord(pclAccess, clChange.llGetRecNum(), CFileFic::ForReading, nullptr,
                                                      nullptr, nullptr, clChange.dwGetOptions() & opt::AsStored);
    if (clChange.bJournaled()) pclAccess->xCopyFileRecord(pclDisk.get());
    clChange.xRecordOperation(nFunction, pclDisk.get());
    clChange.Mark(pclDisk.get());
    return pclDisk;
}

void CTableVX::xVLibere(CTableAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    const stOpenedForOperation stOpened = __xOpenFilesBeforeOperation(pclAccess);
    {
        // Covers failures only. On success the same call is made after the block, where it can
        // throw like ordinary code, and where its own failure does not run it a second time.
        const ScopeFail clRelease([&] { __xOpenFilesAfterOperation(pclAccess, stOpened); });
        const bool bWithMemos = __bMemosOn(pclAccess) || __bMemoFileOpen();
        // Freeing crossed records touches their memos too, so the memo file must be open for
        // writing; without memos, a null pointer is passed instead.
        if (bWithMemos && !m_pclMmo->bIsOpenForWriting())
            __xOpenMmo(pclAccess, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenExisting);
        m_pclFic->xFreeAllCrossedRecord(pclAccess, bWithMemos ? m_pclMmo.get() : nullptr);
        __xFlushForSecurity(pclAccess);
    }
    __xOpenFilesAfterOperation(pclAccess, stOpened);
}

// Puts pclNew at the number it carries, as a record that is not indexed. The stored record is read
// only for a table with memos, to find which of them are replaced.
void CTableVX::vxReplaceRecord(CTableAccess* pclAccess, const CRecord*, CRecord* pclNew) {
    const CCriticalScope clSection(*this);
    m_pclFic->xInChange(pclAccess, [&] {
        std::vector<int64_t> aoWrittenMemos;
        std::vector<int64_t> aoReplacedMemos;
        const ScopeFail clFreeMemos([&] { __DeleteMemos(pclAccess, aoWrittenMemos); });
        if (__bMemoFile()) {
            const int64_t llRecord = pclNew->llGetRecNum();
            const CRef<CRecordVX> pclDisk = __xpclGetRecordToReplace(pclAccess, llRecord, opt::AsStored);
            if (!pclNew->bIsDeleted() && __bInitMemoForModify(pclAccess, pclDisk.get(), pclNew, llRecord, false))
                __xSetMemo(pclAccess, pclNew, aoWrittenMemos);
            aoReplacedMemos = __aoGetReplacedMemos(pclAccess, pclDisk.get(), pclNew);
        }
        pclNew->UnsetAsIndexed();
        m_pclFic->xReplaceRecord(pclAccess, pclNew);
        __DeleteMemos(pclAccess, aoReplacedMemos);
    });
    __xFlushForSecurity(pclAccess);
}

// Settles the identifier in one of three ways. SetAutoId keeps the record's value and reports it
// to the file's maximum, and wins if both options are given. ForceAutoId alone keeps the value and
// leaves the file's count alone. With neither, the record takes the file's next identifier.
void CTableVX::__xSetIdAuto(CTableAccess* pclAccess, CRecord* pclRecord, uint32_t dwOptions) {
    const CItemData* pclIdAuto = pclAccess->pclGetIdAutoItem();
    if (!pclIdAuto) return;
    if (dwOptions & opt::SetAutoId) {
        m_pclFic->SetMaxIdAuto(pclIdAuto, pclRecord);
    } else if (!(dwOptions & opt::ForceAutoId)) {
        // A 4-byte identifier takes the low bytes.
        uint8_t abyId[sizeof(int64_t)];
        // The low byte must come first for the shorter copy to work: 258 is stored as 2, 1 and six
        // zeros, and a 4-byte item takes 2, 1, 0, 0, which is still 258.
        StoreLE<int64_t>(abyId, m_pclFic->xllGetNextIdAuto());
        __xCopyIdAuto(pclIdAuto->pclGetItem(), abyId, pclRecord);
    }
}

void CTableVX::__xVModifeVEcrit_SetIdAuto(CTableAccess* pclAccess, const CRecord* pclDisk, CRecord* pclRecord,
                                          uint32_t dwOptions) {
    // Passing 0 drops SetAutoId and ForceAutoId, so a recalculation gives a new identifier
    // whatever else was asked.
    if (dwOptions & opt::RecalculateAutoId) return __xSetIdAuto(pclAccess, pclRecord, 0);
    if (pclDisk->bIsDeleted() || (dwOptions & (opt::SetAutoId | opt::ForceAutoId)))
        return __xSetIdAuto(pclAccess, pclRecord, dwOptions);
    // By default a replaced record keeps its stored identifier, whatever the program put in the
    // new one: with 40 on disk and 99 in the record, 40 is written. With SetAutoId or ForceAutoId
    // it would be 99, and over a deleted place, without options, the next free number.
    if (const CItemData* pclIdAuto = pclAccess->pclGetIdAutoItem())
        __xCopyIdAuto(pclIdAuto->pclGetItem(), pclDisk->vpGetValue(pclIdAuto->pclGetItem(), 0), pclRecord);
}
