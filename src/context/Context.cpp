// The life of a context, its copy for a new thread and its reconnection.
#include "context/Context.h"

#include <vector>

#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "commands/ComposanteVardex.h"
#include "native/NAVXConnection.h"
#include "native/SQLManager.h"
#include "storage/CopyContext.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

/// One step of the end of a context: nobody is left to hear of its failure, and the next steps must still run.
void RunQuietly(CFunctionRef<void()> fnStep) noexcept {
    try {
        fnStep();
    } catch (...) {
    }
}

}  // namespace

// The table manager receives this pointer before the constructor body runs. It is declared last in
// the class, so the other members, such as the error and the locks, already exist by then. The
// reference is bound once to the object that the unique_ptr owns, so that pointer must never be
// reset or replaced.
CContext::CContext(uint32_t nContextID)
    : m_nContextID(nContextID),
      m_pclTableManager(std::make_unique<CTableManager>(this)),
      m_clTableManager(*m_pclTableManager) {}

// The steps run from what depends on the context to the context's own registrations. Each has its
// own RunQuietly, because an exception leaving a destructor would end the program. The managers
// themselves are destroyed after this body, in reverse order of declaration: the table manager
// first, then the SQL manager.
CContext::~CContext() {
    m_clError.RAZ();  // it may hold one of the accesses
    // The exchange empties the member before the library is called, so a failure in the call
    // leaves no stale pointer for the later steps.
    if (m_piTransaction)
        RunQuietly([&] { gpclVXManager->FreeTRSInterface(service::Transaction, std::exchange(m_piTransaction, {})); });
    if (m_pclSQLManager) RunQuietly([&] { m_pclSQLManager->FermeSQLManager(); });
    RunQuietly([&] { m_clTableManager.CloseCurrentAnalysis(); });
    RunQuietly([&] { gpclVXManager->xDeleteAllLocks(m_nContextID); });
    // Must follow the release of the transaction: the tables were kept for as long as it lasted.
    RunQuietly([&] { __ReleaseTransactionTables(); });
    RunQuietly([&] { gpclVXManager->NotifyDriversForContextClose(m_nContextID); });
    RunQuietly([&] { __CloseOnServers(); });
}

void CContext::__CloseOnServers() {
    if (!gpclCacheManager) return;
    // The last connection to go takes the cache manager with it.
    gpclVXManager->InitCacheManagerWithRef();
    // Declared before the list of servers, so it runs after the list is destroyed: the references
    // to the clients are dropped while the cache manager is still held.
    const ScopeExit clRelease([] { gpclVXManager->ReleaseCacheManager(); });

    std::vector<CClientRef> apclServers;
    {
        // The connection lock covers only the listing. The reference taken on each client keeps it
        // alive afterwards, so the requests to the servers below run without holding up other
        // users of the list.
        const CCriticalScope clSection(gpclCacheManager->clGetConnectionLock());
        uint32_t nPosition = 0;
        for (CVXClient* pclServer; gpclCacheManager->bParseVXClient(&nPosition, &pclServer);)
            apclServers.emplace_back(pclServer)->dwAddRef();
    }
    for (const CClientRef& pclServer : apclServers) {
        // One guard for each server: one that does not answer must not keep the others from
        // closing the context.
        RunQuietly([&] {
            CSerialiseClientServeur clBody;
            pclServer->dwCloseContext(m_nContextID, &clBody);
        });
    }
}

void CContext::ExternalAddRef() {
    ++m_nExternalRef;
}

// A context starts with one reference. After one ExternalAddRef the count is 2: the first release
// answers 1, the second destroys the context and answers 0. That 0 is a literal because no member
// may be read after DestroyContext.
int32_t CContext::nExternalRelease() {
    if (--m_nExternalRef > 0) return m_nExternalRef;
    gpclVXManager->DestroyContext(this);
    return 0;
}

int32_t CContext::Release() {
    return nExternalRelease();
}

uint32_t CContext::vnGetContextID() {
    return m_nContextID;
}

// The caller's pointer is set to null before the block is freed. A null address is ignored.
void CContext::FreeMemory(void** ppMemory) {
    if (ppMemory) XMALLOC_Del_(std::exchange(*ppMemory, nullptr));
}

// The cast is unchecked, so the caller must pass a CComposanteVardex or null. The context does not
// own it.
void CContext::ComposanteInit(IKLLibrary* piComponent) {
    m_pclComposante = static_cast<CComposanteVardex*>(piComponent);
}

void CContext::FixeInfo(IInfoProjet* piProject) {
    if (piProject) m_nAutoCreate = piProject->nGetAutoCreate();
}

// A component that is inside a call of the language comes first; otherwise the assistance's
// machine serves, but only while its initialisation count is above 0.
IVM* CContext::piGetVM() {
    if (m_pclComposante && m_pclComposante->bKLCall()) return m_pclComposante->piGetVM();
    return m_nAssistanceInit > 0 ? m_piAssistanceVM : nullptr;
}

int32_t CContext::nGetNbModifiedRecord() {
    return m_nNbModifiedRecord;
}

// The lock keeps two threads from each making a manager at the first call. The context keeps
// ownership of the result.
CSQLManager* CContext::pclGetSQLManager() {
    const CCriticalScope clSection(m_mutexVariables);
    if (!m_pclSQLManager) m_pclSQLManager = std::make_unique<CSQLManager>(this);
    return m_pclSQLManager.get();
}

// Does not make the SQL manager: without one, no query can own the timer, and the answer is null.
CSQLRequete* CContext::pclGetRequeteFromIdTimer(uintptr_t nTimer) {
    const CCriticalScope clSection(m_mutexVariables);
    return m_pclSQLManager ? m_pclSQLManager->pclGetRequeteFromIdTimer(nTimer) : nullptr;
}

bool CContext::bGeneralCheckCardinality() const {
    return m_clTableManager.bGeneralCheckCardinality();
}

bool CContext::bGeneralOnDeleteRule() const {
    return m_clTableManager.bGeneralOnDeleteRule();
}

bool CContext::bGeneralOnUpdateRule() const {
    return m_clTableManager.bGeneralOnUpdateRule();
}

bool CContext::bTableNameExists(Text pszName) const {
    return m_clTableManager.bTableNameExists(pszName);
}

bool CContext::xbItemInTable(Text pszFile, Text pszItem) const {
    return m_clTableManager.xbItemInTable(pszFile, pszItem);
}

CTable* CContext::xpclSwapSnapShotLocalization(CSnapShot* pclResultSet) const {
    return m_clTableManager.xpclSwapSnapShotLocalization(pclResultSet);
}

const char* CContext::pszGetPathJnlOperation() const {
    return m_clTableManager.pszGetPathJnlOperation();
}

const char* CContext::pszGetPwdJnlOperation() const {
    return m_clTableManager.pszGetPwdJnlOperation();
}

const char* CContext::pszGetPwdJnlIdentification() const {
    return m_clTableManager.pszGetPwdJnlIdentification();
}

int32_t CContext::__xnSetStatus(Text pszFile, Text pszItem, eSTATUS eStatus, int32_t nValue) {
    return m_clTableManager.xnSetStatus(pszFile, pszItem, eStatus, nValue);
}

int32_t CContext::__xnSetStatus(Text pszFile, eSTATUS eStatus, int32_t nValue) {
    return m_clTableManager.nSetStatus(pszFile, eStatus, nValue);
}

// The transaction, the assistance, the special modes, the task variables and the two settings of files stay behind.
void CContext::vxCopyContext(CContext* pclContext, CContext* pclSource, CHashTableBounce* pclMap,
                             ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Registered first, so that the parts copied below can find the new context in the map in
    // place of the old one.
    xRegisterCopy(pclMap, pclSource, this);
    const ScopeFail clClearError([&] { __ClearError(); });
    piInfo->AddInfo(nullptr, pclSource->m_nContextID, m_nContextID);

    // Assigns the base part alone; the assignment of a whole context is deleted.
    static_cast<CStateVariables&>(*this) = *pclSource;
    m_stTested = pclSource->m_stTested;
    m_bJournal = pclSource->m_bJournal;
    m_bGereTrigger = pclSource->m_bGereTrigger;
    m_bLockBlock = pclSource->m_bLockBlock;
    m_pclComposante = pclSource->m_pclComposante;
    m_nAutoCreate = pclSource->m_nAutoCreate;
    m_stUtilisateur = pclSource->m_stUtilisateur;
    m_stGroupe = pclSource->m_stGroupe;
    m_clClientInfo = pclSource->m_clClientInfo;

    m_clError = pclSource->m_clError;
    m_clError.DeleteInfo(EIT_DATAACCESS);  // the other thread's
    m_nCurrentErrorIndex = pclSource->m_nCurrentErrorIndex;
    // The source's pointer leads into the source's own error, so a sub-error is looked up again by
    // index in the copy: with index 2, it is sub-error 2 of this m_clError. When the source points
    // to its main error, the initial value here is already right.
    if (pclSource->m_pclCurrentError != &pclSource->m_clError)
        m_pclCurrentError = m_clError.pclGetSubError(m_nCurrentErrorIndex);
    xRegisterCopy(pclMap, &pclSource->m_clError, &m_clError);

    m_clTableManager.vxCopyContext(pclContext, &pclSource->m_clTableManager, pclMap, piInfo, dwOptions);
    // A source that never used SQL leaves this context without a manager too, to be made at first
    // need.
    if (pclSource->m_pclSQLManager)
        pclGetSQLManager()->vxCopyContext(pclContext, pclSource->m_pclSQLManager.get(), pclMap, piInfo, dwOptions);
    bCopystVarSQL55(pclSource->m_stVariableSQL55, &m_stVariableSQL55);
}

void CContext::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) {
    // Second pass, once the copies are in the map. A false answer ends it before the managers are
    // reached.
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    m_clTableManager.vxPatchCopyContext(pclMap, pclNewReferences, false);
    if (m_pclSQLManager) m_pclSQLManager->vxPatchCopyContext(pclMap, pclNewReferences, false);
}

void CContext::xReconnectSession(CReconnectInfo* pclInfo) {
    uint32_t nCursor = 0;
    while (CNAVXConnection* pclConnection = m_clTableManager.pclEnumConnection(&nCursor))
        pclConnection->xReconnect(pclInfo);
}

void CContext::vxReconnect(CReconnectInfo* pclInfo) {
    m_clTableManager.xReconnect(pclInfo);
}

ITableManager* CContext::piGetTableManager() {
    return &m_clTableManager;
}
