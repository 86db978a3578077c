// Changes through a table access, their cascades and conflicts, and the locks.
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "host/VXTransaction.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LinkedRecord.h"
#include "items/Record.h"
#include "storage/Locks.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"
#include "values/Any.h"

namespace {

// Adds, modifies, writes, deletes and crosses records through a table access, and handles the
// locks that go with these changes. The commands that change a record wait for the fill to end and
// call __PrepareChange before they enter the critical section. All but the add then go through
// __xExecuteOperation, which passes a linked record for the cascade to xModify, xWrite, xDelete or
// xCross and settles it afterwards. The table does the work on the file, and the methods here then
// bring the access's own records into line. The three conflict copies are kept for the accessors
// that read them later.
constexpr uint32_t AddSite = 8;
constexpr uint32_t DeleteSite = 9;
constexpr uint32_t ModifySite = 10;
constexpr uint32_t WriteSite = 11;
constexpr uint32_t CrossSite = 12;
constexpr uint32_t LockSite = 13;
constexpr uint32_t CascadeSite = 19;

/// For work on a record that must exist.
template <class Work>
void xOnExistingRecord(const CDataAccess& clAccess, int64_t llRecord, uint32_t nSite, Work fnWork) {
    // Only the end-of-file exception becomes RecordOutOfFile; any other one passes through
    // unchanged. xWrite and _xVAjoute call the table without this wrapper.
    try {
        fnWork();
    } catch (const CXException_EOF&) {
        xThrowError(family::TableAccess, nSite, err::RecordOutOfFile, llRecord, clAccess.pszGetName());
    }
}

}  // namespace

void CTableAccess::_xCheckWritable(uint32_t nSite) const {
    if (m_eAccess == eACCESS::Write || m_eAccess == eACCESS::ReadWrite) return;
    CXError clError = clMakeError(family::TableAccess, nSite, err::FileReadOnly, pszGetName());
    if (bRightErrorOnAutoOpen()) clError.SetErreurDroit(true);
    xThrowError(&clError);
}

// Does nothing unless the options set or force the automatic id and the table has such an item. It
// reads the value from the current record, so that record must be filled beforehand. Zero is
// accepted; only negative values are refused.
void CTableAccess::__xCheckIdAuto(uint32_t dwOptions, uint32_t nSite) const {
    if (!(dwOptions & (opt::SetAutoId | opt::ForceAutoId)) || !m_pclIdAutoItem) return;
    const CItem* pclItem = m_pclIdAutoItem->pclGetItem();
    const auto* pbyValue = static_cast<const uint8_t*>(pclGetCurrentRecord()->vpGetValue(pclItem, 0));
    // The load width follows the item type. Four bytes FF FF FF FF load as int32_t -1 and stay -1
    // once widened, so they are refused; an eight-byte load there would also take in bytes beyond
    // the value.
    const int64_t llId =
        pclItem->eGetAnalysisType() == eVXTYPES::AutoId8 ? LoadLE<int64_t>(pbyValue) : LoadLE<int32_t>(pbyValue);
    if (llId < 0) xThrowError(family::TableAccess, nSite, err::NegativeAutoId, pclItem->pszGetName(), pszGetName());
}

// ---- The commands

// A local table holds its section through the checks of the links of a change, which must then find the other
// tables' accesses already kept, and through the note of the change in a transaction, which describes the file from
// the access kept under its name: an access that is not that one (a server's, for one) has it kept first.
void CTableAccess::__PrepareChange(eOPERATION eOperation, uint32_t dwOptions) {
    if (eGetAccessType() != eDATAACCESSTYPE::Table) return;
    PrepareLinkedAccesses(eOperation, dwOptions);

    IVXTransaction* piTransaction = m_pclContext->piGetTransaction();
    // These are the conditions of __bCascadeStaysLocked: a transaction must exist, this access
    // must take part in it, its file must belong to it, and neither the transaction file nor the
    // log file counts.
    if (!piTransaction || !bGetTransaction() || m_pclTableDesc->bGetTransactionFile() ||
        m_pclTableDesc->bGetLogFile() || !piTransaction->bFileInTransaction(pszGetNAME()))
        return;
    if (m_pclContext->pclGetTableManager()->pclGetUserDataAccessIfOpened(pszGetName())) return;
    try {
        m_pclContext->xpclGetUserDataAccess(pszGetName(), eOPENTIME::Write);
    } catch (...) {
        // The note of the change meets the failure again, and reports it.
    }
}

void CTableAccess::xVAjoute(uint32_t dwOptions) {
    vxWaitUntilFillTerminated();
    // Called before _xVAjoute enters the section, so that this call does not hold it while other
    // accesses are being opened.
    __PrepareChange(eOPERATION::Add, dwOptions);
    _xVAjoute(dwOptions);
}

void CTableAccess::_xVAjoute(uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    _xCheckWritable(AddSite);
    __xCheckIdAuto(dwOptions, AddSite);
    // Positions are saved before the table changes anything. If the table throws, the clearing of
    // m_bVEnDehors below is skipped.
    if (dwOptions & opt::AffectBrowse) __SaveAllPosition();
    _xpclNeedTable()->xVAjoute(this, dwOptions);
    if (dwOptions & opt::AffectBrowse) m_bVEnDehors = false;

    CRecord* pclRecord = pclGetCurrentRecord();
    pclRecord->SetAsActive();
    // The original is refreshed only when the record in use is m_pclCurrentRecord itself. It then
    // carries the number of the added record, which _xModify, xDelete and xCross compare with to
    // know whether they touch the record held here.
    if (m_pclCurrentRecord == pclRecord)
        vxClone(pclRecord, m_pclOriginalRecord.get(), recordclone::Identity | recordclone::Values);
}

void CTableAccess::xVModifie(int64_t llRecord, uint32_t dwOptions) {
    vxWaitUntilFillTerminated();
    __PrepareChange(eOPERATION::Modify, dwOptions);
    // xModify and _xModify enter the same section again further down, so it must allow re-entry by
    // its own thread.
    const CCriticalScope clSection(*this);
    __xCheckIdAuto(dwOptions, ModifySite);
    __xExecuteOperation(llRecord, eOPERATION::Modify, dwOptions, nullptr);
}

void CTableAccess::xVEcrit(int64_t llRecord, uint32_t dwOptions) {
    vxWaitUntilFillTerminated();
    __PrepareChange(eOPERATION::Write, dwOptions);
    const CCriticalScope clSection(*this);
    __xCheckIdAuto(dwOptions, WriteSite);
    __xExecuteOperation(llRecord, eOPERATION::Write, dwOptions, nullptr);
}

void CTableAccess::xVSupprime(int64_t llRecord, uint32_t dwOptions) {
    vxWaitUntilFillTerminated();
    __PrepareChange(eOPERATION::Delete, dwOptions);
    const CCriticalScope clSection(*this);
    // No automatic id check comes first, unlike in the add, modify and write commands.
    __xExecuteOperation(llRecord, eOPERATION::Delete, dwOptions, nullptr);
}

void CTableAccess::xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) {
    vxWaitUntilFillTerminated();
    __PrepareChange(eOPERATION::Cross, dwOptions);
    const CCriticalScope clSection(*this);
    __xExecuteOperation(llRecord, eOPERATION::Cross, dwOptions, pwState);
}

void CTableAccess::xVLibere() {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->xVLibere(this);
}

// Runs one operation with its linked record, then finishes the cascade. A failure of the operation
// cancels the linked work before the error is thrown again; a failure of the cascade itself still
// lets its records go.
void CTableAccess::__xExecuteOperation(int64_t llRecord, eOPERATION eOperation, uint32_t dwOptions, uint16_t* pwState) {
    // For the links, a write counts as a deletion; the other operations keep their own kind. The
    // result may be null, and then nothing remains to be done after the operation.
    const std::unique_ptr<CLinkedRecord> pclLinked =
        _xpclCreateLinkedRecord(eOperation == eOPERATION::Write ? eOPERATION::Delete : eOperation);
    try {
        switch (eOperation) {
        case eOPERATION::Delete: xDelete(llRecord, pclLinked.get(), dwOptions); break;
        case eOPERATION::Modify: xModify(llRecord, pclLinked.get(), dwOptions); break;
        case eOPERATION::Cross: xCross(llRecord, pclLinked.get(), dwOptions, pwState); break;
        // Write is the case that lands here; the callers above pass no Add.
        default: xWrite(llRecord, pclLinked.get(), dwOptions); break;
        }
    } catch (...) {
        // The error is taken from the exception in flight, so this must stay inside the handler.
        // It is built before the cancellation, which receives it, and is then thrown in place of
        // the first exception.
        CXError clError = clErrorOfCurrentException(family::TableAccess, CascadeSite);
        if (pclLinked) pclLinked->CancelOperation(&clError);
        xThrowError(&clError);
    }
    if (!pclLinked) return;

    // The lock choice is made once, before the cascade runs, so the failure path and the normal
    // path let the records go in the same way.
    const auto xLetGo = [&, bStaysLocked = __bCascadeStaysLocked()] {
        if (bStaysLocked)
            pclLinked->xFreeModRec();
        else
            pclLinked->xUnlockModRec();
    };
    {
        // Covers a failure of xDelete only. The normal release stands after the block, so an
        // exception from that release does not start a second one.
        const ScopeFail clLetGo(xLetGo);
        pclLinked->xDelete();
    }
    xLetGo();
}

bool CTableAccess::__bCascadeStaysLocked() const {
    if (!bGetTransaction() || m_pclTableDesc->bGetTransactionFile() || m_pclTableDesc->bGetLogFile()) return false;
    IVXTransaction* piTransaction = m_pclContext->piGetTransaction();
    return piTransaction && piTransaction->bFileInTransaction(pszGetNAME());
}

// ---- One record, alone or in a cascade

void CTableAccess::xModify(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) {
    vxWaitUntilFillTerminated();
    const CCriticalScope clSection(*this);
    // _xModify expects a real record number, so the number is resolved here first.
    _xModify(_vxllGetRealRecNum(llRecord), pclLinked, dwOptions);
}

void CTableAccess::_xModify(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    _xCheckWritable(ModifySite);
    if (dwOptions & opt::AffectBrowse) __SaveAllPosition();
    xOnExistingRecord(*this, llRecord, ModifySite,
                      [&] { _xpclNeedTable()->xVModifie(this, llRecord, pclLinked, dwOptions); });
    if (dwOptions & opt::AffectBrowse) m_bVEnDehors = false;
    // A cascade may change a record other than the one held. With the original on record 12 and a
    // change to record 30, the method returns here and both records of the access stay on 12.
    if (llRecord != m_pclOriginalRecord->llGetRecNum()) return;
    CRecord* pclRecord = pclGetCurrentRecord();
    pclRecord->SetAsActive();
    vxClone(pclRecord, m_pclOriginalRecord.get(), recordclone::Identity | recordclone::Values);
}

void CTableAccess::xWrite(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) {
    vxWaitUntilFillTerminated();
    const CCriticalScope clSection(*this);
    llRecord = _vxllGetRealRecNum(llRecord);
    _xCheckWritable(WriteSite);
    // An end of file is not turned into RecordOutOfFile here, unlike for modify, delete and cross.
    _xpclNeedTable()->xVEcrit(this, llRecord, pclLinked, dwOptions);
    _vxCopyAndFreeNextCurrentRecord(false);
    pclGetCurrentRecord()->SetAsActive();
}

void CTableAccess::xDelete(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) {
    vxWaitUntilFillTerminated();
    const CCriticalScope clSection(*this);
    // Resolved before use, so the table call, the reported error and the comparison below all work
    // with the same number.
    llRecord = _vxllGetRealRecNum(llRecord);
    _xCheckWritable(DeleteSite);
    xOnExistingRecord(*this, llRecord, DeleteSite,
                      [&] { _xpclNeedTable()->xVSupprime(this, llRecord, pclLinked, dwOptions); });
    if (llRecord != m_pclOriginalRecord->llGetRecNum()) return;
    // Both records are marked, so that the current one and the original agree that the record has
    // left the indexes and is deleted.
    for (CRecord* pclRecord : {pclGetCurrentRecord(), m_pclOriginalRecord.get()}) {
        pclRecord->UnsetAsIndexed();
        pclRecord->SetAsDeleted();
    }
}

void CTableAccess::xCross(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions, uint16_t* pwState) {
    vxWaitUntilFillTerminated();
    const CCriticalScope clSection(*this);
    llRecord = _vxllGetRealRecNum(llRecord);
    _xCheckWritable(CrossSite);
    xOnExistingRecord(*this, llRecord, CrossSite,
                      [&] { _xpclNeedTable()->xVRaye(this, llRecord, pclLinked, dwOptions, pwState); });
    // Same rule as in xDelete: the state changes only if the crossed record is the one held.
    if (llRecord != m_pclOriginalRecord->llGetRecNum()) return;
    for (CRecord* pclRecord : {pclGetCurrentRecord(), m_pclOriginalRecord.get()}) {
        pclRecord->UnsetAsIndexed();
        pclRecord->SetAsCrossed();
    }
}

// ---- Modification conflicts

void CTableAccess::__FreeFileRecord() {
    m_pclFileRecord.Reset();
}

void CTableAccess::__FreeErrModifyRecord() {
    m_pclConflictReadRecord.Reset();
    __FreeFileRecord();
    m_pclConflictUserRecord.Reset();
}

void CTableAccess::xCopyRecordsOnModificationError(const CRecord* pclRead, CRecord* pclFile, CRecord* pclUser) {
    const CCriticalScope clSection(*this);
    // The earlier copies are released before the new ones are made, so the arguments must not
    // depend on them to stay alive.
    __FreeErrModifyRecord();
    m_pclConflictReadRecord = CRef<CRecord>::Share(vxpclGetClone(pclRead, recordclone::All));
    xCopyFileRecord(pclFile);
    m_pclConflictUserRecord = CRef<CRecord>::Share(vxpclGetClone(pclUser, recordclone::All));
}

// The pointer is borrowed and lasts only until the copies are replaced or freed. It is null while
// no conflict has been stored.
CRecord* CTableAccess::__pclGetConflictRecord(_eVRECTYPE_MODIFYCONFLICT eRecord) const {
    switch (eRecord) {
    case _eVRECTYPE_MODIFYCONFLICT::Read: return m_pclConflictReadRecord.get();
    case _eVRECTYPE_MODIFYCONFLICT::File: return m_pclFileRecord.get();
    case _eVRECTYPE_MODIFYCONFLICT::User: return m_pclConflictUserRecord.get();
    }
    return nullptr;
}

void CTableAccess::vxErrModifiy_GetItemDataValue(CAny* pclValue, const char* pszItem, int nElement,
                                                 _eVRECTYPE_MODIFYCONFLICT eRecord) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = xpclGetItemData(pszItem);
    if (pclItem->pclGetItem()->bMemoBinary_()) {
        // A binary memo gives an empty text with no flags, whichever record is asked for and even
        // when no copy is kept.
        pclValue->SetText("");
        pclValue->SetFlags(0);
    } else if (const CRecord* pclRecord = __pclGetConflictRecord(eRecord)) {
        pclItem->xGetValueWithCheck(pclValue, pclRecord, nElement);
    }
}

void CTableAccess::vxErrStatusModifiy_GetItemDataValue(int* pnState, _eVRECTYPE_MODIFYCONFLICT eRecord) {
    const CCriticalScope clSection(*this);
    // Without a stored copy *pnState is left untouched, so the caller must set it beforehand.
    if (const CRecord* pclRecord = __pclGetConflictRecord(eRecord)) *pnState = static_cast<int>(pclRecord->eGetState());
}

// ---- Locks and transactions

eLOCKTYPE CTableAccess::xeVBloqueFichier(eLOCKTYPE eLock) {
    const CCriticalScope clSection(*this);
    // The record locks go before the file lock is requested, so they are already gone if that
    // request fails.
    _xpclNeedTable()->xDeleteAllLocks(this, eDELETE_LOCKS_MODE::RecordsOnly);
    return m_pclTable->xeVBloqueFichier(this, eLock);
}

void CTableAccess::xVBloqueNumEnr(int64_t llRecord, eLOCKTYPE eLock) {
    const CCriticalScope clSection(*this);
    llRecord = _vxllGetRealRecNum(llRecord);
    xOnExistingRecord(*this, llRecord, LockSite, [&] {
        // NotAsked means unlock; xVDebloqueNumEnr relies on this.
        if (eLock == eLOCKTYPE::NotAsked)
            _xpclNeedTable()->xVDebloqueNumEnr(this, llRecord);
        else
            _xpclNeedTable()->xeVBloqueNumEnr(this, llRecord, eLock);
    });
}

void CTableAccess::xVDebloqueNumEnr(int64_t llRecord) {
    // The qualified name bypasses virtual dispatch, so an override in a derived class is not
    // called.
    CTableAccess::xVBloqueNumEnr(llRecord, eLOCKTYPE::NotAsked);
}

void CTableAccess::xDeleteAllLocks(eDELETE_LOCKS_MODE eMode) {
    const CCriticalScope clSection(*this);
    // Having no table is accepted here and simply does nothing, whereas the neighbouring methods
    // go through _xpclNeedTable.
    if (m_pclTable) m_pclTable->xDeleteAllLocks(this, eMode);
}

void CTableAccess::xVDebloqueFichier() {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->xVDebloqueFichier(this);
}

void CTableAccess::xVInterditModif() {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->xVInterditModif(this);
}

void CTableAccess::xVFinInterditModif() {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->xVFinInterditModif(this);
}

void CTableAccess::xVTransactionLibere() {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->vxFreeAllTransactionRecord(this);
}

void CTableAccess::vxFreeTransactionRecord(int64_t llRecord) {
    const CCriticalScope clSection(*this);
    // The number reaches the table as given, without _vxllGetRealRecNum, so callers pass a real
    // one; vxbIsTransactionRecord does the same.
    _xpclNeedTable()->vxFreeTransactionRecord(this, llRecord);
}

bool CTableAccess::vxbIsTransactionRecord(int64_t llRecord) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vxbIsTransactionRecord(this, llRecord);
}
