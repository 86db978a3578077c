#pragma once

#include <array>
#include <vector>

#include "base/Crypt.h"

/// RC5 on 32-bit words, with the two words of a block exchanged. Blocks are chained from a zero block, and the bytes
/// after the last whole block go through RC5 on 4-bit words. A key given to `Crypt` or `Uncrypt` stays set.
class CCryptRC5 : public CCrypt {
public:
    static constexpr uint32_t BlockSize = 8;
    static constexpr uint32_t HashBlockSize = 64;
    using HashState = std::array<uint32_t, 5>;
    static constexpr HashState InitialHashState = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

    explicit CCryptRC5(int nRounds);

    using CCrypt::bSetCryptKey;
    bool bSetCryptKey(const CryptKey* pKey) override;
    bool bSetPassword(const char* pszPassword) override;
    void Crypt(uint8_t* pbyData, uint32_t dwSize, const CryptKey* pKey) override;
    void Uncrypt(uint8_t* pbyData, uint32_t dwSize, const CryptKey* pKey) override;
    void BuildCryptKeyAnsi(CryptKey* pKey, const char* pszPassword) override;

    /// The 80 steps of SHA-1 over one 64-byte block, except that the words are read little-endian and expanded
    /// without rotation. Stored keys and digests depend on both differences.
    static void HashLoop(const uint8_t* pbyBlock, HashState& adwWorking);

private:
    struct stBlock {
        uint32_t dwFirst = 0;
        uint32_t dwSecond = 0;
    };

    void __PrepareKey(const CryptKey* pKey);
    bool __bInitTableCle();
    stBlock __CryptBlock(stBlock stPlain) const;
    stBlock __UncryptBlock(stBlock stCoded) const;
    uint8_t __CryptByte(uint8_t byPlain) const;
    uint8_t __UncryptByte(uint8_t byCoded) const;

    std::size_t m_nRounds;
    /// The expansion of `m_abyKey`; empty until it is first needed.
    std::vector<uint32_t> m_adwTable;
};
