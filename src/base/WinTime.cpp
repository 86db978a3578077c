/*
 * Reads and sets the system clock, and converts between Windows calendar records, 64-bit file
 * times and Unix seconds. Conversions pass through seconds since 1970 and the C library's tm:
 * stFromCalendar and stToCalendar serve the record side, stFileTimeFromSeconds and
 * tSecondsFromFileTime the file time side. Pairing gmtime_r and timegm keeps a conversion in UTC,
 * while localtime_r and mktime bring in the local zone. Nothing is remembered here between calls.
 */
#include "base/WinTime.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

constexpr int64_t TicksPerSecond = 10'000'000;
constexpr int64_t SecondsFrom1601To1970 = 11'644'473'600;
constexpr int FirstCalendarYear = 1900;
constexpr long NanosecondsPerMillisecond = 1'000'000;

timespec stNow() {
    timespec stTime{};
    clock_gettime(CLOCK_REALTIME, &stTime);
    return stTime;
}

SYSTEMTIME stFromCalendar(const tm& stCalendar, long nNanoseconds) {
    // The braces below refuse implicit narrowing, hence the cast. Even the largest 64-bit tick
    // count falls near the year 60055, so a year taken from a file time fits 16 bits.
    const auto w = [](long n) { return static_cast<uint16_t>(n); };
    return {w(stCalendar.tm_year + FirstCalendarYear),
            w(stCalendar.tm_mon + 1),
            w(stCalendar.tm_wday),
            w(stCalendar.tm_mday),
            w(stCalendar.tm_hour),
            w(stCalendar.tm_min),
            w(stCalendar.tm_sec),
            w(nNanoseconds / NanosecondsPerMillisecond)};
}

tm stToCalendar(const SYSTEMTIME& stTime) {
    tm stCalendar{};
    stCalendar.tm_year = stTime.wYear - FirstCalendarYear;
    stCalendar.tm_mon = stTime.wMonth - 1;
    stCalendar.tm_mday = stTime.wDay;
    stCalendar.tm_hour = stTime.wHour;
    stCalendar.tm_min = stTime.wMinute;
    stCalendar.tm_sec = stTime.wSecond;
    // Lets mktime work out whether summer time applies on that date; timegm works in UTC, where
    // the question does not arise.
    stCalendar.tm_isdst = -1;
    return stCalendar;
}

bool bStoreFileTime(time_t tSeconds, FILETIME* pstOut) {
    // The lower bound gives tick 0; the upper one, 910692730085 seconds, gives a count that still
    // fits a signed 64-bit integer. Outside them *pstOut stays untouched.
    if (tSeconds < -SecondsFrom1601To1970 || tSeconds > INT64_MAX / TicksPerSecond - SecondsFrom1601To1970)
        return false;
    *pstOut = stFileTimeFromSeconds(tSeconds);
    return true;
}

}  // namespace

uint32_t GetTickCount() {
    const timespec stTime = stNow();
    return static_cast<uint32_t>(stTime.tv_sec * 1000 + stTime.tv_nsec / NanosecondsPerMillisecond);
}

void Sleep(uint32_t dwMilliseconds) {
    timespec stLeft{dwMilliseconds / 1000, dwMilliseconds % 1000 * NanosecondsPerMillisecond};
    // An interrupted nanosleep writes the time still to wait into stLeft, so the next round sleeps
    // only for the remainder. Any other error ends the wait.
    while (nanosleep(&stLeft, &stLeft) != 0 && errno == EINTR) {
    }
}

void GetSystemTime(SYSTEMTIME* pstTime) {
    const timespec stTime = stNow();
    tm stCalendar{};
    gmtime_r(&stTime.tv_sec, &stCalendar);
    *pstTime = stFromCalendar(stCalendar, stTime.tv_nsec);
}

void GetLocalTime(SYSTEMTIME* pstTime) {
    const timespec stTime = stNow();
    tm stCalendar{};
    localtime_r(&stTime.tv_sec, &stCalendar);
    *pstTime = stFromCalendar(stCalendar, stTime.tv_nsec);
}

bool SetLocalTime(const SYSTEMTIME* pstTime) {
    tm stCalendar = stToCalendar(*pstTime);
    const timespec stTime{mktime(&stCalendar), 0};
    // mktime reports failure as -1, which must be caught before it reaches the clock.
    return stTime.tv_sec != -1 && clock_settime(CLOCK_REALTIME, &stTime) == 0;
}

FILETIME stFileTimeFromSeconds(time_t tSeconds) {
    // A negative time wraps in the unsigned cast and the addition wraps it back: -1 becomes
    // 11644473599 seconds after 1601.
    const uint64_t qwTicks = (static_cast<uint64_t>(tSeconds) + SecondsFrom1601To1970) * TicksPerSecond;
    return {static_cast<uint32_t>(qwTicks), static_cast<uint32_t>(qwTicks >> 32)};
}

time_t tSecondsFromFileTime(const FILETIME& stTime) {
    // The high half is widened first, since shifting a 32-bit value by 32 is undefined.
    const uint64_t qwTicks = uint64_t{stTime.dwHighDateTime} << 32 | stTime.dwLowDateTime;
    // Dividing before the epoch is moved rounds down for dates before 1970 too: one tick before
    // 1970 gives -1, not 0.
    return static_cast<time_t>(qwTicks / TicksPerSecond) - SecondsFrom1601To1970;
}

bool SystemTimeToFileTime(const SYSTEMTIME* pstTime, FILETIME* pstFileTime) {
    tm stCalendar = stToCalendar(*pstTime);
    return bStoreFileTime(timegm(&stCalendar), pstFileTime);
}

bool FileTimeToSystemTime(const FILETIME* pstFileTime, SYSTEMTIME* pstTime) {
    const time_t tSeconds = tSecondsFromFileTime(*pstFileTime);
    tm stCalendar{};
    if (!gmtime_r(&tSeconds, &stCalendar)) return false;
    *pstTime = stFromCalendar(stCalendar, 0);
    return true;
}

bool LocalFileTimeToFileTime(const FILETIME* pstLocal, FILETIME* pstUtc) {
    // Reading the local time as if it were UTC recovers its wall clock fields, which mktime then
    // places in the local zone. With a zone one hour ahead of UTC, 12:00 becomes 11:00.
    const time_t tSeconds = tSecondsFromFileTime(*pstLocal);
    tm stCalendar{};
    if (!gmtime_r(&tSeconds, &stCalendar)) return false;
    stCalendar.tm_isdst = -1;  // gmtime says "standard time", which would put every summer date an hour out.
    return bStoreFileTime(mktime(&stCalendar), pstUtc);
}

bool FileTimeToLocalFileTime(const FILETIME* pstUtc, FILETIME* pstLocal) {
    const time_t tSeconds = tSecondsFromFileTime(*pstUtc);
    tm stCalendar{};
    return localtime_r(&tSeconds, &stCalendar) && bStoreFileTime(timegm(&stCalendar), pstLocal);
}

bool GetFileTime(int fd, FILETIME* pstCreation, FILETIME* pstAccess, FILETIME* pstWrite) {
    struct stat stStatus {};
    if (fstat(fd, &stStatus) != 0) return false;
    if (pstCreation) *pstCreation = stFileTimeFromSeconds(stStatus.st_ctime);
    if (pstAccess) *pstAccess = stFileTimeFromSeconds(stStatus.st_atime);
    if (pstWrite) *pstWrite = stFileTimeFromSeconds(stStatus.st_mtime);
    return true;
}

bool SetFileTime(const char* pszPath, const FILETIME* /*pstCreation*/, const FILETIME* pstAccess,
                 const FILETIME* pstWrite) {
    // With nothing to set, the path is not even looked up, so a missing file also gives true.
    if (!pstAccess && !pstWrite) return true;
    const auto stOrKept = [](const FILETIME* pstTime) {
        return pstTime ? timespec{tSecondsFromFileTime(*pstTime), 0} : timespec{0, UTIME_OMIT};
    };
    // utimensat expects the access time first and the modification time second.
    const timespec astTimes[] = {stOrKept(pstAccess), stOrKept(pstWrite)};
    return utimensat(AT_FDCWD, pszPath, astTimes, 0) == 0;
}
