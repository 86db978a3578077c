// How values cross between a script and the engine. docs/scripting.md has the rules.
#pragma once

#include <vector>

#include "Lua.h"
#include "Variables.h"
#include "base/Ref.h"

namespace vm {

/// A value whose type the script has forced, or that Lua has no type for.
struct stTypedValue {
    static constexpr const char* pszLuaType = "value";
    CAny clValue;
};

struct stWindow {
    static constexpr const char* pszLuaType = "window";
    uint32_t dwNumber;
};

struct stRef {
    static constexpr const char* pszLuaType = "Ref";
    static const luaL_Reg astMethods[];
    CRef<CVariable> pclVariable;
};

void PushAnsi(lua_State* L, std::string_view svAnsi);
/// The 8-bit form of a text of the script; throws when it has none.
std::string sCheckAnsi(lua_State* L, int nIndex);

void PushValue(lua_State* L, const CAny& clValue);
void PushValues(lua_State* L, std::span<const CAny> aclValues);
/// Pushes a value that lies at `pValue` in the form in which the engine hands it over.
void PushResult(lua_State* L, const void* pValue, uint32_t dwType);

/// These throw for a Lua value that is none of the language's.
CAny clCheckValue(lua_State* L, int nIndex);
CAny clCheckValue(lua_State* L, int nIndex, uint16_t wType);
std::vector<CAny> aclCheckValues(lua_State* L, int nIndex);

/// Defines Binary, Unicode, Currency, Decimal, Window and Ref.
void OpenValues(lua_State* L);

}  // namespace vm
