/*
 * Reads decimals from text and reals, and writes them out under a printf-like format. Text is
 * gathered digit by digit into a positive value, whose scale then absorbs the exponent and whose
 * sign comes last; reals are printed first and read back the same way. Writing works on a copy,
 * builds the digits of the magnitude or of the two's-complement pattern, then adds sign and
 * padding and checks the buffer. Flags from each step are joined and returned.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "values/Decimal.h"
#include "values/NumberFormat.h"
#include "values/WideInteger.h"

using namespace decimal;

namespace {

constexpr char UpperDigits[] = "0123456789ABCDEF";
constexpr char LowerDigits[] = "0123456789abcdef";

template <typename Char>
bool bIsDigit(Char c) {
    return c >= '0' && c <= '9';
}

template <typename Char>
void SkipSpaces(const Char*& pszText) {
    while (*pszText == ' ') ++pszText;
}

/// Passes over a sign and the spaces around it; true for a minus.
template <typename Char>
bool bReadSign(const Char*& pszText) {
    SkipSpaces(pszText);
    const bool bNegative = *pszText == '-';
    if (bNegative || *pszText == '+') ++pszText;
    SkipSpaces(pszText);
    return bNegative;
}

template <typename Char>
int nReadExponent(const Char* pszText) {
    // Stops `nExponent` from overflowing on a long run of digits: 99999 is read as 9, 99, 999,
    // 1000, 1000.
    constexpr int Saturation = 1000;
    SkipSpaces(pszText);
    if (*pszText != 'E' && *pszText != 'e' && *pszText != 'D' && *pszText != 'd') return 0;
    const bool bNegative = bReadSign(++pszText);
    int nExponent = 0;
    for (; bIsDigit(*pszText); ++pszText) nExponent = std::min<int>(nExponent * 10 + (*pszText - '0'), Saturation);
    return bNegative ? -nExponent : nExponent;
}

template <typename Char>
int nReadDecimal(CDecimal& clValue, const Char* pszText) {
    clValue = CDecimal(0, 0);
    // No text reads as zero, without a flag.
    if (pszText == nullptr) return 0;
    const bool bNegative = bReadSign(pszText);

    int nFlags = 0;
    int nDigits = 0;
    int nScale = 0;
    // Shifts the value one decimal digit up and adds the new one. An overflow stays in `nFlags`
    // while reading goes on.
    const auto Append = [&](Char cDigit) {
        nFlags |= clValue.nMul10(1);
        nFlags |= clValue.nAddUInt32(cDigit - '0');
        nDigits = std::min(nDigits + 1, MaxDigits);
    };
    for (; bIsDigit(*pszText); ++pszText) Append(*pszText);
    if (*pszText == '.' || *pszText == ',') {
        for (++pszText; bIsDigit(*pszText) && nScale < MaxDigits; ++pszText, ++nScale) Append(*pszText);
        // Decimals past the 38th are skipped, and they count as a loss only when one is not zero.
        for (; bIsDigit(*pszText); ++pszText) nFlags |= *pszText != '0' ? Inexact : 0;
    }

    nScale -= nReadExponent(pszText);
    // The scale cannot be negative, so the remaining power of ten goes into the digits. "1.5E3" is
    // 15 with scale 1 - 3 = -2, which becomes 1500 with scale 0; "2.5E-3" just becomes 25 with
    // scale 4. Text after the number is ignored.
    if (nScale < 0) {
        nFlags |= clValue.nMul10(-nScale);
        nDigits -= nScale;
    }
    clValue.SetPrecision(nDigits);
    clValue.SetScale(nScale);
    // Negating earlier would make the added digits count the wrong way.
    return bNegative ? nFlags | clValue.nSetOpposite() : nFlags;
}

/// With `nExpandedDigits`, the printed real is rounded again and written out without an exponent.
int nReadReal(CDecimal& clValue, double dValue, int nDigits, int nExpandedDigits) {
    if (!std::isfinite(dValue)) {
        clValue.SetZero();
        return Invalid;
    }
    // `std::to_chars` writes no terminator; the zeroed extra byte supplies it.
    char szText[numfmt::MaxLength + 1] = {};
    std::to_chars(szText, szText + numfmt::MaxLength, dValue, std::chars_format::general, nDigits);
    if (nExpandedDigits != 0) FmtNum(szText, numfmt::None, numfmt::None, nExpandedDigits, numfmt::AlignRight, true);
    return clValue.nSetChaineDec(szText);
}

std::string sMagnitudeDigits(const CDecimal& clValue) {
    std::string sDigits;
    // An unsigned magnitude also holds that of the lowest value, and the do-while gives "0" for
    // zero.
    wide::UInt nMagnitude = wide::nMagnitude(clValue.nGetUnscaled());
    do {
        sDigits += UpperDigits[nMagnitude % 10];
        nMagnitude /= 10;
    } while (nMagnitude != 0);
    std::reverse(sDigits.begin(), sDigits.end());
    return sDigits;
}

/// The two's-complement pattern, down to the first digit that shows a negative value's sign.
std::string sPatternDigits(wide::Int nValue, int nDigitBits, const char* pszDigits) {
    std::string sDigits;
    const int nMask = (1 << nDigitBits) - 1;
    for (bool bDone = false; !bDone;) {
        const auto nDigit = static_cast<int>(nValue & nMask);
        sDigits += pszDigits[nDigit];
        nValue >>= nDigitBits;
        // A negative value is finished when just sign bits remain and the last digit has its top
        // bit set. In hexadecimal, -128 gives 0 then 8 and stops at "80"; -129 gives f, then 7,
        // which would look positive, so one more f makes "f7f".
        bDone = nValue == 0 || (nValue == -1 && nDigit > nMask / 2);
    }
    std::reverse(sDigits.begin(), sDigits.end());
    return sDigits;
}

/// The magnitude, whose scale is at most `nDecimals` when that is given.
std::string sFixedDigits(const CDecimal& clValue, int nDecimals, bool bGrouped) {
    std::string sText = sMagnitudeDigits(clValue);
    const size_t nScale = clValue.nGetScale();
    // Guarantees a digit before the point: 5 with scale 2 becomes "005", then "0.05".
    if (sText.size() <= nScale) sText.insert(0, nScale + 1 - sText.size(), '0');

    size_t nPoint = sText.size() - nScale;
    // A negative `nDecimals` drops trailing zeros, but only behind the point: 1200 with scale 2
    // gives "12", while 100 with scale 0 stays "100".
    sText.resize(nDecimals >= 0 ? nPoint + nDecimals : std::max(nPoint, sText.find_last_not_of('0') + 1), '0');
    if (sText.size() > nPoint) sText.insert(nPoint, 1, '.');
    // Working from the point to the left keeps the positions still to come valid: 1234567 gets its
    // spaces at 4, then at 1.
    for (; bGrouped && nPoint > 3; nPoint -= 3) sText.insert(nPoint - 3, 1, ' ');
    return sText;
}

/// Leaves one digit before the point, and gives the power of ten that this took away.
int nNormalise(CDecimal& clValue) {
    const int nScale = static_cast<int>(sMagnitudeDigits(clValue).size()) - 1;
    // 12.34 is 1234 with scale 2; its new scale 3 reads 1.234, so the exponent is 3 - 2 = 1.
    const int nExponent = clValue.bIsZero() ? 0 : nScale - clValue.nGetScale();
    clValue.SetScale(nScale);
    return nExponent;
}

/// Types d, e and f, without padding or sign. Leaves the value as it was printed.
std::string sDecimalDigits(CDecimal& clValue, const _stFMTINFO& stFormat, int nDecimals, int& nFlags) {
    const bool bScientific = stFormat.cType == 'e' || stFormat.cType == 'E';
    int nExponent = bScientific ? nNormalise(clValue) : 0;
    if (nDecimals >= 0) nFlags |= clValue.nArrondit(nDecimals);
    if (!bScientific) return sFixedDigits(clValue, nDecimals, (stFormat.wFlags & Grouped) != 0);

    // 9.96 rounded to one decimal is 10.0, or 100 with scale 1; scale 2 turns it into 1.00 and
    // adds 1 to the exponent.
    nExponent += nNormalise(clValue);  // Rounding may have carried into a second digit.
    return sFixedDigits(clValue, nDecimals, false) + stFormat.cType + (nExponent < 0 ? '-' : '+') +
           UpperDigits[std::abs(nExponent) / 10] + UpperDigits[std::abs(nExponent) % 10];
}

void PadFront(std::string& sText, int nWidth, char cFill) {
    if (nWidth > static_cast<int>(sText.size())) sText.insert(0, nWidth - sText.size(), cFill);
}

}  // namespace

int CDecimal::nSetChaineDec(const char* pszText) {
    return nReadDecimal(*this, pszText);
}

int CDecimal::nSetChaineDec(const wchar_t* pwszText) {
    return nReadDecimal(*this, pwszText);
}

int CDecimal::nSetAndCastR4(float fValue) {
    // Seven significant digits hide the noise of widening to double: 0.1f prints as 0.1, not
    // 0.100000001490116.
    return nReadReal(*this, fValue, 7, 6);
}

int CDecimal::nSetAndCastR8(double dValue) {
    // An exponent that asks for more than 38 decimals would be capped with all its digits kept, giving another number.
    constexpr int Digits = 15;
    // From 1e-23 up, 14 decimals and an exponent of -23 need 37 decimals at most, so the exponent
    // can stay.
    return nReadReal(*this, dValue, Digits, std::fabs(dValue) < 1e-23 ? Digits : 0);
}

int CDecimal::nSetChaineHex(const char* pszText) {
    SetZero();
    SkipSpaces(pszText);
    const size_t nLength = std::strlen(pszText);
    // Digits are read from the last one, two to a byte, filling the value from its low byte: in
    // "1A", A goes into the low half of byte 0 and 1 into the high half. A failure keeps the
    // digits already stored. Lower-case digits are refused.
    for (size_t nDigit = 0; nDigit < nLength; ++nDigit) {
        if (nDigit == 2 * ValueSize) return Overflow;
        const char* pcDigit = std::strchr(UpperDigits, pszText[nLength - 1 - nDigit]);
        if (pcDigit == nullptr) return Invalid;
        m_tabValue[nDigit / 2] |= (pcDigit - UpperDigits) << 4 * (nDigit % 2);
    }
    return 0;
}

int CDecimal::__nGetChaine(char* pszBuffer, int nLength, char cType) const {
    const _stFMTINFO stFormat{LeftAligned, cType, 0, -1};
    return nVersChaine(pszBuffer, &stFormat, nLength);
}

int CDecimal::nVersChaine(char* pszBuffer, const _stFMTINFO* pstFormat, int nLength) const {
    if (nLength <= 0) return Overflow;
    // Every later failure thus leaves an empty string.
    pszBuffer[0] = '\0';

    // Sets the bit that makes an ASCII letter lower case; the original letter still chooses the
    // case of the output.
    const char cType = static_cast<char>(pstFormat->cType | 0x20);
    const bool bPattern = cType == 'x' || cType == 'o';
    const bool bInteger = bPattern || cType == 'd';
    const bool bLeft = (pstFormat->wFlags & LeftAligned) != 0;
    const bool bZeros = (pstFormat->wFlags & ZeroPadded) != 0;
    // Beyond the buffer's size, a width or a count of decimals fails whatever it is.
    const int nWidth = std::clamp(pstFormat->nWidth, 0, nLength);
    const int nDecimals = bInteger ? -1 : std::min(pstFormat->nDecimals, nLength);

    CDecimal clValue = *this;
    int nFlags = bInteger ? clValue.nSetIntPart() : 0;
    std::string sText;
    if (bPattern) {
        const int nDigitBits = cType == 'x' ? 4 : 3;
        const char* pszDigits = pstFormat->cType == 'X' ? UpperDigits : LowerDigits;
        sText = sPatternDigits(clValue.nGetUnscaled(), nDigitBits, pszDigits);
        // A negative pattern is filled with its highest digit, which extends the sign and keeps
        // the number: -1 in width 4 is "ffff".
        if (clValue.bIsNeg() || bZeros)
            PadFront(sText, nWidth, pszDigits[clValue.bIsNeg() ? (1 << nDigitBits) - 1 : 0]);
    } else {
        sText = sDecimalDigits(clValue, *pstFormat, nDecimals, nFlags);
        // Tested after rounding, which may have left zero: -0.4 without decimals prints as "0".
        const bool bSigned = clValue.bIsNeg() || (pstFormat->wFlags & PlusSign) != 0;
        // One place is kept for the sign, so -5 in width 4 gives "-005".
        if (bZeros && !bLeft) PadFront(sText, nWidth - bSigned, '0');
        if (bSigned) sText.insert(0, 1, clValue.bIsNeg() ? '-' : '+');
    }

    // Trailing spaces stop where the terminator must go, so they cannot overflow the buffer.
    // Padding in front can.
    if (bLeft)
        sText.resize(std::max<size_t>(sText.size(), std::min(nWidth, nLength - 1)), ' ');
    else
        PadFront(sText, nWidth, ' ');
    if (sText.size() >= static_cast<size_t>(nLength)) return nFlags | Overflow;
    std::memcpy(pszBuffer, sText.c_str(), sText.size() + 1);
    return nFlags;
}
