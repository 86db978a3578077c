#include "base/XMalloc.h"

namespace {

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
    return std::malloc(nAtLeastOne(nSize));
}

void* XMALLOC_pResize_(void* pBlock, size_t nSize) noexcept {
    return std::realloc(pBlock, nAtLeastOne(nSize));
}

void* XXMALLOC_pNew_(size_t nSize) {
    return xpChecked(XMALLOC_pNew_(nSize));
}

void* XXMALLOC_pResize_(void* pBlock, size_t nSize) {
    return xpChecked(XMALLOC_pResize_(pBlock, nSize));
}
