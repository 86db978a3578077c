#pragma once

#include <cstdint>
#include <mutex>

/// The first byte of a compressed block.
enum class eCOMPRESSEURTYPE : int32_t {
    Unknown = -1,
    Stored = 0,
    /// Has the header of `ZLW`, and is neither produced nor decoded.
    Foreign = 2,
    ZLW = 4,
};

/// A compressor of self-describing blocks (docs/formats/coding.md). Calls on one object run one at a time.
class CCompresseurBase {
public:
    static constexpr uint32_t InvalidSize = 0xFFFFFFFF;
    static constexpr uint32_t StoredHeaderSize = 5;
    static constexpr uint32_t PackedHeaderSize = 11;

    virtual ~CCompresseurBase() = default;

    /// The size of the whole block, from its first five bytes; `InvalidSize` for an unknown method or an impossible
    /// size. On bytes from outside call `dwTailleDecompression` first, which checks that the header is there.
    virtual uint32_t dwTailleEntree(const uint8_t* pbyBlock) const;
    /// The unpacked size; `InvalidSize` when the block does not lie within `dwSize` bytes, names an unknown method, or
    /// announces more than its codes could give.
    virtual uint32_t dwTailleDecompression(const uint8_t* pbyBlock, uint32_t dwSize) const;
    /// The room that the compression of `dwSize` bytes needs. Throws `CXExceptionMemory` when it passes 32 bits.
    virtual uint32_t dwTailleBufferCompression(uint32_t dwSize) const;

    /// Returns the size of the block. The destination must hold `dwTailleBufferCompression(dwSourceSize)` bytes.
    /// Throws `CXExceptionMemory`.
    uint32_t dwCompression(const uint8_t* pbySource, uint32_t dwSourceSize, uint8_t* pbyDestination,
                           uint32_t dwDestinationSize);
    /// Returns the unpacked size, or 0 when the block is damaged or does not fit: compare the result with
    /// `dwTailleDecompression`. Bytes after the block are ignored. Throws `CXExceptionMemory`.
    uint32_t dwDecompression(const uint8_t* pbySource, uint32_t dwSourceSize, uint8_t* pbyDestination,
                             uint32_t dwDestinationSize);

protected:
    virtual uint32_t _dwCompression() = 0;
    /// The whole block lies within the source, and its unpacked size within the destination.
    virtual uint32_t _dwDecompression() = 0;
    virtual void _EcritEntete(eCOMPRESSEURTYPE eMethod, uint32_t dwCodeBytes);

    uint32_t _dwCompresseCopie();
    uint32_t _dwDecompresseCopie();

    const uint8_t* m_pbySource = nullptr;
    uint32_t m_dwSourceSize = 0;
    uint8_t* m_pbyDestination = nullptr;
    uint32_t m_dwDestinationSize = 0;

private:
    uint32_t __dwRun(uint32_t (CCompresseurBase::*pfnOperation)(), const uint8_t* pbySource, uint32_t dwSourceSize,
                     uint8_t* pbyDestination, uint32_t dwDestinationSize);

    std::recursive_mutex m_clMutex;
};
