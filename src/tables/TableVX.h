#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/CryptKey.h"
#include "items/LastItemKeyBTree.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"

class CBTree;
class CContext;
class CFTIndex;
class CFTIndexValues;
class CFileFTX;
class CFileFic;
class CFileMmo;
class CFileNdx;
class CVXFile;
class IVXTransaction;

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

    /// Gives every entry of each key's tree in the tree's order, the key's rank in the list first, in one pass over the
    /// index file that no writer of this process comes into, and answers the active records as that pass sees them.
    /// A key's entries say whether they begin a run of keys that the tree holds equal. The trees' nodes are checked as
    /// every read checks them; a damaged or stale index throws as they throw.
    int64_t xllWalkKeys(CTableAccess* pclAccess, std::span<const CItem* const> apclKeys,
                        CFunctionRef<void(size_t nKey, bool bNewRun, int64_t llRecord)> fnEntry);

    CTString __BuildFICName() const;
    CTString __BuildNDXName() const;
    CTString __BuildMMOName() const;
    CTString __BuildFTXName() const;

    void xInit(CTableManager* pclManager, CTableDesc* pclDesc, CNAVXConnectionDescription* pclConnection,
               CDataAccessParameters* pclParameters, IVM* piVM) override;
    bool bIsOpen(const CDataAccess* pclAccess) override;
    bool vbPasswordUnshown(const CDataAccess* pclAccess) override;
    void vSharePasswordShown(uint32_t nFrom, uint32_t nTo) override;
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
    /// The files are removed when the table is destroyed: those of a result set on the disk.
    void SetDeleteFilesAtEnd() { m_bDeleteFilesAtEnd = true; }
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
    /// Reads a result of the search as xVLit does. False when the record, once locked, is no longer active or no
    /// longer holds every word of the search: its lock is then given back.
    bool xbVLitFullText(CTableAccess* pclAccess, const COpFullTextVX& clSearch, int64_t llRecord, uint64_t ullOptions,
                        eLOCKTYPE eLock, eLOCKTYPE* pePrevious);
    void xVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, uint64_t ullOptions,
                  eLOCKTYPE* pePrevious) override;
    bool xbVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, uint64_t ullOptions,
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

    /// The texts of a record that an index covers. Reads the memos that the record does not hold yet.
    static CFTIndexValues xclGetFTValues(CDataAccess* pclAccess, CFTIndex& clIndex, CRecord* pclRecord);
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
    /// Evaluates again a search that an access kept from an earlier opening of the set, whose files may have been
    /// replaced since; false when the set has no such index any more.
    bool xbKeepUpOpFullText(CTableAccess* pclAccess, COpFullTextVX& clSearch);
    bool vbGetPropPasswordProtected(CDataAccessParameters* pclParameters, IVM* piVM, CAny* pclValue,
                                    CXError* pclError) override;
    bool vbGetPropGenerationNumber(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropAnalysisGUID(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError) override;
    bool vbGetPropTableGUID(CTableAccess* pclAccess, int32_t nIndex, CAny* pclValue, CXError* pclError) override;
    void vxFreeTransactionRecord(CTableAccess* pclAccess, int64_t llRecord) override;
    void vxFreeAllTransactionRecord(CTableAccess* pclAccess) override;
    bool vxbIsTransactionRecord(CTableAccess* pclAccess, int64_t llRecord) override;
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
    /// The data file of a set, from its path without extension and its description's extension.
    static CTString s_sDataFileName(const char* pszPath, const char* pszExtension);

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
    void _xCheckKeysWritable(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOther) override;
    /// Leaves the set marked as a killed process would, so that its indexes are not trusted.
    void _vUndoFailed() override;
    /// Reads the records in turn until one has the value. A miss ends on the last one read; -1 without any.
    virtual bool _xbSequentialSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem,
                                     const void* pValue, uint32_t nSize, bool bExact, bool bForward);

private:
    class CChange;
    class CReindexation;

    /// What __xOpenFilesBeforeOperation has done, for __xOpenFilesAfterOperation to undo.
    struct stOpenedForOperation {
        bool bWasOpen = false;
        bool bZoneLocked = false;
    };

    // Structure upgrade

    void __xUpgradeOriginal(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan, IGaugeControl* piGauge);
    /// Takes the description with the files that it needs, and returns the former one.
    CRef<CTableDesc> __xpclSwapTableDesc(CTableAccess* pclAccess, CTableDesc* pclDesc, bool bIndex, bool bFTIndex);
    void __xUpgradeHeader(CTableAccess* pclAccess, CUpgrade* pclPlan, CTableDesc* pclDesc);
    void __xVReindexeUpgrade(CUpgrade* pclPlan, CTableAccess* pclAccess, _eVNDXMODE eMode, IGaugeControl* piGauge,
                             uint32_t nFillRate);
    /// The files of the new set take the places of the former ones in one exchange, which a killed process leaves
    /// wholly made or not at all; the former files take the new set's names, or are deleted.
    static void __xExchangeSets(const CUpgrade& clPlan, bool bKeepFormer);
    void __xUpgradeRecord(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan, IGaugeControl* piGauge);
    void __xUpgradeCreateNew(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan);
    void __xTransferRecord(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan, IGaugeControl* piGauge,
                           double dStep);
    void __xUpgradeOneRecord(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan);
    static void __xUpgradeItem(CItemData* pclNew, CItemData* pclOld, CUpgrade* pclPlan);

    // The files

    bool __bIndexFile() const;
    bool __bFTIndexFile() const;
    bool __bMemoFile() const;
    bool __bMemoFileAllocated() const { return m_pclMmo != nullptr; }
    bool __bMemoFileOpen() const;
    bool __bFICExist() const;
    bool __bInLibrary() const { return m_piFicStream.get() != nullptr; }
    /// Whether the set has memos and this access has not switched them all off.
    bool __bMemosOn(const CDataAccess* pclAccess) const;
    static CTString s_sGetPathWithExtension(const char* pszPath, const CTableDesc* pclDesc);
    void __xInitLocation(CDataAccessParameters* pclParameters, IVM* piVM);
    CRef<IXStream> __xpiFindBesideFic(CDataAccessParameters* pclParameters, const CTString& sName, uint32_t dwKind,
                                      IVM* piVM) const;
    void __xAllocFiles();
    void __SetMode(_eVMODE eMode, _eVLOCKMETHOD eMethod);
    void __SetAccess(eACCESS eAccess);
    /// What the files are opened with when that access is asked.
    eACCESS __eFileAccess(eACCESS eAccess) const;
    static void __SetAllRecordFile(const CTableAccess* pclAccess, CFileFic* pclFile);
    static void __SetRecordFile(CRecord* pclRecord, CFileFic* pclFile);

    void __xOpenSet(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, bool bPasswordGiven);
    /// Opens a data file object under this table's name and settings, and nothing more.
    void __xOpenFicAlone(CFileFic& clFile, eACCESS eAccess, eSHARE eShare = eSHARE::NoLock,
                         eCREATE eCreate = eCREATE::OpenExisting) const;
    /// Without a key the data file's own stays in force. The other three files then take the data file's.
    void __xOpenFic(CTableAccess* pclAccess, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, const CryptKey* pKey,
                    uint32_t dwOptions = 0);
    void __xOpenClosedFic(CTableAccess* pclAccess, eACCESS eAccess, eSHARE eShare, eCREATE eCreate);
    // Each does nothing when the set has no such file. A file of another set is refused, unless `bAnySet` is on.
    void __xOpenNdx(CDataAccess* pclAccess, eACCESS eAccess, eSHARE eShare, eCREATE eCreate);
    void __xOpenFTX(CDataAccess* pclAccess, eACCESS eAccess, eSHARE eShare, eCREATE eCreate);
    void __xOpenMmo(CDataAccess* pclAccess, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, bool bAnySet = false);
    void __xOpenSibling(CDataAccess* pclAccess, CVXFile& clFile, const CTString& sName, uint32_t nMissingCode,
                        eACCESS eAccess, eSHARE eShare, eCREATE eCreate, bool bAnySet = false);
    /// The same for an index file; one whose header is not written yet while another process rebuilds it gives
    /// err::ReindexInProgress, one that a dead process's rebuild left unsigned err::ReindexAbandoned, and any other
    /// failed header err::IndexDamaged.
    void __xOpenIndexSibling(CDataAccess* pclAccess, CFileNdx& clFile, const CTString& sName, uint32_t nMissingCode,
                             eACCESS eAccess, eSHARE eShare, eCREATE eCreate);
    void __xCheckPassword(const CDataAccess* pclAccess, const CryptKey& key, uint32_t nSite) const;
    /// Throws err::ReindexInProgress while somebody else rebuilds the indexes.
    void __xCheckNoReindexation(const CDataAccess* pclAccess) const;
    [[noreturn]] void __xThrowReindexInProgress(const CDataAccess* pclAccess) const;
    /// What the data file shows of a rebuild by others.
    enum class eREBUILD { None, Live, Abandoned };
    eREBUILD __xeGetRebuildSeen(const CDataAccess* pclAccess) const;
    /// Throws err::RecordOutOfFile for a number that names no place of the data file.
    void __xRequireRecordInFile(const CDataAccess* pclAccess, int64_t llRecord);
    void __xVerifyVersion(const CVXFile& clFile) const;
    void __xInitBTrees(CDataAccess* pclAccess, bool bCreate);
    void __xCheckBTreeValidity(CDataAccess* pclAccess, const CItem* pclKey, const CBTree& clTree) const;
    void __xInitFTIndex(CDataAccess* pclAccess, bool bCreate);

    void __xCreate(CTableAccess* pclAccess, eACCESS eAccess, const CryptKey& key, uint32_t dwOptions);
    void __xUpdateJnlPath(CTableAccess* pclAccess);
    void _xChangePath(CTableAccess* pclAccess, const char* pszSavePath, const char* pszOperationPath,
                      const char* pszReplicationPath, const char* pszBackupPath);
    void __RegisterLocation(CTableAccess* pclAccess);
    void __xEmptyFiles(CTableAccess* pclAccess);
    /// Has the data file open for writing, and closed to the changes of others.
    stOpenedForOperation __xOpenFilesBeforeOperation(CTableAccess* pclAccess, _eVNDXMODE eMode = 0);
    void __xOpenFilesAfterOperation(CTableAccess* pclAccess, const stOpenedForOperation& stOpened);
    /// The objects stay, ready to be opened again: records and memos point to them.
    void __CloseFiles();
    void __PasswordShown(uint32_t nContext);
    void __FreeBTree();
    void __FreeFTIndex();
    void __FreeRZLElement();
    uint32_t __xdwGetCharset(CTableAccess* pclAccess);
    /// Hands over the data file or, while that is closed, another object opened on it for this call alone.
    void __xWithDataFile(CFunctionRef<void(CFileFic&)> fnRead);

    // Locks

    /// The open ones of the data, index and memo files. The full-text file takes no lock.
    void __xForEachLockedFile(CFunctionRef<void(CVXFile&)> fnWork);
    /// The lock of single-user mode.
    void __xLockAllFile(uint32_t nContext);
    void __xUnlockAllFile(uint32_t nContext);
    void __xDeleteAllLocks();
    eLOCKTYPE __xeLockFiles(CTableAccess* pclAccess, eLOCKTYPE eLock);
    /// Goes back to the lock that xeVBloqueFichier returned.
    void __xRestoreFileLock(CTableAccess* pclAccess, eLOCKTYPE ePrevious);
    eLOCKTYPE __xeLockRecord(CTableAccess* pclAccess, int64_t llRecord, eLOCKTYPE eLock);
    /// Gives a record that was read with `eAsked` its former lock back.
    void __xChangeLockRecNum(CTableAccess* pclAccess, int64_t llRecord, eLOCKTYPE eAsked, eLOCKTYPE ePrevious);

    // Indexes

    /// Throws for an item that is no key, and for a tree that a failed reindexation left out.
    CBTree* __pclGetIndex(CDataAccess* pclAccess, const CItem* pclKey) const;
    /// Null for an unknown name.
    CFTIndex* __pclGetFTIndex(CDataAccess* pclAccess, const char* pszName) const;
    /// Every key's tree, or the one of `pclItem`, with a gauge of `llActive` records.
    void __xCheckBTrees(CTableAccess* pclAccess, CItemData* pclItem, IGaugeControl* piGauge, int64_t llActive,
                        CTString* pclReport);
    /// The gauge takes a step every `llGaugeStep` entries; none for 0.
    void __xCheckBTree(CTableAccess* pclAccess, const CItem* pclKey, IGaugeControl* piGauge, int64_t llGaugeStep,
                       CTString* pclReport);
    static void __xRequireKey(const CItemData* pclItem, const char* pszTable, uint32_t nSite);
    void __xDeleteKey(CTableAccess* pclAccess, const CItemData* pclKey, CRecord* pclRecord, CRecord* pclOther);
    [[noreturn]] void __xThrowDuplicate(const CDataAccess* pclAccess, const CItem* pclKey) const;
    /// Does the work for each of the first `nCount` ranks; a failure undoes it for those before.
    template <class Work, class Undo>
    void __xForEachOrNone(uint32_t nCount, Work fnWork, Undo fnUndo);
    void __xForEachFTIndex(CDataAccess* pclAccess, CFunctionRef<void(CFTIndex&)> fnWork,
                           CFunctionRef<void(CFTIndex&)> fnUndo);
    bool __xbScanForValue(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, const void* pValue,
                          uint32_t nSize, bool bExact, bool bForward);

    // Changes

    /// Runs a change under its journal, transaction and locks, and again while it meets the locks of others.
    void __xRunChange(CTableAccess* pclAccess, uint32_t nFunction, int64_t llRecord, CLinkedRecord* pclLinked,
                      uint32_t dwOptions, CFunctionRef<void(CChange&)> fnWork);
    void __WaitBeforeRetry();
    /// The running transaction, when this table takes part in it; else null.
    IVXTransaction* __piGetTransaction(const CTableAccess* pclAccess) const;
    void __xFlushForSecurity(const CTableAccess* pclAccess);
    /// The bracket of a change of the index file.
    void __xInIndexChange(CTableAccess* pclAccess, eOPERATION eOperation, uint32_t dwOptions,
                          CFunctionRef<void()> fnWork);
    CRecordVX* __pclGetRecordToStore(CTableAccess* pclAccess);
    void __xAdd(CChange& clChange, CRecordVX* pclRecord);
    void __xModifyCurrentRecord(CChange& clChange, CRecordVX* pclCurrent, CLinkedRecord* pclLinked);
    void __xModifyRecNum(CChange& clChange, const CRecordVX* pclCurrent, CLinkedRecord* pclLinked);
    void __xModifyStored(CChange& clChange, CRecordVX* pclDisk, CRecordVX* pclRecord, CLinkedRecord* pclLinked);
    /// Gives a record its mark, its memos, its number and its identifier in the place of a stored one.
    void __xPrepareReplacement(CChange& clChange, CRecordVX* pclDisk, CRecordVX* pclRecord);
    /// For an upgrade: stores the current record as it is, header and memo references included.
    void __xWrite(CTableAccess* pclAccess, int64_t llRecord, uint32_t dwOptions);
    void __xWriteExistingRecord(CChange& clChange, CRecordVX* pclRecord);
    void __xWriteNewRecord(CChange& clChange, CRecordVX* pclRecord);
    CRef<CRecordVX> __xpclGetRecordToRemove(CChange& clChange, uint32_t nFunction);
    /// Past the end of the file, a deleted record.
    CRef<CRecordVX> __xpclGetRecordToReplace(CTableAccess* pclAccess, int64_t llRecord, uint32_t dwOptions,
                                             bool* pbNew = nullptr);
    /// The same for the record that the access has read; throws the conflict when it has changed since.
    CRef<CRecordVX> __xpclGetAndVerifyRecord(CTableAccess* pclAccess, int64_t llRecord, uint32_t dwOptions);
    void __xSetIdAuto(CTableAccess* pclAccess, CRecord* pclRecord, uint32_t dwOptions);
    void __xVModifeVEcrit_SetIdAuto(CTableAccess* pclAccess, const CRecord* pclDisk, CRecord* pclRecord,
                                    uint32_t dwOptions);

    // Reads

    void __xGoToRecord(CTableAccess* pclAccess, int64_t llRecord, bool bRead, eLOCKTYPE eLock, eLOCKTYPE* pePrevious,
                       uint32_t dwOptions = 0);
    /// Makes the record, with its memos, the access's next current one.
    void __xReadRecord(CTableAccess* pclAccess, int64_t llRecord, uint32_t dwOptions);
    /// A seek or a browse step along a key, made first without the system's header lock where the set allows it, and
    /// kept when the data file's state says that nothing changed meanwhile (docs/formats/locks.md). False when it was
    /// not made so, or made and undone: the caller then makes it on the locked road.
    bool __xbStepUnlocked(CTableAccess* pclAccess, CItemData** ppclItem, bool bRead, eLOCKTYPE eLock,
                          CFunctionRef<void()> fnStep);
    /// The seek itself, on whichever road.
    void __xSearch(CTableAccess* pclAccess, CLinkedRecord* pclLinked, CItemData** ppclItem, const void* pValue,
                   uint32_t nSize, eLOCKTYPE eLock, eLOCKTYPE* pePrevious, uint32_t dwOptions, int32_t nConversion);
    /// Inside a pass on the index file. False, with nothing read, at the end of the bounds.
    bool __xbParseTableIndexed(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                               uint64_t ullOptions, eLOCKTYPE* pePrevious);
    void __xParseTableSequential(CTableAccess* pclAccess, CItemData* pclItem, ePARSEDIRECTION eDirection,
                                 uint64_t ullOptions, eLOCKTYPE* pePrevious);
    /// Reaches a record that a read has found, under the asked lock. Waiting for that lock, or for a reader's turn,
    /// lets go of the header, so that the holder can end its change: the record may then be gone, its number taken by
    /// a new record, or its values changed. False when the record, as it stands then, fails `fnHolds`: its lock is then
    /// given back. Without `bAlwaysCheck` it is tested only when the header was let go.
    bool __xbReachFound(CTableAccess* pclAccess, int64_t llRecord, bool bRead, eLOCKTYPE eLock, eLOCKTYPE* pePrevious,
                        bool bAlwaysCheck, CFunctionRef<bool(CRecord&)> fnHolds, uint32_t dwOptions = 0);
    /// The same for a record found along a key, inside a pass on the index file: it must still be active and hold the
    /// key of the entry where it was found. A record that was not found is only reached.
    bool __xbReachKeyEntry(CTableAccess* pclAccess, CItemData* pclItem, int64_t llRecord, bool bRead, eLOCKTYPE eLock,
                           eLOCKTYPE* pePrevious, bool bFound);
    bool __xbPassesPosition(CTableAccess* pclAccess, CItemData* pclItem, int64_t llRecord, CRecord* pclRead);
    void __xSkipFiltered(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, int64_t llCount,
                         uint32_t dwOptions, int64_t& llSkipped);
    void __xSkipRecordSequential(CTableAccess* pclAccess, CItemData* pclItem, ePARSEDIRECTION eDirection,
                                 int64_t llCount, int64_t& llSkipped);
    bool __xbBeginFilteredParse(CTableAccess* pclAccess, CItemData** ppclItem, bool bForward, uint64_t ullOptions,
                                eLOCKTYPE* pePrevious);
    bool __xbSearchOnce(int64_t* pllRecord, CTableAccess* pclAccess, CLinkedRecord* pclLinked, CItemData* pclItem,
                        const void* pValue, uint32_t nSize, uint32_t dwOptions, int32_t nConversion);

    // Memos

    void __xReadMemo(CDataAccess* pclAccess, CRecord* pclRecord);
    void __xReadItemMemo(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo, bool bHeaderOnly,
                         bool bThumbnails = false);
    /// Null when the record refers to no memo.
    CMemo* __xpclGetMemo(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo);
    bool __xbRefreshMemoOffsets(CDataAccess* pclAccess, CRecord* pclRecord);
    CRef<CRecord> __xpclGetRecordForMemo(CDataAccess* pclAccess, int64_t llRecord);
    // These say whether the record has memos to write. The record still has the number that it was read under.
    bool __bInitMemoForAdd(CDataAccess* pclAccess, CRecord* pclRecord, int64_t llRecord);
    /// With `bKeep`, the references that the record holds stay. `pclOld` may then be null.
    bool __bInitMemoForModify(CDataAccess* pclAccess, const CRecord* pclOld, CRecord* pclRecord, int64_t llRecord,
                              bool bKeep);
    /// Appends the offset of each memo as it is written, for the undo.
    void __xSetMemo(CDataAccess* pclAccess, CRecord* pclRecord, std::vector<int64_t>& aoWritten);
    /// The memos of a record that `pclNew`, which may be null, does not refer to.
    std::vector<int64_t> __aoGetReplacedMemos(CDataAccess* pclAccess, const CRecord* pclOld,
                                              const CRecord* pclNew) const;
    /// No record refers to them, so a failure only wastes their room, and is not reported.
    void __DeleteMemos(CDataAccess* pclAccess, const std::vector<int64_t>& aoMemos);

    // The other files refer to the data file, and the trees to their files: each ends before what it refers to.
    std::unique_ptr<CFileFic> m_pclFic;
    bool m_bDeleteFilesAtEnd = false;
    std::unique_ptr<CFileNdx> m_pclNdx;
    std::unique_ptr<CFileMmo> m_pclMmo;
    CRef<CLastItemKeyBTreeLight> m_pclSavedPlace;  ///< where a step without the header lock began
    std::unique_ptr<CFileFTX> m_pclFtx;
    // Null unless that file lies in a component library.
    CRef<IXStream> m_piFicStream;
    CRef<IXStream> m_piNdxStream;
    CRef<IXStream> m_piMmoStream;
    CRef<IXStream> m_piFtxStream;
    uint32_t m_dwLocation = 0;  ///< The number of that library; 0 for none.
    // By the ranks of the description; empty while the file is closed.
    std::vector<std::unique_ptr<CBTree>> m_apclBTrees;
    std::vector<std::unique_ptr<CFTIndex>> m_apclFTIndexes;
    /// The contexts that opened or created the set with its password, while it stays open.
    std::vector<uint32_t> m_anPasswordContexts;
};

/// A local table opened on a journal file.
class CTableJNL final : public CTableVX {
public:
    CTableJNL(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod)
        : CTableVX(pszName, eDATATYPE::Journal, eMode, eMethod) {}
};
