// Statements whose files all lie in another database, on one connection: that database runs them, in its own terms.
#pragma once

#include <cstdint>
#include <string>

#include "Syntax.h"

class CAny;
class IDataAccess;
class ITableManager;

/// Has the driver of the files' connection run the statement, when every file of it is a native table of one
/// connection, and gives true; the access of its rows is `*ppiAccess`, null for a statement without rows. False, and
/// nothing done, when a file is the engine's own or the files lie on several connections. The values, in the order of
/// the statement's parameters, become constants of the text; without them each {Name} stays for the driver to bind.
bool xbRunNatively(ITableManager* piManager, const char* pszName, uint32_t nMode, const stStatement& clStatement,
                   const std::string& sText, uint32_t nValues, const CAny* aclValues, IDataAccess** ppiAccess);
