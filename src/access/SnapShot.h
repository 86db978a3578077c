#pragma once

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "access/RecordCopyPlan.h"
#include "access/TableAccess.h"
#include "base/AUString.h"
#include "base/Ref.h"
#include "base/XMalloc.h"
#include "host/TableManager.h"

class CItemNameExtractor;
struct _stITEMNAMEORDERED;

/// The view options of the language, and the bits that the query layer adds.
namespace viewopt {
inline constexpr uint32_t Numbered = 0x1;
inline constexpr uint32_t Postponed = 0x2;
inline constexpr uint32_t Locking = 0x4;
inline constexpr uint32_t Distinct = 0x8;
inline constexpr uint32_t Exclusive = 0x10;
inline constexpr uint32_t Add = 0x20;
inline constexpr uint32_t Breakable = 0x40;
inline constexpr uint32_t Synchronous = 0x1000;
inline constexpr uint32_t WriteThrough = 0x2000;
inline constexpr uint32_t FirstRecordOnly = 0x10000;
inline constexpr uint32_t CountOnly = 0x400000;
/// What a view command accepts.
inline constexpr uint32_t Accepted = 0x107F;
}  // namespace viewopt

/// The kinds of views of two sources.
namespace viewkind {
inline constexpr int Single = 0;
inline constexpr int Union = 0x80;
inline constexpr int UnionEx = 0x100;
inline constexpr int Intersection = 0x200;
inline constexpr int Subtraction = 0x400;
inline constexpr int Join = 0x800;
}  // namespace viewkind

/// A result set: the records of a view or of a query, copied from another access, its source, into a table of their
/// own. It is filled inside the creating command, or by a thread of its own while the program already reads what is
/// there: a reader that needs a record not copied yet waits for it in the memory table.
///
/// While a fill thread may run, both threads take the access's critical section for every step; a wait for the other
/// thread leaves it. A fill error of the thread waits for the program, which raises it on its next command and tells,
/// through vSetFillingErrorHandled, whether the thread tries again.
class CSnapShot : public CTableAccess {
public:
    /// The states of a fill error.
    enum class eFILLERROR : int32_t { None = 0, Pending = 1, Taken = 2, Handled = 4, Retry = 8, CopyFailed = 16 };
    /// The records that a fill meant for a thread copies in the command first, where the reads of its source wait for
    /// nobody: a view of no more records is filled without a thread.
    static constexpr uint32_t RecordsBeforeThread = 64;

    CSnapShot(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext);
    ~CSnapShot() override;
    void _vTerminate() override;

    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::SnapShot; }
    bool vbSnapShot() const override { return true; }
    bool vbQuery() const override { return m_bQueryMode; }
    void SetQueryMode() override { m_bQueryMode = true; }
    void SetDistinctRecord(bool bDistinct) override { m_bDistinctRecords = bDistinct; }
    void SetPartOption(eOPTIONSELECTPARTIEL eOption) override { m_ePart = eOption; }
    void SetPartNumber(uint32_t nRecords) override { m_nPartNumber = nRecords; }
    void SetPartPercent(bool bPercent) override { m_bPartPercent = bPercent; }
    void SetPartOffset(uint32_t nOffset) override { m_nPartOffset = nOffset; }
    uint32_t vxdwGetCharset() override;
    bool vbUseDBOnServer(CNAVXConnection* pclConnection, const char* pszDatabase) override;
    CItemData* pclGetSortedItem() const override { return m_pclSortItem.get(); }
    _eVORDER eGetSortOrder() const { return m_eSortOrder; }
    /// For a thread of the program: once the fill has ended, a result set on the same records, with its settings and a
    /// copy of its source.
    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    /// Patches the copy of the source too, which the table manager does not hold.
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) override;

    // ---- Definition and fill

    void xVCreeVue(CTSimpleArray<_stITEMNAMEORDERED>* pclSort, const char* pszText, uint32_t dwOptions,
                   uint32_t nCount) override;
    void xVCreeVue(const char* pszSort, const CAUStringManip& clCondition, uint32_t dwOptions,
                   uint32_t nCount) override;
    using CDataAccess::xVExecuteVue;
    void xVExecuteVue(const CAUStringManip& clCondition) override;
    /// Stops the fill thread, and waits for its end.
    void StopFilling() override;
    /// Throws the fill's error, once the fill has ended.
    void vxWaitUntilFillTerminated() const override;
    CXError* vpclGetLastFillingError(bool bTake) override;
    void vSetFillingErrorHandled(bool bRetry) override;
    /// Only while no filter of the program hides some of the records that the fill has added.
    bool vbCanGiveNbEnrWhileFilling() const override;
    int64_t vxllNbEnrWhileFilling(bool* pbComplete) const override;
    /// Always once the fill has ended; while it runs, only when a filter hides some of the records.
    bool bNbEnrNeedParse(const char* pszItem) override;
    CItemData* vxpclInitSourceFilter(const CAUStringManip& clCondition) override;

    // ---- Reads, sorts and writes

    /// Without a sort item or a named item, in the order of the record numbers.
    void xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) override;
    void xVTrieVue(const char* pszSort) override;
    // Without an item these follow the sort item, else the default one.
    void xVChangeCle(const char* pszItem, int nMode, uint32_t dwOptions) override;
    void xVPositionCourante(int* pnPosition, const char* pszItem, _eVPRECISION ePrecision, uint32_t dwOptions) override;
    void xVPositionne(const char* pszItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions) override;
    void xVEffaceVueIndex() override;
    void xVEffaceVue() override;
    void xVDetruitVue() override;
    void xVVueVersFichier() override;
    void xVFerme(bool bReset) override;
    void xVAjoute(uint32_t dwOptions) override;
    void xVModifie(int64_t llRecord, uint32_t dwOptions) override;
    void xVSupprime(int64_t llRecord, uint32_t dwOptions) override;
    void xVSupprimeTout() override;
    void xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) override;
    void xDeleteAllLocks(eDELETE_LOCKS_MODE eMode) override;
    using CTableAccess::xVRecherche;
    void xVRecherche(const char* pszItem, const void* pValue, int nSize, uint32_t dwOptions) override;
    int64_t vllGetOriginalRecNum() override;
    /// Keeps the number of the record read for the browse in record-number order.
    void _vxCopyAndFreeNextCurrentRecord(bool bForce) override;
    /// On an index of the view kept in decreasing order, a bounded browse starts from the bound that comes first.
    bool _vxbParseToRecord(ePARSEDIRECTION eDirection, CItemData** ppclItem, uint64_t ullOptions, eLOCKTYPE* pePrevious,
                           bool* pbFound) override;
    uint32_t nGetRecordRoutingSizeFromSource() const override;

    // ---- The view and the records it comes from

    /// Nothing once the view has its routing; otherwise its own, then the source's.
    void xInitRouting() override;
    bool vbInitCommonDataAccess(CTSimpleArray<const CDataAccess*>* pclAccesses) const override;
    /// Puts the source back on the origin of the current record first.
    void vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                             uint32_t nOffset) const override;
    /// The source's, then the view's own.
    void vxSaveCurrentRecordAndPosition() override;
    void vxRestoreRecordAndPosition() override;
    /// The program's side of the view: a view used as source, or else the program's own access to the source's file.
    void vxCopyCurrentRecordIntoSource() override;
    void vxInitCurrentRecordFromSource() override;
    /// That of the source for the result of a query, else that of the view's own table.
    uint32_t xnVVersion() override;

    // ---- The operations that this class adds, in their fixed order

    /// Makes this a second access to the other's records, with its settings.
    virtual void vxInitAfterCopy(const CSnapShot* pclOther);
    /// Takes a reference.
    virtual void vSetSourceDataAccess(CDataAccess* pclSource);
    virtual CDataAccess* vpclGetSourceDataAccess() const;
    /// Whether a record that the program reads shows on the program's side of one source.
    virtual bool vbShowsReadRecord() const { return m_pclSource != nullptr; }

    bool bExecuted() const { return m_bExecuted; }

    // ---- Where the records are kept

    /// A filled view in memory that is given eLOCALIZATION::Disk moves to the disk at once, after its fill; a view on
    /// the disk never comes back to memory.
    void SetLocalization(eLOCALIZATION eLocalization);
    eLOCALIZATION eGetLocalization() const { return m_eLocalization; }

protected:
    /// An empty result set, that a copy of context fills.
    CSnapShot();
    using CTableAccess::vxCopyContext;
    void vxCopyContext(CContext* pclContext, CSnapShot* pclSource, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                       uint32_t dwOptions);
    /// What the fill thread and the program share.
    struct stFillThread;

    void _xVCreeVue(const CAUStringManip& clCondition, uint32_t dwOptions, uint32_t nCount);
    void _xInitSortingItem(const char* pszSort);
    void _xInitSortingItem(CTSimpleArray<_stITEMNAMEORDERED>* pclSort);
    void _xVTrieVue();
    /// The name of the source's item on which the source is read.
    virtual const char* _vpzGetParsingItem() const;
    virtual void _vxLockSource();
    virtual void _vxUnLockSource();
    /// Locks a source for writing for an exclusive fill and answers its former lock, which s_xRestoreSourceLock gives
    /// back. The records of a view in memory take no file lock: such a source is left as it is, and eLOCKTYPE::Engine
    /// says that there is nothing to give back.
    static eLOCKTYPE s_xeLockSource(CDataAccess& clSource);
    /// Gives a source back the lock that it had before the fill locked it: none for eLOCKTYPE::Engine.
    static void s_xRestoreSourceLock(CDataAccess& clSource, eLOCKTYPE eFormer);
    /// Copies the source's current record into the view, as a new record.
    virtual void _vxReportCurrentSourceRecordInSnapShot();
    /// Before the first record of a fill in the command, and after its last one: a grouping result set makes and
    /// completes its groups there.
    virtual void vxInitGroup() {}
    virtual void _vxTermFill() {}
    /// A fill in the command whose rows its source's keys alone can give, from the indexes of the source's file
    /// instead of its records, when no other process can open that file: true once it has reported its rows, false
    /// when it reported none and the records are to be read.
    virtual bool _vxbFillFromKeys(CTableAccess& /*clSource*/, CXError* /*pclError*/) { return false; }
    /// Adds a failure of one row to the fill's error.
    static void _AddRowError(CXError* pclError, const CXError& clFailure, int64_t llRecord);
    /// Tells the table whether it keeps one record of each set of equal ones.
    virtual void _vxInitDistinctRecord();
    virtual void _vxFillTable(const CAUStringManip& clCondition, CItemData* pclItem, uint32_t dwOptions,
                              CXError* pclError);
    /// Copies the records of the source being read, in the calling thread or in a thread of its own.
    void _xFillTable(const CAUStringManip& clCondition, CItemData* pclItem, uint32_t dwOptions, CXError* pclError);
    /// The values of the description's default record, without the program's state of a new record.
    void _xResetToDefaults(CRecord* pclRecord);
    /// The end of every fill: the lock of the source, duplicates and the partial selection.
    void _xTermFillTable(CItemData* pclItem, uint32_t dwOptions);
    void _xTermExecution();
    void _xReadTableRecord(CItemData* pclItem, ePARSEDIRECTION eDirection, uint32_t dwOptions, CXError* pclError);
    void __xFill(const CAUStringManip& clCondition, uint32_t dwOptions);
    void __xFillSynchronously(CItemData* pclItem, uint32_t dwOptions, CXError* pclError);
    /// Whether the first records that the fill reads are those of the partial selection. Without the item that it
    /// parses, that of a fill without condition.
    bool __bTopBottomDirect(const CItemData* pclParsed);
    /// Once the condition is on the source and the fill's options are known: whether the fill runs in a thread, and
    /// whether it stops at the partial selection's count.
    void __DecideThreadedFill(const CItemData* pclItem, uint32_t dwOptions);
    /// Whether the fill, parsing that item of its source, reads the records in the order of the sort item, and in
    /// which order of the source's.
    bool __bSourceInSortOrder(const CItemData* pclParsed, _eVORDER* peOrder);
    void __vxSetSourceParseType(uint32_t& dwOptions, CItemData* pclItem);
    void __xCopyRecordFromSource();
    /// Gives the view's current record to the source being written, on its origin; false for a record without one.
    bool __bCopyRecordToSource(int64_t llOrigin);
    bool __bWriteThrough() const;
    /// Throws the refusal of a write through a source that cannot take it, and opens the source for writing.
    void __xCheckWriteThrough(bool bNeedsOneTable);
    /// Reads the source's record from which the view's record of that number (0: the current one) comes.
    void __xPositionSourceOn(int64_t llRecord);
    /// The items that the program changed in the view's record of that number (0: the current one), by file of the
    /// source query. Raises err::CalculatedItemNotWritable when one of them is an item that the query computes.
    void __xCheckModifiedItems(int64_t llRecord, CTTableau<_stQUERYMODIFIEDITEM*>* pclGroups);
    /// After a change written through a query: every record of the view that shows one of the changed files' records
    /// takes the new values of that file's items, and the items that the query computes are computed again on it. Over
    /// a query of one file only the changed record `llChanged` can show it. The view ends on `llChanged`.
    void __xUpdateOtherCopies(int64_t llChanged, const CTTableau<_stQUERYMODIFIEDITEM*>& clGroups, uint32_t dwOptions);
    /// Copies into the current record the values that the source computes, once the source's files are on the record's
    /// origin. Answers whether the source computes any.
    bool __xbRecomputeFromSource();
    void __xCopyToQuerySource();
    /// The access of the program on whose record the view works: the source itself when it is a view, the program's
    /// own access of the source's file otherwise (opened when bOpen and the name is known); null without one.
    CDataAccess* __pclProgramSide(CDataAccess* pclSource, bool bOpen) const;
    /// The program's own access of a file (opened when bOpen and the name is known); null without one, and for one
    /// that is this view itself.
    CDataAccess* _pclProgramAccess(const char* pszFile, bool bOpen) const;
    /// The files attached to the binary memos of the current record are read now, before the record is stored.
    void __xLoadAttachedFiles();
    /// Disk when the records are on the disk, memory for every other localization.
    eLOCALIZATION _eGetCurrentLocalization() const;
    bool _bIsCopyToDiskAllowed() const { return m_eLocalization == eLOCALIZATION::MemoryThenDisk; }
    /// Moves the records, with their numbers and states, into a new table of temporary files.
    void _xTransferToDisk();
    /// Runs a change or a read of the records; when memory runs out in a view that may move, moves it to the disk and
    /// runs it once more there.
    template <class TOperation>
    void _xRunMovingToDisk(TOperation&& fnOperation) {
        try {
            fnOperation();
        } catch (const CXExceptionMemory&) {
            if (!__bMovesOnMemoryFailure()) throw;
            _xTransferToDisk();
            fnOperation();
        } catch (const std::bad_alloc&) {
            if (!__bMovesOnMemoryFailure()) throw;
            _xTransferToDisk();
            fnOperation();
        }
    }
    bool __bMovesOnMemoryFailure() const {
        return _bIsCopyToDiskAllowed() && _eGetCurrentLocalization() == eLOCALIZATION::Memory;
    }
    /// The record number in the source that the view's stored record of that number comes from; recnum::None for one
    /// that has none. The current record must be that record, read, unless the view is in memory.
    int64_t __llStoredOrigin(int64_t llRecord, _eVRECORDSTATE eState, CDataAccess** ppclSource) const;
    /// Keeps, for a record about to be deleted on the disk, where it came from.
    void __KeepDeletedOrigin(int64_t llRecord, const CRecord& clRecord);
    /// Which of the sources a record came from, and that source: a view of one source has only one.
    virtual int32_t _vnSourceTag(const CRecord&) const { return 0; }
    virtual CDataAccess* _vpclSourceOfTag(int32_t) const { return m_pclSource.get(); }
    /// On the disk, keeps where a record about to be deleted came from, 0 standing for the current record; the
    /// program's record stays as it is.
    void __xKeepOriginBeforeDelete(int64_t llRecord);
    /// Deletes a record of the view, and keeps its origin where the disk keeps none for a deleted record.
    void __xDeleteKeepingOrigin(int64_t llRecord);
    bool __xbKeepBegin(int64_t llKeep);
    bool __xbKeepEnd(int64_t llKeep);
    void __xSetSortedItem(CItemData* pclItem, _eVORDER eOrder);
    /// A composite key of the view's own over the listed items, which lives as long as it sorts the view.
    CRef<CItemData> __xpclCreateComposedKey(const CTSimpleArray<_stITEMNAMEORDERED>& clList);
    void __xWaitBeforeWrite() const { vxWaitUntilFillTerminated(); }
    /// The source whose records the fill copies: that of the view, or one of the two of a merge or a join.
    CDataAccess* __pclReading() const { return m_pclCurrentSource ? m_pclCurrentSource : m_pclSource.get(); }

    // The fill thread.
    void __xStartThread(CItemData* pclItem, uint32_t dwOptions);
    void __xStartThread(std::shared_ptr<stFillThread> pstThread);
    /// A fill meant for a thread: its first records copied in the command where nothing can hold up its reads, the
    /// thread started only for the rest of them or for a failure.
    void __xFillThenStartThread(CItemData* pclItem, uint32_t dwOptions);
    /// Runs the fill, in the command or in its thread, and ends it as the thread does: what ends it waits for the
    /// program as a fill error. False when the command leaves the rest to a thread.
    bool __bRunFill(stFillThread& stThread, bool bInCommand);
    /// The steps of the fill from where it stands, and its end. In the command, at most the first
    /// RecordsBeforeThread records, and no failure: false when the rest is left to a thread.
    bool __xbFillSteps(stFillThread& stThread, bool bInCommand);
    static void* s_SnapShotFillThreadRoutine(void* pArgument);
    void __vxThread_xFill(stFillThread& stThread);
    /// The body of the fill thread: the records of the source by default.
    virtual void vxThread_xFill(stFillThread& stThread) { __vxThread_xFill(stThread); }
    /// Wakes a fill thread that waits for something else than the source, when it must stop.
    virtual void _vOnStopFilling() const {}
    bool _bFillStopAsked(const stFillThread& stThread) const;
    /// Hands an error of the thread to the program and waits for its decision: true for another try.
    bool __bCatchErrorDuringThreadFilling(stFillThread& stThread, const CXError& clError);
    void __CatchInternalErrorDuringThreadFilling();
    /// Stops the thread and waits for its end; nothing when there is none.
    void __TerminateSnapShotThread() const;
    void __SignalReaders() const;

    CRef<CDataAccess> m_pclSource;
    CDataAccess* m_pclCurrentSource = nullptr;  ///< held as one of two sources
    std::unique_ptr<CXError> m_pclFillError;
    CAUString m_sFilter;
    eLOCKTYPE m_eSourceLock = eLOCKTYPE::NotAsked;
    bool m_bSourceLocked = false;
    eLOCALIZATION m_eLocalization = eLOCALIZATION::Memory;
    uint32_t m_nCreationCount = 64;
    CRef<CItemData> m_pclSortItem;
    _eVORDER m_eSortOrder = _eVORDER::Ascending;
    eOPTIONSELECTPARTIEL m_ePart = eOPTIONSELECTPARTIEL::All;
    bool m_bReverse = false;
    uint32_t m_nPartNumber = 0;
    uint32_t m_nPartOffset = 0;
    int64_t m_llCurrentRecNum = 1;
    CRecordCopyPlan m_clFillCopy;  ///< from the source into each record of the fill, on the fill's thread
    CRecordCopyPlan m_clReadCopy;  ///< from a record read into the program's side of the source, under the section
    /// On the disk, the place of a deleted record holds the file's own chain instead of its origin.
    std::unordered_map<int64_t, std::pair<int64_t, int32_t>> m_mapDeletedOrigins;  ///< origin and source tag

    bool m_bThreadAllowed = true;  ///< by the creation's options and the view's kind
    bool m_bThreadedFill = true;
    bool m_bCutWhileFilling = false;
    bool m_bExecuted = false;
    bool m_bAddMode = false;
    bool m_bLockingMode = false;
    bool m_bDistinctMode = false;
    bool m_bExclusiveMode = false;
    bool m_bQueryMode = false;
    bool m_bDistinctRecords = false;
    bool m_bPartPercent = false;
    bool m_bRecNumBrowse = false;
    bool m_bWriteThrough = false;
    bool m_bFirstRecordOnly = false;
    bool m_bCountOnly = false;

    /// Guards the fill-error state, the error and the thread's state; never held across a wait for a section.
    mutable std::mutex m_clFillMutex;
    mutable std::condition_variable m_clFillChanged;
    mutable eFILLERROR m_eFillError = eFILLERROR::None;
    mutable std::shared_ptr<stFillThread> m_pstThread;
};
