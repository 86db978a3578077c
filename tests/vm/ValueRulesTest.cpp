/*
 * Pins down the rules by which typed values convert, combine and compare. Most tests walk a table:
 * a row's type and text become a value through clMake, the operation runs, and its return code,
 * result type and text are checked against the row. Codes matter as much as values, since an
 * overflow still delivers a usable result while a refusal does not convert. A randomized test adds
 * damaged input, for which the code must be one that callers can classify and comparisons must be
 * symmetric.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>

#include "support/BoundMachine.h"
#include "values/Any.h"
#include "values/KLBIN.h"
#include "values/KLDSTR.h"

using namespace std::literals;
using namespace type;

namespace {

constexpr uint16_t NumberTypes[] = {UI1, UI2, UI4, UI8, I1, I2, I4, I8, Currency, R4, R8, Decimal, UIX, IX};
constexpr uint16_t TextTypes[] = {UnicodeString, Text, AnsiString, WideText};
constexpr int Refused = result::IncompatibleTypes;

/// A value, by its type and its text.
struct stValue {
    uint16_t wType = Empty;
    // An empty text also describes the Empty value, so {} in a table stands for "no result".
    const char* pszText = "";

    CAny clMake() const {
        // The value is set as text and then cast, so a row's source text must itself convert with
        // code 0; one that is out of range fails here, before the operation under test. Empty
        // skips both steps.
        CAny clValue;
        if (wType != Empty) {
            clValue.SetText(pszText);
            EXPECT_EQ(clValue.nCastTo(wType), 0) << pszText << " as " << wType;
        }
        return clValue;
    }
};

// Takes a copy, because the cast to text changes the value and callers go on using theirs.
std::string sText(CAny clValue) {
    EXPECT_EQ(clValue.nCastTo(AnsiString), 0);
    return std::string(clValue.svGetUtilData());
}

class ValueRules : public testing::Test {
protected:
    void SetUp() override { BindMachine(); }
};

TEST_F(ValueRules, EveryNumberAndTextConvertsToEveryOther) {
    std::vector<uint16_t> tabTypes(std::begin(NumberTypes), std::end(NumberTypes));
    tabTypes.insert(tabTypes.end(), std::begin(TextTypes), std::end(TextTypes));
    tabTypes.insert(tabTypes.end(), {Bool, Char});
    for (const uint16_t wFrom : tabTypes)
        for (const uint16_t wTo : tabTypes) {
            // 107 fits the narrowest number, I1, which ends at 127. Bool and Char can't carry it:
            // one keeps just true or false, the other a single character, so pairs with them use
            // "1".
            const char* pszText = wFrom == Bool || wTo == Bool || wFrom == Char || wTo == Char ? "1" : "107";
            CAny clValue = stValue{wFrom, pszText}.clMake();
            EXPECT_EQ(clValue.nCastTo(wTo), 0) << wFrom << " to " << wTo;
            EXPECT_EQ(clValue.wGetType(), wTo);
            EXPECT_EQ(sText(clValue), pszText) << wFrom << " to " << wTo;
        }
    // The loop uses small positive whole numbers; these two cover the sign and the exponent, read
    // as native types instead of through text.
    EXPECT_EQ((stValue{I2, "-300"}.clMake().Get<int16_t>()), -300);
    EXPECT_EQ((stValue{R8, "2.5e-3"}.clMake().Get<double>()), 0.0025);
}

TEST_F(ValueRules, ConversionsReportOnlyWhatIsOutOfRangeOrImpossible) {
    // Columns are source, target type, code, and the text afterwards. Fractions are cut for
    // integers (-2.9 gives -2), and before the range is judged, so -9223372036854775808.5 still
    // fits I8. Currency rounds at six decimals, halves away from zero: -1.0000005 gives -1.000001.
    // Code 1 goes with a value pulled to the nearest limit, such as 300 to 255 for UI1, or with
    // lost characters. Currency's limit is 2^79 - 1 millionths, Decimal's 2^127 - 1, and
    // Duration's 2^63 - 1 milliseconds.
    const std::tuple<stValue, uint16_t, int, const char*> tabCases[] = {
        {{R8, "-2.9"}, I4, 0, "-2"},
        {{I4, "300"}, UI1, 1, "255"},
        {{I4, "-1"}, UI8, 1, "0"},
        {{UI8, "18446744073709551615"}, I8, 1, "9223372036854775807"},
        {{Decimal, "-9223372036854775808.5"}, I8, 0, "-9223372036854775808"},
        {{Decimal, "-1.0000005"}, Currency, 0, "-1.000001"},
        {{I8, "-700000000000000000"}, Currency, 1, "-604462909807314587.353087"},
        {{R8, "1e300"}, Decimal, 1, "170141183460469231731687303715884105727"},
        {{R8, "1e300"}, R4, 1, "3.4028235e+38"},
        {{R4, "0.1"}, Decimal, 0, "0.1"},
        {{R4, "2147483648"}, UI4, 0, "2147483648"},
        {{R8, "0.30000000000000004"}, Text, 0, "0.30000000000000004"},
        {{R8, "1e5"}, Text, 0, "100000"},
        {{Text, " +1.5e3 "}, I4, 0, "1500"},
        {{Text, "1e-50"}, Decimal, 0, "0"},
        {{Text, "1e999"}, R8, 1, "inf"},
        {{Text, "2.33333333333333333333333333333333333333"}, Decimal, 0, "2.3333333333333333333333333333333333333"},
        {{Text, ""}, I4, 0, "0"},
        {{Text, "abc"}, I4, Refused, "abc"},
        {{Text, "12abc"}, R8, Refused, "12abc"},
        {{Text, "-"}, Decimal, Refused, "-"},
        {{Text, "Vrai"}, Bool, 0, "1"},
        {{Text, "abc"}, Char, 1, "a"},
        {{Text, "z\x81"}, UnicodeString, 1, "z?"},
        {{Text, "1230"}, Time, 0, "123000000"},
        {{Text, "20240229"}, DateTime, 0, "20240229000000000"},
        {{Text, "2024-02-29"}, Date, Refused, "2024-02-29"},
        {{WideText, "-1010101001"}, Duration, 0, "-1010101001"},
        {{Text, "999999999999000000000"}, Duration, 1, "106751991167071255807"},
        {{Text, "12"}, Duration, result::DurationTooShort, "12"},
        {{DateTime, "20240229123456789"}, Date, 0, "20240229"},
        {{DateTime, "20240229123456789"}, Time, 0, "123456789"},
        {{DateTime, ""}, Date, 0, ""},
        {{Duration, "0000001500"}, I4, 0, "1500"},
        {{I4, "5"}, Time, 0, "050000000"},
        {{Date, "20240229"}, R8, Refused, "20240229"},
        {{I4, "1"}, Font, Refused, "1"},
        {{}, Decimal, 0, "0"},
        {{}, Time, 0, "000000000"},
        {{}, Binary, 0, ""}};
    for (const auto& [stSource, wType, nExpected, pszExpected] : tabCases) {
        CAny clValue = stSource.clMake();
        EXPECT_EQ(clValue.nCastTo(wType), nExpected) << stSource.pszText << " to " << wType;
        // Checked after refusals too: a refused cast must leave the value as it was, so "abc" is
        // still "abc" after failing to become an I4.
        EXPECT_EQ(sText(clValue), pszExpected) << stSource.pszText << " to " << wType;
    }
    // Types that can't hold NaN must report overflow and give 0, not whatever a plain cast from
    // double would leave.
    for (const uint16_t wExact : {I4, Currency, Decimal}) {
        CAny clNaN;
        clNaN.SetR8(std::nan(""));
        EXPECT_EQ(clNaN.nCastTo(wExact), result::Overflow);
        EXPECT_EQ(sText(clNaN), "0") << wExact;
    }
}

TEST_F(ValueRules, KeyBytesPassThroughAnyFixedSizeTypeIntoABinary) {
    // Ten bytes, chosen without regard to what they mean in a type, since they must come out
    // unaltered. Set reads dwSize bytes from here, so a type of more than ten bytes would need a
    // longer sample.
    constexpr std::string_view Bytes = "\x81\x02\xF8\x7F\x05\x06\xF7\xFF\x09\x0A";
    for (const uint16_t wType :
         {Bool, UI1, UI2, UI8, I4, Currency, R4, R8, Char, Date, Time, DateTime, Duration, Buffer}) {
        // Buffer takes its length from the caller, so any size within the sample will do.
        const uint32_t dwSize = wType == Buffer ? 3 : klTabSizeType[wType];
        CAny clValue;
        clValue.Set(wType, Bytes.data(), dwSize);
        ASSERT_EQ(clValue.nCastTo(Binary), 0);
        EXPECT_EQ(clValue.svGetUtilData(), Bytes.substr(0, dwSize)) << wType;
    }
}

TEST_F(ValueRules, DynamicStringsKeepZerosAndTheMarker) {
    // The sv suffix keeps the length at 4. Built from a plain literal, the view would end at the
    // zero, after one byte.
    constexpr std::string_view Narrow = "\x80\0z\xFF"sv;
    // The same four characters widened: 0x80 becomes 0x20AC and 0xFF becomes -1. The array has no
    // terminator, so its sizeof is exactly the four characters.
    constexpr wchar_t Wide[] = {0x20AC, 0, 'z', -1};
    const std::string_view svWide(reinterpret_cast<const char*>(Wide), sizeof Wide);
    CAny clValue;
    clValue.Set(AnsiString, Narrow.data(), Narrow.size());
    clValue.clGetDSTR().nSetMarker(true);
    // The order matters, as each cast starts from the result before it. Going to Binary keeps the
    // bytes, and coming back from Binary takes them as they are: the fifth step must find the wide
    // bytes already in place and not widen them again.
    for (const auto& [wType, svExpected] : {std::pair{Binary, Narrow},
                                            {AnsiString, Narrow},
                                            {UnicodeString, svWide},
                                            {Binary, svWide},
                                            {UnicodeString, svWide},
                                            {AnsiString, Narrow}}) {
        ASSERT_EQ(clValue.nCastTo(wType), 0);
        // Shares the value's block to look at its bytes, marker and stored type directly. It lives
        // for one round, so the next cast doesn't meet a block that is still shared.
        CKLBIN clBlock;
        clBlock.Share(clValue.Get<void*>());
        EXPECT_EQ(clBlock.svGetBytes(), svExpected);
        EXPECT_TRUE(clBlock.bHasMarker());
        EXPECT_EQ(CKLBlock::s_nGetTypeAUB(clBlock.pbyGetData()), wType);
    }

    // The Cyrillic letter has no narrow counterpart: it turns into a question mark, and the loss
    // is reported as an overflow.
    clValue.Set(WideText, L"a\u0416");
    EXPECT_EQ(clValue.nCastTo(Text), result::Overflow);
    EXPECT_EQ(sText(clValue), "a?");
}

TEST_F(ValueRules, ARawResultTakesOnlyItsOwnBytes) {
    // The second element is a guard: a write wider than the two bytes of an I2 would change its
    // -1.
    std::array<int16_t, 2> tabResult{-1, -1};
    EXPECT_EQ(CAny::s_nCastTo(tabResult.data(), "7", I2), 0);
    EXPECT_EQ(tabResult, (std::array<int16_t, 2>{7, -1}));
}

TEST_F(ValueRules, ArithmeticPromotesItsOperands) {
    // Columns are left operand, operator, right operand, code and result. Integers widen when
    // needed: 2147483647 + 1 becomes an I8, and 1 - 2 on UI8 becomes a Decimal. I8 has no wider
    // step, so its maximum plus 1 stays there with code 1. Integer division gives R8, and the
    // remainder takes the dividend's sign. Dates count real days, so 28 February 2024 plus 2 is 1
    // March, and a Time wraps at midnight: 00:30 less an hour is 23:30. "\xE9" and "b" are
    // separate literals because b would be read as another hex digit.
    const std::tuple<stValue, decltype(&nAjoute), stValue, int, stValue> tabCases[] = {
        {{I4, "2147483647"}, nAjoute, {UI1, "1"}, 0, {I8, "2147483648"}},
        {{I8, "9223372036854775807"}, nAjoute, {I1, "1"}, 1, {I8, "9223372036854775807"}},
        {{UI8, "18446744073709551615"}, nMultiplie, {UI8, "18446744073709551615"}, 1, {UI8, "18446744073709551615"}},
        {{UI8, "1"}, nSoustrait, {UI8, "2"}, 0, {Decimal, "-1"}},
        {{Currency, "0.1"}, nAjoute, {Currency, "0.2"}, 0, {Currency, "0.3"}},
        {{Currency, "-2"}, nDivise, {UI8, "3"}, 0, {Currency, "-0.666667"}},
        {{Decimal, "7.5"}, nDivise, {UI8, "2"}, 0, {Decimal, "3.75"}},
        {{Decimal, "1.5"}, nMultiplie, {R4, "0.5"}, 0, {R8, "0.75"}},
        {{I8, "7"}, nDivise, {UI8, "2"}, 0, {R8, "3.5"}},
        {{I4, "-7"}, nModulo, {I4, "2"}, 0, {I8, "-1"}},
        {{I4, "1"}, nDivise, {R8, "0"}, 120, {}},
        {{}, nAjoute, {Currency, "2.5"}, 0, {Currency, "2.5"}},
        {{}, nSoustrait, {I4, "2"}, 0, {I4, "-2"}},
        {{I4, "5"}, nDivise, {}, 0, {I4, "0"}},
        {{Text, "a"}, nAjoute, {I4, "1"}, 0, {AnsiString, "a1"}},
        {{Char, "\xE9"},
         nAjoute,
         {WideText, "b"},
         0,
         {UnicodeString,
          "\xE9"
          "b"}},
        {{Binary, "key"}, nAjoute, {Binary, "\xFF"}, 0, {Binary, "key\xFF"}},
        {{Text, "2"}, nMultiplie, {I4, "2"}, Refused, {}},
        {{I4, "2"}, nAjoute, {Date, "20240228"}, 0, {Date, "20240301"}},
        {{Date, "20240228"}, nAjoute, {Time, "1230"}, 0, {DateTime, "20240228123000000"}},
        {{DateTime, "2024030101"}, nSoustrait, {Date, "20240228"}, 0, {Duration, "2010000000"}},
        {{Date, ""}, nSoustrait, {Date, "20240228"}, result::InvalidDate, {}},
        {{Time, "0030"}, nSoustrait, {Duration, "0010000000"}, 0, {Time, "233000000"}},
        {{Duration, "1000000000"}, nDivise, {UI8, "2"}, 0, {Duration, "0120000000"}}};
    for (const auto& [stA, pfnOperator, stB, nExpected, stExpected] : tabCases) {
        SCOPED_TRACE(stA.pszText + " and "s + stB.pszText);
        // New for each row, so that after a division by zero or a refusal it must still be Empty
        // with no text, as {} expects.
        CAny clResult;
        EXPECT_EQ(pfnOperator(stA.clMake(), stB.clMake(), &clResult), nExpected);
        EXPECT_EQ(clResult.wGetType(), stExpected.wType);
        EXPECT_EQ(sText(clResult), stExpected.pszText);
    }

    CAny clResult;
    // The negated value doesn't fit 32 bits, so the result must be wider than its operand.
    EXPECT_EQ(nNegatif(stValue{UI4, "4294967295"}.clMake(), &clResult), 0);
    EXPECT_EQ(sText(clResult), "-4294967295");
    CAny clWide;
    clWide.Set(WideText, L"\uFFFF");
    EXPECT_EQ(nAjoute(stValue{Binary, "k"}.clMake(), clWide, &clResult), 0);
    // Text added to a Binary goes in as its raw wide bytes: U+FFFF appends FF FF 00 00, a
    // four-byte wchar_t with the low byte first, and no conversion to narrow text.
    EXPECT_EQ(clResult.svGetUtilData(), "k\xFF\xFF\0\0"sv);
}

TEST_F(ValueRules, TheTypeOfASumIsKnownBeforehand) {
    // Walks every pair of type codes up to Buffer, so a type added in that range is covered
    // without touching the test.
    for (uint16_t wA = 0; wA <= Buffer; ++wA)
        for (uint16_t wB = 0; wB <= Buffer; ++wB) {
            CAny clA, clB, clSum;
            clA.__SetType(wA);
            clB.__SetType(wB);
            // The forecast binds only where the addition succeeds; pairs that can't be added are
            // passed over.
            if (nAjoute(clA, clB, &clSum) == 0) {
                EXPECT_EQ(gpfnGetTypeAjoute(clA.wGetType(), clB.wGetType()), clSum.wGetType()) << wA << " + " << wB;
            }
        }
    // Asked directly, because the loop says nothing about a pair whose sum fails.
    EXPECT_EQ(gpfnGetTypeAjoute(Date, DateTime), DateTime);
}

// Values come straight from the bytes of records, which may be damaged.
TEST_F(ValueRules, AnyBytesGiveAResultThatCallersCanJudge) {
    // A fixed seed, so that a failing round can be met again on the next run.
    std::mt19937 clRandom(2);
    const auto clAnyValue = [&] {
        // Bytes listed twice (zero, 0xFF and the digit 0) are drawn more often. The rest mixes
        // control bytes with characters that numbers are written with, so that some texts nearly
        // parse.
        constexpr std::string_view Alphabet = "\0\0\x01\x7F\x80\xFF\xFF 0019.-e"sv;
        std::array<char, 32> acBytes{};
        // The last eight of the 32 bytes stay zero, so a text drawn without a zero still ends
        // inside the array.
        for (char& c : std::span(acBytes).first(24)) c = Alphabet[clRandom() % Alphabet.size()];
        CAny clValue;
        clValue.Set(static_cast<uint16_t>(clRandom() % (Binary + 1)), acBytes.data(), clRandom() % 24);
        return clValue;
    };
    // A code has to be at most Overflow, with a usable result, or count as failed. Anything
    // between would leave a caller unable to tell.
    const auto bJudgeable = [](int nResult) { return nResult <= result::Overflow || result::bFailed(nResult); };
    for (int nRound = 0; nRound < 20000; ++nRound) {
        const CAny clA = clAnyValue();
        const CAny clB = clAnyValue();
        // Reused as the destination of all the operators below, so each also has to cope with a
        // result that already holds some other type.
        CAny clResult = clA;
        ASSERT_TRUE(bJudgeable(clResult.nCastTo(clB.wGetType())));
        for (const auto pfnOperator : {nAjoute, nSoustrait, nMultiplie, nDivise, nModulo})
            ASSERT_TRUE(bJudgeable(pfnOperator(clA, clB, &clResult)));
        int nOrder = 0, nReverse = 0;
        // Swapping the operands must give the same code and the opposite order. Both orders start
        // at 0, so a refused pair that leaves them untouched also passes the next check.
        ASSERT_EQ(nCompare(clA, clB, &nOrder), nCompare(clB, clA, &nReverse));
        ASSERT_EQ(nOrder, -nReverse) << clA.wGetType() << " and " << clB.wGetType();
    }
}

TEST_F(ValueRules, ComparisonsGoByValueAcrossTypes) {
    // The middle column is the expected order. 9007199254740993 is 2^53 + 1, which a double can't
    // hold: compared as R8, it would wrongly equal 9007199254740992. Likewise -1 must not turn
    // into the largest UI8, and an R4 0.1 equals an R8 0.1 although their binary values differ.
    // Text "10" exceeds the number 9 but sorts before the text "9".
    const std::tuple<stValue, int, stValue> tabCases[] = {{{I1, "-1"}, -1, {UI8, "18446744073709551615"}},
                                                          {{I8, "9007199254740993"}, 1, {R8, "9007199254740992"}},
                                                          {{Decimal, "1.50"}, 0, {Currency, "1.5"}},
                                                          {{R4, "0.1"}, 0, {R8, "0.1"}},
                                                          {{Decimal, "0.1"}, 0, {R8, "0.1"}},
                                                          {{Text, "10"}, 1, {I4, "9"}},
                                                          {{Text, "10"}, -1, {AnsiString, "9"}},
                                                          {{Text, "abc"}, 1, {I4, "0"}},
                                                          {{Text, "\xE9"}, 1, {Char, "z"}},
                                                          {{Text, "\x80"}, 0, {UnicodeString, "\x80"}},
                                                          {{Binary, "ab"}, -1, {Text, "abc"}},
                                                          {{Date, ""}, -1, {Date, "00010101"}},
                                                          {{Date, "20240229"}, 0, {DateTime, "20240229"}},
                                                          {{Date, "20240229"}, -1, {Text, "2024022901"}},
                                                          {{DateTime, "20231231"}, -1, {DateTime, "20240101"}},
                                                          {{Time, "1230"}, 0, {Text, "1230"}},
                                                          {{Time, "1230"}, -1, {Time, "12\xFF"}},
                                                          {{Duration, "-1000000000"}, -1, {Duration, "0000000001"}},
                                                          {{}, 0, {I4, "0"}}};
    for (const auto& [stA, nExpected, stB] : tabCases) {
        SCOPED_TRACE(stA.pszText + " and "s + stB.pszText);
        CAny clA = stA.clMake();
        const CAny clB = stB.clMake();
        // Set on one operand only, to show that flags play no part in the order.
        clA.SetFlags(MachineFlag);
        // 9 is a value that no comparison gives, so an output left unwritten shows up.
        int nOrder = 9, nReverse = 9, nEqual = 9, nLess = 9, nGreater = 9;
        // The codes are joined with |, which gives 0 only if all five calls return 0.
        EXPECT_EQ(nCompare(clA, clB, &nOrder) | nCompare(clB, clA, &nReverse) | nEgalite(clA, clB, &nEqual) |
                      nInferieur(clA, clB, &nLess) | nSuperieur(clA, clB, &nGreater),
                  0);
        // Three routes to one order: direct, swapped and negated, and greater minus less, which
        // gives 1, 0 or -1.
        EXPECT_EQ(std::tuple(nOrder, -nReverse, nGreater - nLess), std::tuple(nExpected, nExpected, nExpected));
        EXPECT_EQ(nEqual, nExpected == 0);
    }
    int nOrder = 0;
    // A day and a time of day have no common ground, so this is refused instead of being given an
    // order.
    EXPECT_EQ(nCompare(stValue{Date, "20240229"}.clMake(), stValue{Time, "1230"}.clMake(), &nOrder), Refused);
}

TEST_F(ValueRules, LooseTestsAndLogic) {
    using Test = int (*)(const CAny&, const CAny&, int*);
    // nSoupleEgal overlooks case, accents and outer spaces but not the hyphen; nPresqueEgal also
    // overlooks the hyphen and inner spaces, and accepts 1.0000001 as 1. In the logic rows 0.5
    // counts as true, so it isn't cut to 0 first, and an empty text counts as false.
    const std::tuple<stValue, Test, stValue, int> tabCases[] = {
        {{Text, " \xC9t\xE9 "}, nSoupleEgal, {WideText, "ete"}, 1},
        {{Text, "a-b"}, nSoupleEgal, {Text, "ab"}, 0},
        {{Text, "A - b"}, nPresqueEgal, {Text, "ab"}, 1},
        {{R8, "1.0000001"}, nPresqueEgal, {I4, "1"}, 1},
        {{WideText, "abc"}, nCommencePar, {Text, "ab"}, 1},
        {{Text, "ab"}, nCommencePar, {Text, "abc"}, 0},
        {{Decimal, "0.5"}, nAnd, {Bool, "1"}, 1},
        {{I4, "2"}, nAnd, {Text, ""}, 0},
        {{I4, "0"}, nOr, {R8, "2"}, 1}};
    for (const auto& [stA, pfnTest, stB, nExpected] : tabCases) {
        int nResult = 9;
        EXPECT_EQ(pfnTest(stA.clMake(), stB.clMake(), &nResult), 0);
        EXPECT_EQ(nResult, nExpected) << stA.pszText << " and " << stB.pszText;
    }
    int nResult = 9;
    EXPECT_EQ(nNot(stValue{I4, "0"}.clMake(), &nResult), 0);
    EXPECT_EQ(nResult, 1);
}

}  // namespace
