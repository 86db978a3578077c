// Files on the stand-in server, through a context's commands, as a program reaches them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "access/RecordedPositionList.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CachePage.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/ServerAnalysis.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

// Runs a context's commands against a test server and checks what they leave in the file, in the
// cached pages and in the context's error. The constructor describes two files and opens a
// context, but creates no file: a test calls bVCreationSiInexistant before its other commands, and
// SavedPositions does so in its constructor. Records are made by setting item values on the data
// access and then adding them through the context. Where sharing or a fresh read matters, a second
// context plays the other client, and what it sees or locks goes through the server.
struct ServerFiles : CServerAnalysisTest<CTestServer> {
    /// On a server that announces these capabilities; its own by default.
    explicit ServerFiles(std::string sCapabilities = "") : CServerAnalysisTest(std::move(sCapabilities)) {
        using enum eVXTYPES;
        // Written before the context is opened, so that the context starts with both files
        // described. Id is the one key of Customer; Name has no key, which the position tests rely
        // on for a browse by record number. Word accepts duplicates, as the distinct browse needs
        // runs of equal keys.
        WriteAnalysis(
            {{.sName = "Customer",
              .astItems = {{"Id", I8, 0, keyword::Unique},
                           {"Name", Text, 8},
                           {"Note", TextMemo},
                           {.sName = "Photo", .eType = BinaryMemo4, .aawThumbnails = {{0, 1, 64, 48, 0, 0}}}}},
             {.sName = "Word", .astItems = {{"Word", Text, 6, keyword::Duplicates}, {"N", I4}}}});
        pclContext = pclOpenContext();
    }

    // Streamed into assertions, so it is evaluated only when one fails and gives the context's
    // message at that moment. It tells nothing of the errors of a second context, which tests read
    // from that context.
    std::string sError() const { return pclContext->pclGetError()->pszGetUserMessage(); }
    // Looks the file up in pclContext, never in a second context. The cast is not checked at run
    // time: it holds only for a file reached through the server, which the first test confirms
    // with eGetAccessType.
    CDataAccessVXClient* pclAccessOf(const char* pszFile) const {
        return static_cast<CDataAccessVXClient*>(pclContext->pclGetTableManager()->xpclGetUserDataAccess(pszFile));
    }

    CContext* pclContext = nullptr;
};

}  // namespace

TEST_F(ServerFiles, AFileIsCreatedOnTheServerAndOpenedAgain) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError();
    // The file on disk has a lowercase name, although the command was given "Customer".
    EXPECT_TRUE(std::filesystem::exists(clServer.sDatabasePath("customer.fic")));
    CDataAccessVXClient* pclAccess = pclAccessOf("Customer");
    ASSERT_EQ(pclAccess->eGetAccessType(), eDATAACCESSTYPE::ServerTable);
    EXPECT_TRUE(pclAccess->bIsOpen());
    // Must be asserted before the next line, since building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(pclAccess->pszGetIdentificationTable(), nullptr);
    // Copied, so that the comparison after the reopening does not depend on the buffer behind the
    // pointer.
    const std::string sIdentification = pclAccess->pszGetIdentificationTable();

    ASSERT_TRUE(pclContext->bVFerme("Customer")) << sError();
    // The access object is still used after the close: closing the file leaves it in place, and it
    // then reports that it needs an opening.
    EXPECT_TRUE(pclAccess->vbNeedOpen(eACCESS::ReadWrite, false));
    ASSERT_TRUE(pclContext->bVOuvre("Customer", nullptr, _eVACCESS::ReadWrite)) << sError();
    // The same identification shows that the second opening reached the same table and not a new
    // one.
    EXPECT_EQ(pclAccessOf("Customer")->pszGetIdentificationTable(), sIdentification);
}

namespace {

// Sets the values in the access only; they reach the file with the next bVAjoute or bVModifie of
// the context that owns the access.
void SetValues(CDataAccess& clAccess, int64_t llId, const char* pszName) {
    CAny clValue;
    clValue.SetI8(llId);
    clAccess.xpclGetItemData("Id")->xSetValue(&clValue, -1);
    clValue.SetText(pszName);
    clAccess.xpclGetItemData("Name")->xSetValue(&clValue, -1);
}

// Gives the name held by the access for its current record. The value is cast to AnsiString before
// its text is taken, and the text is copied into the result because clValue ends with the
// function.
std::string sNameOf(CDataAccess& clAccess) {
    CAny clValue;
    clAccess.xpclGetItemData("Name")->xGetValue(&clValue, -1);
    clValue.nCastTo(type::AnsiString);
    return clValue.clGetDSTR().pszGetString();
}

// Meant for an item that has already been browsed. Where a page may not exist yet, ask
// bHasCachePage first, as the distinct test does.
CCachePage* pclPageOf(CDataAccess& clAccess, const char* pszItem) {
    return clAccess.xpclGetItemData(pszItem)->pclGetLastItem()->xpclGetCachePage(false);
}

// Polls for what the server announces on its own time. A condition that never holds costs 2000
// sleeps of at least 1 ms, so two seconds or more, and then gives false. The condition is
// evaluated once more after the loop, even when it has just held, so it must have no side effects
// and must stay true once reached.
template <class Done>
bool bWaitFor(Done fnDone) {
    for (int i = 0; i < 2000 && !fnDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return fnDone();
}

}  // namespace

TEST_F(ServerFiles, ABrowseReadsAWindowAndAnotherClientsWriteEmptiesIt) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError();
    CDataAccessVXClient& clWriter = *pclAccessOf("Customer");
    const char* apszNames[] = {"Ann", "Bob", "Cid", "Dan", "Eve"};
    // The file is new, so the records get the numbers 1 to 5, equal to their Ids; the read of
    // record 1 below counts on it.
    for (int64_t i = 0; i < 5; ++i) {
        SetValues(clWriter, i + 1, apszNames[i]);
        ASSERT_TRUE(pclContext->bVAjoute("Customer", 0)) << sError();
    }

    // Another context of the process, with its own session and pages.
    CContext* pclOther = pclOpenContext();
    // A failed ASSERT returns from the test at once, so the release is tied to the scope and not
    // written at the end.
    const ScopeExit clRelease([&] { pclOther->nExternalRelease(); });
    // Taken from the table manager of the second context; pclAccessOf would give the writer's
    // access and its pages.
    auto& clReader =
        *static_cast<CDataAccessVXClient*>(pclOther->pclGetTableManager()->xpclGetUserDataAccess("Customer"));
    std::vector<std::string> asRead;
    // Running past the end shows in bGetVEnDehors, so the loop tests it beside the result of the
    // read. A read that fails also ends the loop, and the shorter list then fails the comparison.
    for (bool bOk = pclOther->bVLitPremier("Customer", "Id", 0); bOk && !clReader.bGetVEnDehors();
         bOk = pclOther->bVLitSuivant("Customer", "Id", 0))
        asRead.push_back(sNameOf(clReader));
    EXPECT_EQ(asRead, (std::vector<std::string>{"Ann", "Bob", "Cid", "Dan", "Eve"}));
    // The whole file came in one page.
    ASSERT_TRUE(pclOther->bVLitPremier("Customer", "Id", 0));
    // The pointer is kept across the writer's change, to watch this very page become invalid.
    CCachePage* pclPage = pclPageOf(clReader, "Id");
    EXPECT_EQ(pclPage->allGetRecordNumbers().size(), 5u);

    // The writer changes the first record: the server tells the reader's page.
    ASSERT_TRUE(pclContext->bVLit("Customer", 1, 0)) << sError();
    // Record 1 has just been made current, so bVModifie writes these values over it.
    SetValues(clWriter, 1, "Abe");
    ASSERT_TRUE(pclContext->bVModifie("Customer", 0, 0)) << sError();
    // The success of bVModifie says nothing about when the reader hears of it, hence the wait.
    // Reading before the page is invalid could still give "Ann".
    EXPECT_TRUE(bWaitFor([&] { return !pclPage->bIsValid(); }));
    ASSERT_TRUE(pclOther->bVLitPremier("Customer", "Id", 0));
    EXPECT_EQ(sNameOf(clReader), "Abe");
}

TEST_F(ServerFiles, ADistinctBrowseSkipsTheRecordsOfTheKeyItLeaves) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Word", nullptr)) << sError();
    CDataAccessVXClient& clAccess = *pclAccessOf("Word");
    const auto xSet = [&](const char* pszItem, CAny& clValue) {
        clAccess.xpclGetItemData(pszItem)->xSetValue(&clValue, -1);
    };
    // N numbers the records in the order they are added and so tells equal words apart: a has 1
    // and 2, b has 3 to 5, c has 6.
    int32_t nRecord = 0;
    for (const char* pszWord : {"a", "a", "b", "b", "b", "c"}) {
        CAny clValue;
        clValue.SetText(pszWord);
        xSet("Word", clValue);
        clValue.SetI4(++nRecord);
        xSet("N", clValue);
        ASSERT_TRUE(pclContext->bVAjoute("Word", 0)) << sError();
    }
    const auto nOf = [&] {
        CAny clValue;
        clAccess.xpclGetItemData("N")->xGetValue(&clValue, -1);
        int nValue = 0;
        clValue.nGetINT(&nValue);
        return nValue;
    };
    // Only the moves are distinct; the first read is a plain one. Going forward, the browse enters
    // each run at its first record, and going backward at its last, so the two directions give
    // different numbers.
    const auto anBrowse = [&](bool bForward) {
        std::vector<int> anRead;
        bool bOk = bForward ? pclContext->bVLitPremier("Word", "Word", 0) : pclContext->bVLitDernier("Word", "Word", 0);
        for (; bOk && !clAccess.bGetVEnDehors(); bOk = bForward
                                                           ? pclContext->bVLitSuivant("Word", "Word", opt::Distinct)
                                                           : pclContext->bVLitPrecedent("Word", "Word", opt::Distinct))
            anRead.push_back(nOf());
        return anRead;
    };
    // A window that holds the whole file, then one that a run of equal keys overflows.
    for (const uint32_t nPageSize : {0u, 2u}) {
        // The size 0 stands for leaving the page as it is. A size of 2 is smaller than the run of
        // three b, so a distinct move has to get past records that one window cannot hold.
        if (nPageSize) clAccess.xpclGetItemData("Word")->dwSetCachePageSizeManagment(nPageSize);
        // In the first round nothing has browsed Word yet, so there may be no page to update. In
        // the second the page of the first round exists and is told after the size has changed.
        if (clAccess.xpclGetItemData("Word")->pclGetLastItem()->bHasCachePage())
            pclPageOf(clAccess, "Word")->UpdateInfoCache();
        // Forward from 1, the move skips 2 and reaches 3, then skips 4 and 5 and reaches 6.
        EXPECT_EQ(anBrowse(true), (std::vector<int>{1, 3, 6})) << "page size " << nPageSize;
        // Backward from 6, the move reaches 5, then skips 4 and 3 and reaches 2.
        EXPECT_EQ(anBrowse(false), (std::vector<int>{6, 5, 2})) << "page size " << nPageSize;
        // The records that a distinct read passed over are still there for the plain reads that follow it.
        std::vector<int> anMixed;
        bool bOk = pclContext->bVLitPremier("Word", "Word", 0);
        for (const uint32_t dwOptions : {opt::Distinct, 0u, 0u, opt::Distinct}) {
            // Notes the record before moving, so four moves need one more note after the loop. The
            // 0 marks a failed or finished browse and cannot be mistaken for a record, as N starts
            // at 1.
            anMixed.push_back(bOk && !clAccess.bGetVEnDehors() ? nOf() : 0);
            bOk = pclContext->bVLitSuivant("Word", "Word", dwOptions);
        }
        anMixed.push_back(bOk && !clAccess.bGetVEnDehors() ? nOf() : 0);
        // From 1 a distinct move gives 3, two plain moves give 4 and 5, and a distinct move gives
        // 6. Had the first distinct move dropped the rest of the run from the page, 4 and 5 would
        // be missing.
        EXPECT_EQ(anMixed, (std::vector<int>{1, 3, 4, 5, 6})) << "page size " << nPageSize;
    }
}

TEST_F(ServerFiles, ALockOfAnotherClientRefusesAChangeUntilItIsReleased) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError();
    CDataAccessVXClient& clWriter = *pclAccessOf("Customer");
    for (int64_t i = 1; i <= 2; ++i) {
        SetValues(clWriter, i, "x");
        ASSERT_TRUE(pclContext->bVAjoute("Customer", 0)) << sError();
    }
    ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Id", 0)) << sError();
    // Makes record 2 current, the one that the other context locks and that bVModifie then tries
    // to change.
    ASSERT_TRUE(pclContext->bVLit("Customer", 2, 0)) << sError();

    CContext* pclOther = pclOpenContext();
    const ScopeExit clRelease([&] { pclOther->nExternalRelease(); });
    ASSERT_TRUE(pclOther->bVBloqueNumEnr("Customer", 2, opt::LockReadWrite))
        << pclOther->pclGetError()->pszGetUserMessage();
    // The server tells the writer, whose cache then refuses the change itself.
    EXPECT_TRUE(bWaitFor([&] { return clWriter.pclGetCacheEnreg()->eGetRecordLockType(2) == eLOCKTYPE::ReadWrite; }));
    clEngine.SetVNbEssais(0);
    clEngine.SetVNbEssaisLecture(0);
    SetValues(clWriter, 2, "Bea");
    EXPECT_FALSE(pclContext->bVModifie("Customer", 0, 0));
    int32_t bLocked = 0;
    // The result says whether the question could be answered; bLocked carries the answer, whether
    // the last error came from a lock.
    ASSERT_TRUE(pclContext->bVErreurBlocage(&bLocked));
    EXPECT_TRUE(bLocked) << sError();

    ASSERT_TRUE(pclOther->bVDebloqueNumEnr("Customer", 2));
    // The cache refuses on what it knows, so the change must wait until the release has reached it
    // too.
    EXPECT_TRUE(bWaitFor([&] { return clWriter.pclGetCacheEnreg()->eGetRecordLockType(2) == eLOCKTYPE::NotAsked; }));
    // No values are set again: those of the refused change are still in the access and are written
    // now.
    EXPECT_TRUE(pclContext->bVModifie("Customer", 0, 0)) << sError();
}

namespace {

/// A server with its own capabilities, and one that lacks the function that unlocks a file and its records at once.
struct FileUnlocks : ServerFiles, testing::WithParamInterface<const char*> {
    // GetParam is static and googletest sets the parameter before it builds the fixture, so it can
    // already be used here, to start the server with the capabilities of the case.
    FileUnlocks() : ServerFiles(GetParam()) {}
};

}  // namespace

TEST_P(FileUnlocks, AnUnlockOfTheFileGivesBackEveryRecordLockOfTheAccess) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError();
    for (int64_t i = 1; i <= 3; ++i) {
        SetValues(*pclAccessOf("Customer"), i, "x");
        ASSERT_TRUE(pclContext->bVAjoute("Customer", 0)) << sError();
    }
    // Record 2 is left unlocked between the two, so the release has to follow the records that
    // were really locked.
    for (const int64_t llRecord : {1, 3}) ASSERT_TRUE(pclContext->bVBloqueNumEnr("Customer", llRecord, opt::LockWrite));
    ASSERT_TRUE(pclContext->bVDebloqueFichier("Customer")) << sError();

    clEngine.SetVNbEssais(0);
    CContext* pclOther = pclOpenContext();
    const ScopeExit clRelease([&] { pclOther->nExternalRelease(); });
    // Another context takes the same locks. Its success shows that the server itself has given
    // them up, not merely the cache of the first context.
    for (const int64_t llRecord : {1, 3})
        ASSERT_TRUE(pclOther->bVBloqueNumEnr("Customer", llRecord, opt::LockWrite))
            << llRecord << ": " << pclOther->pclGetError()->pszGetUserMessage();
}

INSTANTIATE_TEST_SUITE_P(Servers, FileUnlocks, testing::Values("", "1,2,4,13,26,28,38,75"),
                         [](const testing::TestParamInfo<const char*>& stInfo) {
                             // Googletest wants a distinct name for each parameter, made of
                             // letters, digits and underscores; a list with commas could not serve
                             // as one.
                             return *stInfo.param ? "WithoutTheCombinedUnlock" : "OfItsOwn";
                         });

TEST_F(ServerFiles, AMemoIsWrittenAndReadAtItsFirstUse) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError();
    CDataAccessVXClient& clWriter = *pclAccessOf("Customer");
    // Longer than 65535 bytes, so its length does not fit in 16 bits.
    const std::string sLong(70000, 'm');
    for (const auto& [llId, sNote] : {std::pair<int64_t, std::string>{1, "short"}, {2, sLong}}) {
        SetValues(clWriter, llId, "x");
        CAny clNote;
        clNote.SetText(sNote.c_str());
        clWriter.xpclGetItemData("Note")->xSetValue(&clNote, -1);
        ASSERT_TRUE(pclContext->bVAjoute("Customer", 0)) << sError();
    }

    CContext* pclOther = pclOpenContext();
    const ScopeExit clRelease([&] { pclOther->nExternalRelease(); });
    // Read through a second context, whose access never held the values set by the writer, so the
    // memos must come from the server.
    auto& clReader =
        *static_cast<CDataAccessVXClient*>(pclOther->pclGetTableManager()->xpclGetUserDataAccess("Customer"));
    // Uses whatever record the reader stands on, so it must be called again after each move.
    const auto sNoteOf = [&] {
        CAny clValue;
        clReader.xpclGetItemData("Note")->xGetValue(&clValue, -1);
        clValue.nCastTo(type::AnsiString);
        return std::string(clValue.clGetDSTR().pszGetString());
    };
    ASSERT_TRUE(pclOther->bVLitPremier("Customer", "Id", 0));
    EXPECT_EQ(sNoteOf(), "short");
    ASSERT_TRUE(pclOther->bVLitSuivant("Customer", "Id", 0));
    const std::string sRead = sNoteOf();
    EXPECT_EQ(sRead.size(), sLong.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 70000 characters;
    // the sizes above give the first hint.
    EXPECT_TRUE(sRead == sLong);
}

TEST_F(ServerFiles, AFilterIsTurnedOffAndOnWhileItsPagesStandOnTheServer) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError();
    CDataAccessVXClient& clAccess = *pclAccessOf("Customer");
    for (int64_t i = 1; i <= 5; ++i) {
        SetValues(clAccess, i, "x");
        ASSERT_TRUE(pclContext->bVAjoute("Customer", 0)) << sError();
    }
    CAny clMin, clMax;
    clMin.SetI8(2);
    clMax.SetI8(3);
    char* pszItem = nullptr;
    ASSERT_TRUE(pclContext->bVFiltre(&pszItem, "Customer", "Id", &clMin, &clMax, nullptr)) << sError();
    // bVFiltre hands back the name of the item in a buffer that the caller must free.
    STR_Delete(pszItem);
    // Collects record numbers, which equal the Ids here because the records were added in the
    // order 1 to 5.
    const auto anBrowsed = [&] {
        std::vector<int64_t> anIds;
        for (bool bOk = pclContext->bVLitPremier("Customer", "Id", 0); bOk && !clAccess.bGetVEnDehors();
             bOk = pclContext->bVLitSuivant("Customer", "Id", 0))
            anIds.push_back(clAccess.llVNumEnr());
        return anIds;
    };
    // Both bounds belong to the filter: 2 and 3 are kept, 1, 4 and 5 are left out.
    EXPECT_EQ(anBrowsed(), (std::vector<int64_t>{2, 3}));
    // A page that stands on a record holds a position of the server, which both requests send back.
    ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Id", 0)) << sError();
    // The read just before matters: anBrowsed ends outside the file, and the filter must be
    // switched while the page stands on a record.
    ASSERT_TRUE(pclContext->bVDesactiveFiltre("Customer", nullptr)) << sError();
    EXPECT_EQ(anBrowsed(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Id", 0)) << sError();
    ASSERT_TRUE(pclContext->bVActiveFiltre("Customer", nullptr)) << sError();
    EXPECT_EQ(anBrowsed(), (std::vector<int64_t>{2, 3}));
}

TEST_F(ServerFiles, TheThumbnailOfAnImageMemoIsAskedOfTheServer) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError();
    CDataAccessVXClient& clWriter = *pclAccessOf("Customer");
    SetValues(clWriter, 1, "x");
    CAny clPhoto;
    // The 12 bytes are the characters of the text, without its terminator.
    clPhoto.SetBinary("not an image", 12);
    clWriter.xpclGetItemData("Photo")->xSetValue(&clPhoto, -1);
    ASSERT_TRUE(pclContext->bVAjoute("Customer", 0)) << sError();

    CContext* pclOther = pclOpenContext();
    const ScopeExit clRelease([&] { pclOther->nExternalRelease(); });
    auto& clReader =
        *static_cast<CDataAccessVXClient*>(pclOther->pclGetTableManager()->xpclGetUserDataAccess("Customer"));
    ASSERT_TRUE(pclOther->bVLitPremier("Customer", "Id", 0));
    // The server makes no thumbnail of bytes that are no image, and says so.
    CAny clThumbnail;
    // Asks for 64 by 48, the size that the analysis declares for the thumbnail of Photo.
    clReader.vxGetBestThumb("Photo", recnum::Current, 0, 64, 48, &clThumbnail);
    // The value still comes back as a binary, of length 0, and not as a null or another type.
    EXPECT_EQ(clThumbnail.wGetType(), type::Binary);
    EXPECT_EQ(clThumbnail.clGetBIN().dwGetLength(), 0u);
}

TEST_F(ServerFiles, AServerThatDiesFailsTheCommandsThatNeedIt) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError();
    CDataAccessVXClient& clWriter = *pclAccessOf("Customer");
    for (int64_t i = 1; i <= 3; ++i) {
        SetValues(clWriter, i, "x");
        ASSERT_TRUE(pclContext->bVAjoute("Customer", 0)) << sError();
    }
    // Fills the window while the server still lives; the read that follows the kill depends on it.
    ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Id", 0)) << sError();
    clServer.Kill();
    // What the window holds is still read; what needs the server fails.
    EXPECT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0)) << sError();
    // Record 3 may well be in the window, but a lock has to be asked of the server, so the read
    // cannot be served from the cache.
    EXPECT_FALSE(pclContext->bVLit("Customer", 3, opt::LockWrite));
    EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), usererr::Disconnected) << sError();
    SetValues(clWriter, 4, "y");
    EXPECT_FALSE(pclContext->bVAjoute("Customer", 0));
    // A later command must report the disconnection as well, not only the first one that met it.
    EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), usererr::Disconnected) << sError();
}

namespace {

struct SavedPositions : ServerFiles {
    SavedPositions() {
        // ASSERT macros return from the function and cannot be used in a constructor. A failure
        // here is reported, but the test body still runs.
        EXPECT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError();
        const char* apszNames[] = {"Ann", "Bob", "Cid", "Dan", "Eve"};
        for (int64_t i = 0; i < 5; ++i) {
            SetValues(*pclAccessOf("Customer"), i + 1, apszNames[i]);
            EXPECT_TRUE(pclContext->bVAjoute("Customer", 0)) << sError();
        }
    }
    CDataAccessVXClient& clAccess() const { return *pclAccessOf("Customer"); }
    /// Reads the first record by Id and moves on, to stand on the n-th.
    void StandOn(int nRecord) {
        ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Id", 0)) << sError();
        // StandOn(3) is one read of the first record and two moves. A failed assertion leaves only
        // this function; the calling test goes on.
        for (int i = 1; i < nRecord; ++i) ASSERT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0)) << sError();
    }
};

}  // namespace

TEST_F(SavedPositions, AReturnPutsTheBrowseBackWhereItWasAndItGoesOnFromThere) {
    // Once within the window, once after a write has emptied the page, which must then ask the server.
    for (const bool bEmptied : {false, true}) {
        SCOPED_TRACE(bEmptied ? "emptied" : "in the window");
        StandOn(3);
        int32_t nPosition = 0;
        ASSERT_TRUE(pclContext->bVSauvePositionEx(&nPosition, "Customer", "Id", 0)) << sError();
        ASSERT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0));
        EXPECT_EQ(sNameOf(clAccess()), "Dan");
        if (bEmptied) {
            SetValues(clAccess(), 4, "Dot");
            ASSERT_TRUE(pclContext->bVModifie("Customer", 0, 0)) << sError();
            // The changed record is the one after the saved place, so the next move shows whether
            // the page was filled again.
            pclPageOf(clAccess(), "Id")->Empty(true, true);
        }
        ASSERT_TRUE(pclContext->bVRetourPosition(nPosition, 0)) << sError();
        EXPECT_EQ(sNameOf(clAccess()), "Cid");
        EXPECT_EQ(clAccess().llVNumEnr(), 3);
        EXPECT_FALSE(clAccess().bGetVEnDehors());
        ASSERT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0)) << sError();
        // From Cid the browse goes on to record 4, which is "Dan" in the first round and "Dot"
        // once it has been changed.
        EXPECT_EQ(sNameOf(clAccess()), bEmptied ? "Dot" : "Dan");
        // The return has let the position go.
        EXPECT_FALSE(pclContext->bVLiberePosition(nPosition));
    }
}

TEST_F(SavedPositions, APositionOfTheWholeAccessListsEveryPageAndKeepsItsRecordsWhenAsked) {
    StandOn(2);
    // Browses a second item, so that the access has two pages, along Id and along Name; the list
    // below must count both.
    ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Name", 0)) << sError();
    ASSERT_TRUE(pclContext->bVLit("Customer", 2, 0)) << sError();
    const auto pclList = CRef<CRecordedPosition>::Share(clAccess().xpclVSauvePosition("*", posopt::SaveItems));
    ASSERT_EQ(pclList->veGetType(), ePOSITIONTYPE::List);
    EXPECT_EQ(pclList->nGetNumPosition(), 2);
    EXPECT_TRUE(pclList->bItemValuesSaved());

    // The record changes under the saved copy: a return with kept records gives the copy and reads nothing.
    SetValues(clAccess(), 2, "Bee");
    ASSERT_TRUE(pclContext->bVModifie("Customer", 0, 0)) << sError();
    // Moves to the last record, so that the return really has to bring the access back.
    ASSERT_TRUE(pclContext->bVLitDernier("Customer", "Id", 0));
    clAccess().xVRetourPosition(pclList.get(), 0);
    // The file now holds "Bee", so "Bob" can only come from the values saved with the position.
    EXPECT_EQ(sNameOf(clAccess()), "Bob");
    EXPECT_EQ(clAccess().llVNumEnr(), 2);
    // The return also put the browse along Id back on record 2, so the next one is record 3.
    ASSERT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0)) << sError();
    EXPECT_EQ(sNameOf(clAccess()), "Cid");

    // Without kept records the list reads its record again.
    const auto pclPlain = CRef<CRecordedPosition>::Share(clAccess().xpclVSauvePosition(nullptr, 0));
    // Leaves record 3, where the plain position was saved, so that the return has something to
    // undo.
    ASSERT_TRUE(pclContext->bVLit("Customer", 5, 0)) << sError();
    clAccess().xVRetourPosition(pclPlain.get(), 0);
    EXPECT_EQ(clAccess().llVNumEnr(), 3);
    EXPECT_EQ(sNameOf(clAccess()), "Cid");
}

TEST_F(SavedPositions, APositionOfNoBrowseReturnsOutAndOnePastTheEndToTheLastRecordRead) {
    // No page yet: the server gives the position of a browse that has not started.
    const auto pclNotStarted = CRef<CRecordedPosition>::Share(clAccess().xpclVSauvePosition("Id", 0));
    StandOn(5);
    // The result is ignored on purpose: what counts is that the browse is now out, which the next
    // line asserts.
    pclContext->bVLitSuivant("Customer", "Id", 0);
    ASSERT_TRUE(clAccess().bGetVEnDehors());
    const auto pclOut = CRef<CRecordedPosition>::Share(clAccess().xpclVSauvePosition("Id", 0));
    const auto pclEmptyList = CRef<CRecordedPosition>::Share(new CRecordedPositionList);
    // The list holds no position of its own and only learns here which access it belongs to.
    pclEmptyList->SetDataAccess(&clAccess(), 0);

    for (CRecordedPosition* pclPosition : {pclNotStarted.get(), pclEmptyList.get()}) {
        // Starts from a record that is in, so that being out afterwards is the work of the return.
        StandOn(2);
        clAccess().xVRetourPosition(pclPosition, 0);
        EXPECT_TRUE(clAccess().bGetVEnDehors());
    }
    // Past the end the browse still stood on the last record that it read, as on a local file.
    StandOn(2);
    // Saved after the move past Eve, yet the return lands on Eve and the access is no longer out.
    clAccess().xVRetourPosition(pclOut.get(), 0);
    EXPECT_FALSE(clAccess().bGetVEnDehors());
    EXPECT_EQ(sNameOf(clAccess()), "Eve");
    // From a browse that had not started, the next read goes from the start.
    clAccess().xVRetourPosition(pclNotStarted.get(), 0);
    ASSERT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0)) << sError();
    EXPECT_EQ(sNameOf(clAccess()), "Ann");
}

TEST_F(SavedPositions, AReturnOfEveryBrowseToAGoneRecordGoesOnFromItsPlace) {
    const char* apszNames[] = {"Fay", "Gus", "Hal", "Ivy"};
    for (int64_t i = 0; i < 4; ++i) {
        SetValues(clAccess(), i + 6, apszNames[i]);
        ASSERT_TRUE(pclContext->bVAjoute("Customer", 0)) << sError();
    }
    // Each case deletes the record that its browse stands on: along an item that is no key and along the key, in the
    // middle and at the end (0).
    const struct {
        const char* pszItem;
        int nRecord;
        bool bForward;
        int64_t llCount;
        const char* pszExpected;
    } astCases[] = {
        {"Name", 3, true, 1, "Dan"},   // Cid goes
        {"Name", 3, false, 1, "Bob"},  // Dan goes
        {"Id", 3, true, 1, "Fay"},     // Eve goes
        {"Id", 3, false, 2, "Ann"},    // Fay goes
        {"Name", 0, false, 2, "Gus"},  // Ivy goes
    };
    // The cases share one file and each removes a record, so their order matters. The third name
    // is Cid, then Dan; the third Id is then Eve, then Fay, as Ann and Bob stay in front.
    for (const auto& stCase : astCases) {
        SCOPED_TRACE(std::string(stCase.pszExpected) + " along " + stCase.pszItem);
        if (stCase.nRecord == 0) {
            ASSERT_TRUE(pclContext->bVLitDernier("Customer", stCase.pszItem, 0)) << sError();
        } else {
            ASSERT_TRUE(pclContext->bVLitPremier("Customer", stCase.pszItem, 0)) << sError();
            for (int i = 1; i < stCase.nRecord; ++i)
                ASSERT_TRUE(pclContext->bVLitSuivant("Customer", stCase.pszItem, 0)) << sError();
        }
        ASSERT_TRUE(pclContext->bVSupprime("Customer", 0)) << sError();
        // Saved after the deletion, so the position names a record that no longer exists.
        const auto pclList = CRef<CRecordedPosition>::Share(clAccess().xpclVSauvePosition(nullptr, 0));
        ASSERT_TRUE(pclContext->bVLitDernier("Customer", "Id", 0)) << sError();
        clAccess().xVRetourPosition(pclList.get(), 0);
        // The move counts from the gap left by the record. Two back from Fay passes Bob and gives
        // Ann; two back from the end after Ivy is gone passes Hal and gives Gus.
        ASSERT_TRUE(stCase.bForward ? pclContext->bVAvance("Customer", stCase.pszItem, stCase.llCount, 0)
                                    : pclContext->bVRecule("Customer", stCase.pszItem, stCase.llCount, 0))
            << sError();
        EXPECT_EQ(sNameOf(clAccess()), stCase.pszExpected);
    }
}

TEST_F(SavedPositions, AChangeOfKeyGoesOnAlongTheNewItemFromTheCurrentRecord) {
    // By name Abe would come first, by number last, so the lists below show which order the browse
    // follows.
    SetValues(clAccess(), 6, "Abe");
    ASSERT_TRUE(pclContext->bVAjoute("Customer", 0)) << sError();
    StandOn(3);
    // Name has not been browsed: without the change a move along it fails.
    EXPECT_FALSE(pclContext->bVLitSuivant("Customer", "Name", 0));
    // Name is not a key, so its browse goes by record number: Abe is the sixth record.
    for (const auto& [bForward, apszNames] :
         {std::pair<bool, std::vector<std::string>>{false, {"Bob", "Ann"}}, {true, {"Dan", "Eve", "Abe"}}}) {
        StandOn(3);
        ASSERT_TRUE(pclContext->bVChangeCle("Customer", "Name", 0)) << sError();
        // The change of item keeps the current record; only the moves after it follow Name.
        EXPECT_EQ(sNameOf(clAccess()), "Cid");
        for (const std::string& sName : apszNames) {
            ASSERT_TRUE(bForward ? pclContext->bVLitSuivant("Customer", "Name", 0)
                                 : pclContext->bVLitPrecedent("Customer", "Name", 0))
                << sError();
            EXPECT_EQ(sNameOf(clAccess()), sName);
        }
        (bForward ? pclContext->bVLitSuivant("Customer", "Name", 0)
                  : pclContext->bVLitPrecedent("Customer", "Name", 0));
        // One move beyond the last name of either list must leave the file: backward after Ann,
        // forward after Abe.
        EXPECT_TRUE(clAccess().bGetVEnDehors()) << sNameOf(clAccess());
    }
}
