#pragma once

#include <cstdint>

/// A window of the machine, which the engine only hands back to it.
struct HWND__;
using HWND = HWND__*;

/// In a value of the language, and in the argument of a command, a window is a 32-bit number.
inline HWND hWindowFromNumber(uint32_t dwWindow) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(dwWindow));
}
inline uint32_t dwWindowNumber(HWND hWindow) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hWindow));
}
