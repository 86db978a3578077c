// A memory data source driven through the context's commands, against a simple model of its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "access/DataAccess.h"
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/OpenedAnalysis.h"
#include "tables/TableMemory.h"
#include "values/Any.h"

namespace {

constexpr const char* Mem = "Mem";

stAnalysis stWithMemorySource() {
    using enum eVXTYPES;
    return {.sName = "Views",
            .sGUID = "00112233445566778899AABBCCDDEEFF",
            .astFiles = {{.sName = Mem,
                          .eKind = eDATATYPE::Memory,
                          .astItems = {{"Code", I4, 0, keyword::Unique},
                                       {"Name", Text, 12, keyword::Duplicates},
                                       {"Group", I2},
                                       {"Note", TextMemo},
                                       {.sName = "Pair",
                                        .wKeyWord = keyword::Unique,
                                        .astComponents = {{"Group"}, {"Code", keyword::Descending}}}}}}};
}

/// An access whose result set is still being filled by another thread, as a view's is. The filling thread leaves its
/// error while the reader may be looking.
class CFillingAccess final : public CTableAccess {
public:
    using CTableAccess::CTableAccess;
    void EndFill(CXError* pclError = nullptr) {
        m_pclError = pclError;
        m_bFillTerminated = true;
    }
    void StartFill() { m_bFillTerminated = false; }
    CXError* vpclGetLastFillingError(bool) override { return m_pclError; }

private:
    std::atomic<CXError*> m_pclError = nullptr;
};

struct stRow {
    int32_t nCode;
    std::string sName;
    int16_t nGroup;
};

class MemoryTable : public testing::Test {
protected:
    CDataAccess& clAccess() { return *m_pclContext->pclGetTableManager()->xpclGetUserDataAccess(Mem); }
    CTableMemory& clTable() { return *dynamic_cast<CTableMemory*>(clAccess().pclGetTable()); }
    CItemData& clItem(const char* pszItem) { return *clAccess().xpclGetItemData(pszItem); }
    std::string sError() const {
        return std::to_string(m_pclContext->pclGetError()->nGetUserErrorCode()) + " " +
               m_pclContext->pclGetError()->pszGetUserMessage() + " / " +
               m_pclContext->pclGetError()->pszGetDebugMessage();
    }
    /// Tests the error of the last command, as a program does.
    bool bDuplicate() {
        int32_t bResult = 0;
        EXPECT_TRUE(m_pclContext->bVErreurDoublon(&bResult));
        return bResult;
    }

    bool bAdd(const stRow& stValues) {
        EXPECT_TRUE(m_pclContext->bVRAZ(Mem, "*")) << sError();
        Set(stValues);
        return m_pclContext->bVAjoute(Mem, 0);
    }
    void Set(const stRow& stValues) {
        CAny clValue;
        clValue.SetI4(stValues.nCode);
        clItem("Code").xSetValue(&clValue, 0);
        clValue.SetText(stValues.sName.c_str());
        clItem("Name").xSetValue(&clValue, 0);
        clValue.SetI4(stValues.nGroup);
        clItem("Group").xSetValue(&clValue, 0);
    }
    stRow stCurrent() {
        return {LoadLE<int32_t>(clItem("Code").xpGetValue(0)), static_cast<const char*>(clItem("Name").xpGetValue(0)),
                LoadLE<int16_t>(clItem("Group").xpGetValue(0))};
    }
    int64_t llRecNum() { return clAccess().pclGetCurrentRecord()->llGetRecNum(); }
    bool bOut() {
        int32_t bResult = 0;
        EXPECT_TRUE(m_pclContext->bVEnDehors(&bResult, Mem));
        return bResult;
    }
    bool bFound() {
        int32_t bResult = 0;
        EXPECT_TRUE(m_pclContext->bVTrouve(&bResult, Mem));
        return bResult;
    }
    int64_t llCount(uint32_t dwStates) {
        int64_t llResult = -1;
        EXPECT_TRUE(m_pclContext->bVNbEnr(&llResult, Mem, dwStates));
        return llResult;
    }

    /// The codes in the order of an item, forwards or backwards.
    std::vector<int32_t> anCodes(const char* pszItem, bool bForward = true) {
        std::vector<int32_t> anResult;
        EXPECT_TRUE(bForward ? m_pclContext->bVLitPremier(Mem, pszItem, 0)
                             : m_pclContext->bVLitDernier(Mem, pszItem, 0))
            << sError();
        for (; !bOut() && anResult.size() < 10000;) {
            anResult.push_back(stCurrent().nCode);
            // The step out of the table answers false, and leaves no error.
            if (!(bForward ? m_pclContext->bVLitSuivant(Mem, pszItem, 0)
                           : m_pclContext->bVLitPrecedent(Mem, pszItem, 0))) {
                EXPECT_TRUE(bOut()) << sError();
            }
        }
        return anResult;
    }

    COpenedAnalysis m_clAnalysis{stWithMemorySource()};
    CContext* const m_pclContext = m_clAnalysis.pclGetContext();
};

std::vector<int32_t> anSorted(const std::map<int32_t, stRow>& mapRows, bool bForward = true) {
    std::vector<int32_t> anResult;
    for (const auto& [nCode, stRow] : mapRows) anResult.push_back(nCode);
    if (!bForward) std::ranges::reverse(anResult);
    return anResult;
}

TEST_F(MemoryTable, FillsSortsSearchesAndBrowsesLikeAModel) {
    ASSERT_NE(dynamic_cast<CTableMemory*>(clAccess().pclGetTable()), nullptr);
    std::map<int32_t, stRow> mapRows;
    std::vector<int32_t> anByNumber;
    for (int32_t n = 1; n <= 300; ++n) {
        const stRow stRow{n * 37 % 1009, "n" + std::to_string(n % 17), static_cast<int16_t>(n % 5)};
        ASSERT_TRUE(bAdd(stRow)) << n;
        EXPECT_EQ(llRecNum(), n);
        mapRows[stRow.nCode] = stRow;
        anByNumber.push_back(stRow.nCode);
    }
    EXPECT_EQ(llCount(countstate::Active), 300);

    // In record order, then through the index that the first browse builds, both ways.
    EXPECT_EQ(anCodes("Group"), anByNumber);
    EXPECT_EQ(anCodes("Code"), anSorted(mapRows));
    EXPECT_EQ(anCodes("Code", false), anSorted(mapRows, false));

    // A key and a composite key that nothing has browsed yet are searched through a new index.
    const int32_t nSought = 12 * 37 % 1009;
    EXPECT_TRUE(m_pclContext->bVLitRecherche(Mem, "Code", &nSought, sizeof nSought));
    EXPECT_TRUE(bFound());
    EXPECT_EQ(stCurrent().nCode, nSought);
    const int32_t nAbsent = 1008;
    ASSERT_EQ(mapRows.count(nAbsent), 0u);
    EXPECT_FALSE(m_pclContext->bVLitRecherche(Mem, "Code", &nAbsent, sizeof nAbsent)) << sError();
    EXPECT_FALSE(bFound());

    std::vector<std::string> asNames;
    EXPECT_TRUE(m_pclContext->bVLitRecherchePremier(Mem, "Name", "n1", 2, opt::Generic)) << sError();
    while (!bOut() && bFound()) {
        asNames.push_back(stCurrent().sName);
        m_pclContext->bVLitSuivant(Mem, "Name", 0);
    }
    EXPECT_EQ(asNames.size(), 139u) << "n1 and n10 to n16";
    EXPECT_TRUE(std::ranges::all_of(asNames, [](const std::string& s) { return s.starts_with("n1"); }));
    EXPECT_TRUE(std::ranges::is_sorted(asNames));

    // An item that is neither a key nor sorted is searched record by record, and the browse goes on among the matches.
    const int16_t nGroup = 3;
    ASSERT_TRUE(m_pclContext->bVLitRecherche(Mem, "Group", &nGroup, sizeof nGroup)) << sError();
    std::vector<int64_t> allMatches;
    while (!bOut() && bFound() && allMatches.size() < 100) {
        allMatches.push_back(llRecNum());
        m_pclContext->bVLitSuivant(Mem, "Group", 0);
    }
    ASSERT_EQ(allMatches.size(), 60u);
    EXPECT_EQ(allMatches.front(), 3);
    EXPECT_EQ(allMatches[1], 8);
    EXPECT_EQ(allMatches.back(), 298);

    // A browse goes on in the order of another key from the record where it stands.
    std::vector<std::pair<std::string, int64_t>> aByName;
    for (int64_t n = 1; n <= 300; ++n) aByName.emplace_back("n" + std::to_string(n % 17), n);
    std::ranges::sort(aByName);
    const int32_t nStart = 100 * 37 % 1009;
    ASSERT_TRUE(m_pclContext->bVLitRecherche(Mem, "Code", &nStart, sizeof nStart));
    ASSERT_EQ(llRecNum(), 100);
    ASSERT_TRUE(m_pclContext->bVChangeCle(Mem, "Name", 0)) << sError();
    const auto itAt = std::ranges::find(aByName, std::pair<std::string, int64_t>{"n" + std::to_string(100 % 17), 100});
    for (auto it = std::next(itAt); it != std::next(itAt, 4); ++it) {
        ASSERT_TRUE(m_pclContext->bVLitSuivant(Mem, "Name", 0));
        EXPECT_EQ(llRecNum(), it->second);
    }

    // The duplicate is refused, as it would be without the index.
    const stRow stTwin{nSought, "again", 1};
    EXPECT_FALSE(bAdd(stTwin));
    EXPECT_TRUE(bDuplicate()) << sError();
    EXPECT_EQ(llCount(countstate::Active), 300);
}

TEST_F(MemoryTable, AnAccessOpenedAgainHoldsItsTableOnce) {
    // The first command opens for reading, the add opens again for writing.
    const stRow stOne{1, "one", 1};
    ASSERT_TRUE(bAdd(stOne));
    CTableManager* pclManager = m_pclContext->pclGetTableManager();
    EXPECT_EQ(pclManager->dwGetRefTableByContext(clAccess().pclGetTable()), 1u);
}

TEST_F(MemoryTable, ChangesAndPositionsKeepTheIndexesRight) {
    std::map<int32_t, stRow> mapRows;
    for (int32_t n = 1; n <= 10; ++n) {
        const stRow stRow{n * 10, "r" + std::to_string(n), static_cast<int16_t>(n % 3)};
        ASSERT_TRUE(bAdd(stRow));
        mapRows[stRow.nCode] = stRow;
    }
    EXPECT_EQ(anCodes("Code"), anSorted(mapRows));

    // A changed key moves in the index that exists, a deleted or crossed record leaves it.
    ASSERT_TRUE(m_pclContext->bVLit(Mem, 4, 0));
    Set({45, "r4", 1});
    ASSERT_TRUE(m_pclContext->bVModifie(Mem, 0, 0)) << sError();
    mapRows.erase(40);
    mapRows[45] = {45, "r4", 1};
    ASSERT_TRUE(m_pclContext->bVSupprime(Mem, 5));
    ASSERT_TRUE(m_pclContext->bVRaye(Mem, 6, 0));
    mapRows.erase(50);
    mapRows.erase(60);
    EXPECT_EQ(anCodes("Code"), anSorted(mapRows));
    EXPECT_EQ(anCodes("Code", false), anSorted(mapRows, false));
    EXPECT_EQ(anCodes("Group"), (std::vector<int32_t>{10, 20, 30, 45, 70, 80, 90, 100}));
    EXPECT_EQ(llCount(countstate::Active), 8);
    EXPECT_EQ(llCount(countstate::Crossed), 1);
    EXPECT_EQ(llCount(countstate::Deleted), 1);
    EXPECT_EQ(llCount(countstate::All), 10);

    // A modification of another record by its number, with its key changed, and one of a deleted record.
    ASSERT_TRUE(m_pclContext->bVLit(Mem, 2, 0));
    Set({15, "r2", 2});
    ASSERT_TRUE(m_pclContext->bVModifie(Mem, 9, 0)) << sError();
    mapRows.erase(90);
    mapRows[15] = {15, "r2", 2};
    Set({55, "back", 0});
    ASSERT_TRUE(m_pclContext->bVModifie(Mem, 5, 0)) << sError();
    mapRows[55] = {55, "back", 0};
    EXPECT_EQ(anCodes("Code"), anSorted(mapRows));
    EXPECT_EQ(llCount(countstate::Deleted), 0);

    // Unique keys are checked against the records that stand, with or without an index.
    ASSERT_TRUE(m_pclContext->bVLit(Mem, 1, 0));
    Set({100, "twin", 0});
    EXPECT_FALSE(m_pclContext->bVModifie(Mem, 0, 0));
    EXPECT_TRUE(bDuplicate()) << sError();
    Set({60, "crossed", 0});
    EXPECT_TRUE(m_pclContext->bVModifie(Mem, 0, 0)) << "the crossed record holds no value any more: " << sError();
    mapRows.erase(10);
    mapRows[60] = {60, "crossed", 0};
    EXPECT_EQ(anCodes("Code"), anSorted(mapRows));

    // Positions in thousandths, and skips that move by exactly their count.
    int32_t nPosition = -1;
    ASSERT_TRUE(m_pclContext->bVLitPremier(Mem, "Group", 0));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_pclContext->bVLitSuivant(Mem, "Group", 0));
    ASSERT_TRUE(m_pclContext->bVPositionCourante(&nPosition, Mem, "Group", _eVPRECISION::High)) << sError();
    EXPECT_EQ(nPosition, 400);
    ASSERT_TRUE(m_pclContext->bVPositionne(Mem, "Group", 500, _eVPRECISION::High)) << sError();
    EXPECT_EQ(llRecNum(), 5);
    ASSERT_TRUE(m_pclContext->bVPositionne(Mem, "Code", 0, _eVPRECISION::High)) << sError();
    EXPECT_EQ(stCurrent().nCode, 15);
    ASSERT_TRUE(m_pclContext->bVLitPremier(Mem, "Code", 0));
    ASSERT_TRUE(m_pclContext->bVAvance(Mem, "Code", 3, 0)) << sError();
    EXPECT_EQ(stCurrent().nCode, std::next(mapRows.begin(), 3)->first);
    ASSERT_TRUE(m_pclContext->bVLitPremier(Mem, "Group", 0));
    ASSERT_TRUE(m_pclContext->bVAvance(Mem, "Group", 3, 0)) << sError();
    EXPECT_EQ(llRecNum(), 4) << "the crossed record 6 comes later";

    // Freeing turns the crossed records into deleted ones; a compaction numbers the others from 1.
    ASSERT_TRUE(m_pclContext->bVRaye(Mem, 7, 0));
    mapRows.erase(70);
    ASSERT_TRUE(m_pclContext->bVLibere(Mem));
    EXPECT_EQ(llCount(countstate::Crossed), 0);
    EXPECT_EQ(llCount(countstate::Deleted), 2);
    clTable().xDeleteInactiveRecords(dynamic_cast<CTableAccess*>(&clAccess()));
    EXPECT_EQ(llCount(countstate::All), 8);
    EXPECT_EQ(anCodes("Code"), anSorted(mapRows));
    ASSERT_TRUE(m_pclContext->bVLitDernier(Mem, "Group", 0));
    EXPECT_EQ(llRecNum(), 8);
    EXPECT_EQ(stCurrent().nCode, 100);
}

TEST_F(MemoryTable, ASortedItemBrowsesInItsOrderAndADistinctTableKeepsOneOfEach) {
    for (int32_t n = 1; n <= 12; ++n) {
        const stRow stRow{n, "d" + std::to_string(n % 4), static_cast<int16_t>(n * 7 % 5)};
        ASSERT_TRUE(bAdd(stRow));
    }
    CTableAccess* pclAccess = dynamic_cast<CTableAccess*>(&clAccess());
    clTable().xVTrieVue(pclAccess, &clItem("Group"), _eVORDER::Descending);
    std::vector<int32_t> anGroups;
    ASSERT_TRUE(m_pclContext->bVLitPremier(Mem, "Group", 0));
    for (; !bOut(); m_pclContext->bVLitSuivant(Mem, "Group", 0)) anGroups.push_back(stCurrent().nGroup);
    EXPECT_EQ(anGroups.size(), 12u);
    EXPECT_TRUE(std::ranges::is_sorted(anGroups, std::greater<>()));

    // Duplicates of an item go, and the records left are numbered from 1 in their former order.
    clTable().xEliminateDuplicates(pclAccess, &clItem("Name"), _eVORDER::Ascending);
    EXPECT_EQ(llCount(countstate::All), 4);
    EXPECT_EQ(anCodes("Code"), (std::vector<int32_t>{1, 2, 3, 4}));

    clTable().xVEffaceVue(pclAccess, nullptr);
    EXPECT_EQ(llCount(countstate::All), 0);
    EXPECT_FALSE(m_pclContext->bVLitPremier(Mem, "Code", 0));
    EXPECT_TRUE(bOut());

    clTable().xSetDistinctRecord(true);
    const stRow stOne{1, "one", 1};
    const stRow stTwo{2, "two", 2};
    ASSERT_TRUE(bAdd(stOne));
    ASSERT_TRUE(bAdd(stTwo));
    ASSERT_TRUE(bAdd(stOne)) << "an equal record is no duplicate";
    EXPECT_EQ(llRecNum(), 1);
    EXPECT_EQ(llCount(countstate::All), 2);
}

// A sort that turns round an index whose fill left its entries to one sort reverses the entries that single adds
// made: equal keys then come last record first, as in an index that took each record as it came.
TEST_F(MemoryTable, ASortTurnedRoundDuringADeferredFillReversesEqualKeys) {
    CTableAccess* pclAccess = dynamic_cast<CTableAccess*>(&clAccess());
    clTable().xVTrieVue(pclAccess, &clItem("Group"), _eVORDER::Ascending);
    clTable().DeferIndex(pclAccess, &clItem("Group"));
    std::vector<stRow> astRows;
    for (int32_t n = 1; n <= 9; ++n) astRows.push_back({n, "r" + std::to_string(n), static_cast<int16_t>(n * 5 % 3)});
    for (const stRow& stRow : astRows) ASSERT_TRUE(bAdd(stRow)) << sError();
    clTable().xVTrieVue(pclAccess, &clItem("Group"), _eVORDER::Descending);
    clTable().xCatchUpIndexes(pclAccess);

    std::ranges::stable_sort(
        astRows, [](const stRow& stFirst, const stRow& stSecond) { return stFirst.nGroup < stSecond.nGroup; });
    std::vector<int32_t> anExpected;
    for (const stRow& stRow : astRows) anExpected.push_back(stRow.nCode);
    std::ranges::reverse(anExpected);
    EXPECT_EQ(anCodes("Group"), anExpected);
}

TEST_F(MemoryTable, ARecordBroughtBackWithItsKeyIsIndexedAgain) {
    for (int32_t n = 1; n <= 3; ++n) {
        const stRow stRow{n * 10, "b", 0};
        ASSERT_TRUE(bAdd(stRow));
    }
    EXPECT_EQ(anCodes("Code"), (std::vector<int32_t>{10, 20, 30}));
    ASSERT_TRUE(m_pclContext->bVRaye(Mem, 2, 0));
    ASSERT_TRUE(m_pclContext->bVSupprime(Mem, 3));
    EXPECT_EQ(anCodes("Code"), (std::vector<int32_t>{10}));
    EXPECT_EQ(anCodes("Name"), (std::vector<int32_t>{10})) << "an index made now holds the active records only";
    // A crossed record reads whole; a deleted one is written again from the values given.
    ASSERT_TRUE(m_pclContext->bVLit(Mem, 2, 0));
    ASSERT_TRUE(m_pclContext->bVModifie(Mem, 0, 0)) << sError();
    Set({30, "b", 0});
    ASSERT_TRUE(m_pclContext->bVModifie(Mem, 3, 0)) << sError();
    EXPECT_EQ(anCodes("Code"), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(llCount(countstate::Active), 3);
    EXPECT_EQ(llCount(countstate::All), 3);
}

TEST_F(MemoryTable, MemosStayWithTheirRecords) {
    const auto sNote = [](int32_t n) { return std::string(static_cast<size_t>(n) * 300, static_cast<char>('a' + n)); };
    for (int32_t n = 1; n <= 5; ++n) {
        EXPECT_TRUE(m_pclContext->bVRAZ(Mem, "*"));
        Set({n, "m", 0});
        CAny clNote;
        clNote.SetText(sNote(n).c_str());
        clItem("Note").xSetValue(&clNote, 0);
        ASSERT_TRUE(m_pclContext->bVAjoute(Mem, 0)) << sError();
    }
    ASSERT_TRUE(m_pclContext->bVSupprime(Mem, 2));
    clTable().xDeleteInactiveRecords(dynamic_cast<CTableAccess*>(&clAccess()));
    for (int32_t n : {5, 1, 3, 4}) {
        const int32_t nCode = n;
        ASSERT_TRUE(m_pclContext->bVLitRecherche(Mem, "Code", &nCode, sizeof nCode));
        CAny clNote;
        clItem("Note").xGetValue(&clNote, 0);
        EXPECT_EQ(clNote.svGetUtilData(), sNote(n)) << n;
    }
    // By number, from another record.
    CAny clThird;
    clAccess().vxGetMemoData("Note", 2, &clThird);
    EXPECT_EQ(clThird.svGetUtilData(), sNote(3));
}

TEST_F(MemoryTable, AReaderWaitsForTheRecordsThatAFillThreadAdds) {
    CTableMemory& clMemory = clTable();
    CTableAccess* pclWriter = dynamic_cast<CTableAccess*>(&clAccess());
    CDataAccessParameters* pclParameters =
        m_pclContext->pclGetTableManager()->xpclGetDataAccessParameters(Mem, nullptr, true, true);
    // Held as the table manager holds its accesses, though the table manager knows nothing of it.
    CFillingAccess* pclReader = new CFillingAccess(Mem, &clMemory, pclParameters, m_pclContext);
    pclReader->AddTMRef();
    const ScopeExit clFree([&] { pclReader->dwTMRelease(); });
    m_pclContext->pclGetTableManager()->xAddItemDatasToDataAccess(pclReader);

    const auto xFill = [&](int32_t nFrom, int32_t nTo, CXError* pclEnd) {
        return std::jthread([&, nFrom, nTo, pclEnd] {
            for (int32_t n = nFrom; n <= nTo; ++n) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                const CCriticalScope clSection(*pclWriter);
                pclWriter->xVRAZ("*", 0, nullptr);
                CAny clCode;
                clCode.SetI4(n);
                pclWriter->xpclGetItemData("Code")->xSetValue(&clCode, 0);
                clMemory.xVAjoute(pclWriter, 0);
            }
            pclReader->EndFill(pclEnd);
            clMemory.SignalFill(IIndexedTable::eFILLWAIT::End);
        });
    };
    const auto nCodeRead = [&] { return LoadLE<int32_t>(pclReader->xpclGetItemData("Code")->xpGetValue(0)); };

    // A number not there yet, then the last record, which only the end of the fill knows.
    pclReader->StartFill();
    {
        std::jthread clFiller = xFill(1, 40, nullptr);
        pclReader->xVLit(30, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        EXPECT_FALSE(pclReader->bGetVEnDehors());
        EXPECT_EQ(nCodeRead(), 30);
        pclReader->xVLitxxx("Group", ePARSEDIRECTION::Last, 1, opt::ReadRecord);
        EXPECT_EQ(nCodeRead(), 40);
        EXPECT_EQ(clMemory.llNbEnrWhileFilling(), 40);
    }

    // A number beyond what the fill gives ends out of the table.
    pclReader->StartFill();
    {
        std::jthread clFiller = xFill(41, 45, nullptr);
        pclReader->xVLit(50, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        EXPECT_TRUE(pclReader->bGetVEnDehors());
        EXPECT_EQ(clMemory.llNbEnrWhileFilling(), 45);
    }

    // A fill that fails reaches the reader that waits with its error.
    CXError clFailed = clMakeError(family::MemoryTable, 99, err::ViewMemoryExhausted, uint64_t{0});
    pclReader->StartFill();
    {
        std::jthread clFiller = xFill(46, 47, &clFailed);
        uint32_t nCode = 0;
        try {
            pclReader->xVLit(60, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        } catch (const CXError& clError) {
            nCode = clError.nGetUserErrorCode();
        }
        EXPECT_EQ(nCode, err::ViewMemoryExhausted);
    }
}

TEST_F(MemoryTable, TheThreadThatFilledTheTableBeforeWaitsForTheNextFillLikeAnyReader) {
    // The threads of the fills are kept from one fill to the next: the one that filled the table last time may read
    // it while another fills it again, and must wait for that fill's records as any reader does.
    CTableMemory& clMemory = clTable();
    CDataAccessParameters* pclParameters =
        m_pclContext->pclGetTableManager()->xpclGetDataAccessParameters(Mem, nullptr, true, true);
    CFillingAccess* pclView = new CFillingAccess(Mem, &clMemory, pclParameters, m_pclContext);
    pclView->AddTMRef();
    const ScopeExit clFree([&] { pclView->dwTMRelease(); });
    m_pclContext->pclGetTableManager()->xAddItemDatasToDataAccess(pclView);
    const auto AddCode = [&](int32_t nCode) {
        const CCriticalScope clSection(*pclView);
        pclView->xVRAZ("*", 0, nullptr);
        CAny clCode;
        clCode.SetI4(nCode);
        pclView->xpclGetItemData("Code")->xSetValue(&clCode, 0);
        clMemory.xVAjoute(pclView, 0);
    };

    std::promise<void> clFirstFilled;
    std::promise<void> clSecondBegun;
    bool bFound = false;
    std::jthread clKept([&] {
        pclView->StartFill();
        AddCode(1);
        pclView->EndFill();
        clMemory.SignalFill(IIndexedTable::eFILLWAIT::End);
        clFirstFilled.set_value();
        clSecondBegun.get_future().wait();
        // The second fill has added nothing yet.
        pclView->xVLit(2, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        bFound = !pclView->bGetVEnDehors();
    });
    clFirstFilled.get_future().wait();
    pclView->StartFill();
    clSecondBegun.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    AddCode(2);
    pclView->EndFill();
    clMemory.SignalFill(IIndexedTable::eFILLWAIT::End);
    clKept.join();
    EXPECT_TRUE(bFound);
}

TEST_F(MemoryTable, ATableThatMayMoveToDiskKeepsToItsBudget) {
    const uint64_t ullMax = CTableMemory::mg_nMaxUsedMemory;
    const uint64_t ullUsed = CTableMemory::mg_nUsedMemory;
    const ScopeExit clRestore([&] { CTableMemory::mg_nMaxUsedMemory = ullMax; });
    const uint64_t ullRecord = clAccess().pclGetTableDesc()->nGetMemoryRecordSize();
    CTableMemory::mg_nMaxUsedMemory = ullUsed + 3 * ullRecord;

    // Only while the table may move to the disk.
    const stRow stFree{100, "free", 0};
    ASSERT_TRUE(bAdd(stFree));
    EXPECT_EQ(CTableMemory::mg_nUsedMemory, ullUsed);
    clTable().SetLocalization(eLOCALIZATION::MemoryThenDisk);
    for (int32_t n = 1; n <= 3; ++n) {
        const stRow stRow{n, "paid", 0};
        ASSERT_TRUE(bAdd(stRow)) << sError();
    }
    EXPECT_EQ(CTableMemory::mg_nUsedMemory, ullUsed + 3 * ullRecord);
    const stRow stOver{4, "over", 0};
    EXPECT_FALSE(bAdd(stOver));
    EXPECT_EQ(m_pclContext->pclGetError()->nGetUserErrorCode(), err::ViewMemoryExhausted);
    EXPECT_EQ(llCount(countstate::All), 4);
    // An index is charged too.
    EXPECT_FALSE(m_pclContext->bVLitPremier(Mem, "Code", 0));
    EXPECT_EQ(m_pclContext->pclGetError()->nGetUserErrorCode(), err::ViewMemoryExhausted);
    CTableMemory::mg_nMaxUsedMemory = ullMax;
    EXPECT_EQ(anCodes("Code"), (std::vector<int32_t>{1, 2, 3, 100}));

    clTable().xVEffaceVue(dynamic_cast<CTableAccess*>(&clAccess()), nullptr);
    EXPECT_EQ(CTableMemory::mg_nUsedMemory, ullUsed);
}

TEST_F(MemoryTable, AnEmptyTableHasNoPositionAndNoRecord) {
    for (const char* pszItem : {"Code", "Group"}) {
        EXPECT_FALSE(m_pclContext->bVLitPremier(Mem, pszItem, 0));
        EXPECT_TRUE(bOut());
        int32_t nPosition = -1;
        EXPECT_TRUE(m_pclContext->bVPositionCourante(&nPosition, Mem, pszItem, _eVPRECISION::High)) << sError();
        // An index without entries knows no position, as a tree does; the records by number give 0 for none.
        EXPECT_EQ(nPosition, std::strcmp(pszItem, "Code") == 0 ? -1 : 0) << pszItem;
        EXPECT_TRUE(m_pclContext->bVPositionne(Mem, pszItem, 500, _eVPRECISION::High)) << sError();
        EXPECT_TRUE(bOut());
    }
    EXPECT_FALSE(m_pclContext->bVLit(Mem, 1, 0));
    EXPECT_TRUE(bOut());
}

}  // namespace
