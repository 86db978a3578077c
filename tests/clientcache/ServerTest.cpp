// Files on the stand-in server, through a context's commands, as a program reaches them.
#include <gtest/gtest.h>

#include <filesystem>

#include "clientcache/CacheEnreg.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/BoundMachine.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"
#include "tablemanager/TableManager.h"

namespace {

struct ServerFiles : testing::Test {
    ServerFiles() {
        BindMachine();
        gpclVXManager = &clEngine;
        clEngine.bInit();
        using enum eVXTYPES;
        xWriteAnalysis(sAnalysis.c_str(),
                       {.sName = "Shop",
                        .sGUID = "0123456789ABCDEF0123456789ABCDEF",
                        .astFiles = {{.sName = "Customer",
                                      .sConnection = "Office",
                                      .astItems = {{"Id", I8, 0, keyword::Unique}, {"Name", Text, 8}}}},
                        .astConnections = {{"Office", "TavrinClientServeurVX", clServer.sAddress(),
                                            CTestServer::pszDatabase, CTestServer::pszUser,
                                            CTestServer::pszPassword}}});
        pclContext = clEngine.xpclGetContext();
        EXPECT_TRUE(pclContext->bVOuvreAnalyse(sAnalysis.c_str(), nullptr)) << sError();
    }
    ~ServerFiles() override {
        clEngine.Term();
        gpclVXManager = nullptr;
    }

    std::string sError() const { return pclContext->pclGetError()->pszGetUserMessage(); }
    CDataAccessVXClient* pclAccessOf(const char* pszFile) const {
        return static_cast<CDataAccessVXClient*>(pclContext->pclGetTableManager()->xpclGetUserDataAccess(pszFile));
    }

    CTestServer clServer;
    CTempFolder clFolder;
    const std::string sAnalysis = clFolder.sPath("shop.rzd");
    CVXManager clEngine;
    CContext* pclContext = nullptr;
};

}  // namespace

TEST_F(ServerFiles, AFileIsCreatedOnTheServerAndOpenedAgain) {
    ASSERT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError();
    EXPECT_TRUE(std::filesystem::exists(clServer.sDatabasePath("customer.fic")));
    CDataAccessVXClient* pclAccess = pclAccessOf("Customer");
    ASSERT_EQ(pclAccess->eGetAccessType(), eDATAACCESSTYPE::ServerTable);
    EXPECT_TRUE(pclAccess->bIsOpen());
    ASSERT_NE(pclAccess->pszGetIdentification(), nullptr);
    const std::string sIdentification = pclAccess->pszGetIdentification();

    ASSERT_TRUE(pclContext->bVFerme("Customer")) << sError();
    EXPECT_TRUE(pclAccess->vbNeedOpen(eACCESS::ReadWrite, false));
    ASSERT_TRUE(pclContext->bVOuvre("Customer", nullptr, _eVACCESS::ReadWrite)) << sError();
    EXPECT_EQ(pclAccessOf("Customer")->pszGetIdentification(), sIdentification);
}
