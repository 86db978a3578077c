#pragma once

#include <cstddef>

/// What the stack and the queue share: a chain of elements of one size, taken from its head. An element's bytes stay
/// where they are until it is popped. Push throws CXExceptionMemory.
class CBufferChain {
public:
    CBufferChain(const CBufferChain&) = delete;
    CBufferChain& operator=(const CBufferChain&) = delete;

    /// Removes the next element, copying it to `pOut` when that is given. False when empty.
    bool Pop(void* pOut = nullptr);
    /// The bytes of the element that Pop would remove, or null.
    void* Next() const { return m_pstHead ? m_pstHead + 1 : nullptr; }
    int nGetNbElement() const { return m_nNbElement; }

protected:
    struct alignas(std::max_align_t) stLink {
        stLink* pstNext;
    };

    explicit CBufferChain(int nElementSize) : m_nElementSize(nElementSize) {}
    ~CBufferChain();

    /// Puts a new element where `*ppstPlace` points, and returns it.
    stLink* pstInsert(stLink** ppstPlace, const void* pElement);

    stLink* m_pstHead = nullptr;

private:
    int m_nElementSize;
    int m_nNbElement = 0;
};

/// A stack.
class CBufferLIFO : public CBufferChain {
public:
    explicit CBufferLIFO(int nElementSize) : CBufferChain(nElementSize) {}

    /// Adds a copy, or a zero-filled element, and returns its bytes.
    void* Push(const void* pElement = nullptr);
    /// The element `n` places below the top, which must exist.
    void* GetAt(int n) const;
};

/// A queue.
class CBufferFIFO : public CBufferChain {
public:
    explicit CBufferFIFO(int nElementSize) : CBufferChain(nElementSize) {}

    /// Adds a copy, or a zero-filled element, and returns the bytes of the *oldest* element.
    void* Push(const void* pElement = nullptr);

private:
    stLink* m_pstTail = nullptr;  ///< meaningless while the queue is empty
};
