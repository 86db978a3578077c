#pragma once

#include "Lua.h"

namespace vm {

/// Defines Thread, NewContext and Sleep.
void OpenThreads(lua_State* L);

}  // namespace vm
