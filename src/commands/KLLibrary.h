#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "base/Ref.h"
#include "base/WinTypes.h"
#include "base/XError.h"
#include "host/KLLibrary.h"
#include "host/VM.h"

/// The base of a component object: the frame of the running call, the error that the machine reads after it, and the
/// machine's registry. It takes no lock, so a machine with several threads serialises its calls or takes one object
/// for each thread.
class CKLLibrary : public IKLLibrary {
public:
    static constexpr int32_t nInterfaceVersion = 6;
    static constexpr int32_t nLanguageVersion = 758;
    static constexpr int32_t nLanguageCompatSince = 1;
    static constexpr int32_t nFrench = 0;
    static constexpr int32_t nEnglish = 1;

    // The state that all component objects share; it is written at set-up only.
    static bool bInit(void* hInstance);
    static void Term() {}
    static void* hGetDllInstance() { return m_ghInstance; }
    /// The file is null when the machine has named none.
    static void GetLanguage(int32_t* pnLanguage, const char** ppszFile);
    /// A new object of the engine's own component class.
    static CKLLibrary* pCreateKLL();

    CKLLibrary();
    CKLLibrary(const CKLLibrary&) = delete;
    CKLLibrary& operator=(const CKLLibrary&) = delete;

    int32_t nGetVersion() override { return nInterfaceVersion; }
    int32_t nGetCompatSince() override { return 2; }
    int32_t nGetDllNum() override { return nVardexLibrary; }
    int32_t Release() override;
    void* pQueryProxy(int32_t) override { return nullptr; }
    int32_t nGetLibraryId() override { return nVardexLibrary; }
    int32_t nGetVersionKL() override { return nLanguageVersion; }
    int32_t nGetVersionKLCompat() override { return nLanguageCompatSince; }
    void GetResume(char* pszBuffer, uint32_t dwSize) override;
    void GetDescription(char* pszBuffer, uint32_t dwSize) override;
    const char* pzGetHelpFile() override { return ""; }
    void GetExportTable_OBSOLETE(void**, uint16_t*, void**, uint16_t*, void**, uint16_t*) override;
    void GetPropertyTable_OBSOLETE(void**, uint16_t*, void**, uint16_t*) override;
    CXError* pclGetError() override { return m_pclError.get(); }
    void SetLibShop(ILibShop* piLibShop) override { m_piLibShop = piLibShop; }
    bool SetLanguage(int32_t nLanguage, const char* pszFile) override;
    bool bFinInitKLL() override;
    void TermKLL() override { TermCompo(); }
    bool SetAlphabet(int32_t nCharset, _stCHARTAB* pstTable) override;
    void GetTableSynonyme_OBSOLETE(void**, uint16_t*, void**, uint16_t*, void**, uint16_t*) override;
    uintptr_t InfoComposante(uint32_t dwCode, uintptr_t nIndex) override;
    STKLAppel* ChangeContexteAppel(STKLAppel* pstCall) override { return std::exchange(m_pstAppel, pstCall); }
    void* pRecupereAdresseVariable(STKLAppel* pstCall) override;
    bool bSignaleEcritureVariable(STKLAppel* pstCall) override;

    virtual ~CKLLibrary();
    virtual bool bFinInit() { return true; }
    virtual void TermCompo() {}
    virtual void* pGetVariableAdresse(int32_t) { return nullptr; }
    virtual void EcritVariable(int32_t, int32_t) {}

    ILibShop* piGetLibShop() const { return m_piLibShop; }
    /// Whether a call is running.
    bool bKLCall() const { return m_pstAppel != nullptr; }
    /// The running command's name in the language of the messages; empty outside a command.
    const char* _pszGetNomFonction() const;

    // The component's error.
    template <MessageArgument... Args>
    void RaiseError(MessageFor<Args...> nCode, const Args&... args) {
        m_pclError->SetUserErrorList(nCode, MakeMessageArgs(args...));
    }
    /// Keeps what the machine has just put into the error.
    void RaiseError() {}
    /// Takes over the content of `pclError`; null resets the error.
    void RaiseError(CXError* pclError);
    void RaiseErrorCopy(const CXError* pclError) { m_pclError->Copy(pclError); }
    void RAZError() { m_pclError->RAZ(); }

    // The program's current process, asked of the running call's machine, else of `piVM`, else null or 0.
    const char* pszGetLibelleTraitementCourant(IVM* piVM = nullptr) const;
    const char* pszGetNomTraitementCourant(IVM* piVM = nullptr) const;
    int32_t nGetLigneTraitementCourant(IVM* piVM = nullptr) const;
    const char* pszGetNomObjetCourant() const;
    uint32_t dwGetTypeFichierTraitementCourant() const;
    uint32_t dwGetIDCodeTraitementCourant() const;
    uint64_t qwGetIDObjetTraitementCourant() const;

    // Everything below needs a running call, and forwards to its machine.
    IVM* piGetVM() const { return m_pstAppel->piVM; }
    int32_t ChangeMode(int32_t nMode) { return piGetVM()->ChangeMode(nMode); }
    int32_t nGetModeExecution() { return piGetVM()->nGetModeExecution(); }
    bool bMTEnCours() { return piGetVM()->bMTEnCours(); }
    bool bThreadPrincipal() { return piGetVM()->bThreadPrincipal(); }
    void GestionMT() { piGetVM()->GestionMT(); }
    uint32_t uGetMessageMT() { return piGetVM()->uGetMessageMT(); }
    IVMData* piGetVMData() { return piGetVM()->piGetVMData(); }
    void* pGetCallingObject() { return piGetVM()->pGetCallingObject(); }
    HWND hGetObjetCourant() { return piGetVM()->hGetObjetCourant(); }
    HWND hGetFenetreCourant() { return piGetVM()->hGetFenetreCourant(); }
    IVXContext* piGetVXContext() { return piGetVM()->piGetVXContext(pclGetError()); }
    bool bSimulateurPocket() { return __bQuery(vmquery::PocketSimulator, nullptr); }
    bool bExecutionMCU() { return __bQuery(vmquery::MultiUser, nullptr); }
    bool bRemplitSystemTime(SYSTEMTIME* pstTime) { return __bQuery(vmquery::FillSystemTime, pstTime); }
    bool bChargeOBJ(CXError* pclError) { return __bQuery(vmquery::LoadObjects, pclError); }

    // The arguments of the running call, numbered from 1. A failure is reported in the component's error.
    uint32_t dwGetCallWord() const { return m_pstAppel->dwCallWord; }
    uint16_t wGetNbParam() const { return static_cast<uint16_t>(dwGetCallWord()); }
    bool bParamNull(int32_t i) { return piGetVM()->bParamNull(i, dwGetCallWord()); }
    bool bChaineUnicode(int32_t i) { return piGetVM()->bChaineUnicode(i, dwGetCallWord()); }
    bool bGetParamAny(int32_t i, CAny* pclValue);
    void* pGetParametre(int32_t i, uint32_t dwType);
    bool bGetParamAnyNULL(int32_t i, CAny* pclValue);
    bool bGetAdresseObjetComposante(void*& pObject, int32_t i, ITypeDescription* piType, int32_t nOptions);
    bool bGetValeurParametre(int32_t i, CAny* pclValue);
    bool bGetParamIVariable(int32_t i, IKLVariable** ppiVariable);
    bool bGetParamIVariableOuValeur(int32_t i, IKLVariable** ppiVariable);
    bool bGetParamIVariableNom(int32_t i, IKLVariable** ppiVariable);
    bool bGetNomVariable(int32_t i, const char** ppszName);
    int32_t nGetDSTR_ID(int32_t i) { return piGetVM()->nGetDSTR_ID(i, dwGetCallWord()); }
    bool bRepushParam(int32_t i, IVM* piTarget) { return piGetVM()->bRepushParam(i, dwGetCallWord(), piTarget); }
    int32_t nEmpileParametre(int32_t i, IVM* piTarget);
    bool bGetObjetAPCodeParametre(int32_t i, IObjetAPCode** ppiObject);
    bool bForceValeur(int32_t i) { return piGetVM()->bForceValeur(i, dwGetCallWord(), pclGetError()); }

    /// Makes the text the result of the call.
    void RenvoieChaine(const char* pszText);
    /// Appends the separator and the text of each argument from `nFirst` on; false at the first that gives no text.
    bool _bConcatParam(CTString* pclResult, int32_t nFirst, const char* pszSeparator);

private:
    bool __bQuery(uint32_t dwCode, void* pValue);
    uintptr_t __nQueryProcess(uintptr_t nFact, IVM* piVM) const;

    static inline void* m_ghInstance = nullptr;
    static inline int32_t ms_eLanguage = nFrench;
    static inline std::optional<std::string> ms_pzRzmFile;  ///< Lasts until the last object ends.
    static inline std::atomic<int32_t> ms_nObjects = 0;

    STKLAppel* m_pstAppel = nullptr;
    CRef<CXError> m_pclError = CRef<CXError>::Share(new CXError);
    ILibShop* m_piLibShop = nullptr;
};
