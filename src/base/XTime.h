#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <ctime>

class CDateTime;
class CTString;
struct FILETIME;
struct SYSTEMTIME;

/// A calendar date and time with milliseconds, in no particular zone. Nothing checks the ranges of its fields.
/// The `nDst` arguments are the daylight-saving flag of `tm`: -1 lets the C library decide.
class CXTime {
public:
    /// The size of the character buffers that receive a text.
    static constexpr std::size_t TextSize = 256;

    CXTime() { SetTime(0, 1, 1, 0, 0, 0); }
    explicit CXTime(time_t nTime) : CXTime() { SetTime(nTime); }
    CXTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nDst = -1) {
        SetTime(nYear, nMonth, nDay, nHour, nMinute, nSecond, nDst);
    }
    CXTime(uint16_t wDosDate, uint16_t wDosTime, int nDst = -1) { SetTime(wDosDate, wDosTime, nDst); }
    explicit CXTime(const SYSTEMTIME& stTime, int nDst = -1) { SetTime(stTime, nDst); }
    explicit CXTime(const FILETIME& stTime, int nDst = -1) : CXTime() { SetTime(stTime, nDst); }
    CXTime(const CXTime&) = default;
    virtual ~CXTime() = default;

    CXTime& operator=(const CXTime&) = default;
    CXTime& operator=(time_t nTime);

    /// 1 January of year 0, at midnight. The daylight-saving flag stays.
    void SetTo0();
    /// Local time. -1, or a time that cannot be converted, gives the zero value.
    void SetTime(time_t nTime);
    void SetUTCTime(time_t nTime);
    void SetTime(const CXTime& clOther) { *this = clOther; }
    void SetTime(const tm& stTime);
    void SetTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nDst = -1);
    void SetTime(uint16_t wDosDate, uint16_t wDosTime, int nDst = -1);
    void SetTime(const SYSTEMTIME& stTime, int nDst = -1);
    /// The local time of a universal file time.
    void SetTime(const FILETIME& stTime, int nDst = -1);
    void SetFromLocalTime();
    void SetFromUTCTime();

    /// Defined with `CDateTime`, in the values folder.
    void SetTime(const CDateTime& clDateTime);
    void GetKLDateTime(CDateTime* pclDateTime) const;

    void SetYear(int nYear) { m_stTime.tm_year = nYear - BaseYear; }
    void SetMonth(int nMonth) { m_stTime.tm_mon = nMonth - 1; }
    void SetDay(int nDay) { m_stTime.tm_mday = nDay; }
    void SetHour(int nHour) { m_stTime.tm_hour = nHour; }
    void SetMinute(int nMinute) { m_stTime.tm_min = nMinute; }
    void SetSecond(int nSecond) { m_stTime.tm_sec = nSecond; }
    void SetMilliSecond(int nMilliSecond) { m_nMilliSecond = nMilliSecond; }
    void SetDayOfWeek(int nDay) { m_stTime.tm_wday = nDay; }
    void SetDayOfYear(int nDay) { m_stTime.tm_yday = nDay; }
    int nGetYear() const { return m_stTime.tm_year + BaseYear; }
    int nGetMonth() const { return m_stTime.tm_mon + 1; }
    int nGetDay() const { return m_stTime.tm_mday; }
    int nGetHour() const { return m_stTime.tm_hour; }
    int nGetMinute() const { return m_stTime.tm_min; }
    int nGetSecond() const { return m_stTime.tm_sec; }
    int nGetMilliSecond() const { return m_nMilliSecond; }
    /// Both are -1 when the source of the value did not give them.
    int nGetDayOfWeek() const { return m_stTime.tm_wday; }
    int nGetDayOfYear() const { return m_stTime.tm_yday; }

    /// Reads the fields as local time, and normalises them. -1 when the result cannot hold the instant.
    time_t nGetTime_t();
    int32_t nGetTime32_t();
    const tm& nGetTimeTm() const { return m_stTime; }
    bool bGetAsSystemTime(SYSTEMTIME& stTime) const;
    static void GetAsSystemTime(SYSTEMTIME& stTime, const tm& stSource);
    /// The universal file time of this local time.
    bool bGetAsFileTime(FILETIME& stTime) const;

    static time_t nGetCurrentTime();
    /// Universal time.
    static void nGetCurrentTime(SYSTEMTIME* pstTime);
    static void GetLocalTime(SYSTEMTIME* pstTime);
    /// Both set the clock of the machine.
    static bool bSetLocalTime(const SYSTEMTIME* pstTime);
    bool bInitLocalTime() const;

    /// YYYYMMDD.
    void GetKLDate(CTString& clText) const;
    void GetKLTimeHHMM(CTString& clText) const;
    void GetKLTimeHHMMSS(CTString& clText) const;
    void GetKLTimeAAAAMMJJ_HHMMSS(CTString& clText) const;
    void GetKLTimeAAAAMMJJHHMMSSCCm(CTString& clText) const;
    void GetKLTimeHHMMSSCCm(CTString& clText) const;
    /// DD/MM/YYYY HH:MM:SS,mmm; the second form stops at the seconds.
    void GetKLTimeReadable(CTString& clText) const;
    void GetKLTimeReadableSS(CTString& clText) const;
    void FormatToOdbcDate(CTString& clText) const;
    void FormatToOdbcTime(CTString& clText) const;
    void FormatToOdbcTimeStamp(CTString& clText) const;
    /// These write the text and its terminator: 17, 19 and 31 bytes for fields within their ranges.
    void FormatToOdbcDate(char* pszText) const;
    void FormatToOdbcTime(char* pszText) const;
    void FormatToOdbcTimeStamp(char* pszText) const;
    /// `strftime` in the "C" locale; the empty text when the result needs more than `TextSize` bytes.
    void Format(const char* pszFormat, CTString& clText) const;
    void Format(const char* pszFormat, char* pszText) const;

    // The texts of the language. Each fails on a character that is no digit where it reads one; those that read a date
    // leave the zero value when they fail.

    /// YYYYMMDD.
    bool bSetKLDate(const char* pszText);
    /// HHMM[SS[cc|mmm]], on the zero date.
    bool bSetKLTime(const char* pszText);
    /// YYYYMMDD[ ]HHMMSS and hundredths or milliseconds.
    bool bSetKLDateTime(const char* pszText, int nDst = -1);
    /// The first instant that the beginning of a date-time text covers.
    bool bSetKLDateTimeMin(const char* pszText, int nDst = -1);
    /// The first instant after those that it covers; false when there is none.
    bool bSetKLDateTimeMax(const char* pszText, int nDst = -1);
    /// The same for the beginning of a time text, within the day. The date stays.
    bool bSetKLTimeMin(const char* pszText, int nDst = -1);
    /// Sets the daylight-saving flag to -1, whatever the argument.
    bool bSetKLTimeMax(const char* pszText, int nDst = -1);

    /// The difference of the first field that differs, from the year down to the seconds.
    static int snCompare(const tm* pstFirst, const tm* pstSecond);
    std::weak_ordering operator<=>(const CXTime& clOther) const;
    bool operator==(const CXTime& clOther) const { return std::is_eq(*this <=> clOther); }

    static bool bBissextile(int nYear);
    /// The year is the first four characters.
    static bool bBissextile(const char* pszDate);
    /// -1 for a month outside 1 to 12.
    static int nGetDayInMonth(int nYear, int nMonth);
    /// From the beginning of a date text; a month 0 counts as January.
    static int nGetDayInMonth(const char* pszDate);

private:
    static constexpr int BaseYear = 1900;

    tm m_stTime{};
    int m_nMilliSecond = 0;
};
