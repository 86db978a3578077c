#pragma once

#include "Lua.h"

namespace vm {

/// Defines WriteAnalysis.
void OpenAnalysisWriter(lua_State* L);

}  // namespace vm
