#pragma once

#include "Lua.h"

namespace vm {

/// Makes the engine's commands, constants and groups of state variables appear as globals, and defines Overload.
void OpenCommands(lua_State* L);

}  // namespace vm
