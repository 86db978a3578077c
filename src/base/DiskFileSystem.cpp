#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/DiskFile.h"
#include "base/DiskFileInternal.h"

namespace {

constexpr uint32_t CopyBlockSize = 1024 * 1024;
constexpr uint64_t DiskSpaceUnit = 1024;

bool bStatus(const char* pszPath, struct stat& stStatus) {
    return stat(sWithSlashes(pszPath).c_str(), &stStatus) == 0;
}

bool bRenameUnlessTaken(const char* pszNewName, const char* pszExisting) {
    if (renameat2(AT_FDCWD, pszExisting, AT_FDCWD, pszNewName, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Some file systems cannot test and rename in one step.
    if (access(pszNewName, F_OK) == 0) return bFailWith(EEXIST);
    return rename(pszExisting, pszNewName) == 0;
}

}  // namespace

uint32_t dwAttributesOf(const struct stat& stStatus, const char* pszName) {
    return (stStatus.st_mode & fileattr::ModeMask) | (pszName[0] == '.' ? fileattr::Hidden : 0);
}

bool CDiskFile::bExist(const char* pszPath, CXError*) {
    return access(sWithSlashes(pszPath).c_str(), F_OK) == 0;
}

bool CDiskFile::bIsAFile(const char* pszPath, CXError*) {
    struct stat stStatus;
    return bStatus(pszPath, stStatus) && S_ISREG(stStatus.st_mode);
}

bool CDiskFile::bIsADirectory(const char* pszPath, CXError*) {
    struct stat stStatus;
    return bStatus(pszPath, stStatus) && S_ISDIR(stStatus.st_mode);
}

bool CDiskFile::bSameFile(const char* pszA, const char* pszB) {
    struct stat stA;
    struct stat stB;
    return bStatus(pszA, stA) && bStatus(pszB, stB) && stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

bool CDiskFile::bGetFileStatus(const char* pszPath, struct stat* pstStatus, CXError* pclError) {
    return bExist(pszPath) &&
           bReport(bStatus(pszPath, *pstStatus), pclError, {pszPath}, err::FileStatusFailed, pszPath);
}

int64_t CDiskFile::oGetSize(const char* pszPath, CXError* pclError) {
    struct stat stStatus;
    return bGetFileStatus(pszPath, &stStatus, pclError) && S_ISREG(stStatus.st_mode) ? stStatus.st_size : -1;
}

bool CDiskFile::bGetFileAttributes(uint32_t* pdwAttributes, const char* pszPath, CXError* pclError) {
    struct stat stStatus;
    const bool bFound = bStatus(pszPath, stStatus);
    *pdwAttributes = bFound ? dwAttributesOf(stStatus, pszGetPtrToFileName(pszPath)) : 0;
    return bReport(bFound, pclError, {pszPath}, err::FileAttributesFailed, *pdwAttributes, pszPath);
}

bool CDiskFile::bSetFileAttributes(const char* pszPath, uint32_t dwAttributes, CXError* pclError) {
    const mode_t nMode = (dwAttributes | 1) == fileattr::ReadOnly ? 0444 : 0666;
    const bool bSet = chmod(sWithSlashes(pszPath).c_str(), nMode) == 0;
    return bReport(bSet, pclError, {pszPath}, err::FileAttributesFailed, dwAttributes, pszPath);
}

bool CDiskFile::bGetDiskSpace(const char* pszPath, uint64_t* pllTotal, uint64_t* pllFree, CXError* pclError) {
    const std::string sPath = pszPath ? sWithSlashes(pszPath) : ".";
    struct statfs stDisk;
    const bool bFound = statfs(sPath.c_str(), &stDisk) == 0;
    if (bFound && pllTotal) *pllTotal = stDisk.f_blocks * static_cast<uint64_t>(stDisk.f_bsize) / DiskSpaceUnit;
    if (bFound && pllFree) *pllFree = stDisk.f_bavail * static_cast<uint64_t>(stDisk.f_bsize) / DiskSpaceUnit;
    return bReport(bFound, pclError, {sPath.c_str()}, err::DiskSpaceFailed, sPath.c_str());
}

bool CDiskFile::bGetDiskFreeSpace(const char* pszPath, uint64_t* pllFree, CXError* pclError) {
    return bGetDiskSpace(pszPath, nullptr, pllFree, pclError);
}

bool CDiskFile::bCreateDirectory(const char* pszPath, CXError* pclError) {
    const std::string sPath = sWithSlashes(pszPath);
    std::string sPart;
    bool bExists = true;
    for (std::size_t nEnd = 0; bExists && nEnd != sPath.npos;) {
        nEnd = sPath.find('/', nEnd + 1);
        sPart = sPath.substr(0, nEnd);
        if (mkdir(sPart.c_str(), 0777) == 0) continue;
        const int nError = errno;
        bExists = bIsADirectory(sPart.c_str()) || bFailWith(nError);
    }
    return bReport(bExists, pclError, {pszPath}, err::CreateDirectoryFailed, sPart.c_str());
}

bool CDiskFile::bDeleteDirectory(const char* pszPath, CXError* pclError) {
    const bool bDeleted = rmdir(sWithSlashes(pszPath).c_str()) == 0;
    return bReport(bDeleted, pclError, {pszPath}, err::DeleteDirectoryFailed, pszPath);
}

bool CDiskFile::bGetTempDirectory(char* pszPath, CXError* pclError) {
    // The choice of tempnam, which the linker warns against.
    const char* pszDirectory = secure_getenv("TMPDIR");
    if (!bIsADirectory(pszDirectory)) pszDirectory = P_tmpdir;
    const bool bFits = bCopyText(pszPath, PathBufferSize, sWithEndSlash(pszDirectory)) || bFailWith(ENAMETOOLONG);
    return bReport(bFits, pclError, {}, err::TempDirectoryFailed);
}

bool CDiskFile::bGetCurrentDirectory(char* pszPath, CXError* pclError) {
    char szCurrent[PathBufferSize];
    const bool bFound = getcwd(szCurrent, sizeof szCurrent) && bCopyText(pszPath, PathBufferSize, szCurrent);
    return bReport(bFound, pclError, {}, err::CurrentDirectoryFailed);
}

bool CDiskFile::bDelete(const char* pszPath, CXError*) {
    return unlink(sWithSlashes(pszPath).c_str()) == 0;
}

bool CDiskFile::bForceDelete(const char* pszPath, CXError* pclError) {
    return bDelete(pszPath, pclError);
}

bool CDiskFile::bRename(const char* pszNewName, const char* pszExisting, CXError* pclError) {
    const bool bRenamed = bRenameUnlessTaken(sWithSlashes(pszNewName).c_str(), sWithSlashes(pszExisting).c_str());
    return bReport(bRenamed, pclError, {pszExisting, pszNewName}, err::RenameFailed, pszNewName, pszExisting);
}

bool CDiskFile::bMove(const char* pszTarget, const char* pszSource, CXError* pclError) {
    bool bMoved = bSameFileName(pszTarget, pszSource);
    if (!bMoved) {
        if (bIsADirectory(pszTarget)) return bRename(pszTarget, pszSource, pclError);
        const std::string sTarget = sWithSlashes(pszTarget);
        const std::string sSource = sWithSlashes(pszSource);
        bMoved = rename(sSource.c_str(), sTarget.c_str()) == 0;
        // A directory cannot replace a file in one step.
        if (!bMoved && errno == ENOTDIR && bIsADirectory(pszSource) && bDelete(pszTarget))
            return bRename(pszTarget, pszSource, pclError);
    }
    return bReport(bMoved, pclError, {pszSource, pszTarget}, err::RenameFailed, pszTarget, pszSource);
}

bool CDiskFile::bCopy(const char* pszTarget, const char* pszSource, CXError* pclError) {
    const auto xnCopy = [&] {
        CDiskFile clSource;
        clSource.xOpen(pszSource, eACCESS::Read);
        // The destination is touched only once the source has proved readable.
        const auto abyBlock = std::make_unique_for_overwrite<uint8_t[]>(CopyBlockSize);
        uint32_t nRead = 0;
        clSource.xRead(abyBlock.get(), CopyBlockSize, &nRead);

        CDiskFile clTarget;
        clTarget.xOpen(pszTarget, eACCESS::Write, eSHARE::NoLock, eCREATE::OpenAlways);
        if (clTarget.stGetIdentity() == clSource.stGetIdentity()) return EINVAL;
        if (clTarget.m_bSeekable && clTarget.xoGetSize() > 0) clTarget.xSetSize(0);
        while (nRead > 0) {
            clTarget.xWrite(abyBlock.get(), nRead);
            clSource.xRead(abyBlock.get(), CopyBlockSize, &nRead);
        }
        return clTarget.bClose() ? 0 : errno;
    };

    int nError = 0;
    try {
        nError = xnCopy();
    } catch (const CXError& clFailure) {
        nError = clFailure.dwGetSystemErrorCode() ? static_cast<int>(clFailure.dwGetSystemErrorCode()) : EIO;
    } catch (const std::bad_alloc&) {
        nError = ENOMEM;
    }
    const bool bCopied = nError == 0 || bFailWith(nError);
    return bReport(bCopied, pclError, {pszSource, pszTarget}, err::CopyFailed, pszTarget, pszSource);
}

bool CDiskFile::bGetTempName(char* pszName, const char* pszDirectory, const char* pszPrefix, CXError* pclError) {
    const std::string sDirectory = sWithSlashes(pszDirectory);
    const std::string sPrefix = sWithSlashes(pszPrefix);
    std::string sName = sWithEndSlash(pszDirectory) + sPrefix + "XXXXXX";
    errno = ENAMETOOLONG;
    const int hFile = sName.size() < MAX_PATH ? mkostemp(sName.data(), O_CLOEXEC) : -1;
    if (hFile != -1) {
        close(hFile);
        bCopyText(pszName, PathBufferSize, sName);
    }
    return bReport(hFile != -1, pclError, {}, err::TempNameFailed, sDirectory.c_str(), sPrefix.c_str());
}

bool CDiskFile::bGetTempName(char* pszName, const char* pszPrefix, CXError* pclError) {
    char szDirectory[PathBufferSize];
    return bGetTempDirectory(szDirectory, pclError) &&
           (bExist(szDirectory) || bCreateDirectory(szDirectory, pclError)) &&
           bGetTempName(pszName, szDirectory, pszPrefix, pclError);
}

void CDiskFile::xExtract(const char* pszTarget, const char* pszSource, int64_t oStart, int64_t oCount) {
    CDiskFile clSource;
    clSource.xOpen(pszSource, eACCESS::Read, eSHARE::NoLock, eCREATE::OpenAlways);
    clSource.xExtract(pszTarget, oStart, oCount);
}

void CDiskFile::xConcat(const char* pszTarget, const char* pszSource) {
    CDiskFile clSource;
    clSource.xOpen(pszSource, eACCESS::Read, eSHARE::NoLock, eCREATE::OpenAlways);
    CDiskFile clTarget;
    clTarget.xOpen(pszTarget, eACCESS::Write, eSHARE::NoLock, eCREATE::OpenAlways);
    clTarget.xSeek(0, eSEEK::End);
    clSource.xExtract(&clTarget, -1);
}
