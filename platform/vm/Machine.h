#pragma once

#include <deque>
#include <memory>

#include "Lua.h"
#include "Variables.h"
#include "base/Ref.h"
#include "host/KLLibrary.h"
#include "host/VM.h"

class IVXContextExtended;

namespace vm {

struct stReleaseContext {
    void operator()(IVXContextExtended* piContext) const;
};
/// One outside reference on a database context.
using ContextPtr = std::unique_ptr<IVXContextExtended, stReleaseContext>;

/// One thread of the program: its Lua state, its component object and its database context.
class CMachine final : public IVM {
public:
    /// Without a context it takes a new one when it first needs it.
    explicit CMachine(ContextPtr piContext = nullptr);
    ~CMachine();

    static CMachine& s_clOf(lua_State* L) { return **static_cast<CMachine**>(lua_getextraspace(L)); }
    /// The machine that runs on this thread, or null on a thread of the engine's.
    static CMachine* s_pclCurrent();
    /// Makes every script fail at its next step, for good. Any thread may call.
    static void s_RequestStop(bool bStop = true);
    static bool s_bStopRequested();

    lua_State* pGetState() const { return m_pMainState; }
    /// Calls the function below its arguments on the stack, on this thread and in protected mode. When it fails, its
    /// message is left on the stack in place of the results.
    bool bCall(lua_State* L, int nArguments, int nResults);

    IKLLibrary& iComponent();
    IVXContextExtended& iContext();
    ContextPtr piNewContext();
    ContextPtr piCopyContext();
    /// Sends the commands that follow to another context, which the caller keeps alive, and answers the former one.
    IVXContextExtended* piExchangeContext(IVXContextExtended* piContext);

    /// On the main thread, carries out what the engine's threads have asked of it.
    void RunWaitingActions(lua_State* L);
    /// namekind::Window or namekind::Procedure for a name that the script defines, else 0.
    uint32_t dwGetDeclaredKind(const char* pszName);

    /// One entry into the engine, during which the arguments are the first values on the Lua stack.
    class CCall {
    public:
        CCall(lua_State* L, int32_t nIndex = 0, int nArguments = 0);
        CCall(const CCall&) = delete;
        ~CCall();

        CMachine& clMachine;
        lua_State* const pState;
        STKLAppel stFrame;
        /// What the engine has borrowed until the end of the call.
        std::deque<CAny> aclValues;
        std::vector<CRef<CVariable>> apclVariables;

    private:
        CCall* const m_pclOuter;
        STKLAppel* const m_pstOuterFrame;
    };

    // The project.
    uint32_t dwGetNameKind(const char* pszName) override;
    CXError* pclLoadElement(STElementRequest* pstRequest) override;
    uintptr_t dwAction(uint32_t dwCode, uintptr_t nParameter) override;
    int32_t nGetLanguageCode() override;
    IXRZLElement* piOpenElement(const char* pszName, uint32_t dwKind, uint32_t* pdwLocation) override;
    IVMData* piGetVMData() override;

    // Procedures and windows.
    uintptr_t nGeneralQuery(uint32_t dwCode, uintptr_t nValue) override;
    void SetResultReceiver(CAny* pclResult) override { m_pclReceiver = pclResult; }
    void SetDatabaseContext(IVXContext* piContext) override { m_piNextContext = piContext; }
    IProcedure* piFindProcedure(const char* pszName, CXError* pclError) override;
    bool bRunProcedure(IProcedure* piProcedure, CXError* pclError) override;
    IAppelMethode* piBuildCall(const STCallDescription* pstDescription, uint32_t, CXError* pclError) override;
    bool bCallProcedure(IAppelMethode* piCall, int32_t nArguments, CXError* pclError,
                        const CAny* pclArguments) override;
    int32_t nOuvreFenetre(const char* pszName, const STResource*, int32_t, HWND, uint32_t, IVXContext* piContext,
                          CXError* pclError) override;
    IVXContext* piGetVXContext(CXError*) override;
    IKLTableau* piNewArray() override { return MakeRef<CArray>().pclDetach(); }

    // The arguments and the result of the running command.
    bool bParamNull(int32_t nArgument, uint32_t) override;
    bool bChaineUnicode(int32_t nArgument, uint32_t) override;
    bool bGetParamAny(int32_t nArgument, uint32_t, CAny* pclValue, CXError* pclError) override;
    bool bGetParamAnyNULL(int32_t nArgument, uint32_t dwCall, CAny* pclValue, CXError* pclError) override {
        return bGetParamAny(nArgument, dwCall, pclValue, pclError);
    }
    bool bGetValeurParametre(int32_t nArgument, uint32_t dwCall, CAny* pclValue) override {
        return bGetParamAny(nArgument, dwCall, pclValue, nullptr);
    }
    void* pGetParametre(int32_t nArgument, uint32_t, uint32_t dwType, CXError* pclError) override;
    bool bGetParamIVariable(int32_t nArgument, uint32_t, IKLVariable** ppiVariable, CXError* pclError) override;
    bool bGetParamIVariableNom(int32_t nArgument, uint32_t dwCall, IKLVariable** ppiVariable, uint32_t,
                               CXError* pclError) override {
        return bGetParamIVariable(nArgument, dwCall, ppiVariable, pclError);
    }
    bool bGetParamIVariableOuValeur(int32_t nArgument, uint32_t, IKLVariable** ppiVariable, CXError* pclError) override;
    bool bGetAdresseObjetComposante(void*& pObject, int32_t nArgument, uint32_t, ITypeDescription* piType, int32_t,
                                    CXError* pclError) override;
    void RenvoieValeur(uint32_t, const void* pValue, uint32_t dwType) override;
    void RenvoieValeurPropriete(CCtxInfo*, const void* pValue, uint32_t dwType) override;

    // Every thread shows its own assistance, so each counts as the main one.
    bool bThreadPrincipal() override { return true; }
    // Procedures are global: there is no collection to load.
    bool bLoadProcedureCollection(const char*, const STResource*, CXError*) override { return true; }
    bool bForceValeur(int32_t, uint32_t, CXError*) override { return true; }

    // What a script does not have.
    int32_t nGetModeExecution() override { return 0; }
    int32_t ChangeMode(int32_t) override { return 0; }
    uintptr_t nGetProjectValue() override { return 0; }
    uintptr_t nGetTopologyValue(const STElementRequest*) override { return 0; }
    void GestionMT() override {}
    bool bMTEnCours() override { return false; }
    uint32_t uGetMessageMT() override { return 0; }
    void* pGetCallingObject() override { return nullptr; }
    HWND hGetObjetCourant() override { return nullptr; }
    HWND hGetFenetreCourant() override { return nullptr; }
    int32_t nGetDSTR_ID(int32_t, uint32_t) override { return 0; }
    bool bRepushParam(int32_t, uint32_t, IVM*) override { return false; }
    bool bGetNomVariable(int32_t, uint32_t, const char**, uint32_t, CXError*) override { return false; }
    int32_t nEmpileParametre(int32_t, uint32_t, IVM*, CXError*) override { return 0; }
    bool bGetObjetAPCodeParametre(int32_t, uint32_t, IObjetAPCode**, CXError*) override { return false; }

private:
    lua_State* pActiveState() const { return m_pclCall ? m_pclCall->pState : m_pMainState; }
    bool bHasArgument(int32_t nArgument, CXError* pclError) const;
    /// Runs the function on top of the stack for the engine, on the context that the engine has named.
    bool bRunForEngine(std::span<const CAny> aclArguments, CAny* pclResult, CXError* pclError);

    const bool m_bMainThread;
    lua_State* m_pMainState;
    IKLLibrary* m_piComponent = nullptr;
    ContextPtr m_piOwnContext;
    IVXContextExtended* m_piContext = nullptr;
    CCall* m_pclCall = nullptr;
    CAny* m_pclReceiver = nullptr;
    IVXContext* m_piNextContext = nullptr;
    std::string m_sProcess;
};

}  // namespace vm
