#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "access/DataAccessParameters.h"
#include "base/CriticalSection.h"
#include "base/HashTableBounce.h"
#include "base/Ref.h"
#include "base/SimpleArray.h"
#include "base/TString.h"
#include "base/XStream.h"
#include "host/DataAccess.h"
#include "storage/Memo.h"
#include "storage/Options.h"

class CContext;
class CDiskFile;
class CFilterProperty;
class CHandle;
class CHashInfoCpyCtx;
class CItem;
class CItemData;
class CItemDataMemo;
class CJournalSaveTable;
class CKLDSTR;
class CLink;
class CLinkedRecord;
class CQueryRecCount;
class CRecord;
class CRecordedPosition;
class CRecordGeneric;
class CRecordCopyPlan;
class CRecordRouting;
class CSerialiseClientServeur;
class CTable;
class CTableDesc;
class CTableManager;
class CUpgrade;
class CXError;
class ICommandeSql;
class IEnumInfoRubrique;
class IGaugeControl;
class IInfoRubrique;
class ISQLBound;
struct __stQUERYRECCOUNT;
template <class T>
class CTTableau;
enum class eDELETE_LOCKS_MODE : int32_t;

/// Options of CDataAccess::xVOuvre and of the two creations.
namespace openopt {
inline constexpr uint32_t ForTable = 0x0E000000;  ///< the bits that are handed to the table
inline constexpr uint32_t UserPassword = 0x10000000;
inline constexpr uint32_t NoClose = 0x20000000;
inline constexpr uint32_t Automatic = 0x40000000;
inline constexpr uint32_t BindOnly = 0x80000000;  ///< the files are left as they are
}  // namespace openopt

/// Options of saving a position and of returning to it.
namespace posopt {
inline constexpr uint32_t SaveItems = 0x1;
inline constexpr uint32_t Keep = 0x2;
inline constexpr uint32_t RestoreFilter = 0x8;
inline constexpr uint32_t ItemsSaved = 0x10000000;
inline constexpr uint32_t Internal = 0x40000000;  ///< saves the item's own record number; returns in query mode
inline constexpr uint32_t VirtualMove = 0x80000000;
}  // namespace posopt

/// Options of CDataAccess::xVRAZ.
namespace razopt {
inline constexpr uint32_t AsNull = 0x1;
inline constexpr uint32_t ForgetRecordNumber = 0x2;
}  // namespace razopt

/// Options of CDataAccess::xCopyRecordItems.
namespace copyopt {
inline constexpr uint32_t ResetFirst = 0x20;
inline constexpr uint32_t AutoId = 0x800;
inline constexpr uint32_t Query = 0x40000000;
inline constexpr uint32_t AcceptNull = 0x80000000;  ///< even into a table that has no null values
}  // namespace copyopt

/// Options of CDataAccess::xVImporteTexte.
namespace importopt {
inline constexpr uint32_t Create = 0x1;  ///< empties the data file
inline constexpr uint32_t OemToAnsi = 0x2;
inline constexpr uint32_t CheckDuplicates = 0x4;
inline constexpr uint32_t CheckIntegrity = 0x8;
inline constexpr uint32_t NoDelimiter = 0x10;
inline constexpr uint32_t FromDefaults = 0x20;
inline constexpr uint32_t IgnoreInvalidLines = 0x40;
inline constexpr uint32_t AutoId = 0x800;
inline constexpr uint32_t Breakable = 0x2000;
inline constexpr uint32_t IgnoreEmptyItems = 0x4000;
inline constexpr uint32_t SkipFirstLine = 0x8000;
}  // namespace importopt

/// What the client/server form of an access holds.
namespace accessform {
inline constexpr uint32_t State = 0x1;
inline constexpr uint32_t Record = 0x2;
inline constexpr uint32_t LastUsedItem = 0x4;
inline constexpr uint32_t WithoutMemos = 0x80;
}  // namespace accessform

/// The filters that an outer join swaps in.
enum class eJOINFILTER : int32_t { JoinOnly = 0, Left = 1, SelectionOnly = 2 };

/// One context's access to one source of data: a data file, a result set, a query or a table on a server. Owns the
/// item values of the current record, the filters and the found and out-of-file states.
///
/// It is created and destroyed by its table manager (AddTMRef, dwTMRelease), and serves one thread, except a result
/// set while it is being filled: see the critical section. Item names are matched without case and accents; where an
/// operation throws for an unknown item, a null or empty name is the last used item and a number is an item's rank.
/// Record number 0 is the current record. A `char*` that is returned is the caller's, to free with STR_Delete.
/// The order of the virtual operations is fixed.
class CDataAccess : public IDataAccess {
public:
    /// An UPDATE or a DELETE, and the access that it works on.
    struct _stSQLOPERATION {
        ICommandeSql* piCommand = nullptr;
        CDataAccess* pclAccess = nullptr;
    };

    /// The items of a query that a modification writes to one underlying access.
    struct _stQUERYMODIFIEDITEM {
        struct stPAIR {
            CItemData* pclSourceItem;
            CItemData* pclQueryItem;
        };
        CDataAccess* pclAccess = nullptr;
        int64_t llRecord = recnum::None;
        std::vector<stPAIR> astItems;
    };

    /// Takes a reference on the parameters. The table manager's count is 0.
    CDataAccess(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext);
    /// For vxCopyContext or bDeserialize to fill. The table manager's count is 1.
    CDataAccess();
    CDataAccess(const CDataAccess&) = delete;
    CDataAccess& operator=(const CDataAccess&) = delete;
    /// Runs this class's _vTerminate only: a derived class calls its own from its destructor.
    ~CDataAccess() override;

    // ---- The face of the SQL library

    uint32_t dwRelease() override;
    IItemData* piGetItemData(const char* pszItem) override;
    IItemData* vpiQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) override;
    void vxSetFilter(ISQLFilter* piFilter, bool bCarryBound, bool bInitCount) override;
    ITableDesc* piGetTableDesc() const override;
    IItemData* piGetDefaultParsingItem() const override;
    void xAddResetFilterEntry(IDataAccess* piFirst, IItemData* piFirstItem, IDataAccess* piSecond,
                              IItemData* piSecondItem, bool bReset, IDataAccess* piThird) override;
    ILink* piGetLink(ILinkE::eSIDE* peSide, const char* pszItem, const char* pszTable,
                     const char* pszLinkedItem) override;
    void xSetQueryParseKey(const char* pszItem, _eVORDER eOrder) override;
    void xVConstruitValCle(CAny* pclResult, const char* pszKey, uint32_t nComponents, CAny** ppclComponents) override;
    const char* pszGetQueryParseKey() const override;
    const char* pszGetName() const override { return m_clName.pszGet(); }
    const char* pszGetAliasNameInQuery() const override { return m_clAlias.pszGet(); }
    using IDataAccess::xllStatNbRecordRange;
    void xSetAliasNameInQuery(const char* pszAlias) override;
    void xVOuvre(eACCESS eAccess, uint32_t dwOptions, const char* pszPassword) override;
    const char* pszGetALIASNAMEINQUERY() const override { return m_clALIAS.pszGet(); }
    void SetQueryMode() override {}
    void SetDistinctRecord(bool /*bDistinct*/) override {}
    void SetPartOption(eOPTIONSELECTPARTIEL /*eOption*/) override {}
    void SetPartNumber(uint32_t /*nRecords*/) override {}
    void SetPartPercent(bool /*bPercent*/) override {}
    void SetHaving(IExpEvaluable* /*piCondition*/) override {}
    IDataAccess* vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    bool bGetInterfaceHashReference(IDataAccess** ppiCopy, CHashTableBounce* pclMap, uint32_t dwOptions) override;
    void SetBreakable(bool bBreakable) override { m_bBreakable = bBreakable; }
    void vxExecuteSQLCommand(const char* pszCommand) override;
    void xVCreeVue(CTSimpleArray<_stITEMNAMEORDERED>* pclSort, const char* pszText, uint32_t dwOptions,
                   uint32_t nCount) override;
    void vxSetSQLCode(const CAUStringManip& clCode) override;
    void xParseFirst(const char* pszItem, uint32_t dwOptions) override;
    void xParseLast(const char* pszItem, uint32_t dwOptions) override;
    void xParseNext(const char* pszItem, int64_t llCount, uint32_t dwOptions) override;
    void xParsePrevious(const char* pszItem, int64_t llCount, uint32_t dwOptions) override;
    void xSearch(const char* pszItem, const CAny* pclValue, uint32_t dwOptions) override;
    void xVAnnuleRecherche(const char* pszItem) override;
    bool bGetVEnDehors() const override { return m_bVEnDehors; }
    bool bGetVTrouve() const override { return m_bVTrouve; }
    void xVExecuteVue(const char* pszCondition) override;
    ISQLFilter* piGetFilter() const override { return m_piFilter.get(); }
    bool vbSnapShot() const override { return false; }
    bool bStatAvailable(const char* /*pszItem*/) override { return false; }
    uint32_t vxdwGetCharset() override { return 0; }
    void StopFilling() override {}
    bool vbQuery() const override { return false; }
    bool bFirstComponentInComposedKey(const char* pszItem) override;
    void xSetFilterLeft(ISQLFilter* piFilter) override;
    void xSetFilterJointureSelectionSeule(ISQLFilter* piFilter) override;
    void xSetFilterJointureUniquement(ISQLFilter* piFilter) override;
    IOpFullTextVX* piGetOpFullText(const char* /*pszTable*/, const char* /*pszIndex*/, const char* /*pszText*/,
                                   int /*nOptions*/) override {
        return nullptr;
    }
    void SetPartOffset(uint32_t /*nOffset*/) override {}

    // ---- Table, description and open state

    /// Throws for an item that is unknown or not visible.
    virtual CItemData* xpiExternalGetItemData(const char* pszItem);
    virtual void vxWaitUntilFillTerminated() const {}
    /// Null for an access that has none, or is closed.
    virtual CTable* pclGetTable() const = 0;
    virtual bool vbGetSpace() const;
    /// Null for the inner nodes of a query.
    virtual CTableDesc* pclGetTableDesc() const { return m_pclTableDesc; }
    virtual bool bIsOpen() const = 0;
    /// Whether the access must be opened, or opened again, for a use in that mode.
    virtual bool vbNeedOpen(eACCESS eAccess, bool bAutomatic) = 0;
    virtual bool bMonoTable() const = 0;

    /// Whether the records must be browsed to be counted.
    virtual bool bNbEnrNeedParse(const char* /*pszItem*/) { return false; }
    virtual bool vbCanGiveNbEnrWhileFilling() const { return false; }
    virtual int64_t vxllNbEnrWhileFilling(bool* pbComplete) const;
    /// Registers an item value, with one reference for each place where it is kept.
    virtual void xAddItemData(CItemData* pclItem);
    virtual CItemData* pclGetIdAutoItem() const { return m_pclIdAutoItem; }
    virtual void xDeleteAllLocks(eDELETE_LOCKS_MODE eMode) = 0;
    /// Unique in the process, from 0x80000000 up.
    virtual uint32_t vdwGetNativeAccessId() const { return m_dwUniqueId; }
    virtual bool vbAutoIndexing(int64_t /*llRecord*/) { return false; }
    virtual void* vxpclGetVX5Context() const { return nullptr; }
    virtual void vGetItemSourceOffsetInRZVX55(CItem* pclItem, uint32_t* pnOffset, CDataAccess** ppclAccess,
                                              CItem** ppclSourceItem);
    virtual int vxnGetReindexationInProgress(IGaugeControl* /*piGauge*/) { return 0; }
    virtual CXError* vpclGetLastFillingError(bool /*bTake*/) { return nullptr; }
    virtual void vSetFillingErrorHandled(bool /*bRetry*/) {}
    virtual void vxFreeNativeCache() {}

    // ---- Copy of a context (storage/CopyContext.h)

    virtual void vxCopyContext(CContext* pclContext, CDataAccess* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// Null for an access that cannot be copied.
    virtual CDataAccess* vxpclCopyContext(CContext* /*pclContext*/, CHashTableBounce* /*pclMap*/,
                                          ICopyContextInfo* /*piInfo*/, uint32_t /*dwOptions*/) {
        return nullptr;
    }
    virtual void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);

    // ---- Journal

    virtual void vxJournalRecree(uint32_t /*dwJournals*/) {}
    virtual void vxSearchHistory(CTString* /*pclResult*/, const char* /*pszItem*/, const CAny* /*pclValue*/,
                                 const char* /*pszItems*/, uint32_t /*dwOptions*/, const char* /*pszFieldSeparator*/,
                                 const char* /*pszLineSeparator*/) {}
    /// After true, the caller must call vxJournal or vxUnLockJournal.
    virtual bool vxbLockJournal(uint32_t /*nCommand*/, int64_t /*llRecord*/) { return false; }
    virtual void vxUnLockJournal(uint32_t /*nCommand*/, int64_t /*llRecord*/) {}
    virtual void vxJournal(uint32_t /*nCommand*/, int64_t /*llRecord*/) {}
    /// Writes the current record into the file, at its number.
    virtual void vxRestoreCurrentRecord() {}
    virtual void vxChangeLogOperationPath(const char* /*pszJournal*/, const char* /*pszOperations*/,
                                          const char* /*pszBackup*/) {}
    virtual void vxChangeReplicationPath(const char* /*pszDirectory*/) {}

    // ---- Settings and state

    /// For one item or "*". Returns the former value.
    virtual int32_t vxnSetStatus(const char* pszItem, eSTATUS eStatus, int32_t nValue, bool bNotify);
    virtual void xSetValidPosition(const CItemData* pclItem) = 0;
    /// With `bDefaults`, private settings start from the table's defaults and not from those of the program.
    virtual void xConnectStatusItemSource(const char* pszItem, eSTATUSITEMSOURCE eSource, bool bDefaults);
    virtual void SetVEnDehors(bool bOut) { m_bVEnDehors = bOut; }
    virtual void SetVTrouve(bool bFound) { m_bVTrouve = bFound; }
    virtual bool bNullSupported();

    // ---- Records and item values

    virtual void vxClone(const CRecord* pclSource, CRecord* pclTarget, uint32_t dwOptions);
    virtual CRecord* vxpclGetClone(const CRecord* pclSource, uint32_t dwOptions);
    virtual void vxQuery_CopyRecordItemsAndRecNum(CDataAccess* pclSource);
    virtual CItemData* vpclGetBestParseItem();
    /// No index of the three arrays is checked.
    virtual CItemData* pclGetNItemData(uint32_t nIndex) const { return m_clItems[nIndex]; }
    /// By name alone; null when there is none.
    virtual CItemData* pclGetItemData(const char* pszItem) const;
    virtual CItemData* vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel);
    /// The item that best identifies a record.
    virtual CItemData* vpclQuery_GetOneItemData();
    virtual uint32_t nGetNumItemData() const { return m_clItems.nGetNumItems(); }
    virtual uint32_t nGetNumItemDataKey() const { return m_clKeyItems.nGetNumItems(); }
    virtual CItemDataMemo* pclGetItemDataMemo(uint32_t nMemo) const { return m_clMemoItems[nMemo]; }
    virtual CItemData* pclGetItemDataKey(uint32_t nKey) const { return m_clKeyItems[nKey]; }
    virtual uint32_t nGetNumItemDataMemo() const { return m_clMemoItems.nGetNumItems(); }

    virtual void vxGetMemoData(const char* pszItem, int64_t llRecord, CAny* pclValue) = 0;
    virtual void vxGetBestThumb(const char* pszItem, int64_t llRecord, int nMode, uint32_t nWidth, uint32_t nHeight,
                                CAny* pclValue);
    virtual CRecord* pclGetCurrentRecord() const = 0;
    virtual CRecord* pclGetCurrentRecord(const CItemData* pclItem) const = 0;
    /// The record as it was read.
    virtual CRecord* pclGetOriginalRecord() const = 0;
    virtual void SetCurrentRecord(CRecord* pclRecord) = 0;
    virtual CMemo* xpclGetCurrentMemo(uint32_t nMemo, bool bCreate);
    virtual void DestroyCurrentMemo(uint32_t nMemo);
    virtual CMemo* xpclGetCurrentMemo(CItemDataMemo* pclItem, bool bCreate);
    virtual void DestroyCurrentMemo(CItemDataMemo* pclItem);

    /// From the caller's buffer into the current record, and back.
    virtual void xUpdateRecordToRZVX(const void* pBuffer, uint32_t nSize) = 0;
    virtual void xUpdateRecordFromRZVX(void* pBuffer, uint32_t nSize) = 0;
    virtual void xUpdateRecordToRZVX55() {}
    virtual void xUpdateRecordFromRZVX55() {}

    virtual eDATATYPE eGetSourceType() = 0;
    virtual const char* pszGetDefaultParsingItemName();
    /// The item that the program filtered on.
    virtual CItemData* vxpclGetFilteredItem() const;
    // These three throw for an image that does not fit the record.
    virtual void vxSetRecordFromTransactionBuffer(const void* pData, uint32_t nSize, const uint8_t* pbyNullFlags,
                                                  uint32_t nNullSize);
    virtual void vxSetMemoFromTransactionBuffer(int nMemo, const void* pData, uint32_t nSize);
    virtual void vxSetInfoMemoFromTransactionBuffer(int nMemo, const void* pData, uint32_t nSize);
    virtual void xReadItemMemo(CRecord* pclRecord, uint32_t nMemo, int nOption);
    virtual void xReadItemMemoHeader(CRecord* pclRecord, uint32_t nMemo, int nOption, bool bThumbnails);
    /// Without a reference.
    virtual IOpFullTextVX* piGetOpFullTextByName(const char* /*pszName*/) { return nullptr; }

    // ---- Routing: how the record of a query leads back to those of its sources

    virtual void xInitRouting() = 0;
    virtual void SerializeRouting(CRecordGeneric* pclRecord) = 0;
    virtual void SerializeRoutingNewRecord(CRecordGeneric* pclRecord) = 0;
    virtual void DeserializeRouting(CRecordGeneric* pclRecord) = 0;
    virtual uint32_t nGetRecordRoutingSize() const;
    virtual uint32_t nGetRecordRoutingOffset() const;
    virtual void SetRecordRoutingOffset(uint32_t nOffset);
    virtual int64_t vllGetOriginalRecNum(CRecordGeneric* pclRecord);
    virtual uint32_t nGetRecordRoutingSizeFromSource() const { return 0; }
    virtual uint32_t nGetRecordRoutingOffsetFromSource() const { return 0; }
    virtual bool vbInitCommonDataAccess(CTSimpleArray<const CDataAccess*>* pclAccesses) const;
    virtual void vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                                     uint32_t nOffset) const = 0;

    virtual void ReleaseFilter(bool bFreeCount);
    /// Changes the flag for the first and the last record only, and returns its former value.
    virtual bool vbSetActiveKLSearch(ePARSEDIRECTION eDirection, bool bActive);
    virtual void vSetActiveKLSearch(bool bActive) { m_bActiveKLSearch = bActive; }
    virtual void vxResetFilter();
    virtual void vxCopyCurrentRecordIntoSource() {}
    virtual void vxInitCurrentRecordFromSource() {}
    virtual void vxSaveCurrentRecordAndPosition();
    virtual void vxRestoreRecordAndPosition();

    // ---- What a query runs on each of its sources

    virtual void xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                                       _stSQLOPERATION* pstOperation, bool bInitialise) = 0;
    virtual void xQueryMode_StartOperation(uint32_t dwOptions) = 0;
    virtual void xQueryMode_KeepCurrentRecNum() = 0;
    virtual void xQueryMode_ExecuteOperation(_stSQLOPERATION* pstOperation, uint32_t dwOptions) = 0;
    virtual void xQueryMode_EndOperation() = 0;
    virtual void xQueryMode_VRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) = 0;
    virtual CRecordedPosition* xQueryMode_pclVSauvePosition(uint32_t dwOptions) = 0;
    virtual char* xpzQueryMode_VFiltre(const char* pszItem, const void* pMin, uint32_t nMinSize, bool bIncludeMin,
                                       const void* pMax, uint32_t nMaxSize, bool bIncludeMax, const char* pszCondition,
                                       bool bConvert, int nValueForm) = 0;
    virtual char* xpzQueryMode_VFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                                       bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) = 0;
    virtual char* xpzQueryMode_VFiltre(const char* pszCondition) = 0;
    virtual void xQueryMode_VActiveFiltre(const char* pszItem) = 0;
    virtual void xQueryMode_VDesactiveFiltre(const char* pszItem) = 0;

    /// By upper-case alias, exactly.
    virtual CDataAccess* pclGetDataAccessInQuery(const char* pszALIAS);
    /// Null when no filter is active.
    virtual char* vxpszFilteredItem() const;
    virtual CItemData* vxpclInitSourceFilter(const CAUStringManip& /*clCondition*/) { return nullptr; }
    /// Whether a query's browse of this access is sorted on that item, and in which order.
    virtual bool bSameQueryParseItem(CItemData* pclItem, _eVORDER* peOrder);
    virtual void xSetLeftParseKey(const char* pszItem);
    virtual bool bQuery_CheckWriteAllowed() const = 0;
    /// For this upper-case alias, or for null.
    virtual bool vbNullByRightJoin(const char* pszALIAS) const;

    // ---- Commands

    virtual void xVCreation(eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) = 0;
    virtual void xVCreationSiInexistant(eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) = 0;
    /// With `bReset` the positions, filters and locks go too.
    virtual void xVFerme(bool bReset) = 0;
    virtual void xVSupprimeTout() = 0;
    virtual void xVSupprime(int64_t llRecord, uint32_t dwOptions) = 0;
    virtual void xVEcrit(int64_t llRecord, uint32_t dwOptions) = 0;
    virtual void xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) = 0;
    /// Deletes the crossed-out records.
    virtual void xVLibere() = 0;
    virtual void xVTransactionLibere() {}
    virtual void vxFreeTransactionRecord(int64_t /*llRecord*/) {}
    /// Whether the record still carries the mark of a transaction.
    virtual bool vxbIsTransactionRecord(int64_t /*llRecord*/) { return false; }
    /// With `bForce` the data of a deleted record are taken too.
    virtual void xVLit(int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock, bool bForce) = 0;
    virtual void xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) = 0;
    virtual void xVRecherche(const char* pszItem, const void* pValue, int nSize, uint32_t dwOptions) = 0;
    virtual void xVRecherche(const char* pszItem, const CAny* pclValue, uint32_t dwOptions) = 0;
    /// Returns the former lock.
    virtual eLOCKTYPE xeVBloqueFichier(eLOCKTYPE eLock) = 0;
    virtual void xVDebloqueFichier() = 0;
    /// A server does both in one request.
    virtual void xVDebloqueFichierAndDeleteAllLocks();
    virtual void xVInterditModif() {}
    virtual void xVFinInterditModif() {}
    virtual void xVBloqueNumEnr(int64_t llRecord, eLOCKTYPE eLock) = 0;
    virtual void xVDebloqueNumEnr(int64_t llRecord) = 0;
    virtual void vxVAttacheMemo(const char* pszItem, const char* pszFile, CMemoE::eUSERMEMOTYPE eType,
                                uint32_t dwBinaryType, const char* pszInfo, uint32_t dwOptions);
    virtual void vxVExtraitMemo(const char* pszItem, const char* pszFile);
    virtual char* xpszVInfoMemo(const char* pszItem);
    virtual void xVInfoIndex(CDiskFile* pclFile) = 0;
    virtual void xVInfoBlocage(char** ppszInfo, int64_t llRecord);
    virtual int64_t llVNumEnr() const = 0;
    virtual int64_t vllGetOriginalRecNum() { return llVNumEnr(); }
    virtual uint32_t xnVVersion();
    virtual void xVChangeCle(const char* pszItem, int nMode, uint32_t dwOptions) = 0;
    /// Gives an item, or "*", its default value in that record, or in the current one for null.
    virtual void xVRAZ(const char* pszItem, uint32_t dwOptions, CRecord* pclRecord);
    /// A new position that nobody holds yet, or null.
    virtual CRecordedPosition* xpclVSauvePosition(const char* pszItem, uint32_t dwOptions) = 0;
    virtual void xVRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) = 0;
    /// Frees what the access keeps for the position, and not the position.
    virtual void xVLiberePosition(CRecordedPosition* pclPosition) = 0;
    /// Whether two positions with the same record number are on the same record; only another database can deny it.
    virtual bool xbCompareTablePosition(CRecordedPosition*, CRecordedPosition*) { return true; }
    /// Both in thousandths.
    virtual void xVPositionCourante(int* pnPosition, const char* pszItem, _eVPRECISION ePrecision,
                                    uint32_t dwOptions) = 0;
    virtual void xVPositionne(const char* pszItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions) = 0;
    virtual void xVPasse(const char* pszPassword) = 0;
    virtual void xVReindexe(_eVNDXMODE eMode, IGaugeControl* piGauge, uint32_t nFillRate) = 0;
    /// Tells the access to a server's table that the server has rebuilt its indexes for that character set.
    virtual void vNoteServerCharset(int /*nCharset*/) {}
    virtual void xVVerifieIndex(const char* pszItem, IGaugeControl* piGauge, CTString* pclReport) = 0;
    virtual void xVImporteTexte(const char* pszFile, const char* pszItems, const char* pszSeparators,
                                uint32_t dwOptions, IGaugeControl* piGauge) = 0;
    virtual void xVStatCalcule(const char* pszItem, int nOption) = 0;
    virtual int64_t xllVStatNbDoublon(const char* pszItem) = 0;
    virtual int64_t xllVStatNbEnr(const char* pszItem) = 0;
    virtual int64_t xllVStatNbEnrIntervalle(const char* pszItem, const void* pMin, int nMinSize, const void* pMax,
                                            int nMaxSize) = 0;
    virtual int64_t xllVStatNbEnrIntervalle(const char* pszItem, const CAny* pclMin, const CAny* pclMax) = 0;
    // A filter returns the name of the item to browse on. A size of -1 is that of the value; `bConvert` says that the
    // bounds are not in key form yet, and the last two forms take them in key form.
    virtual char* xpzVFiltre(const char* pszItem, const void* pMin, int nMinSize, bool bIncludeMin, const void* pMax,
                             int nMaxSize, bool bIncludeMax, const char* pszCondition, bool bConvert,
                             int nValueForm) = 0;
    virtual char* xpzVFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                             bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) = 0;
    virtual char* xpzVFiltre(const CAUStringManip& clCondition) = 0;
    virtual char* xpzVFiltre(const char* /*pszItem*/, const CAny* /*pclMin*/, bool /*bIncludeMin*/,
                             const CAny* /*pclMax*/, bool /*bIncludeMax*/, const CAUStringManip& /*clCondition*/) {
        return nullptr;
    }
    virtual char* xpzVFiltre(const char* /*pszItem*/, const void* /*pMin*/, int /*nMinSize*/, bool /*bIncludeMin*/,
                             const void* /*pMax*/, int /*nMaxSize*/, bool /*bIncludeMax*/,
                             const CAUStringManip& /*clCondition*/) {
        return nullptr;
    }
    /// Null or "*" is every item.
    virtual void xVActiveFiltre(const char* pszItem) = 0;
    virtual void xVDesactiveFiltre(const char* pszItem) = 0;
    virtual _eVRECORDSTATE xeVEtat(int64_t llRecord) = 0;

    virtual void xVConstruitValCleEx(CAny* pclResult, const char* pszKey, uint32_t nComponents, CAny** ppclComponents,
                                     int nFlags);
    /// From the caller's array of {value, size} pairs, one for each component.
    virtual void xVConstruitValCle(void** ppKey, const char* pszKey, void* pComponents);
    // Only a result set takes the view commands.
    virtual void xVFusionneVue(CDataAccess* pclFirst, CDataAccess* pclSecond, int nKind, const char* pszSort,
                               uint32_t dwOptions, uint32_t nCount);
    virtual void xVCreeVue(const char* pszSort, const CAUStringManip& clCondition, uint32_t dwOptions, uint32_t nCount);
    virtual void xVExecuteVue(const CAUStringManip& clCondition);
    virtual void xVVueVersFichier();
    virtual void xVTrieVue(const char* pszSort);
    virtual void xVEffaceVueIndex();
    virtual void xVDetruitVue();
    virtual void xVEffaceVue();
    virtual void xUpgrade(CDataAccess* pclSource, CUpgrade* pclUpgrade, IGaugeControl* piGauge);
    /// Ranks and elements count from 1; element -1 is the whole item. An empty separator is a tab.
    virtual void xVVersRubrique(uint32_t nRank, int nElement, const char* pszSeparator, CAny* pclValue);
    virtual void xVRecupereRubrique(CAny* pclValue, uint32_t nRank, int nElement, const char* pszSeparator);
    /// Appends the record as text: wide with bit 0 of the options, else 8-bit.
    virtual void xVRecupereEnregistrement(CKLDSTR* pclResult, const char* pszItemSeparator,
                                          const char* pszElementSeparator, uint32_t dwOptions);
    virtual void xVMigreCleComposeeReliee(CItem* /*pclKey*/, const char* /*pszItem*/, IGaugeControl* /*piGauge*/) {}
    virtual void vxTableVirtualMove(const char* /*pszItem*/, int64_t* /*pllCount*/, uint32_t /*dwMode*/,
                                    CRecordedPosition* /*pclStart*/) {}

    // ---- The engine's own record operations, which leave the last used item alone

    virtual void xModify(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) = 0;
    virtual void xDelete(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) = 0;
    virtual void xCross(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions, uint16_t* pwState) = 0;
    virtual CRecordedPosition* xpclSavePosition(const char* pszItem) = 0;
    /// Consumes the position.
    virtual void vxRestorePosition(CRecordedPosition* pclPosition) = 0;
    virtual void xParseTable(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) = 0;
    virtual void xParseTable(CItemData* pclItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) = 0;
    virtual void xSearch(const char* pszItem, CLinkedRecord* pclLinked, const void* pValue, int nSize,
                         uint32_t dwOptions) = 0;
    virtual bool xbGetStatisticAndSetLastUsedItemData(const char* pszItem, int64_t* pllRecords, int64_t* pllDuplicates,
                                                      int64_t* pllInRange, const void* pMin, int nMinSize,
                                                      const void* pMax, int nMaxSize) = 0;
    virtual bool xbGetStatistic(const char* pszItem, int64_t* pllRecords, int64_t* pllDuplicates, int64_t* pllInRange,
                                const void* pMin, int nMinSize, const void* pMax, int nMaxSize) = 0;
    virtual int64_t xllStatNbRecordRange(const char* pszItem, const void* pMin, int nMinSize, const void* pMax,
                                         int nMaxSize) = 0;

    /// In seconds; 0 for never.
    virtual int32_t vxlGetStatTime(const char* /*pszItem*/) { return 0; }
    virtual void vxErrModifiy_GetItemDataValue(CAny* pclValue, const char* pszItem, int nElement,
                                               _eVRECTYPE_MODIFYCONFLICT eRecord);
    virtual void vxErrStatusModifiy_GetItemDataValue(int* pnState, _eVRECTYPE_MODIFYCONFLICT eRecord);
    virtual void xAddResetFilterEntry(CDataAccess* /*pclFirst*/, CItemData* /*pclFirstItem*/,
                                      CDataAccess* /*pclSecond*/, CItemData* /*pclSecondItem*/, bool /*bReset*/,
                                      CDataAccess* /*pclThird*/) {}
    virtual void vxSetTypeOfReplicat(_eVREPLICAT /*eType*/) {}
    virtual void vxSetIdAutoBounds(int64_t /*llMin*/, int64_t /*llMax*/) {}
    virtual void vxGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax);
    virtual void vxGetNextIdAutoBounds(int64_t llCount, int64_t* pllMin, int64_t* pllMax);
    virtual void vxVRecordInfo(int64_t /*llRecord*/, uint16_t* /*pwVersion*/, int32_t* /*plTime*/, int /*nOption*/) {}

    // ---- Properties that a derived class may answer itself. A failure fills the error and gives false.

    virtual bool vbGetPropCaption(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropDescribedName(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropDescribedFile(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropDescribedDirectory(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropHugeFile(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropNumItem(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropNumKey(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropNumMemo(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropPhysicalRecordSize(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropFormat(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropLogMethod(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropSecure(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropFicCryptMethod(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropNdxCryptMethod(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropMmoCryptMethod(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropMmoPackMethod(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropReplication(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropTextItemCompleted(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropCtDescribedCaption(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropDescribedReplicationDirectory(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropLogDirectory(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropOPLogDirectory(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropLogBackupDirectory(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropAnalysisGUID(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropTableGUID(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropRZD55(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropName55(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropLogFile(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropTransactionFile(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropFile(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropDirectory(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropPasswordProtected(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropGenerationNumber(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropReplicationDirectory(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropFillTerminated(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbFillTerminated() const { return true; }
    virtual bool vbGetPropExtension(int nProperty, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropType(int nProperty, CAny* pclValue, CXError* pclError);

    // ---- For the derived classes

    /// Runs once. An override calls this one last.
    virtual void _vTerminate();
    virtual void _vxSetSpace(const char* pszItem, eVSPACEMANAGMENT eSpace);
    /// Builds the items of a query from its select list or, with `bHaving`, from the columns of its HAVING.
    virtual void _vxQuery_InitItemData(CDataAccess* pclSource, IEnumInfoRubrique* piColumns, bool bHaving);
    virtual void _vxQuery_InitCalculateItem() {}
    virtual void _vxQuery_InitValuedRecord() {}
    virtual void _vxQuery_AddNormalItemData(CDataAccess* /*pclSource*/, const IInfoRubrique* /*piColumn*/,
                                            const char* /*pszTable*/) {}
    virtual void _vxQuery_AddNormalItemData(CDataAccess* /*pclSource*/, CItemData* /*pclItem*/,
                                            const IInfoRubrique* /*piColumn*/) {}
    virtual void _vxQuery_AddValuedItemData(CDataAccess* /*pclSource*/, IInfoRubrique* /*piColumn*/) {}
    virtual void _vxAddItemData(CItemData* /*pclItem*/) {}
    virtual char* _xpzSetMinMaxFilter(const char* /*pszItem*/, const CAny* /*pclMin*/, bool /*bIncludeMin*/,
                                      const CAny* /*pclMax*/, bool /*bIncludeMax*/, bool /*bConvert*/) {
        return nullptr;
    }
    virtual char* _xpzSetMinMaxFilter(const char* /*pszItem*/, const void* /*pMin*/, uint32_t /*nMinSize*/,
                                      bool /*bIncludeMin*/, const void* /*pMax*/, uint32_t /*nMaxSize*/,
                                      bool /*bIncludeMax*/, bool /*bConvert*/) {
        return nullptr;
    }
    /// Deletes the groups and empties the array.
    virtual void _xQuery_DeleteTabQueryModifedItem(CTTableau<_stQUERYMODIFIEDITEM*>* pclGroups);
    virtual void _xVOuvre(eACCESS eAccess, uint32_t dwOptions, const char* pszPassword) = 0;
    virtual void __vxReinitRecords(CTableDesc* /*pclOld*/, CTableDesc* /*pclNew*/) {}

    // ---- Client and server

    virtual bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions);
    virtual bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions);
    virtual CVXClient* pclGetClientRPC() { return m_pclClientRPC; }
    /// 0 for an access that is not on a server.
    virtual uint32_t dwGetDataAccessServer() { return m_dwDataAccessServer; }
    virtual bool vbUseDBOnServer(CNAVXConnection* /*pclConnection*/, const char* /*pszDatabase*/) { return false; }
    virtual void vxVCopieFichierClientVersServeur(CNAVXConnection* /*pclConnection*/, const char* /*pszTarget*/,
                                                  int /*nOptions*/, IGaugeControl* /*piGauge*/,
                                                  const char* /*pszPassword*/) {}

    /// Opens the journal for a command that makes many changes.
    virtual void vxSuperFonctionStart() {}
    /// Closes and opens the files again in the mode that they have, when the access has files and they are open.
    virtual void xReOpenSameMode() {}

    // ---- Identity and lifetime

    void AddTMRef() { ++m_dwTMRef; }
    /// Destroys the access at 0.
    uint32_t dwTMRelease();
    uint32_t dwGetTMRef() const { return m_dwTMRef; }
    bool bTerminated() const { return m_bTerminated; }

    /// Also gives the alias, when there is none yet.
    void __xSetName(const char* pszName);
    const char* pszGetNAME() const { return m_clNAME.pszGet(); }
    void SetAbbreviation(const char* pszAbbreviation);
    const char* pszGetABBREVIATION() const { return m_szABBREVIATION; }
    bool bABBREVIATION() const { return m_szABBREVIATION[0] != '\0'; }
    const char* pszGetSQLCode() const { return m_clSQLCode.pszGet(); }
    void SetId(int32_t nId) { m_nId = nId; }
    int32_t nGetId() const { return m_nId; }

    CContext* pclGetContext() const { return m_pclContext; }
    uint32_t nGetContextID() const;
    CTableManager* pclGetTableManager() const;
    CDataAccessParameters* pclGetDataAccessParameters() const { return m_pclParameters.get(); }
    const char* pzGetPassword() const { return m_pclParameters->pszGetPassword(); }
    const char* pszGetPathJNL() const { return m_pclParameters->pszGetPathJNL(); }
    const char* pszGetPathOP() const { return m_pclParameters->pszGetPathOP(); }

    /// Takes a reference. When it replaces a description of other items, every item value is built anew.
    void xSetTableDesc(CTableDesc* pclDesc);
    void _InitDesc();
    /// Whether vxTableVirtualMove moves by a count of records; the accesses of other engines ask their driver.
    virtual bool vbTableVirtualMoveSupported();

    // ---- The critical section: `const CCriticalScope clSection(*this);`
    //
    // Locks only while it is in use, which a result set asks for the time of a threaded fill. That may begin or end
    // between an entry and its exit: a thread never leaves a level that it has not entered.

    void SetCriticalInUse(bool bInUse) { m_eSection.store(bInUse ? eSECTION::InUse : eSECTION::Retired); }
    bool bCriticalInUse() const { return m_eSection.load() == eSECTION::InUse; }
    void EnterCritical() const {
        const eSECTION eSection = m_eSection.load();
        if (eSection == eSECTION::NeverUsed) return;
        if (eSection == eSECTION::InUse || m_clSection.bHeldByThisThread()) m_clSection.EnterCritical();
    }
    void LeaveCritical() const {
        if (m_eSection.load() != eSECTION::NeverUsed) m_clSection.LeaveCritical();
    }
    void _IncreaseCritical() const { EnterCritical(); }
    void _DecreaseCritical() const { LeaveCritical(); }
    /// Around a wait: leaves every level, and takes them back.
    int nLeaveCritical() const { return m_clSection.nLeaveCritical(); }
    void EnterCritical(int nLevels) const { m_clSection.EnterCritical(nLevels); }
    /// Locks nothing: true when the section is not in use.
    bool bTryEnterCritical() const { return !bCriticalInUse(); }

    // ---- State

    void _SetDefaultPosition();
    void SetNewFilterOnTable() { m_bNewFilterOnTable = true; }
    bool bNewFilterOnTable(bool bClear);
    void SetNullByRightJoin(bool bNull) { m_bNullByRightJoin = bNull; }
    void SetOpenWithUserPassword(bool bUser) { m_bOpenWithUserPassword = bUser; }
    bool bOpenWithUserPassword() const { return m_bOpenWithUserPassword; }
    bool bIsBreakable() const { return m_bBreakable; }
    bool bGetActiveKLSearch() const { return m_bActiveKLSearch; }
    void SetRightErrorOnAutoOpen(bool bError) { m_bRightErrorOnAutoOpen = bError; }
    bool bRightErrorOnAutoOpen() const { return m_bRightErrorOnAutoOpen; }
    void SetNewRecordFlag() { m_bNewRecord = true; }
    void ResetNewRecordFlag() { m_bNewRecord = false; }
    bool bGetNewRecordFlag() const { return m_bNewRecord; }
    void SavePositionId(int32_t nId) { m_nSavedPositionId = nId; }
    int32_t nGetSavedPositionId() const { return m_nSavedPositionId; }
    void SetAllSavedPositionsToEndehors();
    void UnvalidateAllSavedPositions();
    /// This platform gives the user no way to interrupt a command.
    void _xCancelOnUserRequest() {}

    // ---- Item values

    std::span<CItemData* const> clGetItemDatas() const { return {m_clItems.begin(), m_clItems.end()}; }
    std::span<CItemData* const> clGetKeyItemDatas() const { return {m_clKeyItems.begin(), m_clKeyItems.end()}; }
    std::span<CItemDataMemo* const> clGetMemoItemDatas() const { return {m_clMemoItems.begin(), m_clMemoItems.end()}; }

    void xAddItemDatasToDataAccess(CTableDesc* pclDesc);
    /// Puts an item that has become a key among the keys.
    void xReinitExistingItemData(const char* pszItem);
    void _FreeDataAccessItemData();
    void SetItemDataAvailable(bool bAvailable);

    /// The item on which a result set is sorted; null for any other access.
    virtual CItemData* pclGetSortedItem() const { return nullptr; }

    // These throw when there is no such item.
    CItemData* xpclGetItemData(const char* pszItem) const;
    CItemData* xpclGetItemData(uint32_t nIndex) const;
    CItemData* xpclGetVisibleItemData(const char* pszItem) const;
    CItemData* xpclGetAndSetLastItemData(const char* pszItem) { return m_pclLastUsedItem = xpclGetItemData(pszItem); }

    /// Null only for an access without items.
    CItemData* pclGetDefaultParsingItem() const;
    CItemData* pclGetLastUsedItem() const { return m_pclLastUsedItem; }
    void _SetLastUsedItem(CItemData* pclItem) { m_pclLastUsedItem = pclItem; }
    bool _bIsLastUsedItemDefined() const { return m_pclLastUsedItem != nullptr; }
    /// Null before the first browse.
    const char* vpszGetNameOfLastParsedItem() const;
    void SetUniqueItemNameQuery(CItemData* pclItem) { m_pclUniqueItemQuery = pclItem; }
    static uint32_t _nGetDataSize(const CItemData* pclItem, const void* pValue);

    void xSetItemDataValue(const char* pszItem, const CItemData* pclSource);
    /// The bytes stay the current record's.
    void xGetMemoData(const char* pszItem, const void** ppData, uint32_t* pnSize);
    void xSetMemoData(const char* pszItem, int nValueForm, const void* pData, uint32_t nSize);

    /// Between accesses of the same layout, item by item.
    void xCopyRecord(CDataAccess* pclSource, const CRecord* pclSourceRecord, CRecord* pclTarget, bool bCopyNumber);
    /// `pclOwn` is a record of this access, `pclOther` one of the other.
    bool xbRecordEqual(const CRecord* pclOwn, const CRecord* pclOther, CDataAccess* pclOtherAccess);
    /// By name, into the current record, from `pclSourceRecord` or for null the source's current record. Without lists,
    /// all the items that both have; with one, those; with both, each source item into the item of the same place.
    void xCopyRecordItems(CDataAccess* pclSource, CRecord* pclSourceRecord, const char* pszItems,
                          const char* pszSourceItems, uint32_t dwOptions);
    /// The same without lists, through a plan that the caller keeps for copies from that source.
    void xCopyRecordItems(CRecordCopyPlan* pclPlan, CDataAccess* pclSource, CRecord* pclSourceRecord,
                          uint32_t dwOptions);

    // ---- Filters

    bool bActiveISQLFilter() const { return m_bActiveISQLFilter; }
    void ActivateISQLFilter();
    void DeactivateISQLFilter() { m_bActiveISQLFilter = false; }
    /// Turns the filter of the access's condition back on after DeactivateISQLFilter, and nothing else: the item that
    /// the program filtered on stays as it is.
    void ResumeISQLFilter() { m_bActiveISQLFilter = m_piFilter.get() != nullptr; }
    ISQLFilter* piGetFilterSelection() const { return m_piFilterSelectionOnly.get(); }
    ISQLFilter* piGetFilterJointureUniquement() const { return m_piFilterJoinOnly.get(); }
    _eVORDER eGetVOrder() const { return m_eOrder; }
    void SetCurrentBound(int32_t nBound) { m_nCurrentBound = nBound; }

    /// The item whose position carries the filter at present, and the one that the program filtered on.
    CItemData* pclGetFilteredItemData() const { return m_pclFilteredItem; }
    CItemData* pclGetOriginalFilteredItemData() const { return m_pclOriginalFilteredItem; }
    bool bHasOriginalFilteredItemData() const { return m_pclOriginalFilteredItem != nullptr; }
    bool _bIsFiltered(const CItemData* pclItem) const { return pclItem == m_pclFilteredItem; }
    /// Frees the bounds of the item that was filtered before.
    void _SetFilteredItemData(CItemData* pclItem, bool bOriginal);
    bool bActiveFilter(const CItemData* pclItem) const;
    bool bActiveSearch(const CItemData* pclItem) const;

    /// Records the filter that a command has just set. A bound may be null.
    void _NewFilterActive(CItemData* pclItem, const CAny* pclLower, const CAny* pclUpper,
                          const CAUStringManip& clCondition);
    void _NewFilterActive(CItemData* pclItem, const void* pLower, uint32_t nLowerSize, const void* pUpper,
                          uint32_t nUpperSize, const CAUStringManip& clCondition);
    void _xInitFilterProperty(const CAny* pclLower, const CAny* pclUpper, const CAUStringManip& clCondition,
                              const char* pszItem);
    CFilterProperty* pclGetFilterProperty() const { return m_pclFilterProperty.get(); }
    void SetFilterProperty(CFilterProperty* pclProperty);
    // Of the active filter; empty without one.
    void GetFilterCondition(CAny* pclValue) const;
    void GetLowerFilterBound(CAny* pclValue) const;
    void GetUpperFilterBound(CAny* pclValue) const;
    bool bFilterWithBounds() const;

    bool bNoRecordMatchFilter() const;
    /// Moves to the range of the SQL filter that lies in that direction; false when there is none to browse. Gives the
    /// item to browse it on or, when `ppiFullText` is not null, the full-text search.
    bool xbFilter_SetNextBounds(ePARSEDIRECTION eDirection, CItemData** ppclItem, IOpFullTextVX** ppiFullText,
                                uint64_t ullOptions);
    /// `pclItem` is the item being browsed.
    bool xbCurrentRecordMatchFilter(const CItemData* pclItem);

    void ChangeJoinFilter(eJOINFILTER eKind, const CDataAccess* pclOther);
    void RestaureJoinFilter(bool bInitCount);
    void ReleaseFilterForJoin();

    // The records that a browse over several ranges has returned.
    void SetQueryRecCount(CQueryRecCount* pclCount);
    void _xInitQueryRecCount(bool bOn);
    void __FreeQueryRecCount();
    bool bQueryRecCountActive() const { return m_pclQueryRecCount && m_bActiveISQLFilter; }
    void _xKeepRecordNumber(int64_t llRecord, ePARSEDIRECTION eDirection);
    /// False also when the access remembers none.
    bool bSearchRecordNumber(int64_t llRecord, const __stQUERYRECCOUNT** ppstEntry) const;
    /// True when a record that was returned before is to be returned again, because the browse has gone back.
    bool bRecordNumberHiddenByRestorePosition(const __stQUERYRECCOUNT* pstEntry, ePARSEDIRECTION eDirection) const;

    // ---- Settings, which all accesses of the context to the table share. A name may be "*".

    int32_t nGetStatus(eSTATUS eStatus) const { return m_pclParameters->nGetStatus(eStatus); }
    /// Returns the former value.
    int32_t nSetStatus(eSTATUS eStatus, int32_t nValue);
    bool bGetTransaction() const { return m_pclParameters->bGetTransaction(); }
    int32_t nGetSecurityStatus() const { return m_pclParameters->nGetSecurity(); }
    bool bGetDuplicatesCheck(const char* pszItem) const;
    void _xSetDuplicatesCheck(const char* pszItem, bool bCheck);
    eVSPACEMANAGMENT eGetSpace(const char* pszItem) const;
    _eVMEMO eGetMemoStatus(const char* pszItem) const;
    /// False for an item that is no memo.
    bool _xbSetMemoStatus(const char* pszItem, _eVMEMO eStatus);
    bool xbSetIntegrityCheckToAll(eSTATUS eStatus, bool bCheck);
    bool xbSetIntegrityCheckToItem(const char* pszItem, eSTATUS eStatus, bool bCheck);
    bool xbSetIntegrityCheck(const char* pszItem, const char* pszLink, eSTATUS eStatus, bool bCheck);

    bool bJournal() const;
    /// Returns the former setting.
    bool bSetJournal(bool bOn, bool bNotify);
    void CloseJournal();

    void xAddTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition, const char* pszProcedure);
    void xDeleteTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition);
    void xDeActivateTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition);
    void xActivateTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition);
    bool xbExecuteTrigger(CContext* pclContext, uint32_t nCommand, CTriggerE::ePOSITION ePosition);
    void xVSurErreur(uint32_t dwKinds, eONERRORTYPE eType, const char* pszName, IAppelMethode* piMethod);
    void GetOnErrorCall(uint32_t dwKind, const _stONERRORDEF** ppstHandler) const;

    // ---- Integrity. A check throws its refusal.

    bool bGeneralCheckCardinality() const;
    bool bGeneralOnDeleteRule() const;
    bool bGeneralOnUpdateRule() const;
    void xCheckInsertCardinality(uint32_t dwOptions);
    void xCheckDeleteCardinality(CRecord* pclRecord, uint32_t dwOptions);
    void xCheckModifyCardinality(CRecord* pclOld, CRecord* pclNew, uint32_t dwOptions);
    void xCheckDeleteRule(CLinkedRecord* pclLinked, CRecord* pclRecord, uint32_t dwOptions);
    void xCheckUpdateRule(CLinkedRecord* pclLinked, CRecord* pclOld, CRecord* pclNew, uint32_t dwOptions);
    /// The list in which a write notes its cascade; null when no rule can apply.
    std::unique_ptr<CLinkedRecord> _xpclCreateLinkedRecord(eOPERATION eOperation);
    /// Before a change enters its table: has the context give, opened, the accesses to the other tables that the checks
    /// and cascades of the change will ask it for, through each cascade, so that they then find them kept and never
    /// enter the table manager under a table. Reports nothing: the check that meets a failure reports it.
    void PrepareLinkedAccesses(eOPERATION eOperation, uint32_t dwOptions);
    CLink* pclGetLink(ILinkE::eSIDE* peSide, const char* pszItem, const char* pszTable, const char* pszLinkedItem);

    // These two borrow the program's access to the other table, and leave it as they found it, even on failure.

    /// Whether the number of records of `pszTable` whose key holds the item's value in `pclRecord` lies within the
    /// limits, of which -1 is none. Counts no further than it must; `*pnCount`, if asked for, is -1 without limits.
    bool xbCardinalitySearch(CRecord* pclRecord, CItemData* pclItem, const char* pszTable, const char* pszKey, int nMin,
                             int nMax, const char* pszLink, int nOption, int* pnCount);
    /// Applies a rule of the link to the records that refer to the item's value in `pclRecord`.
    void xRecurseModDel(CItemData* pclItem, CLink* pclLink, CLinkedRecord* pclLinked, eRECURSIONMODE eMode,
                        CRecord* pclRecord);

    // ---- Properties

    bool bGetProperty(int nProperty, CAny* pclValue, CXError* pclError);
    bool bSetProperty(int nProperty, const CAny* pclValue, CXError* pclError);

protected:
    /// The name as the item table holds it; cut at 255 characters.
    class CItemNAME {
    public:
        explicit CItemNAME(const char* pszItem);
        const char* pszGet() const { return m_szNAME; }

    private:
        char m_szNAME[256];
    };

    /// The last used item, or the item table's, by upper-case name.
    CItemData* _pclFindItemData(const char* pszITEM) const;
    /// Enters an item in the item table, with a reference, unless its name is there.
    void _xAddItemDataToHash(CItemData* pclItem);

    /// The caller's buffer holds the items in order, up to the first composite key. Its texts are padded or trimmed
    /// in place, in both directions.
    void _xUpdateRecordToRZVXGeneric(const void* pBuffer, uint32_t nSize);
    void _xUpdateRecordFromRZVXGeneric(void* pBuffer, uint32_t nSize);
    /// Pads or trims each element of a text item, as it lies in a caller's buffer.
    static void _AdjustBufferTexts(const CItemData& clItem, uint8_t* pbyField);
    uint32_t _nGetMemoOffsetSize() const;
    /// False, or under strict checking an error, when the buffer has fewer bytes than needed.
    bool _xbCheckBufferSize(uint32_t nSize, uint64_t nNeeded) const;

    void _xVImporteTexte(const char* pszFile, const char* pszItems, const char* pszSeparators, uint32_t dwOptions,
                         IGaugeControl* piGauge);
    void _GetTabCurrentRecId(const CRecord* pclRecord, CTSimpleArray<const CDataAccess*>* pclAccesses,
                             CTSimpleArray<int64_t>* pclIds, uint32_t nOffset) const;
    /// Writes the whole body of a request that adds or modifies a record. The original is read for
    /// eOPERATION::Modify only. The memos that did not fit are lent to the server: keep the result until it has
    /// replied.
    [[nodiscard]] std::vector<CHandle> _SerializeEnregAndMemo(CVXClient* pclClient, int64_t llRecord,
                                                              CRecord* pclRecord, CRecord* pclOriginal,
                                                              eOPERATION eOperation, bool bNewForm,
                                                              CSerialiseClientServeur* pclBody);

    mutable CCriticalSection m_clSection;

    // Each of these four holds a reference on each of its items.
    CTSimpleArray<CItemData*> m_clItems;
    CTSimpleArray<CItemDataMemo*> m_clMemoItems;
    CTSimpleArray<CItemData*> m_clKeyItems;
    CHashTableBounce m_clItemHash{7, CHashTableBounce::nStringCompare, CHashTableBounce::dwStringHashVal};

    CTString m_clName;
    CTString m_clNAME;
    CTString m_clAlias;
    CTString m_clALIAS;
    CTString m_clSQLCode;
    CTString m_clQueryParseKey;      ///< empty for the default browse item
    CTString m_clSavedPositionItem;  ///< the table access's

    CTableDesc* m_pclTableDesc = nullptr;  ///< counted
    CItemData* m_pclLastUsedItem = nullptr;
    CItemData* m_pclIdAutoItem = nullptr;  ///< counted
    CContext* m_pclContext = nullptr;
    std::unique_ptr<CRecordRouting> m_pclRouting;

    CRef<ISQLFilter> m_piFilter;
    CRef<ISQLFilter> m_piFilterLeft;
    CRef<ISQLFilter> m_piFilterSelectionOnly;
    CRef<ISQLFilter> m_piFilterJoinOnly;
    CRef<ISQLFilter> m_piSavedFilter;  ///< while a join filter stands in for it
    CRef<CQueryRecCount> m_pclQueryRecCount;
    CItemData* m_pclUniqueItemQuery = nullptr;
    CItemData* m_pclOriginalFilteredItem = nullptr;
    CItemData* m_pclFilteredItem = nullptr;
    CItemData* m_pclDeactivatedFilteredItem = nullptr;  ///< the original one, while its filter is deactivated
    CRef<CFilterProperty> m_pclFilterProperty;

    std::unique_ptr<CRecordRouting> m_pclSavedRouting;
    CItemData* m_pclLastParsedItem = nullptr;
    CRef<CDataAccessParameters> m_pclParameters;
    CVXClient* m_pclClientRPC = nullptr;
    CJournalSaveTable* m_pclJournal = nullptr;  ///< made by a derived class, deleted by CloseJournal

    int32_t m_nCurrentBound = 0;
    int32_t m_nId = 0;
    int32_t m_nSavedPositionId = -1;
    uint32_t m_dwDataAccessServer = 0;
    uint32_t m_dwPendingServerReference = 0;  ///< of a copy, until it is patched
    _eVORDER m_eOrder = _eVORDER::Ascending;
    char m_szABBREVIATION[3] = {};

    bool m_bVEnDehors = false;
    bool m_bVTrouve = false;
    bool m_bTerminated = false;

private:
    class CBorrowedAccess;
    enum class eSECTION : uint8_t { NeverUsed, InUse, Retired };

    static uint32_t __dwNewUniqueId();
    void __xReinitDescription(CTableDesc* pclDesc);

    CItemData* __xpclGetKeyItemData(const char* pszKey);
    CItemData* __xpclGetMemoItemData(const char* pszItem) const;
    CItemData* __xpclGetBinaryMemoItemData(const char* pszItem, uint32_t nSite) const;
    CItemDataMemo* __xpclGetMemoItemData(int nMemo) const;
    void __xCheckItems(const CDataAccess* pclSource, const CTSimpleArray<char*>& clNames,
                       const CTSimpleArray<char*>* pclSourceNames, uint32_t dwOptions) const;
    void __xCopyItem(CItemData* pclTarget, const CItemData* pclSource, CRecord* pclSourceRecord, uint32_t dwOptions);
    bool __bPlanFits(const CRecordCopyPlan& clPlan, const CDataAccess* pclSource, uint32_t dwOptions) const;
    void __MakePlan(CRecordCopyPlan* pclPlan, CDataAccess* pclSource, uint32_t dwOptions);
    /// False, having copied nothing, when the record does not suit the plan's runs.
    bool __xbCopyByPlan(const CRecordCopyPlan& clPlan, CDataAccess* pclSource, CRecord* pclSourceRecord,
                        uint32_t dwOptions);
    [[noreturn]] void __xRefuseViewCommand(uint32_t nSite) const;
    void __PrepareLinkedAccesses(eOPERATION eOperation, uint32_t dwOptions,
                                 std::vector<std::pair<const CDataAccess*, eOPERATION>>& aPrepared);

    const CFilterProperty* __pclGetActiveFilterProperty() const;
    bool __bOriginalFilterActive() const;
    ISQLBound* __piFilter_InitNextBound(ePARSEDIRECTION eDirection);
    ISQLBound* __piFilter_GetFirstBound();
    ISQLBound* __piFilter_GetLastBound();
    ISQLBound* __piFilter_GetNextBound();
    ISQLBound* __piFilter_GetPreviousBound();
    ISQLBound* __piFilter_GetCurrentBound();
    ISQLBound* __piFilter_EnterGroup(bool bAtEnd);
    ISQLBound* __piFilter_LeaveGroup(bool bBackwards);

    uint32_t __dwInitMemoForAdd(bool bAll, CRecord* pclRecord);
    uint32_t __dwInitMemoForModify(bool bAll, CRecord* pclRecord);
    bool __bMemoManaged(uint32_t nMemo) const;

    std::atomic<eSECTION> m_eSection{eSECTION::NeverUsed};
    uint32_t m_dwTMRef = 0;
    const uint32_t m_dwUniqueId = __dwNewUniqueId();

    bool m_bNewFilterOnTable = false;
    bool m_bActiveISQLFilter = false;
    bool m_bNullByRightJoin = false;
    bool m_bOpenWithUserPassword = true;
    bool m_bSavedVEnDehors = false;
    bool m_bSavedVTrouve = false;
    bool m_bBreakable = false;
    bool m_bActiveKLSearch = false;
    bool m_bRightErrorOnAutoOpen = false;
    bool m_bNewRecord = true;
    bool m_bJoinFilterChanged = false;
};
