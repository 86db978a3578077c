#include "Machine.h"

#include "Commands.h"
#include "ContextCalls.h"
#include "Engine.h"
#include "Failure.h"
#include "Objects.h"
#include "ScriptValues.h"
#include "Threads.h"
#include "WriteAnalysis.h"
#include "base/Scope.h"
#include "host/VXContext.h"
#include "host/VXManager.h"

namespace vm {

namespace {

thread_local CMachine* t_pclCurrent = nullptr;
std::atomic<bool> g_bStop = false;

constexpr int nStepsBetweenStopChecks = 10000;
constexpr int32_t nEnglishNames = 1;

void CheckForStop(lua_State* L, lua_Debug*) {
    if (g_bStop) luaL_error(L, "the application is being stopped");
}

int nMessageAsText(lua_State* L) {
    luaL_tolstring(L, 1, nullptr);
    return 1;
}

/// The project's information, from the settings.
class CProjectInfo final : public IInfoProjet {
public:
    int32_t nGetAutoCreate() override { return clEngine().m_stSettings.bAutoCreate; }
} s_clProjectInfo;

int nConfigure(lua_State* L) {
    if (clEngine().bIsStarted()) throw CScriptError("Configure must come before the first command");
    luaL_checktype(L, 1, LUA_TTABLE);
    stSettings& stChosen = clEngine().m_stSettings;
    for (lua_pushnil(L); lua_next(L, 1); lua_pop(L, 1)) {
        const std::string_view svName = svCheckBytes(L, -2);
        if (svName == "ProductCode") {
            stChosen.nProductCode = static_cast<int32_t>(luaL_checkinteger(L, -1));
        } else if (svName == "Mobile") {
            stChosen.dwOptions = lua_toboolean(L, -1) ? setting::MobileOption : 0;
        } else if (svName == "ProjectService") {
            stChosen.bProjectService = lua_toboolean(L, -1);
        } else if (svName == "AutoCreate") {
            stChosen.bAutoCreate = lua_toboolean(L, -1);
        } else if (svName == "Library") {
            stChosen.sLibrary = svCheckBytes(L, -1);
        } else {
            throw CScriptError("there is no setting '" + std::string(svName) + "'");
        }
    }
    return 0;
}

}  // namespace

void stReleaseContext::operator()(IVXContextExtended* piContext) const {
    piContext->nExternalRelease();
}

CMachine::CMachine(ContextPtr piContext)
    : m_bMainThread(!piContext), m_pMainState(luaL_newstate()), m_piOwnContext(std::move(piContext)) {
    lua_State* const L = m_pMainState;
    if (!L) throw std::bad_alloc();
    *static_cast<CMachine**>(lua_getextraspace(L)) = this;
    lua_sethook(L, CheckForStop, LUA_MASKCOUNT, nStepsBetweenStopChecks);
    luaL_openlibs(L);
    OpenValues(L);
    OpenCommands(L);
    OpenObjects(L);
    OpenThreads(L);
    OpenContextCalls(L);
    OpenAnalysisWriter(L);
    lua_register(L, "Configure", nGuard<nConfigure>);

    const std::string sModules = (clEngine().m_clProject.m_clFolder / "?.lua;").string();
    lua_getglobal(L, "package");
    PushBytes(L, sModules);
    lua_getfield(L, -2, "path");
    lua_concat(L, 2);
    lua_setfield(L, -2, "path");
    lua_pop(L, 1);
}

CMachine::~CMachine() {
    lua_close(m_pMainState);
    m_piOwnContext.reset();
    if (m_piComponent) {
        m_piComponent->TermKLL();
        m_piComponent->Release();
    }
}

CMachine* CMachine::s_pclCurrent() {
    return t_pclCurrent;
}

void CMachine::s_RequestStop(bool bStop) {
    g_bStop = bStop;
}

bool CMachine::s_bStopRequested() {
    return g_bStop;
}

bool CMachine::bCall(lua_State* L, int nArguments, int nResults) {
    const ScopeExit clRestore([pclOuter = std::exchange(t_pclCurrent, this)] { t_pclCurrent = pclOuter; });
    const int nHandler = lua_gettop(L) - nArguments;
    lua_pushcfunction(L, nMessageAsText);
    lua_insert(L, nHandler);
    const int nStatus = lua_pcall(L, nArguments, nResults, nHandler);
    lua_remove(L, nHandler);
    return nStatus == LUA_OK;
}

IKLLibrary& CMachine::iComponent() {
    if (!m_piComponent) {
        m_piComponent = clEngine().piQuery<IKLLibrary>(proxy::Component);
        m_piComponent->SetLibShop(&clEngine().clRegistry());
        m_piComponent->SetLanguage(nEnglishNames, nullptr);
        if (!m_piComponent->bFinInitKLL()) throw CScriptError("the engine refuses the machine's registry");
    }
    return *m_piComponent;
}

IVXContextExtended& CMachine::iContext() {
    if (!m_piContext) {
        if (m_piOwnContext) {
            // A copy is still bound to the component object of its parent's thread.
            m_piOwnContext->ComposanteInit(&iComponent());
        } else {
            m_piOwnContext = piNewContext();
        }
        m_piContext = m_piOwnContext.get();
    }
    return *m_piContext;
}

ContextPtr CMachine::piNewContext() {
    ContextPtr piContext(clEngine().piQuery<IVXContextExtended>(proxy::ExtendedContext));
    piContext->ComposanteInit(&iComponent());
    piContext->FixeInfo(&s_clProjectInfo);
    return piContext;
}

ContextPtr CMachine::piCopyContext() {
    CXError clError;
    IVXContext* piCopy = clEngine().piQuery<IVXManager>(proxy::Manager)->xpclGetCopyOfContext(&iContext(), &clError);
    if (!piCopy) throw clError;
    return ContextPtr(static_cast<IVXContextExtended*>(piCopy));
}

IVXContextExtended* CMachine::piExchangeContext(IVXContextExtended* piContext) {
    iContext();
    return std::exchange(m_piContext, piContext);
}

IVXContext* CMachine::piGetVXContext(CXError*) {
    return m_piContext;
}

void CMachine::RunWaitingActions(lua_State* L) {
    if (!m_bMainThread || m_pclCall || !clEngine().m_clProject.m_bActionWaits.exchange(false)) return;
    const CCall clCall(L);
    auto* const piManager = clEngine().piQuery<IVXManager>(proxy::Manager);
    for (CXError clError; piManager->bGetAction(this, &clError); clError.RAZ())
        if (clError.bIsError()) std::fprintf(stderr, "%s\n", sDescribe(clError).c_str());
}

CMachine::CCall::CCall(lua_State* L, int32_t nIndex, int nArguments)
    : clMachine(s_clOf(L)),
      pState(L),
      stFrame{&clMachine, 0, nIndex, 0, static_cast<uint32_t>(nArguments)},
      m_pclOuter(clMachine.m_pclCall),
      m_pstOuterFrame((clMachine.iContext(), clMachine.iComponent().ChangeContexteAppel(&stFrame))) {
    clMachine.m_pclCall = this;
    clMachine.m_piComponent->pclGetError()->RAZ();
}

CMachine::CCall::~CCall() {
    clMachine.m_piComponent->ChangeContexteAppel(m_pstOuterFrame);
    clMachine.m_piComponent->pclGetError()->RAZ();
    clMachine.m_pclCall = m_pclOuter;
}

uint32_t CMachine::dwGetNameKind(const char* pszName) {
    return clEngine().m_clProject.dwGetNameKind(pszName);
}

CXError* CMachine::pclLoadElement(STElementRequest* pstRequest) {
    return clEngine().m_clProject.pclLoadElement(pstRequest);
}

uintptr_t CMachine::dwAction(uint32_t dwCode, uintptr_t nParameter) {
    return clEngine().m_clProject.dwAction(dwCode, nParameter);
}

int32_t CMachine::nGetLanguageCode() {
    return clEngine().m_clProject.nGetLanguageCode();
}

IXRZLElement* CMachine::piOpenElement(const char* pszName, uint32_t dwKind, uint32_t* pdwLocation) {
    return clEngine().m_clProject.piOpenElement(pszName, dwKind, pdwLocation);
}

IVMData* CMachine::piGetVMData() {
    return clEngine().m_stSettings.bProjectService ? &clEngine().m_clProject : nullptr;
}

}  // namespace vm
