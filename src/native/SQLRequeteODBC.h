// A query run on an ODBC connection. It fetches its rows itself and keeps them as stored rows; the direct reads
// (SQLLitCol, SQLLitMémo) work on the driver's current row.
#pragma once

#include <atomic>
#include <memory>

#include "native/ODBCLayer.h"
#include "native/SQLRequete.h"

class CSQLConnexionODBC;

/// A statement shared by a query and its copies in other contexts. The last holder frees it. When its connection
/// closes, the statement dies with it: it is never freed again and reads on it fail.
class CRefHSTMT {
public:
    explicit CRefHSTMT(CSQLConnexionODBC* pclConnection);
    virtual ~CRefHSTMT();
    void AddRef() { ++m_nRefCount; }
    /// Frees the statement and the object with the last reference.
    void Release();
    /// Its connection is closing. The caller holds CSQLConnexionODBC::mutexStatements().
    void MarkDead();
    bool bAlive() const { return m_stStatement.hStatement && m_pclConnection; }
    stODBCSTMT& stGet() { return m_stStatement; }
    const stODBCSTMT& stGet() const { return m_stStatement; }

private:
    stODBCSTMT m_stStatement;
    CSQLConnexionODBC* m_pclConnection;
    std::atomic<int32_t> m_nRefCount = 1;  ///< copies in other threads hold it too
};

class CSQLRequeteODBC : public CSQLRequeteDirecte {
public:
    CSQLRequeteODBC(const char* pszName, CSQLConnexion* pclConnection);
    ~CSQLRequeteODBC() override;

    bool bSQLLitCol(char** ppszOut, int32_t nColumn) override;
    bool bSQLLitMemo(CKLMemoImage** ppclOut, int32_t nColumn) override;
    bool bSQLLitMemoText(char** ppszOut, int32_t nColumn) override;
    bool bSQLInfoGene(CContext* pclContext) override;
    bool bSQLAvance(int32_t* pnOut) override;
    bool xbSQLExec(const char* pszSQL, CContext* pclContext) override;
    bool bSQLColonne(char** ppszOut, bool bDetailed) override;
    bool bSQLFerme() override;
    bool bSQLLitColForSQLTable(CAny* pclValue) override;
    bool bCopyOfContextAllowed() const override { return m_bBrowsed && !m_bFetching; }
    bool bRecupereByFetch(int64_t llRows, bool bRememberLimit, bool bFromTimer) override;
    CSQLRequete* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    using CSQLRequeteDirecte::bSetVariable;
    bool bSetVariable(CContext* pclContext);

    /// The statement's diagnostic and the code of its last call, for SQLInfoGene.
    const stODBCDIAG* pstGetDiag() const { return m_pclStatement ? &m_pclStatement->stGet().stDiag : nullptr; }
    int16_t nGetLastCode() const { return m_nLastCode; }
    /// The statement handle, null when there is none or its connection has closed.
    void* hGetStatment() const { return _bReady() ? m_pclStatement->stGet().hStatement : nullptr; }

private:
    CSQLRequeteODBC() = default;
    CSQLConnexionODBC* _pclODBC() const;
    bool _bHasRows() const override { return m_pclStatement != nullptr; }
    /// A statement that is still alive.
    bool _bReady() const;
    char* _pszLine();
    /// Gives the code and diagnostic of the query's last call to its connection too.
    void _Track();

    CRefHSTMT* m_pclStatement = nullptr;
    int16_t m_nFetchCode = 0;  ///< the look-ahead of the last fetch
    int16_t m_nLastCode = 0;   ///< the code of the query's last ODBC call
    std::unique_ptr<char[]> m_pszLine;
};
