#pragma once

#include <array>
#include <cstdint>

/// The key of either cipher.
using CryptKey = std::array<uint8_t, 16>;
