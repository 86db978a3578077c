// A connection's session on a database server.
#include <string>

#include "access/DataAccess.h"
#include "base/HashTableBounce.h"
#include "base/Scope.h"
#include "client/ReconnectInfo.h"
#include "client/SerialiseClientServeur.h"
#include "client/SessionFactory.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "context/Context.h"
#include "host/CollecteurTopo.h"
#include "items/Record.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

// Runs a connection's session on a database server through a CVXClient: opening, closing,
// transactions, reconnection and the message that ends it. _xOpenCS obtains the session and joins
// a transaction its context has already begun; _xCloseCS ends the session and gives up the
// clients. The session id, the client and m_bTransactionInProgress are shared state, and the
// closing paths use them before they clear them. Start, commit and roll-back reach the server only
// when it supports transactions and the flag shows that there is something to do.
constexpr uint32_t nLostTransactionSite = 3;
constexpr uint32_t nNoSourceSite = 4;

/// False for a lost link, and for what the engine cannot tell from one.
bool bIsRefusal(const CXError& clError) {
    // An error counts as the engine's own when it carries this module's name or a code managed by
    // VX. Even then a disconnection code makes the answer false, and _xOpenCS leaves
    // m_bOpeningServer set.
    const bool bOwn =
        std::string_view(clError.pszGetModName()) == gszModuleName || __bErrorManagedByVX(clError.nGetUserErrorCode());
    return bOwn && !__bDeconnectError(__nGetUserErrorCodeFromInternalUserErrorCode(&clError));
}

}  // namespace

// Without a client the answer is false, so a method that tests a capability first can use
// pclGetVXClient() without its own null test.
bool CNAVXConnection::bIsFoncSupported(eFONC_CS eCapability) const {
    const CVXClient* pclClient = pclGetVXClient();
    return pclClient && pclClient->bIsFoncSupported(eCapability);
}

eBUFFER_CRYPTMETHOD CNAVXConnection::eGetCryptMethode() const {
    return m_pclDescription->eGetCryptMethode();
}

bool CNAVXConnection::bCompress() const {
    return m_pclDescription->bGetCompression();
}

uint32_t CNAVXConnection::xdwCheck(uint32_t dwResult, CSerialiseClientServeur* pclBody) const {
    return pclBody->xdwCheck(dwResult, pclGetVXClient(), pszGetSourceName());
}

// Differs from xdwCheck only in the name passed with the result: the default database in place of
// the source name.
uint32_t CNAVXConnection::__xdwCheckOnDatabase(uint32_t dwResult, CSerialiseClientServeur* pclBody) const {
    return pclBody->xdwCheck(dwResult, pclGetVXClient(), m_pclDescription->pszGetConnectionDefaultDataBase());
}

void CNAVXConnection::SetVXClient(CVXClient* pclClient) {
    // The guard holds the given client from the start, so the early return below gives it up
    // again, while release() hands it over to m_pclVXClient.
    CClientRef pclGiven(pclClient);
    // The id is cleared even when the same client is given again, so a new session id has to be
    // stored after this call, not before it.
    m_dwSessionId = handle::NoSession;
    if (CVXClient* pclFormer = pclGetVXClient()) {
        pclFormer->DetachSession(this);
        gpclCacheManager->DiscardObjectRefOfSession(this, pclFormer);
        if (pclFormer == pclClient) return;
        // A replaced client is detached at once but stays in this list until __ReleaseClients
        // closes it.
        m_apclFormerClients.push_back(pclFormer);
    }
    m_pclVXClient = pclGiven.release();
}

// Each client is detached and its cached object references are dropped before FermeVXClient, after
// which this connection no longer uses the pointer.
void CNAVXConnection::__ReleaseClients() {
    const auto Release = [this](CVXClient* pclClient) {
        pclClient->DetachSession(this);
        gpclCacheManager->DiscardObjectRefOfSession(this, pclClient);
        CCacheManager::FermeVXClient(pclClient);
    };
    // The field and the list are emptied before their clients are closed, so a second call finds
    // nothing and no client is closed twice.
    if (CVXClient* pclClient = m_pclVXClient.exchange(nullptr)) Release(pclClient);
    for (CVXClient* pclFormer : std::exchange(m_apclFormerClients, {})) Release(pclFormer);
}

void CNAVXConnection::_xOpenCS(CTableManager* pclManager) {
    // This test comes before the flag is set, so a missing server name never looks like an opening
    // that could be resumed.
    if (!*pszGetSourceName())
        xThrowError(family::Connection, nNoSourceSite, err::ServerNameMissing, m_pclDescription->pszGetName());
    // While this is set, xReconnect accepts the connection although m_bOpened may still be false.
    m_bOpeningServer = true;
    try {
        CNAVXConnection* const pclSession = this;
        CSessionFactory().xpclGetSession(m_pclContext && m_pclContext->bAutoCreate(), &pclSession, 1);

        std::string strPlace = pszGetSourceName();
        if (const char* pszDatabase = m_pclDescription->pszGetConnectionDefaultDataBase(); pszDatabase && *pszDatabase)
            strPlace.append("/").append(pszDatabase);
        __ReportTopology(topology::Server, strPlace.c_str());
        // A context may have begun its transaction before this server was opened. This runs after
        // the session call because xStartTransactionCS returns without doing anything when there
        // is no client.
        if (m_pclContext && m_pclContext->bIsTransactionInProgress() && !pclManager->bIsServerInTransaction(this))
            xStartTransactionCS(m_pclContext);
    } catch (const CXError& clError) {
        // Only a refusal ends the opening state. After a lost link the flag stays set, so
        // xReconnect can still add this session to its list.
        if (bIsRefusal(clError)) m_bOpeningServer = false;
        throw;
    }
    m_bOpeningServer = false;
}

// Closing goes on whatever the server answers: exceptions from the exchange are swallowed, and the
// local state is then reset. The clients are released last because the roll-back and the close
// requests go through them.
void CNAVXConnection::_xCloseCS() {
    m_bOpened = false;
    CVXClient* pclClient = pclGetVXClient();
    try {
        if (pclClient && m_dwSessionId != handle::NoSession) __xCloseSession(*pclClient);
    } catch (...) {
        // A server ends by itself what a lost link leaves behind.
    }
    // Whatever the server heard, the next session is in no transaction.
    m_bTransactionInProgress = false;
    __ReleaseClients();
}

void CNAVXConnection::__xCloseSession(CVXClient& clClient) {
    // The context on the server is closed only with the last of its connections; a connection
    // without a context counts as the last.
    const bool bLast = !m_pclContext || m_pclContext->pclGetTableManager()->bIsLastConnectionCSOnContext(this);
    try {
        // The roll-back and the freeing of positions need a live session, so they come before the
        // close requests. An error from either goes no further than this block.
        xRollBackTransactionCS(m_pclContext);
        gpclCacheManager->FreePositionObjectRefOnServer(this);
    } catch (const CXError&) {
        // No reason to leave the session open.
    }

    CSerialiseClientServeur clReply;
    // One combined request is preferred. Otherwise the context is closed first, if this is its
    // last connection, and then the session, with the extended form where the server supports it.
    if (bLast && clClient.bIsFoncSupported(eFONC_CS::CloseContextAndSession)) {
        clClient.dwCloseContextAndSession(m_dwSessionId, nGetContextID(), &clReply);
    } else {
        if (bLast) clClient.dwCloseContext(nGetContextID(), &clReply);
        if (clClient.bIsFoncSupported(eFONC_CS::CloseSessionEx))
            clClient.dwCloseSessionEx(m_dwSessionId, nGetContextID(), &clReply);
        else
            clClient.dwCloseSession(m_dwSessionId, &clReply);
    }
    // The results of the close requests are not examined, so the id is dropped whatever the server
    // replied.
    m_dwSessionId = handle::NoSession;
}

void CNAVXConnection::xReconnect(CReconnectInfo* pclInfo) {
    if (!(m_bOpened || m_bOpeningServer) || eGetProvider() != ePROVIDER::Server) return;
    const CVXClient* pclClient = pclGetVXClient();
    // With a client, a closed socket or a broken state means a lost link. Without one, the link
    // counts as lost only during an opening, so an opened connection that has no client is left
    // alone.
    const bool bLost = pclClient ? !pclClient->bIsSocketOpen() || pclClient->bIsBroken() : m_bOpeningServer;
    if (!bLost) return;
    // A new session could not carry on the transaction of the lost one, so this throws instead of
    // adding the connection to the list.
    if (m_bTransactionInProgress)
        xThrowError(family::Connection, nLostTransactionSite, err::ReconnectInTransaction,
                    m_pclDescription->pszGetName());
    pclInfo->AddSession(this);
}

// Writes what the server needs to end these accesses, and the session too if nothing else holds
// the connection, into a message that the caller sends. The local state is cleared here, before
// any reply.
void CNAVXConnection::TerminateCS(std::span<const uint32_t> adwAccesses, CSerialiseClientServeur* pclBody) {
    // Each access holds one reference and one more remains besides. With 3 accesses, a count of 4
    // means the last use, while 5 means that another holder keeps the session open.
    const bool bLast = dwGetRefCount() == adwAccesses.size() + 1;
    const bool bLastOnContext =
        bLast && (!m_pclContext || m_pclContext->pclGetTableManager()->bIsLastConnectionCSOnContext(this));
    const bool bRollBack = bLast && m_bTransactionInProgress;
    // The flags and the session id are written before the block below resets them.
    pclBody->AddPart([&](CRZBuffer& clPart) {
        clPart << uint8_t{bRollBack} << uint8_t{bLastOnContext} << uint8_t{bLast} << dwGetSessionId();
    });
    gpclCacheManager->GetPositionObjectRefOnServer(pclBody, this);
    pclBody->AddPart([&](CRZBuffer& clPart) {
        // handle::None ends the list, so an access without a handle is left out; written here, it
        // would cut the list short. It still counts in the releases below.
        for (const uint32_t dwAccess : adwAccesses)
            if (dwAccess != handle::None) clPart << dwAccess;
        clPart << handle::None;
    });

    if (bLast) {
        m_bTransactionInProgress = false;
        m_bOpened = false;
        m_dwSessionId = handle::NoSession;
        __ReleaseClients();
    }
    // The loop stops as soon as dwRelease returns 0, because the connection may no longer exist
    // then and must not be touched.
    for (size_t n = adwAccesses.size(); n > 0 && dwRelease() != 0; --n) {
    }
}

// Connections can share a client, so the caller passes one table through a whole round. If two
// connections share a client, the first gets true and the second false. The capability test comes
// first and also rules out a null client.
bool CNAVXConnection::__xbFirstToTell(eFONC_CS eCapability, CHashTableBounce* pclClientsDone) {
    CVXClient* pclClient = pclGetVXClient();
    if (!bIsFoncSupported(eCapability) || m_dwSessionId == handle::NoSession || pclClientsDone->bGetElement(pclClient))
        return false;
    pclClientsDone->xAddElement(pclClient, pclClient);
    return true;
}

void CNAVXConnection::xSetLocale(uint32_t dwLocale, CHashTableBounce* pclClientsDone) {
    if (__xbFirstToTell(eFONC_CS::CharacterSet, pclClientsDone)) pclGetVXClient()->SetLocale(this, dwLocale);
}

void CNAVXConnection::xChangeNation(uint32_t dwNation, CHashTableBounce* pclClientsDone) {
    if (__xbFirstToTell(eFONC_CS::Nation, pclClientsDone)) pclGetVXClient()->SetNation(this, dwNation);
}

void CNAVXConnection::xStartTransactionCS(CContext* pclContext) {
    if (m_bTransactionInProgress || !bIsFoncSupported(eFONC_CS::Transactions)) return;
    CSerialiseClientServeur clReply;
    __xdwCheckOnDatabase(
        pclGetVXClient()->dwStartTransaction(this, pclContext->nGetContextID(), pclContext->pszGetVPoste(),
                                             pclContext->pszGetTRSFileList(), 0, &clReply),
        &clReply);
    // Set only after the check, so an exception from it leaves the connection outside a
    // transaction and a later call can try again.
    m_bTransactionInProgress = true;
}

void CNAVXConnection::xCommitTransactionCS(CContext* pclContext) {
    if (!m_bTransactionInProgress || !bIsFoncSupported(eFONC_CS::Transactions)) return;
    CSerialiseClientServeur clReply;
    __xdwCheckOnDatabase(pclGetVXClient()->dwCommitTransaction(this, pclContext->nGetContextID(), &clReply), &clReply);
    // An exception from the check leaves the flag set, so a roll-back can still be sent.
    m_bTransactionInProgress = false;
}

void CNAVXConnection::xRollBackTransactionCS(CContext* pclContext) {
    if (!m_bTransactionInProgress || !bIsFoncSupported(eFONC_CS::Transactions)) return;
    CSerialiseClientServeur clReply;
    xdwCheck(pclGetVXClient()->dwRollBackTransaction(this, pclContext->nGetContextID(), &clReply), &clReply);
    // Cleared before the records are restored: the server has already rolled back, even if reading
    // the images fails.
    m_bTransactionInProgress = false;
    if (bIsFoncSupported(eFONC_CS::RollBackImages)) __xRestoreRecords(pclContext, clReply);
}

// Puts the record images from a roll-back reply back into the open accesses. Part 1 holds the
// number of entries; part 0 holds, for each entry, a database, a physical name and a record.
void CNAVXConnection::__xRestoreRecords(CContext* pclContext, CSerialiseClientServeur& clReply) {
    clReply.bDeserialisation();
    const auto nRecords = clReply.pclGetRZBufferPartie(1, true)->Read<uint32_t>();
    CRZBuffer* pclEntries = clReply.pclGetRZBufferPartie(0, true);
    for (uint32_t i = 0; i < nRecords; ++i) {
        const char* pszDatabase = pclEntries->xpszGetString();
        const char* pszPhysicalName = pclEntries->xpszGetString();
        // The record is read before the access is looked up, so that the buffer moves on to the
        // next entry even when this one is skipped.
        const auto pclRecord = CRef<CRecord>::Share(
            CSerialiseClientServeur::xpclDeserializeObjectCS<CRecord>(pclEntries, pclGetVXClient(), 0));
        CDataAccess* pclAccess =
            pclContext->pclGetTableManager()->pclGetDataAccessCSFromPhysicalName(this, pszDatabase, pszPhysicalName);
        if (!pclAccess) continue;
        // A deleted image passes on only its identity; any other image replaces everything.
        const uint32_t dwOptions = pclRecord->bIsDeleted() ? recordclone::Identity : recordclone::All;
        for (CRecord* pclTarget : {pclAccess->pclGetCurrentRecord(), pclAccess->pclGetOriginalRecord()})
            if (pclTarget) pclAccess->vxClone(pclRecord.get(), pclTarget, dwOptions);
    }
}

// The connection is opened on demand, since the interrupted-transaction requests can come before
// any other use of it.
bool CNAVXConnection::__xbOpenForTransactions(CContext* pclContext) {
    if (!m_bOpened) xOpen(pclContext->pclGetTableManager());
    return bIsFoncSupported(eFONC_CS::Transactions);
}

void CNAVXConnection::xRollBackAllInterruptedTransactionCS(CContext* pclContext) {
    if (!__xbOpenForTransactions(pclContext)) return;
    CSerialiseClientServeur clReply;
    xdwCheck(pclGetVXClient()->dwRollBackAllInterruptedTransaction(this, pclContext->nGetContextID(), &clReply),
             &clReply);
}

void CNAVXConnection::xRollBackAllInterruptedTransactionCSOnDatabase(CContext* pclContext, const char* pszDatabase) {
    if (!__xbOpenForTransactions(pclContext)) return;
    CSerialiseClientServeur clReply;
    xdwCheck(pclGetVXClient()->dwRollBackAllInterruptedTransactionOnDatabase(this, pclContext->nGetContextID(),
                                                                             pszDatabase, &clReply),
             &clReply);
}

void CNAVXConnection::xInterruptedTransactionCS(CContext* pclContext, uint32_t* pdwTransaction, CKLDSTR* psStation,
                                                CKLDSTR* psApplication, CKLDSTR* psMachine) {
    *pdwTransaction = NoTransaction;
    if (!__xbOpenForTransactions(pclContext)) return;
    CSerialiseClientServeur clReply;
    uint32_t dwTransaction = NoTransaction;
    char* apszTexts[3] = {};
    // The texts are freed on every way out, including an exception from the check.
    const ScopeExit clFree([&] {
        for (char* pszText : apszTexts) STR_Delete(pszText);
    });
    __xdwCheckOnDatabase(
        pclGetVXClient()->dwInterruptedTransaction(this, pclContext->nGetContextID(), &dwTransaction, &apszTexts[0],
                                                   &apszTexts[1], &apszTexts[2], &clReply),
        &clReply);
    // With no interrupted transaction the three strings keep the values the caller gave them; only
    // the number is reset.
    if (dwTransaction == NoTransaction) return;
    *pdwTransaction = dwTransaction;
    *psStation = CKLDSTR(apszTexts[0]);
    *psApplication = CKLDSTR(apszTexts[1]);
    *psMachine = CKLDSTR(apszTexts[2]);
}
