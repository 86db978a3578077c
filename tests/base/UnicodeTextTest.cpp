#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AUString.h"
#include "base/Ansi.h"
#include "base/CodePages.h"
#include "base/NumberText.h"
#include "base/UnicodeText.h"
#include "base/XMalloc.h"

namespace {

TEST(AUString, BecomesWideAsSoonAsEitherSideIs) {
    CAUString clText;
    clText += "é"_ansi;
    clText += clText;
    EXPECT_STREQ(clText.pszGetAnsi(), "éé"_ansi);
    clText += L"Ж";
    clText += "€"_ansi;
    clText = CAUStringManip(clText.pszGetWide() + 1);
    EXPECT_STREQ(CAUString(clText).pszGetWide(), L"éЖ€");
    EXPECT_STREQ(CHeapPtr<char>(CAUStringManip(clText).pszCreateNatif()).get(), "é?€"_ansi);
    clText.Clear();
    EXPECT_TRUE(clText.bNullOrEmpty() && !clText.bIsWide());
}

TEST(AUString, BlankTexts) {
    EXPECT_TRUE(CAUStringManip(L" \t").bNullOrEmptyOrSpace());
    EXPECT_FALSE(CAUStringManip(L" \t").bNullOrEmpty());
    EXPECT_FALSE(CAUStringManip(" \n").bNullOrEmptyOrSpace());
}

TEST(UnicodeText, HtmlReferences) {
    const struct {
        const char* pszIn;
        int nLength, nTaken;
        const char* pszOut;
    } astCases[] = {
        {"&#x41;", -1, 6, "A"},       {"&#8364;x", -1, 7, "€"}, {"&eacute;x", -1, 8, "é"}, {"&rang;", -1, 6, "\u232A"},
        {"&apos;", -1, 6, "'"},       {"&#x41", -1, 0, ""},     {"&#65;", 4, 0, ""},       {"&amp;", 4, 0, ""},
        {"&#1 and more;", -1, 0, ""}, {"&nothing;", -1, 0, ""},
    };
    for (const auto& st : astCases) {
        char szOut[8] = {};
        EXPECT_EQ(nConvertHTML_UTF8(st.pszIn, st.nLength, szOut), st.nTaken) << st.pszIn;
        EXPECT_STREQ(szOut, st.pszOut);
    }
}

TEST(UnicodeText, Utf16SearchIgnoresCaseWithinItsLimit) {
    const auto awUnits = [](const std::string& s) {
        return std::vector<uint16_t>(s.c_str(), s.c_str() + s.size() + 1);
    };
    const auto awText = awUnits("<html><body>");
    EXPECT_EQ(utf16niutf16(awText.data(), awUnits("<BODY>").data(), 12), awText.data() + 6);
    EXPECT_EQ(utf16niutf16(awText.data(), awUnits("<BODY>").data(), 11), nullptr);
    EXPECT_EQ(utf16niutf16(awText.data(), awUnits("body>>").data(), 99), nullptr);
}

TEST(UnicodeText, NewTextsHaveTheRoomThatTheyNeed) {
    EXPECT_STREQ(CHeapPtr<char>(pszChar2UTF8("é€"_ansi)).get(), "é€");
    EXPECT_STREQ(CHeapPtr<char>(pszWSTR2XSTR(L"アイ", 1, codepage::Japanese)).get(), "\x83\x41");
    EXPECT_STREQ(CHeapPtr<wchar_t>(pszXSTR2WSTR("€ab"_ansi, 2)).get(), L"€a");
}

TEST(NumberText, PrintsAndReads) {
    char sz[66];
    wchar_t szWide[66];
    EXPECT_STREQ(ltoa(-255, sz, 16), "-ff");
    EXPECT_STREQ(ui64toa(0, sz, 10), "0");
    EXPECT_EQ(i64tow(INT64_MIN, szWide, 2), L"-1" + std::wstring(63, L'0'));
    int nDigits = 0;
    EXPECT_EQ(nGetEntierHexa("1fZ", nDigits), 31u);
    EXPECT_EQ(nDigits, 2);
    EXPECT_EQ(wtof(L"-2.5e1€"), -25.0);
}

}  // namespace
