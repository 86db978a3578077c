#pragma once

#include <cstdint>

class CCachePage;
class CItemData;

/// The records and pages of server tables that the process keeps.
class CCacheClient {
public:
    /// A new registered page for an item of a server data access. The caller takes its own reference.
    CCachePage* xpclCreatePage(CItemData* pclItemData);

    /// In bytes. The engine manager sets it from the machine's memory.
    static inline uint32_t mg_nMacCacheSize = 2 << 20;
};
