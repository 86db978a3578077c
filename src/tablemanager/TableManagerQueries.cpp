// The queries that a program runs by name, and the discipline of every call that has the SQL library build one.
#include "access/DataAccess.h"
#include "base/AUString.h"
#include "base/Scope.h"
#include "host/RequeteManager.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/Pending.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

/// Set by the preparation of a statement for a native connection.
constexpr uint32_t dwPrepareOnly = 0x40000000;
/// The statement is given to the driver as it was written.
constexpr uint32_t dwWithoutCorrection = 0x4;

bool bLocalProvider(const CNAVXConnectionDescription* pclConnection) {
    return !pclConnection || pclConnection->eGetProvider() == ePROVIDER::Local ||
           pclConnection->eGetProvider() == ePROVIDER::XBase;
}

}  // namespace

CDataAccess* CTableManager::xpclInitUserQuery(Text pszName, Text pszConnection, uint32_t dwMode,
                                              const CAUStringManip& clText) {
    if (!(dwMode & dwPrepareOnly)) {
        // A result of the same name is replaced by the new one.
        CDataAccess* pclOpened = pclGetUserDataAccessIfOpened(pszName);
        if (pclOpened && (pclOpened->vbQuery() || pclOpened->vbSnapShot())) xCloseDataAccess(pszName);
        xVerifyDescriptionDoesNotExist(pszName);
    }
    CDataAccess* pclAccess = xpclInitNewQuery(pszName, pszConnection, dwMode, clText);
    if (pclAccess && !(dwMode & dwPrepareOnly)) {
        const ScopeFail clClose([&] { CloseDataAccess(pclAccess); });
        __xKeepDataAccess(pclAccess);
    }
    return pclAccess;
}

CDataAccess* CTableManager::xpclInitNewQuery(Text pszName, Text pszConnection, uint32_t dwMode,
                                             const CAUStringManip& clText) {
    CRef<ConnectionDesc> pclConnection;
    if (pszConnection && *pszConnection)
        pclConnection = CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(pszConnection, true));
    if ((dwMode & dwPrepareOnly) &&
        (bLocalProvider(pclConnection.get()) || pclConnection->eGetProvider() == ePROVIDER::Server))
        xThrowError(family::TableManager, 94, err::PrepareNeedsNativeConnection);
    return xpclInitNewQuery(pszName, pclConnection.get(), dwMode, clText);
}

CDataAccess* CTableManager::xpclInitNewQuery(Text pszName, ConnectionDesc* pclConnection, uint32_t dwMode,
                                             const CAUStringManip& clText) {
    if (!bLocalProvider(pclConnection)) xThrowPending("CTableManager::xpclInitNewQuery on a connection");
    // Nothing of a local query is kept for a run without text: there is nothing to run again.
    if (clText.bNullOrEmpty()) xThrowError(family::TableManager, 95, err::QueryNotPrepared, pszName);

    CXError clUnavailable;
    const CSQLService<IRequeteManager> piService(service::RequeteManager, &clUnavailable);
    if (!piService) {
        clUnavailable.AddDebugMessageNoFormat(CInternalErrorText(family::TableManager, 96).pszGet());
        xThrowError(&clUnavailable);
    }
    const CCriticalRelease clBuilding(*this);
    const CCriticalScope clSQLLock(m_clSQLLock);
    m_clError.RAZ();
    IDataAccess* piAccess = nullptr;
    try {
        piAccess = piService->piExecute(&m_clError, pszName, dwMode, this, clText, 0);
    } catch (const CXError&) {
        throw;
    } catch (...) {
        CXError clError = clMakeError(family::TableManager, 97, err::SQLLibraryFailed);
        clError.AddDebugMessageNoFormat("##InternalError##");
        throw clError;
    }
    if (!piAccess && m_clError.bIsError()) {
        CXError clError(m_clError, true);
        m_clError.RAZ();
        throw clError;
    }
    return static_cast<CDataAccess*>(piAccess);
}
