/*
 * Formats a printed number by working on its decimal digits as text, so no binary rounding enters.
 * The text is trimmed and split into sign, digits, point position and exponent; the steps then
 * change digits and point together, and the parts are joined again. The order matters: the
 * exponent is expanded before rounding, and significant digits are rounded before decimals.
 */
#include "values/NumberFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr long MaxAddedZeros = 50;
constexpr const char* TooWide = "*E*";

/// A printed number, taken apart.
struct stNumberText {
    bool bNegative = false;
    std::string sDigits;
    size_t nPoint = 0;  ///< Count of the digits before the separator.
    char cSeparator = '.';
    std::string sExponent;
};

std::string_view SansEspaceAutour(std::string_view sText) {
    sText.remove_prefix(std::min(sText.find_first_not_of(' '), sText.size()));
    // For a blank text the search finds nothing, and npos + 1 wraps to 0, giving an empty view.
    return sText.substr(0, sText.find_last_not_of(' ') + 1);
}

stNumberText stSplit(std::string_view sText) {
    stNumberText stNumber;
    // The exponent is cut off first, so that the digits hold none of it. "-1.5E3" splits into a
    // minus, digits "15", point 1 and exponent "e3".
    if (const size_t nExponent = sText.find_first_of("Ee"); nExponent != sText.npos) {
        stNumber.sExponent = "e" + std::string(sText.substr(nExponent + 1));
        sText = sText.substr(0, nExponent);
    }
    stNumber.bNegative = sText.starts_with('-');
    if (stNumber.bNegative || sText.starts_with('+')) sText.remove_prefix(1);

    stNumber.sDigits = sText;
    // A comma serves as separator only when there is no point; with neither, the point lies after
    // the last digit.
    stNumber.nPoint = std::min(sText.find(sText.find('.') != sText.npos ? '.' : ','), sText.size());
    if (stNumber.nPoint < sText.size()) {
        stNumber.cSeparator = sText[stNumber.nPoint];
        stNumber.sDigits.erase(stNumber.nPoint, 1);
    }
    return stNumber;
}

// Moves the point and adds the zeros it needs: "1.5e3" becomes "1500" with the point at 4. For
// "1.5e-3" the point would be at -2, so three zeros go in front and "00015" reads 0.0015.
void Expand(stNumberText& stNumber) {
    const auto nDigits = static_cast<long>(stNumber.sDigits.size());
    const auto nOldPoint = static_cast<long>(stNumber.nPoint);
    // The clamp limits the zeros added, and keeps a huge exponent from overflowing the sum.
    const long nPoint = nOldPoint + std::clamp(std::strtol(stNumber.sExponent.c_str() + 1, nullptr, 10),
                                               -nOldPoint - MaxAddedZeros, nDigits - nOldPoint + MaxAddedZeros);
    if (nPoint > nDigits)
        stNumber.sDigits.resize(nPoint, '0');
    else if (nPoint < 1)
        stNumber.sDigits.insert(0, 1 - nPoint, '0');
    stNumber.nPoint = std::max(nPoint, 1L);
    stNumber.cSeparator = '.';
    stNumber.sExponent.clear();
}

/// Adds one to the digit before position `nEnd`.
void FmtInc(stNumberText& stNumber, size_t nEnd) {
    // Nines turn to zeros as the carry moves left. If it leaves the first digit, a new 1 goes in
    // front and the point shifts: 9.99 becomes 10.00 when rounded to two digits.
    for (; nEnd > 0 && stNumber.sDigits[nEnd - 1] == '9'; --nEnd) stNumber.sDigits[nEnd - 1] = '0';
    if (nEnd > 0) {
        ++stNumber.sDigits[nEnd - 1];
        return;
    }
    stNumber.sDigits.insert(0, 1, '1');
    ++stNumber.nPoint;
}

/// Rounds to the first `nKept` digits; the others become zeros.
void Round(stNumberText& stNumber, size_t nKept) {
    if (nKept >= stNumber.sDigits.size()) return;
    // Read before the fill erases the deciding digit.
    const bool bUp = stNumber.sDigits[nKept] >= '5';
    std::fill(stNumber.sDigits.begin() + static_cast<long>(nKept), stNumber.sDigits.end(), '0');
    if (bUp) FmtInc(stNumber, nKept);
}

size_t nFirstSignificant(const stNumberText& stNumber) {
    // When all digits are zero this is their count, so rounding from there changes nothing.
    return std::min(stNumber.sDigits.find_first_of("123456789"), stNumber.sDigits.size());
}

std::string sJoin(const stNumberText& stNumber) {
    std::string sText = stNumber.sDigits;
    if (stNumber.nPoint < sText.size()) sText.insert(stNumber.nPoint, 1, stNumber.cSeparator);
    // A number rounded to zero loses its minus: -0.004 with two decimals gives "0.00".
    if (stNumber.bNegative && nFirstSignificant(stNumber) < stNumber.sDigits.size()) sText.insert(0, 1, '-');
    return sText + stNumber.sExponent;
}

}  // namespace

void FmtNum(char* pszText, int nWidth, int nDecimals, int nSignificant, int nAlignment, bool bExpand) {
    stNumberText stNumber = stSplit(SansEspaceAutour({pszText, strnlen(pszText, numfmt::MaxLength)}));
    if (bExpand && !stNumber.sExponent.empty()) Expand(stNumber);
    if (nSignificant > 0) Round(stNumber, nFirstSignificant(stNumber) + nSignificant);
    if (nDecimals >= 0) {
        nDecimals = std::min(nDecimals, numfmt::MaxLength);
        Round(stNumber, stNumber.nPoint + nDecimals);
        // The point is read again because a carry may have moved it: 9.96 with one decimal becomes
        // "1000" with the point at 2, cut to "100", which reads 10.0.
        stNumber.sDigits.resize(stNumber.nPoint + nDecimals, '0');
    } else {
        // Zeros before the point are kept, so 1500 stays whole.
        stNumber.sDigits.resize(std::max(stNumber.nPoint, stNumber.sDigits.find_last_not_of('0') + 1));
    }

    std::string sText = sJoin(stNumber);
    const size_t nRoom = nWidth >= 0 ? std::min(nWidth, numfmt::MaxLength) : numfmt::MaxLength;
    // The marker replaces the number without padding, even in a width below three.
    if (sText.size() > nRoom)
        sText = TooWide;
    else if (nWidth >= 0 && nAlignment == numfmt::AlignLeft)
        sText.resize(nRoom, ' ');
    else if (nWidth >= 0 && nAlignment == numfmt::AlignRight)
        sText.insert(0, nRoom - sText.size(), ' ');
    std::memcpy(pszText, sText.c_str(), sText.size() + 1);
}
