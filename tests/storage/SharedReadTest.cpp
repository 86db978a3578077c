// What a reader of a shared file sees while another process changes it.
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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

std::string sWhyNot(const char* pszStep) {
    return std::string(pszStep) + ": " + std::strerror(errno);
}

bool bWriteWhole(const char* pszPath, const std::string& sContent) {
    const int hFile = open(pszPath, O_WRONLY | O_CLOEXEC);
    if (hFile < 0) return false;
    const bool bWritten = write(hFile, sContent.data(), sContent.size()) == std::ssize(sContent);
    close(hFile);
    return bWritten;
}

// Mounts an overlay in a mount namespace of the calling process, which the processes that it starts then share, and
// which ends with the last of them. It mounts as the process is when it may, or else as the owner of a user namespace
// of its own, in which the kernel lets its owner mount an overlay. Returns why neither way could, or an empty text.
// The second way needs a process of a single thread: under the thread sanitizer, which keeps a thread of its own in
// every process, only the first can mount.
std::string sMountOverlayApart(const std::string& sOptions, const std::string& sMerged) {
    const auto sMount = [&]() -> std::string {
        // Nothing mounted from now on reaches the namespace that the process came from.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return sWhyNot("keeping the mounts apart");
        if (mount("overlay", sMerged.c_str(), "overlay", 0, sOptions.c_str()) != 0) return sWhyNot("mount");
        return {};
    };
    const std::string sAsItIs = unshare(CLONE_NEWNS) != 0 ? sWhyNot("unshare") : sMount();
    if (sAsItIs.empty()) return {};
    // Inside, the user and group of the process become the superuser, who holds every right in the namespace.
    const std::string sUser = "0 " + std::to_string(getuid()) + " 1";
    const std::string sGroup = "0 " + std::to_string(getgid()) + " 1";
    const std::string sInItsOwn = [&]() -> std::string {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return sWhyNot(errno == EINVAL ? "unshare, refused to a process of several threads" : "unshare");
        if (!bWriteWhole("/proc/self/setgroups", "deny") || !bWriteWhole("/proc/self/uid_map", sUser) ||
            !bWriteWhole("/proc/self/gid_map", sGroup))
            return sWhyNot("mapping the user");
        return sMount();
    }();
    if (sInItsOwn.empty()) return {};
    return "as the process is, " + sAsItIs + "; in a user namespace of its own, " + sInItsOwn;
}

// What the reader in the overlay saw, kept where the test's process reads it.
struct stSeenInTheOverlay {
    char szWhyNotMounted[512];
    char szBefore[16];
    char szAfter[16];
    uint32_t nLockCode;
};

template <std::size_t Size>
void Keep(char (&szTarget)[Size], const std::string& sSeen) {
    std::snprintf(szTarget, Size, "%s", sSeen.c_str());
}

// A file of a lower layer that one process opened for reading is copied up when another opens it for writing: the
// first one's descriptor then reads the copy, and a mapping made through it would go on showing the former content.
// The reader must see the other's change, and its lock, as on any other file system. The overlay is mounted in a
// namespace of the reader's own, which the writer that it starts shares.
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
    void* pShared =
        mmap(nullptr, sizeof(stSeenInTheOverlay), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pShared, MAP_FAILED);
    const ScopeExit clUnmap([&] { munmap(pShared, sizeof(stSeenInTheOverlay)); });
    auto& stSeen = *new (pShared) stSeenInTheOverlay{};
    // The overlay leaves its work folder closed to all but those who may override its rights: once the reader is gone,
    // and the namespace with the overlay, it is opened to its owner so that the layers can be removed.
    const ScopeExit clOpenTheWork([&] { chmod(clLayers.sPath("work/work").c_str(), S_IRWXU); });

    CForkedProcess clReaderProcess([&] {
        Keep(stSeen.szWhyNotMounted, sMountOverlayApart(sOptions, clMerged.sPath()));
        if (stSeen.szWhyNotMounted[0]) return 0;
        CFileSet clReader(clMerged, eCREATE::OpenExisting, {}, eACCESS::Read);
        Keep(stSeen.szBefore, clReader.sName(*clReader.pclRead(1)));
        CForkedProcess clWriter([&] {
            // Kept open, with the lock, until the process is killed.
            CFileSet& clOwn = *new CFileSet(clMerged, eCREATE::OpenExisting);
            clOwn.Modify(1, "changed");
            clOwn.m_clData.xeLockRecord(&clOwn.m_stAccess, 2, eLOCKTYPE::ReadWrite, eLOCKTYPE::NotAsked);
            return 0;
        });
        clWriter.nResult();
        Keep(stSeen.szAfter, clReader.sName(*clReader.pclRead(1)));
        stSeen.nLockCode = nCodeThrownBy([&] { clReader.pclRead(2); });
        return 0;
    });
    clReaderProcess.nResult();
    ASSERT_STREQ(stSeen.szWhyNotMounted, "") << "no overlay could be mounted";
    EXPECT_STREQ(stSeen.szBefore, "one");
    EXPECT_STREQ(stSeen.szAfter, "changed");
    EXPECT_EQ(stSeen.nLockCode, 71311u);
}

}  // namespace
