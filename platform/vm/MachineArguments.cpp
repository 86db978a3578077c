#include "Failure.h"
#include "Machine.h"
#include "Objects.h"
#include "ScriptValues.h"
#include "TypeWords.h"

namespace vm {

bool CMachine::bHasArgument(int32_t nArgument, CXError* pclError) const {
    if (m_pclCall && nArgument >= 1 && static_cast<uint32_t>(nArgument) <= m_pclCall->stFrame.dwCallWord) return true;
    return bFail(pclError, "The command has no argument " + std::to_string(nArgument) + ".");
}

bool CMachine::bParamNull(int32_t nArgument, uint32_t) {
    return bHasArgument(nArgument, nullptr) && lua_isnil(pActiveState(), nArgument);
}

bool CMachine::bChaineUnicode(int32_t nArgument, uint32_t dwCall) {
    CAny clValue;
    return bGetParamAny(nArgument, dwCall, &clValue, nullptr) && clValue.wGetType() == type::UnicodeString;
}

bool CMachine::bGetParamAny(int32_t nArgument, uint32_t, CAny* pclValue, CXError* pclError) {
    if (!bHasArgument(nArgument, pclError)) return false;
    lua_State* const L = pActiveState();
    const int nTop = lua_gettop(L);
    try {
        *pclValue = clCheckValue(L, nArgument);
        return true;
    } catch (const CScriptError& clError) {
        lua_settop(L, nTop);
        return bFail(pclError, "Argument " + std::to_string(nArgument) + ": " + clError.what() + ".");
    }
}

void* CMachine::pGetParametre(int32_t nArgument, uint32_t dwCall, uint32_t dwType, CXError* pclError) {
    CAny clValue;
    if (!bGetParamAny(nArgument, dwCall, &clValue, pclError)) return nullptr;
    CAny& clKept = m_pclCall->aclValues.emplace_back(std::move(clValue));
    if (dwType == word::Any) return &clKept;
    if (clKept.nCastTo(static_cast<uint16_t>(dwType)) != result::Ok) {
        bFail(pclError, "Argument " + std::to_string(nArgument) + " does not suit the type that is expected.");
        return nullptr;
    }
    if (dwType == word::Text) return const_cast<char*>(clKept.svGetUtilData().data());
    return &clKept.stGetArea();
}

bool CMachine::bGetParamIVariable(int32_t nArgument, uint32_t, IKLVariable** ppiVariable, CXError* pclError) {
    if (!bHasArgument(nArgument, pclError)) return false;
    const auto* const pstRef = pstTestObject<stRef>(pActiveState(), nArgument);
    if (!pstRef) return bFail(pclError, "Argument " + std::to_string(nArgument) + " must be a Ref.");
    *ppiVariable = pstRef->pclVariable.get();
    return true;
}

bool CMachine::bGetParamIVariableOuValeur(int32_t nArgument, uint32_t dwCall, IKLVariable** ppiVariable,
                                          CXError* pclError) {
    if (bGetParamIVariable(nArgument, dwCall, ppiVariable, nullptr)) return true;
    const auto pclVariable = MakeRef<CVariable>(false);
    if (!bGetParamAny(nArgument, dwCall, &pclVariable->m_clValue, pclError)) return false;
    *ppiVariable = m_pclCall->apclVariables.emplace_back(pclVariable).get();
    return true;
}

bool CMachine::bGetAdresseObjetComposante(void*& pObject, int32_t nArgument, uint32_t, ITypeDescription* piType,
                                          int32_t, CXError* pclError) {
    if (!bHasArgument(nArgument, pclError)) return false;
    pObject = pTestClassObject(pActiveState(), nArgument, piType);
    return pObject || bFail(pclError, "Argument " + std::to_string(nArgument) + " is not an object of that class.");
}

void CMachine::RenvoieValeur(uint32_t, const void* pValue, uint32_t dwType) {
    PushResult(pActiveState(), pValue, dwType);
}

void CMachine::RenvoieValeurPropriete(CCtxInfo*, const void* pValue, uint32_t dwType) {
    if (dwType != word::Array) return PushResult(pActiveState(), pValue, dwType);
    // The caller may want to fill the array, so it gets the array itself.
    auto* const pclArray = static_cast<CArray*>(*static_cast<IKLTableau* const*>(pValue));
    stPushObject<stArray>(pActiveState(), CRef<CArray>::Adopt(pclArray));
}

}  // namespace vm
