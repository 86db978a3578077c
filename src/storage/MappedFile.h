#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/Ref.h"

class CDiskFile;
class IXStream;

/// A word that processes share through a mapping, loaded or stored without a fence. False when its page cannot be
/// reached, as in a file that another program has cut short.
bool bLoadMappedWord(const uint64_t* pllWord, uint64_t* pllValue);
bool bStoreMappedWord(uint64_t* pllWord, uint64_t llValue);
bool bLoadMappedByte(const uint8_t* pbyByte, uint8_t* pbyValue);

/// How the bytes of a file are best transferred: through a shared mapping or by the system's calls, and when mapped,
/// written through the mapping or by the system's calls.
struct stTransfer {
    bool bMapped = false;
    bool bWritesInPlace = false;
};
/// The transfer that is safe for a file of the file system `dwFileSystem` (as statfs gives its type), with or without
/// holes, open for writing or only for reading.
stTransfer stChooseTransfer(uint32_t dwFileSystem, bool bHoles, bool bWritable);

/// Transfers bytes to and from a file with the fewest system calls that are safe on its file system.
///
/// A local file is read through a shared mapping. It is written through it only where no block can be missing or be
/// copied on write, so that a full disk cannot turn into a signal; it always grows by a real write. Either way the
/// bytes are the system's when the call returns, and survive the process.
class CMappedFile {
public:
    CMappedFile();
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    /// `pclDisk` is the stream itself, or null when that is not a disk file or is not to be mapped.
    void xAttach(IXStream* piStream, CDiskFile* pclDisk);
    void Detach();

    /// Asks the system for the size, and makes it the extent.
    int64_t xoMeasure();
    /// The bytes below the extent exist. The caller keeps others from shortening the file while it uses them.
    void SetExtent(int64_t oExtent);
    int64_t oGetExtent() const { return m_oExtent; }

    /// The address of a range inside the extent, good until Detach; null when it is not mapped. A page that cannot be
    /// read ends the process where it is touched directly; xnRead, bReadMapped and the word accesses above turn that
    /// into a failure.
    uint8_t* pbyMapped(int64_t oOffset, uint32_t nSize) const {
        return oOffset >= 0 && oOffset <= m_oMappedExtent - nSize ? m_pbyMapping + oOffset : nullptr;
    }
    bool bWritesInPlace() const { return m_bWritesInPlace; }

    /// Copies a mapped range without a system call. False when it is not mapped or cannot be read.
    bool bReadMapped(int64_t oOffset, void* pBuffer, uint32_t nSize) const;
    /// The same for two little-endian 64-bit words, with one guard for both.
    bool bReadMappedWords(int64_t oFirst, int64_t oSecond, uint64_t* pllFirst, uint64_t* pllSecond) const;
    /// The same for two ranges, with one guard for both.
    bool bReadMappedTwo(int64_t oFirst, void* pFirst, uint32_t nFirst, int64_t oSecond, void* pSecond,
                        uint32_t nSecond) const;
    /// Returns the number of bytes that were there.
    uint32_t xnRead(int64_t oOffset, void* pBuffer, uint32_t nSize);
    void xWrite(int64_t oOffset, const void* pData, uint32_t nSize);
    /// Writes the first range, then the second, as two calls of xWrite would, with one guard for both where both are
    /// written through the mapping.
    void xWriteTwo(int64_t oFirst, const void* pFirst, uint32_t nFirst, int64_t oSecond, const void* pSecond,
                   uint32_t nSecond);
    /// Whether a killed process leaves that write either done or not begun.
    bool bWriteIsAtomic(int64_t oOffset, uint32_t nSize) const;
    /// Writes zeros from the extent up to `oSize`.
    void xGrow(int64_t oSize);
    void xTruncate(int64_t oSize);
    /// Moves with every write, cut and attachment through this object: bytes read while it stays are still there.
    uint64_t llGetWrites() const { return m_llWrites; }

private:
    [[noreturn]] void __xThrowLostWrite() const;

    CRef<IXStream> m_piStream;
    int m_hDescriptor = -1;  ///< -1 when the file is not to be mapped
    bool m_bWritesInPlace = false;
    uint8_t* m_pbyMapping = nullptr;
    int64_t m_oExtent = 0;
    int64_t m_oMappedExtent = 0;
    uint64_t m_llWrites = 0;
    std::vector<std::span<uint8_t>> m_aMappings;  ///< the last is the one in use
};
