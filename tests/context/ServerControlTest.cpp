// Starting, stopping and watching a server, deleting its databases, acting on its clients and binding its calls.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "context/ServerRequests.h"
#include "host/VMData.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "support/InertMachine.h"
#include "support/ScriptedManager.h"
#include "support/ServerContext.h"

namespace {

using ServerControl = CServerContextTest;

/// The servers that the manager of a host lists, from the seventh field on.
const std::pair<std::string, std::vector<std::string>> stInfo = {"INFO",
                                                                 {"INFO\tvx\t1\t2\t3\t4\tAlpha\t4900\tBeta\t4901\r\n"}};

TEST_F(ServerControl, TheManagerStartsTheServerThatTheHostAndTheNameMean) {
    CScriptedManager clManager({stInfo, {"START\tBeta", {"START\tBeta\r\n"}}});
    EXPECT_TRUE(m_pclContext->bVDemarreServeur((clManager.strAddress() + ":4901").c_str(), "")) << sError();

    CScriptedManager clRefusing({stInfo, {"START\talpha", {"ERROR\t3\tAlpha is starting already\r\n"}}});
    EXPECT_FALSE(m_pclContext->bVDemarreServeur(clRefusing.strAddress().c_str(), "alpha"));
    EXPECT_EQ(nError(), err::ServerManagerRefused);
    EXPECT_NE(sError().find("Alpha is starting already"), std::string::npos) << sError();

    CScriptedManager clOther({stInfo});
    EXPECT_FALSE(m_pclContext->bVDemarreServeur((clOther.strAddress() + ":4902").c_str(), nullptr));
    EXPECT_EQ(nError(), err::NoServerOnPort);
}

TEST_F(ServerControl, TheStateIsWhatTheManagerAnswersInAnyCase) {
    const std::pair<const char*, int32_t> astCases[] = {{"STATUS\tRUNNING\r\n", 1},
                                                        {"status\trunning\r\n", 1},
                                                        {"STATUS\tSTOPPED\r\n", 2},
                                                        {"STATUS\tSTARTING\r\n", 0}};
    for (const auto& [pszAnswer, nState] : astCases) {
        SCOPED_TRACE(pszAnswer);
        CScriptedManager clManager({stInfo, {"STATUS\tAlpha", {pszAnswer}}});
        int32_t nGot = -1;
        EXPECT_TRUE(m_pclContext->bVEtatServeur(&nGot, clManager.strAddress().c_str(), nullptr)) << sError();
        EXPECT_EQ(nGot, nState);
    }

    // Given a connection and no server name, the manager of that connection's host is asked.
    CScriptedManager clManager({stInfo, {"STATUS\tBeta", {"STATUS\tSTOPPED\r\n"}}});
    const std::string strHost = clManager.strAddress() + ":4901";
    ASSERT_TRUE(m_pclContext->bVDecritConnexion("Far", "ann", "pw", strHost.c_str(), "shop", "TavrinClientServeurVX",
                                                _eVACCESS::ReadWrite, "", 0));
    int32_t nGot = -1;
    EXPECT_TRUE(m_pclContext->bVEtatServeur(&nGot, "Far", "")) << sError();
    EXPECT_EQ(nGot, 2);

    // No manager: the state stays unreachable.
    const std::string strGone = strOwnAddress();
    nGot = -1;
    EXPECT_FALSE(m_pclContext->bVEtatServeur(&nGot, strGone.c_str(), nullptr));
    EXPECT_EQ(nGot, 0);
}

TEST_F(ServerControl, AStoppedServerLeavesNoConnectionOpen) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    Describe("Same", clPeer, "stock");
    clPeer.Answer(F::StopServer, abyStandardReply(2));
    CNAVXConnection* pclOther = pclOpen("Same");
    ASSERT_TRUE(m_pclContext->bVArreteServeur("Cnx")) << sError();
    EXPECT_EQ(clPeer.astReceived().back().nFunction, static_cast<int16_t>(F::StopServer));
    EXPECT_FALSE(pclOther->bUserOpened());

    CScriptedPeer& clOlder = clServer("Old", stPlain);
    EXPECT_FALSE(m_pclContext->bVArreteServeur("Old"));
    EXPECT_EQ(nError(), err::ServerLacksFunction);
    EXPECT_FALSE(bAnythingAsked(clOlder));
}

TEST_F(ServerControl, ADatabaseIsDeletedByTheRequestThatItsOptionsNeed) {
    const stCapabilities stDeletes{eFONC_CS::DeleteDatabase};
    const std::tuple<const char*, const stCapabilities&, const char*, const char*, uint32_t, F, Bytes> astCases[] = {
        {"the default database, on a server without options", stDeletes, "shop", nullptr, 0, F::VSupprimeBDD,
         t("shop")},
        {"a database with options", stEvery, "shop", "stock", 2, F::VSupprimeBDDEx, t("stock") + w(2)},
    };
    for (const auto& [pszCase, stServer, pszDefault, pszDatabase, dwOptions, eFunction, abyRequest] : astCases) {
        SCOPED_TRACE(pszCase);
        CScriptedPeer& clPeer = clServer("Cnx", stServer, pszDefault);
        clPeer.Answer(eFunction, abyStandardReply(2));
        EXPECT_TRUE(m_pclContext->bVSupprimeBaseDeDonneesEx("Cnx", pszDatabase, dwOptions)) << sError();
        EXPECT_EQ(clPeer.astReceived().back().nFunction, static_cast<int16_t>(eFunction));
        EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(abyRequest));
    }

    const std::tuple<const char*, const stCapabilities&, const char*, uint32_t, uint32_t> astRefused[] = {
        {"options on an older server", stDeletes, "shop", 2, err::ServerLacksFunction},
        {"no database at all", stEvery, "", 0, err::DatabaseNameMissing},
        {"a server that deletes none", stPlain, "shop", 0, err::ServerLacksFunction},
    };
    for (const auto& [pszCase, stServer, pszDefault, dwOptions, nCode] : astRefused) {
        SCOPED_TRACE(pszCase);
        CScriptedPeer& clPeer = clServer("Cnx", stServer, pszDefault);
        EXPECT_FALSE(m_pclContext->bVSupprimeBaseDeDonneesEx("Cnx", "", dwOptions));
        EXPECT_EQ(nError(), nCode) << sError();
        EXPECT_FALSE(bAnythingAsked(clPeer));
    }
}

TEST_F(ServerControl, AMessageGoesToTheClientsThatTheClientVariablesName) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::ActionClient, abyStandardReply(2));
    m_pclContext->pclGetClientInfo()->Login = CKLDSTR("bob");
    m_pclContext->pclGetClientInfo()->Base = CKLDSTR("shop");
    CAny aclValues[2] = {clText("Closing at noon"), {}};
    aclValues[1].SetUI4(5);
    ASSERT_TRUE(m_pclContext->bVActionSurClient("Cnx", 0x40000000, 2, aclValues)) << sError();
    const Bytes abyClients = abyText("bob") + abyText("") + abyText("") + abyText("shop") + abyText("");
    const Bytes abyValues = b(15) + w(2) + b(15) + abyValue(aclValues[0]) + b(15) + abyValue(aclValues[1]);
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(w(0x40000000) + abyBlock(abyMessage({abyClients, abyValues}))));

    ASSERT_TRUE(m_pclContext->bVRAZClient());
    EXPECT_STREQ(m_pclContext->pclGetClientInfo()->Login.pszGetString(), "");
}

/// A machine that knows one window and no procedure.
class CCallingMachine : public CInertMachine {
public:
    uint32_t dwGetNameKind(const char* pszName) override {
        return std::string(pszName) == "WIN_Alert" ? namekind::Window : namekind::Procedure;
    }
    IAppelMethode* piBuildCall(const STCallDescription* pstDescription, uint32_t, CXError*) override {
        m_asBuilt.emplace_back(pstDescription->pszName);
        return nullptr;
    }
    std::vector<std::string> m_asBuilt;
};

TEST_F(ServerControl, AServerCallIsBoundToAWindowByNameAndToAProcedureOnlyWhenItExists) {
    CCallingMachine clMachine;
    EXPECT_TRUE(m_pclContext->bVSurAppelServeur(1, &clMachine, "WIN_Alert")) << sError();
    EXPECT_TRUE(clMachine.m_asBuilt.empty());
    EXPECT_FALSE(m_pclContext->bVSurAppelServeur(1, &clMachine, "Missing"));
    EXPECT_EQ(nError(), err::ProcedureUnknown);
    EXPECT_EQ(clMachine.m_asBuilt, std::vector<std::string>{"Missing"});
    EXPECT_TRUE(m_pclContext->bVSurAppelServeur(1, &clMachine, "")) << sError();
}

}  // namespace
