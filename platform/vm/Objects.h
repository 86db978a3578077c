// What a script reaches through fields: records, properties, descriptions, objects and state variables.
#pragma once

#include "Lua.h"
#include "Variables.h"
#include "base/Ref.h"

class IObjetComposante;
class ITypeDescription;
class IVXDescription;

namespace vm {

/// An array property on its way from an object of the engine; a script never sees one.
struct stArray {
    static constexpr const char* pszLuaType = "array";
    CRef<CArray> pclArray;
};

/// Null unless the value is a description of the type `dwCode`.
IVXDescription* piTestDescription(lua_State* L, int nIndex, uint32_t dwCode);
/// The object as the wrappers take it; null unless the value is one of that class.
void* pTestClassObject(lua_State* L, int nIndex, ITypeDescription* piType);

/// Takes over the reference; null gives nil.
void PushClassObject(lua_State* L, IObjetComposante* piObject);
void PushVariableGroup(lua_State* L, std::string_view svName);

/// Defines File, Properties and New.
void OpenObjects(lua_State* L);

}  // namespace vm
