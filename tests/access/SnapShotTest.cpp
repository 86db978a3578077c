// Result sets of a local file: the requests that this engine does not serve are refused, never passed over.
#include <gtest/gtest.h>

#include "access/SnapShot.h"
#include "access/TableAccess.h"
#include "base/XError.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/BoundMachine.h"
#include "support/TempFolder.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr const char* Doc = "Doc";

class SnapShot : public testing::Test {
protected:
    SnapShot() {
        BindMachine();
        gpclVXManager = &m_clEngine;
        m_clEngine.bInit();
        using enum eVXTYPES;
        xWriteAnalysis(m_sAnalysis.c_str(),
                       {.sName = "Notes",
                        .sGUID = "00112233445566778899AABBCCDDEEFF",
                        .astFiles = {{.sName = Doc,
                                      .sDirectory = m_clFolder.sPath(),
                                      .astItems = {{"Id", I4, 0, keyword::Unique}, {"Note", Text, 40}}}}});
        m_pclContext = m_clEngine.xpclGetContext();
        clManager().xOpenAnalysis(m_sAnalysis.c_str(), nullptr, nullptr, nullptr);
        EXPECT_TRUE(m_pclContext->bVCreation(Doc, nullptr));
    }
    ~SnapShot() override {
        m_clEngine.Term();
        gpclVXManager = nullptr;
    }

    CTableManager& clManager() { return *m_pclContext->pclGetTableManager(); }
    CDataAccess* pclSource() { return clManager().xpclGetUserDataAccess(Doc); }

    /// The user error code that the call raises, 0 when it raises nothing.
    template <class Call>
    static uint32_t nRaised(Call fnCall) {
        try {
            fnCall();
        } catch (const CXError& clError) {
            return clError.nGetUserErrorCode();
        }
        return 0;
    }

    CTempFolder m_clFolder;
    const std::string m_sAnalysis = m_clFolder.sPath("notes.rzd");
    CVXManager m_clEngine;
    CContext* m_pclContext = nullptr;
};

TEST_F(SnapShot, AResultSetThatWouldMoveToTheDiskIsRefused) {
    EXPECT_EQ(nRaised([&] { clManager().xpclGetNewSnapShot("M", pclSource(), "*", eLOCALIZATION::MemoryThenDisk); }),
              err::OperationUnavailable);
}

TEST_F(SnapShot, ABrowseOnNoItemIsAnErrorAndNoCrash) {
    CDataAccess* pclView = clManager().xpclGetNewSnapShotAndKeepIt("V", pclSource(), nullptr, viewkind::Single, "*",
                                                                   eLOCALIZATION::Memory, nullptr, nullptr);
    for (CDataAccess* pclAccess : {pclSource(), pclView}) {
        auto* pclTableAccess = static_cast<CTableAccess*>(pclAccess);
        EXPECT_EQ(nRaised([&] {
                      pclTableAccess->xParseTable(static_cast<CItemData*>(nullptr), ePARSEDIRECTION::First, 1, 0);
                  }),
                  err::InternalError)
            << pclAccess->pszGetName();
    }
}

}  // namespace
