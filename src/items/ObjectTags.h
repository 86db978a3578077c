#pragma once

#include <cstdint>

/// The first byte of a serialised object. The reader that builds the object consumes it.
namespace objecttag {
inline constexpr uint8_t Record = 3;
inline constexpr uint8_t GenericRecord = 4;
inline constexpr uint8_t ItemData = 16;
inline constexpr uint8_t CompactPosition = 18;
inline constexpr uint8_t Link = 22;
inline constexpr uint8_t Item = 23;
inline constexpr uint8_t Position = 30;
inline constexpr uint8_t BTreePosition = 31;
inline constexpr uint8_t MemoryPosition = 32;
inline constexpr uint8_t ItemCS = 34;
inline constexpr uint8_t RecordCS = 37;
inline constexpr uint8_t GenericRecordCS = 38;
}  // namespace objecttag
