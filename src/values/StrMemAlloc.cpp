/*
 * Each dynamic string block is one malloc area: a 24-byte header, the data, then four zero bytes.
 * An allocation rounds the size up to a capacity, asks the cache that __pclCache picks for a block
 * of exactly that capacity, and turns to malloc when there is none. A release takes the reverse
 * path, into the cache if it accepts the block and to free otherwise. GeneralParam sets the
 * globals that decide which cache, if one, is used and which allocator makes new blocks.
 */
#include "values/StrMemAlloc.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "values/TypeCodes.h"

CStrMemAlloc* CStrMemAlloc::ms_pclAllocateur = nullptr;
bool CStrMemAlloc::ms_bAllocateurExterne = false;
uint32_t gdwIndexRecycleur = gdwNoRecycler;
const int32_t* gpbMTEnCours = nullptr;

namespace {

// With two classes, a cache holds at most 20 blocks of 132 bytes and 20 of 1028, header and
// terminator included: 23200 bytes.
constexpr int32_t nMaxCachedPerClass = 20;
constexpr int nNotCached = -1;

// Capacity 104 gives index 0 and 1000 gives index 1. Another capacity is not recycled, so its
// blocks go straight back to free.
int nCacheClass(uint32_t dwCapacity) {
    return dwCapacity == strmem::SmallCapacity ? 0 : dwCapacity == strmem::MediumCapacity ? 1 : nNotCached;
}

size_t nBlockSize(uint32_t dwCapacity) {
    return sizeof(stStrMemHeader) + dwCapacity + strmem::TerminatorSize;
}

void Terminate(uint8_t* pbyBlock, uint32_t dwOffset) {
    std::memset(pbyBlock + dwOffset, 0, strmem::TerminatorSize);
}

// Static strings are released after every destructor could have run.
union stDefaultAllocator {
    CStrMemAlloc clAllocator;
    constexpr stDefaultAllocator() : clAllocator() {}
    ~stDefaultAllocator() {}
};
// Constant initialization makes the allocator usable from the constructors of static objects in
// other files, whatever order these run in.
constinit stDefaultAllocator gstDefault;

}  // namespace

// Pops the head of the list. The link is copied with memcpy out of the block's first data bytes,
// and the count, not the head pointer, tells when the list is empty.
uint8_t* CStrMemCache::vpRecupere(uint32_t dwCapacity) {
    const int nClass = nCacheClass(dwCapacity);
    if (nClass == nNotCached || m_anCounts[nClass] == 0) return nullptr;
    uint8_t* pbyBlock = m_apbyHeads[nClass];
    std::memcpy(&m_apbyHeads[nClass], pbyBlock, sizeof(uint8_t*));
    --m_anCounts[nClass];
    return pbyBlock;
}

// Pushes the block by writing the link over its data, so the content is lost once this gives true.
// On false the block is untouched and still the caller's to free.
bool CStrMemCache::vbAjoute(uint8_t* pbyBlock) {
    const int nClass = nCacheClass(stStrMemHeader::s_stOf(pbyBlock).dwCapacity);
    if (nClass == nNotCached || m_anCounts[nClass] >= nMaxCachedPerClass) return false;
    std::memcpy(pbyBlock, &m_apbyHeads[nClass], sizeof(uint8_t*));
    m_apbyHeads[nClass] = pbyBlock;
    ++m_anCounts[nClass];
    return true;
}

// Each block goes back to the allocator named in its header, which must still exist. It goes
// through vFreeCacheStrMem because vReleaseStrMem could put it back in this very cache and the
// loop would not end. The qualified call to vpRecupere empties this class's own lists even if a
// derived class overrides it.
void CStrMemCache::vSupprimeTout() {
    for (const uint32_t dwCapacity : {strmem::SmallCapacity, strmem::MediumCapacity})
        while (uint8_t* pbyBlock = CStrMemCache::vpRecupere(dwCapacity))
            stStrMemHeader::s_stOf(pbyBlock).pclAllocator->vFreeCacheStrMem(pbyBlock);
}

CStrMemCache::~CStrMemCache() {
    CStrMemCache::vSupprimeTout();
}

// Its own cached blocks are freed through it, so this cannot be left to the base's destructor.
CStrMemAlloc::~CStrMemAlloc() {
    CStrMemCache::vSupprimeTout();
}

CStrMemAlloc& CStrMemAlloc::s_clDefault() {
    return gstDefault.clAllocator;
}

CStrMemAlloc& CStrMemAlloc::s_clCurrent() {
    return ms_pclAllocateur ? *ms_pclAllocateur : s_clDefault();
}

int CStrMemAlloc::vnGetVersion() {
    return 1;
}

// The growth depends on how far the request exceeds the current capacity. From 2000, a request for
// 2100 gives 2400, 2300 gives 3000, 2800 gives 4000 and 3500 gives 7000. A current capacity of 0
// falls through to twice the request.
uint32_t CStrMemAlloc::__nCalculeLongueurAllocation(uint32_t dwWanted, uint32_t dwCurrent) {
    const uint32_t dwOvershoot = dwWanted - dwCurrent;
    if (dwOvershoot < dwCurrent / 10) return dwCurrent + dwCurrent / 5;
    if (dwOvershoot < dwCurrent / 5) return dwCurrent + dwCurrent / 2;
    if (dwOvershoot < dwCurrent / 2) return 2 * dwCurrent;
    return 2 * dwWanted;
}

uint32_t CStrMemAlloc::__dwCapacityFor(uint32_t dwWanted, uint32_t dwCurrent) {
    if (dwWanted <= strmem::SmallCapacity) return strmem::SmallCapacity;
    if (dwWanted <= strmem::MediumCapacity) return strmem::MediumCapacity;
    return __nCalculeLongueurAllocation(dwWanted, dwCurrent);
}

// Picks the cache without a lock. While the flag reads 0 one thread runs, so the allocator's own
// lists serve; otherwise the calling thread's cache is used, null if that thread has set none.
// Callers must accept null.
CStrMemCache* CStrMemAlloc::__pclCache() {
    if (!gpbMTEnCours) return nullptr;
    if (__atomic_load_n(gpbMTEnCours, __ATOMIC_RELAXED) == 0) return this;
    if (gdwIndexRecycleur == gdwNoRecycler) return nullptr;
    return static_cast<CStrMemCache*>(pthread_getspecific(gdwIndexRecycleur));
}

int CStrMemAlloc::vnAllocStrMem(uint8_t** ppbyBlock, uint32_t dwSize) {
    const uint32_t dwCapacity = __dwCapacityFor(dwSize, 0);
    CStrMemCache* pclCache = __pclCache();
    uint8_t* pbyBlock = pclCache ? pclCache->vpRecupere(dwCapacity) : nullptr;
    if (!pbyBlock) {
        auto* pstFresh = static_cast<stStrMemHeader*>(std::malloc(nBlockSize(dwCapacity)));
        if (!pstFresh) return result::NoMemory;
        // The allocator and the capacity are written on fresh blocks alone. A recycled block keeps
        // both from its making, and the capacity matches since the cache was asked for exactly
        // that one.
        pstFresh->pclAllocator = this;
        pstFresh->dwCapacity = dwCapacity;
        pbyBlock = pstFresh->pbyData();
    }
    stStrMemHeader& stHeader = stStrMemHeader::s_stOf(pbyBlock);
    stHeader.dwFlags = 0;
    stHeader.nReferences = 1;
    stHeader.dwLength = 0;
    Terminate(pbyBlock, 0);
    Terminate(pbyBlock, dwCapacity);
    *ppbyBlock = pbyBlock;
    return result::Ok;
}

int CStrMemAlloc::vnReallocStrMem(uint8_t** ppbyBlock, uint32_t dwSize) {
    stStrMemHeader& stOld = stStrMemHeader::s_stOf(*ppbyBlock);
    const uint32_t dwCapacity = __dwCapacityFor(dwSize, stOld.dwCapacity);
    CStrMemCache* pclCache = __pclCache();
    uint8_t* pbyBlock = pclCache ? pclCache->vpRecupere(dwCapacity) : nullptr;
    if (pbyBlock) {
        stStrMemHeader& stCached = stStrMemHeader::s_stOf(pbyBlock);
        stCached.dwFlags = stOld.dwFlags;
        stCached.nReferences = 1;
        stCached.dwLength = stOld.dwLength;
        std::memcpy(pbyBlock, *ppbyBlock, stOld.dwLength);
        // A recycled block still holds old bytes after the copied text, so the terminator has to
        // be written again at the length.
        Terminate(pbyBlock, stOld.dwLength);
        stOld.nReferences = 0;
        vReleaseStrMem(*ppbyBlock);
    } else {
        // realloc takes the address of the header, not of the data, and carries flags, references
        // and length along. When it fails the old block stays valid and the caller's pointer is
        // unchanged.
        auto* pstGrown = static_cast<stStrMemHeader*>(std::realloc(&stOld, nBlockSize(dwCapacity)));
        if (!pstGrown) return result::NoMemory;
        pstGrown->dwCapacity = dwCapacity;
        pbyBlock = pstGrown->pbyData();
    }
    Terminate(pbyBlock, dwCapacity);
    *ppbyBlock = pbyBlock;
    return result::Ok;
}

void CStrMemAlloc::vReleaseStrMem(uint8_t* pbyBlock) {
    CStrMemCache* pclCache = __pclCache();
    if (!pclCache || !pclCache->vbAjoute(pbyBlock)) std::free(&stStrMemHeader::s_stOf(pbyBlock));
}

void CStrMemAlloc::vFreeCacheStrMem(uint8_t* pbyBlock) {
    std::free(&stStrMemHeader::s_stOf(pbyBlock));
}

int GeneralParam(uint32_t dwCode, uintptr_t nValue) {
    switch (dwCode) {
    case generalparam::RecyclerKey: gdwIndexRecycleur = static_cast<uint32_t>(nValue); return 1;
    case generalparam::MultithreadFlag: gpbMTEnCours = reinterpret_cast<const int32_t*>(nValue); return 1;
    case generalparam::Allocator:
        // The default allocator's free blocks are given back before the switch, as s_clCurrent
        // then hands out the installed allocator instead. A value of 0 makes it fall back on the
        // default.
        CStrMemAlloc::s_clDefault().vSupprimeTout();
        CStrMemAlloc::ms_pclAllocateur = reinterpret_cast<CStrMemAlloc*>(nValue);
        CStrMemAlloc::ms_bAllocateurExterne = true;
        return 1;
    default: return 0;
    }
}
