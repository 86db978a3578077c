// How a table access drives its journal writer.
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "host/VXTransaction.h"
#include "tables/JournalSaveTable.h"
#include "tables/Table.h"
#include "values/Any.h"

namespace {

// The bits of a description's journal method.
constexpr uint32_t LogsWrites = 0x1;
// This bit alone is enough for any command, while the other one lets only writes through.
constexpr uint32_t LogsReadsAndWrites = 0x2;

}  // namespace

// Every path that opens the writer for logging or searching asks this first. Without a table the
// answer is false.
bool CTableAccess::__bLocalJournal() const {
    return m_pclTable && m_pclTable->eGetType() == eDATATYPE::Local && bJournal();
}

// Does nothing when a writer exists, so `eCreate` and `dwJournals` count only for the call that
// really opens it.
void CTableAccess::xOpenJournal(eCREATE eCreate, uint32_t dwJournals) {
    const CCriticalScope clSection(*this);
    if (m_pclJournal) return;
    m_pclJournal = new CJournalSaveTable;
    // The writer is stored in the field before it is initialised, so that CloseJournal can find
    // and discard it if vxInit throws. Otherwise a half-opened writer would pass for an open one
    // at the next call.
    const ScopeFail clDiscard([&] { CloseJournal(); });
    m_pclJournal->vxInit(this, eCreate, dwJournals);
}

CJournalSaveTable* CTableAccess::__xpclGetJournal() {
    xOpenJournal(eCREATE::OpenAlways, 0);
    return m_pclJournal;
}

// First step of logging a command: lock here, then vxJournal to write and unlock, or
// vxUnLockJournal to unlock without writing. True means that the lock was taken.
bool CTableAccess::vxbLockJournal(uint32_t nCommand, int64_t llRecord) {
    const CCriticalScope clSection(*this);
    if (!__bLocalJournal()) return false;
    const uint32_t dwMethod = m_pclTableDesc->dwLogMethod();
    // An emptying removes every record: a journal of the writes that left it out would regenerate them.
    const bool bWrite = CJournalSaveTable::bWriteAction(nCommand) || nCommand == vxfunction::DeleteAll;
    // With method 1, a read fails both tests and is not logged, while a write passes the second.
    // With method 2, reads and writes both pass.
    if (!(dwMethod & LogsReadsAndWrites) && !((dwMethod & LogsWrites) && bWrite)) return false;
    __xpclGetJournal()->xLockJournal(nCommand, llRecord);
    return true;
}

void CTableAccess::vxUnLockJournal(uint32_t nCommand, int64_t llRecord) {
    const CCriticalScope clSection(*this);
    // No writer means that nothing was locked through this access, so none is opened just to
    // unlock.
    if (m_pclJournal) m_pclJournal->xUnLockJournal(nCommand, llRecord);
}

void CTableAccess::vxJournal(uint32_t nCommand, int64_t llRecord) {
    const CCriticalScope clSection(*this);
    if (!m_pclJournal) return;
    // The entry is written while the lock is still held.
    m_pclJournal->xJournal(nCommand, llRecord);
    m_pclJournal->xUnLockJournal(nCommand, llRecord);
}

void CTableAccess::vxSaveNewRecord(CRecord* pclRecord) {
    const CCriticalScope clSection(*this);
    if (m_pclJournal) m_pclJournal->xSaveNewRecord(pclRecord);
}

void CTableAccess::vxSuperFonctionStart() {
    const CCriticalScope clSection(*this);
    if (__bLocalJournal()) __xpclGetJournal();
}

void CTableAccess::vxJournalRecree(uint32_t dwJournals) {
    const CCriticalScope clSection(*this);
    // Comes before the test below, which reads m_pclTable.
    _xpclNeedTable(eACCESS::ReadWrite);
    if (!__bLocalJournal()) return;
    if (m_pclJournal)
        m_pclJournal->xJournalRecree(dwJournals);
    else
        xOpenJournal(eCREATE::OpenAlways, dwJournals);
    // The writer is closed after either branch, so the next logged command opens a new one.
    CloseJournal();
}

void CTableAccess::vxSearchHistory(CTString* pclResult, const char* pszItem, const CAny* pclValue, const char* pszItems,
                                   uint32_t dwOptions, const char* pszFieldSeparator, const char* pszLineSeparator) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable(eACCESS::ReadWrite);
    CAny clRecord;
    // Without an item, a non-null 8-byte integer is a record number and is translated to the real
    // one. `clRecord` is declared outside this block because `pclValue` points to it until the
    // search ends.
    if ((!pszItem || !*pszItem) && pclValue && pclValue->wGetType() == type::I8 && !pclValue->bIsNull()) {
        clRecord.SetI8(_vxllGetRealRecNum(pclValue->Get<int64_t>()));
        pclValue = &clRecord;
    }
    // When the table is not local or not journaled, the result is left untouched.
    if (__bLocalJournal())
        __xpclGetJournal()->xSearchHistory(pclResult, this, pszItem, pclValue, pszItems, dwOptions, pszFieldSeparator,
                                           pszLineSeparator);
}

void CTableAccess::vxChangeLogOperationPath(const char* pszJournal, const char* pszOperations, const char* pszBackup) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable(eACCESS::ReadWrite)->vxChangeLogOperationPath(this, pszJournal, pszOperations, pszBackup);
}
