#pragma once

#include <cstddef>

#include "base/XMalloc.h"

/// Uninitialised working room for plain elements: on the stack while it is small. Throws CXExceptionMemory.
template <class T, std::size_t nStackBytes = 1024>
class CScratchArray {
public:
    explicit CScratchArray(std::size_t nElements) {
        // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
        if (nElements * sizeof(T) > nStackBytes) m_pHeap.reset(static_cast<T*>(XXMALLOC_pNew_(nElements * sizeof(T))));
    }

    T* pGet() { return m_pHeap ? m_pHeap.get() : m_aStack; }

private:
    // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
    T m_aStack[nStackBytes / sizeof(T)];
    CHeapPtr<T> m_pHeap;
};
