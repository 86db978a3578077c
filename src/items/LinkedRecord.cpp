/*
 * Finishes or undoes what the integrity rules did to linked records during one change. Each noted
 * record becomes an entry that shares its access and is marked as locked. After a success, xDelete
 * settles the crossed records, and xUnlockModRec or xFreeModRec the modified ones; after a
 * failure, CancelOperation restores both kinds. The destructor of an entry unlocks a record still
 * marked, so dropping an entry is part of the cleanup.
 */
#include "items/LinkedRecord.h"

#include <algorithm>
#include <optional>

#include "access/TableAccess.h"
#include "base/Scope.h"
#include "items/Record.h"
#include "storage/VXError.h"

namespace {

constexpr uint32_t dwUndoOptions = opt::FromCascade | opt::ForceAutoId;

CRef<CRecord> xpclCloneOf(const CRecord* pclRecord) {
    return CRef<CRecord>::Share(pclRecord ? pclRecord->vxpclGetClone(recordclone::All) : nullptr);
}

/// An undo reads and writes through the program's own access to the linked table; this puts back what the program
/// had there: its current and original records, and its found and out-of-file states.
class CKeptAccess {
public:
    // Has to be built before the undo reads or replaces a record, since it copies the state as it
    // stands at that moment.
    explicit CKeptAccess(CTableAccess& clAccess)
        : m_clAccess(clAccess),
          m_bFound(clAccess.bGetVTrouve()),
          m_bOut(clAccess.bGetVEnDehors()),
          m_pclCurrent(xpclCloneOf(clAccess.pclGetCurrentRecord())),
          m_pclOriginal(xpclCloneOf(clAccess.pclGetOriginalRecord())) {}
    CKeptAccess(const CKeptAccess&) = delete;
    CKeptAccess& operator=(const CKeptAccess&) = delete;
    // An exception must not leave a destructor, so a failed copy is swallowed. The two states are
    // set outside the try block and are put back even then.
    ~CKeptAccess() {
        try {
            PutBack(m_clAccess.pclGetCurrentRecord(), m_pclCurrent.get());
            PutBack(m_clAccess.pclGetOriginalRecord(), m_pclOriginal.get());
        } catch (...) {
            // The records stay as the undo left them; the change has failed already.
        }
        m_clAccess.SetVTrouve(m_bFound);
        m_clAccess.SetVEnDehors(m_bOut);
    }

private:
    static void PutBack(CRecord* pclRecord, const CRecord* pclKept) {
        // Copies into the record object that the access already has. If there was no record at the
        // start, whatever the undo loaded stays.
        if (pclRecord && pclKept) pclRecord->vxClone(pclKept, recordclone::All);
    }

    CTableAccess& m_clAccess;
    const bool m_bFound;
    const bool m_bOut;
    const CRef<CRecord> m_pclCurrent;
    const CRef<CRecord> m_pclOriginal;
};

}  // namespace

// What both kinds of entry share. The destructor is not virtual, which works because each list
// owns its entries by their exact class.
class CLinkedRecord::__CRec {
public:
    __CRec(CTableAccess* pclAccess, int64_t llRecord)
        : m_pclAccess(CRef<CTableAccess>::Share(pclAccess)), m_llRecord(llRecord) {}
    ~__CRec() {
        try {
            xUnlock();
        } catch (...) {
            // The lock ends with the access at the latest.
        }
    }

    // Compares tables, not accesses, so the same record reached through another access matches.
    // The number alone would not do: record 7 exists in many tables.
    bool bSameRecord(const CTableAccess* pclAccess, int64_t llRecord) const {
        return llRecord == m_llRecord && pclAccess->pclGetTable() == m_pclAccess->pclGetTable();
    }
    // Only drops the mark. It is for a record that no longer exists, or whose lock is meant to
    // outlive the entry.
    void FreeLock() { m_bLocked = false; }
    void xUnlock() {
        // The mark is cleared before the call, so a second call does nothing and the destructor
        // does not repeat an unlock that threw.
        if (std::exchange(m_bLocked, false)) m_pclAccess->xVDebloqueNumEnr(m_llRecord);
    }
    void __AddToError(uint32_t nMessage, CXError* pclError) const {
        pclError->AddUserMessageList(nMessage, MakeMessageArgs(m_llRecord, m_pclAccess->pszGetName()));
    }
    /// Inside a `catch (...)`. The first failure gives the error, and each adds its message.
    void __CompleteError(uint32_t nMessage, std::optional<CXError>& clCollected) const {
        // If records 4, 7 and 9 fail, the error is that of 4 and carries three messages.
        if (!clCollected) clCollected.emplace(clErrorOfCurrentException(family::Link, 0));
        __AddToError(nMessage, &*clCollected);
    }

protected:
    void _xOpenForWriting() {
        if (m_pclAccess->vbNeedOpen(eACCESS::ReadWrite, true)) m_pclAccess->vxReOpen(eACCESS::ReadWrite, true);
    }

    const CRef<CTableAccess> m_pclAccess;
    const int64_t m_llRecord;

private:
    // True from the start: the entry takes no lock itself but inherits the one held when the
    // record is noted.
    bool m_bLocked = true;
};

class CLinkedRecord::__CCrossedRec : public __CRec {
public:
    using __CRec::__CRec;

    void xDelete() {
        _xOpenForWriting();
        m_pclAccess->xVSupprime(m_llRecord, opt::FromCascade);
        // Reached only when the deletion succeeds. If it throws, the mark stays and the destructor
        // unlocks the record.
        FreeLock();
    }
    void xUncross() {
        _xOpenForWriting();
        const CKeptAccess clKept(*m_pclAccess);
        // Brings the record in by its number so that the next line can write it back. No lock is
        // requested, as the entry already answers for one.
        m_pclAccess->xVLit(m_llRecord, 0, eLOCKTYPE::NotAsked, false);
        m_pclAccess->xVModifie(m_llRecord, dwUndoOptions);
        // The rewrite leaves the record locked as the cascade did, and nothing else would end that lock.
        xUnlock();
    }
};

class CLinkedRecord::__CModifiedRec : public __CRec {
public:
    // Takes its own copy at once, so later changes to the caller's record do not reach the content
    // to be restored.
    __CModifiedRec(CTableAccess* pclAccess, const CRecord* pclRecord)
        : __CRec(pclAccess, pclRecord->llGetRecNum()),
          m_pclBefore(CRef<CRecord>::Share(pclRecord->vxpclGetClone(recordclone::All))) {}

    void xUnmodify() {
        _xOpenForWriting();
        const CKeptAccess clKept(*m_pclAccess);
        m_pclAccess->xSetCurrentRecordWithCopy(m_pclBefore.get());
        // The capture reads the setting before the line below turns it off, and the guard puts it
        // back on a throw too. The check is off because the undo overwrites a record that the
        // cascade itself has changed.
        const ScopeExit clRestore([this, bCheck = m_pclAccess->bCheckModificationConflict()] {
            m_pclAccess->SetCheckModificationConflict(bCheck);
        });
        m_pclAccess->SetCheckModificationConflict(false);
        // By its number: the access's own current number is that of whatever record it read last.
        m_pclAccess->xVModifie(m_llRecord, dwUndoOptions);
        xUnlock();
    }

private:
    const CRef<CRecord> m_pclBefore;
};

CLinkedRecord::CLinkedRecord(eOPERATION eOperation) : m_eOperation(eOperation) {}

CLinkedRecord::~CLinkedRecord() = default;

// The number is enough here: xUncross reads the content again from the table.
void CLinkedRecord::xAddCrossedRecord(CTableAccess* pclAccess, const CRecord* pclRecord) {
    m_tabCrossed.push_back(std::make_unique<__CCrossedRec>(pclAccess, pclRecord->llGetRecNum()));
}

void CLinkedRecord::xAddModifiedRecord(CTableAccess* pclAccess, const CRecord* pclRecord) {
    m_tabModified.push_back(std::make_unique<__CModifiedRec>(pclAccess, pclRecord));
}

bool CLinkedRecord::bAlreadyProccessed(const CTableAccess* pclAccess, int64_t llRecord) const {
    const auto bSame = [&](const auto& pclEntry) { return pclEntry->bSameRecord(pclAccess, llRecord); };
    return std::any_of(m_tabCrossed.begin(), m_tabCrossed.end(), bSame) ||
           std::any_of(m_tabModified.begin(), m_tabModified.end(), bSame);
}

// In the loops below, the end of an entry unlocks the record that a failed step has left locked.

void CLinkedRecord::xDelete() {
    // Records are noted only while this is on, so it goes off before the deletions below.
    m_bRecursion = false;
    const bool bDelete = m_eOperation == eOPERATION::Delete;
    std::optional<CXError> clCollected;
    // Takes the list out of the member first, so the loop runs over entries that nothing else can
    // reach.
    for (auto& pclEntry : std::exchange(m_tabCrossed, {})) {
        try {
            bDelete ? pclEntry->xDelete() : pclEntry->xUnlock();
        } catch (...) {
            pclEntry->__CompleteError(bDelete ? err::CascadeNotDeleted : err::CrossedNotUnlocked, clCollected);
        }
        // Ends the entry now, so that a lock left by a failed step does not last until the whole
        // list is done.
        pclEntry.reset();
    }
    if (clCollected) xThrowError(&*clCollected);
}

void CLinkedRecord::xUnlockModRec() {
    std::optional<CXError> clCollected;
    for (const auto& pclEntry : std::exchange(m_tabModified, {})) {
        try {
            pclEntry->xUnlock();
        } catch (...) {
            pclEntry->__CompleteError(err::ModifiedNotUnlocked, clCollected);
        }
    }
    if (clCollected) xThrowError(&*clCollected);
}

void CLinkedRecord::xFreeModRec() {
    // The marks have to go before the entries, whose destructors would otherwise unlock the
    // records.
    for (const auto& pclEntry : m_tabModified) pclEntry->FreeLock();
    m_tabModified.clear();
}

void CLinkedRecord::CancelOperation(CXError* pclError) {
    for (const auto& pclEntry : std::exchange(m_tabCrossed, {})) {
        try {
            pclEntry->xUncross();
        } catch (...) {
            pclEntry->__AddToError(err::CrossedNotRestored, pclError);
        }
    }
    // Goes from the newest to the oldest: if a record was noted with content A and later with B, B
    // is written first and A last. An entry is removed only after its step, so a failure can still
    // name it.
    for (; !m_tabModified.empty(); m_tabModified.pop_back()) {
        try {
            m_tabModified.back()->xUnmodify();
        } catch (...) {
            m_tabModified.back()->__AddToError(err::ModifiedNotRestored, pclError);
        }
    }
}
