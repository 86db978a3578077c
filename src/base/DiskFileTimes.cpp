#include <ctime>

#include "base/DiskFile.h"
#include "base/DiskFileInternal.h"
#include "base/WinTime.h"

namespace {
constexpr int DosFirstYear = 1980;
}  // namespace

bool CDiskFile::bGetTime(_stXFILETIME* pstCreation, _stXFILETIME* pstAccess, _stXFILETIME* pstWrite) const {
    FILETIME stCreation;
    FILETIME stAccess;
    FILETIME stWrite;
    return GetFileTime(m_hFile, &stCreation, &stAccess, &stWrite) &&
           (!pstCreation || bFileTimeToSystemTime(&stCreation, pstCreation)) &&
           (!pstAccess || bFileTimeToSystemTime(&stAccess, pstAccess)) &&
           (!pstWrite || bFileTimeToSystemTime(&stWrite, pstWrite));
}

bool CDiskFile::bSetTime(const _stXFILETIME*, const _stXFILETIME* pstAccess, const _stXFILETIME* pstWrite) {
    FILETIME stAccess;
    FILETIME stWrite;
    return (!pstAccess || bSystemTimeToFileTime(pstAccess, &stAccess)) &&
           (!pstWrite || bSystemTimeToFileTime(pstWrite, &stWrite)) &&
           bSetTime(nullptr, pstAccess ? &stAccess : nullptr, pstWrite ? &stWrite : nullptr);
}

bool CDiskFile::bSetTime(const FILETIME* pstCreation, const FILETIME* pstAccess, const FILETIME* pstWrite) {
    return SetFileTime(m_szPath, pstCreation, pstAccess, pstWrite);
}

bool CDiskFile::bGetLastModificationTime(const char* pszPath, _stXFILETIME* pstTime, CXError* pclError) {
    struct stat stStatus;
    if (stat(sWithSlashes(pszPath).c_str(), &stStatus) != 0 || !(stStatus.st_mtime >= 0 || bFailWith(EOVERFLOW)))
        return bReport(false, pclError, {pszPath}, err::FileStatusFailed, pszPath);

    tm stLocal;
    const bool bConverted = localtime_r(&stStatus.st_mtime, &stLocal) != nullptr;
    if (bConverted) {
        const auto w = [](int nField) { return static_cast<uint16_t>(nField); };
        *pstTime = {w(stLocal.tm_year + 1900),
                    w(stLocal.tm_mon + 1),
                    w(stLocal.tm_mday),
                    w(stLocal.tm_hour),
                    w(stLocal.tm_min),
                    w(stLocal.tm_sec),
                    0};
    }
    return bReport(bConverted, pclError, {pszPath}, err::FileTimeInvalid, pszPath);
}

bool CDiskFile::bSystemTimeToFileTime(const _stXFILETIME* pstLocal, FILETIME* pstUtc) {
    const SYSTEMTIME stTime = {pstLocal->wYear,   pstLocal->wMonth,       0,
                               pstLocal->wDay,    pstLocal->wHour,        pstLocal->wMinute,
                               pstLocal->wSecond, pstLocal->wMilliseconds};
    FILETIME stLocal;
    return SystemTimeToFileTime(&stTime, &stLocal) && LocalFileTimeToFileTime(&stLocal, pstUtc);
}

bool CDiskFile::bFileTimeToSystemTime(const FILETIME* pstUtc, _stXFILETIME* pstLocal) {
    FILETIME stLocal;
    SYSTEMTIME stTime;
    if (!FileTimeToLocalFileTime(pstUtc, &stLocal) || !FileTimeToSystemTime(&stLocal, &stTime)) return false;
    *pstLocal = {stTime.wYear,   stTime.wMonth,  stTime.wDay,         stTime.wHour,
                 stTime.wMinute, stTime.wSecond, stTime.wMilliseconds};
    return true;
}

int CDiskFile::nCompareSystemTime(const _stXFILETIME* pstA, const _stXFILETIME* pstB) {
    using T = _stXFILETIME;
    for (const auto pwField : {&T::wYear, &T::wMonth, &T::wDay, &T::wHour, &T::wMinute, &T::wSecond, &T::wMilliseconds})
        if (const int nDifference = pstB->*pwField - pstA->*pwField) return nDifference;
    return 0;
}

bool CDiskFile::bSystemTimeToDosFileTime(const _stXFILETIME* pstTime, uint32_t* pdwDosTime) {
    const auto dwField = [](int nValue, int nShift, int nBits) {
        return (static_cast<uint32_t>(nValue) & ((1u << nBits) - 1)) << nShift;
    };
    *pdwDosTime = dwField(pstTime->wYear - DosFirstYear, 25, 7) | dwField(pstTime->wMonth, 21, 4) |
                  dwField(pstTime->wDay, 16, 5) | dwField(pstTime->wHour, 11, 5) | dwField(pstTime->wMinute, 5, 6) |
                  dwField(pstTime->wSecond / 2, 0, 5);
    return true;
}

bool CDiskFile::bDosFileTimeToSystemTime(uint32_t dwDosTime, _stXFILETIME* pstTime) {
    const auto wField = [&](int nShift, int nBits) {
        return static_cast<uint16_t>(dwDosTime >> nShift & ((1u << nBits) - 1));
    };
    *pstTime = {wField(25, 7), wField(21, 4), wField(16, 5), wField(11, 5), wField(5, 6), wField(0, 5), 0};
    pstTime->wYear += DosFirstYear;
    pstTime->wSecond *= 2;
    return true;
}
