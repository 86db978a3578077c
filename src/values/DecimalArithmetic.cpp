/*
 * Does arithmetic on decimals held as a signed 128-bit integer and a scale, its count of decimals:
 * 12.34 is 1234 with scale 2. Addition and subtraction first bring both operands to one scale;
 * multiplication and division work on 256-bit magnitudes, which `__ReScale256` shrinks back before
 * the sign is put on. The operations report trouble through flags joined with a bitwise or, and an
 * overflow still stores a value, so callers have to read the flags. The binary operations store
 * their result after the last read of the operands, so it may be one of them.
 */
#include <algorithm>
#include <cstring>

#include "values/Decimal.h"
#include "values/WideInteger.h"

using namespace decimal;

namespace {

/// The decimal digits that the upper half of a 256-bit number is worth, by the bytes that it needs.
constexpr uint8_t mg_NToP_NonSigne256[ValueSize + 1] = {0, 2, 5, 7, 10, 12, 14, 17, 19, 22, 24, 27, 29, 31, 34, 36, 39};

constexpr int nInexactIf(bool bCondition) {
    return bCondition ? Inexact : 0;
}

constexpr int nOverflowIf(bool bCondition) {
    return bCondition ? Overflow : 0;
}

/// Gives up decimals until the magnitude fits in 127 bits and the scale in 38 digits.
int __ReScale256(wide::stUInt256& stValue, int& nScale) {
    // The count of digits that must go. The extra one covers what the table's whole digits leave
    // over; with an empty upper half, a set bit 127 costs a single digit.
    const int nExcess = stValue.nHigh != 0
                            ? mg_NToP_NonSigne256[wide::nNeededBytes(static_cast<wide::Int>(stValue.nHigh))] + 1
                            : static_cast<int>(stValue.nLow >> 127);
    // Only decimals may be given up, hence the limit at `nScale`. A scale above 38 forces a drop
    // even from a small number: scales 30 and 20 multiply to 50, so 12 digits go.
    const int nDropped = std::max(std::min(nExcess, nScale), nScale - MaxDigits);
    // `nScale` must still be the old one here, as the test asks whether there were enough decimals
    // to give up.
    const int nFlags = nOverflowIf(nExcess > nScale) | nInexactIf(stValue.bDropDigits(nDropped));
    nScale -= nDropped;
    return nFlags | nOverflowIf(stValue.nHigh != 0 || stValue.nLow >> 127 != 0);
}

int nMultiply(CDecimal& clValue, wide::Int nFactor) {
    wide::Int nProduct = 0;
    // The builtin stores the wrapped product even when it overflows, so `nProduct` is defined in
    // both cases.
    const bool bOverflow = __builtin_mul_overflow(clValue.nGetUnscaled(), nFactor, &nProduct);
    clValue.SetUnscaled(nProduct);
    return nOverflowIf(bOverflow);
}

wide::UInt nMagnitudeOf(const CDecimal& clValue) {
    return wide::nMagnitude(clValue.nGetUnscaled());
}

}  // namespace

int CDecimal::nSetOpposite() {
    // The lowest 128-bit integer has no opposite: it stays as it is, and negative, with Overflow.
    return nMultiply(*this, -1);
}

int CDecimal::nSetAbs() {
    return bIsNeg() ? nSetOpposite() : 0;
}

int CDecimal::nSetIntPart() {
    return nCastScale(0);
}

int CDecimal::nSetDecPart() {
    // The remainder is taken from the magnitude, so the result is not negative: -12.34 gives 1234
    // % 100 = 34, which is 0.34.
    SetUnscaled(static_cast<wide::Int>(nMagnitudeOf(*this) % wide::Pow10[m_nScale]));
    return 0;
}

int CDecimal::nArrondit(int nDecimals) {
    nDecimals = std::max(nDecimals, 0);
    // A value that already has few enough decimals keeps its scale; no zeros are added.
    if (nDecimals >= m_nScale) return 0;
    const wide::Int nUnit = wide::Pow10[m_nScale - nDecimals];
    const auto [nKept, nDropped] = wide::stFloorDivide(nGetUnscaled(), nUnit);
    // The floor quotient goes up by one from half a unit on, so halves move towards plus infinity:
    // 2.5 gives 3, and -2.5 gives -3 + 1 = -2.
    SetUnscaled(nKept + (nDropped >= nUnit / 2));
    SetScale(nDecimals);
    return nInexactIf(nDropped != 0);
}

int CDecimal::nCompare(const CDecimal& clOther) const {
    // With one scale the integers order as the numbers do. With different signs the sign alone
    // decides, whatever the scales.
    if (m_nScale == clOther.m_nScale || bIsNeg() != clOther.bIsNeg())
        return (nGetUnscaled() > clOther.nGetUnscaled()) - (nGetUnscaled() < clOther.nGetUnscaled());
    uint8_t tabOwnKey[KeySize];
    uint8_t tabOtherKey[KeySize];
    nToCleVX(tabOwnKey);
    clOther.nToCleVX(tabOtherKey);
    // This relies on keys whose bytes, read from the first, sort in the order of the numbers.
    const int nOrder = std::memcmp(tabOwnKey, tabOtherKey, KeySize);
    return (nOrder > 0) - (nOrder < 0);
}

int CDecimal::nGetMaxScale(const CDecimal& clOther) const {
    const int nFreeDigits = std::max(MaxDigits - s_nGetPrecisionMinPourNOctet(nGetNeededNbOctet()), 0);
    // The limit keeps the answer below the other scale, which `__nAddOrSub` has just found to be
    // too fine for this value.
    return std::min(m_nScale + nFreeDigits, clOther.m_nScale - 1);
}

// The operands come by value because they are rescaled in place, which leaves the caller's own
// untouched.
int CDecimal::__nAddOrSub(CDecimal clA, CDecimal clB, bool bSubtract, CDecimal* pclResult) {
    const CDecimal& clCoarse = clA.m_nScale <= clB.m_nScale ? clA : clB;
    const CDecimal& clFine = clA.m_nScale <= clB.m_nScale ? clB : clA;
    int nScale = clFine.m_nScale;
    // The finer scale loses nothing, so it is tried first, on a copy. If the coarser operand
    // overflows there, a scale between the two is chosen, and the finer operand gives up decimals.
    if ((CDecimal(clCoarse).nCastScale(nScale) & Overflow) != 0) nScale = clCoarse.nGetMaxScale(clFine);
    int nFlags = clA.nCastScale(nScale) | clB.nCastScale(nScale);

    const wide::Int nA = clA.nGetUnscaled();
    const wide::Int nB = clB.nGetUnscaled();
    wide::Int nSum = 0;
    const bool bOverflow = bSubtract ? __builtin_sub_overflow(nA, nB, &nSum) : __builtin_add_overflow(nA, nB, &nSum);
    if (bOverflow && nScale > 0) {
        // The true sum has 129 bits: its tenth is put together from the tenths of the operands.
        const int nSign = bSubtract ? -1 : 1;
        // The last digits are added apart for their carry. With 17 + 25, 7 + 5 = 12 carries 1 and
        // leaves 2, so the tenth is 1 + 2 + 1 = 4. Floor division keeps this right for negative
        // sums too.
        const auto [nCarry, nDigit] = wide::stFloorDivide(nA % 10 + nSign * (nB % 10), 10);
        nSum = nA / 10 + nSign * (nB / 10) + nCarry;
        nFlags |= nInexactIf(nDigit != 0);
        --nScale;
    } else {
        nFlags |= nOverflowIf(bOverflow);
    }
    pclResult->__SetResult(MaxDigits, nScale, nSum);
    return nFlags;
}

int CDecimal::nAdd(const CDecimal& clA, const CDecimal& clB, CDecimal* pclResult) {
    return __nAddOrSub(clA, clB, false, pclResult);
}

int CDecimal::nSub(const CDecimal& clA, const CDecimal& clB, CDecimal* pclResult) {
    return __nAddOrSub(clA, clB, true, pclResult);
}

int CDecimal::nMul(const CDecimal& clA, const CDecimal& clB, CDecimal* pclResult) {
    if (clA.bIsZero() || clB.bIsZero()) {
        *pclResult = CDecimal(0, 0);
        return 0;
    }
    auto stProduct = wide::stUInt256::stProduct(nMagnitudeOf(clA), nMagnitudeOf(clB));
    int nScale = clA.m_nScale + clB.m_nScale;
    // The scale may reach 76 before this call, which brings it back to 38 at most.
    const int nFlags = __ReScale256(stProduct, nScale);
    pclResult->__SetResult(MaxDigits, nScale, wide::nWithSign(stProduct.nLow, clA.bIsNeg() != clB.bIsNeg()));
    return nFlags;
}

int CDecimal::nDiv(const CDecimal& clA, const CDecimal& clB, CDecimal* pclResult) {
    // Tested before the divisor, so zero divided by zero gives zero without a flag.
    if (clA.bIsZero()) {
        *pclResult = CDecimal(0, 0);
        return 0;
    }
    // The result is left unwritten here.
    if (clB.bIsZero()) return Invalid;
    // Scaling the dividend by 10^38 supplies the decimals of the quotient: 1 / 8 becomes 10^38 / 8
    // = 125 * 10^35 with scale 38, which is 0.125.
    auto stQuotient = wide::stUInt256::stProduct(nMagnitudeOf(clA), wide::Pow10[MaxDigits]);
    const bool bRemainder = stQuotient.nDivide(nMagnitudeOf(clB)) != 0;
    int nScale = clA.m_nScale - clB.m_nScale + MaxDigits;
    int nFlags = nInexactIf(bRemainder) | __ReScale256(stQuotient, nScale);

    // Read before the result is stored, since that may overwrite an operand.
    const bool bNegative = clA.bIsNeg() != clB.bIsNeg();
    pclResult->__SetResult(MaxDigits, nScale, wide::nWithSign(stQuotient.nLow, bNegative));
    // Dividing magnitudes cuts towards zero, so an inexact negative quotient is moved down one
    // unit of its last decimal: -1 / 3 ends in 4, not 3.
    if (bNegative && bRemainder) nFlags |= pclResult->__nAddSigned(-1);
    return nFlags;
}

int CDecimal::nMod(const CDecimal& clA, const CDecimal& clB, CDecimal* pclResult) {
    if (clA.bIsZero()) {
        *pclResult = CDecimal(0, 0);
        return 0;
    }
    const wide::UInt nUnitA = wide::Pow10[clA.m_nScale];
    const wide::UInt nUnitB = wide::Pow10[clB.m_nScale];
    const wide::UInt nA = nMagnitudeOf(clA);
    const wide::UInt nB = nMagnitudeOf(clB);
    // The divisor's integer part would be zero.
    if (nB < nUnitB) return Invalid;
    // Only the integer parts take part, and the sign is the dividend's: -7.5 by 2.5 gives 7 % 2 =
    // 1, so -1, with Inexact for the decimals ignored.
    pclResult->__SetResult(MaxDigits, 0, wide::nWithSign(nA / nUnitA % (nB / nUnitB), clA.bIsNeg()));
    return nInexactIf(nA % nUnitA != 0 || nB % nUnitB != 0);
}

int CDecimal::nIncrement() {
    wide::Int nSum = 0;
    const bool bOverflow = __builtin_add_overflow(nGetUnscaled(), wide::Pow10[m_nScale], &nSum);
    if (!bOverflow || m_nScale == 0) {
        SetUnscaled(nSum);
        return nOverflowIf(bOverflow);
    }
    // Adding a positive unit can only overflow upwards, and the true sum is below 2^128, so the
    // wrapped bits read as unsigned are exact. Giving up one decimal makes it fit again.
    const auto nTrueSum = static_cast<wide::UInt>(nSum);
    SetUnscaled(static_cast<wide::Int>(nTrueSum / 10));
    SetScale(m_nScale - 1);
    return nInexactIf(nTrueSum % 10 != 0);
}

int CDecimal::nDecrement() {
    // Works out x - 1 as -(-x + 1): 5 becomes -5, then -4, then 4.
    int nFlags = nSetOpposite();
    nFlags |= nIncrement();
    return nFlags | nSetOpposite();
}

int CDecimal::nMul2(unsigned nBits) {
    const wide::Int nValue = nGetUnscaled();
    // C++ leaves a shift by the full width or more undefined, so it is handled apart.
    if (nBits >= 8 * ValueSize) {
        SetZero();
        return nOverflowIf(nValue != 0);
    }
    SetUnscaled(nValue << nBits);
    // Shifting back extends the sign, so a lost bit or a changed sign shows as a difference.
    return nOverflowIf(nGetUnscaled() >> nBits != nValue);
}

int CDecimal::nDiv2(unsigned nBits) {
    const wide::Int nValue = nGetUnscaled();
    if (nBits >= 8 * ValueSize) {
        SetZero();
        return nInexactIf(nValue != 0);
    }
    SetUnscaled(nValue >> nBits);
    // The right shift rounds down: -5 by one bit gives -3, and shifting that back gives -6, hence
    // Inexact.
    return nInexactIf(nGetUnscaled() << nBits != nValue);
}

int CDecimal::nMul10(unsigned nDigits) {
    int nFlags = 0;
    // 128 factors of ten shift every bit out, which bounds the loop.
    for (; nDigits > MaxDigits && !bIsZero(); nDigits -= MaxDigits) nFlags |= nMultiply(*this, wide::Pow10[MaxDigits]);
    // A value that became zero may leave `nDigits` above 38, so the table is not read in that
    // case.
    return bIsZero() ? nFlags : nFlags | nMultiply(*this, wide::Pow10[nDigits]);
}

int CDecimal::nDiv10(unsigned nDigits) {
    // A magnitude of at most 2^127 is below 10^39, so the floor of the quotient is 0, or -1 for a
    // negative value.
    if (nDigits > MaxDigits) {
        const int nFlags = nInexactIf(!bIsZero());
        SetUnscaled(bIsNeg() ? -1 : 0);
        return nFlags;
    }
    const auto [nQuotient, nRemainder] = wide::stFloorDivide(nGetUnscaled(), wide::Pow10[nDigits]);
    SetUnscaled(nQuotient);
    return nInexactIf(nRemainder != 0);
}

int CDecimal::__nAddSigned(int64_t llValue) {
    wide::Int nSum = 0;
    const bool bOverflow = __builtin_add_overflow(nGetUnscaled(), llValue, &nSum);
    SetUnscaled(nSum);
    return nOverflowIf(bOverflow);
}

int CDecimal::nAddUInt32(uint32_t dwValue) {
    const bool bWasNegative = bIsNeg();
    __nAddSigned(dwValue);
    return nOverflowIf(bIsNeg() != bWasNegative);
}

int CDecimal::nSubUInt32(uint32_t dwValue) {
    const bool bWasNegative = bIsNeg();
    // Widened before the negation, which in unsigned arithmetic would turn 5 into 4294967291.
    __nAddSigned(-int64_t{dwValue});
    return nOverflowIf(bIsNeg() != bWasNegative);
}

int CDecimal::nAddInt32(int32_t nValue) {
    return nValue >= 0 ? nAddUInt32(nValue) : __nAddSigned(nValue);
}

int CDecimal::nSubInt32(int32_t nValue) {
    // The lowest `int32_t` has no 32-bit opposite, so it is negated in 64 bits.
    return nValue <= 0 ? nAddUInt32(static_cast<uint32_t>(-int64_t{nValue})) : __nAddSigned(-nValue);
}

int CDecimal::nMulUInt32(uint32_t dwValue) {
    return nMultiply(*this, dwValue);
}

int CDecimal::nMulInt32(int32_t nValue) {
    return nMultiply(*this, nValue);
}

int CDecimal::nDivUInt32(uint32_t dwValue, uint32_t* pdwRemainder) {
    const wide::Int nValue = nGetUnscaled();
    const wide::Int nRemainder = dwValue != 0 ? wide::stFloorDivide(nValue, dwValue).nRemainder : 0;
    if (pdwRemainder != nullptr) *pdwRemainder = static_cast<uint32_t>(nRemainder);
    // A zero divisor leaves the value as it was, and the remainder has already been given as 0.
    if (dwValue == 0) return Invalid;
    SetUnscaled(nValue / dwValue);
    return nInexactIf(nRemainder != 0);
}

int CDecimal::nDivInt32(int32_t nValue, int32_t* pnRemainder) {
    uint32_t dwRemainder = 0;
    // The magnitude of the lowest `int32_t`, 2^31, still fits in `uint32_t`. The quotient is
    // negated afterwards for a negative divisor, and the remainder takes the divisor's sign.
    const int nFlags = nDivUInt32(static_cast<uint32_t>(wide::nMagnitude(nValue)), &dwRemainder);
    if (pnRemainder != nullptr) *pnRemainder = static_cast<int32_t>(wide::nWithSign(dwRemainder, nValue < 0));
    return nValue < 0 ? nFlags | nSetOpposite() : nFlags;
}
