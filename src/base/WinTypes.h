// The handle and record types of the system services that the engine calls under Windows names.
#pragma once

#include <cstdint>

#include "host/Window.h"

struct HINSTANCE__;
struct HDC__;
using HINSTANCE = HINSTANCE__*;
using HDC = HDC__*;
using HGDIOBJ = void*;

/// The size of the engine's fixed path buffers.
inline constexpr unsigned MAX_PATH = 260;

struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;      ///< 1 to 12
    uint16_t wDayOfWeek;  ///< 0 is Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

/// Ticks of 100 nanoseconds since 1601-01-01 UTC.
struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

/// The right and bottom edges lie outside the rectangle.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct POINT {
    int32_t x;
    int32_t y;
};

struct SIZE {
    int32_t cx;
    int32_t cy;
};
