#include "storage/MappedFile.h"

#include <linux/magic.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/DiskFile.h"
#include "base/LittleEndian.h"
#include "base/StreamAlgorithms.h"
#include "base/XError.h"

namespace {

constexpr int64_t PageSize = 4096;
constexpr uint64_t MinMapping = 1 << 20;
constexpr uint32_t ZfsMagic = 0x2FC12FC1;

/// Those on which a mapping sees every write of every process at once.
constexpr uint32_t LocalFileSystems[] = {EXT4_SUPER_MAGIC,      TMPFS_MAGIC,      XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC,
                                         OVERLAYFS_SUPER_MAGIC, F2FS_SUPER_MAGIC, ZfsMagic};
/// Those on which rewriting a block never needs a new one.
constexpr uint32_t InPlaceFileSystems[] = {EXT4_SUPER_MAGIC, TMPFS_MAGIC};

bool bHasHoles(int hDescriptor) {
    const off_t oSize = lseek(hDescriptor, 0, SEEK_END);
    return oSize != 0 && lseek(hDescriptor, 0, SEEK_HOLE) < oSize;
}

// A mapped page that the disk cannot read, or that another program has cut off, raises SIGBUS. A copy to or from the
// mapping is therefore made under a guard, and a fault inside the guarded range returns to it; any other fault goes on
// to the handler that was there before.

struct stFaultGuard {
    const uint8_t* pbyFirst;
    const uint8_t* pbyEnd;
    sigjmp_buf stBack;
};

// The handler finds the guard of its thread in a fixed table by the thread's identity: the storage of a library's
// thread variables may be allocated at its first use, which a signal handler must not cause.
constexpr std::size_t GuardSlots = 512;

struct stGuardSlot {
    std::atomic<pthread_t> hThread{};
    std::atomic<bool> bTaken = false;
    std::atomic<stFaultGuard*> pstGuard = nullptr;
};
stGuardSlot gastGuardSlots[GuardSlots];

// The plain pointer spares each access the test that the holder is made. Once the holder has given the slot back, as
// the thread ends, what is left of the thread copies without a guard.
constinit thread_local stGuardSlot* tl_pstSlot = nullptr;
constinit thread_local bool tl_bSlotGivenBack = false;

/// The slot of the calling thread, taken at its first guarded access and given back when it ends.
class CGuardSlotHolder {
public:
    CGuardSlotHolder() {
        for (stGuardSlot& stSlot : gastGuardSlots) {
            if (stSlot.bTaken.load(std::memory_order_relaxed) || stSlot.bTaken.exchange(true)) continue;
            stSlot.pstGuard.store(nullptr, std::memory_order_relaxed);
            stSlot.hThread.store(pthread_self(), std::memory_order_release);
            m_pstSlot = &stSlot;
            return;
        }
    }
    ~CGuardSlotHolder() {
        tl_pstSlot = nullptr;
        tl_bSlotGivenBack = true;
        if (m_pstSlot) m_pstSlot->bTaken.store(false, std::memory_order_release);
    }
    CGuardSlotHolder(const CGuardSlotHolder&) = delete;
    CGuardSlotHolder& operator=(const CGuardSlotHolder&) = delete;

    /// Null when every slot is taken: the access is then made without a guard.
    stGuardSlot* pstGet() const { return m_pstSlot; }

private:
    stGuardSlot* m_pstSlot = nullptr;
};

stGuardSlot* pstSlotOfThisThread() {
    if (!tl_pstSlot && !tl_bSlotGivenBack) [[unlikely]] {
        thread_local const CGuardSlotHolder tl_clHolder;
        tl_pstSlot = tl_clHolder.pstGet();
    }
    return tl_pstSlot;
}

struct sigaction gstFormerBusAction;

void OnBusError(int nSignal, siginfo_t* pstInfo, void* pContext) {
    const pthread_t hThread = pthread_self();
    const auto* pbyAddress = static_cast<const uint8_t*>(pstInfo->si_addr);
    for (stGuardSlot& stSlot : gastGuardSlots) {
        if (!stSlot.bTaken.load(std::memory_order_acquire) ||
            !pthread_equal(stSlot.hThread.load(std::memory_order_acquire), hThread))
            continue;
        stFaultGuard* pstGuard = stSlot.pstGuard.load(std::memory_order_relaxed);
        if (pstGuard && pbyAddress >= pstGuard->pbyFirst && pbyAddress < pstGuard->pbyEnd) {
            stSlot.pstGuard.store(nullptr, std::memory_order_relaxed);
            // A runtime that wraps the handler may have entered it with the signal blocked all the same; the jump
            // would leave it so, and the next fault would end the process.
            sigset_t stBus;
            sigemptyset(&stBus);
            sigaddset(&stBus, SIGBUS);
            pthread_sigmask(SIG_UNBLOCK, &stBus, nullptr);
            siglongjmp(pstGuard->stBack, 1);
        }
        break;
    }
    if (gstFormerBusAction.sa_flags & SA_SIGINFO) {
        gstFormerBusAction.sa_sigaction(nSignal, pstInfo, pContext);
    } else if (gstFormerBusAction.sa_handler != SIG_DFL && gstFormerBusAction.sa_handler != SIG_IGN) {
        gstFormerBusAction.sa_handler(nSignal);
    } else {
        // The faulting access runs again, and ends the process as it would have without us.
        struct sigaction stDefault {};
        stDefault.sa_handler = SIG_DFL;
        sigaction(SIGBUS, &stDefault, nullptr);
    }
}

/// Gives the signal back to the former handler when the library is unloaded, since the handler's code goes with it.
struct stBusHandlerOwner {
    bool bInstalled = false;
    ~stBusHandlerOwner() {
        struct sigaction stCurrent {};
        if (bInstalled && sigaction(SIGBUS, nullptr, &stCurrent) == 0 && (stCurrent.sa_flags & SA_SIGINFO) &&
            stCurrent.sa_sigaction == OnBusError)
            sigaction(SIGBUS, &gstFormerBusAction, nullptr);
    }
} gstBusHandlerOwner;

void InstallBusHandler() {
    static std::once_flag clOnce;
    std::call_once(clOnce, [] {
        struct sigaction stAction {};
        stAction.sa_sigaction = OnBusError;
        // Not deferred, so that a return by siglongjmp leaves no signal blocked and needs no call to restore the mask.
        stAction.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&stAction.sa_mask);
        gstBusHandlerOwner.bInstalled = sigaction(SIGBUS, &stAction, &gstFormerBusAction) == 0;
    });
}

/// Runs an access to the mapped range [pbyFirst, pbyFirst + nSize); false when it faulted there.
template <class Access>
bool bGuarded(const uint8_t* pbyFirst, std::size_t nSize, const Access& fnAccess) {
    stGuardSlot* pstSlot = pstSlotOfThisThread();
    if (!pstSlot) {
        fnAccess();
        return true;
    }
    stFaultGuard stGuard;  // the jump buffer is left for sigsetjmp to fill
    stGuard.pbyFirst = pbyFirst;
    stGuard.pbyEnd = pbyFirst + nSize;
    if (sigsetjmp(stGuard.stBack, 0) != 0) return false;
    pstSlot->pstGuard.store(&stGuard, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    fnAccess();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pstSlot->pstGuard.store(nullptr, std::memory_order_relaxed);
    return true;
}

bool bGuardedCopy(void* pTarget, const void* pSource, std::size_t nSize, const uint8_t* pbyMapped) {
    return bGuarded(pbyMapped, nSize, [&] { std::memcpy(pTarget, pSource, nSize); });
}

}  // namespace

CMappedFile::CMappedFile() = default;

CMappedFile::~CMappedFile() {
    Detach();
}

stTransfer stChooseTransfer(uint32_t dwFileSystem, bool bHoles, bool bWritable) {
    // In memory, even reading a hole takes room.
    if (!std::ranges::count(LocalFileSystems, dwFileSystem) || (bHoles && dwFileSystem == TMPFS_MAGIC)) return {};
    // An overlay copies a file of its lower layer up when somebody opens it for writing: a descriptor opened for
    // reading before that reads the copy from then on, but a mapping made through it keeps the former pages.
    if (dwFileSystem == OVERLAYFS_SUPER_MAGIC && !bWritable) return {};
    return {.bMapped = true,
            .bWritesInPlace = bWritable && std::ranges::count(InPlaceFileSystems, dwFileSystem) && !bHoles};
}

void CMappedFile::xAttach(IXStream* piStream, CDiskFile* pclDisk) {
    Detach();
    m_piStream = CRef<IXStream>::Share(piStream);
    struct statfs stSystem;
    if (!pclDisk || fstatfs(pclDisk->hGetDescriptor(), &stSystem) != 0) return;
    const stTransfer stChosen =
        stChooseTransfer(static_cast<uint32_t>(stSystem.f_type), bHasHoles(pclDisk->hGetDescriptor()),
                         bIsWritable(pclDisk->veGetAccess()));
    if (!stChosen.bMapped) return;
    InstallBusHandler();
    m_hDescriptor = pclDisk->hGetDescriptor();
    m_bWritesInPlace = stChosen.bWritesInPlace;
}

void CMappedFile::Detach() {
    ++m_llWrites;
    for (const auto abyMapping : m_aMappings) munmap(abyMapping.data(), abyMapping.size());
    m_aMappings.clear();
    m_piStream.Reset();
    m_hDescriptor = -1;
    m_bWritesInPlace = false;
    m_pbyMapping = nullptr;
    m_oExtent = m_oMappedExtent = 0;
}

int64_t CMappedFile::xoMeasure() {
    SetExtent(m_piStream->xoGetSize());
    return m_oExtent;
}

void CMappedFile::SetExtent(int64_t oExtent) {
    const auto oReserved = [&] { return m_aMappings.empty() ? 0 : std::ssize(m_aMappings.back()); };
    if (m_hDescriptor != -1 && oExtent > oReserved()) {
        // Addresses are reserved well past the end, so that a growing file is seldom mapped again.
        const std::size_t nSize = std::max(MinMapping, 2 * std::bit_ceil(static_cast<uint64_t>(oExtent)));
        m_aMappings.reserve(m_aMappings.size() + 1);
        void* pMapping =
            mmap(nullptr, nSize, PROT_READ | (m_bWritesInPlace ? PROT_WRITE : 0), MAP_SHARED, m_hDescriptor, 0);
        if (pMapping == MAP_FAILED) {
            m_hDescriptor = -1;
        } else {
            m_pbyMapping = static_cast<uint8_t*>(pMapping);
            m_aMappings.emplace_back(m_pbyMapping, nSize);
        }
    }
    m_oExtent = oExtent;
    m_oMappedExtent = std::min<int64_t>(oExtent, oReserved());
}

bool CMappedFile::bReadMappedTwo(int64_t oFirst, void* pFirst, uint32_t nFirst, int64_t oSecond, void* pSecond,
                                 uint32_t nSecond) const {
    const uint8_t* pbyFirst = pbyMapped(oFirst, nFirst);
    const uint8_t* pbySecond = pbyMapped(oSecond, nSecond);
    if (!pbyFirst || !pbySecond) return false;
    const uint8_t* pbyLow = std::min(pbyFirst, pbySecond);
    const uint8_t* pbyEnd = std::max(pbyFirst + nFirst, pbySecond + nSecond);
    return bGuarded(pbyLow, static_cast<std::size_t>(pbyEnd - pbyLow), [&] {
        std::memcpy(pFirst, pbyFirst, nFirst);
        std::memcpy(pSecond, pbySecond, nSecond);
    });
}

uint32_t CMappedFile::xnRead(int64_t oOffset, void* pBuffer, uint32_t nSize) {
    if (nSize == 0) return 0;
    // After a fault the system's read tells what is left there, or why it cannot be read.
    if (const uint8_t* pbyMappedBytes = pbyMapped(oOffset, nSize);
        pbyMappedBytes && bGuardedCopy(pBuffer, pbyMappedBytes, nSize, pbyMappedBytes))
        return nSize;
    uint32_t nRead = 0;
    m_piStream->xRead(oOffset, pBuffer, nSize, &nRead);
    return nRead;
}

void CMappedFile::xWrite(int64_t oOffset, const void* pData, uint32_t nSize) {
    if (nSize == 0) return;
    ++m_llWrites;
    if (uint8_t* pbyMappedBytes = m_bWritesInPlace ? pbyMapped(oOffset, nSize) : nullptr) {
        // What survives a killed process depends on the order of the writes, which the guard keeps.
        if (bGuardedCopy(pbyMappedBytes, pData, nSize, pbyMappedBytes)) return;
        __xThrowLostWrite();
    }
    m_piStream->xWrite(oOffset, pData, nSize);
    if (oOffset + nSize > m_oExtent) SetExtent(oOffset + nSize);
}

void CMappedFile::xWriteTwo(int64_t oFirst, const void* pFirst, uint32_t nFirst, int64_t oSecond, const void* pSecond,
                            uint32_t nSecond) {
    uint8_t* pbyFirst = m_bWritesInPlace && nFirst != 0 ? pbyMapped(oFirst, nFirst) : nullptr;
    uint8_t* pbySecond = pbyFirst && nSecond != 0 ? pbyMapped(oSecond, nSecond) : nullptr;
    if (!pbySecond) {
        xWrite(oFirst, pFirst, nFirst);
        return xWrite(oSecond, pSecond, nSecond);
    }
    ++m_llWrites;
    const uint8_t* pbyLow = std::min(pbyFirst, pbySecond);
    const uint8_t* pbyEnd = std::max(pbyFirst + nFirst, pbySecond + nSecond);
    // The copies are made in their order, as the two writes would be.
    if (!bGuarded(pbyLow, static_cast<std::size_t>(pbyEnd - pbyLow), [&] {
            std::memcpy(pbyFirst, pFirst, nFirst);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            std::memcpy(pbySecond, pSecond, nSecond);
        }))
        __xThrowLostWrite();
}

// A write through the stream would fill the gap with zeros and hide the loss.
void CMappedFile::__xThrowLostWrite() const {
    CXError clError;
    clBeginStreamError(&clError).SetSystemError(EIO);
    clError.AddUserMessageFirst(err::WriteFailed, m_piStream->pszGetName());
    clError.AddInfo(EIT_SRCFILE, m_piStream->pszGetName());
    xThrowStreamError(&clError);
}

bool CMappedFile::bReadMapped(int64_t oOffset, void* pBuffer, uint32_t nSize) const {
    const uint8_t* pbyMappedBytes = pbyMapped(oOffset, nSize);
    return pbyMappedBytes && bGuardedCopy(pBuffer, pbyMappedBytes, nSize, pbyMappedBytes);
}

bool CMappedFile::bReadMappedWords(int64_t oFirst, int64_t oSecond, uint64_t* pllFirst, uint64_t* pllSecond) const {
    constexpr uint32_t Word = sizeof(uint64_t);
    const uint8_t* pbyFirst = pbyMapped(oFirst, Word);
    const uint8_t* pbySecond = pbyMapped(oSecond, Word);
    if (!pbyFirst || !pbySecond) return false;
    const uint8_t* pbyLow = std::min(pbyFirst, pbySecond);
    const auto nSpan = static_cast<std::size_t>(std::max(pbyFirst, pbySecond) - pbyLow) + Word;
    return bGuarded(pbyLow, nSpan, [&] {
        *pllFirst = LoadLE<uint64_t>(pbyFirst);
        *pllSecond = LoadLE<uint64_t>(pbySecond);
    });
}

bool bLoadMappedWord(const uint64_t* pllWord, uint64_t* pllValue) {
    return bGuarded(reinterpret_cast<const uint8_t*>(pllWord), sizeof *pllWord, [&] {
        *pllValue = std::atomic_ref(*const_cast<uint64_t*>(pllWord)).load(std::memory_order_relaxed);
    });
}

bool bLoadMappedByte(const uint8_t* pbyByte, uint8_t* pbyValue) {
    return bGuarded(pbyByte, 1, [&] {
        *pbyValue = std::atomic_ref(*const_cast<uint8_t*>(pbyByte)).load(std::memory_order_acquire);
    });
}

bool bStoreMappedWord(uint64_t* pllWord, uint64_t llValue) {
    return bGuarded(reinterpret_cast<const uint8_t*>(pllWord), sizeof *pllWord,
                    [&] { std::atomic_ref(*pllWord).store(llValue, std::memory_order_relaxed); });
}

bool CMappedFile::bWriteIsAtomic(int64_t oOffset, uint32_t nSize) const {
    return nSize == 1 || (!m_bWritesInPlace && oOffset / PageSize == (oOffset + nSize - 1) / PageSize);
}

void CMappedFile::xGrow(int64_t oSize) {
    constexpr int64_t Chunk = 64 * 1024;
    const std::vector<uint8_t> abyZeros(static_cast<std::size_t>(std::clamp<int64_t>(oSize - m_oExtent, 0, Chunk)));
    while (m_oExtent < oSize)
        xWrite(m_oExtent, abyZeros.data(), static_cast<uint32_t>(std::min(Chunk, oSize - m_oExtent)));
}

void CMappedFile::xTruncate(int64_t oSize) {
    ++m_llWrites;
    SetExtent(std::min(oSize, m_oExtent));
    m_piStream->xSetSize(oSize);
}
