// The closing of accesses, and the opening and closing of the analysis.
#include <algorithm>

#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "base/Scope.h"
#include "client/GarbageCollector.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "clientcache/DataAccessVXClient.h"
#include "clientcache/SnapShotVXClient.h"
#include "commands/ComposanteVardex.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

namespace {

/// Each session writes that many parts into a request that ends accesses.
constexpr uint32_t PartsPerSession = 3;

// ServerTable is left out on purpose of these kinds: callers that must also close a server table
// test for it separately.
bool bIsOnTable(eDATAACCESSTYPE eKind) {
    return eKind == eDATAACCESSTYPE::Table || eKind == eDATAACCESSTYPE::JournalTable ||
           eKind == eDATAACCESSTYPE::NativeTable || eKind == eDATAACCESSTYPE::NativeQuery;
}

// The access is asked for its table only when its kind has one; for other kinds the answer is
// false.
bool bIsOnNativeTable(const CDataAccess& clAccess) {
    const CTable* pclTable = bIsOnTable(clAccess.eGetAccessType()) ? clAccess.pclGetTable() : nullptr;
    return pclTable && pclTable->eGetType() == eDATATYPE::Native;
}

}  // namespace

// ---- One access

void CTableManager::CloseDataAccess(IDataAccess* piAccess) {
    CloseDataAccess(static_cast<CDataAccess*>(piAccess));
}

void CTableManager::CloseDataAccess(CDataAccess* pclAccess) {
    if (!pclAccess) return;
    // Any thread comes here for an access that nobody holds, and the context's error is only its command's to read.
    CXError* pclError = m_pclContext->pclGetError();
    if (pclAccess->dwGetRefCount() > 0 && pclError->pclGetDataAccess() == pclAccess) {
        // Read before DeleteInfo, which gives back the error's reference. With a count of 1 the
        // error was the last holder, and the access may be gone after the call, so nothing below
        // may touch it. With a count of 2 one holder is left and the closing goes on.
        const bool bLastHolder = pclAccess->dwGetRefCount() == 1;
        pclError->DeleteInfo(EIT_DATAACCESS);
        if (bLastHolder) return;
    }
    if (pclAccess->vbSnapShot() || pclAccess->vbQuery()) {
        // The section is let go while the filling stops, since the thread that fills may need it
        // to finish.
        const CCriticalRelease clWaiting(*this);
        pclAccess->StopFilling();
    }

    // The count is read again here because dropping the error's reference above may have changed
    // it.
    if (pclAccess->dwGetRefCount() > 0)
        __CloseHeldDataAccess(pclAccess);
    else
        __CloseUnheldDataAccess(pclAccess);
}

void CTableManager::__CloseHeldDataAccess(CDataAccess* pclAccess) {
    // What can fail is done here: the release that follows may run inside a destructor, and reports nothing.
    CClosingSteps clSteps;
    // With a single holder the release below ends the access, and only the native close, which can
    // fail, is brought forward. With more holders the access is taken out of the registry and
    // closed now, while the object lives on until the others let go.
    if (pclAccess->dwGetRefCount() == 1) {
        if (bIsOnNativeTable(*pclAccess)) clSteps.Run([&] { pclAccess->xVFerme(true); });
    } else {
        const CCriticalScope clSection(*this);
        // An access that is no longer registered was closed before. Returning here, ahead of
        // dwRelease, keeps a second close from giving back a reference twice.
        if (!__bUnregister(pclAccess)) return;
        // The registry's own reference, counted apart from the holders' references that dwRelease
        // gives back.
        pclAccess->dwTMRelease();
        DeleteDataAccessPosition(pclAccess);
        const eDATAACCESSTYPE eKind = pclAccess->eGetAccessType();
        if (bIsOnTable(eKind) || eKind == eDATAACCESSTYPE::ServerTable) clSteps.Run([&] { pclAccess->xVFerme(true); });
    }
    // Reached even when xVFerme failed: the failure is kept in clSteps and thrown only after the
    // reference has been given back.
    pclAccess->dwRelease();
    clSteps.xThrowFirstFailure();
}

void CTableManager::__CloseUnheldDataAccess(CDataAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    {
        // m_clKeptLock guards the remembered accesses and the registry of accesses; it is taken
        // inside the manager's section, and that order must stay the same everywhere here.
        const CCriticalScope clKept(m_clKeptLock);
        if (m_pclTriggerAccess == pclAccess) m_pclTriggerAccess = nullptr;
    }
    DeleteDataAccessPosition(pclAccess);
    // Gives back the registry's reference only if there was one. The manager reference that
    // __FreeDataAccess drops is still held, so the access stays usable for the steps below.
    if (__bUnregister(pclAccess)) pclAccess->dwTMRelease();

    if (bIsOnTable(pclAccess->eGetAccessType()))
        __CloseTableAccess(pclAccess);
    else
        __FreeDataAccess(pclAccess);
}

// Returns true only for the call that really removes the access. The last used access is forgotten
// in either case.
bool CTableManager::__bUnregister(CDataAccess* pclAccess) {
    const CCriticalScope clKept(m_clKeptLock);
    if (m_pclLastUsedAccess == pclAccess) m_pclLastUsedAccess = nullptr;
    // The pointer is compared, not just the name, since another access may be registered under the
    // same name and must keep its entry. The abbreviation is treated the same way.
    if (m_clAccesses.pGetElement(pclAccess->pszGetNAME()) != pclAccess) return false;
    m_clAccesses.xbDeleteElement(pclAccess->pszGetNAME());
    if (m_clAccesses.pGetElement(pclAccess->pszGetABBREVIATION()) == pclAccess)
        m_clAccesses.xbDeleteElement(pclAccess->pszGetABBREVIATION());
    return true;
}

void CTableManager::__CloseTableAccess(CDataAccess* pclAccess) {
    // Nobody asks this temporary for its failure, so an error while closing does not leave this
    // method, which may be running inside a destructor.
    if (bIsOnNativeTable(*pclAccess)) CClosingSteps().Run([&] { pclAccess->xVFerme(true); });
    // An access that is closed has given its table and its description back already.
    CTable* pclTable = pclAccess->pclGetTable();
    if (!pclTable) return __FreeDataAccess(pclAccess);

    // The name is copied and the table referenced before the access is freed, because both are
    // needed afterwards and the access may be the one keeping them.
    const CTString sName = pclAccess->pszGetName();
    gpclVXManager->AddRefVXManager(pclTable);
    __FreeDataAccess(pclAccess);
    ReleaseTableAndDescription(pclTable, sName.pszGet(), true);
}

void CTableManager::__FreeDataAccess(CDataAccess* pclAccess) {
    // The parameters of a file outlive its accesses; those of a view or a query go with the last one.
    CDataAccessParameters* pclOwn = pclAccess->pclGetDataAccessParameters();
    // Transient means a view or query whose parameters are the very ones registered under its
    // name; parameters held in any other way are left alone.
    const bool bTransient = (pclAccess->vbSnapShot() || pclAccess->vbQuery()) &&
                            m_clParameters.pGetElement(pclAccess->pszGetName()) == pclOwn;
    // This extra reference keeps the parameters valid across the release of the access, so their
    // count can be read afterwards.
    const auto pclParameters = CRef<CDataAccessParameters>::Share(bTransient ? pclOwn : nullptr);

    uint32_t dwLeft = 0;
    {
        // The end of an access may wait for a server, or for a thread that needs the section.
        const CCriticalRelease clWaiting(*this);
        dwLeft = pclAccess->dwTMRelease();
    }
    // The registry and pclParameters make two. A count of 3 would mean someone else, such as a
    // second access to the same view, still uses the parameters, and they stay.
    constexpr uint32_t dwRegistryAndHere = 2;
    if (dwLeft == 0 && pclParameters && pclParameters->dwGetRefCount() == dwRegistryAndHere)
        FreeDataAccessParameters(pclParameters.get());
}

// ---- Accesses by name

void CTableManager::xCloseDataAccess(Text pszName) {
    // An empty name closes the last used access. A name that is known but not open is accepted
    // silently; only a name that is neither open nor declared throws SourceUnknown.
    const CCriticalScope clSection(*this);
    if (bIsEmptyName(pszName))
        CloseDataAccess(xpclGetLastUsedDataAccess());
    else if (bIsAllName(pszName))
        __CloseAllDataAccess();
    else if (!__bCloseDataAccess(pszName) && !bTableNameExists(pszName))
        xThrowError(family::TableManager, 11, err::SourceUnknown, pszName);
}

// Null goes through CloseDataAccess without effect. After the close the pointer is only compared
// with null, because the access may no longer exist.
bool CTableManager::__bCloseDataAccess(Text pszName) {
    CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszName);
    CloseDataAccess(pclAccess);
    return pclAccess != nullptr;
}

// In the two walks below, a kept access stays alive until its own turn: the registry holds it.

void CTableManager::__CloseAllDataAccess() {
    // One access that fails to close does not stop the others; the first failure is thrown after
    // the walk.
    CClosingSteps clSteps;
    for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) clSteps.Run([&] { CloseDataAccess(pclAccess); });
    clSteps.xThrowFirstFailure();
}

// Unlike the walk above, a failure here ends the loop at once. The path is compared byte for byte,
// case included.
void CTableManager::__CloseAllTableAccess(Text pszTablePath) {
    for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) {
        const CTable* pclTable = pclAccess->bMonoTable() ? pclAccess->pclGetTable() : nullptr;
        if (pclTable && std::string_view(pclTable->pszGetName()) == pszTablePath) CloseDataAccess(pclAccess);
    }
}

bool CTableManager::bCloseDataSource(Text pszName) {
    // The text may belong to the access about to be closed, so the steps after the close use this
    // copy.
    const CTString sName = pszName;
    // Sources described by the analysis are refused before anything is closed.
    if (m_clTableDescs.bGetElement(sName.pszGet(), eTABLEDESCORIGINE::Analysis)) return false;
    __bCloseDataAccess(sName.pszGet());

    std::string sAliased;
    // When both the name and its original are declared descriptions, the alias is cancelled and
    // the source reported by xCancel is closed in its turn. Cancelling first keeps the recursion
    // from meeting the same alias again.
    if (m_clTableDescs.bGetElement(pszGetOriginalName(sName.pszGet()), eTABLEDESCORIGINE::Declared) &&
        m_clTableDescs.bGetElement(sName.pszGet(), eTABLEDESCORIGINE::Declared) &&
        m_clAliases.xCancel(sName.pszGet(), &sAliased))
        bCloseDataSource(sAliased.c_str());
    return true;
}

// ---- The analysis

void CTableManager::xOpenAnalysis(Text pszPath, Text pszPassword, CSimpleBuffer* pclContent, Text pszExtra) {
    const CCriticalScope clSection(*this);
    // The new analysis is opened before the current one is closed, so a failure to open leaves the
    // current one in place.
    CAnalysis* pclAnalysis = gpclVXManager->xpclOpenAnalysis(pszPath, pszPassword, pclContent, pszExtra);
    {
        // Gives the new analysis back if closing the current one throws. The block ends before
        // m_pclAnalysis takes it, so a later failure does not close an analysis that the manager
        // already holds.
        const ScopeFail clGiveBack([&] { gpclVXManager->CloseAnalysis(pclAnalysis); });
        pclAnalysis->FreeTableDescCache();
        CloseCurrentAnalysis();
    }
    m_pclAnalysis = pclAnalysis;
    m_clREP.xInit(pclAnalysis);
    gpclVXManager->xApplyExecutionParameters(this);
}

void CTableManager::CloseCurrentAnalysis() {
    const CCriticalScope clSection(*this);
    // Each step runs whatever happened to the ones before it, and the first failure is thrown at
    // the very end; by then the manager no longer holds an analysis.
    CClosingSteps clSteps;

    // An error may hold an access.
    if (CXError* pclError = m_pclContext->pclGetError(); pclError->bIsError()) pclError->RAZ();
    if (CComposanteVardex* pclComponent = m_pclContext->pclGetComposanteVardex()) pclComponent->RAZError();
    if (m_bQueryBrowseStarted) clSteps.Run([&] { __TerminateQueryBrowseThread(&m_pstQueryBrowseThread, true); });
    {
        const CCriticalScope clKept(m_clKeptLock);
        m_pclLastUsedAccess = nullptr;
    }

    CHashTerminateDataAccess clTerminations;
    // Notes the server accesses while they are still registered. The requests that end them are
    // sent by __TerminateCS further down.
    clSteps.Run([&] { __TerminateDataAccessVXClient(&clTerminations); });
    // Accesses go first, as they use the parameters and descriptions that the next steps free.
    clSteps.Run([&] { __CloseAllDataAccess(); });
    clSteps.Run([&] { __DeleteAllDataAccessParameters(); });
    clSteps.Run([&] { __FreeAllTableDesc(); });
    clSteps.Run([&] { __DeleteAllQueryParametersValue(); });
    clSteps.Run([&] { __DeleteAllLink(); });
    clSteps.Run([&] { CGarbageCollector::CollectAll(); });

    // The member is cleared before the call, so nothing reached from CloseAnalysis finds the old
    // analysis through this manager.
    if (m_pclAnalysis) gpclVXManager->CloseAnalysis(std::exchange(m_pclAnalysis, nullptr));
    m_clREP.Term();

    // Must run before the connections are closed, since the requests travel through their clients.
    clSteps.Run([&] { __TerminateCS(&clTerminations); });
    clSteps.Run([&] { __CloseAllConnections(); });
    clSteps.xThrowFirstFailure();
}

// ---- Servers

void CTableManager::__TerminateDataAccessVXClient(CHashTerminateDataAccess* pclTerminations) {
    for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) {
        const eDATAACCESSTYPE eKind = pclAccess->eGetAccessType();
        if (eKind != eDATAACCESSTYPE::ServerTable && eKind != eDATAACCESSTYPE::ServerSnapShot) continue;
        DeleteDataAccessPosition(pclAccess);
        // Terminating may wait for a server or another thread, so the section is free for that
        // time and is taken back at the end of each turn.
        const CCriticalRelease clWaiting(*this);
        if (eKind == eDATAACCESSTYPE::ServerTable)
            static_cast<CDataAccessVXClient*>(pclAccess)->Terminate(pclTerminations);
        else
            static_cast<CSnapShotVXClient*>(pclAccess)->Terminate(pclTerminations);
    }
}

// Gathers the sessions by client, so that connections sharing a client are ended by one request
// instead of one each.
void CTableManager::__TerminateCS(CHashTerminateDataAccess* pclTerminations) {
    struct stRequest {
        CClientRef pclClient;
        std::unique_ptr<CSerialiseClientServeur> pclBody;
    };
    std::vector<stRequest> astRequests;
    CClosingSteps clSteps;

    pclTerminations->ForEach([&](CNAVXConnection* pclConnection, const std::vector<uint32_t>& adwAccesses) {
        CVXClient* pclClient = pclConnection->pclGetVXClient();
        // Each noted access stands for one reference on the connection. With no client left there
        // is nothing to send, so they are given back here: four accesses, four releases.
        if (!pclClient) {
            // The session is over, and its accesses with it.
            for (size_t n = adwAccesses.size(); n > 0; --n) pclConnection->dwRelease();
            return;
        }
        auto itRequest =
            std::ranges::find(astRequests, pclClient, [](const stRequest& st) { return st.pclClient.get(); });
        if (itRequest == astRequests.end()) {
            // The CClientRef built below takes over this reference, which keeps the client until
            // its request has been sent.
            pclClient->dwAddRef();
            itRequest =
                astRequests.insert(itRequest, {CClientRef(pclClient), std::make_unique<CSerialiseClientServeur>()});
            itRequest->pclBody->InitSerialisation();
        }
        clSteps.Run([&] { pclConnection->TerminateCS(adwAccesses, itRequest->pclBody.get()); });
    });

    for (const stRequest& st : astRequests)
        clSteps.Run([&] {
            // Counted before the serialisation is ended. Two sessions on one client have written 6
            // parts, and 6 / 3 gives 2; a change in what a session writes must be followed by
            // PartsPerSession.
            const uint32_t nSessions = st.pclBody->dwGetNbPartieSerialise() / PartsPerSession;
            st.pclBody->bTermineSerialisation();
            st.pclClient->dwTerminate(nSessions, __nGetContextID(), st.pclBody.get());
        });
    clSteps.xThrowFirstFailure();
}

void CTableManager::UpdateCreateLocale() {
    CNAVXConnection* pclConnection = nullptr;
    // The walk yields open server connections that have a client, so the client needs no null test
    // in the loop.
    for (uint32_t nCursor = 0; bParseConnectionCS(&nCursor, &pclConnection);) {
        if (!pclConnection->bIsFoncSupported(eFONC_CS::CreateLocale)) continue;
        CSerialiseClientServeur clBody;
        pclConnection->pclGetVXClient()->dwSetCreateLocale(pclConnection, __nGetContextID(),
                                                           m_pclContext->pszGetCreateLocale(), &clBody);
    }
}
