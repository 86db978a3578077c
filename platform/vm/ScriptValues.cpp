#include "ScriptValues.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "Encoding.h"
#include "Objects.h"
#include "Operand.h"
#include "TypeWords.h"
#include "base/LittleEndian.h"
#include "values/KLBIN.h"
#include "values/KLDSTR.h"
#include "values/KLMemoImage.h"

namespace vm {

namespace {

void PushWide(lua_State* L, std::string_view svBytes) {
    PushBytes(L, sWideToUtf8({reinterpret_cast<const wchar_t*>(svBytes.data()), svBytes.size() / sizeof(wchar_t)}));
}

/// Some commands answer a number under the type of a truth value.
void PushTruth(lua_State* L, int32_t nValue) {
    if (nValue == 0 || nValue == 1) {
        lua_pushboolean(L, nValue);
    } else {
        lua_pushinteger(L, nValue);
    }
}

CAny clCast(CAny clValue, uint16_t wType) {
    if (clValue.nCastTo(wType) != result::Ok) throw CScriptError("the value does not suit the type that is expected");
    return clValue;
}

CAny clString(uint16_t wType, std::string_view svBytes) {
    CAny clValue;
    clValue.Set(wType, svBytes.data(), static_cast<uint32_t>(svBytes.size()));
    // The value is left empty when its bytes found no room: the script must not go on as if it held them.
    if (clValue.svGetUtilData().size() != svBytes.size()) throw std::bad_alloc();
    return clValue;
}

CAny clUnicode(const std::wstring& sWide) {
    CAny clValue;
    clValue.__SetType(type::UnicodeString);
    if (result::bFailed(
            clValue.clGetDSTR().nAssign(sWide.data(), static_cast<uint32_t>(sWide.size() * sizeof(wchar_t)))))
        throw std::bad_alloc();
    CKLBlock::s_VerifieTypeAUB(clValue.clGetDSTR().pbyGetData(), type::UnicodeString);
    return clValue;
}

CAny clText(std::string_view svBytes) {
    if (bIsAscii(svBytes)) return clString(type::AnsiString, svBytes);
    const auto sWide = Utf8ToWide(svBytes);
    if (!sWide) return clString(type::Binary, svBytes);
    const auto sAnsi = WideToAnsi(*sWide);
    return sAnsi ? clString(type::AnsiString, *sAnsi) : clUnicode(*sWide);
}

CAny clArray(std::vector<CAny> aclElements) {
    auto* const pclElements = static_cast<CAny*>(std::calloc(aclElements.size() + 1, sizeof(CAny)));
    if (!pclElements) throw std::bad_alloc();
    std::uninitialized_move(aclElements.begin(), aclElements.end(), pclElements);
    stValueArea stArea;
    stArea.Store(stCountedPointer{pclElements, static_cast<uint32_t>(aclElements.size())});
    CAny clValue;
    clValue.__TransfertValeurInterne(type::Array, &stArea);
    return clValue;
}

int nBinary(lua_State* L) {
    stPushObject<stTypedValue>(L, clString(type::Binary, svCheckBytes(L, 1)));
    return 1;
}

int nUnicode(lua_State* L) {
    const auto sWide = Utf8ToWide(svCheckBytes(L, 1));
    if (!sWide) throw CScriptError("the text is not UTF-8");
    stPushObject<stTypedValue>(L, clUnicode(*sWide));
    return 1;
}

template <uint16_t wType>
int nTyped(lua_State* L) {
    stPushObject<stTypedValue>(L, clCheckValue(L, 1, wType));
    return 1;
}

int nWindow(lua_State* L) {
    stPushObject<stWindow>(L, static_cast<uint32_t>(luaL_checkinteger(L, 1)));
    return 1;
}

int nRef(lua_State* L) {
    const auto pclVariable = MakeRef<CVariable>(true);
    pclVariable->m_clValue = clCheckValue(L, 1);
    stPushObject<stRef>(L, pclVariable);
    return 1;
}

CAny& clRefField(lua_State* L) {
    if (svCheckBytes(L, 2) != "value") throw CScriptError("a Ref has no field but 'value'");
    return stCheckObject<stRef>(L, 1).pclVariable->m_clValue;
}

int nGetRef(lua_State* L) {
    PushValue(L, clRefField(L));
    return 1;
}

int nSetRef(lua_State* L) {
    clRefField(L) = clCheckValue(L, 3);
    return 0;
}

}  // namespace

const luaL_Reg stRef::astMethods[] = {{"__index", nGuard<nGetRef>}, {"__newindex", nGuard<nSetRef>}, {}};

std::string sDescribe(const CXError& clError) {
    return sAnsiToUtf8(clError.pszGetUserMessage()) + " (error " + std::to_string(clError.nGetUserErrorCode()) + ")";
}

void PushAnsi(lua_State* L, std::string_view svAnsi) {
    if (bIsAscii(svAnsi)) {
        PushBytes(L, svAnsi);
    } else {
        PushBytes(L, sAnsiToUtf8(svAnsi));
    }
}

std::string sCheckAnsi(lua_State* L, int nIndex) {
    auto sAnsi = Utf8ToAnsi(svCheckBytes(L, nIndex));
    if (!sAnsi) throw CScriptError("an 8-bit text is expected, and this one has characters outside Windows-1252");
    return std::move(*sAnsi);
}

void PushValue(lua_State* L, const CAny& clValue) {
    const uint16_t wType = clValue.wGetType();
    if (clValue.bIsNull() || clValue.bIsEmpty()) {
        lua_pushnil(L);
    } else if (wType == type::Bool) {
        lua_pushboolean(L, clValue.Get<int32_t>() != 0);
    } else if (bIsInteger(wType) && (wType != type::UI8 || clValue.Get<int64_t>() >= 0)) {
        lua_pushinteger(L, clCast(clValue, type::I8).Get<int64_t>());
    } else if (bIsReal(wType)) {
        lua_pushnumber(L, wType == type::R4 ? clValue.Get<float>() : clValue.Get<double>());
    } else if (bIsWide(wType)) {
        PushWide(L, clValue.svGetUtilData());
    } else if (bIsText(wType)) {
        PushAnsi(L, clValue.svGetUtilData());
    } else if (bIsBytes(wType)) {
        PushBytes(L, clValue.svGetUtilData());
    } else if (bIsScalar(wType)) {
        PushBytes(L, clCast(clValue, type::AnsiString).svGetUtilData());
    } else if (wType == type::Array) {
        const auto stElements = clValue.Get<stCountedPointer>();
        PushValues(L, {static_cast<const CAny*>(stElements.pData), stElements.dwCount});
    } else {
        stPushObject<stTypedValue>(L, clValue);
    }
}

void PushValues(lua_State* L, std::span<const CAny> aclValues) {
    luaL_checkstack(L, 4, nullptr);
    lua_createtable(L, static_cast<int>(aclValues.size()), 0);
    for (lua_Integer nRank = 1; const CAny& clValue : aclValues) {
        PushValue(L, clValue);
        lua_rawseti(L, -2, nRank++);
    }
}

void PushResult(lua_State* L, const void* pValue, uint32_t dwType) {
    const auto svBlock = [&] { return pValue ? static_cast<const CKLBlock*>(pValue)->svGetBytes() : ""; };
    switch (dwType & typeword::CodeMask) {
    case word::Bool: PushTruth(L, LoadLE<int32_t>(pValue)); break;
    case word::Uint:
    case word::Handle:
    case word::Window: lua_pushinteger(L, LoadLE<uint32_t>(pValue)); break;
    case word::Int: lua_pushinteger(L, LoadLE<int32_t>(pValue)); break;
    case word::Int64: lua_pushinteger(L, LoadLE<int64_t>(pValue)); break;
    case word::Char: PushAnsi(L, {static_cast<const char*>(pValue), *static_cast<const char*>(pValue) != 0}); break;
    case word::Date: PushBytes(L, static_cast<const char*>(pValue)); break;
    case word::Text: {
        const char* const pszText = *static_cast<const char* const*>(pValue);
        PushAnsi(L, pszText ? pszText : "");
        break;
    }
    case word::String: PushAnsi(L, svBlock()); break;
    case word::UnicodeString: PushWide(L, svBlock()); break;
    case word::Binary: PushBytes(L, svBlock()); break;
    case word::Any: PushValue(L, *static_cast<const CAny*>(pValue)); break;
    case word::Memo: {
        CAny clMemo;
        stValueArea stArea;
        stArea.Store(*static_cast<CKLMemoImage* const*>(pValue));
        if (stArea.Load<void*>()) clMemo.__TransfertValeurInterne(type::MemoImage, &stArea);
        PushValue(L, clMemo);
        break;
    }
    case word::Object: PushClassObject(L, *static_cast<IObjetComposante* const*>(pValue)); break;
    default: lua_pushnil(L);
    }
}

CAny clCheckValue(lua_State* L, int nIndex) {
    CAny clValue;
    switch (lua_type(L, nIndex)) {
    case LUA_TNONE:
    case LUA_TNIL: clValue.SetNull(); return clValue;
    case LUA_TBOOLEAN: clValue.SetBool(lua_toboolean(L, nIndex)); return clValue;
    case LUA_TSTRING: return clText(svCheckBytes(L, nIndex));
    case LUA_TTABLE: return clArray(aclCheckValues(L, nIndex));
    case LUA_TNUMBER:
        if (!lua_isinteger(L, nIndex)) {
            clValue.SetR8(lua_tonumber(L, nIndex));
        } else if (const int64_t llValue = lua_tointeger(L, nIndex); std::in_range<int32_t>(llValue)) {
            clValue.SetI4(static_cast<int32_t>(llValue));
        } else {
            clValue.SetI8(llValue);
        }
        return clValue;
    default: break;
    }
    if (const auto* pstTyped = pstTestObject<stTypedValue>(L, nIndex)) return pstTyped->clValue;
    if (const auto* pstRef = pstTestObject<stRef>(L, nIndex)) return pstRef->pclVariable->m_clValue;
    if (const auto* pstWindow = pstTestObject<stWindow>(L, nIndex)) {
        clValue.SetUI4(pstWindow->dwNumber);
        return clValue;
    }
    throw CScriptError(std::string("a ") + luaL_typename(L, nIndex) + " is not a value that the engine takes");
}

CAny clCheckValue(lua_State* L, int nIndex, uint16_t wType) {
    if (wType == type::Binary && lua_type(L, nIndex) == LUA_TSTRING) return clString(wType, svCheckBytes(L, nIndex));
    CAny clValue = clCheckValue(L, nIndex);
    // Option words use all 32 bits, signed or not.
    if (wType == type::I4 && clValue.wGetType() == type::I8 && std::in_range<uint32_t>(clValue.Get<int64_t>()))
        clValue.SetI4(clValue.Get<int32_t>());
    return clCast(std::move(clValue), wType);
}

std::vector<CAny> aclCheckValues(lua_State* L, int nIndex) {
    nIndex = lua_absindex(L, nIndex);
    luaL_checktype(L, nIndex, LUA_TTABLE);
    luaL_checkstack(L, 4, nullptr);
    std::vector<CAny> aclValues;
    for (lua_Integer nRank = 1, nCount = luaL_len(L, nIndex); nRank <= nCount; ++nRank) {
        if (lua_geti(L, nIndex, nRank) == LUA_TTABLE) throw CScriptError("an array cannot hold another");
        aclValues.push_back(clCheckValue(L, -1));
        lua_pop(L, 1);
    }
    return aclValues;
}

void OpenValues(lua_State* L) {
    lua_register(L, "Binary", nGuard<nBinary>);
    lua_register(L, "Unicode", nGuard<nUnicode>);
    lua_register(L, "Currency", nGuard<nTyped<type::Currency>>);
    lua_register(L, "Decimal", nGuard<nTyped<type::Decimal>>);
    lua_register(L, "Window", nGuard<nWindow>);
    lua_register(L, "Ref", nGuard<nRef>);
}

}  // namespace vm
