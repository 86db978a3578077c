/*
 * Checks how CKLDSTRArray shares string blocks with its elements, and how CHarmoniseAUB brings
 * mixed ANSI, wide and binary values to one common type. The fixture brackets each test with bInit
 * and Term; the strings local to a test body are gone before Term runs.
 */
#include <gtest/gtest.h>

#include "values/HarmoniseAUB.h"
#include "values/KLBIN.h"
#include "values/KLDSTRArray.h"

namespace {

class KLDSTRArray : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CKLDSTRBase::bInit()); }
    void TearDown() override { CKLDSTRBase::Term(); }
};

TEST_F(KLDSTRArray, HoldsOneReferenceForEachElement) {
    const CKLDSTR clShared("shared");
    CKLDSTRArray clArray(1, 1);
    clArray.bAjoute("first");
    clArray.bAjoute(clShared);
    clArray.bAjoute("third", 2);
    // The argument refers to an element of the array being extended, so it must survive any move
    // of the storage.
    clArray.bAjoute(*clArray[0]);
    EXPECT_TRUE(clShared.bIsShared());

    clArray.Supprime(1);
    EXPECT_FALSE(clShared.bIsShared());
    clArray.SupprimePremier(1);
    // Writing at index 6 of a two-element array extends it to seven, with empty strings between.
    clArray.SetElementInterne(6, clShared.pbyGetData());
    ASSERT_EQ(clArray.nGetNbElement(), 7);
    for (int i = 0; const char* psz : {"th", "first", "", "", "", "", "shared"})
        EXPECT_STREQ(clArray[i++]->pszGetString(), psz);
    clArray.Vide();
    EXPECT_FALSE(clShared.bIsShared());
}

TEST_F(KLDSTRArray, HarmonisingPrefersBinaryThenUnicode) {
    const CKLDSTR clAnsi("\xE9t");
    CKLDSTR clWide;
    ASSERT_EQ(clWide.nAffecteToUNICODE("w", -1, 1252), 0);
    const CKLBIN clBytes("b", 1);
    const STManipAUB stAnsi{clAnsi.pbyGetData(), 19}, stWide{clWide.pbyGetData(), 16},
        stBytes{clBytes.pbyGetData(), 28};
    CHarmoniseAUB clHarmoniser;

    EXPECT_EQ(clHarmoniser.nHarmonise(&stAnsi, &stWide), 16);
    EXPECT_STREQ(reinterpret_cast<wchar_t*>(clHarmoniser.pbyGetResult(0)), L"ét");
    // A value already of the common type comes back as its own block, not a copy.
    EXPECT_EQ(clHarmoniser.pbyGetResult(1), stWide.pbyData);

    EXPECT_EQ(clHarmoniser.nHarmonise(&stAnsi, &stBytes, &stWide), 28);
    CKLBIN clCopy;
    clCopy.Share(clHarmoniser.pbyGetResult(2));
    EXPECT_EQ(clCopy.svGetBytes(), std::string_view("w\0\0\0", 4));

    CKLDSTRArray clArray;
    clArray.bAjoute(clAnsi);
    clArray.bAjoute("");
    clArray.bAjoute(clWide);
    // The array's elements are converted in place, yet clAnsi, added to it earlier, must keep its
    // ANSI text.
    EXPECT_EQ(clHarmoniser.nHarmonise(&stAnsi, &clArray), 16);
    EXPECT_STREQ(clArray[0]->pwszGetString(), L"ét");
    EXPECT_STREQ(clAnsi.pszGetString(), "\xE9t");
}

}  // namespace
