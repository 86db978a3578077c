// The constants of the analysis file (docs/formats/analysis.md).
#pragma once

#include <cstdint>

#include "base/RZBuffer.h"

namespace rzd {

inline constexpr uint16_t CurrentVersion = 1547;
inline constexpr uint16_t ProtectedFlag = 0x1;
/// The bytes at the start of each part that are not coded.
inline constexpr uint32_t PlainBytes = 4;

enum ePART : uint32_t { Identification, Globals, Files, Links, Connections, Groups, Libraries, Triggers, PartCount };

// The flags of an item.
inline constexpr uint8_t NullByDefault = 0x01;
inline constexpr uint8_t Journaled = 0x02;
inline constexpr uint8_t JournalKey = 0x04;
inline constexpr uint8_t HiddenFromEndUser = 0x08;
inline constexpr uint8_t Formatted = 0x10;

/// An empty buffer that codes as the parts do. An empty password is none.
inline CRef<CRZBuffer> pclNewPartBuffer(const char* pszPassword) {
    auto pclBuffer = MakeRef<CRZBuffer>(eBUFFER_CRYPTMETHOD::HomeMade, eBUFFER_PACKMETHOD::ZLW, 0u, 4096u,
                                        pszPassword && *pszPassword ? pszPassword : nullptr);
    pclBuffer->DefineFirstCodedByte(PlainBytes);
    return pclBuffer;
}

}  // namespace rzd
