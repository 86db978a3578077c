// What a reader of a shared file sees while another process changes it.
#include <sys/mman.h>
#include <sys/mount.h>

#include <atomic>
#include <chrono>
#include <string>

#include "base/XStream.h"
#include "storage/FileSet.h"
#include "support/ForkedProcess.h"
#include "support/ThrownError.h"

namespace {

// Records of several pages, rewritten through the redo area, and a file that grows and shrinks by a group of places
// at a time: a read that let the writer in would meet a half-written place, or a place past the end of the file.
// `bWithoutTheLock` reads each record first without the header lock, and keeps that read only when the state says that
// nothing changed meanwhile; the reads under the lock and the passes over the index then find nothing marked.
void ReadBesideAWriter(bool bWithoutTheLock) {
    const stSetOptions stOptions{.nNameSize = 20000};
    constexpr int64_t Records = 6;
    constexpr int64_t Passing = 40;
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways, stOptions);
    // Each value names the step that wrote it, and fills the rest of the item with that step's letter.
    const auto sMade = [&](int64_t llStep) {
        std::string sName = std::to_string(llStep) + ":";
        sName.resize(stOptions.nNameSize - 1, static_cast<char>('a' + llStep % 26));
        return sName;
    };
    std::vector<int64_t> allIds;
    for (int64_t i = 0; i < Records; ++i) allIds.push_back(clSet.llId(*clSet.pclRead(clSet.llAdd(sMade(i)))));
    void* pShared = mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    const ScopeExit clUnmap([&] { munmap(pShared, sizeof(int64_t)); });
    auto& llDone = *new (pShared) std::atomic<int64_t>(Records);

    CForkedProcess clWriter([&]() -> int {
        CFileSet clOwn(clFolder, eCREATE::OpenExisting, stOptions);
        for (;; ++llDone) {
            const int64_t llStep = llDone;
            clOwn.Modify(1 + llStep % Records, sMade(llStep));
            if (llStep % 3 != 0) continue;
            std::vector<int64_t> allAdded;
            for (int64_t i = 0; i < Passing; ++i) allAdded.push_back(clOwn.llAdd(sMade(llStep)));
            for (const int64_t llRecord : allAdded) clOwn.Delete(llRecord);
            clOwn.m_clData.xEndCompact(Records + 1);
        }
    });
    while (llDone < Records + 4) ASSERT_FALSE(clWriter.bEndsWithin(1));

    int64_t llReads = 0;
    int64_t llPastEnd = 0;
    int64_t llKept = 0;
    int64_t llMadeAgain = 0;
    // The record as a read without the lock gave it, or null when that read must be made again under the lock. It
    // throws the end of the file only when the set stood still.
    const auto pclReadWithoutTheLock = [&](int64_t llRecord) -> CRef<CRecordVX> {
        if (!clSet.m_clData.bBeginUnlockedRead()) return {};
        CRef<CRecordVX> pclRecord;
        bool bEnd = false;
        try {
            pclRecord = clSet.pclRead(llRecord);
        } catch (const CXException_EOF&) {
            bEnd = true;
        } catch (...) {
            // A torn read, or a change under way: the lock judges it.
        }
        if (!clSet.m_clData.bEndUnlockedRead()) return {};
        if (bEnd) throw CXException_EOF();
        return pclRecord;
    };
    // Long enough for many changes of both kinds, under a sanitizer too.
    const auto tStart = std::chrono::steady_clock::now();
    const auto bGoOn = [&] {
        const auto tSince = std::chrono::steady_clock::now() - tStart;
        return tSince < std::chrono::seconds(2) || (llPastEnd == 0 && tSince < std::chrono::seconds(20));
    };
    while (bGoOn()) {
        for (int64_t llRecord = 1; llRecord <= Records + Passing; ++llRecord) {
            CRef<CRecordVX> pclRecord;
            try {
                if (bWithoutTheLock) pclRecord = pclReadWithoutTheLock(llRecord);
                ++(pclRecord ? llKept : llMadeAgain);
                // On a loaded machine the writer may be held up while it has the header lock, longer than the read's
                // tries last: that refusal is the engine's answer, and the read is made again.
                for (int nTry = 0; !pclRecord; ++nTry) {
                    try {
                        pclRecord = clSet.pclRead(llRecord);
                    } catch (const CXError& clError) {
                        if (clError.nGetUserErrorCode() != 71301 || nTry == 100) throw;
                    }
                }
            } catch (const CXException_EOF&) {
                ASSERT_GT(llRecord, Records);
                ++llPastEnd;
                break;
            } catch (const CXError& clError) {
                FAIL() << "record " << llRecord << ": error " << clError.nGetUserErrorCode();
            }
            ++llReads;
            if (llRecord > Records && pclRecord->bIsDeleted()) continue;
            ASSERT_FALSE(pclRecord->bIsDeleted()) << llRecord;
            if (llRecord <= Records) {
                ASSERT_EQ(clSet.llId(*pclRecord), allIds[llRecord - 1]) << llRecord;
            }
            const std::string sName = clSet.sName(*pclRecord);
            const int64_t llStep = std::stoll(sName);
            ASSERT_LE(llStep, llDone.load());
            ASSERT_TRUE(sName == sMade(llStep)) << "record " << llRecord << " of step " << llStep;
            if (llRecord <= Records) {
                ASSERT_EQ(llStep % Records, llRecord - 1) << llRecord;
            }
        }
        ASSERT_EQ(clSet.nBrowse(), 0u);
    }
    clWriter.Kill();
    EXPECT_GT(llReads, 0);
    EXPECT_GT(llPastEnd, 0);
    if (bWithoutTheLock) {
        EXPECT_GT(llKept, 0);
        EXPECT_GT(llMadeAgain, 0);
    }
}

TEST(SharedRead, AReaderBesideAWriterThatChangesAndShortensReadsOnlyWhatWasWritten) {
    ReadBesideAWriter(false);
}

TEST(SharedRead, AReadWithoutTheLockIsKeptOnlyWhenTheSetStoodStillAndMarksNothing) {
    ReadBesideAWriter(true);
}

// A file of a lower layer that one process opened for reading is copied up when another opens it for writing: the
// first one's descriptor then reads the copy, and a mapping made through it would go on showing the former content.
// The reader must see the other's change, and its lock, as on any other file system. Mounting needs privileges.
TEST(SharedRead, AReaderOfAFileThatAnotherCopiesUpInAnOverlaySeesItsChangesAndLocks) {
    const CTempFolder clLower, clLayers, clMerged;
    {
        CFileSet clSet(clLower, eCREATE::CreateAlways);
        clSet.llAdd("one");
        clSet.llAdd("two");
    }
    const std::string sOptions =
        "lowerdir=" + clLower.sPath() + ",upperdir=" + clLayers.sPath("upper") + ",workdir=" + clLayers.sPath("work");
    clLayers.sWrite("upper/.keep", "");
    clLayers.sWrite("work/.keep", "");
    if (mount("overlay", clMerged.sPath().c_str(), "overlay", 0, sOptions.c_str()) != 0)
        GTEST_SKIP() << "no overlay could be mounted";
    const ScopeExit clUnmount([&] { umount2(clMerged.sPath().c_str(), MNT_DETACH); });

    CFileSet clReader(clMerged, eCREATE::OpenExisting, {}, eACCESS::Read);
    EXPECT_EQ(clReader.sName(*clReader.pclRead(1)), "one");
    CForkedProcess clWriter([&] {
        // Kept open, with the lock, until the process is killed.
        CFileSet& clOwn = *new CFileSet(clMerged, eCREATE::OpenExisting);
        clOwn.Modify(1, "changed");
        clOwn.m_clData.xeLockRecord(&clOwn.m_stAccess, 2, eLOCKTYPE::ReadWrite, eLOCKTYPE::NotAsked);
        return 0;
    });
    clWriter.nResult();
    EXPECT_EQ(clReader.sName(*clReader.pclRead(1)), "changed");
    EXPECT_EQ(nCodeThrownBy([&] { clReader.pclRead(2); }), 71311u);
    clWriter.Kill();
}

}  // namespace
