// The connections of the driver to PostgreSQL, one for each context and source, and the errors it reports.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "DriverError.h"
#include "host/NADriver.h"

class INAConnectionDescription;

/// The categories and codes that the driver reports.
namespace pgerror {
inline constexpr int32_t Statement = 1;  ///< the server refused a statement
inline constexpr int32_t Connect = 2;
inline constexpr int32_t Locked = 3;
inline constexpr int32_t Gone = 4;
inline constexpr int32_t NoTable = 5;
inline constexpr int32_t Unsupported = 6;
inline constexpr int32_t BadKey = 7;
inline constexpr int32_t File = 8;
inline constexpr int32_t CategoryOther = 6;
inline constexpr int32_t CategoryUnsupported = 7;
inline constexpr int32_t CategoryRejected = 8;  ///< the request cannot be served on this table
}  // namespace pgerror

/// Throws the failure.
[[noreturn]] void xFail(int32_t nCode, int32_t nCategory, std::string sMessage);

/// Runs one step of an entry point, and gives what it raised as the failure that the entry point reports: a
/// stFailure as it is, any other exception as a refused statement. None when the step succeeded.
template <class Step>
std::optional<stFailure> oFailureOf(Step fnStep) {
    try {
        fnStep();
        return std::nullopt;
    } catch (const stFailure& stFailed) {
        return stFailed;
    } catch (const std::exception& clException) {
        return stFailure{pgerror::Statement, pgerror::CategoryOther, clException.what()};
    }
}

/// A result that frees itself.
using PGresultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

/// One connection of one context to one database. It serves the thread of its context.
class CSession {
public:
    explicit CSession(PGconn* pConnection) : m_pConnection(pConnection) {}
    ~CSession();
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    /// Runs a statement with text parameters; a null one is SQL NULL. Inside a transaction a failed statement undoes
    /// only itself. Throws the server's refusal.
    PGresultPtr xExec(const std::string& sSQL, const std::vector<const char*>& apszValues = {});
    /// Prepares a statement that a later xExec of the same text runs. Throws the server's refusal.
    void xPrepare(const std::string& sSQL, int nParameters) { __xsPrepared(sSQL, nParameters); }
    bool bInTransaction() const { return m_bInTransaction; }
    void xBegin();
    void xCommit();
    void xRollBack();
    bool bValid() const { return PQstatus(m_pConnection) == CONNECTION_OK; }
    std::string sServerVersion() const;

private:
    /// The name of the prepared form of a statement, preparing it on first use.
    const std::string& __xsPrepared(const std::string& sSQL, int nParameters);

    PGconn* m_pConnection;
    bool m_bInTransaction = false;
    std::map<std::string, std::string> m_mapPrepared;
};

/// The connections of the process, by context and by source, user and database.
class CSessions {
public:
    using Key = std::tuple<uint32_t, std::string, std::string, std::string>;

    static Key stKeyOf(uint32_t nContext, const INAConnectionDescription* piConnection);

    /// Connects when there is none yet. Throws when the server refuses.
    CSession& xGet(const Key& stKey, const INAConnectionDescription* piConnection);
    /// Null when there is none.
    CSession* pclFind(const Key& stKey);
    /// Rolls back what is open; nothing when there is no connection.
    void Close(const Key& stKey);
    void CloseContext(uint32_t nContext);

    CDriverError& clErrorOf(uint32_t nContext);

private:
    std::mutex m_clLock;
    std::map<Key, std::unique_ptr<CSession>> m_mapSessions;
    std::map<uint32_t, std::unique_ptr<CDriverError>> m_mapErrors;
};

CSessions& gclSessions();

/// Opens a connection of its own to the source of the key. Throws when the server refuses.
PGconn* xpConnect(const CSessions::Key& stKey, const INAConnectionDescription* piConnection);
/// The category that the engine tells apart, from the server's SQLSTATE.
int32_t nCategoryOf(const char* pszState);
/// A server's message without its line end.
std::string sTrimmed(const char* pszText);

/// An identifier in double quotes, its own quotes doubled.
std::string sQuoted(const char* pszName);
