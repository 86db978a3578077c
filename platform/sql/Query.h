// The building of a statement out of the engine's own accesses, through the table manager.
#pragma once

#include <string>

#include "host/RequeteManager.h"

class CSimpleBuffer;

/// service::RequeteManager, one for the library. The accesses that it builds are the manager's.
IRequeteManager* piGetQueryManager();
/// A compiled query is its SQL text, with {Name} for each parameter.
std::string sCompiledText(const CSimpleBuffer* pclCompiled);
