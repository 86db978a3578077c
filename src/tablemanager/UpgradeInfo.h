#pragma once

#include <cstdint>

/// How a data file stands with the opened analysis (CTableManager::bGetUpgradeInfo and bCheckFICStructure).
namespace upgradeinfo {
inline constexpr uint32_t StructureDiffers = 0x01;
inline constexpr uint32_t OfOpenedAnalysis = 0x02;
inline constexpr uint32_t OfRecordedAnalysis = 0x04;  ///< the one that the opened analysis gives as the file's
inline constexpr uint32_t KnownByGUID = 0x08;
inline constexpr uint32_t OlderGeneration = 0x10;
inline constexpr uint32_t NewerGeneration = 0x20;
inline constexpr uint32_t FileSet = 0x40;  ///< of the engine's own format, here or on a server
}  // namespace upgradeinfo
