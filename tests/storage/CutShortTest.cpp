// What a killed process, a full disk and a file cut short by another program leave behind.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "base/DiskFile.h"
#include "storage/Checksum.h"
#include "storage/FileSet.h"
#include "storage/MappedFile.h"
#include "support/ForkedProcess.h"

namespace {

// Each child process dies at a chosen point of a change, and clSet, open in the parent all along,
// must then tell through nBrowse whether a reindexation is needed: 0 for no, a code for yes.
TEST(CutShort, OnlyADeathInsideAChangeAsksForAReindexation) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    const auto DieAfter = [&](const std::function<void(CFileSet&)>& fnWork) {
        CForkedProcess([&] {
            // The set is allocated and not deleted, so its destructor does not run and cannot
            // finish or undo what the work left open.
            auto* pclOwn = new CFileSet(clFolder, eCREATE::OpenExisting);
            pclOwn->LockForProcess();
            fnWork(*pclOwn);
            return 0;
        }).nResult();
    };
    // The addition is complete when the process dies, so its death alone asks for nothing.
    DieAfter([](CFileSet& clOwn) { clOwn.llAdd("whole", "notes"); });
    EXPECT_EQ(clSet.nBrowse(), 0u);

    // The record without its keys, then keys without their record.
    DieAfter([](CFileSet& clOwn) {
        // Nothing in this child ends the change entered here, so it dies inside it.
        clOwn.m_clData.xEnterChange();
        clOwn.llAdd("half");
    });
    EXPECT_EQ(clSet.nBrowse(), 71502u);
    // A set that asks for a reindexation still takes records: "whole" and "half" used the
    // identifiers 1 and 2, so this one gets 3.
    EXPECT_EQ(clSet.llId(*clSet.pclRead(clSet.llAdd("later"))), 3);
    // A set opened afresh gives the same answer, so the mark lies in the files and not in the
    // memory of clSet.
    EXPECT_EQ(CFileSet(clFolder, eCREATE::OpenExisting).nBrowse(), 71502u);
    clSet.Reindex();
    EXPECT_EQ(clSet.nBrowse(), 0u);

    DieAfter([](CFileSet& clOwn) {
        // Here the index alone is left in the middle of a change: a block is written and nothing
        // follows it.
        clOwn.m_clIndex.xStartParsing(nullptr, eOPERATION::Delete);
        clOwn.m_clIndex.xWriteBlock(clOwn.m_clIndex.xoAllocateBlock(64), "key", 3);
    });
    EXPECT_EQ(clSet.nBrowse(), 71502u);
    DieAfter([](CFileSet& clOwn) {
        // A rebuild that was begun and not ended has a code of its own, 71507 where the cut change
        // gave 71502.
        clOwn.m_clIndex.xStartReindex((clOwn.m_sPath + ".ndx").c_str(), clOwn.m_pclDesc.get(), &clOwn.m_clData);
    });
    EXPECT_EQ(clSet.nBrowse(), 71507u);
    clSet.Reindex();
    EXPECT_EQ(clSet.nBrowse(), 0u);
    // The first record still has its memo after both rebuilds.
    EXPECT_EQ(clSet.sNotes(*clSet.pclRead(1)), "notes");
}

// Records of many pages keep the writer inside its writes for most of its life.
TEST(CutShort, AWriterKilledAtAnyMomentLosesAndTearsNothing) {
    const stSetOptions stOptions{.nNameSize = 60000};
    constexpr int64_t Records = 4;
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways, stOptions);
    // A name is one letter repeated, a different one at each step, so a name torn between two
    // steps would show two letters. Step 27 gives 'b', since 27 % 26 is 1.
    const auto sFilled = [&](int64_t llStep) {
        return std::string(stOptions.nNameSize, static_cast<char>('a' + llStep % 26));
    };
    for (int64_t i = 0; i < Records; ++i) clSet.llAdd(sFilled(i), std::to_string(i));
    // The counter lies in shared memory because an ordinary variable would be copied by the fork,
    // and the parent would not see how far the child came.
    void* pShared = mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    const ScopeExit clUnmap([&] { munmap(pShared, sizeof(int64_t)); });
    // The four additions above were steps 0 to 3, so the count of steps done starts at 4.
    auto& llDone = *new (pShared) std::atomic<int64_t>(Records);

    int nCutShort = 0;
    // A kill inside a change is a matter of chance, and rarer under the sanitizers: go on until there has been one.
    for (int nRound = 0; nRound < (nCutShort > 0 ? 60 : 3000); ++nRound) {
        const int64_t llBefore = llDone;
        CForkedProcess clWriter([&]() -> int {
            CFileSet clOwn(clFolder, eCREATE::OpenExisting, stOptions);
            // Every other round holds the lock for the whole process, so that both ways of locking
            // get killed.
            if (nRound % 2) clOwn.LockForProcess();
            for (;; ++llDone) {
                // Step n rewrites record 1 + n % 4, so step 5 rewrites record 2, and name and
                // notes carry the same step. The count rises after the work, so the step under way
                // is number llDone.
                clOwn.Modify(1 + llDone % Records, sFilled(llDone), std::to_string(llDone));
                // This makes the places of deleted records change hands as well, so a kill can
                // also fall while one is taken or given back.
                clOwn.Delete(clOwn.llAdd("passing", "notes"));
            }
        });
        while (llDone < llBefore + 2) ASSERT_FALSE(clWriter.bEndsWithin(1));
        // The delay varies from round to round to move the moment of the kill: 137 microseconds in
        // round 1, 480 in round 40 (5480 % 5000).
        std::this_thread::sleep_for(std::chrono::microseconds(nRound * 137 % 5000));
        clWriter.Kill();

        nCutShort += clSet.nBrowse() != 0;
        // First as a reader finds it, then as it is after the repair.
        for (int nLook = 0; nLook < 2; ++nLook) {
            std::set<int64_t> setIds;
            for (int64_t llRecord = 1; llRecord <= clSet.m_clData.xllGetLastRecNum(); ++llRecord) {
                const auto pclRecord = clSet.pclRead(llRecord);
                // Places beyond the four hold the passing record, which the kill may have left
                // deleted or not. If it is there, its identifier must still be unlike the others.
                if (llRecord > Records && pclRecord->bIsDeleted()) continue;
                ASSERT_TRUE(setIds.insert(clSet.llId(*pclRecord)).second);
                if (llRecord > Records) continue;
                const int64_t llStep = std::stoll(clSet.sNotes(*pclRecord));
                // Each record is rewritten every four steps. With llDone at 10, steps 6 to 9 are
                // complete, so nothing older than 6 may be found; a lower number would mean a lost
                // change.
                ASSERT_GE(llStep, llDone - Records);
                // The notes tell the step and the name must be of that same step. The comparison
                // is made outside the macro, which would otherwise print 60000 characters on a
                // failure.
                ASSERT_TRUE(clSet.sName(*pclRecord) == sFilled(llStep));
            }
            // The number of active records kept by the file must agree with the records just found
            // one by one.
            EXPECT_EQ(clSet.m_clData.xllGetNumActiveRecord(nullptr, 1, true), std::ssize(setIds));
            // Repaired after the first look alone: after the second there would be no check of the
            // result.
            if (nLook == 0 && clSet.nBrowse() != 0) clSet.Reindex();
        }
        clSet.m_clData.xCheckDeletedRecordLinks(nullptr);
    }
    // Without one kill inside a change the test would have shown nothing about recovery.
    EXPECT_GT(nCutShort, 0);
}

TEST(CutShort, AFullDiskFailsTheChangeAndLeavesTheSetAsItWas) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    clSet.llAdd("one", "notes");
    const int64_t oSize = clSet.m_clData.xoGetSize();
    // The limit on file size applies to a whole process, so it is set in a child and the parent's
    // set stays free of it.
    CForkedProcess clWriter([&] {
        CFileSet clOwn(clFolder, eCREATE::OpenExisting);
        // Ten bytes of growth are less than any of the changes below needs.
        const rlimit stLimit{rlim_t(oSize + 10), rlim_t(oSize + 10)};
        // Past the limit the system sends SIGXFSZ, which by default ends the process. Once it is
        // ignored, the write fails with EFBIG, and that error is what the test looks for.
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &stLimit);
        const auto bFails = [](auto fnWork) { return clThrownBy(fnWork).dwGetSystemErrorCode() == EFBIG; };
        // Four different ways to grow a file: a new record, a place far beyond the end, a long
        // memo and a block of the index. Each failure adds 1, so the child returns 4.
        return bFails([&] { clOwn.llAdd("two"); }) + bFails([&] { clOwn.Modify(9, "nine"); }) +
               bFails([&] { clOwn.Modify(1, "other", std::string(100000, 'n')); }) +
               bFails([&] { clOwn.m_clIndex.xoAllocateBlock(1 << 16); });
    });
    EXPECT_EQ(clWriter.nResult(), 4);
    EXPECT_EQ(clSet.nBrowse(), 0u);
    // Neither a part of record 2 nor the gap before record 9 may remain at the end of the file.
    EXPECT_EQ(CDiskFile::oGetSize(clSet.m_clData.pszGetName()), oSize);
    EXPECT_EQ(clSet.sName(*clSet.pclRead(1)) + clSet.sNotes(*clSet.pclRead(1)), "onenotes");
    // The failed changes used up no place, so the next record is the second.
    EXPECT_EQ(clSet.llAdd("two", "more"), 2);
}

// Touching a mapped page that the file no longer holds raises SIGBUS. The copying functions of
// CMappedFile must turn that signal into a plain failure, and a touch outside them must still end
// the process.
TEST(CutShort, APageThatAnotherProgramCutsOffFailsWhereItIsCopiedAndEndsTheProcessNowhereElse) {
    constexpr int64_t Page = 4096;
    const CTempFolder clFolder;
    const std::string sPath = clFolder.sPath("bytes");
    const auto pclDisk = MakeRef<CDiskFile>();
    pclDisk->xOpen(sPath.c_str(), eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
    const std::vector<uint8_t> abyFilled(3 * Page, 7);
    pclDisk->xWrite(abyFilled.data(), static_cast<uint32_t>(abyFilled.size()));
    CMappedFile clBytes;
    clBytes.xAttach(pclDisk.get(), pclDisk.get());
    // The size is measured and the third page mapped before the cut, so that the mapping is larger
    // than the file afterwards.
    ASSERT_EQ(clBytes.xoMeasure(), 3 * Page);
    ASSERT_TRUE(clBytes.pbyMapped(2 * Page, 16) && clBytes.bWritesInPlace()) << "the mapping is not in use here";

    // The file keeps its first page; the second and the third remain mapped with nothing behind
    // them.
    CForkedProcess clCutter([&] { return truncate(sPath.c_str(), Page); });
    ASSERT_EQ(clCutter.nResult(), 0);
    uint8_t abyRead[16] = {};
    EXPECT_TRUE(clBytes.bReadMapped(Page - 8, abyRead, 8));
    EXPECT_EQ(abyRead[7], 7);
    // These 16 bytes run from 4088 to 4104, across the cut at 4096, so the copy fails although its
    // first half could be read.
    EXPECT_FALSE(clBytes.bReadMapped(Page - 8, abyRead, sizeof abyRead));
    // The signal arrives on the thread that touched the page, so the guard must work on a thread
    // other than the one that made the mapping. The flag starts as true so that the call alone can
    // clear it.
    bool bOnOtherThread = true;
    std::thread([&] { bOnOtherThread = clBytes.bReadMapped(2 * Page, abyRead, sizeof abyRead); }).join();
    EXPECT_FALSE(bOnOtherThread);
    // Unlike bReadMapped, this read gives what there is: 8 bytes up to the end of the file, and 0
    // beyond it.
    EXPECT_EQ(clBytes.xnRead(Page - 8, abyRead, sizeof abyRead), 8u);
    EXPECT_EQ(clBytes.xnRead(2 * Page, abyRead, sizeof abyRead), 0u);
    uint64_t llWord = 1;
    const auto* pllGone = reinterpret_cast<uint64_t*>(clBytes.pbyMapped(2 * Page, sizeof llWord));
    // Single words have their own guarded load and store, and both must report the lost page.
    EXPECT_FALSE(bLoadMappedWord(pllGone, &llWord) || bStoreMappedWord(const_cast<uint64_t*>(pllGone), 2));
    // The failed write becomes an EIO that names the file, although no call of the system reported
    // one.
    const CXError clWrite = clThrownBy([&] { clBytes.xWrite(2 * Page, abyRead, sizeof abyRead); });
    EXPECT_EQ(clWrite.dwGetSystemErrorCode(), uint32_t{EIO});
    EXPECT_STREQ(clWrite.pszGetInfo(EIT_SRCFILE), pclDisk->pszGetName());
    EXPECT_EQ(CDiskFile::oGetSize(sPath.c_str()), Page) << "a write must not fill the gap with zeros";
    // Writes within the remaining page go on working after the failures.
    clBytes.xWrite(Page - 8, abyRead, 8);
    // Two ranges under one guard: the first is written, as a write of its own would be, and then the second fails.
    const uint8_t abyFirst[4] = {1, 2, 3, 4};
    const CXError clWriteTwo = clThrownBy([&] { clBytes.xWriteTwo(Page - 4, abyFirst, 4, 2 * Page, abyRead, 8); });
    EXPECT_EQ(clWriteTwo.dwGetSystemErrorCode(), uint32_t{EIO});
    EXPECT_EQ(CDiskFile::oGetSize(sPath.c_str()), Page);
    uint8_t abyBack[4] = {};
    ASSERT_TRUE(clBytes.bReadMapped(Page - 4, abyBack, sizeof abyBack));
    EXPECT_EQ(std::vector<uint8_t>(abyBack, abyBack + 4), std::vector<uint8_t>(abyFirst, abyFirst + 4));

    // A fault outside a copy is not the engine's to handle: it goes on to the handler of the process, if any.
    const auto bDiedOfTheFault = [](int nStatus) {
        return WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) == SIGBUS : WEXITSTATUS(nStatus) != 0;
    };
    // The touch happens in a process of its own. The read is volatile so that it is not dropped as
    // unused, and if it survived, the exit with 0 would be refused by the predicate.
    EXPECT_EXIT(
        {
            [[maybe_unused]] const volatile uint8_t byTouched = *clBytes.pbyMapped(2 * Page, 1);
            std::_Exit(0);
        },
        bDiedOfTheFault, "");
}

TEST(CutShort, ASetThatAnotherProgramCutsShortAnswersWithAnError) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    // Notes of 5000 bytes go to every fiftieth record: i = 0, 50 and so on to 350, which are
    // records 1, 51 and so on to 351.
    for (int i = 0; i < 400; ++i) clSet.llAdd("name", std::string(i % 50 ? 0 : 5000, 'n'));
    ASSERT_EQ(clSet.sName(*clSet.pclRead(400)), "name");
    const std::string sMemos = clSet.m_sPath + ".mmo";
    // Cut where record 3 begins, the data file keeps records 1 and 2 whole.
    const int64_t oKept = clSet.m_clData._oRecordNumber2RecordOffset(3);
    // (oMemo | 4095) + 1 is the next page boundary: an offset of 5000 gives 8192. At most 4096
    // bytes of the memo remain, fewer than its 5000.
    const int64_t oMemo = clSet.oNotes(*clSet.pclRead(351));
    // The rest of the page with the cut still reads as zeros through a mapping, so the file must
    // reach more than a page further for record 400 to lie on a page that is gone.
    ASSERT_GT(CDiskFile::oGetSize(clSet.m_clData.pszGetName()), oKept + 4096);

    // The memo keeps its first page, and loses the rest of its content.
    CForkedProcess clCutter(
        [&] { return truncate(clSet.m_clData.pszGetName(), oKept) + truncate(sMemos.c_str(), (oMemo | 4095) + 1); });
    ASSERT_EQ(clCutter.nResult(), 0);
    EXPECT_TRUE(clThrownBy([&] { clSet.pclRead(400); }).bIsError());
    std::string sContent;
    const CXError clMemoError = clThrownBy([&] {
        CMemoVXText clMemo;
        clMemo.SetFile(&clSet.m_clMemos);
        clMemo.xRead(oMemo);
        sContent.assign(reinterpret_cast<const char*>(clMemo.xpbyGetBuf()), clMemo.xdwGetSize());
    });
    // An error or a different content are both accepted here; the full 5000 letters would mean
    // that the cut had not touched the memo.
    EXPECT_TRUE(clMemoError.bIsError() || sContent != std::string(5000, 'n'));
    EXPECT_EQ(clSet.sName(*clSet.pclRead(2)), "name");

    // Down to nothing, even the state cannot be read from the mapping.
    CForkedProcess clEmptier([&] { return truncate(clSet.m_clData.pszGetName(), 0); });
    ASSERT_EQ(clEmptier.nResult(), 0);
    EXPECT_TRUE(clThrownBy([&] { clSet.pclRead(2); }).bIsError());
}

// No kill leaves a data file shorter than its state: it grows before the state says so, and shortens after.
TEST(CutShort, ADataFileThatLostItsEndRefusesEverythingUntilARepairKeepsItsWholeRecordsAndTellsTheRest) {
    const CTempFolder clFolder;
    std::optional<CFileSet> clSet(std::in_place, clFolder, eCREATE::CreateAlways);
    for (int i = 1; i <= 10; ++i) clSet->llAdd("name " + std::to_string(i), "notes");
    clSet->Delete(2);
    const std::string sData = clSet->m_clData.pszGetName();
    // Five bytes into record 8: records 1 to 7 are whole, and 8 to 10 are lost.
    const int64_t oCut = clSet->m_clData._oRecordNumber2RecordOffset(8) + 5;
    // The set is closed before the cut, so the loss is met by an opening and not by a mapping
    // already in use.
    clSet.reset();
    ASSERT_EQ(truncate(sData.c_str(), oCut), 0);

    clSet.emplace(clFolder, eCREATE::OpenExisting);
    CFileFic& clData = clSet->m_clData;
    // Record 1 is whole and refused all the same: until the repair nothing is answered from a file
    // that has lost records.
    const CXError clLost = clThrownBy([&] { clSet->pclRead(1); });
    EXPECT_EQ(clLost.nGetUserErrorCode(), err::RecordsLost);
    EXPECT_STREQ(clLost.pszGetInfo(EIT_PATHFIC), sData.c_str());
    for (const auto& fnUse : std::initializer_list<std::function<void()>>{
             [&] { clSet->llAdd("more"); }, [&] { clData.xllGetNumActiveRecord(nullptr, 1, true); },
             [&] { clData.xllGetLastRecNum(); }, [&] { clData.xCheckDeletedRecordLinks(nullptr); }})
        EXPECT_EQ(nCodeThrownBy(fnUse), err::RecordsLost);
    EXPECT_EQ(CDiskFile::oGetSize(sData.c_str()), oCut) << "nothing is mended before the repair";

    CFileFic::stGivenUp stDropped;
    // Before the repair nothing has been dropped, so there is nothing to tell.
    EXPECT_FALSE(clData.bTakeRecordsDropped(&stDropped));
    clSet->Reindex();
    ASSERT_TRUE(clData.bTakeRecordsDropped(&stDropped));
    EXPECT_EQ(stDropped.llLostFirst, 8);
    EXPECT_EQ(stDropped.llLostLast, 10);
    EXPECT_EQ(stDropped.llDamaged, 0);
    EXPECT_FALSE(clData.bTakeRecordsDropped(&stDropped)) << "told once";
    EXPECT_EQ(clData.xllGetLastRecNum(), 7);
    // Seven places remain, and record 2 was deleted before the cut, which leaves 6.
    EXPECT_EQ(clData.xllGetNumActiveRecord(nullptr, 1, true), 6);
    // The five bytes of record 8 are removed, so the file ends with a whole place again.
    EXPECT_EQ(CDiskFile::oGetSize(sData.c_str()), clData._oRecordNumber2RecordOffset(8));
    EXPECT_EQ(clSet->sName(*clSet->pclRead(7)), "name 7");
    EXPECT_EQ(clSet->nBrowse(), 0u);
    // The rebuilt file still knows that place 2 is free and gives it out first.
    EXPECT_EQ(clSet->llAdd("later"), 2);

    // The mark outlives the process, and other rebuilds, until the file is emptied.
    clSet.emplace(clFolder, eCREATE::OpenExisting);
    clSet->Reindex();
    // What was dropped is told by the set that made the repair; another one still learns of the
    // loss through xbRecordsLost.
    EXPECT_FALSE(clSet->m_clData.bTakeRecordsDropped(&stDropped));
    CFileFic::stGivenUp stLost;
    ASSERT_TRUE(clSet->m_clData.xbRecordsLost(&stLost));
    EXPECT_EQ(stLost.llLostFirst, 8);
    EXPECT_EQ(stLost.llLostLast, 10);
    clSet->m_clData.xVDeleteAll();
    EXPECT_FALSE(clSet->m_clData.xbRecordsLost(&stLost));
}

TEST(CutShort, AKillWhileADataFileShrinksIsStillRecoveredSilently) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    for (int i = 1; i <= 6; ++i) clSet.llAdd("name " + std::to_string(i));
    // The last three places are emptied, so that the end of the file can be given up without
    // losing a record.
    for (int i = 4; i <= 6; ++i) clSet.Delete(i);
    CForkedProcess([&]() -> int {
        auto* pclOwn = new CFileSet(clFolder, eCREATE::OpenExisting);
        pclOwn->LockForProcess();
        // Dies once the file is cut and before its state says so.
        pclOwn->m_clData.xEnterChange();
        pclOwn->m_clData.xEndCompact(4);
        return 0;
    }).nResult();
    // The file now ends where record 4 began, which confirms that the child died after the cut.
    ASSERT_EQ(CDiskFile::oGetSize(clSet.m_clData.pszGetName()), clSet.m_clData._oRecordNumber2RecordOffset(4));
    EXPECT_EQ(clSet.nBrowse(), 71502u);
    EXPECT_EQ(clSet.sName(*clSet.pclRead(3)), "name 3");
    CFileFic::stGivenUp stLost;
    // The file is shorter than its state tells, as in the test before, but inside a change: it
    // asks for a reindexation, record 3 can be read, and no loss is reported.
    EXPECT_FALSE(clSet.m_clData.xbRecordsLost(&stLost));
}

// An engine before this one wrote fewer values in the data file's state, under a checksum of those alone.
TEST(CutShort, TheStateThatAnOlderEngineWroteIsRead) {
    constexpr uint32_t StateOffset = 256;
    constexpr uint32_t StateRoom = 256;
    // The former state is 40 bytes followed by eight values of 8 bytes, 104 in all.
    constexpr uint32_t FormerEnd = 40 + 8 * 8;
    const CTempFolder clFolder;
    std::optional<CFileSet> clSet(std::in_place, clFolder, eCREATE::CreateAlways);
    for (int i = 1; i <= 3; ++i) clSet->llAdd("name " + std::to_string(i));
    const std::string sData = clSet->m_clData.pszGetName();
    // Closed first, so that no open set writes the state again over the bytes changed below.
    clSet.reset();
    {
        std::fstream clFile(sData, std::ios::in | std::ios::out | std::ios::binary);
        // The state is kept twice, at 256 and at 512. Both copies are changed, or the untouched
        // one could serve in place of the other.
        for (uint32_t oCopy : {StateOffset, StateOffset + StateRoom}) {
            std::array<char, FormerEnd> abyCopy{};
            clFile.seekg(oCopy).read(abyCopy.data(), abyCopy.size());
            std::array<uint8_t, 4> abySum{};
            // The sum lies in the first 4 bytes and covers the 100 after it, up to byte 104, as it
            // did when the state ended there.
            StoreLE<uint32_t>(abySum.data(), dwChecksum(&abyCopy[4], FormerEnd - 4));
            clFile.seekp(oCopy).write(reinterpret_cast<const char*>(abySum.data()), abySum.size());
            // An older engine left the rest of the room as the creation made it.
            const std::array<char, StateRoom - FormerEnd> abyRest{};
            clFile.seekp(oCopy + FormerEnd).write(abyRest.data(), abyRest.size());
        }
    }
    clSet.emplace(clFolder, eCREATE::OpenExisting);
    EXPECT_EQ(clSet->m_clData.xllGetNumActiveRecord(nullptr, 1, true), 3);
    EXPECT_EQ(clSet->nBrowse(), 0u);
    // The next record gets place 4, so the number of places was read from the former state too.
    EXPECT_EQ(clSet->llAdd("four"), 4);
}

// A reader without the header lock reads the two copies of the state one after the other: a writer may write the older
// one meanwhile and then the newer, leaving only the newer whole in what was read although both are whole by the time
// the reader takes the lock. Under the lock that state is read again before the file is taken for one whose change was
// cut short; a copy that stays torn is still taken so.
TEST(CutShort, AStateReadAcrossAnotherWriteIsReadAgainUnderTheLockBeforeItCountsAsCutShort) {
    constexpr uint32_t StateOffset = 256;
    constexpr uint32_t StateRoom = 256;
    for (const bool bWriteEnds : {true, false}) {
        SCOPED_TRACE(bWriteEnds ? "the write ends" : "the copy stays torn");
        const CTempFolder clFolder;
        CFileSet clSet(clFolder, eCREATE::CreateAlways);
        clSet.llAdd("one");
        std::fstream clFile(clSet.m_clIndex.pszGetName(), std::ios::in | std::ios::out | std::ios::binary);
        std::array<std::array<char, StateRoom>, 2> aabyCopies{};
        for (uint32_t nCopy = 0; nCopy < 2; ++nCopy)
            clFile.seekg(StateOffset + nCopy * StateRoom).read(aabyCopies[nCopy].data(), StateRoom);
        // The 64-bit number at byte 8 of each copy tells their age: the lower one belongs to the
        // older copy, which is the one a writer replaces next.
        const uint32_t nOlder = LoadLE<uint64_t>(&aabyCopies[0][8]) < LoadLE<uint64_t>(&aabyCopies[1][8]) ? 0 : 1;
        const uint32_t oOlder = StateOffset + nOlder * StateRoom;
        // The first three bytes are kept and the fourth is inverted, so the copy no longer agrees
        // with itself while its number stays as it was.
        std::array<char, 4> abyTorn = {aabyCopies[nOlder][0], aabyCopies[nOlder][1], aabyCopies[nOlder][2],
                                       static_cast<char>(~aabyCopies[nOlder][3])};
        // Flushed so that the bytes reach the file before the reader opens it.
        clFile.seekp(oOlder).write(abyTorn.data(), abyTorn.size()).flush();

        CFileSet clReader(clFolder, eCREATE::OpenExisting);
        // Putting the first 4 bytes back makes the copy whole again, as if the other writer had
        // finished between the reader's opening and its question.
        if (bWriteEnds) clFile.seekp(oOlder).write(aabyCopies[nOlder].data(), abyTorn.size()).flush();
        EXPECT_EQ(clReader.nBrowse(), bWriteEnds ? 0u : 71502u);
        // A later opening, which meets one state of the file from start to end, must come to the
        // same answer.
        EXPECT_EQ(CFileSet(clFolder, eCREATE::OpenExisting).nBrowse(), bWriteEnds ? 0u : 71502u);
    }
}

}  // namespace
