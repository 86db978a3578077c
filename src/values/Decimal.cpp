// The stored forms of a decimal, its casts, and its conversions from and to other numbers.

#include "values/Decimal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "values/Money.h"
#include "values/WideInteger.h"

using namespace decimal;

// Besides the native reads, the memory form relies on this order: keeping the first bytes keeps
// the low end of the value.
static_assert(std::endian::native == std::endian::little, "the value bytes are read as a native integer");

namespace {

// Indexed by byte count: two bytes reach 32767, so only 4 digits are sure to fit.
constexpr uint8_t mg_NToP_Signe[ValueSize + 1] = {0, 2, 4, 6, 9, 11, 14, 16, 18, 21, 23, 26, 28, 31, 33, 35, 38};
constexpr int MoneyPrecision = 23;
constexpr wide::UInt TopBit = wide::UInt{1} << 127;

int nClampDigits(int nDigits) {
    return std::clamp(nDigits, 0, MaxDigits);
}

/// The integer part of the magnitude, cut to the bits of `Integer` that are not its sign.
template <typename Integer>
int nGetInteger(const CDecimal& clValue, Integer* pnValue) {
    // Any negative value is refused for unsigned targets, even -0.5, and the target is not
    // written.
    if (std::is_unsigned_v<Integer> && clValue.bIsNeg()) return Invalid;
    const wide::UInt nMagnitude = wide::nMagnitude(clValue.nGetUnscaled());
    const wide::UInt nUnit = wide::Pow10[clValue.nGetScale()];
    // Dividing the magnitude truncates toward zero, so -1.25 gives -1, whereas a cast to scale 0
    // goes to -2.
    const wide::UInt nInteger = nMagnitude / nUnit;
    // The largest value doubles as a bit mask. On overflow the low bits are still stored:
    // 4294967301 read as 32 unsigned bits gives 5.
    constexpr wide::UInt Mask = std::numeric_limits<Integer>::max();
    *pnValue = static_cast<Integer>(wide::nWithSign(nInteger & Mask, clValue.bIsNeg()));
    return (nMagnitude % nUnit != 0 ? Inexact : 0) | (nInteger > Mask ? Overflow : 0);
}

/// `Step` is the precision that the partial sums are rounded to.
template <typename Step>
long double dGetReal(const CDecimal& clValue) {
    const wide::UInt nMagnitude = wide::nMagnitude(clValue.nGetUnscaled());
    long double dValue = 0;
    // Takes the magnitude in four 32-bit pieces, highest first.
    for (int nShift = 96; nShift >= 0; nShift -= 32) {
        dValue = static_cast<Step>(dValue * 0x1p32L);
        dValue += static_cast<uint32_t>(nMagnitude >> nShift);
    }
    // Divides by at most 10^9 at a time, so scale 20 takes 10^9, 10^9 and 10^2. Each division
    // rounds, so another grouping could change the last bits.
    for (int nScale = clValue.nGetScale(); nScale > 0; nScale -= 9)
        dValue /= static_cast<long double>(wide::Pow10[std::min(nScale, 9)]);
    return clValue.bIsNeg() ? -dValue : dValue;
}

}  // namespace

CDecimal::CDecimal(int nPrecision, int nScale) {
    __SetResult(nPrecision, nScale, 0);
}

void CDecimal::__SetResult(int nPrecision, int nScale, __int128_t nValue) {
    // The precision goes first because SetScale may raise it; the other way round, a precision
    // below the scale could remain.
    SetPrecision(nPrecision);
    SetScale(nScale);
    SetUnscaled(nValue);
}

void CDecimal::SetPrecision(int nPrecision) {
    m_nPrecision = nClampDigits(nPrecision);
}

void CDecimal::SetScale(int nScale) {
    m_nScale = nClampDigits(nScale);
    m_nPrecision = std::max(m_nPrecision, m_nScale);
}

void CDecimal::SetBufferVal(const void* pValue) {
    std::memmove(m_tabValue, pValue, ValueSize);
}

__int128_t CDecimal::nGetUnscaled() const {
    return std::bit_cast<wide::Int>(m_tabValue);
}

void CDecimal::SetUnscaled(__int128_t nValue) {
    SetBufferVal(&nValue);
}

int CDecimal::nGetNeededNbOctet() const {
    return wide::nNeededBytes(nGetUnscaled());
}

int CDecimal::s_nGetPrecisionMaxDansNOctet(int nBytes) {
    return mg_NToP_Signe[std::clamp(nBytes, 0, ValueSize)];
}

void CDecimal::Set(const IDecimal* piOther) {
    IDecimal::operator=(*piOther);
}

void CDecimal::SetUtileData(int nPrecision, int nScale, const void* pData) {
    // The record brings its own precision and scale, so nScale is ignored.
    if (nPrecision == 0) return SetPSB(pData);
    SetPrecision(nPrecision);
    SetScale(nScale);
    // Asked only after both setters, since a scale above the precision enlarges the memory form.
    const int nSize = nGetUtileDataSize();
    std::memmove(m_tabValue, pData, nSize);
    const bool bNegative = nSize > 0 && (m_tabValue[nSize - 1] & 0x80) != 0;
    // Extends the sign: the bytes FE FF mean -2, and with zeros above them they would read as
    // 65534.
    std::fill(m_tabValue + nSize, m_tabValue + ValueSize, bNegative ? 0xFF : 0);
}

void CDecimal::CopyMinData(void* pOut) const {
    // Bytes above the memory form are dropped silently, so the value should have passed
    // bCheckPrecision. Precision 0 copies nothing.
    std::memcpy(pOut, m_tabValue, nGetUtileDataSize());
}

void CDecimal::CopyFullData(void* pOut) const {
    std::memcpy(pOut, m_tabValue, ValueSize);
}

void CDecimal::GetPSB(void* pOut) const {
    auto* pbyOut = static_cast<uint8_t*>(pOut);
    pbyOut[0] = static_cast<uint8_t>(m_nPrecision);
    pbyOut[1] = static_cast<uint8_t>(m_nScale);
    CopyFullData(pbyOut + 2);
}

void CDecimal::SetPSB(const void* pData) {
    const auto* pbyData = static_cast<const uint8_t*>(pData);
    SetPrecision(pbyData[0]);
    SetScale(pbyData[1]);
    SetBufferVal(pbyData + 2);
}

int CDecimal::nToMemory(void* pOut, int nPrecision, int nScale) {
    if (nPrecision == 0) {
        GetPSB(pOut);
        return 0;
    }
    const int nFlags = nCastTo(nPrecision, nScale);
    // Written even when the cast overflowed; the flags are then the only sign that high bytes were
    // lost.
    CopyMinData(pOut);
    return nFlags;
}

void CDecimal::FromMemory(const void* pData, int nPrecision, int nScale) {
    SetUtileData(nPrecision, nScale, pData);
}

int CDecimal::nToCleVX(void* pKey) const {
    // Brings every value to scale 38, so 1.5 and 1.50 get the same key. The product needs 256
    // bits.
    auto stKey = wide::stUInt256::stProduct(wide::nMagnitude(nGetUnscaled()), wide::Pow10[MaxDigits - m_nScale]);
    if (bIsNeg()) stKey.Negate();
    // With the sign bit flipped, negative values sort below zero and positive ones above it in
    // unsigned order.
    stKey.nHigh ^= TopBit;

    auto* pbyKey = static_cast<uint8_t*>(pKey);
    // The most significant byte comes first, so comparing keys byte by byte compares the numbers.
    for (const wide::UInt nHalf : {stKey.nHigh, stKey.nLow})
        for (int nShift = 120; nShift >= 0; nShift -= 8) *pbyKey++ = static_cast<uint8_t>(nHalf >> nShift);
    return bIsNeg() && m_nScale < MaxDigits ? Overflow : 0;
}

int CDecimal::nFromCleVX(const void* pKey) {
    const auto* pbyKey = static_cast<const uint8_t*>(pKey);
    wide::stUInt256 stKey{};
    for (int nByte = 0; nByte < ValueSize; ++nByte) {
        stKey.nHigh = stKey.nHigh << 8 | pbyKey[nByte];
        stKey.nLow = stKey.nLow << 8 | pbyKey[ValueSize + nByte];
    }
    // Undoes the flip first; the sign test and the negation need the plain two's complement value.
    stKey.nHigh ^= TopBit;

    const bool bNegative = (stKey.nHigh & TopBit) != 0;
    if (bNegative) stKey.Negate();
    const bool bInexact = stKey.bDropDigits(MaxDigits - m_nScale);
    // Digits were dropped from the magnitude, so a negative value needs one more to go toward
    // minus infinity: the key of -1.25 read at scale 1 gives -1.3.
    SetUnscaled(wide::nWithSign(stKey.nLow + (bNegative && bInexact), bNegative));
    return bInexact ? Inexact : 0;
}

void CDecimal::SetToMax() {
    // The limit follows the bytes, not the digits: precision 4 has two bytes and gets 32767.
    // Precision 0 has no limit and keeps its value.
    if (m_nPrecision != 0) SetUnscaled(wide::Max >> 8 * (ValueSize - nGetUtileDataSize()));
}

void CDecimal::SetToMin() {
    // SetToMax changes nothing at precision 0, so this 1 makes the result -1 there. Elsewhere the
    // minimum is the negated maximum, -32767 for precision 4.
    SetUnscaled(1);
    SetToMax();
    nSetOpposite();
}

int CDecimal::nCastPrecision(int nPrecision) {
    SetPrecision(nPrecision);
    return bCheckPrecision() ? 0 : Overflow;
}

int CDecimal::nCastScale(int nScale) {
    // Saved because SetScale overwrites it, and the unscaled value still belongs to the old scale.
    const int nFromScale = m_nScale;
    SetScale(nScale);
    return __nSetScaled(nGetUnscaled(), nFromScale);
}

int CDecimal::nCastTo(int nPrecision, int nScale) {
    SetPrecision(nPrecision);
    const int nFlags = nCastScale(nScale);
    // Checked after scaling, since added decimals can make the value outgrow its bytes. A
    // requested precision of 0 skips the check, even if the scale has raised the stored one.
    return nFlags | (nPrecision <= 0 || bCheckPrecision() ? 0 : Overflow);
}

bool CDecimal::bCheckPrecision() const {
    return m_nPrecision == 0 || nGetNeededNbOctet() <= nGetUtileDataSize();
}

int CDecimal::nCastFitPrecision() {
    // One above the largest precision sure to fit: 5 needs one byte and gets precision 3. For 16
    // bytes, 39 is clamped to 38.
    return nCastPrecision(s_nGetPrecisionMinPourNOctet(nGetNeededNbOctet()));
}

int CDecimal::nCastFitScale() {
    return nCastScale(nGetNeededScale());
}

int CDecimal::nCastFitPrecisionScale() {
    const int nFlags = nCastFitPrecision();
    return nFlags | nCastFitScale();
}

int CDecimal::nGetNeededScale() const {
    int nScale = m_nScale;
    // 1.500 is 1500 at scale 3 and ends as 15 at scale 1. Zero runs down to scale 0.
    for (wide::Int nValue = nGetUnscaled(); nScale > 0 && nValue % 10 == 0; nValue /= 10) --nScale;
    return nScale;
}

int CDecimal::__nSetScaled(__int128_t nValue, int nFromScale) {
    SetUnscaled(nValue);
    // Takes the difference in whichever direction is not negative, since both functions expect an
    // unsigned count. Equal scales multiply by 10^0.
    return nFromScale > m_nScale ? nDiv10(nFromScale - m_nScale) : nMul10(m_nScale - nFromScale);
}

int CDecimal::__nSetAndCastInteger(__int128_t nValue) {
    __SetResult(MaxDigits, 0, nValue);
    return nCastFitPrecision();
}

int CDecimal::nSetDecimal(const IDecimal* piOther) {
    const int nOwnPrecision = m_nPrecision;
    const int nOwnScale = m_nScale;
    // This also replaces precision and scale, hence the copies taken above.
    Set(piOther);
    return nCastTo(nOwnPrecision, nOwnScale);
}

int CDecimal::nSetMoney(const CMoney& stValue) {
    return __nSetScaled(stValue.nGetMillioniemes(), money::Decimals);
}

int CDecimal::nSetAndCastMoney(const CMoney& stValue) {
    __SetResult(MoneyPrecision, money::Decimals, stValue.nGetMillioniemes());
    return 0;
}

int CDecimal::nGetUI4(uint32_t* pdwValue) const {
    return nGetInteger(*this, pdwValue);
}

int CDecimal::nGetUI8(uint64_t* pullValue) const {
    return nGetInteger(*this, pullValue);
}

int CDecimal::nGetI4(int32_t* pnValue) const {
    return nGetInteger(*this, pnValue);
}

int CDecimal::nGetI8(int64_t* pllValue) const {
    return nGetInteger(*this, pllValue);
}

int CDecimal::nGetR4(float* pfValue) const {
    *pfValue = static_cast<float>(dGetReal<float>(*this));
    return Inexact;
}

int CDecimal::nGetR8(double* pdValue) const {
    *pdValue = static_cast<double>(dGetReal<long double>(*this));
    return Inexact;
}

int CDecimal::nGetMoney(CMoney* pstValue) const {
    // Works on a copy, so this decimal keeps its scale.
    CDecimal clScaled = *this;
    const int nFlags = clScaled.nCastScale(money::Decimals);
    // Stored before the size check, so the target is written even when the answer is Overflow.
    pstValue->SetMillioniemes(clScaled.nGetUnscaled());
    return nFlags | (clScaled.nGetNeededNbOctet() > money::Size ? Overflow : 0);
}

int CDecimal::nGetDotNetDecimal(uint32_t* pdwLow, uint32_t* pdwMiddle, uint32_t* pdwHigh, bool* pbNegative,
                                uint8_t* pbyScale) const {
    const wide::UInt nMagnitude = wide::nMagnitude(nGetUnscaled());
    *pdwLow = static_cast<uint32_t>(nMagnitude);
    *pdwMiddle = static_cast<uint32_t>(nMagnitude >> 32);
    *pdwHigh = static_cast<uint32_t>(nMagnitude >> 64);
    *pbNegative = bIsNeg();
    *pbyScale = static_cast<uint8_t>(m_nScale);
    // Only the low 96 bits fit the three words; they are stored even when higher bits are lost.
    return nMagnitude >> 96 != 0 ? Overflow : 0;
}
