/*
 * Checks the string class and its array: editing, cutting, searching, splitting, formatting and
 * sorting. Edits run from a table of small functions, each on a fresh string, and text and stored
 * length are compared afterwards. Several cases pass a string or array part of itself as argument,
 * which works only if the source is read before its memory is changed or released. Array contents
 * are compared through sJoined.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Ansi.h"
#include "base/StringFunctions.h"
#include "base/TString.h"
#include "base/TStringArray.h"

namespace {

TEST(TString, EditsKeepTextAndLengthTogether) {
    using S = CTString&;
    // A given length is an upper limit: adding abc with 4 stops at its end, and a zero byte ends
    // the text. A zero set at position 2 shortens abcd to ab but leaves the d in memory, so a dash
    // put there brings back ab-d. Wide characters without an Ansi form become question marks. The
    // row with %600s pads to 597 blanks and abc, so the buffer must grow while the arguments still
    // point into the old text.
    const struct {
        const char* pszBefore;
        void (*pfnEdit)(S);
        std::string sAfter;
    } astCases[] = {
        {"x", [](S s) { s.Add("abc", 4); }, "xabc"},
        {"x", [](S s) { s.Add("ab\0cd", 5); }, "xab"},
        {"", [](S s) { s.Add('\0'); }, ""},
        {"b", [](S s) { s.Insert('a'); }, "ab"},
        {"abcd", [](S s) { s.SetChar(2, '\0'); }, "ab"},
        {"abcd", [](S s) { s.SetChar(2, '\0'), s.SetChar(2, '-'); }, "ab-d"},
        {"", [](S s) { s.SetFromBinary("ab\0cd", 5); }, "ab"},
        {"old", [](S s) { s.SetBuffer(STR_xpszCreate("adopted")); }, "adopted"},
        {"", [](S s) { s.Set("abcdef", 3u); }, "abc"},
        {"", [](S s) { s = L"é€Ж."; }, "é€?."_ansi},
        {"banana", [](S s) { s.Remplace("a", "xyz", 2); }, "banxyznxyz"},
        {"aaa", [](S s) { s.Remplace("a", ""); }, ""},
        {"éÉe"_ansi, [](S s) { s.RemplaceI("É"_ansi, "x"); }, "xxe"},
        {"a-b-c", [](S s) { s.Remplace('-', '\0', 2); }, "a-b"},
        {"abcde", [](S s) { s.Remplace(1, 2, "wxyz"); }, "awxyzde"},
        {"abcde", [](S s) { s.Coupe(3, 10); }, "abc"},
        {"abcde", [](S s) { s.Coupe(6, 1), s.Tronque(6), s.Tronque(-1); }, "abcde"},
        {"abcde", [](S s) { s.TronqueDebut(2), s.Renverse(); }, "edc"},
        {"ab", [](S s) { s.Complete(3, '*'); }, "ab*"},
        {"abcd", [](S s) { s.Complete(3, '*'); }, "abc"},
        {"ab", [](S s) { s.Complete(5, '\0'); }, "ab"},
        {"a;b;", [](S s) { s.bExtraitEtRemplaceChaine(2, ";", "c"); }, "a;b;c"},
        {"\t a \n", [](S s) { s.Trim(); }, "a"},
        {" a\t\xA0 ", [](S s) { s.Insecable(), s.SansEspace(); }, " a\t"},
        {"**a*", [](S s) { s.LTrim('*'); }, "a*"},
        {"l'été"_ansi, [](S s) { s.MapStringEx(7); }, "LETE"},
        {"ÉtÉ"_ansi, [](S s) { s.Minuscule(), s.SansAccent(); }, "ete"},
        // Arguments that lie in the string itself.
        {"abc", [](S s) { s.Set(s.pszGet() + 1); }, "bc"},
        {"abc", [](S s) { s.Add(s), s.Add(s.pszGet() + 4); }, "abcabcbc"},
        {"abc", [](S s) { s.Insert(s.pszGet() + 1); }, "bcabc"},
        {"abc", [](S s) { s.Set("<", s.pszGet(), nullptr); }, "<abc"},
        {"abc", [](S s) { s.printf("%s%600s", s.pszGet(), s.pszGet()); }, "abc" + std::string(597, ' ') + "abc"},
        {"a,b", [](S s) { s.bExtraitChaine(1, ",", &s); }, "b"},
    };
    for (const auto& st : astCases) {
        SCOPED_TRACE("row " + std::to_string(&st - astCases));
        CTString clText(st.pszBefore);
        st.pfnEdit(clText);
        EXPECT_EQ(clText.pszGet(), st.sAfter);
        EXPECT_EQ(clText.nTaille(), std::ssize(st.sAfter));
        // Shows a wrong stored length that the text alone might hide: the mark would land behind
        // the terminator or over a character.
        clText.Add("!");
        EXPECT_EQ(clText.pszGet(), st.sAfter + "!");
    }
}

TEST(TString, SettingFromOneSideOfACharacter) {
    // pszKept is what the string takes, pszRest what the call returns. They differ if the string
    // takes the beginning; if it takes the end, both are that end.
    const struct {
        const char* (CTString::*pfnSet)(const char*, char);
        const char *pszKept, *pszRest;
        bool bExistant;
    } astCases[] = {
        {&CTString::pszSetDebutPremier, "a", "b/c", false}, {&CTString::pszSetDebutPremierExistant, "a", "b/c", true},
        {&CTString::pszSetDebutDernier, "a/b", "c", false}, {&CTString::pszSetDebutDernierExistant, "a/b", "c", true},
        {&CTString::pszSetFinPremier, "b/c", "b/c", false}, {&CTString::pszSetFinPremierExistant, "b/c", "b/c", true},
        {&CTString::pszSetFinDernier, "c", "c", false},     {&CTString::pszSetFinDernierExistant, "c", "c", true},
    };
    for (const auto& st : astCases) {
        CTString clText;
        EXPECT_STREQ((clText.*st.pfnSet)("a/b/c", '/'), st.pszRest);
        EXPECT_STREQ(clText.pszGet(), st.pszKept);
        // Without the character, the plain forms take the whole text and return null, whereas the
        // Existant forms empty the string and return the text.
        EXPECT_STREQ((clText.*st.pfnSet)("abc", '/'), st.bExistant ? "abc" : nullptr);
        EXPECT_STREQ(clText.pszGet(), st.bExistant ? "" : "abc");
    }
}

TEST(TString, SearchingAndExtracting) {
    const CTString clText("aaaBcd");
    EXPECT_EQ(clText.nPos("aa", 1), 1);
    EXPECT_EQ(clText.nPos('a', 7), -1);
    // The last match may overlap an earlier one and begins at 1, but the count below takes matches
    // without overlap: one aa in aaa.
    EXPECT_EQ(clText.nRPos("aa"), 1);
    EXPECT_EQ(clText.nNbOcc("aa"), 1);
    EXPECT_EQ(clText.nUpPos("bC", 1), 3);
    // Finds the first character that belongs to the set, whatever the order within it: c at 4.
    EXPECT_EQ(clText.nPosParmi("dc"), 4);
    EXPECT_EQ(clText.clMilieu(4, 10), "cd");
    EXPECT_EQ(clText.clMilieu(7), "");
    EXPECT_EQ(clText.clDroite(9), clText);
    // Both take characters from the start until the condition fails: aaaB, then aaa. The cd behind
    // the B appears in neither.
    EXPECT_EQ(clText.clContientUniquement("aB") + clText.clExclu("B"), "aaaBaaa");
    EXPECT_TRUE(CTString("école"_ansi).bEstEgalI("ECOLE"));
    EXPECT_TRUE(clText.bTermineParI("bÇD"_ansi));
    EXPECT_FALSE(CTString("d").bTermineParI("cd"));
    // Reading starts at offset 1 and ends at the first character that is no digit: 1f is 31. A
    // third argument limits the digits, and a sign is not read.
    EXPECT_EQ(CTString("x1fZ").nVal(16, 1), 31);
    EXPECT_EQ(CTString("1234").nVal(10, 1, 2), 23);
    EXPECT_EQ(CTString("-5").nVal(), 0);
}

TEST(TString, Fields) {
    CTString clField("unchanged");
    // The text has fields 0 to 2, the last one empty but present. An empty string has no field at
    // all, and the Tok form skips empty fields, leaving only a and b. A failed call must not touch
    // the output.
    EXPECT_FALSE(CTString("a;b;").bExtraitChaine(3, ";", &clField));
    EXPECT_FALSE(CTString().bExtraitChaine(0u, ';', &clField));
    EXPECT_FALSE(CTString(",,a,,b,").bExtraitChaineTok(2, ",", &clField));
    EXPECT_EQ(clField, "unchanged");
    EXPECT_TRUE(CTString("a;b;").bExtraitChaine(2u, ';', &clField) && clField.bEstVide());
    // The separator counts only as a whole, so the single carriage return stays in the field. In
    // the Tok form below, each character separates.
    EXPECT_TRUE(CTString("a\r\nb\rc").bExtraitChaine(1, "\r\n", &clField) && clField == "b\rc");
    EXPECT_TRUE(CTString(",,a,;b").bExtraitChaineTok(1, ",;", &clField) && clField == "b");
}

TEST(TString, WideCopyReportsTheRoomThatItNeeds) {
    const CTString clText("é€"_ansi);
    // The count gives the room on entry and the need on return, terminator included: two
    // characters need 3.
    wchar_t szWide[3];
    int nCount = 2;
    EXPECT_FALSE(clText.bGetWide(szWide, &nCount));
    ASSERT_EQ(nCount, 3);
    EXPECT_TRUE(clText.bGetWide(szWide, &nCount));
    EXPECT_STREQ(szWide, L"é€");
}

TEST(TString, Formatting) {
    // Takes 2 characters and aligns them to the right in 10, which gives 8 blanks before ab.
    CTString clText = CTStringFormat("%10.2s|", "abc");
    clText.AddPrintf("%.1f", 2.5);
    EXPECT_EQ(clText, "        ab|2.5");
    clText.FormatMessageA("%2$s=%1$u", 7u, "n");
    EXPECT_EQ(clText, "n=7");
    clText.FormatMessageWin("%1 has %2!d!", "a", 12);
    // An empty format leaves the text as it was.
    clText.FormatMessageA("");
    EXPECT_EQ(clText, "a has 12");
    EXPECT_STREQ(CTStringFormatMessage("%2$s=%1$u", 7u, clText).pszGet(), "a has 12=7");

    CTString clOther;
    // The same prefix twice must still give two different names.
    clText.FichierTemporaire("vx");
    clOther.FichierTemporaire("vx");
    EXPECT_TRUE(clText.bCommencePar("/tmp/vx"));
    EXPECT_NE(clText, clOther);
}

std::string sJoined(const CTStringArray& clArray) {
    // Joining an empty array leaves the result alone, so none tells an empty array from one with a
    // single empty string.
    CTString clResult("none");
    EXPECT_TRUE(clArray.bFusion(&clResult, "|"));
    return clResult.pszGet();
}

TEST(TStringArray, SplitsAndJoins) {
    CTStringArray clArray;
    for (const auto& [pszText, pszSeparator, pszJoined] :
         {std::tuple{"a;;b;", ";", "a||b|"}, {"", ";", "none"}, {"ab", "", "ab"}, {"a-b, c", ", ", "a-b|c"}}) {
        clArray.Decoupe(pszText, pszSeparator);
        EXPECT_EQ(sJoined(clArray), pszJoined);
    }
    // The text to split is an element of the array being refilled, so it must survive until it has
    // been split.
    clArray.Decoupe(*clArray[0], "-");
    EXPECT_EQ(sJoined(clArray), "a|b");
}

TEST(TStringArray, OwnsSortsAndFindsItsStrings) {
    CTStringArray clArray;
    CTString clTaken("b");
    // Takes the text over and leaves the source empty.
    clArray.xAjouteRecupere(&clTaken);
    EXPECT_TRUE(clTaken.bEstVide());
    clArray.xAjoutePrintf("%c", 'C');
    clArray.xInsere("gone", 1);
    clArray.xAjouteFormatMessageWin("%1", "a");
    clArray.Supprime(1);
    // Adds the array to itself: the three strings present at the start are doubled, and the loop
    // must not follow the growing count.
    clArray.xAjoute(clArray);
    EXPECT_EQ(sJoined(clArray), "b|C|a|b|C|a");
    // Searches from index 2 without regard to case and accents, and so passes over the C at 1 and
    // finds the one at 4.
    EXPECT_EQ(clArray.nRecherche("ç"_ansi, false, 2), 4);
    EXPECT_EQ(clArray.nRecherche("c", true, 0), -1);
    clArray.TrieCroisssant();
    EXPECT_EQ(sJoined(clArray), "C|C|a|a|b|b");
    clArray.TrieCroisssantI();
    EXPECT_EQ(sJoined(clArray), "a|a|b|b|C|C");
    clArray.TrieDecroisssant();
    // Adds two strings at the end and keeps those already there.
    clArray.xInitialise("z", 2);
    EXPECT_EQ(sJoined(clArray), "b|b|a|a|C|C|z|z");
}

}  // namespace
