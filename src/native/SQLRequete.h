// A named SQL query: the result of one SQLExec on a connection. The base browses a data access of the engine and
// publishes its state in the context's SQL variables after each move; the kinds that run on a driver keep their rows
// themselves. Used under the owning context's command lock; the fetch lock keeps a fetch and a move apart.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/CriticalSection.h"
#include "base/RZUnknown.h"
#include "base/Ref.h"
#include "base/TString.h"
#include "native/SQLConnexion.h"

class CAny;
class CContext;
class CDataAccess;
class CHashTableBounce;
class CHashInfoCpyCtx;
class CKLMemoImage;
class CRecordedPosition;
class CSQLConnexion;
class ICopyContextInfo;
class IKLVariable;
struct _STVARSQLXX_55;

class CSQLRequete : public CRZUnknown {
public:
    /// The directions of a move.
    enum eDIRECTION : int32_t { First = 0, Last = 1, Next = 2, Previous = 3, ToRow = 4 };

    CSQLRequete(const char* pszName, CSQLConnexion* pclConnection);
    ~CSQLRequete() override;

    /// Copies the state that the SQL variables show.
    virtual void bInitVariableVersStructure(_STVARSQLXX_55* pstVariables) const;
    virtual int64_t llGetCallBackNbLigMax() const { return m_llFetchLimit; }
    virtual bool bSetVariable();
    virtual bool bSQLPremier(CContext* pclContext, int64_t llRows);
    virtual bool bSQLDernier(CContext* pclContext);
    virtual bool bSQLPrecedent(CContext* pclContext);
    virtual bool bSQLSuivant(CContext* pclContext);
    /// `*ppszOut` receives a new text.
    virtual bool bSQLCol(char** ppszOut, int32_t nColumn);
    virtual bool bSQLLitCol(char** ppszOut, int32_t nColumn) { return bSQLCol(ppszOut, nColumn); }
    /// `*ppclOut` always receives a new image, with one reference for the caller.
    virtual bool bSQLLitMemo(CKLMemoImage** ppclOut, int32_t nColumn);
    virtual bool bSQLLitMemoText(char** ppszOut, int32_t nColumn) { return bSQLCol(ppszOut, nColumn); }
    virtual bool bSQLInfoGene(CContext* pclContext);
    virtual bool bSQLAvance(int32_t* pnOut);
    virtual bool bSQLPositionne(CContext* pclContext, int64_t llRow);
    virtual bool xbSQLExec(const char* pszSQL, CContext* pclContext) = 0;
    virtual bool bSQLColonne(char** ppszOut, bool bDetailed);
    virtual bool bSQLFerme();
    /// Takes over the variables, one reference each.
    virtual bool bSQLAssocie(uint32_t nCount, IKLVariable** apiVariables);
    virtual bool xbSQLModifie(int64_t llRow, const char* pszText);
    virtual bool bSQLLitColForSQLTable(CAny* /*pclValue*/) { return false; }
    virtual bool bCopyOfContextAllowed() const { return true; }
    /// A copy for the context of a new thread, with one reference for the caller.
    virtual CSQLRequete* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                          uint32_t dwOptions) = 0;
    virtual void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);

    const char* pszGetNom() const { return m_sName.pszGet(); }
    CSQLConnexion* pclGetConnexion() const { return m_pclConnection.get(); }
    CDataAccess* pclGetDataAccess() const { return m_pclDataAccess; }
    bool bAutoriseTable() const { return !m_bBrowsed; }
    void SetUsedAsTable() { m_bUsedAsTable = 1; }
    bool bIsUsedAsTable() const { return m_bUsedAsTable; }
    void DeleteConnexion() { m_pclConnection = nullptr; }
    int32_t nGetTimer() const { return m_nTimer; }
    void ResetTimer() { m_nTimer = 0; }
    /// Copies the queries whose copy is allowed, in order, each with one reference in the target.
    static void xCopyArrayCSQLRequete(CContext* pclContext, std::vector<CRef<CSQLRequete>>* pvTarget,
                                      const std::vector<CRef<CSQLRequete>>& vSource, CHashTableBounce* pclMap,
                                      ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// The fetch that a timer asks for.
    virtual bool bRecupereByFetch(int64_t llRows, bool bRememberLimit, bool bFromTimer);

protected:
    CSQLRequete() = default;
    /// Publishes the query's state in its context's SQL variables.
    void SetVarSQL55Context(CContext* pclContext) const;
    virtual bool _bDeplaceDansRequete(eDIRECTION eDirection, bool bQuiet);
    bool _bHorsRequete(bool bQuiet);
    virtual void _ListeAffecteTitreColonne();
    virtual int64_t _nCompteNbEnreg();
    int64_t _nCompteNbEnregParcours();
    void xModifyRecordAtPosition(int64_t llRow, const char* pszText);
    /// Column `nColumn` (from 1) of the current row: the stored row, else the data access.
    void xGetRubrique(CAny* pclValue, int32_t nColumn);
    /// Gives each bound variable its column of the current row.
    void _xRefreshVariables();
    const CTString* _psStoredRow(int64_t llRow) const;
    /// Copies the state of a source of any kind.
    void _CopyBase(CContext* pclContext, const CSQLRequete& clSource, CHashTableBounce* pclMap,
                   ICopyContextInfo* piInfo, uint32_t dwOptions);
    void _ReleaseDataAccess();
    void _SetDataAccess(CDataAccess* pclAccess);

    CRecordedPosition* m_pclSavedPosition = nullptr;
    CTString m_sName;
    int32_t m_bOut = 1;
    int64_t m_llCurrent = 0;
    int32_t m_nColumns = 0;
    int64_t m_llRows = 0;
    int32_t m_nPublishedId = 0;
    int32_t m_bFetching = 0;
    int32_t m_nQueryId = 0;
    CTString m_sSeparator = "\t";
    CRef<CSQLConnexion> m_pclConnection;
    int64_t m_llFetchLimit = -1;
    int32_t m_nTimer = 0;
    CCriticalSection m_clFetchLock;
    CDataAccess* m_pclDataAccess = nullptr;  ///< one reference, given back through its table manager
    CContext* m_pclContext = nullptr;        ///< the context whose table manager closes the access
    std::vector<IKLVariable*> m_vVariables;  ///< one reference each
    std::map<int64_t, CTString> m_mapStoredRows;
    int32_t m_nFetchCount = 0;
    int32_t m_bBrowsed = 0;
    int32_t m_bUsedAsTable = 0;
    int32_t m_bCounted = 0;
};

#pragma GCC visibility push(default)
extern "C" {
/// The timer procedure of the incremental fetch: the query of any context whose timer number it is forgets the
/// number and reads its next rows. A number that no query holds does nothing. Never throws.
void TimerProcFetch(void* hWindow, uint32_t nMessage, uintptr_t nTimer, uint32_t dwTime);
}
#pragma GCC visibility pop

/// On the engine's own files, through the SQL library.
class CSQLRequeteVX : public CSQLRequete {
public:
    CSQLRequeteVX(const char* pszName, CSQLConnexion* pclConnection);
    bool xbSQLExec(const char* pszSQL, CContext* pclContext) override;
    CSQLRequete* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;

private:
    CSQLRequeteVX() = default;
};

/// Through the table manager, on a native-access connection.
class CSQLRequeteNA : public CSQLRequete {
public:
    CSQLRequeteNA(const char* pszName, CSQLConnexion* pclConnection);
    bool xbSQLExec(const char* pszSQL, CContext* pclContext) override;
    CSQLRequete* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;

private:
    CSQLRequeteNA() = default;
};

/// The kinds that run their text on a driver: they fetch their rows themselves, keep them as stored rows and move
/// by row number over what they fetched.
class CSQLRequeteDirecte : public CSQLRequete {
public:
    using CSQLRequete::CSQLRequete;

    bool bSQLPremier(CContext* pclContext, int64_t llRows) override;
    bool bSQLDernier(CContext* pclContext) override;
    bool bSQLPrecedent(CContext* pclContext) override;
    bool bSQLSuivant(CContext* pclContext) override;
    bool bSQLPositionne(CContext* pclContext, int64_t llRow) override;
    bool bSQLCol(char** ppszOut, int32_t nColumn) override;

protected:
    CSQLRequeteDirecte() = default;
    int64_t _nCompteNbEnreg() override { return 0; }
    /// A first move fetches the rows first: all of them, or `llLimit` when it is not -1.
    bool _bLigneSQL(eDIRECTION eDirection, int64_t llRow, int64_t llLimit);
    /// Whether the rows can be read at all.
    virtual bool _bHasRows() const = 0;
    void _CopyDirect(const CSQLRequeteDirecte& clSource) {
        m_bComplete = clSource.m_bComplete;
        m_bStarted = clSource.m_bStarted;
    }

    int32_t m_bComplete = 0;
    int32_t m_bStarted = 0;
};
