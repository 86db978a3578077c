/*
 * Keeps libpq connections by context and source, and runs prepared statements on them.
 * CSessions::xGet looks a connection up by its key and, failing that, has xpConnect open one and
 * stores it; the CSession it gives then takes statements through xExec, which prepares a text once
 * and reuses it. A refusal leaves as a stFailure thrown by xFail, with a category drawn from the
 * SQLSTATE where there is one. m_clLock guards the two maps of CSessions but not the use of a
 * session, so two threads must not work on one session at once.
 */
#include "Session.h"

#include <cstring>

#include "host/NAConnectionDescription.h"

// The exact code has to be tested before its class: 23505 also begins with 23 and would otherwise
// come out as Integrity, as 23503 does. A null state, which libpq gives for an error that did not
// come from the server, becomes an empty text and ends as CategoryOther.
int32_t nCategoryOf(const char* pszState) {
    const std::string sState = pszState ? pszState : "";
    if (sState == "23505") return nativecategory::Duplicates;
    if (sState.starts_with("23")) return nativecategory::Integrity;
    if (sState.starts_with("28")) return nativecategory::Password;
    if (sState == "55P03" || sState == "40P01" || sState == "40001") return nativecategory::Lock;
    return pgerror::CategoryOther;
}

std::string sTrimmed(const char* pszText) {
    std::string sText = pszText ? pszText : "";
    while (!sText.empty() && (sText.back() == '\n' || sText.back() == ' ')) sText.pop_back();
    return sText;
}

void xFail(int32_t nCode, int32_t nCategory, std::string sMessage) {
    throw stFailure{nCode, nCategory, std::move(sMessage)};
}

std::string sQuoted(const char* pszName) {
    std::string sQuoted = "\"";
    for (const char* pc = pszName ? pszName : ""; *pc; ++pc) {
        if (*pc == '"') sQuoted += '"';
        sQuoted += *pc;
    }
    return sQuoted + '"';
}

CSession::~CSession() {
    if (m_bInTransaction) PQclear(PQexec(m_pConnection, "ROLLBACK"));
    PQfinish(m_pConnection);
}

// The size of the map plus one gives a name not yet used on this connection: vx1, then vx2. A
// refused text is not stored, so the next call tries it again. The reference returned stays valid
// while later statements are added, since a std::map does not move its entries.
const std::string& CSession::__xsPrepared(const std::string& sSQL, int nParameters) {
    auto itStatement = m_mapPrepared.find(sSQL);
    if (itStatement != m_mapPrepared.end()) return itStatement->second;
    const std::string sName = "vx" + std::to_string(m_mapPrepared.size() + 1);
    PGresultPtr pResult(PQprepare(m_pConnection, sName.c_str(), sSQL.c_str(), nParameters, nullptr), &PQclear);
    if (PQresultStatus(pResult.get()) != PGRES_COMMAND_OK)
        xFail(pgerror::Statement, nCategoryOf(PQresultErrorField(pResult.get(), PG_DIAG_SQLSTATE)),
              sTrimmed(PQresultErrorMessage(pResult.get())));
    return m_mapPrepared.emplace(sSQL, sName).first->second;
}

PGresultPtr CSession::xExec(const std::string& sSQL, const std::vector<const char*>& apszValues) {
    // After an error PostgreSQL refuses further statements in a transaction until it is rolled
    // back. The savepoint is the point to go back to, so what the transaction did before this step
    // stays.
    if (m_bInTransaction) PQclear(PQexec(m_pConnection, "SAVEPOINT vx_step"));
    const auto xRun = [&] {
        const std::string& sName = __xsPrepared(sSQL, static_cast<int>(apszValues.size()));
        return PGresultPtr(PQexecPrepared(m_pConnection, sName.c_str(), static_cast<int>(apszValues.size()),
                                          apszValues.data(), nullptr, nullptr, 0),
                           &PQclear);
    };
    PGresultPtr pResult(nullptr, &PQclear);
    try {
        // A refused preparation throws out of xRun before there is a result to look at. It has
        // aborted the transaction just the same, so the catch goes back to the savepoint too.
        pResult = xRun();
    } catch (...) {
        if (m_bInTransaction) PQclear(PQexec(m_pConnection, "ROLLBACK TO SAVEPOINT vx_step"));
        throw;
    }
    const ExecStatusType eStatus = PQresultStatus(pResult.get());
    if (eStatus != PGRES_COMMAND_OK && eStatus != PGRES_TUPLES_OK) {
        const std::string sMessage = sTrimmed(PQresultErrorMessage(pResult.get()));
        const int32_t nCategory = nCategoryOf(PQresultErrorField(pResult.get(), PG_DIAG_SQLSTATE));
        if (m_bInTransaction) PQclear(PQexec(m_pConnection, "ROLLBACK TO SAVEPOINT vx_step"));
        xFail(pgerror::Statement, nCategory, sMessage.empty() ? sTrimmed(PQerrorMessage(m_pConnection)) : sMessage);
    }
    if (m_bInTransaction) PQclear(PQexec(m_pConnection, "RELEASE SAVEPOINT vx_step"));
    return pResult;
}

void CSession::xBegin() {
    xExec("BEGIN");
    m_bInTransaction = true;
}

void CSession::xCommit() {
    // The flag falls before the command runs, so that a COMMIT that fails does not leave later
    // calls of xExec setting savepoints outside a transaction.
    m_bInTransaction = false;
    PGresultPtr pResult(PQexec(m_pConnection, "COMMIT"), &PQclear);
    // A transaction that failed answers ROLLBACK to its COMMIT: that is a failure too.
    if (PQresultStatus(pResult.get()) != PGRES_COMMAND_OK || std::strcmp(PQcmdStatus(pResult.get()), "COMMIT") != 0)
        xFail(pgerror::Statement, pgerror::CategoryOther, "The transaction could not be committed");
}

void CSession::xRollBack() {
    m_bInTransaction = false;
    PGresultPtr pResult(PQexec(m_pConnection, "ROLLBACK"), &PQclear);
    if (PQresultStatus(pResult.get()) != PGRES_COMMAND_OK)
        xFail(pgerror::Statement, pgerror::CategoryOther, sTrimmed(PQerrorMessage(m_pConnection)));
}

std::string CSession::sServerVersion() const {
    return std::to_string(PQserverVersion(m_pConnection));
}

CSessions::Key CSessions::stKeyOf(uint32_t nContext, const INAConnectionDescription* piConnection) {
    const auto sText = [](const char* psz) { return std::string(psz ? psz : ""); };
    return {nContext, sText(piConnection->pszGetConnectionDataBase()), sText(piConnection->pszGetConnectionUserName()),
            sText(piConnection->pszGetConnectionDefaultDataBase())};
}

CSession* CSessions::pclFind(const Key& stKey) {
    const std::lock_guard clGuard(m_clLock);
    const auto itSession = m_mapSessions.find(stKey);
    return itSession == m_mapSessions.end() ? nullptr : itSession->second.get();
}

PGconn* xpConnect(const CSessions::Key& stKey, const INAConnectionDescription* piConnection) {
    // Each value goes as a value of its own keyword: what it holds cannot add another.
    const auto& [nContext, sSource, sUser, sDatabase] = stKey;
    std::vector<const char*> apszKeywords;
    std::vector<const char*> apszValues;
    const auto Add = [&](const char* pszKeyword, const std::string& sValue) {
        // An empty value is left out, and libpq then uses its own default for that keyword.
        if (sValue.empty()) return;
        apszKeywords.push_back(pszKeyword);
        // The pointers reach into the key, sHost, sPort and sPassword, so these have to live until
        // PQconnectdbParams returns.
        apszValues.push_back(sValue.c_str());
    };
    // A source is a socket directory or a host, with a port after a colon.
    std::string sHost = sSource;
    std::string sPort;
    // The last colon parts host and port: server:5433 gives server and 5433. Without a colon the
    // whole source is the host.
    if (const size_t nColon = sSource.rfind(':'); nColon != std::string::npos) {
        sHost = sSource.substr(0, nColon);
        sPort = sSource.substr(nColon + 1);
    }
    const std::string sPassword =
        piConnection->pszGetConnectionPassword() ? piConnection->pszGetConnectionPassword() : "";
    Add("host", sHost);
    Add("port", sPort);
    Add("user", sUser);
    Add("password", sPassword);
    Add("dbname", sDatabase);
    apszKeywords.push_back("client_encoding");
    apszValues.push_back("WIN1252");
    apszKeywords.push_back(nullptr);
    apszValues.push_back(nullptr);

    // The 0 keeps libpq from expanding dbname as a connection string, so a database name with an
    // equals sign in it stays a name.
    PGconn* pConnection = PQconnectdbParams(apszKeywords.data(), apszValues.data(), 0);
    if (PQstatus(pConnection) != CONNECTION_OK) {
        // The text is copied because PQerrorMessage points into the connection that PQfinish
        // frees. There is no PGresult here to read a SQLSTATE from, so the words of the message
        // choose the category.
        const std::string sMessage = sTrimmed(PQerrorMessage(pConnection));
        const bool bRefused =
            sMessage.find("password") != std::string::npos || sMessage.find("authentication") != std::string::npos;
        PQfinish(pConnection);
        xFail(pgerror::Connect, bRefused ? nativecategory::Password : pgerror::CategoryOther,
              bRefused ? "The server refused the user name or the password" : sMessage);
    }
    PQclear(PQexec(pConnection, "SET client_min_messages = error"));
    return pConnection;
}

CSession& CSessions::xGet(const Key& stKey, const INAConnectionDescription* piConnection) {
    if (CSession* pclSession = pclFind(stKey)) return *pclSession;
    PGconn* pConnection = xpConnect(stKey, piConnection);
    const std::lock_guard clGuard(m_clLock);
    return *m_mapSessions.emplace(stKey, std::make_unique<CSession>(pConnection)).first->second;
}

void CSessions::Close(const Key& stKey) {
    // Declared outside the block so that the session is destroyed after the lock is released: its
    // ROLLBACK may wait on the server.
    std::unique_ptr<CSession> pclSession;
    {
        const std::lock_guard clGuard(m_clLock);
        const auto itSession = m_mapSessions.find(stKey);
        if (itSession == m_mapSessions.end()) return;
        pclSession = std::move(itSession->second);
        m_mapSessions.erase(itSession);
    }
}

void CSessions::CloseContext(uint32_t nContext) {
    // Declared before the guard and so destroyed after it: here too the connections close with
    // m_clLock free.
    std::vector<std::unique_ptr<CSession>> apclClosed;
    const std::lock_guard clGuard(m_clLock);
    for (auto itSession = m_mapSessions.begin(); itSession != m_mapSessions.end();) {
        if (std::get<0>(itSession->first) == nContext) {
            apclClosed.push_back(std::move(itSession->second));
            itSession = m_mapSessions.erase(itSession);
        } else {
            ++itSession;
        }
    }
    m_mapErrors.erase(nContext);
}

// The error is made at the first request. CloseContext destroys it, so the reference must not be
// kept beyond the end of the context.
CDriverError& CSessions::clErrorOf(uint32_t nContext) {
    const std::lock_guard clGuard(m_clLock);
    auto& pclError = m_mapErrors[nContext];
    if (!pclError) pclError = std::make_unique<CDriverError>();
    return *pclError;
}

CSessions& gclSessions() {
    static CSessions s_clSessions;
    return s_clSessions;
}
