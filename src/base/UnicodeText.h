#pragma once

#include <cstddef>
#include <cstdint>

// ---- The conversions of CodePages.h in the current code page

int MultiByteToUTF16_CurrentCharset(const char* pSrc, int nSrc, uint16_t* pDst, int nDst, uint32_t nFlags = 0);
int UTF8ToMultiByte_CurrentCharset(const char* pSrc, int nSrc, char* pDst, int nDst, uint32_t nFlags = 0,
                                   const char* pDefault = nullptr, int* pUsedDefault = nullptr);
int MultiByteToUTF8_CurrentCharset(const char* pSrc, int nSrc, char* pDst, int nDst, uint32_t nFlags = 0);

// ---- UTF-16 texts, counted in units

size_t utf16len(const uint16_t* psz);
size_t utf16nlen(const uint16_t* psz, size_t nMax);
/// Copies exactly `nCount` units, whatever they are.
uint16_t* utf16ncpy(uint16_t* pDst, const uint16_t* pSrc, size_t nCount);
/// Ignores the case of ASCII letters; returns the difference of the first units that differ.
int utf16nicmp(const uint16_t* pszA, const uint16_t* pszB, size_t nMax);
/// The first occurrence under `utf16nicmp` that lies within the first `nMax` units, or null.
const uint16_t* utf16niutf16(const uint16_t* pszText, const uint16_t* pszPattern, size_t nMax);

// ---- New terminated texts on the C heap, freed with `STR_Delete` or `STR_DeleteW`; null when memory is
// exhausted. A length of -1 is the whole text. A character that cannot be converted becomes "?".

char* pszXSTR2CSTR(const char* psz);
char* pszCSTR2XSTR(const char* psz);
/// From code page 1252.
wchar_t* pszXSTR2WSTR(const char* psz, int32_t nLength = -1);
char* pszWSTR2XSTR(const wchar_t* psz, int32_t nLength, int nCodePage);
/// From code page 1252.
char* pszChar2UTF8(const char* psz);

/// UTF-8 bytes needed, terminator included.
int nGetUTF8Len(const wchar_t* psz);
/// Wide characters needed for a text of code page 1252, terminator included.
int nGetUNICODELen(const char* psz);

// ---- In place; they return their argument. Only ASCII letters change case.

char* my_strlwr(char* psz);
char* my_strupr(char* psz);
wchar_t* wcsset(wchar_t* psz, wchar_t c);
wchar_t* wcsnset(wchar_t* p, wchar_t c, size_t nCount);

/// Converts the HTML character reference that begins the text (of `nLength` bytes, or -1) to terminated UTF-8
/// in `pszOut`, which has at least 8 bytes. Returns the length of the reference, 0 when there is none.
int nConvertHTML_UTF8(const char* psz, int nLength, char* pszOut);
