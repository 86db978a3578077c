#include <cstring>

#include "Engine.h"
#include "Machine.h"
#include "Objects.h"
#include "ScriptValues.h"
#include "TypeWords.h"
#include "values/KLBIN.h"
#include "values/KLDSTRArray.h"

namespace vm {

namespace {

struct stVariableGroup {
    static constexpr const char* pszLuaType = "state variables";
    static const luaL_Reg astMethods[];
    std::string sName;
};

const STVariable& stCheckVariable(lua_State* L) {
    const std::string sName = stCheckObject<stVariableGroup>(L, 1).sName + "." + std::string(svCheckBytes(L, 2));
    const STVariable* const pstVariable = clEngine().clCatalogue().m_clVariables.pstFind(sName);
    if (!pstVariable) throw CScriptError("there is no variable " + sName);
    return *pstVariable;
}

void* pAddressOf(CMachine::CCall& clCall) {
    IKLLibrary& iComponent = clCall.clMachine.iComponent();
    void* const pValue = iComponent.pRecupereAdresseVariable(&clCall.stFrame);
    if (!pValue) throw *iComponent.pclGetError();
    return pValue;
}

int nGetVariable(lua_State* L) {
    const STVariable& stVariable = stCheckVariable(L);
    CMachine::CCall clCall(L, stVariable.nGetNumber());
    const void* const pValue = pAddressOf(clCall);
    if (stVariable.dwGetType() != word::Strings) {
        PushResult(L, pValue, stVariable.dwGetType());
        return 1;
    }
    const auto& clTexts = *static_cast<const CKLDSTRArray*>(pValue);
    lua_newtable(L);
    for (int i = 0; i < clTexts.nGetNbElement(); ++i) {
        PushAnsi(L, clTexts[i]->svGetBytes());
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int nSetVariable(lua_State* L) {
    const STVariable& stVariable = stCheckVariable(L);
    const uint32_t dwType = stVariable.dwGetType();
    if (dwType == word::Strings) throw CScriptError("this variable cannot be written");
    const bool bNumber = dwType == word::Bool || dwType == word::Int || dwType == word::Handle;
    const CAny clValue = clCheckValue(L, 3, bNumber ? type::I4 : static_cast<uint16_t>(dwType));

    CMachine::CCall clCall(L, stVariable.nGetNumber());
    void* const pValue = pAddressOf(clCall);
    switch (dwType) {
    case word::String: *static_cast<CKLDSTRBase*>(pValue) = clValue.clGetDSTR(); break;
    case word::Binary: *static_cast<CKLBINBase*>(pValue) = clValue.clGetBIN(); break;
    case word::Date: std::strcpy(static_cast<char*>(pValue), std::string(clValue.svGetUtilData()).c_str()); break;
    default: std::memcpy(pValue, &clValue.stGetArea(), klTabSizeType[clValue.wGetType()]);
    }
    IKLLibrary& iComponent = clCall.clMachine.iComponent();
    if (!iComponent.bSignaleEcritureVariable(&clCall.stFrame)) throw *iComponent.pclGetError();
    return 0;
}

const luaL_Reg stVariableGroup::astMethods[] = {
    {"__index", nGuard<nGetVariable>}, {"__newindex", nGuard<nSetVariable>}, {}};

}  // namespace

void PushVariableGroup(lua_State* L, std::string_view svName) {
    stPushObject<stVariableGroup>(L, std::string(svName));
}

}  // namespace vm
