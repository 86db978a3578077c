/*
 * Carries out the operations of an ODBC connection by passing the shared driver record and the
 * connection's own link to the OD_ functions. One lock guards the count of the shared record,
 * another the lists of statement holders. Opening stores its result code and diagnostic apart from
 * the link, and bSQLInfoGene later chooses between the query's, the opening's and the link's
 * error. Closing marks the registered statements dead before it disconnects, and a context copy
 * opens its own handle.
 */
#include "native/SQLConnexionODBC.h"

#include <algorithm>

#include "base/StringFunctions.h"
#include "context/Context.h"
#include "context/StateVariables.h"
#include "native/SQLRequeteODBC.h"
#include "storage/CopyContext.h"

namespace {

/// The share and every record that it loaded are counted under this lock: contexts copy it from other threads.
std::mutex gmutexShare;

void AddLine(CTString* psOut, const char* pszLine) {
    if (!psOut->bEstVide()) psOut->Add("\r\n");
    psOut->Add(pszLine);
}

}  // namespace

// The share is stored without being counted, so the manager that passes it must keep its reference
// until this connection is destroyed: the destructor still hands the record to OD_Disconnect.
CSQLConnexionODBC::CSQLConnexionODBC(_stINFSQL* pstShare, const char* pszSource, const char* pszUser,
                                     const char* pszPassword, eTypeBase eType, const char* pszDatabase)
    : CSQLConnexion(pszSource, pszUser, pszPassword, eType), m_pstShare(pstShare), m_sDatabase(pszDatabase) {
    m_nId = _vnGenerateIdConnexion();
}

CSQLConnexionODBC::~CSQLConnexionODBC() {
    // Queries go first: their statements belong to the handle.
    bSupprimeToutRequete();
    __MarkStatementsDead();
    OD_Disconnect(m_pstShare, &m_stLink);
}

bool CSQLConnexionODBC::bChargeODBC(_stINFSQL** ppstShare) {
    const std::lock_guard clLock(gmutexShare);
    // Returns before anything is counted: a manager that calls this for each connection still owes
    // a single bDechargeODBC.
    if (*ppstShare) return true;
    int nError = 0;
    return OD_bChargeODBC(ppstShare, &nError);
}

void CSQLConnexionODBC::bDechargeODBC(_stINFSQL** ppstShare) {
    const std::lock_guard clLock(gmutexShare);
    if (!*ppstShare) return;
    // With two holders the count falls to 1 and only this caller's pointer is cleared; with one it
    // falls to 0 and the driver manager is unloaded.
    if (--(*ppstShare)->nRefCount <= 0)
        OD_bDechargeODBC(ppstShare);
    else
        *ppstShare = nullptr;
}

void CSQLConnexionODBC::AddShareReference(_stINFSQL* pstShare) {
    const std::lock_guard clLock(gmutexShare);
    ++pstShare->nRefCount;
}

// A first argument alone asks for the type name and adds "ODBC". With both, sources are listed
// only if the second is "ODBC" in any case; a null first argument lists them whatever the second
// is.
void CSQLConnexionODBC::bSQLListeSourceODBC(_stINFSQL* pstShare, CTString* psOut, const char* pszFirst,
                                            const char* pszSecond) {
    if (pszFirst && !pszSecond) return AddLine(psOut, "ODBC");
    if (pszFirst && STR_nCompare(pszSecond, "ODBC", strmode::IgnoreCaseAndAccents) != 0) return;
    char* pszSources = OD_pszListeBase(pstShare, "\r\n");
    if (pszSources && *pszSources) AddLine(psOut, pszSources);
    STR_Delete(pszSources);
}

intptr_t CSQLConnexionODBC::hConnexionHandle() const {
    // The handle is a pointer, which the program's 32-bit variable cannot hold: it sees the connection's number.
    return m_stLink.hConnection ? m_nId : -1;
}

// bSQLInfoGene prefers a failed connect code to the link's own error, so an old one left here
// would hide the error of a later operation.
void CSQLConnexionODBC::_ClearConnectError() {
    m_nConnectCode = 0;
    m_stConnectDiag.Clear();
}

std::mutex& CSQLConnexionODBC::mutexStatements() {
    // The last holder of a statement may be a copy in another thread, while the connection closes or goes.
    static std::mutex s_mutexStatements;
    return s_mutexStatements;
}

void CSQLConnexionODBC::_AddStatementHolder(CRefHSTMT* pclStatement) {
    m_vStatements.push_back(pclStatement);
}

void CSQLConnexionODBC::_RemoveStatementHolder(CRefHSTMT* pclStatement) {
    std::erase(m_vStatements, pclStatement);
}

void CSQLConnexionODBC::__MarkStatementsDead() {
    const std::lock_guard clLock(mutexStatements());
    // MarkDead runs with the mutex held and must not lock it again: std::mutex is not recursive.
    for (CRefHSTMT* pclStatement : m_vStatements) pclStatement->MarkDead();
    m_vStatements.clear();
}

bool CSQLConnexionODBC::_bOuvreConnexion(CContext*) {
    _ClearConnectError();
    _stCONNECTIONODBC stConnect{m_sSource.pszGet(),
                                m_sUser.pszGet(),
                                m_sPassword.pszGet(),
                                m_sDatabase.pszGet(),
                                0,
                                m_sDatabase.bEstVide() ? 3 : 4};
    m_nConnectCode = OD_ConnecteODBC(m_pstShare, stConnect, &m_stLink);
    m_stConnectDiag = m_stLink.stDiag;
    // Wipes the record's password text once the connect call is over; m_sPassword stays, so the
    // connection can be opened again.
    std::fill(stConnect.sPassword.begin(), stConnect.sPassword.end(), '\0');
    if (!odbcrc::bOk(m_nConnectCode)) return false;
    m_bOpened = 1;
    return true;
}

bool CSQLConnexionODBC::_bFermeConnexion(CContext*) {
    _ClearConnectError();
    // Statements of copies in other contexts die with the handle; their stored rows stay readable.
    __MarkStatementsDead();
    // The destructor disconnects the same link again, so OD_Disconnect has to accept one that is
    // already closed.
    OD_Disconnect(m_pstShare, &m_stLink);
    m_bOpened = 0;
    return true;
}

bool CSQLConnexionODBC::bSQLInfoGene(CContext* pclContext, CSQLRequete* pclQuery) {
    std::string sState = "00000";
    std::string sMessage;
    // The cast also gives null for a null query, and the connection's own error is then reported.
    auto* pclODBCQuery = dynamic_cast<CSQLRequeteODBC*>(pclQuery);
    if (pclODBCQuery) {
        if (const stODBCDIAG* pstDiag = pclODBCQuery->pstGetDiag())
            OD_bInfoGene(pclODBCQuery->nGetLastCode(), *pstDiag, &sState, &sMessage);
    } else if (!odbcrc::bOk(m_nConnectCode)) {
        sState = m_stConnectDiag.sState;
        sMessage = m_stConnectDiag.sMessage;
    } else {
        OD_bInfoGene(m_stLink.nLastCode, m_stLink.stDiag, &sState, &sMessage);
    }
    _SetError(sState.c_str(), sMessage.c_str());
    return CSQLConnexion::bSQLInfoGene(pclContext, pclQuery);
}

bool CSQLConnexionODBC::bSQLListeTables(CContext*, char** ppszOut, bool bDetailed, bool bWithoutSystem) {
    _ClearConnectError();
    if (!m_stLink.hConnection || !m_bOpened) return false;
    ResetError();
    char* pszTables = OD_pszListeTable(m_pstShare, &m_stLink, bDetailed, bWithoutSystem);
    if (!pszTables) return false;
    *ppszOut = pszTables;
    return true;
}

bool CSQLConnexionODBC::bSQLColonne(CContext*, char** ppszOut, const char* pszTable, bool bDetailed) {
    if (!m_stLink.hConnection || !m_bOpened) return false;
    OD_GetColonnes(m_pstShare, &m_stLink, pszTable, bDetailed, ppszOut, false);
    return *ppszOut != nullptr;
}

CSQLRequete* CSQLConnexionODBC::pclCreateRequete(const char* pszName) {
    return CRef<CSQLRequete>::Share(new CSQLRequeteODBC(pszName, this)).pclDetach();
}

bool CSQLConnexionODBC::bSQLTransaction(int32_t* pnOut, CContext*, int32_t nOperation) {
    _ClearConnectError();
    *pnOut = 0;
    if (!m_stLink.hConnection || !m_bOpened) return false;
    // The return value says that the operation was tried; one that fails still returns true, with
    // *pnOut at 0.
    const int16_t nCode = OD_Transaction(m_pstShare, &m_stLink, nOperation);
    *pnOut = odbcrc::bOk(nCode) ? 1 : 0;
    return true;
}

bool CSQLConnexionODBC::bSQLFormatColonne(char** ppszOut, CContext*) {
    _ClearConnectError();
    *ppszOut = nullptr;
    if (!m_stLink.hConnection || !m_bOpened) return false;
    *ppszOut = OD_pszTypeBase(m_pstShare, &m_stLink);
    m_stLink.nLastCode = 0;
    return true;
}

CSQLConnexion* CSQLConnexionODBC::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CRef<CSQLConnexionODBC> pclCopy = CRef<CSQLConnexionODBC>::Share(new CSQLConnexionODBC());
    pclCopy->m_pstShare = m_pstShare;
    pclCopy->m_sDatabase = m_sDatabase;
    pclCopy->_CopyBase(pclContext, *this, pclMap, piInfo, dwOptions);
    // The copy holds a handle of its own.
    pclCopy->m_bOpened = 0;
    // A failed opening does not stop the copy: the connection is returned closed, with the code
    // and diagnostic kept for bSQLInfoGene.
    pclCopy->_bOuvreConnexion(nullptr);
    return pclCopy.pclDetach();
}
