#include "Commands.h"

#include <deque>

#include "Encoding.h"
#include "Engine.h"
#include "Machine.h"
#include "Objects.h"
#include "Operand.h"
#include "ScriptValues.h"
#include "TypeWords.h"
#include "base/ManipAUB.h"
#include "values/KLDSTR.h"
#include "values/TabAny.h"

namespace vm {

namespace {

/// An overload that takes the arguments as they are is preferred to one that takes them converted.
enum class eFIT { None, Converted, Exact };

constexpr eFIT eFitOf(bool bExact, bool bConverted = false) {
    return bExact ? eFIT::Exact : bConverted ? eFIT::Converted : eFIT::None;
}

std::span<const uint32_t> adwArgumentsOf(const STOverload& stOverload) {
    return {stOverload.pdwSignature + 1, stOverload.dwGetArgumentCount()};
}

eFIT eFit(lua_State* L, int nIndex, uint32_t dwWord) {
    if (dwWord & typeword::ByReference) return eFitOf(pstTestObject<stRef>(L, nIndex));
    const int nLuaType = lua_type(L, nIndex);
    const bool bInteger = lua_isinteger(L, nIndex);
    const bool bReal = nLuaType == LUA_TNUMBER && !bInteger;
    const int64_t llValue = bInteger ? lua_tointeger(L, nIndex) : 0;
    const auto* const pstTyped = pstTestObject<stTypedValue>(L, nIndex);
    const uint16_t wType = pstTyped ? pstTyped->clValue.wGetType() : type::Empty;

    switch (const uint32_t dwCode = dwWord & typeword::CodeMask) {
    case word::Bool: return eFitOf(nLuaType == LUA_TBOOLEAN, bInteger);
    case word::Uint:
    case word::Int: return eFitOf(bInteger && llValue >= INT32_MIN && llValue <= UINT32_MAX, nLuaType == LUA_TBOOLEAN);
    case word::Int64: return eFitOf(bInteger);
    case word::Currency: return eFitOf(wType == type::Currency);
    case word::Float: return eFitOf(false, bReal || bInteger);
    case word::Real: return eFitOf(bReal, bInteger);
    case word::Window: return eFitOf(pstTestObject<stWindow>(L, nIndex));
    case word::Memo: return eFitOf(wType == type::MemoImage);
    case word::Any: return eFitOf(nLuaType <= LUA_TSTRING || pstTyped);
    case word::Values: return eFitOf(nLuaType == LUA_TTABLE);
    case word::Expression: return eFitOf(nLuaType == LUA_TSTRING || bIsText(wType) || wType == type::Binary);
    case word::FileDescription:
    case word::ItemDescription:
    case word::LinkDescription: return eFitOf(piTestDescription(L, nIndex, dwCode));
    case word::Object:
        return eFitOf(pTestClassObject(L, nIndex, piTypeOf(clEngine().clCatalogue().pstClassOf(dwWord))));
    default: return eFitOf(nLuaType == LUA_TSTRING);  // Every other type is a kind of name.
    }
}

eFIT eFit(lua_State* L, const STOverload& stOverload) {
    const auto adwWords = adwArgumentsOf(stOverload);
    const size_t nGiven = lua_gettop(L);
    if (!stOverload.pfWrapper || nGiven < adwWords.size() || (nGiven > adwWords.size() && !stOverload.bIsVariadic()))
        return eFIT::None;
    eFIT eWorst = eFIT::Exact;
    for (int nIndex = 1; const uint32_t dwWord : adwWords) eWorst = std::min(eWorst, eFit(L, nIndex++, dwWord));
    return eWorst;
}

const char* pszTypeName(uint32_t dwWord) {
    if (dwWord & typeword::ByReference) return "Ref";
    switch (dwWord & typeword::CodeMask) {
    case word::Bool: return "boolean";
    case word::Uint:
    case word::Int:
    case word::Int64: return "integer";
    case word::Currency: return "Currency";
    case word::Float:
    case word::Real: return "real";
    case word::Window: return "Window";
    case word::Memo: return "memo";
    case word::Any: return "value";
    case word::Values: return "array";
    case word::File: return "file";
    case word::Query: return "query";
    case word::Item: return "item";
    case word::Link: return "link";
    case word::Connection: return "connection";
    case word::FileDescription: return "FileDescription";
    case word::ItemDescription: return "ItemDescription";
    case word::LinkDescription: return "LinkDescription";
    case word::Object: return "object";
    default: return "text";
    }
}

[[noreturn]] void ThrowNoFit(const STCommand& stCommand, std::span<const STOverload> astOverloads) {
    const std::string sName = sAnsiToUtf8(stCommand.pszEnglish);
    std::string sForms;
    for (const STOverload& stOverload : astOverloads) {
        if (!stOverload.pfWrapper) continue;
        std::string sList;
        for (const uint32_t dwWord : adwArgumentsOf(stOverload)) sList.append(", ").append(pszTypeName(dwWord));
        if (stOverload.bIsVariadic()) sList += ", ...";
        sForms += "\n  " + std::to_string(&stOverload - stCommand.pstOverloads) + ": " + sName + "(" +
                  sList.erase(0, 2) + ")";
    }
    throw CScriptError(sForms.empty() ? "the engine does not serve " + sName
                                      : "the arguments fit no form of " + sName + ":" + sForms);
}

/// One argument, in the form that the wrappers read.
class CSlot {
public:
    CSlot(lua_State* L, int nIndex, uint32_t dwWord) {
        if (dwWord & typeword::ByReference) {
            m_pclVariable = stCheckObject<stRef>(L, nIndex).pclVariable;
            m_clValue.__SetType(type::AnsiString);
            m_pAddress = &m_clValue.clGetDSTR();
            return;
        }
        switch (const uint32_t dwCode = dwWord & typeword::CodeMask) {
        case word::Bool:
        case word::Int:
        case word::Uint: HoldAs(clCheckValue(L, nIndex, type::I4)); break;
        case word::Int64:
        case word::Currency:
        case word::Float:
        case word::Real: HoldAs(clCheckValue(L, nIndex, static_cast<uint16_t>(dwCode))); break;
        case word::Window:
        case word::Memo: HoldAs(clCheckValue(L, nIndex)); break;
        case word::Any:
            m_clValue = clCheckValue(L, nIndex);
            m_pAddress = &m_clValue;
            break;
        case word::Expression:
            m_clValue = clCheckValue(L, nIndex);
            m_stArea.Store(STManipAUB{m_clValue.Get<uint8_t*>(), m_clValue.wGetType()});
            break;
        case word::Values:
            m_aclValues = aclCheckValues(L, nIndex);
            m_stArea.Store(STTabAny{m_aclValues.data(), static_cast<uint32_t>(m_aclValues.size())});
            break;
        case word::FileDescription:
        case word::ItemDescription:
        case word::LinkDescription: m_stArea.Store(piTestDescription(L, nIndex, dwCode)); break;
        case word::Object:
            m_stArea.Store(pTestClassObject(L, nIndex, piTypeOf(clEngine().clCatalogue().pstClassOf(dwWord))));
            break;
        default: m_sText = sCheckAnsi(L, nIndex); m_stArea.Store(m_sText.c_str());
        }
    }
    CSlot(const CSlot&) = delete;

    void* pGetAddress() const { return m_pAddress; }
    void WriteBack() {
        if (m_pclVariable) m_pclVariable->m_clValue = m_clValue;
    }

private:
    void HoldAs(CAny clValue) {
        m_clValue = std::move(clValue);
        m_pAddress = &m_clValue.stGetArea();
    }

    stValueArea m_stArea;
    void* m_pAddress = &m_stArea;
    CAny m_clValue;
    std::vector<CAny> m_aclValues;
    std::string m_sText;
    CRef<CVariable> m_pclVariable;
};

const STOverload& stChoose(lua_State* L, const STCommand& stCommand, std::span<const STOverload> astOverloads) {
    const STOverload* pstConverted = nullptr;
    for (const STOverload& stOverload : astOverloads) {
        const eFIT eFound = eFit(L, stOverload);
        if (eFound == eFIT::Exact) return stOverload;
        if (eFound == eFIT::Converted && !pstConverted) pstConverted = &stOverload;
    }
    if (!pstConverted) ThrowNoFit(stCommand, astOverloads);
    return *pstConverted;
}

/// Its upvalues are the command, then the first of the overloads to choose from and their number.
int nRunCommand(lua_State* L) {
    const auto& stCommand = *static_cast<const STCommand*>(lua_touserdata(L, lua_upvalueindex(1)));
    const STOverload& stOverload = stChoose(L, stCommand,
                                            {stCommand.pstOverloads + lua_tointeger(L, lua_upvalueindex(2)),
                                             static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3)))});
    const int nArguments = lua_gettop(L);
    std::deque<CSlot> aclSlots;
    std::vector<void*> apAddresses;
    for (int nIndex = 1; const uint32_t dwWord : adwArgumentsOf(stOverload))
        apAddresses.push_back(aclSlots.emplace_back(L, nIndex++, dwWord).pGetAddress());

    CMachine::s_clOf(L).RunWaitingActions(L);
    CMachine::CCall clCall(L, static_cast<uint16_t>(stCommand.dwNumber), nArguments);
    IKLLibrary& iComponent = clCall.clMachine.iComponent();
    stOverload.pfWrapper(&clCall.stFrame, &iComponent, apAddresses.data());
    for (CSlot& clSlot : aclSlots) clSlot.WriteBack();

    const CXError& clError = *iComponent.pclGetError();
    if (lua_gettop(L) == nArguments) lua_pushboolean(L, !clError.bIsError());
    if (!clError.bIsError()) return 1;
    PushAnsi(L, clError.pszGetUserMessage());
    lua_pushinteger(L, clError.nGetUserErrorCode());
    lua_pushinteger(L, static_cast<lua_Integer>(clError.eGetErrorLevel()));
    return 4;
}

void PushCommand(lua_State* L, const STCommand& stCommand, lua_Integer nFirst, lua_Integer nCount) {
    lua_pushlightuserdata(L, const_cast<STCommand*>(&stCommand));
    lua_pushinteger(L, nFirst);
    lua_pushinteger(L, nCount);
    lua_pushcclosure(L, nGuard<nRunCommand>, 3);
}

void PushConstant(lua_State* L, const STConstant& stConstant) {
    if (stConstant.byType == word::Int) {
        lua_pushinteger(L, stConstant.nValue);
    } else if (stConstant.byType == word::Text) {
        PushAnsi(L, stConstant.pszValue);
    } else if (stConstant.byType == word::Minimum || stConstant.byType == word::Maximum) {
        const bool bMaximum = stConstant.byType == word::Maximum;
        CAny clBound;
        clBound.Set(type::AnsiString, bMaximum ? "\xFF" : "", 1);
        clBound.clGetDSTR().nSetMarker(bMaximum);
        stPushObject<stTypedValue>(L, clBound);
    } else {
        stPushObject<stTypedValue>(L, CAny());
    }
}

int nOverload(lua_State* L) {
    const STCommand* const pstCommand = clEngine().clCatalogue().m_clCommands.pstFind(svCheckBytes(L, 1));
    luaL_argcheck(L, pstCommand, 1, "no such command");
    const lua_Integer nRank = luaL_checkinteger(L, 2);
    luaL_argcheck(L, nRank >= 0 && nRank < pstCommand->dwGetOverloadCount(), 2, "no such overload");
    PushCommand(L, *pstCommand, nRank, 1);
    return 1;
}

/// The engine's names become globals when they are first used.
int nFindGlobal(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    const std::string_view svName = svCheckBytes(L, 2);
    const CCatalogue& clCatalogue = clEngine().clCatalogue();
    if (const STCommand* pstCommand = clCatalogue.m_clCommands.pstFind(svName)) {
        PushCommand(L, *pstCommand, 0, pstCommand->dwGetOverloadCount());
    } else if (const STConstant* pstConstant = clCatalogue.m_clConstants.pstFind(svName)) {
        PushConstant(L, *pstConstant);
    } else if (clCatalogue.m_setVariableGroups.contains(svName)) {
        PushVariableGroup(L, svName);
    } else {
        return 0;
    }
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

}  // namespace

void OpenCommands(lua_State* L) {
    lua_register(L, "Overload", nGuard<nOverload>);
    lua_pushglobaltable(L);
    lua_newtable(L);
    lua_pushcfunction(L, nGuard<nFindGlobal>);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

}  // namespace vm
