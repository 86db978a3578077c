#include "base/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "base/CodePages.h"

namespace {

template <class Char>
std::basic_string_view<Char> svOf(const Char* psz) {
    return psz ? std::basic_string_view<Char>(psz) : std::basic_string_view<Char>();
}

template <class Fold>
const char* pFindFolded(std::string_view svText, std::string_view svPattern, Fold fold) {
    if (svPattern.empty()) return svText.data();
    const auto itFound = std::search(svText.begin(), svText.end(), svPattern.begin(), svPattern.end(),
                                     [fold](char cA, char cB) { return fold(cA) == fold(cB); });
    return itFound != svText.end() ? &*itFound : nullptr;
}

template <class Match>
void SuppressRight(char* psz, Match match) {
    if (!psz) return;
    size_t nLength = std::strlen(psz);
    while (nLength > 0 && match(psz[nLength - 1])) --nLength;
    psz[nLength] = '\0';
}

template <class Match>
void SuppressLeft(char* psz, Match match) {
    if (!psz) return;
    const char* pszRest = psz;
    while (*pszRest && match(*pszRest)) ++pszRest;
    if (pszRest != psz) std::memmove(psz, pszRest, std::strlen(pszRest) + 1);
}

template <class Char>
Char* pszAllocate(size_t nLength) {
    if (nLength >= PTRDIFF_MAX / sizeof(Char)) return nullptr;
    auto* psz = static_cast<Char*>(XMALLOC_pNew_((nLength + 1) * sizeof(Char)));
    if (psz) psz[0] = psz[nLength] = 0;
    return psz;
}

/// `nCount` is at most `nRoom`.
template <class Char>
Char* pszCopyOf(const Char* p, size_t nCount, size_t nRoom) {
    Char* psz = pszAllocate<Char>(nRoom);
    if (psz) *std::copy_n(p, nCount, psz) = 0;
    return psz;
}

template <class Char>
Char* xpszChecked(Char* psz) {
    if (!psz) throw CXExceptionMemory();
    return psz;
}

/// `convert(pOut, nRoom)` follows the rules of the code-page conversions.
template <class Char, class Convert>
bool bConvertToNew(Char** ppszOut, int* pnCount, Convert convert) {
    *ppszOut = nullptr;
    int nCount = convert(nullptr, 0);
    if (nCount > 0) {
        CHeapPtr<Char> pszText(xpszChecked(pszAllocate<Char>(nCount)));
        nCount = convert(pszText.get(), nCount);
        pszText.get()[nCount] = 0;
        if (nCount > 0) *ppszOut = pszText.release();
    }
    if (pnCount) *pnCount = nCount;
    return nCount > 0;
}

}  // namespace

// ---- Classes and searching

bool bEstUnNombreEntierNaturel(const char* psz) {
    while (bEstUnChiffre(*psz)) ++psz;
    return !*psz;
}

bool bEstDuTexteRTF(const char* psz) {
    constexpr int32_t nMarkLength = 6;
    return psz && (STR_nNCompare(psz, "{\\rtf1", nMarkLength, strmode::IgnoreCase) == 0 ||
                   STR_nNCompare(psz, "{\\rtf{", nMarkLength, strmode::IgnoreCase) == 0);
}

const char* STR_pszUpStrstr(const char* pszText, const char* pszPattern) {
    // The text is not measured first: a caller that walks from match to match stays linear.
    const auto byUpper = [](char c) { return pToUpper_Latin1[static_cast<uint8_t>(c)]; };
    for (;; ++pszText) {
        size_t i = 0;
        while (pszPattern[i] && byUpper(pszText[i]) == byUpper(pszPattern[i])) ++i;
        if (!pszPattern[i]) return pszText;
        if (!pszText[i]) return nullptr;
    }
}

const char* STR_strnstrA(const char* pszText, const char* pszPattern, size_t nLength) {
    return pFindFolded({pszText, strnlen(pszText, nLength)}, pszPattern, [](char c) { return c; });
}

const char* STR_strnistrA(const char* pszText, const char* pszPattern, size_t nLength) {
    return pFindFolded({pszText, strnlen(pszText, nLength)}, pszPattern, cAsciiUpper);
}

const char* STRRPBRK(const char* pszText, const char* pszSet) {
    const size_t nPos = std::string_view(pszText).find_last_of(pszSet);
    return nPos != std::string_view::npos ? pszText + nPos : nullptr;
}

const char* STRRSTR(const char* pszText, int nFrom, const char* pszPattern) {
    if (nFrom < 0) return nullptr;
    const std::string_view svText(pszText, strnlen(pszText, nFrom + std::strlen(pszPattern)));
    const size_t nPos = svText.rfind(pszPattern);
    return nPos != std::string_view::npos ? pszText + nPos : nullptr;
}

// ---- Blanks, trimming and filling

void STR_SuppressRightSpaces(char* psz) {
    SuppressRight(psz, bAsciiSpace);
}

void STR_SuppressLeftSpaces(char* psz) {
    SuppressLeft(psz, bAsciiSpace);
}

void STR_SuppressSideSpaces(char* psz) {
    STR_SuppressRightSpaces(psz);
    STR_SuppressLeftSpaces(psz);
}

void STR_SuppressAllSpaces(char* psz) {
    if (psz) *std::remove_if(psz, psz + std::strlen(psz), bAsciiSpace) = '\0';
}

void STR_SuppressRightCar(char* psz, char c) {
    SuppressRight(psz, [c](char cOther) { return cOther == c; });
}

void STR_SuppressLeftCar(char* psz, char c) {
    SuppressLeft(psz, [c](char cOther) { return cOther == c; });
}

void STR_SuppressSideCar(char* psz, char c) {
    STR_SuppressRightCar(psz, c);
    STR_SuppressLeftCar(psz, c);
}

bool STR_bContainSpace(const char* psz) {
    return psz && std::strchr(psz, ' ');
}

bool STR_bNeContientRienDeLisible(const char* psz) {
    return !psz[std::strspn(psz, "\t\n\r ")];
}

void STR_Complete(char* psz, size_t nSize, char cPad) {
    if (!psz || nSize == 0) return;
    std::fill(psz + strnlen(psz, nSize - 1), psz + nSize - 1, cPad);
    psz[nSize - 1] = '\0';
}

void STR_Ellipsis(char* pszOut, const char* pszIn, size_t nMax, eELLIPSISPOSITION eWhere) {
    constexpr std::string_view svDots = "...";
    if (nMax < svDots.size()) return;
    const size_t nLength = std::strlen(pszIn);
    if (nLength <= nMax) {
        std::memmove(pszOut, pszIn, nLength + 1);
        return;
    }
    const size_t nKept = nMax - svDots.size();
    size_t nHead = 0;
    switch (eWhere) {
    case eEllipsisEnd: nHead = nKept; break;
    case eEllipsisMiddle: nHead = nKept / 2; break;
    case eEllipsisStart: break;
    default: return;
    }
    const size_t nTail = nKept - nHead;
    std::memmove(pszOut, pszIn, nHead);
    svDots.copy(pszOut + nHead, svDots.size());
    std::memmove(pszOut + nMax - nTail, pszIn + nLength - nTail, nTail + 1);
}

// ---- Bounded copies

int32_t STR_nLen(const char* psz, int32_t nMax) {
    return static_cast<int32_t>(strnlen(psz, nMax < 0 ? INT32_MAX : nMax));
}

int32_t STR_nCopy(char* pszOut, size_t nSize, const char* pszIn, int32_t nLength) {
    return STR_nMapStringEx(strmode::Exact, pszOut, nSize, pszIn, nLength, true);
}

int32_t STR_nCat(char* pszOut, size_t nSize, const char* pszIn, int32_t nLength) {
    const size_t nUsed = strnlen(pszOut, nSize);
    return STR_nCopy(pszOut + nUsed, nSize - nUsed, pszIn, nLength);
}

// ---- New texts

char* STR_pszCreate(size_t nLength) {
    return pszAllocate<char>(nLength);
}

char* STR_xpszCreate(size_t nLength) {
    return xpszChecked(STR_pszCreate(nLength));
}

wchar_t* STR_pszCreateW(size_t nLength) {
    return pszAllocate<wchar_t>(nLength);
}

char* STR_pszCreate(const char* psz) {
    const size_t nLength = svOf(psz).size();
    return pszCopyOf(psz, nLength, nLength);
}

char* STR_xpszCreate(const char* psz) {
    return xpszChecked(STR_pszCreate(psz));
}

wchar_t* STR_pszCreateW(const wchar_t* psz) {
    const size_t nLength = svOf(psz).size();
    return pszCopyOf(psz, nLength, nLength);
}

char* STR_pszCreate(size_t nLength, const char* psz) {
    return pszCopyOf(psz, psz ? strnlen(psz, nLength) : 0, nLength);
}

char* STR_xpszCreate(size_t nLength, const char* psz) {
    return xpszChecked(STR_pszCreate(nLength, psz));
}

wchar_t* STR_pszCreateW(size_t nLength, const wchar_t* psz) {
    return pszCopyOf(psz, psz ? wcsnlen(psz, nLength) : 0, nLength);
}

char* STR_pszConcat(const char* pszA, const char* pszB, const char* pszC) {
    const std::string_view asvParts[] = {svOf(pszA), svOf(pszB), svOf(pszC)};
    char* pszResult = STR_pszCreate(asvParts[0].size() + asvParts[1].size() + asvParts[2].size());
    if (!pszResult) return nullptr;
    char* pEnd = pszResult;
    for (const std::string_view svPart : asvParts) pEnd = std::copy(svPart.begin(), svPart.end(), pEnd);
    return pszResult;
}

char* STR_xpszConcat(const char* pszA, const char* pszB, const char* pszC) {
    return xpszChecked(STR_pszConcat(pszA, pszB, pszC));
}

char* STR_pszCreateStandard(const char* psz) {
    char* pszResult = nullptr;
    STR_nCreateMapString(strmode::IgnoreCaseAndAccents, &pszResult, psz ? psz : "");
    return pszResult;
}

char* STR_xpszCreateStandard(const char* psz) {
    return xpszChecked(STR_pszCreateStandard(psz));
}

void STR_xResize(char** ppsz, size_t nSize) {
    *ppsz = static_cast<char*>(XXMALLOC_pResize_(*ppsz, nSize));
}

bool STR_bResize(char** ppsz, size_t nSize) {
    void* pBlock = XMALLOC_pResize_(*ppsz, nSize);
    if (pBlock) *ppsz = static_cast<char*>(pBlock);
    return pBlock != nullptr;
}

void STR_xRedefine(char** ppsz, const char* pszText) {
    if (!STR_bRedefine(ppsz, pszText)) throw CXExceptionMemory();
}

bool STR_bRedefine(char** ppsz, const char* pszText) {
    const CHeapPtr<char> pszOld(*ppsz);
    *ppsz = STR_pszCreate(pszText);
    return *ppsz != nullptr;
}

// ---- Code pages

bool __STR_CharToWChar(const char* pIn, int nLength, uint32_t nCodePage, wchar_t** ppszOut, int* pnCount, int nFlags) {
    return bConvertToNew(ppszOut, pnCount, [&](wchar_t* pOut, int nRoom) {
        return MultiByteToWideChar(nCodePage, nFlags, pIn, nLength, pOut, nRoom);
    });
}

bool __STR_WCharToChar(const wchar_t* pIn, int nLength, char** ppszOut, int* pnCount, int nCodePage) {
    return bConvertToNew(ppszOut, pnCount, [&](char* pOut, int nRoom) {
        return WideCharToMultiByte(nCodePage, 0, pIn, nLength, pOut, nRoom);
    });
}

bool STR_CharToWChar(wchar_t** ppszOut, const char* pszIn) {
    return __STR_CharToWChar(pszIn, -1, codepage::Western, ppszOut, nullptr);
}

bool STR_CharToWChar_CurrentCharset(wchar_t** ppszOut, const char* pIn, int nFlags, int nLength) {
    return __STR_CharToWChar(pIn, nLength, STR_dwGetCurrentCodePage(), ppszOut, nullptr, nFlags) || !pIn;
}

bool STR_WCharToChar_CurrentCharset(char** ppszOut, const wchar_t* pIn, int nLength) {
    return __STR_WCharToChar(pIn, nLength, ppszOut, nullptr, static_cast<int>(STR_dwGetCurrentCodePage()));
}

bool STR_CharToWChar_AnyCodepage(const char* pIn, int nLength, int nCodePage, wchar_t** ppszOut, int* pnCount,
                                 int nFlags) {
    return __STR_CharToWChar(pIn, nLength, nCodePage, ppszOut, pnCount, nFlags);
}

bool STR_WCharToChar_AnyCodepage(const wchar_t* pIn, int nLength, char** ppszOut, int* pnCount, int nCodePage) {
    return __STR_WCharToChar(pIn, nLength, ppszOut, pnCount, nCodePage);
}

bool STR_CharToChar_AnyCodepage(const char* pIn, int nLength, int nFrom, char** ppszOut, int* pnCount, int nTo) {
    if (pIn && nFrom == nTo) {
        const size_t nCount = nLength < 0 ? std::strlen(pIn) : static_cast<size_t>(nLength);
        *ppszOut = xpszChecked(pszCopyOf(pIn, nCount, nCount));
        if (pnCount) *pnCount = static_cast<int>(nCount);
        return true;
    }
    return bConvertToNew(ppszOut, pnCount, [&](char* pOut, int nRoom) {
        return MultiByteToMultiByte(nFrom, pIn, nLength, nTo, pOut, nRoom);
    });
}

wchar_t STR_CharToWChar(char c, int nFlags, uint32_t nCodePage) {
    wchar_t cWide = 0;
    return MultiByteToWideChar(nCodePage, nFlags, &c, 1, &cWide, 1) > 0 ? cWide : 0;
}

wchar_t STR_CharToWChar_CurrentCharset(char c, int nFlags) {
    return STR_CharToWChar(c, nFlags, STR_dwGetCurrentCodePage());
}

wchar_t* STR_RemplaceW(const wchar_t* pszText, const wchar_t* pszOld, const wchar_t* pszNew) {
    std::wstring_view svRest = svOf(pszText);
    const std::wstring_view svOld = svOf(pszOld);
    if (svRest.empty() || svOld.empty()) return nullptr;
    std::wstring sResult;
    for (size_t nPos; (nPos = svRest.find(svOld)) != std::wstring_view::npos; svRest.remove_prefix(nPos + svOld.size()))
        sResult.append(svRest.substr(0, nPos)).append(svOf(pszNew));
    return xpszChecked(STR_pszCreateW(sResult.append(svRest).c_str()));
}
