#include <gtest/gtest.h>

#include <cstring>

#include "base/ModuleVersion.h"
#include "base/StringFunctions.h"
#include "base/XMalloc.h"
#include "base/XMath.h"

TEST(XMalloc, ExhaustionIsReportedAndKeepsTheOldBlock) {
    char* psz = STR_xpszCreate("kept");
    EXPECT_EQ(XMALLOC_pNew_(SIZE_MAX), nullptr);
    EXPECT_THROW(XXMALLOC_pNew_(SIZE_MAX), CXExceptionMemory);
    EXPECT_THROW(STR_xpszCreate(SIZE_MAX), CXExceptionMemory);
    EXPECT_THROW(STR_xResize(&psz, SIZE_MAX), CXExceptionMemory);
    EXPECT_FALSE(STR_bResize(&psz, SIZE_MAX));
    EXPECT_STREQ(psz, "kept");
    STR_Delete(psz);
}

TEST(XMalloc, ResizingToNothingIsNotAFailure) {
    const CHeapPtr<void> pBlock(XXMALLOC_pResize_(XXMALLOC_pResize_(nullptr, 8), 0));
    EXPECT_NE(pBlock, nullptr);
}

TEST(XMath, Primality) {
    for (const uint32_t dw : {1u, 2u, 3u, 43u, 4294967291u}) EXPECT_TRUE(CXMath::bEstPremier(dw)) << dw;
    for (const uint32_t dw : {0u, 4u, 9u, 25u, 65521u * 65521u}) EXPECT_FALSE(CXMath::bEstPremier(dw)) << dw;
}

TEST(ModuleVersion, MajorsCompareAsNumbersAndTheRestAsText) {
    EXPECT_EQ(nCompareVersionModule("10.1", "9.9"), 1);
    EXPECT_EQ(nCompareVersionModule("13.50", "14.00Icb"), -1);
    EXPECT_LT(nCompareVersionModule("14.00A", "14.00B"), 0);
    EXPECT_EQ(nCompareVersionModule("14", "14."), 0);
}
