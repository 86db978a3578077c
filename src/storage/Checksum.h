#pragma once

#include <cstddef>
#include <cstdint>

/// CRC-32C, the checksum of every header, node and memo block. Passing the checksum of some bytes as `dwSoFar` gives
/// that of those bytes followed by these. Uses the processor's instruction where there is one.
uint32_t dwChecksum(const void* pData, std::size_t nSize, uint32_t dwSoFar = 0);
