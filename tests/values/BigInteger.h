/*
 * Holds signed integers of any length as decimal digits and calculates with them slowly but
 * plainly, so that exact types can be compared with it. The operators only fill columns, which may
 * exceed nine or fall below zero, and leave the carrying to the private constructor. That gives
 * each number a single form without leading zeros, in which zero has no digits and no sign.
 * Equality and ordering rely on this form. A generator of random 128-bit integers supplies
 * operands.
 */
#pragma once

#include <algorithm>
#include <compare>
#include <random>
#include <string>
#include <vector>

/// An integer of any size, computed digit by digit as on paper: the model that the exact types are checked against.
class CBigInteger {
public:
    CBigInteger(__int128_t nValue = 0) : m_bNegative(nValue < 0) {
        // The remainder of a negative number is negative, so each digit loses its sign separately:
        // -42 gives 2, then 4. Negating the whole number first would overflow for the smallest
        // one.
        for (; nValue != 0; nValue /= 10) m_tabDigits.push_back(std::abs(static_cast<int>(nValue % 10)));
    }

    bool bIsNegative() const { return m_bNegative; }
    CBigInteger clAbs() const { return {m_tabDigits, false}; }
    CBigInteger operator-() const { return {m_tabDigits, !m_bNegative}; }

    /// Times 10^nDigits.
    CBigInteger operator<<(int nDigits) const {
        std::vector<int> tabDigits = m_tabDigits;
        // The lowest digit comes first, so zeros at the front multiply by ten. A shifted zero
        // becomes all zeros, which the constructor strips again.
        tabDigits.insert(tabDigits.begin(), nDigits, 0);
        return {tabDigits, m_bNegative};
    }

    CBigInteger operator+(const CBigInteger& clOther) const {
        // Puts the greater magnitude on the left, so that its sign is the sign of the result and
        // the column total is not negative. For 5 + -12 the sides change: 2 - 5 and 1 give the
        // columns -3 and 1, which settle to 7 and 0, hence -7. Equal magnitudes are not swapped,
        // so the recursion ends.
        if (clAbs() < clOther.clAbs()) return clOther + *this;
        std::vector<int> tabDigits = m_tabDigits;
        for (size_t nAt = 0; nAt < clOther.m_tabDigits.size(); ++nAt)
            tabDigits[nAt] += m_bNegative == clOther.m_bNegative ? clOther.m_tabDigits[nAt] : -clOther.m_tabDigits[nAt];
        return {tabDigits, m_bNegative};
    }
    CBigInteger operator-(const CBigInteger& clOther) const { return *this + -clOther; }

    CBigInteger operator*(const CBigInteger& clOther) const {
        // A product has at most as many digits as both factors together, so nothing is carried
        // beyond the last column.
        std::vector<int> tabDigits(m_tabDigits.size() + clOther.m_tabDigits.size());
        for (size_t nOwn = 0; nOwn < m_tabDigits.size(); ++nOwn)
            for (size_t nOther = 0; nOther < clOther.m_tabDigits.size(); ++nOther)
                tabDigits[nOwn + nOther] += m_tabDigits[nOwn] * clOther.m_tabDigits[nOther];
        return {tabDigits, m_bNegative != clOther.m_bNegative};
    }

    /// Toward zero.
    CBigInteger operator/(const CBigInteger& clOther) const {
        // Subtracts the divisor, shifted as far as it goes and then one place less each time, and
        // counts the subtractions per place. For 75 / 7 that is 70 once and 7 not at all, so 10. A
        // divisor with more digits skips the loop and gives zero. The divisor must not be zero,
        // because subtracting nothing would never end.
        std::vector<int> tabDigits(m_tabDigits.size());
        CBigInteger clRest = clAbs();
        for (int nAt = static_cast<int>(std::ssize(m_tabDigits) - std::ssize(clOther.m_tabDigits)); nAt >= 0; --nAt)
            for (const CBigInteger clStep = clOther.clAbs() << nAt; clRest >= clStep; clRest = clRest - clStep)
                ++tabDigits[nAt];
        return {tabDigits, m_bNegative != clOther.m_bNegative};
    }

    bool operator==(const CBigInteger&) const = default;
    std::strong_ordering operator<=>(const CBigInteger& clOther) const {
        // Two negative numbers are compared by swapping their opposites, which are positive and so
        // end the recursion. With one negative number the signs decide.
        if (m_bNegative || clOther.m_bNegative)
            return m_bNegative == clOther.m_bNegative ? -clOther <=> -*this : clOther.m_bNegative <=> m_bNegative;
        // More digits mean a greater number only because leading zeros are stripped.
        if (m_tabDigits.size() != clOther.m_tabDigits.size()) return m_tabDigits.size() <=> clOther.m_tabDigits.size();
        return std::lexicographical_compare_three_way(m_tabDigits.rbegin(), m_tabDigits.rend(),
                                                      clOther.m_tabDigits.rbegin(), clOther.m_tabDigits.rend());
    }

    std::string sGetText() const {
        std::string sText = m_tabDigits.empty() ? "0" : m_bNegative ? "-" : "";
        for (auto pnDigit = m_tabDigits.rbegin(); pnDigit != m_tabDigits.rend(); ++pnDigit)
            sText += static_cast<char>('0' + *pnDigit);
        return sText;
    }
    friend void PrintTo(const CBigInteger& clValue, std::ostream* pclOut) { *pclOut << clValue.sGetText(); }

private:
    /// Settles the carries and borrows of columns whose total is not negative.
    CBigInteger(std::vector<int> tabColumns, bool bNegative) : m_tabDigits(std::move(tabColumns)) {
        int nCarry = 0;
        for (int& nDigit : m_tabDigits) {
            const int nColumn = nDigit + nCarry;
            // Brings negative columns into 0 to 9 as well: -3 becomes 7, and the carry is then (-3
            // - 7) / 10 = -1, a borrow from the next column.
            nDigit = (nColumn % 10 + 10) % 10;
            nCarry = (nColumn - nDigit) / 10;
        }
        m_tabDigits.push_back(nCarry);
        while (!m_tabDigits.empty() && m_tabDigits.back() == 0) m_tabDigits.pop_back();
        // Zero loses its sign here, otherwise 0 and -0 would count as different.
        m_bNegative = bNegative && !m_tabDigits.empty();
    }

    std::vector<int> m_tabDigits;  ///< Least significant first, without leading zeros.
    bool m_bNegative = false;
};

/// A number of either sign and of up to `nMaxBits` bits, often of all of them.
inline __int128_t nRandomInteger(std::mt19937_64& clRandom, int nMaxBits) {
    // A quarter of the draws use the full width and the others pick one evenly, so small numbers
    // come up often too.
    const int nBits = clRandom() % 4 == 0 ? nMaxBits : 1 + static_cast<int>(clRandom() % nMaxBits);
    const __uint128_t nHigh = clRandom();
    // The shift keeps the highest nBits of 128 random bits. nMaxBits must lie between 1 and 127,
    // so that the magnitude fits the signed type and can be negated.
    const auto nMagnitude = static_cast<__int128_t>((nHigh << 64 | clRandom()) >> (128 - nBits));
    return clRandom() % 2 == 0 ? nMagnitude : -nMagnitude;
}
