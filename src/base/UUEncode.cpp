#include "base/UUEncode.h"

#include <algorithm>
#include <string_view>

#include "base/XMalloc.h"

namespace {
constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t GroupBytes = 3;
constexpr uint32_t GroupCharacters = 4;
}  // namespace

char CUUEncode::__cEncodeByte(uint32_t dwValue) {
    return Alphabet[dwValue % Alphabet.size()];
}

uint8_t CUUEncode::__byDecodeChar(char cCharacter) {
    return static_cast<uint8_t>(std::min(Alphabet.find(cCharacter), Alphabet.size() - 1));
}

uint32_t CUUEncode::nEncode(const uint8_t* pbyData, uint32_t dwSize, uint32_t dwGroupsPerLine, char* pszOut) {
    uint32_t dwLength = 0;
    const auto Put = [&](char cCharacter) {
        if (pszOut) pszOut[dwLength] = cCharacter;
        ++dwLength;
    };
    for (uint32_t dwGroupsInLine = 0; dwSize > 0;) {
        const uint32_t dwBytes = std::min(dwSize, GroupBytes);
        uint32_t dwBits = 0;
        for (uint32_t i = 0; i < dwBytes; ++i) dwBits |= uint32_t{*pbyData++} << (16 - 8 * i);
        dwSize -= dwBytes;
        for (uint32_t i = 0; i <= dwBytes; ++i) Put(__cEncodeByte(dwBits >> (18 - 6 * i)));
        if (dwBytes == GroupBytes && ++dwGroupsInLine == dwGroupsPerLine) {
            Put('\r');
            Put('\n');
            dwGroupsInLine = 0;
        }
    }
    if (pszOut) pszOut[dwLength] = '\0';
    return dwLength;
}

uint32_t CUUEncode::nEncodeEtAlloue(const uint8_t* pbyData, uint32_t dwSize, uint32_t dwGroupsPerLine, char*& pszOut) {
    // At most two characters a byte, line breaks included: beyond this the length would wrap.
    if (dwSize > UINT32_MAX / 2) throw CXExceptionMemory();
    pszOut = static_cast<char*>(XXMALLOC_pNew_(nEncode(pbyData, dwSize, dwGroupsPerLine, nullptr) + 1));
    return nEncode(pbyData, dwSize, dwGroupsPerLine, pszOut);
}

uint32_t CUUEncode::nDecode(const char* pszText, uint8_t* pbyOut) {
    uint32_t dwSize = 0;
    while (*pszText) {
        if (*pszText == '\r' || *pszText == '\n') {
            ++pszText;
            continue;
        }
        uint32_t dwBits = 0;
        uint32_t dwCharacters = 0;
        for (; dwCharacters < GroupCharacters && *pszText; ++dwCharacters)
            dwBits |= uint32_t{__byDecodeChar(*pszText++)} << (18 - 6 * dwCharacters);
        for (uint32_t i = 0; i + 1 < dwCharacters; ++i, ++dwSize)
            if (pbyOut) pbyOut[dwSize] = static_cast<uint8_t>(dwBits >> (16 - 8 * i));
    }
    return dwSize;
}

uint32_t CUUEncode::nDecodeEtAlloue(const char* pszText, uint8_t*& pbyOut) {
    pbyOut = static_cast<uint8_t*>(XXMALLOC_pNew_(std::max(nDecode(pszText, nullptr), 1U)));
    return nDecode(pszText, pbyOut);
}
