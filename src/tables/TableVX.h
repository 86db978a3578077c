#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CryptKey.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"

class CBTree;
class CContext;
class CFTIndex;
class CFileFTX;
class CFileFic;
class CFileMmo;
class CFileNdx;
class CVXFile;

/// The table of a local file set: the data file, and the index, memo and full-text files that its description calls
/// for. The files are opened once for all the accesses, and stay open until the table is destroyed.
///
/// Locks are taken in this order: the table's section, the journal, the data file's header, the record, the index
/// file's header. The private operations expect the section to be held.
class CTableVX : public CTableDisk, public CTableGeneric {
public:
    /// The name is the path of the data file without its extension.
    CTableVX(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod);
    CTableVX(const char* pszName, eDATATYPE eType, _eVMODE eMode, _eVLOCKMETHOD eMethod);
    ~CTableVX() override;

    // The file set

    /// The registry key of the table that these arguments lead to, for the caller to `free`.
    static char* xpszCreateIdentification(CDataAccessParameters* pclParameters, CTableDesc* pclDesc,
                                          const char* pszPath, IVM* piVM);
    /// Whether a data file exists, in a component library or on the disk.
    static bool bExist(CDataAccessParameters* pclParameters, const char* pszPath, IVM* piVM);
    /// All zeros for a null or empty password.
    static void CalculateCryptKey(CContext* pclContext, const char* pszTableName, CryptKey* pKey,
                                  const char* pszPassword);
    bool bGoodCryptKey(const CryptKey& key);

    // Each is null when the set has no such file.
    CFileFic* pclGetFileFic() const { return m_pclFic.get(); }
    CFileNdx* pclGetFileNdx() const { return m_pclNdx.get(); }
    CFileMmo* pclGetFileMmo() const { return m_pclMmo.get(); }
    CFileFTX* pclGetFileFTX() const { return m_pclFtx.get(); }

    CTString __BuildFICName() const;
    CTString __BuildNDXName() const;
    CTString __BuildMMOName() const;
    CTString __BuildFTXName() const;

    void xInit(CTableManager* pclManager, CTableDesc* pclDesc, CNAVXConnectionDescription* pclConnection,
               CDataAccessParameters* pclParameters, IVM* piVM) override;
    bool bIsOpen(const CDataAccess* pclAccess) override;
    void xVOuvre(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) override;
    void xReopen(CTableAccess* pclAccess, int32_t nFlush, eACCESS eAccess, eSHARE eShare) override;

    // Lifecycle

    /// Any password, even an empty one, makes the file protected.
    void xVCreation(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) override;
    void xVCreationSiInexistant(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword,
                                uint32_t dwOptions) override;
    void xVSupprimmeTout(CTableAccess* pclAccess) override;
    void xVEffaceVue(CTableAccess* pclAccess, const char* pszPassword) override;
    void xVFerme(CTableAccess* pclAccess) override;
    /// Removes the files from the disk, as far as it can.
    void xDeleteFiles(CTableAccess* pclAccess);
    void xDeleteAllLocks(CDataAccess* pclAccess, eDELETE_LOCKS_MODE eMode) override;
    void xDeleteAllLocks(uint32_t nContext) override;
    void vxChangeLogOperationPath(CTableAccess* pclAccess, const char* pszSavePath, const char* pszOperationPath,
                                  const char* pszBackupPath) override;
    void vxChangeReplicationPath(CTableAccess* pclAccess, const char* pszPath) override;
    bool vxbAutoIndexing(CTableAccess* pclAccess, int64_t llLimit) override;
    uint32_t vxdwGetCharset(CTableAccess* pclAccess) override;
    CRecord* vxpclNewDefaultRecord() override;
    void xVPasse(CTableAccess*, const char*) override {}

    // Changes. A refused one leaves every file as it was; one that meets a lock is tried again.

    void xVAjoute(CTableAccess* pclAccess, uint32_t dwOptions) override;
    void xVModifie(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) override;
    /// Touches no index: the file then needs a reindexation.
    void xVEcrit(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) override;
    void xVSupprime(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) override;
    void xVRaye(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                uint16_t* pwVersion) override;
    void xVLibere(CTableAccess* pclAccess) override;
    void vxReplaceRecord(CTableAccess* pclAccess, const CRecord* pclOld, CRecord* pclNew) override;

    // Reads, filters and locks

    void xVLit(CTableAccess* pclAccess, int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock,
               eLOCKTYPE* pePrevious) override;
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
    void xVChangeCle(CTableAccess* pclAccess, CItemData* pclItem, bool bKeepSearch, uint32_t dwOptions) override;

    char* xpzSetMinMaxFilter(CTableAccess* pclAccess, CItemData* pclItem, const void* pMin, uint32_t nMinSize,
                             bool bIncludeMin, const void* pMax, uint32_t nMaxSize, bool bIncludeMax, bool bConvert,
                             int32_t nConversion) override;
    char* xpzVFiltre(CTableAccess* pclAccess, CItemData* pclItem, const CAny* pclMin, bool bIncludeMin,
                     const CAny* pclMax, bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) override;
    char* xpzVFiltre(CTableAccess* pclAccess, const CAUStringManip& clCondition) override;
    void xVActiveFiltre(CTableAccess*, CItemData*) override {}
    void xVDesactiveFiltre(CTableAccess*, CItemData*) override {}

    eLOCKTYPE xeVBloqueFichier(CTableAccess* pclAccess, eLOCKTYPE eLock) override;
    void xVDebloqueFichier(CTableAccess* pclAccess) override;
    void xVInterditModif(CTableAccess* pclAccess) override;
    void xVFinInterditModif(CTableAccess* pclAccess) override;
    eLOCKTYPE xeVBloqueNumEnr(CTableAccess* pclAccess, int64_t llRecord, eLOCKTYPE eLock) override;
    void xVDebloqueNumEnr(CTableAccess* pclAccess, int64_t llRecord) override;

    // Memos

    CMemo* pclInitMmoFile(CMemo* pclMemo) override;
    void xReadItemMemo(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo) override;
    void xReadItemMemoHeader(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo, bool bThumbnails) override;
    void xActivateMemo(CDataAccess* pclAccess) override;
    void vxGetMemoData(CDataAccess* pclAccess, const char* pszItem, int64_t llRecord, CAny* pclValue) override;
    void vxGetBestThumb(CDataAccess* pclAccess, const char* pszItem, int64_t llRecord, int32_t nOption, uint32_t nWidth,
                        uint32_t nHeight, CAny* pclValue) override;
    /// Tells the stored memos of a record that has moved its new number.
    void xSetMemoRecNum(CDataAccess* pclAccess, CRecord* pclRecord);

    // Information and maintenance

    int64_t xllVNbEnr(CTableAccess* pclAccess, uint32_t dwStates, uint32_t dwOptions) override;
    int32_t xnVVersion(CDataAccess* pclAccess) override;
    _eVRECORDSTATE xeVEtat(CTableAccess* pclAccess, int64_t llRecord) override;
    _eVMODE xeSetMode(uint32_t nContext, _eVMODE eMode, _eVLOCKMETHOD eMethod) override;
    int32_t xnVPositionCourante(CTableAccess* pclAccess, CItemData* pclItem, _eVPRECISION ePrecision,
                                uint32_t dwOptions) override;
    void xVPositionne(CTableAccess* pclAccess, CItemData* pclItem, uint32_t nPosition, _eVPRECISION ePrecision,
                      uint32_t dwOptions) override;
    void xVRetourPosition(CTableAccess* pclAccess, CItemData* pclItem, CRecordedPosition* pclPosition,
                          uint32_t dwOptions) override;
    void xVInfoIndex(CTableAccess* pclAccess, CDiskFile* pclOutput) override;
    void xVVerifieIndex(CTableAccess* pclAccess, CItemData* pclItem, IGaugeControl* piGauge,
                        CTString* pclReport) override;
    void xVStatCalcule(CTableAccess* pclAccess, CItemData* pclItem, int32_t nMode) override;
    bool xbGetStatistic(CTableAccess* pclAccess, CItemData* pclItem, int64_t* pllRecords, int64_t* pllDuplicates,
                        int64_t* pllInRange, const void* pMin, uint32_t nMinSize, const void* pMax, uint32_t nMaxSize,
                        bool bExcludeMin, bool bExcludeMax, int32_t nConversion = 0) override;
    bool xbStatAvailable(CTableAccess* pclAccess, CItemData* pclItem) override;
    int32_t vxlGetStatTime(CTableAccess* pclAccess, CItemData* pclItem) override;
    void xVReindexe(CTableAccess* pclAccess, _eVNDXMODE eMode, IGaugeControl* piGauge, uint32_t nFillRate) override;
    int32_t vxnGetReindexationInProgress(CTableAccess* pclAccess, IGaugeControl* piGauge) override;
    void vPreLoad(CTableAccess* pclAccess, const char* pszItem) override;
    /// Drops the references of a record to memos that are damaged or belong to another.
    void xCheckAndUpdateMemo(CDataAccess* pclAccess, CRecordVX* pclRecord, int64_t llRecord);

    // Keys, properties and settings

    int64_t xVMigreCleComposeeReliee(CTableAccess* pclAccess, CItem* pclKey, const char* pszLinkingItem,
                                     IGaugeControl* piGauge) override;
    void vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey, const void* pValue,
                             uint32_t* pnSize, uint16_t wKeyType, int32_t nPadding, int32_t nConversion) override;
    int32_t vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclFirst, CRecord* pclSecond) override;
    int32_t vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, const void* pFirst, const void* pSecond,
                          uint32_t nSize) override;
    int32_t vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CAny* pclFirst, CAny* pclSecond) override;
    COpFullTextVX* piGetOpFullText(CTableAccess* pclAccess, const char* pszIndex, const char* pszQuery,
                                   int32_t nOption) override;
    bool vbGetPropPasswordProtected(CDataAccessParameters* pclParameters, IVM* piVM, CAny* pclValue,
                                    CXError* pclError) override;
    bool vbGetPropGenerationNumber(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropAnalysisGUID(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropTableGUID(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError) override;
    void vxFreeTransactionRecord(CTableAccess* pclAccess, int64_t llRecord) override;
    void vxFreeAllTransactionRecord(CTableAccess* pclAccess) override;
    void vxSetTypeOfReplicat(CTableAccess* pclAccess, _eVREPLICAT eReplicat) override;
    void vxSetIdAutoBounds(CTableAccess* pclAccess, int64_t llMin, int64_t llMax) override;
    void vxGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax) override;
    void vxGetNextIdAutoBounds(CTableAccess* pclAccess, int64_t llCount, int64_t* pllFirst, int64_t* pllLast) override;
    void vxVRecordInfo(int64_t llRecord, uint16_t* pwVersion, int32_t* plTime, int32_t nOption) override;
    void vxVCopieFichierClientVersServeur(CTableAccess* pclAccess, CNAVXConnection* pclConnection,
                                          const char* pszTarget, int32_t nMode, IGaugeControl* piGauge,
                                          const char* pszPassword) override;

    // Structure upgrade

    void xUpgrade(CTableAccess* pclNewAccess, CTableAccess* pclOldAccess, CUpgrade* pclPlan,
                  IGaugeControl* piGauge) override;
    /// On the old table, when no record has to be rewritten.
    void xUpgradeOriginal(CTableAccess* pclAccess, CUpgrade* pclPlan, CTableDesc* pclNewDesc, IGaugeControl* piGauge);
    void xCopyFiles(const char* pszPath, const char* pszExtension) override;
    static void xSwapFiles(CUpgrade* pclPlan);
    static void xRenameFiles(CUpgrade* pclPlan);
    static void DeleteIndex(CUpgrade* pclPlan);
    static void DeleteFTIndex(CUpgrade* pclPlan);
    static void DeleteTempFiles(CUpgrade* pclPlan);
    /// Reserves the files of a temporary set. `pszName` has PathBufferSize bytes.
    static void xGetTempFiles(char* pszName, bool bWithIndex, bool bWithMemo);

protected:
    void _xInsertRecord(CTableAccess* pclAccess, CRecord* pclRecord) override;
    void _xInsertRecordAt(CTableAccess* pclAccess, CRecord* pclAt, CRecord* pclRecord) override;
    void _xModifyRecord(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew) override;
    void _xDeleteRecord(CTableAccess* pclAccess, CRecord* pclRecord) override;
    void _xCrossRecord(CTableAccess* pclAccess, CRecord* pclRecord) override;
    void _xUncrossRecord(CTableAccess* pclAccess, CRecord* pclRecord) override;
    void _xInsertIndex(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew, uint32_t dwOptions) override;
    void _xDeleteIndex(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOther) override;
    void _vxUpdateFTIndex(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew) override;
    void _vxDeleteFTIndex(CTableAccess* pclAccess, CRecord* pclRecord) override;
    void _vxAddFTIndex(CTableAccess* pclAccess, CRecord* pclRecord, bool bReadMemos) override;
    void _xCheckDuplicates(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOld, uint32_t dwOptions) override;
    void _xIndexedRead(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, ePARSEDIRECTION eDirection,
                       int64_t llCount, bool bDistinct, int64_t* pllMoved) override;
    bool _xbIndexedSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, const void* pValue,
                          uint32_t nSize, bool bExact, bool bConvert, bool bForward, bool bExcludeValue,
                          int32_t nConversion) override;
    int64_t _xllGetLastRecNum() override;
    /// Reads the records in turn until one has the value. Gives -1 when there is no record at all.
    virtual bool _xbSequentialSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem,
                                     const void* pValue, uint32_t nSize, bool bExact, bool bForward);

private:
    std::unique_ptr<CFileFic> m_pclFic;
    std::unique_ptr<CFileNdx> m_pclNdx;
    std::unique_ptr<CFileMmo> m_pclMmo;
    std::unique_ptr<CFileFTX> m_pclFtx;
};

/// A local table opened on a journal file.
class CTableJNL final : public CTableVX {
public:
    CTableJNL(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod)
        : CTableVX(pszName, eDATATYPE::Journal, eMode, eMethod) {}
};
