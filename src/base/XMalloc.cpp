#include "base/XMalloc.h"

#include <cstdint>

namespace {

// Above this lie the sizes that came from a negative number.
constexpr size_t nLargestBlock = PTRDIFF_MAX;

// With a size of 0, realloc would free the block and answer null, which callers would take for a failure.
size_t nAtLeastOne(size_t nSize) {
    return nSize != 0 ? nSize : 1;
}

void* xpChecked(void* pBlock) {
    if (!pBlock) throw CXExceptionMemory();
    return pBlock;
}

}  // namespace

void* XMALLOC_pNew_(size_t nSize) noexcept {
    return nSize <= nLargestBlock ? std::malloc(nAtLeastOne(nSize)) : nullptr;
}

void* XMALLOC_pResize_(void* pBlock, size_t nSize) noexcept {
    return nSize <= nLargestBlock ? std::realloc(pBlock, nAtLeastOne(nSize)) : nullptr;
}

void* XXMALLOC_pNew_(size_t nSize) {
    return xpChecked(XMALLOC_pNew_(nSize));
}

void* XXMALLOC_pResize_(void* pBlock, size_t nSize) {
    return xpChecked(XMALLOC_pResize_(pBlock, nSize));
}
