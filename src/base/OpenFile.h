#pragma once

#include <memory>

#include "base/DiskFile.h"
#include "base/RangeSet.h"

/// The descriptor of a CDiskFile, and the record locks taken through it.
///
/// The system keeps one set of locks per process and file, and drops it all when any descriptor of that file is
/// closed. So the process keeps a register of its open files by identity. While another object has the file open, a
/// descriptor is parked in place of being closed, and a later open with the same flags takes it up again.
///
/// Invariant: the system's lock on a byte is the strongest that any object of the process holds on it.
/// Operations answer false or null with the cause in `errno`. Different objects may be used by different threads.
class COpenFile {
public:
    /// `nFlags` are open flags, without O_TRUNC.
    static std::shared_ptr<COpenFile> pclOpen(const char* pszPath, int nFlags);

    COpenFile() = default;
    COpenFile(const COpenFile&) = delete;
    COpenFile& operator=(const COpenFile&) = delete;
    ~COpenFile();

    /// Closed in any case; false when the system reports a failure, such as a delayed write.
    bool bClose();

    /// A length of 0 has no end.
    bool bLock(uint64_t llStart, uint64_t llLength, bool bWrite, bool bWait);
    /// Frees the range for every object of the process.
    bool bUnlock(uint64_t llStart, uint64_t llLength);
    bool bTestLock(uint64_t llStart, uint64_t llLength, bool bAnyLock, bool& bLockedByOther) const;

    int hGetDescriptor() const { return m_hFile; }
    stFileIdentity stGetIdentity() const { return m_stIdentity; }
    /// The type bits of the file's mode.
    mode_t nGetType() const { return m_nType; }

private:
    struct stSharedFile;
    class CRegister;

    bool bTakeParked(const char* pszPath);
    void Enter(const struct stat& stStatus);
    bool bTryLock(stRange stWanted, bool bWrite);
    void Settle(CRangeSet clRanges) const;

    int m_hFile = -1;
    int m_nFlags = 0;  ///< Those that outlast the open.
    mode_t m_nType = 0;
    stFileIdentity m_stIdentity;
    // Guarded by the register's mutex.
    stSharedFile* m_pstShared = nullptr;
    CRangeSet m_clReadLocks;
    CRangeSet m_clWriteLocks;
};
