/*
 * Keeps one shared copy of each record read from a server file, and descriptions of the locks
 * known on that file. DeserialiseEnreg refreshes the cached copy or enters a new one, counts a
 * holder on it and hands it out; RecordReleaseRef drops it when the last holder goes. Size changes
 * made here are reported to the owning CCacheClient as differences. Lock descriptions come from
 * local accesses or from the server; xCheckLockForOperation tests operations against them with
 * retries, and xReconnectLock passes on an access's own write locks. Records and descriptions have
 * separate critical sections, which this code does not hold together.
 */
#include "clientcache/CacheEnreg.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <thread>

#include "base/LittleEndian.h"
#include "base/RZBuffer.h"
#include "client/ReconnectInfo.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheClient.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "items/Record.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"

namespace {

// Only these two kinds are kept as descriptions. The setters below treat any other kind, Engine
// and Header included, as a request to remove the description.
bool bIsLock(eLOCKTYPE eType) {
    return eType == eLOCKTYPE::Write || eType == eLOCKTYPE::ReadWrite;
}

const char* pszNameOf(const CDataAccess* pclAccess) {
    return pclAccess ? pclAccess->pszGetName() : "";
}

/// The engine's pause between two attempts at a lock.
void PauseBeforeRetry() {
    // One generator per thread, so drawing needs no lock. The pause runs from 5 to 24 ms; the
    // random part keeps threads that collided from retrying in step.
    thread_local std::minstd_rand clRandom(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + clRandom() % 20));
}

// Call it with the description lock held: `clLock` belongs to a table that another thread may
// change as soon as that lock is left. Its text goes into the error, so that whoever reports the
// conflict can name the holder.
[[noreturn]] void xThrowLockConflict(uint32_t nSite, uint32_t nCode, const CDataAccess* pclAccess,
                                     const CLockDescVXClient& clLock) {
    CXError clError = clMakeErrorList(family::ServerLocks, nSite, nCode, MakeMessageArgs(pszNameOf(pclAccess)));
    clError.AddInfo(EIT_LOCKINFO, clLock.m_sInfo.pszGet());
    xThrowError(&clError);
}

}  // namespace

uint32_t dwCloneOptionsOf(const CRecord* pclRecord) {
    return pclRecord->bIsDeleted() ? recordclone::Identity : recordclone::All;
}

// The length test covers the leading byte plus the two of the word. A header starting 01 34 12
// gives 0x1234, or 4660; one of two bytes gives 0, as does a null record.
uint16_t wRecordCounterOf(const CRecord* pclRecord) {
    if (!pclRecord) return 0;
    const void* pHeader = nullptr;
    uint32_t nHeader = 0;
    pclRecord->vGetHeader(&pHeader, &nHeader);
    const auto* pbyHeader = static_cast<const uint8_t*>(pHeader);
    return pbyHeader && nHeader >= 3 ? LoadLE<uint16_t>(pbyHeader + 1) : 0;
}

CCacheEnreg::CCacheEnreg(CCacheClient* pclOwner, const char* pszId, const char* pszPhysicalName,
                         const char* pszDirectory)
    : m_pclOwner(pclOwner), m_sId(pszId), m_sPhysicalName(pszPhysicalName), m_sDirectory(pszDirectory) {}

// Whatever their holder counts, the records lose the one reference that the table owns, and their
// size is taken off the owner's total. The record lock isn't taken, since the last reference is
// already gone.
CCacheEnreg::~CCacheEnreg() {
    RemoveAllLockFromAllClient();
    for (const auto& [llRecord, pclRecord] : m_mapRecords) {
        m_pclOwner->DecreaseCacheSize(pclRecord->nSizeOf());
        pclRecord->dwRelease();
    }
}

// The decrement and the removal from the register form one step under the register lock. A lookup
// under that lock finds either a cache that still has a reference or nothing.
uint32_t CCacheEnreg::dwRelease() {
    uint32_t nLeft;
    {
        const CCriticalScope clRegister(m_pclOwner->clGetRegisterLock());
        nLeft = _dwDecrementRef();
        if (nLeft == 0) m_pclOwner->ReleaseCacheEnreg(this);
    }
    // Done after the register lock is left, because the destructor takes the description lock and
    // nothing else may be locked under the register one. `nLeft` is a local because no member can
    // be read after the delete.
    if (nLeft == 0) delete this;
    return nLeft;
}

// The difference may be negative: a copy that shrinks from 5000 to 1200 bytes adds -3800.
void CCacheEnreg::__AddSize(int64_t llDelta) {
    m_pclOwner->IncreaseCacheSize(llDelta);
}

// Call it with the record lock held, which guards the flag. It can only raise the flag, and the
// scan stops at the first memo found; FlushMemo is what lowers it.
void CCacheEnreg::__NoteMemos(const CRecord* pclRecord) {
    for (uint32_t i = 0; i < pclRecord->nGetTabMemoSize() && !m_bMayHoldMemos; ++i)
        m_bMayHoldMemos = pclRecord->pclGetMemo(i) != nullptr;
}

// ---- Records

void CCacheEnreg::AddRecord(CRecord* pclRecord) {
    const CCriticalScope clSection(m_clRecordLock);
    // The table is keyed by record number, so the number must be set before the call. If another
    // object is already cached under it, that one stays and gets the holder, and the given one is
    // not kept.
    const auto [itRecord, bNew] = m_mapRecords.try_emplace(pclRecord->llGetRecNum(), pclRecord);
    itRecord->second->__AddCacheRef();
    if (!bNew) return;
    // The table's own reference and the size are counted once, on entry; later holders only raise
    // the cache count.
    pclRecord->dwAddRef();
    __AddSize(pclRecord->nSizeOf());
    __NoteMemos(pclRecord);
}

CRecord* CCacheEnreg::pclGetRecordWithCacheRef(int64_t llRecord) {
    const CCriticalScope clSection(m_clRecordLock);
    const auto itRecord = m_mapRecords.find(llRecord);
    if (itRecord == m_mapRecords.end()) return nullptr;
    itRecord->second->__AddCacheRef();
    return itRecord->second;
}

CRecord* CCacheEnreg::pclGetRecordWithCacheRefAndUpdate(CRecord* pclRecord) {
    const CCriticalScope clSection(m_clRecordLock);
    // Takes the record lock a second time on the same thread, so the lock has to be re-entrant.
    // Holding it across both steps keeps the copy from being released or changed between the
    // lookup and the clone.
    CRecord* pclCached = pclGetRecordWithCacheRef(pclRecord->llGetRecNum());
    // A record that is itself the cached one needs no copy, only the holder just taken.
    if (pclCached && pclCached != pclRecord) {
        const int64_t llOld = pclCached->nSizeOf();
        pclCached->vxClone(pclRecord, recordclone::All);
        __AddSize(pclCached->nSizeOf() - llOld);
        __NoteMemos(pclCached);
    }
    return pclCached;
}

bool CCacheEnreg::bRecordInCache(int64_t llRecord) {
    const CCriticalScope clSection(m_clRecordLock);
    return m_mapRecords.contains(llRecord);
}

void CCacheEnreg::RecordReleaseRef(CRecord* pclRecord) {
    {
        const CCriticalScope clSection(m_clRecordLock);
        if (pclRecord->__dwReleaseCacheRef() != 0) return;
        const auto itRecord = m_mapRecords.find(pclRecord->llGetRecNum());
        // The entry goes only if it is this very object, so that another record cached under the
        // same number stays reachable.
        if (itRecord != m_mapRecords.end() && itRecord->second == pclRecord) m_mapRecords.erase(itRecord);
        m_pclOwner->DecreaseCacheSize(pclRecord->nSizeOf());
    }
    // Gives back the table's reference, outside the record lock, so that a record destroyed here
    // does not hold up other readers.
    pclRecord->dwRelease();
}

bool CCacheEnreg::bGetRecordState(int64_t llRecord, _eVRECORDSTATE* peState) {
    const CCriticalScope clSection(m_clRecordLock);
    const auto itRecord = m_mapRecords.find(llRecord);
    if (itRecord == m_mapRecords.end()) return false;
    *peState = itRecord->second->eGetState();
    return true;
}

// Either target may be null. False means that the number is not cached and that neither target was
// touched.
bool CCacheEnreg::bxUpdateRecordFromCache(int64_t llRecord, CRecord* pclRecord, CRecord* pclOriginal) {
    const CCriticalScope clSection(m_clRecordLock);
    const auto itRecord = m_mapRecords.find(llRecord);
    if (itRecord == m_mapRecords.end()) return false;
    const CRecord* pclCached = itRecord->second;
    const uint32_t dwOptions = dwCloneOptionsOf(pclCached);
    if (pclRecord) pclRecord->vxClone(pclCached, dwOptions);
    if (pclOriginal) pclOriginal->vxClone(pclCached, dwOptions);
    return true;
}

// Takes no holder, unlike pclGetRecordWithCacheRefAndUpdate, so there is nothing to give back. A
// record that is not cached is ignored rather than entered.
void CCacheEnreg::xUpdateCacheRecord(const CRecord* pclRecord) {
    const CCriticalScope clSection(m_clRecordLock);
    const auto itRecord = m_mapRecords.find(pclRecord->llGetRecNum());
    if (itRecord == m_mapRecords.end() || itRecord->second == pclRecord) return;
    CRecord* pclCached = itRecord->second;
    const int64_t llOld = pclCached->nSizeOf();
    pclCached->vxClone(pclRecord, recordclone::All);
    __AddSize(pclCached->nSizeOf() - llOld);
    __NoteMemos(pclCached);
}

CRecord* CCacheEnreg::DeserialiseEnreg(int64_t llRecord, CRZBuffer* pclBuffer, CVXClient* pclClient,
                                       const CRecord* pclModel) {
    const char* pszPeer = pclClient ? pclClient->pzGetServerAddrPort() : nullptr;
    CRef<CRecord> pclRead = CRef<CRecord>::Share(
        CSerialiseClientServeur::pclDeserializeObjectCS<CRecord>(pclBuffer, pclClient, recordread::DropMemos));
    if (!pclRead) xThrowInvalidMessage(pszPeer);
    // The values of a received record are copied to and from the records of the access: too few of them for its
    // items would leave those items to whatever the record holds beyond its end.
    if (pclModel && (pclRead->nGetValSize() < pclModel->nGetValSize() ||
                     pclRead->vdwGetNullValuesSize() < pclModel->vdwGetNullValuesSize()))
        xThrowInvalidMessage(pszPeer);
    // Set before the cache is consulted, since both the lookup and the entry use this number as
    // their key.
    pclRead->SetRecNum(llRecord);

    // Held over the lookup and the entry, so that two threads reading the same new record cannot
    // both find it absent.
    const CCriticalScope clSection(m_clRecordLock);
    // The cached object has taken the content, and the one just read is released on return.
    // Callers must therefore use the returned pointer, which may be an object that other accesses
    // share.
    if (CRecord* pclCached = pclGetRecordWithCacheRefAndUpdate(pclRead.get())) return pclCached;
    // The table takes its own reference here, which keeps the returned pointer alive once
    // `pclRead` lets go of its own.
    AddRecord(pclRead.get());
    return pclRead.get();
}

void CCacheEnreg::FlushMemo() {
    const CCriticalScope clSection(m_clRecordLock);
    // Spares a walk through all records when no memo has been noted since the last flush.
    if (!m_bMayHoldMemos) return;
    for (const auto& [llRecord, pclRecord] : m_mapRecords) {
        const int64_t llOld = pclRecord->nSizeOf();
        pclRecord->DestroyAllMemo(false);
        __AddSize(pclRecord->nSizeOf() - llOld);
    }
    m_bMayHoldMemos = false;
}

size_t CCacheEnreg::nGetRecordCount() {
    const CCriticalScope clSection(m_clRecordLock);
    return m_mapRecords.size();
}

// ---- Locks

CTString CCacheEnreg::__xGetLockInfo(const CDataAccess* pclAccess, int64_t llRecord, eLOCKTYPE eType,
                                     uint8_t byOptions) const {
    const char* pszDatabase = "";
    const CVXClient* pclClient = nullptr;
    if (pclAccess && pclAccess->eGetAccessType() == eDATAACCESSTYPE::ServerTable) {
        // The cast rests on the access type tested just before. Without a server access or a
        // session, the database and client fields stay empty.
        if (const CNAVXConnection* pclSession =
                static_cast<const CDataAccessVXClient*>(pclAccess)->pclGetNAVXConnection()) {
            pclClient = pclSession->pclGetVXClient();
            if (const CNAVXConnectionDescription* pclDescription = pclSession->pclGetConnectionDescription())
                pszDatabase = pclDescription->pszGetConnectionDataBase();
        }
    }
    // A null passed for %s is undefined behaviour, so missing texts become empty fields and the
    // number of tabs stays the same.
    const auto pszOrEmpty = [](const char* psz) { return psz ? psz : ""; };
    const char* pszMode = eType == eLOCKTYPE::Write || eType == eLOCKTYPE::Engine ? "W"
                          : eType == eLOCKTYPE::ReadWrite || eType == eLOCKTYPE::Header || static_cast<int>(eType) == 5
                              ? "RW"
                              : "?";
    const std::time_t tNow = std::time(nullptr);
    std::tm stNow{};
    localtime_r(&tNow, &stNow);
    char szWhen[32];
    std::strftime(szWhen, sizeof szWhen, "%Y%m%d%H%M%S", &stNow);

    // Eight fields separated by tabs: physical name, record number, database, computer name,
    // computer address, project, mode and local time as 14 digits. A Write lock taken in a
    // transaction has "W-T" as its mode.
    return CTStringFormat("%s\t%lli\t%s\t%s\t%s\t%s\t%s%s\t%s", m_sPhysicalName.pszGet(),
                          static_cast<long long>(llRecord), pszDatabase,
                          pszOrEmpty(pclClient ? pclClient->pszGetClientComputerName() : nullptr),
                          pszOrEmpty(pclClient ? pclClient->pszGetClientComputerIP() : nullptr),
                          pszOrEmpty(pclClient ? pclClient->pszProjectName() : nullptr), pszMode,
                          byOptions & CLockDescVXClient::InTransaction ? "-T" : "", szWhen);
}

void CCacheEnreg::xSetRecordLockedLocal(CDataAccess* pclAccess, int64_t llRecord, uint16_t wCounter, eLOCKTYPE eType,
                                        uint8_t byOptions, uint32_t nContext) {
    // Asked first: the record lock is never taken under the description lock.
    const bool bCached = bRecordInCache(llRecord);
    const CCriticalScope clSection(m_clLockLock);
    // While a lock on the whole file is described, the record descriptions are left as they are,
    // with none added or removed.
    if (m_pclFileLock) return;
    auto itLock = m_mapLocks.find(llRecord);
    if (itLock == m_mapLocks.end()) {
        // A new description needs a real lock kind and either a cached record or bit 0x2 of the
        // options. For a record already described, the kind alone decides between update and
        // removal.
        if (!bIsLock(eType) || (!bCached && !(byOptions & 0x2))) return;
        itLock = m_mapLocks.emplace(llRecord, std::make_unique<CLockDescVXClient>()).first;
        itLock->second->m_llRecord = llRecord;
    } else if (!bIsLock(eType)) {
        m_mapLocks.erase(itLock);
        return;
    }
    CLockDescVXClient& clLock = *itLock->second;
    clLock.m_eType = eType;
    clLock.m_byOptions = byOptions;
    clLock.m_nContext = nContext;
    clLock.m_wCounter = wCounter;
    clLock.SetDataAccessLocal(pclAccess);
    clLock.m_sInfo = __xGetLockInfo(pclAccess, llRecord, eType, byOptions);
}

void CCacheEnreg::xSetRecordLockedServer(uint32_t dwAccess, int64_t llRecord, eLOCKTYPE eType, const char* pszInfo,
                                         uint8_t byOptions, uint32_t nContext) {
    const bool bCached = bRecordInCache(llRecord);
    const CCriticalScope clSection(m_clLockLock);
    if (m_pclFileLock) return;
    auto itLock = m_mapLocks.find(llRecord);
    if (itLock == m_mapLocks.end()) {
        // Stricter than the local case: the server's announcement is noted only for a record that
        // is cached here, whatever the options say.
        if (!bIsLock(eType) || !bCached) return;
        itLock = m_mapLocks.emplace(llRecord, std::make_unique<CLockDescVXClient>()).first;
        itLock->second->m_llRecord = llRecord;
    } else if (!bIsLock(eType)) {
        m_mapLocks.erase(itLock);
        return;
    }
    CLockDescVXClient& clLock = *itLock->second;
    // The announcement of a lock that an access of this process took: it stays that access's, to be taken again
    // after a lost link.
    if (CDataAccess* pclOwner = clLock.pclGetDataAccess();
        !clLock.bOnServer() && pclOwner && pclOwner->dwGetDataAccessServer() == dwAccess)
        return;
    clLock.m_eType = eType;
    clLock.m_byOptions = byOptions;
    clLock.m_nContext = nContext;
    // No counter comes with an announcement. It isn't missed on reconnection, as vxReconnect sends
    // nothing for server-side descriptions.
    clLock.m_wCounter = 0;
    clLock.SetDataAccessServer(dwAccess);
    clLock.m_sInfo = pszInfo;
}

void CCacheEnreg::xSetRecordUnlocked(int64_t llRecord) {
    const CCriticalScope clSection(m_clLockLock);
    m_mapLocks.erase(llRecord);
}

// A kind other than Write or ReadWrite removes the description. Otherwise an existing one is
// overwritten in place, whoever held it, since a file has a single description.
void CCacheEnreg::xSetFileLockedLocal(CDataAccess* pclAccess, eLOCKTYPE eType) {
    const CCriticalScope clSection(m_clLockLock);
    if (!bIsLock(eType)) {
        m_pclFileLock.reset();
        return;
    }
    if (!m_pclFileLock) m_pclFileLock = std::make_unique<CLockDescVXClient>();
    m_pclFileLock->m_llRecord = recnum::None;
    m_pclFileLock->m_eType = eType;
    m_pclFileLock->m_byOptions = 0;
    m_pclFileLock->m_nContext =
        pclAccess && pclAccess->pclGetContext() ? pclAccess->pclGetContext()->nGetContextID() : 0;
    m_pclFileLock->SetDataAccessLocal(pclAccess);
    m_pclFileLock->m_sInfo = __xGetLockInfo(pclAccess, recnum::None, eType, 0);
}

void CCacheEnreg::xSetFileLockedServer(uint32_t dwAccess, eLOCKTYPE eType, const char* pszInfo) {
    const CCriticalScope clSection(m_clLockLock);
    if (!bIsLock(eType)) {
        m_pclFileLock.reset();
        return;
    }
    if (!m_pclFileLock) m_pclFileLock = std::make_unique<CLockDescVXClient>();
    m_pclFileLock->m_llRecord = recnum::None;
    m_pclFileLock->m_eType = eType;
    m_pclFileLock->m_byOptions = 0;
    m_pclFileLock->SetDataAccessServer(dwAccess);
    m_pclFileLock->m_sInfo = pszInfo;
}

void CCacheEnreg::SetFileUnlocked() {
    const CCriticalScope clSection(m_clLockLock);
    m_pclFileLock.reset();
}

CLockDescVXClient* CCacheEnreg::pclGetLockDesc(int64_t llRecord, bool bKeepLocked) {
    // Entered by hand because a scope object would leave the lock on return. Without
    // `bKeepLocked`, another thread may destroy the description at any time, so the pointer should
    // not be followed.
    m_clLockLock.EnterCritical();
    const auto itLock = m_mapLocks.find(llRecord);
    CLockDescVXClient* pclLock = itLock == m_mapLocks.end() ? nullptr : itLock->second.get();
    if (!bKeepLocked) m_clLockLock.LeaveCritical();
    return pclLock;
}

eLOCKTYPE CCacheEnreg::eGetRecordLockType(int64_t llRecord) {
    const CCriticalScope clSection(m_clLockLock);
    const auto itLock = m_mapLocks.find(llRecord);
    // NotAsked stands for a record without a description; a lock on the whole file is not looked
    // at here.
    return itLock == m_mapLocks.end() ? eLOCKTYPE::NotAsked : itLock->second->m_eType;
}

bool CCacheEnreg::bHasLockDesc(int64_t llRecord) {
    const CCriticalScope clSection(m_clLockLock);
    return m_pclFileLock || m_mapLocks.contains(llRecord);
}

// Call it with the description lock held. A file lock of kind Write lets others browse without
// locking and refuses the rest; ReadWrite refuses everything, plain reading included. The holder
// itself passes.
void CCacheEnreg::__xChechFileLockedByOtherDataAccess(eOPERATION eOperation, eLOCKTYPE eType,
                                                      const CDataAccess* pclAccess) {
    if (!m_pclFileLock || m_pclFileLock->bSameLocalDataAccess(pclAccess)) return;
    if (m_pclFileLock->m_eType == eLOCKTYPE::Write && (eOperation != eOPERATION::Browse || bIsLock(eType)))
        xThrowLockConflict(45003, err::FileLockedForWriting, pclAccess, *m_pclFileLock);
    if (m_pclFileLock->m_eType == eLOCKTYPE::ReadWrite)
        xThrowLockConflict(45004, err::FileLockedForReading, pclAccess, *m_pclFileLock);
}

void CCacheEnreg::xCheckLockForOperation(CDataAccess* pclAccess, eOPERATION eOperation, int64_t llRecord,
                                         eLOCKTYPE eType, bool bOption) {
    const bool bRead = eOperation == eOPERATION::Browse;
    // The configured number counts the retries, on top of the first attempt. With 3 configured, up
    // to 4 attempts are made with 3 pauses between them, and the fourth conflict reaches the
    // caller.
    int32_t nTries = 1;
    if (gpclVXManager) nTries += bRead ? gpclVXManager->nGetVNbEssaisLecture() : gpclVXManager->nGetVNbEssais();
    const uint32_t nContext = pclAccess && pclAccess->pclGetContext() ? pclAccess->pclGetContext()->nGetContextID() : 0;
    const uint32_t dwServerAccess = pclAccess ? pclAccess->dwGetDataAccessServer() : 0;

    for (int32_t nTry = 1;; ++nTry) {
        try {
            // Lives inside the try block, so the lock is left before the handler and the pause,
            // and the holder can remove its description meanwhile.
            const CCriticalScope clSection(m_clLockLock);
            __xChechFileLockedByOtherDataAccess(eOperation, eType, pclAccess);
            // A record being added has no number that others could have locked, so only the file
            // lock counts.
            if (eOperation == eOPERATION::Add) return;
            const auto itLock = m_mapLocks.find(llRecord);
            if (itLock == m_mapLocks.end()) return;
            const CLockDescVXClient& clLock = *itLock->second;
            // A lock is no obstacle to its own holder, known by the local access, by a non-zero
            // server access number, or by the context when all the OfContext bits are set.
            if (clLock.bSameLocalDataAccess(pclAccess) ||
                (dwServerAccess != 0 && clLock.bSameServerDataAccess(dwServerAccess)) ||
                ((clLock.m_byOptions & CLockDescVXClient::OfContext) == CLockDescVXClient::OfContext &&
                 clLock.m_nContext == nContext))
                return;
            if (!bRead) xThrowLockConflict(45002, err::RecordLocked, pclAccess, clLock);
            // A read that asks for a lock conflicts with any foreign one. A read that asks for
            // none is refused only for a ReadWrite lock with `bOption` set, and so passes over a
            // Write lock.
            if ((bOption && clLock.m_eType == eLOCKTYPE::ReadWrite) || bIsLock(eType))
                xThrowLockConflict(45001, err::RecordLocked, pclAccess, clLock);
            return;
        } catch (const CXError& clError) {
            // Errors that are not about locks go straight out, as waiting would not change them.
            if (!bLockErrorCode(clError.nGetUserErrorCode()) || nTry >= nTries) throw;
        }
        PauseBeforeRetry();
    }
}

namespace {

// An access without a server number gives 0, as does a null one. Zero is not compared, or it would
// match descriptions that merely carry no number.
bool bHeldBy(const CLockDescVXClient& clLock, CDataAccess* pclAccess) {
    const uint32_t dwServerAccess = pclAccess ? pclAccess->dwGetDataAccessServer() : 0;
    return clLock.bSameLocalDataAccess(pclAccess) ||
           (dwServerAccess != 0 && clLock.bSameServerDataAccess(dwServerAccess));
}

}  // namespace

std::vector<int64_t> CCacheEnreg::allGetLockedRecords(CDataAccess* pclAccess) {
    const CCriticalScope clSection(m_clLockLock);
    std::vector<int64_t> allRecords;
    for (const auto& [llRecord, pclLock] : m_mapLocks)
        if (bHeldBy(*pclLock, pclAccess)) allRecords.push_back(llRecord);
    // The table has no order of its own; sorting gives callers ascending record numbers.
    std::ranges::sort(allRecords);
    return allRecords;
}

void CCacheEnreg::xDeleteAllLocks(CDataAccess* pclAccess) {
    const CCriticalScope clSection(m_clLockLock);
    m_pclFileLock.reset();
    std::erase_if(m_mapLocks, [&](const auto& stEntry) { return bHeldBy(*stEntry.second, pclAccess); });
}

void CCacheEnreg::RemoveAllLockFromAllClient() {
    const CCriticalScope clSection(m_clLockLock);
    m_pclFileLock.reset();
    m_mapLocks.clear();
}

// Descriptions of locks taken by local accesses stay, since xReconnectLock reads them to have the
// locks taken again.
void CCacheEnreg::RemoveServerLocks() {
    const CCriticalScope clSection(m_clLockLock);
    if (m_pclFileLock && m_pclFileLock->bOnServer()) m_pclFileLock.reset();
    std::erase_if(m_mapLocks, [](const auto& stEntry) { return stEntry.second->bOnServer(); });
}

// Only Write locks on records can be carried over. A local lock on the file, whichever access
// holds it, or a ReadWrite lock of this access ends the attempt with an error.
void CCacheEnreg::xReconnectLock(CReconnectInfo* pclInfo, CDataAccess* pclAccess) {
    const CCriticalScope clSection(m_clLockLock);
    if (m_pclFileLock && !m_pclFileLock->bOnServer())
        xThrowError(family::ServerLocks, 5, err::ReconnectFileLock, pszNameOf(pclAccess));
    // Checked in a pass of its own, so that an error leaves `pclInfo` without any lock from this
    // call.
    for (const auto& [llRecord, pclLock] : m_mapLocks) {
        if (!pclLock->bSameLocalDataAccess(pclAccess)) continue;
        if (pclLock->m_eType == eLOCKTYPE::ReadWrite)
            xThrowError(family::ServerLocks, 6, err::ReconnectRecordLock, pszNameOf(pclAccess));
    }
    for (const auto& [llRecord, pclLock] : m_mapLocks)
        if (pclLock->bSameLocalDataAccess(pclAccess) && pclLock->m_eType == eLOCKTYPE::Write)
            pclLock->vxReconnect(pclInfo);
}

// Writes, in this order, the server's number for the access, the record number, the lock kind as
// one byte and the counter noted when the lock was taken. The order and widths are part of the
// message.
void CLockDescVXClient::vxReconnect(CReconnectInfo* pclInfo) {
    auto* pclAccess = dynamic_cast<CDataAccessVXClient*>(m_pclAccess);
    if (m_bOnServer || !pclAccess) return;
    CRZBuffer* pclPart = pclInfo->pclGetPartie(pclAccess->pclGetNAVXConnection(), this);
    // Without a part there is nothing to write or to close; FinPartie belongs to a part that was
    // obtained.
    if (!pclPart) return;
    *pclPart << pclAccess->dwGetDataAccessServer() << m_llRecord << static_cast<uint8_t>(m_eType) << m_wCounter;
    pclInfo->FinPartie();
}
