// The reference values come from a separate model of each algorithm. Stored files depend on every one of them.
#include <gtest/gtest.h>

#include "base/CryptHomeMade.h"
#include "base/CryptRC5.h"
#include "support/Bytes.h"

namespace {

constexpr CryptKey Key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr std::string_view Text = "The quick brown fox jumps";

// Works on its own copy of the data, so the caller's text can be used again. A null key means the
// one already set in the cipher.
Bytes abyCrypt(CCrypt& clCipher, Bytes abyData, const CryptKey* pKey) {
    clCipher.Crypt(abyData.data(), static_cast<uint32_t>(abyData.size()), pKey);
    return abyData;
}

// The length of the expected hex decides how much of Text is enciphered: 5f stands for 1 byte, a
// 38-digit value for 19. Sizes that are no multiple of 8 thus cover the incomplete last block too.
TEST(Cipher, GivesTheReferenceBytes) {
    CCryptHomeMade clHomeMade;
    CCryptRC5 clRounds12(12);
    CCryptRC5 clRounds16(16);
    const std::pair<CCrypt*, std::string> aCases[] = {
        {&clHomeMade, "5f"},
        {&clHomeMade, "7dd0"},
        {&clHomeMade, "d5132e"},
        {&clHomeMade, "c98d38bbeff02327"},
        {&clHomeMade, "d93e276fb52bb9cdfb071cb785c338b1d69cff"},
        {&clRounds12, "59d3cf"},
        {&clRounds12, "30e9043e2275fda5bed2fa1c87cc07b43b597c"},
        {&clRounds16, "13b74aa3e224adcd8b4730ee2c63fd7c29c2a5"},
    };
    for (const auto& [pclCipher, strExpected] : aCases)
        EXPECT_EQ(strHex(abyCrypt(*pclCipher, abyOf(Text.substr(0, strExpected.size() / 2)), &Key)), strExpected);
}

// The first block is enciphered before any key is set. Its result then serves as the input of the
// second check, under a 16-byte key.
TEST(Cipher, Rc5BlockIsThePublishedOneWithItsWordsExchanged) {
    CCryptRC5 clCipher(12);
    EXPECT_EQ(abyCrypt(clCipher, Bytes(8), nullptr), abyFromHex("154b8f6d 21a5dbee"));
    clCipher.bSetCryptKey(abyFromHex("915f4619be41b2516355a50110a9ce91").data(), 16);
    EXPECT_EQ(abyCrypt(clCipher, abyFromHex("154b8f6d 21a5dbee"), nullptr), abyFromHex("5b2b8952 f7c013ac"));
}

TEST(Cipher, DerivesTheReferenceKeys) {
    // Each row holds a password and the key that each cipher derives from it. The 60 and 61
    // character rows differ, so the last character of the longer one still counts, and the \xE9
    // bytes show how characters above 127 enter the key.
    const std::tuple<std::string, const char*, const char*> aCases[] = {
        {"", "5be2198c74a73dc0960fd8612af34eb5", "43e586e76b1784b1ccf51d08e0233ada"},
        {"a", "75bc3f377a80335922fb540d4631a8f8", "93e807c1829efb4628e05e575d6364ec"},
        {"\xE9t\xE9", "e637ba48f51ba4d49d4ccf88378c231a", "50795daccea86b08482de21d194dd96e"},
        {std::string(60, 'x'), "a624001427abde7cd7e968dc6f096bdb", "edf1ecadb71509c57d3726838d4b1813"},
        {std::string(61, 'x'), "eb78e4a69ab350eceab7731aa46ac21e", "71aa619779b097917c2f7f55ed9d9c53"},
    };
    CCryptHomeMade clHomeMade;
    CCryptRC5 clRC5(16);
    for (const auto& [strPassword, pszHomeMade, pszRC5] : aCases)
        for (const auto& [pclCipher, pszExpected] :
             {std::pair<CCrypt*, const char*>{&clHomeMade, pszHomeMade}, {&clRC5, pszRC5}}) {
            CryptKey abyKey;
            pclCipher->BuildCryptKey(&abyKey, strPassword.c_str());
            EXPECT_EQ(strHex(abyKey), pszExpected);
            ASSERT_TRUE(pclCipher->bSetPassword(strPassword.c_str()));
            // This has to run before the call that passes abyKey. RC5 keeps the key of a call, so
            // in the other order the result would no longer depend on bSetPassword. Storing it
            // first fixes that order, which the arguments of a macro would not.
            const Bytes abyUnderPassword = abyCrypt(*pclCipher, abyOf(Text), nullptr);
            EXPECT_EQ(abyUnderPassword, abyCrypt(*pclCipher, abyOf(Text), &abyKey));
        }
}

TEST(Cipher, DeciphersEveryLength) {
    CCryptHomeMade clHomeMade;
    CCryptRC5 clRC5(16);
    // A new key is set for each size, and sizes 0 to 70 cover empty data, whole 8-byte blocks and
    // every remainder. abyNoise must return the same bytes for the same arguments, since it is
    // called again for the comparison.
    for (CCrypt* pclCipher : std::initializer_list<CCrypt*>{&clHomeMade, &clRC5})
        for (uint32_t dwSize = 0; dwSize <= 70; ++dwSize) {
            ASSERT_TRUE(pclCipher->bSetCryptKey(abyNoise(16, 256, dwSize + 100).data(), 16));
            Bytes abyData = abyCrypt(*pclCipher, abyNoise(dwSize), nullptr);
            pclCipher->Uncrypt(abyData.data(), dwSize, nullptr);
            EXPECT_EQ(abyData, abyNoise(dwSize));
        }
}

TEST(Cipher, AShortKeyIsCompletedWithZerosAndOnlyRc5KeepsTheKeyOfACall) {
    CCryptHomeMade clHomeMade;
    CCryptRC5 clRC5(12);
    constexpr CryptKey ShortKey = {1, 2, 3, 4, 5};
    for (CCrypt* pclCipher : std::initializer_list<CCrypt*>{&clHomeMade, &clRC5}) {
        const Bytes abyUnderShortKey = abyCrypt(*pclCipher, abyOf(Text), &ShortKey);
        // The full key comes first so that its bytes 6 to 16 would show if the 5-byte key did not
        // replace them with zeros.
        pclCipher->bSetCryptKey(&Key);
        pclCipher->bSetCryptKey(Key.data(), 5);
        EXPECT_EQ(abyCrypt(*pclCipher, abyOf(Text), nullptr), abyUnderShortKey);
        // Both ciphers hold the short key at this point and get another one for this call only.
        // Afterwards, with a null key, RC5 goes on with the key of the call, while the other
        // cipher returns to the key that was set.
        const Bytes abyUnderKey = abyCrypt(*pclCipher, abyOf(Text), &Key);
        EXPECT_EQ(abyCrypt(*pclCipher, abyOf(Text), nullptr), pclCipher == &clRC5 ? abyUnderKey : abyUnderShortKey);
    }
}

}  // namespace
