/*
 * Checks the conversions between code pages, wide characters, UTF-16 and UTF-8, which follow the
 * calling rules of the Windows functions of the same names. Tables of texts go both ways, then the
 * two routes to Windows-1252 are compared character by character. The later tests deal with
 * characters that have no counterpart, with short outputs and with random bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/CodePages.h"

using namespace std::string_literals;

namespace {

TEST(CodePages, CharacterSetsAndLanguages) {
    EXPECT_EQ(dwGetCodePageFromCharset(255), 1252u);
    EXPECT_EQ(dwGetCodePageFromCharset(2), 0u);
    EXPECT_EQ(wGetLanguageID(204), 1049);
    EXPECT_STREQ(CodePageToIConv(437), "CP1252");
    // 0x0C1A and 0x081A share their low ten bits, the primary language, yet need different
    // character sets, so the sublanguage counts. In 0x10804 the bit above the low word has to be
    // ignored.
    for (const auto& [dwLanguage, nCharset] :
         {std::pair{0x0C1A, 204}, {0x081A, 238}, {0x0404, 136}, {0x10804, 134}, {0x040C, 0}})
        EXPECT_EQ(GetCharSetFromLanguageID(dwLanguage), nCharset) << dwLanguage;
}

TEST(CodePages, CountedTextsConvertBothWays) {
    const struct {
        uint32_t dwCodePage;
        std::string sBytes;
        std::wstring sWide;
        std::string sUtf8;
    } astCases[] = {
        {1252, "a\x80\xE9", L"a€é", "a€é"},
        {1251, "\xC6 \xFF", L"Ж я", "Ж я"},
        {932, "a\x83\x41z", L"aアz", "aアz"},                 // a second byte that looks like ASCII
        {1255, "\xE0\xE1", L"\u05D0\u05D1", "\u05D0\u05D1"},  // converters that hold the last character back
        {1258, "ba", L"ba", "ba"},
        {65001, "é😀", L"é😀", "é😀"},
        {1250, std::string(3000, '\xE8'), std::wstring(3000, L'č'), ""},
    };
    for (const auto& st : astCases) {
        SCOPED_TRACE(st.dwCodePage);
        const int nBytes = static_cast<int>(st.sBytes.size()), nWide = static_cast<int>(st.sWide.size());
        // Filling the outputs with # makes characters that were not written visible in the
        // comparisons.
        std::wstring sWide(nWide, L'#');
        // One place too few gives 0, not a shortened text. A null output with size 0 only asks for
        // the length.
        EXPECT_EQ(MultiByteToWideChar(st.dwCodePage, 0, st.sBytes.data(), nBytes, sWide.data(), nWide - 1), 0);
        EXPECT_EQ(MultiByteToWideChar(st.dwCodePage, 0, st.sBytes.data(), nBytes, nullptr, 0), nWide);
        EXPECT_EQ(MultiByteToWideChar(st.dwCodePage, 0, st.sBytes.data(), nBytes, sWide.data(), nWide), nWide);
        EXPECT_EQ(sWide, st.sWide);
        // A length of -1 reads up to the terminator and counts it, hence the + 1.
        EXPECT_EQ(MultiByteToUTF16(st.dwCodePage, 0, st.sBytes.c_str(), -1, nullptr, 0), nWide + 1);

        std::string sBytes(nBytes, '#');
        EXPECT_EQ(WideCharToMultiByte(st.dwCodePage, 0, st.sWide.c_str(), -1, nullptr, 0), nBytes + 1);
        EXPECT_EQ(WideCharToMultiByte(st.dwCodePage, 0, st.sWide.data(), nWide, sBytes.data(), nBytes), nBytes);
        EXPECT_EQ(sBytes, st.sBytes);
        // The text of 3000 characters has no UTF-8 form in the table, as it would not fit in the
        // 16 bytes below.
        if (st.sUtf8.empty()) continue;

        const int nUtf8 = static_cast<int>(st.sUtf8.size());
        std::string sOut(16, '#');
        EXPECT_EQ(MultiByteToUTF8(st.dwCodePage, st.sBytes.data(), nBytes, sOut.data(), 16), nUtf8);
        // The UTF-8 functions return the length of the text alone but fill the rest of the output
        // with zeros.
        EXPECT_EQ(sOut, st.sUtf8 + std::string(16 - nUtf8, '\0'));
        EXPECT_EQ(UTF8ToMultiByte(st.dwCodePage, st.sUtf8.data(), nUtf8, sOut.data(), 16), nBytes);
        EXPECT_EQ(sOut, st.sBytes + std::string(16 - nBytes, '\0'));
    }
}

TEST(CodePages, TheWesternTableAgreesWithIconv) {
    // The range ends above U+2122, the highest character of Windows-1252. One route converts
    // directly, the other passes through UTF-8. A character that has no counterpart must leave 0
    // in both results.
    for (wchar_t cWide = 1; cWide < 0x2200; ++cWide) {
        char acUtf8[4];
        const int nUtf8 = WideCharToMultiByte(codepage::Utf8, 0, &cWide, 1, acUtf8, 4);
        char cByIconv = 0, cByTable = 0;
        MultiByteToMultiByte(codepage::Utf8, acUtf8, nUtf8, codepage::Western, &cByIconv, 1);
        WideCharToMultiByte(codepage::Western, 0, &cWide, 1, &cByTable, 1);
        ASSERT_EQ(cByTable, cByIconv) << static_cast<int>(cWide);
        wchar_t cBack = 0;
        MultiByteToWideChar(codepage::Western, 0, &cByTable, 1, &cBack, 1);
        ASSERT_EQ(cBack, cByTable ? cWide : 0);
    }
    // Windows-1252 leaves these five bytes undefined. The s suffix keeps the terminator out of the
    // loop.
    for (const char c : "\x81\x8D\x8F\x90\x9D"s)
        EXPECT_EQ(MultiByteToWideChar(codepage::Western, 0, &c, 1, nullptr, 0), 0);
}

TEST(CodePages, OnlyTheLossyFormsSurviveABadCharacter) {
    char sz[8];
    // Windows-1251 has no é: the strict form fails as a whole, while the lossy one puts ? in its
    // place and counts 4 with the terminator.
    EXPECT_EQ(WideCharToMultiByte(codepage::Cyrillic, 0, L"Жéz", -1, sz, 8), 0);
    EXPECT_EQ(WideCharToMultiByteLossy(codepage::Cyrillic, L"Жéz", -1, sz, 8), 4);
    EXPECT_STREQ(sz, "\xC6?z");
    wchar_t szWide[8];
    EXPECT_EQ(MultiByteToWideCharLossy(codepage::Utf8, "a\xFFz", -1, szWide, 8), 4);
    EXPECT_STREQ(szWide, L"a?z");
}

TEST(CodePages, Utf16IsOneUnitForOneCharacter) {
    uint16_t awUnits[2] = {};
    // U+1F600 is cut to its low 16 bits, 0xF600, rather than split into a surrogate pair. Unlike
    // the strict conversions above, a short output is filled and its 2 units are returned.
    EXPECT_EQ(WideCharToUTF16(L"😀ab", -1, awUnits, 2), 2);
    EXPECT_EQ(awUnits[0], 0xF600);
    char sz[8] = {};
    // U+F600 takes 3 bytes in UTF-8 and a takes 1. No terminator is converted, so sz must start
    // out as zeros.
    EXPECT_EQ(UTF16ToMultiByte(codepage::Utf8, 0, awUnits, 2, sz, 8), 4);
    EXPECT_STREQ(sz, "\uF600a");
}

TEST(CodePages, Utf8CharacterLengths) {
    // The length stops at a byte that does not continue the character, and at the count the lead
    // byte announces. Seven stray continuation bytes count as 6, and an empty text still as 1.
    for (const auto& [psz, nLength] :
         {std::pair{"", 1}, {"é!", 2}, {"\xC3z", 1}, {"\xC3\xA9\xA9", 2}, {"\x80\x80\x80\x80\x80\x80\x80", 6}})
        EXPECT_EQ(UTF8Len(psz), nLength);
}

TEST(CodePages, RandomBytesStayWithinTheOutput) {
    // The fixed seed repeats the same inputs in each run. The outputs hold exactly nRoom elements,
    // so an overrun leaves the allocation.
    std::mt19937 random(1);
    for (int nRound = 0; nRound < 2000; ++nRound) {
        const uint32_t dwCodePage = std::array{932, 949, 1252, 1255, 1258, 65001}[random() % 6];
        const int nIn = 1 + static_cast<int>(random() % 8), nRoom = 1 + static_cast<int>(random() % 8);
        std::vector<char> acIn(nIn), acOut(nRoom);
        std::vector<wchar_t> acWide(nRoom);
        for (char& c : acIn) c = static_cast<char>(random());
        ASSERT_LE(MultiByteToUTF8(dwCodePage, acIn.data(), nIn, acOut.data(), nRoom), nRoom);
        ASSERT_LE(UTF8ToMultiByte(dwCodePage, acIn.data(), nIn, acOut.data(), nRoom), nRoom);
        ASSERT_LE(MultiByteToWideCharLossy(dwCodePage, acIn.data(), nIn, acWide.data(), nRoom), nRoom);
    }
}

}  // namespace
