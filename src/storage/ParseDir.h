#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/DiskFile.h"

/// Walks the files of a directory that match a mask, as CDiskFile::bFindFirst matches it. A directory that is missing
/// has no files; a subdirectory that cannot be read is passed over, and so is a path too long for the caller's buffer.
class CParseDir {
public:
    /// Starts a new walk and gives its first path. A null or empty directory is the current one.
    bool xbGetFirst(const char* pszDirectory, const char* pszMask, bool bRecursive, char* pszPath, uint32_t nSize);
    bool xbGetNext(char* pszPath, uint32_t nSize);
    void xClose();

private:
    void __xReadDirectory(const std::string& sDirectory, bool bMustSucceed);

    std::string m_sMask;
    bool m_bRecursive = false;
    // Both have their next element last.
    std::vector<std::string> m_asFiles;
    std::vector<std::string> m_asDirectories;
    std::set<stFileIdentity> m_setVisited;  ///< links can lead back up the tree
};
