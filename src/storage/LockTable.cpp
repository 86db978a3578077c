/*
 * Keeps the locks on one file's header, on the whole file, on zones and on records, for all
 * objects of a process. A request is checked against the holders in memory, then against other
 * processes through byte locks on the file, and a refusal gives back what was taken on the way.
 * Methods that serve the objects lock m_clMutex, while helpers such as xbTake, Withdraw and
 * SettleFileBytes leave that to their caller. Locks that keep others from reading are announced in
 * the file before they are taken and withdrawn after they are freed, which lets readers skip a
 * question to the system.
 */
#include "storage/LockTable.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

#include "base/DiskFile.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "storage/FileLayout.h"
#include "storage/MappedFile.h"
#include "storage/VXError.h"

namespace {

// The locked bytes lie far beyond any content.
constexpr uint64_t PresenceByte = uint64_t{1} << 62;
// Start of the range that a lock for the process covers, up to EndOfLocks. The presence byte lies
// before it and stays out. No other lock uses this byte, so finding it taken means that a process
// has the whole range.
constexpr uint64_t ProcessByte = PresenceByte + 1;
constexpr uint64_t HeaderByte = PresenceByte + 2;
// Held shared by zones and file locks, so several processes can freeze the file at once.
constexpr uint64_t FrozenByte = PresenceByte + 3;
constexpr uint64_t FileByte = PresenceByte + 4;
// Each region has a byte for each record: record 7 uses byte 7 of the region.
constexpr uint64_t RegionSize = uint64_t{1} << 56;
constexpr uint64_t NoChangeRegion = PresenceByte + RegionSize;
constexpr uint64_t NoReadRegion = NoChangeRegion + RegionSize;
constexpr uint64_t TransactionRegion = NoReadRegion + RegionSize;
// This is 2^62 + 2^58, which still fits a signed 64-bit file offset.
constexpr uint64_t EndOfLocks = TransactionRegion + RegionSize;
/// Beyond the lock of single-user mode, which a process holds for long.
constexpr uint64_t AnnouncementByte = EndOfLocks;
/// Far from 0 in both directions.
constexpr uint64_t DamagedCount = uint64_t{1} << 62;

// errno must still be that of the failed call.
[[noreturn]] void xThrowAnnouncementFailure(const CDiskFile* pclFile) {
    CXError clError = clMakeError(family::Locks, 1, err::FileAccessFailed, pclFile->pszGetName());
    clError.SetSystemError(static_cast<uint32_t>(errno));
    xThrowError(&clError);
}

/// Byte 0 of a region is no record's, and stands for the file.
uint64_t llByteOf(uint64_t llRegion, int64_t llRecord) {
    // A negative number becomes 0, and a number past the region becomes its last byte, so that no
    // record reaches into the next region.
    return llRegion + static_cast<uint64_t>(std::clamp<int64_t>(llRecord, 0, RegionSize - 1));
}

template <class T>
void Enter(std::vector<T>& aList, T value) {
    // A holder stands in a list once, however often it enters. Changed relies on this when it
    // takes a size of 1 for a single object.
    if (!std::ranges::count(aList, value)) aList.push_back(value);
}

bool bSelected(const CLockTable::stSelection& stWhich, const CLockTable::stHolder& stWho) {
    // A field that is null or 0 selects everyone: with only nContext set to 5, each holder of
    // context 5 matches.
    return (!stWhich.pclObject || stWhich.pclObject == stWho.pclObject) &&
           (!stWhich.nContext || stWhich.nContext == stWho.nContext) &&
           (!stWhich.pAccess || stWhich.pAccess == stWho.pAccess);
}

}  // namespace

CLockTable::~CLockTable() {
    // Without an announcement nothing needs an order here.
    if (!bAnnounced()) return;
    // The locks go with the descriptor, and the announcement only after them.
    Free(NoReadRegion, RegionSize);
    if (!m_apclProcessHolders.empty()) Free(ProcessByte, EndOfLocks - ProcessByte);
    // Withdraw does nothing while bHoldsNoReads is true, so the three things that it looks at are
    // cleared first.
    m_nReadWriteRecords = 0;
    m_eFileType = eLOCKTYPE::NotAsked;
    m_apclProcessHolders.clear();
    Withdraw();
}

std::shared_ptr<CLockTable> CLockTable::pclOf(const CDiskFile* pclFile) {
    // Without a file there is nobody to share with, and each caller gets a table of its own.
    if (!pclFile) return std::make_shared<CLockTable>();
    static std::mutex s_clMutex;
    // A forked child inherits the tables but none of the system's locks.
    static std::map<std::pair<pid_t, stFileIdentity>, std::weak_ptr<CLockTable>> s_mapTables;
    const std::lock_guard clGuard(s_clMutex);
    // The map holds weak pointers, so a table ends with its last user. Its entry is dropped here,
    // at the next call.
    std::erase_if(s_mapTables, [](const auto& stEntry) { return stEntry.second.expired(); });
    // For an unknown file this makes an empty pointer, whose lock() gives null, and the table is
    // then made below.
    std::weak_ptr<CLockTable>& pclKnown = s_mapTables[{getpid(), pclFile->stGetIdentity()}];
    std::shared_ptr<CLockTable> pclTable = pclKnown.lock();
    if (!pclTable) pclKnown = pclTable = std::make_shared<CLockTable>();
    return pclTable;
}

bool CLockTable::xbTakenByOther(uint64_t llStart, uint64_t llLength) const {
    return m_pclFile->xbIsLockedByOther(llStart, llLength, true);
}

bool CLockTable::xbTake(uint64_t llStart, uint64_t llLength) {
    // Only a lock of another process gives false. After any other failure the request is repeated
    // through xLockFile, and the bytes count as taken if that returns.
    if (!m_pclFile->bLock(llStart, llLength)) {
        if (static_cast<uint32_t>(errno) == syserr::LockedByOther) return false;
        m_pclFile->xLockFile(llStart, llLength);
    }
    // The look comes after the own lock: of two read-only processes that ask at once, at least one
    // sees the other. Both may be refused.
    if (m_bWritable || !xbTakenByOther(llStart, llLength)) return true;
    // A read-only descriptor gets only read locks, which do not exclude each other.
    FreeAllButHeld(llStart, llStart + llLength);
    // The range may include bytes held from before, such as a record's within a region, so
    // FreeAllButHeld spares those.
    return false;
}

// As in xbTake, false means another process, but here any other failure throws at once.
bool CLockTable::xbTakeShared(uint64_t llByte) {
    if (m_pclFile->bLockShared(llByte, 1)) return true;
    if (static_cast<uint32_t>(errno) == syserr::LockedByOther) return false;
    CXError clError = clMakeError(family::Locks, 1, err::FileAccessFailed, m_pclFile->pszGetName());
    clError.SetSystemError(static_cast<uint32_t>(errno));
    xThrowError(&clError);
}

void CLockTable::Free(uint64_t llStart, uint64_t llLength) {
    // For the system's record locks a length of 0 means everything from the start onwards, which
    // would free far too much.
    if (llLength > 0) m_pclFile->bUnlock(llStart, llLength);
}

void CLockTable::FreeAllButHeld(uint64_t llStart, uint64_t llEnd) {
    // Frees the gap before a held piece and moves llStart behind it. With 100 to 199 to free and
    // 120 held, this frees 100 to 119 and goes on at 121. The calls must therefore come in
    // ascending order of bytes.
    const auto Keep = [&](uint64_t llFirst, uint64_t llLength = 1) {
        if (llFirst + llLength <= llStart || llFirst >= llEnd) return;
        if (llFirst > llStart) Free(llStart, llFirst - llStart);
        llStart = llFirst + llLength;
    };
    // What counts is the lock that the system has given, not the one that the readers and the
    // writer want.
    if (m_eSystemHeader != eHEADERLOCK::Free) Keep(HeaderByte);
    if (bFrozen()) Keep(FrozenByte);
    if (m_eFileType != eLOCKTYPE::NotAsked) Keep(FileByte);
    // The records are gone through once for each region. One loop over all three regions would
    // jump back and forth, and Keep cannot go back.
    for (const auto& [llRecord, stLock] : m_mapRecords) Keep(llByteOf(NoChangeRegion, llRecord));
    // Moves llStart past the region, so the single records below are skipped.
    if (m_eFileType == eLOCKTYPE::ReadWrite) Keep(NoReadRegion, RegionSize);
    for (const auto& [llRecord, stLock] : m_mapRecords)
        if (stLock.stHeld.eUser == eLOCKTYPE::ReadWrite) Keep(llByteOf(NoReadRegion, llRecord));
    for (const auto& [llRecord, stLock] : m_mapRecords)
        if (stLock.stHeld.bTransaction) Keep(llByteOf(TransactionRegion, llRecord));
    // What lies behind the last held piece. llStart can already be past the end when a whole
    // region was kept.
    if (llStart < llEnd) Free(llStart, llEnd - llStart);
}

void CLockTable::Changed() {
    // Counts on with each call, even when the flag keeps its value.
    ++m_llAloneCount;
    m_bAlone.store(m_apclObjects.size() == 1 && !bUsesSystemLocks(), std::memory_order_release);
}

// Names the lock of another process on the whole file, if that is what stands in the way.
CLockTable::stConflict CLockTable::xstFileConflict(eLOCKCONFLICT eOtherwise) const {
    // Byte 0 belongs to no record, so only a lock on the whole region, or one for a process,
    // covers it. It is looked at first because it is the stronger of the two locks.
    if (m_pclFile->xbIsLockedByOther(NoReadRegion, 1, false)) return {eLOCKCONFLICT::NoReads};
    return {xbTakenByOther(FileByte) ? eLOCKCONFLICT::NoChanges : eOtherwise};
}

bool CLockTable::bHoldsNoReads() const {
    // Three kinds of lock keep other processes from reading, and the announcement stands until the
    // last of them is gone.
    return m_nReadWriteRecords > 0 || m_eFileType == eLOCKTYPE::ReadWrite || !m_apclProcessHolders.empty();
}

// A forked child inherits the table with the parent's word, but neither its locks nor its place in the count.
bool CLockTable::bAnnounced() const {
    return m_nAnnouncer != 0 && m_nAnnouncer == getpid();
}

// The number of processes that announce, and the byte that readers look at, change together under the announcement
// lock, so that they never need an atomic operation of the memory: any descriptor open for writing can take part.
void CLockTable::xChangeAnnouncements(CDiskFile* pclFile, int nChange) {
    using namespace filelayout;
    // Held only for a read and a write, unless a process opened the whole file for itself.
    const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Tries again every 100 microseconds until the second is over. Failures other than a lock of
    // another process throw without a wait.
    while (!pclFile->bLock(AnnouncementByte, 1)) {
        if (static_cast<uint32_t>(errno) != syserr::LockedByOther || std::chrono::steady_clock::now() > tGiveUp)
            xThrowAnnouncementFailure(pclFile);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // Runs on each way out from here, the throws included.
    const ScopeExit clUnlock([&] { pclFile->bUnlock(AnnouncementByte, 1); });
    // A process that holds the presence byte may have announced, and one that takes it now waits for this lock.
    if (nChange == 0 && pclFile->xbIsLockedByOther(PresenceByte, 1, true)) return;
    // When the file ends before these words, the bytes not read stay zero and count as no
    // announcement.
    std::array<uint8_t, AnnouncementSize> abyWords{};
    const int hFile = pclFile->hGetDescriptor();
    // Repeated when a signal interrupts it.
    const ssize_t nRead = TEMP_FAILURE_RETRY(pread(hFile, abyWords.data(), abyWords.size(), AnnouncementOffset));
    if (nRead < 0) xThrowAnnouncementFailure(pclFile);
    uint64_t llCount = LoadLE<uint64_t>(abyWords.data() + AnnouncersOffset);
    // A count that damage changed could reach 0 while a lock is held: it is taken for one that never does, until the
    // next mend. A file of no announcement yet holds zeros.
    const bool bSound =
        abyWords == decltype(abyWords){} ||
        (abyWords[0] == (llCount > 0) && ~llCount == LoadLE<uint64_t>(abyWords.data() + AnnouncersCheckOffset));
    // For two processes the words hold flag 1, count 2 and its complement ~2. When they do not
    // agree, the count starts from 2^62, which steps of one do not bring to 0, so the flag stays
    // set.
    if (!bSound) llCount = DamagedCount;
    if (nChange == 0) llCount = 0;
    if (nChange > 0) ++llCount;
    // A count that is already 0 stays there. Wrapping round would announce a huge number of
    // processes.
    if (nChange < 0 && llCount > 0) --llCount;
    std::array<uint8_t, AnnouncementSize> abyNew{};
    abyNew[0] = llCount > 0 ? 1 : 0;
    StoreLE<uint64_t>(abyNew.data() + AnnouncersOffset, llCount);
    // A count of 0 is stored as zeros throughout, the same as in a file that never had an
    // announcement.
    StoreLE<uint64_t>(abyNew.data() + AnnouncersCheckOffset, llCount == 0 ? 0 : ~llCount);
    // A mend that finds nothing to change leaves the file unwritten.
    if (nChange == 0 && abyNew == abyWords) return;
    // One byte is the flag that readers load, whichever order the system copies the rest in.
    if (TEMP_FAILURE_RETRY(pwrite(hFile, abyNew.data(), abyNew.size(), AnnouncementOffset)) !=
        static_cast<ssize_t>(abyNew.size()))
        xThrowAnnouncementFailure(pclFile);
}

// Before the first read-and-write lock of the process, whatever its kind, is asked of the system.
void CLockTable::xAnnounce(CDiskFile* pclFile) {
    // A process counts once, however many locks it takes.
    if (bAnnounced() || !bIsWritable(pclFile->veGetAccess())) return;
    xChangeAnnouncements(pclFile, 1);
    // Set only after the write succeeded, so a failed announcement is not withdrawn later.
    m_nAnnouncer = getpid();
}

// After the last one was given back to the system. A failure leaves the count too high, which only costs the readers
// their shortcut until the count is mended.
void CLockTable::Withdraw() {
    // Callers can run this after any change, since it returns while a lock that needs the
    // announcement is left.
    if (m_nAnnouncer == 0 || bHoldsNoReads() || !bAnnounced()) return;
    // Cleared before the attempt, so that a failed withdrawal is not tried twice.
    m_nAnnouncer = 0;
    // The destructor comes through here, and an exception that left it would end the program.
    try {
        xChangeAnnouncements(m_pclFile.get(), -1);
    } catch (...) {
    }
}

// What a killed process announced stays, until a process finds that nobody else has the file open.
void CLockTable::xMendAnnouncements() {
    // A process with the file open holds the presence byte, so a free byte means that nobody else
    // can be counted. The own announcement must not be wiped either.
    if (m_bWritable && !bAnnounced() && !m_pclFile->xbIsLockedByOther(PresenceByte, 1, true))
        xChangeAnnouncements(m_pclFile.get(), 0);
}

bool CLockTable::bNoneAnnounced() const {
    // Starts as announced: when there is no flag or its load fails, the reader asks the system.
    uint8_t byFlag = 1;
    return !m_apbyFlags.empty() && bLoadMappedByte(m_apbyFlags.front().second, &byFlag) && byFlag == 0;
}

void CLockTable::SetAnnouncementFlag(const CLocks* pclObject, const uint8_t* pbyFlag) {
    const std::lock_guard clGuard(m_clMutex);
    // Each object has at most one entry, and null only removes it. The pointer is read until it is
    // replaced or the object leaves, so it must stay mapped until then.
    std::erase_if(m_apbyFlags, [&](const auto& stEntry) { return stEntry.first == pclObject; });
    if (pbyFlag) m_apbyFlags.emplace_back(pclObject, pbyFlag);
}

CLockTable::stConflict CLockTable::stFileLockInTheWay(uint32_t nContext) const {
    // A context is not hindered by its own file lock. The true below marks a conflict within this
    // process, and conflicts with other processes are returned without it.
    if (m_eFileType == eLOCKTYPE::NotAsked || m_stFileHolder.nContext == nContext) return {};
    return {m_eFileType == eLOCKTYPE::ReadWrite ? eLOCKCONFLICT::NoReads : eLOCKCONFLICT::NoChanges, true};
}

CLockTable::stConflict CLockTable::xstJoin(const CLocks* pclObject, CDiskFile* pclFile, bool bExcludeOthers) {
    const std::lock_guard clGuard(m_clMutex);
    // The table uses one descriptor for its system locks. The first file supplies it, and a
    // writable one later replaces a read-only one, because only that can lock exclusively.
    if (pclFile && (!m_pclFile || (!m_bWritable && bIsWritable(pclFile->veGetAccess())))) {
        // Other readers may share the process's lock until now.
        if (!m_apclProcessHolders.empty()) {
            // Remembered so that a refusal takes back only an announcement made in this call.
            const bool bWasAnnounced = bAnnounced();
            xAnnounce(pclFile);
            if (!pclFile->bLock(ProcessByte, EndOfLocks - ProcessByte)) {
                if (bAnnounced() && !bWasAnnounced) {
                    // Withdraw cannot do this: it returns while the process has holders, and it
                    // writes through m_pclFile, which is not the new file yet.
                    m_nAnnouncer = 0;
                    try {
                        xChangeAnnouncements(pclFile, -1);
                    } catch (...) {
                    }
                }
                return {eLOCKCONFLICT::NoChanges};
            }
        }
        // The reference keeps the replaced descriptor from closing here. With POSIX record locks,
        // closing one descriptor of a file drops all the locks that the process has on it.
        m_pclEarlier = std::exchange(m_pclFile, CRef<CDiskFile>::Share(pclFile));
        m_bWritable = bIsWritable(pclFile->veGetAccess());
    }
    if (m_pclFile) {
        // An object that excludes others takes the presence byte exclusively, which fails while
        // any other process has the file open. With a read-only file it joins like the rest.
        if (bExcludeOthers && m_bWritable) {
            if (!xbTake(PresenceByte)) return {eLOCKCONFLICT::NoReads};
            Enter(m_apclExcluding, pclObject);
        } else {
            std::erase(m_apclExcluding, pclObject);
            // While another object still excludes, the exclusive lock stays. Otherwise this takes
            // the shared one or lowers to it.
            if (m_apclExcluding.empty() && !xbTakeShared(PresenceByte)) return {eLOCKCONFLICT::NoReads};
        }
        // Only for the first object, and after the presence byte is held, so that another process
        // that opens the file sees this one.
        if (m_apclObjects.empty()) xMendAnnouncements();
    }
    // Last, so that a refused object does not count as joined.
    Enter(m_apclObjects, pclObject);
    Changed();
    return {};
}

void CLockTable::Leave(const CLocks* pclObject) {
    const std::lock_guard clGuard(m_clMutex);
    std::erase(m_apclObjects, pclObject);
    std::erase_if(m_apbyFlags, [&](const auto& stEntry) { return stEntry.first == pclObject; });
    // Lowered and not freed, because other objects of the process may still have the file open.
    if (std::erase(m_apclExcluding, pclObject) && m_apclExcluding.empty()) m_pclFile->bLockShared(PresenceByte, 1);
    Changed();
}

eHEADERLOCK CLockTable::eHeaderWanted() const {
    // One lock serves the whole process: a writer needs it exclusively, and any number of readers
    // share it.
    if (m_bWriter) return eHEADERLOCK::Exclusive;
    // No other process changes a file that this one has frozen.
    return m_nReaders > 0 && !bFrozen() ? eHEADERLOCK::Shared : eHEADERLOCK::Free;
}

bool CLockTable::xbApplyHeader() {
    const eHEADERLOCK eWanted = eHeaderWanted();
    if (eWanted == m_eSystemHeader) return true;
    // Each refusal returns before SetSystemHeader, so m_eSystemHeader keeps telling what the
    // system really holds.
    if (eWanted == eHEADERLOCK::Exclusive && !xbTake(HeaderByte)) return false;
    if (eWanted == eHEADERLOCK::Shared && m_eSystemHeader == eHEADERLOCK::Free && !xbTakeShared(HeaderByte))
        return false;
    // Going down from exclusive to shared cannot meet another holder, so the result is not looked
    // at.
    if (eWanted == eHEADERLOCK::Shared && m_eSystemHeader == eHEADERLOCK::Exclusive)
        m_pclFile->bLockShared(HeaderByte, 1);
    if (eWanted == eHEADERLOCK::Free) Free(HeaderByte);
    SetSystemHeader(eWanted);
    return true;
}

void CLockTable::SetSystemHeader(eHEADERLOCK eHeld) {
    // Each release of the header begins a new turn. A pass compares turns to learn whether the
    // lock was held without a break.
    if (m_eSystemHeader != eHEADERLOCK::Free && eHeld == eHEADERLOCK::Free) ++m_llHeaderTurn;
    m_eSystemHeader = eHeld;
}

CLockTable::stConflict CLockTable::xstSetHeader(eHEADERLOCK eFrom, eHEADERLOCK eTo) {
    const std::lock_guard clGuard(m_clMutex);
    // The caller's own share is taken out first. With three readers of which it is one, two others
    // remain, and it cannot become the writer.
    const int nOtherReaders = m_nReaders - (eFrom == eHEADERLOCK::Shared);
    const bool bOtherWriter = m_bWriter && eFrom != eHEADERLOCK::Exclusive;
    // Only a step up can conflict. A writer also has to wait for the readers that
    // bEnterUnlockedRead let in without a header lock.
    if (eTo > eFrom &&
        (bOtherWriter || (eTo == eHEADERLOCK::Exclusive && (nOtherReaders > 0 || m_nUnlockedReaders > 0))))
        return {eLOCKCONFLICT::Header, true};
    const auto Become = [&](eHEADERLOCK eHeld) {
        m_nReaders = nOtherReaders + (eHeld == eHEADERLOCK::Shared);
        m_bWriter = bOtherWriter || eHeld == eHEADERLOCK::Exclusive;
    };
    // Memory changes before the system does, since xbApplyHeader works out from these counts what
    // to ask for.
    Become(eTo);
    if (!bUsesSystemLocks()) return {};
    if (eTo < eFrom) {
        // The reader had relied on the freeze. Without this return, xbApplyHeader could ask for a
        // lock on behalf of the readers that are left.
        if (eTo == eHEADERLOCK::Free && m_eSystemHeader == eHEADERLOCK::Free) return {};
        xbApplyHeader();
        return {};
    }

    // Puts the counts back first, then brings the system's lock into line with them.
    const auto Undo = [&] {
        Become(eFrom);
        xbApplyHeader();
    };
    stConflict stMet;
    try {
        // A taken process byte tells a lock on the whole file from a busy header. A writer that
        // got the header then looks for a freeze elsewhere. xstLockZone takes the frozen byte
        // before it looks at the header, so one of the two notices the other.
        if (!xbApplyHeader())
            stMet = xbTakenByOther(ProcessByte) ? xstFileConflict(eLOCKCONFLICT::Header)
                                                : stConflict{eLOCKCONFLICT::Header};
        else if (eTo == eHEADERLOCK::Exclusive && xbTakenByOther(FrozenByte))
            stMet = xstFileConflict(eLOCKCONFLICT::NoChanges);
    } catch (...) {
        // The counts were already changed, so a throw has to restore them too.
        Undo();
        throw;
    }
    if (stMet) Undo();
    return stMet;
}

CLockTable::stConflict CLockTable::xstLockForProcess(const CLocks* pclObject) {
    const std::lock_guard clGuard(m_clMutex);
    // After a refusal this takes the new announcement back. After a success the holder is in the
    // list, and the announcement stays.
    const ScopeExit clSettle([&] { Withdraw(); });
    if (bUsesSystemLocks()) xAnnounce(m_pclFile.get());
    if (bUsesSystemLocks() && !m_pclFile->bLock(ProcessByte, EndOfLocks - ProcessByte)) {
        // Failures other than a lock of another process go through xLockFile, as in xbTake.
        if (static_cast<uint32_t>(errno) != syserr::LockedByOther)
            m_pclFile->xLockFile(ProcessByte, EndOfLocks - ProcessByte);
        else
            return xstFileConflict(xbTakenByOther(FrozenByte, EndOfLocks - FrozenByte) ? eLOCKCONFLICT::NoChanges
                                                                                       : eLOCKCONFLICT::Header);
    }
    // Later objects of the process find the system's lock in place and are only entered here.
    Enter(m_apclProcessHolders, pclObject);
    Changed();
    return {};
}

void CLockTable::UnlockForProcess(const CLocks* pclObject) {
    const std::lock_guard clGuard(m_clMutex);
    // An object without the lock changes nothing.
    if (!std::erase(m_apclProcessHolders, pclObject)) return;
    const ScopeExit clSettle([&] { Withdraw(); });
    Changed();
    // With another holder left, the one large lock stays.
    if (!bUsesSystemLocks()) return;
    // The locks that were kept in memory are carved out of the one that covered them.
    SetSystemHeader(eHeaderWanted());
    if (m_eSystemHeader == eHEADERLOCK::Shared) m_pclFile->bLockShared(HeaderByte, 1);
    if (bFrozen()) m_pclFile->bLockShared(FrozenByte, 1);
    FreeAllButHeld(ProcessByte, EndOfLocks);
}

// After a lock on the file or the zone was lowered, freed or refused.
void CLockTable::SettleFileBytes() {
    if (!bUsesSystemLocks()) return;
    // A reader that relied on the freeze needs the header lock now. A writer holds it only to be told of the freeze.
    // When another process has it, the reader's next take waits for it (bHeaderMissing).
    if (eHeaderWanted() == eHEADERLOCK::Shared && m_eSystemHeader == eHEADERLOCK::Free &&
        m_pclFile->bLockShared(HeaderByte, 1))
        SetSystemHeader(eHEADERLOCK::Shared);
    // TransactionRegion is where NoReadRegion ends, so this covers exactly that region. Bytes of
    // records that are still locked stay.
    FreeAllButHeld(NoReadRegion, TransactionRegion);
    FreeAllButHeld(FrozenByte, FileByte + 1);
    Withdraw();
}

// Each side takes its own byte before it looks at the other's, so that two cannot both pass.
CLockTable::stConflict CLockTable::xstLockFile(const stHolder& stWho, eLOCKTYPE eType) {
    const std::lock_guard clGuard(m_clMutex);
    // The same context may pass, to raise or lower the lock that it has.
    if (const stConflict stMet = stFileLockInTheWay(stWho.nContext)) return stMet;
    const auto bOther = [&](const stHolder& stHeld) { return stHeld.nContext != stWho.nContext; };
    // Other contexts of this process must hold neither a zone nor a record.
    if (std::ranges::any_of(m_astZones, bOther) ||
        std::ranges::any_of(m_mapRecords, [&](const auto& stEntry) { return bOther(stEntry.second.stWho); }))
        return {eLOCKCONFLICT::NoChanges, true};

    if (bUsesSystemLocks()) {
        // Only this kind keeps others from reading, so only it is announced.
        if (eType == eLOCKTYPE::ReadWrite) xAnnounce(m_pclFile.get());
        stConflict stMet;
        if (m_eFileType == eLOCKTYPE::NotAsked) {
            // The own file byte is taken first. After it come the looks for a freeze and for
            // changes locked elsewhere, and last the own freeze, which stops writers in other
            // processes.
            if (!xbTake(FileByte) || xbTakenByOther(FrozenByte) || xbTakenByOther(NoChangeRegion, RegionSize) ||
                !xbTakeShared(FrozenByte))
                stMet = xstFileConflict(eLOCKCONFLICT::NoChanges);
            else if (m_pclFile->xbIsLockedByOther(HeaderByte, 1, false))
                stMet = {eLOCKCONFLICT::Header};
        }
        // Also reached when the context raises a lock that it already has. The whole region is
        // taken at once, so one record that another process keeps from readers is enough for a
        // refusal.
        if (!stMet && eType == eLOCKTYPE::ReadWrite && !xbTake(NoReadRegion, RegionSize))
            stMet = {eLOCKCONFLICT::NoChanges};
        if (stMet) {
            // m_eFileType still has its old value, so this frees just what the failed attempt
            // added.
            SettleFileBytes();
            return stMet;
        }
    }
    // For example from ReadWrite to a lesser lock, which gives back NoReadRegion. The new type
    // must be stored before that, because FreeAllButHeld reads it.
    const bool bLowered = eType < m_eFileType;
    m_eFileType = eType;
    m_stFileHolder = stWho;
    if (bLowered) SettleFileBytes();
    return {};
}

CLockTable::stConflict CLockTable::xstLockZone(const stHolder& stWho) {
    const std::lock_guard clGuard(m_clMutex);
    if (const stConflict stMet = stFileLockInTheWay(stWho.nContext)) return stMet;
    // When the process has frozen the file already, its bytes are held and only the list changes.
    if (bUsesSystemLocks() && !bFrozen()) {
        stConflict stMet;
        // The shared byte comes before the look at the file byte. xstLockFile does it the other
        // way round, so at least one of the two is refused.
        if (!xbTakeShared(FrozenByte) || xbTakenByOther(FileByte))
            stMet = xstFileConflict(eLOCKCONFLICT::NoChanges);
        else if (m_pclFile->xbIsLockedByOther(HeaderByte, 1, false))
            stMet = {eLOCKCONFLICT::Header};
        if (stMet) {
            SettleFileBytes();
            return stMet;
        }
    }
    // The same holder stands in the list once, and a repeated lock only moves it to the end.
    std::erase_if(m_astZones, [&](const stHolder& stHeld) {
        return stHeld.nContext == stWho.nContext && stHeld.pAccess == stWho.pAccess &&
               stHeld.pclObject == stWho.pclObject;
    });
    m_astZones.push_back(stWho);
    return {};
}

void CLockTable::FreeRecordBytes(int64_t llRecord, stLayers stBefore, stLayers stAfter) {
    if (!bUsesSystemLocks()) return;
    // Frees the layers that stBefore has and stAfter lacks. Swapped arguments undo a failed take.
    if (stBefore.bTransaction && !stAfter.bTransaction) Free(llByteOf(TransactionRegion, llRecord));
    if (stBefore.eUser == eLOCKTYPE::ReadWrite && stAfter.eUser != eLOCKTYPE::ReadWrite &&
        m_eFileType != eLOCKTYPE::ReadWrite)
        Free(llByteOf(NoReadRegion, llRecord));
    if (stBefore.bHeld() && !stAfter.bHeld()) Free(llByteOf(NoChangeRegion, llRecord));
}

CLockTable::stConflict CLockTable::xstSetRecord(const stHolder& stWho, int64_t llRecord, stLayers stWanted) {
    const std::lock_guard clGuard(m_clMutex);
    const auto itLock = m_mapRecords.find(llRecord);
    const bool bKnown = itLock != m_mapRecords.end();
    // Another context's record is refused, but giving up a lock that the caller does not have
    // succeeds and does nothing.
    if (bKnown && itLock->second.stWho.nContext != stWho.nContext)
        return stWanted.bHeld() ? stConflict{eLOCKCONFLICT::Record, true} : stConflict{};
    const stLayers stBefore = bKnown ? itLock->second.stHeld : stLayers{};
    if (!bKnown && !stWanted.bHeld()) return {};
    // A file lock of another context stops new records only. A record that is already held can
    // still change its layers.
    if (const stConflict stMet = stFileLockInTheWay(stWho.nContext); stMet && !bKnown) return stMet;

    const ScopeExit clSettle([&] { Withdraw(); });
    if (bUsesSystemLocks() && stWanted.eUser == eLOCKTYPE::ReadWrite) xAnnounce(m_pclFile.get());
    if (bUsesSystemLocks()) {
        const bool bTaken =
            (bKnown || (xbTake(llByteOf(NoChangeRegion, llRecord)) && !xbTakenByOther(FileByte))) &&
            (stWanted.eUser != eLOCKTYPE::ReadWrite || stBefore.eUser == eLOCKTYPE::ReadWrite ||
             xbTake(llByteOf(NoReadRegion, llRecord))) &&
            (!stWanted.bTransaction || stBefore.bTransaction || xbTake(llByteOf(TransactionRegion, llRecord)));
        if (!bTaken) {
            // Gives back what was wanted and not held before. If a transaction had the record and
            // a read-and-write lock was added, only the byte in NoReadRegion goes.
            FreeRecordBytes(llRecord, stWanted, stBefore);
            return xstFileConflict(eLOCKCONFLICT::Record);
        }
    }
    FreeRecordBytes(llRecord, stBefore, stWanted);
    // Keeping such a lock adds one and subtracts one, so the count moves only when the lock comes
    // or goes.
    m_nReadWriteRecords += (stWanted.eUser == eLOCKTYPE::ReadWrite);
    m_nReadWriteRecords -= (stBefore.eUser == eLOCKTYPE::ReadWrite);
    // itLock is valid here, since an unknown record with nothing wanted returned early. Below, a
    // record with a user's lock keeps its holder, while a new one, or one that only a transaction
    // held, gets the caller's.
    if (!stWanted.bHeld())
        m_mapRecords.erase(itLock);
    else if (bKnown && stBefore.eUser != eLOCKTYPE::NoLock)
        itLock->second.stHeld = stWanted;
    else
        m_mapRecords[llRecord] = {stWho, stWanted};
    return {};
}

void CLockTable::Remove(const stSelection& stWhich) {
    const std::lock_guard clGuard(m_clMutex);
    // Runs at the end, when the bytes of the removed locks are free again.
    const ScopeExit clSettle([&] { Withdraw(); });
    for (auto itLock = m_mapRecords.begin(); stWhich.bRecords && itLock != m_mapRecords.end();) {
        stLayers& stHeld = itLock->second.stHeld;
        if (bSelected(stWhich, itLock->second.stWho)) {
            // The user's lock goes, and the transaction's stays unless the selection names
            // transactions too.
            const stLayers stLeft{eLOCKTYPE::NoLock, stHeld.bTransaction && !stWhich.bTransactions};
            FreeRecordBytes(itLock->first, stHeld, stLeft);
            m_nReadWriteRecords -= (stHeld.eUser == eLOCKTYPE::ReadWrite);
            stHeld = stLeft;
        }
        // A record with a layer left stays in the map. erase gives the next entry, so the loop
        // does not use the one that is gone.
        itLock = stHeld.bHeld() ? std::next(itLock) : m_mapRecords.erase(itLock);
    }
    bool bRemoved = false;
    if (stWhich.bZone)
        bRemoved = std::erase_if(m_astZones, [&](const stHolder& stWho) { return bSelected(stWhich, stWho); });
    if (stWhich.bFile && m_eFileType != eLOCKTYPE::NotAsked && bSelected(stWhich, m_stFileHolder)) {
        m_eFileType = eLOCKTYPE::NotAsked;
        bRemoved = true;
    }
    // The types and zones are already cleared, so the bytes that no remaining lock needs are
    // freed. Bytes of records were freed in the loop.
    if (bRemoved) SettleFileBytes();
}

CLockTable::stConflict CLockTable::xstMayRead(uint32_t nContext, int64_t llRecord) {
    const std::lock_guard clGuard(m_clMutex);
    // Only a read-and-write file lock stops readers. A lesser one is passed over.
    if (const stConflict stMet = stFileLockInTheWay(nContext); stMet.eKind == eLOCKCONFLICT::NoReads) return stMet;
    if (const auto itLock = m_mapRecords.find(llRecord); itLock != m_mapRecords.end()) {
        const stRecordLock& stLock = itLock->second;
        // A record in the map is held by this process, so memory alone gives the answer.
        if (stLock.stWho.nContext == nContext || stLock.stHeld.eUser != eLOCKTYPE::ReadWrite) return {};
        return {eLOCKCONFLICT::Record, true};
    }
    // This process took its file lock only after it found no changes locked elsewhere, so there is
    // nothing to ask.
    if (!bUsesSystemLocks() || m_eFileType != eLOCKTYPE::NotAsked) return {};
    // Within a pass, one look at the whole region can stand for all records, as long as the header
    // lock has not been released since the pass began. With locks found there, each record is
    // asked about singly below.
    if (m_onPassContext == nContext && m_eSystemHeader != eHEADERLOCK::Free && m_llPassTurn == m_llHeaderTurn) {
        if (m_eOthersReads == eOTHERSREADS::Unknown)
            m_eOthersReads =
                m_pclFile->xbIsLockedByOther(NoReadRegion, RegionSize, false) ? eOTHERSREADS::Some : eOTHERSREADS::None;
        if (m_eOthersReads == eOTHERSREADS::None) return {};
    }
    // No other process can hold a read-and-write lock that it did not announce first: the read then comes before any
    // that is announced after this look.
    if (bNoneAnnounced() || !m_pclFile->xbIsLockedByOther(llByteOf(NoReadRegion, llRecord), 1, false)) return {};
    return xstFileConflict(eLOCKCONFLICT::Record);
}

bool CLockTable::bEnterUnlockedRead() {
    const std::lock_guard clGuard(m_clMutex);
    // A false result counts nobody, so only a true one is to be followed by LeaveUnlockedRead. The
    // count keeps xstSetHeader from letting a writer in.
    if (m_bWriter || !bUsesSystemLocks()) return false;
    ++m_nUnlockedReaders;
    return true;
}

void CLockTable::LeaveUnlockedRead() {
    const std::lock_guard clGuard(m_clMutex);
    if (m_nUnlockedReaders > 0) --m_nUnlockedReaders;
}

bool CLockTable::bTakesSystemLocks() {
    const std::lock_guard clGuard(m_clMutex);
    return bUsesSystemLocks();
}

bool CLockTable::bHeaderMissing() {
    const std::lock_guard clGuard(m_clMutex);
    // True for readers that lost the freeze while another process had the header, when
    // SettleFileBytes could not take the lock for them.
    return bUsesSystemLocks() && eHeaderWanted() > m_eSystemHeader;
}

bool CLockTable::bBeginReadsOfPass(uint32_t nContext) {
    const std::lock_guard clGuard(m_clMutex);
    // The table follows one pass at a time, and only under a header lock that the system has
    // given.
    if (m_onPassContext || m_eSystemHeader == eHEADERLOCK::Free) return false;
    m_onPassContext = nContext;
    m_llPassTurn = m_llHeaderTurn;
    // The look at the region is put off until a read needs it.
    m_eOthersReads = eOTHERSREADS::Unknown;
    return true;
}

void CLockTable::EndReadsOfPass() {
    const std::lock_guard clGuard(m_clMutex);
    m_onPassContext.reset();
}

// What other processes hold on the whole file was looked at with the header lock.
CLockTable::stConflict CLockTable::xstMayChange(uint32_t nContext, int64_t llRecord) {
    const std::lock_guard clGuard(m_clMutex);
    if (const stConflict stMet = stFileLockInTheWay(nContext)) return stMet;
    // A zone of the same context does not hinder it.
    if (std::ranges::any_of(m_astZones, [&](const stHolder& stWho) { return stWho.nContext != nContext; }))
        return {eLOCKCONFLICT::NoChanges, true};
    // Without a record, only locks on the file and on zones count.
    if (llRecord == recnum::None) return {};
    if (const auto itLock = m_mapRecords.find(llRecord); itLock != m_mapRecords.end())
        return itLock->second.stWho.nContext == nContext ? stConflict{} : stConflict{eLOCKCONFLICT::Record, true};
    // Other processes can hold no record while this one has a file lock, because xstLockFile
    // checked for them.
    if (!bUsesSystemLocks() || m_eFileType != eLOCKTYPE::NotAsked) return {};
    return {xbTakenByOther(llByteOf(NoChangeRegion, llRecord)) ? eLOCKCONFLICT::Record : eLOCKCONFLICT::None};
}

eLOCKTYPE CLockTable::eFileLockOf(uint32_t nContext) {
    const std::lock_guard clGuard(m_clMutex);
    // Remove leaves the old holder in place but resets the type, so the answer is then NotAsked as
    // well.
    return m_stFileHolder.nContext == nContext ? m_eFileType : eLOCKTYPE::NotAsked;
}

CLockTable::stLayers CLockTable::stLayersOf(uint32_t nContext, int64_t llRecord) {
    const std::lock_guard clGuard(m_clMutex);
    const auto itLock = m_mapRecords.find(llRecord);
    return itLock != m_mapRecords.end() && itLock->second.stWho.nContext == nContext ? itLock->second.stHeld
                                                                                     : stLayers{};
}

bool CLockTable::bZoneHeldBy(const void* pAccess) {
    const std::lock_guard clGuard(m_clMutex);
    return std::ranges::count(m_astZones, pAccess, &stHolder::pAccess) > 0;
}

bool CLockTable::xbFrozenByOther(uint32_t nContext) {
    const std::lock_guard clGuard(m_clMutex);
    // Memory is asked first, and the system only when nobody in this process stands in the way.
    return stFileLockInTheWay(nContext) ||
           std::ranges::any_of(m_astZones, [&](const stHolder& stWho) { return stWho.nContext != nContext; }) ||
           (bUsesSystemLocks() && xbTakenByOther(FrozenByte));
}

bool CLockTable::xbHeldByTransaction(int64_t llRecord) {
    const std::lock_guard clGuard(m_clMutex);
    if (const auto itLock = m_mapRecords.find(llRecord); itLock != m_mapRecords.end())
        return itLock->second.stHeld.bTransaction;
    // Another process's lock for itself covers the transaction bytes too, without any transaction.
    // The look at the process byte rules that case out.
    return bUsesSystemLocks() && xbTakenByOther(llByteOf(TransactionRegion, llRecord)) && !xbTakenByOther(ProcessByte);
}

bool CLockTable::xbHeldByOtherTransaction(uint32_t nContext, int64_t llRecord) {
    const std::lock_guard clGuard(m_clMutex);
    // A record held in this process is decided here, by its context and its transaction layer.
    if (const auto itLock = m_mapRecords.find(llRecord); itLock != m_mapRecords.end())
        return itLock->second.stWho.nContext != nContext && itLock->second.stHeld.bTransaction;
    return bUsesSystemLocks() && xbTakenByOther(llByteOf(TransactionRegion, llRecord)) && !xbTakenByOther(ProcessByte);
}

bool CLockTable::xbRecordHeldByOther(uint32_t nContext, int64_t llRecord) {
    const std::lock_guard clGuard(m_clMutex);
    if (const auto itLock = m_mapRecords.find(llRecord); itLock != m_mapRecords.end())
        return itLock->second.stWho.nContext != nContext;
    // With a file lock of this process no other process can hold a record, so the system is not
    // asked.
    return bUsesSystemLocks() && m_eFileType == eLOCKTYPE::NotAsked &&
           xbTakenByOther(llByteOf(NoChangeRegion, llRecord));
}
