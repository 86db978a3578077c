#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "base/CriticalSection.h"
#include "base/DiskFile.h"
#include "base/OpenFile.h"
#include "storage/FileSet.h"
#include "storage/VXManager.h"
#include "support/ForkedProcess.h"

namespace {

using enum eLOCKTYPE;
using Action = std::function<void(CFileSet&)>;

constexpr uint32_t Record = 71311;
constexpr uint32_t NoChanges = 71305;
constexpr uint32_t NoReads = 71304;

Action LockRecord(int64_t llRecord, eLOCKTYPE eType, eLOCKTYPE eTransaction = NotAsked) {
    return [=](CFileSet& cl) { cl.m_clData.xeLockRecord(&cl.m_stAccess, llRecord, eType, eTransaction); };
}
Action LockFile(eLOCKTYPE eType) {
    return [=](CFileSet& cl) { cl.m_clData.clGetLocks().xeLockFile(&cl.m_stAccess, cl.m_stAccess.nContext, eType); };
}
void LockZone(CFileSet& cl) {
    cl.m_clData.clGetLocks().xUserLockFileZoneW(&cl.m_stAccess, cl.m_stAccess.nContext);
}
Action Both(const Action& fnFirst, const Action& fnSecond) {
    return [=](CFileSet& cl) { fnFirst(cl), fnSecond(cl); };
}

using Codes = std::array<uint32_t, 9>;

Codes anProbe(CFileSet& clSet) {
    const Action afnProbes[] = {[](CFileSet& cl) { cl.pclRead(1); },
                                [](CFileSet& cl) { cl.pclRead(2); },
                                [](CFileSet& cl) { cl.Modify(1, "changed"); },
                                [](CFileSet& cl) { cl.Modify(2, "changed"); },
                                [](CFileSet& cl) { cl.llAdd("added"); },
                                LockRecord(1, Write),
                                LockRecord(2, ReadWrite),
                                LockFile(Write),
                                LockZone};
    Codes anCodes;
    for (std::size_t i = 0; i < anCodes.size(); ++i) {
        anCodes[i] = nCodeThrownBy([&] { afnProbes[i](clSet); });
        clSet.m_clData.clGetLocks().xDeleteAllLocksSetByContext(clSet.m_stAccess.nContext);
    }
    return anCodes;
}

constexpr Codes RecordWriteCodes = {0, 0, Record, 0, 0, Record, 0, NoChanges, 0};
constexpr Codes FileWriteCodes = {0, 0, NoChanges, NoChanges, NoChanges, NoChanges, NoChanges, NoChanges, NoChanges};
constexpr Codes ClosedCodes = {NoReads, NoReads, NoReads, NoReads, NoReads, NoReads, NoReads, NoReads, NoReads};

const struct stCase {
    const char* pszName;
    Action fnHold;
    Codes anExpected;
} gastCases[] = {
    {"record, write", LockRecord(1, Write), RecordWriteCodes},
    {"record, read and write", LockRecord(1, ReadWrite), {Record, 0, Record, 0, 0, Record, 0, NoChanges, 0}},
    {"record, lowered", Both(LockRecord(1, ReadWrite), LockRecord(1, Write)), RecordWriteCodes},
    {"record, freed", Both(LockRecord(1, ReadWrite), LockRecord(1, NoLock)), {}},
    {"record, transaction alone", Both(LockRecord(1, ReadWrite, Write), LockRecord(1, NoLock)), RecordWriteCodes},
    {"record, after a change", Both(LockRecord(1, Write), [](CFileSet& cl) { cl.Modify(1, "mine"); }),
     RecordWriteCodes},
    {"record, after a file lock",
     Both(LockRecord(1, ReadWrite), Both(LockFile(ReadWrite), LockFile(NoLock))),
     {Record, 0, Record, 0, 0, Record, 0, NoChanges, 0}},
    {"file, write", LockFile(Write), FileWriteCodes},
    {"file, read and write", LockFile(ReadWrite), ClosedCodes},
    {"file, lowered", Both(LockFile(ReadWrite), LockFile(Write)), FileWriteCodes},
    {"zone", LockZone, {0, 0, NoChanges, NoChanges, NoChanges, 0, 0, NoChanges, 0}},
};

/// All that would drop the locks of a bare descriptor.
void OpenAndCloseAgain(const CTempFolder& clFolder, CFileSet& clSet) {
    { const CFileSet clOpenedAgain(clFolder, eCREATE::OpenExisting, {}, eACCESS::Read); }
    CDiskFile::bCopy(clFolder.sPath("copy").c_str(), clSet.m_clData.pszGetName());
    clSet.m_clData.xReopen(1, 0, eACCESS::Read, eSHARE::NoLock);
    clSet.m_clData.xReopenSharedFile(1, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenExisting);
}

class Locks : public testing::Test {
protected:
    Locks() {
        m_clSet.llAdd("one");
        m_clSet.llAdd("two");
    }

    /// Another process, which keeps the set open.
    std::unique_ptr<CForkedProcess> pclHolder(const Action& fnHold, eACCESS eAccess = eACCESS::ReadWrite) {
        auto pclProcess = std::make_unique<CForkedProcess>([&] {
            fnHold(*new CFileSet(m_clFolder, eCREATE::OpenExisting, {}, eAccess));
            return 0;
        });
        pclProcess->nResult();
        return pclProcess;
    }

    const CTempFolder m_clFolder;
    CFileSet m_clSet{m_clFolder, eCREATE::CreateAlways};
};

TEST_F(Locks, ExcludeAnotherProcessUntilTheHolderIsKilled) {
    for (const stCase& stHeld : gastCases) {
        // Also when they were taken in single-user mode, which the holder then left.
        for (const bool bSingleUserFirst : {false, true}) {
            SCOPED_TRACE(std::string(stHeld.pszName) + (bSingleUserFirst ? ", from single-user mode" : ""));
            const auto pclProcess = pclHolder([&](CFileSet& clOwn) {
                if (bSingleUserFirst) LockFile(Header)(clOwn);
                stHeld.fnHold(clOwn);
                clOwn.m_clData.clGetLocks().xUnlockFile(1, Header);
                OpenAndCloseAgain(m_clFolder, clOwn);
            });
            EXPECT_EQ(anProbe(m_clSet), stHeld.anExpected);
            EXPECT_EQ(nCodeThrownBy([&] { LockFile(Header)(m_clSet); }) != 0, stHeld.anExpected != Codes{});
            m_clSet.m_clData.clGetLocks().xDeleteAllLocks();
            pclProcess->Kill();
            EXPECT_EQ(anProbe(m_clSet), Codes{});
        }
    }
}

TEST_F(Locks, ExcludeAnotherContextInBothModes) {
    CFileSet clOther(m_clFolder, eCREATE::OpenExisting);
    clOther.m_stAccess.nContext = 2;
    for (const bool bSingleUser : {false, true}) {
        if (bSingleUser) m_clSet.LockForProcess();
        for (const stCase& stHeld : gastCases) {
            SCOPED_TRACE(stHeld.pszName);
            stHeld.fnHold(m_clSet);
            EXPECT_EQ(anProbe(clOther), stHeld.anExpected);
            EXPECT_EQ(anProbe(m_clSet)[2], 0u);
            EXPECT_EQ(anProbe(clOther), Codes{});
        }
    }
}

TEST_F(Locks, SingleUserModeClosesTheSetToOtherProcesses) {
    const auto pclProcess = pclHolder([&](CFileSet& clOwn) {
        clOwn.LockForProcess();
        clOwn.m_clData.clGetLocks().xDeleteAllLocksSetByContext(1);
        OpenAndCloseAgain(m_clFolder, clOwn);
    });
    EXPECT_EQ(anProbe(m_clSet), ClosedCodes);
    EXPECT_EQ(m_clSet.nBrowse(), NoReads);
    EXPECT_EQ(nCodeThrownBy([&] { m_clSet.LockForProcess(); }), NoReads);
    EXPECT_TRUE(m_clSet.m_clData.bZoneLockedByReindexation(1));
    pclProcess->Kill();
    m_clSet.LockForProcess();
    EXPECT_FALSE(m_clSet.m_clData.bZoneLockedByReindexation(1));
}

/// The byte of the data file through which processes announce their read-and-write locks, read through a descriptor
/// that the process keeps while others hold locks.
int nAnnounced(const CFileSet& clSet) {
    const auto pclFile = COpenFile::pclOpen(clSet.m_clData.pszGetName(), O_RDONLY);
    uint8_t byFlag = 0xFF;
    return pread(pclFile->hGetDescriptor(), &byFlag, 1, 216) == 1 ? byFlag : -1;
}

TEST_F(Locks, ReadAndWriteLocksAreAnnouncedUntilTheyGoAndWhatAKilledHolderLeftIsMendedByTheNextLoneOpening) {
    bool bStale = false;
    for (const Action& fnHold : {LockRecord(1, ReadWrite), LockFile(ReadWrite), LockFile(Header)}) {
        EXPECT_EQ(nAnnounced(m_clSet), bStale);
        LockRecord(2, ReadWrite)(m_clSet);
        EXPECT_EQ(nAnnounced(m_clSet), 1);
        m_clSet.m_clData.clGetLocks().xDeleteAllLocks();
        EXPECT_EQ(nAnnounced(m_clSet), bStale);
        const auto pclProcess = pclHolder(fnHold);
        EXPECT_EQ(nAnnounced(m_clSet), 1);
        EXPECT_NE(nCodeThrownBy([&] { m_clSet.pclRead(1); }), 0u);
        // A killed holder cannot withdraw, and the set stays open here: the readers keep to the system's test.
        pclProcess->Kill();
        bStale = true;
        EXPECT_EQ(nAnnounced(m_clSet), 1);
        EXPECT_EQ(anProbe(m_clSet), Codes{});
    }
    // Nor does an opening beside another.
    {
        const CFileSet clBeside(m_clFolder, eCREATE::OpenExisting);
        EXPECT_EQ(nAnnounced(m_clSet), 1);
    }
    m_clSet.m_clData.Close();
    m_clSet.m_clIndex.Close();
    m_clSet.m_clMemos.Close();
    CFileSet clAlone(m_clFolder, eCREATE::OpenExisting);
    EXPECT_EQ(nAnnounced(clAlone), 0);
    // Write locks keep no reader out, and are not announced.
    LockRecord(1, Write)(clAlone);
    EXPECT_EQ(nAnnounced(clAlone), 0);
    EXPECT_EQ(clAlone.sName(*clAlone.pclRead(1)), "changed");
}

// A forked child inherits the parent's objects, and with them the record of the parent's announcement, but none of its
// locks: what the child does through those objects must neither take the parent's announcement away nor stand for
// one of its own.
TEST_F(Locks, AForkedChildNeitherWithdrawsItsParentsAnnouncementNorLocksUnderIt) {
    // Read by a process that opens the set anew.
    const auto nReadElsewhere = [&](int64_t llRecord) {
        CForkedProcess clReader([&] {
            CFileSet clOwn(m_clFolder, eCREATE::OpenExisting);
            return static_cast<int>(nCodeThrownBy([&] { clOwn.pclRead(llRecord); }));
        });
        return static_cast<uint32_t>(clReader.nResult());
    };

    LockRecord(2, ReadWrite)(m_clSet);
    {
        CForkedProcess clCloser([&] {
            m_clSet.m_clData.Close();
            return 0;
        });
        clCloser.nResult();
    }
    EXPECT_EQ(nAnnounced(m_clSet), 1);
    EXPECT_EQ(nReadElsewhere(2), Record);
    m_clSet.m_clData.clGetLocks().xDeleteAllLocks();

    LockRecord(2, ReadWrite)(m_clSet);
    CForkedProcess clLocker([&] {
        LockRecord(1, ReadWrite)(m_clSet);
        return 0;
    });
    clLocker.nResult();
    m_clSet.m_clData.clGetLocks().xDeleteAllLocks();
    EXPECT_EQ(nAnnounced(m_clSet), 1);
    EXPECT_EQ(nReadElsewhere(1), Record);
}

TEST_F(Locks, AReadOnlyHolderKeepsWritersOut) {
    for (const eLOCKTYPE eType : {ReadWrite, Header}) {
        const auto pclProcess = pclHolder(LockFile(eType), eACCESS::Read);
        EXPECT_EQ(anProbe(m_clSet), FileWriteCodes);
    }
}

TEST_F(Locks, ARefusedCreationLeavesTheSetAlone) {
    const auto pclProcess = pclHolder([](CFileSet&) {});
    EXPECT_EQ(nCodeThrownBy([&] { CFileSet(m_clFolder, eCREATE::CreateAlways); }), NoReads);
    EXPECT_EQ(m_clSet.sName(*m_clSet.pclRead(2)), "two");
    pclProcess->Kill();
    m_clSet.m_clData.xReopenSharedFile(1, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::CreateAlways);
    EXPECT_EQ(m_clSet.llAdd("anew"), 1);
}

TEST_F(Locks, AReadUnderWayHoldsBackChangesButNotReads) {
    const auto pclProcess = pclHolder([](CFileSet& clOwn) { clOwn.m_clData.xPrepareForReading(&clOwn.m_stAccess, 1); });
    m_clSet.pclRead(1);
    EXPECT_EQ(nCodeThrownBy([&] { m_clSet.Modify(1, "changed"); }), 71301u);
    const std::jthread clKiller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pclProcess->Kill();
    });
    m_clSet.Modify(1, "changed");
}

TEST_F(Locks, TheReadsOfAPassMeetTheReadLocksOfOthersAsTheyStoodWhenItTookTheHeader) {
    m_clSet.llAdd("three");
    CFileSet clOther(m_clFolder, eCREATE::OpenExisting);
    clOther.m_stAccess.nContext = 2;
    CLocks& clLocks = m_clSet.m_clData.clGetLocks();
    using Reads = std::array<uint32_t, 3>;
    // Records 1 to 3 read under one header lock, in a pass or not; `fnAfterFirst` runs after the first read.
    const auto anReads = [&](bool bPass, const Action& fnAfterFirst) {
        clLocks.xLockHeader(&m_clSet.m_stAccess, false);
        const bool bOpened = bPass && clLocks.bBeginReadsOfPass(m_clSet.m_stAccess.nContext);
        EXPECT_EQ(bOpened, bPass);
        Reads anCodes;
        for (int64_t llRecord = 1; llRecord <= 3; ++llRecord) {
            anCodes[llRecord - 1] = nCodeThrownBy([&] { m_clSet.pclRead(llRecord); });
            if (llRecord == 1) fnAfterFirst(m_clSet);
        }
        if (bOpened) clLocks.EndReadsOfPass();
        clLocks.UnlockHeader(false);
        return anCodes;
    };
    const Action fnNothing = [](CFileSet&) {};
    std::unique_ptr<CForkedProcess> pclProcess;
    const Action fnOtherProcessLocks2 = [&](CFileSet&) { pclProcess = pclHolder(LockRecord(2, ReadWrite)); };
    const Action fnOtherContextLocks3 = [&](CFileSet&) { LockRecord(3, ReadWrite)(clOther); };

    // Held before the pass: met as by single reads.
    pclProcess = pclHolder(LockRecord(2, ReadWrite));
    EXPECT_EQ(anReads(true, fnNothing), (Reads{0, Record, 0}));
    EXPECT_EQ(anReads(false, fnNothing), (Reads{0, Record, 0}));
    pclProcess->Kill();
    // Taken by another process during it: the pass reads what stood when it began, single reads meet it.
    EXPECT_EQ(anReads(true, fnOtherProcessLocks2), (Reads{0, 0, 0}));
    EXPECT_EQ(nCodeThrownBy([&] { m_clSet.pclRead(2); }), Record);
    pclProcess->Kill();
    EXPECT_EQ(anReads(false, fnOtherProcessLocks2), (Reads{0, Record, 0}));
    pclProcess->Kill();
    // Another context of the process is met at once either way.
    EXPECT_EQ(anReads(true, fnOtherContextLocks3), (Reads{0, 0, Record}));
    clOther.m_clData.clGetLocks().xDeleteAllLocksSetByContext(2);
    // Once the header has been given up, another process may have changed a record: the pass asks again.
    const Action fnHeaderGivenUpThenOtherLocks3 = [&](CFileSet&) {
        clLocks.UnlockHeader(false);
        clLocks.xLockHeader(&m_clSet.m_stAccess, false);
        pclProcess = pclHolder(LockRecord(3, ReadWrite));
    };
    EXPECT_EQ(anReads(true, fnHeaderGivenUpThenOtherLocks3), (Reads{0, 0, Record}));
    pclProcess->Kill();
    // A lock of the whole file by another process, before the pass or during it.
    pclProcess = pclHolder(LockFile(ReadWrite));
    EXPECT_EQ(anReads(true, fnNothing), (Reads{NoReads, NoReads, NoReads}));
    pclProcess->Kill();
    const Action fnOtherProcessLocksTheFile = [&](CFileSet&) { pclProcess = pclHolder(LockFile(ReadWrite)); };
    EXPECT_EQ(anReads(true, fnOtherProcessLocksTheFile), (Reads{0, 0, 0}));
    EXPECT_EQ(nCodeThrownBy([&] { m_clSet.pclRead(2); }), NoReads);
    pclProcess->Kill();
    // Without the header lock of the system, no pass opens.
    EXPECT_FALSE(clLocks.bBeginReadsOfPass(m_clSet.m_stAccess.nContext));
}

TEST_F(Locks, AReadThatLowersItsFileLockWhileAnotherProcessHasTheHeaderWaitsForIt) {
    CLocks& clLocks = m_clSet.m_clData.clGetLocks();
    const uint32_t nContext = m_clSet.m_stAccess.nContext;
    LockFile(Write)(m_clSet);
    clLocks.xLockHeader(&m_clSet.m_stAccess, false);
    // The file's freeze lets another process take the header byte, as a writer would once the freeze goes.
    const std::string sName = m_clSet.m_clData.pszGetName();
    CForkedProcess clWriter([&] {
        const int hFile = open(sName.c_str(), O_RDWR);
        struct flock stLock = {};
        stLock.l_type = F_WRLCK;
        stLock.l_whence = SEEK_SET;
        stLock.l_start = static_cast<off_t>((uint64_t{1} << 62) + 2);
        stLock.l_len = 1;
        return hFile >= 0 && fcntl(hFile, F_SETLK, &stLock) == 0 ? 0 : 1;
    });
    ASSERT_EQ(clWriter.nResult(), 0);
    LockFile(NoLock)(m_clSet);
    // Nothing may rely on a header that this process does not hold.
    EXPECT_FALSE(clLocks.bBeginReadsOfPass(nContext));
    EXPECT_EQ(nCodeThrownBy([&] { m_clSet.pclRead(1); }), 71301u);
    clWriter.Kill();
    EXPECT_EQ(m_clSet.sName(*m_clSet.pclRead(1)), "one");
    EXPECT_TRUE(clLocks.bBeginReadsOfPass(nContext));
    clLocks.EndReadsOfPass();
    clLocks.UnlockHeader(false);
}

TEST_F(Locks, WritersOfSeveralProcessesLoseNoRecord) {
    constexpr int Writers = 3;
    constexpr int Adds = 300;
    std::vector<std::unique_ptr<CForkedProcess>> apclWriters;
    for (int i = 0; i < Writers; ++i) {
        apclWriters.push_back(std::make_unique<CForkedProcess>([&] {
            CFileSet clOwn(m_clFolder, eCREATE::OpenExisting);
            for (int n = 0; n < Adds; ++n) clOwn.pclRead(clOwn.llAdd(std::to_string(n), std::to_string(n)));
            return 0;
        }));
    }
    for (const auto& pclWriter : apclWriters) pclWriter->nResult();
    ASSERT_EQ(m_clSet.m_clData.xllGetNumActiveRecord(nullptr, 1, true), 2 + Writers * Adds);
    for (int64_t llRecord = 3; llRecord <= 2 + Writers * Adds; ++llRecord) {
        const auto pclRecord = m_clSet.pclRead(llRecord);
        ASSERT_EQ(m_clSet.llId(*pclRecord), llRecord);
        ASSERT_EQ(m_clSet.sNotes(*pclRecord), m_clSet.sName(*pclRecord));
    }
    EXPECT_EQ(m_clSet.nBrowse(), 0u);
}

// Each process changes one file and must read the other, which the other process is changing: both waited as long,
// gave up together after a second, and met again when their changes were made again. One of the two now gives way at
// once, and the other goes through.
TEST_F(Locks, OfTwoChangesThatEachNeedTheOthersFileOneGoesThroughAtOnce) {
    using namespace std::chrono;
    const CTempFolder clOtherFolder;
    { const CFileSet clCreated(clOtherFolder, eCREATE::CreateAlways); }
    const auto WaitFor = [&](const char* pszFlag) {
        while (!std::filesystem::exists(m_clFolder.sPath(pszFlag))) std::this_thread::sleep_for(milliseconds(1));
    };
    // The milliseconds that the read of the wanted file took under the held change, or -1 when it was refused.
    const auto nCrossing = [&](CFileSet& clHeld, CFileSet& clWanted, const char* pszMine, const char* pszTheirs) {
        clHeld.m_clData.xEnterChange(&clHeld.m_stAccess);
        std::ofstream(m_clFolder.sPath(pszMine)).close();
        WaitFor(pszTheirs);
        const auto tStart = steady_clock::now();
        int nTook = -1;
        try {
            clWanted.m_clData.xEnterRead(&clWanted.m_stAccess);
            nTook = static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - tStart).count());
            clWanted.m_clData.LeaveRead();
        } catch (const CXError&) {
        }
        clHeld.m_clData.xLeaveChange();
        return nTook;
    };
    CForkedProcess clOther([&] {
        CFileSet clFirst(m_clFolder, eCREATE::OpenExisting), clSecond(clOtherFolder, eCREATE::OpenExisting);
        return nCrossing(clSecond, clFirst, "second held", "first held");
    });
    CFileSet clSecond(clOtherFolder, eCREATE::OpenExisting);
    const int nMine = nCrossing(m_clSet, clSecond, "first held", "second held");
    const int nTheirs = clOther.nResult();
    EXPECT_EQ((nMine >= 0) + (nTheirs >= 0), 1) << nMine << " " << nTheirs;
    EXPECT_LT(std::max(nMine, nTheirs), 500);
}

TEST_F(Locks, AWaitLeavesTheTableToTheContextThatCanUnlock) {
    CVXManager clManager;
    gpclVXManager = &clManager;
    const ScopeExit clForget([] { gpclVXManager = nullptr; });
    CCriticalSection clSection;
    CFileFic& clData = m_clSet.m_clData;
    clData.clGetLocks().SetCriticalSection(&clSection);
    const stAccess stHolder{2};
    clData.xeLockRecord(&stHolder, 1, ReadWrite, NotAsked);

    const CCriticalScope clInside(clSection);
    auto clUnlocked = std::async(std::launch::async, [&] {
        const CCriticalScope clItsTurn(clSection);
        clData.xUnlockRecord(&stHolder, 1, eDELETE_LOCKS_MODE::User);
    });
    EXPECT_EQ(nCodeThrownBy([&] { m_clSet.pclRead(1); }), 0u);
    const CCriticalRelease clLeft(clSection);
    clUnlocked.get();
}

}  // namespace

// A change that holds another file's header and waits for this one says so in the file, and a reader lets it go
// first while that word is fresh: for a few milliseconds from the time that it holds. A process that has the set to
// itself has nobody to let go first: whoever wrote the word cannot have the header before this process gives the file
// up, and the read does not wait for it however long the word is kept fresh.
TEST_F(Locks, AReaderLetsAWaiterGoFirstUnlessItsProcessHasTheFileAlone) {
    using namespace std::chrono;
    constexpr int64_t WaitingWordOffset = 88;
    constexpr uint64_t HoldingWaiter = 1;
    constexpr auto WordLife = 5ms;
    for (const bool bAlone : {false, true}) {
        SCOPED_TRACE(bAlone ? "alone" : "shared");
        const CTempFolder clFolder;
        CFileSet clSet(clFolder, eCREATE::CreateAlways);
        clSet.llAdd("one");
        if (bAlone) clSet.LockForProcess();
        CDiskFile clWord;
        clWord.xOpen(clSet.m_clData.pszGetName(), eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenExisting);
        const auto WriteWord = [&](steady_clock::time_point tAt) {
            const uint64_t llWord = static_cast<uint64_t>(tAt.time_since_epoch() / 1ns) | HoldingWaiter;
            clWord.xWrite(WaitingWordOffset, &llWord, sizeof llWord);
        };
        const auto tWritten = steady_clock::now();
        WriteWord(tWritten);
        if (!bAlone) {
            EXPECT_EQ(nCodeThrownBy([&] { clSet.pclRead(1); }), 0u);
            EXPECT_GE(steady_clock::now() - tWritten, WordLife - 1us);
            continue;
        }
        std::atomic<bool> bDone = false;
        std::thread clWaiter([&] {
            for (; !bDone; std::this_thread::sleep_for(200us)) WriteWord(steady_clock::now());
        });
        const auto tStart = steady_clock::now();
        EXPECT_EQ(nCodeThrownBy([&] { clSet.pclRead(1); }), 0u);
        const auto tTook = steady_clock::now() - tStart;
        bDone = true;
        clWaiter.join();
        // A reader that believed the word would wait for a second, and then give up.
        EXPECT_LT(tTook, 500ms);
    }
}
