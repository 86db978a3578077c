#pragma once

#include <cstdint>

/// The version of the library's interfaces, which is also the oldest engine that it serves.
inline constexpr int32_t nLibraryVersion = 58;
