#pragma once

#include <cstdint>

/// The records and pages of server tables that the process keeps.
class CCacheClient {
public:
    /// In bytes. The engine manager sets it from the machine's memory.
    static inline uint32_t mg_nMacCacheSize = 2 << 20;
};
