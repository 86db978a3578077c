/*
 * Sends one moment through CXTime, CDateTime and a buffer and back again, and pins the bytes in
 * between.
 */
#include <gtest/gtest.h>

#include "base/RZBuffer.h"
#include "base/XTime.h"
#include "support/Bytes.h"
#include "values/DateTimeBase.h"

TEST(DateTimeExchange, GoesFromATimeThroughABufferAndBack) {
    CXTime clTime;
    ASSERT_TRUE(clTime.bSetKLDateTime("20241231053012345"));
    CDateTime clValue;
    clTime.GetKLDateTime(&clValue);
    CRZBuffer clBuffer;
    clBuffer << clValue;
    // Day 31, month 12, then low byte first 0x07e8 = 2024 and 0x012e4ff9 = 19812345, the
    // milliseconds from midnight to 05:30:12.345.
    EXPECT_EQ(strHex({clBuffer.pbyGetUncodedBuffer(), clBuffer.dwGetSizeDirect()}), "1f0ce807f94f2e01");

    CDateTime clRead;
    clBuffer.Seek(0);
    clBuffer >> clRead;
    CXTime clBack;
    clBack.SetTime(clRead);
    EXPECT_EQ(clBack, clTime);
}
