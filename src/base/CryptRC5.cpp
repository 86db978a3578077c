/*
 * Ciphers data in place in chained 8-byte blocks, then chains the remaining bytes one at a time
 * through a 4-bit variant of the same rounds. Crypt and Uncrypt first go through __PrepareKey,
 * which makes sure that m_adwTable matches the key in use; the block and byte methods read that
 * table unchecked. BuildCryptKeyAnsi stands apart from this state: it hashes a password with
 * HashLoop and touches neither the table nor the object's key.
 */
#include "base/CryptRC5.h"

#include <algorithm>
#include <bit>
#include <new>

#include "base/LittleEndian.h"
#include "base/XMalloc.h"

namespace {

constexpr uint32_t P32 = 0xB7E15163;
constexpr uint32_t Q32 = 0x9E3779B9;

uint32_t dwRotateLeft(uint32_t dwValue, uint32_t dwCount) {
    return std::rotl(dwValue, static_cast<int>(dwCount % 32));
}

uint32_t dwRotateRight(uint32_t dwValue, uint32_t dwCount) {
    return std::rotr(dwValue, static_cast<int>(dwCount % 32));
}

uint32_t dwRotateNibbleLeft(uint32_t dwValue, uint32_t dwCount) {
    // Bits above the lowest four are ignored, so callers need not mask. 9 (1001) by 1 is shifted
    // to 18, and the bit pushed out comes back at the bottom: 3 (0011).
    const uint32_t dwShifted = (dwValue % 16) << (dwCount % 4);
    return (dwShifted | dwShifted >> 4) % 16;
}

uint32_t dwRotateNibbleRight(uint32_t dwValue, uint32_t dwCount) {
    // A count that is a multiple of 4 gives 4 here, which the left rotation reduces to 0.
    return dwRotateNibbleLeft(dwValue, 4 - dwCount % 4);
}

}  // namespace

// At least one round gives the table at least four words, as many as the key has; the step count
// in __bInitTableCle relies on that.
CCryptRC5::CCryptRC5(int nRounds) : m_nRounds(static_cast<std::size_t>(std::max(nRounds, 1))) {}

bool CCryptRC5::bSetCryptKey(const CryptKey* pKey) {
    // Buffers pass their key with every record and every node.
    if (!m_adwTable.empty() && *pKey == m_abyKey) return true;
    // The key is stored first because the expansion reads m_abyKey. If the first allocation fails,
    // the table stays empty, and the next call tries again even with the same key.
    return CCrypt::bSetCryptKey(pKey) && __bInitTableCle();
}

bool CCryptRC5::bSetPassword(const char* pszPassword) {
    CryptKey abyKey;
    BuildCryptKey(&abyKey, pszPassword);
    return bSetCryptKey(&abyKey);
}

void CCryptRC5::__PrepareKey(const CryptKey* pKey) {
    // A null key still goes through bSetCryptKey, because the object's own key may not have been
    // expanded yet.
    if (!bSetCryptKey(pKey ? pKey : &m_abyKey)) throw CXExceptionMemory();
}

bool CCryptRC5::__bInitTableCle() {
    const std::size_t nWords = 2 * m_nRounds + 2;
    try {
        m_adwTable.resize(nWords);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < nWords; ++i) m_adwTable[i] = P32 + static_cast<uint32_t>(i) * Q32;

    std::array<uint32_t, 4> adwKey;
    for (std::size_t i = 0; i < adwKey.size(); ++i) adwKey[i] = LoadLE<uint32_t>(&m_abyKey[4 * i]);

    uint32_t dwA = 0;
    uint32_t dwB = 0;
    // Three passes over the table, while the key words come round more often: 12 rounds make 26
    // table words and 78 steps. Each step feeds on the results of the one before, so the order is
    // fixed.
    for (std::size_t i = 0; i < 3 * nWords; ++i) {
        uint32_t& dwTableWord = m_adwTable[i % nWords];
        uint32_t& dwKeyWord = adwKey[i % adwKey.size()];
        dwA = dwTableWord = dwRotateLeft(dwTableWord + dwA + dwB, 3);
        dwB = dwKeyWord = dwRotateLeft(dwKeyWord + dwA + dwB, dwA + dwB);
    }
    return true;
}

CCryptRC5::stBlock CCryptRC5::__CryptBlock(stBlock stPlain) const {
    // The second word takes the part of A, and the result is exchanged back in the same way;
    // __UncryptBlock must mirror both.
    uint32_t dwA = stPlain.dwSecond + m_adwTable[0];
    uint32_t dwB = stPlain.dwFirst + m_adwTable[1];
    for (std::size_t i = 1; i <= m_nRounds; ++i) {
        dwA = dwRotateLeft(dwA ^ dwB, dwB) + m_adwTable[2 * i];
        dwB = dwRotateLeft(dwB ^ dwA, dwA) + m_adwTable[2 * i + 1];
    }
    return {dwB, dwA};
}

CCryptRC5::stBlock CCryptRC5::__UncryptBlock(stBlock stCoded) const {
    uint32_t dwA = stCoded.dwSecond;
    uint32_t dwB = stCoded.dwFirst;
    // Rounds are undone from last to first, and B before A, because Crypt computed B from the
    // finished A.
    for (std::size_t i = m_nRounds; i > 0; --i) {
        dwB = dwRotateRight(dwB - m_adwTable[2 * i + 1], dwA) ^ dwA;
        dwA = dwRotateRight(dwA - m_adwTable[2 * i], dwB) ^ dwB;
    }
    return {dwB - m_adwTable[1], dwA - m_adwTable[0]};
}

uint8_t CCryptRC5::__CryptByte(uint8_t byPlain) const {
    // The high half of the byte is A and the low half B: 0xA7 starts from 10 and 7. Only the low
    // four bits of each table word count.
    uint32_t dwA = (byPlain / 16U + m_adwTable[0]) % 16;
    uint32_t dwB = (byPlain % 16U + m_adwTable[1]) % 16;
    for (std::size_t i = 1; i <= m_nRounds; ++i) {
        dwA = (dwRotateNibbleLeft(dwA ^ dwB, dwB) + m_adwTable[2 * i]) % 16;
        dwB = (dwRotateNibbleLeft(dwB ^ dwA, dwA) + m_adwTable[2 * i + 1]) % 16;
    }
    return static_cast<uint8_t>(dwA * 16 + dwB);
}

uint8_t CCryptRC5::__UncryptByte(uint8_t byCoded) const {
    uint32_t dwA = byCoded / 16U;
    uint32_t dwB = byCoded % 16U;
    for (std::size_t i = m_nRounds; i > 0; --i) {
        dwB = dwRotateNibbleRight(dwB - m_adwTable[2 * i + 1], dwA) ^ dwA;
        dwA = dwRotateNibbleRight(dwA - m_adwTable[2 * i], dwB) ^ dwB;
    }
    // The subtraction may wrap below zero without harm, as 16 divides 2^32: 3 - 5 leaves 14 modulo
    // 16.
    return static_cast<uint8_t>((dwA - m_adwTable[0]) % 16 * 16 + (dwB - m_adwTable[1]) % 16);
}

void CCryptRC5::Crypt(uint8_t* pbyData, uint32_t dwSize, const CryptKey* pKey) {
    __PrepareKey(pKey);
    stBlock stPrevious;
    for (; dwSize >= BlockSize; pbyData += BlockSize, dwSize -= BlockSize) {
        stPrevious = __CryptBlock(
            {LoadLE<uint32_t>(pbyData) ^ stPrevious.dwFirst, LoadLE<uint32_t>(pbyData + 4) ^ stPrevious.dwSecond});
        StoreLE<uint32_t>(pbyData, stPrevious.dwFirst);
        StoreLE<uint32_t>(pbyData + 4, stPrevious.dwSecond);
    }
    // The tail is chained from the first byte of the last coded block, or from zero when there was
    // no whole block. Of 21 bytes, the last 5 form the tail, and byte 16 is combined with coded
    // byte 8.
    auto byPrevious = static_cast<uint8_t>(stPrevious.dwFirst);
    for (uint32_t i = 0; i < dwSize; ++i) byPrevious = pbyData[i] = __CryptByte(pbyData[i] ^ byPrevious);
}

void CCryptRC5::Uncrypt(uint8_t* pbyData, uint32_t dwSize, const CryptKey* pKey) {
    __PrepareKey(pKey);
    stBlock stPrevious;
    for (; dwSize >= BlockSize; pbyData += BlockSize, dwSize -= BlockSize) {
        // Kept aside because the block is overwritten in place, while the next one needs its coded
        // form.
        const stBlock stCoded{LoadLE<uint32_t>(pbyData), LoadLE<uint32_t>(pbyData + 4)};
        const stBlock stPlain = __UncryptBlock(stCoded);
        StoreLE<uint32_t>(pbyData, stPlain.dwFirst ^ stPrevious.dwFirst);
        StoreLE<uint32_t>(pbyData + 4, stPlain.dwSecond ^ stPrevious.dwSecond);
        stPrevious = stCoded;
    }
    auto byPrevious = static_cast<uint8_t>(stPrevious.dwFirst);
    for (uint32_t i = 0; i < dwSize; ++i) {
        const uint8_t byCoded = pbyData[i];
        pbyData[i] = __UncryptByte(byCoded) ^ byPrevious;
        byPrevious = byCoded;
    }
}

void CCryptRC5::BuildCryptKeyAnsi(CryptKey* pKey, const char* pszPassword) {
    const std::size_t nLength = std::strlen(pszPassword);
    // Room for the text and a 4-byte length: 60 characters fill one block, 61 need two. At exactly
    // 60 the length covers the marker byte, so the marker must be written first.
    const std::size_t nBlocks = (nLength + sizeof(uint32_t) + HashBlockSize - 1) / HashBlockSize;
    std::vector<uint8_t> abyMessage(nBlocks * HashBlockSize);
    std::copy_n(pszPassword, nLength, abyMessage.begin());
    abyMessage[nLength] = 1;
    StoreLE<uint32_t>(&abyMessage[abyMessage.size() - sizeof(uint32_t)], static_cast<uint32_t>(nLength));

    // Unlike a digest, the working values run on from one block to the next.
    HashState adwChain = InitialHashState;
    HashState adwWorking = InitialHashState;
    for (std::size_t nBlock = 0; nBlock < nBlocks; ++nBlock) {
        HashLoop(&abyMessage[nBlock * HashBlockSize], adwWorking);
        for (std::size_t i = 0; i < adwChain.size(); ++i) adwChain[i] += adwWorking[i];
    }
    // The fifth word of the chain is left out, as a key has only 16 bytes.
    for (std::size_t i = 0; i < 4; ++i) StoreLE<uint32_t>(&(*pKey)[4 * i], adwChain[i]);
}

void CCryptRC5::HashLoop(const uint8_t* pbyBlock, HashState& adwWorking) {
    std::array<uint32_t, 80> adwWords;
    for (std::size_t i = 0; i < 16; ++i) adwWords[i] = LoadLE<uint32_t>(pbyBlock + 4 * i);
    for (std::size_t i = 16; i < adwWords.size(); ++i)
        adwWords[i] = adwWords[i - 3] ^ adwWords[i - 8] ^ adwWords[i - 14] ^ adwWords[i - 16];

    for (std::size_t i = 0; i < adwWords.size(); ++i) {
        // These are copies, so the assignment at the end of the step cannot disturb them.
        const auto [dwA, dwB, dwC, dwD, dwE] = adwWorking;
        uint32_t dwMixed = std::rotl(dwA, 5) + dwE + adwWords[i];
        switch (i / 20) {
        case 0: dwMixed += ((dwB & dwC) | (~dwB & dwD)) + 0x5A827999; break;
        case 1: dwMixed += (dwB ^ dwC ^ dwD) + 0x6ED9EBA1; break;
        case 2: dwMixed += ((dwB & dwC) | (dwB & dwD) | (dwC & dwD)) + 0x8F1BBCDC; break;
        default: dwMixed += (dwB ^ dwC ^ dwD) + 0xCA62C1D6; break;
        }
        // The values from before the block are not added back here; that is left to the caller.
        adwWorking = {dwMixed, dwA, std::rotl(dwB, 30), dwC, dwD};
    }
}
