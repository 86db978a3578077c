#pragma once

#include <cstdint>

/// Windows code-page numbers.
namespace codepage {
inline constexpr uint32_t Thai = 874;
inline constexpr uint32_t Japanese = 932;
inline constexpr uint32_t SimplifiedChinese = 936;
inline constexpr uint32_t Korean = 949;
inline constexpr uint32_t TraditionalChinese = 950;
inline constexpr uint32_t CentralEuropean = 1250;
inline constexpr uint32_t Cyrillic = 1251;
inline constexpr uint32_t Western = 1252;
inline constexpr uint32_t Greek = 1253;
inline constexpr uint32_t Turkish = 1254;
inline constexpr uint32_t Hebrew = 1255;
inline constexpr uint32_t Arabic = 1256;
inline constexpr uint32_t Baltic = 1257;
inline constexpr uint32_t Vietnamese = 1258;
inline constexpr uint32_t Johab = 1361;
inline constexpr uint32_t Utf8 = 65001;
}  // namespace codepage

/// Windows character-set numbers.
namespace charset {
inline constexpr int Western = 0;
inline constexpr int Default = 1;
inline constexpr int Unspecified = 127;
inline constexpr int Japanese = 128;
inline constexpr int Korean = 129;
inline constexpr int Johab = 130;
inline constexpr int SimplifiedChinese = 134;
inline constexpr int TraditionalChinese = 136;
inline constexpr int Greek = 161;
inline constexpr int Turkish = 162;
inline constexpr int Vietnamese = 163;
inline constexpr int Hebrew = 177;
inline constexpr int Arabic = 178;
inline constexpr int Baltic = 186;
inline constexpr int Cyrillic = 204;
inline constexpr int Thai = 222;
inline constexpr int CentralEuropean = 238;
inline constexpr int Oem = 255;
inline constexpr int Utf8 = 65001;
}  // namespace charset

/// 0 for an unknown character set.
uint32_t dwGetCodePageFromCharset(int nCharset);
/// The Windows language identifier of a character set; 0 when it has none.
uint16_t wGetLanguageID(int nCharset);
int nGetCharsetFromLanguage(uint16_t wLangId);
int GetCharSetFromLanguageID(uint32_t dwLangId);
/// Asks the C library for the character set's locale under its Windows name, which a stock Linux lacks.
void ChangeLocale(int nCharset);
/// An unknown code page is taken for 1252, here and in every conversion.
const char* CodePageToIConv(int nCodePage);

// Conversions. Lengths count characters or units; a source length of -1 runs up to and includes the terminator.
// They return the count written, or the count needed when the output is null or its size 0. They return 0 for a
// character that cannot be converted or an output that is too small, and never throw. Flags and default
// characters are ignored.

int MultiByteToWideChar(uint32_t nCodePage, uint32_t nFlags, const char* pSrc, int nSrc, wchar_t* pDst, int nDst);
int WideCharToMultiByte(uint32_t nCodePage, uint32_t nFlags, const wchar_t* pSrc, int nSrc, char* pDst, int nDst,
                        const char* pDefault = nullptr, int* pUsedDefault = nullptr);
int MultiByteToMultiByte(uint32_t nFromCodePage, const char* pSrc, int nSrc, uint32_t nToCodePage, char* pDst, int nDst,
                         uint32_t nFlags = 0);

/// For callers that cannot report a failure: a character that cannot be converted becomes "?".
int WideCharToMultiByteLossy(uint32_t nCodePage, const wchar_t* pSrc, int nSrc, char* pDst, int nDst);
int MultiByteToWideCharLossy(uint32_t nCodePage, const char* pSrc, int nSrc, wchar_t* pDst, int nDst);

/// One unit for one character, with no surrogate handling: record and key sizes rely on the equal count.
/// These two cut the text to a short output.
int WideCharToUTF16(const wchar_t* pSrc, int nSrc, uint16_t* pDst, int nDst);
int UTF16ToWideChar(const uint16_t* pSrc, int nSrc, wchar_t* pDst, int nDst);

/// Cuts the text to a short output.
int MultiByteToUTF16(uint32_t nCodePage, uint32_t nFlags, const char* pSrc, int nSrc, uint16_t* pDst, int nDst);
int UTF16ToMultiByte(uint32_t nCodePage, uint32_t nFlags, const uint16_t* pSrc, int nSrc, char* pDst, int nDst,
                     const char* pDefault = nullptr, int* pUsedDefault = nullptr);

/// These two zero the rest of the output. An output that fills up within ASCII text cuts it, unterminated;
/// under code page 65001 the bytes are copied and always terminated.
int UTF8ToMultiByte(uint32_t nCodePage, const char* pSrc, int nSrc, char* pDst, int nDst, uint32_t nFlags = 0,
                    const char* pDefault = nullptr, int* pUsedDefault = nullptr);
int MultiByteToUTF8(uint32_t nCodePage, const char* pSrc, int nSrc, char* pDst, int nDst, uint32_t nFlags = 0);

/// Bytes of the UTF-8 character at `psz`, fewer when it is cut short. The terminator is a character of 1 byte.
int UTF8Len(const char* psz);
inline const char* UTF8next(const char* psz) {
    return psz + UTF8Len(psz);
}
inline char* UTF8next(char* psz) {
    return psz + UTF8Len(psz);
}
