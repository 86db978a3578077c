#include "base/UnicodeText.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "base/CodePages.h"
#include "base/StringFunctions.h"

namespace {

int nLowered(uint16_t wUnit) {
    return wUnit <= 'Z' ? cAsciiLower(static_cast<char>(wUnit)) : wUnit;
}

}  // namespace

int MultiByteToUTF16_CurrentCharset(const char* pSrc, int nSrc, uint16_t* pDst, int nDst, uint32_t nFlags) {
    return MultiByteToUTF16(STR_dwGetCurrentCodePage(), nFlags, pSrc, nSrc, pDst, nDst);
}

int UTF8ToMultiByte_CurrentCharset(const char* pSrc, int nSrc, char* pDst, int nDst, uint32_t nFlags,
                                   const char* pDefault, int* pUsedDefault) {
    return UTF8ToMultiByte(STR_dwGetCurrentCodePage(), pSrc, nSrc, pDst, nDst, nFlags, pDefault, pUsedDefault);
}

int MultiByteToUTF8_CurrentCharset(const char* pSrc, int nSrc, char* pDst, int nDst, uint32_t nFlags) {
    return MultiByteToUTF8(STR_dwGetCurrentCodePage(), pSrc, nSrc, pDst, nDst, nFlags);
}

size_t utf16len(const uint16_t* psz) {
    return utf16nlen(psz, SIZE_MAX);
}

size_t utf16nlen(const uint16_t* psz, size_t nMax) {
    size_t nLength = 0;
    while (nLength < nMax && psz[nLength]) ++nLength;
    return nLength;
}

uint16_t* utf16ncpy(uint16_t* pDst, const uint16_t* pSrc, size_t nCount) {
    std::copy_n(pSrc, nCount, pDst);
    return pDst;
}

int utf16nicmp(const uint16_t* pszA, const uint16_t* pszB, size_t nMax) {
    for (size_t i = 0; i < nMax && (pszA[i] || pszB[i]); ++i)
        if (const int nDifference = nLowered(pszA[i]) - nLowered(pszB[i])) return nDifference;
    return 0;
}

const uint16_t* utf16niutf16(const uint16_t* pszText, const uint16_t* pszPattern, size_t nMax) {
    const size_t nPatternLength = utf16len(pszPattern);
    if (nPatternLength == 0) return pszText;
    for (; nMax >= nPatternLength && *pszText; ++pszText, --nMax)
        if (utf16nicmp(pszText, pszPattern, nPatternLength) == 0) return pszText;
    return nullptr;
}

char* pszXSTR2CSTR(const char* psz) {
    return STR_pszCreate(psz);
}

char* pszCSTR2XSTR(const char* psz) {
    return STR_pszCreate(psz);
}

wchar_t* pszXSTR2WSTR(const char* psz, int32_t nLength) {
    if (nLength < 0) nLength = psz ? STR_nLen(psz, -1) : 0;
    wchar_t* pszWide = STR_pszCreateW(nLength);
    if (pszWide) MultiByteToWideCharLossy(codepage::Western, psz, nLength, pszWide, nLength);
    return pszWide;
}

char* pszWSTR2XSTR(const wchar_t* psz, int32_t nLength, int nCodePage) {
    if (nLength < 0) nLength = psz ? static_cast<int32_t>(std::wcslen(psz)) : 0;
    const int nBytes = WideCharToMultiByteLossy(nCodePage, psz, nLength, nullptr, 0);
    char* pszText = STR_pszCreate(nBytes);
    if (pszText) WideCharToMultiByteLossy(nCodePage, psz, nLength, pszText, nBytes);
    return pszText;
}

char* pszChar2UTF8(const char* psz) {
    const CHeapPtr<wchar_t> pszWide(pszXSTR2WSTR(psz));
    return pszWide ? pszWSTR2XSTR(pszWide.get(), -1, codepage::Utf8) : nullptr;
}

int nGetUTF8Len(const wchar_t* psz) {
    return WideCharToMultiByte(codepage::Utf8, 0, psz, -1, nullptr, 0);
}

int nGetUNICODELen(const char* psz) {
    return MultiByteToWideChar(codepage::Western, 0, psz, -1, nullptr, 0);
}

char* my_strlwr(char* psz) {
    std::transform(psz, psz + std::strlen(psz), psz, cAsciiLower);
    return psz;
}

char* my_strupr(char* psz) {
    std::transform(psz, psz + std::strlen(psz), psz, cAsciiUpper);
    return psz;
}

wchar_t* wcsset(wchar_t* psz, wchar_t c) {
    return wcsnset(psz, c, std::wcslen(psz));
}

wchar_t* wcsnset(wchar_t* p, wchar_t c, size_t nCount) {
    return std::wmemset(p, c, nCount);
}
