#pragma once

#include <cstdint>

/// Binary data as text in the Base64 alphabet, without padding.
class CUUEncode {
public:
    static constexpr uint32_t NoLineBreak = 0x7FFFFFFF;

    /// Writes the text and its terminator, with CR LF after every `dwGroupsPerLine` whole groups of four characters.
    /// Returns the text's length; a null `pszOut` only measures.
    static uint32_t nEncode(const uint8_t* pbyData, uint32_t dwSize, uint32_t dwGroupsPerLine, char* pszOut);
    /// The caller frees `pszOut` with `free`. Throws `CXExceptionMemory`.
    static uint32_t nEncodeEtAlloue(const uint8_t* pbyData, uint32_t dwSize, uint32_t dwGroupsPerLine, char*& pszOut);

    /// Returns the number of bytes; a null `pbyOut` only measures. A character outside the alphabet reads as "/".
    static uint32_t nDecode(const char* pszText, uint8_t* pbyOut);
    /// The caller frees `pbyOut` with `free`. Throws `CXExceptionMemory`.
    static uint32_t nDecodeEtAlloue(const char* pszText, uint8_t*& pbyOut);

private:
    static char __cEncodeByte(uint32_t dwValue);
    static uint8_t __byDecodeChar(char cCharacter);
};
