// The SQL functions of the driver: connections of their own, statements run as the program wrote them, and their rows.
#include "SQLFunctions.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Columns.h"
#include "Description.h"
#include "Session.h"
#include "host/NAConnectionDescription.h"
#include "native/SQLRequeteNatif.h"
#include "values/Any.h"

namespace {

constexpr int32_t nInterfaceVersion = 4;
// Type number of bytea in the server's catalog. Values of this type arrive as encoded text and
// must be decoded before they are bytes.
constexpr Oid nByteaOid = 17;
/// The name under which a statement's rows are described.
constexpr const char* sResultName = "Result";

/// A statement's rows, all read at once, and the row reached (-1 before the first).
struct stStatementRows {
    // Owned: cleared with this object, so texts obtained from PQgetvalue or PQfname must be copied
    // before then.
    PGresult* pResult = nullptr;
    int nRow = -1;
    // Lives as long as the statement; piGetStatementError hands out its address.
    CDriverError clError;
    ~stStatementRows() {
        if (pResult) PQclear(pResult);
    }
};

// Owns the link and the statements run on it. The order at the end matters: the rows go first,
// then an open transaction is rolled back while the link still works, and PQfinish comes last.
struct stConnection {
    PGconn* pConnection = nullptr;
    std::map<int32_t, std::unique_ptr<stStatementRows>> mapStatements;
    // Statement numbers start at 1 within each connection, which leaves 0 to say that a statement
    // has no rows.
    int32_t nNextStatement = 1;
    // Follows bBeginTransaction, bCommit and bRollback, not a BEGIN that the program writes in its
    // own SQL.
    bool bInTransaction = false;
    ~stConnection() {
        mapStatements.clear();
        if (bInTransaction) PQclear(PQexec(pConnection, "ROLLBACK"));
        PQfinish(pConnection);
    }
};

/// The file's whole content; a file that cannot be read fails the statement.
std::string xsFileContent(const std::string& sFile) {
    // Binary mode keeps the bytes as they are, with no translation of line ends on Windows.
    std::ifstream clFile(sFile, std::ios::binary);
    if (!clFile) xFail(pgerror::File, pgerror::CategoryOther, "The file " + sFile + " cannot be read");
    std::ostringstream clContent;
    // An empty file inserts nothing and sets the fail state of clContent, yet str() still gives
    // the empty content wanted.
    clContent << clFile.rdbuf();
    return clContent.str();
}

// Casts a copy, so the caller's value keeps its type. A failed cast or a null pointer gives an
// empty string, which the caller cannot tell from an empty value.
std::string sTextOf(const CAny& clValue) {
    CAny clText(clValue);
    const char* pszText = nullptr;
    if (result::bFailed(clText.nCastTo(type::Text)) || result::bFailed(clText.nGetPCXSTR(&pszText))) return {};
    return pszText ? pszText : "";
}

// Gives out connections and statements as numbers and looks them up again at each call. m_clLock
// guards both maps, but __xRun lets go of it while the server works. Errors are kept per thread,
// and those of calls on a statement's rows also with the statement.
class CPGSQLFunctions final : public INASQLFunctions {
public:
    int32_t nGetVersion() override { return nInterfaceVersion; }
    int32_t nGetCompatSince() override { return 1; }
    // Does nothing, as the one instance is a static of piTheSQLFunctions.
    void Release() override {}
    INAError* piGetLastError() override { return &__clError(); }

    bool bConnect(int32_t* pnConnection, INAConnectionDescription* piDescription) override {
        *pnConnection = 0;
        return __bRun(nullptr, [&] {
            // Connects before taking the lock, so a slow server does not hold up calls on other
            // connections.
            PGconn* pConnection = xpConnect(CSessions::stKeyOf(0, piDescription), piDescription);
            const std::lock_guard clGuard(m_clLock);
            const int32_t nConnection = m_nNextConnection++;
            m_mapConnections[nConnection] = std::make_unique<stConnection>();
            m_mapConnections[nConnection]->pConnection = pConnection;
            *pnConnection = nConnection;
        });
    }

    bool bDisconnect(int32_t nConnection) override {
        // Declared before the guard so that it is destroyed after it: the ROLLBACK and the closing
        // of the link then run with the lock already released.
        std::unique_ptr<stConnection> pstClosed;
        const std::lock_guard clGuard(m_clLock);
        const auto it = m_mapConnections.find(nConnection);
        if (it == m_mapConnections.end()) return __bFail(nullptr, {pgerror::Connect, 0, "The connection is not open"});
        pstClosed = std::move(it->second);
        m_mapConnections.erase(it);
        // This method does not go through __bRun, so it clears the thread's error itself.
        __clError().Clear();
        return true;
    }

    bool bListTables(CAny* pclResult, int32_t nConnection, int32_t, uint32_t dwKinds) override {
        return __bRun(nullptr, [&] {
            // 1 tables, 2 views, 4 the server's own tables; the detail adds the schema and the kind.
            std::string sKinds;
            // In pg_class, r is an ordinary table, p a partitioned one, v a view and m a
            // materialized view.
            if (dwKinds & 1)
                sKinds = "c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema')";
            if (dwKinds & 2)
                sKinds = "c.relkind IN ('v', 'm') AND n.nspname NOT IN ('pg_catalog', 'information_schema')";
            if (dwKinds & 4) sKinds = "c.relkind IN ('r', 'v') AND n.nspname IN ('pg_catalog', 'information_schema')";
            // The detail flag alone, 32, names no kind and fails here.
            if (sKinds.empty()) xFail(pgerror::Unsupported, pgerror::CategoryUnsupported, "No kind of table was asked");
            // With dwKinds 33, that is 32 + 1, a line holds the name, the schema and TABLE,
            // separated by tabs; with 1 it holds the name alone.
            const bool bDetail = dwKinds & 32;
            const std::string sKind = (dwKinds & 1) ? "TABLE" : (dwKinds & 2) ? "VIEW" : "SYSTEM TABLE";
            PGresult* pResult = __xRun(nConnection,
                                       "SELECT c.relname, n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                       "c.relnamespace WHERE " +
                                           sKinds + " ORDER BY n.nspname, c.relname",
                                       {});
            // Takes over the result at once, so it is cleared on each way out of the step.
            const PGresultPtr clResult(pResult, &PQclear);
            std::string sText;
            for (int n = 0; n < PQntuples(pResult); ++n) {
                if (!sText.empty()) sText += "\r\n";
                sText += PQgetvalue(pResult, n, 0);
                if (bDetail) sText += std::string("\t") + PQgetvalue(pResult, n, 1) + "\t" + sKind;
            }
            pclResult->SetText(sText.c_str());
        });
    }

    // Positive attnum leaves out the system columns, and attisdropped those that were dropped but
    // still have a catalog row. to_regclass reads its text as SQL would and folds unquoted
    // capitals, hence the quoting.
    bool bGetColumns(CAny* pclResult, int32_t nConnection, const char* pszTable, int32_t) override {
        return __bRun(nullptr, [&] {
            const std::string sTable = pszTable ? pszTable : "";
            PGresult* pResult = __xRun(nConnection,
                                       "SELECT a.attname FROM pg_attribute a WHERE a.attrelid = to_regclass($1) AND "
                                       "a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                                       {sQuoted(sTable.c_str())});
            const PGresultPtr clResult(pResult, &PQclear);
            // to_regclass gives null for an unknown name instead of an error, so the query
            // succeeds without rows and the failure has to be raised here.
            if (PQntuples(pResult) == 0)
                xFail(pgerror::NoTable, pgerror::CategoryOther, "The table " + sTable + " does not exist");
            std::string sText;
            for (int n = 0; n < PQntuples(pResult); ++n)
                sText += (n ? "\r\n" : "") + std::string(PQgetvalue(pResult, n, 0));
            pclResult->SetText(sText.c_str());
        });
    }

    // Returns null on failure, with the reason in the thread's error. The new description goes to
    // the caller and no pointer to it is kept here.
    INADataSourceDescription* piGetTableDescription(int32_t nConnection, const char* pszTable, int32_t) override {
        INADataSourceDescription* piDescription = nullptr;
        __bRun(nullptr, [&] {
            const std::string sTable = pszTable ? pszTable : "";
            const PGresultPtr clResult(__xRun(nConnection,
                                              "SELECT a.attname, a.atttypid, a.atttypmod FROM pg_attribute a WHERE "
                                              "a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped "
                                              "ORDER BY a.attnum",
                                              {sQuoted(sTable.c_str())}),
                                       &PQclear);
            PGresult* pResult = clResult.get();
            if (PQntuples(pResult) == 0)
                xFail(pgerror::NoTable, pgerror::CategoryOther, "The table " + sTable + " does not exist");
            std::vector<stServerColumn> astColumns;
            astColumns.reserve(PQntuples(pResult));
            // The values come as text. A type number is unsigned and may exceed an int, hence
            // strtoul; the modifier is signed and is -1 when the type has none.
            for (int n = 0; n < PQntuples(pResult); ++n)
                astColumns.push_back({PQgetvalue(pResult, n, 0),
                                      static_cast<Oid>(std::strtoul(PQgetvalue(pResult, n, 1), nullptr, 10)),
                                      std::atoi(PQgetvalue(pResult, n, 2)), std::nullopt});
            piDescription = piNewServerDescription(sTable, sTable, astColumns, true);
        });
        return piDescription;
    }
    // Needs the columns and no current row, so it works before the first bFetch. An unknown
    // statement gives null.
    INADataSourceDescription* piGetResultDescription(int32_t nConnection, int32_t nStatement, int32_t) override {
        INADataSourceDescription* piDescription = nullptr;
        __bOnRows(nConnection, nStatement, [&](stStatementRows& stRows) {
            piDescription = piNewServerDescription(sResultName, {}, astColumnsOf(stRows.pResult), false);
        });
        return piDescription;
    }
    bool bGetColumnFormats(CAny* pclResult, int32_t nConnection, int32_t) override {
        return __bRun(nullptr, [&] {
            const std::lock_guard clGuard(m_clLock);
            // Called for its check alone: it fails when the connection is not open. The formats
            // themselves do not depend on the connection.
            __xConnection(nConnection);
            pclResult->SetText(pszColumnFormats());
        });
    }

    // Replaces each reference by a numbered parameter, sends the file contents apart from the
    // text, and keeps the result only if it is a row set. The caller must give a statement number
    // back through bFreeStmt, or it lasts until bDisconnect.
    bool bExecute(int32_t* pnStatement, int32_t nConnection, const char* pszSQL, CTabValParser* pclParameters,
                  int32_t) override {
        *pnStatement = 0;
        return __bRun(nullptr, [&] {
            std::string sSQL = pszSQL ? pszSQL : "";
            std::vector<std::optional<std::string>> aosValues;
            std::vector<bool> abBinary;
            if (pclParameters) {
                // Each memo reference becomes a bound parameter, from the last so that the earlier spans stay.
                const auto& apclReferences = pclParameters->vParameters;
                aosValues.resize(apclReferences.size());
                abBinary.resize(apclReferences.size());
                // The references must be in the order of the text. In VALUES(AAA,BBB) the spans
                // start at 7 and 11: replacing the second gives VALUES(AAA,$2), then the first
                // VALUES($1,$2). Starting with the first would shorten the text by one and make
                // the 11 wrong.
                for (size_t n = apclReferences.size(); n-- > 0;) {
                    const CValParser& clReference = *apclReferences[n];
                    if (clReference.nKind != CValParser::nBinaryFile && clReference.nKind != CValParser::nText)
                        xFail(pgerror::Unsupported, pgerror::CategoryUnsupported,
                              "A reference to an item cannot be given to the server");
                    const size_t nStart = static_cast<size_t>(clReference.nStart);
                    const size_t nLength = static_cast<size_t>(clReference.nLength);
                    // The signs are tested as well because a negative number cast to size_t
                    // becomes huge, and the sum could wrap back into range.
                    if (clReference.nStart < 0 || clReference.nLength < 0 || nStart + nLength > sSQL.size())
                        xFail(pgerror::Statement, pgerror::CategoryOther, "A memo reference lies outside the text");
                    // The value of the reference is a file path; what gets bound is the content of
                    // that file.
                    aosValues[n] = xsFileContent(sTextOf(clReference.clValue));
                    abBinary[n] = clReference.nKind == CValParser::nBinaryFile;
                    sSQL.replace(nStart, nLength, "$" + std::to_string(n + 1));
                }
            }
            PGresult* pResult = __xRun(nConnection, sSQL, aosValues, abBinary);
            // __xRun lets through just two states, so this one is a command without rows. It
            // succeeds, and the statement number stays 0.
            if (PQresultStatus(pResult) != PGRES_TUPLES_OK) {
                PQclear(pResult);
                return;
            }
            // The lock was free while the statement ran, so the connection is looked up again and
            // not remembered from before.
            const std::lock_guard clGuard(m_clLock);
            stConnection& stOpen = __xConnection(nConnection);
            const int32_t nStatement = stOpen.nNextStatement++;
            auto& pstRows = stOpen.mapStatements[nStatement];
            pstRows = std::make_unique<stStatementRows>();
            // From here on the rows belong to the statement, which clears them when it is erased.
            pstRows->pResult = pResult;
            *pnStatement = nStatement;
        });
    }

    // Frees the rows and the statement's error object, so a pointer from piGetStatementError is no
    // longer valid afterwards. Freeing the same number twice fails.
    bool bFreeStmt(int32_t nConnection, int32_t nStatement, int32_t) override {
        return __bRun(nullptr, [&] {
            const std::lock_guard clGuard(m_clLock);
            if (__xConnection(nConnection).mapStatements.erase(nStatement) == 0)
                xFail(pgerror::Statement, pgerror::CategoryOther, "The statement does not exist");
        });
    }

    // Falls back to the calling thread's error when the statement does not exist, so the result is
    // not null. The same pointer goes out both ways, as the return value and through ppiError.
    INAError* piGetStatementError(INAError** ppiError, int32_t nConnection, int32_t nStatement) override {
        const std::lock_guard clGuard(m_clLock);
        const stStatementRows* pstRows = __pstRows(nConnection, nStatement);
        *ppiError = pstRows ? const_cast<CDriverError*>(&pstRows->clError) : &__clError();
        return *ppiError;
    }

    bool bGetColumnNbr(int32_t* pnCount, int32_t nConnection, int32_t nStatement, int32_t) override {
        return __bOnRows(nConnection, nStatement,
                         [&](stStatementRows& stRows) { *pnCount = PQnfields(stRows.pResult); });
    }

    // Columns are numbered from 1 here and from 0 in libpq; __xnColumn checks and converts.
    bool bGetColumnName(CAny* pclResult, int32_t nConnection, int32_t nStatement, int32_t nColumn, int32_t) override {
        return __bOnRows(nConnection, nStatement, [&](stStatementRows& stRows) {
            pclResult->SetText(PQfname(stRows.pResult, __xnColumn(stRows, nColumn)));
        });
    }

    // False means either the end of the rows or a failure; at the end the statement's error has
    // been cleared, which tells them apart.
    bool bFetch(int32_t nConnection, int32_t nStatement, int32_t) override {
        bool bRow = false;
        const bool bDone = __bOnRows(nConnection, nStatement, [&](stStatementRows& stRows) {
            // nRow stops at the row count. With 2 rows it goes from -1 to 0, 1 and 2, giving true,
            // true, false; more calls leave it at 2 and keep giving false.
            if (stRows.nRow < PQntuples(stRows.pResult)) ++stRows.nRow;
            bRow = stRows.nRow < PQntuples(stRows.pResult);
        });
        return bDone && bRow;
    }

    bool bGetRow(CAny* pclResult, int32_t nConnection, int32_t nStatement, const char* pszSeparator, int32_t,
                 int32_t) override {
        return __bOnRows(nConnection, nStatement, [&](stStatementRows& stRows) {
            __xCheckRow(stRows);
            std::string sRow;
            for (int n = 0; n < PQnfields(stRows.pResult); ++n) {
                // The separator goes between values only, and a null pointer joins them with
                // nothing.
                if (n) sRow += pszSeparator ? pszSeparator : "";
                // A null contributes an empty text, as PQgetvalue gives for it; bGetValue is the
                // call that tells a null from an empty value.
                sRow += PQgetvalue(stRows.pResult, stRows.nRow, n);
            }
            pclResult->SetText(sRow.c_str());
        });
    }

    bool bGetValue(CAny* pclResult, int32_t nConnection, int32_t nStatement, int32_t nColumn, int32_t) override {
        return __bOnRows(nConnection, nStatement, [&](stStatementRows& stRows) {
            __xCheckRow(stRows);
            const int nField = __xnColumn(stRows, nColumn);
            // Has to be asked separately, because PQgetvalue alone would make a null look like an
            // empty text.
            if (PQgetisnull(stRows.pResult, stRows.nRow, nField)) {
                pclResult->SetText("");
                pclResult->SetNull();
            } else {
                pclResult->SetText(PQgetvalue(stRows.pResult, stRows.nRow, nField));
            }
        });
    }

    bool bGetBLOBValue(CAny* pclResult, int32_t nConnection, int32_t nStatement, int32_t nColumn, int32_t) override {
        return __bOnRows(nConnection, nStatement, [&](stStatementRows& stRows) {
            __xCheckRow(stRows);
            const int nField = __xnColumn(stRows, nColumn);
            const char* pszValue = PQgetvalue(stRows.pResult, stRows.nRow, nField);
            // Results are requested as text, so a bytea comes in hex form: \x4142 stands for the
            // two bytes 41 and 42. Other types are passed on as the characters of their text.
            if (PQftype(stRows.pResult, nField) == nByteaOid) {
                const std::vector<uint8_t> abyData = abyOfHex(pszValue);
                pclResult->SetBinary(abyData.data(), static_cast<uint32_t>(abyData.size()));
            } else {
                pclResult->SetBinary(pszValue, static_cast<uint32_t>(std::strlen(pszValue)));
            }
        });
    }

    // The flag is set after the server has accepted BEGIN, so a refusal leaves it as it was. The
    // transaction number is a constant 1, and bCommit and bRollback ignore the one they get.
    bool bBeginTransaction(int32_t* pnTransaction, int32_t nConnection, int32_t) override {
        return __bRun(nullptr, [&] {
            PQclear(__xRun(nConnection, "BEGIN", {}));
            const std::lock_guard clGuard(m_clLock);
            __xConnection(nConnection).bInTransaction = true;
            *pnTransaction = 1;
        });
    }

    bool bCommit(int32_t nConnection, int32_t, int32_t) override {
        return __bRun(nullptr, [&] {
            {
                // The inner block releases the lock before __xRun, which takes the same
                // non-recursive mutex and would otherwise block on it.
                const std::lock_guard clGuard(m_clLock);
                __xConnection(nConnection).bInTransaction = false;
            }
            // The server reports that ROLLBACK as a success, so __xRun does not throw and the
            // command tag is the only sign.
            const PGresultPtr clResult(__xRun(nConnection, "COMMIT", {}), &PQclear);
            // A transaction that failed answers ROLLBACK to its COMMIT.
            if (std::strcmp(PQcmdStatus(clResult.get()), "COMMIT") != 0)
                xFail(pgerror::Statement, pgerror::CategoryOther, "The transaction could not be committed");
        });
    }

    // Clears the flag first, as bCommit does, so that closing the connection later does not send a
    // second ROLLBACK.
    bool bRollback(int32_t nConnection, int32_t, int32_t) override {
        return __bRun(nullptr, [&] {
            {
                const std::lock_guard clGuard(m_clLock);
                __xConnection(nConnection).bInTransaction = false;
            }
            PQclear(__xRun(nConnection, "ROLLBACK", {}));
        });
    }

    // NOWAIT makes the call fail at once when another session holds a conflicting lock. EXCLUSIVE
    // mode still lets others read the table with a plain SELECT.
    bool bLockTable(int32_t nConnection, const char* pszTable, int32_t) override {
        return __bRun(nullptr, [&] {
            // A lock lasts until the end of a transaction: outside one it would end at once.
            PQclear(__xRun(nConnection, "LOCK TABLE " + sQuoted(pszTable) + " IN EXCLUSIVE MODE NOWAIT", {}));
        });
    }

    bool bLockRows(int32_t nConnection, const char* pszSQL, int32_t) override {
        return __bRun(nullptr, [&] {
            // The lock clause has to follow the query itself, so a closing semicolon and spaces go
            // first: "SELECT * FROM t; " becomes "SELECT * FROM t FOR UPDATE NOWAIT". The rows
            // returned are dropped, since the locks are what is wanted.
            std::string sSQL = pszSQL ? pszSQL : "";
            while (!sSQL.empty() && (sSQL.back() == ';' || sSQL.back() == ' ')) sSQL.pop_back();
            PQclear(__xRun(nConnection, sSQL + " FOR UPDATE NOWAIT", {}));
        });
    }

    void SetEngineServices(ILibShop*, IVMData*) override {}

private:
    // One error per thread, whatever the connection, so a failure in one thread does not overwrite
    // what another is about to read.
    CDriverError& __clError() {
        thread_local CDriverError s_clError;
        return s_clError;
    }

    // With a null pclError the outcome goes to the thread's error. Otherwise it goes to the given
    // one: a success clears that one alone, while __bFail writes a failure to both.
    template <class Step>
    bool __bRun(CDriverError* pclError, Step fnStep) {
        if (const std::optional<stFailure> ostFailed = oFailureOf(fnStep)) return __bFail(pclError, *ostFailed);
        (pclError ? *pclError : __clError()).Clear();
        return true;
    }

    // Returns false so that a caller can record the failure and leave in one statement.
    bool __bFail(CDriverError* pclError, const stFailure& stError) {
        (pclError ? *pclError : __clError()).Set(stError);
        if (pclError) __clError().Set(stError);
        return false;
    }

    /// Runs a step on a statement's rows; its error stays with the statement.
    template <class Step>
    bool __bOnRows(int32_t nConnection, int32_t nStatement, Step fnStep) {
        // Held for the whole step, so another thread cannot free the rows while they are read. For
        // that reason a step must not call __xRun, which takes the lock itself.
        const std::lock_guard clGuard(m_clLock);
        stStatementRows* pstRows = __pstRows(nConnection, nStatement);
        if (!pstRows)
            return __bFail(nullptr, {pgerror::Statement, pgerror::CategoryOther, "The statement does not exist"});
        return __bRun(&pstRows->clError, [&] { fnStep(*pstRows); });
    }

    // Call with m_clLock held: the reference is good only while nobody can erase the connection.
    stConnection& __xConnection(int32_t nConnection) {
        const auto it = m_mapConnections.find(nConnection);
        if (it == m_mapConnections.end()) xFail(pgerror::Connect, pgerror::CategoryOther, "The connection is not open");
        return *it->second;
    }

    // Also needs the lock, but answers null instead of throwing, because its callers use it
    // outside __bRun, where nothing would catch the failure.
    stStatementRows* __pstRows(int32_t nConnection, int32_t nStatement) {
        const auto it = m_mapConnections.find(nConnection);
        if (it == m_mapConnections.end()) return nullptr;
        const auto itRows = it->second->mapStatements.find(nStatement);
        return itRows == it->second->mapStatements.end() ? nullptr : itRows->second.get();
    }

    // With 3 columns, 1 to 3 become 0 to 2, while 0 and 4 fail.
    static int __xnColumn(const stStatementRows& stRows, int32_t nColumn) {
        if (nColumn < 1 || nColumn > PQnfields(stRows.pResult))
            xFail(pgerror::Statement, pgerror::CategoryOther,
                  "The column " + std::to_string(nColumn) + " does not exist");
        return nColumn - 1;
    }

    // Fails before the first bFetch, when nRow is -1, and after the last row, when it equals the
    // row count.
    static void __xCheckRow(const stStatementRows& stRows) {
        if (stRows.nRow < 0 || stRows.nRow >= PQntuples(stRows.pResult))
            xFail(pgerror::Statement, pgerror::CategoryOther, "No row is reached");
    }

    /// Runs one statement with bound parameters; the result holds rows or nothing. Throws the server's refusal.
    PGresult* __xRun(int32_t nConnection, const std::string& sSQL,
                     const std::vector<std::optional<std::string>>& aosValues, const std::vector<bool>& abBinary = {}) {
        PGconn* pConnection = nullptr;
        {
            // Covers the lookup only, so a long statement does not stop work on other connections.
            // The caller must not hold the lock.
            const std::lock_guard clGuard(m_clLock);
            pConnection = __xConnection(nConnection).pConnection;
        }
        std::vector<const char*> apszValues;
        std::vector<int> anLengths;
        std::vector<int> anFormats;
        // Fills three arrays in step, one entry per parameter. The pointers lead into aosValues,
        // which must outlive the call; a null pointer binds an SQL null. A missing entry in
        // abBinary means text, whose length the library ignores.
        for (size_t n = 0; n < aosValues.size(); ++n) {
            apszValues.push_back(aosValues[n] ? aosValues[n]->data() : nullptr);
            anLengths.push_back(aosValues[n] ? static_cast<int>(aosValues[n]->size()) : 0);
            anFormats.push_back(n < abBinary.size() && abBinary[n] ? 1 : 0);
        }
        // The null type list leaves the server to infer the parameter types. The last 0 asks for
        // text results, on which the readers of PQgetvalue in this class rely.
        PGresult* pResult = PQexecParams(pConnection, sSQL.c_str(), static_cast<int>(apszValues.size()), nullptr,
                                         apszValues.data(), anLengths.data(), anFormats.data(), 0);
        const ExecStatusType eStatus = PQresultStatus(pResult);
        if (eStatus != PGRES_COMMAND_OK && eStatus != PGRES_TUPLES_OK) {
            // Both the message and the SQLSTATE live inside the result, so they are read before
            // PQclear.
            std::string sMessage = sTrimmed(PQresultErrorMessage(pResult));
            const int32_t nCategory = nCategoryOf(PQresultErrorField(pResult, PG_DIAG_SQLSTATE));
            PQclear(pResult);
            // A lost connection may give no result or no message in it; the connection then has
            // the text.
            if (sMessage.empty()) sMessage = sTrimmed(PQerrorMessage(pConnection));
            xFail(pgerror::Statement, nCategory, sMessage);
        }
        // The caller owns the result and must clear it or hand it to an owner.
        return pResult;
    }

    std::mutex m_clLock;
    std::map<int32_t, std::unique_ptr<stConnection>> m_mapConnections;
    // Only grows, so the number of a closed connection is not given to a later one and keeps
    // failing as not open.
    int32_t m_nNextConnection = 1;
};

}  // namespace

// The instance is built at the first call, which C++ makes thread-safe, and shared by later ones.
// Connections still open are closed when it is destroyed at the end of the program.
INASQLFunctions* piTheSQLFunctions() {
    static CPGSQLFunctions s_clFunctions;
    return &s_clFunctions;
}
