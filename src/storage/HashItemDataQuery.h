#pragma once

#include "base/HashTableBounce.h"

/// The columns of a query. Keys and values are CItemDataQuery objects, which the query owns. A search key finds a
/// column by its name, or by its name and its table's; a stored column used as a key finds nothing.
class CHashItemDataQuery : public CHashTableBounce {
public:
    explicit CHashItemDataQuery(uint32_t nSize = 19) : CHashTableBounce(nSize, nCompare, dwHashVal) {}

    static uint32_t dwHashVal(const void* pKey);
    static int nCompare(const void* pKey, const void* pStored);
};
