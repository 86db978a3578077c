#pragma once

#include <cstdint>

namespace money {
inline constexpr int Size = 10;  ///< Bytes of a value and of its key form.
inline constexpr int Decimals = 6;
inline constexpr int TextSize = 28;  ///< Room that every text form needs, terminator included.
}  // namespace money

/// The currency of the language: an 80-bit two's-complement count of millionths, least significant word first.
/// The range is symmetrical: no operation produces -2^79.
///
/// A function that returns a CMoney* changes its first argument in place and returns it, or returns null on overflow
/// or division by zero, after which the value is not to be used. Operands may be the same object.
struct CMoney {
    uint16_t m_tabMots[5];

    /// The count of millionths.
    __int128_t nGetMillioniemes() const;
    /// Keeps the low 80 bits.
    void SetMillioniemes(__int128_t nCount);
    bool bIsNeg() const { return (m_tabMots[4] & 0x8000) != 0; }
};
static_assert(sizeof(CMoney) == money::Size);

inline constexpr CMoney gstMillion{{0x4240, 0x000F, 0, 0, 0}};                      ///< 1
inline constexpr CMoney gstMoinsMillion{{0xBDC0, 0xFFF0, 0xFFFF, 0xFFFF, 0xFFFF}};  ///< -1
inline constexpr CMoney gstVersLong{{0, 1, 0, 0, 0}};                               ///< 65,536 millionths

// Arithmetic. Products and quotients are rounded to millionths, half away from zero.
CMoney* pstAddMonetaire(CMoney* pstA, const CMoney* pstB);
CMoney* pstSubMonetaire(CMoney* pstA, const CMoney* pstB);
CMoney* pstMulMonetaire(CMoney* pstA, const CMoney* pstB);
CMoney* pstDivMonetaire(CMoney* pstA, const CMoney* pstB);
void NegMonetaire(CMoney* pstA);
CMoney* pstAbsMonetaire(CMoney* pstA);
/// The integer part, toward minus infinity.
CMoney* pstEntMonetaire(CMoney* pstA);
/// The digits after the point, without sign.
CMoney* pstDecMonetaire(CMoney* pstA);
/// Rounds half away from zero. A negative count of decimals counts as 0.
CMoney* pstArrMonetaire(CMoney* pstA, int nDecimals);
// Always true: an overflow wraps.
bool bIncrementeMonetaire(CMoney* pstA);
bool bDecrementeMonetaire(CMoney* pstA);
// On a non-negative count of millionths; false when the result reaches 2^79.
bool bMul10Monetaire(CMoney* pstA);
bool bMulMonetaireWord(CMoney* pstA, uint16_t wFactor, char cDigit);

/// -1, 0 or 1. A null operand is greater than any value.
int nCmpMonetaire(const CMoney* pstA, const CMoney* pstB);
int nCmpMonetaireEtLong(const CMoney* pstA, int32_t nValue);

CMoney* pstLongVersMonetaire(CMoney* pstA, int32_t nValue);
CMoney* pstTresLongVersMonetaire(CMoney* pstA, int64_t llValue);
CMoney* pstTresLongSansSigneVersMonetaire(CMoney* pstA, uint64_t ullValue);
/// Null also for an infinity or a NaN.
CMoney* pstDoubleVersMonetaire(CMoney* pstA, double dValue);
double dMonetaireVersDouble(const CMoney* pstA);

// The low bits of the nearest integer.
int32_t lMonetaireVersLong(const CMoney* pstA);
int64_t lMonetaireVersTresLong(const CMoney* pstA);
uint64_t lMonetaireVersTresLongSansSigne(const CMoney* pstA);
bool bMonetaireVersTresLongSansSigne(const CMoney* pstA, uint64_t* pullValue);
// The integer part toward zero, except that a fraction of 0.999993 or more carries.
/// True when the magnitude is below 2^32.
bool bMonetaireVersLong(const CMoney* pstA, int32_t* pnValue);
bool bMonetaireVersTresLong(const CMoney* pstA, int64_t* pllValue);

// Texts. Reading stops at the first foreign character and ignores the decimals after the sixth.
CMoney* pstChaineVersMonetaire(CMoney* pstA, const char* pszText);
CMoney* pstChaineVersMonetaire(CMoney* pstA, const wchar_t* pwszText);
/// Reads the raw pattern, and turns the text to upper case in place.
CMoney* pstChaineHexaVersMonetaire(CMoney* pstA, char* pszText);
// The buffer holds money::TextSize bytes, and is returned.
char* pszMonetaireVersChaineC(char* pszBuffer, const CMoney* pstA);
char* pszMonetaireVersChaineHexa(char* pszBuffer, const CMoney* pstA);
char* pszMonetaireVersChaineOctale(char* pszBuffer, const CMoney* pstA);

/// Writes the 10 bytes whose unsigned order is that of the values. The key may overlay the value.
void MonetaireVersCleVX(void* pKey, const CMoney* pstA);
