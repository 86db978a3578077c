#pragma once

#include "base/Ref.h"
#include "native/NAVXContext.h"
#include "native/NativeError.h"
#include "storage/VXError.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"

class CNAVXRecord;
class INAAlias;
class INADriver;
class INAError;
class INATable;
class ISQLFilter;

/// A table of another database engine, reached through the native-access driver of its connection's provider. It holds
/// the driver's table object for it, and turns the engine's records into the driver's and back.
///
/// Every operation that reaches the driver holds the table's section for the whole exchange and names, in the native
/// context, the context and the access on whose behalf it calls. A driver's refusal throws its error as an engine error
/// that names the kind of access; an exception that is not an engine error becomes err::NativeInternalError.
class CTableNative : public CTableGeneric, public CTableDisk {
public:
    /// Neither initialised nor held.
    static CTableNative* s_xpclNew(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod);
    /// The key in the engine manager's registry, for the caller to `free`. It holds the password: never show it.
    static char* xpzCreateIdentification(const char* pszName, const CNAVXConnectionDescription* pclConnection);

    CTableNative(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod);
    ~CTableNative() override;

    /// Takes the driver and asks it for its table object, under a description named after this table.
    void xInit(CTableManager* pclManager, CTableDesc* pclDesc, CNAVXConnectionDescription* pclConnection,
               CDataAccessParameters* pclParameters, IVM* piVM) override;
    CNAVXConnectionDescription* vpclGetNAVXConnectionDescription() override { return m_pclConnection.get(); }
    ePROVIDER eGetProvider() const;
    /// Whether the engine keeps the key browse state itself, and uses the driver only to read records (xBase).
    bool bEngineKeepsKeys() const { return eGetProvider() == ePROVIDER::XBase; }
    /// Takes over a table object that the driver made for a query's rows.
    void _xInitFromResult(INADriver* piDriver, CNAVXConnectionDescription* pclConnection, INATable* piResult,
                          const char* pszIdentification);

    // Opening and creating

    bool bIsOpen(const CDataAccess* pclAccess) override;
    void xVOuvre(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) override;
    void xVCreation(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) override;
    void xVCreationSiInexistant(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword,
                                uint32_t dwOptions) override;
    void vxCloseBeforeOpen(CTableAccess* pclAccess) override;
    void xVFerme(CTableAccess* pclAccess) override;
    void xVSupprimmeTout(CTableAccess* pclAccess) override;
    void xVReindexe(CTableAccess* pclAccess, _eVNDXMODE eMode, IGaugeControl* piGauge, uint32_t nFillRate) override;
    _eVMODE xeSetMode(uint32_t nContext, _eVMODE eMode, _eVLOCKMETHOD eMethod) override;
    void vxFreeNativeCache(const CTableAccess* pclAccess) override;
    void xVInterditModif(CTableAccess* pclAccess) override;
    void xVFinInterditModif(CTableAccess* pclAccess) override;

    // Locks, which the other engine holds
    eLOCKTYPE xeVBloqueFichier(CTableAccess* pclAccess, eLOCKTYPE eLock) override;
    void xVDebloqueFichier(CTableAccess* pclAccess) override;
    eLOCKTYPE xeVBloqueNumEnr(CTableAccess* pclAccess, int64_t llRecord, eLOCKTYPE eLock) override;
    void xVDebloqueNumEnr(CTableAccess* pclAccess, int64_t llRecord) override;
    void xDeleteAllLocks(CDataAccess*, eDELETE_LOCKS_MODE) override {}
    void xDeleteAllLocks(uint32_t) override {}

    // Records
    void xVAjoute(CTableAccess* pclAccess, uint32_t dwOptions) override;
    void xVModifie(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) override;
    void xVEcrit(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) override;
    void xVSupprime(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) override;
    void xVRaye(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                uint16_t* pwVersion) override;
    void xVLibere(CTableAccess* pclAccess) override;
    void xVLit(CTableAccess* pclAccess, int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock,
               eLOCKTYPE* pePrevious) override;
    /// Has the driver's cursor of a new copy of an access stand on that record, without reading it into the access.
    /// A refusal is left for the copy's first command to meet.
    void xPlaceCopy(CTableAccess* pclCopy, int64_t llRecord);
    _eVRECORDSTATE xeVEtat(CTableAccess* pclAccess, int64_t llRecord) override;
    int32_t xnVVersion(CDataAccess* pclAccess) override;
    int64_t xllVNbEnr(CTableAccess* pclAccess, uint32_t dwStates, uint32_t dwOptions) override;
    bool xbNbEnrNeedParse(CTableAccess* pclAccess, const char* pszFilter);
    CRecord* vxpclNewDefaultRecord() override;

    // Memos
    void xReadItemMemo(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo) override;
    void xReadItemMemoHeader(CDataAccess*, CRecord*, uint32_t, bool) override {}
    void xActivateMemo(CDataAccess*) override {}
    CMemo* pclInitMmoFile(CMemo* pclMemo) override { return pclMemo; }

    // Browsing and searching
    void xVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, uint64_t ullOptions,
                  eLOCKTYPE* pePrevious) override;
    void xSkipRecord(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, int64_t llCount,
                     uint32_t dwOptions, int64_t* pllSkipped) override;
    bool xbBeginFilteredParse_First(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                    eLOCKTYPE* pePrevious) override;
    bool xbBeginFilteredParse_Last(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                   eLOCKTYPE* pePrevious) override;
    void xVRecherche(CTableAccess* pclAccess, CLinkedRecord* pclLinked, CItemData** ppclItem, const void* pValue,
                     uint32_t nSize, eLOCKTYPE eLock, eLOCKTYPE* pePrevious, uint32_t dwOptions,
                     int32_t nConversion) override;
    void xVAnnuleRecherche(CTableAccess* pclAccess, const char* pszItem) override;
    void xEvalVTrouve(CTableAccess* pclAccess, const CItemData* pclItem, bool* pbFound, bool* pbInBounds,
                      uint32_t dwOptions) override;
    bool xbVTrouve(CTableAccess* pclAccess, const CItemData* pclItem) override;
    void xVChangeCle(CTableAccess* pclAccess, CItemData* pclItem, bool bKeepSearch, uint32_t dwOptions) override;

    // Filters, which return the name of the item to browse on
    char* xpzSetMinMaxFilter(CTableAccess* pclAccess, CItemData* pclItem, const void* pMin, uint32_t nMinSize,
                             bool bIncludeMin, const void* pMax, uint32_t nMaxSize, bool bIncludeMax, bool bConvert,
                             int32_t nConversion) override;
    char* xpzVFiltre(CTableAccess* pclAccess, CItemData* pclItem, const CAny* pclMin, bool bIncludeMin,
                     const CAny* pclMax, bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) override;
    char* xpzVFiltre(CTableAccess* pclAccess, const CAUStringManip& clCondition) override;
    void xVActiveFiltre(CTableAccess* pclAccess, CItemData* pclItem) override;
    void xVDesactiveFiltre(CTableAccess* pclAccess, CItemData* pclItem) override;

    // Positions
    /// Keeps the driver's place in a saved position, for xVRetourPosition.
    void xVSauvePosition(CTableAccess* pclAccess, CItemData* pclItem, CRecordedPosition* pclPosition,
                         uint32_t dwOptions);
    void xVRetourPosition(CTableAccess* pclAccess, CItemData* pclItem, CRecordedPosition* pclPosition,
                          uint32_t dwOptions) override;
    void xVLiberePosition(CTableAccess* pclAccess, CRecordedPosition* pclPosition);
    /// True when either has no place of the driver's.
    bool xbCompareTablePosition(CTableAccess* pclAccess, CRecordedPosition* pclFirst, CRecordedPosition* pclSecond);
    int32_t xnVPositionCourante(CTableAccess* pclAccess, CItemData* pclItem, _eVPRECISION ePrecision,
                                uint32_t dwOptions) override;
    void xVPositionne(CTableAccess* pclAccess, CItemData* pclItem, uint32_t nPosition, _eVPRECISION ePrecision,
                      uint32_t dwOptions) override;
    bool bTableVirtualMoveSupported();
    void xTableVirtualMove(CTableAccess* pclAccess, CItemData* pclItem, int64_t* pllCount, uint32_t dwOptions,
                           CRecordedPosition* pclPosition);

    // Keys
    using CTable::vxCalculateKeyValue;
    void vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey, const void* pValue,
                             uint32_t* pnSize, uint16_t wKeyType, int32_t nPadding, int32_t nConversion) override;
    /// The key value of an item in a record. Allocates `*ppKey` on the C heap when it is null.
    virtual void vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey,
                                     const CRecord* pclRecord);
    int32_t vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclFirst, CRecord* pclSecond) override;
    int32_t vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, const void* pFirst, const void* pSecond,
                          uint32_t nSize) override;
    int32_t vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CAny* pclFirst, CAny* pclSecond) override;
    /// The value of a composite key from its components, as the driver builds it. Only for a table whose driver
    /// keeps no key state of its own (bEngineKeepsKeys) and whose version has the operation.
    bool bDriverBuildsKeys() const;
    void xBuildKeyValue(CTableAccess* pclAccess, CAny* pclResult, const char* pszKey, uint32_t dwOptions,
                        const CAny* pclComponents);

    // Properties
    bool vbGetPropPasswordProtected(CDataAccessParameters*, IVM*, CAny* pclValue, CXError*) override;
    bool vbGetPropGenerationNumber(CTableAccess*, int32_t, CAny* pclValue, CXError*) override;
    bool vbGetPropFile(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropDirectory(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError) override;

    // What has no meaning for a table of another engine
    void xVPasse(CTableAccess*, const char*) override {}
    void xVEffaceVue(CTableAccess*, const char*) override {}
    void xVInfoIndex(CTableAccess*, CDiskFile*) override {}
    void xVVerifieIndex(CTableAccess*, CItemData*, IGaugeControl*, CTString*) override {}
    void xVStatCalcule(CTableAccess*, CItemData*, int32_t) override {}
    bool xbGetStatistic(CTableAccess*, CItemData*, int64_t*, int64_t*, int64_t*, const void*, uint32_t, const void*,
                        uint32_t, bool, bool, int32_t = 0) override {
        return false;
    }

    /// Throws the driver table's last error, as the connection's access kind names it.
    [[noreturn]] void _xThrowError(INATable* piTable);
    [[noreturn]] static void _gxThrowError(INAError* piError, CNAVXConnectionDescription* pclConnection);

protected:
    /// Names the access in the native context, for the next call.
    void _InitContext(const CDataAccess* pclAccess);
    void _InitContext(uint32_t nContext, uint32_t dwAccess);
    INATable& _xiTable() const;
    /// Throws the driver's error when it refused.
    void _xCheck(bool bDone);
    /// Runs a step that calls the driver, in the section and for the access, and turns a stray exception into an
    /// internal error of the operation `nSite`.
    template <class Step>
    auto _xCall(const CDataAccess* pclAccess, uint32_t nSite, Step fnStep);

    /// Reads the driver's current record into a new record, which becomes the access's next current one; without
    /// `bWithData` only its number moves. Into `pclInto` instead, when it is given.
    void _xUpdateRecordFromNative(CTableAccess* pclAccess, bool bWithData, CRecord* pclInto = nullptr);
    void _xUpdateRecordToNative(CTableAccess* pclAccess, CRecord* pclRecord);
    /// Throws CXException_EOF when the driver stands on no record.
    void _xCheckOut(const char* pszItem);

    void _xIndexedRead(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, ePARSEDIRECTION eDirection,
                       int64_t llCount, bool bDistinct, int64_t* pllMoved) override;
    /// Searches through the driver, as the generic algorithms do, and ends the search.
    bool _xbIndexedSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, const void* pValue,
                          uint32_t nSize, bool bExact, bool bConvert, bool bForward, bool bExcludeValue,
                          int32_t nConversion) override;
    int64_t _xllGetLastRecNum() override { return -1; }

private:
    void __xOpen(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, int nMode);
    void __xCheckModificationConflict(CTableAccess* pclAccess, int64_t llRecord);
    void __xWriteMemos(CTableAccess* pclAccess, CRecord* pclRecord);
    /// Whether the search stands on a record.
    bool __xbIndexedSearch(CTableAccess* pclAccess, CItemData* pclItem, const void* pValue, uint32_t nSize,
                           eLOCKTYPE eLock, uint32_t dwOptions, bool bWithData);
    bool __xbBeginFilteredParse(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions, bool bForward);
    /// Gives the item's browse position the key of the access's record, for the engine's test of the bounds.
    void __xKeepKeyValue(CTableAccess* pclAccess, CItemData* pclItem);
    /// Searches an xBase table within the bounds of the item's browse position, which the driver knows nothing of.
    void __xSearchWithinBounds(CTableAccess* pclAccess, CItemData** ppclItem, const void* pValue, uint32_t nSize,
                               eLOCKTYPE eLock, uint32_t dwOptions, int32_t nConversion);
    /// Browses an xBase table, whose driver knows nothing of the bounds, to the next record that they let in.
    void __xReadWithinBounds(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                             uint64_t ullOptions, eLOCKTYPE* pePrevious);
    /// The found state, which for an xBase table with bounds also takes the engine's own test of them.
    void __xEvalFound(CTableAccess* pclAccess, const CItemData* pclItem, bool* pbFound, bool* pbInBounds);
    bool __xbFound(CTableAccess* pclAccess, const CItemData* pclItem);
    /// Throws err::NotAKey for a filter on an item that is not a key of an xBase table.
    void __xRequireKey(const CItemData* pclItem, uint32_t nSite) const;
    /// The parsed condition, with a reference, or null for a blank one.
    CRef<ISQLFilter> _piParseFilter(CTableAccess* pclAccess, const CAUStringManip& clCondition);
    void __xAfterPositionMove(CTableAccess* pclAccess, const char* pszItem);
    /// Runs the creation `fnCreate` with the XML driver told which context creates the table.
    template <class Step>
    void __xCreating(CTableAccess* pclAccess, Step fnCreate);

    INADriver* m_piDriver = nullptr;
    /// The XML driver's interface of the document that its tables share; null for any other provider.
    INAAlias* m_piDocument = nullptr;
    INATable* m_piTable = nullptr;
    CRef<CNAVXContext> m_pclContext;
    CRef<CNAVXConnectionDescription> m_pclConnection;
};

template <class Step>
inline auto CTableNative::_xCall(const CDataAccess* pclAccess, uint32_t nSite, Step fnStep) {
    const CCriticalScope clSection(*this);
    if (pclAccess) _InitContext(pclAccess);
    try {
        return fnStep(_xiTable());
    } catch (const CXError&) {
        throw;
    } catch (const CXException_EOF&) {
        throw;
    } catch (...) {
        CNativeError::_xThrowFatalError(m_pclConnection.get(), pszGetName(), family::NativeTable, nSite);
    }
}
