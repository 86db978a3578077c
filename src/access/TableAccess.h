#pragma once

#include <set>
#include <vector>

#include "access/DataAccess.h"

class CLastItem;
class CLastItemLight;
class COpFullTextVX;

/// The access of one context to one shared table. The table does the physical work; the access keeps what is the
/// context's own: the current and original records, the browse positions, the filters and the access mode.
///
/// Closing unbinds it from its table. An operation that needs the table binds it again, which opens no file: the
/// context does that, after asking vbNeedOpen. Running out of records is a state, not an error.
class CTableAccess : public CDataAccess {
public:
    CTableAccess(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext);
    /// Without table or records until _xInit.
    CTableAccess(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext);
    /// For vxCopyContext to fill.
    CTableAccess();
    ~CTableAccess() override;
    void _vTerminate() override;

    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::Table; }
    bool bMonoTable() const override { return true; }
    bool bQuery_CheckWriteAllowed() const override { return true; }

    // ---- The operations that this class adds, in their fixed order

    using CDataAccess::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CTableAccess* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// Hands the journal the record that its next operation is about.
    virtual void vxSaveNewRecord(CRecord* pclRecord);
    virtual void vxReOpen(eACCESS eAccess, bool bAutomatic);
    /// Throws until a record has been read.
    virtual void vxCurrentRecordMustBeDefined() const;
    virtual void vxCloseBeforeOpen(bool bReset);
    virtual void xWrite(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions);
    virtual void __xReopen(eACCESS eAccess, int32_t nFlush, bool bAutomatic, const char* pszPassword);
    /// Makes the next current record the current one. A deleted one gives only its number and header, unless forced.
    virtual void _vxCopyAndFreeNextCurrentRecord(bool bForce);
    virtual char* _xpzSetMinMaxFilter(const char* pszItem, const void* pMin, uint32_t nMinSize, bool bIncludeMin,
                                      const void* pMax, uint32_t nMaxSize, bool bIncludeMax, bool bConvert,
                                      int nValueForm);
    virtual void _vxRedefineTable(bool bCheck, const char* pszPassword, eACCESS eAccess, bool bOwnDescription);
    virtual void _vInitUndefinedMemos();
    virtual int64_t _vxllGetRealRecNum(int64_t llRecord) const;
    /// Has the table read one candidate. False when there is none; some tables throw CXException_EOF instead.
    virtual bool _vxbParseToRecord(ePARSEDIRECTION eDirection, CItemData** ppclItem, uint64_t ullOptions,
                                   eLOCKTYPE* pePrevious, bool* pbFound);

    // ---- Table, opening and closing

    CTable* pclGetTable() const override { return m_pclTable; }
    void xSetTable(CTable* pclTable);
    /// Binds the access again, if it is not bound.
    void xDefineTable();
    eACCESS eGetAccess() const { return m_eAccess; }
    eDATATYPE eGetSourceType() override;
    bool bIsOpen() const override;
    bool vbNeedOpen(eACCESS eAccess, bool bAutomatic) override;
    void _xVOuvre(eACCESS eAccess, uint32_t dwOptions, const char* pszPassword) override;
    void xVCreation(eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) override;
    void xVCreationSiInexistant(eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) override;
    void xVFerme(bool bReset) override;
    void xReOpenSameMode() override;
    void xVPasse(const char* pszPassword) override;
    void xVSupprimeTout() override;
    int64_t xllVNbEnr(uint32_t dwStates, uint32_t dwOptions) override;
    uint32_t xnVVersion() override;
    uint32_t vxdwGetCharset() override;
    bool vbAutoIndexing(int64_t llRecord) override;

    // ---- Records and item values

    /// During a browse step, the record that is being considered.
    CRecord* pclGetCurrentRecord() const override;
    CRecord* pclGetCurrentRecord(const CItemData*) const override { return pclGetCurrentRecord(); }
    CRecord* pclGetOriginalRecord() const override;
    /// Both take a reference.
    void SetCurrentRecord(CRecord* pclRecord) override;
    void SetNextCurrentRecord(CRecord* pclRecord);
    // Each of these four may be null.
    CRecord* pclGetNextCurrentRecord() const { return m_pclNextCurrentRecord.get(); }
    CRecord* pclGetSavedCurrentRecord() const { return m_pclSavedCurrentRecord.get(); }
    CRecord* pclGetSavedOriginalRecord() const { return m_pclSavedOriginalRecord.get(); }
    CRecord* pclGetFileRecord() const { return m_pclFileRecord.get(); }

    void xSetCurrentRecordWithCopy(CRecord* pclRecord);
    /// Keeps a copy, with its memo headers, as the record that the file holds.
    void xCopyFileRecord(CRecord* pclRecord);
    /// Keeps a record of default values instead, with the number of the given one.
    void xVRAZFileRecord(CRecord* pclRecord);
    void xInitAllMemoItems(CRecord* pclRecord);
    void vxRestoreCurrentRecord() override;
    void __vxReinitRecords(CTableDesc* pclOld, CTableDesc* pclNew) override;
    void xUpdateRecordToRZVX(const void* pBuffer, uint32_t nSize) override;
    void xUpdateRecordFromRZVX(void* pBuffer, uint32_t nSize) override;

    void SetVEnDehors(bool bOut) override;
    void SetVTrouve(bool bFound) override;
    bool bGetVEnDehors() const override;
    bool bGetVTrouve() const override;
    int64_t llVNumEnr() const override;
    _eVRECORDSTATE xeVEtat(int64_t llRecord) override;

    /// The items of a journal also answer to their English names.
    CItemData* pclGetItemData(const char* pszItem) const override;
    void xAddItemData(CItemData* pclItem) override;
    void _vxSetSpace(const char* pszItem, eVSPACEMANAGMENT eSpace) override;
    void vxGetMemoData(const char* pszItem, int64_t llRecord, CAny* pclValue) override;
    void vxGetBestThumb(const char* pszItem, int64_t llRecord, int nMode, uint32_t nWidth, uint32_t nHeight,
                        CAny* pclValue) override;

    /// The same search is always the same object, as it was first evaluated in the files that are open.
    IOpFullTextVX* piGetOpFullText(const char* pszTable, const char* pszIndex, const char* pszText,
                                   int nOptions) override;
    IOpFullTextVX* piGetOpFullTextByName(const char* pszName) override;

    // ---- Reads and searches

    void xVLit(int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock, bool bForce) override;
    void xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) override;
    void xParseTable(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) override;
    void xParseTable(CItemData* pclItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) override;
    /// Moves a second position, for table controls, and gives in `*pllCount` the number of records moved.
    void vxTableVirtualMove(const char* pszItem, int64_t* pllCount, uint32_t dwMode,
                            CRecordedPosition* pclStart) override;
    bool bNbEnrNeedParse(const char* pszItem) override;

    void xVRecherche(const char* pszItem, const void* pValue, int nSize, uint32_t dwOptions) override;
    void xVRecherche(const char* pszItem, const CAny* pclValue, uint32_t dwOptions) override;
    using CDataAccess::xSearch;
    /// Ignores the filter.
    void xSearch(const char* pszItem, CLinkedRecord* pclLinked, const void* pValue, int nSize,
                 uint32_t dwOptions) override;
    void xVAnnuleRecherche(const char* pszItem) override;
    void xVChangeCle(const char* pszItem, int nMode, uint32_t dwOptions) override;
    void xVPositionCourante(int* pnPosition, const char* pszItem, _eVPRECISION ePrecision, uint32_t dwOptions) override;
    void xVPositionne(const char* pszItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions) override;

    // ---- Filters

    char* xpzVFiltre(const char* pszItem, const void* pMin, int nMinSize, bool bIncludeMin, const void* pMax,
                     int nMaxSize, bool bIncludeMax, const char* pszCondition, bool bConvert, int nValueForm) override;
    char* xpzVFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax, bool bIncludeMax,
                     const CAUStringManip& clCondition, bool bConvert) override;
    char* xpzVFiltre(const CAUStringManip& clCondition) override;
    char* xpzVFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax, bool bIncludeMax,
                     const CAUStringManip& clCondition) override;
    char* xpzVFiltre(const char* pszItem, const void* pMin, int nMinSize, bool bIncludeMin, const void* pMax,
                     int nMaxSize, bool bIncludeMax, const CAUStringManip& clCondition) override;
    using CDataAccess::_xpzSetMinMaxFilter;
    char* _xpzSetMinMaxFilter(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                              bool bIncludeMax, bool bConvert) override;
    void xVActiveFiltre(const char* pszItem) override;
    void xVDesactiveFiltre(const char* pszItem) override;
    void ReleaseFilter(bool bFreeCount) override;

    // ---- Saved positions

    /// No name, or "*", saves those of all the items.
    CRecordedPosition* xpclVSauvePosition(const char* pszItem, uint32_t dwOptions) override;
    void xVRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) override;
    void xVLiberePosition(CRecordedPosition* pclPosition) override;
    CRecordedPosition* xpclSavePosition(const char* pszItem) override;
    void vxRestorePosition(CRecordedPosition* pclPosition) override;
    void xSetValidPosition(const CItemData* pclItem) override;
    void vxSaveCurrentRecordAndPosition() override;
    void vxRestoreRecordAndPosition() override;
    /// Every item under a browse records its position, and goes back to it.
    void __SaveAllPosition();
    void __RestoreAllPosition();

    // ---- Changes. A command that fails undoes its cascade.

    void xVAjoute(uint32_t dwOptions) override;
    void xVModifie(int64_t llRecord, uint32_t dwOptions) override;
    void xVEcrit(int64_t llRecord, uint32_t dwOptions) override;
    void xVSupprime(int64_t llRecord, uint32_t dwOptions) override;
    void xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) override;
    void xVLibere() override;
    void xModify(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) override;
    void xDelete(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) override;
    void xCross(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions, uint16_t* pwState) override;
    /// These two do not wait for the end of a fill.
    void _xVAjoute(uint32_t dwOptions);
    void _xModify(int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions);

    void SetCheckModificationConflict(bool bCheck) { m_bCheckModificationConflict = bCheck; }
    bool bCheckModificationConflict() const { return m_bCheckModificationConflict; }
    /// Keeps copies of the record as it was read, as the file holds it, and as the program wanted it.
    void xCopyRecordsOnModificationError(const CRecord* pclRead, CRecord* pclFile, CRecord* pclUser);
    void vxErrModifiy_GetItemDataValue(CAny* pclValue, const char* pszItem, int nElement,
                                       _eVRECTYPE_MODIFYCONFLICT eRecord) override;
    void vxErrStatusModifiy_GetItemDataValue(int* pnState, _eVRECTYPE_MODIFYCONFLICT eRecord) override;

    // ---- Locks and transactions

    /// Drops the access's record locks first.
    eLOCKTYPE xeVBloqueFichier(eLOCKTYPE eLock) override;
    void xVDebloqueFichier() override;
    void xVInterditModif() override;
    void xVFinInterditModif() override;
    void xVBloqueNumEnr(int64_t llRecord, eLOCKTYPE eLock) override;
    void xVDebloqueNumEnr(int64_t llRecord) override;
    void xDeleteAllLocks(eDELETE_LOCKS_MODE eMode) override;
    void xVTransactionLibere() override;
    void vxFreeTransactionRecord(int64_t llRecord) override;
    bool vxbIsTransactionRecord(int64_t llRecord) override;

    // ---- Journal

    /// Makes the journal writer, unless there is one.
    void xOpenJournal(eCREATE eCreate, uint32_t dwJournals);
    bool vxbLockJournal(uint32_t nCommand, int64_t llRecord) override;
    void vxUnLockJournal(uint32_t nCommand, int64_t llRecord) override;
    void vxJournal(uint32_t nCommand, int64_t llRecord) override;
    void vxSuperFonctionStart() override;
    void vxJournalRecree(uint32_t dwJournals) override;
    void vxSearchHistory(CTString* pclResult, const char* pszItem, const CAny* pclValue, const char* pszItems,
                         uint32_t dwOptions, const char* pszFieldSeparator, const char* pszLineSeparator) override;
    void vxChangeLogOperationPath(const char* pszJournal, const char* pszOperations, const char* pszBackup) override;

    // ---- As the source of a query

    void xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                               _stSQLOPERATION* pstOperation, bool bInitialise) override;
    void xQueryMode_StartOperation(uint32_t dwOptions) override;
    void xQueryMode_KeepCurrentRecNum() override;
    void xQueryMode_ExecuteOperation(_stSQLOPERATION* pstOperation, uint32_t dwOptions) override;
    void xQueryMode_EndOperation() override;
    void xQueryMode_VRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) override;
    CRecordedPosition* xQueryMode_pclVSauvePosition(uint32_t dwOptions) override;
    // These three return null.
    char* xpzQueryMode_VFiltre(const char* pszItem, const void* pMin, uint32_t nMinSize, bool bIncludeMin,
                               const void* pMax, uint32_t nMaxSize, bool bIncludeMax, const char* pszCondition,
                               bool bConvert, int nValueForm) override;
    char* xpzQueryMode_VFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                               bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) override;
    char* xpzQueryMode_VFiltre(const char* pszCondition) override;
    void xQueryMode_VActiveFiltre(const char* pszItem) override;
    void xQueryMode_VDesactiveFiltre(const char* pszItem) override;
    bool bSameQueryParseItem(CItemData* pclItem, _eVORDER* peOrder) override;

    void xInitRouting() override;
    void SerializeRouting(CRecordGeneric* pclRecord) override;
    void SerializeRoutingNewRecord(CRecordGeneric* pclRecord) override;
    void DeserializeRouting(CRecordGeneric* pclRecord) override;
    void vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                             uint32_t nOffset) const override;

    // ---- Statistics. A count that is not available is -1.

    void xVStatCalcule(const char* pszItem, int nOption) override;
    bool xbGetStatisticAndSetLastUsedItemData(const char* pszItem, int64_t* pllRecords, int64_t* pllDuplicates,
                                              int64_t* pllInRange, const void* pMin, int nMinSize, const void* pMax,
                                              int nMaxSize) override;
    bool xbGetStatistic(const char* pszItem, int64_t* pllRecords, int64_t* pllDuplicates, int64_t* pllInRange,
                        const void* pMin, int nMinSize, const void* pMax, int nMaxSize) override;
    int64_t xllVStatNbEnr(const char* pszItem) override;
    int64_t xllStatNbRecord(const char* pszItem) override;
    int64_t xllVStatNbDoublon(const char* pszItem) override;
    int64_t xllStatNbDDuplicates(const char* pszItem) override;
    int64_t xllVStatNbEnrIntervalle(const char* pszItem, const void* pMin, int nMinSize, const void* pMax,
                                    int nMaxSize) override;
    int64_t xllVStatNbEnrIntervalle(const char* pszItem, const CAny* pclMin, const CAny* pclMax) override;
    int64_t xllStatNbRecordRange(const char* pszItem, const void* pMin, int nMinSize, const void* pMax,
                                 int nMaxSize) override;
    int64_t xllStatNbRecordRange(const char* pszItem, const CAny* pclMin, const CAny* pclMax, int nMinOption,
                                 int nMaxOption) override;
    bool bStatAvailable(const char* pszItem) override;
    int32_t vxlGetStatTime(const char* pszItem) override;

    // ---- Maintenance and settings of the table

    void xVReindexe(_eVNDXMODE eMode, IGaugeControl* piGauge, uint32_t nFillRate) override;
    int vxnGetReindexationInProgress(IGaugeControl* piGauge) override;
    void xVVerifieIndex(const char* pszItem, IGaugeControl* piGauge, CTString* pclReport) override;
    void xVInfoIndex(CDiskFile* pclFile) override;
    void xVImporteTexte(const char* pszFile, const char* pszItems, const char* pszSeparators, uint32_t dwOptions,
                        IGaugeControl* piGauge) override;
    void xUpgrade(CDataAccess* pclSource, CUpgrade* pclUpgrade, IGaugeControl* piGauge) override;
    /// To a path without extension; the extension is that of the data file.
    void xCopyFiles(const char* pszPath, const char* pszExtension);
    void vxVCopieFichierClientVersServeur(CNAVXConnection* pclConnection, const char* pszTarget, int nOptions,
                                          IGaugeControl* piGauge, const char* pszPassword) override;
    void xVMigreCleComposeeReliee(CItem* pclKey, const char* pszItem, IGaugeControl* piGauge) override;
    void vxExecuteSQLCommand(const char* pszCommand) override;
    void vxChangeReplicationPath(const char* pszDirectory) override;
    void vxSetTypeOfReplicat(_eVREPLICAT eType) override;
    void vxSetIdAutoBounds(int64_t llMin, int64_t llMax) override;
    void vxGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax) override;
    void vxGetNextIdAutoBounds(int64_t llCount, int64_t* pllMin, int64_t* pllMax) override;
    void vxVRecordInfo(int64_t llRecord, uint16_t* pwVersion, int32_t* plTime, int nOption) override;

    bool vbGetPropPasswordProtected(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropFile(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropDirectory(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropGenerationNumber(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropReplicationDirectory(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropAnalysisGUID(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropTableGUID(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropFillTerminated(int nProperty, CAny* pclValue, CXError* pclError) override;

    // ---- The fill of a result set

    uint32_t nGetFillingThreadId() const { return m_nFillingThreadId; }
    bool bFillTerminated() const { return m_bFillTerminated; }
    bool vbFillTerminated() const override { return m_bFillTerminated; }
    bool bUseIndexWhileFilling() const { return m_bUseIndexWhileFilling && !m_pclQueryRecCount; }

    // ---- Copy and serialised form

    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) override;
    /// The form is for a client's server access: a table access reads nothing of it.
    bool bDeserialize(CRZBuffer*, uint32_t) override { return true; }
    static CTableAccess* pDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions);

protected:
    void _xInit(CTable* pclTable);
    void _xInitParameters(bool bReset);
    void _ReleaseTable();
    /// The table, bound again in that mode if need be; eACCESS::None is the access's own mode.
    CTable* _xpclNeedTable(eACCESS eAccess = eACCESS::None) const {
        if (!m_pclTable) const_cast<CTableAccess*>(this)->_vxRedefineTable(true, pzGetPassword(), eAccess, true);
        return m_pclTable;
    }
    /// What _vxRedefineTable makes of the mode that it is given.
    eACCESS _eBindingAccess(eACCESS eAccess) const;
    /// Binds a table that the table manager has given, and gives back the reference that came with it.
    void _xAdoptTable(CTable* pclTable);
    void __xAllocRecords();
    void _xAllocOneRecord(CRef<CRecord>* ppclRecord);
    void _xCheckWritable(uint32_t nSite) const;

    /// Browses an item or, when there is one, a full-text search. `pllMoved` may be null.
    void _xParseTable(CItemData** ppclItem, IOpFullTextVX* piSearch, ePARSEDIRECTION eDirection, int64_t llCount,
                      uint64_t ullOptions, int64_t* pllMoved);
    void __xSearch(CItemData** ppclItem, CLinkedRecord* pclLinked, const void* pValue, int nSize, uint32_t dwOptions,
                   int32_t nValueForm);
    void _xVPositionCourante(int* pnPosition, CItemData* pclItem, _eVPRECISION ePrecision);
    void _xVPositionne(CItemData* pclItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions);
    void __xActivateFilter(CItemData* pclItem);
    void _xDeactivateFilter(CItemData* pclItem);

    CRecordedPosition* _xpclSavePosition(CItemData* pclItem, uint32_t dwOptions);
    CRecordedPosition* _xpclSaveAllPositions(uint32_t dwOptions);
    /// Returns the item of a single position; null for a list.
    CItemData* __xpclRestorePosition(CRecordedPosition* pclPosition, uint32_t dwOptions);
    void _xSaveCurrentKeyAndPosition();
    void _xRestoreCurrentKeyAndPosition();

    /// The vxpclCopyContext of this class and of those derived from it.
    template <class TAccess>
    static TAccess* s_xpclNewCopy(TAccess* pclSource, CContext* pclContext, CHashTableBounce* pclMap,
                                  ICopyContextInfo* piInfo, uint32_t dwOptions) {
        auto pclCopy = std::make_unique<TAccess>();
        pclCopy->vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
        return pclCopy.release();
    }

    CTable* m_pclTable = nullptr;  ///< counted for the context's table manager
    CDataAccess* m_pclRelatedAccess = nullptr;
    CRef<CRecord> m_pclCurrentRecord;
    CRef<CRecord> m_pclOriginalRecord;
    CRef<CRecord> m_pclNextCurrentRecord;
    CRef<CRecord> m_pclResultSetRecord;  ///< stands in for the current record while it is set
    CItemData* m_pclHeldItem = nullptr;  ///< counted; the browse item of a result set
    eACCESS m_eAccess = eACCESS::None;
    bool m_bAutomaticOpen = true;  ///< no open command has chosen the mode
    bool m_bCheckModificationConflict = true;

    std::atomic<uint32_t> m_nFillingThreadId = 0;
    std::atomic<bool> m_bFillTerminated = true;
    bool m_bUseIndexWhileFilling = false;
    int32_t m_nFillState = 0;

private:
    /// The course of one browse command, from candidate to candidate.
    struct stBROWSE;

    void __xBindTable(CTable* pclTable);
    void __xApplyLockMode();
    void __xEndCreation(bool bCreated);
    void __ReinitItemDataLocale();
    bool __bNativeTable() const;
    bool __bLocalJournal() const;
    CJournalSaveTable* __xpclGetJournal();
    void _xInitAllMemoItemsRPC(CRecord* pclRecord);

    bool __xbBeforeParse(CItemData** ppclItem, IOpFullTextVX** ppiSearch, stBROWSE& stBrowse);
    void __PrepareLoop(stBROWSE& stBrowse) const;
    /// False when the browse found no record to reach.
    bool __xbParseTableItem(CItemData** ppclItem, stBROWSE& stBrowse, int64_t llCount, int64_t* pllMoved);
    /// False at the end of the search's results.
    bool __xbParseTableFullText(COpFullTextVX* pclSearch, stBROWSE& stBrowse, int64_t llCount, int64_t* pllMoved);
    /// Sets `*pbEnd` when there is no record to reach.
    eLOCKTYPE __xeParseToRecord(bool* pbFound, CItemData** ppclItem, const stBROWSE& stBrowse, int64_t& llCount,
                                bool* pbEnd);
    bool __xbAcceptsCandidate(const CItemData* pclItem, uint64_t ullOptions);
    void __xParseLopp(stBROWSE& stBrowse, eLOCKTYPE ePrevious);
    void __xAfterParse(CItemData* pclItem, const stBROWSE& stBrowse, bool bFound, bool bInFile);
    void __CancelParse(CItemData* pclItem, bool bRewind);
    void __xAbandonParse(CItemData** ppclItem, CItemData* pclEntryItem, _eVORDER eEntryOrder, bool bRewind);
    void __xPlaceVirtualPosition(CItemData* pclItem, uint32_t dwMode, CRecordedPosition* pclStart);
    void __xMoveVirtualPosition(CItemData* pclItem, int64_t llAsked, int64_t* pllMoved);

    char* __xpzSetFilter(CItemData* pclItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax, bool bIncludeMax,
                         const CAUStringManip& clCondition, bool bConvert, bool bTableConverts);
    CItemData* __xpclGetQueryFilterKey(const char* pszItem, uint32_t nSite) const;
    void __xFollowSQLFilter();

    CRecordedPosition* __xpclSavePosition(CItemData* pclItem, uint32_t dwOptions);
    CLastItem* __xpclNewItemPosition(CItemData* pclItem, uint32_t dwOptions);
    void __xSaveFilterState(CRecordedPosition* pclPosition);
    void __xRestoreItemPosition(CLastItem* pclMember, uint32_t dwOptions);
    void __xRestoreBounds(const CLastItem* pclMember);
    void __xRestoreFilterState(CRecordedPosition* pclPosition, uint32_t dwOptions);
    void __xRestoreRecord(CItemData* pclItem, CRecordedPosition* pclPosition, uint32_t dwOptions);
    void __xSaveCurrentRecord();
    void __xRestoreCurrentRecord();
    CLastItemLight* __xpclGetLastItemLight(CItemData* pclItem, bool bCreate);

    void __xCheckIdAuto(uint32_t dwOptions, uint32_t nSite) const;
    void __PrepareChange(eOPERATION eOperation, uint32_t dwOptions);
    void __xExecuteOperation(int64_t llRecord, eOPERATION eOperation, uint32_t dwOptions, uint16_t* pwState);
    bool __bCascadeStaysLocked() const;
    CRecord* __pclGetConflictRecord(_eVRECTYPE_MODIFYCONFLICT eRecord) const;
    void __FreeErrModifyRecord();
    void __FreeFileRecord();

    bool __xbGetStatistic(CItemData* pclItem, int64_t* pllRecords, int64_t* pllDuplicates, int64_t* pllInRange,
                          const void* pMin, int nMinSize, const void* pMax, int nMaxSize);
    int64_t __xllStatNbRecordRange(CItemData* pclItem, const CAny* pclMin, const CAny* pclMax, bool bExcludeMin,
                                   bool bExcludeMax);

    CRef<CRecord> m_pclSavedCurrentRecord;
    CRef<CRecord> m_pclSavedOriginalRecord;
    CRef<CLastItemLight> m_pclSavedLastItem;
    // The last modification conflict.
    CRef<CRecord> m_pclConflictReadRecord;
    CRef<CRecord> m_pclFileRecord;
    CRef<CRecord> m_pclConflictUserRecord;
    std::set<int64_t> m_clOperationRecords;  ///< those that the running UPDATE or DELETE will change
    CRef<CRecordedPosition> m_pclVirtualPosition;
    std::vector<CRef<COpFullTextVX>> m_apclFullTextSearches;
};
