#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

/// CRC-32C, the checksum of every header, node and memo block. Passing the checksum of some bytes as `dwSoFar` gives
/// that of those bytes followed by these. Uses the processor's instruction where there is one.
uint32_t dwChecksum(const void* pData, std::size_t nSize, uint32_t dwSoFar = 0);

/// Carries a running sum past a given count of zero bytes, by four looks in tables made for that count. The tables
/// for no bytes are a constant that every object shares, so that making one costs nothing until a count is given;
/// copies share their tables, which nothing changes once made.
class CChecksumShift {
public:
    using Tables = std::array<std::array<uint32_t, 256>, 4>;

    explicit CChecksumShift(std::size_t nZeros = 0);
    std::size_t nGetZeros() const { return m_nZeros; }
    uint32_t dwPast(uint32_t dwRegister) const {
        const Tables& aadwByByte = *m_paadwByByte;
        return aadwByByte[0][dwRegister & 0xFF] ^ aadwByByte[1][dwRegister >> 8 & 0xFF] ^
               aadwByByte[2][dwRegister >> 16 & 0xFF] ^ aadwByByte[3][dwRegister >> 24];
    }

private:
    std::size_t m_nZeros;
    std::shared_ptr<const Tables> m_paadwByByte;
};

/// The checksum of bytes whose checksum was `dwFormer`, once `nSize` of them change from `pOld` to `pNew` and as many
/// others follow them as `clAfter` was made for: the sum is linear, so the bytes that stay the same are not read.
uint32_t dwChecksumOfChange(uint32_t dwFormer, const void* pOld, const void* pNew, std::size_t nSize,
                            const CChecksumShift& clAfter);
