#include "base/WinString.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/Ansi.h"
#include "base/CharTables.h"

namespace {

constexpr std::string_view CaselessAlphanumerics = "0123456789ƒ²³¹ß"_ansi;

char* pszMap(char* psz, const std::array<uint8_t, 256>& abyMap) {
    constexpr uintptr_t FirstAddress = 0x10000;
    if (const auto nValue = reinterpret_cast<uintptr_t>(psz); nValue < FirstAddress)
        return reinterpret_cast<char*>(uintptr_t{abyMap[static_cast<uint8_t>(nValue)]});
    for (char* pc = psz; *pc; ++pc) *pc = static_cast<char>(abyMap[static_cast<uint8_t>(*pc)]);
    return psz;
}

}  // namespace

char cEmule_CharUpper(char c) {
    return static_cast<char>(pToUpper_Latin1[static_cast<uint8_t>(c)]);
}

char cEmule_CharLower(char c) {
    return static_cast<char>(pToLower_Latin1[static_cast<uint8_t>(c)]);
}

bool LinuxIsCharAlphaNumericA(char c) {
    return cEmule_CharUpper(c) != cEmule_CharLower(c) || CaselessAlphanumerics.find(c) != std::string_view::npos;
}

char* nEmule_CharUpperA(char* psz) {
    return pszMap(psz, pToUpper_Latin1);
}

char* nEmule_CharLowerA(char* psz) {
    return pszMap(psz, pToLower_Latin1);
}

char* _strset(char* psz, int c) {
    return _strnset(psz, c, SIZE_MAX);
}

char* _strnset(char* psz, int c, size_t nCount) {
    for (size_t n = 0; psz && n < nCount && psz[n]; ++n) psz[n] = static_cast<char>(c);
    return psz;
}

void makepath(char* pszOut, const char* /*pszDrive*/, const char* pszDir, const char* pszName, const char* pszExt) {
    std::string sPath = pszDir ? pszDir : "";
    if (!sPath.empty() && !sPath.ends_with('/')) sPath += '/';
    if (pszName && *pszName) {
        sPath += pszName;
        if (pszExt && *pszExt) sPath.append(*pszExt == '.' ? "" : ".").append(pszExt);
    }
    memcpy(pszOut, sPath.c_str(), sPath.size() + 1);
}
