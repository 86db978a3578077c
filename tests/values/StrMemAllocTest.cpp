/*
 * Checks where the memory of dynamic strings and byte blocks comes from, how it grows, and where
 * it goes on release. The fixture starts the string library before a test and ends it afterwards;
 * in between, a test hands over a flag, a thread key or an allocator through GeneralParam, and the
 * strings made next follow it. Results are read from block addresses, from the allocator's count,
 * or by draining a cache.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>
#include <vector>

#include "values/KLBIN.h"
#include "values/KLDSTR.h"
#include "values/StrMemAlloc.h"

namespace {

/// Counts the blocks that it has out, and can refuse to make more.
class CWatchedAllocator : public CStrMemAlloc {
public:
    int vnAllocStrMem(uint8_t** ppbyBlock, uint32_t dwSize) override {
        // Noted before the refusal, so that a test can read the size of a request that failed.
        m_dwLastAsked = dwSize;
        if (m_bExhausted) return result::NoMemory;
        ++m_nBlocks;
        return CStrMemAlloc::vnAllocStrMem(ppbyBlock, dwSize);
    }
    int vnReallocStrMem(uint8_t** ppbyBlock, uint32_t dwSize) override {
        return m_bExhausted ? result::NoMemory : CStrMemAlloc::vnReallocStrMem(ppbyBlock, dwSize);
    }
    void vReleaseStrMem(uint8_t* pbyBlock) override {
        --m_nBlocks;
        CStrMemAlloc::vReleaseStrMem(pbyBlock);
    }

    int m_nBlocks = 0;
    uint32_t m_dwLastAsked = 0;
    bool m_bExhausted = false;
};

class StrMemAlloc : public testing::Test {
protected:
    void SetUp() override { CKLDSTRBase::bInit(); }
    // Runs before the fixture's members are destroyed, so the flag and allocator handed over by
    // address outlive the library's use of them.
    void TearDown() override { CKLDSTRBase::Term(); }

    static void Give(uint32_t dwCode, const void* pValue) {
        EXPECT_EQ(GeneralParam(dwCode, reinterpret_cast<uintptr_t>(pValue)), 1);
    }

    /// Empties the cache of its small blocks, and counts them.
    static int nDrain(CStrMemCache& clCache) {
        int nCount = 0;
        for (; uint8_t* pbyBlock = clCache.vpRecupere(104); ++nCount)
            CStrMemAlloc::s_clDefault().vFreeCacheStrMem(pbyBlock);
        return nCount;
    }

    int32_t m_bThreads = 0;
    CWatchedAllocator m_clWatched;
};

TEST_F(StrMemAlloc, CapacityFollowsHowFarARequestOvershoots) {
    // Capacity 2002 shows the steps: 2100 gives 2402 (a factor of 1.2), 2400 gives 3003 (1.5),
    // 3000 gives 4004 (2), and 3100, beyond double, gives twice the request. A second size of 0
    // leaves the capacity alone.
    const struct {
        uint32_t dwFirst, dwThen, dwCapacity;
    } astCases[] = {{1, 104, 104},      {105, 0, 1000},     {1001, 0, 2002},    {1, 150, 1000},    {1, 1100, 2200},
                    {1001, 2100, 2402}, {1001, 2400, 3003}, {1001, 3000, 4004}, {1001, 3100, 6200}};
    for (const auto& [dwFirst, dwThen, dwCapacity] : astCases) {
        CKLBIN clBytes;
        ASSERT_EQ(clBytes.nSetMemorySize(dwFirst), 0);
        ASSERT_EQ(clBytes.nSetMemorySize(dwThen), 0);
        EXPECT_EQ(clBytes.dwGetCapacity(), dwCapacity) << dwFirst << " then " << dwThen;
        EXPECT_EQ(clBytes.dwGetLength(), 0u);
    }
}

TEST_F(StrMemAlloc, CachesTwentyBlocksOnceTheMachineGivesItsFlag) {
    const auto MakeAndRelease = [] {
        // All 25 live at once; made one by one, they could reuse a single cached block.
        std::vector<CKLDSTR> aclStrings(25);
        for (CKLDSTR& clString : aclStrings) clString = "x";
    };
    MakeAndRelease();
    EXPECT_EQ(nDrain(CStrMemAlloc::s_clDefault()), 0);
    Give(2006, &m_bThreads);
    MakeAndRelease();
    EXPECT_EQ(nDrain(CStrMemAlloc::s_clDefault()), 20);
    EXPECT_EQ(GeneralParam(2007, 0), 0);
}

TEST_F(StrMemAlloc, GrowingIntoACachedBlockKeepsTheText) {
    Give(2006, &m_bThreads);
    // The temporary dies at the semicolon, so this address is for comparing, not reading. Lengths
    // 500 and 200 both lie above 104 and below 1000, so they share a block size.
    const uint8_t* pbyCached = CKLDSTR(std::string(500, 'x').c_str()).pbyGetData();
    CKLDSTR clText = "abc";
    ASSERT_EQ(clText.nSetLength(200), 0);
    EXPECT_EQ(clText.pbyGetData(), pbyCached);
    EXPECT_STREQ(clText.pszGetString(), "abc");
}

TEST_F(StrMemAlloc, ThreadsNeverUseTheSharedCache) {
    m_bThreads = 1;
    Give(2006, &m_bThreads);
    // With the flag at 1 and no key given, this block must not reach the default cache, which is
    // checked below.
    CKLDSTR("no recycler yet").Release();

    pthread_key_t key;
    ASSERT_EQ(pthread_key_create(&key, nullptr), 0);
    CStrMemCache clRecycler;
    pthread_setspecific(key, &clRecycler);
    EXPECT_EQ(GeneralParam(2005, key), 1);
    CKLDSTR("recycled").Release();
    EXPECT_EQ(nDrain(clRecycler), 1);
    EXPECT_EQ(nDrain(CStrMemAlloc::s_clDefault()), 0);
    pthread_key_delete(key);
}

TEST_F(StrMemAlloc, ABlockGoesBackToTheAllocatorThatMadeIt) {
    CKLDSTR clBefore = "the engine's";
    Give(2008, &m_clWatched);
    CKLDSTR clAfter = "the machine's";
    clBefore.Release();
    // Would be 0 if clBefore's block had gone to the current allocator.
    EXPECT_EQ(m_clWatched.m_nBlocks, 1);
    clAfter.Release();
    EXPECT_EQ(m_clWatched.m_nBlocks, 0);
}

TEST_F(StrMemAlloc, ReportsTheLimitAndExhaustedMemory) {
    Give(2008, &m_clWatched);
    CKLDSTR clText = "abc";
    m_clWatched.m_bExhausted = true;

    CKLBIN clHuge;
    EXPECT_EQ(clHuge.nSetSize(0x7FFFFF00), 108);
    EXPECT_EQ(clHuge.nSetSize(0x7FFFFEFF), 100);
    EXPECT_EQ(m_clWatched.m_dwLastAsked, 0x7FFFFEFFu);
    EXPECT_EQ(clText.nAssign("x", UINT32_MAX), 108);
    // The length of "abc" added to UINT32_MAX - 1 wraps to 1 in 32 bits, which would pass an
    // unguarded limit.
    EXPECT_EQ(clText.nConcat("x", UINT32_MAX - 1), 108);
    EXPECT_EQ(clText.nComplete(200, ' '), 100);
    EXPECT_STREQ(clText.pszGetString(), "abc");

    // Appending needs a block of its own; when that is refused, the sharer ends empty and lets go
    // of clText's block.
    CKLDSTR clSharer = clText;
    EXPECT_EQ(clSharer.nConcat("d", 1), 100);
    EXPECT_TRUE(clSharer.bEstVide());
    EXPECT_FALSE(clText.bIsShared());
}

TEST_F(StrMemAlloc, HoldersInSeveralThreadsKeepTheCountRight) {
    const CKLDSTR clShared = "shared";
    {
        // Leaving this scope joins the threads, so the count is read after the last holder has
        // gone.
        std::vector<std::jthread> aclThreads;
        for (int i = 0; i < 4; ++i)
            aclThreads.emplace_back([&] {
                // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy's count is what is tested.
                for (int j = 0; j < 50000; ++j) CKLDSTR clHolder = clShared;
            });
    }
    EXPECT_EQ(stStrMemHeader::s_stOf(clShared.pbyGetData()).nReferences, 1);
}

}  // namespace
