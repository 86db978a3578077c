/*
 * Ciphers bytes in place in a single run along the data, mixing them with their predecessors, with
 * their mirror positions at the other end and with key bytes; Uncrypt takes the same steps
 * backwards. BuildCryptKeyAnsi uses Crypt itself, under a fixed key, to turn a password into a
 * key, so a change to Crypt also changes the derived keys.
 */
#include "base/CryptHomeMade.h"

#include <algorithm>
#include <vector>

#include "base/LittleEndian.h"

namespace {

// These two tables are part of the file formats: with other values no protected file can be read.
constexpr CryptKey InitialKey = {0x5B, 0xE2, 0x19, 0x8C, 0x74, 0xA7, 0x3D, 0xC0,
                                 0x96, 0x0F, 0xD8, 0x61, 0x2A, 0xF3, 0x4E, 0xB5};
constexpr CryptKey PasswordMixingKey = {0xC7, 0x38, 0xAD, 0x52, 0x0B, 0xE9, 0x84, 0x1F,
                                        0x6C, 0xD1, 0x27, 0x9A, 0xF0, 0x45, 0xBE, 0x73};

constexpr uint8_t LoneByteOffset = 203;
constexpr uint8_t MiddleByteOffset = 17;
constexpr int FirstCharacterModulus = 29;

uint8_t byLoneByteMask(const CryptKey& abyKey) {
    uint32_t dwSum = 0;
    for (std::size_t i = 0; i < abyKey.size(); i += sizeof dwSum) dwSum += LoadLE<uint32_t>(&abyKey[i]);
    // Adds the third byte of the sum to its lowest: 0x12345678 gives 0x78 + 0x34 = 0xAC.
    return static_cast<uint8_t>(dwSum + (dwSum >> 16));
}

}  // namespace

bool CCryptHomeMade::bSetPassword(const char* pszPassword) {
    BuildCryptKey(&m_abyKey, pszPassword);
    return true;
}

void CCryptHomeMade::Crypt(uint8_t* pbyData, uint32_t dwSize, const CryptKey* pKey) {
    if (dwSize == 0) return;
    const CryptKey abyKey = pKey ? *pKey : m_abyKey;
    if (dwSize == 1) {
        // With a mask of 0x10, byte 65 becomes 268 - 256 = 12, then 28; Uncrypt gets 12 back from
        // the XOR and 65 from the subtraction modulo 256.
        pbyData[0] = static_cast<uint8_t>((pbyData[0] + LoneByteOffset) ^ byLoneByteMask(abyKey));
        return;
    }
    pbyData[0] = static_cast<uint8_t>((pbyData[dwSize - 1] + pbyData[0]) ^ abyKey[15]);
    for (uint32_t i = 1; i < dwSize; ++i) {
        const uint32_t dwKeyIndex = (i - 1) % 16;
        uint8_t& byLeft = pbyData[i];
        uint8_t& byRight = pbyData[dwSize - 1 - i];
        // Both references meet on the middle byte of an odd length, such as i = 1 of 3. Adding
        // that byte to itself would lose its top bit, so a constant stands in for the mirror.
        if (&byLeft != &byRight) {
            byLeft = static_cast<uint8_t>((pbyData[i - 1] + byLeft + byRight) ^ abyKey[15 - dwKeyIndex]);
            byRight = static_cast<uint8_t>((byLeft + byRight) ^ abyKey[dwKeyIndex]);
        } else {
            byLeft = static_cast<uint8_t>((pbyData[i - 1] + byLeft) ^ abyKey[15 - dwKeyIndex]);
            byLeft = static_cast<uint8_t>((byLeft + MiddleByteOffset) ^ abyKey[dwKeyIndex]);
        }
    }
}

void CCryptHomeMade::Uncrypt(uint8_t* pbyData, uint32_t dwSize, const CryptKey* pKey) {
    if (dwSize == 0) return;
    const CryptKey abyKey = pKey ? *pKey : m_abyKey;
    if (dwSize == 1) {
        pbyData[0] = static_cast<uint8_t>((pbyData[0] ^ byLoneByteMask(abyKey)) - LoneByteOffset);
        return;
    }
    // Runs from the end because each step needs its neighbours as they were at that step of Crypt.
    // The right byte is restored first, since Crypt computed it from the finished left one.
    for (uint32_t i = dwSize - 1; i > 0; --i) {
        const uint32_t dwKeyIndex = (i - 1) % 16;
        uint8_t& byLeft = pbyData[i];
        uint8_t& byRight = pbyData[dwSize - 1 - i];
        if (&byLeft != &byRight) {
            byRight = static_cast<uint8_t>((abyKey[dwKeyIndex] ^ byRight) - byLeft);
            byLeft = static_cast<uint8_t>((abyKey[15 - dwKeyIndex] ^ byLeft) - byRight - pbyData[i - 1]);
        } else {
            byLeft = static_cast<uint8_t>((abyKey[dwKeyIndex] ^ byLeft) - MiddleByteOffset);
            byLeft = static_cast<uint8_t>((abyKey[15 - dwKeyIndex] ^ byLeft) - pbyData[i - 1]);
        }
    }
    pbyData[0] = static_cast<uint8_t>((abyKey[15] ^ pbyData[0]) - pbyData[dwSize - 1]);
}

void CCryptHomeMade::BuildCryptKeyAnsi(CryptKey* pKey, const char* pszPassword) {
    CryptKey& abyKey = *pKey;
    abyKey = InitialKey;
    const std::size_t nLength = std::strlen(pszPassword);
    if (nLength == 0) return;

    std::vector<uint8_t> abyMixed(pszPassword, pszPassword + nLength);
    // The remainder is signed: 'a' (97) becomes 10, while 0x80 (-128) becomes -12, stored as 0xF4.
    abyMixed[0] = static_cast<uint8_t>(static_cast<int8_t>(abyMixed[0]) % FirstCharacterModulus);
    for (std::size_t i = 1; i < nLength; ++i) abyMixed[i] ^= abyMixed[i - 1];
    Crypt(abyMixed.data(), static_cast<uint32_t>(nLength), &PasswordMixingKey);

    const std::size_t nSteps = std::max(nLength, abyKey.size());
    // A short password repeats, and a long one goes round the key again. With 5 characters there
    // are 16 steps, and step 7 mixes abyMixed[2] with key byte 8 and 16 * 7 = 112.
    for (std::size_t i = 0; i < nSteps; ++i)
        abyKey[i % 16] = static_cast<uint8_t>((abyMixed[i % nLength] + abyKey[(i + 1) % 16]) ^ (nSteps * i));
}
