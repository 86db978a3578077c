/*
 * Manages one heap block of equally sized raw items. xSetNumItems sizes it exactly, while
 * xExtendTo reserves extra room for growth by index; both can move the block, which ends the
 * validity of pointers to items.
 */
#include "base/SimpleArray.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/XMalloc.h"

__CSimpleArray::__CSimpleArray(uint32_t nItemSize, uint32_t nItems) : m_nItemSize(nItemSize) {
    xSetNumItems(nItems);
}

__CSimpleArray::__CSimpleArray(__CSimpleArray&& clOther) noexcept : m_nItemSize(clOther.m_nItemSize) {
    *this = std::move(clOther);
}

__CSimpleArray& __CSimpleArray::operator=(__CSimpleArray&& clOther) noexcept {
    if (&clOther == this) return *this;
    // Once this array is empty, the swaps leave the other one empty too.
    Delete();
    m_nItemSize = clOther.m_nItemSize;
    std::swap(m_nNumItems, clOther.m_nNumItems);
    std::swap(m_nAllocatedItems, clOther.m_nAllocatedItems);
    std::swap(m_pbyItems, clOther.m_pbyItems);
    return *this;
}

__CSimpleArray::~__CSimpleArray() {
    Delete();
}

void __CSimpleArray::xReallocate(uint32_t nItems) {
    // If the resize throws, no member has changed yet.
    m_pbyItems = static_cast<uint8_t*>(XXMALLOC_pResize_(m_pbyItems, nBytes(nItems)));
    m_nAllocatedItems = nItems;
}

void __CSimpleArray::xSetNumItems(uint32_t nItems, bool bZero) {
    if (nItems == m_nNumItems) return;
    if (nItems == 0) return Delete();
    xReallocate(nItems);
    // The old count marks where the new items begin, so it is replaced only afterwards.
    if (bZero && nItems > m_nNumItems) std::memset(m_pbyItems + nBytes(m_nNumItems), 0, nBytes(nItems - m_nNumItems));
    m_nNumItems = nItems;
}

void __CSimpleArray::xExtendTo(uint32_t i) {
    // The count for this index would wrap to 0.
    if (i == UINT32_MAX) throw CXExceptionMemory();
    const uint32_t nItems = i + 1;
    // Reserves half as much again to keep repeated adding cheap: index 9 in a full array of 9
    // gives room for 15. The sum is made in 64 bits and capped, as it could overflow 32.
    if (nItems > m_nAllocatedItems)
        xReallocate(static_cast<uint32_t>(std::min<uint64_t>(uint64_t{nItems} + nItems / 2, UINT32_MAX)));
    // Index `i` must not lie below the current count, or this difference wraps.
    std::memset(m_pbyItems + nBytes(m_nNumItems), 0, nBytes(nItems - m_nNumItems));
    m_nNumItems = nItems;
}

void __CSimpleArray::Delete() {
    XMALLOC_Del_(std::exchange(m_pbyItems, nullptr));
    m_nNumItems = m_nAllocatedItems = 0;
}

void __CSimpleArray::Delete(uint32_t i) {
    if (m_nNumItems == 1) return Delete();
    if (i >= m_nNumItems) return;
    --m_nNumItems;
    // The count is already lowered: removing item 1 of 5 moves 4 - 1 = 3 items. Source and target
    // overlap, which memcpy does not allow.
    std::memmove(m_pbyItems + nBytes(i), m_pbyItems + nBytes(i + 1), nBytes(m_nNumItems - i));
}
