/*
 * Makes test bytes from text, hexadecimal digits or a seeded generator, and turns bytes back into
 * lower-case hexadecimal.
 */
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes abyOf(std::string_view svText) {
    return {svText.begin(), svText.end()};
}

/// Spaces between the pairs of digits are ignored.
inline Bytes abyFromHex(std::string_view svHex) {
    Bytes abyData;
    // In "0a ff" pairs are read at 0 and 3; the next search starts at the end and gives npos,
    // which ends the loop.
    for (std::size_t i = svHex.find_first_not_of(' '); i < svHex.size(); i = svHex.find_first_not_of(' ', i + 2))
        abyData.push_back(static_cast<uint8_t>(std::stoi(std::string(svHex.substr(i, 2)), nullptr, 16)));
    return abyData;
}

inline std::string strHex(std::span<const uint8_t> abyData) {
    std::string strText;
    for (const uint8_t byValue : abyData)
        strText += {"0123456789abcdef"[byValue / 16], "0123456789abcdef"[byValue % 16]};
    return strText;
}

/// Pseudo-random bytes below `dwAlphabet`, the same on every platform.
inline Bytes abyNoise(std::size_t nSize, uint32_t dwAlphabet = 256, uint32_t dwSeed = 1) {
    std::minstd_rand clRandom(dwSeed);
    Bytes abyData(nSize);
    // dwAlphabet has to lie between 1 and 256: zero would divide by zero, and larger remainders
    // would be cut to a byte.
    for (uint8_t& byValue : abyData) byValue = static_cast<uint8_t>((clRandom() >> 8) % dwAlphabet);
    return abyData;
}
