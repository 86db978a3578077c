/*
 * Calculates on 80-bit currency values by widening them to 128-bit integers, working on magnitude
 * and sign, then writing the result back through one range check. Addition is the exception: it
 * stores the wrapped sum even when it reports an overflow, and the increments build on that.
 * Readers and writers of text share the same count of millionths, and conversions from and to
 * floating point pass through decimal text.
 */
#include "values/Money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

using Count = __int128_t;
using Magnitude = __uint128_t;

constexpr int Bits = 8 * money::Size;
// 2^79 - 1. Leaving out -2^79 means that negating a value within the range cannot overflow.
constexpr Magnitude MaxMagnitude = (Magnitude{1} << (Bits - 1)) - 1;
constexpr unsigned Million = 1'000'000;
constexpr char HexDigits[] = "0123456789ABCDEF";

Magnitude nMagnitude(const CMoney* pstA) {
    const Count nCount = pstA->nGetMillioniemes();
    return nCount < 0 ? -nCount : nCount;
}

// On overflow the target keeps its former content, because the check comes before the write.
CMoney* pstStore(CMoney* pstA, Magnitude nValue, bool bNegative) {
    if (nValue > MaxMagnitude) return nullptr;
    pstA->SetMillioniemes(bNegative ? -static_cast<Count>(nValue) : static_cast<Count>(nValue));
    return pstA;
}

CMoney* pstStoreInteger(CMoney* pstA, Count nValue) {
    // Even a 64-bit integer times a million stays below 2^84, so the product cannot overflow
    // before the range check. The largest integer accepted is 604,462,909,807,314,587.
    return pstStore(pstA, (nValue < 0 ? -nValue : nValue) * Million, nValue < 0);
}

Magnitude nDivideRounded(Magnitude nDividend, Magnitude nDivisor) {
    // Comparing twice the remainder with the divisor avoids fractions: 5 / 2 gives 2, remainder 1,
    // and 2 >= 2 adds one to make 3. On magnitudes this rounds half away from zero.
    return nDividend / nDivisor + (2 * (nDividend % nDivisor) >= nDivisor);
}

/// Every integer part fits: it has at most 60 bits.
int64_t llWithSign(const CMoney* pstA, Magnitude nInteger) {
    return pstA->bIsNeg() ? -static_cast<int64_t>(nInteger) : static_cast<int64_t>(nInteger);
}

/// The magnitude is first rounded to 16 binary places, which is what makes 0.999993 carry.
Magnitude nIntegerPart(const CMoney* pstA) {
    // 0.999993 gives 999,993 * 65,536 / 1,000,000 = 65,535.54, rounded to 65,536, which shifts
    // down to 1. With 0.999992 the quotient is 65,535.48, rounded to 65,535, which shifts down to
    // 0.
    return nDivideRounded(nMagnitude(pstA) * nMagnitude(&gstVersLong), Million) >> 16;
}

template <typename Char>
bool bIsDigit(Char c) {
    return c >= '0' && c <= '9';
}

template <typename Char>
CMoney* pstReadDecimal(CMoney* pstA, const Char* pszText) {
    pstA->SetMillioniemes(0);
    if (pszText == nullptr) return pstA;
    while (*pszText == ' ') ++pszText;
    const bool bNegative = *pszText == '-';
    if (bNegative || *pszText == '+') ++pszText;

    Magnitude nValue = 0;
    for (; bIsDigit(*pszText); ++pszText) {
        nValue = nValue * 10 + (*pszText - '0');
        // Checked at each digit, so that a long text cannot overflow the 128-bit integer.
        if (nValue > MaxMagnitude) return nullptr;
    }
    if (*pszText == '.') ++pszText;
    // Six decimals are always appended, with zeros once the digits stop: "-1.5x" reads 1, then
    // 500000, and stores -1,500,000.
    for (int nDecimal = 0; nDecimal < money::Decimals; ++nDecimal)
        nValue = nValue * 10 + (bIsDigit(*pszText) ? *pszText++ - '0' : 0);
    return pstStore(pstA, nValue, bNegative);
}

/// Writes the two's-complement pattern on `nPatternBits` bits, without leading zeros.
char* pszWritePattern(char* pszBuffer, const CMoney* pstA, int nPatternBits, int nDigitBits) {
    // On more than 80 bits, the widened value supplies copies of the sign bit.
    Magnitude nPattern = static_cast<Magnitude>(pstA->nGetMillioniemes()) & ((Magnitude{1} << nPatternBits) - 1);
    char* pcEnd = pszBuffer;
    // Digits come out least significant first, hence the reversal below. Testing after the first
    // digit makes zero print as "0".
    do {
        *pcEnd++ = HexDigits[nPattern & ((1U << nDigitBits) - 1)];
        nPattern >>= nDigitBits;
    } while (nPattern != 0);
    std::reverse(pszBuffer, pcEnd);
    *pcEnd = '\0';
    return pszBuffer;
}

}  // namespace

__int128_t CMoney::nGetMillioniemes() const {
    // Only the top word is read as signed; the lower ones add unsigned parts. For -1 the running
    // count stays at -1 through the 0xFFFF words, becomes -16 with 0xFFF0, then -16 * 65,536 +
    // 0xBDC0 = -1,000,000.
    Count nCount = static_cast<int16_t>(m_tabMots[4]);
    for (int nWord = 3; nWord >= 0; --nWord) nCount = nCount * 0x10000 + m_tabMots[nWord];
    return nCount;
}

void CMoney::SetMillioniemes(__int128_t nCount) {
    for (uint16_t& wWord : m_tabMots) {
        wWord = static_cast<uint16_t>(nCount);
        nCount >>= 16;
    }
}

CMoney* pstAddMonetaire(CMoney* pstA, const CMoney* pstB) {
    // Read before the sum is stored, since pstB may be pstA. Opposite signs need no overflow
    // check: their sum lies between the operands.
    const bool bSameSign = pstA->bIsNeg() == pstB->bIsNeg();
    const Count nSum = pstA->nGetMillioniemes() + pstB->nGetMillioniemes();
    pstA->SetMillioniemes(nSum);
    return bSameSign && static_cast<Magnitude>(nSum < 0 ? -nSum : nSum) > MaxMagnitude ? nullptr : pstA;
}

CMoney* pstSubMonetaire(CMoney* pstA, const CMoney* pstB) {
    // Negating a copy leaves pstB intact, and lets a value be subtracted from itself.
    CMoney stOpposite = *pstB;
    NegMonetaire(&stOpposite);
    return pstAddMonetaire(pstA, &stOpposite);
}

CMoney* pstMulMonetaire(CMoney* pstA, const CMoney* pstB) {
    Magnitude nProduct = 0;
    // A product of 2^128 or more would still be far above 2^79 after the division by a million, so
    // this early refusal loses no valid result.
    if (__builtin_mul_overflow(nMagnitude(pstA), nMagnitude(pstB), &nProduct)) return nullptr;
    return pstStore(pstA, nDivideRounded(nProduct, Million), pstA->bIsNeg() != pstB->bIsNeg());
}

CMoney* pstDivMonetaire(CMoney* pstA, const CMoney* pstB) {
    const Magnitude nDivisor = nMagnitude(pstB);
    if (nDivisor == 0) return nullptr;
    // Scaling the dividend first keeps six decimals: 2 / 3 is 2,000,000 * 1,000,000 / 3,000,000,
    // rounded to 666,667. The scaled dividend stays below 2^99.
    return pstStore(pstA, nDivideRounded(nMagnitude(pstA) * Million, nDivisor), pstA->bIsNeg() != pstB->bIsNeg());
}

void NegMonetaire(CMoney* pstA) {
    pstA->SetMillioniemes(-pstA->nGetMillioniemes());
}

CMoney* pstAbsMonetaire(CMoney* pstA) {
    if (pstA->bIsNeg()) NegMonetaire(pstA);
    return pstA;
}

CMoney* pstEntMonetaire(CMoney* pstA) {
    // Raising a negative magnitude by just under one unit turns the cut into a floor: -1.2 gives
    // 1,200,000 + 999,999 = 2,199,999, cut to 2,000,000, thus -2. An exact -2 stays -2.
    const Magnitude nValue = nMagnitude(pstA) + (pstA->bIsNeg() ? Million - 1 : 0);
    return pstStore(pstA, nValue - nValue % Million, pstA->bIsNeg());
}

CMoney* pstDecMonetaire(CMoney* pstA) {
    return pstStore(pstA, nMagnitude(pstA) % Million, false);
}

CMoney* pstArrMonetaire(CMoney* pstA, int nDecimals) {
    if (nDecimals >= money::Decimals) return pstA;
    unsigned nUnit = Million;
    for (int nKept = 0; nKept < nDecimals; ++nKept) nUnit /= 10;
    // Half a unit is added, then the rest is cut. With two decimals the unit is 10,000, so 1.005
    // gives 1,005,000 + 5,000 = 1,010,000, which is 1.01.
    const Magnitude nValue = nMagnitude(pstA) + nUnit / 2;
    return nValue > MaxMagnitude ? nullptr : pstStore(pstA, nValue - nValue % nUnit, pstA->bIsNeg());
}

bool bIncrementeMonetaire(CMoney* pstA) {
    // The null of an overflow is ignored; the wrapped sum is already stored.
    pstAddMonetaire(pstA, &gstMillion);
    return true;
}

bool bDecrementeMonetaire(CMoney* pstA) {
    pstAddMonetaire(pstA, &gstMoinsMillion);
    return true;
}

bool bMul10Monetaire(CMoney* pstA) {
    return bMulMonetaireWord(pstA, 10, '0');
}

bool bMulMonetaireWord(CMoney* pstA, uint16_t wFactor, char cDigit) {
    // Appends a digit to a count being built: 12 with factor 10 and '3' becomes 123 millionths.
    // When the result is refused, the count is unchanged.
    return pstStore(pstA, nMagnitude(pstA) * wFactor + (cDigit - '0'), false) != nullptr;
}

int nCmpMonetaire(const CMoney* pstA, const CMoney* pstB) {
    if (pstA == nullptr) return 1;
    if (pstB == nullptr) return -1;
    // Two 80-bit counts cannot overflow a 128-bit difference.
    const Count nDifference = pstA->nGetMillioniemes() - pstB->nGetMillioniemes();
    return (nDifference > 0) - (nDifference < 0);
}

int nCmpMonetaireEtLong(const CMoney* pstA, int32_t nValue) {
    CMoney stValue;
    return nCmpMonetaire(pstA, pstLongVersMonetaire(&stValue, nValue));
}

CMoney* pstLongVersMonetaire(CMoney* pstA, int32_t nValue) {
    return pstStoreInteger(pstA, nValue);
}

CMoney* pstTresLongVersMonetaire(CMoney* pstA, int64_t llValue) {
    return pstStoreInteger(pstA, llValue);
}

CMoney* pstTresLongSansSigneVersMonetaire(CMoney* pstA, uint64_t ullValue) {
    return pstStoreInteger(pstA, ullValue);
}

CMoney* pstDoubleVersMonetaire(CMoney* pstA, double dValue) {
    // The zero fill provides the terminator, which to_chars does not write.
    char szText[money::TextSize] = {};
    const auto stEnd =
        std::to_chars(szText, szText + sizeof szText - 1, dValue, std::chars_format::fixed, money::Decimals);
    // Infinities and NaN must be refused here, because their text would be read as zero. A number
    // too long for the buffer is also out of range.
    if (!std::isfinite(dValue) || stEnd.ec != std::errc()) return nullptr;
    return pstChaineVersMonetaire(pstA, szText);
}

double dMonetaireVersDouble(const CMoney* pstA) {
    char szText[money::TextSize];
    pszMonetaireVersChaineC(szText, pstA);
    double dValue = 0;
    // Parsing the exact decimal text gives the nearest double.
    std::from_chars(szText, szText + std::strlen(szText), dValue);
    return dValue;
}

int32_t lMonetaireVersLong(const CMoney* pstA) {
    return static_cast<int32_t>(lMonetaireVersTresLong(pstA));
}

int64_t lMonetaireVersTresLong(const CMoney* pstA) {
    // Rounds where nIntegerPart mostly cuts: 2.5 gives 3 here, and -2.5 gives -3.
    return llWithSign(pstA, nDivideRounded(nMagnitude(pstA), Million));
}

uint64_t lMonetaireVersTresLongSansSigne(const CMoney* pstA) {
    return static_cast<uint64_t>(lMonetaireVersTresLong(pstA));
}

bool bMonetaireVersTresLongSansSigne(const CMoney* pstA, uint64_t* pullValue) {
    *pullValue = lMonetaireVersTresLongSansSigne(pstA);
    return true;
}

bool bMonetaireVersLong(const CMoney* pstA, int32_t* pnValue) {
    const Magnitude nInteger = nIntegerPart(pstA);
    *pnValue = static_cast<int32_t>(llWithSign(pstA, nInteger));
    return nInteger <= UINT32_MAX;
}

bool bMonetaireVersTresLong(const CMoney* pstA, int64_t* pllValue) {
    *pllValue = llWithSign(pstA, nIntegerPart(pstA));
    return true;
}

CMoney* pstChaineVersMonetaire(CMoney* pstA, const char* pszText) {
    return pstReadDecimal(pstA, pszText);
}

CMoney* pstChaineVersMonetaire(CMoney* pstA, const wchar_t* pwszText) {
    return pstReadDecimal(pstA, pwszText);
}

CMoney* pstChaineHexaVersMonetaire(CMoney* pstA, char* pszText) {
    pszText += std::strspn(pszText, " ");
    // The digit table holds capitals only, so this must precede the search. The whole text
    // changes, even past the last digit.
    for (char* pc = pszText; *pc != '\0'; ++pc)
        if (*pc >= 'a' && *pc <= 'z') *pc += 'A' - 'a';

    // At most 20 digits are read. Twenty F's are -1 millionth, but shorter patterns are not
    // sign-extended: "FFFF" is 65,535 millionths.
    const size_t nDigits = std::min<size_t>(std::strspn(pszText, HexDigits), Bits / 4);
    Count nPattern = 0;
    for (size_t nDigit = 0; nDigit < nDigits; ++nDigit)
        nPattern = nPattern * 16 + (std::strchr(HexDigits, pszText[nDigit]) - HexDigits);
    pstA->SetMillioniemes(nPattern);
    return pstA;
}

char* pszMonetaireVersChaineC(char* pszBuffer, const CMoney* pstA) {
    const Magnitude nValue = nMagnitude(pstA);
    char* pcEnd = pszBuffer;
    // Written apart from the integer part, which would lose the sign of -0.5.
    if (pstA->bIsNeg()) *pcEnd++ = '-';
    pcEnd = std::to_chars(pcEnd, pszBuffer + money::TextSize, static_cast<uint64_t>(nValue / Million)).ptr;

    auto nFraction = static_cast<unsigned>(nValue % Million);
    if (nFraction != 0) *pcEnd++ = '.';
    // Stops when nothing remains, which drops trailing zeros: for 1.05, the rest 50,000 gives '0',
    // then '5', then ends.
    for (unsigned nUnit = Million / 10; nFraction != 0; nFraction %= nUnit, nUnit /= 10)
        *pcEnd++ = static_cast<char>('0' + nFraction / nUnit);
    *pcEnd = '\0';
    return pszBuffer;
}

char* pszMonetaireVersChaineHexa(char* pszBuffer, const CMoney* pstA) {
    return pszWritePattern(pszBuffer, pstA, Bits, 4);
}

char* pszMonetaireVersChaineOctale(char* pszBuffer, const CMoney* pstA) {
    // The 81st bit completes 27 octal digits, so a negative value fills its leading digit with
    // sign bits. With the terminator this takes exactly money::TextSize.
    return pszWritePattern(pszBuffer, pstA, Bits + 1, 3);
}

void MonetaireVersCleVX(void* pKey, const CMoney* pstA) {
    // The value often lies unaligned in a record.
    uint8_t tabBytes[money::Size];
    // Working on a copy also lets the key overwrite the value.
    std::memcpy(tabBytes, static_cast<const void*>(pstA), money::Size);
    // Flipping the sign bit puts negatives below the others, and the reversal puts the top byte
    // first: -1 millionth becomes 7F FF ... FF, and zero 80 00 ... 00.
    tabBytes[money::Size - 1] ^= 0x80;
    std::reverse_copy(tabBytes, tabBytes + money::Size, static_cast<uint8_t*>(pKey));
}
