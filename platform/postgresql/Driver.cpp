// The driver itself, and the exports through which the engine loads it.
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Description.h"
#include "Result.h"
#include "SQLFunctions.h"
#include "Session.h"
#include "Table.h"
#include "host/NAConnectionDescription.h"
#include "host/NAContext.h"
#include "host/NAQueryParametersValue.h"
#include "host/RequeteManager.h"
#include "host/StdVersion.h"
#include "values/Any.h"

namespace {

constexpr int32_t nDriverVersion = 15;
constexpr uint32_t nAnswerToEngine = 15;

/// The context that a description belongs to, by its connection's identifier.
uint32_t nContextOf(INAConnectionDescription* piConnection);

/// Execution option of a query: prepare the statement, and run it later.
constexpr uint32_t nPrepareOnly = 0x10;

/// The statement of one query access: its text with a $n marker for each parameter, and the parameters' names in the
/// order of the markers.
struct stStatement {
    std::string sSQL;
    // The name at index 0 belongs to $1, the next to $2, and so on. A name used several times has
    // one entry.
    std::vector<std::string> asNames;
};

/// Turns each {name} of the text, outside quotes, into the marker of its parameter. The values are never put in the
/// text: they are bound when the statement runs.
stStatement stStatementOf(const std::string& sText) {
    // For example, a = {x} AND b = {y} OR c = {x} becomes a = $1 AND b = $2 OR c = $1, with the
    // names x and y.
    stStatement stResult;
    char cQuote = 0;
    for (size_t n = 0; n < sText.size(); ++n) {
        const char c = sText[n];
        // Quoted text is copied as it is until the same quote character comes again. A doubled
        // quote closes and at once reopens, so what follows still counts as quoted.
        if (cQuote) {
            if (c == cQuote) cQuote = 0;
        } else if (c == '\'' || c == '"') {
            cQuote = c;
        } else if (c == '{') {
            const size_t nEnd = sText.find('}', n + 1);
            // An empty {} or a brace that is not closed is no parameter, and its characters go
            // into the text unchanged.
            if (nEnd != std::string::npos && nEnd > n + 1) {
                const std::string sName = sText.substr(n + 1, nEnd - n - 1);
                size_t nIndex = 0;
                while (nIndex < stResult.asNames.size() && stResult.asNames[nIndex] != sName) ++nIndex;
                if (nIndex == stResult.asNames.size()) stResult.asNames.push_back(sName);
                stResult.sSQL += "$" + std::to_string(nIndex + 1);
                n = nEnd;
                continue;
            }
        }
        stResult.sSQL += c;
    }
    return stResult;
}

/// What the queries of each (context, access id) keep between two calls: the values of their parameters, as text
/// (none for a null), and the statement that was last given.
class CQueries {
public:
    using Key = std::pair<uint32_t, uint32_t>;

    // Replaces the whole set of the access, so a parameter that an earlier call gave and this one
    // does not has no value any more.
    void SetValues(const Key& stKey, std::map<std::string, std::optional<std::string>> mapValues) {
        const std::lock_guard clGuard(m_clLock);
        m_mapValues[stKey] = std::move(mapValues);
    }
    // The copy is made under the lock, so the caller can read it while another thread sets new
    // values. An access without values gets an empty map, which is enough for a statement without
    // parameters.
    std::map<std::string, std::optional<std::string>> mapValuesOf(const Key& stKey) {
        const std::lock_guard clGuard(m_clLock);
        const auto it = m_mapValues.find(stKey);
        return it == m_mapValues.end() ? std::map<std::string, std::optional<std::string>>{} : it->second;
    }
    void Keep(const Key& stKey, stStatement stKept) {
        const std::lock_guard clGuard(m_clLock);
        m_mapStatements[stKey] = std::move(stKept);
    }
    std::optional<stStatement> ostKept(const Key& stKey) {
        const std::lock_guard clGuard(m_clLock);
        const auto it = m_mapStatements.find(stKey);
        return it == m_mapStatements.end() ? std::nullopt : std::optional<stStatement>(it->second);
    }
    // Keys are pairs and the access ids are not known here, so both maps are searched through for
    // the context. No other method removes entries.
    void ForgetContext(uint32_t nContext) {
        const std::lock_guard clGuard(m_clLock);
        std::erase_if(m_mapValues, [&](const auto& stEntry) { return stEntry.first.first == nContext; });
        std::erase_if(m_mapStatements, [&](const auto& stEntry) { return stEntry.first.first == nContext; });
    }

private:
    // Guards both maps. No method calls another one while holding it, since a std::mutex must not
    // be locked twice by one thread.
    std::mutex m_clLock;
    std::map<Key, std::map<std::string, std::optional<std::string>>> m_mapValues;
    std::map<Key, stStatement> m_mapStatements;
};

// Created on the first call, which the language guarantees to happen once even with several
// threads.
CQueries& gclQueries() {
    static CQueries s_clQueries;
    return s_clQueries;
}

/// The input values of the parameters, by name.
std::map<std::string, std::optional<std::string>> mapValuesOf(INAQueryParametersValue* piValues) {
    using eQP_TYPE = INAQueryParametersValue::eQP_TYPE;
    std::map<std::string, std::optional<std::string>> mapValues;
    uint32_t nIterator = 0;
    for (const char* pszName; (pszName = piValues->pszGetParameterName(&nIterator)) != nullptr;) {
        const eQP_TYPE eType = piValues->xeParameterType(pszName, false, eQP_TYPE::None);
        // Parameters of other kinds stay out of the map, and a statement that names one then fails
        // in bExecuteQuery for lack of a value.
        if (eType != eQP_TYPE::Input && eType != eQP_TYPE::Given) continue;
        const CAny* pclValue = piValues->xpclGetParameterValue(pszName, false);
        // A missing, empty or null value is still entered under its name, and is bound as a null.
        // A name absent from the map makes the query fail instead.
        if (!pclValue || pclValue->bIsEmpty() || pclValue->bIsNull()) {
            mapValues[pszName] = std::nullopt;
            continue;
        }
        // The cast is done on a copy, so the engine's own value keeps its type.
        CAny clText(*pclValue);
        const char* pszText = nullptr;
        if (result::bFailed(clText.nCastTo(type::Text)) || result::bFailed(clText.nGetPCXSTR(&pszText)))
            xFail(pgerror::Statement, pgerror::CategoryOther,
                  std::string("The value of the parameter ") + pszName + " cannot be given as a text");
        // The text is copied into the map because clText ends with this turn of the loop.
        mapValues[pszName] = std::string(pszText ? pszText : "");
    }
    return mapValues;
}

// Has no fields: what lasts between calls is held elsewhere, by gclQueries and gclSessions among
// others. Steps that can fail run inside __bRun, which turns a failure into false and stores its
// reason for piGetLastError.
class CPGDriver final : public INADriver {
public:
    int32_t nGetVersion() override { return nDriverVersion; }
    int32_t nGetCompatSince() override { return 1; }

    void* piGetSQLFunctions(int32_t nKind) override { return nKind == 1 ? piTheSQLFunctions() : nullptr; }

    // Asking for the session is the whole of connecting; the other calls that need a session go
    // through the same __xSession.
    bool bConnect(Connection* piConnection) override {
        return __bRun(piConnection, [&] { __xSession(piConnection); });
    }
    bool bDisconnect(Connection* piConnection) override {
        // Closing rolls back what is open; a connection that is not there has nothing to close.
        return __bRun(piConnection, [&] { gclSessions().Close(__stKey(piConnection)); });
    }
    // Errors are kept by context, so the connections of one context share the last one. It should
    // be read right after the call that failed.
    INAError* piGetLastError(Connection* piConnection) override {
        return &gclSessions().clErrorOf(nContextOf(piConnection));
    }
    // When construction fails, the pointer stays null and the reason is in the stored error.
    INATable* piNewTable(Connection* piConnection, INADataSourceDescription* piDescription) override {
        INATable* piTable = nullptr;
        __bRun(piConnection, [&] { piTable = new CPGTable(piConnection, piDescription); });
        return piTable;
    }
    bool bExecuteQuery(INATable** ppiResult, INAContext* piContext, const char* pszQuery, Connection* piConnection,
                       void* pParser, uint32_t dwOptions) override {
        // Cleared before anything can fail, so the caller finds null after a failure and after a
        // statement that returns no columns.
        if (ppiResult) *ppiResult = nullptr;
        return __bRun(piConnection, [&] {
            const CQueries::Key stKey{piContext->dwGetContextId(), piContext->dwGetAccessId()};
            std::optional<stStatement> ostStatement;
            // With a parser, its SQL text is the statement and is kept for later calls; without
            // one, the statement last kept for this access runs. pszQuery is not run: it is passed
            // to the result.
            if (pParser) {
                const char* pszText = static_cast<ISQLParserInformation*>(pParser)->pszGetSQLText();
                ostStatement = stStatementOf(pszText ? pszText : "");
                gclQueries().Keep(stKey, *ostStatement);
            } else {
                ostStatement = gclQueries().ostKept(stKey);
                if (!ostStatement)
                    xFail(pgerror::Statement, pgerror::CategoryOther, "The query has no statement to run");
            }
            CSession& clSession = __xSession(piConnection);
            const int nParameters = static_cast<int>(ostStatement->asNames.size());
            // This comes before the values are looked up, so a statement can be prepared first and
            // given its values later. The count is that of distinct names, as a repeated name
            // shares its marker.
            if (dwOptions & nPrepareOnly) return clSession.xPrepare(ostStatement->sSQL, nParameters);

            const auto mapValues = gclQueries().mapValuesOf(stKey);
            // The pointers lead into mapValues, which therefore has to outlive xExec. Their order
            // is that of asNames: with the names x and y, the value of x comes first and is bound
            // to $1.
            std::vector<const char*> apszValues;
            for (const std::string& sName : ostStatement->asNames) {
                const auto it = mapValues.find(sName);
                if (it == mapValues.end())
                    xFail(pgerror::Statement, pgerror::CategoryOther, "The parameter " + sName + " has no value");
                apszValues.push_back(it->second ? it->second->c_str() : nullptr);
            }
            const PGresultPtr pResult = clSession.xExec(ostStatement->sSQL, apszValues);
            // Fields decide here, not rows: a SELECT that finds nothing still has fields and gives
            // a result, while an UPDATE without RETURNING has none and leaves the pointer null
            // with a true return.
            if (PQnfields(pResult.get()) > 0 && ppiResult)
                *ppiResult = new CPGResult(pszQuery ? pszQuery : "", pResult.get());
        });
    }
    bool bTransactionBegin(Connection* piConnection, const char*) override {
        return __bRun(piConnection, [&] {
            CSession& clSession = __xSession(piConnection);
            // A begin inside an open transaction succeeds and adds no level, so the first commit
            // or rollback ends the whole.
            if (!clSession.bInTransaction()) clSession.xBegin();
        });
    }
    bool bTransactionCommit(Connection* piConnection, const char*) override {
        return __bRun(piConnection, [&] {
            // The session is looked up and not asked for through __xSession: if it is gone, so is
            // its open work, and a true return would hide that loss.
            CSession* pclSession = gclSessions().pclFind(__stKey(piConnection));
            if (!pclSession) xFail(pgerror::Connect, pgerror::CategoryOther, "The connection has closed");
            if (pclSession->bInTransaction()) pclSession->xCommit();
        });
    }
    bool bTransactionRollBack(Connection* piConnection, const char*) override {
        return __bRun(piConnection, [&] {
            // A missing session or transaction counts as success, unlike in the commit, since
            // nothing is left to undo.
            if (CSession* pclSession = gclSessions().pclFind(__stKey(piConnection));
                pclSession && pclSession->bInTransaction())
                pclSession->xRollBack();
        });
    }
    bool bLockTable(Connection* piConnection, const char*) override {
        return __bRefuse(nContextOf(piConnection), "Table locks go through the table");
    }
    bool bLockRows(Connection* piConnection, ISQLParserInformation*) override {
        return __bRefuse(nContextOf(piConnection), "Row locks go through the table");
    }
    bool bConnexionDiagnostic(CAny* pclResult, Connection* piConnection, const char*, uint32_t) override {
        return __bRun(piConnection, [&] { pclResult->SetText(__xSession(piConnection).sServerVersion().c_str()); });
    }
    bool bSetQueryParameters(INAContext* piContext, Connection* piConnection,
                             INAQueryParametersValue* piValues) override {
        return __bRun(piConnection, [&] {
            // Stored under the same pair of ids that bExecuteQuery reads, so this has to come
            // before the run. A null piValues stores an empty set, which drops the earlier values.
            gclQueries().SetValues(
                {piContext->dwGetContextId(), piContext->dwGetAccessId()},
                piValues ? mapValuesOf(piValues) : std::map<std::string, std::optional<std::string>>{});
        });
    }
    bool bSetAutoFilter(INAContext* piContext, Connection*, bool, const char*, INADataSourceDescription*, const char*,
                        INADataSourceDescription*) override {
        return __bRefuse(piContext->dwGetContextId(), "Automatic filters belong to XML sources");
    }
    // Without this step the values and statements of a closed context would stay in memory, and a
    // later context with the same id would find them.
    void NotifyContextClose(uint32_t nContext) override {
        CPGTable::ForgetContext(nContext);
        gclQueries().ForgetContext(nContext);
        gclSessions().CloseContext(nContext);
    }
    void ChangeCharset(int32_t, _stCHARTAB*) override {}
    bool bSetAccessName(INAContext*, const char*) override { return true; }
    bool bExecuteQueryEx(INATable** ppiResult, INAContext* piContext, const char* pszQuery, Connection* piConnection,
                         void* pParser, uint32_t dwOptions, INAQueryExecution*) override {
        return bExecuteQuery(ppiResult, piContext, pszQuery, piConnection, pParser, dwOptions);
    }
    // A kept statement is not dropped here: it lasts until another one replaces it or its context
    // closes.
    void ReleasePreparedQuery(INAContext*, const char*, Connection*) override {}
    // Looks the session up without asking for a new one. A missing session gives false and leaves
    // the stored error alone.
    bool bIsConnectionValid(Connection* piConnection) override {
        const CSession* pclSession = gclSessions().pclFind(__stKey(piConnection));
        return pclSession && pclSession->bValid();
    }
    bool bListDataSources(CAny*, bool) override {
        // There is no connection to take a context from, so the error goes under 0, the value that
        // nContextOf gives for a null connection.
        return __bRefuse(0, "Lists of data sources are not served by this driver");
    }
    bool bListTables(CAny*, Connection* piConnection, uint32_t) override {
        return __bRefuse(nContextOf(piConnection), "Lists of tables are not served by this driver");
    }
    bool bListLinks(CAny*, Connection* piConnection, const char*, INADataSourceDescription*, uint32_t) override {
        return __bRefuse(nContextOf(piConnection), "Lists of links are not served by this driver");
    }
    bool bGetColumnFormats(CAny* pclResult, Connection* piConnection, uint32_t) override {
        return __bRun(piConnection, [&] { pclResult->SetText(pszColumnFormats()); });
    }
    bool bTableExists(bool* pbExists, Connection* piConnection, const char* pszTable) override {
        return __bRun(piConnection, [&] {
            // to_regclass reads its argument as an identifier, so the name is quoted even though
            // it is bound; otherwise PostgreSQL would fold Orders to orders. An unknown name gives
            // null instead of an error, so one row comes back either way.
            const std::string sName = sQuoted(pszTable);
            const PGresultPtr pResult =
                __xSession(piConnection).xExec("SELECT to_regclass($1) IS NOT NULL", {sName.c_str()});
            *pbExists = std::strcmp(PQgetvalue(pResult.get(), 0, 0), "t") == 0;
        });
    }
    INADataSourceDescription* piGetTableDescription(Connection* piConnection, const char*) override {
        __bRefuse(nContextOf(piConnection), "Descriptions of tables are not served by this driver");
        return nullptr;
    }
    bool bDeleteTable(INAContext* piContext, Connection* piConnection, const char* pszTable,
                      INADataSourceDescription*) override {
        return __bRun(piConnection, [&] {
            (void)piContext;
            // PostgreSQL takes no bound parameter for a table's name, so it goes into the text in
            // quoted form. A table that does not exist counts as deleted.
            __xSession(piConnection).xExec("DROP TABLE IF EXISTS " + sQuoted(pszTable));
        });
    }

private:
    static CSessions::Key __stKey(Connection* piConnection) {
        return CSessions::stKeyOf(nContextOf(piConnection), piConnection);
    }
    static CSession& __xSession(Connection* piConnection) {
        return gclSessions().xGet(__stKey(piConnection), piConnection);
    }
    // Gives true when the step raised no failure. A success leaves the error of an earlier call in
    // place, so the stored error alone does not tell whether the last call worked.
    template <class Step>
    static bool __bRun(Connection* piConnection, Step fnStep) {
        std::optional<stFailure> ostFailed = oFailureOf(fnStep);
        if (ostFailed) gclSessions().clErrorOf(nContextOf(piConnection)).Set(std::move(*ostFailed));
        return !ostFailed;
    }
    // Records the reason as unsupported and gives false without asking for a session, so it works
    // on a closed connection too.
    static bool __bRefuse(uint32_t nContext, const char* pszWhy) {
        gclSessions().clErrorOf(nContext).Set({pgerror::Unsupported, pgerror::CategoryUnsupported, pszWhy});
        return false;
    }
};

CPGDriver gclDriver;

}  // namespace

#include "native/NAVXConnectionDescription.h"

namespace {

// Gives 0 when there is no connection or it has no identifier, so an error can still be stored and
// read back under that number.
uint32_t nContextOf(INAConnectionDescription* piConnection) {
    const CNAConnexionID* pclId = piConnection ? piConnection->pclGetConnectionID() : nullptr;
    return pclId ? pclId->nGetContextID() : 0;
}

}  // namespace

extern "C" {

// The exports are looked up by name, so they need C linkage and default visibility. Nothing is set
// up here: gclDriver is a static object and gclQueries creates its own on first use.
[[gnu::visibility("default")]] bool bInitLibrary(void*) {
    return true;
}

[[gnu::visibility("default")]] void TermLibrary() {}

// Any caller other than nVardexLibrary is refused, and pdwAnswer is then left untouched. The
// answer itself is optional: a null pointer still gives true.
[[gnu::visibility("default")]] bool bDLLCompatible(int32_t nCaller, uint32_t, uint32_t* pdwAnswer) {
    if (nCaller != nVardexLibrary) return false;
    if (pdwAnswer) *pdwAnswer = nAnswerToEngine;
    return true;
}

[[gnu::visibility("default")]] INADriver* piQueryInterface() {
    return &gclDriver;
}
}
