#pragma once

#include <sys/stat.h>

#include <compare>
#include <memory>
#include <optional>
#include <string>

#include "base/WinTypes.h"
#include "base/XStream.h"

class COpenFile;
class CTString;

/// The room that a path buffer must have where no size is passed with it. Nothing is written beyond it.
inline constexpr uint32_t PathBufferSize = MAX_PATH + 1;

/// The bits of a file's attribute word, besides its nine permission bits.
namespace fileattr {
inline constexpr uint32_t CharacterDevice = 0x2000;
inline constexpr uint32_t Directory = 0x4000;
inline constexpr uint32_t RegularFile = 0x8000;
inline constexpr uint32_t Hidden = 0x80000000;  ///< The name begins with a dot.
inline constexpr uint32_t ModeMask = 0xE1FF;
/// Not a bit: the value that asks `bSetFileAttributes` for a read-only file.
inline constexpr uint32_t ReadOnly = 0xFFFFFFFF;
}  // namespace fileattr

/// A local date and time.
struct _stXFILETIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

/// One directory search, and the entry that it found last. Its destruction ends the search.
struct _stXFINDDATA {
    _stXFINDDATA() = default;
    _stXFINDDATA(const _stXFINDDATA&) = delete;
    _stXFINDDATA& operator=(const _stXFINDDATA&) = delete;
    ~_stXFINDDATA();

    void* hDirectory = nullptr;
    std::string sPattern;
    std::string sDirectory;  ///< With its final slash.
    uint32_t dwMustHave = 0;
    uint32_t dwMustNotHave = 0;
    char szName[PathBufferSize] = {};
    uint32_t dwAttributes = 0;
    int64_t oSize = 0;
};

/// What tells one file from another, whatever names lead to it.
struct stFileIdentity {
    uint64_t llDevice = 0;
    uint64_t llInode = 0;

    // NOLINTNEXTLINE(modernize-use-nullptr): the check mistakes the 0 that a defaulted comparison compares with.
    auto operator<=>(const stFileIdentity&) const = default;
};

/// A file on disk, and as statics the operations on paths and on the file system.
///
/// The offset lives in the object: a read or a write is one system call, and a seek from the start or from the offset
/// is none. Nothing is buffered, so what `xWrite` wrote survives the process.
///
/// Locks are the system's record locks and belong to the process: two objects of one process never exclude each
/// other, ranges merge and are not counted, and `bUnlock` frees a range whichever object locked it. Unlike bare
/// descriptors, though, objects do not harm each other's locks: `Close` frees only what this object alone holds, and a
/// read lock never weakens another object's write lock. So every open of a file that may be locked goes through this
/// class. `xReopen` drops the object's locks; to change the access with no gap, open a second object, lock the same
/// ranges through it, and then close the first.
class CDiskFile : public IXStream {
public:
    CDiskFile();
    ~CDiskFile() override;

    /// A refused sharing lock fails with syserr::LockedByOther and leaves the file's content alone. A full path of
    /// MAX_PATH characters or more fails with ENAMETOOLONG.
    void xOpen(const char* pszName, eACCESS eAccess, eSHARE eShare = eSHARE::NoLock,
               eCREATE eCreate = eCREATE::OpenExisting, eFLAG eFlag = eFLAG::None, bool* pbCreated = nullptr) override;
    void Close() override;
    void xReopen(eACCESS eAccess, eSHARE eShare = eSHARE::NoLock, eCREATE eCreate = eCREATE::OpenExisting,
                 eFLAG eFlag = eFLAG::None) override;
    /// Fails unless every byte is written, with or without a count pointer.
    void xWrite(int64_t oOffset, const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr) override;
    void xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr) override;
    void xWrite(const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr) override;
    void xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr) override;
    void xSeek(int64_t oOffset, eSEEK eFrom = eSEEK::Start) override;
    int64_t xoGetSize() override;
    int64_t xoGetSizeFast() override;
    /// Returns when the content is on the disk.
    void xFlush() override;
    /// Cuts or extends the file, and leaves the offset at its end.
    void xSetSize(int64_t oSize, eGROW eGrow = eGROW::Set) override;
    void xIncreaseSize(int64_t oCount) override;
    /// Writes at most 1024 characters.
    void xWriteStringList(const char* pszFormat, va_list args) override;
    bool xbReadLine(char* pszBuffer, uint32_t nSize, bool* pbTruncated = nullptr, uint32_t dwOptions = 0) override;
    void xExtract(IXStream* piTarget, int64_t oCount) override;
    void xLockFile(uint64_t llStart, uint64_t llLength) const override;
    void xUnlockFile(uint64_t llStart, uint64_t llLength) const override;
    /// A write lock on a writable file, else a read lock. After a conflict `errno` is syserr::LockedByOther.
    bool bLock(uint64_t llStart, uint64_t llLength) const override;
    bool bUnlock(uint64_t llStart, uint64_t llLength) const override;
    /// The full path.
    const char* pszGetName() const override { return m_szPath; }
    int64_t oGetOffset() override { return m_oOffset; }
    bool bIsOpen() const override { return m_hFile != -1; }
    /// Null goes back to the path.
    void vxSetNameForError(const char* pszName) override;
    bool xbReadLineUNICODE(wchar_t* pszBuffer, uint32_t nSize, bool* pbTruncated = nullptr,
                           uint32_t dwOptions = 0) override;
    eACCESS veGetAccess() const override { return static_cast<eACCESS>(m_nOpenFlags); }
    void xLockFileEx(bool bLock, bool bWrite) const override;

    /// Sets the size and, when the file grew, allocates its last byte.
    virtual void xExtendFile(int64_t oSize);
    /// Copies a range into another file, which is created or emptied.
    virtual void xExtract(const char* pszTarget, int64_t oStart, int64_t oCount);
    /// Appends a range of another file.
    virtual void xExtractFromFile(const char* pszSource, int64_t oStart, int64_t oCount);

    virtual void m570EmptyMethodXStream() const {}
    virtual void m571EmptyMethodXStream() const {}
    virtual void m572EmptyMethodXStream() const {}
    virtual void m573EmptyMethodXStream() const {}
    virtual void m574EmptyMethodXStream() const {}
    virtual void m575EmptyMethodXStream() const {}
    virtual void m576EmptyMethodXStream() const {}
    virtual void m577EmptyMethodXStream() const {}
    virtual void m578EmptyMethodXStream() const {}
    virtual void m579EmptyMethodXStream() const {}
    virtual void m580EmptyMethodXStream() const {}
    virtual void m581EmptyMethodXStream() const {}
    virtual void m582EmptyMethodXStream() const {}
    virtual void m583EmptyMethodXStream() const {}

    /// A read lock, also on a writable file, where it replaces this object's own write lock on the range.
    bool bLockShared(uint64_t llStart, uint64_t llLength) const;
    /// Whether another process holds a write lock in the range or, with `bAnyLock`, a lock of either type. Takes
    /// nothing, never waits, and works with any access.
    bool xbIsLockedByOther(uint64_t llStart, uint64_t llLength, bool bAnyLock) const;

    /// The descriptor, moved to the object's offset first; -1 when closed.
    int hGetHandle() const;
    /// The descriptor wherever it stands, with no system call: for mapping and advice. Never close or duplicate it.
    int hGetDescriptor() const { return m_hFile; }
    /// Zeros when closed.
    stFileIdentity stGetIdentity() const;

    /// Buffered line reader, not to be mixed with other reads. Gives `pszBuffer`, or the text of `pclSpill` for a line
    /// that does not fit, and null after the last line. What follows the last separator is a line even when empty.
    /// Without `pszSeparator`, CR LF or CR ends a line, and failing that LF.
    const char* pszReadLine(char* pszBuffer, uint32_t nSize, CTString* pclSpill, const char* pszSeparator = nullptr);

    /// Each time may be null. The creation time cannot be set.
    bool bGetTime(_stXFILETIME* pstCreation, _stXFILETIME* pstAccess, _stXFILETIME* pstWrite) const;
    bool bSetTime(const _stXFILETIME* pstCreation, const _stXFILETIME* pstAccess, const _stXFILETIME* pstWrite);
    bool bSetTime(const FILETIME* pstCreation, const FILETIME* pstAccess, const FILETIME* pstWrite);

    const char* pszGetNameForError() const { return m_sNameForError ? m_sNameForError->c_str() : m_szPath; }
    static uint32_t dwGetLastError();

    // The statics accept "\" for "/". On two paths the destination comes first. Those that take an error object do
    // not throw: they reset it, fill it on failure, and leave the cause in `errno`.

    // Path text.
    static char* pszBackSlash2Slash(char* pszPath);
    static const char* pszBackSlash2Slash(CTString& clPath);
    static char* pszSlash2BackSlash(char* pszPath);
    static const char* pszSlash2BackSlash(CTString& clPath);
    static void DirectoryWithEndSlash(char* pszPath);
    static void DirectoryWithEndSlash(CTString& clPath);
    static void DirectoryWithoutEndSlash(char* pszPath);
    /// Slashes, and no trailing spaces. With a null source it works in place.
    static void StandardizeFileName(char* pszTarget, const char* pszSource);
    static const char* pszGetPtrToFileName(const char* pszPath);
    /// Each output may be null. The directory keeps its final slash and the extension its dot.
    static void SplitPath(const char* pszPath, char* pszDirectory, char* pszName, char* pszExtension);
    static void SplitPath(const char* pszPath, char* pszDrive, char* pszDirectory, char* pszName, char* pszExtension);
    static void SplitPath(const char* pszPath, char* pszDirectory, char* pszNameWithExtension);
    /// Each part may be null. A result that is too long is cut to MAX_PATH characters, which no open accepts.
    static void MakePath(char* pszPath, const char* pszDirectory, const char* pszName, const char* pszExtension);
    static void ChangeExtension(char* pszPath, uint32_t nSize, const char* pszExtension);
    static void DelExtension(char* pszPath);
    static bool bValidName(const char* pszName);
    /// Begins with a dot.
    static bool bIsRelativePath(const char* pszPath);
    /// Does not begin with a slash.
    static bool bIsRelativeFileName(const char* pszPath);
    static bool bIsRelativeFileName_WIN32(const char* pszPath);
    static bool bIsAVirtualDirectory(const char* pszName);
    static bool bSystemSupportHugeFile(CXError* pclError = nullptr);
    static bool bGetLongPathName(char* pszTarget, uint32_t nSize, const char* pszSource);

    // Full and relative paths, worked out on the text without following links.
    /// The length of the result; when it does not fit, a size above `nSize` to try again with; 0 on failure.
    static uint32_t GetFullPathName(const char* pszSource, uint32_t nSize, char* pszTarget,
                                    char** ppszFilePart = nullptr);
    /// `*pnLength` receives the size used or needed, terminator included.
    static bool bGetFullPath(char* pszTarget, uint32_t nSize, const char* pszSource, uint32_t* pnLength = nullptr,
                             CXError* pclError = nullptr);
    static bool bGetUNCName(char* pszTarget, uint32_t nSize, const char* pszSource, CXError* pclError = nullptr);
    static bool bStandardizeExistingFileName(char* pszTarget, uint32_t nSize, const char* pszSource);
    static bool bSameFileName(const char* pszA, const char* pszB);
    static bool bSameDirectoryName(const char* pszA, const char* pszB);
    static bool bSameDirectoryNameEx(const char* pszA, bool bExistsA, const char* pszB, bool bExistsB);
    static bool bPathRelativePathTo(char* pszTarget, const char* pszPath, const char* pszBase, bool bStopAtRoot);
    /// Only a path that begins with a dot is taken as relative. False, with nothing written, when it does not fit.
    static bool bRelativeToFullPath(char* pszTarget, const char* pszRelative, const char* pszBase,
                                    uint32_t nSize = PathBufferSize);

    // Existence and status. The first three never touch the error object, nor do the next two for a missing file.
    static bool bExist(const char* pszPath, CXError* pclError = nullptr);
    static bool bIsAFile(const char* pszPath, CXError* pclError = nullptr);
    static bool bIsADirectory(const char* pszPath, CXError* pclError = nullptr);
    static bool bGetFileStatus(const char* pszPath, struct stat* pstStatus, CXError* pclError = nullptr);
    /// -1 for anything but a regular file.
    static int64_t oGetSize(const char* pszPath, CXError* pclError = nullptr);
    /// Whether both exist and are one file.
    static bool bSameFile(const char* pszA, const char* pszB);
    static bool bGetFileAttributes(uint32_t* pdwAttributes, const char* pszPath, CXError* pclError = nullptr);
    /// Read-only for fileattr::ReadOnly (bit 0 aside), readable and writable by all for any other value.
    static bool bSetFileAttributes(const char* pszPath, uint32_t dwAttributes, CXError* pclError = nullptr);
    static bool bGetLastModificationTime(const char* pszPath, _stXFILETIME* pstTime, CXError* pclError = nullptr);
    /// In units of 1024 bytes. A null path is the current directory.
    static bool bGetDiskSpace(const char* pszPath, uint64_t* pllTotal, uint64_t* pllFree, CXError* pclError = nullptr);
    static bool bGetDiskFreeSpace(const char* pszPath, uint64_t* pllFree, CXError* pclError = nullptr);

    // Directories.
    /// Creates the missing parents too.
    static bool bCreateDirectory(const char* pszPath, CXError* pclError = nullptr);
    static bool bDeleteDirectory(const char* pszPath, CXError* pclError = nullptr);
    /// With its final slash.
    static bool bGetTempDirectory(char* pszPath, CXError* pclError = nullptr);
    static bool bGetCurrentDirectory(char* pszPath, CXError* pclError = nullptr);

    // Files.
    /// These two never touch the error object: the cause is in `errno`.
    static bool bDelete(const char* pszPath, CXError* pclError = nullptr);
    static bool bForceDelete(const char* pszPath, CXError* pclError = nullptr);
    /// Fails with EEXIST when the new name exists.
    static bool bRename(const char* pszNewName, const char* pszExisting, CXError* pclError = nullptr);
    /// Refuses to copy a file onto itself.
    static bool bCopy(const char* pszTarget, const char* pszSource, CXError* pclError = nullptr);
    /// Replaces the destination in one step; a failure leaves it as it was.
    static bool bMove(const char* pszTarget, const char* pszSource, CXError* pclError = nullptr);
    /// Creates an empty private file with a name of its own, and gives that name.
    static bool bGetTempName(char* pszName, const char* pszDirectory, const char* pszPrefix, CXError* pclError);
    static bool bGetTempName(char* pszName, const char* pszPrefix, CXError* pclError = nullptr);
    static void xExtract(const char* pszTarget, const char* pszSource, int64_t oStart, int64_t oCount);
    static void xConcat(const char* pszTarget, const char* pszSource);

    // Times.
    static bool bSystemTimeToFileTime(const _stXFILETIME* pstLocal, FILETIME* pstUtc);
    static bool bFileTimeToSystemTime(const FILETIME* pstUtc, _stXFILETIME* pstLocal);
    /// Positive when B is the later one.
    static int nCompareSystemTime(const _stXFILETIME* pstA, const _stXFILETIME* pstB);
    static bool bSystemTimeToDosFileTime(const _stXFILETIME* pstTime, uint32_t* pdwDosTime);
    static bool bDosFileTimeToSystemTime(uint32_t dwDosTime, _stXFILETIME* pstTime);

    // Searches. Case matters in a pattern, and "*.*" needs a dot. A missing directory is no error.
    static bool bFindFirst(const char* pszPattern, _stXFINDDATA* pstFind, uint32_t dwMustHave, uint32_t dwMustNotHave,
                           CXError* pclError = nullptr);
    static bool bFindNext(_stXFINDDATA* pstFind, CXError* pclError = nullptr);
    static bool bFindClose(_stXFINDDATA* pstFind, CXError* pclError = nullptr);
    static bool _bFiltreFileName(const char* pszName, const char* pszPattern);

    // Tree walks. The directory ends with a slash. The callback gets full names, and stops the walk with false.
    using TreeCallback = bool (*)(const char* pszPath, intptr_t nUserData);
    static bool bDoOnFileTree(const char* pszDirectory, const char* pszPattern, TreeCallback pfnCallback,
                              intptr_t nUserData, bool bWithDirectories, bool bRecurse);
    static bool bDoOnDirectoryTree(const char* pszDirectory, const char* pszPattern, TreeCallback pfnCallback,
                                   intptr_t nUserData, bool bWithDirectories, bool bRecurse);

    // Removals. None enters a symbolic link inside the tree. A purge keeps the directory itself.
    static bool bPurgeTree(const char* pszPath, CXError* pclError = nullptr);
    static bool bForcePurgeTree(const char* pszPath, CXError* pclError = nullptr);
    static bool bDeleteTree(const char* pszPath, CXError* pclError = nullptr);
    static bool bForceDeleteTree(const char* pszPath, CXError* pclError = nullptr);
    static bool bForceDeleteOnFileTree(const char* pszDirectory, const char* pszPattern, bool bRecurse,
                                       CXError* pclError = nullptr);
    static bool bDeleteTreeEvenReadOnly(const char* pszPath, CXError* pclError = nullptr);

protected:
    /// Works on the lender's descriptor, access and locks, from its offset, until the next `CDiskFile::Close`.
    void Borrow(const CDiskFile& clLender);
    /// `nSystemError` is 0 for an exact read that met the end of the file.
    [[noreturn]] void xThrowReadFailure(int nSystemError, bool bExact, uint32_t nAsked, uint32_t nRead) const;

private:
    bool bOpen(eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag, bool& bCreated);
    bool bClose();
    bool bLockRange(uint64_t llStart, uint64_t llLength, bool bWrite, bool bWait) const;
    bool xbFillLineBuffer();
    /// Starts the stream's error with the system's error and the descriptor.
    CXError& clBeginError(int nSystemError) const;
    /// Completes it with the file's name, and throws it with `errno` set to its system error.
    [[noreturn]] void xRaiseError(const char* pszName = nullptr) const;
    [[noreturn]] void xThrowLockFailure(int nSystemError, uint64_t llStart, uint64_t llLength) const;
    [[noreturn]] void xThrowSeekFailure(int nSystemError) const;

    char m_szPath[PathBufferSize] = {};
    int m_hFile = -1;  ///< That of m_pclFile.
    int64_t m_oOffset = 0;
    std::string m_sLineBuffer;
    std::size_t m_nLineCursor = 0;
    int32_t m_nOpenFlags = -1;
    std::optional<std::string> m_sNameForError;
    std::shared_ptr<COpenFile> m_pclFile;  ///< Shared only with a borrower.
    bool m_bSeekable = true;               ///< False for a pipe or a terminal.
};
