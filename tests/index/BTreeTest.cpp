/*
 * Runs a CBTree on real index files and compares it with what the same entries give by another
 * route: single inserts, a sorted bulk build or a plain list of the content. CTestTree joins a
 * tree with its file, and Fill gives record n the key sKeyOf(n), so a test can find or delete an
 * entry by its number alone. Damage, a full disk and changes by a second user of the file are
 * brought about on purpose, after which xCheckLinks and aContent show whether the tree still holds
 * together.
 */
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "base/Scope.h"
#include "index/BlockCache.h"
#include "index/FullDisk.h"
#include "index/ReindexArray.h"
#include "index/TestTree.h"
#include "storage/VXError.h"
#include "support/ThrownError.h"

namespace {

class BTree : public testing::Test {
protected:
    /// The offset of the leaf that holds a record of CTestTree::Fill.
    static int64_t oLeafOf(CTestTree& clTest, uint32_t nRecord) {
        // The record number takes part in the search, so among equal keys the position lands on
        // the entry of that very record. The search result is dropped: the pair has to be in the
        // tree for the offset to mean anything.
        CLastItemKeyBTree clPosition(clTest.clTree.wGetKeySize());
        clTest.clTree.xbSearchExact(nullptr, nullptr, &clPosition, sKeyOf(nRecord, clTest.clTree.wGetKeySize()).data(),
                                    nRecord);
        return clPosition.oGetLeafOffset();
    }

    // Refills the tree from clSorted, which must have had its xEndInsert, as the entries are
    // appended in the order they come out. The file is emptied first, and the offset of the new
    // tree is stored last because xoReindexEnd is what yields it. nKeySize has to be the key size
    // clSorted was made with.
    static void Rebuild(CTestTree& clTest, CReindexArray& clSorted, uint32_t nKeySize, uint32_t nFillRate) {
        clTest.clFile.xVDeleteAll();
        stReindexInfo stInfo;
        clTest.clTree.xReindexStart(&stInfo, &clTest.clFile, nullptr, nKeySize, false,
                                    clTest.clTree.clGetOrder().bIsDescending(), nFillRate);
        // The sorted array already knows its entry count, so statistics can be gathered during the
        // build. The bulk test reads them back without calculating them.
        clTest.clTree.xReindexSetStatisticOn(clSorted.llGetCount(), clTest.clTree.xnGetBestStatisticSize(nullptr));
        const void* pKey;
        int64_t llRecord, llWeight;
        for (bool b = clSorted.bGetFirst(&pKey, &llRecord, &llWeight); b;
             b = clSorted.bGetNext(&pKey, &llRecord, &llWeight))
            clTest.clTree.xReindexInsert(&stInfo, pKey, llRecord, llWeight);
        clTest.clFile.SetBTreeOffset(0, clTest.clTree.xoReindexEnd(&stInfo));
    }

    // Declared before m_sPath, whose initializer calls it; members are initialized in the order of
    // their declaration.
    CTempFolder m_clFolder;
    const std::string m_sPath = m_clFolder.sPath("a.ndx");
};

TEST_F(BTree, CheckReportsAFlippedByteAnywhereInANode) {
    CTestTree clTest(m_sPath, {.nKeySize = 100});
    clTest.Fill(100);
    const int64_t oLeaf = oLeafOf(clTest, 100);
    // Changes one bit in the file itself, behind the tree's back. XOR with the same mask undoes
    // itself, so a second call restores the byte: 0x41 becomes 0x51, then 0x41 again.
    const auto Flip = [&](int64_t oByte) {
        uint8_t byValue;
        clTest.clFile.xReadBlock(oByte, &byValue, 1);
        byValue ^= 0x10;
        clTest.clFile.xWriteBlock(oByte, &byValue, 1);
    };
    // The first 40 bytes are tried one by one, the rest in steps of 61 (40, 101, 162 up to 4066),
    // which keeps the test short and still samples the whole stretch of 4096 bytes.
    for (int64_t oByte = 0; oByte < 4096; oByte += oByte < 40 ? 1 : 61) {
        Flip(oLeaf + oByte);
        EXPECT_EQ(nCodeThrownBy([&] { clTest.clTree.xCheckLinks(); }), err::IndexNodeDamaged) << oByte;
        // Restoring the byte keeps the damage to one byte at a time, so each failure message names
        // the offset that went unnoticed.
        Flip(oLeaf + oByte);
    }
    // Damage at the stored tree offset itself is reported under another code than damage to a
    // leaf. The check after the repair proves that the flips left nothing behind.
    Flip(clTest.clFile.oGetBTreeOffset(0) + 25);
    EXPECT_EQ(nCodeThrownBy([&] { clTest.clTree.xCheckLinks(); }), err::IndexDamaged);
    Flip(clTest.clFile.oGetBTreeOffset(0) + 25);
    clTest.clTree.xCheckLinks();

    // This flip is not undone: a second user who opens the damaged file must get the error from
    // plain reading too, without asking for a check.
    Flip(oLeaf + 50);
    CTestTree clReader(m_sPath, {.nKeySize = 100}, false);
    EXPECT_EQ(nCodeThrownBy([&] { clReader.aContent(); }), err::IndexNodeDamaged);
}

// Gives the same random entries to a tree one at a time and to a CReindexArray, builds a second
// tree from the array and expects equal content. The settings cover wide, weighted, collated and
// descending keys; the counts cover an empty tree, a single entry and 6000.
TEST_F(BTree, BulkBuildBeyondItsBudgetEqualsSingleInserts) {
    CCaselessCollator clCollator;
    const stTreeSettings Settings[] = {{.nKeySize = 4},
                                       {.nKeySize = 200, .bHuge = true, .bWeighted = true},
                                       {.nKeySize = 12, .piCollator = &clCollator, .bDescending = true}};
    for (const stTreeSettings& stSettings : Settings) {
        for (const auto& [nCount, nFillRate] : {std::pair{0u, 80u}, {1u, 1u}, {20u, 100u}, {6000u, 60u}}) {
            SCOPED_TRACE(testing::Message() << stSettings.nKeySize << " " << nCount);
            CTestTree clSingle(m_sPath, stSettings), clBulk(m_clFolder.sPath("b.ndx"), stSettings);
            // Takes its order from the tree it will feed, so that collation and direction agree;
            // entries sorted otherwise would reach xReindexInsert out of order.
            CReindexArray clSorted(stSettings.bHuge, stSettings.nKeySize, clBulk.clTree.clGetOrder(),
                                   stSettings.bWeighted);
            // The budget grows with the count but stays tiny: 12000 for 6000 entries, 0 for none.
            // With 20 entries the folder does not exist, and the build must give the same tree all
            // the same.
            clSorted.xBeginInsert(10, nCount == 20 ? "/no/such/folder/" : m_clFolder.sPath("").c_str(), nCount * 2);
            std::mt19937 clRandom(nCount);
            std::set<uint32_t> values;
            clSingle.InChange([&, nCount = nCount] {
                for (uint32_t n = nCount; n > 0; --n) {
                    // Two parts of 60 values each allow 3600 keys at most, so 6000 entries hold at
                    // least 2400 duplicates. Records count down from nCount, so equal keys arrive
                    // with their records in reverse.
                    const uint32_t nValue = static_cast<uint32_t>(clRandom() % 60 * 256 + clRandom() % 60);
                    values.insert(nValue);
                    clSingle.clTree.xInsert(nullptr, sKeyOf(nValue, stSettings.nKeySize).data(), n);
                    // The weight is the negated record number, which lets a later check tell from
                    // an entry alone whether its weight stayed with it.
                    clSorted.xInsert(sKeyOf(nValue, stSettings.nKeySize).data(), n, -int64_t{n});
                }
            });
            clSorted.xEndInsert();
            // Only a.ndx and b.ndx may be left in the folder; a work file of the sort that still
            // had a name would make it three.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_clFolder.sPath()), {}), 2);
            Rebuild(clBulk, clSorted, stSettings.nKeySize, nFillRate);

            clBulk.clTree.xCheckLinks();
            EXPECT_TRUE(clBulk.aContent() == clSingle.aContent());
            int64_t llRecords, llDuplicates;
            ASSERT_TRUE(clBulk.clTree.xbGetStatistic(nullptr, nullptr, &llRecords, &llDuplicates, nullptr, nullptr, 0,
                                                     nullptr, 0));
            EXPECT_EQ(llRecords, nCount);
            EXPECT_EQ(llDuplicates, nCount - values.size());
            // In an empty tree xbSeek finds no entry and the check is passed over.
            if (CBTree::stCursor stAt;
                stSettings.bWeighted && clBulk.clTree.xbSeek(nullptr, &stAt, stKeyProbe::Start())) {
                EXPECT_EQ(stAt.llGetWeight(), -stAt.llGetRecord());
            }
            // A tree built in bulk must go on taking single inserts, even when its nodes were
            // filled at a rate of 100.
            clBulk.Fill(50);
            clBulk.clTree.xCheckLinks();
        }
    }
}

TEST_F(BTree, OrderedKeysFillTheirLeavesAndEmptiedNodesAreReused) {
    CTestTree clTest(m_sPath, {.nKeySize = 96});
    clTest.Fill(4000);
    std::set<int64_t> leaves;
    // Collects the distinct leaf offsets. At 40 entries to a leaf, 4000 records need 100 leaves;
    // splitting each full leaf in half would leave ascending keys in about twice as many.
    for (uint32_t n = 1; n <= 4000; ++n) leaves.insert(oLeafOf(clTest, n));
    EXPECT_EQ(leaves.size(), 4000u / 40);

    const auto nFileSize = std::filesystem::file_size(m_sPath);
    // Emptying and refilling must not lengthen the file, so the freed nodes have to be taken
    // again. The second round shows that the nodes reused in the first are freed properly as well.
    for (int nRound = 0; nRound < 2; ++nRound) {
        clTest.InChange([&] {
            for (uint32_t n = 1; n <= 4000; ++n) clTest.clTree.xDelete(nullptr, sKeyOf(n, 96).data(), n);
        });
        EXPECT_TRUE(clTest.aContent().empty());
        clTest.Fill(4000);
    }
    EXPECT_EQ(std::filesystem::file_size(m_sPath), nFileSize);
}

TEST_F(BTree, TakesKeysOfUpToSixteenBits) {
    CTestTree clTest(m_sPath, {.nKeySize = 65535});
    // 65535 is the largest size that 16 bits hold; one more is refused when the tree is made.
    clTest.Fill(20);
    clTest.clTree.xCheckLinks();
    EXPECT_EQ(clTest.aContent().size(), 20u);
    EXPECT_EQ(nCodeThrownBy([&] { CTestTree(m_clFolder.sPath("b.ndx"), {.nKeySize = 65536}); }), err::InvalidItemSize);
}

TEST_F(BTree, DuplicateCheckAndDeletionOfAnAbsentPair) {
    CTestTree clTest(m_sPath, {});
    clTest.Fill(3);
    clTest.clTree.xInsert(nullptr, sKeyOf(2).data(), 9);
    int64_t llRecord;
    // Next asks for a second entry with the same key. Key 2 has records 2 and 9, so 9 is found;
    // key 1 has a single entry, so the same question fails.
    EXPECT_TRUE(clTest.clTree.xbSearch(nullptr, &llRecord, sKeyOf(2).data(), eNEIGHBOUR::Next));
    EXPECT_EQ(llRecord, 9);
    EXPECT_TRUE(clTest.clTree.xbSearch(nullptr, &llRecord, sKeyOf(1).data()));
    EXPECT_FALSE(clTest.clTree.xbSearch(nullptr, &llRecord, sKeyOf(1).data(), eNEIGHBOUR::Next));
    EXPECT_FALSE(clTest.clTree.xbSearch(nullptr, &llRecord, sKeyOf(0).data()));
    // Key 2 and record 3 both exist, but not as a pair. The deletion must throw and leave all four
    // entries, rather than take a near match.
    EXPECT_EQ(nCodeThrownBy([&] { clTest.clTree.xDelete(nullptr, sKeyOf(2).data(), 3); }), err::IndexOutOfStep);
    EXPECT_EQ(clTest.aContent().size(), 4u);
}

TEST_F(BTree, AFullDiskLeavesTheTreeAsItWas) {
    CTestTree clTest(m_sPath, {.nKeySize = 550});
    // Counts the inserts that succeeded. The loop raises it only after xInsert returns, so after a
    // throw it still names the refused insert.
    uint32_t nInserted = 0;
    // Each round refuses the file's next growth, wherever in a cascade of splits it falls.
    for (int nRound = 0; nRound < 12; ++nRound) {
        {
            const CFullDisk clFull(m_sPath);
            // The endless loop is left only by the exception of an insert that needs the file to
            // grow. 7919 and 1000 share no factor, so the first 1000 keys differ and arrive
            // scattered: 0, 919, 838, 757.
            clThrownBy([&] {
                for (;; ++nInserted)
                    clTest.clTree.xInsert(nullptr, sKeyOf(nInserted * 7919 % 1000, 550).data(), nInserted + 1);
            });
        }
        // The limit was lifted with the end of the block above, so the check and the repeated
        // insert work on a disk with room. That insert must now succeed, and it moves the tree on
        // to its next growth.
        clTest.clTree.xCheckLinks();
        ASSERT_EQ(clTest.aContent().size(), nInserted);
        clTest.clTree.xInsert(nullptr, sKeyOf(nInserted * 7919 % 1000, 550).data(), nInserted + 1);
        ++nInserted;
    }
}

TEST_F(BTree, ATreeAndItsPositionsFollowAnotherUsersChangesAndRebuild) {
    CTestTree clWriter(m_sPath, {});
    clWriter.Fill(5000);
    CTestTree clReader(m_sPath, {}, false);
    CLastItemKeyBTree clPosition(12);
    ASSERT_TRUE(clReader.clTree.xbSearchExact(nullptr, nullptr, &clPosition, sKeyOf(4000).data(), 4000));

    clWriter.clTree.xDelete(nullptr, sKeyOf(4001).data(), 4001);
    // The reader stands on 4000 while the writer removes 4001 through its own file object. The
    // step must notice the change and go on to 4002.
    EXPECT_EQ(clReader.llStep(clPosition), 4002);

    // The position's leaf now lies beyond the end of the file.
    CReindexArray clSorted(false, 4, &clWriter.clTree);
    clSorted.xBeginInsert(2, nullptr);
    // Given out of order on purpose; the array sorts them. From 4002 the next key in the rebuilt
    // tree is 4500, while 7 lies behind the position.
    for (const uint32_t n : {4500, 7}) clSorted.xInsert(sKeyOf(n).data(), n);
    clSorted.xEndInsert();
    Rebuild(clWriter, clSorted, 4, 80);
    EXPECT_EQ(clReader.llStep(clPosition), 4500);

    clWriter.clFile.xVDeleteAll();
    // With the file emptied there is no tree to step in, which is an error. A recreated empty tree
    // is valid, and a step in it just finds nothing.
    EXPECT_EQ(nCodeThrownBy([&] { clReader.llStep(clPosition); }), err::IndexDamaged);
    clWriter.clFile.SetBTreeOffset(0, clWriter.clTree.xoRecreate(nullptr));
    EXPECT_EQ(clReader.llStep(clPosition, eNEIGHBOUR::Previous), -1);
}

TEST_F(BTree, ACancelledStepNeitherRepeatsNorSkipsAnEqualKey) {
    CTestTree clTest(m_sPath, {});
    for (int n = 1; n <= 4; ++n) clTest.clTree.xInsert(nullptr, "same", n);
    CLastItemKeyBTree clPosition(12);
    CLastItemKeyBTreeLight clLight(12);
    clTest.clTree.__xbReadLimit(nullptr, nullptr, &clPosition, eLIMIT::Lowest);
    // Saved twice, in the position itself and in a separate light copy, to try both ways back.
    clPosition.RecordPosition();
    clPosition.RecordPosition(&clLight);
    EXPECT_EQ(clTest.llStep(clPosition), 2);
    // All four keys are equal, so the way back must restore the record as well as the key. From
    // record 1 the step then gives 2 again; the key alone could lead to 1 or past 4.
    clPosition.RewindPosition();
    EXPECT_EQ(clTest.llStep(clPosition), 2);
    clPosition.RewindPosition(&clLight);
    EXPECT_EQ(clTest.llStep(clPosition), 2);
}

TEST_F(BTree, PositionsAndRangesStayCloseInAnUnevenTree) {
    CTestTree clTest(m_sPath, {.nKeySize = 20});
    CLastItemKeyBTree clPosition(28);
    int64_t llRecord;
    clTest.clTree.xSetPosition(nullptr, &llRecord, &clPosition, 500, _eVPRECISION::Low);
    EXPECT_EQ(llRecord, -1);
    EXPECT_EQ(clTest.clTree.xnGetPosition(nullptr, &clPosition, _eVPRECISION::Low), -1);

    // Of the first half only one record in ten is left.
    clTest.Fill(30000);
    clTest.InChange([&] {
        for (uint32_t n = 1; n <= 15000; ++n)
            if (n % 10 != 0) clTest.clTree.xDelete(nullptr, sKeyOf(n, 20).data(), n);
    });
    // 1500 entries are left of the first half and 15000 of the second. Position 50 is entry 16500
    // * 49 / 1000 = 808 counted from 0, which is record 8090.
    const std::vector<Pair> aContent = clTest.aContent();
    for (const int32_t nAsked : {0, 50, 333, 800, 999}) {
        clTest.clTree.xSetPosition(nullptr, &llRecord, &clPosition, nAsked, _eVPRECISION::High);
        // A position names the entries from 1 to 1000 thousandths: 0 is the first, as 1 is, and the position read back
        // is the one set.
        EXPECT_EQ(llRecord, aContent[aContent.size() * std::max(nAsked - 1, 0) / 1000].second);
        EXPECT_EQ(clTest.clTree.xnGetPosition(nullptr, &clPosition, _eVPRECISION::High), std::max(nAsked, 1));
        for (const _eVPRECISION ePrecision : {_eVPRECISION::Low, _eVPRECISION::Medium}) {
            clTest.clTree.xSetPosition(nullptr, &llRecord, &clPosition, nAsked, ePrecision);
            // The coarser precisions may miss the true place by 40 thousandths, or 660 entries,
            // but must read back nearly the value that was set.
            EXPECT_NEAR(clTest.clTree.xnGetPosition(nullptr, &clPosition, ePrecision), nAsked, 2);
            EXPECT_NEAR(clTest.clTree.xnGetPosition(nullptr, &clPosition, _eVPRECISION::High), nAsked, 40);
        }
    }

    const auto llInRange = [](CBTree& clTree, uint32_t nLower, uint32_t nUpper) {
        // Starts at -1 so that a count that was never written differs from an empty range.
        int64_t llCount = -1;
        clTree.xbGetStatistic(nullptr, nullptr, nullptr, nullptr, &llCount, sKeyOf(nLower, 20).data(), 20,
                              sKeyOf(nUpper, 20).data(), 20);
        return llCount;
    };
    EXPECT_EQ(llInRange(clTest.clTree, 1, 2), -1);
    EXPECT_EQ(clTest.clTree.xlGetStatTime(nullptr), 0);
    stBTreeStatistic stStatistic;
    int32_t nMode = -1;
    clTest.clTree.xCalculateStatistic(nullptr, &stStatistic, &nMode);
    clTest.clTree.xWriteStatistic(nullptr, &stStatistic, nMode);
    EXPECT_EQ(stStatistic.llEntries, 16500);

    // A second user has to find the statistics in the file, as it calculated none itself.
    CTestTree clReopened(m_sPath, {.nKeySize = 20}, false);
    EXPECT_NEAR(clReopened.clTree.xlGetStatTime(nullptr), std::time(nullptr), 600);
    // Only multiples of ten are left here: 110 to 600 makes 50. Reversed bounds give 0, and the
    // wide range further on is allowed to be an estimate.
    EXPECT_EQ(llInRange(clReopened.clTree, 101, 600), 50);
    EXPECT_EQ(llInRange(clReopened.clTree, 600, 101), 0);
    EXPECT_NEAR(llInRange(clReopened.clTree, 20001, 29000), 9000, 500);
}

TEST_F(BTree, PreloadFillsTheCacheAndSurvivesChangesBesideIt) {
    const stTreeSettings stSettings{.nKeySize = 96, .eCrypt = eBUFFER_CRYPTMETHOD::RC5Rounds16};
    CTestTree clTest(m_sPath, stSettings);
    clTest.Fill(2000);
    // The file is encrypted, so the bytes of a key must not be readable in it.
    EXPECT_EQ(m_clFolder.sRead("a.ndx").find(sKeyOf(1234, 96)), std::string::npos);

    CBlockCache& clCache = CBlockCache::s_clGet();
    // After the fill the cache holds the tree, which gives the amount that a complete preload has
    // to reach again.
    const size_t nWhole = clCache.nGetUsedBytes();
    clCache.Reset();
    clTest.clTree.PreLoadBTree(nullptr, &clTest.clFile);
    // The preload works on while the test runs, so its progress is polled, for 20000 waits of a
    // millisecond at most.
    for (int n = 0; n < 20000 && clCache.nGetUsedBytes() < nWhole; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(clCache.nGetUsedBytes(), nWhole);

    for (uint32_t n = 1; n <= 200; ++n) {
        clCache.Reset();
        clTest.clTree.PreLoadBTree(nullptr, &clTest.clFile);
        // Deletes at once, while the preload may still be reading. A block read before the change
        // and cached after it would bring deleted entries back, and the final count would not be
        // 1800.
        clTest.clTree.xDelete(nullptr, sKeyOf(n, 96).data(), n);
    }
    EXPECT_EQ(clTest.aContent().size(), 1800u);
}

}  // namespace
