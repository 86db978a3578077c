/*
 * Checks CKLDSTR, a string over a reference-counted block that can hold narrow or wide text,
 * together with CKLBIN, its binary counterpart. The recurring concerns are that a change must not
 * reach other holders of the block, that a string may be its own source, and that conversions keep
 * the end marker apart from real characters. Most tests run a table of small cases through one
 * group of methods.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/StringFunctions.h"
#include "values/KLBIN.h"
#include "values/KLDSTR.h"

using namespace std::literals;

namespace {

TEST(KLDSTR, AChangeTerminatesTheTextAndSparesOtherHolders) {
    // The start text has six bytes. Several rows pass the string, or a pointer into it, as its own
    // source, so the method must not overwrite or free what it still has to read. A start past the
    // end, as in clMilieu(7, 1), gives an empty string.
    const struct {
        void (*pfnChange)(CKLDSTR&);
        std::string_view svExpected;
    } astCases[] = {
        {[](CKLDSTR& cl) { cl.Tronque(3); }, " \ta"},
        {[](CKLDSTR& cl) { cl.Tronque(0); }, ""},
        {[](CKLDSTR& cl) { cl.Tronque(-1); }, " \tab\n "},
        {[](CKLDSTR& cl) { cl.Assign(cl, 1); }, " "},
        {[](CKLDSTR& cl) { cl.nAssign("xy", 2); }, "xy"},
        {[](CKLDSTR& cl) { cl.nAssign(cl.pszGetString() + 2, 3); }, "ab\n"},
        {[](CKLDSTR& cl) { cl.nConcat("\0z", 2); }, " \tab\n \0z"sv},
        {[](CKLDSTR& cl) { cl.nConcat(cl); }, " \tab\n  \tab\n "},
        {[](CKLDSTR& cl) { cl.nConcatInit(CKLDSTR("<"), cl); }, "< \tab\n "},
        {[](CKLDSTR& cl) { cl.Trim(); }, "ab"},
        {[](CKLDSTR& cl) { cl.Trim(' '); }, "\tab\n"},
        {[](CKLDSTR& cl) { cl.SansEspace(); }, " \tab\n"},
        {[](CKLDSTR& cl) { cl.nComplete(8, '.'); }, " \tab\n .."},
        {[](CKLDSTR& cl) { cl.nComplete(3, '.'); }, " \ta"},
        {[](CKLDSTR& cl) { cl.nComplete(2, 5, '.'); }, " \t..."},
        {[](CKLDSTR& cl) { cl.nMilieu(cl, 2, 2); }, "ab"},
        {[](CKLDSTR& cl) { cl = cl.clMilieu(3); }, "b\n "},
        {[](CKLDSTR& cl) { cl = cl.clMilieu(7, 1); }, ""},
        {[](CKLDSTR& cl) { cl.SetUtilLength(1); }, " "},
    };
    for (const auto& stCase : astCases) {
        // Each row runs with the block held once and held twice. In the second case the change
        // must move to a block of its own, leaving clOther as it was.
        for (const bool bShared : {false, true}) {
            SCOPED_TRACE(testing::Message() << "row " << &stCase - astCases << ", shared " << bShared);
            CKLDSTR clText = " \tab\n ";
            const CKLDSTR clOther = bShared ? clText : CKLDSTR();
            stCase.pfnChange(clText);
            EXPECT_EQ(clText.svGetBytes(), stCase.svExpected);
            // The literal's three zeros and its own terminator make four zero bytes, enough to end
            // the block as wide text with a 4-byte wchar_t too.
            EXPECT_EQ(std::memcmp(clText.pszGetString() + clText.dwGetLength(), "\0\0\0", 4), 0);
            EXPECT_STREQ(clOther.pszGetString(), bShared ? " \tab\n " : "");
        }
    }
}

TEST(KLDSTR, AppendsToItselfAcrossGrowth) {
    CKLDSTR clText = "ab";
    std::string sModel = "ab";
    // Each pass doubles the text, from 2 to 8192 bytes, so the block being read is also the one
    // that has to grow.
    for (int i = 0; i < 12; ++i, sModel += sModel) ASSERT_EQ(clText.nConcat(clText), 0);
    EXPECT_EQ(clText.svGetBytes(), sModel);
    CKLDSTR clRun = "xxx";
    clRun.Trim('x');
    clRun.Trim();
    EXPECT_TRUE(clRun.bEstVide());
}

TEST(KLDSTR, PutsASeparatorOnlyWhereNeitherSideHasOne) {
    // bSkip matters when the own text is empty: true gives "b", false gives "/b". An empty second
    // text adds no separator.
    const struct {
        const char *pszOwn, *pszOther;
        bool bSkip;
        const char* pszExpected;
    } astCases[] = {{"a", "b", true, "a/b"}, {"a/", "b", true, "a/b"}, {"a", "/b", true, "a/b"},
                    {"a", "", true, "a"},    {"", "b", true, "b"},     {"", "b", false, "/b"}};
    for (const auto& [pszOwn, pszOther, bSkip, pszExpected] : astCases) {
        CKLDSTR clText = pszOwn;
        EXPECT_EQ(clText.nConcatSeparateur(CKLDSTR("/"), CKLDSTR(pszOther), bSkip), 0);
        EXPECT_STREQ(clText.pszGetString(), pszExpected);
    }
}

TEST(KLDSTR, TakesOverABlockOnlyFromItsSoleHolder) {
    CKLBIN clBytes("abcdef", 6);
    clBytes.SetUtilSize(3);
    CKLBIN clSharer = clBytes;
    CKLDSTR clCopy, clTaker, clSum;
    // clSharer still holds the block, so nRecupereInit has to copy it and leave clBytes intact.
    // Once clSharer lets go, the same call moves the block and empties clBytes.
    clCopy.nRecupereInit(clBytes);
    EXPECT_NE(clCopy.pbyGetData(), clBytes.pbyGetData());

    const uint8_t* pbyBlock = clBytes.pbyGetData();
    clSharer.Release();
    clTaker.nRecupereInit(clBytes);
    EXPECT_STREQ(clTaker.pszGetString(), "abc");
    clSum.nConcatInit(clTaker, clCopy, 1);
    // The block was made for "abcdef", so it has room for "abcabc" and passes from clTaker to the
    // sum without a new one.
    EXPECT_EQ(clSum.pbyGetData(), pbyBlock);
    EXPECT_STREQ(clSum.pszGetString(), "abcabc");
    EXPECT_TRUE(clBytes.bEstVide() && clTaker.bEstVide());
}

TEST(KLDSTR, ComparesExactlyLooselyAndVeryLoosely) {
    // Exact order goes by unsigned bytes, so \xE9 comes after F. Loose order ignores case, accents
    // and outer spaces, which makes it an e, before F. Very loose order also ignores inner spaces
    // and the apostrophe.
    const struct {
        CKLDSTR clA, clB;
        int nExact, nLoose, nVeryLoose;
    } astCases[] = {{"", "", 0, 0, 0},           {"ab", "abc", -1, -1, -1}, {"\xE9", "F", 1, -1, -1},
                    {" \xE9t ", "ET", -1, 0, 0}, {"  ", "", 1, 0, 0},       {"l'a b", "LAB", 1, -1, 0}};
    for (const auto& [clA, clB, nExact, nLoose, nVeryLoose] : astCases) {
        SCOPED_TRACE(clA.pszGetString());
        EXPECT_EQ(CKLDSTR::nCompare(clA, clB), nExact);
        EXPECT_EQ(clB.nCompareTo(clA.pszGetString()), -nExact);
        EXPECT_EQ(CKLDSTR::nCompareSouple(clA, clB), nLoose);
        EXPECT_EQ(CKLDSTR::nCompareTresSouple(clA, clB), nVeryLoose);
    }
    EXPECT_EQ(CKLDSTR::nCompare(CKLDSTR("abX"), CKLDSTR("abY"), 2), 0);
}

TEST(KLDSTR, Searches) {
    const CKLDSTR clText = "aaaa-aa";
    EXPECT_EQ(clText.nPos("aa", 3), 5);
    EXPECT_EQ(clText.nPos("a", 99), -1);
    EXPECT_EQ(clText.nPos(""), -1);
    EXPECT_EQ(clText.nPosFin("aa"), 5);
    EXPECT_EQ(clText.nPosFin("aa", 4), 2);
    // Occurrences do not overlap: the matches start at 0, 2 and 5.
    EXPECT_EQ(clText.nNbOcc("aa"), 3);
    // The length is passed because the pattern begins with a zero byte, which would otherwise end
    // it.
    EXPECT_EQ(CKLBIN("a\0b\0c", 5).nPos("\0c", 2), 3);
}

TEST(KLDSTR, TheMarkerCrossesWidthsWithoutTheCodePage) {
    CKLDSTR clAnsi = "\x80\xFF", clWide, clBack;
    ASSERT_EQ(clWide.nAffecteToUNICODE(clAnsi, 1252), 0);
    EXPECT_STREQ(clWide.pwszGetString(), L"€ÿ");

    // From here the final \xFF is a marker, not the letter ÿ of code page 1252, so it turns into
    // the wide unit FFFFFFFF and back. Flags 5 and 3 are wide and narrow text with the marker; 4
    // is wide text without it.
    clAnsi.nSetMarker(true);
    ASSERT_EQ(clWide.nAffecteToUNICODE(clAnsi, 1252), 0);
    EXPECT_STREQ(clWide.pwszGetString(), L"€\xFFFFFFFF");
    EXPECT_EQ(clWide.dwGetFlags(), 5u);
    ASSERT_EQ(clBack.nAffecteToANSI(clWide, 1252), 0);
    EXPECT_STREQ(clBack.pszGetString(), "\x80\xFF");
    EXPECT_EQ(clBack.dwGetFlags(), 3u);
    EXPECT_EQ(clBack.nAffecteToUNICODE(clAnsi, 65001), 105);

    char* pszCreated = clWide.pszCreateCSTR();
    EXPECT_STREQ(pszCreated, "\x80\xFF");
    STR_Delete(pszCreated);

    CKLDSTR clCut = clWide;
    // The length is in bytes: 4 keeps one wide character and cuts off the marker, so its flag must
    // go too.
    clCut.Tronque(4);
    EXPECT_EQ(clCut.dwGetFlags(), 4u);
    clCut.nConcat(clWide);
    EXPECT_EQ(clCut.dwGetFlags(), 5u);

    // This leaves the marker with no text before it, and then converts the string from itself.
    CKLDSTR clAlone = clAnsi.clMilieu(1);
    clAlone.nSetMarker(true);
    ASSERT_EQ(clAlone.nAffecteToUNICODE(clAlone, 1252), 0);
    EXPECT_STREQ(clAlone.pwszGetString(), L"\xFFFFFFFF");
}

TEST(KLDSTR, ConvertsBetweenEncodings) {
    CKLDSTR clText;
    ASSERT_EQ(clText.nAffecteToUTF8("\x80 \xE9", -1, 1252), 0);
    EXPECT_EQ(clText.svGetBytes(), "€ é");
    ASSERT_EQ(clText.nAffecteToANSI(clText.pszGetString(), -1, 1252), 0);
    EXPECT_EQ(clText.svGetBytes(), "\x80 \xE9");
    // Ж has no code in 1252, hence the error 105; 65001 is UTF-8 and can hold it.
    EXPECT_EQ(clText.nAffecteToANSI(L"Ж", 1, 1252), 105);
    ASSERT_EQ(clText.nAffecteToANSI(L"Ж", 1, 65001), 0);
    EXPECT_EQ(clText.svGetBytes(), "Ж");

    const uint16_t awUnits[] = {0x416, 'a'};
    ASSERT_EQ(clText.nAssignUNICODE_UTF16(awUnits, 2), 0);
    ASSERT_EQ(clText.nCompleteUNICODE(4, L'é'), 0);
    EXPECT_STREQ(clText.pwszGetString(), L"Жaéé");
    EXPECT_EQ(CKLDSTR::s_nGetTypeAUB(clText.pbyGetData()), 16);

    CKLBIN clBytes;
    // A CKLBIN keeps its binary type 28 even when filled with wide text, whose four bytes per
    // character are stored lowest first.
    ASSERT_EQ(clBytes.nAffecteToUNICODE("\xE9", 1, 1252), 0);
    EXPECT_EQ(clBytes.svGetBytes(), "\xE9\0\0\0"sv);
    EXPECT_EQ(CKLDSTR::s_nGetTypeAUB(clBytes.pbyGetData()), 28);
}

}  // namespace
