#pragma once

#include <array>
#include <cstdint>

#include "base/RZUnknown.h"

class CCrypt;
class CSimpleBuffer;

/// The ANSI X9.17 generator over a cipher, seeded by the kernel. It holds no lock.
class CRZRandom : public CRZUnknown {
public:
    static constexpr uint32_t BlockSize = 8;

    /// The cipher must outlive the generator, which replaces its key. Throws as `Reseed`.
    explicit CRZRandom(CCrypt* pclCipher);

    /// Throws a `CXError` when the system gives no random bytes.
    void Reseed();
    uint8_t GenerateByte();
    /// Resizes `pclOut` to `dwBlocks` blocks and fills it; returns `dwBlocks`.
    uint32_t GenerateBlock(CSimpleBuffer* pclOut, uint32_t dwBlocks);

private:
    uint64_t __llEncipher(uint64_t llBlock);
    void __MixTime(int64_t llTime);
    void __NextBlock();

    CCrypt* m_pclCipher;
    uint64_t m_llSeed = 0;
    uint64_t m_llDateTime = 0;
    uint32_t m_dwBytesLeft = 0;
    std::array<uint8_t, BlockSize> m_abyOutput{};
};
