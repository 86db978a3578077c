#pragma once

#include <cstdint>

/// A text argument of the application language. It holds no reference to its data.
struct STManipAUB {
    uint8_t* pbyData;  ///< The data of a dynamic string or binary; null when it is empty.
    uint16_t wType;    ///< The value type: 16 Unicode string, 19 ANSI string, 28 binary.
};
