// The stand-in server, through the client's own calls: sessions, their coding, and what it refuses.
#include <gtest/gtest.h>

#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/TestServer.h"
#include "support/ThrownError.h"

namespace {

class ServerSession : public testing::Test {
protected:
    ServerSession() { gpclVXManager = m_pclManager.get(); }
    ~ServerSession() override {
        m_apclSessions.clear();
        m_pclManager.reset();
        gpclVXManager = nullptr;
    }

    CNAVXConnection& clOpen(const char* pszExtendedInfo = "", const char* pszUser = CTestServer::pszUser,
                            const char* pszPassword = CTestServer::pszPassword) {
        auto pclSession =
            MakeRef<CNAVXConnection>(nullptr,
                                     CNAVXConnectionDescription::xgpclNewNAConnectionDesc(
                                         pszUser, pszPassword, m_clServer.sAddress().c_str(), CTestServer::pszDatabase,
                                         "TavrinClientServeurVX", eACCESS::ReadWrite, pszExtendedInfo, 0),
                                     false);
        pclSession->xOpen(nullptr);
        m_apclSessions.push_back(pclSession);
        return *pclSession;
    }

    static uint32_t dwExists(CNAVXConnection& clSession, const char* pszTable) {
        CSerialiseClientServeur clBody;
        return clSession.pclGetVXClient()->dwTableExistsOnDisk(&clSession, 1, pszTable, &clBody);
    }

    CTestServer m_clServer;
    std::unique_ptr<CVXManager> m_pclManager = std::make_unique<CVXManager>();
    std::vector<CRef<CNAVXConnection>> m_apclSessions;
};

TEST_F(ServerSession, AnswersUnderEachCipherAndCompression) {
    m_clServer.clGetFolder().sWrite(std::string("data/") + CTestServer::pszDatabase + "/Customer.fic", "");
    for (const char* pszInfo : {"", "ENCRYPTION=FAST", "ENCRYPTION=RC5_16", "COMPRESSION=TRUE",
                                "ENCRYPTION=FAST;COMPRESSION=TRUE", "ENCRYPTION=RC5_16;COMPRESSION=TRUE"}) {
        SCOPED_TRACE(pszInfo);
        CNAVXConnection& clSession = clOpen(pszInfo);
        EXPECT_EQ(dwExists(clSession, "Customer"), reply::Done);
        EXPECT_EQ(dwExists(clSession, "Supplier"), reply::NotDone);
    }
}

TEST_F(ServerSession, RefusesAWrongPasswordAndAnUnknownUser) {
    const std::tuple<const char*, const char*, uint32_t> astCases[] = {
        {CTestServer::pszUser, "wrong", err::ServerProofWrong},
        {"carl", CTestServer::pszPassword, usererr::Password},
        // Another user's password proves nothing for this one.
        {CTestServer::pszUser, "other", err::ServerProofWrong},
    };
    for (const auto& [pszUser, pszPassword, nCode] : astCases) {
        SCOPED_TRACE(std::string(pszUser) + "/" + pszPassword);
        EXPECT_EQ(clThrownBy([&] { clOpen("", pszUser, pszPassword); }).nGetUserErrorCode(), nCode);
    }
    EXPECT_EQ(dwExists(clOpen("", "bob", "other"), "Customer"), reply::NotDone);
}

TEST_F(ServerSession, AnswersAnErrorForAFunctionThatItLacks) {
    CNAVXConnection& clSession = clOpen();
    CVXClient& clClient = *clSession.pclGetVXClient();
    CSerialiseClientServeur clBody;
    ASSERT_EQ(clClient.dwVLit(&clSession, 1, 1, 0, eLOCKTYPE{}, false, &clBody), reply::Error);
    EXPECT_EQ(clThrownBy([&] { clBody.xTraiteError(&clClient, "shop"); }).nGetUserErrorCode(),
              err::ServerLacksFunction);
    // The connection goes on serving.
    EXPECT_EQ(dwExists(clSession, "Customer"), reply::NotDone);
}

TEST_F(ServerSession, ClosesContextsAndSessions) {
    CNAVXConnection& clSession = clOpen();
    CVXClient& clClient = *clSession.pclGetVXClient();
    CSerialiseClientServeur clBody;
    EXPECT_EQ(dwExists(clSession, "Customer"), reply::NotDone);
    EXPECT_EQ(clClient.dwCloseContext(1, &clBody), reply::Done);
    EXPECT_EQ(clClient.dwCloseSession(clSession.dwGetSessionId(), &clBody), reply::Done);
}

TEST_F(ServerSession, ASwitchDropsEveryConnection) {
    CNAVXConnection& clSession = clOpen();
    m_clServer.DropConnections();
    EXPECT_NE(clThrownBy([&] {
                  for (int i = 0; i < 100; ++i) {
                      dwExists(clSession, "Customer");
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  }
              }).nGetUserErrorCode(),
              0u);
}

}  // namespace
