/*
 * Computes sums, differences, products, quotients, remainders and negations of typed values.
 * `wResultType` chooses the type of the result from the operand types alone; `nCalculateAs` then
 * computes into that type by conversion, concatenation, arithmetic on numbers or a calendar
 * operation. The functions at the end that take only types ask the same `wResultType`, so a type
 * foretold for an operation agrees with the one it later yields. `CalendarRules` settles which
 * calendar operations exist and which operand must come first.
 */
#include <algorithm>
#include <cmath>

#include "Calendar.h"
#include "Number.h"
#include "Text.h"
#include "ValueConversion.h"
#include "ValueEntries.h"

namespace vm {
namespace {

// The order is that of the `Operations` array in `nCalculateNumbers`, which is indexed by these
// values.
enum class eOperator { Add, Subtract, Multiply, Divide, Modulo };
using enum eOperator;

/// The result type of an operation that does not exist.
constexpr uint16_t NoType = type::CodeMask;

// Relies on the numbering of the type codes: everything up to UI8 counts as unsigned, and UIX is
// tested apart.
bool bIsUnsigned(uint16_t wType) {
    return wType <= type::UI8 || wType == type::UIX;
}

/// The narrowest of a few types that is wide enough for ordinary results.
uint16_t wNumericType(eOperator eOp, uint16_t wA, uint16_t wB) {
    if (bIsReal(wA) || bIsReal(wB)) return type::R8;
    // Decimal is tried first, so a Decimal with a Currency gives a Decimal.
    for (const uint16_t wExact : {type::Decimal, type::Currency})
        if (wA == wExact || wB == wExact) return wExact;
    // Two integers divide into a real: 7 / 2 is 3.5.
    if (eOp == Divide) return type::R8;
    if (wA != type::UI8 && wB != type::UI8) return type::I8;
    // At least one side is UI8 here. A difference or a signed partner can lead below zero while
    // the other end exceeds I8, so UI8 - UI8 and UI8 * I4 become Decimal; UI8 + UI8 stays UI8.
    return eOp != Subtract && bIsUnsigned(wA) && bIsUnsigned(wB) ? type::UI8 : type::Decimal;
}

/// Stands for every numeric type in the table below, and for every integer type.
constexpr uint16_t AnyNumber = type::R8;
// As R8 and I8 act as wildcards in the column `wB`, no rule can be made for one of them alone. In
// `wResult` they are ordinary types.
constexpr uint16_t AnyInteger = type::I8;

// One permitted operation. For dates and times the instant stands on the left and what moves it on
// the right, as `nShiftInstant` expects.
struct stCalendarRule {
    uint16_t wA;
    eOperator eOp;
    uint16_t wB;
    uint16_t wResult;
};
// What is not listed does not exist: two dates have a difference but no sum, and a number cannot
// be divided by a duration.
constexpr stCalendarRule CalendarRules[] = {
    {type::Date, Add, AnyInteger, type::Date},
    {type::Date, Add, type::Time, type::DateTime},
    {type::Date, Add, type::Duration, type::DateTime},
    {type::Date, Subtract, AnyInteger, type::Date},
    {type::Date, Subtract, type::Date, type::Duration},
    {type::Date, Subtract, type::DateTime, type::Duration},
    {type::Date, Subtract, type::Duration, type::DateTime},
    {type::DateTime, Add, AnyInteger, type::DateTime},
    {type::DateTime, Add, type::Duration, type::DateTime},
    {type::DateTime, Subtract, AnyInteger, type::DateTime},
    {type::DateTime, Subtract, type::Date, type::Duration},
    {type::DateTime, Subtract, type::DateTime, type::Duration},
    {type::DateTime, Subtract, type::Duration, type::DateTime},
    {type::Time, Add, type::Duration, type::Time},
    {type::Time, Subtract, type::Time, type::Duration},
    {type::Time, Subtract, type::Duration, type::Time},
    {type::Duration, Add, type::Duration, type::Duration},
    {type::Duration, Subtract, type::Duration, type::Duration},
    {type::Duration, Multiply, AnyNumber, type::Duration},
    {type::Duration, Divide, AnyNumber, type::Duration},
    {type::Duration, Divide, type::Duration, type::R8},
    {type::Duration, Modulo, type::Duration, type::Duration},
};

uint16_t wCalendarType(eOperator eOp, uint16_t wA, uint16_t wB) {
    for (const stCalendarRule& stRule : CalendarRules)
        if (stRule.wA == wA && stRule.eOp == eOp &&
            (stRule.wB == wB || (stRule.wB == AnyNumber && bIsNumber(wB)) ||
             (stRule.wB == AnyInteger && bIsInteger(wB))))
            return stRule.wResult;
    return NoType;
}

/// The table lists a sum or a product in one order only.
bool bListedReversed(eOperator eOp, uint16_t wA, uint16_t wB) {
    // Also true when neither order is listed; the lookup with the operands exchanged then finds
    // nothing either. Differences, quotients and remainders are never turned round.
    return (eOp == Add || eOp == Multiply) && wCalendarType(eOp, wA, wB) == NoType;
}

uint16_t wResultType(eOperator eOp, uint16_t wA, uint16_t wB) {
    if (!bIsScalar(wA) || !bIsScalar(wB)) return NoType;
    // An empty operand takes the type of the other, whatever the operator. The maximum picks that
    // type because Empty has the lowest code; a Buffer becomes Binary.
    if (wA == type::Empty || wB == type::Empty)
        return std::max(wA, wB) == type::Buffer ? type::Binary : std::max(wA, wB);
    if (bIsNumber(wA) && bIsNumber(wB)) return wNumericType(eOp, wA, wB);
    // Bytes come before text, so bytes + text gives Binary. Text in turn wins over numbers and
    // dates: 1 + "a" is a text. Only a sum accepts text; "3" * 2 ends in the calendar table and
    // finds no rule.
    if (eOp == Add && (bIsBytes(wA) || bIsBytes(wB))) return type::Binary;
    if (eOp == Add && (bIsText(wA) || bIsText(wB)))
        return bIsWide(wA) || bIsWide(wB) ? type::UnicodeString : type::AnsiString;
    return bListedReversed(eOp, wA, wB) ? wCalendarType(eOp, wB, wA) : wCalendarType(eOp, wA, wB);
}

double dCalculate(eOperator eOp, double dA, double dB) {
    switch (eOp) {
    case Add: return dA + dB;
    case Subtract: return dA - dB;
    case Multiply: return dA * dB;
    case Divide: return dA / dB;
    // `fmod` keeps the sign of the dividend: -7 modulo 3 is -1.
    default: return std::fmod(dA, dB);
    }
}

int nCalculateNumbers(eOperator eOp, const CNumber& clA, const CNumber& clB, uint16_t wType, void* pResult) {
    if ((eOp == Divide || eOp == Modulo) && clB.bIsZero()) return DivisionByZero;
    // A real result type rules out the exact way even for two integers, so 7 / 2 is computed with
    // doubles.
    const bool bExact = clA.bIsExact() && clB.bIsExact() && !bIsReal(wType);
    if (bExact) {
        constexpr std::array Operations{CDecimal::nAdd, CDecimal::nSub, CDecimal::nMul, CDecimal::nDiv, CDecimal::nMod};
        CDecimal clResult;
        const int nFlags = Operations[static_cast<size_t>(eOp)](clA.clGetExact(), clB.clGetExact(), &clResult);
        if ((nFlags & decimal::Invalid) != 0) return DivisionByZero;
        if (eOp == Divide) clResult.nCastFitScale();
        // With an overflow the result is not stored here; the computation is repeated below with
        // reals.
        if ((nFlags & decimal::Overflow) == 0) return CNumber(clResult).nStore(wType, pResult);
    }
    // After an exact overflow, the real tells at which end of the range the result lies.
    const double dResult = dCalculate(eOp, clA.dGetReal(), clB.dGetReal());
    const int nResult = CNumber(dResult).nStore(wType, pResult);
    // An exact computation gets this far only after an overflow, which must be reported even if
    // the real could be stored. An infinite real, such as 1e308 * 10, is reported too. The maximum
    // keeps the greater of the two codes.
    return std::max(nResult, bExact || !std::isfinite(dResult) ? result::Overflow : result::Ok);
}

// Both operands are first converted to the type of the result. Characters lost on either side
// raise the outcome to Overflow, although the joined text is stored.
int nConcatenate(stOperand stA, stOperand stB, uint16_t wType, void* pResult) {
    bool bLossyA = false;
    bool bLossyB = false;
    CText clText = CText::s_clFor(wType, stA, &bLossyA);
    const CText clAppended = CText::s_clFor(wType, stB, &bLossyB);
    // The marker belongs to the end of the text, so it comes from the second operand, unless that
    // one is empty.
    if (!clAppended.m_sBytes.empty()) {
        clText.m_sBytes += clAppended.m_sBytes;
        clText.m_bMarker = clAppended.m_bMarker;
    }
    return std::max(clText.nStore(wType, pResult), bLossyA || bLossyB ? result::Overflow : result::Ok);
}

/// The time between two dates, date-times or times.
int nSubtractInstants(stOperand stA, stOperand stB, void* pResult) {
    const CDateTimeBase clA = clDateTimeOf(stA);
    const CDateTimeBase clB = clDateTimeOf(stB);
    // Widened before subtracting, so that 1000 - 3000 milliseconds gives -2000 and does not wrap
    // around.
    CDureeBase clDuration{int64_t{clA.m_dwMilli} - clB.m_dwMilli};
    // Looking at the left operand is enough, since the rules subtract a time only from another
    // time. For dates `nCalculeDuree` replaces the value, and its error leaves `pResult`
    // unwritten.
    if (stA.wType != type::Time)
        if (const int nResult = CDateTimeBase::nCalculeDuree(clA, clB, &clDuration)) return nResult;
    Store(pResult, clDuration);
    return result::Ok;
}

/// Moves a date, a date-time or a time by a count of days, a duration or a time of day.
int nShiftInstant(eOperator eOp, stOperand stInstant, stOperand stShift, uint16_t wType, void* pResult) {
    __int128_t nMilli = stShift.wType == type::Time ? clDateTimeOf(stShift).m_dwMilli
                                                    : CNumber::s_clOf(stShift).clGetExact().nGetUnscaled();
    // Integers count days, everything else milliseconds: taking away 2 gives -2 * `MsPerDay`. With
    // 128 bits the product of a large count of days cannot overflow; the clamp below brings it
    // back into 64 bits without wrapping.
    nMilli *= (bIsInteger(stShift.wType) ? calendar::MsPerDay : 1) * (eOp == Subtract ? -1 : 1);

    CDateTimeBase clValue = clDateTimeOf(stInstant);
    const bool bShifted =
        clValue.bDecaleMilli(static_cast<int64_t>(std::clamp<__int128_t>(nMilli, INT64_MIN, INT64_MAX)));
    // A failed shift matters only to a result with a date. For a time, what `clValue` holds is
    // stored.
    if (!bShifted && wType != type::Time) return result::InvalidDate;
    StoreDateTime(clValue, wType, pResult);
    return result::Ok;
}

// The order of the tests matters: empty operands are dealt with first, so the branches after them
// see two real values.
int nCalculateAs(eOperator eOp, stOperand stA, stOperand stB, uint16_t wType, void* pResult) {
    if (wType == NoType) return result::IncompatibleTypes;
    // The empty value adds and takes away nothing. Elsewhere it stands for a null, whose result has no value to give.
    if (stA.wType == type::Empty && eOp == Add) return nConvert(stB, wType, pResult);
    if (stB.wType == type::Empty && (eOp == Add || eOp == Subtract)) return nConvert(stA, wType, pResult);
    // Converting `stB` as for a sum would lose the minus sign, so an empty value minus a number is
    // really computed.
    if (stA.wType == type::Empty && eOp == Subtract && bIsNumber(wType))
        return nCalculateNumbers(eOp, CNumber::s_clOf(stA), CNumber::s_clOf(stB), wType, pResult);
    // What remains is a product, a quotient, a remainder or an empty value minus something that is
    // no number. The result is an empty value converted to `wType`.
    if (stA.wType == type::Empty || stB.wType == type::Empty) return nConvert({nullptr, type::Empty}, wType, pResult);
    if (bIsText(wType) || bIsBytes(wType)) return nConcatenate(stA, stB, wType, pResult);

    // Brings 3 + date into the listed order, date + 3.
    if ((bIsCalendar(stA.wType) || bIsCalendar(stB.wType)) && bListedReversed(eOp, stA.wType, stB.wType))
        std::swap(stA, stB);
    // Without an instant on the left only numbers and durations remain, and a duration is computed
    // as a number.
    if (!bHasDate(stA.wType) && stA.wType != type::Time)
        return nCalculateNumbers(eOp, CNumber::s_clOf(stA), CNumber::s_clOf(stB), wType, pResult);
    // With an instant on the left, the rules give a Duration only for the difference of two
    // instants.
    return wType == type::Duration ? nSubtractInstants(stA, stB, pResult)
                                   : nShiftInstant(eOp, stA, stB, wType, pResult);
}

int nCalculate(eOperator eOp, stOperand stA, stOperand stB, void* pResult, uint16_t* pwResultType) {
    const uint16_t wType = wResultType(eOp, stA.wType, stB.wType);
    const int nResult = nGuarded([&] { return nCalculateAs(eOp, stA, stB, wType, pResult); });
    // After a failure the caller's type stays as it was.
    if (!result::bFailed(nResult)) *pwResultType = wType;
    return nResult;
}

// `NoType` stays inside this file; callers get Empty for an operation that does not exist. Two
// empty operands give Empty as well.
uint16_t wTypeOrEmpty(eOperator eOp, int nTypeA, int nTypeB) {
    const uint16_t wType = wResultType(eOp, wCodeOf(nTypeA), wCodeOf(nTypeB));
    return wType == NoType ? type::Empty : wType;
}

}  // namespace
}  // namespace vm

using namespace vm;

// The last parameter is ignored, here and in the operations down to `nNegation`.
int nAddition(const void* pA, int nTypeA, const void* pB, int nTypeB, void* pResult, uint16_t* pwResultType, int) {
    return nCalculate(Add, {pA, nTypeA}, {pB, nTypeB}, pResult, pwResultType);
}

int nSoustraction(const void* pA, int nTypeA, const void* pB, int nTypeB, void* pResult, uint16_t* pwResultType, int) {
    return nCalculate(Subtract, {pA, nTypeA}, {pB, nTypeB}, pResult, pwResultType);
}

int nMultiplication(const void* pA, int nTypeA, const void* pB, int nTypeB, void* pResult, uint16_t* pwResultType,
                    int) {
    return nCalculate(Multiply, {pA, nTypeA}, {pB, nTypeB}, pResult, pwResultType);
}

int nDivision(const void* pA, int nTypeA, const void* pB, int nTypeB, void* pResult, uint16_t* pwResultType, int) {
    return nCalculate(Divide, {pA, nTypeA}, {pB, nTypeB}, pResult, pwResultType);
}

int nModulo(const void* pA, int nTypeA, const void* pB, int nTypeB, void* pResult, uint16_t* pwResultType, int) {
    return nCalculate(Modulo, {pA, nTypeA}, {pB, nTypeB}, pResult, pwResultType);
}

// Multiplies by -1, so the rules for products hold: an I4 gives an I8, a UI8 gives a Decimal, a
// duration stays one, and texts and dates are refused.
int nNegation(const void* pA, int nTypeA, void* pResult, uint16_t* pwResultType, int) {
    constexpr int8_t MinusOne = -1;
    return nCalculate(Multiply, {pA, nTypeA}, {&MinusOne, type::I1}, pResult, pwResultType);
}

// Tells whether `nNegation` has a result for the type; it looks at no value.
bool bNegatif(int nType) {
    return wResultType(Multiply, wCodeOf(nType), type::I1) != NoType;
}

uint16_t wAjoute(int nTypeA, int nTypeB) {
    // The engine also asks this for a column that receives values of both types, whether or not they have a sum.
    const uint16_t wA = wCodeOf(nTypeA);
    const uint16_t wB = wCodeOf(nTypeB);
    // Types that have a sum, or that are no scalars, get the plain answer. The lines below serve
    // scalars without one.
    if (wResultType(Add, wA, wB) != NoType || !bIsScalar(wA) || !bIsScalar(wB)) return wTypeOrEmpty(Add, wA, wB);
    // Two dates cannot be added, but a column for both is a Date.
    if (wA == wB) return wA;
    // Date with DateTime fits into DateTime. Other pairs, such as a duration and an integer, share
    // only text.
    return bHasDate(wA) && bHasDate(wB) ? type::DateTime : type::AnsiString;
}

// The order of the types counts: Date and Time have a sum, but Date - Time is not listed and gives
// Empty.
uint16_t wSoustrait(int nTypeA, int nTypeB) {
    return wTypeOrEmpty(Subtract, nTypeA, nTypeB);
}

uint16_t wMultiplie(int nTypeA, int nTypeB) {
    return wTypeOrEmpty(Multiply, nTypeA, nTypeB);
}

uint16_t wDivise(int nTypeA, int nTypeB) {
    return wTypeOrEmpty(Divide, nTypeA, nTypeB);
}

uint16_t wModulo(int nTypeA, int nTypeB) {
    return wTypeOrEmpty(Modulo, nTypeA, nTypeB);
}
