// Clocks and calendar conversions under their Windows names. File times are converted in whole seconds.
#pragma once

#include <cstdint>
#include <ctime>

#include "base/WinTypes.h"

/// Milliseconds of the time of day. Wraps: compare differences only.
uint32_t GetTickCount();
/// Suspends the calling thread for the whole time, whatever signals arrive.
void Sleep(uint32_t dwMilliseconds);

void GetSystemTime(SYSTEMTIME* pstTime);
void GetLocalTime(SYSTEMTIME* pstTime);
/// Sets the system's clock.
bool SetLocalTime(const SYSTEMTIME* pstTime);

/// From and to seconds since 1970.
FILETIME stFileTimeFromSeconds(time_t tSeconds);
time_t tSecondsFromFileTime(const FILETIME& stTime);

/// False when the date lies outside the range of a file time.
bool SystemTimeToFileTime(const SYSTEMTIME* pstTime, FILETIME* pstFileTime);
bool FileTimeToSystemTime(const FILETIME* pstFileTime, SYSTEMTIME* pstTime);
bool LocalFileTimeToFileTime(const FILETIME* pstLocal, FILETIME* pstUtc);
bool FileTimeToLocalFileTime(const FILETIME* pstUtc, FILETIME* pstLocal);

/// Each time may be null. The creation time is that of the last change of status.
bool GetFileTime(int fd, FILETIME* pstCreation, FILETIME* pstAccess, FILETIME* pstWrite);
/// A null time keeps its value. The creation time is ignored.
bool SetFileTime(const char* pszPath, const FILETIME* pstCreation, const FILETIME* pstAccess, const FILETIME* pstWrite);
