// The connections that the program opens with SQLConnecte: to the engine's own files, through a connection
// description of the table manager, through ODBC or through a native driver's SQL functions. Each keeps its queries
// and the error code and message that SQLInfoGene reports. They are used under their context's command lock.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RZUnknown.h"
#include "base/Ref.h"
#include "base/TString.h"

enum class ePROVIDER : int32_t;

class CContext;
class CHashTableBounce;
class CNAVXConnectionDescription;
class CSQLRequete;
class CTableDesc;
class CXError;
class ICopyContextInfo;

/// The operations of SQLTransaction.
enum class _eSQLTRANSACTIONOP : int32_t { Begin = 1, Commit = 2, Rollback = 3 };

class CSQLConnexion : public CRZUnknown {
public:
    /// The row of the table of database types (CSQLManager::gstSQLConInfo).
    using eTypeBase = int32_t;
    static constexpr eTypeBase TypeVX = 1;
    /// The id of the connection to the engine's own files, which takes no slot.
    static constexpr int32_t nIdVX = -1;

    CSQLConnexion(const char* pszSource, const char* pszUser, const char* pszPassword, eTypeBase eType);
    ~CSQLConnexion() override;

    virtual int32_t nGetIdConnexion() const { return m_nId; }
    virtual eTypeBase eGetTypeBase() const { return m_eTypeBase; }
    /// What SQL.HandleODBC is made from: -1 without an ODBC handle.
    virtual intptr_t hConnexionHandle() const { return -1; }
    virtual void SetErrorFromCXError(const CXError& clError);
    virtual bool bIsVX() const { return m_eTypeBase == TypeVX; }
    /// Throws what the engine raises.
    virtual bool _bOuvreConnexion(CContext* pclContext) = 0;
    virtual bool _bFermeConnexion(CContext* pclContext) = 0;
    /// Fills the context's SQL variables; `pclQuery` names the query whose error counts, or null.
    virtual bool bSQLInfoGene(CContext* pclContext, CSQLRequete* pclQuery);
    virtual bool bSQLListeTables(CContext* pclContext, char** ppszOut, bool bDetailed, bool bWithoutSystem) = 0;
    virtual bool bSQLColonne(CContext* pclContext, char** ppszOut, const char* pszTable, bool bDetailed) = 0;
    /// A new query of this kind, with one reference for the caller.
    virtual CSQLRequete* pclCreateRequete(const char* pszName) = 0;
    virtual bool bSQLTransaction(int32_t* pnOut, CContext* pclContext, int32_t nOperation) = 0;
    virtual bool bSQLFormatColonne(char** ppszOut, CContext* pclContext) = 0;
    /// By default nothing is locked, and the answer is a success.
    virtual bool bSQLBloqueTable(int32_t* pnOut, CContext* pclContext, const char* pszTable);
    virtual bool bSQLBloqueRequete(int32_t* pnOut, CContext* pclContext, const char* pszText);
    /// A copy for the context of a new thread, with one reference for the caller.
    virtual CSQLConnexion* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                            uint32_t dwOptions) = 0;

    void ResetError();
    /// Null when no query is made; else the query, kept here and made the last one used.
    CSQLRequete* pclAjouteRequete(const char* pszName);
    int32_t nGetIndiceRequete(const char* pszName) const;
    bool bSupprimeRequete(int32_t nPosition);
    bool bSupprimeRequete(const char* pszName);
    void bSupprimeToutRequete();
    CSQLRequete* pclGetRequete(int32_t nPosition);
    CSQLRequete* pclGetRequete(const char* pszName);
    int32_t nGetNbRequete() const { return static_cast<int32_t>(m_vRequetes.size()); }
    void SetLastUseQuery(CSQLRequete* pclQuery) { m_pclLastQuery = pclQuery; }
    CSQLRequete* pclGetLastUseQuery() const { return m_pclLastQuery; }
    const char* pzGetCheminDataBase() const { return m_sSource.pszGet(); }
    const char* pzGetUser() const { return m_sUser.pszGet(); }
    const char* pzGetPassword() const { return m_sPassword.pszGet(); }
    void SetTypeBase(eTypeBase eType);

    /// The name of the connection's row of the table of database types.
    const char* pszGetTypeName() const;
    /// "VIEW", "SYSTEM TABLE" or "TABLE" for a kind of listing.
    static const char* pszToStringVLSTMode(uint32_t nKind);
    /// One line per item; detailed lines add the letter, the column type code and the useful size.
    static bool bSQLColonneFromTableDesc(char** ppszOut, const CTableDesc* pclDesc, bool bDetailed);
    /// The column type code of an item storage type; `pszSourceType` is the item's source-type text.
    static int32_t nGetODBCTypeFromVXTYPES(int32_t nStorageType, const char* pszSourceType);
    /// "N" for a numeric column type code, "T" for any other.
    static const char* pszGetLettersFromODBCType(int32_t nCode);
    static void xCopyArrayCSQLConnexion(CContext* pclContext, std::vector<CRef<CSQLConnexion>>* pvTarget,
                                        const std::vector<CRef<CSQLConnexion>>& vSource, CHashTableBounce* pclMap,
                                        ICopyContextInfo* piInfo, uint32_t dwOptions);

protected:
    CSQLConnexion() = default;
    /// Takes what every kind copies from its source.
    void _CopyBase(CContext* pclContext, const CSQLConnexion& clSource, CHashTableBounce* pclMap,
                   ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual int32_t _vnGenerateIdConnexion();
    void _SetError(const char* pszCode, const char* pszMessage) {
        m_sErrorCode = pszCode;
        m_sErrorMessage = pszMessage;
    }

    int32_t m_nId = nIdVX;
    eTypeBase m_eTypeBase = 0;
    CTString m_sSource;
    CTString m_sUser;
    CTString m_sPassword;
    std::vector<CRef<CSQLRequete>> m_vRequetes;
    CSQLRequete* m_pclLastQuery = nullptr;
    CTString m_sErrorCode;
    CTString m_sErrorMessage;
    int32_t m_bOpened = 0;
};

/// On the engine's own files: the source is the analysis, which the context opens.
class CSQLConnexionVX : public CSQLConnexion {
public:
    CSQLConnexionVX(const char* pszSource, const char* pszUser, const char* pszPassword);

    bool _bOuvreConnexion(CContext* pclContext) override;
    bool _bFermeConnexion(CContext* pclContext) override;
    bool bSQLListeTables(CContext* pclContext, char** ppszOut, bool bDetailed, bool bWithoutSystem) override;
    bool bSQLColonne(CContext* pclContext, char** ppszOut, const char* pszTable, bool bDetailed) override;
    CSQLRequete* pclCreateRequete(const char* pszName) override;
    bool bSQLTransaction(int32_t* pnOut, CContext* pclContext, int32_t nOperation) override;
    bool bSQLFormatColonne(char** ppszOut, CContext* pclContext) override;
    CSQLConnexion* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                    uint32_t dwOptions) override;

    static void bSQLListeSourceVX(CTString* psOut, const char* pszFirst, const char* pszSecond);

protected:
    int32_t _vnGenerateIdConnexion() override { return nIdVX; }

private:
    CSQLConnexionVX() = default;
};

/// Through a connection description that the table manager opens.
class CSQLConnexionNA : public CSQLConnexion {
public:
    CSQLConnexionNA(const char* pszSource, const char* pszUser, const char* pszPassword, const char* pszProvider,
                    eTypeBase eType, const char* pszDatabase, const char* pszExtendedInfo);
    ~CSQLConnexionNA() override;

    bool _bOuvreConnexion(CContext* pclContext) override;
    bool _bFermeConnexion(CContext* pclContext) override;
    bool bSQLListeTables(CContext* pclContext, char** ppszOut, bool bDetailed, bool bWithoutSystem) override;
    bool bSQLColonne(CContext* pclContext, char** ppszOut, const char* pszTable, bool bDetailed) override;
    CSQLRequete* pclCreateRequete(const char* pszName) override;
    bool bSQLTransaction(int32_t* pnOut, CContext* pclContext, int32_t nOperation) override;
    bool bSQLFormatColonne(char** ppszOut, CContext* pclContext) override;
    bool bSQLBloqueTable(int32_t* pnOut, CContext* pclContext, const char* pszTable) override;
    bool bSQLBloqueRequete(int32_t* pnOut, CContext* pclContext, const char* pszText) override;
    CSQLConnexion* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                    uint32_t dwOptions) override;

    CNAVXConnectionDescription* pclGetDescription() const { return m_pclDescription; }
    static void bSQLListeSourceNA(CTString* psOut, const char* pszFirst, const char* pszSecond);

private:
    CSQLConnexionNA() = default;
    void _xSetConnexionDescriptionInformation(uint32_t nContext);
    /// The data sources of the native drivers of a database type (all the listing ones for none), one text a driver.
    static void _ListeAllSourceByNA(CTString* psOut, const char* pszType);
    /// What the provider's driver lists, when it is present and recent enough for it.
    static void _ListeSourceByNA(ePROVIDER eProvider, CTString* psOut, bool bAll, const uint32_t* pdwCompatibility,
                                 uint32_t dwMinimum);

    CNAVXConnectionDescription* m_pclDescription = nullptr;
    CTString m_sDatabase;
    CTString m_sProvider;
    CTString m_sExtendedInfo;
};
