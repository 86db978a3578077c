/*
 * Stores a transaction's log as a 12-byte header followed by framed entries, and reads it back.
 * `xAppend` frames each payload with its size and checksum and writes it at `m_oEnd`; `xclRead`
 * walks the frames from the header on and lets `bReadEntry` add each one to a `stLOGCONTENT`. A
 * log from `xCreate` is ready for appending, but one from `xoOpenUnused` must go through `xclRead`
 * first: `m_oEnd` is 0 until then, and an entry would land on the header. The exclusive lock lives
 * as long as the descriptor.
 */
#include "UndoLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "Failure.h"
#include "base/LittleEndian.h"
#include "storage/Checksum.h"

namespace {

constexpr char acSignature[8] = {'V', 'X', 'T', 'R', 'S', 'L', 'O', 'G'};
constexpr uint32_t nLogVersion = 1;
constexpr std::size_t nHeaderSize = sizeof acSignature + sizeof(uint32_t);
// Size and checksum of the payload, in that order: an entry with a payload of 5 bytes takes 13.
constexpr std::size_t nFrameSize = 2 * sizeof(uint32_t);
/// Larger than any record with its memos that an entry could hold; a size above it is damage.
constexpr uint32_t nMaxPayload = 1u << 30;

// "log" gives ".", "/log" gives "/" and "/a/log" gives "/a".
std::string sDirectoryOf(const std::string& sPath) {
    const std::size_t nSlash = sPath.rfind('/');
    return nSlash == std::string::npos ? "." : nSlash == 0 ? "/" : sPath.substr(0, nSlash);
}

// `pwrite` may take only a part of the data, so the loop goes on from where it stopped. A result
// of 0 sets no `errno` and is reported as EIO.
void xWriteAll(int nFile, const std::string& sPath, const uint8_t* pbyData, std::size_t nSize, uint64_t oAt) {
    while (nSize > 0) {
        const ssize_t nWritten = pwrite(nFile, pbyData, nSize, static_cast<off_t>(oAt));
        if (nWritten < 0 && errno == EINTR) continue;
        if (nWritten <= 0) xThrowFileError(err::WriteFailed, sPath, nWritten < 0 ? errno : EIO);
        pbyData += nWritten;
        nSize -= static_cast<std::size_t>(nWritten);
        oAt += static_cast<uint64_t>(nWritten);
    }
}

// `fdatasync` also flushes a grown file size, without which the new entry could not be read back.
void xSync(int nFile, const std::string& sPath) {
    if (fdatasync(nFile) != 0) xThrowFileError(err::FlushFailed, sPath, errno);
}

// Syncing a file does not make its name durable; on a new log the directory needs a sync of its
// own.
void xSyncDirectory(const std::string& sPath) {
    const std::string sDirectory = sDirectoryOf(sPath);
    const int nDirectory = open(sDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nDirectory < 0) xThrowFileError(err::OpenFailed, sDirectory, errno);
    const int nResult = fsync(nDirectory);
    // Kept before `close`, which may change `errno`.
    const int nError = errno;
    close(nDirectory);
    if (nResult != 0) xThrowFileError(err::FlushFailed, sDirectory, nError);
}

// The checksum covers the payload alone. A wrong size shows because the bytes it selects do not
// match the sum, or because it runs past the end of the file.
std::vector<uint8_t> abyFramed(const std::vector<uint8_t>& abyPayload) {
    std::vector<uint8_t> abyEntry(nFrameSize + abyPayload.size());
    StoreLE<uint32_t>(abyEntry.data(), static_cast<uint32_t>(abyPayload.size()));
    StoreLE<uint32_t>(abyEntry.data() + 4, dwChecksum(abyPayload.data(), abyPayload.size()));
    std::memcpy(abyEntry.data() + nFrameSize, abyPayload.data(), abyPayload.size());
    return abyEntry;
}

/// Reads the fields of one payload; a field that runs past its end fails the reader.
class CFields : public CByteReader {
public:
    using CByteReader::CByteReader;

    std::vector<uint8_t> abyBytes() {
        const auto nSize = Read<uint32_t>();
        const auto aby = abyTake(nSize);
        return {aby.begin(), aby.end()};
    }
    std::string sText() {
        const auto nSize = Read<uint32_t>();
        const auto aby = abyTake(nSize);
        return {reinterpret_cast<const char*>(aby.data()), aby.size()};
    }
};

/// False for a payload that makes no sense, which ends the log as a torn one does. The entry is read whole before any
/// of it goes into `stContent`.
bool bReadEntry(CFields& clFields, stLOGCONTENT& stContent) {
    // Comparing the two conditions below refuses both wrong orders: a second Begin (true == true)
    // and any other kind before the first one (false == false).
    const auto eKind = static_cast<eLOGENTRY>(clFields.Read<uint8_t>());
    // Everything but the first entry comes after a beginning.
    if ((eKind == eLOGENTRY::Begin) == stContent.bBegun) return false;
    // Bytes left over are as bad as bytes that lack: a payload must be used up exactly.
    const auto bWhole = [&] { return !clFields.bFailed() && clFields.nRemaining() == 0; };
    switch (eKind) {
    case eLOGENTRY::Begin: {
        const auto nIdentifier = clFields.Read<int32_t>();
        std::string sStation = clFields.sText();
        std::optional<std::string> osFiles;
        // The flag keeps a missing list of files apart from an empty one.
        if (clFields.Read<uint8_t>() != 0) osFiles = clFields.sText();
        if (!bWhole()) return false;
        stContent.bBegun = true;
        stContent.nIdentifier = nIdentifier;
        stContent.sStation = std::move(sStation);
        stContent.osFiles = std::move(osFiles);
        return true;
    }
    case eLOGENTRY::Station: {
        std::string sStation = clFields.sText();
        if (!bWhole()) return false;
        // A later station replaces the one from the beginning, so the last entry counts.
        stContent.sStation = std::move(sStation);
        return true;
    }
    case eLOGENTRY::File: {
        stFILENOTE stFile;
        stFile.sName = clFields.sText();
        stFile.sPath = clFields.sText();
        stFile.bCiphered = clFields.Read<uint8_t>() != 0;
        // The salt has a fixed size and is stored without a length before it.
        clFields.ReadBytes(stFile.abySalt.data(), stFile.abySalt.size());
        if (!bWhole()) return false;
        stContent.astFiles.push_back(std::move(stFile));
        return true;
    }
    case eLOGENTRY::Operation: {
        stOPERATION stOperation;
        stOperation.llToken = clFields.Read<int64_t>();
        stOperation.nFunction = clFields.Read<uint32_t>();
        stOperation.dwOptions = clFields.Read<uint32_t>();
        stOperation.sFile = clFields.sText();
        stOperation.llRecord = clFields.Read<int64_t>();
        // Bit 0 tells that an image follows, bit 1 that it is enciphered; 3 means both.
        // `clOperationEntry` sets the same bits.
        const auto byFlags = clFields.Read<uint8_t>();
        stOperation.bHasImage = (byFlags & 1) != 0;
        stOperation.bCiphered = (byFlags & 2) != 0;
        if (stOperation.bHasImage) {
            stOperation.dwImageChecksum = clFields.Read<uint32_t>();
            stOperation.abyImage = clFields.abyBytes();
        }
        if (!bWhole()) return false;
        stContent.astOperations.push_back(std::move(stOperation));
        return true;
    }
    // Both kinds hold just a token. They go into sets, so a token noted twice does no harm.
    case eLOGENTRY::Cancelled:
    case eLOGENTRY::Undone: {
        const auto llToken = clFields.Read<int64_t>();
        if (!bWhole()) return false;
        (eKind == eLOGENTRY::Cancelled ? stContent.setCancelled : stContent.setUndone).insert(llToken);
        return true;
    }
    case eLOGENTRY::Committed:
        if (!bWhole()) return false;
        stContent.bCommitted = true;
        return true;
    }
    // Reached by a kind that the enumeration does not know.
    return false;
}

}  // namespace

// Compares names exactly, case included, and gives the first match. The pointer leads into
// `astFiles` and holds only until that vector changes.
const stFILENOTE* stLOGCONTENT::pstFindFile(const std::string& sName) const {
    for (const stFILENOTE& stFile : astFiles)
        if (stFile.sName == sName) return &stFile;
    return nullptr;
}

// The body is known in this file alone, so other files can use only the types instantiated below
// it. A further type needs a line there, or the program does not link.
template <class T>
CPayload& CPayload::Put(T value) {
    // An offset and not a pointer, since `resize` may move the bytes.
    const std::size_t nAt = m_aby.size();
    m_aby.resize(nAt + sizeof value);
    StoreLE<T>(m_aby.data() + nAt, value);
    return *this;
}
template CPayload& CPayload::Put<uint8_t>(uint8_t);
template CPayload& CPayload::Put<uint32_t>(uint32_t);
template CPayload& CPayload::Put<int32_t>(int32_t);
template CPayload& CPayload::Put<int64_t>(int64_t);

// The counterpart of `CFields::abyBytes` and `CFields::sText`. Empty data still writes its length,
// four zero bytes.
CPayload& CPayload::PutBytes(const void* pData, std::size_t nSize) {
    Put<uint32_t>(static_cast<uint32_t>(nSize));
    return PutRaw(pData, nSize);
}

CPayload& CPayload::PutRaw(const void* pData, std::size_t nSize) {
    const auto* pbyData = static_cast<const uint8_t*>(pData);
    if (nSize > 0) m_aby.insert(m_aby.end(), pbyData, pbyData + nSize);
    return *this;
}

// The order of the fields must stay that of `xstDecodeImage`.
std::vector<uint8_t> abyCodeImage(const stRECORDIMAGE& stImage) {
    // Made without a kind, because an image is no entry of its own but lies inside an Operation
    // entry.
    CPayload clImage;
    clImage.Put<int32_t>(stImage.nState);
    clImage.PutBytes(stImage.abyData.data(), stImage.abyData.size());
    clImage.PutBytes(stImage.abyNullFlags.data(), stImage.abyNullFlags.size());
    clImage.Put<uint32_t>(static_cast<uint32_t>(stImage.astMemos.size()));
    for (const stMEMOIMAGE& stMemo : stImage.astMemos) {
        clImage.Put<uint32_t>(stMemo.nMemo);
        clImage.PutBytes(stMemo.abyContent.data(), stMemo.abyContent.size());
        // Keeps a memo without a header apart from one whose header is empty.
        clImage.Put<uint8_t>(stMemo.oabyInfo ? 1 : 0);
        if (stMemo.oabyInfo) clImage.PutBytes(stMemo.oabyInfo->data(), stMemo.oabyInfo->size());
    }
    return clImage.abyGet();
}

stRECORDIMAGE xstDecodeImage(const std::vector<uint8_t>& abyImage) {
    CFields clFields(abyImage);
    stRECORDIMAGE stImage;
    stImage.nState = clFields.Read<int32_t>();
    stImage.abyData = clFields.abyBytes();
    stImage.abyNullFlags = clFields.abyBytes();
    const auto nMemos = clFields.Read<uint32_t>();
    // Stopping at the first failure keeps a damaged count, say 4,000,000,000, from adding that
    // many empty memos.
    for (uint32_t n = 0; n < nMemos && !clFields.bFailed(); ++n) {
        stMEMOIMAGE& stMemo = stImage.astMemos.emplace_back();
        stMemo.nMemo = clFields.Read<uint32_t>();
        stMemo.abyContent = clFields.abyBytes();
        if (clFields.Read<uint8_t>() != 0) stMemo.oabyInfo = clFields.abyBytes();
    }
    // One test at the end is enough, since nothing read above leaves the function before it.
    if (clFields.bFailed() || clFields.nRemaining() != 0) xThrowInternal("A before-image of the log is damaged");
    return stImage;
}

// Mirrors the Operation case of `bReadEntry`. The image goes in as it stands, so the caller must
// have coded it, enciphered it if `bCiphered` is set, and filled in the checksum by now.
CPayload clOperationEntry(const stOPERATION& stOperation) {
    CPayload clEntry(eLOGENTRY::Operation);
    clEntry.Put<int64_t>(stOperation.llToken)
        .Put<uint32_t>(stOperation.nFunction)
        .Put<uint32_t>(stOperation.dwOptions)
        .PutText(stOperation.sFile)
        .Put<int64_t>(stOperation.llRecord)
        .Put<uint8_t>(static_cast<uint8_t>((stOperation.bHasImage ? 1 : 0) | (stOperation.bCiphered ? 2 : 0)));
    // Without an image neither checksum nor length is written; the reader knows this from bit 0 of
    // the flags.
    if (stOperation.bHasImage)
        clEntry.Put<uint32_t>(stOperation.dwImageChecksum)
            .PutBytes(stOperation.abyImage.data(), stOperation.abyImage.size());
    return clEntry;
}

CUndoLog CUndoLog::xCreate(const std::string& sPath, int32_t nIdentifier, const std::string& sStation,
                           const char* pszFiles) {
    // Beside the final name, because a hard link cannot lead to another file system.
    const std::string sTemporary = sPath + ".new";
    // Only the owner may read the before-images.
    const int nFile = open(sTemporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (nFile < 0) xThrowFileError(err::CreateFailed, sTemporary, errno);
    // Owns the descriptor from here on, so that an exception closes it.
    CUndoLog clLog(sTemporary, nFile);
    bool bNamed = false;
    try {
        // The lock belongs to the open file and not to its name, so it still holds once the file
        // is linked under `sPath`.
        if (flock(nFile, LOCK_EX | LOCK_NB) != 0) xThrowFileError(err::OpenFailed, sTemporary, errno);
        uint8_t abyHeader[nHeaderSize];
        std::memcpy(abyHeader, acSignature, sizeof acSignature);
        StoreLE<uint32_t>(abyHeader + sizeof acSignature, nLogVersion);
        xWriteAll(nFile, sTemporary, abyHeader, sizeof abyHeader, 0);
        clLog.m_oEnd = nHeaderSize;
        CPayload clBegin(eLOGENTRY::Begin);
        clBegin.Put<int32_t>(nIdentifier).PutText(sStation).Put<uint8_t>(pszFiles ? 1 : 0);
        if (pszFiles) clBegin.PutText(pszFiles);
        // Not synced yet: the first append that asks for a sync flushes the whole file, this entry
        // included, and then the directory.
        clLog.xAppend(clBegin.abyGet(), false);
        // A link, unlike a rename, never replaces a log that is there already.
        if (link(sTemporary.c_str(), sPath.c_str()) != 0) xThrowFileError(err::CreateFailed, sPath, errno);
        bNamed = true;
        // Takes away only the second name; the file lives on under `sPath`.
        unlink(sTemporary.c_str());
        clLog.m_sPath = sPath;
        return clLog;
    } catch (...) {
        // Once the link exists the temporary name is gone, and another creator may already use it
        // for a file of its own.
        if (!bNamed) unlink(sTemporary.c_str());
        throw;
    }
}

// Every early return after the opening destroys `clLog`, which closes the descriptor and drops the
// lock if it was taken.
std::optional<CUndoLog> CUndoLog::xoOpenUnused(const std::string& sPath) {
    const int nFile = open(sPath.c_str(), O_RDWR | O_CLOEXEC);
    if (nFile < 0) {
        if (errno == ENOENT) return std::nullopt;
        xThrowFileError(err::OpenFailed, sPath, errno);
    }
    CUndoLog clLog(sPath, nFile);
    // Does not wait: EWOULDBLOCK means that the owner is alive.
    if (flock(nFile, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return std::nullopt;
        xThrowFileError(err::OpenFailed, sPath, errno);
    }
    // Whoever held it before may have finished it and removed it while this waited.
    struct stat stOpened, stNamed;
    // A lock on a file that has lost its name protects nothing. Device and inode together tell
    // whether the path still leads to the file that was locked; a path that cannot be examined
    // counts as gone.
    if (fstat(nFile, &stOpened) != 0 || stat(sPath.c_str(), &stNamed) != 0 || stOpened.st_ino != stNamed.st_ino ||
        stOpened.st_dev != stNamed.st_dev)
        return std::nullopt;
    return clLog;
}

// Leaves -1 behind, so that the destructor of the emptied object does not close the descriptor
// that now belongs to this one.
CUndoLog::CUndoLog(CUndoLog&& clOther) noexcept
    : m_sPath(std::move(clOther.m_sPath)),
      m_nFile(std::exchange(clOther.m_nFile, -1)),
      m_oEnd(clOther.m_oEnd),
      m_bDirectorySynced(clOther.m_bDirectorySynced) {}

CUndoLog::~CUndoLog() {
    if (m_nFile >= 0) close(m_nFile);
}

stLOGCONTENT CUndoLog::xclRead() {
    struct stat stFile;
    if (fstat(m_nFile, &stFile) != 0) xThrowFileError(err::ReadFailed, m_sPath, errno);
    std::vector<uint8_t> abyLog(static_cast<std::size_t>(stFile.st_size));
    for (std::size_t nDone = 0; nDone < abyLog.size();) {
        const ssize_t nRead = pread(m_nFile, abyLog.data() + nDone, abyLog.size() - nDone, static_cast<off_t>(nDone));
        if (nRead < 0 && errno == EINTR) continue;
        if (nRead < 0) xThrowFileError(err::ReadFailed, m_sPath, errno);
        // The file became shorter after its size was taken; only what was read is examined.
        if (nRead == 0) {
            abyLog.resize(nDone);
            break;
        }
        nDone += static_cast<std::size_t>(nRead);
    }

    stLOGCONTENT stContent;
    // A file with another beginning or version is returned with `bSigned` false, and is neither
    // cut nor given a new `m_oEnd`.
    if (abyLog.size() < nHeaderSize || std::memcmp(abyLog.data(), acSignature, sizeof acSignature) != 0 ||
        LoadLE<uint32_t>(abyLog.data() + sizeof acSignature) != nLogVersion)
        return stContent;
    stContent.bSigned = true;
    std::size_t oAt = nHeaderSize;
    // `oAt` never passes the size, so the subtraction cannot wrap around.
    while (abyLog.size() - oAt >= nFrameSize) {
        const auto nSize = LoadLE<uint32_t>(abyLog.data() + oAt);
        const auto dwSum = LoadLE<uint32_t>(abyLog.data() + oAt + 4);
        // A payload has at least its kind, so a size of 0 is damage. In a file of 50 bytes with
        // `oAt` at 12, at most 30 bytes may follow the frame. This test must precede the checksum,
        // which would otherwise read past the buffer.
        if (nSize == 0 || nSize > nMaxPayload || nSize > abyLog.size() - oAt - nFrameSize) break;
        const uint8_t* pbyPayload = abyLog.data() + oAt + nFrameSize;
        if (dwChecksum(pbyPayload, nSize) != dwSum) break;
        CFields clFields(std::span(pbyPayload, nSize));
        if (!bReadEntry(clFields, stContent)) break;
        oAt += nFrameSize + nSize;
    }
    stContent.oEnd = oAt;
    m_oEnd = oAt;
    // What follows the last whole entry must not come back to life behind the next one.
    if (oAt < abyLog.size() && ftruncate(m_nFile, static_cast<off_t>(oAt)) != 0)
        xThrowFileError(err::SetSizeFailed, m_sPath, errno);
    return stContent;
}

// Appending goes by `m_oEnd`, not by the size of the file.
void CUndoLog::xAppend(const std::vector<uint8_t>& abyPayload, bool bSync) {
    const std::vector<uint8_t> abyEntry = abyFramed(abyPayload);
    xWriteAll(m_nFile, m_sPath, abyEntry.data(), abyEntry.size(), m_oEnd);
    // Moves only after the whole entry is written, so the next append overwrites one that failed
    // halfway.
    m_oEnd += abyEntry.size();
    if (!bSync) return;
    xSync(m_nFile, m_sPath);
    // The name needs this once for each object. A log that was opened again starts with the flag
    // unset and syncs its directory anew.
    if (!m_bDirectorySynced) {
        xSyncDirectory(m_sPath);
        m_bDirectorySynced = true;
    }
}

// The name goes while the lock is still held. Someone who opened the file earlier and gets the
// lock after the close finds in `xoOpenUnused` that the path no longer leads to it. The object can
// take no entries afterwards.
void CUndoLog::xRemove() {
    if (unlink(m_sPath.c_str()) != 0 && errno != ENOENT) xThrowFileError(err::WriteFailed, m_sPath, errno);
    close(std::exchange(m_nFile, -1));
}
