/*
 * Gives names to the numbers that stand for types in a component's tables. The values belong to
 * the format of those tables, so they must not be renumbered or closed up; the gaps between them
 * are codes without a name here.
 */
#pragma once

#include <cstdint>

#include "host/ComponentTables.h"

/// The codes of the type words in a component's tables. Those of plain values are also their type:: codes.
namespace vm::word {
// Zero is a code like the others, so a zeroed word reads as Void.
inline constexpr uint32_t Void = 0x00;
inline constexpr uint32_t Bool = 0x01;
inline constexpr uint32_t Uint = 0x04;
inline constexpr uint32_t Int = 0x08;
inline constexpr uint32_t Int64 = 0x09;
inline constexpr uint32_t Currency = 0x0a;
inline constexpr uint32_t Float = 0x0b;
inline constexpr uint32_t Real = 0x0c;
inline constexpr uint32_t Handle = 0x0e;
inline constexpr uint32_t Window = 0x0f;
inline constexpr uint32_t UnicodeString = 0x10;
inline constexpr uint32_t Char = 0x11;
inline constexpr uint32_t Text = 0x12;
inline constexpr uint32_t String = 0x13;
inline constexpr uint32_t Date = 0x18;
inline constexpr uint32_t Binary = 0x1c;
inline constexpr uint32_t Memo = 0x1e;
inline constexpr uint32_t Any = 0x1f;
inline constexpr uint32_t File = 0x2f;
inline constexpr uint32_t Query = 0x30;
inline constexpr uint32_t Item = 0x31;
inline constexpr uint32_t Maximum = 0x33;
inline constexpr uint32_t Minimum = 0x34;
inline constexpr uint32_t FileDescription = 0x35;
inline constexpr uint32_t ItemDescription = 0x36;
inline constexpr uint32_t LinkDescription = 0x37;
inline constexpr uint32_t Link = 0x38;
inline constexpr uint32_t Strings = 0x3a;
inline constexpr uint32_t Connection = 0x45;
inline constexpr uint32_t Expression = 0x50;
inline constexpr uint32_t Values = 0x53;
inline constexpr uint32_t Object = 0x6f;
// The highest code here; a lookup table indexed by these codes needs 0x71 entries.
inline constexpr uint32_t Array = 0x70;
}  // namespace vm::word
