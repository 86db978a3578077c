/*
 * Feeds texts to CFTTokenizer and compares the words it returns, with their counts, to one printed
 * line. The switches, the shortest length and the markup decoding are set through a CFTDesc, the
 * text is passed in a CFTIndexValues, and sShown turns the resulting map into that line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/Ansi.h"
#include "index/FTDesc.h"
#include "index/FTTokenizer.h"

namespace {

/// The words in order, each followed by its count when that is not 1.
std::string sShown(const FTWords& mapWords) {
    std::string sText;
    for (const auto& [abyWord, llCount] : mapWords) {
        if (!sText.empty()) sText += ' ';
        // The word ends at its first zero byte, or at the end of the array if there is none.
        sText.append(abyWord.begin(), std::ranges::find(abyWord, 0));
        if (llCount != 1) sText += "*" + std::to_string(llCount);
    }
    return sText;
}

}  // namespace

TEST(FTTokenizer, CutsAndFoldsAsTheDescriptionSays) {
    constexpr uint8_t Markup = ftswitch::DecodeHTML | ftswitch::DecodeRTF;
    const struct {
        uint8_t bySwitches;
        uint32_t nMinimalLength;
        const char* pszText;
        const char* pszWords;
    } astCases[] = {
        {0, 1, "L'été, l’ÉTÉ: ete-2024!"_ansi, "2024 ETE*3 L*2"},
        {0, 3, "a bc def", "DEF"},
        {ftswitch::CaseSensitive, 1, "Été été"_ansi, "Ete ete"},
        {ftswitch::AccentSensitive, 1, "Été ete"_ansi, "ETE ÉTÉ"},
        {0, 1, " ,;\t", ""},
        {0, 1, "<html><b>bold</b>", "B*2 BOLD HTML"},
        {Markup, 1, "a <b> c", "A B C"},
        {Markup, 1, "<HTML>caf&eacute;<br>R&amp;D<!-- a > b -->&#233;t&#233; &bad <open", "BAD CAFE D ETE R"},
        {Markup, 1, R"(<html>1 < 2 <a title = "x > y" b='>'>it's</a> <3)", "1 2 3 IT S"},
        {Markup, 1, R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\*\generator x;}caf\'e9 b\b ol\b0 d\par n\u233?e\-w}})",
         "BOLD CAFE NEEW"},
        {Markup, 1, R"({\rtf1 cut\)", "CUT"},
    };
    for (const auto& stCase : astCases) {
        CFTDesc clDesc;
        // All settings are written for each case, so no result rests on a default of CFTDesc.
        clDesc.SetMinimalLength(nullptr, nullptr, stCase.nMinimalLength);
        clDesc.SetCaseSensitive(nullptr, nullptr, stCase.bySwitches & ftswitch::CaseSensitive);
        clDesc.SetAccentuationSensitive(nullptr, nullptr, stCase.bySwitches & ftswitch::AccentSensitive);
        clDesc.SetManageHTML(nullptr, nullptr, stCase.bySwitches & ftswitch::DecodeHTML);
        clDesc.SetManageRTF(nullptr, nullptr, stCase.bySwitches & ftswitch::DecodeRTF);
        CFTIndexValues clValues;
        clValues.Add(stCase.pszText, static_cast<uint32_t>(std::strlen(stCase.pszText)), false);
        EXPECT_EQ(sShown(CFTTokenizer(clDesc).xGetWords(clValues)), stCase.pszWords) << stCase.pszText;
    }
}

TEST(FTTokenizer, BothWidthsGiveTheSameWordsAndEndAtAZero) {
    const char16_t acWide[] = u"Zoé\0hidden";
    CFTIndexValues clValues;
    // The length is in bytes for wide text too: 11 characters with both zeros make 22. It reaches
    // past the inner zero, so "hidden" would show up if the zero did not end the text.
    clValues.Add(acWide, sizeof acWide, true);
    clValues.Add("zoe\0hidden", 10, false);
    // A null text of length 0 must add no word and raise no error.
    clValues.Add(nullptr, 0, false);
    EXPECT_EQ(sShown(CFTTokenizer(CFTDesc()).xGetWords(clValues)), "ZOE*2");
}

TEST(FTTokenizer, ALongWordIsCutAtACharacterBoundary) {
    CFTDesc clDesc;
    // Accents are kept so that é stays two bytes instead of becoming a plain E. After 63 letters a
    // cut by bytes alone could leave half of it; the whole character has to go.
    clDesc.SetAccentuationSensitive(nullptr, nullptr, true);
    const std::string sStart(63, 'A');
    EXPECT_EQ(sShown(CFTTokenizer(clDesc).xGetQueryWords((sStart + "éz"_ansi).c_str())), sStart);
}
