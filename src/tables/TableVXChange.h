// What surrounds a change of a local table: its journal entry, its transaction and its bracket on the data file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/VXTransaction.h"
#include "tables/TableVX.h"

/// Holds the journal of an access, when it has one that takes this command, until the entry is written.
class [[nodiscard]] CJournalLock {
public:
    CJournalLock(CTableAccess* pclAccess, uint32_t nFunction, int64_t llRecord);
    ~CJournalLock();
    CJournalLock(const CJournalLock&) = delete;
    CJournalLock& operator=(const CJournalLock&) = delete;

    bool bLocked() const { return m_bLocked; }
    void xWriteEntry(int64_t llRecord);

private:
    CTableAccess* const m_pclAccess;
    const uint32_t m_nFunction;
    const int64_t m_llRecord;
    bool m_bLocked;
};

/// One attempt at a change. Unless it comes to stand, its memos, its locks and its operation in the transaction are
/// given up; the record and its entries are undone by the algorithms of CTableGeneric.
class CTableVX::CChange {
public:
    /// `nFunction` is a vxfunction:: number. An add has no record number yet.
    CChange(CTableVX& clTable, CTableAccess* pclAccess, uint32_t nFunction, int64_t llRecord, uint32_t dwOptions);
    CChange(const CChange&) = delete;
    CChange& operator=(const CChange&) = delete;

    void xRun(CFunctionRef<void(CChange&)> fnWork);

    CTableAccess* pclGetAccess() const { return m_pclAccess; }
    int64_t llGetRecNum() const { return m_llRecord; }
    uint32_t dwGetOptions() const { return m_dwOptions; }
    bool bJournaled() const { return m_bJournaled; }

    /// Tells the transaction, if there is one, before anything is written. `pclBefore` is the stored record; null when
    /// there is none.
    void xRecordOperation(uint32_t nFunction, CRecord* pclBefore);
    /// Sets or clears the transaction mark of the record about to be stored.
    void Mark(CRecordVX* pclRecord) const;
    void xWriteMemos(CRecord* pclRecord);
    /// Has the transaction accept the change.
    void xValidate();
    /// From here on the change is neither undone nor tried again.
    void SetStanding() { m_bStanding = true; }
    bool bStanding() const { return m_bStanding; }
    /// The confirmation of a change whose record is stored already.
    auto fnConfirmStored() {
        return [this] {
            xValidate();
            SetStanding();
        };
    }

private:
    void __xPrepare();
    void __xLockNewRecord();
    void __xEnd(eLOCKTYPE eTransactionLock);
    void __xAbandon();
    void __xSetDiskRecordValueForTransaction(CRecord* pclBefore);
    void __xRequire(bool bAccepted) const;
    eLOCKTYPE __eTransactionLock() const { return m_piTransaction ? eLOCKTYPE::Write : eLOCKTYPE::NotAsked; }

    CTableVX& m_clTable;
    CFileFic& m_clFic;
    CTableAccess* const m_pclAccess;
    const uint32_t m_nFunction;
    int64_t m_llRecord;
    const uint32_t m_dwOptions;
    IVXTransaction* const m_piTransaction;  ///< Null when the table takes part in none.
    IVXTransaction::OperationToken m_nOperation = IVXTransaction::NoOperation;
    const eLOCKTYPE m_eAsked;
    eLOCKTYPE m_ePrepared = eLOCKTYPE::NotAsked;
    std::vector<int64_t> m_aoWrittenMemos;
    bool m_bJournaled = false;
    bool m_bNewRecordLocked = false;
    eLOCKTYPE m_eNewRecordBefore = eLOCKTYPE::NoLock;  ///< the context's own lock on the chosen place, if any
    std::optional<eLOCKTYPE> m_eHeldBefore;  ///< the user's lock to leave on a new record that held its place only
    bool m_bValidated = false;
    bool m_bStanding = false;
};
