#pragma once

// Helpers on zero-terminated 8-bit and wide texts. Texts must not be null unless a comment allows it. A length
// of -1 runs up to the terminator. Three-way comparisons return -1, 0 or 1. Nothing depends on the C locale.

#include <cstddef>
#include <cstdint>

#include "base/CharTables.h"
#include "base/XMalloc.h"

/// The mode of comparisons and mappings.
namespace strmode {
inline constexpr uint32_t Exact = 0;
inline constexpr uint32_t IgnoreCase = 1;
inline constexpr uint32_t IgnoreAccents = 2;
inline constexpr uint32_t IgnoreCaseAndAccents = IgnoreCase | IgnoreAccents;
inline constexpr uint32_t IgnorePunctuation = 4;   ///< Every byte that is neither letter nor digit.
inline constexpr uint32_t DropWhiteSpace = 0x800;  ///< `STR_nTransforme` only.
inline constexpr uint32_t Unused = 0x10000;        ///< `STR_nCompare` accepts it and leaves it out.
inline constexpr uint32_t CurrentAlphabet = 0x10000000;
inline constexpr uint32_t Collation = 0x20000000;  ///< `STR_nCompareRespecteNumerique` only.
}  // namespace strmode

/// The application language's comparison options.
namespace stropt {
inline constexpr int TrimBlanks = 0x01;
inline constexpr int IgnorePunctuation = 0x02;
inline constexpr int IgnoreAccents = 0x04;
inline constexpr int Collation = 0x08;
inline constexpr int IgnoreCase = 0x10;
inline constexpr int UpperCase = 0x20;
inline constexpr int LowerCase = 0x40;
inline constexpr int RespectNumbers = 0x80;
}  // namespace stropt

/// Results of `STR_CompareStringEx`.
namespace strorder {
inline constexpr int Less = 1;
inline constexpr int Equal = 2;
inline constexpr int Greater = 3;
}  // namespace strorder

// ---- Character classes (ASCII only)

constexpr bool bEstUnChiffre(char c) {
    return c >= '0' && c <= '9';
}
constexpr int nGetChiffre(char c) {
    return c - '0';
}
constexpr bool bExtendedASCII(char c) {
    return static_cast<uint8_t>(c) >= 0x80;
}
constexpr bool bMajuscule(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool bMinuscule(char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool bUnprintable(char c) {
    return static_cast<uint8_t>(c) < ' ';
}
constexpr bool bPonctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '_');
}
/// `isspace`, `toupper` and `tolower` as the "C" locale has them.
constexpr bool bAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr char cAsciiUpper(char c) {
    return bMinuscule(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char cAsciiLower(char c) {
    return bMajuscule(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
/// 0 to 35 for a digit or a letter of either case, else -1.
constexpr int nDigitValue(char c) {
    if (bEstUnChiffre(c)) return nGetChiffre(c);
    return bMinuscule(cAsciiLower(c)) ? cAsciiLower(c) - 'a' + 10 : -1;
}
/// True for the empty text too.
bool bEstUnNombreEntierNaturel(const char* psz);
/// False for null.
bool bEstDuTexteRTF(const char* psz);

// ---- Case, in place, through the default tables

void STR_ToUpper(char* psz);
void STR_ToLower(char* psz);

// ---- Comparison of 8-bit texts

/// Compares through the default tables and returns a `strorder` value. Bytes are ordered as signed, so 0x80 to
/// 0xFF sort before ASCII. Under `strmode::IgnorePunctuation` the bytes that one text has left when the other
/// ends still count. A mode above 7 compares nothing.
int STR_CompareStringEx(uint32_t dwMode, const char* pA, int32_t nA, const char* pB, int32_t nB);

inline int STR_nCompare(const char* pszA, const char* pszB, uint32_t dwMode = strmode::Exact) {
    return STR_CompareStringEx(dwMode & ~(strmode::CurrentAlphabet | strmode::Unused), pszA, -1, pszB, -1) -
           strorder::Equal;
}
inline int STR_nNCompare(const char* pszA, const char* pszB, int32_t nLength, uint32_t dwMode = strmode::Exact) {
    return STR_CompareStringEx(dwMode & ~strmode::CurrentAlphabet, pszA, nLength, pszB, nLength) - strorder::Equal;
}
inline int STR_nAcCompare(const char* pszA, const char* pszB, uint32_t dwMode = strmode::Exact) {
    return STR_nCompare(pszA, pszB, dwMode | strmode::IgnoreAccents);
}
inline int STR_nUpCompare(const char* pszA, const char* pszB, uint32_t dwMode = strmode::Exact) {
    return STR_nCompare(pszA, pszB, dwMode | strmode::IgnoreCase);
}
/// Null sorts before any text, the empty one included.
int STR_nNullCompare(const char* pszA, const char* pszB, uint32_t dwMode = strmode::Exact);
int STR_nNullNCompare(const char* pszA, const char* pszB, int32_t nLength, uint32_t dwMode = strmode::Exact);
/// Null is the empty text.
int STR_nEmptyNullCompare(const char* pszA, const char* pszB, uint32_t dwMode = strmode::Exact);
/// Whether the text begins with the prefix, case and accents ignored.
bool STR_bDebut(const char* pszPrefix, const char* pszText);
/// The comparison of names: case and accents ignored, bytes unsigned, whatever the current alphabet.
int STR_nCmpLogiqueAnsiFast(const char* pszA, const char* pszB);
int STR_nCompareCharSouple(char cA, char cB);
inline bool STR_bWhiteCharOrPunct(char c) {
    return (pbyCharType_Latin1[static_cast<uint8_t>(c)] & chartype::Ignorable) != 0;
}
/// Compares ranks in the collation order.
int STR_nCompareCharLexico(char cA, char cB, uint32_t dwMode);
/// Runs of digits compare by value; between texts that differ only by leading zeros, more zeros sort first.
int STR_nCompareRespecteNumerique(const char* pA, uint32_t dwA, const char* pB, uint32_t dwB, uint32_t dwMode);
/// The `strmode` of `stropt` options.
uint32_t OptionKL2FlagSTR(int nOptions);
/// Writes at most `nLength` bytes and no terminator; returns their number.
int STR_PrepareChaine(char* pOut, const char* pIn, int nLength, int nOptions);
/// Compares under `stropt` options and the current alphabet.
int STR_ChaineCompare(const char* pA, int nA, const char* pB, int nB, int nOptions);

// ---- Comparison of wide texts

/// Orders by the bytes of the characters as they lie in memory, then by length.
int STR_nCompareStringLexicoW(const wchar_t* pA, int nA, const wchar_t* pB, int nB, uint32_t dwMode = 0);
/// These two only tell equal (0) from different (-1).
constexpr int STR_nCompareCharLexicoW(wchar_t cA, wchar_t cB, uint32_t /*dwMode*/ = 0) {
    return cA == cB ? 0 : -1;
}
constexpr int STR_nCompareCharSoupleW(wchar_t cA, wchar_t cB) {
    return cA == cB ? 0 : -1;
}
constexpr bool STR_bWhiteCharOrPunctW(wchar_t) {
    return false;
}
int STR_nCompareRespecteNumeriqueW(const wchar_t* pA, uint32_t dwA, const wchar_t* pB, uint32_t dwB, uint32_t dwMode);
/// The options apply to the characters that code page 1252 has; the others stay as they are.
int STR_PrepareChaineW(wchar_t* pOut, const wchar_t* pIn, int nLength, int nOptions);
int STR_ChaineCompareW(const wchar_t* pA, int nA, const wchar_t* pB, int nB, int nOptions);

// ---- Searching (null when absent)

/// Ignores case through the default upper-case table.
const char* STR_pszUpStrstr(const char* pszText, const char* pszPattern);
/// The first occurrence that lies wholly within the first `nLength` bytes; the second form ignores ASCII case.
const char* STR_strnstrA(const char* pszText, const char* pszPattern, size_t nLength);
const char* STR_strnistrA(const char* pszText, const char* pszPattern, size_t nLength);
/// The last byte of the text that belongs to the set.
const char* STRRPBRK(const char* pszText, const char* pszSet);
/// The last occurrence that begins at or before offset `nFrom`.
const char* STRRSTR(const char* pszText, int nFrom, const char* pszPattern);

// ---- Blanks, trimming and filling, in place. The `Suppress` functions and `STR_Complete` accept null.

void STR_SuppressRightSpaces(char* psz);
void STR_SuppressLeftSpaces(char* psz);
void STR_SuppressSideSpaces(char* psz);
void STR_SuppressAllSpaces(char* psz);
inline void STR_SuppressRightSpacesA(char* psz) {
    STR_SuppressRightSpaces(psz);
}
inline void STR_SuppressLeftSpacesA(char* psz) {
    STR_SuppressLeftSpaces(psz);
}
void STR_SuppressRightCar(char* psz, char c);
void STR_SuppressLeftCar(char* psz, char c);
void STR_SuppressSideCar(char* psz, char c);
/// False for null.
bool STR_bContainSpace(const char* psz);
/// True when the text holds nothing but tabs, line ends and spaces.
bool STR_bNeContientRienDeLisible(const char* psz);
/// Pads or cuts the text to `nSize` - 1 bytes.
void STR_Complete(char* psz, size_t nSize, char cPad);

enum eELLIPSISPOSITION : int { eEllipsisEnd = 0, eEllipsisMiddle = 1, eEllipsisStart = 2 };
/// Shortens a text to `nMax` bytes with "...". The output needs `nMax` + 1 bytes, and is untouched below 3.
void STR_Ellipsis(char* pszOut, const char* pszIn, size_t nMax, eELLIPSISPOSITION eWhere);

// ---- Bounded copies. `nSize` is that of the whole output buffer, which is always terminated unless the size
// is 0. They return the number of bytes copied.

int32_t STR_nLen(const char* psz, int32_t nMax);
int32_t STR_nCopy(char* pszOut, size_t nSize, const char* pszIn, int32_t nLength = -1);
int32_t STR_nCat(char* pszOut, size_t nSize, const char* pszIn, int32_t nLength = -1);
inline int32_t STR_nCut(char* pszOut, size_t nSize, const char* pszIn) {
    return STR_nCopy(pszOut, nSize, pszIn);
}
inline int32_t STR_nCatCut(char* pszOut, size_t nSize, const char* pszIn) {
    return STR_nCat(pszOut, nSize, pszIn);
}

// ---- New texts on the C heap, freed with `STR_Delete` or held in a `CHeapPtr`. When memory is exhausted the
// `x` forms throw `CXExceptionMemory` and the others return null or false. A null source is the empty text.

/// Room for `nLength` characters and a terminator.
char* STR_pszCreate(size_t nLength);
char* STR_xpszCreate(size_t nLength);
wchar_t* STR_pszCreateW(size_t nLength);
char* STR_pszCreate(const char* psz);
char* STR_xpszCreate(const char* psz);
wchar_t* STR_pszCreateW(const wchar_t* psz);
/// At most the first `nLength` characters, in room for `nLength` and a terminator.
char* STR_pszCreate(size_t nLength, const char* psz);
char* STR_xpszCreate(size_t nLength, const char* psz);
wchar_t* STR_pszCreateW(size_t nLength, const wchar_t* psz);
char* STR_pszConcat(const char* pszA, const char* pszB, const char* pszC);
char* STR_xpszConcat(const char* pszA, const char* pszB, const char* pszC);
inline char* STR_pszCreateA(size_t nLength) {
    return STR_pszCreate(nLength);
}
inline char* STR_pszCreateA(const char* psz) {
    return STR_pszCreate(psz);
}
inline char* STR_xpszCreateA(const char* psz) {
    return STR_xpszCreate(psz);
}
inline char* STR_pszCreate(const char* pszA, const char* pszB) {
    return STR_pszConcat(pszA, pszB, "");
}
inline char* STR_xpszCreate(const char* pszA, const char* pszB) {
    return STR_xpszConcat(pszA, pszB, "");
}
inline char* STR_pszConcatPoint(const char* pszA, const char* pszB) {
    return STR_pszConcat(pszA, ".", pszB);
}
inline char* STR_xpszConcatPoint(const char* pszA, const char* pszB) {
    return STR_xpszConcat(pszA, ".", pszB);
}
/// A copy in upper case without accents.
char* STR_pszCreateStandard(const char* psz);
char* STR_xpszCreateStandard(const char* psz);
/// A failure keeps the old block.
void STR_xResize(char** ppsz, size_t nSize);
bool STR_bResize(char** ppsz, size_t nSize);
/// Replaces `*ppsz` by a copy of the text, which may lie in it. A failure leaves null.
void STR_xRedefine(char** ppsz, const char* pszText);
bool STR_bRedefine(char** ppsz, const char* pszText);
inline void STR_Delete(char* psz) {
    XMALLOC_Del_(psz);
}
inline void STR_DeleteA(char* psz) {
    XMALLOC_Del_(psz);
}
inline void STR_DeleteW(wchar_t* psz) {
    XMALLOC_Del_(psz);
}

// ---- Mapping to key bytes. The output may be the input.

/// Maps a text under a `strmode` (case goes up or down by `bUpper`), cut to `nSize` - 1 bytes and terminated.
/// Returns its length. A mode above 7 gives the empty text.
int32_t STR_nMapStringEx(uint32_t dwMode, char* pszOut, size_t nSize, const char* pIn, int32_t nLength, bool bUpper);
/// The size that `STR_nMapStringEx` needs, terminator included.
int32_t STR_nGetMapStringLenEx(uint32_t dwMode, const char* pIn, int32_t nLength);
/// Maps the whole text into a new one and returns its length; null and 0 when memory is exhausted.
int32_t STR_nCreateMapString(uint32_t dwMode, char** ppszOut, const char* pszIn);
/// Maps exactly `nCount` bytes, zeros included, and returns how many it wrote; adds no terminator.
size_t STR_nMapBytes(uint32_t dwMode, char* pOut, const char* pIn, size_t nCount, bool bUpper);
/// Returns 0 for a byte that the mode drops, else 1.
int STR_nMapCharEx(uint32_t dwMode, char* pcOut, char c, bool bUpper);
/// Returns 1.
inline int STR_nMapCharIgnoreCaseAccent(char* pcOut, char c) {
    *pcOut = static_cast<char>(pToNoAccentUpper_Latin1[static_cast<uint8_t>(c)]);
    return 1;
}
/// Writes exactly `nSize` bytes: the collation rank of each byte of the text, then zeros.
void STR_MapStringSortEx(char* pOut, size_t nSize, const char* pIn, int32_t nLength, bool bCurrentAlphabet);
/// `STR_nMapStringEx` to upper case, which also knows `strmode::DropWhiteSpace` with the case and accent bits.
int32_t STR_nTransforme(uint32_t dwMode, char* pszOut, size_t nSize, const char* pIn, int32_t nLength);

// ---- Code pages. The output is a new terminated text; the count, which may be null, includes the source's
// terminator when the length is -1. An empty or rejected input gives false, a null output and a count of 0.
// They throw `CXExceptionMemory`.

bool __STR_CharToWChar(const char* pIn, int nLength, uint32_t nCodePage, wchar_t** ppszOut, int* pnCount,
                       int nFlags = 0);
bool __STR_WCharToChar(const wchar_t* pIn, int nLength, char** ppszOut, int* pnCount, int nCodePage);
/// From code page 1252.
bool STR_CharToWChar(wchar_t** ppszOut, const char* pszIn);
/// A null input gives a null output and true.
bool STR_CharToWChar_CurrentCharset(wchar_t** ppszOut, const char* pIn, int nFlags = 0, int nLength = -1);
bool STR_WCharToChar_CurrentCharset(char** ppszOut, const wchar_t* pIn, int nLength = -1);
bool STR_CharToWChar_AnyCodepage(const char* pIn, int nLength, int nCodePage, wchar_t** ppszOut, int* pnCount,
                                 int nFlags = 0);
bool STR_WCharToChar_AnyCodepage(const wchar_t* pIn, int nLength, char** ppszOut, int* pnCount, int nCodePage);
/// Between equal code pages the bytes are copied, and the count leaves the terminator out.
bool STR_CharToChar_AnyCodepage(const char* pIn, int nLength, int nFrom, char** ppszOut, int* pnCount, int nTo);
/// One byte; 0 when it cannot be converted.
wchar_t STR_CharToWChar(char c, int nFlags, uint32_t nCodePage);
wchar_t STR_CharToWChar_CurrentCharset(char c, int nFlags = 0);
/// A new text with every occurrence replaced; null when the text or `pszOld` is empty.
wchar_t* STR_RemplaceW(const wchar_t* pszText, const wchar_t* pszOld, const wchar_t* pszNew);
