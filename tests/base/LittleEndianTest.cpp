/*
 * Checks that a reader and a writer over fixed byte arrays refuse an access that does not fit as a
 * whole and record the failure.
 */
#include <gtest/gtest.h>

#include "base/LittleEndian.h"

TEST(LittleEndian, AReadPastTheEndFailsTheReaderForGood) {
    const uint8_t abyData[] = {0x01, 0x02, 0x03, 0x04, 0x05};
    CByteReader clReader(abyData);
    EXPECT_EQ(clReader.Read<uint32_t>(), 0x04030201u);
    EXPECT_FALSE(clReader.bFailed());
    EXPECT_EQ(clReader.Read<uint16_t>(), 0);
    // One byte is left, but after the failure it is not given.
    EXPECT_EQ(clReader.Read<uint8_t>(), 0);
    EXPECT_TRUE(clReader.bFailed());
}

TEST(LittleEndian, AWriteThatDoesNotFitWritesNothing) {
    uint8_t abyData[3] = {};
    CByteWriter clWriter(abyData);
    clWriter.Write<uint16_t>(0x0201);
    clWriter.Write<uint16_t>(0xFFFF);
    EXPECT_TRUE(clWriter.bFailed());
    EXPECT_EQ(std::memcmp(abyData, "\x01\x02\x00", 3), 0);
}
