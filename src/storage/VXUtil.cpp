#include "storage/VXUtil.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "base/CodePages.h"
#include "base/DiskFile.h"
#include "base/RZFile.h"
#include "base/StringFunctions.h"
#include "base/XError.h"

namespace {

constexpr std::pair<uint8_t, uint8_t> aOemToAnsi[] = {{129, 252}, {130, 233}, {131, 226}, {132, 228}, {133, 224},
                                                      {135, 231}, {136, 234}, {137, 235}, {138, 232}, {139, 239},
                                                      {140, 238}, {147, 244}, {148, 246}, {150, 251}, {151, 249}};

/// Steps a big-endian number by one, unless all its bytes are at `byLimit`.
bool bStep(uint8_t* pbyValue, uint32_t nSize, uint8_t byLimit, int nStep) {
    uint32_t n = nSize;
    while (n > 0 && pbyValue[n - 1] == byLimit) --n;
    if (n == 0) return false;
    pbyValue[n - 1] = static_cast<uint8_t>(pbyValue[n - 1] + nStep);
    std::fill(pbyValue + n, pbyValue + nSize, static_cast<uint8_t>(~byLimit));
    return true;
}

bool bLacksSignature(const char* pszPath) {
    try {
        return CDiskFile::bIsAFile(pszPath) && CRZFile::xdwIdFichierInconnu(pszPath) == 0;
    } catch (const CXError&) {
        return false;
    }
}

}  // namespace

bool VXMISC_bIncVal(uint8_t* pbyValue, uint32_t nSize) {
    return bStep(pbyValue, nSize, 0xFF, 1);
}

bool VXMISC_bDecVal(uint8_t* pbyValue, uint32_t nSize) {
    return bStep(pbyValue, nSize, 0, -1);
}

void VXMISC_ConvertOem2Ansi(char* pText, uint32_t nLength) {
    for (uint32_t i = 0; i < nLength; ++i) {
        if (!bExtendedASCII(pText[i])) continue;
        const auto* pPair =
            std::ranges::find(aOemToAnsi, static_cast<uint8_t>(pText[i]), &std::pair<uint8_t, uint8_t>::first);
        if (pPair != std::end(aOemToAnsi)) pText[i] = static_cast<char>(pPair->second);
    }
}

char* VXMISC_xpszUTF8_TO_ANSI(const char* pText, int32_t nLength) {
    if (nLength < 0) nLength = static_cast<int32_t>(std::strlen(pText));
    // Neither step makes the text longer.
    std::wstring sWide(static_cast<size_t>(nLength), L'\0');
    std::string sAnsi(static_cast<size_t>(nLength), '\0');
    if (nLength > 0) {
        const int nWide = MultiByteToWideCharLossy(codepage::Utf8, pText, nLength, sWide.data(), nLength);
        sAnsi.resize(static_cast<size_t>(
            WideCharToMultiByteLossy(codepage::Western, sWide.data(), nWide, sAnsi.data(), nLength)));
    }
    return STR_xpszCreate(sAnsi.c_str());
}

void VXMISC_ChangeWhithSubstDir(const char* pszPath, const char* pszDirectory, char* pszOut) {
    std::string sPath = pszPath ? pszPath : "";
    if (const size_t nMarker = sPath.find(gszMainDirectoryMarker); nMarker != std::string::npos)
        sPath.replace(nMarker, sizeof gszMainDirectoryMarker - 1, pszDirectory && *pszDirectory ? pszDirectory : ".");
    STR_nCopy(pszOut, PathBufferSize, sPath.c_str());
}

bool VXMISC_bTavrin5File(const char* pszPath) {
    if (!bLacksSignature(pszPath)) return false;
    char szIndex[PathBufferSize];
    STR_nCopy(szIndex, sizeof szIndex, pszPath);
    return std::ranges::any_of(std::initializer_list<const char*>{".ndx", ".NDX"}, [&](const char* pszExtension) {
        CDiskFile::ChangeExtension(szIndex, sizeof szIndex, pszExtension);
        return bLacksSignature(szIndex);
    });
}
