#pragma once

#include "tables/TableMemory.h"

/// The memory table of a result set that a database server holds.
class CTableMemoryVXClient : public CTableMemory {
public:
    CTableMemoryVXClient(const char* pszName, CContext* pclContext);
};
