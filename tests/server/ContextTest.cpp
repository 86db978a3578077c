// Programs' commands on a file that the server holds, through the client's server accesses and its cache: what a local
// file would answer, and what two contexts see of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Relay.h"
#include "base/XMalloc.h"
#include "context/Context.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "support/TestServer.h"
#include "values/Any.h"

namespace {

constexpr uint32_t nItemWord = 1;
constexpr uint32_t nItemN = 2;
const char* const apszWords[] = {"pear", "apple", "plum", "fig", "peach"};

class ServerContext : public testing::Test {
protected:
    ServerContext() {
        m_clEngine.SetVNbEssais(0);
        WriteAnalysis(m_clServer.sAddress());
    }
    ~ServerContext() override {
        for (CContext* pclContext : m_apclContexts) pclContext->nExternalRelease();
    }

    CContext& clNewContext() {
        CContext* pclNew = m_clEngine.xpclGetContext();
        m_apclContexts.push_back(pclNew);
        _eVMODE eFormer{};
        EXPECT_TRUE(pclNew->bVMode(&eFormer, "*", _eVMODE::MultiUser, _eVLOCKMETHOD::Direct));
        EXPECT_TRUE(pclNew->bVOuvreAnalyse(m_sAnalysis.c_str(), nullptr)) << sError(*pclNew);
        return *pclNew;
    }

    /// The analysis, whose connection leads to that address; the contexts read it when they open it.
    void WriteAnalysis(const std::string& sAddress) const {
        using enum eVXTYPES;
        xWriteAnalysis(
            m_sAnalysis.c_str(),
            {.sName = "Words",
             .sGUID = "00112233445566778899AABBCCDDEEFF",
             .astFiles = {{.sName = "T",
                           .sConnection = "Office",
                           .astItems = {{"Word", Text, 8, keyword::Duplicates}, {"N", I4, 0, keyword::Unique}}}},
             .astConnections = {{"Office", "TavrinClientServeurVX", sAddress, CTestServer::pszDatabase,
                                 CTestServer::pszUser, CTestServer::pszPassword}}});
    }

    static std::string sError(CContext& clContext) { return clContext.pclGetError()->pszGetUserMessage(); }
    static uint32_t nCode(CContext& clContext) { return clContext.pclGetError()->nGetUserErrorCode(); }

    static bool bAdd(CContext& clContext, const char* pszWord, int32_t n) {
        CAny clWord, clN;
        clWord.SetText(pszWord);
        clN.SetI4(n);
        return clContext.bVVersRubrique("T", nItemWord, -1, nullptr, &clWord) &&
               clContext.bVVersRubrique("T", nItemN, -1, nullptr, &clN) && clContext.bVAjoute("T", 0);
    }
    static std::string sWord(CContext& clContext) {
        CAny clValue;
        const char* pszValue = nullptr;
        EXPECT_TRUE(clContext.bVRecupereRubrique(&clValue, "T", nItemWord, -1, nullptr));
        clValue.nGetPCXSTR(&pszValue);
        return pszValue ? pszValue : "";
    }
    static std::vector<std::string> asForward(CContext& clContext) {
        std::vector<std::string> asSeen;
        void* pLoop = nullptr;
        for (bool bGoesOn = clContext.bKL_VLitPremier(&pLoop, "T", "Word", 0); bGoesOn;
             bGoesOn = clContext.bKL_VLitSuivant(&pLoop, 0))
            asSeen.push_back(sWord(clContext));
        return asSeen;
    }

    CTestServer m_clServer;
    CTempFolder m_clFolder;
    const std::string m_sAnalysis = m_clFolder.sPath("words.rzd");
    CTestEngine m_clEngine;
    std::vector<CContext*> m_apclContexts;
};

using Words = std::vector<std::string>;

TEST_F(ServerContext, CreatesWritesAndBrowsesAFileOnTheServer) {
    CContext& clContext = clNewContext();
    ASSERT_TRUE(clContext.bVCreationSiInexistant("T", nullptr)) << sError(clContext);
    for (int32_t n = 1; const char* pszWord : apszWords)
        ASSERT_TRUE(bAdd(clContext, pszWord, n++)) << sError(clContext);
    EXPECT_TRUE(std::filesystem::exists(m_clServer.sDatabasePath("t.fic")));

    EXPECT_EQ(asForward(clContext), (Words{"apple", "fig", "peach", "pear", "plum"}));
    int64_t llCount = 0;
    ASSERT_TRUE(clContext.bVNbEnr(&llCount, "T", 0)) << sError(clContext);
    EXPECT_EQ(llCount, 5);
    ASSERT_TRUE(clContext.bVLit("T", 3, 0)) << sError(clContext);
    EXPECT_EQ(sWord(clContext), "plum");
}

TEST_F(ServerContext, TwoContextsSeeEachOthersChangesAndLocks) {
    CContext& clFirst = clNewContext();
    ASSERT_TRUE(clFirst.bVCreationSiInexistant("T", nullptr)) << sError(clFirst);
    for (int32_t n = 1; const char* pszWord : apszWords) ASSERT_TRUE(bAdd(clFirst, pszWord, n++)) << sError(clFirst);
    CContext& clSecond = clNewContext();
    EXPECT_EQ(asForward(clSecond), (Words{"apple", "fig", "peach", "pear", "plum"}));

    // The first changes a record that the second has in its window.
    ASSERT_TRUE(clFirst.bVLit("T", 2, 0)) << sError(clFirst);
    CAny clWord;
    clWord.SetText("quince");
    ASSERT_TRUE(clFirst.bVVersRubrique("T", nItemWord, -1, nullptr, &clWord));
    ASSERT_TRUE(clFirst.bVModifie("T", 0, 0)) << sError(clFirst);
    EXPECT_EQ(asForward(clSecond), (Words{"fig", "peach", "pear", "plum", "quince"}));

    // A record locked by one context cannot be locked by the other until it is released.
    ASSERT_TRUE(clFirst.bVBloqueNumEnr("T", 4, opt::LockReadWrite)) << sError(clFirst);
    EXPECT_FALSE(clSecond.bVBloqueNumEnr("T", 4, opt::LockReadWrite));
    int32_t bLockError = 0;
    EXPECT_TRUE(clSecond.bVErreurBlocage(&bLockError));
    EXPECT_TRUE(bLockError) << sError(clSecond);
    ASSERT_TRUE(clFirst.bVDebloqueNumEnr("T", 4)) << sError(clFirst);
    // The release reaches the second context's cache a little later.
    bool bLocked = false;
    for (int i = 0; i < 100 && !bLocked; ++i) {
        bLocked = clSecond.bVBloqueNumEnr("T", 4, opt::LockReadWrite);
        if (!bLocked) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(bLocked) << sError(clSecond);
}

}  // namespace

namespace {

TEST_F(ServerContext, FiltersOnTheServer) {
    CContext& clContext = clNewContext();
    ASSERT_TRUE(clContext.bVCreationSiInexistant("T", nullptr)) << sError(clContext);
    for (int32_t n = 1; const char* pszWord : apszWords)
        ASSERT_TRUE(bAdd(clContext, pszWord, n++)) << sError(clContext);

    char* pszItem = nullptr;
    ASSERT_TRUE(clContext.bVFiltre(&pszItem, "T", "Word", "fig", 3, "pear", 4, nullptr)) << sError(clContext);
    STR_Delete(pszItem);
    EXPECT_EQ(asForward(clContext), (Words{"fig", "peach", "pear"}));
    ASSERT_TRUE(clContext.bVDesactiveFiltre("T", "Word")) << sError(clContext);
    EXPECT_EQ(asForward(clContext), (Words{"apple", "fig", "peach", "pear", "plum"}));
    ASSERT_TRUE(clContext.bVActiveFiltre("T", "Word")) << sError(clContext);
    EXPECT_EQ(asForward(clContext), (Words{"fig", "peach", "pear"}));

    // The client marks for the filter only the pages that exist when it is set.
    ASSERT_TRUE(clContext.bVLitPremier("T", "N", 0)) << sError(clContext);
    ASSERT_TRUE(clContext.bVFiltreCondition(&pszItem, "T", "N > 3")) << sError(clContext);
    EXPECT_STREQ(pszItem, "N");
    ASSERT_NE(pszItem, nullptr);
    std::vector<std::string> asSeen;
    void* pLoop = nullptr;
    for (bool bGoesOn = clContext.bKL_VLitPremier(&pLoop, "T", pszItem, 0); bGoesOn;
         bGoesOn = clContext.bKL_VLitSuivant(&pLoop, 0))
        asSeen.push_back(sWord(clContext));
    STR_Delete(pszItem);
    std::ranges::sort(asSeen);
    EXPECT_EQ(asSeen, (Words{"fig", "peach"}));
}

/// The number of the automatic reindexing limit among the state variables.
constexpr int32_t nReindexLimitVariable = 50;

// An error of the server's engine names the access that met it; the access outlives that error.
TEST_F(ServerContext, AnAccessOutlivesTheErrorsThatNameIt) {
    CContext& clContext = clNewContext();
    ASSERT_TRUE(clContext.bVCreationSiInexistant("T", nullptr)) << sError(clContext);
    for (int32_t n = 1; const char* pszWord : apszWords)
        ASSERT_TRUE(bAdd(clContext, pszWord, n++)) << sError(clContext);
    ASSERT_TRUE(clContext.bVFerme("T")) << sError(clContext);
    {
        std::fstream clIndex(m_clServer.sDatabasePath("t.ndx"), std::ios::in | std::ios::out | std::ios::binary);
        clIndex.seekp(4096);
        const std::string sZeros(2 * 4096, '\0');
        clIndex.write(sZeros.data(), static_cast<std::streamsize>(sZeros.size()));
    }
    // Without the automatic reindexing, each request meets the damage, and the server answers it: the link stays.
    void* pLimit = nullptr;
    ASSERT_TRUE(clContext.bGetVariableAdresse(&pLimit, nReindexLimitVariable) && pLimit);
    *static_cast<int64_t*>(pLimit) = 0;
    for (const bool bBrowse : {true, false}) {
        EXPECT_FALSE(bBrowse ? !asForward(clContext).empty() : clContext.bVLit("T", 3, 0));
        EXPECT_NE(nCode(clContext), usererr::Disconnected) << sError(clContext);
        EXPECT_NE(nCode(clContext), 0u);
    }
}

}  // namespace

namespace {

// A server that lacks the call for an access's own settings, as an older one does, answers it as a call that it does
// not know: the client then leaves its accesses to the server's own rule and goes on.
class ServerWithoutOwnSettings : public ServerContext {
protected:
    ServerWithoutOwnSettings() {
        m_clRelay.Treat(eFUNCTION::PrivateStatus, CRelay::eTREATMENT::Unknown);
        WriteAnalysis(m_clRelay.sAddress());
    }

    /// A text file of two lines for the import, which asks for settings of its own access.
    std::string sTwoLines() const { return m_clFolder.sWrite("more.txt", "\"quince\",6\r\n\"kiwi\",7\r\n"); }

    CRelay m_clRelay{m_clServer.sAddress()};
};

TEST_F(ServerWithoutOwnSettings, OpensReadsWritesAndImportsAsBefore) {
    CContext& clContext = clNewContext();
    ASSERT_TRUE(clContext.bVCreationSiInexistant("T", nullptr)) << sError(clContext);
    for (int32_t n = 1; const char* pszWord : apszWords)
        ASSERT_TRUE(bAdd(clContext, pszWord, n++)) << sError(clContext);
    ASSERT_TRUE(clContext.bVImporteTexte("T", sTwoLines().c_str(), "Word,N", "", 0, nullptr)) << sError(clContext);
    EXPECT_GT(m_clRelay.nCallsOf(eFUNCTION::PrivateStatus), 0);
    EXPECT_EQ(asForward(clContext), (Words{"apple", "fig", "kiwi", "peach", "pear", "plum", "quince"}));

    // The import's access has ended; the program's own goes on reading and writing.
    ASSERT_TRUE(clContext.bVLit("T", 7, 0)) << sError(clContext);
    EXPECT_EQ(sWord(clContext), "kiwi");
    CAny clWord;
    clWord.SetText("lime");
    ASSERT_TRUE(clContext.bVVersRubrique("T", nItemWord, -1, nullptr, &clWord));
    ASSERT_TRUE(clContext.bVModifie("T", 0, 0)) << sError(clContext);
    ASSERT_TRUE(clContext.bVFerme("T")) << sError(clContext);
    EXPECT_EQ(asForward(clNewContext()), (Words{"apple", "fig", "lime", "peach", "pear", "plum", "quince"}));
}

// Only a call that the server answers is left aside: a link lost during it fails the import with the link's error.
TEST_F(ServerWithoutOwnSettings, ReportsALinkLostDuringTheCall) {
    CContext& clContext = clNewContext();
    ASSERT_TRUE(clContext.bVCreationSiInexistant("T", nullptr)) << sError(clContext);
    ASSERT_TRUE(bAdd(clContext, "pear", 1)) << sError(clContext);
    m_clRelay.Treat(eFUNCTION::PrivateStatus, CRelay::eTREATMENT::Cut);
    EXPECT_FALSE(clContext.bVImporteTexte("T", sTwoLines().c_str(), "Word,N", "", 0, nullptr));
    EXPECT_EQ(nCode(clContext), usererr::Disconnected) << sError(clContext);
    EXPECT_GT(m_clRelay.nCallsOf(eFUNCTION::PrivateStatus), 0);
}

}  // namespace
