/*
 * Tests captions that hold one text per language, along with the list of languages that they can
 * follow. A caption is written as number and text pairs separated by bars, and one language is the
 * current one, which the calls without a language act on. The tests change captions, align them
 * with a list, compare them, and send them through a buffer and back.
 */
#include <gtest/gtest.h>

#include "base/ErrorDefinitions.h"
#include "base/ListeLangue.h"
#include "base/Messages.h"
#include "base/RZBuffer.h"
#include "base/TStringPL.h"
#include "support/Bytes.h"

namespace {

std::string strComplete(const CTStringPL& clCaption) {
    CTString clText;
    clCaption.GetChaineComplete(clText);
    return clText.pszGet();
}

TEST(TStringPL, CompleteStringLeavesOutEmptyTexts) {
    // Language 2 has no text: it counts as a language but is missing from the complete string.
    CTStringPL clCaption("001Bonjour|2|003Hello");
    EXPECT_EQ(clCaption.nGetNbLangue(), 3);
    EXPECT_STREQ(clCaption.pszRecupLibelleEnCours(), "Bonjour");
    EXPECT_EQ(strComplete(clCaption), "001Bonjour|003Hello");

    // The new language 4 starts with the text of language 3.
    clCaption.AjouteLangue(eLANGUE{4}, eLANGUE{3});
    clCaption.SetLibelleDeLangue("Hallo", eLANGUE{2});
    clCaption.Remplace("ll", "l");
    clCaption.EnleveLangue(eLANGUE{1});
    // Language 1 was the current one and has been removed. With none current, this text has
    // nowhere to go and must not land in another language.
    clCaption.SetLibelleEnCours("lost");
    EXPECT_EQ(strComplete(clCaption), "002Halo|003Helo|004Helo");
    EXPECT_EQ(clCaption.eGetLangue(), eLANGUE::None);
    EXPECT_EQ(CTStringPL("").nGetNbLangue(), 0);
}

TEST(TStringPL, FollowsAListOfLanguages) {
    CListeLangue clList;
    // Adds 2 twice and takes 7 away again, which leaves 2 and 5 as the languages to follow.
    for (const int nLangue : {2, 7, 5, 2}) clList.AjoutLangue(eLANGUE{nLangue}, nMessageIdOf(err::InternalError));
    clList.SupprimeLangue(eLANGUE{7});
    EXPECT_STRNE(clList.pszLibelleLangue(eLANGUE{5}), "");
    EXPECT_EQ(CTStringPL(&clList).eGetLangue(), eLANGUE{2});

    CTStringPL clCaption("001a|002b|003c");
    // Languages 1 and 3 are dropped, 2 keeps its text and 5 comes in empty. The former current
    // language was 1, so another one takes over.
    clCaption.Synchronise(&clList);
    EXPECT_TRUE(clCaption == CTStringPL("005|002b"));
    EXPECT_EQ(clCaption.eGetLangue(), eLANGUE{5});
}

TEST(TStringPL, ComparesLanguageByLanguage) {
    const CTStringPL clCaption("001a|002A");
    EXPECT_FALSE(clCaption == CTStringPL("001a|003A"));
    EXPECT_FALSE(clCaption == CTStringPL("001a|002a"));
    EXPECT_TRUE(clCaption.bEgal(CTStringPL("001a|002a"), strmode::IgnoreCase));
    // Compares the texts of one caption with each other: a and A are equal only when case is
    // ignored.
    EXPECT_FALSE(clCaption.bTouteLangueEgale(strmode::Exact));
    EXPECT_TRUE(clCaption.bTouteLangueEgale(strmode::IgnoreCase));
    // The texts are the same, so -2 comes from the languages alone.
    EXPECT_EQ(CTStringML("a", eLANGUE{1}).nCompare(CTStringML("a", eLANGUE{2}), 0), -2);
}

TEST(TStringPL, SerialisedFormIsReadWholeOrNotAtAll) {
    const Bytes abyForm = abyFromHex("03000000 02000000 01000000 4f756900 03000000 59657300");
    CTStringPL clCaption("001Oui|003Yes");
    // The current language is part of the form, which is why Yes is current again after reading.
    clCaption.ChangeLangue(eLANGUE{3});
    CRZBuffer clBuffer;
    clCaption.bSerialise(clBuffer);
    ASSERT_EQ(strHex({clBuffer.pbyGetUncodedBuffer(), clBuffer.dwGetSizeDirect()}), strHex(abyForm));
    EXPECT_EQ(clCaption.dwGetTailleSerialise(), abyForm.size());

    // Starts with other content, which reading has to replace and not extend.
    CTStringPL clRead("009former");
    clBuffer.Seek(0);
    ASSERT_TRUE(clRead.bDeserialise(clBuffer));
    EXPECT_TRUE(clRead == clCaption);
    EXPECT_STREQ(clRead.pszRecupLibelleEnCours(), "Yes");

    // Tries each shorter size, from 23 bytes down to 0. A form cut anywhere must be refused and
    // leave the caption empty, not half filled.
    for (uint32_t dwSize = clBuffer.dwGetSizeDirect(); dwSize-- > 0;) {
        clBuffer.SetUsedSize(dwSize);
        clBuffer.Seek(0);
        EXPECT_FALSE(clRead.bDeserialise(clBuffer)) << dwSize;
        EXPECT_EQ(clRead.nGetNbLangue(), 0);
    }
}

TEST(ListeLangue, MapsTheNumberingsBothWays) {
    // Going there and back must return the same language for the whole range from 1 to 53.
    for (int nLangue = 1; nLangue <= 53; ++nLangue)
        EXPECT_EQ(CListeLangue::s_eKLToLangue(CListeLangue::s_nLangueToKL(eLANGUE{nLangue})), eLANGUE{nLangue});
    // Number, language and character set. The last row is a number without a language: it gives
    // -1, whose character set is 0.
    const int aanCases[][3] = {{1, 3, 0},     {2, 4, 0},   {3, 2, 0},     {4, 5, 0},     {5, 1, 0},
                               {8, 9, 0},     {9, 6, 0},   {16, 16, 204}, {201, 19, 1},  {212, 30, 1},
                               {19, 31, 178}, {30, 42, 0}, {38, 50, 238}, {41, 53, 163}, {42, -1, 0}};
    for (const auto& [nNumber, nLangue, nCharSet] : aanCases) {
        EXPECT_EQ(CListeLangue::s_eKLToLangue(nNumber), eLANGUE{nLangue});
        EXPECT_EQ(CListeLangue::s_nLangueToCharSet(eLANGUE{nLangue}), nCharSet);
    }
    // 54 lies just past the range and yields 0.
    EXPECT_EQ(CListeLangue::s_nLangueToKL(eLANGUE{54}), 0);
}

}  // namespace
