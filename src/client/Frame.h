// The header that begins every frame, in both directions (docs/formats/protocol.md).
#pragma once

#include <cstdint>
#include <span>

class CBufferCom;

namespace frame {
inline constexpr uint32_t HeaderSize = 19;

/// In place of a function number.
inline constexpr int16_t Reply = -1;
inline constexpr int16_t InvalidPacket = -2;

inline constexpr uint32_t HeaderMask = 0x56584844;
inline constexpr uint32_t BodyMask = 0x5658424F;

uint32_t dwChecksum(std::span<const uint8_t> abyData, uint32_t dwMask);
/// Makes room for a frame, and gives the place of its body. Throws CXExceptionMemory.
uint8_t* pbyReserveBody(CBufferCom& clBuffer, uint64_t llBodyLength);
}  // namespace frame

struct stFrameHeader {
    int16_t nFunction = 0;
    uint32_t dwTotalLength = frame::HeaderSize;  ///< as sent, after compression
    uint8_t byCallNumber = 0;
    uint32_t dwSessionId = 0;
    uint32_t dwBodyChecksum = frame::BodyMask;  ///< of the plain body

    /// Writes frame::HeaderSize bytes, with their checksum.
    void Store(uint8_t* pbyHeader) const;
    /// False when the checksum is wrong.
    bool bLoad(const uint8_t* pbyHeader);
};
