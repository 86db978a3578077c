/*
 * Checks CCompresseur against fixed blocks and digests, by round trips and on damaged input.
 * abyCompress and abyDecompress wrap the order of calls, source, destination, then the work, and
 * cut the result to the returned length. A block is either stored, with a method byte of 0 and 5
 * bytes of header, or coded, with a method byte of 4 and 11 bytes of header. abyBlockOf assembles
 * coded blocks code by code, so that a test can spell out sound and broken sequences.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/Compresseur.h"
#include "base/LittleEndian.h"
#include "base/SHA160.h"
#include "support/Bytes.h"

namespace {

constexpr uint32_t InvalidSize = CCompresseurBase::InvalidSize;

uint32_t dwSizeOf(const Bytes& abyData) {
    return static_cast<uint32_t>(abyData.size());
}

// The destinations are exactly as large as promised, so that the address sanitizer sees any overrun.

Bytes abyCompress(const Bytes& abyData) {
    CCompresseur clCompressor(4);
    clCompressor.ChangeSource(abyData.data(), dwSizeOf(abyData));
    Bytes abyBlock(abyData.size() + 7);
    clCompressor.ChangeDestination(abyBlock.data(), clCompressor.dwTailleMinCompression());
    abyBlock.resize(clCompressor.dwCompression());
    return abyBlock;
}

Bytes abyDecompress(const Bytes& abyBlock, uint32_t dwRoom) {
    CCompresseur clCompressor(4);
    Bytes abyData(dwRoom);
    clCompressor.ChangeSource(abyBlock.data(), dwSizeOf(abyBlock));
    clCompressor.ChangeDestination(abyData.data(), dwRoom);
    // A refused block returns 0 and so becomes an empty result, which is what the tests on damaged
    // input compare with.
    abyData.resize(clCompressor.dwDecompression());
    return abyData;
}

// Writes the method, the packed size, the unpacked size and two zero bytes, then the codes. Their
// bits are rounded up to whole bytes: 12 codes make 108 bits, so 14 bytes.
Bytes abyBlockOf(uint32_t dwUnpacked, std::initializer_list<uint32_t> adwNineBitCodes) {
    Bytes abyBlock(11 + (adwNineBitCodes.size() * 9 + 7) / 8);
    abyBlock[0] = 4;
    StoreLE<uint32_t>(&abyBlock[1], dwSizeOf(abyBlock) - 11);
    StoreLE<uint32_t>(&abyBlock[5], dwUnpacked);
    std::size_t nBit = 11 * 8;
    // The lowest bit of a code goes into the lowest free bit. Code 98 fills the first byte with
    // 0x62 and leaves its ninth bit, a 0, at the bottom of the next one.
    for (const uint32_t dwCode : adwNineBitCodes)
        for (int i = 0; i < 9; ++i, ++nBit) abyBlock[nBit / 8] |= static_cast<uint8_t>((dwCode >> i & 1) << nBit % 8);
    return abyBlock;
}

// A literal is coded as its byte value plus 1, because 0 is the reset. 257 ends the data and 258
// is the first entry made from the data.
constexpr uint32_t A = 'a' + 1;
constexpr uint32_t B = 'b' + 1;

TEST(Compressor, WritesTheReferenceBlocks) {
    // Nineteen letters a are stored in 24 bytes, while twenty are coded in 19. Twenty different
    // letters offer no repeats and are stored. In the last case 260 (aba) is read at the moment
    // the decoder completes that entry, from the previous ab and its first letter.
    const std::pair<Bytes, Bytes> aCases[] = {
        {{}, abyFromHex("00 00000000")},
        {Bytes(19, 'a'), abyFromHex("00 13000000 61616161616161616161616161616161616161")},
        {abyOf("abcdefghijklmnopqrst"), abyFromHex("00 14000000 6162636465666768696a6b6c6d6e6f7071727374")},
        {Bytes(20, 'a'), abyFromHex("04 08000000 14000000 0000 62040e2458b06040")},
        {abyOf("abababababababababababababababab"),
         abyBlockOf(32, {A, B, 258, 260, 259, 262, 261, 264, 263, 266, 258, 257})},
    };
    for (const auto& [abyData, abyBlock] : aCases) {
        EXPECT_EQ(strHex(abyCompress(abyData)), strHex(abyBlock));
        EXPECT_EQ(abyDecompress(abyBlock, dwSizeOf(abyData)), abyData);
    }
}

// The sizes and digests are those of the blocks that a separate model of the coder writes.
TEST(Compressor, WidensAndResetsAtTheReferencePoints) {
    // The long run with two values fills the table with entries suited to it. The tail with 16
    // values then compresses worse, which is what the last case needs.
    Bytes abyWorsening = abyNoise(1000000, 2);
    for (const uint8_t byValue : abyNoise(30000, 16)) abyWorsening.push_back(byValue);
    // Each row gives the data, the size of its block and the digest of that block. Comparing whole
    // blocks this way also catches a change that would still decompress correctly.
    const std::tuple<const char*, Bytes, uint32_t, const char*> aCases[] = {
        {"wider codes", abyNoise(3000, 4), 1015, "420d2445727289429f939f987792aa61be6c1aec"},
        {"stored after all", abyNoise(5000), 5005, "6d999d3253621eb82cf45a33770c849c131b8fb1"},
        {"no free slot", abyNoise(300000, 16), 176285, "5428298c34e6d94a431fe6ac5bd5f89135eebda5"},
        {"full, then a falling saving", abyWorsening, 160196, "0d48f813e8c85bb8b5fdf0ef8dee19f27b1db0a2"},
    };
    for (const auto& [pszCase, abyData, dwBlockSize, pszDigest] : aCases) {
        const Bytes abyBlock = abyCompress(abyData);
        ASSERT_EQ(abyBlock.size(), dwBlockSize) << pszCase;
        CSHA160 clDigest;
        Bytes abyDigest(CSHA160::DigestSize);
        clDigest.AddData(abyBlock.data(), dwBlockSize);
        clDigest.FinalDigest(abyDigest.data());
        EXPECT_EQ(strHex(abyDigest), pszDigest) << pszCase;
        EXPECT_TRUE(abyDecompress(abyBlock, dwSizeOf(abyData)) == abyData) << pszCase;
    }
}

TEST(Compressor, RestoresEverySizeFromSeveralThreads) {
    // The threads share no compressor, so a failure that appears only here would point to state
    // shared between instances. A jthread joins when destroyed, so the test waits for the four
    // loops.
    std::vector<std::jthread> aclThreads;
    for (const uint32_t dwAlphabet : {1, 5, 40, 256})
        aclThreads.emplace_back([dwAlphabet] {
            for (uint32_t dwSize = 0; dwSize < 600; ++dwSize) {
                const Bytes abyData = abyNoise(dwSize, dwAlphabet, dwSize + 1);
                ASSERT_EQ(abyDecompress(abyCompress(abyData), dwSize), abyData);
            }
        });
}

TEST(Compressor, ReadsSizesOnlyFromASoundHeader) {
    // Columns are the header, the size of the whole block and the unpacked size. A stored block
    // adds 5 to its size field, 3 + 5 = 8, and a coded one 11, 8 + 11 = 19. 0xFFFFFFFA + 11 would
    // pass 32 bits and is invalid. Eight packed bytes that announce 0xF0000000 unpacked ones still
    // have a block size but no valid unpacked size.
    const std::tuple<const char*, uint32_t, uint32_t> aCases[] = {
        {"00 03000000 010203", 8, 3},
        {"04 08000000 14000000 0000 0102030405060708", 19, 20},
        {"02 08000000 14000000 0000 0102030405060708", 19, 20},
        {"00 ffffff7f", 0x80000004, InvalidSize},
        {"04 00000100 ffffff7f 0000", 0x1000B, InvalidSize},
        {"07 08000000 14000000 0000", InvalidSize, InvalidSize},
        {"00 030000", InvalidSize, InvalidSize},
        {"04 08000000 14000000 00", 19, InvalidSize},
        {"04 faffffff 14000000 0000", InvalidSize, InvalidSize},
        {"04 08000000 000000f0 0000 0102030405060708", 19, InvalidSize},
    };
    CCompresseur clCompressor(4);
    for (const auto& [pszHeader, dwBlockSize, dwUnpacked] : aCases) {
        const Bytes abyHeader = abyFromHex(pszHeader);
        clCompressor.ChangeSource(abyHeader.data(), dwSizeOf(abyHeader));
        EXPECT_EQ(clCompressor.dwTailleEntree(), dwBlockSize) << pszHeader;
        EXPECT_EQ(clCompressor.dwTailleDecompression(), dwUnpacked) << pszHeader;
    }
}

TEST(Compressor, RefusesDamagedCodes) {
    // A sound sequence comes first: a, aa, reset, b, bb, end. 258 means aa before the reset and bb
    // after it, so the refusals below are due to the damage and not to these codes as such.
    ASSERT_EQ(abyDecompress(abyBlockOf(6, {A, 258, 0, B, 258, 257}), 6), abyOf("aaabbb"));
    // The unpacked size is checked as well as the codes: A and 258 give 3 bytes where 2 are
    // announced, although 6 would fit. The block of 10 bytes has valid codes and fails only for
    // lack of room.
    const std::pair<const char*, Bytes> aCases[] = {
        {"an entry first", abyBlockOf(3, {258, A, 257})},
        {"a reset first", abyBlockOf(1, {0, A, 257})},
        {"an entry after a reset", abyBlockOf(5, {A, 258, 0, 258, 257})},
        {"a code not yet made", abyBlockOf(3, {A, 259, 257})},
        {"a string past the size", abyBlockOf(2, {A, 258, 257})},
        {"an early end", abyBlockOf(2, {A, 257, A})},
        {"too few codes", abyBlockOf(3, {A, B})},
        {"more than the destination", abyBlockOf(10, {A, 258, 259, 260, 257})},
        {"stored, more than the destination", abyFromHex("00 07000000 01020304050607")},
        {"the foreign method", abyFromHex("02 03000000 01000000 0000 620202")},
    };
    for (const auto& [pszCase, abyBlock] : aCases) EXPECT_EQ(abyDecompress(abyBlock, 6), Bytes()) << pszCase;
}

TEST(Compressor, StaysInsideItsBuffersOnTruncatedAndAlteredBlocks) {
    for (const uint32_t dwAlphabet : {3, 256}) {
        const Bytes abyBlock = abyCompress(abyNoise(2000, dwAlphabet));
        // Any proper beginning of a block must be refused, whether it ends in the header or in the
        // data.
        for (std::size_t nSize = 0; nSize < abyBlock.size(); ++nSize)
            ASSERT_EQ(abyDecompress(Bytes(abyBlock.begin(), abyBlock.begin() + nSize), 2000), Bytes()) << nSize;

        std::minstd_rand clRandom(dwAlphabet);
        for (std::size_t i = 0; i < abyBlock.size(); ++i) {
            Bytes abyAltered = abyBlock;
            abyAltered[i] = static_cast<uint8_t>(clRandom() >> 8);
            const std::size_t nSize = abyDecompress(abyAltered, 2000).size();
            // An altered block may still decode, perhaps to other bytes, but then its length must
            // be the announced one. That field starts at byte 1 in a stored block and at byte 5 in
            // the others.
            ASSERT_TRUE(nSize == 0 || nSize == LoadLE<uint32_t>(&abyAltered[abyAltered[0] == 0 ? 1 : 5])) << i;
        }
    }
}

}  // namespace
