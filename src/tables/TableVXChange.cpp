#include "tables/TableVXChange.h"

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemDataMemo.h"
#include "items/LinkedRecord.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/FileNdx.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"

namespace {

bool bKeepsOthersOut(eLOCKTYPE eLock) {
    return eLock == eLOCKTYPE::Write || eLock == eLOCKTYPE::ReadWrite;
}

/// In the form that CDataAccess::vxSetInfoMemoFromTransactionBuffer reads.
void WriteMemoInfo(CRZBuffer& clBuffer, CItemDataMemo* pclItem, CRecord* pclRecord) {
    clBuffer.SetString(pclItem->vpszGetMmoHeaderFileName(pclRecord));
    clBuffer << static_cast<uint32_t>(pclItem->veMmoHeaderGetUserType(pclRecord))
             << static_cast<uint32_t>(pclItem->vdwMmoHeaderGetBinaryType(pclRecord))
             << static_cast<uint32_t>(pclItem->vlMmoHeaderGetFileSize(pclRecord))
             << static_cast<uint32_t>(pclItem->vlMmoHeaderGetFileTime(pclRecord));
    clBuffer.SetString(pclItem->vpszMmoHeaderGetUserInfo(pclRecord));
}

}  // namespace

CJournalLock::CJournalLock(CTableAccess* pclAccess, uint32_t nFunction, int64_t llRecord)
    : m_pclAccess(pclAccess),
      m_nFunction(nFunction),
      m_llRecord(llRecord),
      m_bLocked(pclAccess->bJournal() && pclAccess->vxbLockJournal(nFunction, llRecord)) {}

CJournalLock::~CJournalLock() {
    if (!m_bLocked) return;
    try {
        m_pclAccess->vxUnLockJournal(m_nFunction, m_llRecord);
    } catch (...) {
        // The caller hears of the failure that brought us here.
    }
}

void CJournalLock::xWriteEntry(int64_t llRecord) {
    if (m_bLocked) m_pclAccess->vxJournal(m_nFunction, llRecord);
    m_bLocked = false;
}

CTableVX::CChange::CChange(CTableVX& clTable, CTableAccess* pclAccess, uint32_t nFunction, int64_t llRecord,
                           uint32_t dwOptions)
    : m_clTable(clTable),
      m_clFic(*clTable.m_pclFic),
      m_pclAccess(pclAccess),
      m_nFunction(nFunction),
      m_llRecord(llRecord),
      m_dwOptions(dwOptions),
      m_piTransaction(clTable.__piGetTransaction(pclAccess)),
      m_eAsked(eLockTypeFromOptions(dwOptions)) {}

void CTableVX::CChange::xRun(CFunctionRef<void(CChange&)> fnWork) {
    CJournalLock clJournal(m_pclAccess, m_nFunction, m_llRecord);
    m_bJournaled = clJournal.bLocked();

    __xPrepare();
    {
        const ScopeFail clAbandon([&] { __xAbandon(); });
        if (m_nFunction == vxfunction::Add) __xLockNewRecord();
        fnWork(*this);
        if (!m_bValidated) xValidate();
        if (m_eHeldBefore) m_clFic.xeLockRecord(m_pclAccess, m_llRecord, *m_eHeldBefore, eLOCKTYPE::NotAsked);
        SetStanding();
    }
    __xEnd(__eTransactionLock());
    m_clTable.__xFlushForSecurity(m_pclAccess);
    clJournal.xWriteEntry(m_llRecord);
}

void CTableVX::CChange::__xPrepare() {
    if (m_nFunction == vxfunction::Add) return m_clFic.xPrepareForAdding(m_pclAccess);

    if (bKeepsOthersOut(m_eAsked))
        m_ePrepared = m_eAsked;
    else if (m_piTransaction)
        m_ePrepared = eLOCKTYPE::Write;
    else
        m_ePrepared =
            bKeepsOthersOut(m_clFic.eGetLockTypeOnRecord(m_pclAccess, m_llRecord)) ? eLOCKTYPE::ReadWrite : m_eAsked;

    if (m_nFunction == vxfunction::Delete)
        m_clFic.xPrepareForDeleting(m_pclAccess, m_llRecord, m_ePrepared);
    else if (m_nFunction == vxfunction::Cross)
        m_clFic.xPrepareForCrossing(m_pclAccess, m_llRecord, m_ePrepared);
    else
        m_clFic.xPrepareForModifying(m_pclAccess, m_llRecord, m_ePrepared);
}

// The new record's place is held for the length of the add, so that nobody locks it meanwhile; what was asked is left
// on it at the end. One that another locked first is refused, and the next attempt chooses another.
void CTableVX::CChange::__xLockNewRecord() {
    m_llRecord = m_clFic.xllGetRecNumUsedForNextAdd(m_pclAccess);
    const eLOCKTYPE eHeld = bKeepsOthersOut(m_eAsked) ? m_eAsked : eLOCKTYPE::Write;
    const eLOCKTYPE eBefore = m_clFic.xeLockRecord(m_pclAccess, m_llRecord, eHeld, __eTransactionLock());
    m_bNewRecordLocked = true;
    m_eNewRecordBefore = eBefore;
    if (!bKeepsOthersOut(m_eAsked)) m_eHeldBefore = m_eAsked == eLOCKTYPE::NoLock ? eLOCKTYPE::NoLock : eBefore;
}

void CTableVX::CChange::__xEnd(eLOCKTYPE eTransactionLock) {
    if (m_nFunction == vxfunction::Add)
        m_clFic.xEndAdding(m_pclAccess);
    else if (m_nFunction == vxfunction::Delete)
        m_clFic.xEndDeleting(m_pclAccess, m_llRecord, m_eAsked, m_ePrepared, eTransactionLock);
    else if (m_nFunction == vxfunction::Cross)
        m_clFic.xEndCrossing(m_pclAccess, m_llRecord, m_eAsked, m_ePrepared, eTransactionLock);
    else
        m_clFic.xEndModifying(m_pclAccess, m_llRecord, m_eAsked, m_ePrepared, eTransactionLock);
}

// Runs while the failure unwinds: each step has to be tried even when the one before it fails too.
void CTableVX::CChange::__xAbandon() {
    const auto Try = [](auto fnStep) {
        try {
            fnStep();
        } catch (...) {
        }
    };
    if (!m_bStanding) {
        // A data file left cut short may get the new record back when it is recovered: its memos must stay with it.
        if (!m_clFic.bIsCutShort()) m_clTable.__DeleteMemos(m_pclAccess, m_aoWrittenMemos);
        if (m_bNewRecordLocked) {
            Try([&] { m_clFic.xUnlockRecord(m_pclAccess, m_llRecord, eDELETE_LOCKS_MODE::UndoAdd); });
            // A deleted record that the context held before its add chose it stays held by the context.
            if (m_eNewRecordBefore == eLOCKTYPE::Write || m_eNewRecordBefore == eLOCKTYPE::ReadWrite)
                Try([&] { m_clFic.xeLockRecord(m_pclAccess, m_llRecord, m_eNewRecordBefore, eLOCKTYPE::NotAsked); });
        }
    }
    // Cancelled, the operation would tell the transaction that the record is back as it was; a change cut short may
    // come back instead, and its before-image must stay for the transaction's cancel to put back.
    if (m_piTransaction && !m_bValidated && !m_clFic.bIsCutShort())
        Try([&] { m_piTransaction->CancelOperation(m_nOperation); });
    __xEnd(m_bValidated ? __eTransactionLock() : eLOCKTYPE::NotAsked);
}

void CTableVX::CChange::xRecordOperation(uint32_t nFunction, CRecord* pclBefore) {
    if (!m_piTransaction) return;
    if (pclBefore) __xSetDiskRecordValueForTransaction(pclBefore);
    m_nOperation = m_piTransaction->nRecordOperation(nFunction, m_pclAccess->pszGetName(), m_llRecord,
                                                     m_dwOptions & transactionopt::CascadeEnd);
    __xRequire(m_nOperation != IVXTransaction::NoOperation);
    m_pclAccess->pclGetContext()->KeepTableForTransaction(&m_clTable);
}

void CTableVX::CChange::__xSetDiskRecordValueForTransaction(CRecord* pclBefore) {
    __xRequire(m_piTransaction->bSetRecordImage(pclBefore->pbyGetValues(), pclBefore->nGetValSize(),
                                                pclBefore->vpbyGetNullValuesFlags(), pclBefore->vdwGetNullValuesSize(),
                                                static_cast<int32_t>(pclBefore->eGetState())));
    for (uint32_t nMemo = 0; nMemo < m_pclAccess->nGetNumItemDataMemo(); ++nMemo) {
        CItemDataMemo* pclItem = m_pclAccess->pclGetItemDataMemo(nMemo);
        const void* pContent = nullptr;
        uint32_t nSize = 0;
        pclItem->xGetAddress(&pContent, &nSize, -1, pclBefore);
        __xRequire(m_piTransaction->bSetMemoImage(nMemo, pContent, nSize));
        if (!pclItem->pclGetItem()->bMemoBinary_()) continue;

        CRZBuffer clInfo;
        WriteMemoInfo(clInfo, pclItem, pclBefore);
        const uint8_t* pbyInfo = clInfo.pbyGetCodedBuffer();
        __xRequire(m_piTransaction->bSetMemoInfoImage(nMemo, pbyInfo, clInfo.dwGetSizeDirect()));
    }
}

void CTableVX::CChange::Mark(CRecordVX* pclRecord) const {
    if (m_piTransaction)
        pclRecord->SetAsInTransaction();
    else if (!m_pclAccess->pclGetContext()->bUnvalidateOrValidateTransactionInProgress())
        pclRecord->UnsetAsInTransaction();
}

void CTableVX::CChange::xWriteMemos(CRecord* pclRecord) {
    m_clTable.__xSetMemo(m_pclAccess, pclRecord, m_aoWrittenMemos);
}

void CTableVX::CChange::xValidate() {
    if (m_piTransaction) __xRequire(m_piTransaction->bValidateOperation(m_nOperation));
    m_bValidated = true;
}

void CTableVX::CChange::__xRequire(bool bAccepted) const {
    if (!bAccepted) xThrowError(m_piTransaction->pclGetLastError());
}

IVXTransaction* CTableVX::__piGetTransaction(const CTableAccess* pclAccess) const {
    IVXTransaction* piTransaction = pclAccess->pclGetContext()->piGetTransaction();
    if (!piTransaction || !pclAccess->bGetTransaction()) return nullptr;
    if (m_pclDesc->bGetTransactionFile() || m_pclDesc->bGetLogFile()) return nullptr;
    return piTransaction->bFileInTransaction(pclAccess->pszGetNAME()) ? piTransaction : nullptr;
}

void CTableVX::__xRunChange(CTableAccess* pclAccess, uint32_t nFunction, int64_t llRecord, CLinkedRecord* pclLinked,
                            uint32_t dwOptions, CFunctionRef<void(CChange&)> fnWork) {
    const bool bStartsCascade = pclLinked && !pclLinked->bRecursionInProgress();
    for (uint32_t nRetries = 0;; ++nRetries) {
        CChange clChange(*this, pclAccess, nFunction, llRecord, dwOptions);
        try {
            return clChange.xRun(fnWork);
        } catch (const CXError& clError) {
            if (clChange.bStanding() || (dwOptions & opt::NoLockRetry) ||
                !bLockErrorCode(clError.nGetUserErrorCode()) ||
                nRetries >= static_cast<uint32_t>(gpclVXManager->nGetVNbEssais()))
                throw;
        }
        // What the cascade has done stays in its list; the next attempt is again its origin, and goes on from there.
        if (bStartsCascade) pclLinked->SetRecursionInProgressOff();
        __WaitBeforeRetry();
    }
}

void CTableVX::__WaitBeforeRetry() {
    // Another thread needs the section to give its lock back, but may not have it in the middle of an outer change.
    if (m_pclFic->clGetLocks().bHeaderLocked() || CLinkedWork::bInProgressOn(this)) return WaitBeforeRetryLock();
    const CCriticalRelease clRelease(*this);
    WaitBeforeRetryLock();
}

void CTableVX::__xFlushForSecurity(const CTableAccess* pclAccess) {
    if (pclAccess->nGetSecurityStatus() == 0) return;
    for (CVXFile* pclFile :
         std::initializer_list<CVXFile*>{m_pclMmo.get(), m_pclNdx.get(), m_pclFtx.get(), m_pclFic.get()})
        if (pclFile && pclFile->bIsOpen()) pclFile->xFlushChanges();
}

void CTableVX::__xInIndexChange(CTableAccess* pclAccess, eOPERATION eOperation, uint32_t dwOptions,
                                CFunctionRef<void()> fnWork) {
    if (!__bIndexFile()) return fnWork();
    // The pass holds the index file's header.
    m_pclNdx->xStartParsing(pclAccess, eOperation, dwOptions);
    {
        const ScopeFail clEndPass([&] { m_pclNdx->xEndParsing(eOperation); });
        fnWork();
    }
    m_pclNdx->xEndParsing(eOperation);
}
