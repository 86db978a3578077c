/*
 * Pins down the text functions on Latin-1 and wide texts: comparing, mapping to keys, searching,
 * bounded editing and allocating. The tests are mainly tables of input and expected result, and
 * the comparison tables are run in both directions. Mode bits add up: 1 sets case aside, 2
 * accents, 4 blanks and punctuation, so 7 combines the three. One test replaces the process-wide
 * current alphabet and has to put it back, since later tests depend on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Ansi.h"
#include "base/CodePages.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"

using namespace std::string_literals;

namespace {

template <class Table>
uint32_t dwFnv1a(const Table& aTable) {
    // Mixes in one whole entry per step, not one byte, so for entries wider than a byte the result
    // differs from the usual FNV-1a. Overflow of the product is part of the method, and the order
    // of the entries counts.
    uint32_t dwHash = 2166136261u;
    for (const uint32_t dwEntry : aTable) dwHash = (dwHash ^ dwEntry) * 16777619u;
    return dwHash;
}

// Stored index keys depend on every entry. The digests were computed from tables written out separately.
TEST(CharTables, NeverChange) {
    EXPECT_EQ(dwFnv1a(pToUpper_Latin1), 0x3308B1D5u);
    EXPECT_EQ(dwFnv1a(pToLower_Latin1), 0x8C5913F5u);
    EXPECT_EQ(dwFnv1a(pToNoAccent_Latin1), 0xBF8EC649u);
    EXPECT_EQ(dwFnv1a(pToNoAccentUpper_Latin1), 0x7D641499u);
    EXPECT_EQ(dwFnv1a(pbyCharType_Latin1), 0xCC677117u);
    EXPECT_EQ(dwFnv1a(pwCharOrder_Latin1), 0x05527433u);
}

TEST(StringCompare, Modes) {
    // In mode 0 an accented letter comes before a plain one, as if its byte were signed: 0xE9
    // counts as -23, below 97. Mode 4 skips the dash in a-b, yet a mark at the very end still
    // makes the text greater than the one without it. The last row adds flags that must not
    // disturb mode 1.
    const struct {
        uint32_t dwMode;
        const char *pszA, *pszB;
        int nOrder;
    } astCases[] = {
        {0, "é"_ansi, "a", -1},
        {0, "aé"_ansi, "a", 1},
        {0, "", "", 0},
        {0, "abc", "ABC", 1},
        {1, "abc", "ABC", 0},
        {1, "é"_ansi, "É"_ansi, 0},
        {1, "é"_ansi, "E", -1},
        {2, "é"_ansi, "e", 0},
        {2, "é"_ansi, "E", 1},
        {3, "élan"_ansi, "ELAN", 0},
        {4, "a-b", "a  b", 0},
        {4, "a-c", "ab", 1},
        {4, "ab.", "ab", 1},
        {4, "ab.", "ab.", 0},
        {4, "ab.", "ab!", 0},
        {5, "a-b", "AB", 0},
        {6, "é-b"_ansi, "eb", 0},
        {7, "l'été"_ansi, "LETE", 0},
        {1 | strmode::CurrentAlphabet | strmode::Unused, "a", "A", 0},
    };
    for (const auto& st : astCases) {
        SCOPED_TRACE(std::to_string(st.dwMode) + " " + st.pszA + " " + st.pszB);
        EXPECT_EQ(STR_nCompare(st.pszA, st.pszB, st.dwMode), st.nOrder);
        // Swapping the texts must exactly reverse the sign.
        EXPECT_EQ(STR_nCompare(st.pszB, st.pszA, st.dwMode), -st.nOrder);
    }
}

TEST(StringCompare, LengthsNullsAndNames) {
    // Has no terminator, so a function that ignored the length of 2 would read past the array.
    const char acUnterminated[] = {'a', 'b'};
    EXPECT_EQ(STR_CompareStringEx(0, acUnterminated, 2, "abc", -1), strorder::Less);
    // The 3 counts raw characters: a-b is compared, and without the dash it equals ab.
    EXPECT_EQ(STR_CompareStringEx(4, acUnterminated, 2, "a-bc", 3), strorder::Equal);
    EXPECT_EQ(STR_nNCompare("abX", "ABY", 2, 1), 0);
    // Null sorts before the empty text here, while the EmptyNull variant below takes the two as
    // equal.
    EXPECT_EQ(STR_nNullCompare(nullptr, ""), -1);
    EXPECT_EQ(STR_nNullNCompare(nullptr, nullptr, 1), 0);
    EXPECT_EQ(STR_nEmptyNullCompare(nullptr, ""), 0);
    // The first text is the beginning looked for, regardless of case and accents. A beginning
    // longer than the text never matches.
    EXPECT_TRUE(STR_bDebut("ECO", "école"_ansi));
    EXPECT_FALSE(STR_bDebut("écoles"_ansi, "école"_ansi));
    EXPECT_EQ(STR_nCmpLogiqueAnsiFast("é"_ansi, "E"), 0);
    EXPECT_EQ(STR_nCmpLogiqueAnsiFast("æ"_ansi, "z"), 1);
    EXPECT_EQ(STR_nCmpLogiqueAnsiFast("a", "AB"), -1);
}

TEST(StringCompare, LanguageOptions) {
    using namespace stropt;
    // Lengths are explicit, so a zero byte is compared like another character. Without options
    // bytes count as unsigned, which puts é after f. UpperCase turns a into A (0x41), below the
    // underscore (0x5F); LowerCase gives 0x61, above it. With RespectNumbers 9 comes before 10.
    // Leading zeros only break a tie: a01 precedes a1, but a01b follows a1a because b against a
    // decides first. The last row differs only in its 5001st character.
    const struct {
        int nOptions;
        std::string sA, sB;
        int nOrder;
    } astCases[] = {
        {0, "B", "a", -1},
        {Collation, "B", "a", 1},
        {Collation, "é"_ansi, "f", -1},
        {0, "é"_ansi, "f", 1},
        {0, "a\0b"s, "a\0c"s, -1},
        {TrimBlanks, " a\t", "a", 0},
        {IgnorePunctuation, "a.b.", "ab", 0},
        {IgnoreCase | IgnoreAccents, "É"_ansi, "e", 0},
        {UpperCase, "a", "_", -1},
        {LowerCase, "A", "_", 1},
        {RespectNumbers, "x9", "x10", -1},
        {RespectNumbers, "a01", "a1", -1},
        {RespectNumbers, "a01b", "a1a", 1},
        {RespectNumbers, "01.1", "1.01", -1},
        {RespectNumbers, "1", "01a", -1},
        {RespectNumbers | Collation, "B2", "a10", 1},
        {IgnoreCase, std::string(5000, 'a') + "b", std::string(5000, 'A') + "C", -1},
    };
    for (const auto& st : astCases) {
        // Cut to 9 characters, because one of the rows holds 5001.
        SCOPED_TRACE(std::to_string(st.nOptions) + " " + st.sA.substr(0, 9));
        const int nA = static_cast<int>(st.sA.size()), nB = static_cast<int>(st.sB.size());
        EXPECT_EQ(STR_ChaineCompare(st.sA.data(), nA, st.sB.data(), nB, st.nOptions), st.nOrder);
        EXPECT_EQ(STR_ChaineCompare(st.sB.data(), nB, st.sA.data(), nA, st.nOptions), -st.nOrder);
    }
}

TEST(StringCompare, WideTexts) {
    // U+0100 has the higher code but must still come first.
    EXPECT_EQ(STR_nCompareStringLexicoW(L"\u0100", 1, L"a", 1), -1);
    EXPECT_EQ(STR_nCompareRespecteNumeriqueW(L"ab9", 3, L"ab10", 4, 0), -1);
    // The digit precedes the mark, although the code of the mark is lower.
    EXPECT_EQ(STR_nCompareRespecteNumeriqueW(L"a9", 2, L"a!", 2, 0), -1);
    // Trimming leaves two characters on each side; the Cyrillic letter, outside Latin-1, must
    // match as it is.
    EXPECT_EQ(STR_ChaineCompareW(L" éЖ", 3, L"EЖ", 2, stropt::TrimBlanks | stropt::IgnoreAccents | stropt::IgnoreCase),
              0);
    EXPECT_EQ(STR_ChaineCompareW(L"a", 1, L"b", 1, 0), -1);
}

TEST(StringMapping, KeyBytes) {
    // The size includes the terminator: 4 bytes hold abc out of ABCDEF. The length counts input
    // characters before mapping, so 3 of a-bc give AB, and a length beyond the text stops at its
    // end. In mode 0 the wish for upper case has no effect.
    const struct {
        uint32_t dwMode;
        size_t nSize;
        const char* pszIn;
        int nLength;
        bool bUpper;
        std::string sKey;
    } astCases[] = {
        {0, 9, "aÉb"_ansi, 2, true, "aÉ"_ansi},  {1, 4, "ABCDEF", -1, false, "abc"},
        {1, 9, "ÿß"_ansi, 7, true, "Ÿß"_ansi},   {2, 9, "Éæç"_ansi, -1, true, "Eæc"_ansi},
        {3, 9, "ÉÆ"_ansi, -1, false, "eæ"_ansi}, {4, 9, "a, ²!"_ansi, -1, true, "a²"_ansi},
        {7, 6, "É-t é!"_ansi, -1, true, "ETE"},  {7, 3, "É-t é!"_ansi, -1, true, "ET"},
        {7, 9, "a-bc", 3, true, "AB"},           {8, 9, "abc", -1, true, ""},
    };
    for (const auto& st : astCases) {
        std::string sOut(st.nSize, '#');
        EXPECT_EQ(STR_nMapStringEx(st.dwMode, sOut.data(), st.nSize, st.pszIn, st.nLength, st.bUpper),
                  std::ssize(st.sKey));
        // The filler shows that nothing is written behind the terminator: a key of 2 in 9 bytes
        // leaves 6 of them untouched.
        EXPECT_EQ(sOut, st.sKey + '\0' + std::string(st.nSize - st.sKey.size() - 1, '#'));
    }

    char szText[] = "a \xE9-\tb";
    EXPECT_EQ(STR_nGetMapStringLenEx(4, szText, -1), 4);
    // Works in place: the two blanks go, the dash stays, and 6 characters become 4.
    EXPECT_EQ(STR_nTransforme(0x803, szText, sizeof szText, szText, -1), 4);
    EXPECT_STREQ(szText, "AE-B");

    std::string sKey = "Ab\0x"s;
    // Also in place. The input ends at its zero, and the rest of the 4 bytes is cleared, x
    // included.
    STR_MapStringSortEx(sKey.data(), 4, sKey.data(), -1, false);
    EXPECT_EQ(sKey, "\x84\x94\0\0"s);
    // A key that fills its room gets no terminator; the fifth character is dropped.
    STR_MapStringSortEx(sKey.data(), 4, "aaaaa", 5, false);
    EXPECT_EQ(sKey, "\x83\x83\x83\x83");
}

TEST(StringMapping, CurrentAlphabetServesOnlyWhenAskedAndTheMachineComesFirst) {
    struct CMachineAlphabet : ICtxInfoAlphabet {
        int nGetCharset() override { return charset::Unspecified; }
        const _stCHARTAB* pstGetCharTab() override { return &gstCharTab; }
    } clMachine;
    // Copies of the standard tables in which only the entry for i changes, so a result shows at
    // once which alphabet served.
    auto abyUpper = pToUpper_Latin1;
    abyUpper['i'] = 0xDD;
    auto awOrder = pwCharOrder_Latin1;
    awOrder['i'] = 0x1234;
    _stCHARTAB stTurkish = gstCharTab;
    stTurkish.pbyToUpper = abyUpper.data();
    stTurkish.pwCharOrder = awOrder.data();
    // Declared after the tables and so run before they are destroyed; the current alphabet would
    // otherwise keep pointers to dead arrays.
    const ScopeExit clRestore([] {
        STR_SetCtxInfoAlphabet(nullptr);
        STR_ChangeAlphabet(charset::Western, &gstCharTab);
    });
    const auto cMapped = [](uint32_t dwMode) {
        char c = 0;
        STR_nMapCharEx(dwMode, &c, 'i', true);
        return c;
    };

    STR_ChangeAlphabet(charset::Turkish, &stTurkish);
    EXPECT_EQ(cMapped(3), 'I');
    EXPECT_EQ(cMapped(3 | strmode::CurrentAlphabet), '\xDD');
    char cRank = 0;
    STR_MapStringSortEx(&cRank, 1, "i", 1, true);
    // One byte per character: of the rank 0x1234 only the low byte gets into the key.
    EXPECT_EQ(cRank, 0x34);
    EXPECT_EQ(STR_CharToWChar_CurrentCharset('\xDD'), L'İ');

    STR_SetCtxInfoAlphabet(&clMachine);
    // The alphabet of the machine now wins over the Turkish one, which is still set.
    EXPECT_EQ(cMapped(3 | strmode::CurrentAlphabet), 'I');
    EXPECT_EQ(STR_nGetCurrentChangeCharset(), 0);
    EXPECT_EQ(STR_nGetCurrentChangeCharsetInterne(), 127);
}

TEST(StringFunctions, Searching) {
    // Offsets used below: É at 3, the comma at 6, the second un at 8, the last blank at 10.
    const char* psz = "un Été, un été"_ansi;
    EXPECT_EQ(STR_pszUpStrstr(psz, "éTÉ"_ansi), psz + 3);
    // Case is ignored in this search, accents are not.
    EXPECT_EQ(STR_pszUpStrstr(psz, "ete"), nullptr);
    // The match takes up offsets 6 to 9, so it needs 10 characters; with 9 it is cut off and not
    // found.
    EXPECT_EQ(STR_strnstrA(psz, ", un", 10), psz + 6);
    EXPECT_EQ(STR_strnstrA(psz, ", un", 9), nullptr);
    EXPECT_EQ(STR_strnistrA(psz, ", UN", 99), psz + 6);
    EXPECT_EQ(STRRPBRK(psz, " ,"), psz + 10);
    // The number is the last offset where a match may begin, and the match may reach beyond it: 8
    // finds the second un, 7 only the first.
    EXPECT_EQ(STRRSTR(psz, 8, "un"), psz + 8);
    EXPECT_EQ(STRRSTR(psz, 7, "un"), psz);
    EXPECT_TRUE(bEstDuTexteRTF("{\\RTF1\\ansi"));
    EXPECT_FALSE(bEstDuTexteRTF("{\\rtf"));
}

TEST(StringFunctions, BoundedEditsStayInTheirBuffer) {
    char sz[8];
    // The width of 7 includes the three dots but not the terminator. Of the 4 characters left, the
    // middle form keeps 2 on each side; with a width of 6 the odd one goes to the end.
    for (const auto& [eWhere, pszExpected] :
         {std::pair{eEllipsisEnd, "abcd..."}, {eEllipsisMiddle, "ab...ij"}, {eEllipsisStart, "...ghij"}}) {
        STR_Ellipsis(sz, "abcdefghij", 7, eWhere);
        EXPECT_STREQ(sz, pszExpected);
    }
    STR_Ellipsis(sz, "abcdefghij", 6, eEllipsisMiddle);
    EXPECT_STREQ(sz, "a...ij");
    EXPECT_EQ(STR_nCopy(sz, 4, "abcdef"), 3);
    // With no room nothing is written, not even a terminator, so abc is still there for the next
    // step.
    EXPECT_EQ(STR_nCopy(sz, 0, "x"), 0);
    // 3 characters are there and the terminator needs one byte, so 8 - 3 - 1 = 4 are added.
    EXPECT_EQ(STR_nCat(sz, sizeof sz, " d  fgh"), 4);
    EXPECT_STREQ(sz, "abc d  ");
    STR_SuppressAllSpaces(sz);
    // Here the 7 includes the terminator, so abcd is filled up to 6 characters.
    STR_Complete(sz, 7, '*');
    EXPECT_STREQ(sz, "abcd**");
}

TEST(StringFunctions, NewTexts) {
    // The caller owns the texts returned here, so CHeapPtr frees them.
    EXPECT_STREQ(CHeapPtr<char>(STR_xpszConcatPoint("a", "b")).get(), "a.b");
    EXPECT_STREQ(CHeapPtr<char>(STR_xpszCreate(2, "abc")).get(), "ab");
    EXPECT_STREQ(CHeapPtr<char>(STR_xpszCreateStandard("Créé"_ansi)).get(), "CREE");
    // The search goes on behind the replacement: aa is found once and the third a stays.
    EXPECT_STREQ(CHeapPtr<wchar_t>(STR_RemplaceW(L"aaab", L"aa", L"xyz")).get(), L"xyzab");

    char* psz = STR_xpszCreate("whole");
    // The new text lies inside the old one, so the old block may only be freed after copying.
    STR_xRedefine(&psz, psz + 1);
    EXPECT_STREQ(CHeapPtr<char>(psz).get(), "hole");

    int nCount = 0;
    // Only the first byte is converted, without the z; its letter takes two bytes in UTF-8, hence
    // the count of 2.
    ASSERT_TRUE(STR_CharToChar_AnyCodepage("\xC6z", 1, codepage::Cyrillic, &psz, &nCount, codepage::Utf8));
    EXPECT_STREQ(CHeapPtr<char>(psz).get(), "Ж");
    EXPECT_EQ(nCount, 2);
    // The letter does not exist in the Western code page. Failure overwrites both outputs with
    // null and 0, so the text of the previous call has to be freed before.
    EXPECT_FALSE(STR_WCharToChar_AnyCodepage(L"aЖ", -1, &psz, &nCount, codepage::Western));
    EXPECT_EQ(psz, nullptr);
    EXPECT_EQ(nCount, 0);
}

}  // namespace
