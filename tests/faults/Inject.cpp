// A library to preload into a program under test. It counts the calls that change the files of one folder (writes,
// flushes, renames and exchanges, truncations) and, at the chosen one, kills the process or makes the call fail. It can
// also make the chosen allocation fail. Everything comes from the environment, so that a point can be replayed by hand:
//
//   VX_FAULT_DIR     the folder whose files are counted (an absolute path); nothing is counted without it
//   VX_FAULT_AT      the number of the call that fails, from 1; none when absent or 0
//   VX_FAULT_ACTION  kill, nospace, io or short (a write that stops half way; any other call then fails with EIO)
//   VX_FAULT_COUNT   a file that receives "calls allocations fired" at each counted call (the allocations as of
//                    that call), then the name of the failed call and of its file, "growing" when that call
//                    was a write past the end of the file, and "bytes=OFFSET+SIZE" for a write at an offset
//   VX_FAULT_ALLOC_AT the number of the allocation that fails, counted from the first opening of one of those files
//   VX_FAULT_NOMAP   when 1, a shared mapping of those files is refused, so that the program writes them through
//                    calls that are counted; otherwise what it stores through a mapping is not seen
//   VX_FAULT_LINKS   when 1, the names that a file is given or loses (link, linkat, unlink) are counted too
//
// "fired" is the number of the call that was failed or killed, 0 when none was. The counts are written with the real
// calls, which are never counted.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <new>

extern "C" void vx_fault_fired();

namespace {

enum class eACTION { None, Kill, NoSpace, Io, Short };

using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using WritevFn = ssize_t (*)(int, const struct iovec*, int);
using FdFn = int (*)(int);
using RenameFn = int (*)(const char*, const char*);
using TruncateFn = int (*)(int, off_t);
using MsyncFn = int (*)(void*, size_t, int);
using OpenFn = int (*)(const char*, int, ...);
using MmapFn = void* (*)(void*, size_t, int, int, int, off_t);
using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);

template <typename T>
T fnReal(const char* pszName) {
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, pszName));
}

// The next definition of a call, looked up once. Its cache is initialised as a constant and takes no guard: a
// sanitizer's runtime takes over the guards of statics, and its own start may come here before it can serve them.
template <typename T>
T fnNext(std::atomic<T>& fnCache, const char* pszName) {
    T fn = fnCache.load(std::memory_order_acquire);
    if (fn == nullptr) {
        fn = fnReal<T>(pszName);
        fnCache.store(fn, std::memory_order_release);
    }
    return fn;
}

struct stSettings {
    bool bReady = false;
    char szFolder[4096] = {};
    size_t nFolder = 0;
    long nAt = 0;
    long nAllocAt = 0;
    bool bNoMap = false;
    bool bLinks = false;
    eACTION eAction = eACTION::None;
    int hCount = -1;
};

stSettings gstSettings;
std::atomic<long> gnCalls{0};
std::atomic<long> gnAllocations{0};
std::atomic<long> gnFired{0};
// Set once one of the files was opened: allocations before it belong to the start of the program.
std::atomic<bool> gbArmed{false};
// The call that was failed or killed, and its file.
char gszFired[4200] = "";
// dlsym may itself allocate: no allocation is counted while the real functions are looked up.
thread_local bool gbInside = false;

// The code of the dynamic loader and of the C library. What they allocate for their own needs (a library's
// thread-local data, the destructors of a thread) they cannot do without, and they stop the process when it is
// refused: those allocations are never failed.
struct stRange {
    uintptr_t oStart = 0, oEnd = 0;
};
stRange gastSystem[2];

int nFindSystem(struct dl_phdr_info* pstInfo, size_t, void*) {
    const char* pszName = pstInfo->dlpi_name;
    if (pszName == nullptr) return 0;
    const int nRange = strstr(pszName, "/ld-linux") ? 0 : strstr(pszName, "/libc.so") ? 1 : -1;
    if (nRange < 0) return 0;
    for (int i = 0; i < pstInfo->dlpi_phnum; ++i) {
        const ElfW(Phdr)& stSegment = pstInfo->dlpi_phdr[i];
        if (stSegment.p_type != PT_LOAD || !(stSegment.p_flags & PF_X)) continue;
        gastSystem[nRange].oStart = pstInfo->dlpi_addr + stSegment.p_vaddr;
        gastSystem[nRange].oEnd = gastSystem[nRange].oStart + stSegment.p_memsz;
    }
    return 0;
}

void FindSystem() {
    static std::atomic<bool> bFound{false};
    if (!bFound.exchange(true)) dl_iterate_phdr(nFindSystem, nullptr);
}

bool bFromSystem(const void* pCaller) {
    const auto o = reinterpret_cast<uintptr_t>(pCaller);
    for (const stRange& st : gastSystem)
        if (o >= st.oStart && o < st.oEnd) return true;
    return false;
}

long nNumber(const char* pszName) {
    const char* pszValue = getenv(pszName);
    return pszValue ? strtol(pszValue, nullptr, 10) : 0;
}

const stSettings& stGetSettings() {
    if (gstSettings.bReady) return gstSettings;
    gbInside = true;
    stSettings& st = gstSettings;
    if (const char* pszFolder = getenv("VX_FAULT_DIR")) {
        st.nFolder = strlen(pszFolder);
        if (st.nFolder >= sizeof st.szFolder) st.nFolder = 0;
        memcpy(st.szFolder, pszFolder, st.nFolder);
        while (st.nFolder > 1 && st.szFolder[st.nFolder - 1] == '/') st.szFolder[--st.nFolder] = 0;
    }
    st.nAt = nNumber("VX_FAULT_AT");
    st.nAllocAt = nNumber("VX_FAULT_ALLOC_AT");
    st.bNoMap = nNumber("VX_FAULT_NOMAP") == 1;
    st.bLinks = nNumber("VX_FAULT_LINKS") == 1;
    FindSystem();
    if (const char* pszAction = getenv("VX_FAULT_ACTION")) {
        if (strcmp(pszAction, "kill") == 0) st.eAction = eACTION::Kill;
        if (strcmp(pszAction, "nospace") == 0) st.eAction = eACTION::NoSpace;
        if (strcmp(pszAction, "io") == 0) st.eAction = eACTION::Io;
        if (strcmp(pszAction, "short") == 0) st.eAction = eACTION::Short;
    }
    if (const char* pszCount = getenv("VX_FAULT_COUNT")) {
        st.hCount = fnReal<OpenFn>("open")(pszCount, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    st.bReady = true;
    gbInside = false;
    return st;
}

bool bUnder(const char* pszPath) {
    const stSettings& st = stGetSettings();
    if (st.nFolder == 0 || pszPath == nullptr) return false;
    char szFull[8192];
    if (pszPath[0] != '/') {
        char szWhere[4096];
        if (getcwd(szWhere, sizeof szWhere) == nullptr) return false;
        snprintf(szFull, sizeof szFull, "%s/%s", szWhere, pszPath);
        pszPath = szFull;
    }
    return strncmp(pszPath, st.szFolder, st.nFolder) == 0 && pszPath[st.nFolder] == '/';
}

thread_local char gszPath[4096];

// Leaves the file's path in gszPath.
bool bFdUnder(int hFile) {
    const stSettings& st = stGetSettings();
    if (st.nFolder == 0 || hFile < 0) return false;
    char szLink[64];
    char* szPath = gszPath;
    snprintf(szLink, sizeof szLink, "/proc/self/fd/%d", hFile);
    const ssize_t nSize = readlink(szLink, szPath, sizeof gszPath - 1);
    if (nSize <= 0) return false;
    szPath[nSize] = 0;
    return bUnder(szPath);
}

void WriteCounts() {
    const stSettings& st = stGetSettings();
    if (st.hCount < 0) return;
    static std::atomic<PwriteFn> s_fnPwrite;
    const PwriteFn fnPwrite = fnNext(s_fnPwrite, "pwrite");
    static std::atomic<TruncateFn> s_fnTruncate;
    const TruncateFn fnTruncate = fnNext(s_fnTruncate, "ftruncate");
    char szLine[4400];
    const int nSize = snprintf(szLine, sizeof szLine, "%ld %ld %ld %s\n", gnCalls.load(), gnAllocations.load(),
                               gnFired.load(), gszFired);
    fnTruncate(st.hCount, 0);
    fnPwrite(st.hCount, szLine, static_cast<size_t>(nSize), 0);
}

/// Whether a write that ends at `oEnd` makes the file longer.
bool bGrows(int hFile, off_t oEnd) {
    struct stat stFile;
    return fstat(hFile, &stFile) == 0 && oEnd > stFile.st_size;
}

// What a counted call must do.
eACTION eCount(const char* pszCall, const char* pszPath, bool bGrowing = false, off_t oOffset = -1, size_t nSize = 0) {
    const stSettings& st = stGetSettings();
    const long nCall = ++gnCalls;
    eACTION eAction = eACTION::None;
    if (st.nAt != 0 && nCall == st.nAt) {
        eAction = st.eAction;
        gnFired = nCall;
        vx_fault_fired();
        const int nUsed = snprintf(gszFired, sizeof gszFired, "%s %s%s", pszCall, pszPath, bGrowing ? " growing" : "");
        if (oOffset >= 0 && nUsed > 0 && static_cast<size_t>(nUsed) < sizeof gszFired)
            snprintf(gszFired + nUsed, sizeof gszFired - static_cast<size_t>(nUsed), " bytes=%lld+%zu",
                     static_cast<long long>(oOffset), nSize);
    }
    WriteCounts();
    if (eAction == eACTION::Kill) kill(getpid(), SIGKILL);
    return eAction;
}

int nFail(eACTION eAction) {
    errno = eAction == eACTION::NoSpace ? ENOSPC : EIO;
    return -1;
}

bool bAllocationFails(const void* pCaller = nullptr) {
    if (gbInside || !gbArmed || bFromSystem(pCaller)) return false;
    const stSettings& st = stGetSettings();
    const long nAllocation = ++gnAllocations;
    if (nAllocation != st.nAllocAt) return false;
    gnFired = nAllocation;
    vx_fault_fired();
    gbInside = true;
    WriteCounts();
    gbInside = false;
    return true;
}

// The leak check of the address sanitizer takes what the dynamic loader allocates (the thread-local data of a library
// loaded later) for reachable, knowing it by the allocator's caller. When this library is loaded before that runtime,
// the caller that it sees is this library: it tells the check by hand. Absent without the runtime.
extern "C" void __lsan_ignore_object(const void*) __attribute__((weak));

// Only the code of the loader is looked for: the program's environment may not be there yet.
void* pKept(void* p, const void* pCaller) {
    if (p == nullptr || __lsan_ignore_object == nullptr) return p;
    FindSystem();
    const auto o = reinterpret_cast<uintptr_t>(pCaller);
    if (o >= gastSystem[0].oStart && o < gastSystem[0].oEnd) __lsan_ignore_object(p);
    return p;
}

// A program whose last allocations come after its last counted call still reports them. The other programs that
// the library is loaded into (those that start the one under test) leave the counts alone.
__attribute__((destructor)) void WriteFinalCounts() {
    if (gstSettings.bReady && gbArmed) WriteCounts();
}

}  // namespace

extern "C" {

// Called at the point that fails, for a debugger to stop on when a point is replayed.
__attribute__((noinline)) void vx_fault_fired() {
    asm volatile("");
}

ssize_t write(int hFile, const void* pData, size_t nSize) {
    static std::atomic<WriteFn> s_fnCache;
    const WriteFn fnReal_ = fnNext(s_fnCache, "write");
    if (bFdUnder(hFile)) {
        const eACTION eAction =
            eCount("write", gszPath, bGrows(hFile, lseek(hFile, 0, SEEK_CUR) + static_cast<off_t>(nSize)));
        if (eAction == eACTION::Short && nSize > 1) return fnReal_(hFile, pData, nSize / 2);
        if (eAction != eACTION::None && eAction != eACTION::Short) return nFail(eAction);
    }
    return fnReal_(hFile, pData, nSize);
}

ssize_t pwrite(int hFile, const void* pData, size_t nSize, off_t oOffset) {
    static std::atomic<PwriteFn> s_fnCache;
    const PwriteFn fnReal_ = fnNext(s_fnCache, "pwrite");
    if (bFdUnder(hFile)) {
        const eACTION eAction =
            eCount("pwrite", gszPath, bGrows(hFile, oOffset + static_cast<off_t>(nSize)), oOffset, nSize);
        if (eAction == eACTION::Short && nSize > 1) return fnReal_(hFile, pData, nSize / 2, oOffset);
        if (eAction != eACTION::None && eAction != eACTION::Short) return nFail(eAction);
    }
    return fnReal_(hFile, pData, nSize, oOffset);
}

ssize_t pwrite64(int hFile, const void* pData, size_t nSize, off_t oOffset) {
    return pwrite(hFile, pData, nSize, oOffset);
}

ssize_t writev(int hFile, const struct iovec* pstParts, int nParts) {
    static std::atomic<WritevFn> s_fnCache;
    const WritevFn fnReal_ = fnNext(s_fnCache, "writev");
    if (bFdUnder(hFile)) {
        off_t oEnd = lseek(hFile, 0, SEEK_CUR);
        for (int i = 0; i < nParts; ++i) oEnd += static_cast<off_t>(pstParts[i].iov_len);
        const eACTION eAction = eCount("writev", gszPath, bGrows(hFile, oEnd));
        if (eAction == eACTION::Short && nParts > 1) return fnReal_(hFile, pstParts, nParts / 2);
        if (eAction != eACTION::None) return nFail(eAction);
    }
    return fnReal_(hFile, pstParts, nParts);
}

static int nFdCall(const char* pszName, int hFile) {
    if (bFdUnder(hFile)) {
        const eACTION eAction = eCount(pszName, gszPath);
        if (eAction != eACTION::None) return nFail(eAction);
    }
    return fnReal<FdFn>(pszName)(hFile);
}

int fsync(int hFile) {
    return nFdCall("fsync", hFile);
}
int fdatasync(int hFile) {
    return nFdCall("fdatasync", hFile);
}

int rename(const char* pszFrom, const char* pszTo) {
    static std::atomic<RenameFn> s_fnCache;
    const RenameFn fnReal_ = fnNext(s_fnCache, "rename");
    if (bUnder(pszFrom) || bUnder(pszTo)) {
        const eACTION eAction = eCount("rename", pszTo);
        if (eAction != eACTION::None) return nFail(eAction);
    }
    return fnReal_(pszFrom, pszTo);
}

// The engine swaps two files, or renames one unless its new name is taken, in one call of the kernel.
int renameat2(int hFromFolder, const char* pszFrom, int hToFolder, const char* pszTo, unsigned int nFlags) {
    using Renameat2Fn = int (*)(int, const char*, int, const char*, unsigned int);
    static std::atomic<Renameat2Fn> s_fnCache;
    const Renameat2Fn fnReal_ = fnNext(s_fnCache, "renameat2");
    // Only paths from the current folder or absolute ones are traced to the counted folder.
    const bool bFromHere = (hFromFolder == AT_FDCWD || (pszFrom && pszFrom[0] == '/')) && bUnder(pszFrom);
    const bool bToHere = (hToFolder == AT_FDCWD || pszTo[0] == '/') && bUnder(pszTo);
    if (bFromHere || bToHere) {
        const eACTION eAction = eCount("renameat2", pszTo);
        if (eAction != eACTION::None) return nFail(eAction);
    }
    return fnReal_(hFromFolder, pszFrom, hToFolder, pszTo, nFlags);
}

int unlink(const char* pszPath) {
    using UnlinkFn = int (*)(const char*);
    static std::atomic<UnlinkFn> s_fnCache;
    const UnlinkFn fnReal_ = fnNext(s_fnCache, "unlink");
    if (stGetSettings().bLinks && bUnder(pszPath)) {
        const eACTION eAction = eCount("unlink", pszPath);
        if (eAction != eACTION::None) return nFail(eAction);
    }
    return fnReal_(pszPath);
}

int link(const char* pszFrom, const char* pszTo) {
    static std::atomic<RenameFn> s_fnCache;
    const RenameFn fnReal_ = fnNext(s_fnCache, "link");
    if (stGetSettings().bLinks && bUnder(pszTo)) {
        const eACTION eAction = eCount("link", pszTo);
        if (eAction != eACTION::None) return nFail(eAction);
    }
    return fnReal_(pszFrom, pszTo);
}

// The name given to a file made without one, through its descriptor's path.
int linkat(int hFromFolder, const char* pszFrom, int hToFolder, const char* pszTo, int nFlags) {
    using LinkatFn = int (*)(int, const char*, int, const char*, int);
    static std::atomic<LinkatFn> s_fnCache;
    const LinkatFn fnReal_ = fnNext(s_fnCache, "linkat");
    if (stGetSettings().bLinks && (hToFolder == AT_FDCWD || pszTo[0] == '/') && bUnder(pszTo)) {
        const eACTION eAction = eCount("linkat", pszTo);
        if (eAction != eACTION::None) return nFail(eAction);
    }
    return fnReal_(hFromFolder, pszFrom, hToFolder, pszTo, nFlags);
}

int ftruncate(int hFile, off_t oSize) {
    static std::atomic<TruncateFn> s_fnCache;
    const TruncateFn fnReal_ = fnNext(s_fnCache, "ftruncate");
    if (bFdUnder(hFile)) {
        const eACTION eAction = eCount("ftruncate", gszPath);
        if (eAction != eACTION::None) return nFail(eAction);
    }
    return fnReal_(hFile, oSize);
}

int ftruncate64(int hFile, off_t oSize) {
    return ftruncate(hFile, oSize);
}

int open(const char* pszPath, int nFlags, ...) {
    static std::atomic<OpenFn> s_fnCache;
    const OpenFn fnReal_ = fnNext(s_fnCache, "open");
    mode_t nMode = 0;
    if (nFlags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, nFlags);
        nMode = va_arg(args, mode_t);
        va_end(args);
    }
    if (bUnder(pszPath)) gbArmed = true;
    return fnReal_(pszPath, nFlags, nMode);
}

// A mapping cannot be traced to its file cheaply: every flush of one is counted once a file call was.
int msync(void* pAddress, size_t nSize, int nFlags) {
    static std::atomic<MsyncFn> s_fnCache;
    const MsyncFn fnReal_ = fnNext(s_fnCache, "msync");
    if (stGetSettings().nFolder != 0) {
        const eACTION eAction = eCount("msync", "");
        if (eAction != eACTION::None) return nFail(eAction);
    }
    return fnReal_(pAddress, nSize, nFlags);
}

void* mmap(void* pAddress, size_t nSize, int nProtection, int nFlags, int hFile, off_t oOffset) {
    static std::atomic<MmapFn> s_fnCache;
    const MmapFn fnReal_ = fnNext(s_fnCache, "mmap");
    if ((nFlags & MAP_SHARED) && hFile >= 0 && stGetSettings().bNoMap && bFdUnder(hFile)) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return fnReal_(pAddress, nSize, nProtection, nFlags, hFile, oOffset);
}

void* mmap64(void* pAddress, size_t nSize, int nProtection, int nFlags, int hFile, off_t oOffset) {
    return mmap(pAddress, nSize, nProtection, nFlags, hFile, oOffset);
}

static void* pRealMalloc(size_t nSize) {
    static MallocFn fnReal_ = nullptr;
    if (fnReal_ == nullptr) {
        gbInside = true;
        fnReal_ = fnReal<MallocFn>("malloc");
        gbInside = false;
    }
    return fnReal_(nSize);
}

void* malloc(size_t nSize) {
    if (bAllocationFails(__builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return pKept(pRealMalloc(nSize), __builtin_return_address(0));
}

void* realloc(void* pOld, size_t nSize) {
    static ReallocFn fnReal_ = nullptr;
    if (fnReal_ == nullptr) {
        gbInside = true;
        fnReal_ = fnReal<ReallocFn>("realloc");
        gbInside = false;
    }
    if (nSize != 0 && bAllocationFails(__builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return pKept(fnReal_(pOld, nSize), __builtin_return_address(0));
}

alignas(16) static unsigned char gabyEarly[4096];

// What came from that room is never given back.
void free(void* p) {
    using FreeFn = void (*)(void*);
    static FreeFn fnReal_ = nullptr;
    static bool bLooking = false;
    const auto* pby = static_cast<unsigned char*>(p);
    if (pby >= gabyEarly && pby < gabyEarly + sizeof gabyEarly) return;
    if (fnReal_ == nullptr) {
        if (bLooking) return;
        bLooking = true;
        fnReal_ = fnReal<FreeFn>("free");
        bLooking = false;
    }
    fnReal_(p);
}

// dlsym asks for zeroed memory before the real calloc is known: a little room of our own serves it.
void* calloc(size_t nCount, size_t nSize) {
    static CallocFn fnReal_ = nullptr;
    static bool bLooking = false;
    if (fnReal_ == nullptr) {
        if (bLooking) {
            static size_t nUsed = 0;
            const size_t nWanted = (nCount * nSize + 15) & ~size_t{15};
            if (nWanted > sizeof gabyEarly - nUsed) return nullptr;
            nUsed += nWanted;
            return gabyEarly + nUsed - nWanted;
        }
        bLooking = gbInside = true;
        fnReal_ = fnReal<CallocFn>("calloc");
        bLooking = gbInside = false;
    }
    if (bAllocationFails(__builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return pKept(fnReal_(nCount, nSize), __builtin_return_address(0));
}

}  // extern "C"

void* operator new(size_t nSize) {
    void* p = bAllocationFails() ? nullptr : pRealMalloc(nSize ? nSize : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t nSize) {
    return operator new(nSize);
}
void* operator new(size_t nSize, const std::nothrow_t&) noexcept {
    return bAllocationFails() ? nullptr : pRealMalloc(nSize ? nSize : 1);
}
void* operator new[](size_t nSize, const std::nothrow_t& tag) noexcept {
    return operator new(nSize, tag);
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t) noexcept {
    free(p);
}
