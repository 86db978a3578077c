#pragma once

#include <cstdint>

class CStrMemAlloc;

/// The bits of stStrMemHeader::dwFlags, and the limits of a block.
namespace strmem {
/// The last character is the maximum-value marker (all bits set), which is no character of any code page.
constexpr uint32_t Marker = 1;
constexpr uint32_t Ansi = 2;
constexpr uint32_t Unicode = 4;
constexpr uint32_t Binary = 8;
constexpr uint32_t KindMask = Ansi | Unicode | Binary;

constexpr uint32_t MaxSize = 0x7FFFFEFF;
constexpr uint32_t SmallCapacity = 104;
constexpr uint32_t MediumCapacity = 1000;
/// The zero bytes that follow the capacity of every block, and the length of a string: one wide terminator.
constexpr uint32_t TerminatorSize = 4;
}  // namespace strmem

/// What precedes the data of a dynamic string or binary. A block is always designated by the address of its data.
struct stStrMemHeader {
    CStrMemAlloc* pclAllocator;  ///< Resizes and releases the block, whichever library holds it.
    uint32_t dwFlags;
    int32_t nReferences;  ///< Changed atomically: a block may have holders in several threads.
    uint32_t dwCapacity;
    uint32_t dwLength;  ///< In bytes, whatever the kind.

    static stStrMemHeader& s_stOf(const void* pData) {
        return static_cast<stStrMemHeader*>(const_cast<void*>(pData))[-1];
    }
    uint8_t* pbyData() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(stStrMemHeader) == 24);

/// Free blocks of the small and the medium capacity, kept for one thread. The machine's recyclers have this shape.
class CStrMemCache {
public:
    /// The block of exactly that capacity that was added last, or null.
    virtual uint8_t* vpRecupere(uint32_t dwCapacity);
    /// False when the block is not kept: another capacity, or enough blocks of this one.
    virtual bool vbAjoute(uint8_t* pbyBlock);
    virtual void vSupprimeTout();
    virtual ~CStrMemCache();

    constexpr CStrMemCache() = default;
    CStrMemCache(const CStrMemCache&) = delete;
    CStrMemCache& operator=(const CStrMemCache&) = delete;

private:
    // A free block holds the address of the next one at the start of its data.
    uint8_t* m_apbyHeads[2] = {};
    int32_t m_anCounts[2] = {};
};

/// Makes the blocks of dynamic strings and binaries. The operations that can fail give a `result::` code.
class CStrMemAlloc : public CStrMemCache {
public:
    constexpr CStrMemAlloc() = default;
    ~CStrMemAlloc() override;

    virtual int vnGetVersion();
    /// A block with room for `dwSize` bytes, no flags, no length and one reference.
    virtual int vnAllocStrMem(uint8_t** ppbyBlock, uint32_t dwSize);
    /// Grows a block that has one holder. A failure leaves it as it was.
    virtual int vnReallocStrMem(uint8_t** ppbyBlock, uint32_t dwSize);
    /// Caches or frees a block that has no holder left.
    virtual void vReleaseStrMem(uint8_t* pbyBlock);
    virtual void vFreeCacheStrMem(uint8_t* pbyBlock);

    /// The allocator of new blocks: the engine's own while none is installed.
    static CStrMemAlloc& s_clCurrent();
    /// The engine's own allocator. It is never destroyed, since blocks that it made can outlive its replacement.
    static CStrMemAlloc& s_clDefault();

    static CStrMemAlloc* ms_pclAllocateur;
    static bool ms_bAllocateurExterne;

private:
    static uint32_t __nCalculeLongueurAllocation(uint32_t dwWanted, uint32_t dwCurrent);
    static uint32_t __dwCapacityFor(uint32_t dwWanted, uint32_t dwCurrent);
    CStrMemCache* __pclCache();

    [[maybe_unused]] const char* m_pszTag = "RZVX";
};

/// The codes of GeneralParam.
namespace generalparam {
constexpr uint32_t RecyclerKey = 2005;      ///< The thread-specific key of each thread's CStrMemCache.
constexpr uint32_t MultithreadFlag = 2006;  ///< The address of an int32_t, not 0 while several threads run.
constexpr uint32_t Allocator = 2008;        ///< A CStrMemAlloc that stays the machine's.
}  // namespace generalparam

constexpr uint32_t gdwNoRecycler = UINT32_MAX;
extern uint32_t gdwIndexRecycleur;
/// Nothing is cached while this is null.
extern const int32_t* gpbMTEnCours;

/// Takes one setting from the machine; 1 when the code is known, else 0.
extern "C" [[gnu::visibility("default")]] int GeneralParam(uint32_t dwCode, uintptr_t nValue);
