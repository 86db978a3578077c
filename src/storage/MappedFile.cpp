#include "storage/MappedFile.h"

#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "base/DiskFile.h"

namespace {

constexpr int64_t PageSize = 4096;
constexpr uint64_t MinMapping = 1 << 20;
constexpr uint32_t ZfsMagic = 0x2FC12FC1;

/// Those on which a mapping sees every write of every process at once.
constexpr uint32_t LocalFileSystems[] = {EXT4_SUPER_MAGIC,      TMPFS_MAGIC,      XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC,
                                         OVERLAYFS_SUPER_MAGIC, F2FS_SUPER_MAGIC, ZfsMagic};
/// Those on which rewriting a block never needs a new one.
constexpr uint32_t InPlaceFileSystems[] = {EXT4_SUPER_MAGIC, TMPFS_MAGIC};

bool bHasHoles(int hDescriptor) {
    const off_t oSize = lseek(hDescriptor, 0, SEEK_END);
    return oSize != 0 && lseek(hDescriptor, 0, SEEK_HOLE) < oSize;
}

}  // namespace

CMappedFile::CMappedFile() = default;

CMappedFile::~CMappedFile() {
    Detach();
}

void CMappedFile::xAttach(IXStream* piStream, CDiskFile* pclDisk) {
    Detach();
    m_piStream = CRef<IXStream>::Share(piStream);
    struct statfs stSystem;
    if (!pclDisk || fstatfs(pclDisk->hGetDescriptor(), &stSystem) != 0) return;
    const auto dwType = static_cast<uint32_t>(stSystem.f_type);
    const bool bHoles = bHasHoles(pclDisk->hGetDescriptor());
    // In memory, even reading a hole takes room.
    if (!std::ranges::count(LocalFileSystems, dwType) || (bHoles && dwType == TMPFS_MAGIC)) return;
    m_hDescriptor = pclDisk->hGetDescriptor();
    m_bWritesInPlace = bIsWritable(pclDisk->veGetAccess()) && std::ranges::count(InPlaceFileSystems, dwType) && !bHoles;
}

void CMappedFile::Detach() {
    for (const auto abyMapping : m_aMappings) munmap(abyMapping.data(), abyMapping.size());
    m_aMappings.clear();
    m_piStream.Reset();
    m_hDescriptor = -1;
    m_bWritesInPlace = false;
    m_pbyMapping = nullptr;
    m_oExtent = m_oMappedExtent = 0;
}

int64_t CMappedFile::xoMeasure() {
    SetExtent(m_piStream->xoGetSize());
    return m_oExtent;
}

void CMappedFile::SetExtent(int64_t oExtent) {
    const auto oReserved = [&] { return m_aMappings.empty() ? 0 : std::ssize(m_aMappings.back()); };
    if (m_hDescriptor != -1 && oExtent > oReserved()) {
        // Addresses are reserved well past the end, so that a growing file is seldom mapped again.
        const std::size_t nSize = std::max(MinMapping, 2 * std::bit_ceil(static_cast<uint64_t>(oExtent)));
        m_aMappings.reserve(m_aMappings.size() + 1);
        void* pMapping =
            mmap(nullptr, nSize, PROT_READ | (m_bWritesInPlace ? PROT_WRITE : 0), MAP_SHARED, m_hDescriptor, 0);
        if (pMapping == MAP_FAILED) {
            m_hDescriptor = -1;
        } else {
            m_pbyMapping = static_cast<uint8_t*>(pMapping);
            m_aMappings.emplace_back(m_pbyMapping, nSize);
        }
    }
    m_oExtent = oExtent;
    m_oMappedExtent = std::min<int64_t>(oExtent, oReserved());
}

uint32_t CMappedFile::xnRead(int64_t oOffset, void* pBuffer, uint32_t nSize) {
    if (nSize == 0) return 0;
    if (const uint8_t* pbyMappedBytes = pbyMapped(oOffset, nSize)) {
        std::memcpy(pBuffer, pbyMappedBytes, nSize);
        return nSize;
    }
    uint32_t nRead = 0;
    m_piStream->xRead(oOffset, pBuffer, nSize, &nRead);
    return nRead;
}

void CMappedFile::xWrite(int64_t oOffset, const void* pData, uint32_t nSize) {
    if (nSize == 0) return;
    if (uint8_t* pbyMappedBytes = m_bWritesInPlace ? pbyMapped(oOffset, nSize) : nullptr) {
        // What survives a killed process depends on the order of the writes.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        std::memcpy(pbyMappedBytes, pData, nSize);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return;
    }
    m_piStream->xWrite(oOffset, pData, nSize);
    if (oOffset + nSize > m_oExtent) SetExtent(oOffset + nSize);
}

bool CMappedFile::bWriteIsAtomic(int64_t oOffset, uint32_t nSize) const {
    return nSize == 1 || (!m_bWritesInPlace && oOffset / PageSize == (oOffset + nSize - 1) / PageSize);
}

void CMappedFile::xGrow(int64_t oSize) {
    constexpr int64_t Chunk = 64 * 1024;
    const std::vector<uint8_t> abyZeros(static_cast<std::size_t>(std::clamp<int64_t>(oSize - m_oExtent, 0, Chunk)));
    while (m_oExtent < oSize)
        xWrite(m_oExtent, abyZeros.data(), static_cast<uint32_t>(std::min(Chunk, oSize - m_oExtent)));
}

void CMappedFile::xTruncate(int64_t oSize) {
    SetExtent(std::min(oSize, m_oExtent));
    m_piStream->xSetSize(oSize);
}
