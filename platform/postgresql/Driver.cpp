// The driver itself, and the exports through which the engine loads it.
#include <cstring>

#include "Session.h"
#include "Table.h"
#include "host/NAConnectionDescription.h"
#include "host/NAContext.h"
#include "host/StdVersion.h"
#include "values/Any.h"

namespace {

constexpr int32_t nDriverVersion = 15;
constexpr uint32_t nAnswerToEngine = 15;

/// The context that a description belongs to, by its connection's identifier.
uint32_t nContextOf(INAConnectionDescription* piConnection);

class CPGDriver final : public INADriver {
public:
    int32_t nGetVersion() override { return nDriverVersion; }
    int32_t nGetCompatSince() override { return 1; }

    void* piGetSQLFunctions(int32_t) override { return nullptr; }

    bool bConnect(Connection* piConnection) override {
        return __bRun(piConnection, [&] { __xSession(piConnection); });
    }
    bool bDisconnect(Connection* piConnection) override {
        // Closing rolls back what is open; a connection that is not there has nothing to close.
        return __bRun(piConnection, [&] { gclSessions().Close(__stKey(piConnection)); });
    }
    INAError* piGetLastError(Connection* piConnection) override {
        return &gclSessions().clErrorOf(nContextOf(piConnection));
    }
    INATable* piNewTable(Connection* piConnection, INADataSourceDescription* piDescription) override {
        INATable* piTable = nullptr;
        __bRun(piConnection, [&] { piTable = new CPGTable(piConnection, piDescription); });
        return piTable;
    }
    bool bExecuteQuery(INATable** ppiResult, INAContext* piContext, const char*, Connection*, void*,
                       uint32_t) override {
        if (ppiResult) *ppiResult = nullptr;
        return __bRefuse(piContext->dwGetContextId(), "Queries are not served by this driver");
    }
    bool bTransactionBegin(Connection* piConnection, const char*) override {
        return __bRun(piConnection, [&] {
            CSession& clSession = __xSession(piConnection);
            if (!clSession.bInTransaction()) clSession.xBegin();
        });
    }
    bool bTransactionCommit(Connection* piConnection, const char*) override {
        return __bRun(piConnection, [&] {
            CSession* pclSession = gclSessions().pclFind(__stKey(piConnection));
            if (!pclSession) xFail(pgerror::Connect, pgerror::CategoryOther, "The connection has closed");
            if (pclSession->bInTransaction()) pclSession->xCommit();
        });
    }
    bool bTransactionRollBack(Connection* piConnection, const char*) override {
        return __bRun(piConnection, [&] {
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
    bool bSetQueryParameters(INAContext*, Connection*, INAQueryParametersValue*) override { return true; }
    bool bSetAutoFilter(INAContext* piContext, Connection*, bool, const char*, INADataSourceDescription*, const char*,
                        INADataSourceDescription*) override {
        return __bRefuse(piContext->dwGetContextId(), "Automatic filters belong to XML sources");
    }
    void NotifyContextClose(uint32_t nContext) override {
        CPGTable::ForgetContext(nContext);
        gclSessions().CloseContext(nContext);
    }
    void ChangeCharset(int32_t, _stCHARTAB*) override {}
    bool bSetAccessName(INAContext*, const char*) override { return true; }
    bool bExecuteQueryEx(INATable** ppiResult, INAContext* piContext, const char* pszQuery, Connection* piConnection,
                         void* pParser, uint32_t dwOptions, INAQueryExecution*) override {
        return bExecuteQuery(ppiResult, piContext, pszQuery, piConnection, pParser, dwOptions);
    }
    void ReleasePreparedQuery(INAContext*, const char*, Connection*) override {}
    bool bIsConnectionValid(Connection* piConnection) override {
        const CSession* pclSession = gclSessions().pclFind(__stKey(piConnection));
        return pclSession && pclSession->bValid();
    }
    bool bListTables(CAny*, Connection* piConnection, uint32_t) override {
        return __bRefuse(nContextOf(piConnection), "Lists of tables are not served by this driver");
    }
    bool bListLinks(CAny*, Connection* piConnection, const char*, INADataSourceDescription*, uint32_t) override {
        return __bRefuse(nContextOf(piConnection), "Lists of links are not served by this driver");
    }
    bool bGetColumnFormats(CAny*, Connection* piConnection, uint32_t) override {
        return __bRefuse(nContextOf(piConnection), "Column formats are not served by this driver");
    }
    bool bTableExists(bool* pbExists, Connection* piConnection, const char* pszTable) override {
        return __bRun(piConnection, [&] {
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
    template <class Step>
    static bool __bRun(Connection* piConnection, Step fnStep) {
        try {
            fnStep();
            return true;
        } catch (const stFailure& stFailed) {
            gclSessions()
                .clErrorOf(nContextOf(piConnection))
                .Set(stFailed.nCode, stFailed.nCategory, stFailed.sMessage);
        } catch (const std::exception& clException) {
            gclSessions()
                .clErrorOf(nContextOf(piConnection))
                .Set(pgerror::Statement, pgerror::CategoryOther, clException.what());
        }
        return false;
    }
    static bool __bRefuse(uint32_t nContext, const char* pszWhy) {
        gclSessions().clErrorOf(nContext).Set(pgerror::Unsupported, pgerror::CategoryUnsupported, pszWhy);
        return false;
    }
};

CPGDriver gclDriver;

}  // namespace

#include "native/NAVXConnectionDescription.h"

namespace {

uint32_t nContextOf(INAConnectionDescription* piConnection) {
    const CNAConnexionID* pclId = piConnection ? piConnection->pclGetConnectionID() : nullptr;
    return pclId ? pclId->nGetContextID() : 0;
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] bool bInitLibrary(void*) {
    return true;
}

[[gnu::visibility("default")]] void TermLibrary() {}

[[gnu::visibility("default")]] bool bDLLCompatible(int32_t nCaller, uint32_t, uint32_t* pdwAnswer) {
    if (nCaller != nVardexLibrary) return false;
    if (pdwAnswer) *pdwAnswer = nAnswerToEngine;
    return true;
}

[[gnu::visibility("default")]] INADriver* piQueryInterface() {
    return &gclDriver;
}
}
