#include <gtest/gtest.h>

#include "access/QueryRecCount.h"
#include "base/Ref.h"

TEST(QueryRecCount, KeepsBrowseOrderAndTheRestoredEntryWhenTheBrowseTurnsRound) {
    using enum ePARSEDIRECTION;
    for (const auto& [eStart, eOn, eBack] : {std::tuple(First, Next, Previous), std::tuple(Last, Previous, Next)}) {
        CQueryRecCount clCount;
        clCount.SetFirstParseDirection(eStart);
        clCount.xAddEntry(40, 0, eStart);
        clCount.xAddEntry(7, 0, eOn);
        clCount.xAddEntry(int64_t{1} << 40, 1, eOn);
        clCount.SetRestorePositionIndice(clCount.nGetIndice(7));
        clCount.xAddEntry(3, 2, eBack);
        clCount.xAddEntry(9, 2, eOn);

        const auto pclCopy = CRef<CQueryRecCount>::Share(clCount.xpclGetCopy());
        clCount.xAddEntry(8, 0, eBack);
        uint32_t nIndex = 0;
        for (const int64_t llRecord : {int64_t{3}, int64_t{40}, int64_t{7}, int64_t{1} << 40, int64_t{9}})
            EXPECT_EQ(pclCopy->nGetIndice(llRecord), nIndex++);
        EXPECT_EQ(pclCopy->nGetRestorePositionIndice(), pclCopy->nGetIndice(7));
        EXPECT_FALSE(pclCopy->bSearchEntry(8));

        const __stQUERYRECCOUNT* pstEntry = nullptr;
        ASSERT_TRUE(clCount.bSearchEntry(int64_t{1} << 40, &pstEntry));
        EXPECT_EQ(pstEntry->nBound, 1);
    }
}
