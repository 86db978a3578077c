#include <gtest/gtest.h>

#include <string>

#include "items/ItemNameExtractor.h"
#include "support/ThrownError.h"

namespace {

TEST(ItemNameExtractor, SplitsPlainAndQuotedNames) {
    const std::pair<const char*, const char*> aCases[] = {
        {nullptr, ""},
        {" ,\r\n\t", ""},
        {"NAME, CITY", "NAME|CITY|"},
        {"NAME\r\nCITY", "NAME|CITY|"},
        {"A, ,,a", "A|a|"},
        {"\r first name \r,B", "first name|B|"},
        {"'O''BRIEN' ,'A,\r\nB'", "O'BRIEN|A,\r\nB|"},
        {"*", "*|"},
    };
    for (const auto& [pszList, pszNames] : aCases) {
        CItemNameList<> tabNames;
        CItemNameExtractor().xExtraction(pszList, &tabNames, true);
        std::string strNames;
        for (const char* pszName : tabNames) strNames += std::string(pszName) + "|";
        EXPECT_EQ(strNames, pszNames);
    }
}

TEST(ItemNameExtractor, SaysWhereAListIsWrong) {
    const std::tuple<const char*, uint32_t, const char*, const char*> aCases[] = {
        {"'A' 'B'", 72315, "15001", " 5."}, {"O'B", 72315, "15002", " 2."}, {"'A' B", 72315, "15003", " 5."},
        {"'A'B", 72315, "15004", " 4."},    {"' A", 72315, "15005", " 4."}, {"A,A", 72316, "15006", "<A>"},
        {"*,A", 72301, "15007", ""},        {"A,*", 72301, "15007", ""},    {"' A'", 71016, "15009", "< A>"},
    };
    for (const auto& [pszList, nError, pszSite, pszDetail] : aCases) {
        SCOPED_TRACE(pszList);
        CItemNameList<> tabNames;
        const CXError clError =
            clThrownBy([&, pszList = pszList] { CItemNameExtractor().xExtraction(pszList, &tabNames, true); });
        EXPECT_EQ(clError.nGetUserErrorCode(), nError);
        EXPECT_NE(std::string(clError.pszGetDebugMessage()).find(pszSite), std::string::npos);
        EXPECT_NE(std::string(clError.pszGetUserMessage()).find(pszDetail), std::string::npos);
    }
}

}  // namespace
