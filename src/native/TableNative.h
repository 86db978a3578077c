#pragma once

#include "tables/Table.h"

/// A table of another database engine, reached through a native-access driver.
class CTableNative : public CTable {
public:
    /// Neither initialised nor held.
    static CTableNative* s_xpclNew(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod);
    /// The key in the engine manager's registry, for the caller to `free`. It holds the password: never show it.
    static char* xpzCreateIdentification(const char* pszName, const CNAVXConnectionDescription* pclConnection);

    using CTable::vxCalculateKeyValue;
    /// The key value of an item in a record. Allocates `*ppKey` on the C heap when it is null.
    virtual void vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey,
                                     const CRecord* pclRecord);
    /// Keeps the driver's place in a saved position, for xVRetourPosition.
    void xVSauvePosition(CTableAccess* pclAccess, CItemData* pclItem, CRecordedPosition* pclPosition,
                         uint32_t dwOptions);
};
