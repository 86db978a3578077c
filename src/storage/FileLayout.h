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
/// The byte that says whether a process may hold a read-and-write lock, the number of those that announced one, and its
/// complement.
inline constexpr uint32_t AnnouncementOffset = 216;
inline constexpr uint32_t AnnouncersOffset = 8;
inline constexpr uint32_t AnnouncersCheckOffset = 16;
inline constexpr uint32_t AnnouncementSize = 24;
inline constexpr uint32_t StateOffset = 256;
inline constexpr uint32_t StateRoom = 256;
inline constexpr uint32_t KindHeaderOffset = StateOffset + 2 * StateRoom;

inline constexpr int64_t MaxSmallSize = INT32_MAX;
inline constexpr int64_t MaxHugeSize = int64_t{1} << 56;
}  // namespace filelayout
