#pragma once

#include <cstdint>

/// A component library of the platform.
struct STComposanteDesc {
    const char* pszFile;
    int nNumber;
    uint32_t dwFlags;  ///< Read by the machine and the tools, not by the launcher.
};

/// Null for an unknown number.
const STComposanteDesc* pstGetStdDesc(int nNumber);
