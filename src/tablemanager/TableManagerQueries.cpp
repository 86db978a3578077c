// The queries that a program runs by name, and the discipline of every call that has the SQL library build one.
#include "access/DataAccess.h"
#include "base/AUString.h"
#include "base/Scope.h"
#include "host/RequeteManager.h"
#include "host/SqlSauve.h"
#include "native/NAVXConnectionDescription.h"
#include "native/QueryNative.h"
#include "native/TableAccessNative.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

/// Set by the preparation of a statement for a native connection.
constexpr uint32_t dwPrepareOnly = 0x40000000;
/// The statement is given to the driver as it was written.
constexpr uint32_t dwWithoutCorrection = 0x4;
/// A native query runs again even when it was prepared.
constexpr uint32_t dwRunAgain = 0x20000000;

/// A value that the library reads as text, unless it is a truth value or a number.
void PrepareParameter(CAny* pclValue, uint16_t wTestedType) {
    // The range test relies on the order of the type numbers from Bool to IX. The type comes as an
    // argument because the caller may have emptied the value since reading it.
    const bool bKept = (wTestedType >= type::Bool && wTestedType <= type::IX) || wTestedType == type::UnicodeString ||
                       wTestedType == type::AnsiString || wTestedType == type::WideText;
    if (!bKept) pclValue->nCastTo(type::Text);
}

// No connection at all means the local engine, so callers may pass null and need no test of their
// own.
bool bLocalProvider(const CNAVXConnectionDescription* pclConnection) {
    return !pclConnection || pclConnection->eGetProvider() == ePROVIDER::Local ||
           pclConnection->eGetProvider() == ePROVIDER::XBase;
}

}  // namespace

// Runs or prepares a query from its text and has the manager keep the access. Preparing "Q" with
// text closes the old "Q", keeps the new access and marks it prepared. Running "Q" later without
// text finds that mark, closes nothing and keeps nothing more.
CDataAccess* CTableManager::xpclInitUserQuery(Text pszName, Text pszConnection, uint32_t dwMode,
                                              const CAUStringManip& clText) {
    const bool bPreparing = dwMode & dwPrepareOnly;
    // A query without text runs again what was prepared or run on a native connection; on the local engine there is
    // nothing to run, and the query of that name stays as it is.
    if (!bPreparing && clText.bNullOrEmpty() && !pclGetNativeQueryConnection(pszName)) {
        CRef<ConnectionDesc> pclConnection;
        if (pszConnection && *pszConnection)
            pclConnection = CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(pszConnection, true));
        // A named connection that is native passes; a local one, or none, is refused before
        // anything of the old query is touched.
        if (bLocalProvider(pclConnection.get())) xThrowError(family::TableManager, 95, err::QueryNotPrepared, pszName);
    }
    if (bPreparing) DeleteOldParam(pszName);
    // New text makes the former preparation worthless. The mark must go before it is read on the
    // next line, so bWasPrepared is true only for a call without text.
    if (!clText.bNullOrEmpty()) SetQueryPrepared(pszName, false);
    const bool bWasPrepared = bQueryPrepared(pszName);
    if (bPreparing || !bWasPrepared) xVerifyDescriptionDoesNotExistAndCloseSameQueryName(pszName);
    CDataAccess* pclAccess = xpclInitNewQuery(pszName, pszConnection, dwMode, clText);
    // The access may be null without any failure, for instance when a statement gives no table.
    if (pclAccess && !bWasPrepared) {
        // Until the manager has it, nobody else would close the access if keeping it throws.
        const ScopeFail clClose([&] { CloseDataAccess(pclAccess); });
        __xKeepDataAccess(pclAccess);
    }
    // The marks are set last, so a call that throws does not mark the query as prepared or
    // executed.
    if (bPreparing)
        SetQueryPrepared(pszName, true);
    else
        SetQueryExecuted(pszName, true);
    return pclAccess;
}

CDataAccess* CTableManager::xpclInitNewQuery(Text pszName, Text pszConnection, uint32_t dwMode,
                                             const CAUStringManip& clText) {
    CRef<ConnectionDesc> pclConnection;
    // A null or empty connection name leaves the description null, which means the local engine
    // further on.
    if (pszConnection && *pszConnection)
        pclConnection = CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(pszConnection, true));
    // Preparation needs a native driver, so the local engine and the server are both refused.
    // bLocalProvider comes first because it also catches the null description.
    if ((dwMode & dwPrepareOnly) &&
        (bLocalProvider(pclConnection.get()) || pclConnection->eGetProvider() == ePROVIDER::Server))
        xThrowError(family::TableManager, 94, err::PrepareNeedsNativeConnection);
    return xpclInitNewQuery(pszName, pclConnection.get(), dwMode, clText);
}

// Chooses the engine: the server gets the text as it is, a native driver gets the parsed
// statement, and the rest is run by the SQL library.
CDataAccess* CTableManager::xpclInitNewQuery(Text pszName, ConnectionDesc* pclConnection, uint32_t dwMode,
                                             const CAUStringManip& clText) {
    if (pclConnection && pclConnection->eGetProvider() == ePROVIDER::Server)
        return __xpclInitNewQueryCS(pszName, pclConnection, dwMode, clText, nullptr);

    CXError clUnavailable;
    const CSQLService<IRequeteManager> piService(service::RequeteManager, &clUnavailable);
    if (!piService) {
        clUnavailable.AddDebugMessageNoFormat(CInternalErrorText(family::TableManager, 96).pszGet());
        xThrowError(&clUnavailable);
    }
    if (!bLocalProvider(pclConnection)) {
        // Stays null when there is no text, and the native method then works from what was
        // prepared or run under this name.
        CRef<ISQLParserInformation> piParsed;
        if (!clText.bNullOrEmpty())
            piParsed = __xpiParseInLibrary([&] {
                return piService->piParseForDriver(&m_clError, pszName, dwMode & dwWithoutCorrection ? nullptr : this,
                                                   clText);
            });
        return __xpclInitNewQueryNative(pszName, pclConnection, dwMode, piParsed.get(), nullptr);
    }
    if (clText.bNullOrEmpty()) {
        // Run again: only a native preparation or run keeps something to run.
        ConnectionDesc* pclNative = pclGetNativeQueryConnection(pszName);
        if (!pclNative || (!bQueryPrepared(pszName) && !bQueryExecuted(pszName)))
            xThrowError(family::TableManager, 95, err::QueryNotPrepared, pszName);
        // The reference keeps the description alive during the run, even if the manager's own
        // record of it is replaced meanwhile.
        const auto pclHeld = CRef<ConnectionDesc>::Share(pclNative);
        return __xpclInitNewQueryNative(pszName, pclHeld.get(), dwMode, nullptr, nullptr);
    }
    return __xpclRunInLibrary([&] { return piService->piExecute(&m_clError, pszName, dwMode, this, clText, 0); });
}

// Every build or parse in this file goes through here. The section is left before the SQL lock is
// taken, so other threads can use the manager during a long build. fnCall tells whether it
// obtained a result, and it must put its error in m_clError.
void CTableManager::__xRunInLibrary(CFunctionRef<bool()> fnCall) {
    const CCriticalRelease clBuilding(*this);
    const CCriticalScope clSQLLock(m_clSQLLock);
    m_clError.RAZ();
    bool bGiven = false;
    try {
        bGiven = fnCall();
    } catch (const CXError&) {
        // Errors of the library's own type pass unchanged; the handler below turns everything else
        // into one, so that callers have a single type to catch.
        throw;
    } catch (...) {
        CXError clError = clMakeError(family::TableManager, 97, err::SQLLibraryFailed);
        clError.AddDebugMessageNoFormat("##InternalError##");
        throw clError;
    }
    // No result and no error is not a failure: the method returns normally and its callers hand on
    // a null pointer.
    if (!bGiven && m_clError.bIsError()) {
        // The copy is made before the shared error is cleared, and both happen while the SQL lock
        // is still held.
        CXError clError(m_clError, true);
        m_clError.RAZ();
        throw clError;
    }
}

CDataAccess* CTableManager::__xpclRunInLibrary(CFunctionRef<IDataAccess*()> fnCall) {
    IDataAccess* piAccess = nullptr;
    // The lambda stores the pointer as well as testing it, because __xRunInLibrary only carries a
    // truth value.
    __xRunInLibrary([&] { return (piAccess = fnCall()) != nullptr; });
    return static_cast<CDataAccess*>(piAccess);
}

CRef<ISQLParserInformation> CTableManager::__xpiParseInLibrary(CFunctionRef<ISQLParserInformation*()> fnCall) {
    CRef<ISQLParserInformation> piParsed;
    __xRunInLibrary([&] {
        // The reference is taken inside the call, before the SQL lock is released.
        piParsed = CRef<ISQLParserInformation>::Share(fnCall());
        return piParsed != nullptr;
    });
    return piParsed;
}

// Runs a statement on a native connection and builds the access over its table. A null result
// means that there is no new access, not that the run failed.
CDataAccess* CTableManager::__xpclInitNewQueryNative(Text pszName, ConnectionDesc* pclConnection, uint32_t dwMode,
                                                     ISQLParserInformation* piParsed,
                                                     const IQueryExecution* piExecution) {
    if (!pclConnection) xThrowError(family::TableManager, 100, err::AccessKindUnavailable);
    // A prepared query runs under the identifier it already has, and its existing access serves
    // the result. A mode with 0x20000000 skips this and makes a new run.
    if (bQueryPrepared(pszName) && !(dwMode & dwRunAgain)) {
        CQueryNative::xExecutePreparedQuery(dwGetNativeQueryId(pszName), this, pszName, pclConnection, dwMode);
        return nullptr;
    }
    // The highest identifier given out is UINT32_MAX - 1, that is 4294967294; after it each new
    // run is refused rather than letting the counter wrap to numbers already used.
    if (m_dwLastNativeQueryId == UINT32_MAX - 1) xThrowError(family::TableManager, 101, err::OperationUnavailable);
    // Counted before the run, so a run that fails uses up its number too.
    const uint32_t dwRun = ++m_dwLastNativeQueryId;
    CQueryNative* pclTable =
        CQueryNative::xExecuteQuery(dwRun, this, pszName, pclConnection, dwMode, piParsed, piExecution);
    if (!pclTable) return nullptr;
    // The access holds the table from here; until then nothing does.
    gpclVXManager->AddRefVXManager(pclTable);
    // Gives back the reference taken above on every way out, whether the access was built or an
    // exception passes.
    const ScopeExit clHand([&] { gpclVXManager->bReleaseTable(pclTable); });
    CDataAccess* pclAccess = __xpclAllocateDataAccess(pszName, pclTable, pclTable->pclGetTableDesc(), m_pclContext,
                                                      eDATAACCESSTYPE::NativeQuery, 0);
    // Declared after clHand and so run before it: on a failure the access is closed while the
    // table is still held.
    const ScopeFail clClose([&] { CloseDataAccess(pclAccess); });
    // The cast relies on the NativeQuery type asked for in the allocation above.
    static_cast<CQueryAccessNative*>(pclAccess)->xInit(dwRun, pclTable);
    xAddItemDatasToDataAccess(pclAccess);
    return pclAccess;
}

void CTableManager::xVerifyDescriptionDoesNotExistAndCloseSameQueryName(Text pszName) {
    // A query of the same name, a result set that a query made too, is replaced by the new one; a view that the
    // program made keeps its name, and the check refuses it.
    if (const CDataAccess* pclOpened = pclGetUserDataAccessIfOpened(pszName); pclOpened && pclOpened->vbQuery())
        xCloseDataAccess(pszName);
    // Must follow the closing, or the query about to be replaced would itself be found under the
    // name.
    xVerifyDescriptionDoesNotExist(pszName);
}

CDataAccess* CTableManager::xpclInitUserQuery(Text pszName, Text pszConnection, uint32_t dwMode,
                                              CSimpleBuffer* pclCompiled, bool bRunAgain, uint32_t nValues,
                                              CAny** ppclValues, const IQueryExecution* piExecution) {
    // The compiled form does not use an earlier preparation. If the mark stayed,
    // __xpclInitNewQueryNative would run the old prepared statement and return null.
    SetQueryPrepared(pszName, false);
    SetQueryExecuted(pszName, false);
    // A query that is open already is the answer, unless it must run again.
    CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszName);
    // An open access that is not a query goes this way too, so that the name check can refuse it.
    if (bRunAgain || !pclAccess || !pclAccess->vbQuery()) {
        xVerifyDescriptionDoesNotExistAndCloseSameQueryName(pszName);
        std::vector<CAny> aclValues;
        __xGetQueryParam(pszName, &aclValues, pclCompiled, nValues, ppclValues ? *ppclValues : nullptr);
        pclAccess =
            xpclInitNewQuery(pszName, pszConnection, dwMode, pclCompiled, static_cast<uint32_t>(aclValues.size()),
                             aclValues.empty() ? nullptr : aclValues.data(), piExecution);
        if (pclAccess) {
            const ScopeFail clClose([&] { CloseDataAccess(pclAccess); });
            __xKeepDataAccess(pclAccess);
        }
    }
    // The values that the program set served this run.
    ReinitQueryParametersValue(pszName);
    SetQueryExecuted(pszName, true);
    return pclAccess;
}

// Fills the list from one of two sources: the array given with the call, or the values that the
// program has set by name, in the order of the query's own parameters.
void CTableManager::__xGetQueryParam(Text pszName, std::vector<CAny>* paclValues, CSimpleBuffer* pclCompiled,
                                     uint32_t nValues, CAny* aclGiven) {
    // Both a count and an array are needed; a count with a null array falls back to the values set
    // by name.
    if (nValues > 0 && aclGiven) {
        for (uint32_t i = 0; i < nValues; ++i) {
            CAny& clValue = paclValues->emplace_back();
            clValue.nCopy(&aclGiven[i]);
            // Read before a null value is emptied, so the conversion is decided by the type that
            // the caller gave.
            const uint16_t wGiven = clValue.wGetType();
            if (clValue.bIsNull()) clValue.Vide();
            PrepareParameter(&clValue, wGiven);
        }
        return;
    }
    CXError clUnavailable;
    const CSQLService<ISqlSauve> piQuery(service::SqlSauve, &clUnavailable);
    if (!piQuery) {
        clUnavailable.AddDebugMessageNoFormat(CInternalErrorText(family::TableManager, 98).pszGet());
        xThrowError(&clUnavailable);
    }
    // Loaded for its parameter names alone; nothing is run here.
    piQuery->Load(pszName, pclCompiled);
    const uint32_t nCount = piQuery->nGetNbParameters();
    // Marks all values set for this query before the loop looks them up by name. The check after
    // the loop can then report a value whose name the query does not have, so the three steps must
    // keep this order.
    SetAllParamToUnknown(pszName);
    for (uint32_t i = 0; i < nCount; ++i) {
        CAny& clValue = paclValues->emplace_back();
        xGetQueryParameterValue(pszName, piQuery->pszGetParameterName(i), &clValue, false, true);
        if (clValue.bIsNull()) clValue.Vide();
        PrepareParameter(&clValue, clValue.wGetType());
    }
    xErrorIfUnknownParam(pszName);
}

// The compiled counterpart of the text form, with the same choice between server, native driver
// and local engine. The values are ready by now and travel with the compiled query on each route.
CDataAccess* CTableManager::xpclInitNewQuery(Text pszName, Text pszConnection, uint32_t dwMode,
                                             CSimpleBuffer* pclCompiled, uint32_t nValues, CAny* pclValues,
                                             const IQueryExecution* piExecution) {
    CRef<ConnectionDesc> pclConnection;
    if (pszConnection && *pszConnection)
        pclConnection = CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(pszConnection, true));
    if (pclConnection && pclConnection->eGetProvider() == ePROVIDER::Server)
        return __xpclInitNewQueryCompiledCS(pszName, pclConnection.get(), dwMode, pclCompiled, nValues, pclValues);

    CXError clUnavailable;
    const CSQLService<IRequeteManager> piService(service::RequeteManager, &clUnavailable);
    if (!piService) {
        clUnavailable.AddDebugMessageNoFormat(CInternalErrorText(family::TableManager, 99).pszGet());
        xThrowError(&clUnavailable);
    }
    // A native driver cannot take the compiled form, so the library first turns it, with its
    // values, into a parsed statement.
    if (!bLocalProvider(pclConnection.get())) {
        const CRef<ISQLParserInformation> piParsed = __xpiParseInLibrary([&] {
            return piService->piParseCompiledForDriver(&m_clError, pszName,
                                                       dwMode & dwWithoutCorrection ? nullptr : this, pclCompiled,
                                                       dwMode, nValues, pclValues);
        });
        return __xpclInitNewQueryNative(pszName, pclConnection.get(), dwMode, piParsed.get(), piExecution);
    }
    // The local engine runs the compiled query directly, and the library returns the access.
    return __xpclRunInLibrary([&] {
        return piService->piExecuteCompiled(&m_clError, pszName, dwMode, this, pclCompiled, nValues, pclValues,
                                            piExecution);
    });
}
