#pragma once

#include <cstdint>

class CAny;

/// An array argument of the application language. The values are contiguous, and stay the machine's.
struct STTabAny {
    CAny* pclValues;
    uint32_t dwCount;
};
