// What every connection has, and those made by a native driver.
#include "native/NAVXConnection.h"

#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "client/VXClient.h"
#include "component/InformationDLL.h"
#include "context/Context.h"
#include "host/CollecteurTopo.h"
#include "host/NADriver.h"
#include "host/VM.h"
#include "native/NAVXConnectionDescription.h"
#include "native/NativeError.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "values/Any.h"

namespace {

// These two tell a commit from a rollback in the error that __xEndTransaction raises.
constexpr uint32_t nCommitSite = 1;
constexpr uint32_t nRollBackSite = 2;

// For places where a second exception must not get out: the destructor, and the handler in
// xJoinContextTransaction.
template <class Step>
void IgnoreFailure(Step fnStep) {
    try {
        fnStep();
    } catch (...) {
        // The connection ends all the same.
    }
}

}  // namespace

CNAVXConnection::CNAVXConnection() = default;

CNAVXConnection::CNAVXConnection(CContext* pclContext, CNAVXConnectionDescription* pclDescription,
                                 bool bDynamicallyDescribed)
    : m_pclDescription(CRef<CNAVXConnectionDescription>::Share(pclDescription)),
      m_bDynamicallyDescribed(bDynamicallyDescribed),
      m_pclContext(pclContext) {}

CNAVXConnection::~CNAVXConnection() {
    if (m_bOpened) IgnoreFailure([this] { xClose(); });
    // Counts down a copy, because a rollback that fails leaves m_nNativeTransactions as it was and
    // a loop on the member would not end.
    for (int32_t n = m_nNativeTransactions; n > 0; --n) IgnoreFailure([this] { xTransactionRollBack(nullptr); });
    // The driver is still held here if the closing or a rollback failed.
    if (m_piDriver) gpclVXManager->ReleaseDriver(m_piDriver);
    __ReleaseClients();
}

uint32_t CNAVXConnection::nGetContextID() const {
    return m_pclContext ? m_pclContext->nGetContextID() : 0;
}

ePROVIDER CNAVXConnection::eGetProvider() const {
    return m_pclDescription ? m_pclDescription->eGetProvider() : ePROVIDER::None;
}

const char* CNAVXConnection::pszGetSourceName() const {
    const char* pszSource = m_pclDescription->pszGetConnectionDataBase();
    return pszSource ? pszSource : "";
}

void CNAVXConnection::xOpen(CTableManager* pclManager) {
    if (eGetProvider() == ePROVIDER::Server)
        _xOpenCS(pclManager);
    else if (eGetProvider() != ePROVIDER::Local)
        _xOpenNative();
    // Reached only when the opening did not throw. A local connection has nothing to connect and
    // is just marked open.
    m_bOpened = true;
}

void CNAVXConnection::xClose() {
    if (eGetProvider() == ePROVIDER::Server) return _xCloseCS();
    // A refusal throws before the flag is cleared, so the connection still counts as open and
    // keeps its driver.
    if (m_piDriver && !m_piDriver->bDisconnect(m_pclDescription.get())) __xThrowDriverError();
    // Must precede _xReleaseDriver, which keeps the driver of an open connection.
    m_bOpened = false;
    _xReleaseDriver();
}

bool CNAVXConnection::bValidConnection() {
    if (!m_bOpened) return false;
    if (eGetProvider() == ePROVIDER::Local) return true;
    if (const CVXClient* pclClient = pclGetVXClient()) return pclClient->bIsSocketOpen();
    // A driver older than ConnectionTest is not asked, and its open connection is taken as valid.
    return m_piDriver && (m_piDriver->nGetVersion() < driverversion::ConnectionTest ||
                          m_piDriver->bIsConnectionValid(m_pclDescription.get()));
}

void CNAVXConnection::__ReportTopology(int32_t nKind, const char* pszText) const {
    ICollecteurTopo* piCollector = CInformationDLL::ms_piCollecteurTopo;
    // The collector is optional; without a context or a machine the report carries 0.
    if (!piCollector) return;
    IVM* piVM = m_pclContext ? m_pclContext->piGetVM() : nullptr;
    piCollector->Report(piVM ? piVM->nGetTopologyValue() : 0, nKind, pszText);
}

// Fetches the driver at first need and keeps it until _xReleaseDriver finds neither an open
// connection nor a counted transaction.
INADriver& CNAVXConnection::__xiDriver() {
    if (!m_piDriver) m_piDriver = gpclVXManager->xpiGetDriver(eGetProvider());
    return *m_piDriver;
}

void CNAVXConnection::_xReleaseDriver() {
    // An unfinished transaction keeps the driver even after xClose, because its commit or rollback
    // still has to go through it.
    if (m_piDriver && !m_bOpened && m_nNativeTransactions == 0)
        gpclVXManager->ReleaseDriver(std::exchange(m_piDriver, nullptr));
}

// Needs a driver in m_piDriver, since the error is read from it.
void CNAVXConnection::__xThrowDriverError() {
    CNativeError::xThrowNativeError(m_piDriver->piGetLastError(m_pclDescription.get()), m_pclDescription.get());
}

void CNAVXConnection::_xOpenNative() {
    // On a refused connect the error is read from the driver first, and only the unwinding then
    // gives the driver back. The flag is cleared before that, or _xReleaseDriver would keep it.
    ScopeFail clUndo([this] {
        m_bOpened = false;
        _xReleaseDriver();
    });
    if (!__xiDriver().bConnect(m_pclDescription.get())) __xThrowDriverError();
    if (m_pclContext && m_pclContext->bIsTransactionInProgress()) {
        // What the program writes here from now on belongs to its transaction, or the connection is not opened.
        ScopeFail clDisconnect([this] { m_piDriver->bDisconnect(m_pclDescription.get()); });
        xJoinContextTransaction();
    }
    // Comes last, so an opening that failed is not reported.
    __ReportTopology(topology::NativeAccess, pszGetSourceName());
}

void CNAVXConnection::xConnexionDiagnostic(char** ppszResult, const char* pszRequest, uint32_t dwFlags) {
    CAny clResult;
    if (m_piDriver && !m_piDriver->bConnexionDiagnostic(&clResult, m_pclDescription.get(), pszRequest, dwFlags))
        __xThrowDriverError();
    const char* pszText = nullptr;
    // Tries to read the result as text directly, and if that fails converts it to text in place
    // and reads it again. Without a driver the result is empty and the answer is "".
    if (!clResult.bIsEmpty() && clResult.nGetPCXSTR(&pszText) != result::Ok &&
        !result::bFailed(clResult.nCastTo(type::Text)))
        clResult.nGetPCXSTR(&pszText);
    *ppszResult = STR_xpszCreate(pszText ? pszText : "");
}

void CNAVXConnection::xTransactionBegin(const char* pszName) {
    INADriver& iDriver = __xiDriver();
    // Counted after the driver is obtained but before it is asked: failing to get one counts
    // nothing, while a refused begin must be balanced by a rollback.
    ++m_nNativeTransactions;
    if (!iDriver.bTransactionBegin(m_pclDescription.get(), pszName)) __xThrowDriverError();
}

void CNAVXConnection::xTransactionCommit(const char* pszName) {
    __xEndTransaction(true, pszName);
}

void CNAVXConnection::xTransactionRollBack(const char* pszName) {
    __xEndTransaction(false, pszName);
}

void CNAVXConnection::xJoinContextTransaction() {
    // Joining twice has no effect, so the context's transaction counts once per connection.
    if (m_bInContextTransaction) return;
    try {
        xTransactionBegin(nullptr);
    } catch (...) {
        // The context opens nothing on a refusal: the begin it counted is taken back.
        IgnoreFailure([this] { xTransactionRollBack(nullptr); });
        throw;
    }
    m_bInContextTransaction = true;
}

void CNAVXConnection::xEndContextTransaction(bool bCommit) {
    if (!m_bInContextTransaction) return;
    __xEndTransaction(bCommit, nullptr);
    // Cleared only after success: a refused end leaves the connection in the transaction, and the
    // call can be repeated.
    m_bInContextTransaction = false;
}

void CNAVXConnection::__xEndTransaction(bool bCommit, const char* pszName) {
    // A count above 0 also means that m_piDriver is set, because _xReleaseDriver keeps it until
    // the count is 0. The call below relies on this.
    if (m_nNativeTransactions == 0)
        xThrowError(family::Connection, bCommit ? nCommitSite : nRollBackSite, err::NoNativeTransaction,
                    m_pclDescription->pszGetName());
    const auto pfnEnd = bCommit ? &INADriver::bTransactionCommit : &INADriver::bTransactionRollBack;
    if (!(m_piDriver->*pfnEnd)(m_pclDescription.get(), pszName)) __xThrowDriverError();
    // Only an accepted end is counted off. After two begins the first commit leaves 1 and the
    // driver stays; the second leaves 0, and a closed connection then gives the driver back.
    --m_nNativeTransactions;
    _xReleaseDriver();
}

void CNAVXConnection::vxCopyContext(CContext* pclContext, CNAVXConnection* pclSource, CHashTableBounce* pclMap,
                                    ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Registered before the description is copied, so that a lookup in pclMap during that copy
    // already finds this object.
    xRegisterCopy(pclMap, pclSource, this);
    m_pclDescription = CRef<CNAVXConnectionDescription>::Share(
        xpclCopyOf(pclSource->m_pclDescription.get(), pclContext, pclMap, piInfo, dwOptions));
    m_bOpened = pclSource->m_bOpened;
    m_bAutoDestructOnClose = pclSource->m_bAutoDestructOnClose;
    m_bDynamicallyDescribed = pclSource->m_bDynamicallyDescribed;
    // The transactions stay with the source. Copying the count would make this object's destructor
    // roll back what it never began.
    m_nNativeTransactions = 0;
    m_bInContextTransaction = false;
    // A refusal shows at the copy's first use.
    if (pclSource->m_piDriver && __xiDriver().nGetVersion() >= driverversion::ConnectCopies && m_bOpened)
        m_piDriver->bConnect(m_pclDescription.get());

    // Kept aside until vxPatchCopyContext; until then dwGetSessionId answers handle::NoSession.
    m_dwSavedSessionId = pclSource->m_dwSessionId;
    CContext* pclCopiedContext = pclFindCopy(pclMap, pclSource->m_pclContext);
    // Prefers the copy of the source's own context, and takes the given one when the map has none.
    // It is set before AttachSessionCopy, whose context number comes from it.
    m_pclContext = pclCopiedContext ? pclCopiedContext : pclContext;
    if (CVXClient* pclClient = pclSource->pclGetVXClient()) {
        // Source and copy share one client, so the copy takes a reference of its own.
        pclClient->dwAddRef();
        m_pclVXClient = pclClient;
        pclClient->AttachSessionCopy(this, nGetContextID(), pclSource);
        piInfo->AddSrv(pclClient);
    }
    m_clSessionKey = pclSource->m_clSessionKey;
}

CNAVXConnection* CNAVXConnection::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Frees the half-made copy if copying throws; on success the caller receives the ownership.
    auto pclCopy = std::make_unique<CNAVXConnection>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

void CNAVXConnection::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx*, bool bRegistered) {
    // The identifier is moved out of its holding place, which goes back to NoSession. When
    // xbBeginPatch answers false nothing changes.
    if (xbBeginPatch(pclMap, this, bRegistered)) m_dwSessionId = std::exchange(m_dwSavedSessionId, handle::NoSession);
}
