#include "base/WinMemory.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "base/CriticalSection.h"

namespace {

/// Precedes each heap block, and keeps it as well aligned as malloc's own.
struct alignas(std::max_align_t) STHeapHeader {
    uint32_t dwSize;
};

STHeapHeader* pstHeaderOf(void* pBlock) {
    return pBlock ? static_cast<STHeapHeader*>(pBlock) - 1 : nullptr;
}

uint32_t dwSaturated(uint64_t qwValue) {
    return static_cast<uint32_t>(std::min<uint64_t>(qwValue, UINT32_MAX));
}

struct STAmounts {
    uint64_t qwTotalPhys = 0;
    uint64_t qwAvailPhys = 0;
    uint64_t qwTotalSwap = 0;
    uint64_t qwAvailSwap = 0;

    void AddLine(const char* pszLine) {
        constexpr uint64_t Kilobyte = 1024;
        char szName[16];
        uint64_t aqw[6] = {};
        const int nNumbers =
            sscanf(pszLine, "%15[^:]: %" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64, szName,
                   &aqw[0], &aqw[1], &aqw[2], &aqw[3], &aqw[4], &aqw[5]) -
            1;
        if (nNumbers < 1) return;
        const std::string_view sName = szName;
        // Old kernels begin with two summary lines, in bytes.
        if (sName == "Mem" && nNumbers == 6) {
            qwTotalPhys += aqw[0];
            qwAvailPhys += aqw[2] + aqw[4] + aqw[5];
        } else if (sName == "Swap" && nNumbers >= 3) {
            qwTotalSwap += aqw[0];
            qwAvailSwap += aqw[2];
        } else if (sName == "MemTotal") {
            qwTotalPhys = aqw[0] * Kilobyte;
        } else if (sName == "MemFree") {
            qwAvailPhys = aqw[0] * Kilobyte;
        } else if (sName == "SwapTotal") {
            qwTotalSwap = aqw[0] * Kilobyte;
        } else if (sName == "SwapFree") {
            qwAvailSwap = aqw[0] * Kilobyte;
        } else if (sName == "Buffers" || sName == "Cached") {
            qwAvailPhys += aqw[0] * Kilobyte;
        }
    }

    uint32_t dwLoad() const {
        const uint64_t qwTotal = qwTotalPhys + qwTotalSwap;
        const uint64_t qwUsed = qwTotal - std::min(qwTotal, qwAvailPhys + qwAvailSwap);
        return qwTotal < 100 ? 0 : dwSaturated(qwUsed / (qwTotal / 100));
    }
};

}  // namespace

void* GlobalAlloc(unsigned nFlags, unsigned nSize) {
    return nFlags & GMEM_ZEROINIT ? calloc(1, nSize) : malloc(nSize);
}

void* GlobalReAlloc(void* pBlock, unsigned nSize, unsigned nFlags) {
    if (nFlags & GMEM_MODIFY) return pBlock;
    // realloc to no bytes would free the block and answer as if it had failed.
    void* pResized = realloc(pBlock, std::max(nSize, 1U));
    if (pResized && (nFlags & GMEM_ZEROINIT)) ZeroMemory(pResized, nSize);
    return pResized;
}

void* GlobalFree(void* pBlock) {
    free(pBlock);
    return nullptr;
}

void* HeapAlloc(void* hHeap, unsigned nFlags, unsigned nSize) {
    return HeapReAlloc(hHeap, nFlags, nullptr, nSize);
}

void* HeapReAlloc(void* /*hHeap*/, unsigned nFlags, void* pBlock, unsigned nSize) {
    const uint32_t dwOldSize = pBlock ? pstHeaderOf(pBlock)->dwSize : 0;
    auto* pstHeader = static_cast<STHeapHeader*>(realloc(pstHeaderOf(pBlock), sizeof(STHeapHeader) + nSize));
    if (!pstHeader) {
        if (nFlags & HEAP_GENERATE_EXCEPTIONS) throw uint32_t{STATUS_NO_MEMORY};
        return nullptr;
    }
    pstHeader->dwSize = nSize;
    auto* pbyData = reinterpret_cast<uint8_t*>(pstHeader + 1);
    if ((nFlags & HEAP_ZERO_MEMORY) && nSize > dwOldSize) ZeroMemory(pbyData + dwOldSize, nSize - dwOldSize);
    return pbyData;
}

bool HeapFree(void* /*hHeap*/, unsigned /*nFlags*/, void* pBlock) {
    free(pstHeaderOf(pBlock));
    return true;
}

void ZeroMemory(void* pBlock, size_t nSize) {
    if (nSize != 0) memset(pBlock, 0, nSize);
}

MEMORYSTATUS stReadMemoryStatus(const char* pszPath) {
    constexpr uint32_t AssumedAmount = 16 * 1024 * 1024;
    std::ifstream clFile(pszPath);
    if (!clFile) return {sizeof(MEMORYSTATUS), 0, AssumedAmount, AssumedAmount, AssumedAmount, AssumedAmount};
    STAmounts stAmounts;
    for (std::string sLine; std::getline(clFile, sLine);) stAmounts.AddLine(sLine.c_str());
    return {sizeof(MEMORYSTATUS),
            stAmounts.dwLoad(),
            dwSaturated(stAmounts.qwTotalPhys),
            dwSaturated(stAmounts.qwAvailPhys),
            dwSaturated(stAmounts.qwTotalSwap),
            dwSaturated(stAmounts.qwAvailSwap)};
}

void GlobalMemoryStatus(MEMORYSTATUS* pstStatus) {
    static CCriticalSection s_clSection;
    static MEMORYSTATUS s_stCached;
    static time_t s_tRefreshed = -1;

    const CCriticalScope clScope(s_clSection);
    if (const time_t tNow = time(nullptr); tNow != s_tRefreshed) {
        s_stCached = stReadMemoryStatus("/proc/meminfo");
        s_tRefreshed = tNow;
    }
    *pstStatus = s_stCached;
}
