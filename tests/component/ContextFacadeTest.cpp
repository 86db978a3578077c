// The class interface: the program's record buffers against the engine's current records, and its table of buffers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/XMalloc.h"
#include "component/VVXContext.h"
#include "component/VXTabAssociation.h"
#include "context/Context.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"

namespace {

constexpr uint32_t nNameSize = 20;

struct [[gnu::packed]] stCustomer {
    int64_t llId;
    char szName[nNameSize + 1];
};

class ContextFacade : public testing::Test {
protected:
    ContextFacade() {
        EXPECT_EQ(chdir(m_clFolder.sPath().c_str()), 0);
        using enum eVXTYPES;
        xWriteAnalysis(
            m_clFolder.sPath("shop.rzd").c_str(),
            {.sName = "Shop",
             .sGUID = "0123456789ABCDEF0123456789ABCDEF",
             .astFiles = {
                 {.sName = "Customer",
                  .astItems = {
                      {.sName = "Id", .eType = AutoId8, .wKeyWord = keyword::Unique},
                      {.sName = "Name", .eType = Text, .nSize = nNameSize, .wKeyWord = keyword::Duplicates}}}}});
        CContext* pclContext = m_clEngine.xpclGetContext();
        EXPECT_TRUE(m_clBase.bInit(pclContext));
        pclContext->nExternalRelease();
        EXPECT_TRUE(m_clBase.VOuvreAnalyse(m_clFolder.sPath("shop.rzd").c_str(), nullptr));
        EXPECT_TRUE(m_clBase.VCreation("Customer", nullptr)) << sError();
    }
    ~ContextFacade() override {
        m_upBase.reset();
        EXPECT_EQ(chdir(m_sFormerDirectory.c_str()), 0);
    }

    std::string sError() {
        char* pszMessage = m_clBase.VErreurInfo(_eVERRORINFO::Message);
        std::string sMessage = pszMessage ? pszMessage : "";
        m_clBase.DeleteString(&pszMessage);
        return sMessage;
    }
    void Add(const char* pszFile, const char* pszName) {
        std::strcpy(m_stRecord.szName, pszName);
        ASSERT_TRUE(m_clBase.VAjoute(pszFile, opt::Default)) << sError();
    }

    const std::string m_sFormerDirectory = std::string(CHeapPtr<char>(getcwd(nullptr, 0)).get());
    CTempFolder m_clFolder;
    CTestEngine m_clEngine;
    stCustomer m_stRecord{};
    std::unique_ptr<CVXContext> m_upBase = std::make_unique<CVXContext>();
    CVXContext& m_clBase = *m_upBase;
};

TEST_F(ContextFacade, BuffersFollowTheirFileWhateverTheCaseOfItsName) {
    ASSERT_TRUE(m_clBase.bAssociate("customer", &m_stRecord, sizeof m_stRecord));
    Add("CUSTOMER", "Zola");
    EXPECT_EQ(m_stRecord.llId, 1);  // The identifier that the engine gave comes back.
    // An empty name stands for the file last used.
    Add("", "Abel");
    EXPECT_EQ(m_stRecord.llId, 2);

    m_stRecord = {};
    ASSERT_TRUE(m_clBase.VLitPremier("Customer", "Name", opt::Default)) << sError();
    EXPECT_EQ(m_stRecord.llId, 2);
    EXPECT_STREQ(m_stRecord.szName, "Abel");

    // A read that fails leaves the buffer as the program left it, also when it failed without an error, past the
    // last record, and the engine's current record stays the one read before.
    std::strcpy(m_stRecord.szName, "Edited");
    EXPECT_FALSE(m_clBase.VLit("Customer", 99, opt::Default));
    EXPECT_STREQ(m_stRecord.szName, "Edited");

    ASSERT_TRUE(m_clBase.VLitSuivant("", "Name", opt::Default)) << sError();
    EXPECT_STREQ(m_stRecord.szName, "Zola");
    std::strcpy(m_stRecord.szName, "Edited");
    EXPECT_FALSE(m_clBase.VLitSuivant("", "Name", opt::Default));
    EXPECT_STREQ(m_stRecord.szName, "Edited");

    // Without a buffer the read still moves, and copies nothing.
    ASSERT_TRUE(m_clBase.bDeleteAssociation("Customer"));
    m_stRecord = {};
    ASSERT_TRUE(m_clBase.VLitDernier("Customer", "Name", opt::Default)) << sError();
    EXPECT_EQ(m_stRecord.llId, 0);
    EXPECT_EQ(m_clBase.VNumEnr("Customer"), 1);
}

TEST_F(ContextFacade, AValueCommandThatFailsGivesItsStartValue) {
    EXPECT_EQ(m_clBase.VGereMemo("Nowhere", "", _eVMEMO::No), _eVMEMO::Automatic);
    EXPECT_EQ(m_clBase.VGereDoublon("Nowhere", "Name", 0), 1);
}

TEST_F(ContextFacade, AReturnToASavedPositionRefillsTheBufferOfItsFileAndGoesOnFromThere) {
    ASSERT_TRUE(m_clBase.bAssociate("Customer", &m_stRecord, sizeof m_stRecord));
    for (const char* pszName : {"Zola", "Abel", "Hugo"}) Add("Customer", pszName);

    ASSERT_TRUE(m_clBase.VLitPremier("Customer", "Name", opt::Default)) << sError();
    const int32_t nPosition = m_clBase.VSauvePosition("Customer", "Name");
    ASSERT_NE(nPosition, 0) << sError();
    EXPECT_EQ(m_clBase.VNumEnrPosition(nPosition), 2);
    char szFile[nNameSize] = "";
    ASSERT_TRUE(m_clBase.VFichierPosition(szFile, sizeof szFile, nPosition)) << sError();
    EXPECT_STREQ(szFile, "Customer");

    ASSERT_TRUE(m_clBase.VLitDernier("Customer", "Name", opt::Default)) << sError();
    EXPECT_STREQ(m_stRecord.szName, "Zola");
    ASSERT_TRUE(m_clBase.VRetourPosition(nPosition, 0)) << sError();
    EXPECT_STREQ(m_stRecord.szName, "Abel");
    EXPECT_EQ(m_clBase.VNumEnr("Customer"), 2);
    ASSERT_TRUE(m_clBase.VLitSuivant("Customer", "Name", opt::Default)) << sError();
    EXPECT_STREQ(m_stRecord.szName, "Hugo");

    // A return without the option that keeps the position frees it, as a release does.
    EXPECT_FALSE(m_clBase.VRetourPosition(nPosition, 0));
    const int32_t nFreed = m_clBase.VSauvePosition("Customer", "Name");
    ASSERT_TRUE(m_clBase.VLiberePosition(nFreed)) << sError();
    EXPECT_FALSE(m_clBase.VRetourPosition(nFreed, 0));
    EXPECT_STREQ(m_stRecord.szName, "Hugo");
}

TEST_F(ContextFacade, SearchesByTheItemsOwnBytesAndAssignmentsByRankReachTheBuffer) {
    ASSERT_TRUE(m_clBase.bAssociate("Customer", &m_stRecord, sizeof m_stRecord));
    for (const char* pszName : {"Zola", "Abel", "Hugo", "Hugues"}) Add("Customer", pszName);

    // The exact search finds the one name, and the generic one each name that begins with the bytes.
    m_stRecord = {};
    ASSERT_TRUE(m_clBase.VLitRecherchePremier("Customer", "Name", "Hugo", 4, 0)) << sError();
    EXPECT_EQ(m_stRecord.llId, 3);
    EXPECT_FALSE(m_clBase.VLitSuivant("Customer", "Name", opt::Default));
    ASSERT_TRUE(m_clBase.VLitRechercheDernier("Customer", "Name", "Hug", 3, opt::Generic)) << sError();
    EXPECT_STREQ(m_stRecord.szName, "Hugues");
    EXPECT_FALSE(m_clBase.VRecherchePremier("Customer", "Name", "Hug", 3, 0));
    EXPECT_STREQ(m_stRecord.szName, "Hugues");  // A search that does not read leaves the buffer alone.

    // An assignment by rank changes the current record and comes back into the buffer before any write.
    ASSERT_TRUE(m_clBase.VLit("Customer", 3, opt::Default)) << sError();
    ASSERT_TRUE(m_clBase.VVersRubrique("Customer", 2, "Balzac")) << sError();
    EXPECT_STREQ(m_stRecord.szName, "Balzac");
    char* pszRecord = m_clBase.VRecupereEnregistrement("", "\t", "\t");
    ASSERT_NE(pszRecord, nullptr);
    EXPECT_STREQ(pszRecord, "3\tBalzac");
    m_clBase.DeleteString(&pszRecord);
    ASSERT_TRUE(m_clBase.VModifie("Customer", 3, opt::Default)) << sError();
    ASSERT_TRUE(m_clBase.VLitPremier("Customer", "Name", opt::Default)) << sError();
    EXPECT_STREQ(m_stRecord.szName, "Abel");
    ASSERT_TRUE(m_clBase.VLitSuivant("Customer", "Name", opt::Default)) << sError();
    EXPECT_STREQ(m_stRecord.szName, "Balzac");

    // A rank beyond the record's items is refused, and the buffer keeps its record.
    EXPECT_FALSE(m_clBase.VVersRubrique("Customer", 3, "Nobody"));
    EXPECT_STREQ(m_stRecord.szName, "Balzac");
}

TEST(AssociationTable, KeepsOneBufferPerNameWithoutRegardToCase) {
    CVXTabAssociation clTable(1);  // Each new entry grows the table.
    int anBuffers[4] = {};
    EXPECT_TRUE(clTable.bAssociate("First", &anBuffers[0], 4));
    EXPECT_TRUE(clTable.bAssociate("Second", &anBuffers[1], 8));
    EXPECT_TRUE(clTable.bAssociate("Third", &anBuffers[2], 12));
    EXPECT_FALSE(clTable.bAssociate("SECOND", &anBuffers[3], 16));

    void* pBuffer = nullptr;
    unsigned nSize = 0;
    EXPECT_TRUE(clTable.bGetAssociation("second", &pBuffer, &nSize));
    EXPECT_EQ(pBuffer, &anBuffers[1]);
    EXPECT_EQ(nSize, 8u);

    EXPECT_TRUE(clTable.bDeleteAssociation("Second"));
    EXPECT_FALSE(clTable.bDeleteAssociation("Second"));
    EXPECT_FALSE(clTable.bGetAssociation("Second", &pBuffer, &nSize));
    EXPECT_EQ(pBuffer, nullptr);
    EXPECT_EQ(nSize, 0u);
    EXPECT_TRUE(clTable.bGetAssociation("First", &pBuffer, nullptr));
    EXPECT_EQ(pBuffer, &anBuffers[0]);
    EXPECT_TRUE(clTable.bGetAssociation("Third", nullptr, &nSize));
    EXPECT_EQ(nSize, 12u);
    // The freed place takes a new name.
    EXPECT_TRUE(clTable.bAssociate("Fourth", &anBuffers[3], 16));
    EXPECT_TRUE(clTable.bGetAssociation("Fourth", &pBuffer, nullptr));
    EXPECT_EQ(pBuffer, &anBuffers[3]);
}

}  // namespace
