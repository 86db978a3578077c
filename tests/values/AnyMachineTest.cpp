// The engine's side of conversion and calculation: what it passes to the machine, and what it does with the answer.

#include <gtest/gtest.h>

#include "base/Ansi.h"
#include "base/SharedLibrary.h"
#include "base/TString.h"
#include "support/BoundMachine.h"
#include "values/Any.h"
#include "values/Calculation.h"
#include "values/Conversion.h"

namespace {

CAny clInt(int32_t nValue, uint16_t wFlags = 0) {
    CAny clValue;
    clValue.SetI4(nValue);
    clValue.SetFlags(wFlags);
    return clValue;
}

CAny clText(const char* pszText) {
    CAny clValue;
    clValue.SetText(pszText);
    return clValue;
}

// The last argument asks for the long form with type number and value, such as "Type=8, Value=7",
// so one string comparison checks both.
std::string sTrace(const CAny& clValue) {
    CTString sText;
    nGetString(&sText, clValue, nullptr, true);
    return sText.pszGet();
}

/// A test may replace any entry: the machine's own are bound again after it.
class AnyMachine : public testing::Test {
protected:
    void SetUp() override { BindMachine(); }
    // Also puts back entries that a test has set to null or replaced. Without it such a change
    // would reach the tests that follow, as the entries are globals.
    void TearDown() override { EXPECT_TRUE(bInitKLConvFromVM(ghConvVM, 2, 2) && bInitKLCalcFromVM(ghCalcVM, 2, 2)); }
};

// The pair 3,2 is accepted like the fixture's 2,2, while 1,1 and 3,3 are refused: a higher first
// number does no harm as long as the second is 2. The mathematics library fails even with 2,2,
// because it has none of the entries.
TEST_F(AnyMachine, BindsOnlyAMachineOfItsVersionThatHasTheEntries) {
    void* hOther = hLoadLibrary("libm.so.6");
    for (FnBindMachine* pfnBind : {bInitKLConvFromVM, bInitKLCalcFromVM}) {
        EXPECT_FALSE(pfnBind(ghConvVM, 1, 1));
        EXPECT_FALSE(pfnBind(ghConvVM, 3, 3));
        EXPECT_TRUE(pfnBind(ghConvVM, 3, 2));
        EXPECT_FALSE(pfnBind(hOther, 2, 2));
    }
    // The server variants accept the same library that the machine variants have just refused.
    EXPECT_TRUE(bInitKLConvFromServeur(hOther) && bInitKLCalcFromServeur(hOther));
    bFreeLibrary(hOther);
}

TEST_F(AnyMachine, WithoutAMachineNothingChanges) {
    gpfnConvDep = nullptr;
    gpfnConvDepEx = nullptr;
    gpiVMFactory = nullptr;
    gpfnDivision = nullptr;
    gpfnEgalite = nullptr;
    CAny clValue = clInt(7);
    // The value already has this type, so the cast succeeds without a machine. The next one needs
    // a conversion and gives 105.
    EXPECT_EQ(clValue.nCastTo(type::I4), 0);
    EXPECT_EQ(clValue.nCastTo(type::I8), 105);
    // The value is both operands and the result. It must still be the integer 7 after the
    // failures, so a result may not be cleared before the entry is known to exist.
    EXPECT_EQ(nDivise(clValue, clValue, &clValue), 105);
    EXPECT_EQ(nDifferent(clValue, clValue, &clValue), 105);
    // The null flag 0x100 is noticed before the missing entry, hence 103 and not 105.
    EXPECT_EQ(nDifferent(clValue, clInt(0, 0x100), &clValue), 103);
    EXPECT_EQ(clValue.wGetTypeWord(), type::I4);
    EXPECT_EQ(clValue.Get<int32_t>(), 7);
    // A decimal is an object from the machine's factory. Without the factory the value becomes
    // empty and does not keep a type with nothing behind it.
    clValue.__SetType(type::Decimal);
    EXPECT_TRUE(clValue.bIsEmpty());
}

TEST_F(AnyMachine, ACastKeepsTheFlagsThroughEveryKindOfOwnership) {
    CAny clValue = clInt(-42, 0x500);
    // Each cast starts from the result of the one before. The path leads from the integer (8)
    // through text (18), a buffer (28) and text again to the eight-byte integer (9), so a loss on
    // the way would show in the final -42. The flags 0x100 and 0x400 do not stop the conversion.
    for (const uint16_t wType : {13, 18, 110, 16, 19, 28, 18, 10, 9}) {
        ASSERT_EQ(clValue.nCastTo(wType), 0) << wType;
        EXPECT_EQ(clValue.wGetTypeWord(), wType | 0x500);
    }
    EXPECT_EQ(clValue.Get<int64_t>(), -42);
}

// Codes above 99 are failures. The refused cast keeps the text and its type, and the value can
// still be cast to something that fits.
TEST_F(AnyMachine, ARefusedCastLeavesTheValue) {
    CAny clValue = clText("abc");
    EXPECT_GT(clValue.nCastTo(type::I4), 99);
    EXPECT_EQ(sTrace(clValue), "Type=18, Value=abc");
    EXPECT_EQ(clValue.nCastTo(type::Buffer), 0);
    EXPECT_EQ(sTrace(clValue), "Type=28, Value=abc");
}

// Eight bytes are taken over as they are and only the type changes. Seven give 104 and stay
// binary.
TEST_F(AnyMachine, OnlyEightBytesAreADuration) {
    CAny clValue;
    clValue.SetBinary("1234567", 7);
    EXPECT_EQ(clValue.nCastFrom_BIN_DATEHEURE_To_DATEHEURE(), 104);
    EXPECT_EQ(clValue.wGetType(), type::Binary);
    clValue.SetBinary("12345678", 8);
    EXPECT_EQ(clValue.nCastFrom_BIN_DUREE_To_DUREE(), 0);
    EXPECT_EQ(clValue.wGetType(), type::Duration);
    EXPECT_EQ(clValue.svGetUtilData(), "12345678");
}

TEST_F(AnyMachine, BuildsAValueFromItsTextForm) {
    // The name behind the last comma chooses the type, in any mix of case, so
    // "a,b,klChaîneUnicode" keeps "a,b" as its value. A value that does not fit the named type
    // falls back: "abc" as klInt_4 becomes text (18), 300 as klInt_1 becomes the wider integer
    // (8). Without a type name the look of the text decides, so "1,2" and "1.2.3" stay text while
    // "1e3" becomes the real number 1000.
    const std::tuple<const char*, int, const char*> astCases[] = {{"12,KLENTIER_8", 9, "12"},
                                                                  {"1.5,klMonetaire", 10, "1.5"},
                                                                  {"a,b,klChaîneUnicode"_ansi, 110, "a,b"},
                                                                  {"abc,klInt_4", 18, "abc"},
                                                                  {"300,klInt_1", 8, "300"},
                                                                  {"1,2", 18, "1,2"},
                                                                  {"3.5", 12, "3.5"},
                                                                  {"1e3", 12, "1000"},
                                                                  {"1.2.3", 18, "1.2.3"},
                                                                  {"-7", 8, "-7"},
                                                                  {"e", 18, "e"},
                                                                  {"vrai", 1, "1"},
                                                                  {"False", 1, "0"},
                                                                  {"\"x\"", 18, "x"},
                                                                  {"\"", 18, ""},
                                                                  {"", 18, ""}};
    for (const auto& [pszForm, nType, pszValue] : astCases) {
        CAny clValue;
        EXPECT_EQ(CAny::s_wConstruitValeurCAny(pszForm, &clValue), nType) << pszForm;
        EXPECT_EQ(sTrace(clValue), "Type=" + std::to_string(nType) + ", Value=" + pszValue);
    }
}

TEST_F(AnyMachine, TracesWhatHasNoText) {
    EXPECT_EQ(sTrace(CAny()), "<Empty>");
    // The flag decides what is shown, and the stored 1 does not appear.
    EXPECT_EQ(sTrace(clInt(1, 0x100)), "Type=8, Value=<NULL>");
    EXPECT_EQ(sTrace(clInt(1, 0x400)), "Type=8, Value=<ERROR>");
    CTString sText = "old";
    // A null pointer in place of a value is traced as null, and the old text is replaced, not
    // extended.
    EXPECT_EQ(nGetString(&sText, nullptr, "v="), 0);
    EXPECT_STREQ(sText.pszGet(), "v=<NULL>");
}

TEST_F(AnyMachine, EachOperatorReachesItsEntry) {
    // The three results belong to the operand pairs 3,6 then 6,6 then 6,3. No two rows are equal,
    // so an operator bound to another one's entry fails, and swapped operands show in rows such as
    // the subtraction with -3, 0, 3.
    const std::pair<int (*)(const CAny&, const CAny&, CAny*), std::array<int, 3>> astCases[] = {
        {nAjoute, {9, 12, 9}},  {nSoustrait, {-3, 0, 3}}, {nMultiplie, {18, 36, 18}}, {nModulo, {3, 0, 0}},
        {nCompare, {-1, 0, 1}}, {nEgalite, {0, 1, 0}},    {nDifferent, {1, 0, 1}},    {nSuperieur, {0, 0, 1}},
        {nSupEgal, {0, 1, 1}},  {nInferieur, {1, 0, 0}},  {nInfEgal, {1, 1, 0}}};
    const int aanOperands[3][2] = {{3, 6}, {6, 6}, {6, 3}};
    for (const auto& stCase : astCases) {
        for (int i = 0; i < 3; ++i) {
            // The result starts out owning a block of text, which the operator has to release
            // before it stores a number.
            CAny clResult = clText("released");
            ASSERT_EQ(stCase.first(clInt(aanOperands[i][0]), clInt(aanOperands[i][1]), &clResult), 0);
            // Operators may answer in different types, so the result is brought to one integer
            // type before it is compared.
            ASSERT_EQ(clResult.nCastTo(type::I4), 0);
            EXPECT_EQ(clResult.Get<int32_t>(), stCase.second[i]) << "row " << &stCase - astCases;
        }
    }
}

// Arithmetic with a null succeeds and gives null. A comparison or a negation of the truth value
// returns 103 and leaves the answer untouched, here at 7.
TEST_F(AnyMachine, NullSpreadsThroughArithmeticAndStopsComparisons) {
    CAny clResult;
    EXPECT_EQ(nAjoute(clInt(1), clInt(2, 0x100), &clResult), 0);
    EXPECT_TRUE(clResult.bIsNull());
    int nAnswer = 7;
    EXPECT_EQ(nSupEgal(clResult, clInt(1), &nAnswer), 103);
    EXPECT_EQ(nNot(clResult, &nAnswer), 103);
    EXPECT_EQ(nAnswer, 7);
    EXPECT_EQ(nNegatif(clInt(1), &clResult), 0);
    EXPECT_FALSE(clResult.bIsNull());
    EXPECT_GT(nDivise(clInt(1), clInt(0), &clResult), 99);
    // The division by zero wrote nothing: this is still the -1 from the negation above.
    EXPECT_TRUE(sTrace(clResult).ends_with("=-1"));
}

TEST_F(AnyMachine, AnOperandThatIsTheResultMayChangeType) {
    // With the extended entry gone, the addition goes to the plain one, which the test replaces
    // next.
    gpfnAdditionEx = nullptr;
    // Stands in for an addition that ignores its operands and answers in another type than it was
    // asked for. Having no captures, the lambda converts to the plain function pointer that the
    // entry needs.
    gpfnAddition = [](const void*, int, const void*, int, void* pResult, uint16_t* pwType, int) {
        static_cast<stValueArea*>(pResult)->Store(int64_t{12345});
        *pwType = type::I8;
        return 0;
    };
    // The text is operand and result at once. Its block must last through the call and be released
    // afterwards, and the new type must come from the entry, not from the old value.
    CAny clValue = clText("released");
    EXPECT_EQ(nIncrementeNumerique(&clValue, clInt(1)), 0);
    EXPECT_EQ(sTrace(clValue), "Type=9, Value=12345");
}

}  // namespace
