// The SQL connection through a native driver's own SQL functions. It never throws on a driver failure: it keeps the
// driver's error number and message, which SQLInfoGene reports, and answers false.
#pragma once

#include "host/NASQLFunctions.h"
#include "native/SQLConnexion.h"
#include "values/KLDSTR.h"

class CAny;
class CTabValParser;
class INADriver;
class INADataSourceDescription;
class INASQLFunctions;

class CSQLConnexionNatif : public CSQLConnexion {
public:
    CSQLConnexionNatif(const char* pszSource, const char* pszUser, const char* pszPassword, const char* pszProvider,
                       eTypeBase eType, const char* pszDatabase, const char* pszExtendedInfo);
    ~CSQLConnexionNatif() override;

    void SetErrorFromCXError(const CXError& clError) override;
    bool _bOuvreConnexion(CContext* pclContext) override;
    bool _bFermeConnexion(CContext* pclContext) override;
    bool bSQLInfoGene(CContext* pclContext, CSQLRequete* pclQuery) override;
    bool bSQLListeTables(CContext* pclContext, char** ppszOut, bool bDetailed, bool bWithoutSystem) override;
    bool bSQLColonne(CContext* pclContext, char** ppszOut, const char* pszTable, bool bDetailed) override;
    CSQLRequete* pclCreateRequete(const char* pszName) override;
    bool bSQLTransaction(int32_t* pnOut, CContext* pclContext, int32_t nOperation) override;
    bool bSQLFormatColonne(char** ppszOut, CContext* pclContext) override;
    bool bSQLBloqueTable(int32_t* pnOut, CContext* pclContext, const char* pszTable) override;
    bool bSQLBloqueRequete(int32_t* pnOut, CContext* pclContext, const char* pszText) override;
    CSQLConnexion* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                    uint32_t dwOptions) override;

    /// 0 when the last driver call reported no error.
    int32_t dwGetErrorId() const { return m_bNoError ? 0 : m_nErrorNumber; }
    const char* pszGetErrorMessage() const { return m_bNoError ? "" : m_sErrorMessage.pszGetString(); }

    // The statement operations of the native query; each is false without a driver connection or when not opened.
    bool bExecute(int32_t* pnStatement, const char* pszSQL, CTabValParser* pclParameters, int32_t nZero);
    bool bFreeStmt(int32_t nStatement, int32_t nZero);
    bool bGetColumnNbr(int32_t* pnCount, int32_t nStatement, int32_t nZero);
    bool bGetColumnName(CAny* pclValue, int32_t nStatement, int32_t nColumn, int32_t nZero);
    bool bFetch(int32_t nStatement, int32_t nZero);
    bool bGetValue(CAny* pclValue, int32_t nStatement, int32_t nColumn, int32_t nZero);
    bool bGetBLOBValue(CAny* pclValue, int32_t nStatement, int32_t nColumn, int32_t nZero);
    bool bGetRow(CAny* pclValue, int32_t nStatement, const char* pszSeparator, int32_t nMinusOne, int32_t nZero);
    /// The description of a statement's result, or of a table, with one reference; null on failure.
    CTableDesc* pclGetTableDescRequete(int32_t nStatement);
    CTableDesc* pclGetTableDescTable(const char* pszTable);

private:
    CSQLConnexionNatif() = default;
    bool _bLoadDriver();
    void _bReleaseDriver();
    /// The statement's error when one is given, else the connection's.
    void _GetLastError(int32_t nStatement);
    bool _bReady() const { return m_nConnection != 0 && m_bOpened; }
    void _BeginDriverCall();
    template <class TCall>
    bool _bStatementCall(int32_t nStatement, const TCall& fnCall) {
        if (!_bReady()) return false;
        _BeginDriverCall();
        if (fnCall(*m_piSQL)) return true;
        _GetLastError(nStatement);
        return false;
    }
    CTableDesc* _pclDescriptionOf(INADataSourceDescription* piDescription);

    CNAVXConnectionDescription* m_pclDescription = nullptr;
    int32_t m_nConnection = 0;
    int32_t m_nTransaction = 0;
    INASQLFunctions* m_piSQL = nullptr;
    INADriver* m_piDriver = nullptr;
    int32_t m_bNoError = 1;
    int32_t m_nErrorNumber = 0;
    CKLDSTR m_sErrorMessage;
    bool m_bKeptEngineError = false;
};
