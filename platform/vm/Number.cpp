#include "Number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "DecimalFactory.h"
#include "Text.h"
#include "values/Money.h"
#include "values/WideInteger.h"

namespace vm {
namespace {

constexpr size_t RealTextSize = 32;

double dReadReal(std::string_view svText) {
    double dValue = 0;
    std::from_chars(svText.data(), svText.data() + svText.size(), dValue);
    return dValue;
}

/// The 8-byte real that is written with the same digits, so that 0.1 stays 0.1.
double dWiden(float fValue) {
    // Within the range of the integer types, a whole number keeps its exact value.
    if (!std::isfinite(fValue) || (fValue == std::trunc(fValue) && std::fabs(fValue) <= 0x1p64F)) return fValue;
    char szText[RealTextSize];
    const double dValue = dReadReal({szText, std::to_chars(szText, szText + sizeof szText, fValue).ptr});
    return static_cast<float>(dValue) == fValue ? dValue : fValue;
}

bool bTakeSign(std::string_view& svText) {
    const bool bNegative = svText.starts_with('-');
    if (bNegative || svText.starts_with('+')) svText.remove_prefix(1);
    return bNegative;
}

std::string_view svTakeDigits(std::string_view& svText) {
    const std::string_view svDigits = svText.substr(0, svText.find_first_not_of(Digits));
    svText.remove_prefix(svDigits.size());
    return svDigits;
}

/// 0 when there is none; nothing when what is left of a number's text is no exponent.
std::optional<int64_t> llParseExponent(std::string_view svText) {
    if (svText.empty()) return 0;
    if (svText[0] != 'e' && svText[0] != 'E') return std::nullopt;
    svText.remove_prefix(1);
    const bool bNegative = bTakeSign(svText);
    const std::string_view svDigits = svTakeDigits(svText);
    if (svDigits.empty() || !svText.empty()) return std::nullopt;
    int64_t llExponent = 0;
    for (const char cDigit : svDigits) llExponent = std::min<int64_t>(llExponent * 10 + (cDigit - '0'), INT32_MAX);
    return bNegative ? -llExponent : llExponent;
}

/// Keeps as many decimals as fit; nothing when the integer part does not. The digits have no leading zero.
std::optional<CDecimal> clExactOf(std::string_view svDigits, int64_t llScale, bool bNegative) {
    const int64_t llIntegerDigits = svDigits.empty() ? 0 : std::ssize(svDigits) - llScale;
    for (auto nScale = static_cast<int>(std::clamp<int64_t>(llScale, 0, decimal::MaxDigits)); nScale >= 0; --nScale) {
        CDecimal clValue(decimal::MaxDigits, nScale);
        int nFlags = 0;
        for (int64_t llDigit = 0; llDigit < llIntegerDigits + nScale && nFlags == 0; ++llDigit) {
            nFlags = clValue.nMul10(1);
            nFlags |= clValue.nAddUInt32(llDigit < std::ssize(svDigits) ? svDigits[llDigit] - '0' : 0);
        }
        if (bNegative) clValue.nSetOpposite();
        if (nFlags == 0) return clValue;
    }
    return std::nullopt;
}

}  // namespace

CNumber CNumber::s_clOf(stOperand stValue) {
    switch (stValue.wType) {
    case type::Bool: return CNumber(wide::Int{stValue.Load<int32_t>() != 0});
    case type::UI1: return CNumber(wide::Int{stValue.Load<uint8_t>()});
    case type::UI2: return CNumber(wide::Int{stValue.Load<uint16_t>()});
    case type::UI4:
    case type::UIX: return CNumber(wide::Int{stValue.Load<uint32_t>()});
    case type::UI8: return CNumber(wide::Int{stValue.Load<uint64_t>()});
    case type::I1: return CNumber(wide::Int{stValue.Load<int8_t>()});
    case type::I2: return CNumber(wide::Int{stValue.Load<int16_t>()});
    case type::I4:
    case type::IX: return CNumber(wide::Int{stValue.Load<int32_t>()});
    case type::I8:
    case type::Duration: return CNumber(wide::Int{stValue.Load<int64_t>()});
    case type::R4: return CNumber(dWiden(stValue.Load<float>()));
    case type::R8: return CNumber(stValue.Load<double>());
    case type::Currency: {
        CDecimal clValue;
        clValue.nSetAndCastMoney(stValue.Load<CMoney>());
        return CNumber(clValue);
    }
    case type::Decimal:
        if (const auto* piValue = stValue.Load<const IDecimal*>()) return CNumber(CDecimal(*piValue));
        break;
    }
    return CNumber(wide::Int{0});
}

std::optional<CNumber> CNumber::s_clParse(std::string_view svText, bool bAsReal) {
    svText = svTrim(svText);
    const bool bNegative = bTakeSign(svText);
    const std::string_view svMagnitude = svText;
    std::string sDigits(svTakeDigits(svText));
    const size_t nPoint = sDigits.size();
    if (svText.starts_with('.')) {
        svText.remove_prefix(1);
        sDigits += svTakeDigits(svText);
    }
    const std::optional<int64_t> llExponent = llParseExponent(svText);
    if (sDigits.empty() || !llExponent) return std::nullopt;

    const int64_t llScale = static_cast<int64_t>(sDigits.size() - nPoint) - *llExponent;
    sDigits.erase(0, sDigits.find_first_not_of('0'));
    if (!bAsReal)
        if (const std::optional<CDecimal> clExact = clExactOf(sDigits, llScale, bNegative)) return CNumber(*clExact);

    // A number that no real holds, too small or too large, reads as 0.
    double dValue = dReadReal(svMagnitude);
    if (dValue == 0 && !sDigits.empty() && std::ssize(sDigits) > llScale)
        dValue = std::numeric_limits<double>::infinity();
    return CNumber(bNegative ? -dValue : dValue);
}

double CNumber::dGetReal() const {
    if (m_dReal) return *m_dReal;
    // Through the text, which gives the nearest real.
    return m_clExact.nGetScale() == 0 ? static_cast<double>(m_clExact.nGetUnscaled()) : dReadReal(sGetText());
}

int CNumber::nCompare(const CNumber& clOther) const {
    if (bIsExact() && clOther.bIsExact()) return m_clExact.nCompare(clOther.m_clExact);
    // The extended format holds every 64-bit integer.
    const auto dExtended = [](const CNumber& clValue) -> long double {
        if (clValue.bIsExact() && clValue.m_clExact.nGetScale() == 0)
            return static_cast<long double>(clValue.m_clExact.nGetUnscaled());
        return clValue.dGetReal();
    };
    const long double dOwn = dExtended(*this);
    const long double dOther = dExtended(clOther);
    return std::isunordered(dOwn, dOther) ? std::isnan(dOwn) - std::isnan(dOther) : (dOwn > dOther) - (dOwn < dOther);
}

std::string CNumber::sGetText() const {
    char szText[decimal::TextSize] = {};
    if (bIsExact()) {
        m_clExact.nGetChaineDec(szText, sizeof szText);
        return szText;
    }
    if (bIsZero()) return "0";
    const bool bPlain = std::fabs(*m_dReal) >= 1e-5 && std::fabs(*m_dReal) < 1e15;
    const auto eFormat = bPlain ? std::chars_format::fixed : std::chars_format::scientific;
    return {szText, std::to_chars(szText, szText + sizeof szText, *m_dReal, eFormat).ptr};
}

template <class Integer>
int CNumber::__nStoreInteger(void* pResult) const {
    constexpr double BeyondAnyInteger = 1e30;
    const wide::Int nValue = m_dReal ? static_cast<wide::Int>(std::clamp(*m_dReal, -BeyondAnyInteger, BeyondAnyInteger))
                                     : m_clExact.nGetUnscaled() / wide::Pow10[m_clExact.nGetScale()];
    using Limits = std::numeric_limits<Integer>;
    const auto nStored = static_cast<Integer>(std::clamp<wide::Int>(nValue, Limits::min(), Limits::max()));
    Store(pResult, nStored);
    return nStored == nValue ? result::Ok : result::Overflow;
}

template <class Real>
int CNumber::__nStoreReal(void* pResult) const {
    const double dValue = dGetReal();
    const auto fStored = static_cast<Real>(dValue);
    const bool bOverflow = std::isinf(fStored) && std::isfinite(dValue);
    Store(pResult, bOverflow ? std::copysign(std::numeric_limits<Real>::max(), fStored) : fStored);
    return bOverflow ? result::Overflow : result::Ok;
}

int CNumber::__nStoreCurrency(void* pResult) const {
    constexpr wide::Int MaxCount = (wide::Int{1} << (8 * money::Size - 1)) - 1;
    CMoney stValue{};
    bool bFits = false;
    if (m_dReal) {
        bFits = pstDoubleVersMonetaire(&stValue, *m_dReal) != nullptr;
    } else {
        // Rounded on the magnitude: halves go away from zero, as in the currency's own arithmetic.
        CDecimal clMagnitude = m_clExact;
        const int nFlags = clMagnitude.nSetAbs();
        clMagnitude.nArrondit(money::Decimals);
        bFits = (nFlags | clMagnitude.nGetMoney(&stValue)) == 0;
        if (m_clExact.bIsNeg()) NegMonetaire(&stValue);
    }
    if (!bFits) stValue.SetMillioniemes(__bIsNegative() ? -MaxCount : MaxCount);
    Store(pResult, stValue);
    return bFits ? result::Ok : result::Overflow;
}

int CNumber::__nStoreDecimal(void* pResult) const {
    CDecimal clValue = m_clExact;
    const bool bFits = !m_dReal || (clValue.nSetAndCastR8(*m_dReal) & ~decimal::Inexact) == 0;
    if (!bFits) {
        clValue = CDecimal();
        __bIsNegative() ? clValue.SetToMin() : clValue.SetToMax();
    }
    IDecimal* piValue = iDecimalFactory().piCreateDecimal(&clValue);
    if (piValue == nullptr) return result::NoMemory;
    Store(pResult, piValue);
    return bFits ? result::Ok : result::Overflow;
}

int CNumber::nStore(uint16_t wType, void* pResult) const {
    // A NaN lies at neither end of an exact type's range.
    if (m_dReal && std::isnan(*m_dReal) && !bIsReal(wType) && wType != type::Bool)
        return std::max(CNumber(wide::Int{0}).nStore(wType, pResult), result::Overflow);

    switch (wType) {
    case type::Bool: Store<int32_t>(pResult, !bIsZero()); return result::Ok;
    case type::UI1: return __nStoreInteger<uint8_t>(pResult);
    case type::UI2: return __nStoreInteger<uint16_t>(pResult);
    case type::UI4:
    case type::UIX: return __nStoreInteger<uint32_t>(pResult);
    case type::UI8: return __nStoreInteger<uint64_t>(pResult);
    case type::I1: return __nStoreInteger<int8_t>(pResult);
    case type::I2: return __nStoreInteger<int16_t>(pResult);
    case type::I4:
    case type::IX: return __nStoreInteger<int32_t>(pResult);
    case type::I8:
    case type::Duration: return __nStoreInteger<int64_t>(pResult);
    case type::Currency: return __nStoreCurrency(pResult);
    case type::R4: return __nStoreReal<float>(pResult);
    case type::R8: return __nStoreReal<double>(pResult);
    case type::Decimal: return __nStoreDecimal(pResult);
    default: return result::IncompatibleTypes;
    }
}

}  // namespace vm
