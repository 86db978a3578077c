#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "access/DataAccessParameters.h"
#include "base/CriticalSection.h"
#include "base/FunctionRef.h"
#include "base/OptionalText.h"
#include "base/Ref.h"
#include "base/XError.h"
#include "host/Link.h"
#include "host/TableManager.h"
#include "storage/HashNames.h"
#include "storage/HashTableDesc.h"
#include "storage/Options.h"
#include "storage/REP.h"
#include "tablemanager/Containers.h"

class CAnalysis;
class CBackupDesc;
class CBaseTableauKL;
class CRZBuffer;
class CFTDesc;
class CIndexMemory;
class CItem;
class CItemData;
class CItemManagment;
class CKLDSTR;
class CKLTask;
class CLink;
class CQueryAccess;
class CQueryCartesian;
class CQueryJoin;
class CQueryParametersValue;
class CQueryUnion;
class CRZDInfoGroupe;
class CRZDInfoLiaison;
class CRZGUID;
class CReconnectInfo;
class CSerialiseClientServeur;
class CSimpleBuffer;
class CSnapShot;
class CTable;
class CTableVX;
class CUpgrade;
class IGaugeControl;
class IVM;
class IVXLinkDescription;
class IVXTransaction;
struct _stQUERYBROWSETHREAD;
struct _stTABLEDESCRIPTION;
struct stTRIGGER_CHECK;
enum class eACCESS : int32_t;
enum class eFONC_CS : uint8_t;
enum class eDATAACCESSTYPE : int32_t;
enum class eOBJECTLIST : int32_t;
enum class eVXOBJECTTYPE : int32_t;
using _eVEXLANGTYPE = int32_t;

/// The flags of the opening of an access. Only a server's access reads them.
namespace accessflag {
inline constexpr uint32_t NoServerInit = 0x1;  ///< the server is not asked to open it yet
inline constexpr uint32_t User = 0x1000000;    ///< the program holds it under its name
}  // namespace accessflag

/// The query mode bits that the manager reads itself.
namespace querymode {
inline constexpr uint32_t Breakable = 0x2;  ///< the user may interrupt the query
}  // namespace querymode

/// The options of the database list of a server.
namespace databaselist {
inline constexpr uint32_t Plain = 0x100;
inline constexpr uint32_t Extended = 0x200;
}  // namespace databaselist

/// Everything that one context has described or opened: descriptions, accesses, connections, aliases, parameter sets,
/// saved positions and links.
///
/// It serves the thread of its context's command, and is also reached by the threads that fill result sets and preload
/// queries: the registries are guarded by the critical section. That comes before the engine manager's table-list
/// lock, and is left entirely around a call to a server or to the SQL library.
///
/// Names are matched without case and accents. For a table, "*" is every table and an empty name the one last used,
/// where a command allows them. A text that comes back through a `char**` or as a `char*` is the caller's, to `free`.
/// No object is returned with a reference unless its operation says so.
class CTableManager final : public ITableManager {
public:
    using Text = const char*;
    using eTABLEDESCORIGINE = CHashTableDesc::eTABLEDESCORIGINE;
    using ConnectionDesc = CNAVXConnectionDescription;

    /// The context is still being built: only its number and its settings may be read yet.
    explicit CTableManager(CContext* pclContext);
    CTableManager(const CTableManager&) = delete;
    CTableManager& operator=(const CTableManager&) = delete;
    /// The context closes its analysis first.
    virtual ~CTableManager();

    // ---- Copy of a context (storage/CopyContext.h)

    /// Fills a new manager. It shares the analysis, the descriptions and the links with the source.
    virtual void vxCopyContext(CContext* pclContext, CTableManager* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// Null: a manager is only copied with its context.
    virtual CTableManager* vxpclCopyContext(CContext*, CHashTableBounce*, ICopyContextInfo*, uint32_t) {
        return nullptr;
    }
    virtual void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);

    /// The name at the end of a chain of aliases; any other name as it is.
    virtual Text pszGetOriginalName(Text pszName);
    virtual bool vbIsTypeNative(Text pszName);

    // ---- The face of the SQL library

    IDataAccess* xpiCreateQueryCartesian(IEnumInfoRubrique* piItems, IDataAccess* piLeft,
                                         IDataAccess* piRight) override;
    IDataAccess* xpiCreateQueryJoin(IEnumInfoRubrique* piItems, IDataAccess* piLeft, IDataAccess* piRight,
                                    int nUnused) override;
    IDataAccess* xpiCreateQueryAccess(ICommandeSql* piCommand, Text pszName, const CAUStringManip& clText, int nOptions,
                                      IDataAccess* piTarget, int nItemOptions) override;
    IDataAccess* xpiGetNewDataAccess(Text pszName, Text pszPath, Text pszPassword) override;
    IDataAccess* xpiCreateSnapShotQuery(Text pszName, IDataAccess* piSource, IEnumInfoRubrique* piItems,
                                        eLOCALIZATION eWhere) override;
    IDataAccess* xpiGetNewSnapShot(Text pszName, IDataAccess* piSource, Text pszItems, eLOCALIZATION eWhere) override;
    CDataAccess* vxpclCreateQueryAccessADO(Text pszName, Text pszTable, int nMode, ISQLParserInformation* piParsed,
                                           const IQueryExecution* piExecution) override;
    IDataAccess* xpiCreateQueryUnion(ICommandeSql* piCommand, Text pszName) override;
    bool xbSQL_DeclareDataAccess(IDataAccess* piAccess) override;
    IDataAccess* xpiSQL_GetExistingDataAccess(Text pszName, bool bNew) override;
    void SQL_EndQueryInit() override;
    void CloseDataAccess(IDataAccess* piAccess) override;
    ITableManager* vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    bool bGetInterfaceHashReference(ITableManager** ppiCopy, CHashTableBounce* pclMap, uint32_t dwOptions) override;
    Text pszSQL_GetOriginalName(Text pszName) override;
    bool vbSQL_IsTypeNative(Text pszName) override;
    ITableDesc* xpiSQL_GetTableDescWithRef(Text pszName) override;
    ILink* xpiSQL_GetLink(Text pszTable, Text pszItem, Text pszOtherTable, Text pszOtherItem) override;
    bool xbSQL_ItemInTable(Text pszTable, Text pszItem) override;
    bool bSQL_TableNameExists(Text pszName) override;
    void vxSQL_GetNativeDriverVersion(int* pnDriver, uint32_t* pdwIdentifier, Text pszName) override;
    ConnectionDesc* xpiGetConnectionDescription(Text pszName) override;
    IVXUtil* piGetVXUtil() const override;
    CDataAccess* vxpclCreateQueryAccessCS(Text pszName, int nMode, const CAUStringManip& clText,
                                          ICommandeSql* piCommand) override;
    Text pszSQL_GetPhysicalName(Text pszName) override;
    IVXContext* piGetContext() override;
    bool vSQL_bExistingQueryOrSnapShot(Text pszName) override;
    void SQL_GetCurrentPhysicalName(Text pszName, char* pszResult) override;
    bool bFullTextIndexInTable(Text pszTable, Text pszIndex) override;
    bool bGetFullTextName(Text pszTable, CTStringArray* ptabItems, char* pszResult, CXError* pclError) override;

    // ---- The critical section: `const CCriticalScope clSection(*this);`, and CCriticalRelease around a wait

    void EnterCritical() const { m_clSection.EnterCritical(); }
    void LeaveCritical() const { m_clSection.LeaveCritical(); }
    void __IncreaseCritical() const { EnterCritical(); }
    void __DecreaseCritical() const { LeaveCritical(); }
    /// 0, and nothing changes, in a thread that does not hold the section.
    int nLeaveCritical() const { return m_clSection.nLeaveCritical(); }
    void EnterCritical(int nLevels) const { m_clSection.EnterCritical(nLevels); }

    // ---- The context and its analysis

    CContext* pclGetContext() const { return m_pclContext; }
    /// Null when none is open.
    CAnalysis* pclGetAnalysis() const { return m_pclAnalysis; }
    /// Closes the former one, once the new one has opened. The last two arguments may be null.
    void xOpenAnalysis(Text pszPath, Text pszPassword, CSimpleBuffer* pclContent, Text pszExtra);
    /// Also without an analysis: ends every access, declaration, parameter set, link and connection.
    void CloseCurrentAnalysis();
    void UpdateCreateLocale();

    // ---- Opening accesses
    //
    // `bCheck` compares the file's description with the program's. With `bOwnDescription` an existing local file opens
    // on the description in its own header. A path that is not empty replaces the computed one. The password is for
    // the connection of an xBase or XML table. The flags are accessflag:: bits.

    /// The program's access of that name, made and kept at its first use. Its files are not opened yet.
    CDataAccess* xpclGetUserDataAccess(Text pszName, bool bCheck = true, Text pszPassword = nullptr,
                                       bool bOwnDescription = true, uint32_t dwFlags = 0);
    /// Allocates nothing.
    CDataAccess* pclGetUserDataAccessIfOpened(Text pszName);
    CDataAccess* pclGetOpenedDataAccessByID(uint32_t dwNativeAccessId);
    /// Gives each kept access once, from the cursor 0; null at the end. The walk may be left at any point, but must not
    /// close accesses: take apclGetOpenedDataAccesses for that.
    CDataAccess* pclParseOpenedDataAccess(uint32_t* pnCursor);
    /// The kept accesses at this moment, once each, without references.
    std::vector<CDataAccess*> apclGetOpenedDataAccesses() const;

    CDataAccess* xpclGetLastUsedDataAccess();
    CDataAccess* pclGetLastUsedDataAccess();
    bool bIsLastUsedDataAccessDefined() { return pclGetLastUsedDataAccess() != nullptr; }
    /// Ignores the access of a transaction file.
    void SetLastUsedDataAccess(CDataAccess* pclAccess);
    /// While a trigger runs on it, the access answers to its file's name.
    void SetTriggerDataAccess(CDataAccess* pclAccess);
    CDataAccess* pclGetTriggerDataAccess() const;
    Text pszpszGetTriggerFileName() const;

    // A new access is not kept, and has one reference of the manager's: close it with CloseDataAccess, or hold and
    // release it.
    CDataAccess* xpclGetNewDataAccess(Text pszName, bool bCheck, Text pszPath, Text pszPassword, bool bOwnDescription,
                                      uint32_t dwFlags);
    /// On the same source.
    CDataAccess* xpclGetNewDataAccess(CDataAccess* pclAccess);
    /// The caller holds `*ppclDesc`, which may be replaced, with its reference, by the table's own description.
    CDataAccess* xpclGetNewDataAccess(CTableDesc** ppclDesc, Text pszPath, Text pszPassword, eACCESS eAccess,
                                      eDATAACCESSTYPE eKind);
    CDataAccess* xpclGetNewJnlTableAccess(Text pszName, Text pszPath, Text pszPassword) {
        return xpclGetNewDataAccess(pszName, true, pszPath, pszPassword, true, 0);
    }
    /// For the makers of result sets and queries. The two switches go to the initialisation of a server's access.
    CDataAccess* __xpclAllocateDataAccess(Text pszName, CTable* pclTable, CTableDesc* pclDesc, CContext* pclContext,
                                          eDATAACCESSTYPE eKind, uint32_t dwFlags = 0,
                                          CNAVXConnection* pclServer = nullptr, bool bCheck = true,
                                          bool bOwnDescription = true);
    void xAddItemDatasToDataAccess(CDataAccess* pclAccess);

    // ---- Shared tables

    /// Both with a reference of the engine manager's for the caller.
    CTable* xpclGetTable(Text pszName, bool bCheck, Text pszPath, Text pszPassword, eACCESS eAccess,
                         bool bOwnDescription, uint32_t dwFlags);
    CTable* xpclGetTable(CTableDesc** ppclDesc, Text pszPath, Text pszPassword, eACCESS eAccess);
    /// Neither initialised nor held. Throws for a kind that has no table.
    CTable* xpclCreateNewTable(Text pszPath, eDATATYPE eType);
    /// Gives back a reference of the engine manager's, and the use that the name made of its description.
    void ReleaseTableAndDescription(CTable* pclTable, Text pszName, bool bKeepDeclared);
    // The references of this context on a table. Any thread may call these.
    void xAddRefTableByContext(CTable* pclTable);
    uint32_t ReleaseTableByContext(CTable* pclTable);
    uint32_t dwGetRefTableByContext(CTable* pclTable);

    // ---- Closing

    /// A kept access that others still hold is forgotten and gives its files up, but only ends with their last release.
    void CloseDataAccess(CDataAccess* pclAccess);
    void xCloseDataAccess(Text pszName);
    bool __bCloseDataAccess(Text pszName);
    void __CloseAllDataAccess();
    /// Those on the table of that name (CTable::pszGetName).
    void __CloseAllTableAccess(Text pszTablePath);
    /// False, and nothing is closed, for a file of the analysis.
    bool bCloseDataSource(Text pszName);

    // ---- Descriptions

    /// Throws for an unknown name. The origin may be null. A file of the analysis also answers to its abbreviation.
    CTableDesc* xpclGetTableDesc(Text pszName, eTABLEDESCORIGINE* peOrigin = nullptr, bool bFlag = true);
    /// The kept description, or that of a query or a result set; else null.
    CTableDesc* __pclGetTableDesc(Text pszName, eTABLEDESCORIGINE* peOrigin = nullptr);
    CTableDesc* xpclGetAnalysisTableDesc(const CRZGUID& clTableGUID, bool bFlag = true);
    /// Declares it under its logical name.
    void xKeepTableDesc(CTableDesc* pclDesc);
    void xVerifyDescriptionDoesNotExist(Text pszName);
    void xCancelDescription(Text pszName);
    bool bCancelDescription(Text pszName);
    bool bIsFileGroupName(Text pszName, CRZDInfoGroupe* pclGroup);
    /// Options other than 0 also take the name off a connection that is not local.
    void xImportTableDesc(Text pszTable, Text pszAnalysis, Text pszPassword, Text pszNewName, uint32_t dwOptions);
    /// Declares an existing data file under a name, and gives the program's access to it.
    CDataAccess* xpclGetDataAccessFromExternalTableDesc(Text pszPath, Text pszName, Text pszPassword,
                                                        bool bCheckPassword, int nUnused = 0);
    /// From the header of a data file, with one reference. The parameters may be null.
    CTableDesc* xpclGetExternalTableDesc(CDataAccessParameters* pclParameters, Text pszPath, Text pszPassword,
                                         bool bCheckPassword);
    /// A clone that nobody holds yet.
    CTableDesc* xpclGetDataSourceDescriptionCopy(const CTableDesc* pclDesc, uint32_t dwOptions);
    void xVExportXML(Text pszName, Text pszFile, Text pszItems, uint32_t dwOptions, IGaugeControl* piGauge);
    void xVEnregistrementVersXML(char** ppszXML, Text pszName, Text pszItems);

    // The caller keeps its own objects.
    void xVDecritFichier(CTableDesc* pclDesc);
    void xVDecritRubrique(CTableDesc* pclDesc, CItem* pclItem);
    void xVDecritLiaison(CLink* pclLink);
    CDataAccess* xpclVDeclareExterne(Text pszPath, Text pszName, Text pszConnection);
    void xVDeclareExterneNA(Text pszPath, Text pszName, Text pszSource, Text pszUser, Text pszPassword,
                            Text pszProvider, eACCESS eAccess);
    void _xVDeclareExterneNA(Text pszPath, Text pszName, ConnectionDesc* pclConnection);
    /// A new description that nobody holds yet.
    CTableDesc* xpclGetNewTableDescFromNativeAccess(Text pszTable, ConnectionDesc* pclConnection);

    // ---- Names

    static bool bValidLogicalTableNameSyntax(Text pszName);
    bool bTableNameExists(Text pszName);
    /// Also true for a query of the project.
    bool bTableNameExists(Text pszName, eVXOBJECTTYPE* peKind);
    bool bItemNameExists(Text pszTable, Text pszItem);
    bool xbItemInTable(Text pszTable, Text pszItem);
    bool bLinkNameExists(Text pszName);
    bool bConnectionExists(Text pszName);
    bool xbTableExistsOnDisk(Text pszTable);
    bool xbVFichierExisteNA(Text pszTable, ConnectionDesc* pclConnection);
    /// The description may be null. The switches make xBase files, and a connection to local files, count as native.
    bool _bIsTypeNative(Text pszName, CTableDesc* pclDesc, bool bXBase, bool bLocal);
    /// A number that names no table.
    int32_t nGetNewSnapshotId();
    CTString strGetUnusedLogicalName(Text pszName);

    eVXOBJECTTYPE eGetObjectType(Text pszName);
    /// False, with no error, for a name that is nothing's.
    bool bSetObjectProperty(Text pszName, int32_t nIndex, int32_t nProperty, const CAny* pclValue, CXError* pclError);
    bool bGetObjectProperty(Text pszName, int32_t nIndex, int32_t nProperty, CAny* pclValue, CXError* pclError);

    // ---- Aliases and places. An output path has PathBufferSize bytes.

    /// Three lists, matched by position. Without aliases, cancels those of the tables.
    void xVAlias(Text pszTables, Text pszAliases, Text pszAbbreviations);
    void xVAnnuleAlias(Text pszAliases);
    void CancelAllAliasCS();
    void xVChangeRep(Text pszTable, Text pszDirectory);
    /// `pclValues` is the first of `nValues` contiguous values.
    void xVChangeLocalisation(Text pszTable, uint32_t dwKind, uint32_t nValues, const CAny* pclValues);
    void xVChangeNom(Text pszTable, Text pszPhysicalName);
    void VSubstRep(Text pszName, Text pszDirectory);

    Text pszGetChangedDirectory(Text pszTable, Text pszDefault);
    Text pszGetChangeName(Text pszTable, Text pszDefault);
    Text pszGetSubstDir(Text pszDirectory);
    void GetDirectory(Text pszTable, Text pszDirectory, Text pszMainDirectory, char* pszPath);
    void GetSubstDirectory(Text pszTable, Text pszDirectory, Text pszMainDirectory, char* pszPath);
    /// Where the table's data file is; for a memory or a native table, what stands for that. eDATATYPE::Unknown is the
    /// description's kind.
    char* __xpszMakeFullTablePath(Text pszName, CTableDesc* pclDesc, Text pszExtension,
                                  eDATATYPE eType = eDATATYPE::Unknown);
    void __xMakeFullTablePath(char* pszPath, uint32_t nSize, Text pszName, Text pszSubstDirectory, Text pszDirectory,
                              Text pszPhysicalName, Text pszExtension, bool bUnused = true);
    /// The path under which a local data file is opened: its name and extension without case and accents, its
    /// directory as given.
    static void FoldLocalFileName(char* pszPath, uint32_t nSize, Text pszFile);
    // Within the database of a server.
    void GetPhysicalDirectoryCS(Text pszName, const CTableDesc* pclDesc, char* pszPath);
    void GetPhysicalNameCS(Text pszName, const CTableDesc* pclDesc, char* pszPath);
    void GetPhysicalNameCS(Text pszName, char* pszPath);

    // ---- Parameter sets and settings. A setter returns the former value.

    /// Null when there is none and `bCreate` is off. With `bCreate` and without `bKeep`, a private set that nobody
    /// holds yet.
    CDataAccessParameters* xpclGetDataAccessParameters(Text pszName, Text pszAbbreviation, bool bCreate, bool bKeep);
    CDataAccessParameters* pclGetDefaultDataAccessParameters() { return &m_clDefaultParameters; }
    void FreeDataAccessParameters(CDataAccessParameters* pclParameters);
    /// Gives each kept set once, from the cursor 0. The walk may be left at any point.
    bool bParseDataAccessParameter(uint32_t* pnCursor, CDataAccessParameters** ppclParameters);
    /// The kept sets at this moment, once each, without references.
    std::vector<CDataAccessParameters*> apclGetDataAccessParameters() const;
    void xSetOriginalPasswordInAlias(CDataAccessParameters* pclParameters);

    _eVMODE eGetMode() const { return m_clDefaultParameters.eGetLockMode(); }
    _eVLOCKMETHOD eGetLockMode() const { return m_clDefaultParameters.eGetLockMethod(); }
    _eVMODE xeSetVMode(Text pszTable, _eVMODE eMode, _eVLOCKMETHOD eMethod);
    _eVMODE xeSetMode(Text pszTable, _eVMODE eMode, _eVLOCKMETHOD eMethod);
    _eVMODE xeSetAllMode(_eVMODE eMode, _eVLOCKMETHOD eMethod);
    /// Only for a table that one of this manager's accesses is on.
    _eVMODE xeSetTableMode(uint32_t nContext, CTable* pclTable, _eVMODE eMode, _eVLOCKMETHOD eMethod);

    void xVSurErreur(Text pszTable, eONERRORTYPE eType, uint32_t dwKinds, Text pszName, IAppelMethode* piMethod);
    /// The modes are those of _eVDESCRIPTION.
    int32_t xeVVerifieStructure(Text pszTable, int32_t nMode);
    int32_t xnSetStatus(Text pszTable, Text pszItem, eSTATUS eStatus, int32_t nValue);
    int32_t nSetStatus(Text pszTable, eSTATUS eStatus, int32_t nValue);
    void xVPasse(Text pszTable, Text pszPassword);
    void SetVEnDehorsToAllOpenedDataAccess(bool bOut);
    void SetVTrouveToAllOpenedDataAccess(bool bFound);

    /// The item follows the settings that all accesses of the context to its table share.
    void xConnectToUserStatus(CItemData* pclItem);
    /// It gets settings of its own: with `bDefaults` the table's defaults, else a copy of the shared ones.
    void xConnectToNewStatus(CItemData* pclItem, bool bDefaults);
    /// Destroys the settings that an item had, unless they are the shared ones.
    void UnconnectItemManagment(Text pszTable, Text pszItem, CItemManagment* pclManagment);

    // ---- Saved positions. Identifiers count from 1; a table control's have their own series.

    /// Both take a reference.
    int32_t xhRemindPosition(CRecordedPosition* pclPosition);
    int32_t xhRemindTableFieldPosition(CRecordedPosition* pclPosition);
    CRecordedPosition* xpclGetPosition(int32_t nPosition);
    CRecordedPosition* xpclGetTableFieldPosition(int32_t nPosition);
    /// Both ignore an unknown identifier.
    void DeletePosition(int32_t nPosition);
    void DeleteTableFieldPosition(int32_t nPosition);
    /// Those of table controls are only deactivated.
    void DeleteDataAccessPosition(CDataAccess* pclAccess);
    /// These two reach the positions of every access to the same table.
    void SetAllDataAccessPositionToEndehors(CDataAccess* pclAccess);
    void UnvalidateAllDataAccessPosition(CDataAccess* pclAccess);
    /// Corrects the saved positions on that index after an entry came or went at a rank.
    void UpdatePositionMemory(CIndexMemory* pclIndex, int64_t oRank, bool bInserted);
    /// Whether a saved position in a memory index of that item stands on a rank, which the index's changes move.
    bool bHasPositionMemoryOnRank(const CItem* pclItem);

    // ---- Links and integrity

    /// With `bKeep`, the held link of that name, made if need be; without, a new one that nobody holds yet.
    CLink* xpclGetLink(const CRZDInfoLiaison* pclRelation, bool bKeep);
    /// The held link; else one from the analysis, which nobody holds unless `bKeep` is on.
    CLink* __xpclGetLink(Text pszName, bool bKeep);
    /// From the cursor 0: a new link that nobody holds yet, or null at the end.
    CLink* xpclEnumHierarchicLink(int32_t* pnCursor, Text pszTable);
    void xAddUnexistingLink(CTableDesc* pclDesc);

    /// For one link as one table sees it, for a link ("*" as table), or for everything ("*" twice).
    bool xbSetIntegrityCheck(Text pszLink, Text pszTable, eSTATUS eStatus, bool bCheck);
    bool xbSetIntegrityCheckCS(Text pszConnection, Text pszOtherConnection, IVXLinkDescription* piLink, eSTATUS eStatus,
                               bool bCheck);
    /// Each is off only when no link has that check on.
    void SetCardinalityRule(bool bCardinality, bool bOnDelete, bool bOnUpdate);
    bool bGeneralCheckCardinality() const { return m_bGeneralCheckCardinality; }
    bool bGeneralOnDeleteRule() const { return m_bGeneralOnDeleteRule; }
    bool bGeneralOnUpdateRule() const { return m_bGeneralOnUpdateRule; }

    // ---- Connections

    /// Opens a new connection, which goes when it is closed by its name.
    void xOpenConnection(Text pszName, Text pszUser, Text pszPassword, Text pszSource, Text pszDatabase,
                         Text pszProvider, eACCESS eAccess, Text pszExtendedInfo, uint32_t dwOptions);
    /// Replaces a connection of that name, even one of the analysis, and opens nothing.
    void xDescribeConnection(Text pszName, Text pszUser, Text pszPassword, Text pszSource, Text pszDatabase,
                             Text pszProvider, eACCESS eAccess, Text pszExtendedInfo, uint32_t dwOptions);
    void xKeepConnection(ConnectionDesc* pclDescription, bool bReplace, bool bDynamicallyDescribed);
    /// The connection of that description's name, registered if need be. Without `bNoCheck`, one that is to be open
    /// and is no longer valid is opened again.
    CNAVXConnection* xpclGetConnection(ConnectionDesc* pclDescription, bool bOpen, bool bNoCheck);
    CNAVXConnection* xpclGetConnection(Text pszName, bool bOpen, bool bNoCheck);
    void xOpenConnection(Text pszName, bool bNoCheck) { xpclGetConnection(pszName, true, bNoCheck); }
    void xOpenConnection(ConnectionDesc* pclDescription, bool bNoCheck) {
        xpclGetConnection(pclDescription, true, bNoCheck);
    }
    void xOpenAutoDestructConnection(ConnectionDesc* pclDescription);
    void _xReleaseConnection(ConnectionDesc* pclDescription);
    void xCloseConnection(ConnectionDesc* pclDescription);
    /// With its accesses.
    void xCloseConnection(Text pszName);
    /// The registered connection of that name, or null.
    CNAVXConnection* pclFindConnection(Text pszName) const;
    /// From the cursor 0: every connection, and every open one on a server. A walk may be left at any point.
    CNAVXConnection* pclEnumConnection(uint32_t* pnCursor);
    bool bParseConnectionCS(uint32_t* pnCursor, CNAVXConnection** ppclConnection);
    /// The connections at this moment, held.
    std::vector<CRef<CNAVXConnection>> apclGetConnections() const;
    void xConnexionDiagnostic(char** ppszResult, Text pszName, Text pszRequest, uint32_t dwOptions);
    void xReplaceDataAccessParametersDescription(Text pszName, ConnectionDesc* pclDescription);

    /// That of the registered connection, else a new one from the analysis: hold it with CRef::Share. Null for an
    /// unknown name without `bThrow`.
    ConnectionDesc* xpclGetNewConnexionDescription(Text pszName, bool bThrow);
    /// Of a table, with a reference for the caller; null when it has none.
    ConnectionDesc* xpclGetNAVXConnectionDescription(Text pszName);
    ConnectionDesc* xpclGetNAVXConnectionDescription(CDataAccess* pclAccess);
    /// The one that the program gave the table, or null.
    ConnectionDesc* pclGetVChangeConnectionDesc(Text pszTable);
    /// Both give a new description that nobody holds yet.
    static ConnectionDesc* __xpclNewNAConnectionDesc(Text pszUser, Text pszPassword, Text pszSource, Text pszDatabase,
                                                     Text pszProvider, eACCESS eAccess, Text pszExtendedInfo,
                                                     uint32_t dwOptions);
    static ConnectionDesc* __xpclNewNAConnectionDesc(Text pszUser, Text pszPassword, Text pszSource, Text pszDatabase,
                                                     Text pszProvider, eACCESS eAccess, const Text* ppszExtendedInfo,
                                                     int32_t nExtendedInfo, uint32_t dwOptions);

    /// With no part given, the table goes back to its own connection.
    void xVConnecteNA(Text pszTable, Text pszUser, Text pszPassword, Text pszSource, Text pszProvider, eACCESS eAccess,
                      const Text* ppszExtendedInfo, int32_t nExtendedInfo);
    void _xVModifieConnexion(Text pszTable, Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                             eACCESS eAccess, const Text* ppszExtendedInfo, int32_t nExtendedInfo);
    void xVChangeConnexion(Text pszTable, Text pszConnection);
    void _xVChangeConnexion(Text pszTable, ConnectionDesc* pclDescription);
    void xVFiltreAuto(bool bOn, Text pszTable1, Text pszTable2);

    void xSQLBloqueTable(ConnectionDesc* pclConnection, Text pszTable);
    void xSQLBloqueRequete(ConnectionDesc* pclConnection, uint32_t dwOptions, const CAUStringManip& clText,
                           Text pszName);
    /// 1 begins, 2 commits and 3 rolls back.
    void xSQLTransaction(int32_t nOperation, Text pszConnection);
    void xSQLTransaction(int32_t nOperation, ConnectionDesc* pclConnection);
    void xSQLFormatColonne(char** ppszResult, Text pszConnection, uint32_t dwOptions);
    void xSQLFormatColonne(char** ppszResult, ConnectionDesc* pclConnection, uint32_t dwOptions);

    // ---- Views and result sets

    CDataAccess* xpclGetNewSnapShotAndKeepIt(Text pszName, CDataAccess* pclFirst, CDataAccess* pclSecond, int nKind,
                                             Text pszItems, eLOCALIZATION eWhere, Text pszFirstItem,
                                             Text pszSecondItem);
    CDataAccess* xpclGetNewSnapShot(Text pszName, CDataAccess* pclSource, Text pszItems, eLOCALIZATION eWhere);
    CDataAccess* xpclGetNewSnapShotFusion(Text pszName, CDataAccess* pclFirst, CDataAccess* pclSecond, int nKind,
                                          eLOCALIZATION eWhere);
    CDataAccess* xpclGetNewSnapShotJoin(Text pszName, CDataAccess* pclFirst, CDataAccess* pclSecond, Text pszFirstItem,
                                        Text pszSecondItem, eLOCALIZATION eWhere);
    CDataAccess* xpclGetNewSnapShotClientServeurAndKeepIt(CNAVXConnection* pclConnection, uint32_t dwIdentifier,
                                                          Text pszName, Text pszFirst, Text pszSecond, int nKind,
                                                          Text pszItems, CSerialiseClientServeur* pclReply,
                                                          Text pszFirstItem, Text pszSecondItem);
    CDataAccess* xpclGetNewSnapShotQueryClientServeur(CNAVXConnection* pclConnection, uint32_t dwIdentifier,
                                                      Text pszName, CSerialiseClientServeur* pclReply);
    /// The identifier of a new view or query on a server, from a counter of the process.
    static uint32_t s_dwNextServerResultSetId();
    /// The options of the view that opens a server query's result set: a query that may be interrupted gives a view
    /// that may be, and a result that writes through stays one.
    static uint32_t xnConvertQueryModeToViewMode(uint32_t dwMode);
    CDataAccess* xpclCreateSnapShotQuery(Text pszName, CDataAccess* pclSource, IEnumInfoRubrique* piItems,
                                         eLOCALIZATION eWhere);
    /// Gives the result set's description a temporary name of its own and returns a new disk table for it, with a
    /// reference for the caller. The files of that table go with it.
    CTable* xpclSwapSnapShotLocalization(CSnapShot* pclResultSet);
    /// The description of a grouped result set: its select list after the source's routing, and bytes of their own
    /// for the items that only HAVING reads.
    CRef<CTableDesc> __xpclSnapShotQuery_MakeTableDesc(uint32_t nRoutingSize, Text pszName, IEnumInfoRubrique* piItems,
                                                       CDataAccess* pclSource);
    CTable* __xpclSnapShot_GetNewTable(CTableDesc* pclDesc, eLOCALIZATION eWhere);
    CTable* __xpclSnapShot_GetNewTableDisk(CTableDesc* pclDesc);
    void __xSnapShot_SetPhysicalName(CSnapShot* pclResultSet);
    /// Claims, for this process's user alone, the files of a free name in the temporary directory.
    void __xSnapShot_SetPhysicalName(CTableDesc* pclDesc);

    // ---- Queries. A statement that has no result gives null.

    CDataAccess* xpclInitUserQuery(Text pszName, Text pszConnection, uint32_t dwMode, const CAUStringManip& clText);
    CDataAccess* xpclInitUserQuery(Text pszName, Text pszConnection, uint32_t dwMode, CSimpleBuffer* pclCompiled,
                                   bool bRunAgain, uint32_t nValues, CAny** ppclValues,
                                   const IQueryExecution* piExecution);
    // These three do not keep the access.
    CDataAccess* xpclInitNewQuery(Text pszName, Text pszConnection, uint32_t dwMode, const CAUStringManip& clText);
    CDataAccess* xpclInitNewQuery(Text pszName, ConnectionDesc* pclConnection, uint32_t dwMode,
                                  const CAUStringManip& clText);
    CDataAccess* xpclInitNewQuery(Text pszName, Text pszConnection, uint32_t dwMode, CSimpleBuffer* pclCompiled,
                                  uint32_t nValues, CAny* pclValues, const IQueryExecution* piExecution);
    void xVerifyDescriptionDoesNotExistAndCloseSameQueryName(Text pszName);
    /// The values of a compiled query's parameters, in the order of its names.
    void __xGetQueryParam(Text pszName, std::vector<CAny>* paclValues, CSimpleBuffer* pclCompiled, uint32_t nValues,
                          CAny* aclGiven);
    /// Has the SQL library build an access, outside the manager's section and under its SQL lock. What the library
    /// reports is thrown; another exception becomes err::SQLLibraryFailed.
    CDataAccess* __xpclRunInLibrary(CFunctionRef<IDataAccess*()> fnCall);
    /// The same discipline for a statement that the library makes ready for a native driver. Null, with nothing
    /// reported, for a statement that it has nothing to give for.
    CRef<ISQLParserInformation> __xpiParseInLibrary(CFunctionRef<ISQLParserInformation*()> fnCall);
    /// Runs a call into the library; `fnCall` tells whether it gave a result.
    void __xRunInLibrary(CFunctionRef<bool()> fnCall);
    /// A statement that the driver of a native connection runs, or the earlier preparation of that query again.
    CDataAccess* __xpclInitNewQueryNative(Text pszName, ConnectionDesc* pclConnection, uint32_t dwMode,
                                          ISQLParserInformation* piParsed, const IQueryExecution* piExecution);
    /// A statement that a database server runs: on that connection, or without one on the server of its files.
    CDataAccess* __xpclInitNewQueryCS(Text pszName, ConnectionDesc* pclConnection, uint32_t dwMode,
                                      const CAUStringManip& clText, ICommandeSql* piCommand);
    /// A compiled query that the server of the connection runs, with the values of its parameters.
    CDataAccess* __xpclInitNewQueryCompiledCS(Text pszName, ConnectionDesc* pclConnection, uint32_t dwMode,
                                              CSimpleBuffer* pclCompiled, uint32_t nValues, CAny* pclValues);
    /// The client side of the result set that a server query answered, opened; null for a command. The result set
    /// keeps the query's text, null for a compiled query, to ask for it again after a lost link.
    CDataAccess* __xpclTakeQueryReplyCS(CNAVXConnection* pclSession, uint32_t dwIdentifier, Text pszName,
                                        uint32_t dwMode, const CAUStringManip* pclText, uint32_t dwResult,
                                        CSerialiseClientServeur* pclReply,
                                        const std::vector<CRef<CNAVXConnection>>& apclConnections, uint32_t nCount);
    /// A file of a server query, and the session of its server.
    struct stQueryFileCS {
        CTString sName;
        CRef<CNAVXConnection> pclSession;
    };
    /// Writes the files of the query into the request; the first file's server becomes the query's.
    void __xCheckAndSerializeQuery(Text pszName, ICommandeSql* piCommand, CRef<CNAVXConnection>* ppclSession,
                                   const CAUStringManip& clText, std::vector<CRef<CNAVXConnection>>* papclConnections,
                                   CSerialiseClientServeur* pclBody);
    /// Each file once; all of them on the server of the first. Throws err::QueryAcrossServers.
    std::vector<stQueryFileCS> __xCheckQueryFile(ICommandeSql* piCommand, CRef<CNAVXConnection>* ppclSession);
    CDataAccess* xpclCreateQueryAccess(ICommandeSql* piCommand, Text pszName, const CAUStringManip& clText,
                                       CDataAccess* pclParent, int nItemOptions);
    CDataAccess* xpclCreateQueryCartesian(IEnumInfoRubrique* piItems, CDataAccess* pclLeft, CDataAccess* pclRight);
    CDataAccess* xpclCreateQueryJoin(IEnumInfoRubrique* piItems, CDataAccess* pclLeft, CDataAccess* pclRight,
                                     int nUnused = 0);
    void xPreloadQuery(Text pszName, CSimpleBuffer* pclCompiled, uint32_t nValues, CAny** ppclValues);
    void xPreloadSQLQuery(Text pszText);

    // What is kept for a query's name between its runs.
    CQueryParametersValue* xpclGetQueryParameterValue(Text pszQuery);
    void xSetQueryParameterValue(Text pszQuery, Text pszParameter, const CAny* pclValue);
    /// A parameter without value is null, or with `bRequired` an error.
    void xGetQueryParameterValue(Text pszQuery, Text pszParameter, CAny* pclValue, bool bRequired, bool bMarkKnown);
    void DeleteQueryParametersValue(Text pszQuery);
    void ReinitQueryParametersValue(Text pszQuery);
    void DeleteOldParam(Text pszQuery);
    void SetAllParamToUnknown(Text pszQuery);
    void xErrorIfUnknownParam(Text pszQuery);
    ConnectionDesc* pclGetNativeQueryConnection(Text pszQuery);
    uint32_t dwGetNativeQueryId(Text pszQuery);
    bool bQueryPrepared(Text pszQuery);
    void SetQueryPrepared(Text pszQuery, bool bPrepared);
    bool bQueryExecuted(Text pszQuery);
    void SetQueryExecuted(Text pszQuery, bool bExecuted);
    bool bQueryInParametersHaveChanged(Text pszQuery, bool bDefault);
    bool bQueryParametersExists(Text pszQuery);

    // ---- Lists. Lines are separated by CR LF and fields by tabs; an empty list may be null.

    void xVListeFichier(uint32_t dwOptions, char** ppszList);
    void xVListeFichier(Text pszAnalysisOrConnection, Text pszPassword, uint32_t dwOptions, char** ppszList);
    void xVListeFichier(CRZDInfoGroupe* pclGroup, uint32_t dwOptions, char** ppszList);
    void xVListeFichierNA(char** ppszList, Text pszSource, Text pszUser, Text pszPassword, Text pszProvider,
                          eACCESS eAccess, uint32_t dwOptions);
    void xVListeFichierNA(char** ppszList, ConnectionDesc* pclConnection, uint32_t dwOptions);
    void xVListeFichierCS(char** ppszList, ConnectionDesc* pclConnection, uint32_t dwOptions);
    void xVListeConnexion(char** ppszList, uint32_t dwOptions);
    void xVListeProvider(char** ppszList);
    void xVListeAnalyse(char** ppszList, Text pszDirectory, Text pszSeparator) const;
    void xVListeREP(char** ppszList, Text pszAnalysisOrREP, Text pszFile, Text pszText, uint32_t dwOptions);
    void xVListeLiaison(char** ppszList, Text pszFile, Text pszAnalysisOrConnection, Text pszPassword,
                        uint32_t dwOptions);
    void xVListeLiaisonNA(char** ppszList, Text pszFile, ConnectionDesc* pclConnection, uint32_t dwOptions);
    void xVListeLiaisonCS(char** ppszList, Text pszFile, ConnectionDesc* pclConnection, uint32_t dwOptions);
    void xVListeTrigger(char** ppszList, Text pszFiles);
    void xVListeRubrique(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions, char** ppszList);
    void xVListeRubrique(Text pszFile, uint32_t dwOptions, char** ppszList);
    void xVListeCle(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions, char** ppszList);
    void xVListeCle(Text pszFile, uint32_t dwOptions, char** ppszList);
    void xVListeIndexFullText(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions, char** ppszList);
    void xVInfoRubrique(char** ppszLine, Text pszFile, Text pszItem);
    void xVInfoRubrique(char** ppszLine, Text pszFile, int nItem);

    void xMakeTableDescriptionArray(uint32_t dwOptions, uint32_t* pnCount, _stTABLEDESCRIPTION** ppstArray,
                                    bool bWithoutServers);
    void xMakeTableOfGroupDescriptionArray(CRZDInfoGroupe* pclGroup, uint32_t* pnCount, _stTABLEDESCRIPTION** ppstArray,
                                           uint32_t dwOptions, bool bWithoutServers);
    void xMakeAliasDescriptionArray(uint32_t dwOptions, _stTABLEDESCRIPTION** ppstArray, uint32_t nFirst,
                                    uint32_t* pnCount, bool bWithoutServers);
    void FreeDescriptionArray(_stTABLEDESCRIPTION* pstArray, uint32_t nCount);

    // ---- Structure upgrade

    bool bGetUpgradeInfo(Text pszPath, IInfoRepCS* piServer, CTableDesc* pclKnown, bool* pbFailed,
                         CTableDesc** ppclDesc, uint32_t* pdwFlags, CXError* pclError);
    bool bCheckFICStructure(Text pszPath, IInfoRepCS* piServer, CTableDesc* pclKnown, char* pszName, uint32_t nNameSize,
                            char* pszGUID, uint32_t nGUIDSize, uint32_t* pdwFlags, bool* pbFailed, CXError* pclError);
    void xInitUpgradeFIC(Text pszFile, Text pszOldPath, Text pszOldPassword, Text pszNewPath, CDataAccess** ppclNew,
                         CDataAccess** ppclOld, char* pszResultPath);
    void TermUpgradeFIC(CDataAccess* pclOld, CDataAccess* pclNew, CUpgrade* pclPlan, Text pszUnused1, Text pszUnused2);
    void xExLang_CreateStructures(Text pszOutput, Text pszAnalysis, Text pszPassword, _eVEXLANGTYPE eLanguage,
                                  int nOptions);

    // ---- The location file

    CREP* pclGetREP() { return &m_clREP; }
    uint32_t dwGetManageRep() const { return m_clREP.dwGetManagement(); }
    /// Returns the former mode.
    uint32_t xdwManageREP(uint32_t dwMode, Text pszDirectory, Text pszName);
    void xAddREP(Text pszTable, Text pszPath);
    void xAddREP(Text pszAnalysisGUID, Text pszTableGUID, Text pszLogicalName, Text pszFileName, Text pszServerName,
                 Text pszServerIP, Text pszDataBase);
    void xAddREP(CTableVX* pclTable);
    char* pszGetRepList(Text pszTableGUID, Text pszLogicalFilter, Text pszFileFilter);
    bool xbGetREPFirst(void** ppHandle, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                       char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, uint32_t* pdwFlags, CXError* pclError);
    bool xbGetREPNext(void** ppHandle, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                      char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, uint32_t* pdwFlags, CXError* pclError);
    void GetREPClose(void** ppHandle) const;
    void xDelREP(void** ppHandle);
    void xCleanREP();

    // ---- Journals

    Text pszGetPathJnlOperation();
    Text pszGetPathJnlIdentification() { return pszGetPathJnlOperation(); }
    /// Both null when the journal has no password.
    Text pszGetPwdJnlOperation();
    Text pszGetPwdJnlIdentification();
    /// Only a local file set takes the directories.
    void xVPathJNL(Text pszTable, Text pszJournal, Text pszOperations, Text pszBackup);
    void xVPathJNL(CDataAccess* pclAccess, Text pszJournal, Text pszOperations, Text pszBackup);
    void xVChangeRepJournal(Text pszTable, Text pszJournal, Text pszOperations, Text pszBackup, uint32_t dwOptions);
    void xVJournalInfo(Text pszTable, Text pszInfo);
    void xVJournalRecree(Text pszTable, uint32_t dwOptions);
    static void sGetLogBackupFullPath(char* pszResult, Text pszBackupDirectory, Text pszDataFile);

    // ---- Servers: their connections

    /// Open. Throws for a connection that is not a server's.
    CNAVXConnection* xpclGetConnectionCS(Text pszName);
    ConnectionDesc* xpclGetConnectionDescriptionCSIfExist(Text pszName);
    bool bIsClientServeur(Text pszTable);
    /// Null for a table that is not on a server. Without `bOpen` the name need not be described yet.
    CNAVXConnection* xpclGetVXServer(Text pszTable, bool bOpen);
    /// The open access to that table of the connection's server, or null.
    CDataAccess* pclGetDataAccessCSFromPhysicalName(CNAVXConnection* pclConnection, Text pszDatabase,
                                                    Text pszPhysicalName);
    /// True when another connection of the context has a transaction in progress on the same server.
    bool bIsServerInTransaction(CNAVXConnection* pclConnection);
    /// False when another connection of the context uses the same server.
    bool bIsLastConnectionCSOnContext(CNAVXConnection* pclConnection);
    void xCloseConnectionCSFromIP(Text pszAddress);
    void xReconnect(CReconnectInfo* pclInfo);
    void GetPasswordList(CHashTableBounce* pclPasswords);
    void VPosteCS(Text pszStation);
    void xChangeLocaleCS(uint32_t dwLocale, CHashTableBounce* pclClientsDone);
    void xChangeNationCS(uint32_t dwNation, CHashTableBounce* pclClientsDone);

    void xStartTransactionCS();
    void xCommitTransactionCS();
    void xRollBackTransactionCS(Text pszName);
    void xRollBackAllInterruptedTransactionCS();
    /// The context's transaction on the connections of native drivers that it uses. A refusal at the start ends what
    /// was begun; the rollback goes through every connection.
    void xStartTransactionNA();
    /// A native table opened while the transaction is open takes part in it.
    void xJoinTransactionNA(CDataAccess* pclAccess);
    void xCommitTransactionNA();
    void xRollBackTransactionNA();
    bool xbInterruptedTransactionCS(uint32_t* pdwTransaction, CKLDSTR* psStation, CKLDSTR* psApplication,
                                    CKLDSTR* psMachine);

    void xVInfoFichier(CAny* pclSize, Text pszTable, uint32_t dwFiles);
    void xVInfoFichier(CAny* pclSize, Text pszConnection, Text pszPath, uint32_t dwFiles);
    void xVAjouteLiaison(Text pszConnection, Text pszOtherConnection, IVXLinkDescription* piLink);
    void xVAjouteLiaison(Text pszConnection, Text pszOtherConnection, Text pszLink);
    void xVSupprimeLiaison(Text pszConnection, Text pszOtherConnection, IVXLinkDescription* piLink);
    void xVSupprimeLiaison(Text pszConnection, Text pszOtherConnection, Text pszLink);

    // ---- Servers: databases, users and groups
    //
    // Each request opens the named connection, which must be a server's, and checks first what it can. A function
    // that the server does not offer raises err::ServerLacksFunction before anything is sent; an error that the
    // server answers is raised as it came. A text returned through a `char**` is null until the server gives it.

    /// Raises err::ServerLacksFunction, with the connection's source, in that family and at that site.
    static void xRequireFunction(const CNAVXConnection& clConnection, eFONC_CS eFunction, uint32_t nFamily,
                                 uint32_t nSite);

    void xVListeBaseDeDonnees(char** ppszList, Text pszConnection, uint32_t dwOptions);
    void xVInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase);
    void xFinVInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase);
    void xVInfoServeur(Text pszConnection, uint32_t dwInformation, char** ppszResult);
    void xVAjouteUtilisateur(Text pszConnection);
    bool xbVInfoUtilisateur(Text pszConnection, Text pszLogin);
    void xSupprimeUtilisateur(Text pszConnection, Text pszLogin);
    void xVModifieUtilisateur(Text pszConnection, Text pszLogin);
    void xVListeUtilisateur(char** ppszList, Text pszConnection);
    void xVListeUtilisateurConnecte(Text pszConnectionOrTable, Text pszDatabase, Text pszTable, uint32_t dwOptions,
                                    char** ppszList);
    void xVListeGroupe(char** ppszList, Text pszConnection);
    void xVAjouteGroupe(Text pszConnection);
    void xVSupprimeGroupe(Text pszConnection, Text pszGroup);
    void xVModifieGroupe(Text pszConnection, Text pszGroup);
    bool xbVInfoGroupe(Text pszConnection, Text pszGroup);

    // ---- Servers: stored elements and triggers

    void xUpdateElement(Text pszConnection, Text pszElement, uint32_t dwKind, uint32_t dwOptions);
    void xUpdateElement(Text pszConnection, Text pszPath, Text pszElement, uint32_t dwKind, uint64_t qwIdentifier,
                        Text pszAnalysisGUID, uint32_t dwVersion);
    uint32_t xdwCheckElement(Text pszServer, Text pszDatabase, Text pszElement, uint32_t dwKind);
    uint32_t xdwCheckElement(Text pszServer, Text pszDatabase, uint32_t dwKind, uint64_t qwIdentifier, Text pszElement,
                             uint32_t dwVersion, Text pszAnalysisGUID);
    void xDeleteElement(Text pszConnection, Text pszElement, uint32_t dwKind);
    void xVCheckTrigger(Text pszConnection, uint32_t* pnCount, stTRIGGER_CHECK** ppstResults);
    void xVDecritTriggerServeur(Text pszConnection, Text pszTrigger);
    void xVDecritTriggerServeur(Text pszConnection, Text pszTrigger, Text pszProcedure, int nPosition, Text pszTables,
                                Text pszCommands);
    void xVActiveTriggerServeur(Text pszConnection, Text pszTrigger, Text pszTables, bool bActive);
    void xVDetruitTriggerServeur(Text pszConnection, Text pszTrigger, Text pszTables);
    void xVListeTriggerServeur(char** ppszList, Text pszConnection, Text pszTables);

    // ---- Servers: backups and scheduled tasks

    void xVSauvegarde(uint32_t* pdwBackup, Text pszConnection, CBackupDesc* pclBackup);
    void xVAnnuleSauvegarde(Text pszConnection, uint32_t dwBackup);
    void xVSupprimeSauvegarde(Text pszConnection, uint32_t dwBackup);
    void xVInfoSauvegarde(char** ppszResult, Text pszConnection, uint32_t dwBackup);
    void xVRestaureSauvegarde(Text pszConnection, Text pszBackup, uint32_t dwBackup, IGaugeControl* piGauge);
    void xVRestaureSauvegardeEx(Text pszConnection, Text pszBackup, uint32_t dwBackup, Text pszFirst, Text pszSecond,
                                IGaugeControl* piGauge);
    int32_t xnVAjouteTache(Text pszConnection, CKLTask* pclTask);
    void xVModifieTache(Text pszConnection, int32_t nTask, CKLTask* pclTask);
    void xVInfoTache(Text pszConnection, int32_t nTask, CKLTask** ppclTask);
    void xVListeTache(char** ppszList, Text pszConnection);
    void xVSupprimeTache(Text pszConnection, uint32_t dwTask);
    bool xbVActiveTache(Text pszConnection, uint32_t dwTask, bool bActive, int32_t nMode);
    /// The byte 15, a count and each value after the byte 15. A backup task with one backup description sends the
    /// seven fields of that description under the count 6. Throws the error of a value that cannot be read.
    void __xSerializeTaskParameter(CRZBuffer* pclPart, Text pszProcedure, CBaseTableauKL& clParameters);

private:
    /// The connection of a native table access of this context, registered if need be; null for any other access.
    CNAVXConnection* __pclNativeConnectionOf(CDataAccess* pclAccess);
    static CHashTableBounce s_clNewLogicalTable() {
        return CHashTableBounce(hashtable::DefaultSize, CHashTableBounce::nStringLogiqueCompare,
                                CHashTableBounce::dwStringLogiqueHashVal);
    }
    /// Table names as sLogicalKey compares them.
    static uint32_t s_dwTableNameHashVal(const void* pKey);
    static int s_nTableNameCompare(const void* pFirst, const void* pSecond);
    uint32_t __nGetContextID() const;
    /// Null when the context runs without a machine.
    IVM* __piGetVM() const;
    /// The name, or for an empty one that of the access last used.
    Text __xpszNameOrLastUsed(Text pszName);

    // ---- Opening and closing

    /// The alias or the file of the analysis that an abbreviation stands for; any other name as it is.
    Text __pszUnabbreviated(Text pszName);
    CTString __sAbbreviationOf(Text pszName, const CTableDesc* pclDesc);
    void __xKeepDataAccess(CDataAccess* pclAccess);
    CDataAccess* __xpclGetNewDataAccess(const CDataAccess* pclModel, bool bCheck, Text pszName, Text pszPath,
                                        Text pszPassword, bool bOwnDescription, uint32_t dwFlags);
    CDataAccess* __xpclGetNewDataAccessFromInternalTableDesc(Text pszName, bool bCheck, Text pszPath, Text pszPassword,
                                                             bool bOwnDescription, uint32_t dwFlags);
    CDataAccess* __xpclGetNewQuery(CDataAccess* pclQuery);
    // The nodes of a query's tree, each with a reference of the manager's.
    CQueryAccess* __xpclAllocateQueryAccess(Text pszName, Text pszText, CDataAccess* pclParent);
    CQueryUnion* __xpclAllocateQueryUnion(Text pszName);
    CQueryCartesian* __xpclAllocateQueryCartesian();
    CQueryJoin* __xpclAllocateQueryJoin();

    // An UPDATE, DELETE or INSERT runs at once on the access that the library prepared, which it consumes even when
    // it fails, and counts the records that it changed. With either check among the options it runs inside a
    // transaction: the program's own, or one of its own that it commits.
    void __xCreateQueryAccessUpdateDelete(ICommandeSql* piCommand, uint32_t dwOptions, CDataAccess** ppclAccess,
                                          int32_t* pnRecords);
    void __xCreateQueryAccessInsert(ICommandeSql* piCommand, uint32_t dwOptions, CDataAccess** ppclAccess,
                                    int32_t* pnRecords);
    void __xInitQueryTransaction(uint32_t dwOptions, IVXTransaction*& piTransaction, bool& bStartedHere);
    void __xCommitQueryTransaction(uint32_t dwOptions, IVXTransaction*& piTransaction, bool& bStartedHere);
    void __xCancelQueryTransaction(uint32_t dwOptions, IVXTransaction*& piTransaction, bool& bStartedHere);
    CDataAccess* __xpclGetNewSnapShot(CDataAccess* pclResultSet);
    /// `pbCreated` may be null. A table of a description given whole is of that description's own kind, whatever the
    /// connections of its name (`bFollowsConnection` false).
    CTable* __xpclGetTable(Text pszName, bool bCheck, bool* pbCreated, CTableDesc* pclDesc, eTABLEDESCORIGINE eOrigin,
                           Text pszPath, Text pszPassword, eACCESS eAccess, bool bOwnDescription,
                           bool bFollowsConnection = true);
    /// The description in the header of the file, completed from the program's; null when there is no file yet.
    CRef<CTableDesc> __xpclReadOwnDescription(CDataAccessParameters* pclParameters, Text pszPath, CTableDesc* pclDesc);
    CTable* __xpclCreateTable(Text pszName, CTableDesc* pclDesc, Text pszPath, ConnectionDesc* pclConnection);
    void __xCheckTableDesc(const CTable* pclTable, Text pszName, const CTableDesc* pclDesc);

    /// Takes the access out of the registry, without its references; false when it was not there.
    bool __bUnregister(CDataAccess* pclAccess);
    void __CloseHeldDataAccess(CDataAccess* pclAccess);
    void __CloseUnheldDataAccess(CDataAccess* pclAccess);
    void __CloseTableAccess(CDataAccess* pclAccess);
    void __FreeDataAccess(CDataAccess* pclAccess);
    void __TerminateDataAccessVXClient(CHashTerminateDataAccess* pclTerminations);
    void __TerminateCS(CHashTerminateDataAccess* pclTerminations);

    // ---- Descriptions

    /// The caller holds the section.
    CTableDesc* __xpclGetTableDesc(Text pszName, eTABLEDESCORIGINE* peOrigin = nullptr, bool bFlag = true);
    void __xKeepTableDesc(CTableDesc* pclDesc, Text pszName, eTABLEDESCORIGINE eOrigin);
    /// A new description that nobody holds yet.
    CTableDesc* __xpclImportTableDescFromRZD(Text pszTable, Text pszAnalysis, Text pszPassword, Text pszNewName,
                                             bool bUseProject, uint32_t dwOptions);
    CTableDesc* __xpclImportTableDescFromRZD6(Text pszTable, Text pszAnalysis, Text pszPassword);
    void __xCompleteItemBetweenTableDesc(CTableDesc* pclTarget, CTableDesc* pclSource);
    /// Those of the analysis go too, however many uses they have left.
    void __FreeAllTableDesc();
    static bool s_bIsProjectQuery(Text pszName);
    /// The item that "table.item" names; null for any other name.
    CItemData* __xpclGetNamedItem(Text pszName);
    bool __xbGetTableProperty(Text pszName, int32_t nIndex, int32_t nProperty, CAny* pclValue, CXError* pclError);

    // ---- Aliases and parameter sets

    void __xAddAlias(Text pszTable, Text pszAlias, Text pszAbbreviation);
    void __xCancelAllAliases();
    void __CloseAllTableAlias(Text pszTable);
    void __xAnnuleAliasXML(ConnectionDesc* pclConnection, Text pszAliases,
                           const std::vector<CRef<CTableDesc>>& apclDescs);
    void _xChangeRepAll(Text pszDirectory);
    void _xChangeLocationAll(uint32_t dwKind, uint32_t nValues, const CAny* pclValues);
    static void __AssociateName(CHashFileName* pclSubstitutions, Text pszName, Text pszValue);
    void __xKeepDataAccessParameters(CDataAccessParameters* pclParameters);
    void __DeleteAllDataAccessParameters();

    // ---- Positions and item settings

    void __DeleteAllPosition();
    /// Replaces the links that the settings took from the description by those of this context, or by copies of those.
    void __xUseOwnLinks(CItemData* pclItem, CItemManagment* pclManagment, bool bCopies);
    void __SetDefaultItemSettings(CItemData* pclItem, CItemManagment* pclManagment);

    // ---- Connections

    /// With a reference for the caller; null when the table has none.
    ConnectionDesc* __xpclGetCorrespondingConnection(Text pszName, CTableDesc* pclDesc);
    /// The description registered under this one's name, else this one.
    ConnectionDesc* __xpclGetVDecritConnectionDesc(ConnectionDesc* pclConnection);
    /// Changes `*peType` as the table's connection requires, and gives that connection.
    void __xModifyTableType(eDATATYPE* peType, CRef<ConnectionDesc>* ppclConnection, Text pszName, CTableDesc* pclDesc,
                            Text pszPassword, eACCESS eAccess);
    void _xVModifieConnexion(Text pszTable, const CTableDesc* pclDesc, ConnectionDesc* pclConnection, Text pszUser,
                             Text pszPassword, Text pszSource, Text pszProvider, eACCESS eAccess, Text pszExtendedInfo);
    void _xChangeConnectionAll(ConnectionDesc* pclDescription);
    /// Opens the connection that the table is reached through, which for XML depends on its directory.
    CRef<ConnectionDesc> __xpclOpenTableConnection(Text pszTable, CTableDesc* pclDesc);
    void __xRegisterConnection(CNAVXConnection* pclConnection);
    void __UnregisterConnection(CNAVXConnection* pclConnection);
    void __xCloseConnection(CNAVXConnection* pclConnection, bool bRemove, bool bKeepParameters);
    void __xCloseConnectedDataAccess(ConnectionDesc* pclDescription, bool bRemove, bool bKeepParameters);
    void __CloseAllConnections();
    /// Whether the two tables of a link are on a server; throws when only one is, or they are on different ones.
    bool __xbCheckLinkCS(ConnectionDesc* pclPrimary, ConnectionDesc* pclForeign, Text pszLink);
    /// Adds the user of the context's user variables, or replaces the user of that login by it.
    void __xSendUser(Text pszConnection, Text pszLogin, bool bAdd);
    void _xVInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase, int nDeny);
    /// Throws err::NoAnalysisOpen at that site.
    CAnalysis& __xclGetOpenedAnalysis(uint32_t nSite);
    /// Lends the content to the server for the time of the request.
    void __xSendElement(CNAVXConnection* pclConnection, uint32_t dwKind, uint64_t qwElement, Text pszName,
                        uint32_t dwVersion, Text pszAnalysisGUID, uint8_t byOption, const CSimpleBuffer& clContent);
    /// Writes the count and the names of the tables, as their server names those that this context knows, and gives
    /// the connection that the request goes to: the one given, else the tables' own.
    CNAVXConnection* _xSerializeTableListe(CRZBuffer* pclPart, CNAVXConnection* pclConnection,
                                           const std::vector<std::string>& astrTables, bool bFromAnalysis);
    /// Null for an empty name.
    CNAVXConnection* __pclNamedConnectionOrNull(Text pszConnection);
    /// The connection of a trigger's activation or deletion; null, with the arguments moved one place, when the first
    /// one is no connection.
    CNAVXConnection* _xGetConnexionTrigger(Text* ppszConnection, Text* ppszTrigger, Text* ppszTables);
    void __xTriggerRequest(Text pszConnection, Text pszTrigger, Text pszTables, uint32_t nSite,
                           CFunctionRef<uint32_t(CNAVXConnection*, Text, CSerialiseClientServeur*)> fnCall);
    /// Moves the program's gauge to 0, and to its maximum whatever the server answers.
    void __xRestore(CNAVXConnection* pclConnection, IGaugeControl* piGauge,
                    CFunctionRef<uint32_t(uint64_t, CSerialiseClientServeur*)> fnCall);
    void __xInitCnx4VAjouteVSupprimeLiaison(Text pszConnection, Text pszOtherConnection, IVXLinkDescription* piLink,
                                            CNAVXConnection** ppclFirst, CNAVXConnection** ppclSecond);
    /// A link sent to a server names both its tables and both its items.
    static void __xCheckServerLink(const IVXLinkDescription& clLink, Text pszName);
    /// The physical name on its server of a table that this context knows; any other name as it is.
    CTString __sServerTableName(Text pszTable);
    /// In bytes, into an unsigned 64-bit value. A file that is not there counts 0.
    void __xVInfoFichierSizeCS(CAny* pclSize, CNAVXConnection* pclConnection, Text pszPath, uint32_t dwFiles);
    static void __xVInfoFichierSizeISAM(CAny* pclSize, Text pszPath, int bData, int bIndex, int bMemo);

    // ---- Links

    CLink* __pclFindLink(const CLink& clKey) const { return static_cast<CLink*>(m_clLinks.pGetElement(&clKey)); }
    /// The held link of that name that is no copy, or null.
    CLink* __pclFindOriginalLink(Text pszName) const;
    /// The held copy of a link that is tied to that table, on that side; or null.
    CLink* __pclFindTiedLink(Text pszName, Text pszTable, ILinkE::eCOPYTYPE eSide) const;
    /// The link whose checks this context switches, for one that a description holds, as a table sees it.
    CLink* __xpclGetOwnLink(CLink* pclDescribed, Text pszTable, ILinkE::eCOPYTYPE eSide);
    CLink* __xpclNewLink(const CRZDInfoLiaison* pclRelation) const;
    /// The access that the SQL library declared under that name, or null.
    IDataAccess* __piSQL_GetDeclared(Text pszName) const;
    CLink* __xpclAddNewLink(const CLink* pclLink, ILinkE::eCOPYTYPE eCopyType);
    void __xAddLink(CLink* pclLink);
    void __DeleteAllLink();
    void __SetGeneralIntegrityFlag(eSTATUS eStatus, bool bOn);
    bool __xbSetIntegrityCheckToAll(eSTATUS eStatus, bool bCheck);
    bool __xbSetIntegrityCheckToLink(Text pszLink, eSTATUS eStatus, bool bCheck);
    bool __xbSetIntegrityCheckToTable(Text pszLink, Text pszTable, eSTATUS eStatus, bool bCheck);
    void __xSetIntegrityCheckOnServer(Text pszLink, Text pszTable, eSTATUS eStatus, bool bCheck);

    // ---- Lists, upgrades and journals

    /// The analysis may be null.
    void __xMakeObjectDescriptionList(eOBJECTLIST eKind, CAnalysis* pclAnalysis, uint32_t dwOptions, char** ppszList);
    /// The file's description here or, with an analysis, in that one. Null when the options leave nothing to list.
    CRef<CTableDesc> __xpclGetListedDesc(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions);
    /// False when the link's tables are on no server.
    bool __bxVDecritLiaisonCS(CLink* pclLink);
    void __Upgrade_CloseOldTable(const CTableDesc* pclDesc);

    // ---- Result sets and queries

    CQueryParametersValue* __pclFindQueryParameters(Text pszQuery) const;
    void __DeleteAllQueryParametersValue();
    /// Stops the preload thread and waits for it, outside the section.
    void __TerminateQueryBrowseThread(_stQUERYBROWSETHREAD** ppstThread, bool bFree);
    /// Starts the preload of the access, which the thread closes at its end; stops the one before.
    void __xPreloadQuery(CDataAccess* pclAccess);
    static void* QueryBrowseThreadRoutine(void* pArgument);

    // ---- Servers

    // ---- State. A registry's keys are texts that its values hold, unless it says otherwise.

    CContext* m_pclContext;
    CDataAccess* m_pclLastUsedAccess = nullptr;
    CDataAccess* m_pclTriggerAccess = nullptr;
    CAnalysis* m_pclAnalysis = nullptr;

    /// CDataAccess by upper-case name, and by abbreviation too. Each has one reference of each count for being here.
    CHashTableBounce m_clAccesses{hashtable::DefaultSize, CHashTableBounce::nStringCompare,
                                  CHashTableBounce::dwStringHashVal};
    CHashTableBounce m_clConnections = s_clNewLogicalTable();  ///< CNAVXConnection, counted; owns its keys
    CHashFileName m_clSubstDirectories{false};
    CHashAliasName m_clAliases;
    int32_t m_nLastSnapshotId = 0;
    COptionalText m_sPwdJnlOperation;
    COptionalText m_sPwdJnlIdentification;
    CHashTableDesc m_clTableDescs{this};

    CIndexedBagRecordedPosition m_clPositions{20};
    CIndexedBagRecordedPosition m_clTableFieldPositions{20};
    CCriticalSection m_clPositionsLock;

    CHashLink m_clLinks;  ///< counted
    bool m_bGeneralCheckCardinality = true;
    bool m_bGeneralOnDeleteRule = true;
    bool m_bGeneralOnUpdateRule = true;

    CREP m_clREP;
    CDataAccessParameters m_clDefaultParameters;
    /// CDataAccessParameters by table name, and by abbreviation too; each entry is counted.
    /// Found under a name as the descriptions and the aliases are, blanks on its right ignored: the parameters hold the
    /// physical name of an alias, which must not fall back to its table's file for another spelling.
    CHashTableBounce m_clParameters{hashtable::DefaultSize, s_nTableNameCompare, s_dwTableNameHashVal};

    CHashTableBounce m_clSQLDeclaredAccesses = s_clNewLogicalTable();  ///< IDataAccess, not counted
    uint32_t m_dwLastNativeQueryId = 0;
    CTemplateHashTable<CTable*, uint32_t> m_clTableReferences;
    CHashTableBounce m_clQueryParameters = s_clNewLogicalTable();  ///< CQueryParametersValue, counted

    bool m_bQueryBrowseStarted = false;  ///< from the start of a preload until it is stopped; the command's thread's
    _stQUERYBROWSETHREAD* m_pstQueryBrowseThread = nullptr;

    mutable CCriticalSection m_clSection;
    /// Over the kept accesses (m_clAccesses), the last used and the trigger access: they change under the section and
    /// this lock, and are read under either. Nothing is taken under it, so that a change that holds its table may look
    /// up a kept access without entering the section, which is taken before any table.
    mutable CCriticalSection m_clKeptLock;
    CCriticalSection m_clSQLLock;  ///< around each call that has the SQL library parse, and over m_clError
    CCriticalSection m_clTableReferencesLock;
    CXError m_clError;
};
