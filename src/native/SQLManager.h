// The SQL functions of one context: its connections, the current one, and the named queries. Every call comes from
// the context under its command lock; the manager has no lock of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"

class CAny;
class CContext;
class CDataAccess;
class CHashInfoCpyCtx;
class CHashTableBounce;
class CKLMemoImage;
class CSQLConnexion;
class CSQLRequete;
class CXError;
class ICopyContextInfo;
class IKLVariable;
struct _stINFSQL;

class CSQLManager {
public:
    /// One row of the table of database types; the row's index is the connection's type.
    struct stSQLCONINFO {
        const char* pszName;
        int32_t nKind;     ///< a Kind value
        int32_t nLibrary;  ///< the number of its native-access library, 0 for none
        const char* pszProvider;
    };
    enum Kind : int32_t { None = 0, VX = 1, NA = 2, Natif = 3, ODBC = 4 };
    static constexpr int32_t gnTaille_gstSQLConInfo = 18;
    static const stSQLCONINFO gstSQLConInfo[gnTaille_gstSQLConInfo];

    explicit CSQLManager(CContext* pclContext);
    virtual ~CSQLManager();
    CSQLManager(const CSQLManager&) = delete;
    CSQLManager& operator=(const CSQLManager&) = delete;

    void Init(CContext* pclContext);
    /// Closes every query and every connection, and gives the driver manager back.
    void FermeSQLManager();

    /// The row whose name the text is, ignoring case and accents; 0 for none.
    static int32_t eGetTypeBaseByString(const char* pszType);
    static const char* pszGetTypeBaseName(int32_t eType);

    // The SQL functions. Those whose name begins with x throw the engine's errors; the others report a missing query
    // as a false result.

    bool bSQLConnecte(int32_t* pnOut, const char* pszSource, const char* pszUser, const char* pszPassword,
                      const char* pszDatabase, const char* pszType, const char* pszProvider, const char* pszExtended);
    /// Null closes the current connection; `bKeepOpen` skips its own close.
    bool bSQLDeconnecte(int32_t* pnOut, CSQLConnexion* pclConnection, bool bKeepOpen);
    bool bSQLChangeConnexion(int32_t* pnOut, int32_t nId);
    bool xbSQLExec(int32_t* pnOut, const char* pszSQL, const char* pszName);
    bool bSQLFerme(int32_t* pnOut, const char* pszName);
    bool xbSQLPremier(const char* pszName, int64_t llRows);
    bool xbSQLDernier(const char* pszName);
    bool xbSQLSuivant(const char* pszName);
    bool xbSQLPrecedent(const char* pszName);
    bool xbSQLPositionne(const char* pszName, int64_t llRow);
    bool bSQLAvance(int32_t* pnOut, const char* pszName);
    bool xbSQLCol(char** ppszOut, const char* pszName, int32_t nColumn);
    bool bSQLLitCol(char** ppszOut, const char* pszName, int32_t nColumn);
    bool bSQLLitMemo(CKLMemoImage** ppclOut, const char* pszName, int32_t nColumn);
    bool bSQLLitMemoText(char** ppszOut, const char* pszName, int32_t nColumn);
    bool xbSQLInfoGene(const char* pszName);
    bool bSQLReqExiste(int32_t* pnOut, const char* pszName);
    bool xbSQLListeTables(char** ppszOut, bool bDetailed, bool bWithoutSystem);
    bool bSQLListeSource(char** ppszOut, const char* pszFirst, const char* pszSecond);
    bool bSQLColonne(char** ppszOut, int32_t nConnection, const char* pszTable, bool bDetailed);
    bool bSQLColonne(char** ppszOut, const char* pszName, bool bDetailed);
    bool bSQLFormatColonne(char** ppszOut);
    bool bSQLModifie(int32_t* pnOut, const char* pszName, int64_t llRow, const char* pszText);
    /// A null or empty kind, or any kind but "TABLE", locks rows.
    bool bSQLBloque(int32_t* pnOut, const char* pszText, const char* pszKind);
    bool bSQLTransaction(int32_t* pnOut, int32_t nOperation);
    bool bSQLAssocie(const char* pszName, uint32_t nCount, IKLVariable** apiVariables);

    /// Throws for an unknown query; true when the SQL browse functions have not moved in it.
    bool bAutoriseTable(const char* pszName);
    CSQLRequete* pclGetValideRequeteByName(const char* pszName);
    bool bSQLLitColForSQLTable(CAny* pclValue, const char* pszName);
    /// Null when there is no such query, or with `bTableOnly` when it is not used as a table.
    CDataAccess* pclGetDataAccessFromRequete(const char* pszQuery, bool bTableOnly = false);
    /// A timer number of 0 is none.
    CSQLRequete* pclGetRequeteFromIdTimer(uintptr_t nTimer);
    CDataAccess* pclGetOpenedDataAccessByID(uint32_t nId);
    /// Writes the bytes that a memo value holds into a file.
    void xBinaireSauve(CKLMemoImage* pclMemo, const char* pszPath);
    bool bAjouteRequeteError(const char* pszName, const CXError& clError);
    /// What SQL.HandleODBC shows: the number of the current connection when it has an ODBC handle, else -1.
    int32_t hGetHandleODBC();

    CSQLConnexion* pclGetConnexionByIndice(int32_t i) const;
    void SetCurrentConnexion(CSQLConnexion* pclConnection) { m_pclCurrent = pclConnection; }
    int32_t nGetIndiceConnexion(const CSQLConnexion* pclConnection) const;
    int32_t nGetIndiceConnexionById(int32_t nId) const;

    virtual void vxCopyContext(CContext* pclContext, CSQLManager* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);

private:
    /// Throws (72002) for an unknown name unless `bQuiet`.
    CSQLRequete* _xpclGetRequete(const char* pszName, bool bQuiet);
    CSQLConnexion* _xpclGetCurrent();
    int32_t _nGetIndiceRequete(const CSQLRequete* pclQuery) const;
    bool _bDetermineTypeBase(int32_t* peType, const char* pszDatabaseType, const char* pszProvider) const;
    CSQLConnexion* pclCreateConnexion(const char* pszSource, const char* pszUser, const char* pszPassword,
                                      int32_t eType, const char* pszDatabase, const char* pszProvider,
                                      const char* pszExtended);
    /// The native-driver kind; null when it cannot be made.
    CSQLConnexion* pclCreateConnexionNatif(const char* pszSource, const char* pszUser, const char* pszPassword,
                                           const char* pszProvider, int32_t eType, const char* pszDatabase,
                                           const char* pszExtended);
    void _bFermeConnexionVX();
    void _xAjouteRequete(CSQLRequete* pclQuery);
    void _xSupprimeRequete(const char* pszName);

    std::vector<CRef<CSQLConnexion>> m_vConnexions;
    std::vector<CRef<CSQLRequete>> m_vRequetes;
    CContext* m_pclContext = nullptr;
    CSQLConnexion* m_pclCurrent = nullptr;
    CSQLRequete* m_pclLastFound = nullptr;
    _stINFSQL* m_pstODBC = nullptr;
};
