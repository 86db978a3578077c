#pragma once

// The 128-bit and 256-bit integer arithmetic under the decimals.

#include <array>
#include <cstdint>

namespace wide {

using Int = __int128_t;
using UInt = __uint128_t;

inline constexpr Int Max = static_cast<Int>(~UInt{0} >> 1);
inline constexpr Int Min = -Max - 1;

/// 10^0 to 10^38, the powers that fit.
inline constexpr std::array<Int, 39> Pow10 = [] {
    std::array<Int, 39> tabPowers{1};
    for (size_t nPower = 1; nPower < tabPowers.size(); ++nPower) tabPowers[nPower] = tabPowers[nPower - 1] * 10;
    return tabPowers;
}();

constexpr UInt nMagnitude(Int nValue) {
    return nValue < 0 ? -static_cast<UInt>(nValue) : static_cast<UInt>(nValue);
}

/// Wraps when the magnitude is too large.
constexpr Int nWithSign(UInt nValue, bool bNegative) {
    return static_cast<Int>(bNegative ? -nValue : nValue);
}

/// Division by a positive number toward minus infinity: the remainder is never negative.
struct stFloorDivision {
    Int nQuotient;
    Int nRemainder;
};
constexpr stFloorDivision stFloorDivide(Int nValue, Int nDivisor) {
    const Int nRemainder = nValue % nDivisor;
    return {nValue / nDivisor - (nRemainder < 0), nRemainder < 0 ? nRemainder + nDivisor : nRemainder};
}

/// The fewest bytes, 1 to 16, that hold the value as a signed integer.
constexpr int nNeededBytes(Int nValue) {
    int nBytes = 1;
    for (; nValue < INT8_MIN || nValue > INT8_MAX; nValue >>= 8) ++nBytes;
    return nBytes;
}

/// An unsigned 256-bit integer.
struct stUInt256 {
    UInt nHigh;
    UInt nLow;

    static constexpr stUInt256 stProduct(UInt nA, UInt nB) {
        const UInt nALow = static_cast<uint64_t>(nA), nAHigh = nA >> 64;
        const UInt nBLow = static_cast<uint64_t>(nB), nBHigh = nB >> 64;
        const UInt nBottom = nALow * nBLow;
        const UInt nFirst = nAHigh * nBLow + (nBottom >> 64);
        const UInt nSecond = nALow * nBHigh + static_cast<uint64_t>(nFirst);
        return {nAHigh * nBHigh + (nFirst >> 64) + (nSecond >> 64), nSecond << 64 | static_cast<uint64_t>(nBottom)};
    }

    /// Two's complement.
    constexpr void Negate() {
        nHigh = ~nHigh + (nLow == 0);
        nLow = -nLow;
    }

    /// Divides by 1 to 2^127 and gives the remainder.
    constexpr UInt nDivide(UInt nDivisor) {
        UInt nRemainder = nHigh % nDivisor;
        nHigh /= nDivisor;
        // As many bits at a time as are sure to fit above a remainder.
        const int nStep = nDivisor >> 64 == 0 ? 64 : 1;
        for (int nDone = 0; nDone < 128; nDone += nStep) {
            nRemainder = nRemainder << nStep | nLow >> (128 - nStep);
            nLow = nLow << nStep | nRemainder / nDivisor;
            nRemainder %= nDivisor;
        }
        return nRemainder;
    }

    /// Drops decimal digits; true when one of them was not 0.
    constexpr bool bDropDigits(int nDigits) {
        constexpr int DigitsPerWord = 19;
        bool bInexact = false;
        for (; nDigits > 0; nDigits -= DigitsPerWord)
            bInexact |= nDivide(Pow10[nDigits < DigitsPerWord ? nDigits : DigitsPerWord]) != 0;
        return bInexact;
    }
};

}  // namespace wide
