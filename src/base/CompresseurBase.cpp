/*
 * Writes and checks the block headers, and runs the derived class's coding on one set of buffers
 * at a time. Decompression first validates the header against the source and destination sizes,
 * then hands over to the virtual operation through a common locked runner. The operations take no
 * arguments: they read the buffers from members that the runner fills in under the lock.
 */
#include "base/CompresseurBase.h"

#include <algorithm>

#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/XMalloc.h"

namespace {

constexpr uint32_t BodySizeOffset = 1;
constexpr uint32_t UnpackedSizeOffset = 5;
constexpr uint32_t ReservedOffset = 9;
// Covers the 5-byte stored header, so a plain copy of the source fits with 2 bytes to spare.
constexpr uint32_t CompressionSlack = 7;

/// 0 for an unknown method.
uint32_t dwHeaderSize(uint8_t byMethod) {
    switch (eCOMPRESSEURTYPE{byMethod}) {
    case eCOMPRESSEURTYPE::Stored: return CCompresseurBase::StoredHeaderSize;
    case eCOMPRESSEURTYPE::Foreign:
    case eCOMPRESSEURTYPE::ZLW: return CCompresseurBase::PackedHeaderSize;
    default: return 0;
    }
}

/// A code takes more than a byte, and the n-th code stands for at most n bytes.
uint64_t llLongestOutput(uint64_t llCodeBytes) {
    // Three code bytes give at most 3 * 4 / 2 = 6 bytes. For any 32-bit count the product stays
    // within 64 bits.
    return llCodeBytes * (llCodeBytes + 1) / 2;
}

}  // namespace

uint32_t CCompresseurBase::dwTailleEntree(const uint8_t* pbyBlock) const {
    const uint64_t llHeader = dwHeaderSize(pbyBlock[0]);
    if (llHeader == 0) return InvalidSize;
    // Added in 64 bits, since a body size of 0xFFFFFFFF plus 5 would wrap to 4 in 32 bits.
    return static_cast<uint32_t>(
        std::min<uint64_t>(llHeader + LoadLE<uint32_t>(pbyBlock + BodySizeOffset), InvalidSize));
}

uint32_t CCompresseurBase::dwTailleDecompression(const uint8_t* pbyBlock, uint32_t dwSize) const {
    const uint32_t dwHeader = dwSize > 0 ? dwHeaderSize(pbyBlock[0]) : 0;
    if (dwHeader == 0 || dwSize < dwHeader) return InvalidSize;
    const auto dwBodySize = LoadLE<uint32_t>(pbyBlock + BodySizeOffset);
    // The check above keeps this subtraction from wrapping. A stored body of 10 bytes needs a
    // `dwSize` of at least 15.
    if (dwBodySize > dwSize - dwHeader) return InvalidSize;
    if (dwHeader == StoredHeaderSize) return dwBodySize;
    const auto dwUnpacked = LoadLE<uint32_t>(pbyBlock + UnpackedSizeOffset);
    return dwUnpacked <= llLongestOutput(dwBodySize) ? dwUnpacked : InvalidSize;
}

uint32_t CCompresseurBase::dwTailleBufferCompression(uint32_t dwSize) const {
    if (dwSize > InvalidSize - CompressionSlack) throw CXExceptionMemory();
    return dwSize + CompressionSlack;
}

uint32_t CCompresseurBase::dwCompression(const uint8_t* pbySource, uint32_t dwSourceSize, uint8_t* pbyDestination,
                                         uint32_t dwDestinationSize) {
    return __dwRun(&CCompresseurBase::_dwCompression, pbySource, dwSourceSize, pbyDestination, dwDestinationSize);
}

uint32_t CCompresseurBase::dwDecompression(const uint8_t* pbySource, uint32_t dwSourceSize, uint8_t* pbyDestination,
                                           uint32_t dwDestinationSize) {
    const uint32_t dwUnpacked = dwTailleDecompression(pbySource, dwSourceSize);
    if (dwUnpacked == InvalidSize || dwUnpacked > dwDestinationSize) return 0;
    // Narrows the source to the block itself, so the operation never sees the bytes that follow
    // it.
    const uint32_t dwBlockSize = dwTailleEntree(pbySource);
    return __dwRun(&CCompresseurBase::_dwDecompression, pbySource, dwBlockSize, pbyDestination, dwDestinationSize);
}

uint32_t CCompresseurBase::__dwRun(uint32_t (CCompresseurBase::*pfnOperation)(), const uint8_t* pbySource,
                                   uint32_t dwSourceSize, uint8_t* pbyDestination, uint32_t dwDestinationSize) {
    const std::lock_guard clLock(m_clMutex);
    m_pbySource = pbySource;
    m_dwSourceSize = dwSourceSize;
    m_pbyDestination = pbyDestination;
    m_dwDestinationSize = dwDestinationSize;
    // Declared after the lock, so the pointer is cleared before the mutex is released, even when
    // the operation throws.
    const ScopeExit clForgetSource([this] { m_pbySource = nullptr; });
    return (this->*pfnOperation)();
}

void CCompresseurBase::_EcritEntete(eCOMPRESSEURTYPE eMethod, uint32_t dwCodeBytes) {
    m_pbyDestination[0] = static_cast<uint8_t>(eMethod);
    if (eMethod == eCOMPRESSEURTYPE::Stored) {
        // A stored body is the source itself, so `dwCodeBytes` is ignored.
        StoreLE<uint32_t>(m_pbyDestination + BodySizeOffset, m_dwSourceSize);
        return;
    }
    StoreLE<uint32_t>(m_pbyDestination + BodySizeOffset, dwCodeBytes);
    StoreLE<uint32_t>(m_pbyDestination + UnpackedSizeOffset, m_dwSourceSize);
    StoreLE<uint16_t>(m_pbyDestination + ReservedOffset, 0);
}

uint32_t CCompresseurBase::_dwCompresseCopie() {
    _EcritEntete(eCOMPRESSEURTYPE::Stored, 0);
    std::copy_n(m_pbySource, m_dwSourceSize, m_pbyDestination + StoredHeaderSize);
    return m_dwSourceSize + StoredHeaderSize;
}

uint32_t CCompresseurBase::_dwDecompresseCopie() {
    // Relies on the checks already made by `dwDecompression`; an `InvalidSize` here would become
    // the copy length.
    const uint32_t dwSize = dwTailleDecompression(m_pbySource, m_dwSourceSize);
    std::copy_n(m_pbySource + StoredHeaderSize, dwSize, m_pbyDestination);
    return dwSize;
}
