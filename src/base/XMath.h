#pragma once

#include <cstdint>

class CXMath {
public:
    /// The primality test that sizes hash tables. 1 counts as prime.
    static constexpr bool bEstPremier(uint32_t dwNumber) {
        if (dwNumber % 2 == 0) return dwNumber == 2;
        for (uint32_t dwDivisor = 3; dwNumber / dwDivisor >= dwDivisor; dwDivisor += 2) {
            if (dwNumber % dwDivisor == 0) return false;
        }
        return true;
    }
};
