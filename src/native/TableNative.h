#pragma once

#include "tables/Table.h"

/// A table of another database engine, reached through a native-access driver.
class CTableNative : public CTable {
public:
    using CTable::vxCalculateKeyValue;
    /// The key value of an item in a record. Allocates `*ppKey` on the C heap when it is null.
    virtual void vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey,
                                     const CRecord* pclRecord);
};
