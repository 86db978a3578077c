// What no command reaches, on a real data file: the loops of the language, the moves of a table control and the
// report on the indexes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/CharTables.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/Options.h"
#include "storage/VXManager.h"
#include "support/InertMachine.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "values/Any.h"

namespace {

// Option bits as a program passes them. Which bits are taken depends on the operation: some calls
// below refuse one of these with error 72302, and others accept the same bit.
constexpr uint32_t vLockWrite = 0x10;
constexpr uint32_t vLockReadWrite = 0x20;
constexpr uint32_t vGeneric = 0x1000;
constexpr uint32_t vKeepFilter = 0x4000;
constexpr uint32_t vDistinct = 0x800;
constexpr uint32_t vRPKeep = 0x2;
// Items are numbered from 1 in the order of the description that the fixture writes.
constexpr uint32_t nItemWord = 1;
constexpr uint32_t nItemN = 2;

/// A file T of words, with N the order in which they were added.
const char* const apszWords[] = {"pear", "apple", "plum", "fig", "peach"};

// Each test starts on a new folder that holds a description of T and a T with five records. The
// contexts work in shared mode, so that one can lock records against another.
class ContextOnFile : public testing::Test {
protected:
    ContextOnFile() {
        using enum eVXTYPES;
        xWriteAnalysis(
            m_sAnalysis.c_str(),
            {.sName = "Words",
             .sGUID = "00112233445566778899AABBCCDDEEFF",
             .astFiles = {{.sName = "T",
                           .sDirectory = m_clFolder.sPath(),
                           .astItems = {{"Word", Text, 8, keyword::Duplicates}, {"N", I4, 0, keyword::Unique}}}}});
        // This comes after the description is written, because a new context opens it at once.
        m_pclContext = pclNewContext();
        EXPECT_TRUE(m_pclContext->bVCreation("T", nullptr));
        // N counts from 1, so it equals the record number here: pear is 1, apple 2, plum 3, fig 4
        // and peach 5. The expected lists below rest on this.
        for (int32_t n = 1; const char* pszWord : apszWords) EXPECT_TRUE(bAdd(pszWord, n++)) << sError();
    }
    ~ContextOnFile() override {
        // The contexts are released in the destructor's body, while the engine that gave them and
        // the folder with their files still exist.
        for (CContext* pclContext : m_apclContexts) pclContext->nExternalRelease();
    }

    // The context is entered in the fixture's list, which releases it at the end; a test must not
    // release it itself.
    CContext* pclNewContext() {
        CContext* pclNew = m_clEngine.xpclGetContext();
        m_apclContexts.push_back(pclNew);
        _eVMODE eFormer{};
        // The mode is set before the analysis is opened, for all files, as the asterisk asks.
        EXPECT_TRUE(pclNew->bVMode(&eFormer, "*", _eVMODE::MultiUser, _eVLOCKMETHOD::Direct));
        EXPECT_TRUE(pclNew->bVOuvreAnalyse(m_sAnalysis.c_str(), nullptr));
        return pclNew;
    }

    // Fills both items of the current record and then adds it. The chain stops at the first
    // failure, so a refused value is never added.
    bool bAdd(const char* pszWord, int32_t n) {
        CAny clWord, clN;
        clWord.SetText(pszWord);
        clN.SetI4(n);
        return m_pclContext->bVVersRubrique("T", nItemWord, -1, nullptr, &clWord) &&
               m_pclContext->bVVersRubrique("T", nItemN, -1, nullptr, &clN) && m_pclContext->bVAjoute("T", 0);
    }

    /// N of the current record.
    int32_t nCurrent() {
        // The value is read as text and turned into a number. Without a text the answer is -1,
        // which no record holds.
        CAny clValue;
        const char* pszValue = nullptr;
        EXPECT_TRUE(m_pclContext->bVRecupereRubrique(&clValue, "T", nItemN, -1, nullptr));
        clValue.nGetPCXSTR(&pszValue);
        return pszValue ? std::atoi(pszValue) : -1;
    }
    std::string sError() const { return m_pclContext->pclGetError()->pszGetUserMessage(); }
    uint32_t nCode() const { return m_pclContext->pclGetError()->nGetUserErrorCode(); }

    /// The N met by a loop that a first call starts and that steps on with `bStep` until it ends.
    template <class Start, class Step>
    std::vector<int32_t> anLoop(Start fnStart, Step fnStep) {
        std::vector<int32_t> anSeen;
        void* pLoop = nullptr;
        for (bool bGoesOn = fnStart(&pLoop); bGoesOn; bGoesOn = fnStep(&pLoop)) {
            EXPECT_NE(pLoop, nullptr);
            anSeen.push_back(nCurrent());
        }
        EXPECT_EQ(pLoop, nullptr);
        return anSeen;
    }
    // The options go to the first call only; each step is called with none.
    std::vector<int32_t> anForward(const char* pszItem, uint32_t dwOptions = 0) {
        return anLoop([&](void** ppLoop) { return m_pclContext->bKL_VLitPremier(ppLoop, "T", pszItem, dwOptions); },
                      [&](void** ppLoop) { return m_pclContext->bKL_VLitSuivant(ppLoop, 0); });
    }
    std::vector<int32_t> anSearch(const char* pszValue, uint32_t dwOptions, bool bFromFirst = true) {
        CAny clValue;
        clValue.SetText(pszValue);
        return anLoop(
            [&](void** ppLoop) {
                // The two directions differ in both calls: a search from the last match must step
                // backwards.
                return bFromFirst ? m_pclContext->bKL_bVLitRecherchePremier(ppLoop, "T", "Word", &clValue, dwOptions)
                                  : m_pclContext->bKL_bVLitRechercheDernier(ppLoop, "T", "Word", &clValue, dwOptions);
            },
            [&](void** ppLoop) {
                return bFromFirst ? m_pclContext->bKL_VLitSuivant(ppLoop, 0)
                                  : m_pclContext->bKL_VLitPrecedent(ppLoop, 0);
            });
    }

    // Members are destroyed from the last to the first, so declaring the folder before the engine
    // lets the engine close its files before the folder goes.
    CTempFolder m_clFolder;
    const std::string m_sAnalysis = m_clFolder.sPath("words.rzd");
    CTestEngine m_clEngine;
    std::vector<CContext*> m_apclContexts;
    CContext* m_pclContext = nullptr;
};

TEST_F(ContextOnFile, ALoopVisitsTheRecordsInTheOrderOfItsItemBothWays) {
    // By word the order is apple, fig, peach, pear, plum, which are records 2, 4, 5, 1 and 3.
    EXPECT_EQ(anForward("Word"), (std::vector<int32_t>{2, 4, 5, 1, 3}));
    EXPECT_EQ(anForward("N"), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // This step accepts vDistinct, which the start of a loop refuses in a later test. No word
    // occurs twice, so the option skips nothing.
    const auto anBackward = anLoop([&](void** ppLoop) { return m_pclContext->bKL_VLitDernier(ppLoop, "T", "Word", 0); },
                                   [&](void** ppLoop) { return m_pclContext->bKL_VLitPrecedent(ppLoop, vDistinct); });
    EXPECT_EQ(anBackward, (std::vector<int32_t>{3, 1, 5, 4, 2}));
    EXPECT_FALSE(m_pclContext->bError());
}

TEST_F(ContextOnFile, ASearchLoopStaysAmongTheRecordsThatMatch) {
    // With vGeneric the value is a beginning: "pea" fits peach, record 5, and pear, record 1, in
    // that order. Without it the whole word must be equal.
    EXPECT_EQ(anSearch("pea", vGeneric), (std::vector<int32_t>{5, 1}));
    EXPECT_EQ(anSearch("pea", vGeneric, false), (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(anSearch("pear", 0), (std::vector<int32_t>{1}));
    // Every word begins with the empty text, so the search becomes a full loop in the order of the
    // words.
    EXPECT_EQ(anSearch("", vGeneric), (std::vector<int32_t>{2, 4, 5, 1, 3}));
    EXPECT_EQ(anSearch("kiwi", 0), std::vector<int32_t>{});
    EXPECT_FALSE(m_pclContext->bError());
}

TEST_F(ContextOnFile, AnEmptyFileOrABadOptionEndsTheLoopAtOnce) {
    // Creating the file again empties it, so the five records of the fixture are gone.
    ASSERT_TRUE(m_pclContext->bVCreation("T", nullptr));
    EXPECT_EQ(anForward("Word"), std::vector<int32_t>{});
    EXPECT_FALSE(m_pclContext->bError());

    ASSERT_TRUE(bAdd("fig", 1));
    EXPECT_EQ(anForward("Word", vDistinct), std::vector<int32_t>{});
    EXPECT_EQ(nCode(), 72302u);
    void* pLoop = nullptr;
    // Freeing a loop that never started is allowed and does nothing.
    m_pclContext->KL_FreeParseCtx(&pLoop);
    ASSERT_TRUE(m_pclContext->bKL_VLitPremier(&pLoop, "T", "Word", 0));
    // An option that a step does not take ends the loop as well. The handle comes back null, so
    // the caller must not go on with it.
    EXPECT_FALSE(m_pclContext->bKL_VLitSuivant(&pLoop, 0x2000));
    EXPECT_EQ(nCode(), 72302u);
    EXPECT_EQ(pLoop, nullptr);
}

TEST_F(ContextOnFile, ALoopComesBackToWhereItWasSaved) {
    void* pLoop = nullptr;
    ASSERT_TRUE(m_pclContext->bKL_VLitPremier(&pLoop, "T", "N", 0));
    ASSERT_TRUE(m_pclContext->bKL_VLitSuivant(&pLoop, 0));
    // The loop has read records 1 and 2, so the position saved is that of record 2.
    ASSERT_TRUE(m_pclContext->bKL_VSauvePosition(&pLoop));
    // The first return keeps the saved position and the second uses it up. Each time the loop
    // steps on to 3 and comes back to 2.
    for (const uint32_t dwOptions : {vRPKeep, 0u}) {
        ASSERT_TRUE(m_pclContext->bKL_VLitSuivant(&pLoop, 0));
        EXPECT_EQ(nCurrent(), 3);
        ASSERT_TRUE(m_pclContext->bKL_VRetourPosition(&pLoop, dwOptions));
        EXPECT_EQ(nCurrent(), 2);
    }
    // Without vRPKeep the return used the position up.
    EXPECT_FALSE(m_pclContext->bKL_VRetourPosition(&pLoop, 0));
    // A return that fails ends the loop, just as a failing step does.
    EXPECT_EQ(pLoop, nullptr);

    ASSERT_TRUE(m_pclContext->bKL_VLitPremier(&pLoop, "T", "N", 0));
    ASSERT_TRUE(m_pclContext->bKL_VSauvePosition(&pLoop));
    EXPECT_FALSE(m_pclContext->bKL_VRetourPosition(&pLoop, 0x10));
    EXPECT_EQ(nCode(), 72302u);
    EXPECT_EQ(pLoop, nullptr);
}

TEST_F(ContextOnFile, ALoopStepsOverTheRecordsThatOthersHaveLocked) {
    CContext* pclOther = pclNewContext();
    // The other context keeps both locks for the rest of the test.
    for (const int64_t llRecord : {1, 3}) ASSERT_TRUE(pclOther->bVLit("T", llRecord, vLockReadWrite));
    // Records 1 and 3 hold "pear" and "plum", the first and the last two by N.
    EXPECT_EQ(anForward("N"), (std::vector<int32_t>{2, 4, 5}));
    EXPECT_EQ(anForward("N", vKeepFilter), (std::vector<int32_t>{2, 4, 5}));
    EXPECT_EQ(anForward("Word"), (std::vector<int32_t>{2, 4, 5}));
    // Peach, pear and plum begin with "p", but the last two are locked, so both directions meet
    // peach alone.
    EXPECT_EQ(anSearch("p", vGeneric), (std::vector<int32_t>{5}));
    EXPECT_EQ(anSearch("p", vGeneric, false), (std::vector<int32_t>{5}));
    // The only match is locked. The search then ends like one that found nothing, without an
    // error.
    EXPECT_EQ(anSearch("pear", 0), std::vector<int32_t>{});
    EXPECT_FALSE(m_pclContext->bError());

    // Under a filter the access itself passes over the locked records.
    CAny clLow, clHigh;
    clLow.SetI4(1);
    clHigh.SetI4(4);
    char* pszFiltered = nullptr;
    ASSERT_TRUE(m_pclContext->bVFiltre(&pszFiltered, "T", "N", &clLow, &clHigh, nullptr));
    // The name that the filter gives back belongs to the caller and must be released through the
    // context.
    m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszFiltered));
    // The bounds let records 1 to 4 through, and the locks take away 1 and 3.
    EXPECT_EQ(anForward("N"), (std::vector<int32_t>{2, 4}));
    EXPECT_FALSE(m_pclContext->bError());
    ASSERT_TRUE(m_pclContext->bVDesactiveFiltre("T", "N"));

    // The first record that the loop reads keeps the lock that the loop asked for.
    EXPECT_EQ(anForward("N", vLockWrite), (std::vector<int32_t>{2, 4, 5}));
    // The loop has ended, yet record 2 is still locked, since nothing has released it.
    EXPECT_FALSE(pclOther->bVLit("T", 2, vLockWrite));
}

TEST_F(ContextOnFile, ATableControlMovesBesideTheProgram) {
    // The move is an argument, so it has been carried out before the body reads the current
    // record.
    const auto nWordAfter = [&](bool bMoved) {
        EXPECT_TRUE(bMoved);
        return nCurrent();
    };
    EXPECT_EQ(nWordAfter(m_pclContext->bVTableLitPremier("T", "Word", 0)), 2);
    EXPECT_EQ(nWordAfter(m_pclContext->bVTableLitSuivant("T", "Word", vDistinct)), 4);
    EXPECT_EQ(nWordAfter(m_pclContext->bVTableLitDernier("T", "Word", 0)), 3);
    EXPECT_EQ(nWordAfter(m_pclContext->bVTableLitPrecedent("T", "Word", 0)), 1);
    // The bit that a loop takes in an earlier test is refused by this move.
    EXPECT_FALSE(m_pclContext->bVTableSuivant("T", "Word", vKeepFilter));
    EXPECT_EQ(nCode(), 72302u);

    CAny clValue;
    clValue.SetText("p");
    EXPECT_EQ(nWordAfter(m_pclContext->bVTableLitRecherchePremier("T", "Word", &clValue, vGeneric)), 5);
    EXPECT_EQ(nWordAfter(m_pclContext->bVTableLitRechercheDernier("T", "Word", &clValue, vGeneric)), 3);

    int64_t llRecord = 0;
    // These moves are checked by record number instead of by content: from the first record to 2,
    // and below from the last one to 4.
    ASSERT_TRUE(m_pclContext->bVTablePremier("T", "N", 0) && m_pclContext->bVTableSuivant("T", "N", 0));
    ASSERT_TRUE(m_pclContext->bVNumEnr(&llRecord, "T"));
    EXPECT_EQ(llRecord, 2);
    ASSERT_TRUE(m_pclContext->bVTableDernier("T", "N", 0) && m_pclContext->bVTablePrecedent("T", "N", 0));
    ASSERT_TRUE(m_pclContext->bVNumEnr(&llRecord, "T"));
    EXPECT_EQ(llRecord, 4);

    int64_t llCount = 0;
    ASSERT_TRUE(m_pclContext->bVTableNbEnr(&llCount, "T", 0));
    EXPECT_EQ(llCount, 5);
    // At high precision 999 is the last place accepted and leads to the last record, while 1000 is
    // refused below with 72303.
    ASSERT_TRUE(m_pclContext->bVTablePositionne("T", "N", 999, _eVPRECISION::High));
    EXPECT_EQ(nCurrent(), 5);
    int32_t nPlace = -1;
    ASSERT_TRUE(m_pclContext->bVTablePositionCourante(&nPlace, "T", "N", _eVPRECISION::High));
    // Only a lower bound is checked: the last of five records must lie in the second half of the
    // scale, whatever its exact place.
    EXPECT_GT(nPlace, 500);
    EXPECT_FALSE(m_pclContext->bVTablePositionne("T", "N", 1000, _eVPRECISION::High));
    EXPECT_EQ(nCode(), 72303u);

    ASSERT_TRUE(m_pclContext->bVTableChangeCle("T", "Word"));
    // An unknown file is no failure here, unlike in the question about virtual moves below.
    EXPECT_TRUE(m_pclContext->bVTableTimeOut("Nowhere", 0));
    EXPECT_TRUE(m_pclContext->bTableVirtualMoveSupported("T"));
    EXPECT_FALSE(m_pclContext->bTableVirtualMoveSupported("Nowhere"));
}

TEST_F(ContextOnFile, AVirtualMoveLeavesTheCurrentRecordAlone) {
    ASSERT_TRUE(m_pclContext->bVLit("T", 3, 0));
    // The count comes back as the number of records passed.
    for (const int64_t llAsked : {0, 2, -1}) {
        // The operation writes its answer over the request, so each round works on a copy.
        int64_t llCount = llAsked;
        ASSERT_TRUE(m_pclContext->bVTableVirtualMove("T", "N", &llCount, 0)) << llAsked;
        // The direction is lost in the answer: a request of -1 comes back as 1.
        EXPECT_EQ(llCount, std::llabs(llAsked));
        EXPECT_EQ(nCurrent(), 3);
    }
}

TEST_F(ContextOnFile, TheReportOnTheIndexesReplacesAWholeEarlierFile) {
    // The earlier file is far longer than any report. A report written over it without cutting it
    // would keep its length and its last x, which the checks below look for.
    const std::string sReport = m_clFolder.sWrite("report.txt", std::string(100000, 'x'));
    ASSERT_TRUE(m_pclContext->bVInfoIndex(sReport.c_str(), "T")) << sError();
    const std::string sWritten = m_clFolder.sRead("report.txt");
    EXPECT_FALSE(sWritten.empty());
    EXPECT_LT(sWritten.size(), 1000u) << sWritten.substr(0, 200);
    EXPECT_NE(sWritten.back(), 'x');
    // The folder does not exist, and the operation does not create it.
    EXPECT_FALSE(m_pclContext->bVInfoIndex(m_clFolder.sPath("absent/report.txt").c_str(), "T"));
    EXPECT_TRUE(m_pclContext->bError());
}

TEST_F(ContextOnFile, RawBoundsAndValuesAreTakenInTheFormOfTheRecord) {
    const int32_t nLow = 2, nHigh = 4;
    char* pszFiltered = nullptr;
    // The bounds are the plain bytes of two 32-bit numbers, the form in which N is held, each
    // given with its size.
    ASSERT_TRUE(m_pclContext->bVFiltre(&pszFiltered, "T", "N", &nLow, sizeof nLow, &nHigh, sizeof nHigh, ""))
        << sError();
    EXPECT_STREQ(pszFiltered, "N");
    m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszFiltered));
    // Without an item the loop follows the filter that was just set, and both bounds are included.
    EXPECT_EQ(anForward(nullptr), (std::vector<int32_t>{2, 3, 4}));
    ASSERT_TRUE(m_pclContext->bVFiltre(&pszFiltered, "T", "N", &nHigh, sizeof nHigh, nullptr, 0, nullptr));
    m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszFiltered));
    // Without a high bound the filter keeps the low value alone; an open end would have let record
    // 5 through too.
    EXPECT_EQ(anForward(nullptr), (std::vector<int32_t>{4}));
    ASSERT_TRUE(m_pclContext->bVDesactiveFiltre("T", nullptr));

    // The size limits the value to its two letters. The first word that begins with them is peach,
    // ahead of pear.
    ASSERT_TRUE(m_pclContext->bVLitRecherche("T", "Word", "pe", 2));
    EXPECT_EQ(nCurrent(), 5);
    ASSERT_TRUE(m_pclContext->bVLitRecherche("T", "N", &nHigh, sizeof nHigh));
    EXPECT_EQ(nCurrent(), 4);
    EXPECT_FALSE(m_pclContext->bVLitRechercheEx("T", "Word", "kiwi", 4, 0));
    // Finding nothing makes the call answer false but records no error, so the two have to be told
    // apart through bError.
    EXPECT_FALSE(m_pclContext->bError());
}

TEST_F(ContextOnFile, WithoutAConnectionAFileSetIsDeletedWhereItLies) {
    // The file T lies on the disk in two files with lower-case names, and both must go.
    ASSERT_TRUE(m_clFolder.bHas("t.fic") && m_clFolder.bHas("t.ndx"));
    ASSERT_TRUE(m_pclContext->bVSupprimeFichier(nullptr, "T")) << sError();
    EXPECT_FALSE(m_clFolder.bHas("t.fic") || m_clFolder.bHas("t.ndx"));
    // The flag starts at -1, so the 0 expected below must have been written by the call.
    int32_t bExists = -1;
    ASSERT_TRUE(m_pclContext->bVFichierExiste("T", &bExists));
    EXPECT_EQ(bExists, 0);
    EXPECT_FALSE(m_pclContext->bVSupprimeFichier(nullptr, "Nowhere"));
    EXPECT_FALSE(m_pclContext->bVSupprimeFichier("", "T"));
}

TEST_F(ContextOnFile, ACallersBufferTakesAndGivesTheItemsInTheirOrder) {
    // Word takes its 8 characters and a terminating zero, then N its 4 bytes.
    constexpr size_t nWordSize = 9;
    ASSERT_TRUE(m_pclContext->bVLit("T", 1, 0));
    unsigned char abyRecord[nWordSize + 4] = {};
    ASSERT_TRUE(m_pclContext->bUpdateRecordFromRZVX("T", abyRecord, sizeof abyRecord)) << sError();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(abyRecord)), "pear");
    // The lowest byte comes first, so the first byte of N holds the 1, and the three after it are
    // zero.
    EXPECT_EQ(abyRecord[nWordSize], 1);

    // Five bytes are copied so that the terminating zero goes with the word.
    std::memcpy(abyRecord, "kiwi", 5);
    abyRecord[nWordSize] = 9;
    ASSERT_TRUE(m_pclContext->bUpdateRecordToRZVX("T", abyRecord, sizeof abyRecord)) << sError();
    // The update from the buffer changes the record in memory only. This writes it, and reading it
    // again shows what the file really holds.
    ASSERT_TRUE(m_pclContext->bVModifie("T", 0, 0)) << sError();
    ASSERT_TRUE(m_pclContext->bVLit("T", 1, 0));
    EXPECT_EQ(nCurrent(), 9);

    EXPECT_FALSE(m_pclContext->bUpdateRecordFromRZVX("T", nullptr, sizeof abyRecord));
    EXPECT_EQ(nCode(), 72324u);
    EXPECT_FALSE(m_pclContext->bUpdateRecordToRZVX("T", nullptr, sizeof abyRecord));
    EXPECT_EQ(nCode(), 72324u);
    // Eleven bytes hold the word but only two of the four bytes of N, and a buffer that would cut
    // an item is refused.
    EXPECT_FALSE(m_pclContext->bUpdateRecordFromRZVX("T", abyRecord, nWordSize + 2));
    EXPECT_EQ(nCode(), 71801u);
}

TEST_F(ContextOnFile, AQuietOperationLeavesTheLastErrorAndANonFatalOneLowersItsLevel) {
    // There is no record -1, so this leaves a known error, 72304, for the quiet operation below to
    // preserve.
    EXPECT_FALSE(m_pclContext->bVLit("T", -1, 0));
    EXPECT_EQ(nCode(), 72304u);
    int32_t bProtected = -1;
    ASSERT_TRUE(m_pclContext->bRZDPasswordProtected(m_sAnalysis.c_str(), &bProtected));
    EXPECT_EQ(bProtected, 0);
    EXPECT_EQ(nCode(), 72304u);

    // The describe form of version 5.5 answers a code for its failure, and records it as a warning;
    // the other two answer success whatever happens.
    const struct {
        const char* pszProcedure;
        int32_t nPosition;
        int32_t nStatus;
        uint32_t nCode;
    } astDescribe[] = {{"", 1, 7, 72604}, {"Watch", 0, 6, 72605}};
    for (const auto& stCase : astDescribe) {
        int32_t nStatus = -1;
        EXPECT_FALSE(m_pclContext->bVDecritTrigger_55(&nStatus, "T", "VAjoute", stCase.pszProcedure, stCase.nPosition));
        EXPECT_EQ(nStatus, stCase.nStatus) << stCase.nCode;
        EXPECT_EQ(nCode(), stCase.nCode);
        EXPECT_EQ(m_pclContext->pclGetError()->eGetErrorLevel(), eERRORLEVEL::NonFatal);
    }
    int32_t nStatus = -1;
    EXPECT_TRUE(m_pclContext->bVActivateTrigger_55(&nStatus, "T", "VAjoute", 3, true));
    // The status says success, but the failure is recorded all the same and at the fatal level,
    // unlike that of the describe form.
    EXPECT_EQ(nStatus, 0);
    EXPECT_EQ(nCode(), 72605u);
    EXPECT_EQ(m_pclContext->pclGetError()->eGetErrorLevel(), eERRORLEVEL::Fatal);
    nStatus = -1;
    EXPECT_TRUE(m_pclContext->bVDetruitTrigger_55(&nStatus, "T", "VAjoute", 0));
    EXPECT_EQ(nStatus, 0);
    // This call succeeds, and a command that succeeds clears the error left by the one before.
    EXPECT_FALSE(m_pclContext->bError());
}

/// A main thread that shows the windows it is asked for, each of which gives the same answer.
class CWindowMachine : public CInertMachine {
public:
    bool bThreadPrincipal() override { return true; }
    void SetResultReceiver(CAny* pclResult) override { m_pclReceiver = pclResult; }
    int32_t nOuvreFenetre(const char* pszName, const STResource*, int32_t, HWND, uint32_t, IVXContext* piContext,
                          CXError*) override {
        m_asWindows.emplace_back(pszName);
        // The answer goes through the receiver, so the receiver must have been set before the
        // window is opened.
        m_pclReceiver->SetI8(m_llAnswer);
        if (m_fnShown) m_fnShown(*static_cast<CContext*>(piContext));
        return 0;
    }

    // With this answer the window gives up and the command keeps its error; 0x80000000 asks for
    // another try.
    int64_t m_llAnswer = 0x80000001;
    std::function<void(CContext&)> m_fnShown;
    CAny* m_pclReceiver = nullptr;
    std::vector<std::string> m_asWindows;
};

TEST_F(ContextOnFile, AnAssistanceThatCannotRunFailsItsCommandAndTheNextOneIsStillAssisted) {
    CWindowMachine clMachine;
    m_pclContext->AssistanceInit(&clMachine, nullptr);
    const auto bFailWith = [&](uint32_t nCode) {
        CXError clError;
        clError.SetErrorLevel(eERRORLEVEL::Fatal);
        clError.SetUserErrorCode(nCode);
        clError.AddInfo(EIT_LOGICALTABLENAME, "T");
        return m_pclContext->bSetExternalError(&clError);
    };
    // The standard procedure of a modification conflict cannot be found here.
    EXPECT_FALSE(bFailWith(70700));
    EXPECT_EQ(nCode(), 72320u);
    EXPECT_FALSE(bFailWith(70100));
    EXPECT_EQ(nCode(), 70100u);
    // Two errors were raised but a single window was shown: the first failed before any window,
    // and the second was still assisted.
    EXPECT_EQ(clMachine.m_asWindows, std::vector<std::string>{"Blocage"});
    EXPECT_TRUE(m_pclContext->bCanUseVX("Other"));

    // A window that walks the sub-errors and then breaks leaves its command failed on an error of its own.
    clMachine.m_fnShown = [](CContext& clContext) {
        int32_t nSub = 0;
        EXPECT_TRUE(clContext.bVErreur(&nSub, _eVERRORPARSE::First));
        EXPECT_EQ(nSub, 70501);
        // The exception must not reach the caller of the command. It is caught on the way and
        // becomes error 72326.
        throw std::runtime_error("the window broke");
    };
    CXError clParent;
    clParent.SetErrorLevel(eERRORLEVEL::Fatal);
    clParent.SetUserErrorCode(70100);
    clParent.AddInfo(EIT_LOGICALTABLENAME, "T");
    CXError clSub;
    clSub.SetErrorLevel(eERRORLEVEL::Fatal);
    clSub.SetUserErrorCode(70501);
    clParent.AddSubError(&clSub);
    EXPECT_FALSE(m_pclContext->bSetExternalError(&clParent));
    int32_t nCurrent = 0;
    // The window had moved the walk to sub-error 70501. The new error starts a walk of its own, so
    // the current one is 72326 again.
    ASSERT_TRUE(m_pclContext->bVErreur(&nCurrent, _eVERRORPARSE::Current));
    EXPECT_EQ(nCurrent, 72326);
    EXPECT_EQ(nCode(), 72326u);
    // The machine is local and the context outlives it, so the assistance has to end before this
    // scope does.
    m_pclContext->AssistanceTerm();
}

TEST_F(ContextOnFile, ALostConnectionMetOutsideACommandIsRetriedWhenItsWindowSaysSo) {
    CWindowMachine clMachine;
    m_pclContext->AssistanceInit(&clMachine, nullptr);
    ASSERT_TRUE(m_pclContext->bVLit("T", 1, 0));
    const auto bRetried = [&](uint32_t nCode) {
        CXError clError;
        clError.SetErrorLevel(eERRORLEVEL::Fatal);
        clError.SetUserErrorCode(nCode);
        // True means that the caller should try its operation again. The error handed in must come
        // back unchanged either way.
        const bool bResult = m_pclContext->bCatchCnxError(&clError);
        EXPECT_EQ(clError.nGetUserErrorCode(), nCode);
        return bResult;
    };
    // An error that has nothing to do with the connection is left alone: no window is shown and
    // nothing is recorded.
    EXPECT_FALSE(bRetried(70100));
    EXPECT_FALSE(m_pclContext->bError());
    EXPECT_TRUE(clMachine.m_asWindows.empty());

    clMachine.m_llAnswer = 0x80000000;
    EXPECT_TRUE(bRetried(74000));
    // A retry leaves no error behind; when the window gives up below, the error that was caught is
    // recorded.
    EXPECT_FALSE(m_pclContext->bError());
    clMachine.m_llAnswer = 0x80000001;
    EXPECT_FALSE(bRetried(74000));
    EXPECT_EQ(nCode(), 74000u);
    EXPECT_EQ(clMachine.m_asWindows, (std::vector<std::string>{"Reconnexion", "Reconnexion"}));
    m_pclContext->AssistanceTerm();
}

}  // namespace

TEST_F(ContextOnFile, TheCountingServicesAnswerWithoutTouchingTheError) {
    ASSERT_TRUE(m_pclContext->bVCreeVue("V", "T", "*", "", "", 0, 0)) << sError();
    // The count grows while the view fills in the background, and is whole once it says so.
    int32_t bAnswer = 0;
    int64_t llCount = -1;
    // At most 5000 rounds of about a millisecond each keep a view that never completes from
    // blocking the test. The count of the round before is kept, to show that it never falls.
    for (int64_t llSeen = 0, n = 0; !bAnswer && n < 5000; ++n, llSeen = llCount) {
        ASSERT_TRUE(m_pclContext->bNbEnrWhileFilling(&llCount, &bAnswer, "V"));
        EXPECT_GE(llCount, llSeen);
        if (!bAnswer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(bAnswer);
    EXPECT_EQ(llCount, 5);
    EXPECT_TRUE(m_pclContext->bCanGiveNbEnrWhileFilling(&bAnswer, "V"));
    EXPECT_TRUE(bAnswer);
    EXPECT_TRUE(m_pclContext->bNbEnrNeedParse(&bAnswer, "T", "Word"));
    // A view is browsed without a key; a file, or a name that is nothing, with one.
    EXPECT_FALSE(m_pclContext->vbNeedParseKey("V"));
    EXPECT_TRUE(m_pclContext->vbNeedParseKey("T"));
    EXPECT_TRUE(m_pclContext->vbNeedParseKey("Nowhere"));

    EXPECT_FALSE(m_pclContext->bNbEnrWhileFilling(&llCount, &bAnswer, "Nowhere"));
    EXPECT_FALSE(m_pclContext->bCanGiveNbEnrWhileFilling(&bAnswer, "Nowhere"));
    // The two failures above are told by their answers alone, and the context still has no error.
    EXPECT_EQ(nCode(), 0u);
}

// A file created to keep the current alphabet sorts its texts under it. Under another one, a record's text key cannot
// be made as the file's entries were: a check of such a key is refused as a write of it is, instead of reporting a
// sound index damaged, and a key of numbers is checked as ever.
TEST_F(ContextOnFile, AnIndexOfTextsIsCheckedUnderTheAlphabetOfItsFileOnly) {
    constexpr uint32_t vChangeAlphabet = 0x80;
    // The alphabet is shared by the whole program, so it is set back when the test ends, even when
    // an assertion leaves it early.
    const ScopeExit clBack([] { STR_ChangeAlphabet(0, nullptr); });
    // The alphabet must be current before the creation, because the file keeps the one it finds.
    STR_ChangeAlphabet(161, nullptr);
    ASSERT_TRUE(m_pclContext->bVCreationEx("T", nullptr, vChangeAlphabet)) << sError();
    ASSERT_TRUE(bAdd("pear", 1)) << sError();
    // Folds two answers into one number: the result of the check, or the error code made negative
    // when the check was refused, as in -71508.
    const auto nChecked = [&](const char* pszKey) {
        int32_t nResult = -1;
        return m_pclContext->bVVerifieIndex(&nResult, "T", pszKey, nullptr) ? nResult : -static_cast<int32_t>(nCode());
    };
    EXPECT_EQ(nChecked("Word"), 0);

    STR_ChangeAlphabet(162, nullptr);
    EXPECT_FALSE(bAdd("plum", 2));
    EXPECT_EQ(nCode(), 71508u);
    // The asterisk stands for all the keys. Word is among them, so the whole check is refused.
    for (const char* pszKey : {"Word", "*"}) EXPECT_EQ(nChecked(pszKey), -71508) << pszKey;
    EXPECT_EQ(nChecked("N"), 0);

    STR_ChangeAlphabet(161, nullptr);
    // Back under the file's own alphabet both checks find a sound index, so the refused addition
    // left nothing half written.
    for (const char* pszKey : {"Word", "*"}) EXPECT_EQ(nChecked(pszKey), 0) << pszKey;
}
