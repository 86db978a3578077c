// The calls by which a server asks about a context of this process, against a scripted peer.
#include <gtest/gtest.h>

#include "access/DataAccessParameters.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/RZBuffer.h"
#include "client/Functions.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/ScriptedPeer.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "tablemanager/TableManager.h"

namespace {

using C = eCLIENTFUNCTION;

Bytes w(uint32_t dwValue) {
    return abyWord(dwValue);
}
Bytes t(const char* pszText) {
    return pszText ? abyBlock(abyText(pszText)) : w(0);
}
/// An optional text as a reply part writes it: a presence byte, then the text.
Bytes o(const char* pszText) {
    return pszText ? Bytes{1} + abyText(pszText) : Bytes{0};
}

stAnalysis stShop(const std::string& sDepot, const char* pszServer) {
    using enum eVXTYPES;
    return {.sName = "Shop",
            .sGUID = "0123456789ABCDEF0123456789ABCDEF",
            .astFiles = {{.sName = "Customer", .sAbbreviation = "CU", .astItems = {{"Id", AutoId8}}},
                         {.sName = "Stock", .sConnection = "Depot", .astItems = {{"Id", AutoId8}}},
                         {.sName = "Remote", .sConnection = "Server", .astItems = {{"Id", AutoId8}}}},
            .astConnections = {{.sName = "Depot", .sProvider = "TavrinVX7", .sSource = sDepot, .sDatabase = "stock"},
                               {.sName = "Server",
                                .sProvider = "TavrinClientServeurVX",
                                .sSource = pszServer,
                                .sDatabase = "shop",
                                .sUser = "ann",
                                .sPassword = CScriptedPeer::pszPassword}}};
}

class ServerQuestions : public testing::Test {
protected:
    ServerQuestions() {
        xWriteAnalysis(m_sAnalysis.c_str(), stShop(m_clFolder.sPath("depot"), m_clPeer.pszAddress()));
        m_pclContext = m_clEngine.xpclGetContext();
        m_pclManager = m_pclContext->pclGetTableManager();
        m_pclManager->xOpenAnalysis(m_sAnalysis.c_str(), nullptr, nullptr, nullptr);
        m_pclSession = m_pclManager->xpclGetConnection("Server", true, true);
    }

    /// The reply's body, as it travels after the header.
    Bytes abyAsk(C eFunction, const Bytes& abyRequest) {
        const bool bSession = static_cast<int>(eFunction) >= 1000;
        m_clPeer.Call(eFunction, 9, bSession ? m_pclSession->dwGetSessionId() : 0, abyRequest);
        const stPeerFrame stAnswer = m_clPeer.stNext();
        EXPECT_EQ(stAnswer.byCall, 9);
        return stAnswer.abyBody;
    }
    Bytes ctx() const { return w(m_pclContext->nGetContextID()); }

    CScriptedPeer m_clPeer;
    CTempFolder m_clFolder;
    const std::string m_sAnalysis = m_clFolder.sPath("shop.rzd");
    CTestEngine m_clEngine;
    CContext* m_pclContext = nullptr;
    CTableManager* m_pclManager = nullptr;
    CNAVXConnection* m_pclSession = nullptr;
};

/// A reply of shape B: the message as a block, then the result.
Bytes abyReply(const std::vector<Bytes>& aabyParts, uint32_t dwResult) {
    return abyBlock(abyMessage(aabyParts)) + abyWord(dwResult);
}

bool bFailedWithOneErrorPart(const Bytes& abyBody) {
    if (abyBody.size() < 8) return false;
    const Bytes abyResult(abyBody.end() - 4, abyBody.end());
    const Bytes abyMessageOnly(abyBody.begin() + 4, abyBody.end() - 4);
    return abyResult == abyWord(reply::Error) && aabyPartsOf(abyMessageOnly).size() == 1;
}

TEST_F(ServerQuestions, TheStateOfAContext) {
    m_pclContext->SetCreateLocale("fr_FR");
    EXPECT_EQ(strHex(abyAsk(C::GetContextInitialState, ctx())),
              strHex(abyReply({w(1) + w(1) + w(1), abyText(m_pclContext->pszGetVPoste()), abyText("fr_FR")}, 2)));

    // The session of a connection, by the name of a table on it; the initial value stays after a failure.
    EXPECT_EQ(strHex(abyAsk(C::GetVXSessionId, ctx() + t("Remote") + w(77))),
              strHex(w(m_pclSession->dwGetSessionId()) + abyReply({}, 1)));
    const Bytes abyUnknown = abyAsk(C::GetVXSessionId, w(0xBAD) + t("Remote") + w(77));
    EXPECT_EQ(strHex(Bytes(abyUnknown.begin(), abyUnknown.begin() + 4)), strHex(w(77)));
    EXPECT_EQ(strHex(Bytes(abyUnknown.end() - 4, abyUnknown.end())), strHex(w(reply::Error)));
}

TEST_F(ServerQuestions, NamesAndDescriptionsOfTables) {
    // A context of this process that knows the names but holds no session with this server is none of its clients.
    CContext* pclOther = m_clEngine.xpclGetContext();
    pclOther->pclGetTableManager()->xOpenAnalysis(m_sAnalysis.c_str(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(pclOther->pclGetTableManager()->bTableNameExists("Customer"));
    // 23 bytes with the header: the result alone.
    const std::pair<Bytes, Bytes> astExists[] = {
        {ctx() + t("Customer"), w(1)},
        {ctx() + t("CU"), w(1)},
        {ctx() + t("Nothing"), w(0)},
        {w(0xBAD) + t("Customer"), w(0)},
        {w(pclOther->nGetContextID()) + t("Customer"), w(0)},
    };
    for (const auto& [abyRequest, abyAnswer] : astExists)
        EXPECT_EQ(strHex(abyAsk(C::TableNameExists, abyRequest)), strHex(abyAnswer)) << strHex(abyRequest);

    // A description, and the default database of its table's connection; none for a table without one.
    CRZBuffer clStock;
    m_pclManager->xpclGetTableDesc("Stock")->bSerializeCS(&clStock, m_pclSession->pclGetVXClient(), 0);
    const Bytes abyStock(clStock.pbyGetUncodedBuffer(), clStock.pbyGetUncodedBuffer() + clStock.dwGetUncodedSize());
    EXPECT_EQ(strHex(abyAsk(C::GetTableDesc, ctx() + t("Stock"))), strHex(abyReply({abyStock, abyText("stock")}, 2)));
    const Bytes abyCustomer = abyAsk(C::GetTableDesc, ctx() + t("Customer"));
    EXPECT_EQ(aabyPartsOf(Bytes(abyCustomer.begin() + 4, abyCustomer.end() - 4)).back(), abyText(""));
    EXPECT_TRUE(bFailedWithOneErrorPart(abyAsk(C::GetTableDesc, ctx() + t("Nothing"))));

    // Database and physical names only for two tables that both have a connection.
    char szStock[PathBufferSize];
    m_pclManager->GetPhysicalNameCS("Stock", m_pclManager->xpclGetTableDesc("Stock"), szStock);
    EXPECT_EQ(strHex(abyAsk(C::GetDBNamePhysicalName, ctx() + t("Stock") + t("Stock"))),
              strHex(abyReply({Bytes(abyText("stock") + abyText("stock") + abyText(szStock) + abyText(szStock))}, 2)));
    const Bytes abyMixed = abyAsk(C::GetDBNamePhysicalName, ctx() + t("Stock") + t("Customer"));
    EXPECT_EQ(strHex(Bytes(abyMixed.end() - 4, abyMixed.end())), strHex(w(reply::NotDone)));

    // The names that the context knows, each as an optional text.
    const Bytes abyList = abyAsk(C::MakeTableDescriptionArray, ctx() + w(0x100));
    const std::vector<Bytes> aabyParts = aabyPartsOf(Bytes(abyList.begin() + 4, abyList.end() - 4));
    ASSERT_EQ(aabyParts.size(), 1u);
    EXPECT_EQ(strHex(aabyParts[0]), strHex(w(3) + o("Customer") + o("Stock") + o("Remote")));
}

TEST_F(ServerQuestions, PasswordsGoOnlyToAServerOfTheContext) {
    const auto abyPasswords = [&](uint32_t dwContext) { return abyAsk(C::GetPasswordList, w(dwContext)); };
    const auto abyCoded = [](uint32_t dwContext, std::initializer_list<const char*> apszTexts) {
        CryptKey abyKey;
        for (size_t i = 0; i < abyKey.size(); i += 4) StoreLE<uint32_t>(abyKey.data() + i, dwContext);
        CRZBuffer clList(eBUFFER_CRYPTMETHOD::HomeMade, eBUFFER_PACKMETHOD::None, 0, 100, &abyKey);
        for (const char* pszText : apszTexts) clList.SetString(pszText);
        clList.CodeBuffer();
        return Bytes(clList.pbyGetCodedBuffer(), clList.pbyGetCodedBuffer() + clList.dwGetCodedSize());
    };
    const uint32_t dwContext = m_pclContext->nGetContextID();

    const Bytes abyNone = abyCoded(dwContext, {});
    EXPECT_EQ(strHex(abyPasswords(dwContext)), strHex(abyReply({w(0) + w(abyNone.size()) + abyNone}, 2)));

    m_pclManager->pclGetDefaultDataAccessParameters()->xSetPassword("secret", true, false);
    const Bytes abyOne = abyCoded(dwContext, {"secret"});
    EXPECT_NE(abyOne, abyCoded(dwContext + 1, {"secret"}));
    EXPECT_EQ(strHex(abyPasswords(dwContext)), strHex(abyReply({w(1) + w(abyOne.size()) + abyOne}, 2)));

    // Another context, which holds no session here, and a number that names none.
    CContext* pclOther = m_clEngine.xpclGetContext();
    pclOther->pclGetTableManager()->pclGetDefaultDataAccessParameters()->xSetPassword("theirs", true, false);
    EXPECT_TRUE(bFailedWithOneErrorPart(abyPasswords(pclOther->nGetContextID())));
    EXPECT_TRUE(bFailedWithOneErrorPart(abyPasswords(0xBAD)));
}

}  // namespace
