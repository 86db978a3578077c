/*
 * Tests the range, sharing and mutex locks of CDiskFile between processes and between objects or
 * threads of one process. A forked child plays the other process: it runs a lambda on its own copy
 * of the fixture and can stay alive with its locks, and asking for its result first ensures that
 * they are in place. Within one process, sLocks reads the locks from outside through a separate
 * descriptor and turns them into a map with one letter per byte.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

#include "base/DiskFile.h"
#include "base/DiskFileCache.h"
#include "support/ForkedProcess.h"
#include "support/TempFolder.h"
#include "support/ThrownError.h"

namespace {

constexpr int ProbedBytes = 12;

struct DiskFileLocks : testing::Test {
    /// What another owner meets on the first bytes: "w", "r" or "." for each. A lock test made for an open file
    /// description sees the record locks of its own process too.
    std::string sLocks() const {
        std::string sMap;
        for (int i = 0; i < ProbedBytes; ++i) {
            // A write lock is the one to ask about because it conflicts with read and write locks
            // alike. The call only asks, so a read-only probe will do; l_pid, the last field, has
            // to be 0 for it.
            struct flock stTest = {F_WRLCK, SEEK_SET, i, 1, 0};
            EXPECT_EQ(fcntl(hProbe, F_OFD_GETLK, &stTest), 0);
            sMap += stTest.l_type == F_WRLCK ? 'w' : stTest.l_type == F_RDLCK ? 'r' : '.';
        }
        return sMap;
    }
    ~DiskFileLocks() override { close(hProbe); }

    CTempFolder clFolder;
    const std::string sPath = clFolder.sWrite("f", "some twenty bytes...");
    const char* const pszPath = sPath.c_str();
    // Stays open until the destructor. Closing any descriptor of a file drops the record locks its
    // process holds on it, so a probe opened anew for each map would destroy what it measures.
    const int hProbe = open(pszPath, O_RDONLY);
    CDiskFile clFile;
};

TEST_F(DiskFileLocks, AnotherProcessKeepsItsRangeUntilItDies) {
    CForkedProcess clOther([&] {
        clFile.xOpen(pszPath, eACCESS::ReadWrite);
        return clFile.bLock(4, 2) && clFile.bLockShared(8, 1);
    });
    ASSERT_TRUE(clOther.nResult());

    clFile.xOpen(pszPath, eACCESS::ReadWrite);
    EXPECT_FALSE(clFile.bLock(5, 1));
    EXPECT_EQ(CDiskFile::dwGetLastError(), syserr::LockedByOther);
    const CXError clError = clThrownBy([&] { clFile.xLockFile(8, 0); });
    EXPECT_EQ(clError.nGetErrorId(0), 28145u);
    EXPECT_EQ(clError.dwGetSystemErrorCode(), syserr::LockedByOther);
    EXPECT_TRUE(clFile.bLock(6, 2) && clFile.bLockShared(8, 1));
    // The last argument is true to ask whether a write lock would be refused, false for a read
    // lock. Length 0 means up to the end: from byte 6 on only the child's shared byte 8 is left,
    // so the answers are true, then false.
    EXPECT_TRUE(clFile.xbIsLockedByOther(0, 0, false));
    EXPECT_TRUE(clFile.xbIsLockedByOther(6, 0, true));
    EXPECT_FALSE(clFile.xbIsLockedByOther(6, 0, false));

    clOther.Kill();
    EXPECT_TRUE(clFile.bLock(0, 0));
}

TEST_F(DiskFileLocks, ARefusedSharingLockLeavesTheFileAlone) {
    // A record write lock needs a writable descriptor, so this open fails with no other process
    // around and still reports LockedByOther.
    EXPECT_EQ(clThrownBy([&] { clFile.xOpen(pszPath, eACCESS::Read, eSHARE::WriteLock); }).dwGetSystemErrorCode(),
              syserr::LockedByOther);
    CForkedProcess clOther([&] {
        clFile.xOpen(pszPath, eACCESS::Read, eSHARE::ReadLock);
        return 1;
    });
    ASSERT_TRUE(clOther.nResult());

    // CreateAlways would empty the file, so the lock must be refused before anything is truncated.
    const CXError clError =
        clThrownBy([&] { clFile.xOpen(pszPath, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::CreateAlways); });
    EXPECT_EQ(clError.nGetErrorId(0), 28140u);
    EXPECT_EQ(clError.dwGetSystemErrorCode(), syserr::LockedByOther);
    clFile.xOpen(pszPath, eACCESS::Read, eSHARE::ReadLock);
    EXPECT_EQ(clFile.xoGetSize(), 20);
}

TEST_F(DiskFileLocks, TheFileMutexWaitsForItsHolder) {
    clFile.xOpen(pszPath, eACCESS::ReadWrite);
    clFile.xLockFileEx(true, true);
    CForkedProcess clOther([&] {
        CDiskFile clSecond;
        clSecond.xOpen(pszPath, eACCESS::Read);
        clSecond.xLockFileEx(true, false);
        return 1;
    });
    EXPECT_FALSE(clOther.bEndsWithin(100));
    clFile.xLockFileEx(false, true);
    EXPECT_TRUE(clOther.nResult());
}

TEST_F(DiskFileLocks, SurviveOtherUsesOfTheFileWhichLeakNoDescriptor) {
    clFile.xOpen(pszPath, eACCESS::ReadWrite);
    clFile.xLockFile(2, 3);
    CDiskFileCache clCache(16);
    clCache.Init(&clFile);
    clCache.xLockFile(7, 1);
    clCache.Restore(&clFile);
    EXPECT_TRUE(CDiskFile::bCopy(clFolder.sPath("copy").c_str(), pszPath));

    std::set<int> setDescriptors;
    for (int i = 0; i < 20; ++i) {
        CDiskFile clSecond;
        clSecond.xOpen(pszPath, eACCESS::Read, eSHARE::ReadLock);
        EXPECT_EQ(sLocks(), "rrwwwrrwrrrr");
        // A single number over all rounds shows that descriptors don't pile up while clFile holds
        // its locks.
        setDescriptors.insert(clSecond.hGetDescriptor());
    }
    EXPECT_EQ(sLocks(), "..www..w....");
    ASSERT_EQ(setDescriptors.size(), 1u);
    clFile.Close();
    EXPECT_EQ(sLocks(), "............");
    EXPECT_EQ(fcntl(*setDescriptors.begin(), F_GETFD), -1);
}

TEST_F(DiskFileLocks, SurviveOpensAndClosesInOtherThreads) {
    std::vector<std::jthread> aclThreads;
    for (int nByte = 0; nByte < 4; ++nByte)
        aclThreads.emplace_back([this, nByte] {
            for (int nRound = 0; nRound < 300; ++nRound) {
                CDiskFile clWriter;
                clWriter.xOpen(pszPath, eACCESS::ReadWrite);
                clWriter.xLockFile(nByte, 1);
                // The temporary locks and closes within this statement, while clWriter holds
                // nByte. Other threads change the other bytes at any moment, so only nByte can be
                // checked.
                CDiskFile().xOpen(pszPath, eACCESS::Read, eSHARE::ReadLock);
                ASSERT_EQ(sLocks()[nByte], 'w');
            }
        });
    aclThreads.clear();
    EXPECT_EQ(sLocks(), "............");
}

TEST_F(DiskFileLocks, AReadLockRefusedHalfWayTakesNothing) {
    CForkedProcess clOther([&] {
        clFile.xOpen(pszPath, eACCESS::ReadWrite);
        return clFile.bLock(9, 1);
    });
    ASSERT_TRUE(clOther.nResult());
    CDiskFile clWriter;
    clWriter.xOpen(pszPath, eACCESS::ReadWrite);
    clWriter.xLockFile(4, 1);
    clFile.xOpen(pszPath, eACCESS::ReadWrite);
    clFile.xLockFile(1, 1);
    // Bytes 0 to 10 cover clFile's write lock on 1, clWriter's on 4 and the child's on 9. The
    // refusal at 9 must leave no "r" before it and must not weaken 1 or 4.
    EXPECT_FALSE(clFile.bLockShared(0, 11));
    EXPECT_EQ(sLocks(), ".w..w....w..");
}

TEST_F(DiskFileLocks, TheSystemHoldsTheStrongestLockOfAnyObject) {
    std::mt19937 random(2);
    std::array<CDiskFile, 3> aclFiles;
    std::array<std::string, 3> asHeld;  // "." < "r" < "w"
    asHeld.fill(std::string(ProbedBytes, '.'));
    for (int nStep = 0; nStep < 3000; ++nStep) {
        CDiskFile& clUser = aclFiles[nStep % 3];
        std::string& sHeld = asHeld[nStep % 3];
        const size_t nStart = random() % ProbedBytes, nLength = random() % 5;
        // Length 0 marks up to the end of the map, and longer ranges are cut there: from 10, a
        // length of 4 marks 2 bytes.
        const auto Mark = [&](std::string& sMap, char cType) {
            std::fill_n(&sMap[nStart], std::min(nLength ? nLength : ProbedBytes, ProbedBytes - nStart), cType);
        };
        switch (clUser.bIsOpen() ? random() % 7 : 7) {
        case 7: clUser.xOpen(pszPath, random() % 3 ? eACCESS::ReadWrite : eACCESS::Read); break;
        case 0:
            clUser.Close();
            sHeld.assign(ProbedBytes, '.');
            break;
        case 1:
            clUser.xUnlockFile(nStart, nLength);
            // Unlocking frees the range for the whole process, so the marks of the other two
            // objects go too.
            for (std::string& sMap : asHeld) Mark(sMap, '.');
            break;
        case 2:
        case 3:
            ASSERT_TRUE(clUser.bLockShared(nStart, nLength));
            Mark(sHeld, 'r');
            break;
        default: clUser.xLockFile(nStart, nLength); Mark(sHeld, bIsWritable(clUser.veGetAccess()) ? 'w' : 'r');
        }
        std::string sExpected;
        for (int i = 0; i < ProbedBytes; ++i) sExpected += std::max({asHeld[0][i], asHeld[1][i], asHeld[2][i]});
        ASSERT_EQ(sLocks(), sExpected) << "step " << nStep;
    }
}

}  // namespace
