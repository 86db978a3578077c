// The connections of the driver to PostgreSQL, one for each context and source, and the errors it reports.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "host/NADriver.h"

class INAConnectionDescription;

/// The last failure of one context, as the engine reads it. The message never holds a password or connect text.
class CDriverError final : public INAError {
public:
    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    const char* pszGetMessage() override { return m_sMessage.c_str(); }
    int32_t nGetCode() override { return m_nCode; }
    int32_t nGetCategory() override { return m_nCategory; }
    const char* pszGetTableName(const char*) override { return m_sTable.empty() ? nullptr : m_sTable.c_str(); }
    const char* pszGetItemName() override { return m_sItem.empty() ? nullptr : m_sItem.c_str(); }
    CXError* pclGetXError() override { return nullptr; }
    int32_t nGetLevel() override { return 3; }

    void Set(int32_t nCode, int32_t nCategory, std::string sMessage, std::string sTable = {}) {
        m_nCode = nCode;
        m_nCategory = nCategory;
        m_sMessage = std::move(sMessage);
        m_sTable = std::move(sTable);
        m_sItem.clear();
    }

private:
    int32_t m_nCode = 0;
    int32_t m_nCategory = 0;
    std::string m_sMessage;
    std::string m_sTable;
    std::string m_sItem;
};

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

/// A failure that a step of the driver raises, and its entry point turns into the context's error.
struct stFailure {
    int32_t nCode;
    int32_t nCategory;
    std::string sMessage;
};

[[noreturn]] void xFail(int32_t nCode, int32_t nCategory, std::string sMessage);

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
