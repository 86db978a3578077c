/*
 * Checks small helpers for byte strings, texts, paths and files, mostly at their limits: the ends
 * of a range, a length short of the text, a directory longer than the buffer.
 */
#include <gtest/gtest.h>

#include "base/Ansi.h"
#include "base/DiskFile.h"
#include "storage/VXUtil.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(VXUtil, StepsCarryAndStopAtTheEnds) {
    const std::pair<Bytes, Bytes> aNeighbours[] = {
        {{1, 2}, {1, 3}}, {{1, 0xFF, 0xFF}, {2, 0, 0}}, {{0xFF, 0xFE}, {0xFF, 0xFF}}, {{0, 0}, {0, 1}}};
    // The last byte is the lowest, so {1, 0xFF, 0xFF} steps up to {2, 0, 0} and back again.
    for (const auto& [abyLower, abyHigher] : aNeighbours) {
        Bytes abyValue = abyLower;
        EXPECT_TRUE(VXMISC_bIncVal(abyValue.data(), static_cast<uint32_t>(abyValue.size())));
        EXPECT_EQ(abyValue, abyHigher);
        EXPECT_TRUE(VXMISC_bDecVal(abyValue.data(), static_cast<uint32_t>(abyValue.size())));
        EXPECT_EQ(abyValue, abyLower);
    }
    Bytes abyLargest = {0xFF, 0xFF}, abySmallest = {0, 0};
    // At either end the call returns false and must not wrap round.
    EXPECT_FALSE(VXMISC_bIncVal(abyLargest.data(), 2));
    EXPECT_EQ(abyLargest, (Bytes{0xFF, 0xFF}));
    EXPECT_FALSE(VXMISC_bDecVal(abySmallest.data(), 2));
    EXPECT_EQ(abySmallest, (Bytes{0, 0}));
}

TEST(VXUtil, ConvertsImportedTexts) {
    char szOem[] = "\x82t\x82 \x87\x85 \x80\x82";
    // Length 8 takes in the 0x80, which stays as it is, and leaves out the last 0x82, which is
    // therefore not converted.
    VXMISC_ConvertOem2Ansi(szOem, 8);
    EXPECT_STREQ(szOem, "\xE9t\xE9 \xE7\xE0 \x80\x82");

    for (const auto& [pszUtf8, pszAnsi] :
         {std::pair<const char*, const char*>{"5 € l'été Ж", "5 € l'été ?"_ansi}, {"", ""}}) {
        char* pszConverted = VXMISC_xpszUTF8_TO_ANSI(pszUtf8, -1);
        EXPECT_STREQ(pszConverted, pszAnsi);
        std::free(pszConverted);
    }
}

TEST(VXUtil, ReplacesTheDirectoryMarkerWithinTheBuffer) {
    char szPath[PathBufferSize] = "<MAIN_VX_DIR>/log";
    // Source and target are the same buffer here, and an empty directory becomes ".".
    VXMISC_ChangeWhithSubstDir(szPath, "", szPath);
    EXPECT_STREQ(szPath, "./log");
    // The 400 characters are cut to MAX_PATH, and nothing of "/log" remains.
    VXMISC_ChangeWhithSubstDir("<MAIN_VX_DIR>/log", std::string(400, 'd').c_str(), szPath);
    EXPECT_EQ(szPath, std::string(MAX_PATH, 'd'));
}

TEST(VXUtil, TakesOnlyAnUnsignedPairForThePreviousFormat) {
    const CTempFolder clFolder;
    const std::string sData = clFolder.sWrite("old.fic", std::string(64, 'x'));
    EXPECT_FALSE(VXMISC_bTavrin5File(sData.c_str()));
    // The .fic file alone isn't enough; the answer changes once the .ndx file lies beside it.
    clFolder.sWrite("old.ndx", std::string(64, 'x'));
    EXPECT_TRUE(VXMISC_bTavrin5File(sData.c_str()));
}

}  // namespace
