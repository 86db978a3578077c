#pragma once

#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Ref.h"
#include "storage/Options.h"

class CDiskFile;
class CLocks;

enum class eLOCKCONFLICT { None, Record, NoChanges, NoReads, Header };
enum class eHEADERLOCK { Free, Shared, Exclusive };

/// The locks that the process holds on one file, however many objects have it open, and their image in the system's
/// record locks (docs/formats/locks.md). Nothing here waits: a request that meets a conflict changes nothing.
/// Any thread may call it.
class CLockTable {
public:
    struct stHolder {
        const CLocks* pclObject = nullptr;
        uint32_t nContext = 0;
        const void* pAccess = nullptr;
    };
    struct stConflict {
        eLOCKCONFLICT eKind = eLOCKCONFLICT::None;
        bool bInProcess = false;

        explicit operator bool() const { return eKind != eLOCKCONFLICT::None; }
    };
    struct stLayers {
        eLOCKTYPE eUser = eLOCKTYPE::NoLock;
        bool bTransaction = false;

        bool bHeld() const { return eUser != eLOCKTYPE::NoLock || bTransaction; }
    };
    /// Which locks Remove takes away: those that match every field that is set.
    struct stSelection {
        const CLocks* pclObject = nullptr;
        std::optional<uint32_t> nContext = std::nullopt;
        const void* pAccess = nullptr;
        bool bRecords = false;
        bool bTransactions = false;
        bool bFile = false;
        bool bZone = false;
    };

    ~CLockTable();
    /// The table of that file; a private one without system locks for null.
    static std::shared_ptr<CLockTable> pclOf(const CDiskFile* pclFile);

    stConflict xstJoin(const CLocks* pclObject, CDiskFile* pclFile, bool bExcludeOthers);
    void Leave(const CLocks* pclObject);
    bool bAlone() const { return m_bAlone.load(std::memory_order_acquire); }
    uint64_t llGetAloneCount() const { return m_llAloneCount.load(std::memory_order_acquire); }

    stConflict xstSetHeader(eHEADERLOCK eFrom, eHEADERLOCK eTo);
    /// Whether the process holds less of the system's header lock than its objects do: a lock of the file that was
    /// given up while another process had the header leaves it to be taken again.
    bool bHeaderMissing();
    /// A read that takes no system lock, and validates what it read by the file's state instead: it keeps the other
    /// objects of the process from changing the file as a shared header lock does, and asks the system nothing. False
    /// while one of them changes it, or where the process holds the file's single-user lock.
    bool bEnterUnlockedRead();
    void LeaveUnlockedRead();
    bool bTakesSystemLocks();
    /// The byte of the file's header, mapped by that object, through which processes announce their read-and-write
    /// locks; null for none. The object's mapping must outlive the entry or its replacement.
    void SetAnnouncementFlag(const CLocks* pclObject, const uint8_t* pbyFlag);
    stConflict xstLockForProcess(const CLocks* pclObject);
    void UnlockForProcess(const CLocks* pclObject);
    stConflict xstLockFile(const stHolder& stWho, eLOCKTYPE eType);
    stConflict xstLockZone(const stHolder& stWho);
    stConflict xstSetRecord(const stHolder& stWho, int64_t llRecord, stLayers stWanted);
    void Remove(const stSelection& stWhich);

    stConflict xstMayRead(uint32_t nContext, int64_t llRecord);
    /// Opens the reads of one pass of a context, which holds the header lock from before this call until after
    /// EndReadsOfPass and keeps the other threads off the file meanwhile. Their reads ask the system once for the
    /// read-and-write locks of other processes on every record instead of once a record: when none is held then, the
    /// later ones are not asked for, since no other process can change a record before the header lock is given up,
    /// and the pass reads what it would have read at that moment. False, and nothing opened, when the process holds
    /// no header lock of the system or another pass is open.
    bool bBeginReadsOfPass(uint32_t nContext);
    void EndReadsOfPass();
    stConflict xstMayChange(uint32_t nContext, int64_t llRecord);
    eLOCKTYPE eFileLockOf(uint32_t nContext);
    stLayers stLayersOf(uint32_t nContext, int64_t llRecord);
    bool bZoneHeldBy(const void* pAccess);
    bool xbFrozenByOther(uint32_t nContext);
    bool xbHeldByTransaction(int64_t llRecord);
    bool xbHeldByOtherTransaction(uint32_t nContext, int64_t llRecord);
    bool xbRecordHeldByOther(uint32_t nContext, int64_t llRecord);

private:
    struct stRecordLock {
        stHolder stWho;
        stLayers stHeld;
    };

    bool bUsesSystemLocks() const { return m_pclFile && m_apclProcessHolders.empty(); }
    bool bFrozen() const { return m_eFileType != eLOCKTYPE::NotAsked || !m_astZones.empty(); }
    bool xbTake(uint64_t llStart, uint64_t llLength = 1);
    bool xbTakeShared(uint64_t llByte);
    bool xbTakenByOther(uint64_t llStart, uint64_t llLength = 1) const;
    void Free(uint64_t llStart, uint64_t llLength = 1);
    void FreeAllButHeld(uint64_t llStart, uint64_t llEnd);
    void FreeRecordBytes(int64_t llRecord, stLayers stBefore, stLayers stAfter);
    eHEADERLOCK eHeaderWanted() const;
    bool xbApplyHeader();
    void SetSystemHeader(eHEADERLOCK eHeld);
    void SettleFileBytes();
    void Changed();
    stConflict xstFileConflict(eLOCKCONFLICT eOtherwise) const;
    bool bHoldsNoReads() const;
    /// Whether this process is counted among those that announce.
    bool bAnnounced() const;
    void xAnnounce(CDiskFile* pclFile);
    void Withdraw();
    void xMendAnnouncements();
    void xChangeAnnouncements(CDiskFile* pclFile, int nChange);
    bool bNoneAnnounced() const;
    stConflict stFileLockInTheWay(uint32_t nContext) const;

    std::mutex m_clMutex;
    CRef<CDiskFile> m_pclFile;     ///< the descriptor that takes the locks: a writable one once there has been one
    CRef<CDiskFile> m_pclEarlier;  ///< keeps those taken before
    bool m_bWritable = false;
    std::vector<const CLocks*> m_apclObjects;
    std::vector<const CLocks*> m_apclExcluding;
    std::vector<const CLocks*> m_apclProcessHolders;
    std::atomic<bool> m_bAlone = false;
    std::atomic<uint64_t> m_llAloneCount = 0;

    int m_nReaders = 0;
    int m_nUnlockedReaders = 0;  ///< not among m_nReaders, since they want nothing of the system
    bool m_bWriter = false;
    eHEADERLOCK m_eSystemHeader = eHEADERLOCK::Free;
    /// Counts the times that the system's header lock was given up.
    uint64_t m_llHeaderTurn = 0;
    /// The context whose pass is open, the turn in which it opened, and what the one question about the others'
    /// read-and-write locks found. A pass whose header lock was given up meanwhile asks for each record again.
    std::optional<uint32_t> m_onPassContext;
    uint64_t m_llPassTurn = 0;
    enum class eOTHERSREADS { Unknown, None, Some } m_eOthersReads = eOTHERSREADS::Unknown;
    eLOCKTYPE m_eFileType = eLOCKTYPE::NotAsked;
    stHolder m_stFileHolder;
    std::vector<stHolder> m_astZones;
    std::map<int64_t, stRecordLock> m_mapRecords;
    /// Those of m_mapRecords whose user's layer is a read-and-write lock.
    std::size_t m_nReadWriteRecords = 0;
    /// The process that is counted among those that announce read-and-write locks in the file's header, or 0.
    pid_t m_nAnnouncer = 0;
    std::vector<std::pair<const CLocks*, const uint8_t*>> m_apbyFlags;
};
