// The reference digests come from a separate model of the algorithm.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "base/HMAC.h"
#include "base/RZGUID.h"
#include "base/RZRandom.h"
#include "base/SHA160.h"
#include "base/SimpleBuffer.h"
#include "base/TString.h"
#include "base/UUEncode.h"
#include "base/XMalloc.h"
#include "support/Bytes.h"

namespace {

// Feeds the data in pieces of nPiece bytes, the last one possibly shorter. Empty data makes no
// call to AddData at all. Callers reuse the same object, so FinalDigest must leave it ready for a
// new message.
std::string strDigest(IMessageDigest& clDigest, const Bytes& abyData, std::size_t nPiece) {
    for (std::size_t i = 0; i < abyData.size(); i += nPiece)
        clDigest.AddData(&abyData[i], static_cast<uint32_t>(std::min(nPiece, abyData.size() - i)));
    Bytes abyDigest(clDigest.dwGetDigestSize());
    clDigest.FinalDigest(abyDigest.data());
    return strHex(abyDigest);
}

TEST(Digest, GivesTheReferenceBytesHoweverTheDataIsCut) {
    // With 64-byte blocks and an 8-byte length field, 55 bytes plus a marker byte just fill a
    // block, while 56 need a second one. Pieces of 37 bytes cross the block edges. These are not
    // the values of standard SHA-1, whose digest of empty data begins with da39a3ee, so a library
    // function cannot stand in.
    const std::pair<std::size_t, const char*> aCases[] = {
        {0, "9dd534c40da0329913748bb833058b5200ce3e29"},  {3, "6a4546b9dfd815aa1c1f458580d243a2692cbe29"},
        {55, "f3b374e8333402307b96d35ff39f19e7e0454bf6"}, {56, "75c4f83c679da2b4da924f2a10efdb525ccf3499"},
        {64, "34cfca7cfdf7dfdece65b0f00907d4e983634fa4"}, {200, "60b32e432fa098fb152deffc68c718f5191895fc"},
    };
    CSHA160 clDigest;
    for (const auto& [nSize, pszExpected] : aCases)
        for (const std::size_t nPiece : {1, 37, 1000})
            EXPECT_EQ(strDigest(clDigest, Bytes(nSize, 'a'), nPiece), pszExpected) << nSize << " by " << nPiece;
}

TEST(Digest, KeyedFormGivesTheReferenceBytes) {
    // The keys go from long to short on one object, so bytes left over from a longer key would
    // change the next result. 65 and 64 lie on both sides of the block size.
    const std::pair<uint32_t, const char*> aCases[] = {
        {65, "4a7f81870c56fc31491f505a01ec799e8287b35c"},
        {64, "02b09db63b10a3ce5bc7d3942e48a6d7ea747ef3"},
        {3, "2f22ce5b441b9f729c4560793da5b24abac88844"},
        {0, "209871d8ff58b6d813e9296c2d7d786653dee487"},
    };
    const Bytes abyText = abyOf("The quick brown fox jumps");
    CHMAC clMac(new CSHA160, true);
    for (const auto& [dwKeySize, pszExpected] : aCases) {
        clMac.AddData(abyText.data(), 5);  // a message left unfinished must not count
        // The key bytes exist only until the end of this statement, so SetKey has to be done with
        // them when it returns.
        clMac.SetKey(Bytes(dwKeySize, 'k').data(), dwKeySize);
        // The second pass sets no key again: the key must outlast FinalDigest.
        for (const std::size_t nPiece : {7, 100}) EXPECT_EQ(strDigest(clMac, abyText, nPiece), pszExpected);
    }
}

TEST(Random, NeverRepeatsABlockWithinOrAcrossGenerators) {
    std::set<Bytes> clSeen;
    for (int nGenerator = 0; nGenerator < 2; ++nGenerator) {
        CCryptRC5 clCipher(16);
        CRZRandom clRandom(&clCipher);
        CSimpleBuffer clOut;
        ASSERT_EQ(clRandom.GenerateBlock(&clOut, 100), 100U);
        ASSERT_EQ(clOut.dwLng(), 800U);
        for (uint32_t i = 0; i < clOut.dwLng(); i += 8) {
            clSeen.emplace(clOut.pGetBuffer() + i, clOut.pGetBuffer() + i + 8);
            Bytes abyBlock(8);
            // Filling from the back puts a block that is handed out last byte first into the same
            // order as the output of GenerateBlock, so a repeat between the two methods would
            // show.
            for (auto it = abyBlock.rbegin(); it != abyBlock.rend(); ++it) *it = clRandom.GenerateByte();
            clSeen.insert(abyBlock);
        }
    }
    // 2 generators times 100 rounds times 2 blocks; one repeated block would make the set smaller.
    EXPECT_EQ(clSeen.size(), 400U);
}

TEST(Guid, TextFormHoldsTheWordsThenTheBytes) {
    const CRZGUID clId(GUID{0x01ABCDEF, 0x0203, 0xF405, {6, 7, 8, 9, 10, 11, 12, 0xFD}});
    CTString clText;
    clId.GUIDVersChaine(&clText);
    EXPECT_STREQ(clText.pszGet(), "01ABCDEF0203F405060708090A0B0CFD");

    CRZGUID clRead;
    // Small letters are accepted, and reading stops after 32 digits, so the text behind them does
    // no harm.
    clRead.ChaineVersGUID("01abcdef0203F405060708090a0b0cfd and more");
    EXPECT_EQ(clRead, clId);
    for (const char* pszBad : {"", "01ABCDEF0203F405060708090A0B0CF", "01ABCDEF-0203-F405-0607-08090A0B0CFD"}) {
        // A valid value is put back each time to show that a failed read clears it. The second
        // text has only 31 digits, and the third has dashes.
        clRead = clId;
        clRead.ChaineVersGUID(pszBad);
        EXPECT_EQ(clRead, CRZGUID()) << pszBad;
    }
}

TEST(Guid, GenerationSucceedsFromTheFirstCall) {
    CRZGUID clFirst;
    CRZGUID clSecond;
    EXPECT_TRUE(clFirst.bGenere());
    EXPECT_TRUE(clSecond.bGenere());
    EXPECT_NE(clFirst, clSecond);
}

TEST(UUEncode, IsBase64WithoutPadding) {
    // The number is how many groups of 3 bytes, or 4 characters, go on a line. A break follows
    // each full line, even at the end of the text: abcabc at 1 group ends with one, while
    // abcabcabc at 2 ends in a half-filled line without.
    const std::tuple<const char*, uint32_t, const char*> aCases[] = {
        {"", 1, ""},
        {"a", 1, "YQ"},
        {"abcab", 1, "YWJj\r\nYWI"},
        {"abcabc", 1, "YWJj\r\nYWJj\r\n"},
        {"abcabcabc", 2, "YWJjYWJj\r\nYWJj"},
        {"\xFB\xFF\xFE!", CUUEncode::NoLineBreak, "+//+IQ"},
    };
    for (const auto& [pszData, dwGroups, pszExpected] : aCases) {
        const Bytes abyData = abyOf(pszData);
        char* pszText = nullptr;
        EXPECT_EQ(CUUEncode::nEncodeEtAlloue(abyData.data(), static_cast<uint32_t>(abyData.size()), dwGroups, pszText),
                  std::strlen(pszExpected));
        // The encoder allocates the text, so it is handed to an owner at once and released even if
        // a check below fails.
        const CHeapPtr<char> pText(pszText);
        EXPECT_STREQ(pszText, pszExpected);

        uint8_t* pbyDecoded = nullptr;
        const uint32_t dwSize = CUUEncode::nDecodeEtAlloue(pszExpected, pbyDecoded);
        const CHeapPtr<uint8_t> pDecoded(pbyDecoded);
        EXPECT_EQ(Bytes(pbyDecoded, pbyDecoded + dwSize), abyData);
    }
    Bytes abyOut(3);
    // Unlike the line breaks above, other characters outside the alphabet are not skipped but
    // count as 63. The =, the \xE9 and the space give 63 each and + gives 62, together 24 bits or
    // ff ff fe. The Y left over has only 6 bits and adds no byte.
    EXPECT_EQ(CUUEncode::nDecode("=\xE9 +Y", abyOut.data()), 3U);
    EXPECT_EQ(strHex(abyOut), "fffffe");
}

}  // namespace
