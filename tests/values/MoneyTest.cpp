/*
 * Checks CMoney, a signed count of millionths, and the number formatter FmtNum. Arithmetic, order,
 * keys and text are compared with a CBigInteger model on random amounts; tables then pin rounding,
 * range limits and conversions. The arithmetic functions change their first operand in place and
 * return null on failure, which sText turns into the word "null" so that tables can expect it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "BigInteger.h"
#include "values/Money.h"
#include "values/NumberFormat.h"

namespace {

// This is 2^79 - 1 millionths. The lower limit is its exact negative, so -2^79 is out of range
// although 80 bits could hold it.
constexpr const char* Highest = "604462909807314587.353087";
constexpr const char* Lowest = "-604462909807314587.353087";

CMoney stMoney(const char* pszText) {
    CMoney stValue;
    EXPECT_NE(pstChaineVersMonetaire(&stValue, pszText), nullptr) << pszText;
    return stValue;
}

std::string sText(const CMoney* pstValue) {
    char szText[money::TextSize];
    return pstValue ? pszMonetaireVersChaineC(szText, pstValue) : "null";
}

// Rounds to nearest with halves away from zero, by working on magnitudes and putting the sign back
// last. For -5 / 2 it computes (10 + 2) / 4 = 3 and returns -3. The divisor must not be zero.
CBigInteger clRoundedQuotient(const CBigInteger& clA, const CBigInteger& clB) {
    const CBigInteger clMagnitude = (clA.clAbs() * 2 + clB.clAbs()) / (clB.clAbs() * 2);
    return clA.bIsNegative() != clB.bIsNegative() ? -clMagnitude : clMagnitude;
}

TEST(Money, ArithmeticAndKeysAgreeWithABigIntegerModel) {
    const CBigInteger clMax = (__int128_t{1} << 79) - 1;
    std::mt19937_64 clRandom(1);
    for (int nRound = 0; nRound < 2000; ++nRound) {
        const __int128_t nA = nRandomInteger(clRandom, 79);
        const __int128_t nB = nRandomInteger(clRandom, 79);
        const CBigInteger clA = nA, clB = nB;
        CMoney stA, stB;
        stA.SetMillioniemes(nA);
        stB.SetMillioniemes(nB);
        SCOPED_TRACE(sText(&stA) + " and " + sText(&stB));

        // Works on a copy, since the operation overwrites its first operand and stA is needed
        // again. Success must match exactly whether the expected value lies within the range.
        const auto Check = [&](auto* pfnOperation, const CBigInteger& clExpected) {
            CMoney stResult = stA;
            const bool bDone = pfnOperation(&stResult, &stB) != nullptr;
            ASSERT_EQ(bDone, clExpected.clAbs() <= clMax);
            if (bDone) {
                ASSERT_EQ(CBigInteger(stResult.nGetMillioniemes()), clExpected);
            }
        };
        Check(pstAddMonetaire, clA + clB);
        Check(pstSubMonetaire, clA - clB);
        // Multiplying two counts of millionths gives millionths of millionths, hence the division
        // by 1,000,000. For the quotient the factor cancels, so clA is first shifted by six
        // decimal digits.
        Check(pstMulMonetaire, clRoundedQuotient(clA * clB, 1'000'000));
        if (nB != 0) Check(pstDivMonetaire, clRoundedQuotient(clA << 6, clB));

        std::array<uint8_t, money::Size> tabKeyA, tabKeyB;
        MonetaireVersCleVX(tabKeyA.data(), &stA);
        MonetaireVersCleVX(tabKeyB.data(), &stB);
        ASSERT_EQ(tabKeyA < tabKeyB, clA < clB);
        ASSERT_EQ(nCmpMonetaire(&stA, &stB), (clA > clB) - (clA < clB));
        ASSERT_EQ(CBigInteger(stMoney(sText(&stA).c_str()).nGetMillioniemes()), clA);
    }
}

TEST(Money, HalvesGoAwayFromZeroAndTheRangeIsSymmetrical) {
    // Half a millionth rounds away from zero on both sides, so 0.000001 * 0.5 stays 0.000001.
    // Dividing 10^12 by a millionth gives 10^18, above the limit of about 6.04 * 10^17, hence
    // null.
    const std::tuple<const char*, decltype(&pstAddMonetaire), const char*, const char*> tabCases[] = {
        {Highest, pstAddMonetaire, "0.000001", "null"},
        {Lowest, pstSubMonetaire, "0.000001", "null"},
        {Lowest, pstAddMonetaire, Highest, "0"},
        {"0.000001", pstMulMonetaire, "0.5", "0.000001"},
        {"-0.000001", pstMulMonetaire, "0.5", "-0.000001"},
        {"-2", pstDivMonetaire, "3", "-0.666667"},
        {"1", pstDivMonetaire, "0", "null"},
        {"1000000000000", pstDivMonetaire, "0.000001", "null"}};
    for (const auto& [pszA, pfnOperation, pszB, pszExpected] : tabCases) {
        CMoney stA = stMoney(pszA), stB = stMoney(pszB);
        EXPECT_EQ(sText(pfnOperation(&stA, &stB)), pszExpected) << pszA << " and " << pszB;
    }
}

TEST(Money, RoundsAndSplitsAtThePoint) {
    // The three functions treat negatives differently: pstArrMonetaire rounds halves away from
    // zero (-12.5 to -13), pstEntMonetaire goes down (-0.05 to -1), and pstDecMonetaire gives the
    // fraction without its sign (0.05). The whole number below Lowest is out of range, so its
    // floor is null.
    const std::tuple<const char*, int, const char*, const char*, const char*> tabCases[] = {
        {"2.5", 0, "3", "2", "0.5"},         {"-12.5", 0, "-13", "-13", "0.5"},
        {"-12", 2, "-12", "-12", "0"},       {"1.234567", 5, "1.23457", "1", "0.234567"},
        {"-0.05", 6, "-0.05", "-1", "0.05"}, {Lowest, 0, "null", "null", "0.353087"}};
    for (const auto& [pszValue, nDecimals, pszRounded, pszFloor, pszFraction] : tabCases) {
        CMoney stRounded = stMoney(pszValue), stFloor = stRounded, stFraction = stRounded;
        EXPECT_EQ(sText(pstArrMonetaire(&stRounded, nDecimals)), pszRounded);
        EXPECT_EQ(sText(pstEntMonetaire(&stFloor)), pszFloor);
        EXPECT_EQ(sText(pstDecMonetaire(&stFraction)), pszFraction);
    }
}

TEST(Money, ConvertsToAndFromOtherNumbers) {
    // The middle column is truncation with a small tolerance: 2.999999 counts as 3, while
    // 2.999992, eight millionths short, gives 2. The last column is the nearest whole number,
    // halves away from zero.
    const std::tuple<const char*, int64_t, int64_t> tabCases[] = {{"2.999999", 3, 3},
                                                                  {"2.999992", 2, 3},
                                                                  {"-2.7", -2, -3},
                                                                  {"-2.5", -2, -3},
                                                                  {Lowest, -604462909807314587, -604462909807314587}};
    for (const auto& [pszValue, llTruncated, llNearest] : tabCases) {
        const CMoney stValue = stMoney(pszValue);
        int32_t nShort = 0;
        int64_t llLong = 0;
        EXPECT_TRUE(bMonetaireVersTresLong(&stValue, &llLong));
        EXPECT_EQ(llLong, llTruncated);
        // Called in its own statement so that nShort is filled before it is compared. Lowest does
        // not fit 32 bits, so there the call must return false.
        const bool bFits = bMonetaireVersLong(&stValue, &nShort);
        EXPECT_EQ(bFits, nShort == llTruncated);
        EXPECT_EQ(lMonetaireVersTresLong(&stValue), llNearest);
    }

    CMoney stValue;
    EXPECT_EQ(sText(pstLongVersMonetaire(&stValue, INT32_MIN)), "-2147483648");
    // INT64_MIN is about -9.2 * 10^18, beyond the range of CMoney, unlike INT32_MIN above.
    EXPECT_EQ(sText(pstTresLongVersMonetaire(&stValue, INT64_MIN)), "null");
    EXPECT_EQ(sText(pstDoubleVersMonetaire(&stValue, -0.1234567)), "-0.123457");
    EXPECT_EQ(dMonetaireVersDouble(&stValue), -0.123457);
    for (const double dValue : {1e18, -1e308, HUGE_VAL, std::nan("")})
        EXPECT_EQ(pstDoubleVersMonetaire(&stValue, dValue), nullptr) << dValue;
    EXPECT_EQ(sText(&gstMillion) + sText(&gstMoinsMillion), "1-1");
}

TEST(Money, ReadsAndWritesTexts) {
    CMoney stValue;
    // Extra decimals are cut, not rounded, and reading stops at the first character that does not
    // belong, so "1e5" is 1. Empty text is zero, while a number out of range gives null.
    for (const auto& [pszText, pszExpected] : {std::pair{"12.3456789", "12.345678"},
                                               {" -7", "-7"},
                                               {"1e5", "1"},
                                               {"+.5", "0.5"},
                                               {"", "0"},
                                               {"604462909807314587.353088", "null"},
                                               {"99999999999999999999999999999999999999999", "null"}})
        EXPECT_EQ(sText(pstChaineVersMonetaire(&stValue, pszText)), pszExpected);
    EXPECT_EQ(sText(pstChaineVersMonetaire(&stValue, L"-3.25x")), "-3.25");

    // Hexadecimal text holds the raw count of millionths: f4240 is 1,000,000, which is the amount
    // 1, and the g ends it. Negative amounts are written as 80-bit two's complement in 20 digits.
    // Octal needs 27 digits, or 81 bits, so the sign is extended by one bit.
    char szText[money::TextSize] = " f4240g";
    EXPECT_EQ(sText(pstChaineHexaVersMonetaire(&stValue, szText)), "1");
    EXPECT_STREQ(pszMonetaireVersChaineHexa(szText, &gstMillion), "F4240");
    EXPECT_STREQ(pszMonetaireVersChaineHexa(szText, &gstMoinsMillion), "FFFFFFFFFFFFFFF0BDC0");
    EXPECT_STREQ(pszMonetaireVersChaineOctale(szText, &gstMoinsMillion), "777777777777777777774136700");
}

TEST(Money, KeyIsBigEndianWithTheSignInverted) {
    using Key = std::array<uint8_t, money::Size>;
    // Flipping the top bit puts negatives, from 7F down, before zero at 80 when the bytes are
    // compared from the front. Bytes not listed in a row are zero.
    const std::pair<const char*, Key> tabCases[] = {
        {"0", {0x80}},
        {"1", {0x80, 0, 0, 0, 0, 0, 0, 0x0F, 0x42, 0x40}},
        {"-0.000001", {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const auto& [pszValue, tabExpected] : tabCases) {
        const CMoney stValue = stMoney(pszValue);
        Key tabKey;
        MonetaireVersCleVX(tabKey.data(), &stValue);
        EXPECT_EQ(tabKey, tabExpected) << pszValue;
    }
}

TEST(NumberFormat, ExpandsRoundsAndPads) {
    // The numbers are width, decimals, significant digits and alignment; -1, or 0 for significant
    // digits, sets no limit. Rounding may lengthen the number, as 9.999999e+06 becomes 10000000,
    // and a zero loses its minus sign. The comma of the input is kept. Expanded, 1e+09 needs ten
    // characters, so a width of 5 gives "*E*".
    const std::tuple<const char*, int, int, int, int, bool, const char*> tabCases[] = {
        {"1.23456789e+02", -1, -1, 6, 0, true, "123.457"},
        {"-0.0000000", -1, -1, 6, 0, true, "0"},
        {"9.999999e+06", -1, -1, 6, 0, true, "10000000"},
        {"-1.5e-05", -1, -1, 0, 0, true, "-0.000015"},
        {" +1.50E+10 ", -1, -1, 0, 0, false, "1.5e+10"},
        {"9,995", 7, 2, 0, 0, false, "  10,00"},
        {"12", 5, 1, 0, 1, false, "12.0 "},
        {"1e+09", 5, -1, 0, 0, true, "*E*"}};
    for (const auto& [pszText, nWidth, nDecimals, nSignificant, nAlignment, bExpand, pszExpected] : tabCases) {
        // FmtNum rewrites the text in place, so the buffer has the full MaxLength and not just the
        // size of the input.
        char szText[numfmt::MaxLength + 1];
        FmtNum(std::strcpy(szText, pszText), nWidth, nDecimals, nSignificant, nAlignment, bExpand);
        EXPECT_STREQ(szText, pszExpected);
    }
}

}  // namespace
