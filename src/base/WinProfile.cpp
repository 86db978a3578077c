#include "base/WinProfile.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/Scope.h"
#include "base/WinTypes.h"

namespace {

constexpr std::string_view WhiteSpace = " \t\n\v\f\r";
constexpr std::string_view Blanks = " \t";
constexpr size_t npos = std::string_view::npos;

/// Each with its line end, which only the last may lack.
using Lines = std::vector<std::string>;

std::string_view sOrEmpty(const char* psz) {
    return psz ? psz : "";
}

std::string_view sSkip(std::string_view sText, std::string_view sCharacters) {
    return sText.substr(std::min(sText.find_first_not_of(sCharacters), sText.size()));
}

std::string_view sContent(std::string_view sLine) {
    sLine = sSkip(sLine, WhiteSpace);
    return sLine.substr(0, sLine.find_first_of("\r\n"));
}

bool bBeginsWith(std::string_view sText, std::string_view sPrefix) {
    const auto cLower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(sText.substr(0, sPrefix.size()), sPrefix, {}, cLower, cLower);
}

bool bIsHeader(std::string_view sLine) {
    return sContent(sLine).starts_with('[') && sLine.find(']') != npos;
}

bool bIsSetting(std::string_view sLine) {
    const std::string_view sText = sContent(sLine);
    return !sText.starts_with(':') && sText.find('=') != npos;
}

bool bSetsKey(std::string_view sLine, std::string_view sKey) {
    const std::string_view sText = sContent(sLine);
    return bIsSetting(sText) && bBeginsWith(sText, sKey) && sSkip(sText.substr(sKey.size()), Blanks).starts_with('=');
}

/// The header of the first section of that name, and the end of its lines; both at the end when there is none.
struct STSection {
    Lines::iterator itHeader;
    Lines::iterator itEnd;

    STSection(Lines& asLines, std::string_view sName) {
        const std::string sHeader = '[' + std::string(sName) + ']';
        itHeader =
            std::ranges::find_if(asLines, [&](const auto& sLine) { return bBeginsWith(sContent(sLine), sHeader); });
        itEnd = itHeader == asLines.end() ? itHeader : std::find_if(itHeader + 1, asLines.end(), bIsHeader);
    }

    bool bFound() const { return itHeader != itEnd; }

    Lines::iterator itFindKey(std::string_view sKey) const {
        return std::find_if(itHeader + 1, itEnd, [&](const auto& sLine) { return bSetsKey(sLine, sKey); });
    }
};

std::optional<std::string> sHomeDirectory() {
    std::vector<char> acStorage(16384);
    passwd stEntry{};
    passwd* pstFound = nullptr;
    getpwuid_r(getuid(), &stEntry, acStorage.data(), acStorage.size(), &pstFound);
    return pstFound ? std::optional<std::string>(pstFound->pw_dir) : std::nullopt;
}

std::optional<std::string> sReadAll(int fd) {
    std::string sText;
    char acBlock[4096];
    while (const ssize_t nRead = TEMP_FAILURE_RETRY(read(fd, acBlock, sizeof acBlock))) {
        if (nRead < 0) return std::nullopt;
        sText.append(acBlock, nRead);
    }
    return sText;
}

Lines asSplitLines(std::string_view sText) {
    Lines asLines;
    while (!sText.empty()) {
        const size_t nLength = std::min(sText.find('\n'), sText.size() - 1) + 1;
        asLines.emplace_back(sText.substr(0, nLength));
        sText.remove_prefix(nLength);
    }
    return asLines;
}

std::optional<Lines> asReadProfile(std::string sPath) {
    if (!sPath.starts_with('/') && !sPath.starts_with("./")) {
        if (const auto sHome = sHomeDirectory()) sPath = *sHome + '/' + sPath;
    }
    const int fd = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const ScopeExit clClose([&] { close(fd); });
    const auto sText = sReadAll(fd);
    return sText ? std::optional(asSplitLines(*sText)) : std::nullopt;
}

/// A value or a list; nothing when the default applies.
using Answer = std::optional<std::string>;

Answer sListSections(const Lines& asLines) {
    std::string sList;
    for (const std::string& sLine : asLines) {
        if (const std::string_view sText = sContent(sLine); bIsHeader(sText))
            sList.append(sText.substr(1, sText.find(']') - 1)).append("\r\n");
    }
    return sList.empty() ? Answer() : sList;
}

Answer sListKeys(const STSection& stSection) {
    std::string sList;
    for (auto it = stSection.itHeader + 1; it != stSection.itEnd; ++it) {
        if (!bIsSetting(*it)) continue;
        const std::string_view sName = sContent(*it).substr(0, sContent(*it).find('='));
        sList.append(sName.substr(0, sName.find_last_not_of(WhiteSpace) + 1)).append("\r\n");
    }
    return sList.empty() ? Answer() : sList;
}

Answer sReadSection(Lines& asLines, std::string_view sSection, std::string_view sKey) {
    const STSection stSection(asLines, sSection);
    if (!stSection.bFound()) return std::nullopt;
    if (sKey.empty()) return sListKeys(stSection);
    const auto it = stSection.itFindKey(sKey);
    if (it == stSection.itEnd) return std::nullopt;
    const std::string_view sText = sContent(*it);
    return std::string(sSkip(sText.substr(sText.find('=', sKey.size()) + 1), Blanks));
}

template <class TQuery>
unsigned nAnswer(const char* pszFile, const char* pszDefault, char* pszOut, unsigned nSize, TQuery sQuery) {
    if (!pszOut || nSize == 0) return 0;
    auto asLines = pszFile ? asReadProfile(pszFile) : std::nullopt;
    if (!asLines && !pszDefault) return 0;
    // A copy, since the default may lie in the output buffer.
    const std::string sResult = (asLines ? sQuery(*asLines) : Answer()).value_or(std::string(sOrEmpty(pszDefault)));
    const size_t nLength = sResult.copy(pszOut, nSize - 1);
    pszOut[nLength] = '\0';
    return static_cast<unsigned>(nLength);
}

void Insert(Lines& asLines, Lines::iterator itWhere, std::string sLine) {
    if (itWhere != asLines.begin() && !itWhere[-1].ends_with('\n')) itWhere[-1] += '\n';
    asLines.insert(itWhere, std::move(sLine));
}

void Edit(Lines& asLines, std::string_view sSection, const char* pszKey, const char* pszValue) {
    const STSection stSection(asLines, sSection);
    if (!pszKey) {
        asLines.erase(stSection.itHeader, stSection.itEnd);
        return;
    }
    const std::string sSetting = pszValue ? std::string(pszKey) + " = " + pszValue + '\n' : "";
    if (!stSection.bFound()) {
        Insert(asLines, asLines.end(), '[' + std::string(sSection) + "]\n" + sSetting);
    } else if (const auto it = stSection.itFindKey(pszKey); it != stSection.itEnd) {
        *it = sSetting;
    } else if (pszValue) {
        const auto bIsBlank = [](const std::string& sLine) { return sLine[0] == '\r' || sLine[0] == '\n'; };
        Insert(asLines, std::find_if(stSection.itHeader + 1, stSection.itEnd, bIsBlank), sSetting);
    }
}

/// Rewrites the file from the first byte that differs.
bool bRewrite(int fd, std::string_view sOld, std::string_view sNew) {
    size_t nDone = std::ranges::mismatch(sOld, sNew).in2 - sNew.begin();
    while (nDone < sNew.size()) {
        const ssize_t nWritten =
            TEMP_FAILURE_RETRY(pwrite(fd, sNew.data() + nDone, sNew.size() - nDone, static_cast<off_t>(nDone)));
        if (nWritten <= 0) return false;
        nDone += nWritten;
    }
    return sNew.size() >= sOld.size() || ftruncate(fd, static_cast<off_t>(sNew.size())) == 0;
}

}  // namespace

unsigned nReadProfileSection(const char* pszSection, const char* pszKey, const char* pszDefault, char* pszOut,
                             unsigned nSize, const char* pszFile) {
    return nAnswer(pszFile, pszDefault, pszOut, nSize,
                   [&](Lines& asLines) { return sReadSection(asLines, sOrEmpty(pszSection), sOrEmpty(pszKey)); });
}

unsigned GetPrivateProfileString(const char* pszSection, const char* pszKey, const char* pszDefault, char* pszOut,
                                 unsigned nSize, const char* pszFile) {
    if (sOrEmpty(pszSection).empty()) return nAnswer(pszFile, pszDefault, pszOut, nSize, sListSections);
    return nReadProfileSection(pszSection, pszKey, pszDefault, pszOut, nSize, pszFile);
}

int GetPrivateProfileInt(const char* pszSection, const char* pszKey, int nDefault, const char* pszFile) {
    char szValue[20];
    nReadProfileSection(pszSection, pszKey, std::to_string(nDefault).c_str(), szValue, sizeof szValue, pszFile);
    return static_cast<int>(std::clamp<long long>(strtoll(szValue, nullptr, 10), INT32_MIN, INT32_MAX));
}

bool WritePrivateProfileString(const char* pszSection, const char* pszKey, const char* pszValue, const char* pszFile) {
    std::string sPath(sOrEmpty(pszFile));
    std::ranges::replace(sPath, '\\', '/');
    const int fd = open(sPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const ScopeExit clClose([&] { close(fd); });
    const auto sOld = sReadAll(fd);
    if (!sOld) return false;

    Lines asLines = asSplitLines(*sOld);
    Edit(asLines, sOrEmpty(pszSection), pszKey, pszValue);
    std::string sNew;
    for (const std::string& sLine : asLines) sNew += sLine;
    return bRewrite(fd, *sOld, sNew);
}

bool bGetNVKCONFPath(char* pszPath) {
    const auto sHome = sHomeDirectory();
    pszPath[sHome ? (*sHome + "/.NVK.conf").copy(pszPath, MAX_PATH) : 0] = '\0';
    return sHome.has_value();
}

unsigned GetProfileString(const char* pszSection, const char* pszKey, const char* pszDefault, char* pszOut,
                          unsigned nSize) {
    char szPath[MAX_PATH + 1];
    return GetPrivateProfileString(pszSection, pszKey, pszDefault, pszOut, nSize,
                                   bGetNVKCONFPath(szPath) ? szPath : nullptr);
}

int GetProfileInt(const char* pszSection, const char* pszKey, int nDefault) {
    char szPath[MAX_PATH + 1];
    return bGetNVKCONFPath(szPath) ? GetPrivateProfileInt(pszSection, pszKey, nDefault, szPath) : nDefault;
}

bool WriteProfileString(const char* pszSection, const char* pszKey, const char* pszValue) {
    char szPath[MAX_PATH + 1];
    return bGetNVKCONFPath(szPath) && WritePrivateProfileString(pszSection, pszKey, pszValue, szPath);
}
