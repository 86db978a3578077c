// The building of a statement out of the engine's own accesses, through the table manager.
#pragma once

#include "host/RequeteManager.h"

/// service::RequeteManager, one for the library. The accesses that it builds are the manager's.
IRequeteManager* piGetQueryManager();
