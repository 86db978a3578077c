#pragma once

#include <cstdint>

/// An owned block of bytes; null when empty. Whatever allocates throws CXExceptionMemory.
class CSimpleBuffer {
public:
    CSimpleBuffer() = default;
    CSimpleBuffer(const void* pBytes, uint32_t dwLength);
    explicit CSimpleBuffer(const CSimpleBuffer* pclOther) : CSimpleBuffer(*pclOther) {}
    CSimpleBuffer(const CSimpleBuffer& clOther) : CSimpleBuffer(clOther.m_pbyBuffer, clOther.m_dwLng) {}
    CSimpleBuffer(CSimpleBuffer&& clOther) noexcept { Recupere(&clOther); }
    CSimpleBuffer& operator=(const CSimpleBuffer& clOther);
    CSimpleBuffer& operator=(CSimpleBuffer&& clOther) noexcept;
    virtual ~CSimpleBuffer();

    /// The content is lost unless the length stays the same. A failure leaves the buffer empty.
    virtual void SetSize(uint32_t dwLength);

    /// The bytes may lie inside this buffer.
    void CopyBuffer(const void* pBytes, uint32_t dwLength);
    void CopyBuffer(const CSimpleBuffer* pclOther) { CopyBuffer(pclOther->m_pbyBuffer, pclOther->m_dwLng); }
    /// Takes over the other buffer's bytes and leaves it empty.
    void Recupere(CSimpleBuffer* pclOther);

    uint8_t* pGetBuffer() { return m_pbyBuffer; }
    const uint8_t* pGetConstBuffer() const { return m_pbyBuffer; }
    uint32_t dwLng() const { return m_dwLng; }

protected:
    uint8_t* m_pbyBuffer = nullptr;  ///< from the C heap
    uint32_t m_dwLng = 0;
};

/// The name under which the server client knows the buffer.
using CSimpleBufferExt = CSimpleBuffer;
