#pragma once

#include <atomic>
#include <cstdint>

#include "base/CriticalSection.h"
#include "base/Ref.h"
#include "base/TString.h"
#include "base/XStream.h"
#include "storage/Options.h"

class CAUStringManip;
class CAny;
class CDataAccess;
class CDataAccessParameters;
class CDiskFile;
class CItem;
class CItemData;
class CItemDataMemo;
class CLinkedRecord;
class CMemo;
class CNAVXConnection;
class CNAVXConnectionDescription;
class COpFullTextVX;
class CRZGUID;
class CRecord;
class CRecordGeneric;
class CRecordVX;
class CRecordedPosition;
class CTableAccess;
class CTableDesc;
class CTableManager;
class CUpgrade;
class CXError;
class IGaugeControl;
class IVM;
enum class eDELETE_LOCKS_MODE : int32_t;

/// The options that only a table reads, beside those of CDataAccess.
namespace openopt {
/// A creation records the current character set in the data file.
inline constexpr uint32_t RecordCharset = 0x80;
/// A creation leaves the description's Unicode language and the data file's character set as its caller set them.
inline constexpr uint32_t ForUpgrade = 0x800000;
/// A creation keeps the file identifier that the description carries: the file made again is the same data file.
inline constexpr uint32_t KeepFileGUID = 0x400000;
}  // namespace openopt

/// The states that CTable::xllVNbEnr counts.
namespace countstate {
inline constexpr uint32_t Active = 0x1;
inline constexpr uint32_t Crossed = 0x2;
inline constexpr uint32_t Deleted = 0x4;
inline constexpr uint32_t All = 0x8;
inline constexpr uint32_t Browsable = 0x10;
inline constexpr uint32_t NotBrowsable = 0x20;
}  // namespace countstate

namespace opt {
/// A search goes to the first match; without it, to the last.
inline constexpr uint32_t Forward = 0x2;
}  // namespace opt

/// The physical side of one data source, shared by every access to it in every context. It serves one thread at a
/// time: its operations enter its critical section, inside that of the calling access.
///
/// A read leaves its record in the access's next current record, reports through `pePrevious` (which may be null) the
/// lock that the record had, and throws CXException_EOF when there is no record to reach. An operation that takes the
/// item by address may move the browse to another item. A `char*` result is the caller's, to `free`.
class CTable : public CTableE {
public:
    CTable(const char* pszName, eDATATYPE eType);
    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;
    virtual ~CTable();

    virtual CNAVXConnectionDescription* vpclGetNAVXConnectionDescription() { return nullptr; }
    virtual void xInit(CTableManager* pclManager, CTableDesc* pclDesc, CNAVXConnectionDescription* pclConnection,
                       CDataAccessParameters* pclParameters, IVM* piVM);
    virtual void xInitTable(CTableAccess*, bool, bool) {}
    virtual void vxTermTableAccess(CTableAccess*) {}
    virtual bool bIsQueryNative() { return false; }
    virtual const char* vpszGetDBName();
    virtual void vxFreeNativeCache(const CTableAccess*) {}
    virtual bool bIsOpen(const CDataAccess* pclAccess) = 0;
    virtual void xCopyFiles(const char* /*pszPath*/, const char* /*pszExtension*/) {}
    /// Returns the former mode.
    virtual _eVMODE xeSetMode(uint32_t /*nContext*/, _eVMODE, _eVLOCKMETHOD) { return _eVMODE::MultiUser; }
    virtual void xDeleteAllLocks(CDataAccess* pclAccess, eDELETE_LOCKS_MODE eMode) = 0;
    virtual void xDeleteAllLocks(uint32_t nContext) = 0;
    virtual void xEliminateDuplicates(CTableAccess*, CItemData*, _eVORDER) {}
    virtual void xDeleteInactiveRecords(CTableAccess*) {}
    virtual void SetDistinctRecords(bool) {}
    virtual void vPreLoad(CTableAccess*, const char* /*pszItem*/) {}
    virtual int32_t vxnGetReindexationInProgress(CTableAccess*, IGaugeControl*) { return 0; }
    /// `nFlush` is 1 to push the files to the disk on the way.
    virtual void xReopen(CTableAccess* pclAccess, int32_t nFlush, eACCESS eAccess, eSHARE eShare);
    virtual void vxExecuteSQLCommand(const char* pszCommand);
    /// Whether the table has at most `llLimit` records, in any state.
    virtual bool vxbAutoIndexing(CTableAccess*, int64_t /*llLimit*/) { return false; }
    virtual uint32_t vxdwGetCharset(CTableAccess*) { return 0; }
    /// An evaluated search with one reference; null when there is no such index.
    virtual COpFullTextVX* piGetOpFullText(CTableAccess*, const char* /*pszIndex*/, const char* /*pszQuery*/,
                                           int32_t /*nOption*/) {
        return nullptr;
    }

    // Memos. `nMemo` is a memo index; record 0 is the current one.
    virtual void xReadItemMemo(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo) = 0;
    virtual void xReadItemMemoHeader(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo, bool bThumbnails) = 0;
    virtual void xActivateMemo(CDataAccess* pclAccess) = 0;
    /// Binds a memo to the table's memo file, and returns it.
    virtual CMemo* pclInitMmoFile(CMemo* pclMemo) = 0;
    virtual void vxGetMemoData(CDataAccess* pclAccess, const char* pszItem, int64_t llRecord, CAny* pclValue);
    virtual void vxGetBestThumb(CDataAccess* pclAccess, const char* pszItem, int64_t llRecord, int32_t nOption,
                                uint32_t nWidth, uint32_t nHeight, CAny* pclValue);

    /// A new record, without reference.
    virtual CRecord* vxpclNewDefaultRecord();
    /// Stores `pclNew` at its own number, outside the indexes.
    virtual void vxReplaceRecord(CTableAccess*, const CRecord* /*pclOld*/, CRecord* /*pclNew*/) {}
    /// A null path stays as it is.
    virtual void vxChangeLogOperationPath(CTableAccess*, const char* /*pszSavePath*/, const char* /*pszOperationPath*/,
                                          const char* /*pszBackupPath*/) {}
    virtual void vxChangeReplicationPath(CTableAccess*, const char* /*pszPath*/) {}

    // Creating, opening and closing, with openopt:: options
    virtual void xVCreation(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) = 0;
    virtual void xVCreationSiInexistant(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword,
                                        uint32_t dwOptions) = 0;
    virtual void xVSupprimmeTout(CTableAccess* pclAccess) = 0;
    virtual void xVOuvre(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) = 0;
    /// May give back the access's reference: the caller holds another one across the call.
    virtual void xVFerme(CTableAccess* pclAccess) = 0;

    // Browse keys and filters. A filter returns the name of the item to browse on.
    virtual void xVChangeCle(CTableAccess* pclAccess, CItemData* pclItem, bool bKeepSearch, uint32_t dwOptions) = 0;
    /// Without `bConvert` the bounds are key bytes already. `nConversion` goes to the key converter.
    virtual char* xpzSetMinMaxFilter(CTableAccess*, CItemData*, const void* /*pMin*/, uint32_t /*nMinSize*/,
                                     bool /*bIncludeMin*/, const void* /*pMax*/, uint32_t /*nMaxSize*/,
                                     bool /*bIncludeMax*/, bool /*bConvert*/, int32_t /*nConversion*/) {
        return nullptr;
    }
    virtual char* xpzVFiltre(CTableAccess*, CItemData*, const CAny* /*pclMin*/, bool /*bIncludeMin*/,
                             const CAny* /*pclMax*/, bool /*bIncludeMax*/, const CAUStringManip& /*clCondition*/,
                             bool /*bConvert*/) {
        return nullptr;
    }
    virtual char* xpzVFiltre(CTableAccess* pclAccess, const CAUStringManip& clCondition) = 0;
    virtual void xVActiveFiltre(CTableAccess* pclAccess, CItemData* pclItem) = 0;
    virtual void xVDesactiveFiltre(CTableAccess* pclAccess, CItemData* pclItem) = 0;

    // Changes, from the access's current record. `pclLinked` is null when no integrity rule applies.
    virtual void xVAjoute(CTableAccess* pclAccess, uint32_t dwOptions) = 0;
    virtual void xVEcrit(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) = 0;
    virtual void xVSupprime(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked,
                            uint32_t dwOptions) = 0;
    virtual void xVModifie(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) = 0;
    virtual void xVRaye(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                        uint16_t* pwVersion) = 0;
    /// Turns the crossed-out records into deleted ones.
    virtual void xVLibere(CTableAccess* pclAccess) = 0;

    // Reads
    virtual void xVLit(CTableAccess* pclAccess, int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock,
                       eLOCKTYPE* pePrevious) = 0;
    virtual void xVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                          uint64_t ullOptions, eLOCKTYPE* pePrevious) = 0;
    /// xVLitxxx, false where it would throw CXException_EOF. A table whose browses often end overrides it with a road
    /// that throws nothing at the end.
    virtual bool xbVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                           uint64_t ullOptions, eLOCKTYPE* pePrevious);
    /// `pllSkipped` may be null.
    virtual void xSkipRecord(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, int64_t llCount,
                             uint32_t dwOptions, int64_t* pllSkipped) = 0;
    /// False when the record reached lies outside the bounds.
    virtual bool xbBeginFilteredParse_First(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                            eLOCKTYPE* pePrevious) = 0;
    virtual bool xbBeginFilteredParse_Last(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                           eLOCKTYPE* pePrevious) = 0;
    virtual void xVAnnuleRecherche(CTableAccess*, const char* /*pszItem*/) {}
    /// Stands on the nearest record when none matches: xbVTrouve tells. `nConversion` goes to the key converter.
    virtual void xVRecherche(CTableAccess* pclAccess, CLinkedRecord* pclLinked, CItemData** ppclItem,
                             const void* pValue, uint32_t nSize, eLOCKTYPE eLock, eLOCKTYPE* pePrevious,
                             uint32_t dwOptions, int32_t nConversion) = 0;

    // Locks. Locking returns the former type.
    virtual eLOCKTYPE xeVBloqueFichier(CTableAccess* pclAccess, eLOCKTYPE eLock) = 0;
    virtual void xVDebloqueFichier(CTableAccess* pclAccess) = 0;
    virtual void xVInterditModif(CTableAccess*) {}
    virtual void xVFinInterditModif(CTableAccess*) {}
    virtual eLOCKTYPE xeVBloqueNumEnr(CTableAccess* pclAccess, int64_t llRecord, eLOCKTYPE eLock) = 0;
    virtual void xVDebloqueNumEnr(CTableAccess* pclAccess, int64_t llRecord) = 0;

    virtual void xVEffaceVue(CTableAccess* pclAccess, const char* pszPassword) = 0;

    // Information and maintenance. Positions are in thousandths; a null item stands for every key.
    virtual int32_t xnVPositionCourante(CTableAccess* pclAccess, CItemData* pclItem, _eVPRECISION ePrecision,
                                        uint32_t dwOptions) = 0;
    virtual void xVPositionne(CTableAccess* pclAccess, CItemData* pclItem, uint32_t nPosition, _eVPRECISION ePrecision,
                              uint32_t dwOptions) = 0;
    virtual void xVInfoIndex(CTableAccess* pclAccess, CDiskFile* pclOutput) = 0;
    virtual int64_t xllVNbEnr(CTableAccess* pclAccess, uint32_t dwStates, uint32_t dwOptions) = 0;
    virtual int32_t xnVVersion(CDataAccess* pclAccess);
    virtual void xVReindexe(CTableAccess* pclAccess, _eVNDXMODE eMode, IGaugeControl* piGauge, uint32_t nFillRate) = 0;
    virtual void xVVerifieIndex(CTableAccess* pclAccess, CItemData* pclItem, IGaugeControl* piGauge,
                                CTString* pclReport) = 0;
    virtual void xVStatCalcule(CTableAccess* pclAccess, CItemData* pclItem, int32_t nMode) = 0;
    virtual int32_t vxlGetStatTime(CTableAccess*, CItemData*) { return 0; }
    /// Each output and each bound may be null.
    virtual bool xbGetStatistic(CTableAccess* pclAccess, CItemData* pclItem, int64_t* pllRecords,
                                int64_t* pllDuplicates, int64_t* pllInRange, const void* pMin, uint32_t nMinSize,
                                const void* pMax, uint32_t nMaxSize, bool bExcludeMin, bool bExcludeMax,
                                int32_t nConversion = 0) = 0;
    virtual bool xbStatAvailable(CTableAccess*, CItemData*) { return false; }
    virtual _eVRECORDSTATE xeVEtat(CTableAccess* pclAccess, int64_t llRecord) = 0;

    /// Whether the record reached satisfies both the search and the bounds of the item's browse.
    virtual bool xbVTrouve(CTableAccess* pclAccess, const CItemData* pclItem);
    virtual void xEvalVTrouve(CTableAccess* pclAccess, const CItemData* pclItem, bool* pbFound, bool* pbInBounds,
                              uint32_t dwOptions);
    virtual void xVRetourPosition(CTableAccess* pclAccess, CItemData* pclItem, CRecordedPosition* pclPosition,
                                  uint32_t dwOptions) = 0;
    virtual void xVPasse(CTableAccess* pclAccess, const char* pszPassword) = 0;
    /// Returns the number of records, in any state.
    virtual int64_t xVMigreCleComposeeReliee(CTableAccess*, CItem* /*pclKey*/, const char* /*pszLinkingItem*/,
                                             IGaugeControl*) {
        return 0;
    }

    // Keys, as CTableGeneric builds and compares them
    virtual void vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey,
                                     const void* pValue, uint32_t* pnSize, uint16_t wKeyType, int32_t nPadding,
                                     int32_t nConversion) = 0;
    virtual int32_t vxnCompareKey(CDataAccess*, const CItem*, CRecord*, CRecord*) { return 0; }
    virtual int32_t vxnCompareKey(CDataAccess*, const CItem*, const void*, const void*, uint32_t /*nSize*/) {
        return 0;
    }
    virtual int32_t vxnCompareKey(CDataAccess*, const CItem*, CAny*, CAny*) { return 0; }

    // Properties
    virtual bool vbGetPropPasswordProtected(CDataAccessParameters* pclParameters, IVM* piVM, CAny* pclValue,
                                            CXError* pclError);
    virtual bool vbGetPropFile(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropDirectory(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropGenerationNumber(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropReplicationDirectory(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue,
                                               CXError* pclError);
    virtual bool vbGetPropAnalysisGUID(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError);
    virtual bool vbGetPropTableGUID(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError);

    virtual void vxCloseBeforeOpen(CTableAccess* pclAccess);
    /// Called on the table of the new description.
    virtual void xUpgrade(CTableAccess* pclNewAccess, CTableAccess* pclOldAccess, CUpgrade* pclPlan,
                          IGaugeControl* piGauge);
    virtual void vxFreeTransactionRecord(CTableAccess*, int64_t /*llRecord*/) {}
    virtual void vxFreeAllTransactionRecord(CTableAccess*) {}
    /// Whether the record still carries the mark of a transaction; false for a place past the end of the file.
    virtual bool vxbIsTransactionRecord(CTableAccess*, int64_t /*llRecord*/) { return false; }
    virtual void vxSetTypeOfReplicat(CTableAccess*, _eVREPLICAT) {}
    virtual void vxSetIdAutoBounds(CTableAccess*, int64_t /*llMin*/, int64_t /*llMax*/) {}
    virtual void vxGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax) { *pllMin = *pllMax = 0; }
    virtual void vxGetNextIdAutoBounds(CTableAccess*, int64_t /*llCount*/, int64_t* pllFirst, int64_t* pllLast) {
        *pllFirst = *pllLast = 0;
    }
    virtual void vxVRecordInfo(int64_t /*llRecord*/, uint16_t* /*pwVersion*/, int32_t* /*plTime*/, int32_t) {}
    virtual void vxVCopieFichierClientVersServeur(CTableAccess*, CNAVXConnection*, const char* /*pszTarget*/,
                                                  int32_t /*nMode*/, IGaugeControl*, const char* /*pszPassword*/) {}
    virtual bool vbOpenWithBadPassword() { return false; }
    /// The set is open and protected, and the context of the access has not given it its password: the access opens
    /// the set itself, which checks the password, rather than take it as another context left it.
    virtual bool vbPasswordUnshown(const CDataAccess*) { return false; }
    /// A copy of a context has the password that its original gave.
    virtual void vSharePasswordShown(uint32_t /*nFrom*/, uint32_t /*nTo*/) {}
    virtual bool vbOpenWithBadIndex() { return false; }

    /// For a local file set, the path of the data file without its extension.
    const char* pszGetName() const { return m_sName.pszGet(); }
    const char* pszGetPath() const { return m_sDirectory.pszGet(); }
    const void* pGetCollectedCacheKey() const { return pszGetName(); }
    /// The key in the engine manager's registry.
    const char* pzGetIdentification() const {
        return m_sIdentification.bEstVide() ? pszGetName() : m_sIdentification.pszGet();
    }
    eDATATYPE eGetType() const { return m_eType; }
    /// eACCESS::None until the table is opened.
    eACCESS eGetAccess() const { return m_eAccess.load(std::memory_order_relaxed); }
    /// Null until xInit.
    CTableDesc* pclGetTableDesc() const { return m_pclDesc.get(); }
    CRZGUID pstGetGUID() const;
    uint32_t nGetLEnr() const;
    bool bJournal() const;

    /// Throws a lock error, instead of waiting for ever, in a thread whose linked work (see CLinkedWork) and that of
    /// others each need a table that the next one holds.
    void EnterCritical() const {
        if (!m_clSection.bTryEnterCritical()) __xWaitForSection();
    }
    void LeaveCritical() const { m_clSection.LeaveCritical(); }
    void _IncreaseCritical() const { EnterCritical(); }
    void _DecreaseCritical() const { LeaveCritical(); }
    /// Leaves every level and returns how many there were; 0 in a thread that does not hold the section.
    int nLeaveCritical() const { return m_clSection.nLeaveCritical(); }
    void EnterCritical(int nLevels) const { m_clSection.EnterCritical(nLevels); }
    CCriticalSection& clGetSection() const { return m_clSection; }

    /// One more use by this manager's context.
    void AddRef(CTableManager* pclManager);
    /// True when that was the last use, and the table has gone from the registry.
    bool bRelease(CTableManager* pclManager);
    // For the engine manager, under its table mutex. The count starts at 0; the release that reaches 0 destroys.
    void AddRefVXManager() { ++m_dwReferences; }
    uint32_t dwReleaseVXManager();
    uint32_t dwGetRef() const { return m_dwReferences; }

    // The identification of a table on a server
    static char* xpszGetTableIdCSIP(const char* pszServer, uint16_t wPort, const char* pszDatabase,
                                    const char* pszPath);
    static char* xpszGetTableIdCSGUID(const char* pszGUID, const char* pszDatabase, const char* pszPath);

    // New records and memos, without reference; null for a kind that has none.
    static CRecord* xpclNewRecord(const CTableDesc* pclDesc, eDATATYPE eType = eDATATYPE::Unknown);
    static CRecordVX* xpclNewRecordVX(const CTableDesc* pclDesc);
    static CRecordGeneric* xpclNewRecordGeneric(const CTableDesc* pclDesc);
    static CRecordGeneric* xpclNewRecordGeneric(uint32_t nSize, uint32_t nItems, uint32_t nUnused);
    static CMemo* xpclNewMemo(const CDataAccess* pclAccess, const CItemDataMemo* pclItem);
    static CMemo* xpclNewMemoVX(const CItemDataMemo* pclItem);

protected:
    CTString m_sName;
    CTString m_sDirectory;
    CRef<CTableDesc> m_pclDesc;
    const eDATATYPE m_eType;
    /// Set under the section when the table opens; a new access of another thread reads it without the section.
    std::atomic<eACCESS> m_eAccess = eACCESS::None;
    CTString m_sIdentification;  ///< Empty while the name serves.

private:
    void __xWaitForSection() const;

    mutable CCriticalSection m_clSection;
    std::atomic<uint32_t> m_dwReferences = 0;
};

/// Marks the time during which a change holds its table's section and reaches other tables through links. Links are
/// followed in both directions, so two threads may each need the table that the other holds: the one that would close
/// such a circle gets a lock error, undoes its change, lets go of its table and tries again.
class [[nodiscard]] CLinkedWork {
public:
    /// Null for a table that has no section of its own.
    explicit CLinkedWork(const CTable* pclHeld);
    ~CLinkedWork();
    CLinkedWork(const CLinkedWork&) = delete;
    CLinkedWork& operator=(const CLinkedWork&) = delete;

    /// Whether the calling thread is inside the linked work of a change of this table.
    static bool bInProgressOn(const CTable* pclTable);

private:
    friend class CTable;

    bool __bHolds(const CTable* pclTable) const;

    const CTable* const m_pclHeld;
    const CLinkedWork* const m_pclOuter;
};

/// A table that lives in files or in another database engine.
class CTableDisk : public CTable {
public:
    CTableDisk(const char* pszName, eDATATYPE eType, _eVMODE eMode, _eVLOCKMETHOD eMethod)
        : CTable(pszName, eType), m_eMode(eMode), m_eLockMethod(eMethod) {}

    _eVMODE xeSetMode(uint32_t nContext, _eVMODE eMode, _eVLOCKMETHOD eMethod) override;

    bool bMonoUser() const { return m_eMode == _eVMODE::SingleUser; }
    bool bMultiUser() const { return m_eMode == _eVMODE::MultiUser; }

protected:
    /// The items, one a line, whose stored value is neither the one that was read nor the one being written. Empty
    /// when there is no conflict.
    CTString _pzModificationConflict(CTableAccess* pclAccess, const CRecord* pclOld, const CRecord* pclDisk,
                                     const CRecord* pclCurrent);
    /// Throws err::ModificationConflict, after which the access has copies of the three records and `pclOld` holds
    /// what is stored. `pszItems` may be null. The arguments stay the caller's.
    [[noreturn]] void _xThrowModif(const char* pszItems, CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclDisk);

    _eVMODE m_eMode;
    _eVLOCKMETHOD m_eLockMethod;
};
