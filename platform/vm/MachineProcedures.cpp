#include <map>
#include <mutex>

#include "Failure.h"
#include "Machine.h"
#include "ScriptValues.h"
#include "base/Scope.h"
#include "host/VXContext.h"

namespace vm {

namespace {

/// The answer of an assistance that leaves the error as it is.
constexpr auto nKeepError = static_cast<int32_t>(0x80000001);
/// The engine's own handler of modification conflicts, which would show a window.
constexpr std::string_view svConflictProcedure = "@@##@@gfCallBackModif@@##@@";

/// A procedure is only a name, which the thread that runs it looks up in its own globals.
class CProcedure final : public IProcedure, public IAppelMethode {
public:
    /// The object lasts until the machine is unloaded.
    static CProcedure* s_pclNamed(const std::string& sName) {
        static std::mutex s_clMutex;
        static std::map<std::string, CProcedure> s_mapProcedures;
        const std::scoped_lock clLock(s_clMutex);
        return &s_mapProcedures.try_emplace(sName, sName).first->second;
    }

    explicit CProcedure(std::string sName) : m_sName(std::move(sName)) {}
    IVM* piGetRunner() override { return CMachine::s_pclCurrent(); }
    void AddRef() override {}
    void Release() override {}

    const std::string m_sName;
};

int nKeepTheError(lua_State* L) {
    lua_pushinteger(L, nKeepError);
    return 1;
}

/// Replaces the table on top of the stack by its own field, without any metamethod.
int nTakeField(lua_State* L, std::string_view svName) {
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return LUA_TNIL;
    }
    PushAnsi(L, svName);
    const int nType = lua_rawget(L, -2);
    lua_remove(L, -2);
    return nType;
}

/// Pushes one value, and tells whether it is the function of that name.
bool bPushProcedure(lua_State* L, std::string_view svName) {
    if (svName == svConflictProcedure) {
        lua_pushcfunction(L, nKeepTheError);
        return true;
    }
    lua_pushglobaltable(L);
    return nTakeField(L, svName) == LUA_TFUNCTION;
}

bool bPushWindow(lua_State* L, std::string_view svName) {
    lua_pushglobaltable(L);
    nTakeField(L, "Windows");
    return nTakeField(L, svName) == LUA_TFUNCTION;
}

CProcedure* pclFindProcedure(lua_State* L, const char* pszName, CXError* pclError) {
    const std::string sName = pszName ? pszName : "";
    const bool bFound = bPushProcedure(L, sName);
    lua_pop(L, 1);
    if (bFound) return CProcedure::s_pclNamed(sName);
    bFail(pclError, "The script has no global function <" + sAnsiToUtf8(sName) + ">.");
    return nullptr;
}

}  // namespace

uint32_t CMachine::dwGetDeclaredKind(const char* pszName) {
    lua_State* const L = pActiveState();
    const bool bWindow = bPushWindow(L, pszName);
    const bool bProcedure = bPushProcedure(L, pszName);
    lua_pop(L, 2);
    return bWindow ? namekind::Window : bProcedure ? namekind::Procedure : namekind::Unknown;
}

uintptr_t CMachine::nGeneralQuery(uint32_t dwCode, uintptr_t nValue) {
    lua_Debug stCaller;
    lua_State* const L = pActiveState();
    if (dwCode != vmquery::CurrentProcess || !lua_getstack(L, 1, &stCaller)) return 0;
    lua_getinfo(L, "Sl", &stCaller);
    switch (nValue) {
    case vmquery::ProcessLine: return std::max(stCaller.currentline, 0);
    case vmquery::ProcessLabel:
    case vmquery::ProcessName:
    case vmquery::ProcessObjectName: return reinterpret_cast<uintptr_t>(m_sProcess.assign(stCaller.short_src).c_str());
    default: return 0;
    }
}

bool CMachine::bRunForEngine(std::span<const CAny> aclArguments, CAny* pclResult, CXError* pclError) {
    lua_State* const L = pActiveState();
    const ScopeExit clPop([L, nTop = lua_gettop(L) - 1] { lua_settop(L, nTop); });
    IVXContext* const piNamed = std::exchange(m_piNextContext, nullptr);
    IVXContextExtended* const piOuter =
        piExchangeContext(piNamed ? static_cast<IVXContextExtended*>(piNamed) : &iContext());
    const ScopeExit clRestore([&] { m_piContext = piOuter; });
    try {
        if (!lua_checkstack(L, static_cast<int>(aclArguments.size()) + LUA_MINSTACK)) throw std::bad_alloc();
        for (const CAny& clArgument : aclArguments) PushValue(L, clArgument);
        if (!bCall(L, static_cast<int>(aclArguments.size()), 1)) return bFail(pclError, lua_tostring(L, -1));
        if (pclResult && !lua_isnil(L, -1)) *pclResult = clCheckValue(L, -1);
        return true;
    } catch (const CScriptError& clError) {
        return bFail(pclError, clError.what());
    }
}

IProcedure* CMachine::piFindProcedure(const char* pszName, CXError* pclError) {
    return pclFindProcedure(pActiveState(), pszName, pclError);
}

IAppelMethode* CMachine::piBuildCall(const STCallDescription* pstDescription, uint32_t, CXError* pclError) {
    return pclFindProcedure(pActiveState(), pstDescription->pszName, pclError);
}

bool CMachine::bRunProcedure(IProcedure* piProcedure, CXError* pclError) {
    bPushProcedure(pActiveState(), static_cast<CProcedure*>(piProcedure)->m_sName);
    return bRunForEngine({}, nullptr, pclError);
}

bool CMachine::bCallProcedure(IAppelMethode* piCall, int32_t nArguments, CXError* pclError, const CAny* pclArguments) {
    bPushProcedure(pActiveState(), static_cast<CProcedure*>(piCall)->m_sName);
    return bRunForEngine({pclArguments, static_cast<size_t>(nArguments)}, std::exchange(m_pclReceiver, nullptr),
                         pclError);
}

int32_t CMachine::nOuvreFenetre(const char* pszName, const STResource*, int32_t, HWND, uint32_t, IVXContext* piContext,
                                CXError* pclError) {
    lua_State* const L = pActiveState();
    lua_pushglobaltable(L);
    lua_pushliteral(L, "LastWindow");
    PushAnsi(L, pszName);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    if (!bPushWindow(L, pszName)) {
        lua_pop(L, 1);
        lua_pushcfunction(L, nKeepTheError);
    }
    if (piContext) m_piNextContext = piContext;
    return bRunForEngine({}, std::exchange(m_pclReceiver, nullptr), pclError) ? 0 : 1;
}

}  // namespace vm
