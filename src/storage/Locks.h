#pragma once

#include <memory>
#include <string>

#include "base/DiskFile.h"
#include "base/Ref.h"
#include "storage/FileUser.h"
#include "storage/Options.h"

class CCriticalSection;
class CDiskFile;
class CLockTable;
enum class eLOCKCONFLICT;
enum class eHEADERLOCK;

enum class eDELETE_LOCKS_MODE : int32_t {
    User = 1,          ///< of a record, the user's layer; of an access, all its user locks
    Transaction = 2,   ///< both layers of a record
    UndoAdd = 3,       ///< both layers of a record
    UnlockFile = 5,    ///< all the user locks of an access
    RecordsOnly = 11,  ///< the user locks that an access holds on records
    WholeFile = 16,
};

/// The locks of one open file (docs/formats/locks.md). Locks belong to contexts, and exclude the other contexts of this
/// process as they do other processes. They outlive a reopening, and end with the closing of the file.
///
/// User locks are set, not counted, and freeing what is not locked succeeds. A conflict throws err::RecordLocked,
/// err::FileLockedForWriting, err::FileLockedForReading or err::HeaderLocked. Inside a change a lock is tried once;
/// outside, as often as the engine's retry counts say. One thread at a time: the table's critical section sees to it.
class CLocks : public CLocksE {
public:
    CLocks();
    ~CLocks();
    CLocks(const CLocks&) = delete;
    CLocks& operator=(const CLocks&) = delete;

    /// The table's section. A wait between two tries leaves it when it is held once and no bracket is open. Otherwise,
    /// and without a section, a conflict with another context of the process fails at once.
    void SetCriticalSection(CCriticalSection* pclSection) { m_pclSection = pclSection; }
    void SetLockMethod(_eVLOCKMETHOD eMethod) { m_eMethod = eMethod; }
    _eVLOCKMETHOD eGetLockMethod() const { return m_eMethod; }

    // The whole file.

    /// Write and ReadWrite set the context's user lock. Header is the lock of single-user mode: it is the process's,
    /// is tried once, and spares every later system call for a lock. Returns what eGetLockTypeOnFile gave before.
    eLOCKTYPE xeLockFile(const CFileUser& clUser, uint32_t nContext, eLOCKTYPE eType);
    /// Header frees the process's lock, any other type the context's user lock.
    void xUnlockFile(uint32_t nContext, eLOCKTYPE eType, eDELETE_LOCKS_MODE eMode = eDELETE_LOCKS_MODE::WholeFile);
    /// Write, ReadWrite, or NotAsked for none.
    eLOCKTYPE eGetLockTypeOnFile(uint32_t nContext) const;

    /// The zone that bans changes by others and lets reads pass. Several may hold it.
    void xUserLockFileZoneW(const CFileUser& clUser, uint32_t nContext, eLOCKTYPE eType = eLOCKTYPE::Engine);
    void xUserUnlockFileZoneW(const CFileUser& clUser, uint32_t nContext, eLOCKTYPE eType = eLOCKTYPE::Engine);
    bool bZoneHeldBy(const CFileUser& clUser) const;
    /// Whether another context or process holds that zone or a lock on the whole file. Never waits.
    bool bZoneLockedByOther(uint32_t nContext) const;

    // Records, whose lock has two layers: the user's and the transaction's.

    /// NotAsked leaves a layer as it is, and NoLock frees the user's. Returns the user's layer as it was.
    eLOCKTYPE xeLockRecord(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eType, eLOCKTYPE eTransactionType);
    void xUnlockRecord(uint32_t nContext, int64_t llRecord, eDELETE_LOCKS_MODE eMode);
    void xUnlockRecordTransaction(uint32_t nContext, int64_t llRecord);
    /// The user's layer: NoLock, Write or ReadWrite.
    eLOCKTYPE eGetLockTypeOnRecord(uint32_t nContext, int64_t llRecord) const;
    /// Whether a transaction of any context or process holds the record.
    bool xbHeldByTransaction(int64_t llRecord) const;
    /// Whether a transaction of another context or process holds it.
    bool xbHeldByOtherTransaction(uint32_t nContext, int64_t llRecord) const;
    /// Whether another context or process holds either layer of the record. Never waits.
    bool xbRecordHeldByOther(uint32_t nContext, int64_t llRecord) const;

    /// Throw when the lock of another stands in the way. recnum::None asks about the file alone.
    void xCheckMayRead(const CFileUser& clUser, int64_t llRecord);
    void xCheckMayChange(const CFileUser& clUser, int64_t llRecord);
    /// The same questions, asked once. Those about a change are asked under the exclusive header lock.
    bool xbMayRead(const CFileUser& clUser, int64_t llRecord);
    bool xbMayChange(const CFileUser& clUser, int64_t llRecord);

    /// The reads of one pass, which CLockTable::bBeginReadsOfPass describes. False when none was opened.
    bool bBeginReadsOfPass(uint32_t nContext);
    void EndReadsOfPass();

    /// Every lock taken through this object, the process's included.
    void xDeleteAllLocks();
    void xDeleteAllLocksSetByContext(uint32_t nContext);
    /// Leaves the transaction layers.
    void xDeleteAllLocksSetByDataAccess(const CFileUser& clUser, eDELETE_LOCKS_MODE eMode);

    // For the file that owns this object.

    /// A null file, as for a library element, keeps the locks in memory. Attaching the same file again keeps them.
    void xAttach(CDiskFile* pclFile, const char* pszName, bool bExcludeOthers);
    void Detach();
    /// The header lock, counted: shared for the length of a read, exclusive for that of a change. Waits a second; a
    /// shared lock is then tried again as often as reads are, except by a thread that holds another file's header
    /// exclusively, which gets the conflict at once. Throws err::HeaderLocked.
    void xLockHeader(const CFileUser& clUser, bool bExclusive);
    void UnlockHeader(bool bExclusive);
    bool bHeaderLocked() const { return m_nShared + m_nExclusive > 0; }
    /// While set, a shared header lock taken when none is held enters the process's table alone, and asks the system
    /// nothing: the caller validates what it read by the file's state (docs/formats/locks.md). A change, or a conflict
    /// with a record lock, then fails at once instead of waiting. Set and cleared with no header lock held.
    void SetUnlockedRead(bool bUnlocked) { m_bUnlockedRead = bUnlocked; }
    bool bUnlockedRead() const { return m_bUnlockedRead; }
    /// Whether such a read would spare a system call: false where the process holds the single-user lock, or the file
    /// is kept in memory.
    bool bMayReadUnlocked() const;
    /// Whether no other process can open the file: this one holds its single-user lock, or it is kept in memory.
    bool bOthersShutOut() const;
    /// Moves whenever others have had a chance to change the file.
    uint64_t llGetHeaderTurn() const { return m_llTurn; }
    /// True while no other process and no other object can change the file.
    bool bAlone() const;
    /// Moves whenever that may have changed.
    uint64_t llGetAloneCount() const;
    /// The word of the file's header through which a waiting writer holds new readers back, and the byte through which
    /// processes announce their read-and-write locks; null for none.
    void SetWaitingWord(uint64_t* pllWord, bool bWritable, const uint8_t* pbyAnnouncement = nullptr);

private:
    template <class Attempt>
    void xRetry(const CFileUser& clUser, int64_t llRecord, bool bReading, Attempt fnAttempt);
    bool xbWaitBeforeRetry(const CFileUser& clUser, bool bInProcess);
    void xTakeHeader(const CFileUser& clUser, bool bExclusive);
    void LowerHeader(eHEADERLOCK eWanted);
    void YieldToWaitingWriter() const;
    bool bHoldingWaiterFirst() const;
    [[noreturn]] void xThrowConflict(const CFileUser& clUser, eLOCKCONFLICT eConflict, int64_t llRecord) const;
    CLockTable& xclTable() const;

    std::shared_ptr<CLockTable> m_pclTable;
    std::string m_sName;
    stFileIdentity m_stIdentity;  ///< none for a file kept in memory
    CCriticalSection* m_pclSection = nullptr;
    _eVLOCKMETHOD m_eMethod = _eVLOCKMETHOD::Direct;
    eHEADERLOCK m_eHeader{};  ///< what is held, which a wait makes less than the counts
    int m_nShared = 0;
    int m_nExclusive = 0;
    uint64_t m_llTurn = 0;
    uint64_t* m_pllWaitingWord = nullptr;
    bool m_bWaitingWordWritable = false;
    bool m_bUnlockedRead = false;
    bool m_bHeldUnlocked = false;  ///< the shared header held is in the table alone
};
