// The side of a transaction that the context's database servers keep, one connection after the other.
#include <set>
#include <vector>

#include "base/XError.h"
#include "client/Capabilities.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"

namespace {

/// Every connection of the context to a database server, opened or not.
std::vector<CRef<CNAVXConnection>> apclServers(const CTableManager& clManager) {
    std::vector<CRef<CNAVXConnection>> apclServers;
    for (CRef<CNAVXConnection>& pclConnection : clManager.apclGetConnections())
        if (pclConnection->eGetProvider() == ePROVIDER::Server) apclServers.push_back(std::move(pclConnection));
    return apclServers;
}

/// The connections that this one has to reach a server, once for each of its sessions.
template <class TAction>
void ForEachOpenedServer(CTableManager& clManager, const TAction& fnAction) {
    std::set<CVXClient*> setDone;
    uint32_t nCursor = 0;
    for (CNAVXConnection* pclConnection; clManager.bParseConnectionCS(&nCursor, &pclConnection);)
        if (setDone.insert(pclConnection->pclGetVXClient()).second) fnAction(*pclConnection);
}

bool bIsNative(const CNAVXConnection& clConnection) {
    const ePROVIDER eProvider = clConnection.eGetProvider();
    return eProvider != ePROVIDER::Server && eProvider != ePROVIDER::Local && eProvider != ePROVIDER::None;
}

}  // namespace

void CTableManager::xStartTransactionCS() {
    std::vector<CNAVXConnection*> apclStarted;
    try {
        ForEachOpenedServer(*this, [&](CNAVXConnection& clConnection) {
            const bool bHadOne = clConnection.bIsTransactionInProgress();
            clConnection.xStartTransactionCS(m_pclContext);
            if (!bHadOne && clConnection.bIsTransactionInProgress()) apclStarted.push_back(&clConnection);
        });
    } catch (...) {
        // The context opens no transaction after a refusal: the servers that did start one would keep it for ever.
        for (CNAVXConnection* pclConnection : apclStarted) {
            try {
                pclConnection->xRollBackTransactionCS(m_pclContext);
            } catch (...) {
            }
            pclConnection->SetTransactionInProgress(false);
        }
        throw;
    }
}

void CTableManager::xCommitTransactionCS() {
    uint32_t nCursor = 0;
    for (CNAVXConnection* pclConnection; bParseConnectionCS(&nCursor, &pclConnection);)
        pclConnection->xCommitTransactionCS(m_pclContext);
}

void CTableManager::xRollBackTransactionCS(Text pszName) {
    CCacheManager::InvalidatePageTRS(pszName);
    uint32_t nCursor = 0;
    for (CNAVXConnection* pclConnection; bParseConnectionCS(&nCursor, &pclConnection);)
        pclConnection->xRollBackTransactionCS(m_pclContext);
}

void CTableManager::xRollBackAllInterruptedTransactionCS() {
    for (const CRef<CNAVXConnection>& pclConnection : apclServers(*this))
        pclConnection->xRollBackAllInterruptedTransactionCS(m_pclContext);
}

bool CTableManager::xbInterruptedTransactionCS(uint32_t* pdwTransaction, CKLDSTR* psStation, CKLDSTR* psApplication,
                                               CKLDSTR* psMachine) {
    for (const CRef<CNAVXConnection>& pclConnection : apclServers(*this)) {
        try {
            pclConnection->xInterruptedTransactionCS(m_pclContext, pdwTransaction, psStation, psApplication, psMachine);
        } catch (const CXError& clError) {
            // A server that cannot be reached has nothing to say; the next one is asked.
            const uint32_t nCode = clError.nGetUserErrorCode();
            if (nCode == err::ServerLinkFailed || nCode == err::ServerTimeout || nCode == err::ServerLinkClosed)
                continue;
            throw;
        }
        if (*pdwTransaction != CNAVXConnection::NoTransaction) return true;
    }
    return false;
}

void CTableManager::xStartTransactionNA() {
    std::vector<CNAVXConnection*> apclStarted;
    const std::vector<CRef<CNAVXConnection>> apclConnections = apclGetConnections();
    try {
        for (const CRef<CNAVXConnection>& pclConnection : apclConnections) {
            // The tables of a native connection reach its driver without opening it: every declared one takes part.
            if (!bIsNative(*pclConnection) || pclConnection->bInContextTransaction()) continue;
            pclConnection->xJoinContextTransaction();
            apclStarted.push_back(pclConnection.get());
        }
    } catch (...) {
        CClosingSteps clSteps;
        for (CNAVXConnection* pclConnection : apclStarted)
            clSteps.Run([&] { pclConnection->xEndContextTransaction(false); });
        throw;
    }
}

void CTableManager::xCommitTransactionNA() {
    for (const CRef<CNAVXConnection>& pclConnection : apclGetConnections())
        if (bIsNative(*pclConnection)) pclConnection->xEndContextTransaction(true);
}

void CTableManager::xRollBackTransactionNA() {
    CClosingSteps clSteps;
    for (const CRef<CNAVXConnection>& pclConnection : apclGetConnections())
        if (bIsNative(*pclConnection)) clSteps.Run([&] { pclConnection->xEndContextTransaction(false); });
    clSteps.xThrowFirstFailure();
}
