#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

/// Thrown when memory is exhausted. It is not a `CXError` and carries no message.
class CXExceptionMemory {
public:
    virtual ~CXExceptionMemory() = default;
};

// Blocks of the C heap, freed with `XMALLOC_Del_` or `free`. A size of 0 gives a valid block. A null block
// may be resized, and a resize that fails leaves the old block to the caller.

/// Null when memory is exhausted.
void* XMALLOC_pNew_(size_t nSize) noexcept;
void* XMALLOC_pResize_(void* pBlock, size_t nSize) noexcept;

/// Throw `CXExceptionMemory` when memory is exhausted.
void* XXMALLOC_pNew_(size_t nSize);
void* XXMALLOC_pResize_(void* pBlock, size_t nSize);

inline void XMALLOC_Del_(void* pBlock) noexcept {
    std::free(pBlock);
}

struct CHeapDeleter {
    void operator()(const void* pBlock) const noexcept { XMALLOC_Del_(const_cast<void*>(pBlock)); }
};

/// Owns a block of the C heap, such as a text that an `STR_` function created.
template <class T>
using CHeapPtr = std::unique_ptr<T, CHeapDeleter>;
