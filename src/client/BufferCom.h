#pragma once

#include <cstdint>

#include "base/XMalloc.h"

/// The two areas in which a frame is built or received: plain, and compressed. Growing one loses its content, and may
/// throw CXExceptionMemory.
class CBufferCom {
public:
    CBufferCom() { VerifieTailleBuffer(0); }

    /// Also forgets lent data.
    void VerifieTailleBuffer(uint32_t dwSize);
    void VerifieTailleBufferZ(uint32_t dwSize) { m_stCompressed.Reserve(dwSize); }
    /// Frees an area that has grown large, and forgets lent data.
    void SizeLimit();
    /// Hands the own data to the caller, and frees the rest.
    CHeapPtr<uint8_t> TakeOwnerShip();
    /// Lends data, which stands for the own data and is never freed here.
    void SetExternBuffer(uint8_t* pbyData, uint32_t dwSize);
    void RAZ();

    /// The lent data when there is some.
    uint8_t* pbyGetBuffer() const { return m_pbyLent ? m_pbyLent : m_stOwn.pbyData.get(); }
    uint32_t dwGetSize() const { return m_pbyLent ? m_dwLentSize : m_stOwn.dwCapacity; }
    uint8_t* pbyGetBufferZ() const { return m_stCompressed.pbyData.get(); }

private:
    struct stArea {
        CHeapPtr<uint8_t> pbyData;
        uint32_t dwCapacity = 0;

        void Reserve(uint32_t dwSize);
    };

    stArea m_stOwn;
    stArea m_stCompressed;
    uint8_t* m_pbyLent = nullptr;
    uint32_t m_dwLentSize = 0;
};
