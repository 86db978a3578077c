// Memory blocks and the state of the machine's memory, under their Windows names.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr unsigned GMEM_ZEROINIT = 0x40;
inline constexpr unsigned GMEM_MODIFY = 0x80;
inline constexpr unsigned HEAP_GENERATE_EXCEPTIONS = 0x04;
inline constexpr unsigned HEAP_ZERO_MEMORY = 0x08;
inline constexpr uint32_t STATUS_NO_MEMORY = 0xC0000017;

/// Blocks of the C heap; null when it is exhausted.
void* GlobalAlloc(unsigned nFlags, unsigned nSize);
/// GMEM_ZEROINIT clears the whole block, old contents included. GMEM_MODIFY returns the block as it is.
void* GlobalReAlloc(void* pBlock, unsigned nSize, unsigned nFlags);
/// Returns null.
void* GlobalFree(void* pBlock);
inline void* GlobalLock(void* pBlock) {
    return pBlock;
}
inline bool GlobalUnlock(void*) {
    return true;
}

/// Blocks that remember their size, to be freed by HeapFree only. The heap handle is ignored. Exhaustion gives null,
/// or throws STATUS_NO_MEMORY with HEAP_GENERATE_EXCEPTIONS.
void* HeapAlloc(void* hHeap, unsigned nFlags, unsigned nSize);
/// HEAP_ZERO_MEMORY clears the added bytes only.
void* HeapReAlloc(void* hHeap, unsigned nFlags, void* pBlock, unsigned nSize);
bool HeapFree(void* hHeap, unsigned nFlags, void* pBlock);

void ZeroMemory(void* pBlock, size_t nSize);

/// Amounts are in bytes, and stop at 0xFFFFFFFF.
struct MEMORYSTATUS {
    uint32_t dwLength;
    uint32_t dwMemoryLoad;  ///< Percent of memory and swap space in use.
    uint32_t dwTotalPhys;
    uint32_t dwAvailPhys;
    uint32_t dwTotalPageFile;
    uint32_t dwAvailPageFile;
};

/// Asks the system at most once a second.
void GlobalMemoryStatus(MEMORYSTATUS* pstStatus);
/// The status that a file in the form of /proc/meminfo describes; 16 MiB of everything when it cannot be read.
MEMORYSTATUS stReadMemoryStatus(const char* pszPath);
