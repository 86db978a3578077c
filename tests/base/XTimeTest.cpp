#include <gtest/gtest.h>

#include "base/TString.h"
#include "base/WinTypes.h"
#include "base/XTime.h"

namespace {

std::string strOf(const CXTime& clTime, void (CXTime::*pfnFormat)(CTString&) const = &CXTime::GetKLTimeReadable) {
    CTString clText("former");
    (clTime.*pfnFormat)(clText);
    return clText.pszGet();
}

using Cases = std::initializer_list<std::pair<const char*, const char*>>;

/// A null expectation is a refusal.
template <class Parser>
void ExpectReadings(Parser fnParse, Cases aCases) {
    for (const auto& [pszText, pszExpected] : aCases) {
        CXTime clTime(1999, 9, 9, 9, 9, 9);
        const std::string strRead = fnParse(clTime, pszText) ? strOf(clTime) : "refused";
        EXPECT_EQ(strRead, pszExpected ? pszExpected : "refused") << pszText;
    }
}

TEST(XTime, ReadsWholeTexts) {
    ExpectReadings([](CXTime& clTime, const char* psz) { return clTime.bSetKLDate(psz); },
                   {{"20241201", "01/12/2024 00:00:00,000"}, {"2024121", nullptr}, {"2024-1-1", nullptr}});
    ExpectReadings([](CXTime& clTime, const char* psz) { return clTime.bSetKLTime(psz); },
                   {{"053", nullptr},
                    {"05301", "01/01/0000 05:30:00,000"},
                    {"0530123", "01/01/0000 05:30:12,000"},
                    {"05301234", "01/01/0000 05:30:12,340"},
                    {"0530123456", "01/01/0000 05:30:12,345"}});
    ExpectReadings([](CXTime& clTime, const char* psz) { return clTime.bSetKLDateTime(psz); },
                   {{"20241201 053012", nullptr},
                    {"2024120105301234", "01/12/2024 05:30:12,340"},
                    {"20241201053012345", "01/12/2024 05:30:12,345"},
                    {"20241201 0530123", "01/12/2024 05:30:12,000"},
                    {"20241201 05301234", "01/12/2024 05:30:12,340"},
                    {"20241201 053012345", "01/12/2024 05:30:12,345"},
                    {"202412010530123456", "01/12/2024 05:30:12,000"},
                    {"20241201 05:30:12", nullptr}});
}

TEST(XTime, APartialTextBeginsAtItsFirstInstant) {
    ExpectReadings([](CXTime& clTime, const char* psz) { return clTime.bSetKLDateTimeMin(psz); },
                   {{"", "01/01/0000 00:00:00,000"},
                    {"20", "01/01/2000 00:00:00,000"},
                    {"20241", "01/10/2024 00:00:00,000"},
                    {"2024120", "00/12/2024 00:00:00,000"},
                    {"20241201 053", "01/12/2024 05:30:00,000"},
                    {"yesterday", nullptr},
                    {"20241201 053012345x", nullptr},
                    {"20241201  0530", nullptr}});
    ExpectReadings([](CXTime& clTime, const char* psz) { return clTime.bSetKLTimeMin(psz); },
                   {{"1", "09/09/1999 10:00:00,000"}, {"0530123", "09/09/1999 05:30:12,300"}});
}

TEST(XTime, APartialTextEndsWhereTheNextPeriodBegins) {
    ExpectReadings([](CXTime& clTime, const char* psz) { return clTime.bSetKLDateTimeMax(psz); },
                   {{"", nullptr},
                    {"9999", nullptr},
                    {"202412010530123456", nullptr},
                    {"199", "01/01/2000 00:00:00,000"},
                    {"202403", "01/04/2024 00:00:00,000"},
                    {"202409", "01/10/2024 00:00:00,000"},
                    {"202412", "01/01/2025 00:00:00,000"},
                    {"2024022", "01/03/2024 00:00:00,000"},
                    {"20240119", "20/01/2024 00:00:00,000"},
                    {"20240228", "29/02/2024 00:00:00,000"},
                    {"20240229", "01/03/2024 00:00:00,000"},
                    {"20230228", "01/03/2023 00:00:00,000"},
                    {"20240331", "01/04/2024 00:00:00,000"},
                    {"20241130", "01/12/2024 00:00:00,000"},
                    {"2024120105", "01/12/2024 06:00:00,000"},
                    {"20241201 0959", "01/12/2024 10:00:00,000"},
                    {"20241201053012345", "01/12/2024 05:30:12,346"},
                    {"20241231 235959999", "01/01/2025 00:00:00,000"},
                    {"20241231 235959999x", nullptr}});
    ExpectReadings([](CXTime& clTime, const char* psz) { return clTime.bSetKLTimeMax(psz); },
                   {{"", nullptr},
                    {"23", nullptr},
                    {"0000000000", nullptr},
                    {"19", "09/09/1999 20:00:00,000"},
                    {"2259", "09/09/1999 23:00:00,000"}});
}

TEST(XTime, WritesEachFormWithTheYearOnFourDigits) {
    CXTime clTime(987, 12, 1, 5, 30, 2);
    clTime.SetMilliSecond(40);
    EXPECT_EQ(strOf(clTime, &CXTime::GetKLDate), "09871201");
    EXPECT_EQ(strOf(clTime, &CXTime::GetKLTimeHHMM), "0530");
    EXPECT_EQ(strOf(clTime, &CXTime::GetKLTimeHHMMSSCCm), "053002040");
    EXPECT_EQ(strOf(clTime, &CXTime::GetKLTimeAAAAMMJJ_HHMMSS), "09871201 053002");
    EXPECT_EQ(strOf(clTime, &CXTime::GetKLTimeAAAAMMJJHHMMSSCCm), "09871201053002040");
    EXPECT_EQ(strOf(clTime, &CXTime::FormatToOdbcDate), "{d '0987-12-01'}");
    EXPECT_EQ(strOf(clTime, &CXTime::FormatToOdbcTime), "{t '05:30:02.040'}");

    char szText[CXTime::TextSize];
    clTime.FormatToOdbcTimeStamp(szText);
    EXPECT_STREQ(szText, "{ts '0987-12-01 05:30:02.040'}");
    clTime.Format("%d %b", szText);
    EXPECT_STREQ(szText, "01 Dec");
    clTime.Format(std::string(256, 'x').c_str(), szText);
    EXPECT_STREQ(szText, "");
}

TEST(XTime, ConvertsTheSystemForms) {
    EXPECT_EQ(strOf(CXTime(uint16_t{0x5981}, uint16_t{0x2A62})), "01/12/2024 05:19:04,000");
    CXTime clTime;
    clTime.SetUTCTime(1733031012);
    EXPECT_EQ(strOf(clTime), "01/12/2024 05:30:12,000");
    clTime = -1;
    EXPECT_EQ(strOf(clTime), "01/01/0000 00:00:00,000");

    clTime = 1733031012;
    EXPECT_EQ(clTime.nGetTime32_t(), 1733031012);
    FILETIME stFileTime;
    ASSERT_TRUE(clTime.bGetAsFileTime(stFileTime));
    EXPECT_EQ(CXTime(stFileTime), clTime);
    EXPECT_EQ(CXTime(2100, 1, 1, 0, 0, 0).nGetTime32_t(), -1);
}

TEST(XTime, OrdersByFieldsThenMilliseconds) {
    const CXTime clTime(2024, 1, 31, 23, 0, 0);
    CXTime clLater = clTime;
    EXPECT_GE(clLater, clTime);
    clLater.SetMilliSecond(1);
    EXPECT_GT(clLater, clTime);
    EXPECT_GT(CXTime(2024, 2, 1, 0, 0, 0), clLater);
    EXPECT_EQ(CXTime::nGetDayInMonth(2000, 2), 29);
    EXPECT_EQ(CXTime::nGetDayInMonth("190002"), 28);
    EXPECT_EQ(CXTime::nGetDayInMonth(2024, 13), -1);
}

}  // namespace
