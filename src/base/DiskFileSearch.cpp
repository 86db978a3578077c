// Names that come from a directory go to the system as they are, whole: a backslash in one is no separator, and a
// name cut to fit a buffer would be another file's.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <utility>

#include "base/DiskFile.h"
#include "base/DiskFileInternal.h"

namespace {

bool bIsMissing(int nSystemError) {
    return nSystemError == ENOENT || nSystemError == ENOTDIR;
}

bool bStartSearch(_stXFINDDATA& stFind, std::string sDirectory, std::string sPattern) {
    stFind.sDirectory = std::move(sDirectory);
    stFind.sPattern = std::move(sPattern);
    stFind.hDirectory = opendir(stFind.sDirectory.empty() ? "." : stFind.sDirectory.c_str());
    return stFind.hDirectory != nullptr;
}

// At the end of the directory `errno` is 0. Without `bFollowLinks` a link counts as a file, whatever it leads to.
bool bNextEntry(_stXFINDDATA& stFind, bool bFollowLinks) {
    if (!stFind.hDirectory) return bFailWith(0);
    while (true) {
        errno = 0;
        const dirent* pstEntry = readdir(static_cast<DIR*>(stFind.hDirectory));
        if (!pstEntry) return false;
        const char* pszName = pstEntry->d_name;
        if (CDiskFile::bIsAVirtualDirectory(pszName) || !CDiskFile::_bFiltreFileName(pszName, stFind.sPattern.c_str()))
            continue;

        struct stat stStatus;
        if ((bFollowLinks ? stat : lstat)((stFind.sDirectory + pszName).c_str(), &stStatus) != 0) continue;
        const uint32_t dwAttributes = dwAttributesOf(stStatus, pszName);
        if ((dwAttributes & stFind.dwMustHave) != stFind.dwMustHave || (dwAttributes & stFind.dwMustNotHave)) continue;

        bCopyText(stFind.szName, sizeof stFind.szName, pszName);
        stFind.dwAttributes = dwAttributes;
        stFind.oSize = stStatus.st_size;
        return true;
    }
}

struct stWalk {
    std::string sPattern;
    CDiskFile::TreeCallback pfnCallback;
    intptr_t nUserData;
    uint32_t dwMustHave;
    uint32_t dwMustNotHave;
    bool bRecurse;
    bool bFollowLinks = true;
};

bool bWalk(const std::string& sDirectory, const stWalk& stHow) {
    _stXFINDDATA stFind;
    stFind.dwMustHave = stHow.dwMustHave;
    stFind.dwMustNotHave = stHow.dwMustNotHave;
    bStartSearch(stFind, sDirectory, stHow.sPattern);
    while (bNextEntry(stFind, stHow.bFollowLinks))
        if (!stHow.pfnCallback((sDirectory + stFind.szName).c_str(), stHow.nUserData)) return false;
    CDiskFile::bFindClose(&stFind);
    if (!stHow.bRecurse) return true;

    stFind.dwMustHave = fileattr::Directory;
    stFind.dwMustNotHave = 0;
    bStartSearch(stFind, sDirectory, "*");
    while (bNextEntry(stFind, stHow.bFollowLinks))
        if (!bWalk(sDirectory + stFind.szName + '/', stHow)) return false;
    return true;
}

bool bPurge(const std::string& sDirectory, CXError* pclError) {
    _stXFINDDATA stFind;
    if (!bStartSearch(stFind, sDirectory, "*")) return bReport(bIsMissing(errno), pclError, {}, err::FindFirstFailed);
    while (bNextEntry(stFind, false)) {
        const std::string sEntry = sDirectory + stFind.szName;
        const char* pszEntry = sEntry.c_str();
        const bool bRemoved = S_ISDIR(stFind.dwAttributes) ? bPurge(sEntry + '/', pclError) &&
                                                                 bReport(rmdir(pszEntry) == 0, pclError, {pszEntry},
                                                                         err::DeleteDirectoryFailed, pszEntry)
                                                           : unlink(pszEntry) == 0;
        if (!bRemoved) return false;
    }
    return bReport(errno == 0, pclError, {}, err::FindNextFailed);
}

}  // namespace

_stXFINDDATA::~_stXFINDDATA() {
    const int nError = errno;
    CDiskFile::bFindClose(this);
    errno = nError;
}

bool CDiskFile::_bFiltreFileName(const char* pszName, const char* pszPattern) {
    // Where the pattern goes on after its latest "*", and where the name was tried against that last.
    const char* pszRestart = nullptr;
    const char* pszTried = nullptr;
    while (*pszName) {
        if (*pszPattern == '*') {
            pszPattern += std::strspn(pszPattern, "*");
            if (!*pszPattern) return true;
            pszRestart = pszPattern;
            pszTried = pszName = std::strchr(pszName, *pszPattern);
            if (!pszName) return false;
        } else if (*pszPattern == '?') {
            ++pszName;
            if (!*++pszPattern) return !*pszName;
        } else if (*pszPattern == *pszName) {
            ++pszName;
            if (*++pszPattern || !*pszName) continue;
            if (!pszRestart) return false;
            pszPattern = pszRestart;
        } else {
            if (!pszRestart) return false;
            pszName = ++pszTried;
            pszPattern = pszRestart;
        }
    }
    return !pszPattern[std::strspn(pszPattern, "*")];
}

bool CDiskFile::bFindFirst(const char* pszPattern, _stXFINDDATA* pstFind, uint32_t dwMustHave, uint32_t dwMustNotHave,
                           CXError* pclError) {
    bFindClose(pstFind);
    pstFind->dwMustHave = dwMustHave;
    pstFind->dwMustNotHave = dwMustNotHave;

    const std::string sPattern = sWithSlashes(pszPattern);
    const std::size_t nName = sPattern.rfind('/') + 1;
    std::string sDirectory = sPattern.substr(0, nName);
    if (sDirectory.empty()) {
        char szCurrent[PATH_MAX];
        if (!getcwd(szCurrent, sizeof szCurrent)) return bReport(false, pclError, {}, err::FindFirstFailed);
        sDirectory = szCurrent;
        if (!sDirectory.ends_with('/')) sDirectory += '/';
    }
    if (bStartSearch(*pstFind, sDirectory, sPattern.substr(nName))) return bFindNext(pstFind, pclError);
    bReport(errno == ENOENT, pclError, {}, err::FindFirstFailed);
    return false;
}

bool CDiskFile::bFindNext(_stXFINDDATA* pstFind, CXError* pclError) {
    const bool bFound = bNextEntry(*pstFind, true);
    bReport(bFound || errno == 0, pclError, {}, err::FindNextFailed);
    if (!bFound) bFindClose(pstFind);
    return bFound;
}

bool CDiskFile::bFindClose(_stXFINDDATA* pstFind, CXError* pclError) {
    auto* hDirectory = static_cast<DIR*>(std::exchange(pstFind->hDirectory, nullptr));
    return bReport(!hDirectory || closedir(hDirectory) == 0, pclError, {}, err::FindCloseFailed);
}

bool CDiskFile::bDoOnFileTree(const char* pszDirectory, const char* pszPattern, TreeCallback pfnCallback,
                              intptr_t nUserData, bool bWithDirectories, bool bRecurse) {
    const uint32_t dwMustNotHave = bWithDirectories ? 0 : fileattr::Directory;
    return bWalk(sWithEndSlash(pszDirectory), {pszPattern, pfnCallback, nUserData, 0, dwMustNotHave, bRecurse});
}

bool CDiskFile::bDoOnDirectoryTree(const char* pszDirectory, const char* pszPattern, TreeCallback pfnCallback,
                                   intptr_t nUserData, bool bWithDirectories, bool bRecurse) {
    const uint32_t dwMustNotHave = bWithDirectories ? 0 : fileattr::Directory;
    return bWalk(sWithEndSlash(pszDirectory),
                 {pszPattern, pfnCallback, nUserData, fileattr::Directory, dwMustNotHave, bRecurse});
}

bool CDiskFile::bForceDeleteOnFileTree(const char* pszDirectory, const char* pszPattern, bool bRecurse, CXError*) {
    const TreeCallback pfnDelete = [](const char* pszPath, intptr_t) { return unlink(pszPath) == 0; };
    return bWalk(sWithEndSlash(pszDirectory), {pszPattern, pfnDelete, 0, 0, fileattr::Directory, bRecurse, false});
}

bool CDiskFile::bPurgeTree(const char* pszPath, CXError* pclError) {
    if (pclError) pclError->RAZ();
    return pszPath && pszPath[0] && bPurge(sWithEndSlash(pszPath), pclError);
}

bool CDiskFile::bForcePurgeTree(const char* pszPath, CXError* pclError) {
    return bPurgeTree(pszPath, pclError);
}

bool CDiskFile::bDeleteTree(const char* pszPath, CXError* pclError) {
    return bPurgeTree(pszPath, pclError) && bDeleteDirectory(pszPath, pclError);
}

bool CDiskFile::bForceDeleteTree(const char* pszPath, CXError* pclError) {
    return bDeleteTree(pszPath, pclError);
}

// A file's own permissions do not hinder its removal here, so the purge is enough.
bool CDiskFile::bDeleteTreeEvenReadOnly(const char* pszPath, CXError* pclError) {
    return bDeleteTree(pszPath, pclError);
}
