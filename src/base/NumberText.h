#pragma once

#include <cstdint>

// The digits of a value in a base from 2 to 36, in lower case, after a "-" when it is negative. The output is
// terminated and returned; 66 characters hold any value.

char* ui64toa(uint64_t ullValue, char* pszOut, int nBase);
char* i64toa(int64_t llValue, char* pszOut, int nBase);
wchar_t* ui64tow(uint64_t ullValue, wchar_t* pszOut, int nBase);
wchar_t* i64tow(int64_t llValue, wchar_t* pszOut, int nBase);

inline char* ultoa(uint32_t dwValue, char* pszOut, int nBase) {
    return ui64toa(dwValue, pszOut, nBase);
}
inline char* ltoa(int32_t nValue, char* pszOut, int nBase) {
    return i64toa(nValue, pszOut, nBase);
}
inline char* itoa(int nValue, char* pszOut, int nBase) {
    return i64toa(nValue, pszOut, nBase);
}
inline wchar_t* ultow(uint32_t dwValue, wchar_t* pszOut, int nBase) {
    return ui64tow(dwValue, pszOut, nBase);
}
inline wchar_t* ltow(int32_t nValue, wchar_t* pszOut, int nBase) {
    return i64tow(nValue, pszOut, nBase);
}
inline wchar_t* itow(int nValue, wchar_t* pszOut, int nBase) {
    return i64tow(nValue, pszOut, nBase);
}

/// Reads the leading hexadecimal digits; `nDigits` receives their number.
uint64_t nGetEntierHexa(const char* psz, int& nDigits);
/// Reads the leading real number, whose decimal mark is a point whatever the locale.
double wtof(const wchar_t* psz);
