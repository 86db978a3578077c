#pragma once

#include <cstdint>

class CCachePage;
class CItemData;

/// The records and pages of server tables that the process keeps.
class CCacheClient {
public:
    /// A new registered page for an item of a server data access. The caller takes its own reference.
    CCachePage* xpclCreatePage(CItemData* pclItemData);
    /// After the rollback of a server transaction, for the files of its list.
    void InvalidatePageTRS(const char* pszFiles);

    /// In bytes. The engine manager sets it from the machine's memory.
    static inline uint32_t mg_nMacCacheSize = 2 << 20;
};
