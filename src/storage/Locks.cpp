#include "storage/Locks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "base/CriticalSection.h"
#include "base/Scope.h"
#include "base/XStream.h"
#include "storage/LockTable.h"
#include "storage/MappedFile.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"

using namespace std::chrono_literals;

namespace {

using stConflict = CLockTable::stConflict;
using Clock = std::chrono::steady_clock;

constexpr auto HeaderPatience = 1s;
/// For a header that a thread may wait for only out of the files' order: enough for a change that needs nothing else.
constexpr auto OutOfOrderPatience = 10ms;
constexpr auto ShortestPause = 20us;
constexpr auto LongestPause = 1000us;
/// How long readers believe a writer that said it was waiting: it may have died since.
constexpr auto WaitingWordLife = 5ms;
/// In the waiting word, beside the time: the waiter is a change that holds another file's header.
constexpr uint64_t HoldingWaiter = 1;

/// Whether a word written at `llWord` still speaks.
bool bFresh(uint64_t llWord, uint64_t llAt) {
    const uint64_t llSince = llWord & ~HoldingWaiter;
    return llWord != 0 && llAt >= llSince && llAt - llSince < uint64_t{WaitingWordLife / 1ns};
}

uint64_t llNow() {
    return static_cast<uint64_t>(Clock::now().time_since_epoch() / 1ns);
}

int32_t nRetries(bool bReading) {
    if (!gpclVXManager) return 0;
    return bReading ? gpclVXManager->nGetVNbEssaisLecture() : gpclVXManager->nGetVNbEssais();
}

/// One try, which waits out the header locks of others since they are brief.
/// `tPatience` may shorten while it waits.
template <class Attempt>
stConflict xstTryPatiently(Attempt fnAttempt, const Clock::duration& tPatience = HeaderPatience) {
    stConflict stMet = fnAttempt();
    if (stMet.eKind != eLOCKCONFLICT::Header) return stMet;
    const auto tStart = Clock::now();
    for (auto tPause = ShortestPause; stMet.eKind == eLOCKCONFLICT::Header && Clock::now() < tStart + tPatience;
         tPause = std::min(tPause + ShortestPause, LongestPause)) {
        std::this_thread::sleep_for(tPause);
        stMet = fnAttempt();
    }
    return stMet;
}

/// The files whose header this thread holds exclusively, once for each count. A thread that is changing one file and
/// must read another (for a link's integrity) may be what keeps the holder of that other header from ending its own
/// change, which needs to read the first file: it waits one try, and then gives its change up, so that it can be made
/// again. Both would wait as long and meet again when made again: the try is patient only towards a file that comes
/// after every one that the thread holds, in an order that every process sees alike, and short otherwise, so that one
/// of the two gives way at once.
thread_local std::vector<stFileIdentity> tl_astExclusiveHeaders;

bool bOutOfOrder(const stFileIdentity& stWanted) {
    if (stWanted == stFileIdentity{}) return false;
    return std::ranges::any_of(tl_astExclusiveHeaders, [&](const stFileIdentity& stHeld) {
        return stHeld != stFileIdentity{} && stHeld >= stWanted;
    });
}

void ForgetExclusiveHeaders(const stFileIdentity& stFile, int nCount) {
    for (; nCount > 0; --nCount) {
        const auto itHeld = std::ranges::find(tl_astExclusiveHeaders, stFile);
        if (itHeld == tl_astExclusiveHeaders.end()) return;
        tl_astExclusiveHeaders.erase(itHeld);
    }
}

bool bIsUserLock(eLOCKTYPE eType) {
    return eType == eLOCKTYPE::Write || eType == eLOCKTYPE::ReadWrite;
}

}  // namespace

// No two objects count their turns alike, so that a file may change leaders.
CLocks::CLocks() {
    static std::atomic<uint64_t> s_llObjects = 0;
    m_llTurn = ++s_llObjects << 40;
}

CLocks::~CLocks() {
    Detach();
}

CLockTable& CLocks::xclTable() const {
    if (!m_pclTable) xThrowError(family::Locks, 2, err::FileAccessFailed, m_sName.c_str());
    return *m_pclTable;
}

void CLocks::xThrowConflict(const CFileUser& clUser, eLOCKCONFLICT eConflict, int64_t llRecord) const {
    const uint32_t nCode = eConflict == eLOCKCONFLICT::Record      ? uint32_t{err::RecordLocked}
                           : eConflict == eLOCKCONFLICT::NoChanges ? uint32_t{err::FileLockedForWriting}
                           : eConflict == eLOCKCONFLICT::NoReads   ? uint32_t{err::FileLockedForReading}
                                                                   : uint32_t{err::HeaderLocked};
    const char* pszTable = clUser.pszGetName();
    CXError clError = clMakeErrorList(family::Locks, 3, nCode, MakeMessageArgs(pszTable ? pszTable : m_sName.c_str()));
    clError.AddInfo(EIT_SRCFILE, m_sName.c_str());
    clError.AddInfo(EIT_PATHFIC, m_sName.c_str());
    if (pszTable) clError.AddInfo(EIT_LOGICALTABLENAME, pszTable);
    clError.AddInfoNumber(EIT_RECNUM, llRecord);
    xThrowError(&clError);
}

void CLocks::xAttach(CDiskFile* pclFile, const char* pszName, bool bExcludeOthers) {
    m_sName = pszName;
    std::shared_ptr<CLockTable> pclTable = !pclFile && m_pclTable ? m_pclTable : CLockTable::pclOf(pclFile);
    if (const stConflict stMet = pclTable->xstJoin(this, pclFile, bExcludeOthers))
        xThrowConflict(nullptr, stMet.eKind, recnum::None);
    if (pclTable == m_pclTable) return;
    Detach();
    m_pclTable = std::move(pclTable);
    m_stIdentity = pclFile ? pclFile->stGetIdentity() : stFileIdentity{};
}

void CLocks::Detach() {
    if (!m_pclTable) return;
    ForgetExclusiveHeaders(m_stIdentity, m_nExclusive);
    m_nShared = m_nExclusive = 0;
    LowerHeader(eHEADERLOCK::Free);
    xDeleteAllLocks();
    m_pclTable->Leave(this);
    m_pclTable.reset();
    m_pllWaitingWord = nullptr;
}

bool CLocks::bAlone() const {
    return m_pclTable && m_pclTable->bAlone();
}

uint64_t CLocks::llGetAloneCount() const {
    return m_pclTable ? m_pclTable->llGetAloneCount() : 0;
}

bool CLocks::bMayReadUnlocked() const {
    return m_pclTable && m_pclTable->bTakesSystemLocks();
}

bool CLocks::bOthersShutOut() const {
    return m_pclTable && !m_pclTable->bTakesSystemLocks();
}

void CLocks::SetWaitingWord(uint64_t* pllWord, bool bWritable, const uint8_t* pbyAnnouncement) {
    m_pllWaitingWord = pllWord;
    m_bWaitingWordWritable = pllWord && bWritable;
    if (m_pclTable) m_pclTable->SetAnnouncementFlag(this, pbyAnnouncement);
}

// Readers that overlap without a break would otherwise keep a writer out for ever.
void CLocks::YieldToWaitingWriter() const {
    // The word is only a hint: one that cannot be read announces nobody.
    uint64_t llSince = 0;
    if (!m_pllWaitingWord || !bLoadMappedWord(m_pllWaitingWord, &llSince) || llSince == 0) return;
    uint64_t llWord = llSince;
    while (bFresh(llSince, llNow()) && bLoadMappedWord(m_pllWaitingWord, &llWord) && llWord != 0)
        std::this_thread::sleep_for(ShortestPause);
}

bool CLocks::bHoldingWaiterFirst() const {
    uint64_t llWord = 0;
    return m_pllWaitingWord && bLoadMappedWord(m_pllWaitingWord, &llWord) && (llWord & HoldingWaiter) &&
           bFresh(llWord, llNow());
}

void CLocks::xTakeHeader(const CFileUser& clUser, bool bExclusive) {
    CLockTable& clTable = xclTable();
    const eHEADERLOCK eWanted = bExclusive ? eHEADERLOCK::Exclusive : eHEADERLOCK::Shared;
    const bool bHoldsOther = !tl_astExclusiveHeaders.empty();
    // Another process may have changed the file while the system's lock was not held.
    const bool bAfresh = m_eHeader == eHEADERLOCK::Free || clTable.bHeaderMissing();
    const bool bOutOfTurn = bOutOfOrder(m_stIdentity);
    // On a file that this object has to itself, nobody gains by this read going second: a waiter of another process
    // cannot take the header before this process gives the file up, however long it waits and keeps its word fresh,
    // and an object of this process would not leave the file alone. The word is not read.
    if (!bExclusive && !clTable.bAlone()) YieldToWaitingWriter();
    bool bAnnounced = false;
    const ScopeExit clWithdraw([&] {
        if (bAnnounced) bStoreMappedWord(m_pllWaitingWord, 0);
    });
    // A change that holds another header and waits in the files' order goes before those that hold none: they could
    // otherwise take this header in turn until it gives up, and its own header with it.
    const bool bHoldingWaiter = bHoldsOther && !bOutOfTurn;
    Clock::duration tPatience = bOutOfTurn ? Clock::duration(OutOfOrderPatience) : HeaderPatience;
    const auto fnAttempt = [&] {
        if (!bHoldsOther && !clTable.bAlone() && bHoldingWaiterFirst()) return stConflict{eLOCKCONFLICT::Header};
        const stConflict stMet = clTable.xstSetHeader(m_eHeader, eWanted);
        // A thread of this process that holds this header may be waiting for the other one, and cannot give up.
        if (stMet.eKind == eLOCKCONFLICT::Header && stMet.bInProcess && bHoldsOther)
            tPatience = std::min(tPatience, Clock::duration(OutOfOrderPatience));
        if (stMet.eKind == eLOCKCONFLICT::Header && (bExclusive || bHoldingWaiter) && !bOutOfTurn &&
            m_bWaitingWordWritable) {
            bAnnounced = bStoreMappedWord(m_pllWaitingWord, llNow() | (bHoldingWaiter ? HoldingWaiter : 0));
        }
        return stMet;
    };
    for (int32_t nTry = 0; const stConflict stMet = xstTryPatiently(fnAttempt, tPatience); ++nTry) {
        if (bExclusive || bHoldsOther || nTry >= nRetries(true)) xThrowConflict(clUser, stMet.eKind, recnum::None);
        WaitBeforeRetryLock();
    }
    if (bAfresh) ++m_llTurn;
    m_eHeader = eWanted;
}

void CLocks::LowerHeader(eHEADERLOCK eWanted) {
    if (eWanted >= m_eHeader) return;
    if (m_bHeldUnlocked) {
        m_pclTable->LeaveUnlockedRead();
        m_bHeldUnlocked = false;
        m_eHeader = eHEADERLOCK::Free;
        return;
    }
    m_pclTable->xstSetHeader(m_eHeader, eWanted);
    m_eHeader = eWanted;
}

void CLocks::xLockHeader(const CFileUser& clUser, bool bExclusive) {
    if (m_bUnlockedRead && (bExclusive || m_eHeader == eHEADERLOCK::Free)) {
        // Another process may have changed the file since this one last looked.
        if (bExclusive || !xclTable().bEnterUnlockedRead()) xThrowConflict(clUser, eLOCKCONFLICT::Header, recnum::None);
        m_bHeldUnlocked = true;
        m_eHeader = eHEADERLOCK::Shared;
        ++m_llTurn;
    } else if (m_eHeader < (bExclusive ? eHEADERLOCK::Exclusive : eHEADERLOCK::Shared) ||
               (m_eHeader == eHEADERLOCK::Shared && !bExclusive && !m_bHeldUnlocked && xclTable().bHeaderMissing())) {
        xTakeHeader(clUser, bExclusive);
    }
    ++(bExclusive ? m_nExclusive : m_nShared);
    if (bExclusive) tl_astExclusiveHeaders.push_back(m_stIdentity);
}

void CLocks::UnlockHeader(bool bExclusive) {
    int& nCount = bExclusive ? m_nExclusive : m_nShared;
    if (nCount > 0) {
        --nCount;
        if (bExclusive) ForgetExclusiveHeaders(m_stIdentity, 1);
    }
    if (m_nExclusive == 0) LowerHeader(m_nShared > 0 ? eHEADERLOCK::Shared : eHEADERLOCK::Free);
}

bool CLocks::xbWaitBeforeRetry(const CFileUser& clUser, bool bInProcess) {
    if (m_pclSection && m_pclSection->nGetDepth() == 1 && !bHeaderLocked()) {
        const CCriticalRelease clRelease(*m_pclSection);
        WaitBeforeRetryLock();
        return true;
    }
    if (bInProcess) return false;
    // The holder may have a change to make before it unlocks.
    LowerHeader(eHEADERLOCK::Free);
    WaitBeforeRetryLock();
    if (m_nShared > 0) xTakeHeader(clUser, false);
    return true;
}

template <class Attempt>
void CLocks::xRetry(const CFileUser& clUser, int64_t llRecord, bool bReading, Attempt fnAttempt) {
    if (m_bUnlockedRead) {
        if (const stConflict stMet = fnAttempt()) xThrowConflict(clUser, stMet.eKind, llRecord);
        return;
    }
    for (int32_t nTry = 0; const stConflict stMet = xstTryPatiently(fnAttempt); ++nTry)
        if (m_nExclusive > 0 || nTry >= nRetries(bReading) || !xbWaitBeforeRetry(clUser, stMet.bInProcess))
            xThrowConflict(clUser, stMet.eKind, llRecord);
}

eLOCKTYPE CLocks::xeLockFile(const CFileUser& clUser, uint32_t nContext, eLOCKTYPE eType) {
    const eLOCKTYPE ePrevious = eGetLockTypeOnFile(nContext);
    if (eType == eLOCKTYPE::Header) {
        if (const stConflict stMet = xstTryPatiently([&] { return xclTable().xstLockForProcess(this); }))
            xThrowConflict(clUser, stMet.eKind, recnum::None);
    } else if (bIsUserLock(eType)) {
        xRetry(clUser, recnum::None, false, [&] {
            return xclTable().xstLockFile({this, nContext, clUser.pGetIdentity()}, eType);
        });
    } else if (eType == eLOCKTYPE::NoLock) {
        xUnlockFile(nContext, eType);
    }
    return ePrevious;
}

void CLocks::xUnlockFile(uint32_t nContext, eLOCKTYPE eType, eDELETE_LOCKS_MODE) {
    if (!m_pclTable) return;
    if (eType == eLOCKTYPE::Header)
        m_pclTable->UnlockForProcess(this);
    else
        m_pclTable->Remove({.nContext = nContext, .bFile = true});
}

eLOCKTYPE CLocks::eGetLockTypeOnFile(uint32_t nContext) const {
    return m_pclTable ? m_pclTable->eFileLockOf(nContext) : eLOCKTYPE::NotAsked;
}

void CLocks::xUserLockFileZoneW(const CFileUser& clUser, uint32_t nContext, eLOCKTYPE) {
    xRetry(clUser, recnum::None, false, [&] {
        return xclTable().xstLockZone({this, nContext, clUser.pGetIdentity()});
    });
}

void CLocks::xUserUnlockFileZoneW(const CFileUser& clUser, uint32_t nContext, eLOCKTYPE) {
    if (m_pclTable)
        m_pclTable->Remove({.pclObject = this, .nContext = nContext, .pAccess = clUser.pGetIdentity(), .bZone = true});
}

bool CLocks::bZoneHeldBy(const CFileUser& clUser) const {
    return m_pclTable && m_pclTable->bZoneHeldBy(clUser.pGetIdentity());
}

bool CLocks::bZoneLockedByOther(uint32_t nContext) const {
    return m_pclTable && m_pclTable->xbFrozenByOther(nContext);
}

eLOCKTYPE CLocks::xeLockRecord(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eType, eLOCKTYPE eTransactionType) {
    const CLockTable::stHolder stWho{this, clUser.nGetContextID(), clUser.pGetIdentity()};
    const CLockTable::stLayers stBefore = xclTable().stLayersOf(stWho.nContext, llRecord);
    CLockTable::stLayers stWanted = stBefore;
    if (bIsUserLock(eType) || eType == eLOCKTYPE::NoLock) stWanted.eUser = eType;
    stWanted.bTransaction |= bIsUserLock(eTransactionType);
    if (stWanted.eUser != stBefore.eUser || stWanted.bTransaction != stBefore.bTransaction)
        xRetry(clUser, llRecord, false, [&] { return xclTable().xstSetRecord(stWho, llRecord, stWanted); });
    return stBefore.eUser;
}

void CLocks::xUnlockRecord(uint32_t nContext, int64_t llRecord, eDELETE_LOCKS_MODE eMode) {
    if (!m_pclTable) return;
    const CLockTable::stLayers stBefore = m_pclTable->stLayersOf(nContext, llRecord);
    if (!stBefore.bHeld()) return;
    const bool bBoth = eMode == eDELETE_LOCKS_MODE::Transaction || eMode == eDELETE_LOCKS_MODE::UndoAdd;
    m_pclTable->xstSetRecord({this, nContext}, llRecord, {eLOCKTYPE::NoLock, stBefore.bTransaction && !bBoth});
}

void CLocks::xUnlockRecordTransaction(uint32_t nContext, int64_t llRecord) {
    if (!m_pclTable) return;
    const CLockTable::stLayers stBefore = m_pclTable->stLayersOf(nContext, llRecord);
    if (stBefore.bTransaction) m_pclTable->xstSetRecord({this, nContext}, llRecord, {stBefore.eUser, false});
}

eLOCKTYPE CLocks::eGetLockTypeOnRecord(uint32_t nContext, int64_t llRecord) const {
    return m_pclTable ? m_pclTable->stLayersOf(nContext, llRecord).eUser : eLOCKTYPE::NoLock;
}

bool CLocks::xbHeldByTransaction(int64_t llRecord) const {
    return xclTable().xbHeldByTransaction(llRecord);
}

bool CLocks::xbHeldByOtherTransaction(uint32_t nContext, int64_t llRecord) const {
    return xclTable().xbHeldByOtherTransaction(nContext, llRecord);
}

bool CLocks::xbRecordHeldByOther(uint32_t nContext, int64_t llRecord) const {
    return xclTable().xbRecordHeldByOther(nContext, llRecord);
}

void CLocks::xCheckMayRead(const CFileUser& clUser, int64_t llRecord) {
    xRetry(clUser, llRecord, true, [&] { return xclTable().xstMayRead(clUser.nGetContextID(), llRecord); });
}

bool CLocks::xbMayRead(const CFileUser& clUser, int64_t llRecord) {
    return !xclTable().xstMayRead(clUser.nGetContextID(), llRecord);
}

bool CLocks::bBeginReadsOfPass(uint32_t nContext) {
    return m_pclTable && m_pclTable->bBeginReadsOfPass(nContext);
}

void CLocks::EndReadsOfPass() {
    if (m_pclTable) m_pclTable->EndReadsOfPass();
}

void CLocks::xCheckMayChange(const CFileUser& clUser, int64_t llRecord) {
    if (const stConflict stMet = xclTable().xstMayChange(clUser.nGetContextID(), llRecord))
        xThrowConflict(clUser, stMet.eKind, llRecord);
}

bool CLocks::xbMayChange(const CFileUser& clUser, int64_t llRecord) {
    return !xclTable().xstMayChange(clUser.nGetContextID(), llRecord);
}

void CLocks::xDeleteAllLocks() {
    if (!m_pclTable) return;
    m_pclTable->Remove({.pclObject = this, .bRecords = true, .bTransactions = true, .bFile = true, .bZone = true});
    m_pclTable->UnlockForProcess(this);
}

void CLocks::xDeleteAllLocksSetByContext(uint32_t nContext) {
    if (m_pclTable)
        m_pclTable->Remove(
            {.nContext = nContext, .bRecords = true, .bTransactions = true, .bFile = true, .bZone = true});
}

void CLocks::xDeleteAllLocksSetByDataAccess(const CFileUser& clUser, eDELETE_LOCKS_MODE eMode) {
    if (!m_pclTable || !clUser.pGetIdentity()) return;
    const bool bWholeFile = eMode != eDELETE_LOCKS_MODE::RecordsOnly;
    m_pclTable->Remove({.pAccess = clUser.pGetIdentity(),
                        .bRecords = eMode != eDELETE_LOCKS_MODE::WholeFile,
                        .bFile = bWholeFile,
                        .bZone = bWholeFile});
}
