// Conversions, comparison and the texts produced.
#include "base/XTime.h"

#include <cstring>
#include <utility>

#include "base/Locale.h"
#include "base/TString.h"
#include "base/WinTime.h"

namespace {

constexpr int DosBaseYear = 1980;

// Formats into a temporary string, then copies it with its terminator. No size is passed, so the
// caller's buffer must be large enough. The parameter type selects the `CTString&` overload, which
// keeps the `char*` overloads from calling themselves.
void CopyText(const CXTime& clTime, void (CXTime::*pfnFormat)(CTString&) const, char* pszText) {
    CTString clText;
    (clTime.*pfnFormat)(clText);
    std::strcpy(pszText, clText.pszGet());
}

}  // namespace

CXTime& CXTime::operator=(time_t nTime) {
    SetTime(nTime);
    return *this;
}

void CXTime::SetTo0() {
    // The flag is passed by value before the fields are cleared, so it survives. The parsers rely
    // on this when they set it first.
    SetTime(0, 1, 1, 0, 0, 0, m_stTime.tm_isdst);
}

void CXTime::SetTime(time_t nTime) {
    tm stTime;
    // -1 is refused before the conversion because the C library uses it as its error value,
    // although it is also the last second of 1969 in universal time.
    if (nTime != -1 && localtime_r(&nTime, &stTime))
        SetTime(stTime);
    else
        SetTo0();
}

void CXTime::SetUTCTime(time_t nTime) {
    tm stTime;
    if (nTime != -1 && gmtime_r(&nTime, &stTime))
        SetTime(stTime);
    else
        SetTo0();
}

void CXTime::SetTime(const tm& stTime) {
    m_stTime = stTime;
    // `tm` has no milliseconds, so whoever has some must set them after this call.
    m_nMilliSecond = 0;
}

void CXTime::SetTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nDst) {
    // Clears the members of `tm` that have no argument here. It also clears the daylight-saving
    // flag, which is why that is stored last.
    SetTime(tm{});
    SetYear(nYear);
    SetMonth(nMonth);
    SetDay(nDay);
    SetHour(nHour);
    SetMinute(nMinute);
    SetSecond(nSecond);
    // The weekday and the day of the year are not computed here; -1 marks them as unknown until
    // `nGetTime_t` fills them in.
    SetDayOfWeek(-1);
    SetDayOfYear(-1);
    m_stTime.tm_isdst = nDst;
}

// The date packs years since 1980, month and day in 7, 4 and 5 bits; the time packs hour, minute
// and two-second units in 5, 6 and 5. For example 0x5A21 and 0x6C3D give 45, 1, 1 and 13, 33, 29:
// 1 January 2025, 13:33:58.
void CXTime::SetTime(uint16_t wDosDate, uint16_t wDosTime, int nDst) {
    SetTime(DosBaseYear + (wDosDate >> 9), (wDosDate >> 5) & 0xF, wDosDate & 0x1F, wDosTime >> 11,
            (wDosTime >> 5) & 0x3F, 2 * (wDosTime & 0x1F), nDst);
}

void CXTime::SetTime(const SYSTEMTIME& stTime, int nDst) {
    SetTime(stTime.wYear, stTime.wMonth, stTime.wDay, stTime.wHour, stTime.wMinute, stTime.wSecond, nDst);
    // These two must follow the call above, which resets the weekday to -1 and the milliseconds to
    // 0.
    SetDayOfWeek(stTime.wDayOfWeek);
    SetMilliSecond(stTime.wMilliseconds);
}

void CXTime::SetTime(const FILETIME& stTime, int nDst) {
    FILETIME stLocal;
    SYSTEMTIME stFields;
    if (FileTimeToLocalFileTime(&stTime, &stLocal) && FileTimeToSystemTime(&stLocal, &stFields))
        SetTime(stFields, nDst);
    else
        SetTo0();
}

void CXTime::SetFromLocalTime() {
    SYSTEMTIME stNow;
    GetLocalTime(&stNow);
    SetTime(stNow);
}

void CXTime::SetFromUTCTime() {
    SYSTEMTIME stNow;
    nGetCurrentTime(&stNow);
    // Nothing records that the fields are universal: `nGetTime_t` would still read them as local
    // time.
    SetTime(stNow);
}

time_t CXTime::nGetTime_t() {
    // `mktime` rewrites the fields, hence no const: 32 January becomes 1 February, and the
    // weekday, the day of the year and the daylight-saving flag are filled in. The milliseconds
    // stay as they are.
    return std::mktime(&m_stTime);
}

int32_t CXTime::nGetTime32_t() {
    const time_t nTime = nGetTime_t();
    // An instant after 03:14:07 on 19 January 2038, universal time, does not fit and gives -1, the
    // same value as a failed conversion. The fields are normalised either way.
    return std::in_range<int32_t>(nTime) ? static_cast<int32_t>(nTime) : -1;
}

// The fields are narrowed without a check, so an unknown weekday of -1 comes out as 65535.
void CXTime::GetAsSystemTime(SYSTEMTIME& stTime, const tm& stSource) {
    stTime = {.wYear = static_cast<uint16_t>(stSource.tm_year + BaseYear),
              .wMonth = static_cast<uint16_t>(stSource.tm_mon + 1),
              .wDayOfWeek = static_cast<uint16_t>(stSource.tm_wday),
              .wDay = static_cast<uint16_t>(stSource.tm_mday),
              .wHour = static_cast<uint16_t>(stSource.tm_hour),
              .wMinute = static_cast<uint16_t>(stSource.tm_min),
              .wSecond = static_cast<uint16_t>(stSource.tm_sec),
              .wMilliseconds = 0};
}

bool CXTime::bGetAsSystemTime(SYSTEMTIME& stTime) const {
    GetAsSystemTime(stTime, m_stTime);
    stTime.wMilliseconds = static_cast<uint16_t>(m_nMilliSecond);
    return true;
}

bool CXTime::bGetAsFileTime(FILETIME& stTime) const {
    SYSTEMTIME stFields;
    FILETIME stLocal;
    // Cleared first, so that a failure in an earlier step leaves a defined value. Each conversion
    // runs only if the one before it filled its input.
    stTime = {};
    return bGetAsSystemTime(stFields) && SystemTimeToFileTime(&stFields, &stLocal) &&
           LocalFileTimeToFileTime(&stLocal, &stTime);
}

time_t CXTime::nGetCurrentTime() {
    return std::time(nullptr);
}

void CXTime::nGetCurrentTime(SYSTEMTIME* pstTime) {
    GetSystemTime(pstTime);
}

void CXTime::GetLocalTime(SYSTEMTIME* pstTime) {
    ::GetLocalTime(pstTime);
}

bool CXTime::bSetLocalTime(const SYSTEMTIME* pstTime) {
    return SetLocalTime(pstTime);
}

bool CXTime::bInitLocalTime() const {
    SYSTEMTIME stFields;
    return bGetAsSystemTime(stFields) && bSetLocalTime(&stFields);
}

void CXTime::GetKLDate(CTString& clText) const {
    clText.printf("%04d%02d%02d", nGetYear(), nGetMonth(), nGetDay());
}

void CXTime::GetKLTimeHHMM(CTString& clText) const {
    clText.printf("%02d%02d", nGetHour(), nGetMinute());
}

void CXTime::GetKLTimeHHMMSS(CTString& clText) const {
    clText.printf("%02d%02d%02d", nGetHour(), nGetMinute(), nGetSecond());
}

// Gives 15 characters, such as "20250131 133358". That is below the minimum of `bSetKLDateTime`;
// `bSetKLDateTimeMin` does read it.
void CXTime::GetKLTimeAAAAMMJJ_HHMMSS(CTString& clText) const {
    GetKLDate(clText);
    clText.AddPrintf(" %02d%02d%02d", nGetHour(), nGetMinute(), nGetSecond());
}

// Gives 17 digits, such as "20250131133358042", which `bSetKLDateTime` reads back with the
// milliseconds.
void CXTime::GetKLTimeAAAAMMJJHHMMSSCCm(CTString& clText) const {
    GetKLDate(clText);
    clText.AddPrintf("%02d%02d%02d%03d", nGetHour(), nGetMinute(), nGetSecond(), m_nMilliSecond);
}

void CXTime::GetKLTimeHHMMSSCCm(CTString& clText) const {
    GetKLTimeHHMMSS(clText);
    clText.AddPrintf("%03d", m_nMilliSecond);
}

void CXTime::GetKLTimeReadable(CTString& clText) const {
    GetKLTimeReadableSS(clText);
    clText.AddPrintf(",%03d", m_nMilliSecond);
}

void CXTime::GetKLTimeReadableSS(CTString& clText) const {
    clText.printf("%02d/%02d/%04d %02d:%02d:%02d", nGetDay(), nGetMonth(), nGetYear(), nGetHour(), nGetMinute(),
                  nGetSecond());
}

void CXTime::FormatToOdbcDate(CTString& clText) const {
    clText.printf("{d '%04d-%02d-%02d'}", nGetYear(), nGetMonth(), nGetDay());
}

void CXTime::FormatToOdbcTime(CTString& clText) const {
    clText.printf("{t '%02d:%02d:%02d.%03d'}", nGetHour(), nGetMinute(), nGetSecond(), m_nMilliSecond);
}

void CXTime::FormatToOdbcTimeStamp(CTString& clText) const {
    clText.printf("{ts '%04d-%02d-%02d %02d:%02d:%02d.%03d'}", nGetYear(), nGetMonth(), nGetDay(), nGetHour(),
                  nGetMinute(), nGetSecond(), m_nMilliSecond);
}

void CXTime::FormatToOdbcDate(char* pszText) const {
    CopyText(*this, &CXTime::FormatToOdbcDate, pszText);
}

void CXTime::FormatToOdbcTime(char* pszText) const {
    CopyText(*this, &CXTime::FormatToOdbcTime, pszText);
}

void CXTime::FormatToOdbcTimeStamp(char* pszText) const {
    CopyText(*this, &CXTime::FormatToOdbcTimeStamp, pszText);
}

void CXTime::Format(const char* pszFormat, CTString& clText) const {
    char szText[TextSize];
    Format(pszFormat, szText);
    clText.Set(szText);
}

void CXTime::Format(const char* pszFormat, char* pszText) const {
    const CClassicLocaleScope clLocale;
    // The buffer must hold `TextSize` bytes, whatever the format. `strftime` returns 0 for a text
    // that does not fit, leaving the buffer unspecified, and also for an empty result; the
    // terminator covers both.
    if (std::strftime(pszText, TextSize, pszFormat, &m_stTime) == 0) *pszText = '\0';
}

// Only the sign is an order; the size depends on the field. 1 March against 28 February of one
// year gives 1, from the months. Fields are compared as they stand, so 32 January differs from 1
// February.
int CXTime::snCompare(const tm* pstFirst, const tm* pstSecond) {
    for (const auto pnField : {&tm::tm_year, &tm::tm_mon, &tm::tm_mday, &tm::tm_hour, &tm::tm_min, &tm::tm_sec})
        if (const int nDifference = pstFirst->*pnField - pstSecond->*pnField) return nDifference;
    return 0;
}

// The order is weak because equal values may still differ in weekday, day of the year or
// daylight-saving flag, which take no part.
std::weak_ordering CXTime::operator<=>(const CXTime& clOther) const {
    const int nDifference = snCompare(&m_stTime, &clOther.m_stTime);
    return nDifference != 0 ? nDifference <=> 0 : m_nMilliSecond <=> clOther.m_nMilliSecond;
}

bool CXTime::bBissextile(int nYear) {
    return nYear % 4 == 0 && (nYear % 100 != 0 || nYear % 400 == 0);
}

int CXTime::nGetDayInMonth(int nYear, int nMonth) {
    static constexpr int anDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (nMonth < 1 || nMonth > 12) return -1;
    return nMonth == 2 && bBissextile(nYear) ? 29 : anDays[nMonth - 1];
}
