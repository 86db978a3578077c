/*
 * Owns one heap block whose length matches its content exactly. Copies go through SetSize, which
 * replaces the block when the length changes, and moves go through Recupere, which hands the block
 * over without allocating.
 */
#include "base/SimpleBuffer.h"

#include <cstring>
#include <functional>
#include <utility>

#include "base/XMalloc.h"

CSimpleBuffer::CSimpleBuffer(const void* pBytes, uint32_t dwLength) {
    CSimpleBuffer::SetSize(dwLength);
    if (dwLength > 0) std::memcpy(m_pbyBuffer, pBytes, dwLength);
}

CSimpleBuffer& CSimpleBuffer::operator=(const CSimpleBuffer& clOther) {
    if (&clOther != this) CopyBuffer(&clOther);
    return *this;
}

CSimpleBuffer& CSimpleBuffer::operator=(CSimpleBuffer&& clOther) noexcept {
    Recupere(&clOther);
    return *this;
}

CSimpleBuffer::~CSimpleBuffer() {
    XMALLOC_Del_(m_pbyBuffer);
}

void CSimpleBuffer::SetSize(uint32_t dwLength) {
    if (dwLength == m_dwLng) return;
    XMALLOC_Del_(std::exchange(m_pbyBuffer, nullptr));
    // The length drops to 0 before the allocation, so that a throw leaves an empty buffer and no
    // stale length.
    m_dwLng = 0;
    if (dwLength > 0) m_pbyBuffer = static_cast<uint8_t*>(XXMALLOC_pNew_(dwLength));
    m_dwLng = dwLength;
}

void CSimpleBuffer::CopyBuffer(const void* pBytes, uint32_t dwLength) {
    // std::less orders pointers into unrelated blocks reliably, which the built-in operator does
    // not promise.
    const std::less<const void*> less;
    if (!less(pBytes, m_pbyBuffer) && less(pBytes, m_pbyBuffer + m_dwLng)) {
        // SetSize could free the block that holds the source, so the bytes are copied aside first.
        // The second call ends the recursion, because its source lies in another block.
        const CSimpleBuffer clAside(pBytes, dwLength);
        return CopyBuffer(&clAside);
    }
    SetSize(dwLength);
    if (dwLength > 0) std::memcpy(m_pbyBuffer, pBytes, dwLength);
}

void CSimpleBuffer::Recupere(CSimpleBuffer* pclOther) {
    // The other buffer's pointer is taken before this one's is freed, so moving a buffer onto
    // itself keeps its content.
    XMALLOC_Del_(std::exchange(m_pbyBuffer, std::exchange(pclOther->m_pbyBuffer, nullptr)));
    m_dwLng = std::exchange(pclOther->m_dwLng, 0);
}
