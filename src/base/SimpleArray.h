#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

/// A light array of items of one size, copied byte for byte. Growing it throws CXExceptionMemory.
class __CSimpleArray {
public:
    __CSimpleArray(uint32_t nItemSize, uint32_t nItems);
    __CSimpleArray(__CSimpleArray&& clOther) noexcept;
    __CSimpleArray& operator=(__CSimpleArray&& clOther) noexcept;
    virtual ~__CSimpleArray();

    /// Keeps the items that remain; those added are zero-filled on request.
    void xSetNumItems(uint32_t nItems, bool bZero = false);
    /// Empties the array and frees its memory.
    void Delete();
    /// Removes item `i`. An array of one item is emptied whatever `i` is.
    void Delete(uint32_t i);
    uint32_t nGetNumItems() const { return m_nNumItems; }

protected:
    /// Adds zero-filled items up to and including item `i`.
    void xExtendTo(uint32_t i);
    void* pGetItems() const { return m_pbyItems; }

private:
    std::size_t nBytes(uint32_t nItems) const { return nItems * m_nItemSize; }
    void xReallocate(uint32_t nItems);

    uint32_t m_nNumItems = 0;
    uint32_t m_nAllocatedItems = 0;
    std::size_t m_nItemSize;
    uint8_t* m_pbyItems = nullptr;
};

template <class T>
class CTSimpleArray : public __CSimpleArray {
public:
    CTSimpleArray() : CTSimpleArray(0) {}
    /// The items are not initialised.
    // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
    explicit CTSimpleArray(uint32_t nItems) : __CSimpleArray(sizeof(T), nItems) {
        static_assert(std::is_trivially_copyable_v<T>, "items are copied byte for byte");
    }

    /// An index past the end extends the array, which may move every item.
    T& operator[](uint32_t i) {
        if (i >= nGetNumItems()) xExtendTo(i);
        return begin()[i];
    }
    /// `i` must be below the number of items.
    const T& operator[](uint32_t i) const { return begin()[i]; }

    void xAdd(T item) { (*this)[nGetNumItems()] = item; }

    T* begin() { return static_cast<T*>(pGetItems()); }
    const T* begin() const { return static_cast<const T*>(pGetItems()); }
    T* end() { return begin() + nGetNumItems(); }
    const T* end() const { return begin() + nGetNumItems(); }
};
