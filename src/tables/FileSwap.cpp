/*
 * Replaces, moves and exchanges whole files by renaming, which swaps a name's content in one step.
 * When a rename cannot do the work, a copy is first made in the target's own directory, given its
 * permission bits and flushed, and only then renamed over the target. The order copy, flush,
 * rename, flush of the directory is what keeps a whole file under each name. Failures are reported
 * through an optional error object and a false or empty result, and temporary copies are deleted
 * on the way out.
 */
#include "tables/FileSwap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/DiskFile.h"
#include "base/TString.h"
#include "storage/VXError.h"

namespace {

constexpr char szTempPrefix[] = "vx";
/// Where a move or an exchange failed, in its debug message.
constexpr uint32_t SiteSwapData = 30030;

// A null `pclError` means that the caller wants no report, as when bSwapFile puts the second file
// back.
void SetCopyFailed(CXError* pclError, const char* pszTarget, const char* pszSource) {
    if (pclError) *pclError = clMakeError(family::LocalTable, SiteSwapData, err::CopyFailed, pszTarget, pszSource);
}

// Serves files and directories alike: a descriptor opened for reading is enough for fsync, and a
// directory cannot be opened for writing.
bool bSync(const char* pszPath, int nFlags) {
    const int hFile = open(pszPath, O_RDONLY | O_CLOEXEC | nFlags);
    if (hFile == -1) return false;
    const bool bFlushed = fsync(hFile) == 0;
    close(hFile);
    return bFlushed;
}

}  // namespace

CTString sCopyBeside(const char* pszBeside, const char* pszSource, mode_t nMode, CXError* pclError) {
    char szDirectory[PathBufferSize];
    CDiskFile::SplitPath(pszBeside, szDirectory, nullptr, nullptr);
    char szCopy[PathBufferSize];
    // A bare file name has no directory part, so the current directory is used. Being beside the
    // target keeps the later rename within one file system.
    if (!CDiskFile::bGetTempName(szCopy, *szDirectory ? szDirectory : ".", szTempPrefix, pclError)) return {};
    if (!CDiskFile::bCopy(szCopy, pszSource, pclError)) {
        CDiskFile::bDelete(szCopy);
        return {};
    }
    // The mask drops the file type that stat also puts in the mode: 0100644 becomes 0644.
    chmod(szCopy, nMode & 07777);
    if (!bFlushFile(szCopy)) {
        SetCopyFailed(pclError, pszBeside, pszSource);
        CDiskFile::bDelete(szCopy);
        return {};
    }
    return CTString(szCopy);
}

namespace {

/// Puts a file in place of another in one step, and writes that to disk.
bool bPutInPlace(const char* pszTarget, const char* pszReady, CXError* pclError) {
    // rename replaces an existing target in one step, so no moment exists at which the name is
    // missing.
    if (rename(pszReady, pszTarget) != 0) {
        SetCopyFailed(pclError, pszTarget, pszReady);
        return false;
    }
    bFlushDirectoryOf(pszTarget);
    return true;
}

}  // namespace

bool bFlushFile(const char* pszPath) {
    return bSync(pszPath, 0);
}

bool bFlushDirectoryOf(const char* pszPath) {
    char szDirectory[PathBufferSize];
    CDiskFile::SplitPath(pszPath, szDirectory, nullptr, nullptr);
    return bSync(*szDirectory ? szDirectory : ".", O_DIRECTORY);
}

bool bMoveFile(const char* pszTarget, const char* pszSource, CXError* pclError) {
    struct stat stReplaced {};
    // Must come before the rename, after which the mode of the replaced file can no longer be
    // read.
    const bool bReplaces = stat(pszTarget, &stReplaced) == 0;
    if (rename(pszSource, pszTarget) == 0) {
        if (bReplaces) chmod(pszTarget, stReplaced.st_mode & 07777);
        return true;
    }
    // Only EXDEV, a rename across file systems, calls for the copy below; other failures are left
    // to CDiskFile::bMove.
    if (errno != EXDEV) return CDiskFile::bMove(pszTarget, pszSource, pclError);

    struct stat stSource {};
    if (stat(pszSource, &stSource) != 0) return CDiskFile::bMove(pszTarget, pszSource, pclError);
    const CTString sCopy =
        sCopyBeside(pszTarget, pszSource, bReplaces ? stReplaced.st_mode : stSource.st_mode, pclError);
    if (sCopy.bEstVide()) return false;
    if (!bPutInPlace(pszTarget, sCopy.pszGet(), pclError)) {
        CDiskFile::bDelete(sCopy.pszGet());
        return false;
    }
    CDiskFile::bDelete(pszSource);
    return true;
}

bool bSwapFile(const char* pszFirst, const char* pszSecond, CXError* pclError) {
    struct stat stFirst {
    }, stSecond{};
    // An exchange moves the permission bits along with the contents, so both modes are noted first
    // and then given back to their names.
    const bool bFirstMode = stat(pszFirst, &stFirst) == 0;
    const bool bSecondMode = stat(pszSecond, &stSecond) == 0;
    if (renameat2(AT_FDCWD, pszFirst, AT_FDCWD, pszSecond, RENAME_EXCHANGE) == 0) {
        if (bFirstMode) chmod(pszFirst, stFirst.st_mode & 07777);
        if (bSecondMode) chmod(pszSecond, stSecond.st_mode & 07777);
        bFlushDirectoryOf(pszFirst);
        bFlushDirectoryOf(pszSecond);
        return true;
    }
    // The way by copies needs both files and both modes.
    if (!bFirstMode || !bSecondMode) {
        SetCopyFailed(pclError, pszFirst, pszSecond);
        return false;
    }

    // Both copies are whole and on disk before either name changes; between the two renames the second file lives
    // on in the copy that waits beside the first.
    const CTString sForFirst = sCopyBeside(pszFirst, pszSecond, stFirst.st_mode, pclError);
    if (sForFirst.bEstVide()) return false;
    const CTString sForSecond = sCopyBeside(pszSecond, pszFirst, stSecond.st_mode, pclError);
    // No name has changed yet, so deleting the first copy is enough to undo everything.
    if (sForSecond.bEstVide()) {
        CDiskFile::bDelete(sForFirst.pszGet());
        return false;
    }
    if (!bPutInPlace(pszSecond, sForSecond.pszGet(), pclError)) {
        CDiskFile::bDelete(sForSecond.pszGet());
        CDiskFile::bDelete(sForFirst.pszGet());
        return false;
    }
    // On failure the second name already holds the first file's content. Moving the waiting copy
    // there restores it, and bMoveFile keeps the bits of the file it replaces, which are the
    // second file's own.
    if (!bPutInPlace(pszFirst, sForFirst.pszGet(), pclError)) {
        // The second file comes back from its copy.
        bMoveFile(pszSecond, sForFirst.pszGet(), nullptr);
        return false;
    }
    return true;
}
