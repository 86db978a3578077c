#include "storage/Checksum.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/LittleEndian.h"

#ifdef __x86_64__
#include <nmmintrin.h>
#endif

namespace {

using ByteTable = std::array<uint32_t, 256>;

constexpr ByteTable adwTable = [] {
    constexpr uint32_t Polynomial = 0x82F63B78;
    ByteTable adwMade{};
    for (uint32_t i = 0; i < adwMade.size(); ++i) {
        uint32_t dwValue = i;
        for (int nBit = 0; nBit < 8; ++nBit) dwValue = (dwValue >> 1) ^ (dwValue & 1 ? Polynomial : 0);
        adwMade[i] = dwValue;
    }
    return adwMade;
}();

uint32_t dwByTable(const uint8_t* pby, std::size_t nSize, uint32_t dwCrc) {
    for (; nSize > 0; --nSize) dwCrc = (dwCrc >> 8) ^ adwTable[(dwCrc ^ *pby++) & 0xFF];
    return dwCrc;
}

#ifdef __x86_64__

// The instruction takes three cycles but starts one a cycle, so three stripes are summed side by side.
constexpr std::size_t Stripe = 168;

/// What a stripe of zeros makes of each byte of a running sum.
constexpr std::array<ByteTable, 4> aadwShift = [] {
    std::array<ByteTable, 4> aadwMade{};
    for (int nBit = 0; nBit < 32; ++nBit) {
        uint32_t dwValue = 1U << nBit;
        for (std::size_t i = 0; i < Stripe; ++i) dwValue = (dwValue >> 8) ^ adwTable[dwValue & 0xFF];
        for (uint32_t i = 0; i < 256; ++i)
            if (i >> (nBit % 8) & 1) aadwMade[nBit / 8][i] ^= dwValue;
    }
    return aadwMade;
}();

uint32_t dwPastStripe(uint64_t llCrc) {
    return aadwShift[0][llCrc & 0xFF] ^ aadwShift[1][llCrc >> 8 & 0xFF] ^ aadwShift[2][llCrc >> 16 & 0xFF] ^
           aadwShift[3][llCrc >> 24 & 0xFF];
}

__attribute__((target("sse4.2"))) uint32_t dwByInstruction(const uint8_t* pby, std::size_t nSize, uint64_t llCrc) {
    for (; nSize >= 3 * Stripe; nSize -= 3 * Stripe, pby += 3 * Stripe) {
        uint64_t llSecond = 0;
        uint64_t llThird = 0;
        for (std::size_t i = 0; i < Stripe; i += 8) {
            llCrc = _mm_crc32_u64(llCrc, LoadLE<uint64_t>(pby + i));
            llSecond = _mm_crc32_u64(llSecond, LoadLE<uint64_t>(pby + Stripe + i));
            llThird = _mm_crc32_u64(llThird, LoadLE<uint64_t>(pby + 2 * Stripe + i));
        }
        llCrc = dwPastStripe(dwPastStripe(llCrc) ^ llSecond) ^ llThird;
    }
    for (; nSize >= 8; nSize -= 8, pby += 8) llCrc = _mm_crc32_u64(llCrc, LoadLE<uint64_t>(pby));
    // The last bytes by the instruction too: by the table, those of a record's place took twice as long as its words.
    auto dwCrc = static_cast<uint32_t>(llCrc);
    if (nSize & 4) {
        dwCrc = _mm_crc32_u32(dwCrc, LoadLE<uint32_t>(pby));
        pby += 4;
    }
    if (nSize & 2) {
        dwCrc = _mm_crc32_u16(dwCrc, LoadLE<uint16_t>(pby));
        pby += 2;
    }
    if (nSize & 1) dwCrc = _mm_crc32_u8(dwCrc, *pby);
    return dwCrc;
}

#endif

}  // namespace

uint32_t dwChecksum(const void* pData, std::size_t nSize, uint32_t dwSoFar) {
    const auto* pby = static_cast<const uint8_t*>(pData);
#ifdef __x86_64__
    if (__builtin_cpu_supports("sse4.2")) return ~dwByInstruction(pby, nSize, ~dwSoFar);
#endif
    return ~dwByTable(pby, nSize, ~dwSoFar);
}

namespace {

/// Past no bytes a register stays as it is: each byte of it gives itself.
constexpr CChecksumShift::Tables aadwPastNothing = [] {
    CChecksumShift::Tables aadwMade{};
    for (uint32_t nByte = 0; nByte < 4; ++nByte)
        for (uint32_t i = 0; i < 256; ++i) aadwMade[nByte][i] = i << (8 * nByte);
    return aadwMade;
}();

}  // namespace

CChecksumShift::CChecksumShift(std::size_t nZeros) : m_nZeros(nZeros) {
    if (nZeros == 0) {
        // Owns nothing: the constant lives as long as the program.
        m_paadwByByte = std::shared_ptr<const Tables>(std::shared_ptr<const Tables>(), &aadwPastNothing);
        return;
    }
    constexpr std::size_t Chunk = 256;
    static constexpr std::array<uint8_t, Chunk> abyZeros{};
    auto paadwMade = std::make_shared<Tables>();
    Tables& aadwByByte = *paadwMade;
    for (int nBit = 0; nBit < 32; ++nBit) {
        // A running sum is carried by the raw register, without the complements at both ends.
        uint32_t dwRegister = 1U << nBit;
        for (std::size_t nDone = 0; nDone < nZeros; nDone += Chunk)
            dwRegister = ~dwChecksum(abyZeros.data(), std::min(Chunk, nZeros - nDone), ~dwRegister);
        for (uint32_t i = 0; i < 256; ++i)
            if (i >> (nBit % 8) & 1) aadwByByte[nBit / 8][i] ^= dwRegister;
    }
    m_paadwByByte = std::move(paadwMade);
}

uint32_t dwChecksumOfChange(uint32_t dwFormer, const void* pOld, const void* pNew, std::size_t nSize,
                            const CChecksumShift& clAfter) {
    // The sum of the change alone, from a register of zeros, which the bytes before it leave at zero, carried past
    // the bytes after it: that is what the change adds to the sum of the whole.
    constexpr std::size_t Chunk = 64;
    const auto* pbyOld = static_cast<const uint8_t*>(pOld);
    const auto* pbyNew = static_cast<const uint8_t*>(pNew);
    std::array<uint8_t, Chunk> abyChange;
    uint32_t dwRegister = 0;
    for (std::size_t nDone = 0; nDone < nSize; nDone += Chunk) {
        const std::size_t nPart = std::min(Chunk, nSize - nDone);
        std::size_t i = 0;
        // By words, then bytes: a record's header is a word or two.
        for (; i + 8 <= nPart; i += 8)
            StoreLE<uint64_t>(&abyChange[i],
                              LoadLE<uint64_t>(pbyOld + nDone + i) ^ LoadLE<uint64_t>(pbyNew + nDone + i));
        for (; i < nPart; ++i) abyChange[i] = pbyOld[nDone + i] ^ pbyNew[nDone + i];
        dwRegister = ~dwChecksum(abyChange.data(), nPart, ~dwRegister);
    }
    return dwFormer ^ clAfter.dwPast(dwRegister);
}
