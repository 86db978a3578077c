#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/CriticalSection.h"
#include "base/RZUnknown.h"
#include "base/TString.h"
#include "clientcache/LockDescVXClient.h"
#include "storage/Options.h"

class CCacheClient;
class CDataAccess;
class CItemData;
class CRZBuffer;
class CReconnectInfo;
class CRecord;
class CVXClient;

/// How a record received from the server is copied into the records of an access: a deleted one brings only its
/// number and place.
uint32_t dwCloneOptionsOf(const CRecord* pclRecord);
/// The counter that the server keeps for a record, the word after the first byte of its header; 0 without a header.
uint16_t wRecordCounterOf(const CRecord* pclRecord);

/// The records of one server file that the accesses of this process have read, shared by all of them, and the locks
/// on that file that they know of. Its record lock guards the records and the key order of the file's pages; a read
/// takes it before the lock of a page.
class CCacheEnreg : public CRZUnknown {
public:
    CCacheEnreg(CCacheClient* pclOwner, const char* pszId, const char* pszPhysicalName, const char* pszDirectory);
    ~CCacheEnreg() override;
    /// The last release leaves the register first, so that nobody finds a cache that is ending.
    uint32_t dwRelease() override;

    const char* pszGetId() const { return m_sId.pszGet(); }
    const char* pszGetPhysicalName() const { return m_sPhysicalName.pszGet(); }
    const char* pszGetDirectory() const { return m_sDirectory.pszGet(); }
    CCriticalSection& clGetRecordLock() { return m_clRecordLock; }

    // Records. A cached record is counted once for each page entry or reader that holds it through the cache.

    /// Takes a holder on the record of that number: the given one when none is cached.
    void AddRecord(CRecord* pclRecord);
    /// With one more holder, or null.
    CRecord* pclGetRecordWithCacheRef(int64_t llRecord);
    /// The same for the number of the given record, whose content replaces that of the cached one.
    CRecord* pclGetRecordWithCacheRefAndUpdate(CRecord* pclRecord);
    bool bRecordInCache(int64_t llRecord);
    /// Gives one holder back; the last one takes the record out of the cache.
    void RecordReleaseRef(CRecord* pclRecord);
    bool bGetRecordState(int64_t llRecord, _eVRECORDSTATE* peState);
    /// Copies the cached record into both, if there is one.
    bool bxUpdateRecordFromCache(int64_t llRecord, CRecord* pclRecord, CRecord* pclOriginal);
    /// After the server has stored a record: the cached copy takes its content.
    void xUpdateCacheRecord(const CRecord* pclRecord);
    /// Reads a record of a page reply, whose kind byte comes first. The record comes back with a holder: the cached
    /// one, refreshed, or a new one entered into the cache. `pclModel` is a record of the reading access, which a
    /// received record must at least fill.
    CRecord* DeserialiseEnreg(int64_t llRecord, CRZBuffer* pclBuffer, CVXClient* pclClient, const CRecord* pclModel);
    /// Drops the memos of every cached record.
    void FlushMemo();
    size_t nGetRecordCount();

    // Locks

    CCriticalSection& pstGetLockCritical() { return m_clLockLock; }
    void ReleaseSynchro() { m_clLockLock.LeaveCritical(); }
    void xSetRecordLockedLocal(CDataAccess* pclAccess, int64_t llRecord, uint16_t wCounter, eLOCKTYPE eType,
                               uint8_t byOptions, uint32_t nContext);
    void xSetRecordLockedServer(uint32_t dwAccess, int64_t llRecord, eLOCKTYPE eType, const char* pszInfo,
                                uint8_t byOptions, uint32_t nContext);
    void xSetRecordUnlocked(int64_t llRecord);
    void xSetFileLockedLocal(CDataAccess* pclAccess, eLOCKTYPE eType);
    void xSetFileLockedServer(uint32_t dwAccess, eLOCKTYPE eType, const char* pszInfo);
    void SetFileUnlocked();
    /// With `bKeepLocked` it returns holding the description lock, even when there is none: ReleaseSynchro.
    CLockDescVXClient* pclGetLockDesc(int64_t llRecord, bool bKeepLocked);
    /// The lock kind of a record, copied under the lock.
    eLOCKTYPE eGetRecordLockType(int64_t llRecord);
    /// Whether a lock of the file, or of that record, is described.
    bool bHasLockDesc(int64_t llRecord);
    /// Refuses what a lock of someone else forbids, after the configured tries.
    void xCheckLockForOperation(CDataAccess* pclAccess, eOPERATION eOperation, int64_t llRecord, eLOCKTYPE eType,
                                bool bOption);
    /// The records whose lock `pclAccess` holds, by the descriptions that xDeleteAllLocks would drop for it.
    std::vector<int64_t> allGetLockedRecords(CDataAccess* pclAccess);
    void xDeleteAllLocks(CDataAccess* pclAccess);
    void RemoveAllLockFromAllClient();
    /// The server-side locks of the file, which a lost link may have released unseen.
    void RemoveServerLocks();
    void xReconnectLock(CReconnectInfo* pclInfo, CDataAccess* pclAccess);
    void AddUse() { m_nUses.fetch_add(1); }
    void ReleaseUse() {
        if (m_nUses.fetch_sub(1) == 1) RemoveAllLockFromAllClient();
    }
    CLockDescVXClient* pclGetFileLockDesc() const { return m_pclFileLock.get(); }

private:
    void __xChechFileLockedByOtherDataAccess(eOPERATION eOperation, eLOCKTYPE eType, const CDataAccess* pclAccess);
    CTString __xGetLockInfo(const CDataAccess* pclAccess, int64_t llRecord, eLOCKTYPE eType, uint8_t byOptions) const;
    void __AddSize(int64_t llDelta);
    void __NoteMemos(const CRecord* pclRecord);

public:
    /// For whoever gave a cached record a memo: FlushMemo then has work to do.
    void NoteMemos(const CRecord* pclRecord) {
        const CCriticalScope clSection(m_clRecordLock);
        __NoteMemos(pclRecord);
    }

private:
    CCacheClient* const m_pclOwner;
    std::unordered_map<int64_t, CRecord*> m_mapRecords;  ///< one reference each
    CCriticalSection m_clRecordLock;
    const CTString m_sId;
    std::unordered_map<int64_t, std::unique_ptr<CLockDescVXClient>> m_mapLocks;
    CCriticalSection m_clLockLock;
    std::unique_ptr<CLockDescVXClient> m_pclFileLock;  ///< of type Write or ReadWrite
    const CTString m_sPhysicalName;
    const CTString m_sDirectory;
    std::atomic<int32_t> m_nUses = 0;
    bool m_bMayHoldMemos = false;
};
