/*
 * Runs a SQL connection on the SQL functions that a native driver supplies. Opening names the
 * connection description, loads the driver if none is held and connects. From then on an operation
 * first tests `_bReady`, clears the error state with `_BeginDriverCall`, calls the driver and, on
 * failure, has `_GetLastError` record number and message. Statement operations take that path
 * through `_bStatementCall`. `bSQLInfoGene` later turns the recorded state into the code and
 * message of the context's SQL variables. A zero `m_nConnection` stands for no connection and
 * blocks these calls.
 */
#include "native/SQLConnexionNatif.h"

#include "analysis/TableDesc.h"
#include "base/Ref.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "context/Context.h"
#include "host/DataSourceDescription.h"
#include "host/NADriver.h"
#include "host/NASQLFunctions.h"
#include "native/NAVXConnectionDescription.h"
#include "native/SQLRequeteNatif.h"
#include "storage/CopyContext.h"
#include "storage/VXManager.h"
#include "values/Any.h"

namespace {

// The kinds of a driver's listing.
constexpr uint32_t dwListTables = 1;
constexpr uint32_t dwListViews = 2;
constexpr uint32_t dwListSystemTables = 4;
constexpr uint32_t dwListDetail = 32;

/// A driver's text value as a new C text.
char* pszTextOf(CAny& clValue) {
    // A value that can't be cast gives an empty text, never null. The result belongs to the
    // caller, who frees it with `STR_Delete` or hands it out through `ppszOut`.
    if (clValue.wGetType() != type::AnsiString && clValue.nCastTo(type::AnsiString) != result::Ok) clValue.SetText("");
    const std::string sText(clValue.wGetType() == type::AnsiString ? clValue.clGetDSTR().svGetBytes() : "");
    return STR_xpszCreate(sText.c_str());
}

}  // namespace

CSQLConnexionNatif::CSQLConnexionNatif(const char* pszSource, const char* pszUser, const char* pszPassword,
                                       const char* pszProvider, eTypeBase eType, const char* pszDatabase,
                                       const char* pszExtendedInfo)
    : CSQLConnexion(pszSource, pszUser, pszPassword, eType) {
    // The id must be set before opening, since the name given to the description is built from it.
    m_nId = _vnGenerateIdConnexion();
    // The holder releases the description if anything throws before the detach. Afterwards the raw
    // member owns that reference, and the destructor gives it back.
    CRef<CNAVXConnectionDescription> pclDescription =
        CRef<CNAVXConnectionDescription>::Share(CNAVXConnectionDescription::xgpclNewNAConnectionDesc(
            pszUser, pszPassword, pszSource, pszDatabase, pszProvider, eACCESS::None, pszExtendedInfo, 0));
    m_pclDescription = pclDescription.pclDetach();
}

CSQLConnexionNatif::~CSQLConnexionNatif() {
    // Queries are created with a pointer to this connection, so they go first, while the driver
    // and the description still exist.
    bSupprimeToutRequete();
    _bReleaseDriver();
    if (m_pclDescription) m_pclDescription->dwRelease();
}

bool CSQLConnexionNatif::_bLoadDriver() {
    m_bNoError = 1;
    m_piDriver = gpclVXManager->xpiGetDriver(m_pclDescription->eGetProvider());
    m_piSQL = static_cast<INASQLFunctions*>(m_piDriver->piGetSQLFunctions(1));
    if (!m_piSQL) {
        // A driver without SQL functions is a failed open, with no driver error to report.
        _bReleaseDriver();
        // An error state with number 0 makes `dwGetErrorId` answer 0, so `bSQLInfoGene` reports
        // "00000" although the open failed.
        m_bNoError = 0;
        m_nErrorNumber = 0;
        m_sErrorMessage = CKLDSTR("");
        return false;
    }
    // The comparison is strict: a driver whose version equals `nVersionServices` doesn't get the
    // engine services.
    if (m_piSQL->nGetVersion() > INASQLFunctions::nVersionServices)
        m_piSQL->SetEngineServices(gpclVXManager->piGetLibShop(), gpclVXManager->piGetVMData());
    return true;
}

void CSQLConnexionNatif::_bReleaseDriver() {
    // The functions were obtained from the driver, so they are released before it. Each member is
    // nulled as it is released, which makes a second call harmless, as when the destructor runs
    // after a failed load.
    if (m_piSQL) std::exchange(m_piSQL, nullptr)->Release();
    if (m_piDriver) gpclVXManager->ReleaseDriver(std::exchange(m_piDriver, nullptr));
}

void CSQLConnexionNatif::_GetLastError(int32_t nStatement) {
    INAError* piError = nullptr;
    if (m_piSQL && nStatement)
        m_piSQL->piGetStatementError(&piError, m_nConnection, nStatement);
    else if (m_piSQL)
        piError = m_piSQL->piGetLastError();
    // Having no error object, or one of level 1, counts as no error even though the driver call
    // answered false. Callers that return `m_bNoError` then answer true.
    if (!piError || piError->nGetLevel() == 1) {
        m_bNoError = 1;
        m_nErrorNumber = 0;
        m_sErrorMessage = CKLDSTR("");
        return;
    }
    m_bNoError = 0;
    m_nErrorNumber = piError->nGetCode();
    const char* pszMessage = piError->pszGetMessage();
    m_sErrorMessage = CKLDSTR(pszMessage ? pszMessage : "");
}

void CSQLConnexionNatif::SetErrorFromCXError(const CXError& clError) {
    CSQLConnexion::SetErrorFromCXError(clError);
    // Reported by SQLInfoGene until the next driver call, which may have failed to load.
    m_bKeptEngineError = true;
}

void CSQLConnexionNatif::_BeginDriverCall() {
    // The old message stays in `m_sErrorMessage`, but `pszGetErrorMessage` hides it while
    // `m_bNoError` is set.
    m_bNoError = 1;
    m_nErrorNumber = 0;
    m_bKeptEngineError = false;
}

bool CSQLConnexionNatif::_bOuvreConnexion(CContext* pclContext) {
    _BeginDriverCall();
    // With id 3 the name is "$SQL$3". A null context is accepted and counts as context 0.
    m_pclDescription->xSetConnectionName(pclContext ? pclContext->vnGetContextID() : 0,
                                         CTStringFormat("$SQL$%d", m_nId).pszGet());
    m_pclDescription->SetMode(1);
    m_pclDescription->SetCommandTimeout(0);
    // Closing leaves the driver loaded, so a reopened connection skips this step.
    if (!m_piSQL && !_bLoadDriver()) return false;
    if (m_piSQL->bConnect(&m_nConnection, m_pclDescription)) {
        m_bOpened = 1;
        _BeginDriverCall();
    } else {
        m_nConnection = 0;
        _GetLastError(0);
    }
    return m_bOpened;
}

bool CSQLConnexionNatif::_bFermeConnexion(CContext*) {
    _BeginDriverCall();
    // The error is read before the state is reset. Even if the driver refuses to disconnect, the
    // connection ends up closed here and later calls fail `_bReady`. Closing one that was never
    // opened answers true.
    if (m_nConnection && m_piSQL && !m_piSQL->bDisconnect(m_nConnection)) _GetLastError(0);
    m_nConnection = 0;
    m_bOpened = 0;
    return m_bNoError;
}

bool CSQLConnexionNatif::bSQLInfoGene(CContext* pclContext, CSQLRequete* pclQuery) {
    int32_t nNumber = dwGetErrorId();
    CTString sMessage(pszGetErrorMessage());
    // A native query's error replaces the connection's, even when the query has none: connection
    // error 12 with a query at 0 gives "00000". A null query, or one of another kind, fails the
    // cast and leaves the connection's error in place.
    if (auto* pclNative = dynamic_cast<CSQLRequeteNatif*>(pclQuery)) {
        nNumber = static_cast<int32_t>(pclNative->dwGetErrorId());
        sMessage = pclNative->pszGetErrorMessage();
    }
    // A driver number is written as plain decimal, so 12 gives "12". Without one, a kept engine
    // error must not be overwritten by "00000".
    if (nNumber != 0)
        _SetError(std::to_string(nNumber).c_str(), sMessage.pszGet());
    else if (!m_bKeptEngineError)
        _SetError("00000", "");
    return CSQLConnexion::bSQLInfoGene(pclContext, pclQuery);
}

bool CSQLConnexionNatif::bSQLListeTables(CContext*, char** ppszOut, bool bDetailed, bool bWithoutSystem) {
    if (!_bReady()) return false;
    CTString sText;
    CTString sErrors;
    bool bAny = false;
    // Each kind is a separate driver call, so a kind that fails doesn't lose the text of the
    // others. A detailed listing without system tables sends 1 | 32 = 33, then 2 | 32 = 34.
    for (const uint32_t dwKind : {dwListTables, dwListViews, dwListSystemTables}) {
        if (dwKind == dwListSystemTables && bWithoutSystem) continue;
        _BeginDriverCall();
        CAny clValue;
        if (m_piSQL->bListTables(&clValue, m_nConnection, 0, dwKind | (bDetailed ? dwListDetail : 0))) {
            bAny = true;
            char* pszText = pszTextOf(clValue);
            // The separator goes only between two non-empty texts, so a kind with no items adds no
            // blank line.
            if (!sText.bEstVide() && *pszText) sText.Add("\r\n");
            sText.Add(pszText);
            STR_Delete(pszText);
        } else {
            _GetLastError(0);
            sErrors.Add("\r\n");
            sErrors.Add(m_sErrorMessage.pszGetString());
        }
    }
    // Stored after the loop, because `_GetLastError` overwrites the member at each kind that
    // fails.
    m_sErrorMessage = CKLDSTR(sErrors.pszGet());
    // One successful kind is enough, and its text may be empty. If all fail, `*ppszOut` is left
    // untouched.
    if (bAny) *ppszOut = STR_xpszCreate(sText.pszGet());
    return bAny;
}

bool CSQLConnexionNatif::bSQLColonne(CContext*, char** ppszOut, const char* pszTable, bool bDetailed) {
    if (!_bReady()) return false;
    _BeginDriverCall();
    // Detailed lines are built here from the table's description. The plain list is the driver's
    // own text, passed on unchanged.
    if (bDetailed) {
        CTableDesc* pclDesc = pclGetTableDescTable(pszTable);
        if (!pclDesc) return false;
        const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
        return bSQLColonneFromTableDesc(ppszOut, pclDesc, true);
    }
    CAny clValue;
    if (!m_piSQL->bGetColumns(&clValue, m_nConnection, pszTable, 0)) {
        _GetLastError(0);
        return false;
    }
    *ppszOut = pszTextOf(clValue);
    return m_bNoError;
}

CSQLRequete* CSQLConnexionNatif::pclCreateRequete(const char* pszName) {
    return CRef<CSQLRequete>::Share(new CSQLRequeteNatif(pszName, this)).pclDetach();
}

bool CSQLConnexionNatif::bSQLTransaction(int32_t* pnOut, CContext*, int32_t nOperation) {
    *pnOut = 0;
    if (!_bReady()) return false;
    bool bDone = false;
    switch (nOperation) {
    // The driver's transaction number is kept in the single `m_nTransaction`, which commit and
    // rollback pass back.
    case 1: bDone = m_piSQL->bBeginTransaction(&m_nTransaction, m_nConnection, 0); break;
    case 2: bDone = m_piSQL->bCommit(m_nConnection, m_nTransaction, 0); break;
    case 3: bDone = m_piSQL->bRollback(m_nConnection, m_nTransaction, 0); break;
    // An unknown operation calls nothing and takes the failure path, with `*pnOut` still 0.
    default: break;
    }
    if (!bDone) {
        _GetLastError(0);
        return false;
    }
    _BeginDriverCall();
    *pnOut = 1;
    return true;
}

bool CSQLConnexionNatif::bSQLFormatColonne(char** ppszOut, CContext*) {
    if (!_bReady()) return false;
    _BeginDriverCall();
    CAny clValue;
    if (!m_piSQL->bGetColumnFormats(&clValue, m_nConnection, 0)) {
        _GetLastError(0);
        return false;
    }
    *ppszOut = pszTextOf(clValue);
    return true;
}

bool CSQLConnexionNatif::bSQLBloqueTable(int32_t* pnOut, CContext*, const char* pszTable) {
    *pnOut = 0;
    if (!_bReady()) return false;
    _BeginDriverCall();
    // A driver at or below `nVersionLocks` is not asked to lock, and the answer is a success, as
    // in the base class.
    if (m_piSQL->nGetVersion() <= INASQLFunctions::nVersionLocks || m_piSQL->bLockTable(m_nConnection, pszTable, 0))
        *pnOut = 1;
    else
        _GetLastError(0);
    return m_bNoError;
}

bool CSQLConnexionNatif::bSQLBloqueRequete(int32_t* pnOut, CContext*, const char* pszText) {
    *pnOut = 0;
    if (!_bReady()) return false;
    _BeginDriverCall();
    // Same version test as for tables: an older driver answers 1 with no row locked.
    if (m_piSQL->nGetVersion() <= INASQLFunctions::nVersionLocks || m_piSQL->bLockRows(m_nConnection, pszText, 0))
        *pnOut = 1;
    else
        _GetLastError(0);
    return m_bNoError;
}

// ---- Statements

bool CSQLConnexionNatif::bExecute(int32_t* pnStatement, const char* pszSQL, CTabValParser* pclParameters,
                                  int32_t nZero) {
    *pnStatement = 0;
    if (!_bReady()) return false;
    _BeginDriverCall();
    if (m_piSQL->bExecute(pnStatement, m_nConnection, pszSQL, pclParameters, nZero)) return true;
    // If the driver gave a statement number before failing, the error comes from that statement;
    // if it is still 0, from the connection.
    _GetLastError(*pnStatement);
    return false;
}

bool CSQLConnexionNatif::bFreeStmt(int32_t nStatement, int32_t nZero) {
    return _bStatementCall(nStatement,
                           [&](INASQLFunctions& iSQL) { return iSQL.bFreeStmt(m_nConnection, nStatement, nZero); });
}

bool CSQLConnexionNatif::bGetColumnNbr(int32_t* pnCount, int32_t nStatement, int32_t nZero) {
    // Unlike `bExecute`, nothing is written to the output when the connection isn't ready, so
    // callers must test the result before reading the count.
    return _bStatementCall(nStatement, [&](INASQLFunctions& iSQL) {
        return iSQL.bGetColumnNbr(pnCount, m_nConnection, nStatement, nZero);
    });
}

bool CSQLConnexionNatif::bGetColumnName(CAny* pclValue, int32_t nStatement, int32_t nColumn, int32_t nZero) {
    return _bStatementCall(nStatement, [&](INASQLFunctions& iSQL) {
        return iSQL.bGetColumnName(pclValue, m_nConnection, nStatement, nColumn, nZero);
    });
}

bool CSQLConnexionNatif::bFetch(int32_t nStatement, int32_t nZero) {
    return _bStatementCall(nStatement,
                           [&](INASQLFunctions& iSQL) { return iSQL.bFetch(m_nConnection, nStatement, nZero); });
}

bool CSQLConnexionNatif::bGetValue(CAny* pclValue, int32_t nStatement, int32_t nColumn, int32_t nZero) {
    return _bStatementCall(nStatement, [&](INASQLFunctions& iSQL) {
        return iSQL.bGetValue(pclValue, m_nConnection, nStatement, nColumn, nZero);
    });
}

bool CSQLConnexionNatif::bGetBLOBValue(CAny* pclValue, int32_t nStatement, int32_t nColumn, int32_t nZero) {
    return _bStatementCall(nStatement, [&](INASQLFunctions& iSQL) {
        return iSQL.bGetBLOBValue(pclValue, m_nConnection, nStatement, nColumn, nZero);
    });
}

bool CSQLConnexionNatif::bGetRow(CAny* pclValue, int32_t nStatement, const char* pszSeparator, int32_t nMinusOne,
                                 int32_t nZero) {
    return _bStatementCall(nStatement, [&](INASQLFunctions& iSQL) {
        return iSQL.bGetRow(pclValue, m_nConnection, nStatement, pszSeparator, nMinusOne, nZero);
    });
}

CTableDesc* CSQLConnexionNatif::_pclDescriptionOf(INADataSourceDescription* piDescription) {
    if (!piDescription) {
        _GetLastError(0);
        return nullptr;
    }
    // The driver's description is released on every exit, including when building the table
    // description throws.
    const ScopeExit clRelease([&] { piDescription->nExternalRelease(); });
    CRef<CTableDesc> pclDesc =
        CRef<CTableDesc>::Share(CTableDesc::xpclGetTableDesc(piDescription, m_pclDescription, nullptr));
    return pclDesc.pclDetach();
}

CTableDesc* CSQLConnexionNatif::pclGetTableDescRequete(int32_t nStatement) {
    // These early refusals leave the error state of the previous call as it was.
    if (!_bReady() || !nStatement) return nullptr;
    _BeginDriverCall();
    return _pclDescriptionOf(m_piSQL->piGetResultDescription(m_nConnection, nStatement, 0));
}

CTableDesc* CSQLConnexionNatif::pclGetTableDescTable(const char* pszTable) {
    if (!_bReady() || !pszTable || !*pszTable) return nullptr;
    _BeginDriverCall();
    return _pclDescriptionOf(m_piSQL->piGetTableDescription(m_nConnection, pszTable, 0));
}

CSQLConnexion* CSQLConnexionNatif::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                    ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CRef<CSQLConnexionNatif> pclCopy = CRef<CSQLConnexionNatif>::Share(new CSQLConnexionNatif());
    pclCopy->_CopyBase(pclContext, *this, pclMap, piInfo, dwOptions);
    if (m_pclDescription) {
        CNAVXConnectionDescription* pclDescription =
            xpclCopyOf(m_pclDescription, pclContext, pclMap, piInfo, dwOptions);
        // The copy's destructor releases its description, so the copy needs a reference of its
        // own.
        if (pclDescription) pclDescription->dwAddRef();
        pclCopy->m_pclDescription = pclDescription;
    }
    pclCopy->m_bOpened = 0;
    // The copy loads the driver and connects for itself instead of sharing the source's connection
    // number, and it does not take over a transaction. It connects only if the source is
    // connected. A failed connect still returns the copy, closed.
    if (m_piSQL && pclCopy->m_pclDescription && pclCopy->_bLoadDriver() && m_nConnection &&
        pclCopy->m_piSQL->bConnect(&pclCopy->m_nConnection, pclCopy->m_pclDescription))
        pclCopy->m_bOpened = 1;
    else
        pclCopy->m_nConnection = 0;
    return pclCopy.pclDetach();
}
