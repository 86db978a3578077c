#pragma once

#include <array>

#include "base/CryptRC5.h"
#include "base/MessageDigest.h"

/// The engine's 160-bit digest: the padding of SHA-1 around `CCryptRC5::HashLoop`. Its results are not SHA-1's.
class CSHA160 : public IMessageDigest {
public:
    static constexpr uint32_t DigestSize = 20;

    void AddData(const uint8_t* pbyData, uint32_t dwSize) override;
    void FinalDigest(uint8_t* pbyDigest) override;
    void Reset() override;
    uint32_t dwGetDigestSize() const override { return DigestSize; }

    /// Writes the word big-endian.
    static void Word2Bytes(uint32_t dwWord, uint8_t* pbyTarget);

protected:
    virtual void _Transform();

private:
    std::array<uint8_t, CCryptRC5::HashBlockSize> m_abyBlock{};
    CCryptRC5::HashState m_adwChain = CCryptRC5::InitialHashState;
    uint64_t m_llMessageBytes = 0;
};
