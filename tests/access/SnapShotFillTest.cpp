// The fill of a view with a partial selection and a condition: whether it runs in a thread and where it stops follow
// the order in which the condition has the source read, not the order that the source had before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "access/SnapShot.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/AnalysisTest.h"
#include "support/Paths.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr const char* File = "People";
constexpr int Count = 3000;

class SnapShotFill : public CAnalysisTest {
protected:
    SnapShotFill() {
        // The SQL library, which turns a condition into the source's filter, is loaded from the current folder.
        std::filesystem::current_path(BuiltFile(""));
        using enum eVXTYPES;
        OpenAnalysis(
            {.sName = "People",
             .sGUID = "00112233445566778899AABBCCDDEE01",
             .astFiles = {{.sName = File,
                           .sDirectory = m_clFolder.sPath(),
                           .astItems = {{"Id", I4, 0, keyword::Unique}, {"Rank", I4, 0, keyword::Duplicates}}}}},
            {File});
        // The ranks run against the ids.
        CDataAccess* pclAccess = pclSource();
        for (int nId = 1; nId <= Count; ++nId) {
            pclAccess->xVRAZ("*", 0, nullptr);
            CAny clValue;
            clValue.SetI4(nId);
            pclAccess->xpclGetItemData("Id")->xSetValue(&clValue, 0);
            clValue.SetI4(Count + 1 - nId);
            pclAccess->xpclGetItemData("Rank")->xSetValue(&clValue, 0);
            pclAccess->xVAjoute(0);
        }
    }
    ~SnapShotFill() override { std::filesystem::current_path(m_sFormerDirectory); }

    CDataAccess* pclSource() { return clManager().xpclGetUserDataAccess(File); }

    /// The first `nTop` records of the sort, among those of the condition.
    CSnapShot* pclTop(const char* pszSort, const char* pszCondition, uint32_t nTop) {
        auto* pclView = static_cast<CSnapShot*>(clManager().xpclGetNewSnapShotAndKeepIt(
            "V", pclSource(), nullptr, viewkind::Single, "*", eLOCALIZATION::Memory, nullptr, nullptr));
        pclView->SetPartOption(eOPTIONSELECTPARTIEL::Top);
        pclView->SetPartNumber(nTop);
        pclView->xVCreeVue(pszSort, CAUStringManip(pszCondition), 0, 64);
        return pclView;
    }

    static std::vector<int> anIds(CSnapShot* pclView, const char* pszItem) {
        std::vector<int> anFound;
        pclView->xVLitxxx(pszItem, ePARSEDIRECTION::First, 1, opt::ReadRecord);
        while (pclView->bGetVTrouve() && !pclView->bGetVEnDehors()) {
            CAny clValue;
            pclView->xpclGetItemData("Id")->xGetValue(&clValue, 0);
            int nId = 0;
            clValue.nGetINT(&nId);
            anFound.push_back(nId);
            pclView->xVLitxxx(pszItem, ePARSEDIRECTION::Next, 1, opt::ReadRecord);
        }
        return anFound;
    }

    const std::filesystem::path m_sFormerDirectory = std::filesystem::current_path();
};

TEST_F(SnapShotFill, ATopWhoseConditionHasTheSourceReadInAnotherOrderFillsInTheCommandAndShowsNoOtherRecord) {
    // Without the condition the source would be read along Id, the sort; the condition on Rank has it read along
    // Rank, so the first records read are not the first by Id. Every record must be read before any can be shown.
    CSnapShot* pclView = pclTop("Id", "Rank >= 1", 3);
    EXPECT_TRUE(pclView->vbFillTerminated());
    bool bComplete = false;
    EXPECT_EQ(pclView->vxllNbEnrWhileFilling(&bComplete), Count);
    EXPECT_EQ(anIds(pclView, "Id"), (std::vector<int>{1, 2, 3}));
}

TEST_F(SnapShotFill, ATopWhoseConditionHasTheSourceReadInItsOrderStopsReadingAfterItsRecords) {
    // Without the condition the source would be read along Id; with it, along Rank, the sort.
    CSnapShot* pclView = pclTop("Rank", "Rank >= 1", 3);
    pclView->vxWaitUntilFillTerminated();
    EXPECT_EQ(anIds(pclView, "Rank"), (std::vector<int>{Count, Count - 1, Count - 2}));
    bool bComplete = false;
    EXPECT_EQ(pclView->vxllNbEnrWhileFilling(&bComplete), 3);
    EXPECT_TRUE(bComplete);
}

TEST_F(SnapShotFill, ATopInTheSourcesOwnOrderWithoutConditionStopsAfterItsRecords) {
    CSnapShot* pclView = pclTop("Id", "", 3);
    pclView->vxWaitUntilFillTerminated();
    EXPECT_EQ(anIds(pclView, "Id"), (std::vector<int>{1, 2, 3}));
    bool bComplete = false;
    EXPECT_EQ(pclView->vxllNbEnrWhileFilling(&bComplete), 3);
}

}  // namespace
