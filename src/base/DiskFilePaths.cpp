/*
 * Treats paths as text: it converts slashes, splits and joins paths, and turns relative paths into
 * full ones and back. Only the current directory and the user's home come from the system, so a
 * path need not exist. Many methods first take a copy through `sWithSlashes`, which makes null an
 * empty path, and write the result back through `bCopyText`, which cuts it to the room given. Much
 * of the position arithmetic relies on npos + 1 being 0, so that a separator not found means the
 * start of the text.
 */
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "base/DiskFile.h"
#include "base/DiskFileInternal.h"
#include "base/TString.h"
#include "base/WinString.h"

namespace {

constexpr auto npos = std::string::npos;
// Room for the strings of one user record. A record that needs more makes `getpwuid_r` fail, and
// with it the expansion of "~".
constexpr std::size_t UserRecordSize = 16 * 1024;

std::string sStandardized(const char* pszPath) {
    std::string sPath = sWithSlashes(pszPath);
    // A path of spaces alone becomes empty, since npos + 1 erases from position 0.
    sPath.erase(sPath.find_last_not_of(' ') + 1);
    return sPath;
}

// The root becomes empty, so that appending a slash and a name to the result does not double the
// slash.
std::string sWithoutOneEndSlash(std::string sPath) {
    if (sPath.ends_with('/')) sPath.pop_back();
    return sPath;
}

// Both end with a slash; the parent of the root or of a single name is empty.
std::string sParentOf(const std::string& sDirectory) {
    // "/a/b/" gives "/a/", and "a/" gives the empty path.
    const std::string sPath = sWithoutOneEndSlash(sDirectory);
    return sPath.substr(0, sPath.rfind('/') + 1);
}

// The position of the last dot of the file's own name, or the length.
std::size_t nFindExtension(std::string_view sPath) {
    // Searching for the slash as well keeps a dot in a directory name from counting: "/a.b/c" has
    // no extension. For ".profile" the position is 0, so the whole name is the extension.
    const std::size_t nAt = sPath.find_last_of("./");
    return nAt != npos && sPath[nAt] == '.' ? nAt : sPath.size();
}

bool bStartsWithDrive(const char* pszPath) {
    // Setting this bit folds ASCII capitals to small letters. An empty path fails the letter test,
    // so the character after its terminator is not read.
    const char cLower = static_cast<char>(pszPath[0] | 0x20);
    return cLower >= 'a' && cLower <= 'z' && pszPath[1] == ':';
}

// Skips a null target. Any other must have room for PathBufferSize bytes, because no size comes
// with it, and a longer part is cut without notice.
void CopyPart(char* pszTarget, std::string_view sPart) {
    if (pszTarget) bCopyText(pszTarget, PathBufferSize, sPart);
}

char* pszReplace(char* pszText, char cOld, char cNew) {
    if (pszText) std::replace(pszText, pszText + std::strlen(pszText), cOld, cNew);
    return pszText;
}

const char* pszReplace(CTString& clText, char cOld, char cNew) {
    // The change is made in a copy and assigned back, and the pointer is fetched only after that.
    std::string sText = clText.pszGet();
    clText = pszReplace(sText.data(), cOld, cNew);
    return clText.pszGet();
}

bool bGetHomeDirectory(std::string& sHome) {
    std::vector<char> acRecord(UserRecordSize);
    passwd stUser;
    passwd* pstFound = nullptr;
    const int nError = getpwuid_r(getuid(), &stUser, acRecord.data(), acRecord.size(), &pstFound);
    // Having no record for the user is not an error to `getpwuid_r`, which then returns 0 with a
    // null result; ENOENT stands for that case.
    if (!pstFound) return bFailWith(nError ? nError : ENOENT);
    // The field points into `acRecord`, so the text must be copied before that buffer goes.
    sHome = stUser.pw_dir;
    return true;
}

// Resolves each "." and ".." that a slash follows.
std::string sCollapsed(std::string_view sPath) {
    std::string sResult;
    // Takes one component with its slash at a time: "/a/./b/../c" becomes "/a/c". A last component
    // without a slash is appended untouched, so "/a/.." stays as it is.
    for (std::size_t nSlash; (nSlash = sPath.find('/')) != npos; sPath.remove_prefix(nSlash + 1)) {
        const std::string_view sComponent = sPath.substr(0, nSlash + 1);
        if (sComponent == "../") {
            const std::size_t nLast = sResult.find_last_not_of('/');
            // Drops the last component along with any doubled slashes after it. When nothing but
            // slashes is left, one of them is kept, so "/../x" becomes "/x" and does not climb
            // above the root.
            sResult.erase(nLast == npos ? std::min<std::size_t>(1, sResult.size()) : sResult.rfind('/', nLast) + 1);
        } else if (sComponent != "./") {
            sResult += sComponent;
        }
    }
    return sResult.append(sPath);
}

// Falls back on the standardized text when the directory is not said to exist or its full path
// cannot be had. One final slash makes no difference to the comparison.
std::string sComparableDirectory(const char* pszPath, bool bExists) {
    char szFull[PATH_MAX];
    const bool bFull = bExists && CDiskFile::bGetFullPath(szFull, sizeof szFull, pszPath);
    return sWithoutOneEndSlash(bFull ? szFull : sStandardized(pszPath));
}

}  // namespace

std::string sWithSlashes(const char* pszPath) {
    std::string sPath = pszPath ? pszPath : "";
    std::ranges::replace(sPath, '\\', '/');
    return sPath;
}

std::string sWithEndSlash(const char* pszDirectory) {
    std::string sDirectory = sWithSlashes(pszDirectory);
    if (!sDirectory.empty() && !sDirectory.ends_with('/')) sDirectory += '/';
    return sDirectory;
}

bool bCopyText(char* pszTarget, std::size_t nSize, std::string_view sText) {
    if (nSize == 0) return false;
    const std::size_t nLength = std::min(sText.size(), nSize - 1);
    // The ranges may overlap, as when a path is changed in place, hence `memmove`. With room for 4
    // bytes, "abcde" leaves "abc" and the answer is false.
    if (nLength > 0) std::memmove(pszTarget, sText.data(), nLength);
    pszTarget[nLength] = 0;
    return nLength == sText.size();
}

char* CDiskFile::pszBackSlash2Slash(char* pszPath) {
    return pszReplace(pszPath, '\\', '/');
}

const char* CDiskFile::pszBackSlash2Slash(CTString& clPath) {
    return pszReplace(clPath, '\\', '/');
}

char* CDiskFile::pszSlash2BackSlash(char* pszPath) {
    return pszReplace(pszPath, '/', '\\');
}

const char* CDiskFile::pszSlash2BackSlash(CTString& clPath) {
    return pszReplace(clPath, '/', '\\');
}

void CDiskFile::DirectoryWithEndSlash(char* pszPath) {
    // Text longer than the usual buffer is not shortened, as the room is at least its own length
    // and terminator. From MAX_PATH characters on, a missing slash finds no room and is left out.
    bCopyText(pszPath, std::max<std::size_t>(PathBufferSize, std::strlen(pszPath) + 1), sWithEndSlash(pszPath));
}

void CDiskFile::DirectoryWithEndSlash(CTString& clPath) {
    clPath = sWithEndSlash(clPath.pszGet()).c_str();
}

void CDiskFile::DirectoryWithoutEndSlash(char* pszPath) {
    // Removes all final slashes, not just one, so the root becomes empty. The backslashes are
    // converted first and therefore count too.
    pszPath[std::string_view(pszBackSlash2Slash(pszPath)).find_last_not_of('/') + 1] = 0;
}

void CDiskFile::StandardizeFileName(char* pszTarget, const char* pszSource) {
    // In place the result cannot grow, so the present length is room enough whatever the real size
    // of the buffer.
    const std::size_t nSize = pszSource ? PathBufferSize : std::strlen(pszTarget) + 1;
    bCopyText(pszTarget, nSize, sStandardized(pszSource ? pszSource : pszTarget));
}

const char* CDiskFile::pszGetPtrToFileName(const char* pszPath) {
    // Skips the drive so that "C:name" gives "name". The result points into the caller's text, and
    // is empty after a final slash.
    if (bStartsWithDrive(pszPath)) pszPath += 2;
    return pszPath + (std::string_view(pszPath).find_last_of("/\\") + 1);
}

void CDiskFile::SplitPath(const char* pszPath, char* pszDirectory, char* pszName, char* pszExtension) {
    const std::string sPath = sWithSlashes(pszPath);
    // "/a/b.tar.gz" splits into "/a/", "b.tar" and ".gz". The extension cannot start before the
    // name, because the search for its dot stops at the same slash.
    const std::size_t nName = sPath.rfind('/') + 1;
    const std::size_t nExtension = nFindExtension(sPath);
    CopyPart(pszDirectory, sPath.substr(0, nName));
    CopyPart(pszName, sPath.substr(nName, nExtension - nName));
    CopyPart(pszExtension, sPath.substr(nExtension));
}

void CDiskFile::SplitPath(const char* pszPath, char* pszDrive, char* pszDirectory, char* pszName, char* pszExtension) {
    SplitPath(pszPath, pszDirectory, pszName, pszExtension);
    // The drive is always empty here; a "C:" in the path stays in the directory or the name.
    CopyPart(pszDrive, "");
}

void CDiskFile::SplitPath(const char* pszPath, char* pszDirectory, char* pszNameWithExtension) {
    const std::string sPath = sWithSlashes(pszPath);
    const std::size_t nName = sPath.rfind('/') + 1;
    CopyPart(pszDirectory, sPath.substr(0, nName));
    CopyPart(pszNameWithExtension, sPath.substr(nName));
}

void CDiskFile::MakePath(char* pszPath, const char* pszDirectory, const char* pszName, const char* pszExtension) {
    const std::string sDirectory = sWithSlashes(pszDirectory);
    const std::string sName = sWithSlashes(pszName);
    const std::string sExtension = sWithSlashes(pszExtension);
    // The literal adds three bytes: a slash after the directory, a dot before the extension, and
    // the terminator. Joining in a buffer of full size leaves the cutting to `CopyPart`.
    std::vector<char> acPath(sDirectory.size() + sName.size() + sExtension.size() + sizeof "/.");
    makepath(acPath.data(), "", sDirectory.c_str(), sName.c_str(), sExtension.c_str());
    CopyPart(pszPath, acPath.data());
}

void CDiskFile::ChangeExtension(char* pszPath, uint32_t nSize, const char* pszExtension) {
    std::string sPath = sWithSlashes(pszPath);
    const std::string sExtension = sWithSlashes(pszExtension);
    sPath.erase(nFindExtension(sPath));
    // "txt" and ".txt" give the same result. An empty extension leaves a final dot, so "a.txt"
    // becomes "a.".
    if (!sExtension.starts_with('.')) sPath += '.';
    bCopyText(pszPath, nSize, sPath + sExtension);
}

void CDiskFile::DelExtension(char* pszPath) {
    pszPath[nFindExtension(pszBackSlash2Slash(pszPath))] = 0;
}

bool CDiskFile::bValidName(const char* pszName) {
    // Meant for a bare name, since both kinds of slash are refused. An empty name passes.
    return !std::strpbrk(pszName, "\\/:*?\"<>|");
}

bool CDiskFile::bIsRelativePath(const char* pszPath) {
    return pszPath && pszPath[0] == '.';
}

bool CDiskFile::bIsRelativeFileName(const char* pszPath) {
    return !sWithSlashes(pszPath).starts_with('/');
}

bool CDiskFile::bIsRelativeFileName_WIN32(const char* pszPath) {
    if (!pszPath || !pszPath[0]) return true;
    // A name that ends with a colon, such as "LPT1:", counts as absolute.
    return pszPath[0] != '\\' && !bStartsWithDrive(pszPath) && !std::string_view(pszPath).ends_with(':');
}

bool CDiskFile::bIsAVirtualDirectory(const char* pszName) {
    return std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0;
}

bool CDiskFile::bSystemSupportHugeFile(CXError* pclError) {
    if (pclError) pclError->RAZ();
    return true;
}

bool CDiskFile::bGetLongPathName(char* pszTarget, uint32_t nSize, const char* pszSource) {
    bCopyText(pszTarget, nSize, pszSource);
    return true;
}

uint32_t CDiskFile::GetFullPathName(const char* pszSource, uint32_t nSize, char* pszTarget, char**) {
    std::string sPath = sWithSlashes(pszSource);
    if (sPath.empty()) {
        errno = ENOENT;
        return 0;
    }
    if (sPath == "~" || sPath.starts_with("~/")) {
        std::string sHome;
        if (!bGetHomeDirectory(sHome)) return 0;
        // Only the "~" is replaced, and the slash after it stays. Hence the home loses its own
        // final slash, and a home of "/" turns "~/x" into "/x". A name such as "~x" is an ordinary
        // relative one.
        sPath.replace(0, 1, sPath == "~" ? sHome : sWithoutOneEndSlash(sHome));
    } else if (!sPath.starts_with('/')) {
        char szCurrent[PATH_MAX];
        if (!getcwd(szCurrent, sizeof szCurrent)) return 0;
        // The size returned here is an estimate for the next attempt, not the exact need. A size
        // of 0 passes on to the check below, which gives the length of the joined path.
        if (nSize > 0 && std::strlen(szCurrent) >= nSize) return 2 * nSize;
        sPath.insert(0, sWithoutOneEndSlash(szCurrent) + '/');
    }
    // Measured before "." and ".." are resolved, so a path that would fit only once shortened is
    // refused as well. Resolving never lengthens the text, so the copy below is not cut.
    if (sPath.size() >= nSize) return static_cast<uint32_t>(sPath.size() + 1);

    sPath = sCollapsed(sPath);
    bCopyText(pszTarget, nSize, sPath);
    return static_cast<uint32_t>(sPath.size());
}

bool CDiskFile::bGetFullPath(char* pszTarget, uint32_t nSize, const char* pszSource, uint32_t* pnLength,
                             CXError* pclError) {
    const std::string sSource = sWithSlashes(pszSource);
    const uint32_t nLength = GetFullPathName(sSource.c_str(), nSize, pszTarget);
    const bool bFits = nLength > 0 && nLength < nSize;
    // On success the length lacks the terminator, which is added here; a size to try again with is
    // passed on unchanged, and so is the 0 of a failure.
    if (pnLength) *pnLength = bFits ? nLength + 1 : nLength;
    // After a length of 0 `errno` already holds the cause and must not be overwritten.
    if (nLength > 0 && !bFits) errno = ENAMETOOLONG;
    return bReport(bFits, pclError, {sSource.c_str()}, err::FullPathFailed, sSource.c_str());
}

bool CDiskFile::bGetUNCName(char* pszTarget, uint32_t nSize, const char* pszSource, CXError* pclError) {
    return bGetFullPath(pszTarget, nSize, pszSource, nullptr, pclError);
}

bool CDiskFile::bStandardizeExistingFileName(char* pszTarget, uint32_t nSize, const char* pszSource) {
    return bGetFullPath(pszTarget, nSize, pszSource);
}

bool CDiskFile::bSameFileName(const char* pszA, const char* pszB) {
    // Compares text only: case matters, and "./a" differs from "a".
    return sStandardized(pszA) == sStandardized(pszB);
}

bool CDiskFile::bSameDirectoryName(const char* pszA, const char* pszB) {
    return bSameDirectoryNameEx(pszA, false, pszB, false);
}

bool CDiskFile::bSameDirectoryNameEx(const char* pszA, bool bExistsA, const char* pszB, bool bExistsB) {
    return sComparableDirectory(pszA, bExistsA) == sComparableDirectory(pszB, bExistsB);
}

bool CDiskFile::bPathRelativePathTo(char* pszTarget, const char* pszPath, const char* pszBase, bool bStopAtRoot) {
    std::string sResult = pszPath;
    if (pszBase && pszBase[0]) {
        const std::string sPath = sStandardized(pszPath);
        std::string sBase = sWithEndSlash(sStandardized(pszBase).c_str());
        std::string sUp;
        // Climbs from the base until it is a prefix of the path: "/a/b/c" seen from "/a/d" gives
        // "../b/c". The loop must end, since every text starts with the empty base.
        while (!sPath.starts_with(sBase)) {
            sBase = sParentOf(sBase);
            if (bStopAtRoot && sBase.empty()) return false;
            sUp += "../";
        }
        // The "./" lets `bRelativeToFullPath` recognise the result as relative when the path lies
        // under the base.
        sResult = (sUp.empty() ? "./" : sUp) + sPath.substr(sBase.size());
    }
    // The length is tested first, so a result that is too long leaves the target untouched.
    return sResult.size() < PathBufferSize && bCopyText(pszTarget, PathBufferSize, sResult);
}

bool CDiskFile::bRelativeToFullPath(char* pszTarget, const char* pszRelative, const char* pszBase, uint32_t nSize) {
    std::string sResult = sWithSlashes(pszRelative);
    if (sResult == ".") {
        sResult = sWithSlashes(pszBase);
    } else if (sResult.starts_with("./")) {
        sResult.replace(0, 1, sWithoutOneEndSlash(sWithSlashes(pszBase)));
    } else if (sResult.starts_with('.')) {
        std::string sBase = sWithEndSlash(pszBase);
        for (; sResult.starts_with("../"); sResult.erase(0, 3))
            if (sBase != "/") sBase = sParentOf(sBase);
        sResult.insert(0, sBase);
    }
    return sResult.size() < nSize && bCopyText(pszTarget, nSize, sResult);
}
