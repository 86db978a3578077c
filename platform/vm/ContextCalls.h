#pragma once

#include "Lua.h"

namespace vm {

/// Defines the global table Context, whose functions call the operations of the database context that no command
/// reaches: the loops of the language, the browse of a table control and the services for other libraries.
void OpenContextCalls(lua_State* L);

}  // namespace vm
