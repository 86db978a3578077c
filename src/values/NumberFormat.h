#pragma once

namespace numfmt {
inline constexpr int None = -1;  ///< No width, or no fixed count of decimals.
inline constexpr int AlignRight = 0;
inline constexpr int AlignLeft = 1;
inline constexpr int MaxLength = 80;
}  // namespace numfmt

/// Rewrites a printed number in place: expands its exponent, rounds it to significant digits (0: all of them) and to
/// decimals, and pads it to a width. A number that does not fit the width becomes "*E*". Without fixed decimals,
/// trailing zeros are dropped. The buffer holds numfmt::MaxLength characters and a terminator.
void FmtNum(char* pszText, int nWidth, int nDecimals, int nSignificant, int nAlignment, bool bExpand);
