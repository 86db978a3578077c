#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Operand.h"
#include "values/Decimal.h"

namespace vm {

/// A value of any numeric type: a real, or else exact. Every integer and every currency is exact as a decimal.
class CNumber {
public:
    explicit CNumber(__int128_t nInteger) { m_clExact.SetUnscaled(nInteger); }
    explicit CNumber(const CDecimal& clExact) : m_clExact(clExact) {}
    explicit CNumber(double dReal) : m_dReal(dReal) {}

    /// The value of an operand of a numeric type, or the milliseconds of a duration; 0 for the empty value.
    static CNumber s_clOf(stOperand stValue);
    /// Reads a sign, digits with a point, and an exponent, with blanks around them and nothing else. The number is
    /// exact, to 38 digits, unless a real is asked for or it is too large.
    static std::optional<CNumber> s_clParse(std::string_view svText, bool bAsReal = false);

    bool bIsExact() const { return !m_dReal; }
    const CDecimal& clGetExact() const { return m_clExact; }
    double dGetReal() const;
    bool bIsZero() const { return m_dReal ? *m_dReal == 0 : m_clExact.bIsZero(); }
    /// A NaN is equal to itself and above every number.
    int nCompare(const CNumber& clOther) const;
    /// Reads back as the same number.
    std::string sGetText() const;

    /// Writes the number as a numeric value or a duration. Out of range: the nearest value (0 for a NaN), and
    /// result::Overflow.
    int nStore(uint16_t wType, void* pResult) const;

private:
    bool __bIsNegative() const { return m_dReal ? *m_dReal < 0 : m_clExact.bIsNeg(); }
    template <class Integer>
    int __nStoreInteger(void* pResult) const;
    template <class Real>
    int __nStoreReal(void* pResult) const;
    int __nStoreCurrency(void* pResult) const;
    int __nStoreDecimal(void* pResult) const;

    CDecimal m_clExact;
    std::optional<double> m_dReal;
};

}  // namespace vm
