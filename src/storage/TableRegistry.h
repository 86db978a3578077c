#pragma once

#include <functional>
#include <map>
#include <string>

#include "base/CriticalSection.h"

class CTable;

/// The tables that contexts share. Its lock guards the reference count of every table, registered or not.
class CTableRegistry {
public:
    void xAdd(CTable* pclTable);
    /// With a reference for the caller; null when there is none.
    CTable* pclFind(const char* pszIdentification);
    void AddRef(CTable* pclTable);
    bool bRelease(CTable* pclTable);
    /// Gives back the registry's own references.
    void ReleaseAll();

    /// Visits every table outside the lock. A failure stops nothing, and the first is thrown at the end.
    void xForEach(const std::function<void(CTable&)>& visit);

private:
    CCriticalSection m_clLock;
    std::map<CTable*, std::string> m_mapKeys;
    std::map<std::string, CTable*, std::less<>> m_mapTables;  ///< the newest table of each key
};
