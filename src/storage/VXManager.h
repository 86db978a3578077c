#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/CriticalSection.h"
#include "host/Services.h"
#include "host/VXManager.h"
#include "storage/Options.h"

class CActionClient;
class CActionQueue;
class CAnalysis;
class CAnalysisRegistry;
class CBufferCom;
class CComThreadPool;
class CComposanteVardex;
class CContext;
class CContextRegistry;
class CCopyContextInfo;
class CCrypt;
class CHMAC;
class CHashInfoCpyCtx;
class CHashNativeDriver;
class CRZBuffer;
class CRZRandom;
class CSQLRequete;
class CSiblingLibrary;
class CSimpleBuffer;
class CTable;
class CTableManager;
class CTableRegistry;
class CVXClient;
class IAppelMethode;
class IMessageDigest;
class INADriver;
class IUnicodeManager;
class IVXTransaction;
class IXImage;
struct _stCHARTAB;

/// The single engine manager of the process: what the contexts share. Apart from its start, its end and the machine's
/// setters, any thread may call it.
class CVXManager : public IVXManager {
public:
    static constexpr int32_t nDefaultRetries = 50;
    static constexpr uint32_t dwDefaultFrameSize = 0xB00000;

    CVXManager();
    virtual ~CVXManager();

    int32_t nGetVersion() override { return 11; }
    int32_t nGetCompatSince() override { return 2; }
    int32_t nGetDllNum() override { return nVardexLibrary; }

    // Start and end

    /// Sets up the index-block cache and the memory limits; a second call does nothing.
    bool bInit();
    /// Chooses the engine-wide mode, once the product settings are known.
    void Init2();
    /// Destroys the remaining contexts, the cache and the drivers.
    void Term();

    // Settings

    /// The mode in which tables open unless the program chooses one.
    _eVMODE eGetMode() const { return m_eMode; }
    /// Whether the engine runs inside the web-application server.
    static bool bIsWebServer();

    /// How often a lock, and a read of a locked record, are tried again; -1 sets no practical limit. Every connected
    /// server is told of a change.
    void SetVNbEssais(int32_t nRetries);
    void SetVNbEssaisLecture(int32_t nRetries);
    int32_t nGetVNbEssais() const { return m_nLockRetries.load(std::memory_order_relaxed); }
    int32_t nGetVNbEssaisLecture() const { return m_nReadRetries.load(std::memory_order_relaxed); }

    // The machine writes these two through their addresses; the context then calls the matching Correct operation.
    uint32_t* pdwGetTailleTrame() { return &m_dwFrameSize; }
    uint32_t dwGetTailleTrame() const;
    void CorrectTailleTrame() { m_dwFrameSize = dwGetTailleTrame(); }
    uint32_t* pdwGetModeSQLServer() { return &m_dwSQLServerMode; }
    uint32_t dwGetModeSQLServer() const;
    void CorrectModeSQLServer() { m_dwSQLServerMode = dwGetModeSQLServer(); }

    /// Gives a table manager the connections and file settings of the execution parameters. It calls this whenever it
    /// has opened an analysis.
    void xApplyExecutionParameters(CTableManager* pclManager) const;

    /// Passes the character set on to the drivers and to every context.
    void ChangeCharset(int32_t nCharset, _stCHARTAB* pstTable);

    // The machine's services. The getters add no reference, and give null for a service that is not there.

    void SetVMData(IVMData* piVMData) override { m_piVMData = piVMData; }
    /// Also binds the drawing service.
    void SetLibShop(ILibShop* piLibShop) override;
    /// Also takes the default pass phrase, when the parameters set one.
    void SetParametreExecution(IParametreExecution* piParameters) override;
    IVMData* piGetVMData() const { return m_piVMData; }
    ILibShop* piGetLibShop() const { return m_piLibShop; }

    IUnicodeManager* piGetUnicodeManager();
    /// Throws err::UnicodeUnavailable instead of giving null.
    IUnicodeManager* xpiGetUnicodeManager();
    /// The object that makes thumbnails.
    IXImage* piGetImage();
    /// Null without a registry; throws the error of a registry that refuses.
    IVMServeurManager* xpiGetVMManager();
    /// service::Project, to be given back; null, with the error filled, when the machine offers none.
    IVMProjet* pGetVMProjetInterface(int32_t nService, CXError* pclError);
    void FreeVMProjetInterface(int32_t nService, IVMProjet* piService);

    // Contexts

    /// A new registered context, with one outside reference.
    CContext* xpclGetContext();
    IVXContext* xpclGetCopyOfContext(IVXContext* piSource, CXError* pclError) override;
    /// Unregisters a context, waits until no other thread holds it, and destroys it.
    void DestroyContext(CContext* pclContext);
    /// Null for an unknown number. The context is not destroyed while the result is held: never store it.
    std::shared_ptr<CContext> pclGetContextFromID(uint32_t nContext) const;
    /// Unbinds every context that is bound to the component object.
    void TermComposante(CComposanteVardex* pclComponent);
    CSQLRequete* pclGetRequeteFromIdTimer(uintptr_t nTimer) const;

    // Shared tables

    /// Held for the whole of a find-or-create, and taken before any lock of the operations below.
    CCriticalSection& clGetTableListLock() { return m_clTableListLock; }
    /// Registers a table under its identification, or else its name, with a reference of the registry's own.
    void xAddTable(CTable* pclTable);
    /// Adds a reference for the caller.
    bool xbFindTable(CTable** ppclTable, const char* pszIdentification);
    void AddRefVXManager(CTable* pclTable);
    /// Gives a reference back. True when only the registry's was left, and the table has gone with it.
    bool bReleaseTable(CTable* pclTable);
    /// Removes a context's locks from every table, even when one of them fails.
    void xDeleteAllLocks(uint32_t nContext);
    /// Sets the mode of every table that this table manager has open.
    void xSetAllMode(CTableManager* pclManager, uint32_t nContext, _eVMODE eMode, _eVLOCKMETHOD eMethod);

    // Shared analyses

    /// With one reference, which goes back through CloseAnalysis as every later one does. Contexts share an analysis
    /// as long as they give the same content and password. The last two arguments may be null.
    CAnalysis* xpclOpenAnalysis(const char* pszPath, const char* pszPassword, CSimpleBuffer* pclContent,
                                const char* pszExtra);
    void CloseAnalysis(CAnalysis* pclAnalysis);

    // Sibling libraries, loaded at first need. The getters never throw: they give null and fill the error, if any.

    /// One of the SQL library's service:: numbers; the caller casts the result to that service's interface, whose
    /// first base is ILentService.
    void* pGetSQLInterface(int32_t nService, CXError* pclError);
    void FreeSQLInterface(int32_t nService, void* pService);
    /// A new initialised interface for service::Transaction.
    IVXTransaction* pGetTRSInterface(int32_t nService, CXError* pclError);
    void FreeTRSInterface(int32_t nService, IVXTransaction* piService);

    // Native-access drivers

    /// The driver number of a provider; -1 when it has none.
    static int32_t nGetNumNativeDll(ePROVIDER eProvider);
    /// With one reference, for ReleaseDriver. Never null: throws err::LibraryLoadFailed.
    INADriver* xpiGetDriver(ePROVIDER eProvider) { return xpiGetDriver7(nGetNumNativeDll(eProvider)); }
    INADriver* xpiGetDriver7(int32_t nDriver);
    /// The last reference unloads the library.
    void ReleaseDriver(INADriver* piDriver);
    /// The number that the library of a held driver answered to bDLLCompatible.
    uint32_t dwGetDriverCompatibility(const INADriver* piDriver) const;
    /// Whether a driver can be loaded: from `pszLibrary`, or from its own library when that is null or empty.
    bool bDLLNAPresente(int32_t nDriver, const char* pszLibrary);
    void NotifyDriversForContextClose(uint32_t nContext);

    // Identifiers of the SQL functions, unique in the process and counted from 1

    /// A new connection identifier for -1; otherwise one more reference on that one. Returns the identifier.
    int32_t xnAddSQLConnexionRef(int32_t nConnection);
    void ReleaseSQLConnexionRef(int32_t nConnection);
    int32_t nGetNewSQLIdRequete() { return ++m_nLastSQLQuery; }

    // Servers

    void xAddComThreadPoolRef();
    void ReleaseComThreadPool();
    /// For a holder of a reference.
    CComThreadPool* pclGetComThreadPool() const { return m_pclComThreadPool; }
    void InitCacheManagerWithRef();
    void ReleaseCacheManager();
    /// Opens every broken session again, and restores what each context had on its servers. The caller holds no table
    /// manager's lock; other contexts go on meanwhile.
    void xReconnecte();

    /// Packs the `*pnLength` bytes of a frame into the buffer's compressed side, the first `nSkip` as they are. The
    /// length becomes that of the result.
    void Compress(CBufferCom* pclBuffer, uint32_t* pnLength, uint32_t nSkip);
    /// Unpacks the `*pnLength` bytes of the compressed side into the buffer's own data; the length becomes the plain
    /// one. False for a damaged block.
    [[nodiscard]] bool UnCompress(CBufferCom* pclBuffer, uint32_t* pnLength);

    /// The ciphers of the sessions, used under this lock and always with a key.
    CCriticalSection& clGetCipherLock() { return m_clCipherLock; }
    CCrypt& clGetCryptHomeMade() { return *m_pclCryptHomeMade; }
    CCrypt& clGetCryptRC5() { return *m_pclCryptRC5; }
    /// The shared digests and generator, with the lock under which they are used, until ReleaseRefCrypto.
    void AddRefCrypto(CHMAC** ppclHMAC, IMessageDigest** ppiDigest, CRZRandom** ppclRandom,
                      CCriticalSection** ppclLock);
    void ReleaseRefCrypto();
    /// The digest under which a server knows a password; null is the empty password.
    static void ComputePassWordHash(CSimpleBuffer* pclHash, const char* pszPassword);

    // Actions for the main thread

    /// Takes over a server's action; a local one is shared with its context, as CActionClient describes.
    void AddActionClient(CActionClient* pclAction);
    bool bGetAction(IVM* piVM, CXError* pclError) override;
    /// Binds an action code to a procedure, whose reference it takes over, or else to the name of a window. With
    /// neither, the code loses its binding.
    void VSurAppelServeur(uint32_t dwCode, const char* pszName, IAppelMethode* piCall);

private:
    struct stCrypto;
    struct stSQLConnections;

    CContext* __xpclCopyContext(CContext* pclSource);
    void __xCopyOfContextServeur(CContext* pclSource, CContext* pclCopy, CCopyContextInfo* pclInfo);
    static void __DeSerialiseAnswerCopyContext(const CVXClient* pclServer, CHashInfoCpyCtx* pclNewReferences,
                                               CRZBuffer* pclAnswer);
    CContext* __xpclRegister(std::unique_ptr<CContext> pclContext);
    void __DestroyAllContexts();
    void __DiscardActions();
    void __SetRetries(std::atomic<int32_t>& nSetting, int32_t nKind, int32_t nRetries);

    bool m_bInitialised = false;
    _eVMODE m_eMode = _eVMODE::SingleUser;
    std::atomic<int32_t> m_nLockRetries = nDefaultRetries;
    std::atomic<int32_t> m_nReadRetries = nDefaultRetries;
    uint32_t m_dwFrameSize = dwDefaultFrameSize;
    uint32_t m_dwSQLServerMode = 1;

    std::atomic<IVMData*> m_piVMData = nullptr;
    ILibShop* m_piLibShop = nullptr;
    IParametreExecution* m_piParameters = nullptr;
    CCriticalSection m_clServicesLock;
    std::atomic<IUnicodeManager*> m_piUnicodeManager = nullptr;
    bool m_bUnicodeAsked = false;
    IVMServeurManager* m_piVMManager = nullptr;

    std::unique_ptr<CContextRegistry> m_pclContexts;
    CCriticalSection m_clTableListLock;
    std::unique_ptr<CTableRegistry> m_pclTables;
    std::unique_ptr<CAnalysisRegistry> m_pclAnalyses;
    std::unique_ptr<CSiblingLibrary> m_pclSQLLibrary;
    std::unique_ptr<CSiblingLibrary> m_pclTransactionLibrary;
    std::unique_ptr<CHashNativeDriver> m_pclDrivers;
    std::unique_ptr<CActionQueue> m_pclActions;

    std::unique_ptr<stSQLConnections> m_pstSQLConnections;
    std::atomic<int32_t> m_nLastSQLQuery = 0;

    /// Guards the pool and gpclCacheManager, and is taken last: a connection opens under its table manager's lock, and
    /// takes it then. Neither a receive thread nor a worker needs it.
    CCriticalSection m_clConnectionLock;
    /// One reconnection at a time. It is taken first: a reconnection takes the table managers' locks, and opens
    /// connections, while it holds it.
    CCriticalSection m_clReconnectionLock;
    CComThreadPool* m_pclComThreadPool = nullptr;
    uint32_t m_nComThreadPoolUsers = 0;
    uint32_t m_nCacheManagerUsers = 0;

    CCriticalSection m_clCipherLock;
    std::unique_ptr<CCrypt> m_pclCryptHomeMade;
    std::unique_ptr<CCrypt> m_pclCryptRC5;
    CCriticalSection m_clCryptoLock;
    std::unique_ptr<stCrypto> m_pstCrypto;
    uint32_t m_nCryptoUsers = 0;
};

/// Set from bInitLibrary to TermLibrary.
inline CVXManager* gpclVXManager = nullptr;

/// One of the SQL library's services, borrowed for a scope. Empty, with the error filled, when it is not available.
template <class TService>
class CSQLService {
public:
    CSQLService(int32_t nService, CXError* pclError)
        : m_nService(nService), m_pService(gpclVXManager->pGetSQLInterface(nService, pclError)) {}
    ~CSQLService() { gpclVXManager->FreeSQLInterface(m_nService, m_pService); }
    CSQLService(const CSQLService&) = delete;
    CSQLService& operator=(const CSQLService&) = delete;

    explicit operator bool() const { return m_pService != nullptr; }
    TService* get() const { return static_cast<TService*>(m_pService); }
    TService* operator->() const { return get(); }

private:
    const int32_t m_nService;
    void* const m_pService;
};

/// Gives a driver back: `const CDriverRef piDriver(gpclVXManager->xpiGetDriver(eProvider));`.
struct stReleaseDriver {
    void operator()(INADriver* piDriver) const { gpclVXManager->ReleaseDriver(piDriver); }
};
using CDriverRef = std::unique_ptr<INADriver, stReleaseDriver>;
