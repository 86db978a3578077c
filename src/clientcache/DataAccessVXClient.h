#pragma once

#include <functional>
#include <optional>

#include "access/DataAccess.h"
#include "base/Ref.h"
#include "client/Reconnectable.h"
#include "items/ItemData.h"
#include "items/Record.h"

class CCacheEnreg;
class CCachePage;
class CFilterProperty;
class CHashTerminateDataAccess;
class CNAVXConnection;
class CRecordedPositionVXClient;

/// Writes a filter as the reconnection of an access or of a saved position carries it: its condition, then its kind,
/// then for bounds the item and the two values. Without a filter, an empty condition and the kind 0.
void WriteReconnectFilter(CRZBuffer& clPart, CVXClient* pclClient, const CFilterProperty* pclFilter);

/// The access to a table of a database server. There is no table object: every operation is a request to an access
/// that the server keeps for this one, and reads go through the pages of its browse items and the process's record
/// cache of the file.
class CDataAccessVXClient : public IReconnectable, public CDataAccess {
public:
    /// Nobody holds it yet. `bUser`: the program holds it under its name.
    static CDataAccessVXClient* s_xpclNew(const char* pszName, CDataAccessParameters* pclParameters,
                                          CContext* pclContext, bool bUser);
    CDataAccessVXClient(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext,
                        uint32_t dwOpenOption);
    /// For vxCopyContext to fill.
    CDataAccessVXClient() = default;
    ~CDataAccessVXClient() override;

    /// Binds the session of the table's connection.
    void xConstructor();
    /// Has the server open its own access.
    void xInit(bool bCheck, bool bOwnDescription);
    /// When its server ends accesses in batches, ends the access here and hands its references to the batch.
    void Terminate(CHashTerminateDataAccess* pclBatch);

    /// Whether the server has an access for this one.
    virtual bool bIsInit() const { return m_dwDataAccessServer != 0; }
    /// Filters by the condition of an SQL filter, which the server evaluates.
    virtual void xSetFilter(ISQLFilter* piFilter, bool bInitCount);

    /// As CTable::xpszGetTableIdCSGUID or xpszGetTableIdCSIP gives it; null before the first opening.
    const char* pszGetIdentificationTable() const {
        return m_sIdentification.bEstVide() ? nullptr : m_sIdentification.pszGet();
    }

    // Its share of the requests that open or close several files at once.

    /// Names the access in such a request, and in the reply. Never 0.
    uint32_t dwGetListTag() const { return vdwGetNativeAccessId(); }
    /// Both add one part, which begins with the tag.
    void VOuvreListStart(CSerialiseClientServeur* pclRequest, const char* pszPassword);
    void VCreationSiInexistantListStart(CSerialiseClientServeur* pclRequest, const char* pszPassword, bool bLinks);
    /// Reads what follows the tag and the status.
    void VOuvreListEnd(CRZBuffer* pclPart);
    /// The server has closed the file.
    void VFermeList();

    /// The session of the table's connection, and the shared cache of the records of its file.
    CNAVXConnection* pclGetNAVXConnection() const { return m_pclSession.get(); }
    CCacheEnreg* pclGetCacheEnreg() const { return m_pclCacheEnreg.get(); }
    /// Reads the state of the access that the server sent.
    bool bDeserializeTableAccess(CRZBuffer* pclBuffer);

    // ---- The face of the SQL library

    int64_t xllStatNbRecordRange(const char* pszItem, const CAny* pclMin, const CAny* pclMax, int nMinOption,
                                 int nMaxOption) override;
    int64_t xllVNbEnr(uint32_t dwStates, uint32_t dwOptions) override;
    int64_t xllStatNbRecord(const char* pszItem) override;
    int64_t xllStatNbDDuplicates(const char* pszItem) override;
    void xVModifie(int64_t llRecord, uint32_t dwOptions) override;
    void xVAjoute(uint32_t dwOptions) override;
    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::ServerTable; }
    void xVAnnuleRecherche(const char* pszItem) override;
    uint32_t vxdwGetCharset() override { return m_dwCharset; }

    // ---- Table, description and open state

    CTable* pclGetTable() const override { return nullptr; }
    bool bIsOpen() const override { return m_dwDataAccessServer != 0; }
    bool vbNeedOpen(eACCESS, bool) override { return m_bNeedOpen; }
    bool bMonoTable() const override { return true; }
    bool bNbEnrNeedParse(const char* pszItem) override;
    void xDeleteAllLocks(eDELETE_LOCKS_MODE eMode) override;
    void xSetValidPosition(const CItemData*) override {}
    /// The cache settings of an item's pages are this client's; the other statuses are told to the server too.
    int32_t vxnSetStatus(const char* pszItem, eSTATUS eStatus, int32_t nValue, bool bNotify) override;
    /// An item's setting of its pages for the three cache statuses, or that of the table for no item or "*".
    uint32_t dwGetCachePage(const char* pszItem, eSTATUS eStatus);

    // ---- Records

    void vxGetMemoData(const char* pszItem, int64_t llRecord, CAny* pclValue) override;
    void vxGetBestThumb(const char* pszItem, int64_t llRecord, int nMode, uint32_t nWidth, uint32_t nHeight,
                        CAny* pclValue) override;
    void xReadItemMemo(CRecord* pclRecord, uint32_t nMemo, int nOption) override;
    void xReadItemMemoHeader(CRecord* pclRecord, uint32_t nMemo, int nOption, bool bThumbnails) override;
    /// The three records are made from the description at their first use.
    CRecord* pclGetCurrentRecord() const override {
        __EnsureRecords();
        return m_pclCurrentRecord.get();
    }
    CRecord* pclGetCurrentRecord(const CItemData*) const override { return pclGetCurrentRecord(); }
    CRecord* pclGetOriginalRecord() const override {
        __EnsureRecords();
        return m_pclOriginalRecord.get();
    }
    void SetCurrentRecord(CRecord* pclRecord) override { m_pclCurrentRecord = CRef<CRecord>::Share(pclRecord); }
    void xUpdateRecordToRZVX(const void* pBuffer, uint32_t nSize) override;
    void xUpdateRecordFromRZVX(void* pBuffer, uint32_t nSize) override;
    eDATATYPE eGetSourceType() override { return eDATATYPE::ServerLocal; }
    void vxErrModifiy_GetItemDataValue(CAny* pclValue, const char* pszItem, int nElement,
                                       _eVRECTYPE_MODIFYCONFLICT eRecord) override;
    void vxErrStatusModifiy_GetItemDataValue(int* pnState, _eVRECTYPE_MODIFYCONFLICT eRecord) override;

    // ---- Routing: a server table has none of its own

    void xInitRouting() override;
    void SerializeRouting(CRecordGeneric*) override {}
    void SerializeRoutingNewRecord(CRecordGeneric*) override {}
    void DeserializeRouting(CRecordGeneric*) override {}
    void SetRecordRoutingOffset(uint32_t) override {}
    void vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                             uint32_t nOffset) const override {
        _GetTabCurrentRecId(m_pclCurrentRecord.get(), pclAccesses, pclIds, nOffset);
    }

    // ---- Query mode

    void xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                               _stSQLOPERATION* pstOperation, bool bInitialise) override;
    void xQueryMode_StartOperation(uint32_t) override {}
    void xQueryMode_KeepCurrentRecNum() override {}
    void xQueryMode_ExecuteOperation(_stSQLOPERATION*, uint32_t) override {}
    void xQueryMode_EndOperation() override {}
    void xQueryMode_VRetourPosition(CRecordedPosition*, uint32_t) override {}
    CRecordedPosition* xQueryMode_pclVSauvePosition(uint32_t) override { return nullptr; }
    char* xpzQueryMode_VFiltre(const char* pszItem, const void* pMin, uint32_t nMinSize, bool bIncludeMin,
                               const void* pMax, uint32_t nMaxSize, bool bIncludeMax, const char* pszCondition,
                               bool bConvert, int nValueForm) override;
    char* xpzQueryMode_VFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                               bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) override;
    char* xpzQueryMode_VFiltre(const char* pszCondition) override;
    void xQueryMode_VActiveFiltre(const char* pszItem) override;
    void xQueryMode_VDesactiveFiltre(const char* pszItem) override;
    bool bQuery_CheckWriteAllowed() const override { return true; }

    // ---- Commands

    void xVCreation(eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) override;
    void xVCreationSiInexistant(eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) override;
    void xVFerme(bool bReset) override;
    void xVSupprimeTout() override;
    void xVSupprime(int64_t llRecord, uint32_t dwOptions) override;
    void xVEcrit(int64_t llRecord, uint32_t dwOptions) override;
    void xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) override;
    void xVLibere() override;
    void xVTransactionLibere() override;
    void vxFreeTransactionRecord(int64_t llRecord) override;
    void xVLit(int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock, bool bForce) override;
    void xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) override;
    void xVRecherche(const char* pszItem, const void* pValue, int nSize, uint32_t dwOptions) override;
    void xVRecherche(const char* pszItem, const CAny* pclValue, uint32_t dwOptions) override;
    eLOCKTYPE xeVBloqueFichier(eLOCKTYPE eLock) override;
    void xVDebloqueFichier() override;
    void xVDebloqueFichierAndDeleteAllLocks() override;
    void xVInterditModif() override;
    void xVFinInterditModif() override;
    void xVBloqueNumEnr(int64_t llRecord, eLOCKTYPE eLock) override;
    void xVDebloqueNumEnr(int64_t llRecord) override;
    void xVInfoIndex(CDiskFile*) override {}
    void xVInfoBlocage(char** ppszInfo, int64_t llRecord) override;
    int64_t llVNumEnr() const override { return m_pclCurrentRecord ? m_pclCurrentRecord->llGetRecNum() : recnum::None; }
    void xVChangeCle(const char* pszItem, int nMode, uint32_t dwOptions) override;
    CRecordedPosition* xpclVSauvePosition(const char* pszItem, uint32_t dwOptions) override;
    void xVRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) override;
    void xVLiberePosition(CRecordedPosition* pclPosition) override;
    void xVPositionCourante(int* pnPosition, const char* pszItem, _eVPRECISION ePrecision, uint32_t dwOptions) override;
    void xVPositionne(const char* pszItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions) override;
    void xVPasse(const char* pszPassword) override;
    void xVReindexe(_eVNDXMODE eMode, IGaugeControl* piGauge, uint32_t nFillRate) override;
    void xVVerifieIndex(const char*, IGaugeControl*, CTString*) override {}
    void xConnectStatusItemSource(const char* pszItem, eSTATUSITEMSOURCE eSource, bool bDefaults) override;
    /// Switches the three integrity checks of the links of this access and, when its settings are its own, of its
    /// server access too, which checks them. Throws a CXError.
    void xSetOwnIntegrityCheck(bool bCheck);
    void xVImporteTexte(const char* pszFile, const char* pszItems, const char* pszSeparators, uint32_t dwOptions,
                        IGaugeControl* piGauge) override {
        _xVImporteTexte(pszFile, pszItems, pszSeparators, dwOptions, piGauge);
    }
    void xVStatCalcule(const char* pszItem, int nOption) override;
    int64_t xllVStatNbDoublon(const char* pszItem) override;
    int64_t xllVStatNbEnr(const char* pszItem) override;
    int64_t xllVStatNbEnrIntervalle(const char* pszItem, const void* pMin, int nMinSize, const void* pMax,
                                    int nMaxSize) override;
    int64_t xllVStatNbEnrIntervalle(const char* pszItem, const CAny* pclMin, const CAny* pclMax) override;
    char* xpzVFiltre(const char* pszItem, const void* pMin, int nMinSize, bool bIncludeMin, const void* pMax,
                     int nMaxSize, bool bIncludeMax, const char* pszCondition, bool bConvert, int nValueForm) override;
    char* xpzVFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax, bool bIncludeMax,
                     const CAUStringManip& clCondition, bool bConvert) override;
    char* xpzVFiltre(const CAUStringManip& clCondition) override;
    void xVActiveFiltre(const char* pszItem) override;
    void xVDesactiveFiltre(const char* pszItem) override;
    _eVRECORDSTATE xeVEtat(int64_t llRecord) override;
    void vxTableVirtualMove(const char* pszItem, int64_t* pllCount, uint32_t dwMode,
                            CRecordedPosition* pclStart) override;

    // ---- The engine's own record operations: the server does them

    void xModify(int64_t, CLinkedRecord*, uint32_t) override {}
    void xDelete(int64_t, CLinkedRecord*, uint32_t) override {}
    void xCross(int64_t, CLinkedRecord*, uint32_t, uint16_t*) override {}
    CRecordedPosition* xpclSavePosition(const char*) override { return nullptr; }
    void vxRestorePosition(CRecordedPosition*) override {}
    /// The browse of a result set or a query over this file is the program's own browse: the server walks it.
    void xParseTable(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) override {
        xVLitxxx(pszItem, eDirection, llCount, dwOptions);
    }
    void xParseTable(CItemData* pclItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) override {
        xVLitxxx(pclItem ? pclItem->pszGetNAME() : nullptr, eDirection, llCount, dwOptions);
    }
    void xSearch(const char*, CLinkedRecord*, const void*, int, uint32_t) override {}
    using CDataAccess::xSearch;
    bool xbGetStatisticAndSetLastUsedItemData(const char*, int64_t*, int64_t*, int64_t*, const void*, int, const void*,
                                              int) override {
        return false;
    }
    bool xbGetStatistic(const char*, int64_t*, int64_t*, int64_t*, const void*, int, const void*, int) override {
        return false;
    }
    int64_t xllStatNbRecordRange(const char*, const void*, int, const void*, int) override { return -1; }

    // ---- Client and server

    bool vbUseDBOnServer(CNAVXConnection* pclConnection, const char* pszDatabase) override;
    void xReOpenSameMode() override;
    uint32_t xnVVersion() override;
    int32_t vxlGetStatTime(const char* pszItem) override;
    void vxSetIdAutoBounds(int64_t llMin, int64_t llMax) override;
    void vxGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax) override;
    void vxGetNextIdAutoBounds(int64_t llCount, int64_t* pllMin, int64_t* pllMax) override;
    void vxJournalRecree(uint32_t dwJournals) override;
    void vxVRecordInfo(int64_t llRecord, uint16_t* pwCounter, int32_t* plSize, int nOption) override;
    void vxSearchHistory(CTString* pclResult, const char* pszItem, const CAny* pclValue, const char* pszItems,
                         uint32_t dwOptions, const char* pszFieldSeparator, const char* pszLineSeparator) override;
    bool vbAutoIndexing(int64_t llRecord) override;
    int vxnGetReindexationInProgress(IGaugeControl* piGauge) override;
    bool vbGetPropFile(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropDirectory(int nProperty, CAny* pclValue, CXError* pclError) override;
    /// These come from the description of the analysis, whatever the server sent.
    bool vbGetPropDescribedName(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropDescribedFile(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropDescribedDirectory(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropAnalysisGUID(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropLogDirectory(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropLogBackupDirectory(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropOPLogDirectory(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropPasswordProtected(int nProperty, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropGenerationNumber(int nProperty, CAny* pclValue, CXError* pclError) override;
    uint32_t dwGetDataAccessServer() override { return m_dwDataAccessServer; }

    // ---- Copy for another context: the server copies its own access, whose reference the patch takes

    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    using CDataAccess::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CDataAccessVXClient* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) override;

    // ---- Reconnection

    /// Writes the access's part, then those of its pages and of its locks.
    void vxReconnect(CReconnectInfo* pclInfo) override;
    void vxReconnectPatch(CReconnectInfo* pclInfo, CRZBuffer* pclAnswer) override;
    uint32_t veGetReconnectID() override { return reconnect::DataAccess; }

    /// The record number that 0 stands for: that of the record last read. Fails when none was read.
    int64_t _vxllGetRealRecNum(int64_t llRecord) const;
    void vxCurrentRecordMustBeDefined() const;
    /// The record becomes the current and the original one.
    void xUpdateCurrentRecord(const CRecord* pclRecord);

protected:
    void _vTerminate() override;
    void _vxSetSpace(const char* pszItem, eVSPACEMANAGMENT eSpace) override;
    void _xVOuvre(eACCESS eAccess, uint32_t dwOptions, const char* pszPassword) override;
    void __vxReinitRecords(CTableDesc* pclOld, CTableDesc* pclNew) override;

private:
    /// A search on a value in the form of a record (`keyconversion::UTF16`) or of the platform's wide characters.
    void __xVRecherche(CItemData* pclItem, const void* pValue, int nSize, uint32_t dwOptions, int32_t nConversion);
    friend class CDataAccessVXClientTest;

    CVXClient* __pclClient() const;
    const char* __pszDatabase() const;
    bool __bHas(uint32_t nCapability) const;
    void __xNeed(uint32_t nCapability, uint32_t nSite) const;
    uint32_t __nContext() const;
    CRecord* __pclNewRecord() const;
    void __AllocateRecords() const;
    /// Made when a description allows it; never throws.
    void __EnsureRecords() const;
    /// The records, which must exist by now.
    void __xNeedRecords() const;
    static uint32_t __dwModeWord(eACCESS eMode);
    void __xRefreshCacheAfterCreation(CSerialiseClientServeur& clReply);
    void __xReadInitReply(CSerialiseClientServeur& clReply, uint32_t dwResult, bool bDescription);
    /// Gives the server's access settings of its own too, once there is one, when this access has them.
    void __xSendPrivateStatus();
    /// Gives the server's access the links' checks that this access switched, once there is one.
    void __xSendOwnIntegrity();
    void __xSetCacheEnreg(const char* pszId, const char* pszPhysicalName, const char* pszDirectory);
    void __DropCacheEnreg();
    void __Count();
    void __Uncount();
    void __xPatchAndSetDescription(CTableDesc* pclDesc);
    void __xAddRep();
    void __ReinitDataAccess(bool bFull);
    void __Terminate();
    void __xWriteLinks(CSerialiseClientServeur* pclRequest, bool bLinks);
    CCachePage* __xpclPrepareBrowse(CItemData* pclItem, ePARSEDIRECTION eDirection, uint32_t* pdwOptions);
    void __AfterAddWriteModify(CSerialiseClientServeur& clReply, eOPERATION eOperation, uint32_t dwOptions,
                               int64_t llRecord, uint16_t* pwCounter);
    void __xWriteRecord(eOPERATION eOperation, int64_t llRecord, uint32_t dwOptions);
    void __UpdateLocksAfterWrite(int64_t llRecord, eLOCKTYPE eOld, eLOCKTYPE eNew, uint16_t wCounter);
    void __DeleteFromPages(int64_t llRecord);
    /// The description of the table in the analysis, found by its original name.
    const CTableDesc* __xpclGetLocalDescription() const;
    /// The error of a reply's part 0, into the caller's error object.
    void __ReadReplyError(CSerialiseClientServeur& clReply, CXError* pclError) const;
    /// The record's memo for the item, read from the server; null when the record has none.
    CMemo* __xpclReadMemo(CRecord* pclRecord, uint32_t nMemo, bool bHeaderOnly, int nFlag, bool bThumbnails);
    void __MarkAllPages(bool bChanged, bool bKeepFilter);
    /// The filter mark goes from the page of the former filter's item to that of this one, around the recording of
    /// the new filter; every page learns that the filter changed.
    void __NewFilter(CItemData* pclItem, const std::function<void()>& fnRecord);
    bool __bFilterIsActive() const;
    void __xActivationFilter(bool bActivate);
    void __xVDesactiveFiltreLocal();
    /// The filtered items come back from a saved position, and their pages are marked.
    void __SetFilterFromPosition(const CRecordedPosition* pclPosition);
    /// The item's page saves where it stands; the position takes the access's filtered items.
    CRecordedPositionVXClient* __xpclSaveItemPosition(CItemData* pclItem, uint32_t dwOptions);

    mutable CRef<CRecord> m_pclCurrentRecord;
    mutable CRef<CRecord> m_pclOriginalRecord;
    mutable CRef<CRecord> m_pclReplyRecord;
    CTString m_sIdentification;
    CRef<CCacheEnreg> m_pclCacheEnreg;
    bool m_bNeedOpen = true;
    uint32_t m_dwOpenOption = 0;
    eACCESS m_eOpenMode = eACCESS::None;
    CRef<CRecord> m_pclConflictRead;
    CRef<CRecord> m_pclConflictFile;
    CRef<CRecord> m_pclConflictUser;
    uint32_t m_dwRecordFormat = 32;
    uint32_t m_dwCharset = 0;
    /// Whether the settings are this access's own (and from the defaults), apart from the table's in the context.
    bool m_bPrivateStatus = false;
    bool m_bPrivateDefaults = false;
    /// The integrity checks of this access's own links, when it switched them.
    std::optional<bool> m_obOwnIntegrity;
    CRef<CNAVXConnection> m_pclSession;
    bool m_bCounted = false;
};
