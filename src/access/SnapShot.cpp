// A result set: its definition, its fill in the calling thread or in a thread of its own, and the protocol between
// that thread and the program.
#include "access/SnapShot.h"

#include <atomic>
#include <cinttypes>
#include <exception>
#include <optional>
#include <utility>

#include "access/FillThreadPool.h"
#include "access/Query.h"
#include "analysis/TableDesc.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "base/XMalloc.h"
#include "host/SQLFilter.h"
#include "host/VMData.h"
#include "items/ItemData.h"
#include "items/ItemNameExtractor.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "items/RecordGeneric.h"
#include "storage/CopyContext.h"
#include "storage/FileFic.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/StepsInOnePass.h"
#include "tables/Table.h"
#include "tables/TableMemory.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

struct CSnapShot::stFillThread {
    enum class eSTATE { Running, StopAsked, Finished };

    CSnapShot* pclView = nullptr;
    CItemData* pclItem = nullptr;  ///< of the source; the source holds it
    uint32_t dwOptions = 0;
    eSTATE eState = eSTATE::Running;   ///< guarded by the view's fill mutex
    bool bStarted = false;             ///< guarded by the view's fill mutex
    std::atomic<pthread_t> hThread{};  ///< the thread that fills, once it has started
    /// Set once the thread touches the view no more: the end of a fill is waited for here, the thread living on.
    std::mutex clEndMutex;
    std::condition_variable clEnded;
    bool bEnded = false;  ///< guarded by clEndMutex

    // Where the fill stands: a thread goes on from there with a fill that the command began.
    bool bBegun = false;
    CRef<CRecord> pclRecord;  ///< the buffer of each record copied
    ePARSEDIRECTION eDirection = ePARSEDIRECTION::First;
    ePARSEDIRECTION eOnward = ePARSEDIRECTION::Next;
    uint32_t dwReadOptions = 0;
    bool bCut = false;
    bool bRead = false;  ///< the source stands on a record read and not copied yet
    /// What the step that the command left to the thread raised: the thread meets it as its own.
    std::exception_ptr pFailure;
};

namespace {

constexpr uint32_t FillSite = 1;

/// A table access that reads the record for a view: options of the engine's own browse.
constexpr uint32_t SourceReadOptions = opt::ReadRecord;
constexpr uint32_t ThreadReadOptions = opt::ReadRecord | opt::RewindOnFailure;

/// Adds one failure to the error of a fill, which becomes the view's error on the first one.
void AddSubError(CXError* pclError, uint32_t nMessage, const CXError& clSubError, int64_t llRecord) {
    if (pclError->nGetUserErrorCode() == 0) {
        pclError->Copy(clMakeErrorList(family::ResultSet, FillSite, nMessage, {}));
    }
    CXError clSub(clSubError);
    if (llRecord != recnum::None) clSub.AddInfoNumber(EIT_RECNUM, llRecord);
    pclError->AddSubError(&clSub);
}

/// A grouped SELECT, a join and a merge fill in the creating command.
bool bFillsInThread(eDATAACCESSTYPE eKind) {
    return eKind != eDATAACCESSTYPE::SnapShotQuery && eKind != eDATAACCESSTYPE::SnapShotJoin &&
           eKind != eDATAACCESSTYPE::SnapShotFusion;
}

CTableMemory* pclMemoryTable(CTable* pclTable) {
    return dynamic_cast<CTableMemory*>(pclTable);
}

/// The rows of a run that a fill in the command reads in one pass over its source's file.
constexpr uint32_t RowsInOnePass = 64;

/// The access of a file set through which a fill reads its source, directly or under a named query, when no other
/// process can open that file; null otherwise.
CTableAccess* pclAloneTableAccess(CDataAccess* pclSource) {
    if (pclSource && pclSource->eGetAccessType() == eDATAACCESSTYPE::Query)
        pclSource = static_cast<CQueryAccess*>(pclSource)->pclGetSourceDataAccess();
    if (!pclSource || pclSource->eGetAccessType() != eDATAACCESSTYPE::Table) return nullptr;
    auto* pclAccess = static_cast<CTableAccess*>(pclSource);
    auto* pclTable = dynamic_cast<CTableVX*>(pclAccess->pclGetTable());
    CFileFic* pclFile = pclTable ? pclTable->pclGetFileFic() : nullptr;
    return pclFile && pclFile->clGetLocks().bOthersShutOut() ? pclAccess : nullptr;
}

/// Whether the reads of a source wait for nobody: a file that no other process, and no other object of this one, can
/// open, lock or change. The records of such a source read in the command are those that a thread would have read.
bool bSourceWaitsForNobody(CDataAccess* pclSource) {
    if (!pclSource || pclSource->eGetAccessType() != eDATAACCESSTYPE::Table) return false;
    auto* pclTable = dynamic_cast<CTableVX*>(static_cast<CTableAccess*>(pclSource)->pclGetTable());
    CFileFic* pclFile = pclTable ? pclTable->pclGetFileFic() : nullptr;
    return pclFile && pclFile->clGetLocks().bAlone();
}

}  // namespace

CSnapShot::CSnapShot(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext)
    : CTableAccess(pszName, pclTable, pclParameters, pclContext) {
    // A result set is written by its fill: it is always open for that.
    m_eAccess = eACCESS::ReadWrite;
}

CSnapShot::~CSnapShot() {
    CSnapShot::_vTerminate();
}

void CSnapShot::_vTerminate() {
    if (bTerminated()) return;
    __TerminateSnapShotThread();
    if (m_bSourceLocked) {
        try {
            _vxUnLockSource();
        } catch (...) {
            // The access goes: its lock goes with the source's close.
        }
    }
    m_pclSortItem.Reset();
    CTableAccess::_vTerminate();
    m_pclSource.Reset();
    m_sFilter = CAUString();
    m_pclFillError.reset();
}

uint32_t CSnapShot::vxdwGetCharset() {
    return m_pclSource ? m_pclSource->vxdwGetCharset() : 0;
}

bool CSnapShot::vbUseDBOnServer(CNAVXConnection* pclConnection, const char* pszDatabase) {
    return m_pclSource && m_pclSource->vbUseDBOnServer(pclConnection, pszDatabase);
}

void CSnapShot::vSetSourceDataAccess(CDataAccess* pclSource) {
    m_pclSource = CRef<CDataAccess>::Share(pclSource);
}

CDataAccess* CSnapShot::vpclGetSourceDataAccess() const {
    return m_pclSource.get();
}

void CSnapShot::vxInitAfterCopy(const CSnapShot* pclOther) {
    const CCriticalScope clSection(*this);
    m_eSortOrder = pclOther->m_eSortOrder;
    m_nCreationCount = pclOther->m_nCreationCount;
    m_ePart = pclOther->m_ePart;
    m_nPartNumber = pclOther->m_nPartNumber;
    m_nPartOffset = pclOther->m_nPartOffset;
    m_bReverse = pclOther->m_bReverse;
    m_llCurrentRecNum = pclOther->m_llCurrentRecNum;
    m_eLocalization = pclOther->m_eLocalization;
    m_bExecuted = pclOther->m_bExecuted;
    m_bAddMode = pclOther->m_bAddMode;
    m_bLockingMode = pclOther->m_bLockingMode;
    m_bDistinctMode = pclOther->m_bDistinctMode;
    m_bExclusiveMode = pclOther->m_bExclusiveMode;
    m_bQueryMode = pclOther->m_bQueryMode;
    m_bDistinctRecords = pclOther->m_bDistinctRecords;
    m_bPartPercent = pclOther->m_bPartPercent;
    m_bWriteThrough = pclOther->m_bWriteThrough;
    m_bFirstRecordOnly = pclOther->m_bFirstRecordOnly;
    m_bCountOnly = pclOther->m_bCountOnly;
    m_sFilter = pclOther->m_sFilter;
    // The records are the other's, the deleted ones too: on the disk, only this tells where those came from.
    m_mapDeletedOrigins = pclOther->m_mapDeletedOrigins;
    if (CItemData* pclSort = pclOther->pclGetSortedItem()) {
        if (CItemData* pclOwn = pclGetItemData(pclSort->pszGetNAME())) __xSetSortedItem(pclOwn, m_eSortOrder);
    }
}

CSnapShot::CSnapShot() = default;

CDataAccess* CSnapShot::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                         uint32_t dwOptions) {
    std::unique_ptr<CSnapShot> pclCopy(new CSnapShot());
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

void CSnapShot::vxCopyContext(CContext* pclContext, CSnapShot* pclSource, CHashTableBounce* pclMap,
                              ICopyContextInfo* piInfo, uint32_t dwOptions) {
    xRegisterCopy(pclMap, pclSource, this);
    bool bFillFailed = false;
    try {
        pclSource->vxWaitUntilFillTerminated();
    } catch (const CXError&) {
        // The copy reads what the fill has left; the parent meets the error itself.
        bFillFailed = true;
    }
    const CCriticalScope clSection(*pclSource);
    m_pclSource =
        CRef<CDataAccess>::Share(xpclCopyOf(pclSource->m_pclSource.get(), pclContext, pclMap, piInfo, dwOptions));
    CTableAccess::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    CSnapShot::vxInitAfterCopy(pclSource);
    m_bThreadAllowed = pclSource->m_bThreadAllowed;
    m_bThreadedFill = pclSource->m_bThreadedFill;
    // The copy goes on with the browse in the order of the record numbers where the original stands.
    m_bRecNumBrowse = pclSource->m_bRecNumBrowse;
    const std::scoped_lock clFill(pclSource->m_clFillMutex);
    if (pclSource->m_pclFillError) m_pclFillError = std::make_unique<CXError>(*pclSource->m_pclFillError);
    if (bFillFailed) m_eFillError = eFILLERROR::CopyFailed;
}

void CSnapShot::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) {
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    CTableAccess::vxPatchCopyContext(pclMap, pclNewReferences, true);
    // A source on a server learns here the number of its own access there.
    if (m_pclSource) m_pclSource->vxPatchCopyContext(pclMap, pclNewReferences, false);
}

// ---- Definition

void CSnapShot::xVCreeVue(const char* pszSort, const CAUStringManip& clCondition, uint32_t dwOptions, uint32_t nCount) {
    if (dwOptions & viewopt::Add)
        vxWaitUntilFillTerminated();
    else
        __TerminateSnapShotThread();
    const CCriticalScope clSection(*this);
    if (pszSort && *pszSort)
        _xInitSortingItem(pszSort);
    else if (dwOptions & viewopt::Distinct)
        // The options of this call decide, not the modes of an earlier one.
        xThrowError(family::ResultSet, 2, err::DistinctViewNeedsSort, pszGetName());
    _xVCreeVue(clCondition, dwOptions, nCount);
}

void CSnapShot::xVCreeVue(CTSimpleArray<_stITEMNAMEORDERED>* pclSort, const char*, uint32_t dwOptions,
                          uint32_t nCount) {
    if (dwOptions & viewopt::Add)
        vxWaitUntilFillTerminated();
    else
        __TerminateSnapShotThread();
    const CCriticalScope clSection(*this);
    if (pclSort && pclSort->nGetNumItems() > 0)
        _xInitSortingItem(pclSort);
    else if (dwOptions & viewopt::Distinct)
        xThrowError(family::ResultSet, 2, err::DistinctViewNeedsSort, pszGetName());
    _xVCreeVue(CAUStringManip(static_cast<const char*>(nullptr)), dwOptions, nCount);
}

void CSnapShot::_xVCreeVue(const CAUStringManip& clCondition, uint32_t dwOptions, uint32_t nCount) {
    m_nCreationCount = nCount;
    m_bAddMode = dwOptions & viewopt::Add;
    m_bLockingMode = dwOptions & viewopt::Locking;
    m_bDistinctMode = dwOptions & viewopt::Distinct;
    m_bExclusiveMode = dwOptions & viewopt::Exclusive;
    m_bWriteThrough = dwOptions & viewopt::WriteThrough;
    m_bFirstRecordOnly = dwOptions & viewopt::FirstRecordOnly;
    m_bCountOnly = dwOptions & viewopt::CountOnly;
    SetBreakable(dwOptions & viewopt::Breakable);
    // Readers wait for the records that a thread adds only in a memory table, and one that may move to the disk
    // must not move away from under them. That of a server's result set stays where it is. Whether this fill does
    // run in a thread is known only once the condition is on the source, which decides the order it is read in.
    const bool bStaysInMemory = pclMemoryTable(m_pclTable) && (m_eLocalization == eLOCALIZATION::Memory ||
                                                               m_eLocalization == eLOCALIZATION::ServerMemory);
    m_bThreadAllowed = !(dwOptions & (viewopt::Synchronous | viewopt::FirstRecordOnly)) &&
                       bFillsInThread(eGetAccessType()) && bStaysInMemory;
    if (dwOptions & viewopt::Numbered) {
        int32_t nId = 0;
        if (std::sscanf(pszGetName(), "%d", &nId) == 1) SetId(nId);
    }
    if (dwOptions & viewopt::Postponed) {
        m_sFilter = CAUString(clCondition);
        return;
    }
    xVExecuteVue(clCondition);
    if (dwOptions & viewopt::Numbered) xVLitxxx(nullptr, ePARSEDIRECTION::Last, 1, 0x80);
}

// ---- Execution and fill

void CSnapShot::xVExecuteVue(const CAUStringManip& clCondition) {
    // The rows of a view are copies: its own items check neither duplicates nor links.
    vxnSetStatus("*", eSTATUS::Duplicates, 0, true);
    xbSetIntegrityCheckToAll(eSTATUS::Integrity, false);
    if (m_bAddMode)
        vxWaitUntilFillTerminated();
    else
        xVEffaceVue();
    const bool bPlainSource = m_pclSource && !m_pclSource->vbSnapShot() && !m_pclSource->vbQuery();
    __xFill(clCondition, m_bLockingMode && bPlainSource ? opt::LockWrite : 0);
}

void CSnapShot::__xFill(const CAUStringManip& clCondition, uint32_t dwOptions) {
    {
        // The error that ended a former fill, taken by the program or not, describes records that are gone, or that
        // this fill adds to: it is never raised for this one.
        const std::lock_guard clLock(m_clFillMutex);
        if (!m_pstThread || m_pstThread->eState == stFillThread::eSTATE::Finished) {
            m_eFillError = eFILLERROR::None;
            m_pclFillError.reset();
        }
    }
    CItemData* pclItem = nullptr;
    {
        const CCriticalScope clSection(*this);
        if (!clCondition.bIsNull() && !clCondition.bNullOrEmpty()) m_sFilter = CAUString(clCondition);
        pclItem = vxpclInitSourceFilter(CAUStringManip(m_sFilter));
        __vxSetSourceParseType(dwOptions, pclItem);

        bool bInOrder = false;
        m_bReverse = false;
        if (m_pclSource && m_pclSortItem) {
            _eVORDER eOrder = _eVORDER::Ascending;
            bInOrder = __bSourceInSortOrder(pclItem, &eOrder);
            m_bReverse = bInOrder && eOrder != m_eSortOrder;
            if (m_ePart == eOPTIONSELECTPARTIEL::Bottom && __bTopBottomDirect(pclItem)) {
                m_bReverse = !m_bReverse;
                bInOrder = false;
            }
        }
        m_bUseIndexWhileFilling = bInOrder;
        __DecideThreadedFill(pclItem, dwOptions);
        // The records come in the order of the sort item's index; they go at its end only when it starts empty,
        // not among the records of an earlier fill that this one adds to.
        if (CTableMemory* pclTable = pclMemoryTable(m_pclTable)) {
            const bool bAtEnd = bInOrder && pclTable->llNbEnrWhileFilling() == 0;
            pclTable->SetFilledInIndexOrder(bAtEnd ? m_pclSortItem->pclGetItem() : nullptr);
        }
    }

    if (m_bExclusiveMode) _vxLockSource();
    // Whatever way the fill ends, the source gets its former lock back; a threaded fill gives it back itself. The
    // records that a failed fill copied stay until the view is emptied, as those of a fill that ended.
    const ScopeFail clUnlock([this] {
        if (m_pstThread) return;
        m_bExecuted = true;
        if (m_bSourceLocked) _vxUnLockSource();
    });
    if (m_pclSortItem) {
        const CCriticalScope clSection(*this);
        _xVTrieVue();
        // Records that come in no order of the sort are sorted once, when the fill ends or a read needs them.
        CTableMemory* pclTable = pclMemoryTable(m_pclTable);
        if (pclTable && !m_bUseIndexWhileFilling) pclTable->DeferIndex(this, m_pclSortItem.get());
    }

    CXError clError;
    _vxFillTable(CAUStringManip(m_sFilter), pclItem, dwOptions, &clError);
    if (!m_bThreadedFill) {
        const CCriticalScope clSection(*this);
        _vxTermFill();
        _xTermFillTable(pclItem, dwOptions);
    }
    if (clError.nGetUserErrorCode() != 0) xThrowError(&clError);
}

void CSnapShot::__DecideThreadedFill(const CItemData* pclItem, uint32_t dwOptions) {
    // The records that the end of the fill takes away must never be seen: those of an offset, and the duplicates of
    // a distinct view whose source does not give distinct values itself. Such a fill runs in the command. A cut of the
    // partial selection is decided here once, for the item that this fill parses, and the thread keeps to it.
    const bool bOffset =
        (m_ePart == eOPTIONSELECTPARTIEL::Limit || m_ePart == eOPTIONSELECTPARTIEL::LimitOffset) && m_nPartOffset > 0;
    const bool bDuplicates = m_bDistinctMode && !(dwOptions & opt::Distinct);
    const bool bDirect = __bTopBottomDirect(pclItem);
    m_bThreadedFill = m_bThreadAllowed && bDirect && !bOffset && !bDuplicates;
    m_bCutWhileFilling = m_ePart != eOPTIONSELECTPARTIEL::All && bDirect;
}

void CSnapShot::_vxFillTable(const CAUStringManip& clCondition, CItemData* pclItem, uint32_t dwOptions,
                             CXError* pclError) {
    _xFillTable(clCondition, pclItem, dwOptions, pclError);
}

void CSnapShot::_xFillTable(const CAUStringManip&, CItemData* pclItem, uint32_t dwOptions, CXError* pclError) {
    if (!__pclReading()) return;
    if (m_bThreadedFill) return __xFillThenStartThread(pclItem, dwOptions);
    __xFillSynchronously(pclItem, dwOptions, pclError);
}

void CSnapShot::__xFillThenStartThread(CItemData* pclItem, uint32_t dwOptions) {
    auto pstThread = std::make_shared<stFillThread>();
    pstThread->pclView = this;
    pstThread->pclItem = pclItem;
    pstThread->dwOptions = dwOptions;
    // The thread's first records are copied here, in its own steps, while no other thread can be in the way of the
    // source's reads: what the program then sees is what it might have seen of a thread that had gone that far. The
    // first failure, and the records after those, are the thread's.
    if (eGetAccessType() == eDATAACCESSTYPE::SnapShot && bSourceWaitsForNobody(m_pclSource.get()) &&
        __bRunFill(*pstThread, true))
        return;
    __xStartThread(std::move(pstThread));
}

void CSnapShot::__xFillSynchronously(CItemData* pclItem, uint32_t dwOptions, CXError* pclError) {
    const ePARSEDIRECTION eOnward = m_bReverse ? ePARSEDIRECTION::Previous : ePARSEDIRECTION::Next;
    _vxInitDistinctRecord();

    if (m_bCountOnly) {
        CAny clCount;
        clCount.SetI8(__pclReading()->xllVNbEnr(countstate::Active, opt::NoRefresh));
        CItemData* pclFirst = xpclGetItemData(0u);
        pclFirst->xSetValue(&clCount, 0);
        _xRunMovingToDisk([this] { CTableAccess::xVModifie(0, 0); });
        return;
    }

    vxInitGroup();
    if (!m_bFirstRecordOnly && !m_bReverse && m_ePart == eOPTIONSELECTPARTIEL::All)
        if (CTableAccess* pclAlone = pclAloneTableAccess(__pclReading());
            pclAlone && _vxbFillFromKeys(*pclAlone, pclError))
            return;
    // Where no other process can open the source's file, the rows of a run are read in one pass over it: no other
    // process can see the difference, and a writer of this one waits for the run as for one row.
    std::optional<CStepsInOnePass> oPass;
    uint32_t nInPass = 0;
    const auto NextPass = [&] {
        oPass.reset();
        nInPass = 0;
        if (CTableAccess* pclAccess = pclAloneTableAccess(__pclReading())) oPass.emplace(*pclAccess);
    };
    NextPass();
    _xReadTableRecord(pclItem, m_bReverse ? ePARSEDIRECTION::Last : ePARSEDIRECTION::First, dwOptions & ~opt::Distinct,
                      pclError);
    while (__pclReading()->bGetVTrouve()) {
        try {
            _vxReportCurrentSourceRecordInSnapShot();
        } catch (const CXError& clError) {
            AddSubError(pclError, err::ViewRecordsFailed, clError, llVNumEnr());
        } catch (const CXExceptionMemory&) {
            // Memory that a view cannot leave for the disk ends its fill.
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            AddSubError(pclError, err::ViewRecordsFailed, clMakeError(family::ResultSet, 3, err::ViewCopyFailed),
                        llVNumEnr());
        }
        if (m_bFirstRecordOnly) break;
        if (++nInPass == RowsInOnePass) NextPass();
        _xReadTableRecord(pclItem, eOnward, dwOptions, pclError);
    }
}

void CSnapShot::_AddRowError(CXError* pclError, const CXError& clFailure, int64_t llRecord) {
    AddSubError(pclError, err::ViewRecordsFailed, clFailure, llRecord);
}

void CSnapShot::_vxInitDistinctRecord() {
    if (CTableMemory* pclTable = pclMemoryTable(m_pclTable)) pclTable->xSetDistinctRecord(m_bDistinctRecords);
}

void CSnapShot::_xReadTableRecord(CItemData* pclItem, ePARSEDIRECTION eDirection, uint32_t dwOptions,
                                  CXError* pclError) {
    int64_t llLast = recnum::None;
    // An error object is made only for a read that fails, not for each of the source's rows.
    const auto xGoOnAfter = [&](const CXError& clFailure) {
        AddSubError(pclError, err::ViewRecordsFailed, clFailure, recnum::None);
        // A read that makes no progress ends the fill, with the error of that read.
        const int64_t llNow = __pclReading()->llVNumEnr();
        if (llNow == llLast || llNow == recnum::None) throw clFailure;
        llLast = llNow;
        if (eDirection == ePARSEDIRECTION::First) eDirection = ePARSEDIRECTION::Next;
        if (eDirection == ePARSEDIRECTION::Last) eDirection = ePARSEDIRECTION::Previous;
    };
    for (;;) {
        _xCancelOnUserRequest();
        try {
            __pclReading()->xParseTable(pclItem, eDirection, 1, dwOptions | SourceReadOptions);
            return;
        } catch (const CXError& clError) {
            if (clError.nGetUserErrorCode() == err::InterruptedByUser) throw;
            xGoOnAfter(clError);
        } catch (...) {
            xGoOnAfter(clMakeError(family::ResultSet, 4, err::ViewReadFailed));
        }
    }
}

void CSnapShot::_vxReportCurrentSourceRecordInSnapShot() {
    __xCopyRecordFromSource();
    // The records are copies: a key that is unique in the source is checked there, not in each fill again.
    _xRunMovingToDisk([this] { CTableAccess::_xVAjoute(opt::IgnoreDuplicates); });
}

void CSnapShot::__xCopyRecordFromSource() {
    CDataAccess* pclSource = __pclReading();
    CRecord* pclRecord = pclGetCurrentRecord();
    _xResetToDefaults(pclRecord);
    xCopyRecordItems(&m_clFillCopy, pclSource, nullptr, copyopt::AutoId | copyopt::AcceptNull);
    if (auto* pclGeneric = dynamic_cast<CRecordGeneric*>(pclRecord)) {
        pclSource->SerializeRouting(pclGeneric);
        pclGeneric->SetOriginalRecNum(pclSource->llVNumEnr());
    } else if (pclSource->nGetRecordRoutingSize() >= sizeof(int64_t)) {
        pclSource->SerializeRouting(reinterpret_cast<CRecordGeneric*>(pclRecord));
    }
}

void CSnapShot::_xResetToDefaults(CRecord* pclRecord) {
    // Not xVRAZ: that one also tells the program that its record is a new one.
    if (const CRecord* pclDefaults = pclGetTableDesc()->pclGetDefaultRecord())
        vxClone(pclDefaults, pclRecord, recordclone::Values | recordclone::Memos);
}

void CSnapShot::_xTermFillTable(CItemData* pclItem, uint32_t dwOptions) {
    // The source is given back before the deferred entries are sorted, so that a sort that fails leaves it unlocked.
    if (m_bSourceLocked) _vxUnLockSource();
    if (CTableMemory* pclTable = pclMemoryTable(m_pclTable)) pclTable->xCatchUpIndexes(this);
    m_bExecuted = true;
    if (pclItem && !m_sFilter.bNullOrEmptyOrSpace())
        pclItem->pclGetDataAccess()->xVDesactiveFiltre(pclItem->pszGetNAME());
    if (m_bDistinctMode && !(dwOptions & opt::Distinct) && m_pclSortItem)
        _xpclNeedTable()->xEliminateDuplicates(this, m_pclSortItem.get(), m_eSortOrder);
    _xTermExecution();
}

bool CSnapShot::__bTopBottomDirect(const CItemData* pclParsed) {
    if (m_ePart == eOPTIONSELECTPARTIEL::All) return true;
    if (m_bDistinctMode || m_bPartPercent || !m_pclSortItem || !m_pclSource) return false;
    if (eGetAccessType() == eDATAACCESSTYPE::ServerSnapShot) return false;
    _eVORDER eOrder = _eVORDER::Ascending;
    return __bSourceInSortOrder(pclParsed, &eOrder);
}

bool CSnapShot::__bSourceInSortOrder(const CItemData* pclParsed, _eVORDER* peOrder) {
    *peOrder = _eVORDER::Ascending;
    if (!m_pclSource || !m_pclSortItem || !m_pclSource->bSameQueryParseItem(m_pclSortItem.get(), peOrder)) return false;
    // The source answers for the key that its own browse follows. A query reads along that key whatever the item it
    // is given; an access to a table or a view reads along the item given, and without a condition of the language
    // only that key keeps the order that it answered for. An item that merely leads it, and is no key itself, lies
    // in the order of the records.
    if (!dynamic_cast<CTableAccess*>(m_pclSource.get()) || m_pclSource->piGetFilter()) return true;
    if (!pclParsed) pclParsed = m_pclSource->pclGetItemData(_vpzGetParsingItem());
    return pclParsed && pclParsed == m_pclSource->pclGetItemData(m_pclSource->pszGetQueryParseKey());
}

void CSnapShot::__vxSetSourceParseType(uint32_t& dwOptions, CItemData* pclItem) {
    if (!m_pclSource || !pclItem || m_pclSource->eGetAccessType() != eDATAACCESSTYPE::Table) return;
    if (m_pclSource->eGetSourceType() == eDATATYPE::Native) return;
    if (!pclItem->pclGetItem()->bIsKey()) return;
    const bool bOnSortItem = m_bDistinctMode && m_pclSortItem &&
                             STR_nCmpLogiqueAnsiFast(m_pclSortItem->pszGetNAME(), pclItem->pszGetNAME()) == 0;
    if (bOnSortItem || (m_bDistinctRecords && nGetNumItemData() == 1)) dwOptions |= opt::Distinct;
}

const char* CSnapShot::_vpzGetParsingItem() const {
    if (m_pclSortItem && m_pclSortItem->pclGetItem()->pszGetName()[0] &&
        m_pclSource->pclGetItemData(m_pclSortItem->pszGetNAME()))
        return m_pclSortItem->pszGetNAME();
    return m_pclSource->pszGetDefaultParsingItemName();
}

CItemData* CSnapShot::vxpclInitSourceFilter(const CAUStringManip& clCondition) {
    if (!m_pclSource) return nullptr;
    const bool bNoCondition = clCondition.bIsNull() || clCondition.bNullOrEmptyOrSpace();
    const auto pclItemNamed = [&](char* pszItem) {
        const CHeapPtr<char> pszHeld(pszItem);
        return pszItem ? m_pclSource->pclGetItemData(pszItem) : m_pclSource->pclGetDefaultParsingItem();
    };
    // The program's own filter on the source's file applies to the view as well.
    CDataAccess* pclOwn = pclGetTableManager()->pclGetUserDataAccessIfOpened(m_pclSource->pszGetName());
    CItemData* pclFiltered = pclOwn && pclOwn != m_pclSource.get() ? pclOwn->vxpclGetFilteredItem() : nullptr;
    if (pclFiltered && pclOwn->bActiveISQLFilter() && pclOwn->piGetFilter()) {
        CKLDSTR sOwn;
        pclOwn->piGetFilter()->xGetCondition(&sOwn);
        CAUString sText(sOwn.pszGetString());
        if (!bNoCondition) {
            CAUString sCombined("(");
            sCombined += CAUStringManip(sText);
            sCombined += CAUStringManip(") ET (");
            sCombined += clCondition;
            sCombined += CAUStringManip(")");
            sText = sCombined;
        }
        return pclItemNamed(m_pclSource->xpzVFiltre(CAUStringManip(sText)));
    }
    if (pclFiltered) {
        if (const CLastItem* pclPosition = pclFiltered->pclGetLastItem();
            pclPosition && (pclPosition->bActiveFilterMin() || pclPosition->bActiveFilterMax())) {
            // The same bounds on the same item, and the view's condition.
            return pclItemNamed(m_pclSource->xpzVFiltre(
                pclFiltered->pszGetNAME(), pclPosition->pGetMin(), static_cast<int>(pclPosition->nGetMin()),
                pclPosition->bIncludeMin(), pclPosition->pGetMax(), static_cast<int>(pclPosition->nGetMax()),
                pclPosition->bIncludeMax(), bNoCondition ? CAUStringManip("") : clCondition));
        }
    }
    if (bNoCondition) return m_pclSource->xpclGetItemData(_vpzGetParsingItem());
    return pclItemNamed(m_pclSource->xpzVFiltre(clCondition));
}

eLOCKTYPE CSnapShot::s_xeLockSource(CDataAccess& clSource) {
    if (clSource.eGetSourceType() == eDATATYPE::Memory) return eLOCKTYPE::Engine;
    return clSource.xeVBloqueFichier(eLOCKTYPE::Write);
}

void CSnapShot::_vxLockSource() {
    m_eSourceLock = s_xeLockSource(*m_pclSource);
    m_bSourceLocked = true;
}

void CSnapShot::_vxUnLockSource() {
    m_bSourceLocked = false;
    s_xRestoreSourceLock(*m_pclSource, m_eSourceLock);
}

void CSnapShot::s_xRestoreSourceLock(CDataAccess& clSource, eLOCKTYPE eFormer) {
    switch (eFormer) {
    case eLOCKTYPE::Engine: return;
    case eLOCKTYPE::NotAsked:
    case eLOCKTYPE::NoLock: clSource.xVDebloqueFichier(); return;
    default: clSource.xeVBloqueFichier(eFormer); return;
    }
}

// ---- The fill thread

void CSnapShot::__SignalReaders() const {
    m_clFillChanged.notify_all();
    if (CTableMemory* pclTable = pclMemoryTable(m_pclTable)) pclTable->SignalFill(IIndexedTable::eFILLWAIT::End);
}

void CSnapShot::__xStartThread(CItemData* pclItem, uint32_t dwOptions) {
    auto pstThread = std::make_shared<stFillThread>();
    pstThread->pclView = this;
    pstThread->pclItem = pclItem;
    pstThread->dwOptions = dwOptions;
    __xStartThread(std::move(pstThread));
}

void CSnapShot::__xStartThread(std::shared_ptr<stFillThread> pstThread) {
    SetCriticalInUse(true);
    m_bFillTerminated = false;
    m_pstThread = pstThread;
    bool bRunning = false;
    {
        const CCriticalScope clSection(*this);
        // The task keeps the record alive until the thread is done with it.
        bRunning = CFillThreadPool::s_clGet().bRun([pstThread] { s_SnapShotFillThreadRoutine(pstThread.get()); });
    }
    if (!bRunning) {
        // The view keeps the records that the command copied, if any, and says why the others are missing.
        m_pstThread.reset();
        m_bFillTerminated = true;
        SetCriticalInUse(false);
        xThrowError(family::ResultSet, 5, err::InternalError);
    }
    std::unique_lock clLock(m_clFillMutex);
    m_clFillChanged.wait(clLock, [&] { return pstThread->bStarted; });
}

void* CSnapShot::s_SnapShotFillThreadRoutine(void* pArgument) {
    auto& stThread = *static_cast<stFillThread*>(pArgument);
    CSnapShot& clView = *stThread.pclView;
    IVMData* piVMData = gpclVXManager ? gpclVXManager->piGetVMData() : nullptr;
    if (piVMData) piVMData->dwAction(vmaction::ThreadStarted, 0);
    stThread.hThread = pthread_self();
    {
        const std::lock_guard clLock(clView.m_clFillMutex);
        stThread.bStarted = true;
    }
    clView.m_clFillChanged.notify_all();

    clView.__bRunFill(stThread, false);
    {
        const std::lock_guard clLock(clView.m_clFillMutex);
        clView.m_bFillTerminated = true;
        stThread.eState = stFillThread::eSTATE::Finished;
    }
    clView.__SignalReaders();
    if (piVMData) piVMData->dwAction(vmaction::ThreadEnded, 0);
    {
        const std::lock_guard clLock(stThread.clEndMutex);
        stThread.bEnded = true;
    }
    stThread.clEnded.notify_all();
    return nullptr;
}

bool CSnapShot::__bRunFill(stFillThread& stThread, bool bInCommand) {
    try {
        if (bInCommand) {
            if (!__xbFillSteps(stThread, true)) return false;
        } else {
            vxThread_xFill(stThread);
        }
    } catch (const CXError& clError) {
        // An error that ends the fill waits for the program as any other: the view is not complete.
        const std::lock_guard clLock(m_clFillMutex);
        if (!m_pclFillError) m_pclFillError = std::make_unique<CXError>(clError);
        m_eFillError = eFILLERROR::Pending;
    } catch (...) {
        __CatchInternalErrorDuringThreadFilling();
    }
    const CCriticalScope clSection(*this);
    // A fill that an error ended has copied records too, which the next execution must empty first.
    m_bExecuted = true;
    if (m_bSourceLocked) {
        try {
            _vxUnLockSource();
        } catch (...) {
            __CatchInternalErrorDuringThreadFilling();
        }
    }
    return true;
}

void CSnapShot::__vxThread_xFill(stFillThread& stThread) {
    __xbFillSteps(stThread, false);
}

bool CSnapShot::__xbFillSteps(stFillThread& stThread, bool bInCommand) {
    if (!stThread.bBegun) {
        const CCriticalScope clSection(*this);
        _xAllocOneRecord(&stThread.pclRecord);
        stThread.eOnward = m_bReverse ? ePARSEDIRECTION::Previous : ePARSEDIRECTION::Next;
        stThread.eDirection = m_bReverse ? ePARSEDIRECTION::Last : ePARSEDIRECTION::First;
        stThread.dwReadOptions = stThread.dwOptions & ~opt::Distinct;
        if (CTableMemory* pclTable = pclMemoryTable(m_pclTable)) pclTable->xSetDistinctRecord(m_bDistinctRecords);
        stThread.bCut = m_bCutWhileFilling;
        stThread.bBegun = true;
    }
    const auto bStopAsked = [&] {
        const std::lock_guard clLock(m_clFillMutex);
        return stThread.eState != stFillThread::eSTATE::Running;
    };
    // One step. In the command, a step that fails is left to the thread, with what it raised; in the thread, it is
    // tried again while the program asks it.
    bool bLeftToThread = false;
    const auto bStep = [&](auto fnStep) {
        if (bInCommand) {
            try {
                fnStep();
                return true;
            } catch (...) {
                stThread.pFailure = std::current_exception();
                bLeftToThread = true;
                return false;
            }
        }
        for (;;) {
            try {
                if (stThread.pFailure) std::rethrow_exception(std::exchange(stThread.pFailure, nullptr));
                fnStep();
                return true;
            } catch (const CXError& clError) {
                if (clError.nGetUserErrorCode() == err::InterruptedByUser) throw;
                if (!__bCatchErrorDuringThreadFilling(stThread, clError)) return false;
            } catch (const CXExceptionMemory&) {
                throw;
            } catch (...) {
                __CatchInternalErrorDuringThreadFilling();
                return false;
            }
        }
    };

    CItemData* pclItem = stThread.pclItem;
    // A program's read of this view writes its record into the source when that is a result set (its side of the
    // record): such a source is read under the section, held until the record is copied, so that no read comes
    // between the two. The program's side of a file is another access, and a query has none.
    const bool bSourceShared = m_pclSource->vbSnapShot();
    // The command's records are read in one pass over the source's file, as those of a fill in the command.
    std::optional<CStepsInOnePass> oPass;
    if (CTableAccess* pclAlone = bInCommand ? pclAloneTableAccess(m_pclSource.get()) : nullptr)
        oPass.emplace(*pclAlone);
    for (uint32_t nCopied = 0;; ++nCopied) {
        std::optional<CCriticalScope<CSnapShot>> clTurn;
        if (bSourceShared) clTurn.emplace(*this);
        if (!stThread.bRead) {
            const bool bRead = bStep([&] {
                _xCancelOnUserRequest();
                m_pclSource->xParseTable(pclItem, stThread.eDirection, 1, stThread.dwReadOptions | ThreadReadOptions);
            });
            if (bLeftToThread) return false;
            if (!bRead || !m_pclSource->bGetVTrouve() || bStopAsked()) break;
            stThread.bRead = true;
            // The source has more: the thread copies the record read and those after it.
            if (bInCommand && nCopied == RecordsBeforeThread) return false;
        }
        const CCriticalScope clSection(*this);
        m_pclResultSetRecord = stThread.pclRecord;
        const ScopeExit clRelease([this] { m_pclResultSetRecord.Reset(); });
        const bool bCopied = bStep([this] { _vxReportCurrentSourceRecordInSnapShot(); });
        if (bLeftToThread) return false;
        if (!bCopied) break;
        stThread.bRead = false;
        stThread.eDirection = stThread.eOnward;
        stThread.dwReadOptions = stThread.dwOptions;
        if (stThread.bCut) {
            const CTableMemory* pclTable = pclMemoryTable(m_pclTable);
            if (pclTable && pclTable->llNbEnrWhileFilling() >= static_cast<int64_t>(m_nPartNumber)) break;
        }
    }
    oPass.reset();
    const CCriticalScope clSection(*this);
    _xTermFillTable(pclItem, stThread.dwOptions);
    return true;
}

bool CSnapShot::_bFillStopAsked(const stFillThread& stThread) const {
    const std::lock_guard clLock(m_clFillMutex);
    return stThread.eState != stFillThread::eSTATE::Running;
}

bool CSnapShot::__bCatchErrorDuringThreadFilling(stFillThread& stThread, const CXError& clError) {
    std::unique_lock clLock(m_clFillMutex);
    if (!m_pclFillError) m_pclFillError = std::make_unique<CXError>();
    m_pclFillError->Copy(clError);
    m_pclFillError->AddInfo(EIT_DATAACCESS, static_cast<CDataAccess*>(this));
    m_eFillError = eFILLERROR::Pending;
    clLock.unlock();
    __SignalReaders();
    // The program needs the section to take the error.
    const int nLevels = nLeaveCritical();
    const ScopeExit clEnterAgain([&] { EnterCritical(nLevels); });
    clLock.lock();
    m_clFillChanged.wait(clLock, [&] {
        const auto eState = m_eFillError;
        return eState == eFILLERROR::Handled || eState == eFILLERROR::Retry ||
               stThread.eState != stFillThread::eSTATE::Running;
    });
    const bool bRetry = m_eFillError == eFILLERROR::Retry && stThread.eState == stFillThread::eSTATE::Running;
    if (!bRetry) stThread.eState = stFillThread::eSTATE::StopAsked;
    m_eFillError = eFILLERROR::None;
    m_pclFillError.reset();
    clLock.unlock();
    return bRetry;
}

void CSnapShot::__CatchInternalErrorDuringThreadFilling() {
    const std::lock_guard clLock(m_clFillMutex);
    if (!m_pclFillError) m_pclFillError = std::make_unique<CXError>();
    m_pclFillError->Copy(clMakeInternalError(family::ResultSet, 6));
    m_pclFillError->AddDebugMessageNoFormat("##InternalError##");
    m_eFillError = eFILLERROR::Pending;
    if (m_pstThread) m_pstThread->eState = stFillThread::eSTATE::StopAsked;
}

void CSnapShot::__TerminateSnapShotThread() const {
    const std::shared_ptr<stFillThread> pstThread = m_pstThread;
    if (!pstThread) return;
    {
        const std::lock_guard clLock(m_clFillMutex);
        if (pstThread->eState == stFillThread::eSTATE::Running) pstThread->eState = stFillThread::eSTATE::StopAsked;
    }
    m_clFillChanged.notify_all();
    _vOnStopFilling();
    if (pthread_equal(pthread_self(), pstThread->hThread)) return;
    {
        const int nLevels = nLeaveCritical();
        const ScopeExit clEnterAgain([&] { EnterCritical(nLevels); });
        std::unique_lock clLock(pstThread->clEndMutex);
        pstThread->clEnded.wait(clLock, [&] { return pstThread->bEnded; });
    }
    m_pstThread.reset();
    const_cast<CSnapShot*>(this)->SetCriticalInUse(false);
}

void CSnapShot::StopFilling() {
    __TerminateSnapShotThread();
}

void CSnapShot::vxWaitUntilFillTerminated() const {
    {
        const std::lock_guard clLock(m_clFillMutex);
        if (m_eFillError == eFILLERROR::CopyFailed) {
            CXError clError = clMakeError(family::ResultSet, 7, err::ViewFillFailed, pszGetName());
            if (m_pclFillError) {
                clError.AddUserMessage(err::FillErrorFollows);
                clError.AddSubError(m_pclFillError.get());
            }
            xThrowError(&clError);
        }
    }
    const std::shared_ptr<stFillThread> pstThread = m_pstThread;
    if (!pstThread || pthread_equal(pthread_self(), pstThread->hThread)) return;

    bool bFinished = false;
    {
        const int nLevels = nLeaveCritical();
        const ScopeExit clEnterAgain([&] { EnterCritical(nLevels); });
        std::unique_lock clLock(m_clFillMutex);
        m_clFillChanged.wait(clLock, [&] {
            return pstThread->eState == stFillThread::eSTATE::Finished || m_eFillError != eFILLERROR::None;
        });
        bFinished = pstThread->eState == stFillThread::eSTATE::Finished;
        if (m_eFillError != eFILLERROR::None && m_pclFillError) {
            const CXError clError(*m_pclFillError);
            m_eFillError = eFILLERROR::Taken;
            clLock.unlock();
            xThrowError(&clError);
        }
    }
    if (bFinished) __TerminateSnapShotThread();
}

bool CSnapShot::vbCanGiveNbEnrWhileFilling() const {
    if (bUseIndexWhileFilling() || bActiveISQLFilter()) return false;
    const auto bBounded = [](const CItemData* pclItem) {
        return pclItem && pclItem->pclGetLastItem() && pclItem->pclGetLastItem()->bActiveFilter();
    };
    const CItemData* pclBrowsed = pclGetLastUsedItem() ? pclGetLastUsedItem() : pclGetSortedItem();
    return !bBounded(pclBrowsed) && !bBounded(pclGetFilteredItemData());
}

bool CSnapShot::bNbEnrNeedParse(const char* pszItem) {
    const CCriticalScope clSection(*this);
    if (vbFillTerminated() || bActiveISQLFilter()) return true;
    const auto bBounded = [](const CItemData* pclItem) {
        return pclItem && pclItem->pclGetLastItem() && pclItem->pclGetLastItem()->bActiveFilter();
    };
    const CItemData* pclNamed = pszItem && *pszItem ? pclGetItemData(pszItem) : pclGetSortedItem();
    return bBounded(pclNamed) || bBounded(pclGetFilteredItemData());
}

int64_t CSnapShot::vxllNbEnrWhileFilling(bool* pbComplete) const {
    *pbComplete = vbFillTerminated();
    const CTableMemory* pclTable = pclMemoryTable(m_pclTable);
    return pclTable ? pclTable->llNbEnrWhileFilling() : 0;
}

CXError* CSnapShot::vpclGetLastFillingError(bool bTake) {
    const std::lock_guard clLock(m_clFillMutex);
    if (m_eFillError != eFILLERROR::Pending) return nullptr;
    if (bTake) m_eFillError = eFILLERROR::Taken;
    return m_pclFillError.get();
}

void CSnapShot::vSetFillingErrorHandled(bool bRetry) {
    {
        const std::lock_guard clLock(m_clFillMutex);
        m_eFillError = bRetry ? eFILLERROR::Retry : eFILLERROR::Handled;
    }
    m_clFillChanged.notify_all();
}
