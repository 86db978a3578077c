/*
 * Checks CDecimal, a 128-bit integer paired with a decimal scale, in two ways. Random operands go
 * through the arithmetic, comparison, key and text functions and are compared with a CBigInteger
 * model in which a value is a whole number of 10^-38 units. Tables of chosen cases then pin what
 * the model leaves open: rounding direction, result scale, status flags, formats and stored bytes.
 * Most tests build operands with clDecimal and read results with sText, so an error in
 * nSetChaineDec or nGetChaineDec shows up in nearly every test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "BigInteger.h"
#include "values/Decimal.h"
#include "values/Money.h"

using namespace decimal;

namespace {

using Key = std::array<uint8_t, KeySize>;

// Requires flag 0, so it suits only text that CDecimal can hold exactly. Text that is cut or
// overflows has to call nSetChaineDec itself, as ReadsPrecisionAndScaleFromTheText does. The scale
// comes from the text: "1.0" has scale 1, "1" has scale 0.
CDecimal clDecimal(const char* pszText) {
    CDecimal clValue;
    EXPECT_EQ(clValue.nSetChaineDec(pszText), 0) << pszText;
    return clValue;
}

std::string sText(const CDecimal& clValue) {
    char szText[TextSize];
    EXPECT_EQ(clValue.nGetChaineDec(szText, sizeof szText), 0);
    return szText;
}

// Comparing two such arrays with < goes byte by byte from the front, which is the order the keys
// are meant to sort in.
Key tabKeyOf(const CDecimal& clValue) {
    Key tabKey;
    clValue.nToCleVX(tabKey.data());
    return tabKey;
}

// The inner draw picks the range of the scale, 0 to 2 or 0 to MaxDigits. Mixing short and long
// scales gives pairs of very different size, which drives the operations into alignment, digit
// loss and overflow.
CDecimal clRandomDecimal(std::mt19937_64& clRandom) {
    CDecimal clValue(MaxDigits, static_cast<int>(clRandom() % (clRandom() % 2 == 0 ? 3 : MaxDigits + 1)));
    clValue.SetUnscaled(nRandomInteger(clRandom, 127));
    return clValue;
}

/// The value in units of 10^-38.
CBigInteger clModel(const CDecimal& clValue) {
    // The shift on CBigInteger is by decimal digits. 1.5 is 15 with scale 1, so it becomes 15
    // shifted by 37 places, or 1.5 * 10^38 units. Nothing is lost, since the scale is at most
    // MaxDigits.
    return CBigInteger(clValue.nGetUnscaled()) << (MaxDigits - clValue.nGetScale());
}

/// Checks a result against the true value, a fraction in units of 10^-38: exact when it says so, else close to the last
/// digit, short of `nFullScale` only for lack of room, and in overflow only near the top of the range.
void CheckResult(const CDecimal& clResult, int nFlags, const CBigInteger& clNumerator, const CBigInteger& clDenominator,
                 int nFullScale = MaxDigits) {
    // The bound is 10^73 units, a true value of 10^35. Overflow is thus accepted a little below
    // the 128-bit limit of about 1.7 * 10^38, but not for smaller values. The result itself is not
    // examined then.
    if ((nFlags & Overflow) != 0) {
        ASSERT_GE(clNumerator.clAbs(), clDenominator.clAbs() << (MaxDigits + 35));
        return;
    }
    // Multiplying the result by the denominator, instead of dividing the numerator, keeps the
    // comparison in whole numbers. The error is therefore also scaled by the denominator, as is
    // the bound below.
    const CBigInteger clError = (clModel(clResult) * clDenominator - clNumerator).clAbs();
    ASSERT_EQ(nFlags, clError == 0 ? 0 : Inexact);
    // The bound is one unit of the result's last digit, strictly. It accepts an error on either
    // side; the direction is pinned by the table in the next test.
    ASSERT_LT(clError, clDenominator.clAbs() << (MaxDigits - clResult.nGetScale()));
    // A result with fewer decimals than it could have had must still hold at least 10^30 as its
    // unscaled integer, which shows that the digits were dropped because the 128 bits were nearly
    // full.
    if (nFlags == Inexact && clResult.nGetScale() < std::min(nFullScale, MaxDigits)) {
        ASSERT_GE(CBigInteger(clResult.nGetUnscaled()).clAbs(), CBigInteger(1) << 30) << "digits given up needlessly";
    }
}

TEST(Decimal, ArithmeticAgreesWithABigIntegerModel) {
    const CBigInteger clOne = CBigInteger(1) << MaxDigits;
    std::mt19937_64 clRandom(2);
    // An ASSERT in CheckResult leaves only that function, so the loop tests HasFailure to stop
    // after the first failing round.
    for (int nRound = 0; nRound < 2000 && !HasFailure(); ++nRound) {
        const CDecimal clA = clRandomDecimal(clRandom);
        const CDecimal clB = clRandomDecimal(clRandom);
        SCOPED_TRACE(sText(clA) + " and " + sText(clB));
        const CBigInteger clModelA = clModel(clA), clModelB = clModel(clB);

        CDecimal clResult;
        // CheckResult takes clResult by reference, so it sees what nAdd stored whichever argument
        // is evaluated first. Taken by value, it could be the previous result.
        CheckResult(clResult, CDecimal::nAdd(clA, clB, &clResult), clModelA + clModelB, 1);
        CheckResult(clResult, CDecimal::nSub(clA, clB, &clResult), clModelA - clModelB, 1);
        // The product of two models is in units of 10^-76, so the denominator 10^38 brings it back
        // to units of 10^-38.
        CheckResult(clResult, CDecimal::nMul(clA, clB, &clResult), clModelA * clModelB, clOne);
        // The factor clOne restores the unit that cancels between the two models. The last
        // argument is the most decimals expected: with scales 0 and 38 it is 0, so a quotient
        // without decimals is no needless loss.
        if (!clB.bIsZero())
            CheckResult(clResult, CDecimal::nDiv(clA, clB, &clResult), clModelA * clOne, clModelB,
                        clA.nGetScale() - clB.nGetScale() + MaxDigits);
        // nMod works on whole parts, so a divisor such as 0.5, whose whole part is 0, is left out
        // here and appears in the next table as Invalid.
        if (const CBigInteger clWholeA = clModelA / clOne, clWholeB = clModelB / clOne; clWholeB != 0) {
            CDecimal::nMod(clA, clB, &clResult);
            EXPECT_EQ(clModel(clResult), (clWholeA - clWholeA / clWholeB * clWholeB) * clOne);
        }

        EXPECT_EQ(clA.nCompare(clB), (clModelA > clModelB) - (clModelA < clModelB));
        EXPECT_EQ(tabKeyOf(clA) < tabKeyOf(clB), clModelA < clModelB);
        // The key carries the value but no scale, so the reader must be given one first. With the
        // scale of clA the value comes back exactly.
        CDecimal clRead(MaxDigits, clA.nGetScale());
        EXPECT_EQ(clRead.nFromCleVX(tabKeyOf(clA).data()), 0);
        EXPECT_EQ(clModel(clRead), clModelA);
        // Models are compared here, not scales: the text drops trailing zeros, so the value read
        // back can have a smaller scale.
        EXPECT_EQ(clModel(clDecimal(sText(clA).c_str())), clModelA);
    }
}

TEST(Decimal, ResultsHaveTheirOwnScaleAndGoTowardMinusInfinity) {
    const std::string sThirds(37, '3');
    // In 2e37 - 0.55, scale 1 would need about 2 * 10^38, beyond 128 bits, so the sum drops to
    // scale 0 and 19...9.45 goes down to 19...9. Likewise 6 / 2 stops at scale 37, because 3 *
    // 10^38 does not fit, while 1 / 3 keeps 38 decimals. The Invalid rows expect the first operand
    // unchanged.
    const std::tuple<const char*, decltype(&CDecimal::nAdd), const char*, std::string, int, int> tabCases[] = {
        {"1", CDecimal::nAdd, "0.001", "1.001", 3, 0},
        {"1e37", CDecimal::nAdd, "0.5", "1" + std::string(37, '0') + ".5", 1, 0},
        {"2e37", CDecimal::nAdd, "-0.55", "1" + std::string(37, '9'), 0, Inexact},
        {"2.5", CDecimal::nMul, "2.5", "6.25", 2, 0},
        {"2.5", CDecimal::nMul, "0", "0", 0, 0},
        {"1", CDecimal::nDiv, "3", "0." + sThirds + "3", 38, Inexact},
        {"-1", CDecimal::nDiv, "3", "-0." + sThirds + "4", 38, Inexact},
        {"6", CDecimal::nDiv, "2", "3", 37, 0},
        {"1", CDecimal::nDiv, "0", "1", 0, Invalid},
        {"-7", CDecimal::nMod, "2", "-1", 0, 0},
        {"7.5", CDecimal::nMod, "2", "1", 0, Inexact},
        {"7", CDecimal::nMod, "0.5", "7", 0, Invalid}};
    for (const auto& [pszA, pfnOperation, pszB, sExpected, nScale, nFlags] : tabCases) {
        CDecimal clValue = clDecimal(pszA);
        // The result overwrites the first operand, so the operations must have finished reading it
        // before they store.
        EXPECT_EQ(pfnOperation(clValue, clDecimal(pszB), &clValue), nFlags) << pszA << " and " << pszB;
        EXPECT_EQ(sText(clValue), sExpected);
        EXPECT_EQ(clValue.nScale(), nScale) << sExpected;
    }
    // The sum 1.8 * 10^38 exceeds 2^127 - 1 and has no decimals to give up, so it cannot be
    // rounded into range.
    CDecimal clSum;
    EXPECT_EQ(CDecimal::nAdd(clDecimal("9e37"), clDecimal("9e37"), &clSum), Overflow);
}

TEST(Decimal, ChangesInPlace) {
    // This is 2^127 - 1. One more wraps to -2^127 with Overflow. With SetScale(1) the same digits
    // read as ...572.7, and adding 1 gives ...573.7, which fits once the decimal is dropped.
    constexpr const char* Highest = "170141183460469231731687303715884105727";
    // The operations differ in rounding: nArrondit sends halves upward (1.25 to 1.3, -1.25 to
    // -1.2), nSetIntPart goes down (-1.5 to -2), and nSetDecPart returns the fraction without its
    // sign. nCastTo(4, 2) leaves two integer digits, so 400 overflows and stays as it was.
    // nSetChaineHex fills the unscaled integer: 1F4 is 500, which reads as 5 at scale 2.
    const std::tuple<const char*, int (*)(CDecimal&), const char*, int> tabCases[] = {
        {"1.25", [](CDecimal& cl) { return cl.nArrondit(1); }, "1.3", Inexact},
        {"-1.25", [](CDecimal& cl) { return cl.nArrondit(1); }, "-1.2", Inexact},
        {"-1.5", [](CDecimal& cl) { return cl.nSetIntPart(); }, "-2", Inexact},
        {"-1.25", [](CDecimal& cl) { return cl.nSetDecPart(); }, "0.25", 0},
        {"-1.239", [](CDecimal& cl) { return cl.nCastTo(10, 2); }, "-1.24", Inexact},
        {"400", [](CDecimal& cl) { return cl.nCastTo(4, 2); }, "400", Overflow},
        {"1.500000", [](CDecimal& cl) { return cl.nCastTo(4, 2); }, "1.5", 0},
        {"1.5", [](CDecimal& cl) { return cl.nDecrement(); }, "0.5", 0},
        {Highest, [](CDecimal& cl) { return cl.nIncrement(); }, "-170141183460469231731687303715884105728", Overflow},
        {Highest, [](CDecimal& cl) { return cl.SetScale(1), cl.nIncrement(); },
         "17014118346046923173168730371588410573", Inexact},
        {"1234", [](CDecimal& cl) { return cl.SetToMax(), 0; }, "32767", 0},
        {"1234", [](CDecimal& cl) { return cl.SetToMin(), 0; }, "-32767", 0},
        {"-7", [](CDecimal& cl) { return cl.nDiv2(1); }, "-4", Inexact},
        {"-7", [](CDecimal& cl) { return cl.nDivInt32(-2, nullptr); }, "3", Inexact},
        {"5", [](CDecimal& cl) { return cl.nSubInt32(INT32_MIN); }, "2147483653", 0},
        {"0.00", [](CDecimal& cl) { return cl.nSetI8(-3); }, "-3", 0},
        {"0.00", [](CDecimal& cl) { return cl.nSetChaineHex(" 1F4"); }, "5", 0},
        {"0", [](CDecimal& cl) { return cl.nSetChaineHex("f4"); }, "4", Invalid},
        {"0", [](CDecimal& cl) { return cl.nSetAndCastR4(1234567.0F); }, "1234570", 0},
        {"0", [](CDecimal& cl) { return cl.nSetAndCastR8(0.1 + 0.2); }, "0.3", 0},
        {"0", [](CDecimal& cl) { return cl.nSetAndCastR8(1.25e-37); }, "0.00000000000000000000000000000000000012",
         Inexact},
        {"0", [](CDecimal& cl) { return cl.nSetAndCastR8(HUGE_VAL); }, "0", Invalid},
        {"0", [](CDecimal& cl) { return cl.nSetAndCastMoney(gstMoinsMillion); }, "-1", 0}};
    for (const auto& [pszValue, pfnChange, pszExpected, nFlags] : tabCases) {
        CDecimal clValue = clDecimal(pszValue);
        EXPECT_EQ(pfnChange(clValue), nFlags) << pszValue << " to " << pszExpected;
        EXPECT_EQ(sText(clValue), pszExpected);
    }
}

TEST(Decimal, ReadsPrecisionAndScaleFromTheText) {
    // Precision counts the written zeros, so 0.050 has precision 4 and scale 3. A comma, a D
    // exponent and inner spaces are accepted. 1e-50 is raised to the smallest step, 10^-38, with
    // flag 0, whereas a 39th decimal after other digits is cut with Inexact.
    const std::tuple<std::string, std::string, int, int, int> tabCases[] = {
        {"1.5e2", "150", 3, 0, 0},
        {" - 0.050", "-0.05", 4, 3, 0},
        {"12,5 D -1", "1.25", 3, 2, 0},
        {"1e-50", "0." + std::string(37, '0') + "1", 38, 38, 0},
        {"0.05" + std::string(36, '0') + "7", "0.05", 38, 38, Inexact}};
    for (const auto& [sSource, sExpected, nPrecision, nScale, nFlags] : tabCases) {
        CDecimal clValue;
        // Widening character by character is enough for these ASCII texts and exercises the
        // wchar_t overload; the char overload is used by clDecimal and the loop below.
        EXPECT_EQ(clValue.nSetChaineDec(std::wstring(sSource.begin(), sSource.end()).c_str()), nFlags);
        EXPECT_EQ(std::tuple(sText(clValue), clValue.nPrecision(), clValue.nScale()),
                  std::tuple(sExpected, nPrecision, nScale));
    }
    for (const char* pszText : {"2e38", "200000000000000000000000000000000000000", "1e99999999999"})
        EXPECT_EQ(CDecimal().nSetChaineDec(pszText), Overflow) << pszText;
}

TEST(Decimal, WritesEveryFormat) {
    // The format fields are flags, type, width and decimals, where -1 keeps the value's own
    // decimals. Negative hexadecimal is the shortest two's complement that keeps the sign bit, so
    // -16 is f0 and -8 is 8, and zero padding extends it with F. Rounding 999.6 to two decimals
    // carries into the exponent: 9.996 becomes 1.00E+03.
    const std::tuple<const char*, _stFMTINFO, const char*> tabCases[] = {
        {"-1234567.5", {Grouped, 'f', 0, 2}, "-1 234 567.50"},
        {"-1.5", {ZeroPadded, 'f', 6, -1}, "-001.5"},
        {"1.25", {PlusSign, 'f', 6, 1}, "  +1.3"},
        {"12.50", {LeftAligned, 'f', 6, -1}, "12.5  "},
        {"-1.5", {0, 'd', 0, -1}, "-2"},
        {"0.00123", {0, 'e', 0, -1}, "1.23e-03"},
        {"999.6", {0, 'E', 0, 2}, "1.00E+03"},
        {"0.00", {0, 'e', 0, -1}, "0e+00"},
        {"-16", {0, 'x', 0, -1}, "f0"},
        {"-8", {0, 'x', 0, -1}, "8"},
        {"-22", {ZeroPadded, 'X', 4, -1}, "FFEA"},
        {"16", {ZeroPadded, 'o', 4, -1}, "0020"}};
    for (const auto& [pszValue, stFormat, pszExpected] : tabCases) {
        // The buffer holds exactly the text and its terminator, so nVersChaine must accept a
        // perfect fit. A size of 1 must report Overflow. Only that flag is tested, as rounding
        // formats may add Inexact.
        std::vector<char> tabBuffer(std::strlen(pszExpected) + 1);
        const auto nSize = static_cast<int>(tabBuffer.size());
        EXPECT_EQ(clDecimal(pszValue).nVersChaine(tabBuffer.data(), &stFormat, nSize) & Overflow, 0);
        EXPECT_STREQ(tabBuffer.data(), pszExpected);
        EXPECT_EQ(clDecimal(pszValue).nVersChaine(tabBuffer.data(), &stFormat, 1) & Overflow, Overflow);
    }
}

TEST(Decimal, ReadsAsOtherNumbers) {
    int32_t nValue = 0;
    uint32_t dwValue = 0;
    int64_t llValue = 0;
    double dValue = 0;
    CMoney stValue;
    // Conversion to an integer drops the fraction toward zero, unlike nSetIntPart, which would
    // give -2147483648 here.
    EXPECT_EQ(clDecimal("-2147483647.9").nGetI4(&nValue), Inexact);
    EXPECT_EQ(nValue, -2147483647);
    EXPECT_EQ(clDecimal("2147483648").nGetI4(&nValue), Overflow);
    // This is 2^64, whose low 64 bits are zero, so a range check that looked at the low half alone
    // would miss it.
    EXPECT_EQ(clDecimal("18446744073709551616").nGetI8(&llValue), Overflow);
    EXPECT_EQ(clDecimal("-1").nGetUI4(&dwValue), Invalid);
    EXPECT_EQ(clDecimal("-123456789012.3456789012").nGetR8(&dValue), Inexact);
    EXPECT_DOUBLE_EQ(dValue, -123456789012.3456789012);
    EXPECT_EQ(clDecimal("-1").nGetMoney(&stValue), 0);
    EXPECT_EQ(nCmpMonetaire(&stValue, &gstMoinsMillion), 0);
    EXPECT_EQ(clDecimal("604462909807314588").nGetMoney(&stValue), Overflow);
}

TEST(Decimal, StoredFormsAreByteExact) {
    // Stored with scale 2, -1.5 becomes -150, or FFFF6A in three bytes, lowest byte first. These
    // bytes hold neither precision nor scale, so FromMemory needs both as arguments.
    CDecimal clValue = clDecimal("-1.5");
    std::array<uint8_t, 3> tabMemory;
    EXPECT_EQ(clValue.nToMemory(tabMemory.data(), 6, 2), 0);
    EXPECT_EQ(tabMemory, (std::array<uint8_t, 3>{0x6A, 0xFF, 0xFF}));
    CDecimal clRead;
    clRead.FromMemory(tabMemory.data(), 6, 2);
    EXPECT_EQ(sText(clRead), "-1.5");

    // With 0 and 0 the record starts with its own precision and scale, then 258 as 02 01. The
    // array starts uninitialised, so nToMemory must also write the zero tail.
    std::array<uint8_t, PsbSize> tabRecord;
    EXPECT_EQ(clDecimal("2.58").nToMemory(tabRecord.data(), 0, 0), 0);
    EXPECT_EQ(tabRecord, (std::array<uint8_t, PsbSize>{3, 2, 0x02, 0x01}));
    // Out-of-range header bytes are brought down to 38 when read.
    tabRecord[0] = tabRecord[1] = 255;
    clRead.SetPSB(tabRecord.data());
    EXPECT_EQ(std::pair(clRead.nPrecision(), clRead.nScale()), std::pair(38, 38));

    // 10^38 is 4B3B4CA8 5A86C47A 098A2240 00000000.
    EXPECT_EQ(tabKeyOf(clDecimal("1.0")),
              (Key{0x80, 0, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                   0,    0, 0x4B, 0x3B, 0x4C, 0xA8, 0x5A, 0x86, 0xC4, 0x7A, 0x09, 0x8A, 0x22, 0x40}));
    // At its default scale of 0, reading the key of -1.5 must drop the fraction, and it goes down
    // to -2.
    CDecimal clInteger;
    EXPECT_EQ(clInteger.nFromCleVX(tabKeyOf(clValue).data()), Inexact);
    EXPECT_EQ(sText(clInteger), "-2");
}

}  // namespace
