/*
 * Presents a disk file as a stream whose position, m_oOffset, belongs to this object, while the
 * descriptor belongs to a COpenFile that several objects may share. xOpen resolves the path, and
 * bOpen then opens, locks and, if asked, empties the file, in that order. On seekable files,
 * transfers name their offset explicitly, so sharers do not move each other's position. Failures
 * are gathered by clBeginError, given a user message and thrown by xRaiseError, which also leaves
 * the cause in errno.
 */
#include "base/DiskFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/DiskFileInternal.h"
#include "base/OpenFile.h"
#include "base/Scope.h"
#include "base/StreamAlgorithms.h"
#include "base/TString.h"
#include "base/XError.h"

// bOpen casts these enumerators straight into flags for the open call, so their values must stay
// equal to the system's.
static_assert(static_cast<int>(eACCESS::Write) == O_WRONLY && static_cast<int>(eACCESS::ReadWrite) == O_RDWR);
static_assert(static_cast<int>(eCREATE::CreateAlways) == (O_CREAT | O_TRUNC));

namespace {

/// The kernel's O_LARGEFILE, which the 64-bit C library defines as 0, and O_NONBLOCK.
constexpr int CommonOpenFlags = 0x8800;
constexpr int LockedByOther = static_cast<int>(syserr::LockedByOther);
/// Linux transfers no more than this in one call.
constexpr ssize_t MaxTransfer = 0x7FFFF000;
constexpr uint32_t CopyBlockSize = 1024 * 1024;
constexpr uint32_t LineBlockSize = 64 * 1024;
constexpr std::size_t MaxFormattedLength = 1024;
constexpr uint64_t FileMutexLength = 2;

// Only an exclusive creation tells for sure that the file is new, and so that its header is ours to write.
std::shared_ptr<COpenFile> pclOpenAlways(const char* pszPath, int32_t& nFlags, bool& bCreated) {
    // Kept apart because nFlags gains O_CREAT below, and the caller sees that change.
    const int nPlainFlags = nFlags;
    if (auto pclFile = COpenFile::pclOpen(pszPath, nPlainFlags)) return pclFile;
    nFlags |= O_CREAT;
    auto pclFile = COpenFile::pclOpen(pszPath, nFlags | O_EXCL);
    if (!pclFile && errno == EEXIST) {
        // Another process was quicker, or the first open was refused, or the name is a link to a missing file.
        pclFile = COpenFile::pclOpen(pszPath, nPlainFlags);
        // Repeating the plain open brings back the real cause in errno in place of EEXIST. Only a
        // missing file goes on to a creation without O_EXCL, which can also create the target of a
        // link.
        if (pclFile || errno != ENOENT) return pclFile;
        pclFile = COpenFile::pclOpen(pszPath, nFlags);
    }
    bCreated = pclFile != nullptr;
    return pclFile;
}

bool bEmptyFile(const COpenFile& clFile, const char* pszPath, bool bWritable) {
    struct stat stStatus;
    if (fstat(clFile.hGetDescriptor(), &stStatus) != 0) return false;
    // Pipes, devices and the like have no length to cut, and an empty file needs no call.
    if (!S_ISREG(stStatus.st_mode) || stStatus.st_size == 0) return true;
    // ftruncate needs a descriptor open for writing; for one that is not, the file is emptied
    // through its path.
    return TEMP_FAILURE_RETRY(bWritable ? ftruncate(clFile.hGetDescriptor(), 0) : truncate(pszPath, 0)) == 0;
}

}  // namespace

CDiskFile::CDiskFile() = default;

CDiskFile::~CDiskFile() = default;

uint32_t CDiskFile::dwGetLastError() {
    return static_cast<uint32_t>(errno);
}

void CDiskFile::vxSetNameForError(const char* pszName) {
    m_sNameForError = pszName ? std::optional<std::string>(pszName) : std::nullopt;
}

CXError& CDiskFile::clBeginError(int nSystemError) const {
    CXError& clError = clBeginStreamError(_pclGetXError());
    clError.SetSystemError(static_cast<uint32_t>(nSystemError));
    clError.AddDebugMessage("##(IXStream)-Handle=<%1$d>##", m_hFile);
    return clError;
}

void CDiskFile::xRaiseError(const char* pszName) const {
    CXError* pclError = _pclGetXError();
    pclError->AddInfo(EIT_SRCFILE, pszName ? pszName : pszGetNameForError());
    // Runs however the function is left, so whoever catches the error still finds the original
    // cause in errno, even if building or throwing the error changed it.
    const ScopeExit clRestore([nError = static_cast<int>(pclError->dwGetSystemErrorCode())] { errno = nError; });
    xThrowStreamError(pclError);
}

void CDiskFile::xThrowSeekFailure(int nSystemError) const {
    clBeginError(nSystemError).AddUserMessageFirst(err::SeekFailed, pszGetNameForError());
    xRaiseError();
}

void CDiskFile::xThrowReadFailure(int nSystemError, bool bExact, uint32_t nAsked, uint32_t nRead) const {
    CXError& clError = clBeginError(nSystemError);
    clError.AddDebugMessage("##(IXStream)-bExact=<%1$d>##", int{bExact});
    clError.AddDebugMessage("##(IXStream)-A lire=<%1$u>, lu=<%2$u>##", nAsked, nRead);
    clError.AddUserMessageFirst(err::ReadFailed, pszGetNameForError());
    xRaiseError();
}

void CDiskFile::xOpen(const char* pszName, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag,
                      bool* pbCreated) {
    Close();
    if (pbCreated) *pbCreated = false;

    const std::string sName = sWithSlashes(pszName);
    bool bNamed = true;
    // Compares addresses, not text: xReopen passes m_szPath itself, which is already a full path
    // and is kept as it is.
    if (pszName != m_szPath) {
        const uint32_t nLength = GetFullPathName(sName.c_str(), MAX_PATH, m_szPath);
        // A length of MAX_PATH or more means that the path did not fit, so errno is set here;
        // after a length of 0 it stays as the call left it.
        if (nLength >= MAX_PATH) errno = ENAMETOOLONG;
        bNamed = nLength > 0 && nLength < MAX_PATH;
        if (!bNamed) m_szPath[0] = 0;
    }

    bool bCreated = false;
    if (!bNamed || !bOpen(eAccess, eShare, eCreate, eFlag, bCreated)) {
        CXError& clError = clBeginError(errno);
        // When the path could not be resolved, m_szPath has just been cleared, so the message
        // shows the name as the caller gave it, unless a name for errors was set.
        const char* pszShown = bNamed || m_sNameForError ? pszGetNameForError() : sName.c_str();
        if (eCreate == eCREATE::OpenExisting) clError.AddUserMessageFirst(err::OpenFailed, pszShown);
        if (eCreate == eCREATE::OpenAlways) clError.AddUserMessageFirst(err::OpenOrCreateFailed, pszShown);
        if (eCreate == eCREATE::CreateAlways) clError.AddUserMessageFirst(err::CreateFailed, pszShown);
        xRaiseError(pszShown);
    }
    if (pbCreated) *pbCreated = bCreated;
    // After a successful OpenAlways, errno also tells the two outcomes apart: 0 for a new file,
    // EEXIST for one that was there.
    if (eCreate == eCREATE::OpenAlways) errno = bCreated ? 0 : EEXIST;
}

bool CDiskFile::bOpen(eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag, bool& bCreated) {
    const bool bDirectory = eFlag == eFLAG::Directory && bIsADirectory(m_szPath);
    // A directory is opened with O_DIRECTORY in place of the requested access. For other files a
    // negative access value is raised to 0, which is O_RDONLY.
    m_nOpenFlags = bDirectory ? O_DIRECTORY : std::max(static_cast<int>(eAccess), 0) | CommonOpenFlags;

    std::shared_ptr<COpenFile> pclFile;
    if (eCreate == eCREATE::OpenAlways) {
        pclFile = pclOpenAlways(m_szPath, m_nOpenFlags, bCreated);
    } else {
        m_nOpenFlags |= static_cast<int>(eCreate);
        pclFile = COpenFile::pclOpen(m_szPath, m_nOpenFlags & ~O_TRUNC);
        // CreateAlways counts as a creation even if the file existed, since its old contents are
        // dropped.
        bCreated = eCreate == eCREATE::CreateAlways;
    }
    if (!pclFile) return false;

    // WriteLock asks for an exclusive lock, and the other modes except NoLock for a shared one.
    // The attempt does not wait, and its failure is reported as LockedByOther whatever the cause.
    if (!bDirectory && eShare != eSHARE::NoLock && !pclFile->bLock(0, 0, eShare == eSHARE::WriteLock, false)) {
        errno = LockedByOther;
        return false;
    }
    // Only now, so that a file that another process holds is not emptied by an open that fails.
    if ((m_nOpenFlags & O_TRUNC) && !bEmptyFile(*pclFile, m_szPath, bIsWritable(veGetAccess()))) return false;

    // The handle and the shared file are stored only after the last step that can fail, so a
    // failed open leaves the object closed.
    m_hFile = pclFile->hGetDescriptor();
    m_bSeekable = !S_ISFIFO(pclFile->nGetType()) && !S_ISCHR(pclFile->nGetType());
    m_pclFile = std::move(pclFile);
    return true;
}

bool CDiskFile::bClose() {
    if (!m_pclFile) return true;
    // Moving the pointer out makes a second close a harmless success. The path in m_szPath is left
    // alone, as xReopen needs it.
    const std::shared_ptr<COpenFile> pclFile = std::move(m_pclFile);
    m_hFile = -1;
    m_oOffset = 0;
    m_nOpenFlags = -1;
    m_sLineBuffer.clear();
    m_nLineCursor = 0;
    // While another object shares the file, the descriptor stays open; only the last holder closes
    // it and can report a failure.
    return pclFile.use_count() > 1 || pclFile->bClose();
}

void CDiskFile::Close() {
    bClose();
}

void CDiskFile::xReopen(eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag) {
    Close();
    xOpen(m_szPath, eAccess, eShare, eCreate, eFlag, nullptr);
}

void CDiskFile::Borrow(const CDiskFile& clLender) {
    // The qualified call keeps to this class's own Close, even where a derived class overrides it.
    CDiskFile::Close();
    std::memcpy(m_szPath, clLender.m_szPath, sizeof m_szPath);
    m_sNameForError = clLender.m_sNameForError;
    m_pclFile = clLender.m_pclFile;
    m_hFile = clLender.m_hFile;
    // The position is copied once; from here on, the two objects move independently. The lender's
    // buffered lines are not taken over.
    m_oOffset = clLender.m_oOffset;
    m_nOpenFlags = clLender.m_nOpenFlags;
    m_bSeekable = clLender.m_bSeekable;
}

int CDiskFile::hGetHandle() const {
    // Transfers on a seekable file never move the descriptor's own position, so it is brought up
    // to date for callers that use the handle directly. Objects sharing the descriptor share that
    // position too.
    if (m_hFile != -1 && m_bSeekable) lseek(m_hFile, m_oOffset, SEEK_SET);
    return m_hFile;
}

stFileIdentity CDiskFile::stGetIdentity() const {
    return m_pclFile ? m_pclFile->stGetIdentity() : stFileIdentity{};
}

void CDiskFile::xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead) {
    // A matching offset skips xSeek, which fails on a pipe, so a pipe can still be read through
    // this overload in strict sequence.
    if (oOffset != m_oOffset) xSeek(oOffset);
    xRead(pBuffer, nSize, pnRead);
}

void CDiskFile::xWrite(int64_t oOffset, const void* pData, uint32_t nSize, uint32_t* pnWritten) {
    if (oOffset != m_oOffset) xSeek(oOffset);
    xWrite(pData, nSize, pnWritten);
}

void CDiskFile::xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead) {
    // Without pnRead the caller wants all nSize bytes, and a shorter read throws. With it, a short
    // count is a normal result.
    const bool bExact = !pnRead;
    if (pnRead) *pnRead = 0;
    uint32_t nDone = 0;
    ssize_t nCount = 0;
    do {
        void* pRest = static_cast<uint8_t*>(pBuffer) + nDone;
        nCount = TEMP_FAILURE_RETRY(m_bSeekable ? pread(m_hFile, pRest, nSize - nDone, m_oOffset)
                                                : read(m_hFile, pRest, nSize - nDone));
        if (nCount < 0) xThrowReadFailure(errno, bExact, nSize, nDone);
        // Advanced after each part, so a later failure leaves the position behind the bytes
        // already received.
        m_oOffset += nCount;
        nDone += static_cast<uint32_t>(nCount);
    } while (nDone < nSize && nCount > 0 && (bExact || nCount == MaxTransfer));

    if (pnRead) *pnRead = nDone;
    // System error 0 marks the end of the data, as opposed to a failed call.
    if (bExact && nDone < nSize) xThrowReadFailure(0, bExact, nSize, nDone);
}

void CDiskFile::xWrite(const void* pData, uint32_t nSize, uint32_t* pnWritten) {
    if (pnWritten) *pnWritten = 0;
    // After a short write it is the next call that tells the cause.
    for (uint32_t nDone = 0; nDone < nSize;) {
        const void* pRest = static_cast<const uint8_t*>(pData) + nDone;
        const ssize_t nCount = TEMP_FAILURE_RETRY(m_bSeekable ? pwrite(m_hFile, pRest, nSize - nDone, m_oOffset)
                                                              : write(m_hFile, pRest, nSize - nDone));
        // A count of 0 sets no errno and would keep the loop turning for ever, so it is treated as
        // EIO.
        if (nCount <= 0) {
            clBeginError(nCount < 0 ? errno : EIO).AddUserMessageFirst(err::WriteFailed, pszGetNameForError());
            xRaiseError();
        }
        m_oOffset += nCount;
        nDone += static_cast<uint32_t>(nCount);
        // Updated after each part, so the count is right even when a later part throws.
        if (pnWritten) *pnWritten = nDone;
    }
}

void CDiskFile::xSeek(int64_t oOffset, eSEEK eFrom) {
    if (m_hFile == -1) xThrowSeekFailure(EBADF);
    // On a pipe lseek fails and its error is thrown; a character device passes if it accepts the
    // call.
    if (!m_bSeekable && lseek(m_hFile, 0, SEEK_CUR) < 0) xThrowSeekFailure(errno);
    int64_t oOrigin = 0;
    switch (eFrom) {
    case eSEEK::Start: break;
    case eSEEK::Current: oOrigin = m_oOffset; break;
    case eSEEK::End: oOrigin = CDiskFile::xoGetSize(); break;
    default: xThrowSeekFailure(EINVAL);
    }
    int64_t oTarget = 0;
    // Positions past the end are allowed, negative ones are not: from the end of a 100-byte file,
    // -120 gives -20 and throws, leaving m_oOffset as it was.
    if (__builtin_add_overflow(oOrigin, oOffset, &oTarget) || oTarget < 0) xThrowSeekFailure(EINVAL);
    m_oOffset = oTarget;
}

int64_t CDiskFile::xoGetSize() {
    // No transfer uses the descriptor's own position, and moving it is the cheapest way to the size.
    const int64_t oSize = lseek(m_hFile, 0, SEEK_END);
    if (oSize < 0) xThrowSeekFailure(errno);
    return oSize;
}

int64_t CDiskFile::xoGetSizeFast() {
    // Unlike xoGetSize, this moves the stream to the end of the file.
    xSeek(0, eSEEK::End);
    return m_oOffset;
}

void CDiskFile::xSetSize(int64_t oSize, eGROW eGrow) {
    if (eGrow != eGROW::Set && eGrow != eGROW::Add) return;
    // The new size is worked out as a position: with Add, -30 on a 100-byte file seeks to 70 and
    // cuts there. The stream is left at the new end.
    xSeek(oSize, eGrow == eGROW::Set ? eSEEK::Start : eSEEK::End);
    if (TEMP_FAILURE_RETRY(ftruncate(m_hFile, m_oOffset)) == 0) return;
    clBeginError(errno).AddUserMessageFirst(err::SetSizeFailed, pszGetNameForError());
    xRaiseError();
}

void CDiskFile::xExtendFile(int64_t oSize) {
    // Must be measured before xSetSize changes the size.
    const bool bGrows = oSize > xoGetSize();
    xSetSize(oSize);
    // The literal supplies its terminating zero as the one byte. Growing from 100 to 250 writes it
    // at offset 249.
    if (bGrows) xWrite(oSize - 1, "", 1);
}

void CDiskFile::xIncreaseSize(int64_t oCount) {
    if (oCount <= 0) return;
    // One zero byte at the new last position stretches the file, and the gap reads as zeros: 100
    // bytes and a count of 50 give a write at 149 and a size of 150.
    xSeek(oCount - 1, eSEEK::End);
    xWrite("", 1);
}

void CDiskFile::xFlush() {
    if (TEMP_FAILURE_RETRY(fsync(m_hFile)) == 0) return;
    clBeginError(errno).AddUserMessageFirst(err::FlushFailed, pszGetNameForError());
    xRaiseError();
}

void CDiskFile::xWriteStringList(const char* pszFormat, va_list args) {
    char szText[MaxFormattedLength + 1] = {};
    std::vsnprintf(szText, sizeof szText, pszFormat, args);
    // Text beyond MaxFormattedLength is cut without an error. The length is measured again because
    // vsnprintf returns what the full text would have needed, not what was stored.
    xWrite(szText, static_cast<uint32_t>(std::strlen(szText)));
}

bool CDiskFile::xbReadLine(char* pszBuffer, uint32_t nSize, bool* pbTruncated, uint32_t dwOptions) {
    return xbReadStreamLine(*this, pszBuffer, nSize, pbTruncated, dwOptions);
}

bool CDiskFile::xbReadLineUNICODE(wchar_t* pszBuffer, uint32_t nSize, bool* pbTruncated, uint32_t dwOptions) {
    return xbReadStreamLine(*this, pszBuffer, nSize, pbTruncated, dwOptions);
}

// Appends a block to what is left of the line buffer; false at the end of the file.
bool CDiskFile::xbFillLineBuffer() {
    // Lines already handed out are dropped first, so the unread rest starts at 0. Since whole
    // blocks are read, m_oOffset runs ahead of the lines the caller has seen.
    m_sLineBuffer.erase(0, m_nLineCursor);
    m_nLineCursor = 0;
    const std::size_t nKept = m_sLineBuffer.size();
    uint32_t nRead = 0;
    m_sLineBuffer.resize(nKept + LineBlockSize);
    // Cuts off the unused part of the block even when xRead throws; otherwise stray zero bytes
    // would pass for text.
    const ScopeExit clTrim([&] { m_sLineBuffer.resize(nKept + nRead); });
    xRead(m_sLineBuffer.data() + nKept, LineBlockSize, &nRead);
    return nRead > 0;
}

const char* CDiskFile::pszReadLine(char* pszBuffer, uint32_t nSize, CTString* pclSpill, const char* pszSeparator) {
    if (nSize > 0) pszBuffer[0] = 0;
    // The buffer is empty only before the first line and after the last.
    if (m_sLineBuffer.empty() && !xbFillLineBuffer()) return nullptr;

    const std::string_view sSeparator = pszSeparator ? pszSeparator : "";
    std::string sLine;
    for (bool bAtEnd = false;; bAtEnd = !xbFillLineBuffer()) {
        // Taken anew on each turn, because filling the buffer moves its text. The search starts
        // again from the beginning of the line, so a separator split between two blocks is found
        // whole.
        const std::string_view sRest = std::string_view(m_sLineBuffer).substr(m_nLineCursor);
        std::size_t nAt = sSeparator.empty() ? sRest.find('\r') : sRest.find(sSeparator);
        std::size_t nSkipped = sSeparator.size();
        if (sSeparator.empty()) {
            if (nAt == sRest.npos)
                nAt = sRest.find('\n');
            else if (nAt + 1 == sRest.size() && !bAtEnd)
                continue;  // Its line feed may open the next block.
            // A carriage return and line feed count as one separator: in "ab\r\ncd" the line ends
            // at 2 and the cursor moves to 4.
            nSkipped = nAt != sRest.npos && sRest.substr(nAt, 2) == "\r\n" ? 2 : 1;
        }
        if (nAt != sRest.npos) {
            sLine = sRest.substr(0, nAt);
            m_nLineCursor += nAt + nSkipped;
            break;
        }
        // The last line needs no separator. A file that ends in one yields a further empty line:
        // "a\r\n" gives "a", then "", then null.
        if (bAtEnd) {
            sLine = sRest;
            m_sLineBuffer.clear();
            m_nLineCursor = 0;
            break;
        }
    }

    // If the copy reports failure and pclSpill is given, the whole line goes there and the result
    // points into it, so callers must use the returned pointer and not their buffer.
    if (bCopyText(pszBuffer, nSize, sLine) || !pclSpill) return pszBuffer;
    *pclSpill = sLine.c_str();
    return pclSpill->pszGet();
}

void CDiskFile::xExtract(IXStream* piTarget, int64_t oCount) {
    xCopyStream(*this, *piTarget, oCount, CopyBlockSize);
}

void CDiskFile::xExtract(const char* pszTarget, int64_t oStart, int64_t oCount) {
    xSeek(oStart);
    // Checked before the target is opened, because CreateAlways would empty the source before
    // anything was copied.
    if (bSameFile(pszTarget, m_szPath)) {
        clBeginError(EINVAL).AddUserMessageFirst(err::CreateFailed, pszTarget);
        xRaiseError(pszTarget);
    }
    CDiskFile clTarget;
    clTarget.xOpen(pszTarget, eACCESS::Write, eSHARE::NoLock, eCREATE::CreateAlways);
    xExtract(&clTarget, oCount);
}

void CDiskFile::xExtractFromFile(const char* pszSource, int64_t oStart, int64_t oCount) {
    // The extracted bytes are appended, as the copy writes from this stream's current position.
    xSeek(0, eSEEK::End);
    CDiskFile clSource;
    clSource.xOpen(pszSource, eACCESS::Read);
    clSource.xSeek(oStart);
    clSource.xExtract(this, oCount);
}

bool CDiskFile::bLockRange(uint64_t llStart, uint64_t llLength, bool bWrite, bool bWait) const {
    if (!m_pclFile) {
        errno = EBADF;
        return false;
    }
    if (m_pclFile->bLock(llStart, llLength, bWrite, bWait)) return true;
    // Only an attempt that does not wait has a conflict translated to LockedByOther; a waiting one
    // keeps its own code, such as EDEADLK.
    if (!bWait && (errno == EACCES || errno == EAGAIN || errno == EDEADLK)) errno = LockedByOther;
    return false;
}

bool CDiskFile::bLock(uint64_t llStart, uint64_t llLength) const {
    // The kind of lock follows the access: exclusive for a file open for writing, shared
    // otherwise.
    return bLockRange(llStart, llLength, bIsWritable(veGetAccess()), false);
}

bool CDiskFile::bLockShared(uint64_t llStart, uint64_t llLength) const {
    return bLockRange(llStart, llLength, false, false);
}

bool CDiskFile::bUnlock(uint64_t llStart, uint64_t llLength) const {
    if (m_pclFile && m_pclFile->bUnlock(llStart, llLength)) return true;
    // Every failure is reported with this one code, including a call on a closed file.
    errno = LockedByOther;
    return false;
}

void CDiskFile::xThrowLockFailure(int nSystemError, uint64_t llStart, uint64_t llLength) const {
    clBeginError(nSystemError).AddUserMessageFirst(err::LockFailed, pszGetNameForError(), llStart, llLength);
    xRaiseError();
}

void CDiskFile::xLockFile(uint64_t llStart, uint64_t llLength) const {
    if (!bLock(llStart, llLength)) xThrowLockFailure(errno, llStart, llLength);
}

void CDiskFile::xUnlockFile(uint64_t llStart, uint64_t llLength) const {
    if (bUnlock(llStart, llLength)) return;
    clBeginError(errno).AddUserMessageFirst(err::UnlockFailed, pszGetNameForError(), llStart, llLength);
    xRaiseError();
}

void CDiskFile::xLockFileEx(bool bLock, bool bWrite) const {
    // Releasing ignores bWrite and does not throw if it fails. Taking the lock waits until it is
    // free, unlike xLockFile, which gives up at once.
    if (!bLock)
        CDiskFile::bUnlock(0, FileMutexLength);
    else if (!bLockRange(0, FileMutexLength, bWrite, true))
        xThrowLockFailure(errno, 0, 1);
}

bool CDiskFile::xbIsLockedByOther(uint64_t llStart, uint64_t llLength, bool bAnyLock) const {
    if (!m_pclFile) xThrowLockFailure(EBADF, llStart, llLength);
    bool bLocked = false;
    // The return value tells whether the test itself worked; the answer comes back in bLocked.
    if (!m_pclFile->bTestLock(llStart, llLength, bAnyLock, bLocked)) xThrowLockFailure(errno, llStart, llLength);
    return bLocked;
}
