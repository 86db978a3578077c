// A table access on a local file, driven through the context's commands where a program would use them.
#include <gtest/gtest.h>

#include "access/TableAccess.h"
#include "base/LittleEndian.h"
#include "context/Context.h"
#include "index/OpFullTextVX.h"
#include "items/ItemData.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/AnalysisTest.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

constexpr const char* Doc = "Doc";

class TableAccess : public CAnalysisTest {
protected:
    TableAccess() {
        using enum eVXTYPES;
        OpenAnalysis({.sName = "Notes",
                      .sGUID = "00112233445566778899AABBCCDDEEFF",
                      .astFiles = {{.sName = Doc,
                                    .sDirectory = m_clFolder.sPath(),
                                    .astItems = {{"Id", I4, 0, keyword::Unique}, {"Note", Text, 40}},
                                    .astFullTextIndexes = {{.sName = "Words", .sItems = "Note"}}}}},
                     {Doc});
    }

    CDataAccess& clAccess() { return *m_pclContext->pclGetTableManager()->xpclGetUserDataAccess(Doc); }
    void Add(int32_t nId, const char* pszNote) {
        ASSERT_TRUE(m_pclContext->bVRAZ(Doc, "*"));
        CAny clValue;
        clValue.SetI4(nId);
        clAccess().xpclGetItemData("Id")->xSetValue(&clValue, 0);
        clValue.SetText(pszNote);
        clAccess().xpclGetItemData("Note")->xSetValue(&clValue, 0);
        ASSERT_TRUE(m_pclContext->bVAjoute(Doc, 0));
    }
    int32_t nCurrentId() { return LoadLE<int32_t>(clAccess().xpclGetItemData("Id")->xpGetValue(0)); }
    /// Moves the second position of a table control, and gives the number of records that it passed.
    int64_t llVirtualMove(int64_t llCount) {
        EXPECT_TRUE(m_pclContext->bVTableVirtualMove(Doc, "Id", &llCount, 0));
        return llCount;
    }
    /// The search with one reference less: the access keeps its own.
    COpFullTextVX* pclSearch(const char* pszTable, const char* pszText) {
        IOpFullTextVX* piSearch = clAccess().piGetOpFullText(pszTable, "Words", pszText, 0);
        if (piSearch) piSearch->dwRelease();
        return static_cast<COpFullTextVX*>(piSearch);
    }
};

// A browse may stand in the results of a search, which must not change under it.
TEST_F(TableAccess, AFullTextSearchAskedAgainIsTheSameAsItWasFirstEvaluated) {
    Add(1, "apple pie");
    Add(2, "pear tart");
    COpFullTextVX* pclFirst = pclSearch(nullptr, "apple");
    ASSERT_NE(pclFirst, nullptr);
    EXPECT_EQ(pclFirst->llGetNumResults(), 1);

    Add(3, "apple juice");
    EXPECT_EQ(pclSearch(Doc, "apple"), pclFirst);
    EXPECT_EQ(pclFirst->llGetNumResults(), 1);
    COpFullTextVX* pclOther = pclSearch(nullptr, "juice");
    ASSERT_NE(pclOther, nullptr);
    EXPECT_NE(pclOther, pclFirst);
    EXPECT_EQ(pclSearch("Elsewhere", "apple"), nullptr);
}

// A table control moves a position of its own, and the program's browse goes on where it was.
TEST_F(TableAccess, AVirtualMoveLeavesTheAccessWhereItStood) {
    for (int32_t nId = 1; nId <= 10; ++nId) Add(nId, "");
    ASSERT_TRUE(m_pclContext->bVLitPremier(Doc, "Id", 0));
    for (int n = 0; n < 4; ++n) ASSERT_TRUE(m_pclContext->bVLitSuivant(Doc, "Id", 0));
    ASSERT_EQ(nCurrentId(), 5);

    EXPECT_EQ(llVirtualMove(-3), 3);  // to 2
    EXPECT_EQ(nCurrentId(), 5);
    EXPECT_EQ(llVirtualMove(2), 2);  // on from 2, to 4
    EXPECT_EQ(llVirtualMove(-10), 3);
    EXPECT_EQ(nCurrentId(), 5);
    EXPECT_FALSE(clAccess().bGetVEnDehors());
    ASSERT_TRUE(m_pclContext->bVLitSuivant(Doc, "Id", 0));
    EXPECT_EQ(nCurrentId(), 6);
}

}  // namespace
