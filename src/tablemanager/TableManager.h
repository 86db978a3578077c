#pragma once

#include "storage/Options.h"

class CAny;
class CContext;
class CDataAccess;
class CDataAccessParameters;
class CIndexMemory;
class CLink;
class CNAVXConnection;
class CRZDInfoLiaison;
class CTable;
class CHashInfoCpyCtx;
class CHashTableBounce;
class CNAVXConnectionDescription;
class CReconnectInfo;
class CSimpleBuffer;
class CSnapShot;
class CTableDesc;
class CXError;
class IAppelMethode;
class ICopyContextInfo;
class IInfoRepCS;
class IQueryExecution;
struct _stTABLEDESCRIPTION;
enum class eACCESS : int32_t;
enum class eONERRORTYPE : int32_t;
enum class eSTATUS : int32_t;
enum class eVXOBJECTTYPE : int32_t;

/// A context's descriptions, open accesses, connections and aliases.
class CTableManager {
public:
    /// The context is still being built: only its number and its settings may be read yet.
    explicit CTableManager(CContext* pclContext);
    ~CTableManager();

    void vxCopyContext(CContext* pclContext, CTableManager* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions);
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);
    void xReconnect(CReconnectInfo* pclInfo);
    void CloseCurrentAnalysis();
    void UpdateCreateLocale();

    // Accesses
    CDataAccess* xpclGetUserDataAccess(const char* pszName, bool bCheck, const char* pszPassword, bool bOwnDescription,
                                       uint32_t dwFlags);
    CDataAccess* pclGetUserDataAccessIfOpened(const char* pszName);
    CDataAccess* xpclGetLastUsedDataAccess();
    CDataAccess* pclGetLastUsedDataAccess();
    /// Ignores the access of a transaction file.
    void SetLastUsedDataAccess(CDataAccess* pclAccess);
    CDataAccess* xpclGetNewDataAccess(const char* pszName, bool bCheck, const char* pszPath, const char* pszPassword,
                                      bool bOwnDescription, uint32_t dwFlags);
    void SetVEnDehorsToAllOpenedDataAccess(bool bOut);
    void SetVTrouveToAllOpenedDataAccess(bool bFound);
    CTable* xpclSwapSnapShotLocalization(CSnapShot* pclResultSet);

    // Descriptions and names
    /// Adds no reference.
    CTableDesc* xpclGetTableDesc(const char* pszName);
    /// With one reference.
    CTableDesc* xpclGetExternalTableDesc(CDataAccessParameters* pclParameters, const char* pszPath,
                                         const char* pszPassword, bool bCheckPassword);
    /// A clone that nobody holds yet.
    CTableDesc* xpclGetDataSourceDescriptionCopy(const CTableDesc* pclDesc, uint32_t dwOptions);
    void xMakeTableDescriptionArray(uint32_t dwOptions, uint32_t* pnCount, _stTABLEDESCRIPTION** ppstArray,
                                    bool bWithoutServers);
    void FreeDescriptionArray(_stTABLEDESCRIPTION* pstArray, uint32_t nCount);
    bool bTableNameExists(const char* pszName);
    bool bItemNameExists(const char* pszTable, const char* pszItem);
    bool xbItemInTable(const char* pszTable, const char* pszItem);
    bool vbIsTypeNative(const char* pszName);
    eVXOBJECTTYPE eGetObjectType(const char* pszName);
    bool bSetObjectProperty(const char* pszName, int32_t nIndex, int32_t nProperty, const CAny* pclValue,
                            CXError* pclError);
    bool bGetObjectProperty(const char* pszName, int32_t nIndex, int32_t nProperty, CAny* pclValue, CXError* pclError);

    // Settings
    CDataAccessParameters* pclGetDefaultDataAccessParameters();
    int32_t xnSetStatus(const char* pszTable, const char* pszItem, eSTATUS eStatus, int32_t nValue);
    int32_t nSetStatus(const char* pszTable, eSTATUS eStatus, int32_t nValue);
    void xVSurErreur(const char* pszTable, eONERRORTYPE eType, uint32_t dwKinds, const char* pszName,
                     IAppelMethode* piMethod);
    void xVPasse(const char* pszTable, const char* pszPassword);
    void xVChangeRep(const char* pszTable, const char* pszDirectory);
    void xVChangeNom(const char* pszTable, const char* pszPhysicalName);
    const char* pszGetChangedDirectory(const char* pszTable, const char* pszDefault);
    const char* pszGetPathJnlOperation();
    bool bGeneralCheckCardinality() const;
    bool bGeneralOnDeleteRule() const;
    bool bGeneralOnUpdateRule() const;

    // Connections
    void xDescribeConnection(const char* pszName, const char* pszUser, const char* pszPassword, const char* pszSource,
                             const char* pszDatabase, const char* pszProvider, eACCESS eAccess,
                             const char* pszExtendedInfo, uint32_t dwOptions);
    void xKeepConnection(CNAVXConnectionDescription* pclDescription, bool bReplace, bool bFlag);
    void xVChangeConnexion(const char* pszTable, const char* pszConnection);
    bool bConnectionExists(const char* pszName);
    CNAVXConnectionDescription* xpclGetNewConnexionDescription(const char* pszName, bool bThrow);
    CNAVXConnection* xpclGetConnectionCS(const char* pszName);
    CNAVXConnection* pclEnumConnection(uint32_t* pnCursor);

    // Queries
    CDataAccess* xpclInitUserQuery(const char* pszName, const char* pszConnection, uint32_t dwMode,
                                   CSimpleBuffer* pclCompiled, bool bRunAgain, uint32_t nValues, CAny** ppclValues,
                                   const IQueryExecution* piExecution);
    bool bQueryInParametersHaveChanged(const char* pszQuery, bool bDefault);
    bool bQueryParametersExists(const char* pszQuery);

    // The location file
    bool xbGetREPFirst(void** ppHandle, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                       char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, uint32_t* pdwFlags, CXError* pclError);
    bool xbGetREPNext(void** ppHandle, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                      char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, uint32_t* pdwFlags, CXError* pclError);
    void GetREPClose(void** ppHandle) const;
    void xDelREP(void** ppHandle);
    void xCleanREP();
    void xAddREP(const char* pszTable, const char* pszPath);
    char* pszGetRepList(const char* pszName, const char* pszLogicalFilter, const char* pszFileFilter);

    /// With `bKeep`, the held link of that name, made if need be. Adds no reference for the caller.
    CLink* xpclGetLink(const CRZDInfoLiaison* pclRelation, bool bKeep);
    /// Null for a table that is not on a server.
    CNAVXConnection* xpclGetVXServer(const char* pszName, bool bOpen);

    // The passwords of the two journals; null when they have none.
    const char* pszGetPwdJnlIdentification();
    const char* pszGetPwdJnlOperation();

    CDataAccessParameters* xpclGetDataAccessParameters(const char* pszName, const char* pszAbbreviation, bool bCreate,
                                                       bool bKeep);

    /// The name that an alias stands for; any other name as it is.
    const char* pszGetOriginalName(const char* pszName);
    /// Sets the mode of a table that one of this manager's accesses has open, and gives the former one.
    _eVMODE xeSetTableMode(uint32_t nContext, CTable* pclTable, _eVMODE eMode, _eVLOCKMETHOD eMethod);
    /// Corrects the saved positions on that index after an entry came or went at a rank.
    void UpdatePositionMemory(CIndexMemory* pclIndex, int64_t oRank, bool bInserted);
};
