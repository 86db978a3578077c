#pragma once

#include <cstdint>

#include "host/ItemTypes.h"

/// How a Unicode source is held.
namespace keyconversion {
inline constexpr int32_t Wide = 0x10;   ///< in the platform's wide characters
inline constexpr int32_t UTF16 = 0x20;  ///< as in a record
}  // namespace keyconversion

/// Turns one stored value into bytes that sort as the value does.
class CVXConvertKey {
public:
    /// Writes at most `nSize` bytes, never inverted, and returns their number; 0 for an unknown category. A text stops
    /// at its first zero. The source may be null. `dwCharset` is the data file's, 0 for none.
    static uint32_t __nConvertKey(uint8_t* pbyKey, uint32_t nSize, const void* pValue, uint32_t nValueSize,
                                  eITEMTYPE eCategory, uint16_t wKeyType, uint32_t nPrecision, uint32_t nScale,
                                  uint32_t dwCharset, int32_t nConversion);
};
