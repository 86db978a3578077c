#pragma once

#include <cstddef>

/// A UTF-8 literal converted to Windows-1252 by the compiler. A character outside that code page fails the build.
template <std::size_t nSize>
struct stAnsiLiteral {
    char szText[nSize] = {};

    consteval stAnsiLiteral(const char (&szUtf8)[nSize]) {
        std::size_t nOut = 0;
        for (std::size_t nIn = 0; nIn < nSize;) {
            char32_t cCode = static_cast<unsigned char>(szUtf8[nIn++]);
            int nMore = cCode < 0x80 ? 0 : cCode < 0xE0 ? 1 : cCode < 0xF0 ? 2 : 3;
            if (nMore > 0) cCode &= 0x3Fu >> nMore;
            for (; nMore > 0; --nMore) cCode = cCode << 6 | (szUtf8[nIn++] & 0x3F);
            szText[nOut++] = cEncode(cCode);
        }
    }

private:
    static consteval char cEncode(char32_t cCode) {
        if (cCode < 0x80 || (cCode >= 0xA0 && cCode <= 0xFF)) return static_cast<char>(cCode);
        constexpr char32_t acFrom0x80[] = U"€\0‚ƒ„…†‡ˆ‰Š‹Œ\0Ž\0\0‘’“”•–—˜™š›œ\0žŸ";
        for (int i = 0; i < 32; ++i)
            if (acFrom0x80[i] == cCode) return static_cast<char>(0x80 + i);
        throw "the character is not in Windows-1252";
    }
};

/// `"VCréation"_ansi` is that text in the engine's 8-bit form, with static storage.
template <stAnsiLiteral stLiteral>
constexpr const char* operator""_ansi() {
    return stLiteral.szText;
}
