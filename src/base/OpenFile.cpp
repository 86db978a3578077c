#include "base/OpenFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/Scope.h"

namespace {

constexpr uint64_t NoEnd = uint64_t{1} << 63;
constexpr mode_t CreationMode = 0666;

std::optional<stRange> stRangeOf(uint64_t llStart, uint64_t llLength) {
    if (llStart < NoEnd && llLength <= NoEnd - llStart) return stRange{llStart, llLength ? llStart + llLength : NoEnd};
    errno = EINVAL;
    return std::nullopt;
}

struct flock stLockRequest(short nType, stRange stWhere) {
    struct flock stRequest = {};
    stRequest.l_type = nType;
    stRequest.l_whence = SEEK_SET;
    stRequest.l_start = static_cast<off_t>(stWhere.llStart);
    stRequest.l_len = stWhere.llEnd == NoEnd ? 0 : static_cast<off_t>(stWhere.llEnd - stWhere.llStart);
    return stRequest;
}

bool bSetLock(int hFile, short nType, stRange stWhere, int nCommand = F_SETLK) {
    struct flock stRequest = stLockRequest(nType, stWhere);
    return TEMP_FAILURE_RETRY(fcntl(hFile, nCommand, &stRequest)) == 0;
}

}  // namespace

struct COpenFile::stSharedFile {
    struct stParked {
        int hFile;
        int nFlags;
    };

    std::vector<COpenFile*> apclUsers;  ///< Never empty.
    std::vector<stParked> astParked;
};

/// Holds the register's mutex for its lifetime. The register has no static destructor, since files that are
/// themselves static may close after it; it exists only while a file is open.
class COpenFile::CRegister {
public:
    using Files = std::map<stFileIdentity, stSharedFile>;

    CRegister() {
        [[maybe_unused]] static const int nHandlers =
            pthread_atfork([] { ms_mutex.lock(); }, [] { ms_mutex.unlock(); }, &ForgetLocksInChild);
        ms_mutex.lock();
    }
    CRegister(const CRegister&) = delete;
    CRegister& operator=(const CRegister&) = delete;
    ~CRegister() { ms_mutex.unlock(); }

    stSharedFile* pstFind(stFileIdentity stIdentity) const {
        if (!ms_pmapFiles) return nullptr;
        const auto it = ms_pmapFiles->find(stIdentity);
        return it == ms_pmapFiles->end() ? nullptr : &it->second;
    }

    stSharedFile& stFindOrAdd(stFileIdentity stIdentity) const {
        if (!ms_pmapFiles) ms_pmapFiles = new Files;
        return (*ms_pmapFiles)[stIdentity];
    }

    void Remove(stFileIdentity stIdentity) const {
        ms_pmapFiles->erase(stIdentity);
        if (ms_pmapFiles->empty()) delete std::exchange(ms_pmapFiles, nullptr);
    }

    /// Read without the mutex, to spare an open the search when nothing is parked.
    static inline std::atomic<std::size_t> ms_nParked = 0;

private:
    // A child inherits the descriptors but none of the locks.
    static void ForgetLocksInChild() {
        const ScopeExit clUnlock([] { ms_mutex.unlock(); });
        if (!ms_pmapFiles) return;
        for (const auto& [stIdentity, stShared] : *ms_pmapFiles) {
            for (COpenFile* pclUser : stShared.apclUsers) {
                pclUser->m_clReadLocks.Clear();
                pclUser->m_clWriteLocks.Clear();
            }
        }
    }

    static inline std::mutex ms_mutex;
    static inline Files* ms_pmapFiles = nullptr;
};

std::shared_ptr<COpenFile> COpenFile::pclOpen(const char* pszPath, int nFlags) {
    auto pclFile = std::make_shared<COpenFile>();
    pclFile->m_nFlags = nFlags & ~(O_CREAT | O_EXCL);
    if (!(nFlags & O_EXCL) && CRegister::ms_nParked > 0 && pclFile->bTakeParked(pszPath)) return pclFile;

    pclFile->m_hFile = static_cast<int>(TEMP_FAILURE_RETRY(open(pszPath, nFlags | O_CLOEXEC, CreationMode)));
    struct stat stStatus;
    if (pclFile->m_hFile == -1 || fstat(pclFile->m_hFile, &stStatus) != 0) return nullptr;
    const CRegister clRegister;
    pclFile->m_pstShared = &clRegister.stFindOrAdd({stStatus.st_dev, stStatus.st_ino});
    pclFile->Enter(stStatus);
    return pclFile;
}

bool COpenFile::bTakeParked(const char* pszPath) {
    struct stat stStatus;
    if (stat(pszPath, &stStatus) != 0) return false;

    const CRegister clRegister;
    stSharedFile* pstShared = clRegister.pstFind({stStatus.st_dev, stStatus.st_ino});
    if (!pstShared) return false;
    const auto itParked = std::ranges::find(pstShared->astParked, m_nFlags, &stSharedFile::stParked::nFlags);
    if (itParked == pstShared->astParked.end()) return false;

    // The file's permissions may have changed since the descriptor was opened.
    const int nAccess = m_nFlags & O_ACCMODE;
    const int nRights = (nAccess != O_WRONLY ? R_OK : 0) | (nAccess != O_RDONLY ? W_OK : 0);
    if (faccessat(AT_FDCWD, pszPath, nRights, AT_EACCESS) != 0) return false;

    m_hFile = itParked->hFile;
    pstShared->astParked.erase(itParked);
    --CRegister::ms_nParked;
    m_pstShared = pstShared;
    Enter(stStatus);
    return true;
}

void COpenFile::Enter(const struct stat& stStatus) {
    m_stIdentity = {stStatus.st_dev, stStatus.st_ino};
    m_nType = stStatus.st_mode & S_IFMT;
    m_pstShared->apclUsers.push_back(this);
}

COpenFile::~COpenFile() {
    const int nError = errno;
    bClose();
    errno = nError;
}

bool COpenFile::bClose() {
    if (m_hFile == -1) return true;
    const ScopeExit clClosed([&] {
        m_hFile = -1;
        m_pstShared = nullptr;
    });
    if (!m_pstShared) return close(m_hFile) == 0;

    // The mutex is held across the closes: they would drop the locks of an object that entered meanwhile.
    const CRegister clRegister;
    std::erase(m_pstShared->apclUsers, this);
    if (m_pstShared->apclUsers.empty()) {
        for (const auto& stParked : m_pstShared->astParked) close(stParked.hFile);
        CRegister::ms_nParked -= m_pstShared->astParked.size();
        clRegister.Remove(m_stIdentity);
        return close(m_hFile) == 0;
    }

    m_clWriteLocks.Add(m_clReadLocks);
    Settle(std::move(m_clWriteLocks));
    m_pstShared->astParked.push_back({m_hFile, m_nFlags});
    ++CRegister::ms_nParked;
    return true;
}

// Lowers the system's locks on the ranges to what the file's users hold there.
void COpenFile::Settle(CRangeSet clRanges) const {
    for (const COpenFile* pclUser : m_pstShared->apclUsers) clRanges.Remove(pclUser->m_clWriteLocks);
    for (const COpenFile* pclUser : m_pstShared->apclUsers) {
        CRangeSet clKept = clRanges;
        clRanges.Remove(pclUser->m_clReadLocks);
        clKept.Remove(clRanges);
        for (const auto& [llStart, llEnd] : clKept) bSetLock(pclUser->m_hFile, F_RDLCK, {llStart, llEnd});
    }
    for (const auto& [llStart, llEnd] : clRanges) bSetLock(m_hFile, F_UNLCK, {llStart, llEnd});
}

bool COpenFile::bLock(uint64_t llStart, uint64_t llLength, bool bWrite, bool bWait) {
    const auto stWanted = stRangeOf(llStart, llLength);
    if (!stWanted) return false;
    // The wait is outside the mutex, and only the try that follows it enters the lock in the books.
    while (!bTryLock(*stWanted, bWrite)) {
        if (!bWait || (errno != EAGAIN && errno != EACCES)) return false;
        if (!bSetLock(m_hFile, bWrite ? F_WRLCK : F_RDLCK, *stWanted, F_SETLKW)) return false;
    }
    return true;
}

bool COpenFile::bTryLock(stRange stWanted, bool bWrite) {
    const CRegister clRegister;
    if (bWrite || m_pstShared->apclUsers.size() == 1) {
        if (!bSetLock(m_hFile, bWrite ? F_WRLCK : F_RDLCK, stWanted)) return false;
    } else {
        if ((m_nFlags & O_ACCMODE) == O_WRONLY) {
            errno = EBADF;
            return false;
        }
        // Asked of the system, a read lock would replace the write locks of the other users.
        CRangeSet clPieces(stWanted);
        for (const COpenFile* pclUser : m_pstShared->apclUsers)
            if (pclUser != this) clPieces.Remove(pclUser->m_clWriteLocks);
        // This object's own write locks are lowered last, when nothing can be refused any more.
        CRangeSet clNew = clPieces;
        clNew.Remove(m_clWriteLocks);
        clPieces.Remove(clNew);
        for (const auto& [llStart, llEnd] : clNew) {
            if (bSetLock(m_hFile, F_RDLCK, {llStart, llEnd})) continue;
            const int nError = errno;
            Settle(clNew);
            errno = nError;
            return false;
        }
        for (const auto& [llStart, llEnd] : clPieces) bSetLock(m_hFile, F_RDLCK, {llStart, llEnd});
    }
    (bWrite ? m_clReadLocks : m_clWriteLocks).Remove(stWanted);
    (bWrite ? m_clWriteLocks : m_clReadLocks).Add(stWanted);
    return true;
}

bool COpenFile::bUnlock(uint64_t llStart, uint64_t llLength) {
    const auto stFreed = stRangeOf(llStart, llLength);
    if (!stFreed) return false;
    const CRegister clRegister;
    if (!bSetLock(m_hFile, F_UNLCK, *stFreed)) return false;
    for (COpenFile* pclUser : m_pstShared->apclUsers) {
        pclUser->m_clReadLocks.Remove(*stFreed);
        pclUser->m_clWriteLocks.Remove(*stFreed);
    }
    return true;
}

bool COpenFile::bTestLock(uint64_t llStart, uint64_t llLength, bool bAnyLock, bool& bLockedByOther) const {
    const auto stTested = stRangeOf(llStart, llLength);
    if (!stTested) return false;
    struct flock stRequest = stLockRequest(bAnyLock ? F_WRLCK : F_RDLCK, *stTested);
    if (fcntl(m_hFile, F_GETLK, &stRequest) != 0) return false;
    bLockedByOther = stRequest.l_type != F_UNLCK;
    return true;
}
