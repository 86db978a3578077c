#include <gtest/gtest.h>

#include "base/WinProfile.h"
#include "support/TempFolder.h"

TEST(WinProfileTest, ReadsValuesAndLists) {
    const CTempFolder clFolder;
    const std::string sFile = clFolder.sWrite(
        "a.ini",
        " [Base]\r\n:Port = 1\nPortNumber = 5\n  Port =\t4900  \r\nEmpty=\n[not a header\nText=a=b\n[Next]\nK=12abc");
    const struct {
        const char *pszSection, *pszKey;
        unsigned nSize;
        std::string sExpected;
    } astCases[] = {
        {"base", "PORT", 64, "4900  "},
        {"Base", "Port", 3, "49"},
        {"Base", "Empty", 64, ""},
        {"Base", "Text", 64, "a=b"},
        {"Base", "K", 64, "default"},
        {"Bas", "Port", 4, "def"},
        {nullptr, nullptr, 64, "Base\r\nNext\r\n"},
        {"Base", "", 16, "PortNumber\r\nPor"},
    };
    for (const auto& st : astCases) {
        std::vector<char> acOut(st.nSize);
        EXPECT_EQ(GetPrivateProfileString(st.pszSection, st.pszKey, "default", acOut.data(), st.nSize, sFile.c_str()),
                  st.sExpected.size());
        EXPECT_EQ(acOut.data(), st.sExpected);
    }
    EXPECT_EQ(GetPrivateProfileInt("Next", "K", -7, sFile.c_str()), 12);
    EXPECT_EQ(GetPrivateProfileInt("Base", "Text", -7, sFile.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("Base", "Port", -7, clFolder.sPath("missing").c_str()), -7);
}

TEST(WinProfileTest, WritesWhereTheReaderLooks) {
    const CTempFolder clFolder;
    const struct {
        const char *pszBefore, *pszSection, *pszKey, *pszValue, *pszAfter;
    } astCases[] = {
        {"", "S", "K", "v", "[S]\nK = v\n"},
        {" [s]\n  Port=long value\nB=2\n", "S", "PORT", "1", " [s]\nPORT = 1\nB=2\n"},
        {"[S]\nKey=1\n\n[T]\nK=2\n", "S", "K", "v", "[S]\nKey=1\nK = v\n\n[T]\nK=2\n"},
        {"[S]\nA=1", "S", "K", "v", "[S]\nA=1\nK = v\n"},
        {"[S]\nA=1", "T", "K", "v", "[S]\nA=1\n[T]\nK = v\n"},
        {"[S]\nK=1\nB=2\n", "S", "K", nullptr, "[S]\nB=2\n"},
        {"[S]\nK=1\n\n[T]\nB=2\n", "S", nullptr, nullptr, "[T]\nB=2\n"},
        {"[S]\n", "T", nullptr, nullptr, "[S]\n"},
    };
    for (const auto& st : astCases) {
        clFolder.sWrite("a.ini", st.pszBefore);
        EXPECT_TRUE(
            WritePrivateProfileString(st.pszSection, st.pszKey, st.pszValue, (clFolder.sPath() + "\\a.ini").c_str()));
        EXPECT_EQ(clFolder.sRead("a.ini"), st.pszAfter);
    }
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", clFolder.sPath("no/a.ini").c_str()));
}
