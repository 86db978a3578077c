// The SQL connection to an ODBC data source. The driver manager is shared through the SQL manager's record; the
// connection has its own link, so that its dates, its engine and its diagnostics are its own.
#pragma once

#include "native/ODBCLayer.h"
#include "native/SQLConnexion.h"

class CSQLConnexionODBC : public CSQLConnexion {
public:
    CSQLConnexionODBC(_stINFSQL* pstShare, const char* pszSource, const char* pszUser, const char* pszPassword,
                      eTypeBase eType, const char* pszDatabase);
    ~CSQLConnexionODBC() override;

    /// Loads the driver manager for a manager that has none, or counts one more holder. False when it cannot load.
    static bool bChargeODBC(_stINFSQL** ppstShare);
    /// The last holder unloads it.
    static void bDechargeODBC(_stINFSQL** ppstShare);
    /// One more holder of a share, for the copy of a context.
    static void AddShareReference(_stINFSQL* pstShare);
    static void bSQLListeSourceODBC(_stINFSQL* pstShare, CTString* psOut, const char* pszFirst, const char* pszSecond);

    intptr_t hConnexionHandle() const override;
    void SetErrorFromCXError(const CXError&) override {}
    bool _bOuvreConnexion(CContext* pclContext) override;
    bool _bFermeConnexion(CContext* pclContext) override;
    bool bSQLInfoGene(CContext* pclContext, CSQLRequete* pclQuery) override;
    bool bSQLListeTables(CContext* pclContext, char** ppszOut, bool bDetailed, bool bWithoutSystem) override;
    bool bSQLColonne(CContext* pclContext, char** ppszOut, const char* pszTable, bool bDetailed) override;
    CSQLRequete* pclCreateRequete(const char* pszName) override;
    bool bSQLTransaction(int32_t* pnOut, CContext* pclContext, int32_t nOperation) override;
    bool bSQLFormatColonne(char** ppszOut, CContext* pclContext) override;
    CSQLConnexion* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                    uint32_t dwOptions) override;

    _stINFSQL* pstGetShare() const { return m_pstShare; }
    stODBCLINK* pstGetLink() { return &m_stLink; }
    /// Guards the statements that queries share with their copies, from their making to their freeing, and the
    /// lists of the connections that they belong to.
    static std::mutex& mutexStatements();
    /// Counts the queries whose statements are on this connection, so that a close can mark them dead. The caller
    /// holds mutexStatements().
    void _AddStatementHolder(class CRefHSTMT* pclStatement);
    void _RemoveStatementHolder(class CRefHSTMT* pclStatement);
    /// Marks every statement of the connection dead.
    void __MarkStatementsDead();

private:
    CSQLConnexionODBC() = default;
    void _ClearConnectError();

    _stINFSQL* m_pstShare = nullptr;
    stODBCLINK m_stLink;
    CTString m_sDatabase;
    int16_t m_nConnectCode = 0;
    stODBCDIAG m_stConnectDiag;
    std::vector<class CRefHSTMT*> m_vStatements;  ///< under mutexStatements()
};
