#include "base/TextDetection.h"

#include <bit>
#include <cstdint>
#include <cstring>

bool bIsTextUTF8(const char* pText, std::size_t nLength) {
    constexpr char32_t acSmallestByLength[] = {0, 0, 0x80, 0x800, 0x10000};
    bool bMultiByte = false;
    for (std::size_t i = 0; i < nLength;) {
        // Most texts are plain ASCII: those bytes are passed over a word at a time.
        for (uint64_t llWord; nLength - i >= sizeof llWord; i += sizeof llWord) {
            std::memcpy(&llWord, pText + i, sizeof llWord);
            if (llWord & 0x8080808080808080u) break;
        }
        if (i == nLength) break;
        const auto byLead = static_cast<uint8_t>(pText[i++]);
        const std::size_t nBytes = std::countl_one(byLead);
        if (nBytes == 0) continue;
        if (nBytes == 1 || nBytes > 4 || nBytes - 1 > nLength - i) return false;

        char32_t cCode = byLead & (0x7F >> nBytes);
        for (const std::size_t nEnd = i + nBytes - 1; i < nEnd; ++i) {
            if ((pText[i] & 0xC0) != 0x80) return false;
            cCode = cCode << 6 | (pText[i] & 0x3F);
        }
        const bool bSurrogate = cCode >= 0xD800 && cCode <= 0xDFFF;
        if (cCode < acSmallestByLength[nBytes] || cCode > 0x10FFFF || bSurrogate) return false;
        bMultiByte = true;
    }
    return bMultiByte;
}
