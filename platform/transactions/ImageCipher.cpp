/*
 * XORs the image in place with a stream of keyed digests, one for each block, so its length never
 * changes.
 */
#include "ImageCipher.h"

#include "base/HMAC.h"
#include "base/LittleEndian.h"
#include "base/SHA160.h"

void CipherImage(std::vector<uint8_t>& abyImage, const std::string& sPassword, const std::array<uint8_t, 16>& abySalt,
                 int64_t llToken) {
    CHMAC clMac(new CSHA160, true);
    clMac.SetKey(reinterpret_cast<const uint8_t*>(sPassword.data()), static_cast<uint32_t>(sPassword.size()));
    uint8_t abyBlock[CSHA160::DigestSize];
    uint8_t abyNonce[sizeof abySalt + sizeof llToken + sizeof(uint32_t)];
    std::copy(abySalt.begin(), abySalt.end(), abyNonce);
    StoreLE<int64_t>(abyNonce + sizeof abySalt, llToken);
    for (std::size_t nAt = 0; nAt < abyImage.size(); nAt += sizeof abyBlock) {
        // Only the counter differs from one block to the next. With the 20-byte digests of SHA-1,
        // an image of 45 bytes takes counters 0, 1 and 2, and uses five bytes of the last digest.
        StoreLE<uint32_t>(abyNonce + sizeof abySalt + sizeof llToken, static_cast<uint32_t>(nAt / sizeof abyBlock));
        clMac.Reset();
        clMac.AddData(abyNonce, sizeof abyNonce);
        clMac.FinalDigest(abyBlock);
        for (std::size_t n = 0; n < sizeof abyBlock && nAt + n < abyImage.size(); ++n) abyImage[nAt + n] ^= abyBlock[n];
    }
}
