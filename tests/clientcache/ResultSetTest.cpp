// Views that the stand-in server computes, and the pages that fill them on the client.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "access/DataAccess.h"
#include "access/SnapShot.h"
#include "analysis/TableDesc.h"
#include "base/LittleEndian.h"
#include "client/TrameSorter.h"
#include "clientcache/SnapShotVXClient.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/ServerAnalysis.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

/// More records than three pages of a server's view hold.
constexpr int64_t nRecords = 2500;

struct ServerResultSets : CServerAnalysisTest<CTestServer> {
    ServerResultSets() {
        using enum eVXTYPES;
        WriteAnalysis(
            {{.sName = "Item", .astItems = {{"Id", I8, 0, keyword::Unique}, {"Rank", I4, 0, keyword::Duplicates}}},
             {.sName = "Pair",
              .astItems = {
                  {"Id", I8, 0, keyword::Unique},
                  {"Group", I4},
                  {"Rank", I4},
                  {.sName = "GroupRank", .wKeyWord = keyword::Duplicates, .astComponents = {{"Group"}, {"Rank"}}}}}});
        pclContext = pclOpenContext();
        EXPECT_TRUE(pclContext->bVCreationSiInexistant("Item", nullptr)) << sError();
        CDataAccess& clItems = *pclContext->pclGetTableManager()->xpclGetUserDataAccess("Item");
        // Ranks that do not come in the order of the records.
        for (int64_t llId = 1; llId <= nRecords; ++llId) {
            Set(clItems, "Id", llId);
            Set(clItems, "Rank", (llId * 7) % nRecords);
            EXPECT_TRUE(pclContext->bVAjoute("Item", 0)) << sError();
        }
    }
    static void Set(CDataAccess& clAccess, const char* pszItem, int64_t llValue) {
        CAny clValue;
        clValue.SetI8(llValue);
        clAccess.xpclGetItemData(pszItem)->xSetValue(&clValue, -1);
    }
    static int64_t llGet(CDataAccess& clAccess, const char* pszItem) {
        CAny clValue;
        clAccess.xpclGetItemData(pszItem)->xGetValue(&clValue, -1);
        clValue.nCastTo(type::I8);
        return clValue.Get<int64_t>();
    }
    std::string sError() const { return pclContext->pclGetError()->pszGetUserMessage(); }
    CDataAccess& clAccess(const char* pszName) const {
        return *pclContext->pclGetTableManager()->xpclGetUserDataAccess(pszName);
    }
    /// The values of an item, read from the first record on, along an item or in the order of the records.
    std::vector<int64_t> allColumn(const char* pszName, const char* pszItem, const char* pszAlong = nullptr) const {
        std::vector<int64_t> allValues;
        CDataAccess& clRead = clAccess(pszName);
        for (bool bOk = pclContext->bVLitPremier(pszName, pszAlong, 0); bOk && !clRead.bGetVEnDehors();
             bOk = pclContext->bVLitSuivant(pszName, pszAlong, 0))
            allValues.push_back(llGet(clRead, pszItem));
        return allValues;
    }

    CContext* pclContext = nullptr;
};

}  // namespace

TEST_F(ServerResultSets, AViewOfSeveralPagesHoldsEveryRecordInItsOrderAndItsSort) {
    ASSERT_TRUE(pclContext->bVCreeVue("V", "Item", "*", nullptr, nullptr, 0, 0)) << sError();
    ASSERT_EQ(clAccess("V").eGetAccessType(), eDATAACCESSTYPE::ServerSnapShot);
    const std::vector<int64_t> allIds = allColumn("V", "Id");
    ASSERT_EQ(allIds.size(), static_cast<size_t>(nRecords));
    for (int64_t i = 0; i < nRecords; ++i) ASSERT_EQ(allIds[i], i + 1) << "record " << i + 1;

    // Sorted by the client on the item that it is given.
    ASSERT_TRUE(pclContext->bVCreeVue("S", "Item", "*", "-Rank", nullptr, 0, 0)) << sError();
    const std::vector<int64_t> allRanks = allColumn("S", "Rank", "Rank");
    ASSERT_EQ(allRanks.size(), static_cast<size_t>(nRecords));
    for (size_t i = 1; i < allRanks.size(); ++i) ASSERT_GE(allRanks[i - 1], allRanks[i]) << "at " << i;
}

TEST_F(ServerResultSets, AnExecutionWithAnotherConditionReplacesTheRecordsOfTheFormerOne) {
    ASSERT_TRUE(pclContext->bVCreeVue("C", "Item", "*", nullptr, "Id <= 3", 0, 0)) << sError();
    EXPECT_EQ(allColumn("C", "Id"), (std::vector<int64_t>{1, 2, 3}));
    ASSERT_TRUE(pclContext->bVExecuteVue("C", "Id > 2497")) << sError();
    EXPECT_EQ(allColumn("C", "Id"), (std::vector<int64_t>{2498, 2499, 2500}));
    // A condition that no record meets still ends the fill, with its last page.
    ASSERT_TRUE(pclContext->bVExecuteVue("C", "Id > 9999")) << sError();
    EXPECT_TRUE(allColumn("C", "Id").empty());
}

TEST_F(ServerResultSets, AServerThatDiesDuringAViewFailsTheCommandAndLeavesNothingWaiting) {
    ASSERT_TRUE(pclContext->bVCreeVue("P", "Item", "*", nullptr, nullptr, viewopt::Postponed, 0)) << sError();
    clServer.Kill();
    EXPECT_FALSE(pclContext->bVExecuteVue("P", nullptr));
    EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), usererr::Disconnected) << sError();
    // The view reads what it has, and its end waits for nothing: it goes here even when the server cannot be told.
    EXPECT_FALSE(pclContext->bVLitPremier("P", nullptr, 0) && !clAccess("P").bGetVEnDehors());
    pclContext->bVDetruitVue("P");
    EXPECT_EQ(pclContext->pclGetTableManager()->pclGetUserDataAccessIfOpened("P"), nullptr);
}

/// A server that sends the pages after the first one after its reply, slowly: the client's fill thread waits for them.
struct LatePages : ServerResultSets {
    static void SetUpTestSuite() { setenv("VX_STANDIN_LATE_PAGES_MS", "400", 1); }
    static void TearDownTestSuite() { unsetenv("VX_STANDIN_LATE_PAGES_MS"); }
};

TEST_F(LatePages, AServerThatDiesWhileAFillWaitsForPagesEndsTheReadsAndTheProgramGoesOn) {
    // Pages pushed after the reply fill the view whole.
    ASSERT_TRUE(pclContext->bVCreeVue("W", "Item", "*", nullptr, nullptr, 0, 0)) << sError();
    ASSERT_EQ(allColumn("W", "Id").size(), static_cast<size_t>(nRecords));
    pclContext->bVDetruitVue("W");

    ASSERT_TRUE(pclContext->bVCreeVue("V", "Item", "*", nullptr, nullptr, 0, 0)) << sError();
    CDataAccess& clView = clAccess("V");
    ASSERT_TRUE(pclContext->bVLitPremier("V", nullptr, 0)) << sError();
    clServer.Kill();
    int64_t llRead = 1;
    bool bOk = true;
    while ((bOk = pclContext->bVLitSuivant("V", nullptr, 0)) && !clView.bGetVEnDehors()) ++llRead;
    EXPECT_LT(llRead, nRecords);
    // Either the read that met the end of the link fails with it, or the view ends and keeps it as its filling error.
    if (!bOk) {
        EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), usererr::Disconnected) << sError();
    } else {
        CXError* pclFilling = clView.vpclGetLastFillingError(false);
        ASSERT_NE(pclFilling, nullptr);
        EXPECT_EQ(pclFilling->nGetUserErrorCode(), usererr::Disconnected);
    }
    pclContext->bVDetruitVue("V");
    EXPECT_EQ(pclContext->pclGetTableManager()->pclGetUserDataAccessIfOpened("V"), nullptr);

    clServer.Restart();
    ASSERT_TRUE(pclContext->bVReconnecte()) << sError();
    ASSERT_TRUE(pclContext->bVCreeVue("V", "Item", "*", nullptr, nullptr, 0, 0)) << sError();
    EXPECT_EQ(allColumn("V", "Id").size(), static_cast<size_t>(nRecords));
}

TEST_F(ServerResultSets, AViewIsMadeAgainByTheServerAfterItsRestart) {
    ASSERT_TRUE(pclContext->bVCreeVue("V", "Item", "*", nullptr, "Id <= 3", 0, 0)) << sError();
    EXPECT_EQ(allColumn("V", "Id"), (std::vector<int64_t>{1, 2, 3}));
    clServer.Restart();
    ASSERT_TRUE(pclContext->bVReconnecte()) << sError();
    // Its records stayed here; the server executes it again.
    EXPECT_EQ(allColumn("V", "Id"), (std::vector<int64_t>{1, 2, 3}));
    ASSERT_TRUE(pclContext->bVExecuteVue("V", "Id > 2498")) << sError();
    EXPECT_EQ(allColumn("V", "Id"), (std::vector<int64_t>{2499, 2500}));
}

// A merge is made by the client, which walks each server file through its own browse.
TEST_F(ServerResultSets, AMergeOfServerFilesHoldsTheRecordsOfBoth) {
    ASSERT_TRUE(pclContext->bVFusionneVue("U", "Item", "Item", 128, "Id", nullptr, 0, 0)) << sError();
    std::vector<int64_t> allIds = allColumn("U", "Id");
    ASSERT_EQ(allIds.size(), static_cast<size_t>(2 * nRecords));
    std::ranges::sort(allIds);
    for (int64_t i = 0; i < 2 * nRecords; ++i) ASSERT_EQ(allIds[i], i / 2 + 1) << "at " << i;
}

// The client builds the description of a server's view from the items of its source, by the rules of every view.
TEST_F(ServerResultSets, AViewThatListsACompositeKeyHasItsComponentsBeforeIt) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Pair", nullptr)) << sError();
    CDataAccess& clPairs = clAccess("Pair");
    for (const auto& [llId, llGroup, llRank] : std::vector<std::array<int64_t, 3>>{{1, 2, 9}, {2, 1, 5}, {3, 2, 1}}) {
        Set(clPairs, "Id", llId);
        Set(clPairs, "Group", llGroup);
        Set(clPairs, "Rank", llRank);
        ASSERT_TRUE(pclContext->bVAjoute("Pair", 0)) << sError();
    }
    ASSERT_TRUE(pclContext->bVCreeVue("K", "Pair", "GroupRank,Id", nullptr, nullptr, 0, 0)) << sError();
    const CTableDesc& clDesc = *clAccess("K").pclGetTableDesc();
    std::vector<std::string> asNames;
    for (uint32_t i = 0; i < clDesc.nGetNumItems(); ++i) asNames.emplace_back(clDesc.pclGetItem(i)->pszGetName());
    EXPECT_EQ(asNames, (std::vector<std::string>{"Group", "Rank", "Id", "GroupRank"}));
    // The records that the server pushed are read at the offsets built here, and the composite key sorts them.
    EXPECT_EQ(allColumn("K", "Id", "GroupRank"), (std::vector<int64_t>{2, 3, 1}));
    EXPECT_EQ(allColumn("K", "Rank", "GroupRank"), (std::vector<int64_t>{5, 1, 9}));
    // An item that the list did not name is not in the view.
    EXPECT_EQ(clDesc.pclGetItem("Name"), nullptr);
}

// The view that opens a query's result set takes what the query's mode asks of it.
TEST_F(ServerResultSets, AQueryResultTakesTheViewModeOfItsQueryMode) {
    struct stCase {
        uint32_t dwQueryMode;
        uint32_t dwViewMode;
    };
    for (const auto [dwQueryMode, dwViewMode] :
         {stCase{0, 0}, stCase{0x2, viewopt::Breakable}, stCase{0x4, 0}, stCase{0x2000, viewopt::WriteThrough},
          stCase{0x2002, viewopt::WriteThrough | viewopt::Breakable}})
        EXPECT_EQ(CTableManager::xnConvertQueryModeToViewMode(dwQueryMode), dwViewMode) << "mode " << dwQueryMode;

    CTableManager& clManager = *pclContext->pclGetTableManager();
    for (const bool bBreakable : {false, true}) {
        const char* pszName = bBreakable ? "QB" : "QP";
        CDataAccess* pclQuery = clManager.xpclInitUserQuery(pszName, "Office", bBreakable ? 0x2 : 0,
                                                            CAUStringManip("SELECT Id FROM Item WHERE Id <= 3"));
        ASSERT_NE(pclQuery, nullptr) << sError();
        ASSERT_EQ(pclQuery->eGetAccessType(), eDATAACCESSTYPE::ServerSnapShot);
        EXPECT_EQ(pclQuery->bIsBreakable(), bBreakable);
        EXPECT_EQ(allColumn(pszName, "Id"), (std::vector<int64_t>{1, 2, 3}));
    }
}

// An error that names a view tells its server whether the fill goes on, even when the fill had none: both sides count
// that as the end of an execution, and the next one is filled all the same.
TEST_F(ServerResultSets, AnExecutionAfterAFillGivenUpIsFilled) {
    ASSERT_TRUE(pclContext->bVCreeVue("C", "Item", "*", nullptr, "Id <= 3", 0, 0)) << sError();
    EXPECT_EQ(allColumn("C", "Id"), (std::vector<int64_t>{1, 2, 3}));
    clAccess("C").vSetFillingErrorHandled(false);
    ASSERT_TRUE(pclContext->bVExecuteVue("C", "Id > 2498")) << sError();
    EXPECT_EQ(allColumn("C", "Id"), (std::vector<int64_t>{2499, 2500}));
    clAccess("C").vSetFillingErrorHandled(true);
    ASSERT_TRUE(pclContext->bVExecuteVue("C", "Id <= 2")) << sError();
    EXPECT_EQ(allColumn("C", "Id"), (std::vector<int64_t>{1, 2}));
}

namespace {

/// A result set on the connection of a view, which no server fills: the test hands its sorter the pages. Each page
/// holds no body that reads, so that a page applied makes the sorter's step answer false and stop there.
struct PageSorter : CServerAnalysisTest<CTestServer> {
    PageSorter() {
        WriteAnalysis({{.sName = "Item", .astItems = {{"Id", eVXTYPES::I8, 0, keyword::Unique}}}});
        CContext* pclContext = pclOpenContext();
        EXPECT_TRUE(pclContext->bVCreationSiInexistant("Item", nullptr));
        EXPECT_TRUE(pclContext->bVCreeVue("V", "Item", "*", nullptr, nullptr, 0, 0));
        auto* pclView = static_cast<CSnapShotVXClient*>(pclContext->pclGetTableManager()->xpclGetUserDataAccess("V"));
        pclSet = new CSnapShotVXClient(pclView->pclGetConnection(), "R", pclView->pclGetTable(),
                                       pclView->pclGetDataAccessParameters(), pclContext);
        pclSet->AddTMRef();
    }
    ~PageSorter() override { pclSet->dwTMRelease(); }

    void Add(uint32_t dwPage, uint8_t byExecution) {
        const uint32_t dwSize = 12;
        CHeapPtr<uint8_t> pbyRequest(static_cast<uint8_t*>(XXMALLOC_pNew_(dwSize)));
        std::fill_n(pbyRequest.get(), dwSize, uint8_t{0xEE});
        StoreLE<uint32_t>(pbyRequest.get(), 1);
        StoreLE<uint32_t>(pbyRequest.get() + 4, dwSize - 8);
        pclSet->clGetSorter().Add(dwPage, byExecution, std::move(pbyRequest), dwSize);
    }
    /// The number of pages that the fill thread applies before it waits for another one.
    int nApplied() {
        int nPages = 0;
        for (;; ++nPages) {
            pclSet->clGetSorter().OnStop();
            if (pclSet->clGetSorter().bProcess()) return nPages;
        }
    }

    CSnapShotVXClient* pclSet = nullptr;
};

}  // namespace

TEST_F(PageSorter, PagesAreAppliedInTheirOrderAndThoseOfAnotherExecutionOrAlreadyAppliedAreDropped) {
    const uint8_t byExecution = pclSet->byGetExecNumber();
    EXPECT_EQ(nApplied(), 0);
    Add(3, byExecution);
    EXPECT_EQ(nApplied(), 0);
    Add(1, static_cast<uint8_t>(byExecution + 1));
    EXPECT_EQ(nApplied(), 0);
    Add(1, byExecution);
    EXPECT_EQ(nApplied(), 1);
    Add(2, byExecution);
    EXPECT_EQ(nApplied(), 2);
    Add(2, byExecution);
    Add(3, byExecution);
    EXPECT_EQ(nApplied(), 0);
}

TEST_F(PageSorter, AnAbortedExecutionStartsTheNumberingAgainAndDropsItsQueuedPagesOnly) {
    const uint8_t byExecution = pclSet->byGetExecNumber();
    Add(5, byExecution);
    // The first queued page belongs to another execution than the one given up: it stays.
    pclSet->clGetSorter().AbortExec(static_cast<uint8_t>(byExecution + 1));
    for (uint32_t dwPage = 1; dwPage <= 4; ++dwPage) Add(dwPage, byExecution);
    EXPECT_EQ(nApplied(), 5);
    Add(7, byExecution);
    pclSet->clGetSorter().AbortExec(byExecution);
    for (uint32_t dwPage = 1; dwPage <= 6; ++dwPage) Add(dwPage, byExecution);
    EXPECT_EQ(nApplied(), 6);
}
