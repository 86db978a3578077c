/*
 * Walks a directory tree with two stacks, one of files ready to be given and one of directories
 * still to be read. xbGetFirst reads the starting directory and goes on as xbGetNext, which pops a
 * file or, when none is left, reads the directory on top. A directory's files therefore come
 * before those of its subdirectories.
 */
#include "storage/ParseDir.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "base/XError.h"

bool CParseDir::xbGetFirst(const char* pszDirectory, const char* pszMask, bool bRecursive, char* pszPath,
                           uint32_t nSize) {
    xClose();
    m_sMask = pszMask && *pszMask ? pszMask : "*";
    m_bRecursive = bRecursive;
    std::string sDirectory = pszDirectory && *pszDirectory ? pszDirectory : ".";
    CDiskFile::pszBackSlash2Slash(sDirectory.data());
    if (!sDirectory.ends_with('/')) sDirectory += '/';
    // Only the starting directory is read with true, so that an error there reaches the caller.
    __xReadDirectory(sDirectory, true);
    return xbGetNext(pszPath, nSize);
}

bool CParseDir::xbGetNext(char* pszPath, uint32_t nSize) {
    const auto sTakeNext = [](std::vector<std::string>& asNames) {
        std::string sName = std::move(asNames.back());
        asNames.pop_back();
        return sName;
    };
    while (!m_asFiles.empty() || !m_asDirectories.empty()) {
        if (m_asFiles.empty()) {
            __xReadDirectory(sTakeNext(m_asDirectories), false);
        } else if (const std::string sFile = sTakeNext(m_asFiles); sFile.size() < nSize) {
            // The terminator needs a byte too: a path of 259 characters takes a buffer of 260.
            std::memcpy(pszPath, sFile.c_str(), sFile.size() + 1);
            return true;
        }
    }
    return false;
}

void CParseDir::xClose() {
    m_asFiles.clear();
    m_asDirectories.clear();
    m_setVisited.clear();
}

// The directory is read at once, so that a caller may create and rename files in it during the walk.
void CParseDir::__xReadDirectory(const std::string& sDirectory, bool bMustSucceed) {
    struct stat stStatus;
    // Device and inode identify a directory whatever path led to it. One without a status is read
    // unchecked.
    if (CDiskFile::bGetFileStatus(sDirectory.c_str(), &stStatus) &&
        !m_setVisited.insert({stStatus.st_dev, stStatus.st_ino}).second)
        return;

    const auto xAppend = [&](std::vector<std::string>& asNames, const std::string& sMask, bool bDirectories) {
        const auto nBefore = static_cast<std::ptrdiff_t>(asNames.size());
        CXError clError;
        _stXFINDDATA stFind;
        bool bFound =
            CDiskFile::bFindFirst((sDirectory + sMask).c_str(), &stFind, bDirectories ? fileattr::Directory : 0,
                                  bDirectories ? 0 : fileattr::Directory, &clError);
        for (; bFound; bFound = CDiskFile::bFindNext(&stFind, &clError))
            if (!CDiskFile::bIsAVirtualDirectory(stFind.szName))
                asNames.push_back(sDirectory + stFind.szName + (bDirectories ? "/" : ""));
        if (bMustSucceed && clError.bIsError()) throw clError;
        // Descending order puts the smallest name last, where pop_back takes it. Starting at
        // nBefore leaves the directories already waiting in their order.
        std::sort(asNames.begin() + nBefore, asNames.end(), std::greater());
    };
    xAppend(m_asFiles, m_sMask, false);
    // The mask must not apply here, or "*.txt" would hide the subdirectories to walk.
    if (m_bRecursive) xAppend(m_asDirectories, "*", true);
}
