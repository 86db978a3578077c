// The side of a transaction that the context's database servers keep, one connection after the other.
#include <set>
#include <vector>

#include "access/DataAccess.h"
#include "base/XError.h"
#include "client/Capabilities.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

namespace {

/// Every connection of the context to a database server, opened or not.
std::vector<CRef<CNAVXConnection>> apclServers(const CTableManager& clManager) {
    // Holds a counted reference to each server connection, so that the callers can talk to the
    // servers while they walk this list.
    std::vector<CRef<CNAVXConnection>> apclServers;
    for (CRef<CNAVXConnection>& pclConnection : clManager.apclGetConnections())
        if (pclConnection->eGetProvider() == ePROVIDER::Server) apclServers.push_back(std::move(pclConnection));
    return apclServers;
}

/// The connections that this one has to reach a server, once for each of its sessions.
template <class TAction>
void ForEachOpenedServer(CTableManager& clManager, const TAction& fnAction) {
    // Keyed on the client object: when connections A and B share one client and C has another, the
    // action runs for A and for C, and B is passed over. The first connection met stands for its
    // session.
    std::set<CVXClient*> setDone;
    uint32_t nCursor = 0;
    for (CNAVXConnection* pclConnection; clManager.bParseConnectionCS(&nCursor, &pclConnection);)
        if (setDone.insert(pclConnection->pclGetVXClient()).second) fnAction(*pclConnection);
}

// Native by exclusion: a provider that is neither a server, nor local, nor none counts as one. A
// new value of ePROVIDER is therefore native here until it is listed.
bool bIsNative(const CNAVXConnection& clConnection) {
    const ePROVIDER eProvider = clConnection.eGetProvider();
    return eProvider != ePROVIDER::Server && eProvider != ePROVIDER::Local && eProvider != ePROVIDER::None;
}

}  // namespace

// All or nothing: either each session reached has been asked to start, or those that did start are
// rolled back and the first error goes to the caller.
void CTableManager::xStartTransactionCS() {
    std::vector<CNAVXConnection*> apclStarted;
    try {
        ForEachOpenedServer(*this, [&](CNAVXConnection& clConnection) {
            // Read before the call, so that a connection that already had a transaction stays out
            // of the list. The clean-up after a refusal must not roll back work that began
            // earlier.
            const bool bHadOne = clConnection.bIsTransactionInProgress();
            clConnection.xStartTransactionCS(m_pclContext);
            if (!bHadOne && clConnection.bIsTransactionInProgress()) apclStarted.push_back(&clConnection);
        });
    } catch (...) {
        // The context opens no transaction after a refusal: the servers that did start one would keep it for ever.
        for (CNAVXConnection* pclConnection : apclStarted) {
            // A roll back that fails is swallowed here: the remaining connections still get
            // theirs, and the refusal that led here stays the error reported.
            try {
                pclConnection->xRollBackTransactionCS(m_pclContext);
            } catch (...) {
            }
            // Cleared even when the roll back threw; otherwise the connection would still count as
            // being in a transaction, and the next start would take it for one that had one.
            pclConnection->SetTransactionInProgress(false);
        }
        // Rethrows the refusal itself: the exceptions caught in the loop are already done with at
        // this point.
        throw;
    }
}

// Goes through each connection that the cursor yields, without the once per session filter that
// the start uses.
void CTableManager::xCommitTransactionCS() {
    uint32_t nCursor = 0;
    for (CNAVXConnection* pclConnection; bParseConnectionCS(&nCursor, &pclConnection);)
        pclConnection->xCommitTransactionCS(m_pclContext);
}

void CTableManager::xRollBackTransactionCS(Text pszName) {
    // Comes before the servers are asked, so that the cached pages are dropped even when a roll
    // back below throws.
    CCacheManager::InvalidatePageTRS(pszName);
    uint32_t nCursor = 0;
    for (CNAVXConnection* pclConnection; bParseConnectionCS(&nCursor, &pclConnection);)
        pclConnection->xRollBackTransactionCS(m_pclContext);
}

// Works on the list of server connections, opened or not, rather than on the cursor used by the
// commit and the roll back.
void CTableManager::xRollBackAllInterruptedTransactionCS() {
    for (const CRef<CNAVXConnection>& pclConnection : apclServers(*this))
        pclConnection->xRollBackAllInterruptedTransactionCS(m_pclContext);
}

// Stops at the first server that reports an interrupted transaction, whose answer is then in the
// four output values. `pdwTransaction` is read after each answer and must not be null.
bool CTableManager::xbInterruptedTransactionCS(uint32_t* pdwTransaction, CKLDSTR* psStation, CKLDSTR* psApplication,
                                               CKLDSTR* psMachine) {
    for (const CRef<CNAVXConnection>& pclConnection : apclServers(*this)) {
        try {
            pclConnection->xInterruptedTransactionCS(m_pclContext, pdwTransaction, psStation, psApplication, psMachine);
        } catch (const CXError& clError) {
            // A server that cannot be reached has nothing to say; the next one is asked.
            const uint32_t nCode = clError.nGetUserErrorCode();
            // Only these three link errors mean that the server is out of reach. Skipping to the
            // next one also skips the test below, so that a number left by the failed call is not
            // taken for an answer.
            if (nCode == err::ServerLinkFailed || nCode == err::ServerTimeout || nCode == err::ServerLinkClosed)
                continue;
            throw;
        }
        // The number, not a return value, tells whether this server has one to report.
        if (*pdwTransaction != CNAVXConnection::NoTransaction) return true;
    }
    return false;
}

void CTableManager::xStartTransactionNA() {
    // The tables of a native connection reach its driver without opening it: the connections in use are the opened
    // ones and those of the opened native tables. A table opened later joins on its own (xJoinTransactionNA).
    std::vector<CRef<CNAVXConnection>> apclInUse;
    // Counted references keep these connections alive until the whole start, or its undoing, is
    // over.
    for (CRef<CNAVXConnection>& pclConnection : apclGetConnections())
        if (bIsNative(*pclConnection) && pclConnection->bUserOpened()) apclInUse.push_back(std::move(pclConnection));
    // The same connection may enter the list several times: one opened by the user and serving two
    // opened tables is there three times. The loop that joins them sorts this out.
    for (CDataAccess* pclAccess : apclGetOpenedDataAccesses())
        if (CNAVXConnection* pclConnection = __pclNativeConnectionOf(pclAccess))
            apclInUse.push_back(CRef<CNAVXConnection>::Share(pclConnection));

    // Plain pointers are enough, since `apclInUse` outlives this list and holds the references.
    std::vector<CNAVXConnection*> apclStarted;
    try {
        for (const CRef<CNAVXConnection>& pclConnection : apclInUse) {
            // Passes over the repeats in the list, and also a connection that joined before this
            // call, which a failure here must then leave in its transaction.
            if (pclConnection->bInContextTransaction()) continue;
            pclConnection->xJoinContextTransaction();
            apclStarted.push_back(pclConnection.get());
        }
    } catch (...) {
        // Each joined connection gets its roll back even if an earlier one fails. Those failures
        // are not rethrown, because the error that stopped the start is the one to report.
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

// Unlike the commit, where an exception leaves the loop at once, a failure is kept back until each
// native connection has been asked to roll back; the first one is thrown at the end.
void CTableManager::xRollBackTransactionNA() {
    CClosingSteps clSteps;
    for (const CRef<CNAVXConnection>& pclConnection : apclGetConnections())
        if (bIsNative(*pclConnection)) clSteps.Run([&] { pclConnection->xEndContextTransaction(false); });
    clSteps.xThrowFirstFailure();
}

// Does nothing for a query or for a table that is not native, so it can be called for a data
// access of another kind.
void CTableManager::xJoinTransactionNA(CDataAccess* pclAccess) {
    if (CNAVXConnection* pclConnection = __pclNativeConnectionOf(pclAccess)) pclConnection->xJoinContextTransaction();
}

// Null means that the data access has no part in a native transaction: it is a query, has no table
// or description, or its table or connection is not native.
CNAVXConnection* CTableManager::__pclNativeConnectionOf(CDataAccess* pclAccess) {
    const CTable* pclTable = pclAccess->vbQuery() ? nullptr : pclAccess->pclGetTable();
    if (!pclTable || pclTable->eGetType() != eDATATYPE::Native) return nullptr;
    // Adopt takes over the reference that the call hands out, so that it is released on each way
    // out.
    const auto pclDescription = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pclAccess));
    if (!pclDescription) return nullptr;
    CNAVXConnection* pclConnection = xpclGetConnection(pclDescription.get(), false, true);
    return pclConnection && bIsNative(*pclConnection) ? pclConnection : nullptr;
}
