#include "base/Scope.h"
#include "commands/ComposanteVardex.h"
#include "context/Context.h"
#include "host/NADriver.h"
#include "storage/ContextRegistry.h"
#include "storage/CopyContextInfo.h"
#include "storage/DeployedSettings.h"
#include "storage/HashNativeDriver.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr uint32_t nCopyMapSize = 215;

}  // namespace

CContext* CVXManager::__xpclRegister(std::unique_ptr<CContext> pclContext) {
    m_pclContexts->xAdd(pclContext->nGetContextID(), pclContext.get());
    return pclContext.release();
}

CContext* CVXManager::xpclGetContext() {
    return __xpclRegister(std::make_unique<CContext>(m_pclContexts->xnTakeNumber()));
}

void CVXManager::DestroyContext(CContext* pclContext) {
    m_pclContexts->Remove(pclContext);
    delete pclContext;
}

void CVXManager::__DestroyAllContexts() {
    while (CContext* pclContext = m_pclContexts->pclGetLast()) DestroyContext(pclContext);
}

IVXContext* CVXManager::xpclGetCopyOfContext(IVXContext* piSource, CXError* pclError) {
    auto* pclSource = static_cast<CContext*>(piSource);
    for (;;) {
        try {
            return __xpclCopyContext(pclSource);
        } catch (...) {
            CXError clError = clErrorOfCurrentException(family::Manager, 8);
            if (pclSource->bCatchCnxError(&clError)) continue;
            __nTransformUserErrorCodeForUser(&clError);
            bSetErrorForKL_And_RetFALSE(&clError, pclError);
            return nullptr;
        }
    }
}

CContext* CVXManager::__xpclCopyContext(CContext* pclSource) {
    auto pclNew = std::make_unique<CContext>(m_pclContexts->xnTakeNumber());
    const CCriticalScope clCommand(*pclSource);
    CHashTableBounce clMap(nCopyMapSize);
    CCopyContextInfo clInfo;
    pclNew->vxCopyContext(pclNew.get(), pclSource, &clMap, &clInfo, copycontext::All);

    // Registered first: a server may call the new context while it makes its own copy.
    CContext* pclCopy = __xpclRegister(std::move(pclNew));
    const ScopeFail clDestroy([&] { DestroyContext(pclCopy); });
    __xCopyOfContextServeur(pclSource, pclCopy, &clInfo);
    return pclCopy;
}

void CVXManager::TermComposante(CComposanteVardex* pclComponent) {
    for (const auto& pclContext : m_pclContexts->apclGetAll()) {
        if (pclContext->pclGetComposanteVardex() != pclComponent) continue;
        pclComponent->RAZError();
        pclContext->ComposanteInit(nullptr);
    }
}

CSQLRequete* CVXManager::pclGetRequeteFromIdTimer(uintptr_t nTimer) const {
    for (const auto& pclContext : m_pclContexts->apclGetAll())
        if (CSQLRequete* pclQuery = pclContext->pclGetRequeteFromIdTimer(nTimer)) return pclQuery;
    return nullptr;
}

void CVXManager::ChangeCharset(int32_t nCharset, _stCHARTAB* pstTable) {
    m_pclDrivers->ForEach([&](INADriver& iDriver) {
        if (iDriver.nGetVersion() >= driverversion::Charset) iDriver.ChangeCharset(nCharset, pstTable);
    });
    for (const auto& pclContext : m_pclContexts->apclGetAll()) {
        const CCriticalScope clCommand(*pclContext);
        try {
            pclContext->pclGetTableManager()->UpdateCreateLocale();
        } catch (const CXError&) {
            // The context's next command on that server meets the same failure, and can report it.
        }
    }
}

void CVXManager::xApplyExecutionParameters(CTableManager* pclManager) const {
    if (!m_piParameters) return;
    for (const stDeployedConnection& st : astReadDeployedConnections(*m_piParameters))
        pclManager->xDescribeConnection(st.sName.c_str(), st.sUser.c_str(), st.sPassword.c_str(), st.sSource.c_str(),
                                        st.sDataBase.c_str(), st.sProvider.c_str(), st.eAccess,
                                        st.sExtendedInfo.c_str(), 0);
    for (const stDeployedFile& stFile : astReadDeployedFiles(*m_piParameters)) {
        const char* pszName = stFile.sName.c_str();
        // The parameters serve every analysis of the program.
        if (!pclManager->bTableNameExists(pszName)) continue;
        if (!stFile.sConnection.empty()) pclManager->xVChangeConnexion(pszName, stFile.sConnection.c_str());
        if (!stFile.sDirectory.empty()) pclManager->xVChangeRep(pszName, stFile.sDirectory.c_str());
        if (!stFile.sPhysicalName.empty()) pclManager->xVChangeNom(pszName, stFile.sPhysicalName.c_str());
        if (!stFile.sPassword.empty()) pclManager->xVPasse(pszName, stFile.sPassword.c_str());
    }
}
