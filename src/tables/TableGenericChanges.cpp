/*
 * Carries out the insertion, replacement, modification, deletion and crossing out of a record as a
 * chain of primitives that either completes or is undone. A step that others follow is paired with
 * a guard holding its inverse; on an exception the guards run in reverse order of their creation,
 * so entries, record and marks go back one by one. Whether keys can be written is checked before
 * the first write, and integrity once the entries have changed. The two ways of storing a new
 * record share __xIndexAndCheck, while deleting and crossing share __xTakeOut, which takes the
 * entries away first and touches the stored record last.
 */
#include "access/TableAccess.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LinkedRecord.h"
#include "items/Record.h"
#include "storage/VXError.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"

namespace {

namespace site {
// These numbers go into the error made for an exception that is not a CXError, where they tell
// which kind of change was being checked.
constexpr uint32_t InsertIntegrity = 1;
constexpr uint32_t DeleteIntegrity = 2;
constexpr uint32_t ModifyIntegrity = 3;
}  // namespace site

/// Runs the checks and cascades of a change, and marks whatever they throw as a failure of integrity.
template <class Checks>
void xCheckIntegrity(CTableAccess* pclAccess, uint32_t nSite, Checks fnChecks) {
    const CLinkedWork clLinkedWork(pclAccess->pclGetTable());
    try {
        fnChecks();
    } catch (CXError& clError) {
        // The failure of a cascade has the message already.
        if (clError.nGetErrorId(0) != nMessageIdOf(err::IntegrityFailed))
            clError.AddUserMessageFirst(err::IntegrityFailed);
        // Passes on the same error object, so an enclosing change that catches it finds
        // IntegrityFailed in first place and does not add it a second time.
        throw;
    } catch (...) {
        // An exception of another type carries no messages to extend, so a new error with the
        // table's name replaces it.
        CXError clError = clMakeError(family::GenericTable, nSite, err::IntegrityFailed);
        clError.AddInfo(EIT_LOGICALTABLENAME, pclAccess->pszGetName());
        xThrowError(&clError);
    }
}

/// Gives a record in memory its state and its indexed mark back when a change fails.
auto clRestoreStateOnFailure(CRecord* pclRecord) {
    // The state and the mark are read when the guard is created, so it must exist before the first
    // change to them. It keeps only the pointer: the record has to outlive it.
    return ScopeFail([pclRecord, eState = pclRecord->eGetState(), bIndexed = pclRecord->bIsIndexed()] {
        pclRecord->SetState(eState);
        if (bIndexed)
            pclRecord->SetAsIndexed();
        else
            pclRecord->UnsetAsIndexed();
    });
}

/// Ask before the change's own cascade begins.
bool bInCascade(const CLinkedRecord* pclLinked) {
    // Without a linked record there is no cascade.
    return pclLinked && pclLinked->bRecursionInProgress();
}

}  // namespace

void CTableGeneric::_xInsert(CTableAccess* pclAccess, CRecord* pclRecord, uint32_t dwOptions, Confirmation fnConfirm) {
    // Both checks come before the first write, so a refusal here leaves nothing to undo.
    _xCheckKeysWritable(pclAccess, pclRecord, nullptr);
    _xCheckDuplicates(pclAccess, pclRecord, nullptr, dwOptions);

    // Covers a failure of _xInsertRecord only. Once the record is stored, the deletion below
    // decides its state.
    auto clRestoreState = clRestoreStateOnFailure(pclRecord);
    pclRecord->SetAsIndexed();
    _xInsertRecord(pclAccess, pclRecord);
    // A memory table stores the object itself, which has to stay deleted.
    clRestoreState.Dismiss();
    // The marks are cleared before the deletion, which by then finds no entries: __xIndexAndCheck
    // has removed its own on the way out.
    const auto clRemoveRecord = _clUndoStep([&] {
        pclRecord->UnsetAsInTransaction();
        pclRecord->UnsetAsIndexed();
        _xDeleteRecord(pclAccess, pclRecord);
    });
    __xIndexAndCheck(pclAccess, pclRecord, dwOptions, true, fnConfirm);
}

void CTableGeneric::_xInsertAt(CTableAccess* pclAccess, CRecord* pclAt, CRecord* pclRecord, uint32_t dwOptions,
                               bool bCheckIntegrity, Confirmation fnConfirm) {
    _xCheckKeysWritable(pclAccess, pclRecord, nullptr);
    _xCheckDuplicates(pclAccess, pclRecord, pclAt, dwOptions);

    // The undo needs the former content and state after the place has been overwritten, so the
    // copy is taken before anything changes.
    const auto pclFormer = CRef<CRecord>::Share(pclAt->vxpclGetClone(recordclone::All));
    // A full-text rebuild enters every active record, whatever its indexed mark.
    const bool bHadWords = pclFormer->bIsActive();
    if (bHadWords) _vxDeleteFTIndex(pclAccess, pclFormer.get());
    const auto clRestoreWords = _clUndoStep([&] {
        if (bHadWords) _vxAddFTIndex(pclAccess, pclFormer.get(), false);
    });

    // On a failure _xPutBack runs first, then this guard resets the new record, and the former
    // words return last, when their record is in place again.
    const auto clRestoreState = clRestoreStateOnFailure(pclRecord);
    pclRecord->SetAsIndexed();
    _xInsertRecordAt(pclAccess, pclAt, pclRecord);
    const auto clRestoreRecord = _clUndoStep([&] { _xPutBack(pclAccess, pclRecord, pclFormer.get()); });
    __xIndexAndCheck(pclAccess, pclRecord, dwOptions, bCheckIntegrity, fnConfirm);
}

// Must be the caller's last step. Its guards end when it returns, so a failure after that would
// leave the keys and words of a record that the caller's guards then take back.
void CTableGeneric::__xIndexAndCheck(CTableAccess* pclAccess, CRecord* pclRecord, uint32_t dwOptions,
                                     bool bCheckIntegrity, Confirmation fnConfirm) {
    _xInsertIndex(pclAccess, nullptr, pclRecord, dwOptions);
    // The guard follows the call because a primitive that fails has already left the table as it
    // was; undoing it as well would remove keys that were never entered.
    const auto clRemoveKeys = _clUndoStep([&] { _xDeleteIndex(pclAccess, pclRecord, nullptr); });
    _vxAddFTIndex(pclAccess, pclRecord, false);
    const auto clRemoveWords = _clUndoStep([&] { _vxDeleteFTIndex(pclAccess, pclRecord); });

    if (bCheckIntegrity)
        xCheckIntegrity(pclAccess, site::InsertIntegrity, [&] { pclAccess->xCheckInsertCardinality(dwOptions); });
    // Runs even when the integrity check is skipped, with the record and its entries already
    // stored; a throw here undoes them all.
    if (fnConfirm) fnConfirm();
}

void CTableGeneric::_xPutBack(CTableAccess* pclAccess, CRecord* pclStored, CRecord* pclFormer) {
    // Read beforehand, because _xInsertRecordAt stores the record as an active one. A former
    // record that was deleted is thus stored as active and then deleted again; an active one needs
    // no second step.
    const _eVRECORDSTATE eState = pclFormer->eGetState();
    _xInsertRecordAt(pclAccess, pclStored, pclFormer);
    if (eState == _eVRECORDSTATE::Deleted) _xDeleteRecord(pclAccess, pclFormer);
    if (eState == _eVRECORDSTATE::Crossed) _xCrossRecord(pclAccess, pclFormer);
}

void CTableGeneric::_xModify(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew, CLinkedRecord* pclLinked,
                             uint32_t dwOptions, Confirmation fnConfirm) {
    // Read before xCheckUpdateRule gets the linked record, since a cascade started there would
    // make this change look like a part of one.
    const bool bCascaded = bInCascade(pclLinked);
    // An old record without the indexed mark has no keys to compare with. The null then makes the
    // calls below check, enter and remove all keys of the new record.
    CRecord* const pclIndexed = pclOld->bIsIndexed() ? pclOld : nullptr;
    _xCheckKeysWritable(pclAccess, pclNew, pclIndexed);
    _xCheckDuplicates(pclAccess, pclNew, pclOld, dwOptions);

    // Only differing keys are touched. If a record goes from keys 1 and 2 to 1 and 3, this removes
    // 2 and the later _xInsertIndex enters 3; a failure after that removes 3, restores the record
    // and enters 2 again, while 1 stays throughout.
    if (pclIndexed) _xDeleteIndex(pclAccess, pclOld, pclNew);
    const auto clRestoreOldKeys = _clUndoStep([&] {
        if (pclIndexed) _xInsertIndex(pclAccess, pclNew, pclOld, 0);
    });
    const auto clRestoreState = clRestoreStateOnFailure(pclNew);
    pclNew->SetAsIndexed();
    _xModifyRecord(pclAccess, pclOld, pclNew);
    const auto clRestoreRecord = _clUndoStep([&] { _xModifyRecord(pclAccess, pclNew, pclOld); });
    _xInsertIndex(pclAccess, pclIndexed, pclNew, dwOptions);
    const auto clRemoveNewKeys = _clUndoStep([&] { _xDeleteIndex(pclAccess, pclNew, pclIndexed); });
    _vxUpdateFTIndex(pclAccess, pclOld, pclNew);
    const auto clRestoreWords = _clUndoStep([&] { _vxUpdateFTIndex(pclAccess, pclNew, pclOld); });

    xCheckIntegrity(pclAccess, site::ModifyIntegrity, [&] {
        pclAccess->xCheckUpdateRule(pclLinked, pclOld, pclNew, dwOptions);
        pclAccess->xCheckModifyCardinality(pclOld, pclNew, dwOptions);
    });
    // Noted in the cascade only after this record has passed its own checks.
    if (bCascaded) pclLinked->xAddModifiedRecord(pclAccess, pclOld);
    if (fnConfirm) fnConfirm();
}

void CTableGeneric::_xDelete(CTableAccess* pclAccess, CRecord* pclRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                             bool bCheckIntegrity, Confirmation fnConfirm) {
    // In a cascade bCheckIntegrity plays no part, as _xCross passes true in its place.
    if (bInCascade(pclLinked)) return _xCross(pclAccess, pclRecord, pclLinked, dwOptions, fnConfirm);

    __xTakeOut(pclAccess, pclRecord, pclLinked, dwOptions, bCheckIntegrity, [&] {
        // The last chance to refuse: the entries are gone and the checks have passed, but the
        // stored record is untouched.
        if (fnConfirm) fnConfirm();
        _xDeleteRecord(pclAccess, pclRecord);
    });
}

void CTableGeneric::_xCross(CTableAccess* pclAccess, CRecord* pclRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                            Confirmation fnConfirm) {
    const bool bCascaded = bInCascade(pclLinked);
    // Read here because __xTakeOut clears the mark before it calls the function below.
    const bool bWasIndexed = pclRecord->bIsIndexed();
    __xTakeOut(pclAccess, pclRecord, pclLinked, dwOptions, true, [&] {
        if (fnConfirm) fnConfirm();
        _xCrossRecord(pclAccess, pclRecord);
        // Needed for a failure of xAddCrossedRecord. The mark is set again before the uncrossing,
        // so that _xUncrossRecord sees the record as it was.
        const auto clUncross = _clUndoStep([&] {
            if (bWasIndexed) pclRecord->SetAsIndexed();
            _xUncrossRecord(pclAccess, pclRecord);
        });
        if (bCascaded) pclLinked->xAddCrossedRecord(pclAccess, pclRecord);
    });
}

// The stored record changes last, so that a refusal has only entries to put back.
void CTableGeneric::__xTakeOut(CTableAccess* pclAccess, CRecord* pclRecord, CLinkedRecord* pclLinked,
                               uint32_t dwOptions, bool bCheckIntegrity, CFunctionRef<void()> fnStore) {
    // Keys follow the indexed mark and words the active state, so a record can have one without
    // the other. Both are read now because the steps below change the record, and the guards must
    // put back exactly what was removed.
    const bool bHasKeys = pclRecord->bIsIndexed();
    const bool bHasWords = pclRecord->bIsActive();
    if (bHasKeys) _xCheckKeysWritable(pclAccess, pclRecord, nullptr);

    if (bHasWords) _vxDeleteFTIndex(pclAccess, pclRecord);
    const auto clRestoreWords = _clUndoStep([&] {
        if (bHasWords) _vxAddFTIndex(pclAccess, pclRecord, false);
    });
    if (bHasKeys) _xDeleteIndex(pclAccess, pclRecord, nullptr);
    const auto clRestoreKeys = _clUndoStep([&] {
        if (bHasKeys) _xInsertIndex(pclAccess, nullptr, pclRecord, 0);
    });
    const auto clRestoreState = clRestoreStateOnFailure(pclRecord);
    pclRecord->UnsetAsIndexed();

    // A record without keys skips the delete rule and the cardinality check, whatever the caller
    // asks for.
    if (bHasKeys && bCheckIntegrity) {
        xCheckIntegrity(pclAccess, site::DeleteIntegrity, [&] {
            pclAccess->xCheckDeleteRule(pclLinked, pclRecord, dwOptions);
            pclAccess->xCheckDeleteCardinality(pclRecord, dwOptions);
        });
    }
    fnStore();
}

// Works on each element of an array item separately, at the item's full size. The bytes are
// written through a raw pointer, so the item's key value in the record is undefined once its
// elements are done.
void CTableGeneric::_SetSpace(CTableAccess* pclAccess, CRecord* pclRecord) {
    for (uint32_t nItem = 0, nItems = pclAccess->nGetNumItemData(); nItem < nItems; ++nItem) {
        const CItem* pclItem = pclAccess->pclGetNItemData(nItem)->pclGetItem();
        if (!pclItem->bLiteral_()) continue;
        for (uint32_t nElement = 0; nElement < pclItem->nGetDimension(); ++nElement) {
            void* pText = pclRecord->vpGetValue(pclItem, static_cast<int32_t>(nElement));
            STR_Complete(static_cast<char*>(pText), pclItem->nGetItemSize(), ' ');
        }
        pclRecord->vxUndefineKeyValue(pclItem);
    }
}
