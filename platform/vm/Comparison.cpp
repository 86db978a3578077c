#include <algorithm>
#include <cmath>
#include <compare>

#include "Calendar.h"
#include "Number.h"
#include "Text.h"
#include "ValueConversion.h"
#include "ValueEntries.h"
#include "base/StringFunctions.h"

namespace vm {
namespace {

constexpr int Flexible = stropt::TrimBlanks | stropt::IgnoreCase | stropt::IgnoreAccents;
constexpr int VeryFlexible = Flexible | stropt::IgnorePunctuation;
constexpr double NumericTolerance = 1e-6;

template <class Ordering>
int nSignOf(Ordering eOrder) {
    return std::is_gt(eOrder) - std::is_lt(eOrder);
}

bool bComparable(uint16_t wA, uint16_t wB) {
    if (!bIsScalar(wA) || !bIsScalar(wB)) return false;
    const auto bTyped = [](uint16_t wType) { return bIsNumber(wType) || bIsCalendar(wType); };
    const auto bCount = [](uint16_t wType) { return bIsNumber(wType) || wType == type::Duration; };
    return !bTyped(wA) || !bTyped(wB) || wA == wB || (bCount(wA) && bCount(wB)) || (bHasDate(wA) && bHasDate(wB));
}

/// The text or binary type in which both values can be written.
uint16_t wCommonForm(stOperand stA, stOperand stB) {
    if (bIsBytes(stA.wType) || bIsBytes(stB.wType)) return type::Binary;
    return bIsWide(stA.wType) || bIsWide(stB.wType) ? type::UnicodeString : type::AnsiString;
}

int nCompareTexts(stOperand stA, stOperand stB) {
    const uint16_t wForm = wCommonForm(stA, stB);
    const CText clA = CText::s_clFor(wForm, stA);
    const CText clB = CText::s_clFor(wForm, stB);
    if (!bIsWide(wForm)) return nSignOf(clA.m_sBytes <=> clB.m_sBytes);
    // Unsigned, so that the maximum-value marker comes last.
    const std::wstring sA = clA.sGetWide();
    const std::wstring sB = clB.sGetWide();
    return nSignOf(std::lexicographical_compare_three_way(sA.begin(), sA.end(), sB.begin(), sB.end(),
                                                          [](uint32_t dwA, uint32_t dwB) { return dwA <=> dwB; }));
}

std::string sFullTime(stOperand stTime) {
    std::string sText = sCalendarText(stTime);
    sText.resize(calendar::TimeLength, '0');
    return sText;
}

/// Values of comparable numeric or calendar types. Dates and times go by their texts, which may be upper bounds.
int nCompareTyped(stOperand stA, stOperand stB) {
    if (bIsNumber(stA.wType) || stA.wType == type::Duration) return CNumber::s_clOf(stA).nCompare(CNumber::s_clOf(stB));
    if (stA.wType == type::Date && stB.wType == type::Date) return nCompareTexts(stA, stB);
    if (stA.wType == type::Time) return nSignOf(sFullTime(stA) <=> sFullTime(stB));
    return CDateTimeBase::nCompare(clDateTimeOf(stA), clDateTimeOf(stB));
}

/// A text, or the empty value, is read as the kind of value that it is compared with. If it is none, both are texts.
int nCompareWithText(stOperand stTyped, stOperand stText) {
    if (bIsNumber(stTyped.wType)) {
        const std::string sText = stText.wType == type::Empty ? "0" : CText::s_clNarrowOf(stText).m_sBytes;
        if (const std::optional<CNumber> clRead = CNumber::s_clParse(sText, bIsReal(stTyped.wType)))
            return CNumber::s_clOf(stTyped).nCompare(*clRead);
    } else {
        const bool bHasTime =
            stTyped.wType == type::Date && svTrim(CText::s_clNarrowOf(stText).m_sBytes).size() > calendar::DateLength;
        const uint16_t wType = bHasTime ? type::DateTime : stTyped.wType;
        if (stValueArea stRead; nConvert(stText, wType, &stRead) == result::Ok)
            return nCompareTyped(stTyped, {&stRead, wType});
    }
    return nCompareTexts(stTyped, stText);
}

int nOrder(stOperand stA, stOperand stB) {
    const bool bTypedA = bIsNumber(stA.wType) || bIsCalendar(stA.wType);
    const bool bTypedB = bIsNumber(stB.wType) || bIsCalendar(stB.wType);
    if (bTypedA && bTypedB) return nCompareTyped(stA, stB);
    if (bTypedA == bTypedB || bIsBytes(stA.wType) || bIsBytes(stB.wType)) return nCompareTexts(stA, stB);
    return bTypedA ? nCompareWithText(stA, stB) : -nCompareWithText(stB, stA);
}

bool bLooselyEqual(stOperand stA, stOperand stB, int nOptions) {
    if (nOrder(stA, stB) == 0) return true;
    if (bIsNumber(stA.wType) && bIsNumber(stB.wType))
        return nOptions == VeryFlexible &&
               std::fabs(CNumber::s_clOf(stA).dGetReal() - CNumber::s_clOf(stB).dGetReal()) <= NumericTolerance;
    if (!bIsText(stA.wType) || !bIsText(stB.wType)) return false;
    const std::wstring sA = CText::s_clWideOf(stA).sGetWide();
    const std::wstring sB = CText::s_clWideOf(stB).sGetWide();
    return STR_ChaineCompareW(sA.data(), static_cast<int>(sA.size()), sB.data(), static_cast<int>(sB.size()),
                              nOptions) == 0;
}

bool bStartsWith(stOperand stA, stOperand stB) {
    const uint16_t wForm = wCommonForm(stA, stB);
    return CText::s_clFor(wForm, stA).m_sBytes.starts_with(CText::s_clFor(wForm, stB).m_sBytes);
}

template <class Test>
int nTest(stOperand stA, stOperand stB, int* pnResult, Test fnTest) {
    if (!bComparable(stA.wType, stB.wType)) return result::IncompatibleTypes;
    return nGuarded([&] {
        *pnResult = fnTest(stA, stB);
        return result::Ok;
    });
}

template <class Combine>
int nLogic(stOperand stA, stOperand stB, int* pnResult, Combine fnCombine) {
    return nGuarded([&] {
        int32_t nA = 0;
        int32_t nB = 0;
        const int nResult = std::max(nConvert(stA, type::Bool, &nA), nConvert(stB, type::Bool, &nB));
        if (nResult == result::Ok) *pnResult = fnCombine(nA != 0, nB != 0);
        return nResult;
    });
}

}  // namespace
}  // namespace vm

using namespace vm;

int nComparaison(const void* pA, int wTypeA, const void* pB, int wTypeB, int* pnResult, int) {
    return nTest({pA, wTypeA}, {pB, wTypeB}, pnResult, nOrder);
}

int nEgalite(const void* pA, int wTypeA, const void* pB, int wTypeB, int* pnResult, int) {
    const stOperand stLeft(pA, wTypeA);
    const stOperand stRight(pB, wTypeB);
    // Objects and arrays have no order, but they are equal to themselves.
    if (!bIsScalar(stLeft.wType) || !bIsScalar(stRight.wType)) {
        *pnResult = stLeft.wType == stRight.wType && stLeft.Load<void*>() == stRight.Load<void*>();
        return result::Ok;
    }
    return nTest(stLeft, stRight, pnResult, [](stOperand stA, stOperand stB) { return nOrder(stA, stB) == 0; });
}

int nSuperieur(const void* pA, int wTypeA, const void* pB, int wTypeB, int* pnResult, int) {
    return nInferieur(pB, wTypeB, pA, wTypeA, pnResult, 0);
}

int nInferieur(const void* pA, int wTypeA, const void* pB, int wTypeB, int* pnResult, int) {
    return nTest({pA, wTypeA}, {pB, wTypeB}, pnResult,
                 [](stOperand stA, stOperand stB) { return nOrder(stA, stB) < 0; });
}

int nSoupleEgal(const void* pA, int wTypeA, const void* pB, int wTypeB, int* pnResult, int) {
    return nTest({pA, wTypeA}, {pB, wTypeB}, pnResult,
                 [](stOperand stA, stOperand stB) { return bLooselyEqual(stA, stB, Flexible); });
}

int nPresqueEgal(const void* pA, int wTypeA, const void* pB, int wTypeB, int* pnResult, int) {
    return nTest({pA, wTypeA}, {pB, wTypeB}, pnResult,
                 [](stOperand stA, stOperand stB) { return bLooselyEqual(stA, stB, VeryFlexible); });
}

int nCommencePar(const void* pA, int wTypeA, const void* pB, int wTypeB, int* pnResult, int) {
    return nTest({pA, wTypeA}, {pB, wTypeB}, pnResult, bStartsWith);
}

int nETLogique(const void* pA, int wTypeA, const void* pB, int wTypeB, int* pnResult, int) {
    return nLogic({pA, wTypeA}, {pB, wTypeB}, pnResult, [](bool bA, bool bB) { return bA && bB; });
}

int nOULogique(const void* pA, int wTypeA, const void* pB, int wTypeB, int* pnResult, int) {
    return nLogic({pA, wTypeA}, {pB, wTypeB}, pnResult, [](bool bA, bool bB) { return bA || bB; });
}

int nNONLogique(const void* pA, int wTypeA, int* pnResult, int) {
    return nLogic({pA, wTypeA}, {nullptr, type::Empty}, pnResult, [](bool bA, bool) { return !bA; });
}

bool bIsBoolean(int nType) {
    return wCodeOf(nType) == type::Bool;
}

bool bIsString(int nType) {
    return bIsText(wCodeOf(nType));
}

bool bCanCompare(int nTypeA, int nTypeB) {
    return bComparable(wCodeOf(nTypeA), wCodeOf(nTypeB));
}
