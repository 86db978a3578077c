#pragma once

#include <cstdint>

struct CMoney;

namespace decimal {
// Every result is a set of these flags; 0 means exact.
inline constexpr int Inexact = 1;   ///< Non-zero digits or bits were dropped at the low end.
inline constexpr int Overflow = 2;  ///< The value does not fit; the result is kept as computed.
inline constexpr int Invalid = 4;   ///< Division by zero, a negative value read as unsigned, a bad hexadecimal digit.

inline constexpr int MaxDigits = 38;
inline constexpr int ValueSize = 16;
inline constexpr int PsbSize = 18;  ///< Precision, scale, then the value bytes.
inline constexpr int KeySize = 32;
inline constexpr int TextSize = 64;  ///< Room for any text without width or fixed decimals.

// Flags of _stFMTINFO.
inline constexpr uint16_t LeftAligned = 0x01;
inline constexpr uint16_t ZeroPadded = 0x02;
inline constexpr uint16_t PlusSign = 0x08;
inline constexpr uint16_t Grouped = 0x10;
}  // namespace decimal

/// How a decimal is printed.
struct _stFMTINFO {
    uint16_t wFlags;
    char cType;  ///< One of "defox", in either case.
    int32_t nWidth;
    int32_t nDecimals;  ///< -1: those of the value, without trailing zeros.
};

/// A decimal number, value x 10^-scale, as the engine and the machine exchange it. The order of the operations and
/// the three fields are fixed. There is no virtual destructor: a decimal goes back to the factory that made it.
///
/// Dropping digits goes toward minus infinity, and a precision is checked by the bytes that it allows (precision 4
/// holds 32767); stored values and keys depend on both. Precision 0 is unlimited.
class IDecimal {
public:
    /// Bytes of the memory form of each precision.
    static constexpr uint8_t mg_PToN[decimal::MaxDigits + 1] = {0,  1,  1,  2,  2,  3,  3,  4,  4,  4,  5,  5,  6,
                                                                6,  6,  7,  7,  8,  8,  9,  9,  9,  10, 10, 11, 11,
                                                                11, 12, 12, 13, 13, 13, 14, 14, 15, 15, 16, 16, 16};

    /// The value bytes, least significant first; the first nGetUtileDataSize() of them are the memory form.
    virtual const uint8_t* pGetUtileData() const = 0;
    virtual int nGetUtileDataSize() const = 0;
    /// Reads the memory form of max(precision, scale) or, for precision 0, a PSB record. Both are clamped to 0..38.
    virtual void SetUtileData(int nPrecision, int nScale, const void* pData) = 0;
    virtual void CopyMinData(void* pOut) const = 0;
    virtual void CopyFullData(void* pOut) const = 0;
    virtual void GetPSB(void* pOut) const = 0;
    virtual void SetPSB(const void* pData) = 0;
    /// Writes the 32 bytes whose unsigned order is that of the values, whatever their scales. The key is always
    /// right, although the answer is decimal::Overflow for every negative value of a scale below 38.
    virtual int nToCleVX(void* pKey) const = 0;
    /// Reads a key back at the current scale.
    virtual int nFromCleVX(const void* pKey) = 0;
    virtual void Set(const IDecimal* piOther) = 0;
    /// `nLength` is the size of the buffer, terminator included; decimal::Overflow when the text does not fit.
    virtual int nVersChaine(char* pszBuffer, const _stFMTINFO* pstFormat, int nLength) const = 0;
    virtual int nSetAbs() = 0;
    /// Halves go upward: -1.25 gives -1.2.
    virtual int nArrondit(int nDecimals) = 0;
    virtual int nSetIntPart() = 0;
    /// Keeps the digits after the point, without sign.
    virtual int nSetDecPart() = 0;
    virtual int nGetDotNetDecimal(uint32_t* pdwLow, uint32_t* pdwMiddle, uint32_t* pdwHigh, bool* pbNegative,
                                  uint8_t* pbyScale) const = 0;
    virtual int nSetOpposite() = 0;
    virtual int nGetVersion() const = 0;
    /// Takes value, precision and scale from a text.
    virtual int nSetAndCastChaineDec(const char* pszText) = 0;
    /// Casts the decimal itself and writes its memory form or, for precision 0, its PSB record.
    virtual int nToMemory(void* pOut, int nPrecision, int nScale) = 0;
    virtual void FromMemory(const void* pData, int nPrecision, int nScale) = 0;
    virtual int nPrecision() const = 0;
    virtual int nScale() const = 0;
    virtual bool bNegatif() const = 0;
    /// decimal::Overflow when the value, at its new scale, does not fit the memory form.
    virtual int nCastTo(int nPrecision, int nScale) = 0;
    virtual void SetToMin() = 0;
    virtual void SetToMax() = 0;

protected:
    friend class CDecimal;

    IDecimal() = default;
    IDecimal(const IDecimal&) = default;
    IDecimal& operator=(const IDecimal&) = default;
    ~IDecimal() = default;

    int32_t m_nPrecision = 0;
    int32_t m_nScale = 0;  ///< 0 to 38.
    uint8_t m_tabValue[decimal::ValueSize] = {};
};

/// The engine's decimal: a 128-bit integer and a scale, computed through 256-bit intermediates.
class CDecimal final : public IDecimal {
public:
    explicit CDecimal(int nPrecision = decimal::MaxDigits, int nScale = 0);
    explicit CDecimal(const IDecimal& iOther) : IDecimal(iOther) {}

    const uint8_t* pGetUtileData() const override { return m_tabValue; }
    int nGetUtileDataSize() const override { return mg_PToN[m_nPrecision]; }
    void SetUtileData(int nPrecision, int nScale, const void* pData) override;
    void CopyMinData(void* pOut) const override;
    void CopyFullData(void* pOut) const override;
    void GetPSB(void* pOut) const override;
    void SetPSB(const void* pData) override;
    int nToCleVX(void* pKey) const override;
    int nFromCleVX(const void* pKey) override;
    void Set(const IDecimal* piOther) override;
    int nVersChaine(char* pszBuffer, const _stFMTINFO* pstFormat, int nLength) const override;
    int nSetAbs() override;
    int nArrondit(int nDecimals) override;
    int nSetIntPart() override;
    int nSetDecPart() override;
    int nGetDotNetDecimal(uint32_t* pdwLow, uint32_t* pdwMiddle, uint32_t* pdwHigh, bool* pbNegative,
                          uint8_t* pbyScale) const override;
    int nSetOpposite() override;
    int nGetVersion() const override { return 4; }
    int nSetAndCastChaineDec(const char* pszText) override { return nSetChaineDec(pszText); }
    int nToMemory(void* pOut, int nPrecision, int nScale) override;
    void FromMemory(const void* pData, int nPrecision, int nScale) override;
    int nPrecision() const override { return m_nPrecision; }
    int nScale() const override { return m_nScale; }
    bool bNegatif() const override { return bIsNeg(); }
    int nCastTo(int nPrecision, int nScale) override;
    void SetToMin() override;
    void SetToMax() override;
    virtual int nSetAndCastChaineDec(const wchar_t* pwszText) { return nSetChaineDec(pwszText); }

    // The raw fields. Precision and scale are clamped to 0..38.
    int nGetPrecision() const { return m_nPrecision; }
    int nGetScale() const { return m_nScale; }
    void SetPrecision(int nPrecision);
    void SetScale(int nScale);
    uint8_t* pGetBufferPtr() { return m_tabValue; }
    void SetBufferVal(const void* pValue);
    __int128_t nGetUnscaled() const;
    void SetUnscaled(__int128_t nValue);
    void SetZero() { SetUnscaled(0); }
    void SetFF() { SetUnscaled(-1); }
    bool bIsNeg() const { return (m_tabValue[decimal::ValueSize - 1] & 0x80) != 0; }
    bool bIsZero() const { return nGetUnscaled() == 0; }
    /// The fewest bytes that hold the value as a signed integer.
    int nGetNeededNbOctet() const;
    /// The largest precision whose values all fit in `nBytes` (0 to 16).
    static int s_nGetPrecisionMaxDansNOctet(int nBytes);
    static int s_nGetPrecisionMinPourNOctet(int nBytes) { return s_nGetPrecisionMaxDansNOctet(nBytes) + 1; }

    // Setting, at the current precision and scale.
    int nSetDecimal(const IDecimal* piOther);
    int nSetUI4(uint32_t dwValue) { return __nSetScaled(dwValue, 0); }
    int nSetUI8(uint64_t ullValue) { return __nSetScaled(ullValue, 0); }
    int nSetI4(int32_t nValue) { return __nSetScaled(nValue, 0); }
    int nSetI8(int64_t llValue) { return __nSetScaled(llValue, 0); }
    int nSetMoney(const CMoney& stValue);
    /// Reads the raw pattern; only upper-case digits are accepted.
    int nSetChaineHex(const char* pszText);

    // Setting, with the precision and scale of the source.
    int nSetChaineDec(const char* pszText);
    int nSetChaineDec(const wchar_t* pwszText);
    int nSetAndCastUI4(uint32_t dwValue) { return __nSetAndCastInteger(dwValue); }
    int nSetAndCastUI8(uint64_t ullValue) { return __nSetAndCastInteger(ullValue); }
    int nSetAndCastI4(int32_t nValue) { return __nSetAndCastInteger(nValue); }
    int nSetAndCastI8(int64_t llValue) { return __nSetAndCastInteger(llValue); }
    /// Keeps 6 significant digits. An infinity or a NaN gives 0 with decimal::Invalid.
    int nSetAndCastR4(float fValue);
    /// Keeps 15 significant digits. An infinity or a NaN gives 0 with decimal::Invalid.
    int nSetAndCastR8(double dValue);
    int nSetAndCastMoney(const CMoney& stValue);

    // Reading. Integers are truncated toward zero; the reals always answer decimal::Inexact.
    int nGetUI4(uint32_t* pdwValue) const;
    int nGetUI8(uint64_t* pullValue) const;
    int nGetI4(int32_t* pnValue) const;
    int nGetI8(int64_t* pllValue) const;
    int nGetR4(float* pfValue) const;
    int nGetR8(double* pdValue) const;
    int nGetMoney(CMoney* pstValue) const;
    int nGetChaineDec(char* pszBuffer, int nLength) const { return __nGetChaine(pszBuffer, nLength, 'f'); }
    int nGetChaineHex(char* pszBuffer, int nLength) const { return __nGetChaine(pszBuffer, nLength, 'x'); }
    int nGetChaineOct(char* pszBuffer, int nLength) const { return __nGetChaine(pszBuffer, nLength, 'o'); }

    // Casts.
    int nCastPrecision(int nPrecision);
    int nCastScale(int nScale);
    bool bCheckPrecision() const;
    int nCastFitPrecision();
    int nCastFitScale();
    int nCastFitPrecisionScale();
    /// The smallest scale that loses no digit.
    int nGetNeededScale() const;
    /// The scale at which to add `clOther` when its own scale would make this value overflow.
    int nGetMaxScale(const CDecimal& clOther) const;

    // Arithmetic. The result has precision 38 and may be an operand; it gives up decimals before it overflows.
    int nCompare(const CDecimal& clOther) const;
    static int nAdd(const CDecimal& clA, const CDecimal& clB, CDecimal* pclResult);
    static int nSub(const CDecimal& clA, const CDecimal& clB, CDecimal* pclResult);
    static int nMul(const CDecimal& clA, const CDecimal& clB, CDecimal* pclResult);
    static int nDiv(const CDecimal& clA, const CDecimal& clB, CDecimal* pclResult);
    /// Of the integer parts, with the sign of `clA`.
    static int nMod(const CDecimal& clA, const CDecimal& clB, CDecimal* pclResult);
    int nIncrement();
    int nDecrement();

    // Arithmetic on the unscaled value. Adding or subtracting an unsigned number reports any change of sign.
    int nMul2(unsigned nBits);
    int nDiv2(unsigned nBits);
    int nMul10(unsigned nDigits);
    int nDiv10(unsigned nDigits);
    int nAddUInt32(uint32_t dwValue);
    int nAddInt32(int32_t nValue);
    int nSubUInt32(uint32_t dwValue);
    int nSubInt32(int32_t nValue);
    int nMulUInt32(uint32_t dwValue);
    int nMulInt32(int32_t nValue);
    int nDivUInt32(uint32_t dwValue, uint32_t* pdwRemainder);
    int nDivInt32(int32_t nValue, int32_t* pnRemainder);

private:
    int __nSetScaled(__int128_t nValue, int nFromScale);
    int __nSetAndCastInteger(__int128_t nValue);
    int __nAddSigned(int64_t llValue);
    int __nGetChaine(char* pszBuffer, int nLength, char cType) const;
    void __SetResult(int nPrecision, int nScale, __int128_t nValue);
    static int __nAddOrSub(CDecimal clA, CDecimal clB, bool bSubtract, CDecimal* pclResult);
};
