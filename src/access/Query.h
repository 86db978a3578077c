#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "access/DataAccess.h"
#include "items/ItemDataQuery.h"
#include "items/RecordGeneric.h"
#include "storage/HashItemDataQuery.h"

/// The accesses that present the result of a query in place of a table: the named query, products, joins and unions.
/// Each node of a query's tree has one or more sources, which it holds with one reference; the SQL library builds the
/// tree through the table manager and hands each node the description of its columns.
///
/// The table commands that mean nothing on a query do nothing here, and those that answer give no record; the named
/// query refuses what the program may not do. The order of the virtual operations is fixed.
class CQuery : public CDataAccess {
public:
    CQuery(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext);
    /// For vxCopyContext to fill.
    CQuery();
    ~CQuery() override;

    eDATATYPE eGetSourceType() override { return eDATATYPE::Query; }
    bool vbQuery() const override { return true; }
    bool bNbEnrNeedParse(const char* /*pszItem*/) override { return true; }

    // ---- What has no meaning on a query

    int64_t xllStatNbRecordRange(const char*, const CAny*, const CAny*, int, int) override { return -1; }
    int64_t xllStatNbRecordRange(const char*, const void*, int, const void*, int) override { return -1; }
    int64_t xllStatNbRecord(const char*) override { return -1; }
    int64_t xllStatNbDDuplicates(const char*) override { return -1; }
    int64_t xllVNbEnr(uint32_t, uint32_t) override { return -1; }
    int64_t llVNumEnr() const override { return -1; }
    void xVModifie(int64_t, uint32_t) override {}
    void xVAjoute(uint32_t) override {}
    void xVSupprime(int64_t, uint32_t) override {}
    void xVEcrit(int64_t, uint32_t) override {}
    void xVRaye(int64_t, uint32_t, uint16_t*) override {}
    void xVLibere() override {}
    void xVLit(int64_t, uint64_t, eLOCKTYPE, bool) override {}
    void xVLitxxx(const char*, ePARSEDIRECTION, int64_t, uint64_t) override {}
    void xVRecherche(const char*, const void*, int, uint32_t) override {}
    void xVRecherche(const char*, const CAny*, uint32_t) override {}
    void xVCreation(eACCESS, const char*, uint32_t) override {}
    void xVCreationSiInexistant(eACCESS, const char*, uint32_t) override {}
    void xVFerme(bool) override {}
    void xVSupprimeTout() override {}
    void xVDebloqueFichier() override {}
    void xVBloqueNumEnr(int64_t, eLOCKTYPE) override {}
    void xVDebloqueNumEnr(int64_t) override {}
    void vxVAttacheMemo(const char*, const char*, CMemoE::eUSERMEMOTYPE, uint32_t, const char*, uint32_t) override {}
    void vxVExtraitMemo(const char*, const char*) override {}
    void xVInfoIndex(CDiskFile*) override {}
    void xVChangeCle(const char*, int, uint32_t) override {}
    void xVRetourPosition(CRecordedPosition*, uint32_t) override {}
    void xVLiberePosition(CRecordedPosition*) override {}
    void xVPositionCourante(int*, const char*, _eVPRECISION, uint32_t) override {}
    void xVPositionne(const char*, uint32_t, _eVPRECISION, uint32_t) override {}
    void xVPasse(const char*) override {}
    void xVReindexe(_eVNDXMODE, IGaugeControl*, uint32_t) override {}
    void xVVerifieIndex(const char*, IGaugeControl*, CTString*) override {}
    void xVImporteTexte(const char*, const char*, const char*, uint32_t, IGaugeControl*) override {}
    void xVStatCalcule(const char*, int) override {}
    void xVActiveFiltre(const char*) override {}
    void xVDesactiveFiltre(const char*) override {}
    void xQueryMode_VActiveFiltre(const char*) override {}
    void xQueryMode_VDesactiveFiltre(const char*) override {}
    void xDeleteAllLocks(eDELETE_LOCKS_MODE) override {}
    void xSetValidPosition(const CItemData*) override {}
    void SetCurrentRecord(CRecord*) override {}
    void vxGetMemoData(const char*, int64_t, CAny*) override {}
    void xUpdateRecordToRZVX(const void*, uint32_t) override {}
    void xUpdateRecordFromRZVX(void*, uint32_t) override {}
    void xInitRouting() override {}
    void SetRecordRoutingOffset(uint32_t) override {}
    void SerializeRouting(CRecordGeneric*) override {}
    void SerializeRoutingNewRecord(CRecordGeneric*) override {}
    void DeserializeRouting(CRecordGeneric*) override {}
    void xModify(int64_t, CLinkedRecord*, uint32_t) override {}
    void xDelete(int64_t, CLinkedRecord*, uint32_t) override {}
    void xCross(int64_t, CLinkedRecord*, uint32_t, uint16_t*) override {}
    void vxRestorePosition(CRecordedPosition*) override {}
    void xParseTable(const char*, ePARSEDIRECTION, int64_t, uint32_t) override {}
    void xParseTable(CItemData*, ePARSEDIRECTION, int64_t, uint32_t) override {}
    void xSearch(const char*, CLinkedRecord*, const void*, int, uint32_t) override {}
    using CDataAccess::xSearch;
    void _xVOuvre(eACCESS, uint32_t, const char*) override {}

    CRecordedPosition* xpclVSauvePosition(const char*, uint32_t) override { return nullptr; }
    CRecordedPosition* xpclSavePosition(const char*) override { return nullptr; }
    char* xpzVFiltre(const char*, const void*, int, bool, const void*, int, bool, const char*, bool, int) override {
        return nullptr;
    }
    char* xpzVFiltre(const char*, const CAny*, bool, const CAny*, bool, const CAUStringManip&, bool) override {
        return nullptr;
    }
    char* xpzVFiltre(const CAUStringManip&) override { return nullptr; }
    using CDataAccess::xpzVFiltre;
    char* xpzQueryMode_VFiltre(const char*, const void*, uint32_t, bool, const void*, uint32_t, bool, const char*, bool,
                               int) override {
        return nullptr;
    }
    char* xpzQueryMode_VFiltre(const char*, const CAny*, bool, const CAny*, bool, const CAUStringManip&,
                               bool) override {
        return nullptr;
    }
    char* xpzQueryMode_VFiltre(const char*) override { return nullptr; }
    eLOCKTYPE xeVBloqueFichier(eLOCKTYPE) override { return eLOCKTYPE::NoLock; }
    CTable* pclGetTable() const override { return nullptr; }
    bool bMonoTable() const override { return false; }
    CRecord* pclGetCurrentRecord() const override { return nullptr; }
    /// That of the item's own access.
    CRecord* pclGetCurrentRecord(const CItemData* pclItem) const override;
    CRecord* pclGetOriginalRecord() const override { return nullptr; }
    bool xbGetStatistic(const char*, int64_t*, int64_t*, int64_t*, const void*, int, const void*, int) override {
        return false;
    }
    bool xbGetStatisticAndSetLastUsedItemData(const char*, int64_t*, int64_t*, int64_t*, const void*, int, const void*,
                                              int) override {
        return false;
    }
    CDataAccess* vxpclCopyContext(CContext*, CHashTableBounce*, ICopyContextInfo*, uint32_t) override {
        return nullptr;
    }
    int64_t xllVStatNbDoublon(const char*) override { return 0; }
    int64_t xllVStatNbEnr(const char*) override { return 0; }
    int64_t xllVStatNbEnrIntervalle(const char*, const void*, int, const void*, int) override { return 0; }
    int64_t xllVStatNbEnrIntervalle(const char*, const CAny*, const CAny*) override { return 0; }
    _eVRECORDSTATE xeVEtat(int64_t) override;
    /// Marks the record as a new one, and clears no value.
    void xVRAZ(const char* pszItem, uint32_t dwOptions, CRecord* pclRecord) override;

    // ---- Items

    /// Throws err::UnknownItem when the query has no such visible column.
    CItemData* xpiExternalGetItemData(const char* pszItem) override;
    /// By column name alone.
    CItemData* pclGetItemData(const char* pszItem) const override;
    /// By column and table name.
    CItemData* vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) override;
    const char* pszGetDefaultParsingItemName() override;

    // ---- The operations that this class adds, in their fixed order

    /// Builds the node's columns from the SQL library's description.
    virtual void vxQuery_InitItemData(IEnumInfoRubrique* piColumns, int nMode) = 0;
    using CDataAccess::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CQuery* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual void xWrite() {}

    uint32_t nGetRecordSizeAtInit() const { return m_nRecordSizeAtInit; }
    CRecordGeneric* pclGetValuedRecord() const { return m_pclValuedRecord.get(); }

protected:
    void _vTerminate() override;
    void _vxQuery_InitCalculateItem() override;
    void _vxQuery_InitValuedRecord() override;
    void _vxQuery_AddNormalItemData(CDataAccess* pclSource, const IInfoRubrique* piColumn,
                                    const char* pszTable) override;
    void _vxQuery_AddNormalItemData(CDataAccess* pclSource, CItemData* pclItem, const IInfoRubrique* piColumn) override;
    void _vxQuery_AddValuedItemData(CDataAccess* pclSource, IInfoRubrique* piColumn) override;
    void _vxAddItemData(CItemData* pclItem) override;

    /// Appends an item that the query shows, with the query as the access that messages name.
    void _xAddItemData(const IInfoRubrique* piColumn, CItemData* pclItem);
    /// Enters a column in the column table, with one reference.
    void _xAddQueryColumn(const char* pszAlias, const char* pszTable, CItemData* pclItem);
    /// A copy that the named query owns of a source item, bound to the source item's own access.
    CItemData* _xpclQuery_GetItemDataCopy(CItemData* pclSource, const IInfoRubrique* piColumn);
    void _FreeQueryColumns();
    CItemData* _pclFindColumn(const char* pszTable, const char* pszItem, CItemDataQuery::eSEARCHMODE eMode) const;

    CRef<CRecordGeneric> m_pclValuedRecord;
    std::vector<int32_t> m_anElement;
    std::vector<uint32_t> m_anOffset;
    CHashItemDataQuery m_clColumns{19};
    std::vector<CItemDataQuery*> m_apclColumns;  ///< the same entries, in the order in which they came; counted
    uint32_t m_nValuedRecordSize = 0;
    uint32_t m_nQueryRecordSize = 0;
    uint32_t m_nRecordSizeAtInit = 0;
};

/// The access that the program sees under a query's name. It owns the top node of the query's tree, its source, and
/// turns each command into query-mode operations on it; it writes through only when the query reads one table.
class CQueryAccess : public CQuery {
public:
    /// Takes a reference on the source.
    CQueryAccess(const char* pszName, const char* pszSQL, CDataAccess* pclSource, CDataAccessParameters* pclParameters,
                 CContext* pclContext);
    CQueryAccess();
    ~CQueryAccess() override;

    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::Query; }
    CDataAccess* pclGetSourceDataAccess() const { return m_pclSource.get(); }
    void vxQuery_InitItemData(IEnumInfoRubrique* piColumns, int nMode) override;
    /// Builds the description of the query's columns, once they exist.
    void xQuery_InitTableDesc();

    // ---- Forwarded to the source

    bool bIsOpen() const override;
    bool vbNeedOpen(eACCESS eAccess, bool bAutomatic) override;
    bool bMonoTable() const override;
    bool bQuery_CheckWriteAllowed() const override;
    void xDeleteAllLocks(eDELETE_LOCKS_MODE eMode) override;
    void xVFerme(bool bReset) override;
    void xVLibere() override;
    void xVLit(int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock, bool bForce) override;
    eLOCKTYPE xeVBloqueFichier(eLOCKTYPE eLock) override;
    void xVDebloqueFichier() override;
    void xVBloqueNumEnr(int64_t llRecord, eLOCKTYPE eLock) override;
    void xVDebloqueNumEnr(int64_t llRecord) override;
    void vxVAttacheMemo(const char* pszItem, const char* pszFile, CMemoE::eUSERMEMOTYPE eType, uint32_t dwBinaryType,
                        const char* pszInfo, uint32_t dwOptions) override;
    void vxVExtraitMemo(const char* pszItem, const char* pszFile) override;
    void xVInfoIndex(CDiskFile* pclFile) override;
    int64_t llVNumEnr() const override;
    void xVChangeCle(const char* pszItem, int nMode, uint32_t dwOptions) override;
    void xVRAZ(const char* pszItem, uint32_t dwOptions, CRecord* pclRecord) override;
    void xVPasse(const char* pszPassword) override;
    void xVImporteTexte(const char* pszFile, const char* pszItems, const char* pszSeparators, uint32_t dwOptions,
                        IGaugeControl* piGauge) override;
    void xVStatCalcule(const char* pszItem, int nOption) override;
    int64_t xllVStatNbDoublon(const char* pszItem) override;
    int64_t xllVStatNbEnr(const char* pszItem) override;
    int64_t xllVStatNbEnrIntervalle(const char* pszItem, const void* pMin, int nMinSize, const void* pMax,
                                    int nMaxSize) override;
    int64_t xllVStatNbEnrIntervalle(const char* pszItem, const CAny* pclMin, const CAny* pclMax) override;
    _eVRECORDSTATE xeVEtat(int64_t llRecord) override;
    void xSetValidPosition(const CItemData* pclItem) override;
    bool xbGetStatistic(const char* pszItem, int64_t* pllRecords, int64_t* pllDuplicates, int64_t* pllInRange,
                        const void* pMin, int nMinSize, const void* pMax, int nMaxSize) override;
    uint32_t xnVVersion() override;
    IOpFullTextVX* piGetOpFullText(const char* pszTable, const char* pszIndex, const char* pszText,
                                   int nOptions) override;
    void vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                             uint32_t nOffset) const override;
    bool vbInitCommonDataAccess(CTSimpleArray<const CDataAccess*>* pclAccesses) const override;
    void xQueryMode_StartOperation(uint32_t dwOptions) override;
    void xQueryMode_KeepCurrentRecNum() override;
    void xQueryMode_ExecuteOperation(_stSQLOPERATION* pstOperation, uint32_t dwOptions) override;
    void xQueryMode_EndOperation() override;
    CRecordedPosition* xQueryMode_pclVSauvePosition(uint32_t dwOptions) override;
    uint32_t nGetRecordRoutingSize() const override;
    uint32_t nGetRecordRoutingOffset() const override;
    void SetRecordRoutingOffset(uint32_t nOffset) override;
    uint32_t nGetRecordRoutingSizeFromSource() const override;
    uint32_t nGetRecordRoutingOffsetFromSource() const override;
    void SerializeRouting(CRecordGeneric* pclRecord) override;
    void SerializeRoutingNewRecord(CRecordGeneric* pclRecord) override;
    void DeserializeRouting(CRecordGeneric* pclRecord) override;
    void xVPositionCourante(int* pnPosition, const char* pszItem, _eVPRECISION ePrecision, uint32_t dwOptions) override;
    void xVPositionne(const char* pszItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions) override;
    bool vbUseDBOnServer(CNAVXConnection* pclConnection, const char* pszDatabase) override;
    uint32_t vxdwGetCharset() override;
    void xInitRouting() override;
    bool vbSetActiveKLSearch(ePARSEDIRECTION eDirection, bool bActive) override;
    void vSetActiveKLSearch(bool bActive) override;
    bool vbGetSpace() const override;
    bool bNullSupported() override;

    // ---- Answers of its own

    /// The count of a query is had by browsing it.
    int64_t xllVNbEnr(uint32_t, uint32_t) override { return 0; }
    CRecord* pclGetCurrentRecord() const override;
    using CQuery::pclGetCurrentRecord;
    CItemData* pclGetItemData(const char* pszItem) const override { return CDataAccess::pclGetItemData(pszItem); }
    const char* pszGetDefaultParsingItemName() override { return CDataAccess::pszGetDefaultParsingItemName(); }
    CItemData* vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) override;
    bool bSameQueryParseItem(CItemData* pclItem, _eVORDER* peOrder) override;

    // ---- Browse, search and positions

    /// The order is the source's: the item is not used. When nothing is found, the source is back where it was.
    void xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) override;
    void xParseTable(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) override;
    void xParseTable(CItemData* pclItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) override;
    void xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                               _stSQLOPERATION* pstOperation, bool bInitialise) override;
    void xVRecherche(const char* pszItem, const void* pValue, int nSize, uint32_t dwOptions) override;
    void xVRecherche(const char* pszItem, const CAny* pclValue, uint32_t dwOptions) override;
    void vxSaveCurrentRecordAndPosition() override;
    void vxRestoreRecordAndPosition() override;
    CRecordedPosition* xpclVSauvePosition(const char* pszItem, uint32_t dwOptions) override;
    void xVRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) override;
    void xQueryMode_VRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) override;
    void xVLiberePosition(CRecordedPosition* pclPosition) override;

    // ---- Filters. Only bounds on an item reach the access that holds the item; a condition text sets nothing.

    char* xpzVFiltre(const char* pszItem, const void* pMin, int nMinSize, bool bIncludeMin, const void* pMax,
                     int nMaxSize, bool bIncludeMax, const char* pszCondition, bool bConvert, int nValueForm) override;
    char* xpzVFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax, bool bIncludeMax,
                     const CAUStringManip& clCondition, bool bConvert) override;
    using CQuery::xpzVFiltre;
    char* xpzQueryMode_VFiltre(const char* pszItem, const void* pMin, uint32_t nMinSize, bool bIncludeMin,
                               const void* pMax, uint32_t nMaxSize, bool bIncludeMax, const char* pszCondition,
                               bool bConvert, int nValueForm) override;
    char* xpzQueryMode_VFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                               bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) override;
    using CQuery::xpzQueryMode_VFiltre;
    void xVActiveFiltre(const char* pszItem) override;
    void xVDesactiveFiltre(const char* pszItem) override;
    void xQueryMode_VActiveFiltre(const char* pszItem) override;
    void xQueryMode_VDesactiveFiltre(const char* pszItem) override;

    // ---- Writes and the record transfer

    void xVAjoute(uint32_t dwOptions) override;
    void xVSupprime(int64_t llRecord, uint32_t dwOptions) override;
    void xVEcrit(int64_t llRecord, uint32_t dwOptions) override;
    void xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) override;
    /// Writes each underlying access whose items changed. Throws err::QueryModifyWithNumber for a record number.
    void xVModifie(int64_t llRecord, uint32_t dwOptions) override;
    void xUpdateRecordToRZVX(const void* pBuffer, uint32_t nSize) override;
    void xUpdateRecordFromRZVX(void* pBuffer, uint32_t nSize) override;

    // ---- The operations that this class adds, in their fixed order

    using CQuery::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CQueryAccess* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// Adds the item to the group of the underlying access that holds it.
    virtual void xQuery_xFillModifiedItemData(CItemData* pclItem, CTTableau<_stQUERYMODIFIEDITEM*>* pclGroups);
    /// Throws err::QueryCalculatedItem when a group holds a calculated item.
    virtual void xQuery_xModificationAllowed(CTTableau<_stQUERYMODIFIEDITEM*>* pclGroups);
    using CQuery::xVVerifieIndex;
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the slot takes the text by value.
    virtual void xVVerifieIndex(const char*, IGaugeControl*, CTString) {}

    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;

protected:
    void _vTerminate() override;

private:
    /// Throws unless a write of one record may go to the source, and opens the source for writing if it needs it.
    void __xPrepareWrite(bool bNeedsOneTable);
    /// Throws err::RecordBufferTooSmall for a buffer shorter than the query's record, unless short ones are accepted.
    void __xCheckBuffer(uint32_t nSize) const;
    bool __bSourceSeeks() const;
    void __TakeFlagsFromSource();
    void _xQuery_VModifySource(_stQUERYMODIFIEDITEM* pstGroup);

    CRef<CDataAccess> m_pclSource;
    CItemData* m_pclLastActivatedFilterItem = nullptr;
};

/// The pairs of a left and a right record: every right record for each left one, left-major.
class CQueryCartesian : public CQuery {
public:
    CQueryCartesian(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext);
    CQueryCartesian();
    ~CQueryCartesian() override;

    /// Takes a reference on both sources.
    void xInit(CDataAccess* pclLeft, CDataAccess* pclRight, IEnumInfoRubrique* piColumns);
    void vxQuery_InitItemData(IEnumInfoRubrique* piColumns, int nMode) override;
    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::QueryCartesian; }
    CDataAccess* pclGetLeft() const { return m_pclLeft.get(); }
    CDataAccess* pclGetRight() const { return m_pclRight.get(); }
    /// Hands both sources, with this node's references, to the caller.
    void FreeSource(CDataAccess** ppclLeft, CDataAccess** ppclRight);

    bool bIsOpen() const override;
    bool bQuery_CheckWriteAllowed() const override;
    bool vbNeedOpen(eACCESS eAccess, bool bAutomatic) override;
    bool vbGetSpace() const override;
    bool vbInitCommonDataAccess(CTSimpleArray<const CDataAccess*>* pclAccesses) const override;
    bool bNullSupported() override;
    IOpFullTextVX* piGetOpFullText(const char* pszTable, const char* pszIndex, const char* pszText,
                                   int nOptions) override;
    CDataAccess* pclGetDataAccessInQuery(const char* pszALIAS) override;
    bool vbUseDBOnServer(CNAVXConnection* pclConnection, const char* pszDatabase) override;
    bool vbNullByRightJoin(const char* pszALIAS) const override;
    uint32_t vxdwGetCharset() override;
    CItemData* vpclQuery_GetOneItemData() override;
    void xSetLeftParseKey(const char* pszItem) override;
    uint32_t xnVVersion() override;
    uint32_t nGetRecordRoutingSize() const override;
    void SetRecordRoutingOffset(uint32_t nOffset) override;
    uint32_t nGetRecordRoutingOffset() const override;
    void xInitRouting() override;
    void SerializeRouting(CRecordGeneric* pclRecord) override;
    void SerializeRoutingNewRecord(CRecordGeneric* pclRecord) override;
    void DeserializeRouting(CRecordGeneric* pclRecord) override;
    void vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                             uint32_t nOffset) const override;
    void vxQuery_CopyRecordItemsAndRecNum(CDataAccess* pclSource) override;
    void xVRAZ(const char* pszItem, uint32_t dwOptions, CRecord* pclRecord) override;
    void xVModifie(int64_t llRecord, uint32_t dwOptions) override;
    void xQueryMode_StartOperation(uint32_t dwOptions) override;
    void xQueryMode_KeepCurrentRecNum() override;
    void xQueryMode_ExecuteOperation(_stSQLOPERATION* pstOperation, uint32_t dwOptions) override;
    void xQueryMode_EndOperation() override;
    void vxSaveCurrentRecordAndPosition() override;
    void vxRestoreRecordAndPosition() override;
    bool bGetVTrouve() const override;
    bool bGetVEnDehors() const override;
    void SetVTrouve(bool bFound) override;
    void SetVEnDehors(bool bOut) override;
    bool bSameQueryParseItem(CItemData* pclItem, _eVORDER* peOrder) override;
    CItemData* vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) override;

    void xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                               _stSQLOPERATION* pstOperation, bool bInitialise) override;
    using CQuery::xSearch;
    void xSearch(const char* pszItem, CLinkedRecord* pclLinked, const void* pValue, int nSize,
                 uint32_t dwOptions) override;
    CRecordedPosition* xQueryMode_pclVSauvePosition(uint32_t dwOptions) override;
    void xQueryMode_VRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) override;
    void xVLiberePosition(CRecordedPosition* pclPosition) override;

    // ---- The operations that this class adds, in their fixed order: the hooks of a join

    using CQuery::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CQueryCartesian* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// Resets the filters that depend on a value of that branch (0 left, 1 right); true ends the read.
    virtual bool __xbResetAllFilter(int nBranch, bool bForce);
    virtual void __xRAZFirstBranch() {}
    virtual void __xReinitFirstBranch() {}
    /// Whether the left record is produced with an empty right side.
    virtual bool __bNoLeftJoinedRecord() { return true; }
    /// Produces the next right record that no left record matches; false at their end.
    virtual bool __bNoRightJoinedRecord() { return true; }
    virtual void __vxReinitJoin() {}

    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;

protected:
    void _vTerminate() override;
    bool __bInner() const { return m_nJoinKind == JoinInner; }

    static constexpr int32_t JoinInner = 0;
    static constexpr int32_t JoinFull = 1;
    static constexpr int32_t JoinRight = 2;
    static constexpr int32_t JoinLeft = 3;

    CRef<CDataAccess> m_pclLeft;
    CRef<CDataAccess> m_pclRight;
    int32_t m_nJoinKind = JoinInner;
    int32_t m_nInitialJoinKind = JoinInner;
    bool m_bRightOnlyScan = false;
    ePARSEDIRECTION m_eRightOnlyDirection = ePARSEDIRECTION::First;
};

/// A product whose one side's filters follow the other side's current values, with the rows of outer joins.
class CQueryJoin : public CQueryCartesian {
public:
    /// One filter that depends on the value of an item of the other side.
    struct _stRESETFILTER {
        CRef<CDataAccess> pclFirst;
        CItemData* pclFirstItem = nullptr;
        CRef<CDataAccess> pclSecond;
        CItemData* pclSecondItem = nullptr;
        CRef<CDataAccess> pclThird;
        CItemData* pclThirdItem = nullptr;
        int32_t nReset = 0;
        std::vector<uint8_t> abyOldValue;
        std::vector<uint8_t> abyNewValue;  ///< of the old value's size: where each row's value is read, then kept
        CRef<CRecord> pclSavedRecord;      ///< the first access's record while it is blanked for an outer row
    };

    using CQueryCartesian::CQueryCartesian;
    ~CQueryJoin() override;

    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::QueryJoin; }
    /// A result set given here is held with one reference.
    void xInit(CDataAccess* pclLeft, CDataAccess* pclRight, IEnumInfoRubrique* piColumns, CDataAccess* pclResultSet);
    using CDataAccess::xAddResetFilterEntry;
    void xAddResetFilterEntry(CDataAccess* pclFirst, CItemData* pclFirstItem, CDataAccess* pclSecond,
                              CItemData* pclSecondItem, bool bReset, CDataAccess* pclThird) override;

    bool __xbResetAllFilter(int nBranch, bool bForce) override;
    void __xRAZFirstBranch() override;
    void __xReinitFirstBranch() override;
    bool __bNoLeftJoinedRecord() override;
    bool __bNoRightJoinedRecord() override;
    void __vxReinitJoin() override;

    using CQueryCartesian::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CQueryJoin* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual bool __xbResetAllFilter(std::vector<std::unique_ptr<_stRESETFILTER>>& astTable, bool bForce);

    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;

protected:
    void _vTerminate() override;

private:
    void __FreeResetFilters();

    std::vector<std::unique_ptr<_stRESETFILTER>> m_astLeft;
    std::vector<std::unique_ptr<_stRESETFILTER>> m_astRight;
    CRef<CDataAccess> m_pclResultSet;
};

/// The rows of several SELECTs one after the other, in one record whose items fit every SELECT. Without ALL, a row
/// whose source records were returned already is passed over: rows are told apart by the records that they come
/// from, not by their values.
class CQueryUnion : public CQuery {
public:
    using CQuery::CQuery;
    ~CQueryUnion() override;

    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::QueryUnion; }
    /// Takes a reference on the access of each SELECT of the command.
    void xInit(ICommandeSql* piCommand);
    void vxQuery_InitItemData(IEnumInfoRubrique* piColumns, int nMode) override;
    uint32_t nGetNumSource() const { return static_cast<uint32_t>(m_apclSources.size()); }
    uint32_t nGetNbCommonDataAccess() const { return m_clCommon.nGetNumItems(); }
    /// The record numbers of the rows returned, one run for each; empty for a union with ALL.
    const CTSimpleArray<int64_t>* pclGettabRecordId() const { return &m_clRecordIds; }

    bool bIsOpen() const override;
    bool vbNeedOpen(eACCESS eAccess, bool bAutomatic) override;
    bool bQuery_CheckWriteAllowed() const override { return false; }
    bool vbUseDBOnServer(CNAVXConnection* pclConnection, const char* pszDatabase) override;
    bool bNullSupported() override;
    uint32_t xnVVersion() override;
    bool vbInitCommonDataAccess(CTSimpleArray<const CDataAccess*>* pclAccesses) const override;
    void vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                             uint32_t nOffset) const override;
    uint32_t vxdwGetCharset() override;
    bool bGetVTrouve() const override;
    bool bGetVEnDehors() const override;
    void xVRAZ(const char* pszItem, uint32_t dwOptions, CRecord* pclRecord) override;
    void vxSaveCurrentRecordAndPosition() override;
    void vxRestoreRecordAndPosition() override;
    CItemData* vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) override;
    CItemData* vpclQuery_GetOneItemData() override;
    bool bSameQueryParseItem(CItemData* pclItem, _eVORDER* peOrder) override;
    void xQueryMode_StartOperation(uint32_t) override {}
    void xQueryMode_KeepCurrentRecNum() override {}
    void xQueryMode_ExecuteOperation(_stSQLOPERATION*, uint32_t) override {}
    void xQueryMode_EndOperation() override {}
    void xInitRouting() override {}
    void SerializeRoutingNewRecord(CRecordGeneric*) override {}
    void xVModifie(int64_t, uint32_t) override {}
    void xVLiberePosition(CRecordedPosition*) override {}
    uint32_t nGetRecordRoutingSize() const override { return m_nRoutingSize; }
    uint32_t nGetRecordRoutingOffset() const override;
    void SetRecordRoutingOffset(uint32_t nOffset) override;
    void SerializeRouting(CRecordGeneric* pclRecord) override;
    void DeserializeRouting(CRecordGeneric* pclRecord) override;
    CRecord* pclGetCurrentRecord() const override;
    using CQuery::pclGetCurrentRecord;

    void xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                               _stSQLOPERATION* pstOperation, bool bInitialise) override;
    CRecordedPosition* xQueryMode_pclVSauvePosition(uint32_t dwOptions) override;
    void xQueryMode_VRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) override;

    // ---- The operations that this class adds, in their fixed order

    using CQuery::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CQueryUnion* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual void __xInitRouting();

    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;

protected:
    void _vTerminate() override;

private:
    /// The storage type and size of column k, that fit the items of every SELECT.
    void __xGetBestTypeAndSize(uint32_t nColumn, CItemData* pclFirst, eVXTYPES* peType, uint32_t* pnSize,
                               int32_t* pnInteger, int32_t* pnDecimal) const;
    CItemData* __xpclCreateUnionItemData(CItemData* pclFirst, uint32_t nColumn, uint32_t nOffset);
    /// Whether the current row comes from records that no earlier row came from; it is then remembered.
    bool __xbAddRecIdExist();
    void __CopyRecordFromCurrentSourceToUnion();
    void __SetCurrent(uint32_t nSource);
    CDataAccess& __clCurrent() const { return *m_apclSources[m_nCurrent]; }

    std::vector<CRef<CDataAccess>> m_apclSources;
    uint32_t m_nCurrent = 0;
    uint32_t m_nSavedCurrent = 0;
    uint32_t m_nRoutingSize = 0;
    CRef<CRecordGeneric> m_pclUnionRecord;
    bool m_bDistinct = false;
    /// The identity of a row: one record number for each common access.
    using _stRECID = std::vector<int64_t>;
    struct stRecIdHash {
        size_t operator()(const _stRECID& allRun) const;
    };
    /// The identities of the rows returned.
    using CHashRecId = std::unordered_set<_stRECID, stRecIdHash>;
    CHashRecId m_clRecIds;
    CTSimpleArray<int64_t> m_clRecordIds;
    CTSimpleArray<const CDataAccess*> m_clCommon;
    uint32_t m_nMemos = 0;
};
