// The entries behind the C interface. Texts are Lua, in UTF-8. There are no windows, so whatever names one fails.
#include "host/ExternEntries.h"

#include "Engine.h"
#include "Machine.h"
#include "Operand.h"
#include "Script.h"
#include "ScriptValues.h"
#include "base/FunctionRef.h"
#include "base/Scope.h"
#include "host/VXContext.h"

namespace vm {

namespace {

constexpr int nFailed = 3;

/// What the machine keeps for one thread of the calling program.
struct stSession {
    CMachine clMachine;
    std::vector<CAny> aclPushed;
    std::string sValue;
    std::string sError;
};

stSession& stSessionOf(STExternContext* pstContext) {
    return *static_cast<stSession*>(pstContext->pMachine);
}

using Body = CFunctionRef<void(lua_State*)>;

int nRunBody(lua_State* L) {
    (*static_cast<Body*>(lua_touserdata(L, lua_upvalueindex(1))))(L);
    return 0;
}

/// Runs the body in protected mode, and turns its failure into the context's error.
int nRun(STExternContext* pstContext, Body fnBody) {
    stSession& stOwn = stSessionOf(pstContext);
    lua_State* const L = stOwn.clMachine.pGetState();
    const ScopeExit clClear([L, nTop = lua_gettop(L)] { lua_settop(L, nTop); });
    lua_pushlightuserdata(L, &fnBody);
    lua_pushcclosure(L, nGuard<nRunBody>, 1);
    if (stOwn.clMachine.bCall(L, 0, 0)) return 0;
    stOwn.sError = lua_tostring(L, -1);
    pstContext->pstError->pszText = stOwn.sError.c_str();
    return pstContext->pstError->nCode = nFailed;
}

int nUnavailable(STExternContext* pstContext) {
    return nRun(pstContext, [](lua_State*) { throw CScriptError("this machine has no windows, fields or resources"); });
}

const char* pszText(const void* pText) {
    if (!pText) throw CScriptError("a text is missing");
    return static_cast<const char*>(pText);
}

/// Makes the value on top of the stack the returned value.
void StoreValue(STExternContext* pstContext, lua_State* L) {
    STExternValue& stValue = *pstContext->pstValue = {};
    std::string& sText = stSessionOf(pstContext).sValue;
    stValue.bNull = lua_isnil(L, -1);
    if (lua_isboolean(L, -1)) {
        stValue.wType = type::Bool;
        stValue.llValue = stValue.nValue = lua_toboolean(L, -1);
    } else if (lua_type(L, -1) == LUA_TNUMBER) {
        stValue.llValue = lua_tointeger(L, -1);
        stValue.nValue = static_cast<int32_t>(stValue.llValue);
        stValue.dValue = lua_tonumber(L, -1);
        stValue.wType = !lua_isinteger(L, -1) ? type::R8 : stValue.nValue == stValue.llValue ? type::I4 : type::I8;
    } else if (!stValue.bNull) {
        sText = svCheckBytes(L, -1);
        stValue.wType = type::Text;
        stValue.nValue = static_cast<int32_t>(sText.size());
        stValue.pszText = sText.c_str();
        stValue.pbyBytes = reinterpret_cast<const uint8_t*>(sText.data());
    }
}

void Load(lua_State* L, const std::string& sCode) {
    if (luaL_loadbufferx(L, sCode.data(), sCode.size(), sCode.c_str(), "t") != LUA_OK) lua_error(L);
}

int nEvaluate(STExternContext* pstContext, const char* pszPrefix, const void* pCode) {
    return nRun(pstContext, [&](lua_State* L) {
        Load(L, std::string(pszPrefix) + pszText(pCode));
        lua_call(L, 0, 1);
        StoreValue(pstContext, L);
    });
}

bool bIsPlainNumber(uint16_t wType) {
    return bIsNumber(wType) && wType != type::Decimal;
}

/// Pushes a value of the calling program; a text or a binary has the length `nLength`, or -1 when it is terminated.
void PushProgramValue(lua_State* L, const void* pValue, intptr_t nType, intptr_t nLength) {
    const uint16_t wType = wCodeOf(static_cast<int>(nType));
    if (!pValue) throw CScriptError("a value is missing");
    if (bIsPlainNumber(wType)) {
        CAny clValue;
        clValue.Set(wType, pValue);
        PushValue(L, clValue);
    } else if (wType == type::Text || wType == type::AnsiString || (bIsBytes(wType) && nLength >= 0)) {
        PushBytes(L, nLength < 0 ? pszText(pValue) : std::string_view(pszText(pValue), nLength));
    } else {
        throw CScriptError("values of this type cannot be passed");
    }
}

int nOpenSession(STExternContext* pstContext) {
    try {
        pstContext->pMachine = new stSession;
        return 0;
    } catch (const std::exception&) {
        pstContext->pstError->pszText = "the database engine cannot be loaded";
        return pstContext->pstError->nCode = nFailed;
    }
}

void CloseSession(STExternContext* pstContext) {
    delete static_cast<stSession*>(std::exchange(pstContext->pMachine, nullptr));
}

template <class T, class Getter>
int nGiveObject(STExternContext* pstContext, void* ppObject, Getter fnGet) {
    return nRun(pstContext, [&](lua_State* L) { *static_cast<T**>(ppObject) = fnGet(CMachine::s_clOf(L)); });
}

}  // namespace

}  // namespace vm

using namespace vm;

int nKLEInitEx(STExternContext* pstContext, STExternInit*) {
    return nOpenSession(pstContext);
}

void KLETerm(STExternContext* pstContext) {
    CloseSession(pstContext);
    EndEngine();
}

int nKLEOPMT(STExternContext* pstContext, uint32_t dwOperation) {
    if (dwOperation == externthread::Prepare) return nOpenSession(pstContext);
    CloseSession(pstContext);
    return 0;
}

void KLEReprise(STExternContext* pstContext) {
    *pstContext->pstError = {};
}

int nKLEOuvreRZL(STExternContext* pstContext, const void* p) {
    return nRun(pstContext, [&](lua_State* L) {
        if (!CScript(pszText(p), 0).bLoad(L)) lua_error(L);
        lua_call(L, 0, 0);
    });
}

int nKLEOuvreRZLNum(STExternContext* pstContext, const void* p, intptr_t) {
    return nKLEOuvreRZL(pstContext, p);
}

// Opening a script has run it, and what it defined stays.
int nKLEInitProjet(STExternContext*, const void*) {
    return 0;
}

int KLEFermeRZLNum(STExternContext*, const void*) {
    return 0;
}

int nKLEExecute(STExternContext* pstContext, const void* p) {
    return nEvaluate(pstContext, "", p);
}

int nKLEEvalue(STExternContext* pstContext, const void* p) {
    return nEvaluate(pstContext, "return ", p);
}

int nKLECompile(STExternContext* pstContext, const void* p, intptr_t a) {
    return nRun(pstContext, [&](lua_State* L) {
        Load(L, pszText(reinterpret_cast<const void*>(a)));
        lua_setglobal(L, pszText(p));
    });
}

int nKLEEmpileEx(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b) {
    return nRun(pstContext, [&](lua_State* L) {
        PushProgramValue(L, p, a, b);
        stSessionOf(pstContext)
            .aclPushed.push_back(bIsBytes(wCodeOf(static_cast<int>(a))) ? clCheckValue(L, -1, type::Binary)
                                                                        : clCheckValue(L, -1));
    });
}

int nKLEEmpile(STExternContext* pstContext, const void* p, intptr_t a) {
    return nKLEEmpileEx(pstContext, p, a, -1);
}

int nKLEAppelle(STExternContext* pstContext, const void* p, intptr_t, intptr_t, intptr_t) {
    return nRun(pstContext, [&](lua_State* L) {
        const std::vector<CAny> aclArguments = std::exchange(stSessionOf(pstContext).aclPushed, {});
        const int nCount = static_cast<int>(aclArguments.size());
        luaL_checkstack(L, nCount + 1, nullptr);
        lua_getglobal(L, pszText(p));
        for (const CAny& clArgument : aclArguments) PushValue(L, clArgument);
        lua_call(L, nCount, 1);
        StoreValue(pstContext, L);
    });
}

int nKLELitVariableKL(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b) {
    return nRun(pstContext, [&](lua_State* L) {
        lua_getglobal(L, pszText(p));
        StoreValue(pstContext, L);
        if (a == 0) return;
        // The size of the program's buffer is unknown, so a text is only given through the value record.
        const uint16_t wType = wCodeOf(static_cast<int>(b));
        if (!bIsPlainNumber(wType)) throw CScriptError("only a number can be read into a variable of the program");
        const CAny clValue = clCheckValue(L, -1, wType);
        std::memcpy(reinterpret_cast<void*>(a), &clValue.stGetArea(), klTabSizeType[wType]);
    });
}

int nKLEEcritVariableKL(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b) {
    return nRun(pstContext, [&](lua_State* L) {
        PushProgramValue(L, reinterpret_cast<const void*>(a), b, -1);
        lua_setglobal(L, pszText(p));
    });
}

int nKLEGetVXContext(STExternContext* pstContext, void* p) {
    return nGiveObject<IVXContext>(pstContext, p, [](CMachine& clMachine) { return &clMachine.iContext(); });
}

int nKLEGetVMData(STExternContext* pstContext, void* p) {
    return nGiveObject<IVMData>(pstContext, p, [](CMachine& clMachine) { return clMachine.piGetVMData(); });
}

int nKLEGetLibShop(STExternContext* pstContext, void* p) {
    return nGiveObject<ILibShop>(pstContext, p, [](CMachine&) { return &clEngine().clRegistry(); });
}

int nKLEGetVM(STExternContext* pstContext, void* p) {
    return nGiveObject<IVM>(pstContext, p, [](CMachine& clMachine) { return &clMachine; });
}

int nKLESetVXContext(STExternContext* pstContext, void* p) {
    return nRun(pstContext, [&](lua_State* L) {
        CMachine::s_clOf(L).piExchangeContext(static_cast<IVXContextExtended*>(static_cast<IVXContext*>(p)));
    });
}

// clang-format off
#define UNAVAILABLE(name, ...) int name(STExternContext* pstContext, __VA_ARGS__) { return nUnavailable(pstContext); }
UNAVAILABLE(nKLEOuvreRZLRes, const void*, intptr_t)
UNAVAILABLE(nKLEChampExiste, const void*, intptr_t, intptr_t)
UNAVAILABLE(nKLELitPropElem, const void*, intptr_t, intptr_t)
UNAVAILABLE(nKLELitPropElemAny, const void*, intptr_t, intptr_t)
UNAVAILABLE(nKLELitPropElemInd, const void*, intptr_t, intptr_t)
UNAVAILABLE(nKLELitPropElemAnyInd, const void*, intptr_t, intptr_t, intptr_t)
UNAVAILABLE(nKLELitPropElemInd2, const void*, intptr_t, intptr_t, intptr_t)
UNAVAILABLE(nKLELitPropElemAnyInd2, const void*, intptr_t, intptr_t, intptr_t, intptr_t)
UNAVAILABLE(nKLEEcritPropElem, const void*, intptr_t)
UNAVAILABLE(nKLEEcritPropElemInd, const void*, intptr_t, intptr_t)
UNAVAILABLE(nKLEEcritPropElemInd2, const void*, intptr_t, intptr_t, intptr_t)
UNAVAILABLE(nKLESetParent, const void*)
UNAVAILABLE(nKLESetCallback, const void*, intptr_t, intptr_t)
UNAVAILABLE(nKLESetCallbackModule, const void*, intptr_t)
UNAVAILABLE(nKLESetCompatible, const void*, intptr_t)
UNAVAILABLE(nKLESetPECallback, const void*, intptr_t)
UNAVAILABLE(nKLEGetIEXE, void*)

void KLEFermeRZLRes(STExternContext*, const void*, intptr_t, intptr_t) {}
void* pKLEGetContexteElement(STExternContext*) { return nullptr; }
void* pKLEModifieContexteElement(STExternContext*, const void*) { return nullptr; }
void* pKLERestaureContexteElement(STExternContext*, const void*) { return nullptr; }
// clang-format on
