/*
 * The tests open two file sets on one folder and let them work on the same index, so what one
 * object writes has to reach the other through the files. The first follows blocks, tree offsets
 * and cache keys through an add and a full deletion. The other two break off a rebuild at chosen
 * points and read the state of the index from the code that nBrowse returns, where 0 means usable.
 */
#include "storage/FileSet.h"

namespace {

TEST(FileNdx, FreedBlocksAreUsedAgainAndOnlyOthersChangeTheCacheKey) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    CFileSet clOther(clFolder, eCREATE::OpenExisting);
    CFileNdx& clIndex = clSet.m_clIndex;
    const uint64_t llOwnKey = clIndex.xllGetCacheKey();
    const uint64_t llOtherKey = clOther.m_clIndex.xllGetCacheKey();

    clIndex.xStartParsing(nullptr, eOPERATION::Add);
    const int64_t oAnchor = clIndex.xoAllocateBlock(20);
    const int64_t oNode = clIndex.xoAllocateBlock(4000);
    // The 20-byte block allocated just before does not shift this one: 4000 bytes still begin on a
    // multiple of 4096.
    EXPECT_EQ(oNode % 4096, 0);
    // Seven bytes take in the terminating zero, which the string comparison of szRead relies on.
    clIndex.xWriteBlock(oAnchor, "anchor", 7);
    clIndex.SetBTreeOffset(0, oAnchor);
    clIndex.xFreeBlock(oNode, 4000);
    const uint64_t llCounter = clIndex.xllNextWriteCounter();
    clIndex.xEndParsing(eOPERATION::Add);
    EXPECT_EQ(clIndex.xllGetCacheKey(), llOwnKey);
    EXPECT_NE(clOther.m_clIndex.xllGetCacheKey(), llOtherKey);

    char szRead[7];
    clOther.m_clIndex.xReadBlock(clOther.m_clIndex.oGetBTreeOffset(0), szRead, sizeof szRead);
    EXPECT_STREQ(szRead, "anchor");
    // The block freed as 4000 bytes by one set serves a request for 4096 from the other, at the
    // same offset.
    EXPECT_EQ(clOther.m_clIndex.xoAllocateBlock(4096), oNode);

    clOther.m_clIndex.xVDeleteAll();
    EXPECT_EQ(clIndex.oGetBTreeOffset(0), CFileNdx::NoTree);
    EXPECT_EQ(nCodeThrownBy([&] { clIndex.xReadBlock(oNode, szRead, sizeof szRead); }), 71501u);
    // The counter goes on rising across the deletion of everything, even though the other set made
    // that deletion.
    clIndex.xInChange(nullptr, [&] { EXPECT_GT(clIndex.xllNextWriteCounter(), llCounter); });
}

TEST(FileNdx, ARebuildTakesAnyFileAndCountsOnlyWhenItEnds) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    clSet.m_clIndex.Close();
    const std::string sPath = clFolder.sWrite("thing.ndx", "no index at all");
    clSet.m_clIndex.xStartReindex(sPath.c_str(), clSet.m_pclDesc.get(), &clSet.m_clData);
    EXPECT_TRUE(clSet.m_clIndex.bSameFileSet(clSet.m_clData));

    CFileSet clOther(clFolder, eCREATE::OpenExisting);
    clSet.m_clData.clGetLocks().xUserLockFileZoneW(nullptr, 2);
    EXPECT_EQ(clOther.nBrowse(), 71506u);
    // Clearing the progress does not mend the index: the code moves from 71506 to 71502, for the
    // rebuilding set too, until a whole rebuild has ended.
    clSet.m_clIndex.vxSetReindexationInProgress(0);
    EXPECT_EQ(clOther.nBrowse(), 71502u);
    EXPECT_EQ(clSet.nBrowse(), 71502u);
    clSet.Reindex();
    EXPECT_EQ(clOther.nBrowse(), 0u);
}

// A rebuild marks the data file, then makes its new index, and only then marks that: in between, the new index is
// damaged and shows no progress of its own.
TEST(FileNdx, ANewIndexNotMarkedYetIsRebuiltWhileTheDataFileShowsTheRebuild) {
    struct stCase {
        int nDataProgress;
        bool bZoneLocked;
        uint32_t nExpected;
    };
    // The zone lock tells a running rebuild (71506) from one that stopped (71507), but only while
    // the data file shows progress; with progress 0 the lock changes nothing and the index is
    // merely damaged (71502).
    for (const stCase& stCase : {stCase{1, true, 71506u}, stCase{1, false, 71507u}, stCase{0, true, 71502u}}) {
        SCOPED_TRACE(testing::Message() << stCase.nDataProgress << (stCase.bZoneLocked ? " locked" : " unlocked"));
        const CTempFolder clFolder;
        CFileSet clSet(clFolder, eCREATE::CreateAlways);
        CFileSet clOther(clFolder, eCREATE::OpenExisting);
        if (stCase.bZoneLocked) clSet.m_clData.clGetLocks().xUserLockFileZoneW(nullptr, 2);
        clSet.m_clData.vxSetReindexationInProgress(stCase.nDataProgress);
        clSet.m_clIndex.xStartReindex((clSet.m_sPath + ".ndx").c_str(), clSet.m_pclDesc.get(), &clSet.m_clData);
        // The qualified name calls the base class version directly, so the index alone loses its
        // progress and the data file keeps the value set above.
        clSet.m_clIndex.CVXFile::vxSetReindexationInProgress(0);
        EXPECT_EQ(clOther.nBrowse(), stCase.nExpected);
    }
}

}  // namespace
