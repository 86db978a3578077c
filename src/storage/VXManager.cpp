/*
 * Gives the engine's contexts the things they share: the machine's services, libraries loaded on
 * demand, native drivers, SQL connection numbers and cryptographic objects. Much of the work is
 * forwarded to registries built in the constructor; the code here adds locking, lookups at first
 * need, and the turning of exceptions into a filled error or a false result. Services, connection
 * numbers and cryptographic objects are guarded by separate locks. A new service registry discards
 * the pointers obtained from the former one, so the next request looks them up again.
 */
#include "storage/VXManager.h"

#include <cstring>
#include <map>

#include "base/CryptHomeMade.h"
#include "base/CryptRC5.h"
#include "base/HMAC.h"
#include "base/RZBuffer.h"
#include "base/RZRandom.h"
#include "base/Ref.h"
#include "base/SHA160.h"
#include "base/SharedLibrary.h"
#include "base/SimpleBuffer.h"
#include "base/WinDrawing.h"
#include "component/BaseExecutionDLL.h"
#include "host/LibShop.h"
#include "host/NADriver.h"
#include "host/ParametreExecution.h"
#include "host/UnicodeManager.h"
#include "host/VMData.h"
#include "host/VXTransaction.h"
#include "storage/ActionQueue.h"
#include "storage/AnalysisRegistry.h"
#include "storage/ContextRegistry.h"
#include "storage/HashNativeDriver.h"
#include "storage/SiblingLibrary.h"
#include "storage/TableRegistry.h"
#include "storage/VXError.h"

namespace {

// Used for the session cipher and for the generator's cipher alike. RC5 output depends on the
// round count, so both ends of a session must agree on it.
constexpr int nSessionCipherRounds = 16;
constexpr uint32_t dwSQLLibraryVersion = 58;
constexpr uint32_t dwSmallestFrameSize = 100;
constexpr uint32_t dwLastSQLServerMode = 2;
// Only names the library in an error; the lookup itself goes through the handle of the module
// already in memory.
constexpr const char* pszMachineLibrary = "rz140vm.so";

}  // namespace

// Member order matters: the HMAC takes the address of the digest and the generator that of its
// cipher, so each must be declared after the object it points to. The HMAC is built on the very
// digest that AddRefCrypto hands out.
struct CVXManager::stCrypto {
    CSHA160 clDigest;
    CHMAC clHMAC{&clDigest, false};
    CCryptRC5 clRandomCipher{nSessionCipherRounds};  ///< its own, since the generator replaces the key
    CRZRandom clRandom{&clRandomCipher};
};

// Maps a connection identifier to its reference count. An identifier is in use exactly while it
// has an entry, so no entry stays at zero once the lock is released.
struct CVXManager::stSQLConnections {
    std::mutex clLock;
    std::map<int32_t, uint32_t> mapReferences;
};

CVXManager::CVXManager()
    : m_pclContexts(std::make_unique<CContextRegistry>()),
      m_pclTables(std::make_unique<CTableRegistry>()),
      m_pclAnalyses(std::make_unique<CAnalysisRegistry>()),
      m_pclSQLLibrary(std::make_unique<CSiblingLibrary>("rz140sql.so", dwSQLLibraryVersion, &gnIDSQL)),
      m_pclTransactionLibrary(std::make_unique<CSiblingLibrary>("rz140trs.so")),
      m_pclDrivers(std::make_unique<CHashNativeDriver>()),
      m_pclActions(std::make_unique<CActionQueue>()),
      m_pstSQLConnections(std::make_unique<stSQLConnections>()),
      m_pclCryptHomeMade(std::make_unique<CCryptHomeMade>()),
      m_pclCryptRC5(std::make_unique<CCryptRC5>(nSessionCipherRounds)) {}

CVXManager::~CVXManager() {
    // While every member is still there for what the libraries do as they end.
    m_pclTransactionLibrary->Unload();
    m_pclSQLLibrary->Unload();
    m_pclDrivers->UnloadAll();
    XGDI_TermInterface();
}

bool CVXManager::bIsWebServer() {
    return CInformationDLL::ms_nCodeProduitExecution == setting::WebServerProduct;
}

// The machine can store any number through the address it was given, so the value is checked on
// reading. One that is too small gives the default, not the minimum: 99 becomes 0xB00000, while
// 100 stays 100.
uint32_t CVXManager::dwGetTailleTrame() const {
    const uint32_t dwSize = m_dwFrameSize;
    return dwSize < dwSmallestFrameSize ? dwDefaultFrameSize : dwSize;
}

// Modes 0 to 2 pass unchanged and anything above falls back to 1. As the field is unsigned, a -1
// written through its address reads as a huge number and also gives 1.
uint32_t CVXManager::dwGetModeSQLServer() const {
    const uint32_t dwMode = m_dwSQLServerMode;
    return dwMode > dwLastSQLServerMode ? 1 : dwMode;
}

void CVXManager::SetLibShop(ILibShop* piLibShop) {
    const CCriticalScope clSection(m_clServicesLock);
    m_piLibShop = piLibShop;
    // These pointers came from the former registry. Clearing the flag with them lets the new
    // registry be asked once for the Unicode service.
    m_piUnicodeManager = nullptr;
    m_bUnicodeAsked = false;
    m_piVMManager = nullptr;
    XGDI_TermInterface();
    CXError clIgnored;  // the engine works without thumbnails
    if (piLibShop) XGDI_bQueryInterface(piLibShop, &clIgnored);
}

void CVXManager::SetParametreExecution(IParametreExecution* piParameters) {
    m_piParameters = piParameters;
    char szPhrase[1024] = "";
    if (piParameters) piParameters->nLitChaineSection("SECURITY", "PASSPHRASE", "", szPhrase, sizeof szPhrase);
    // Reached with null parameters too; an empty phrase is passed on as null.
    CRZBuffer::SetDefaultPassPhrase(*szPhrase ? szPhrase : nullptr);
}

IUnicodeManager* CVXManager::piGetUnicodeManager() {
    // Every Unicode key comes through here.
    if (IUnicodeManager* piKnown = m_piUnicodeManager.load(std::memory_order_acquire)) return piKnown;
    const CCriticalScope clSection(m_clServicesLock);
    // The registry is tested first, so a call made before there is one does not use up the single
    // attempt. After a failed lookup the flag stays set, and later calls return null without
    // asking again.
    if (m_piLibShop && !std::exchange(m_bUnicodeAsked, true)) {
        CXError clIgnored;
        m_piUnicodeManager = static_cast<IUnicodeManager*>(m_piLibShop->pGetInterface(
            service::Unicode, library::Machine, IUnicodeManager::pszServiceName, &clIgnored));
    }
    return m_piUnicodeManager;
}

IUnicodeManager* CVXManager::xpiGetUnicodeManager() {
    IUnicodeManager* piService = piGetUnicodeManager();
    if (!piService) xThrowError(family::Manager, 3, err::UnicodeUnavailable);
    return piService;
}

IXImage* CVXManager::piGetImage() {
    const CRef<IXGDI> piDrawing = CRef<IXGDI>::Adopt(XGDI_piGetInterface());
    return piDrawing ? piDrawing->piGetImage() : nullptr;
}

IVMServeurManager* CVXManager::xpiGetVMManager() {
    const CCriticalScope clSection(m_clServicesLock);
    // Unlike the Unicode lookup, a failure is not remembered: the next call asks the registry
    // again. A null answer without an error is returned as null.
    if (m_piLibShop && !m_piVMManager) {
        CXError clError;
        m_piVMManager = static_cast<IVMServeurManager*>(m_piLibShop->pGetInterface(
            service::ServerManager, library::Machine, IVMServeurManager::pszServiceName, &clError));
        if (!m_piVMManager && clError.bIsError()) throw clError;
    }
    return m_piVMManager;
}

// The machine is running already: loading it as a sibling would initialise it a second time, and end it too early.
IVMProjet* CVXManager::pGetVMProjetInterface(int32_t nService, CXError* pclError) {
    void* (*pfQueryProxy)(int32_t);
    // The entry is called only once it has been bound. A missing entry and a null service both end
    // in the same error below.
    void* pService = bBindLibraryEntry(CBaseExecutionDLL::s_hGetHinstanceVM(), "pQueryProxy", pfQueryProxy)
                         ? pfQueryProxy(nService)
                         : nullptr;
    if (!pService) bSetErrorForKL_And_RetFALSE(pclError, family::Manager, 4, err::LibraryLoadFailed, pszMachineLibrary);
    return static_cast<IVMProjet*>(pService);
}

void CVXManager::FreeVMProjetInterface(int32_t, IVMProjet* piService) {
    if (piService) piService->Release();
}

std::shared_ptr<CContext> CVXManager::pclGetContextFromID(uint32_t nContext) const {
    return m_pclContexts->pclFind(nContext);
}

void* CVXManager::pGetSQLInterface(int32_t nService, CXError* pclError) {
    try {
        return m_pclSQLLibrary->xpGetService(nService);
    } catch (...) {
        if (pclError) *pclError = clErrorOfCurrentException(family::Manager, 5);
        return nullptr;
    }
}

void CVXManager::FreeSQLInterface(int32_t, void* pService) {
    // The pointer arrives without its type, and this cast adjusts no address. It is correct only
    // while ILentService lies at the very start of the service object.
    if (pService) static_cast<ILentService*>(pService)->Release();
}

IVXTransaction* CVXManager::pGetTRSInterface(int32_t nService, CXError* pclError) {
    try {
        if (nService != service::Transaction) xThrowError(family::Manager, 6, err::OperationUnavailable);
        void* pService = nullptr;
        void* hLibrary = nullptr;
        // The registry is tried first and the sibling library second. Service and handle are
        // always replaced together, because Init must receive the handle of the library that
        // supplied the service.
        if (m_piLibShop) {
            CXError clIgnored;  // a registry need not offer it
            pService = m_piLibShop->pGetInterface(nService, library::Transactions, "VXTransaction", &clIgnored);
            hLibrary = m_piLibShop->hGetLibrary(library::Transactions);
        }
        if (!pService) {
            pService = m_pclTransactionLibrary->xpGetService(nService);
            hLibrary = m_pclTransactionLibrary->hGetLibrary();
        }
        auto* piTransaction = static_cast<IVXTransaction*>(pService);
        piTransaction->Init(hLibrary);
        return piTransaction;
    } catch (...) {
        if (pclError) *pclError = clErrorOfCurrentException(family::Manager, 7);
        return nullptr;
    }
}

void CVXManager::FreeTRSInterface(int32_t, IVXTransaction* piService) {
    if (piService) piService->Release();
}

int32_t CVXManager::nGetNumNativeDll(ePROVIDER eProvider) {
    return CHashNativeDriver::nGetDriverNumber(eProvider);
}

INADriver* CVXManager::xpiGetDriver7(int32_t nDriver) {
    return m_pclDrivers->xpiGet(nDriver);
}

void CVXManager::ReleaseDriver(INADriver* piDriver) {
    m_pclDrivers->Release(piDriver);
}

uint32_t CVXManager::dwGetDriverCompatibility(const INADriver* piDriver) const {
    return m_pclDrivers->dwGetCompatibility(piDriver);
}

bool CVXManager::bDLLNAPresente(int32_t nDriver, const char* pszLibrary) {
    try {
        // Really loads the driver, then gives the reference straight back, so a library that
        // nobody else holds is unloaded again. Any exception counts as absent.
        m_pclDrivers->Release(m_pclDrivers->xpiGet(nDriver, pszLibrary));
        return true;
    } catch (...) {
        return false;
    }
}

void CVXManager::NotifyDriversForContextClose(uint32_t nContext) {
    m_pclDrivers->ForEach([&](INADriver& iDriver) { iDriver.NotifyContextClose(nContext); });
}

int32_t CVXManager::xnAddSQLConnexionRef(int32_t nConnection) {
    const std::lock_guard clGuard(m_pstSQLConnections->clLock);
    std::map<int32_t, uint32_t>& mapReferences = m_pstSQLConnections->mapReferences;
    // Takes the lowest free number: with 1, 2 and 4 in use, the loop stops at 3. Released numbers
    // are therefore reused.
    if (nConnection == -1)
        for (nConnection = 1; mapReferences.contains(nConnection);) ++nConnection;
    // A missing entry is created at zero, so a new number starts with one reference.
    ++mapReferences[nConnection];
    return nConnection;
}

void CVXManager::ReleaseSQLConnexionRef(int32_t nConnection) {
    const std::lock_guard clGuard(m_pstSQLConnections->clLock);
    std::map<int32_t, uint32_t>& mapReferences = m_pstSQLConnections->mapReferences;
    // An unknown number is ignored. The entry must go when its count reaches zero, or the search
    // for a free number would keep skipping it.
    if (const auto itSlot = mapReferences.find(nConnection); itSlot != mapReferences.end() && --itSlot->second == 0)
        mapReferences.erase(itSlot);
}

void CVXManager::AddRefCrypto(CHMAC** ppclHMAC, IMessageDigest** ppiDigest, CRZRandom** ppclRandom,
                              CCriticalSection** ppclLock) {
    const CCriticalScope clSection(m_clCryptoLock);
    // Built for the first user and counted afterwards, so a failed construction leaves the count
    // unchanged. The lock handed out belongs to the manager and outlives these objects.
    if (!m_pstCrypto) m_pstCrypto = std::make_unique<stCrypto>();
    ++m_nCryptoUsers;
    *ppclHMAC = &m_pstCrypto->clHMAC;
    *ppiDigest = &m_pstCrypto->clDigest;
    *ppclRandom = &m_pstCrypto->clRandom;
    *ppclLock = &m_clCryptoLock;
}

void CVXManager::ReleaseRefCrypto() {
    const CCriticalScope clSection(m_clCryptoLock);
    // A surplus release is ignored; without the test, the unsigned count would wrap around and the
    // objects would never be freed.
    if (m_nCryptoUsers > 0 && --m_nCryptoUsers == 0) m_pstCrypto.reset();
}

void CVXManager::ComputePassWordHash(CSimpleBuffer* pclHash, const char* pszPassword) {
    CSHA160 clDigest;
    if (pszPassword)
        clDigest.AddData(reinterpret_cast<const uint8_t*>(pszPassword),
                         static_cast<uint32_t>(std::strlen(pszPassword)));
    // The buffer must have its full size before the digest is written straight into it.
    pclHash->SetSize(CSHA160::DigestSize);
    clDigest.FinalDigest(pclHash->pGetBuffer());
}

void CVXManager::AddActionClient(CActionClient* pclAction) {
    // Queued before the machine is told, so that the action is already there when the main thread
    // comes for it. Without machine data it simply stays in the queue.
    m_pclActions->Push(pclAction);
    if (IVMData* piVMData = piGetVMData()) piVMData->dwAction(vmaction::ClientActionWaits, 0);
}

void CVXManager::VSurAppelServeur(uint32_t dwCode, const char* pszName, IAppelMethode* piCall) {
    m_pclActions->Bind(dwCode, pszName, piCall);
}
