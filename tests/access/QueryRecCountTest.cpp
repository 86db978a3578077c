/*
 * Checks the list of record numbers that a query browse has met, which gives each record its index
 * in browse order. Entries that come in the direction of the start go to the end, and entries that
 * come the other way go in front, which shifts the indices already handed out. The restore
 * position has to move with its entry, and a copy has to keep its own state.
 */
#include <gtest/gtest.h>

#include <functional>

#include "access/QueryRecCount.h"
#include "base/Ref.h"

TEST(QueryRecCount, KeepsBrowseOrderAndTheRestoredEntryWhenTheBrowseTurnsRound) {
    using enum ePARSEDIRECTION;
    // The second case mirrors the first: a browse that starts at Last goes on with Previous, so
    // Next is its way back and the expected order stays the same.
    for (const auto& [eStart, eOn, eBack] : {std::tuple(First, Next, Previous), std::tuple(Last, Previous, Next)}) {
        CQueryRecCount clCount;
        clCount.SetFirstParseDirection(eStart);
        clCount.xAddEntry(40, 0, eStart);
        clCount.xAddEntry(7, 0, eOn);
        clCount.xAddEntry(int64_t{1} << 40, 1, eOn);
        // Record 7 is at index 1 here. Record 3 then goes in front, so the restore position must
        // become 2.
        clCount.SetRestorePositionIndice(clCount.nGetIndice(7));
        clCount.xAddEntry(3, 2, eBack);
        clCount.xAddEntry(9, 2, eOn);

        const auto pclCopy = CRef<CQueryRecCount>::Share(clCount.xpclGetCopy());
        // Added to the original after the copy was taken, so the copy must not find it.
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

TEST(QueryRecCount, FindsEveryEntryOfALongBrowseEachWayAfterTheIndexGrows) {
    using enum ePARSEDIRECTION;
    // Numbers whose two halves are equal all hash alike, and so share one chain.
    const auto llSameHash = [](int64_t n) { return (n << 32) | n; };
    // Gives 1, 8, 15 and so on, and -6, -13 for the way back, so no number comes twice.
    const auto llPlain = [](int64_t n) { return n * 7 + 1; };
    for (const auto& fnNumber :
         {std::function<int64_t(int64_t)>(llSameHash), std::function<int64_t(int64_t)>(llPlain)}) {
        CQueryRecCount clCount;
        clCount.SetFirstParseDirection(First);
        constexpr int64_t Forward = 300;
        constexpr int64_t Backward = 200;
        for (int64_t n = 0; n < Forward; ++n)
            clCount.xAddEntry(fnNumber(n), static_cast<int32_t>(n % 3), n ? Next : First);
        clCount.SetRestorePositionIndice(5);
        for (int64_t n = 1; n <= Backward; ++n) clCount.xAddEntry(fnNumber(-n), 9, Previous);

        // The position was set to 5 before 200 entries went in front, so it must now be 205.
        EXPECT_EQ(clCount.nGetRestorePositionIndice(), 5u + Backward);
        const auto pclCopy = CRef<CQueryRecCount>::Share(clCount.xpclGetCopy());
        // The same lookups run on the original and on its copy, whose index has to be complete as
        // well.
        for (const CQueryRecCount* pclCount : {&clCount, pclCopy.get()}) {
            for (int64_t n = 0; n < Forward; ++n) {
                const __stQUERYRECCOUNT* pstEntry = nullptr;
                ASSERT_TRUE(pclCount->bSearchEntry(fnNumber(n), &pstEntry)) << n;
                EXPECT_EQ(pstEntry->nBound, n % 3);
                // The 200 entries in front push forward entry n to 200 + n. Backward entry n is at
                // 200 - n, so the first one added is at 199 and the last at 0.
                EXPECT_EQ(pclCount->nGetIndice(fnNumber(n)), static_cast<uint32_t>(Backward + n));
            }
            for (int64_t n = 1; n <= Backward; ++n)
                EXPECT_EQ(pclCount->nGetIndice(fnNumber(-n)), static_cast<uint32_t>(Backward - n));
            EXPECT_FALSE(pclCount->bSearchEntry(fnNumber(Forward)));
        }
    }
}
