/*
 * Checks calendar arithmetic, the text and binary forms of dates, the internet date formats and
 * durations. Most cases turn a digit text into a CDateTime, apply one operation and compare the
 * full text of 17 digits, so a field changed by mistake shows as well. Day numbers connect the
 * parts: they are compared with the standard library from 1583 on and with their own continuity
 * before that. Several operations also exist for plain character buffers, which they change in
 * place.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "base/TString.h"
#include "values/DateTimeBase.h"
#include "values/KLBIN.h"
#include "values/KLDSTR.h"

namespace {

// The result of the parsing is ignored on purpose of the callers, which also need impossible dates
// such as month 13. Digits missing at the end count as zero.
CDateTime clDate(const char* pszText) {
    CDateTime clValue;
    clValue.nFromString(pszText);
    return clValue;
}

std::string sText(const CDateTimeBase& clValue) {
    return clValue.VersChaine().pszGet();
}

TEST(DateTime, DayNumbersFollowTheStandardCalendarSince1583) {
    using namespace std::chrono;
    // Day number 0 is 31 December 1799.
    const sys_days clEpoch = 1799y / 12 / 31;
    // Steps of 97 days leave a remainder of 6 when divided by 7, so the samples pass through all
    // weekdays.
    for (sys_days clDay = 1583y / 1 / 1; clDay <= 9999y / 12 / 31; clDay += days(97)) {
        const year_month_day clExpected = clDay;
        const auto nNumber = static_cast<int32_t>((clDay - clEpoch).count());
        char szDate[calendar::DateLength + 1];
        ASSERT_EQ(CDateTime::nEntierVersDate(szDate, nNumber, calendar::DateLength), 0);
        const CDateTime clValue = clDate(szDate);
        ASSERT_EQ(year(clValue.nGetAnnee()) / clValue.nGetMois() / clValue.nGetJour(), clExpected) << szDate;
        ASSERT_EQ(clValue.nGetJourDeLaSemaine(), static_cast<int>(weekday(clDay).c_encoding())) << szDate;
        int32_t nRead = 0;
        ASSERT_EQ(CDateTime::nDateVersEntier(szDate, &nRead), 0);
        ASSERT_EQ(nRead, nNumber);
    }
}

TEST(DateTime, EarlyYearsLeapEveryFourYearsWithoutGapOrOverlap) {
    // The first day of a year must directly follow the last day of the year before, also where the
    // leap year rule changes.
    for (int nYear = 1; nYear <= 1583; ++nYear)
        ASSERT_EQ(CDateTime::s_nDateVersEntier(1, 1, nYear + 1) - CDateTime::s_nDateVersEntier(31, 12, nYear), 1);
    // 1500 is a leap year under the rule of every fourth year, though it would not be one under
    // the later rule.
    EXPECT_EQ(CDateTime::s_nGetNbJourMois(2, 1500), 29);
    int32_t nNumber = 1;
    EXPECT_EQ(clDate("17991231").nVersEntier(&nNumber), 0);
    EXPECT_EQ(nNumber, 0);
    // In turn: no leap day in 1900, no month 13, no year 0 and no date at all.
    for (const char* pszDate : {"19000229", "20001301", "00000101", ""})
        EXPECT_EQ(clDate(pszDate).nVersEntier(&nNumber), result::InvalidDate) << pszDate;
}

TEST(DateTime, SettersAndShiftsKeepToTheCalendar) {
    using D = CDateTimeBase;
    // Each row gives the start, the operation, its argument, the expected answer and the text
    // afterwards. A day beyond the end of the month is trimmed and still counts as success, as
    // when 31 January moves to February. Month 13 is refused and yet stored, while hour 24 is
    // refused and leaves the value alone. Refused shifts change nothing. From 1 January of year 1,
    // 59 days lead to 1 March, as 31 + 28 = 59.
    const std::tuple<const char*, bool (D::*)(int), int, bool, const char*> tabCases[] = {
        {"20010410", &D::bModifieJour, 31, true, "20010430000000000"},
        {"20010131", &D::bModifieMois, 2, true, "20010228000000000"},
        {"20010131", &D::bModifieMois, 13, false, "20011331000000000"},
        {"20019931", &D::bModifieAnnee, 2002, true, "20029931000000000"},
        {"20010131102030400", &D::bModifieMinute, 5, true, "20010131100530400"},
        {"20010131102030400", &D::bModifieHeure, 24, false, "20010131102030400"},
        {"20000115", &D::bDecaleMois, -1, true, "19991215000000000"},
        {"20000131", &D::bDecaleMois, 13, true, "20010228000000000"},
        {"99991231", &D::bDecaleMois, 2, false, "99991231000000000"},
        {"20000229", &D::bDecaleAnnee, 1, true, "20010228000000000"},
        {"20000229", &D::bDecaleAnnee, 65536, false, "20000229000000000"},
        {"00010101", &D::bDecaleJour, -1, false, "00010101000000000"},
        {"00010101", &D::bDecaleJour, 59, true, "00010301000000000"},
        {"20000101", &D::bDecaleJour, INT32_MAX, false, "20000101000000000"}};
    for (const auto& [pszStart, pfnChange, nValue, bExpected, pszExpected] : tabCases) {
        CDateTime clValue = clDate(pszStart);
        EXPECT_EQ((clValue.*pfnChange)(nValue), bExpected) << pszStart << " by " << nValue;
        EXPECT_EQ(sText(clValue), pszExpected);
    }

    CDateTime clValue = clDate("20000301");
    EXPECT_TRUE(clValue.bDecaleMilli(-1));
    EXPECT_EQ(sText(clValue), "20000229235959999");
    CDureeBase clGap;
    EXPECT_EQ(CDateTime::nCalculeDuree(clValue, clDate("20000301"), &clGap), 0);
    // The gap is the first value minus the second, so an earlier first value gives a negative
    // duration.
    EXPECT_EQ(clGap.m_llMilli, -1);
    EXPECT_EQ(CDateTime::nCompare(clValue, clDate("20000301")), -1);
    EXPECT_FALSE(clValue.bDecaleMilli(INT64_MIN));
}

TEST(DateTime, FormsKeepTheirSizeWhateverTheFields) {
    const CDateTime clValue = clDate("200306100405065");
    // Day and month take a byte each, then low byte first 0x07D3 = 2003 and 0x00E06744 = 14706500,
    // the milliseconds up to 04:05:06.500.
    EXPECT_EQ((std::bit_cast<std::array<uint8_t, 8>>(clValue)),
              (std::array<uint8_t, 8>{10, 6, 0xD3, 0x07, 0x44, 0x67, 0xE0, 0x00}));
    EXPECT_STREQ(clValue.VersChaineFormate().pszGet(), "2003-6-10 4:5:6,500");
    CKLBIN clBinary;
    clValue.nVersBinaire(clBinary);
    EXPECT_EQ(clBinary.svGetBytes(), "20030610040506500");

    CDateTime clDamaged;
    // Fields far out of range must not lengthen the text, since 17 digits are what readers of this
    // form expect.
    clDamaged.Set(65535, 255, 255, 1000, 0, 0, 0);
    EXPECT_EQ(sText(clDamaged).size(), 17U);
}

TEST(DateTime, TextTimesAreCompletedAndWrapRoundMidnight) {
    char szTime[calendar::TimeLength + 1] = "2359";
    // "2359" is completed to 23:59:00.000. Adding 61.001 seconds passes midnight and leaves
    // 00:00:01.001, with no date to carry the day into.
    EXPECT_TRUE(CDateTime::bDecaleMilli(szTime, 61'001, 9));
    EXPECT_STREQ(szTime, "000001001");
    EXPECT_TRUE(CDateTime::bModifieMilli(std::strcpy(szTime, "12"), 7, 9));
    EXPECT_STREQ(szTime, "120000007");
    EXPECT_FALSE(CDateTime::bDecaleMilli(std::strcpy(szTime, "1260"), 1, 9));

    int32_t nHundredths = 0;
    CDateTime::nHeureVersEntier("0102034", &nHundredths);
    // 01:02:03.4 is 3723.4 seconds. The surplus day of 24 * 360000 hundredths added below falls
    // away again.
    EXPECT_EQ(nHundredths, 372'340);
    EXPECT_EQ(CDateTime::nEntierVersHeure(szTime, nHundredths + 24 * 360'000, 9), 0);
    EXPECT_STREQ(szTime, "010203400");
    EXPECT_EQ(CDateTime::nEntierVersHeure(szTime, -1, 9), result::NegativeTime);

    char szDate[] = "20000131";
    EXPECT_TRUE(CDateTime::bDecaleMois(szDate, 1, 8));
    EXPECT_STREQ(szDate, "20000229");
}

TEST(DateTime, InternetDatesAreReadAsUniversalTime) {
    CDateTime clValue;
    // A zone ahead of universal time is subtracted and one behind it is added: 04:00 at +0130
    // becomes 02:30, and 23:00 at -0200 moves into the next year. An unknown month name is read as
    // December, and "est" in small letters shifts nothing.
    for (const auto& [pszText, pszExpected] : {std::pair{"Tue, 10 Jun 2003 04:00:07 EST", "20030610090007000"},
                                               {"10 Jun 2003 04:00 +0130", "20030610023000000"},
                                               {"31 Dec 2003 23:00 -0200", "20040101010000000"},
                                               {"10 Xyz 2003 04:00 est", "20031210040000000"}}) {
        EXPECT_EQ(clValue.nVersDate_RFC822(pszText), 0);
        EXPECT_EQ(sText(clValue), pszExpected);
    }
    EXPECT_EQ(clValue.nVersDate_RFC822("10 Jun 2003"), result::InvalidDate);

    // Without the zone flag the offset is ignored and 04:00 stays 04:00. Fractions of a second are
    // dropped, and an empty text clears the value left from the round before.
    for (const auto& [pszText, bZone, pszExpected] :
         {std::tuple{"2003-06-10T04:00:00+02:00", true, "20030610020000000"},
          {"2003-06-10T04:00:00+02:00", false, "20030610040000000"},
          {"2003-06-10T23:00:09.5-01:30", true, "20030611003009000"},
          {"2003-06-10T04:00:01Z", true, "20030610040001000"},
          {"", true, "00000000000000000"}}) {
        clValue.nVersDate_RFC3339(pszText, bZone);
        EXPECT_EQ(sText(clValue), pszExpected);
    }

    CTString clText;
    clDate("08000305010203999").nVersChaine_RFC3339(clText);
    // The 999 milliseconds are cut off, not rounded up, and the year keeps four digits.
    EXPECT_STREQ(clText.pszGet(), "0800-03-05T01:02:03Z");
    clDate("08000305010203999").nVersChaine_RFC822(clText);
    EXPECT_STREQ(clText.pszGet(), "5 Mar 0800 01:02:03 Z");
}

TEST(Duration, TextsHoldEveryValue) {
    CDureeBase clRead;
    CKLDSTR clText;
    // Sign, days, then two digits each for hours, minutes and seconds and three for milliseconds:
    // 90061001 is one day, one hour, one minute, one second and one millisecond. The smallest
    // 64-bit value is included because its magnitude has no positive counterpart in the type.
    for (const auto& [llMilli, pszExpected] : {std::pair<int64_t, const char*>{-90'061'001, "-1010101001"},
                                               {0, "0000000000"},
                                               {INT64_MIN, "-106751991167071255808"}}) {
        CDureeBase{llMilli}.nVersChaine(clText);
        EXPECT_STREQ(clText.pszGetString(), pszExpected);
        EXPECT_EQ(clRead.nDepuisChaine(pszExpected), 0);
        EXPECT_EQ(clRead.m_llMilli, llMilli);
    }
    // Hundredths cut the 129 milliseconds to 12, so reading the text back gives 120 and not 129.
    CDureeBase{-90'061'129}.nVersChaineCentieme(clText);
    EXPECT_STREQ(clText.pszGetString(), "-101010112");
    EXPECT_EQ(clRead.nDepuisChaineCentieme("+101010112"), 0);
    EXPECT_EQ(clRead.m_llMilli, 90'061'120);
    // Nine digits cover only the time of day, and at least one digit for the days is required.
    EXPECT_EQ(clRead.nDepuisChaine("-010101001"), result::DurationTooShort);
}

}  // namespace
