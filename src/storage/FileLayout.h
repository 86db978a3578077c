// Where the headers of an engine file lie (docs/formats/engine-file.md).
#pragma once

#include <cstdint>

namespace filelayout {
inline constexpr uint32_t WaitingWordOffset = 88;
inline constexpr uint32_t FormatOffset = 96;
inline constexpr uint32_t ReplicaOffset = 128;
inline constexpr uint32_t ProgressOffset = 130;
inline constexpr uint32_t AnalysisGUIDOffset = 132;
inline constexpr uint32_t TableGUIDOffset = 165;
/// Where the fixed header of the first format ended.
inline constexpr uint32_t FirstFixedEnd = 198;
inline constexpr uint32_t SetIdentityOffset = 198;
inline constexpr uint32_t SetIdentitySize = 16;
inline constexpr uint32_t FixedEnd = SetIdentityOffset + SetIdentitySize;
inline constexpr uint32_t StateOffset = 256;
inline constexpr uint32_t StateRoom = 256;
inline constexpr uint32_t KindHeaderOffset = StateOffset + 2 * StateRoom;

inline constexpr int64_t MaxSmallSize = INT32_MAX;
inline constexpr int64_t MaxHugeSize = int64_t{1} << 56;
}  // namespace filelayout
