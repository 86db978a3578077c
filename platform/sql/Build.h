// The building of a statement out of the engine's own accesses, through the table manager.
#pragma once

#include <string>

#include "Syntax.h"

class IDataAccess;
class ITableManager;

/// The access that a SELECT gives, under the query's name; null for a statement that writes, which has run. The
/// statement's parameters are bound already. What the manager gave and nothing adopted goes back to it on failure.
IDataAccess* xpiBuildStatement(ITableManager* piManager, const char* pszName, uint32_t nMode, stStatement& clStatement,
                               const std::string& sText);
