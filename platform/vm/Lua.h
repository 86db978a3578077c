// Lua is built as C++, so its errors are exceptions and unwind through our frames. They must never unwind through the
// engine's: whatever the engine calls back runs in protected mode.
#pragma once

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/XError.h"

namespace vm {

/// A mistake of the script. Its text is UTF-8.
using CScriptError = std::runtime_error;

/// The message and the user code of an error of the engine, in UTF-8.
std::string sDescribe(const CXError& clError);

/// Makes a Lua function of `fnBody`: what it throws becomes a Lua error at the script's line.
template <lua_CFunction fnBody>
int nGuard(lua_State* L) {
    std::string sMessage;
    try {
        return fnBody(L);
    } catch (const CXError& clError) {
        sMessage = sDescribe(clError);
    } catch (const std::exception& clError) {
        sMessage = clError.what();
    }
    return luaL_error(L, "%s", sMessage.c_str());
}

inline void PushBytes(lua_State* L, std::string_view svBytes) {
    lua_pushlstring(L, svBytes.data(), svBytes.size());
}

inline std::string_view svCheckBytes(lua_State* L, int nIndex) {
    size_t nLength = 0;
    const char* pBytes = luaL_checklstring(L, nIndex, &nLength);
    return {pBytes, nLength};
}

// A C++ object inside a userdata. Its type names its metatable in `pszLuaType`, and may list methods in `astMethods`.

template <class T>
T* pstTestObject(lua_State* L, int nIndex) {
    return static_cast<T*>(luaL_testudata(L, nIndex, T::pszLuaType));
}

template <class T>
T& stCheckObject(lua_State* L, int nIndex) {
    return *static_cast<T*>(luaL_checkudata(L, nIndex, T::pszLuaType));
}

/// Pushes onto `pTarget` a copy of the object at `pSource`. A metatable holds one under "copy" when its objects can.
using PFNCopyObject = void (*)(const void* pSource, lua_State* pTarget);

template <class T, class... Args>
T& stPushObject(lua_State* L, Args&&... args) {
    void* pPlace = lua_newuserdatauv(L, sizeof(T), 0);
    T* pstObject;
    if constexpr (std::is_aggregate_v<T>)
        pstObject = new (pPlace) T{std::forward<Args>(args)...};
    else
        pstObject = new (pPlace) T(std::forward<Args>(args)...);
    if (luaL_newmetatable(L, T::pszLuaType)) {
        if constexpr (requires { T::astMethods; }) luaL_setfuncs(L, T::astMethods, 0);
        lua_pushcfunction(L, [](lua_State* pState) {
            static_cast<T*>(lua_touserdata(pState, 1))->~T();
            return 0;
        });
        lua_setfield(L, -2, "__gc");
        if constexpr (std::is_copy_constructible_v<T>) {
            const PFNCopyObject pfCopy = [](const void* pSource, lua_State* pTarget) {
                stPushObject<T>(pTarget, *static_cast<const T*>(pSource));
            };
            lua_pushlightuserdata(L, reinterpret_cast<void*>(pfCopy));
            lua_setfield(L, -2, "copy");
        }
    }
    lua_setmetatable(L, -2);
    return *pstObject;
}

}  // namespace vm
