// What a context asks of all its server connections, file sizes, and links kept by a server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/HashTableBounce.h"
#include "base/StringFunctions.h"
#include "client/VXClient.h"
#include "items/Link.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXError.h"
#include "support/ServerContext.h"
#include "support/TempFolder.h"
#include "support/ThrownError.h"
#include "values/Any.h"

namespace {

// The statement runs in a lambda that captures by reference, so it may change the test's locals. A
// statement that throws nothing yields code 0 and so fails against a nonzero expected code.
#define EXPECT_RAISES(code, statement) EXPECT_EQ(clThrownBy([&] { statement; }).nGetUserErrorCode(), uint32_t{code})

using F = eFUNCTION;
using ServerConnections = CServerContextTest;

Bytes w(uint32_t dwValue) {
    return abyWord(dwValue);
}
/// A text as the remote call carries it, its length first.
Bytes t(const char* pszText) {
    return abyBlock(abyText(pszText));
}
/// The frames of that function that the peer received.
std::vector<stPeerFrame> astOf(CScriptedPeer& clPeer, F eFunction) {
    // Frames are copied in the order they were received, so back() of the result is the latest
    // one. The tests call back() only after a request that must have sent a frame.
    std::vector<stPeerFrame> astFrames;
    for (const stPeerFrame& stFrame : clPeer.astReceived())
        if (stFrame.nFunction == static_cast<int16_t>(eFunction)) astFrames.push_back(stFrame);
    return astFrames;
}

TEST_F(ServerConnections, TwoConnectionsToOneServerShareItsTransactionAndItsStationName) {
    CScriptedPeer clPeer({eFONC_CS::StationName});
    Describe("First", clPeer);
    Describe("Second", clPeer, "stock");
    CNAVXConnection* pclFirst = pclOpen("First");
    CNAVXConnection* pclSecond = pclOpen("Second");
    // Both descriptions lead to the same peer, so the two connections use one client object,
    // though the second names its own database. What follows rests on this sharing.
    ASSERT_EQ(pclFirst->pclGetVXClient(), pclSecond->pclGetVXClient());

    EXPECT_FALSE(clManager().bIsServerInTransaction(pclFirst));
    // The second connection is still open, so the first is not the last one.
    EXPECT_FALSE(clManager().bIsLastConnectionCSOnContext(pclFirst));
    pclFirst->SetTransactionInProgress(true);
    // Its own transaction does not count: only another connection's does.
    EXPECT_FALSE(clManager().bIsServerInTransaction(pclFirst));
    EXPECT_TRUE(clManager().bIsServerInTransaction(pclSecond));
    pclFirst->SetTransactionInProgress(false);

    clPeer.Answer(F::SetVPoste, abyStandardReply(2));
    clManager().VPosteCS("desk 7");
    const std::vector<stPeerFrame> astStation = astOf(clPeer, F::SetVPoste);
    // One frame for two connections: the name goes once to the client they share.
    ASSERT_EQ(astStation.size(), 1u);
    EXPECT_EQ(strHex(astStation[0].abyBody), strHex(w(m_pclContext->nGetContextID()) + t("desk 7") + w(0)));

    // An address that matches neither connection leaves the first one open. The address taken from
    // the first description then closes both, because they are on the same server.
    clManager().xCloseConnectionCSFromIP("10.9.9.9");
    EXPECT_TRUE(pclFirst->bUserOpened());
    clManager().xCloseConnectionCSFromIP(pclFirst->pclGetConnectionDescription()->xpszGetIPServeurVX7());
    for (const CRef<CNAVXConnection>& pclConnection : clManager().apclGetConnections())
        EXPECT_FALSE(pclConnection->bUserOpened());
}

TEST_F(ServerConnections, AServerWithoutStationNamesIsToldNone) {
    CScriptedPeer clPeer(stCapabilities{});
    Describe("Only", clPeer);
    pclOpen("Only");
    // The connection is open, but its peer lacks the StationName capability, so the call sends
    // nothing and does not throw.
    clManager().VPosteCS("desk");
    EXPECT_TRUE(astOf(clPeer, F::SetVPoste).empty());
}

TEST_F(ServerConnections, TheServerMeasuresAFileWhenItCanAndHasADatabase) {
    CScriptedPeer clPeer({eFONC_CS::FileInformation});
    Describe("Cnx", clPeer);
    // The size comes back as two words, the low one first: 0x89ABCDEF and 1 make (1 << 32) +
    // 0x89ABCDEF = 0x189ABCDEF. It needs more than 32 bits, so a result cut to one word would
    // show.
    clPeer.Answer(F::VInfoFichier, abyStandardReply(2, {abyWord(0x89ABCDEF) + abyWord(1)}));
    CAny clSize;
    clManager().xVInfoFichier(&clSize, "Cnx", "Client.fic", 3);
    EXPECT_EQ(clSize.wGetType(), type::UI8);
    EXPECT_EQ(clSize.Get<uint64_t>(), 0x189ABCDEFull);
    EXPECT_EQ(strHex(astOf(clPeer, F::VInfoFichier).back().abyBody), strHex(t("Client.fic") + w(3)));

    // An error part in the reply reaches the caller as a thrown error with the same user code.
    clPeer.Answer(F::VInfoFichier, abyStandardReply(11, {abyErrorPart(73001, "No such file.")}));
    EXPECT_RAISES(73001, clManager().xVInfoFichier(&clSize, "Cnx", "None.fic", 1));

    // Without the FileInformation capability the call is refused before anything is sent, as the
    // frame count at the end of the test shows.
    CScriptedPeer clOlder(stCapabilities{});
    Describe("Older", clOlder);
    EXPECT_RAISES(err::ServerCannotMeasure, clManager().xVInfoFichier(&clSize, "Older", "Client.fic", 1));
    // The third argument is the database name. Left empty, it is refused even though this peer can
    // measure files.
    Describe("NoBase", clPeer, "");
    EXPECT_RAISES(err::DatabaseNameMissing, clManager().xVInfoFichier(&clSize, "NoBase", "Client.fic", 1));
    EXPECT_EQ(astOf(clOlder, F::VInfoFichier).size(), 0u);
}

TEST_F(ServerConnections, ALocalFileCountsWhatIsThereAndNothingForWhatIsNot) {
    const CTempFolder clFolder;
    clFolder.sWrite("a.fic", "0123456789");
    ASSERT_TRUE(m_pclContext->bVDecritConnexion("Here", "", "", clFolder.sPath().c_str(), "", "TavrinVX7",
                                                _eVACCESS::ReadWrite, "", 0))
        << sError();
    // One variable serves both calls, so the missing file must replace the 10 of the first call
    // with a 0 of the same type. A missing file is not an error here.
    CAny clSize;
    clManager().xVInfoFichier(&clSize, "Here", "a.fic", 1);
    EXPECT_EQ(std::pair(clSize.wGetType(), clSize.Get<uint64_t>()), std::pair(type::UI8, uint64_t{10}));
    clManager().xVInfoFichier(&clSize, "Here", "missing.fic", 7);
    EXPECT_EQ(std::pair(clSize.wGetType(), clSize.Get<uint64_t>()), std::pair(type::UI8, uint64_t{0}));
}

TEST_F(ServerConnections, ALinkGoesToTheServerWithItsRulesAndNeedsBothEnds) {
    CScriptedPeer clPeer;
    clPeer.Answer(F::VAjouteLiaison, abyStandardReply(2));
    clPeer.Answer(F::VSupprimeLiaison, abyStandardReply(2));
    Describe("Cnx", clPeer);
    CLink clLink;
    CXError clError;
    clLink.bSetName("Owns", &clError);
    clLink.bSetTablePrimary("Client", &clError);
    clLink.bSetItemPrimary("Id", &clError);
    clLink.bSetTableForeign("Order", &clError);
    clLink.bSetItemForeign("ClientId", &clError);
    // The bound 7 stands apart from the other three, so a mix-up would show in the frame, which
    // carries 0 and 7 after the primary item and 0 and 1 after the foreign one.
    clLink.bSetPrimaryCardinalityMin(0, &clError);
    clLink.bSetPrimaryCardinalityMax(7, &clError);
    clLink.bSetForeignCardinalityMin(0, &clError);
    clLink.bSetForeignCardinalityMax(1, &clError);
    clLink.bSetDeletionRule(_eVINTEGRITYRULE::Cascade, &clError);
    clLink.bSetModificationRule(_eVINTEGRITYRULE::Forbidden, &clError);

    // The whole error is kept, not just its code, so that a failure can print the message.
    const CXError clAdded = clThrownBy([&] { clManager().xVAjouteLiaison("Cnx", nullptr, &clLink); });
    ASSERT_EQ(clAdded.nGetUserErrorCode(), 0u) << clAdded.pszGetUserMessage();
    CNAVXConnection* pclSession = pclOpen("Cnx");
    // Both link requests begin with the client's connection id and the session id. They are read
    // from the session that pclOpen returns, so this must be the session the manager used for the
    // link.
    const Bytes abyIds = w(pclSession->pclGetVXClient()->dwGetConnectionId()) + w(pclSession->dwGetSessionId());
    // The deletion and modification rules travel together in the last word, 1 | 32 = 33.
    const Bytes abyAdded = abyText("Owns") + abyText("Client") + abyText("Id") + w(0) + w(7) + abyText("Order") +
                           abyText("ClientId") + w(0) + w(1) + w(1 | 32);
    EXPECT_EQ(strHex(astOf(clPeer, F::VAjouteLiaison).back().abyBody),
              strHex(abyIds + abyBlock(abyMessage({abyAdded}))));

    clManager().xVSupprimeLiaison("Cnx", "", &clLink);
    // A deletion is identified by the two ends alone: the name, the cardinalities and the rules
    // are not sent.
    const Bytes abyDeleted = abyText("Client") + abyText("Id") + abyText("Order") + abyText("ClientId");
    EXPECT_EQ(strHex(astOf(clPeer, F::VSupprimeLiaison).back().abyBody),
              strHex(abyIds + abyBlock(abyMessage({abyDeleted}))));

    // Adding and removing both check the ends first, so a half-described link costs no exchange
    // with the peer. With everything after the primary file missing, the primary item is the first
    // to be reported.
    const size_t nSent = clPeer.astReceived().size();
    CLink clHalf;
    clHalf.bSetTablePrimary("Client", &clError);
    EXPECT_RAISES(err::PrimaryItemMissing, clManager().xVAjouteLiaison("Cnx", nullptr, &clHalf));
    clHalf.bSetItemPrimary("Id", &clError);
    EXPECT_RAISES(err::ForeignFileMissing, clManager().xVSupprimeLiaison("Cnx", nullptr, &clHalf));
    EXPECT_EQ(clPeer.astReceived().size(), nSent);
}

// Whether the link is named or described, the switch ends with the integrity kind, the value and a 1.
TEST_F(ServerConnections, AnIntegritySwitchEndsTheSameByTheLinksNameAndByItsDescription) {
    CScriptedPeer clPeer({eFONC_CS::IntegrityCheck2});
    clPeer.Answer(F::SetIntegrityCheck2, abyStandardReply(1));
    const CTempFolder clFolder;
    const std::string sAnalysis = clFolder.sPath("shop.rzd");
    using enum eVXTYPES;
    // The analysis gives its connection the scripted peer's address, so a link known only by name
    // still leads to this peer.
    xWriteAnalysis(
        sAnalysis.c_str(),
        {.sName = "Shop",
         .sGUID = "0123456789ABCDEF0123456789ABCDEF",
         .astFiles = {{.sName = "Client", .sConnection = "Cnx", .astItems = {{"Id", I4, 0, keyword::Unique}}},
                      {.sName = "Order",
                       .sConnection = "Cnx",
                       .astItems = {{"Num", I4, 0, keyword::Unique}, {"ClientId", I4, 0, keyword::Duplicates}}}},
         .astLinks = {{.sName = "Owns",
                       .sSourceFile = "Client",
                       .sSourceKey = "Id",
                       .sLinkedFile = "Order",
                       .sLinkedKey = "ClientId"}},
         .astConnections = {
             {"Cnx", "TavrinClientServeurVX", clPeer.pszAddress(), "shop", "ann", CScriptedPeer::pszPassword}}});
    clManager().xOpenAnalysis(sAnalysis.c_str(), nullptr, nullptr, nullptr);

    // By name, the manager has to find the connection through the analysis. By description,
    // further down, the caller names the connection, and the link has its two ends but no name.
    EXPECT_TRUE(clManager().xbSetIntegrityCheck("Owns", "", eSTATUS::DeleteRule, false));
    CLink clLink;
    CXError clError;
    clLink.bSetTablePrimary("Client", &clError);
    clLink.bSetItemPrimary("Id", &clError);
    clLink.bSetTableForeign("Order", &clError);
    clLink.bSetItemForeign("ClientId", &clError);
    EXPECT_TRUE(clManager().xbSetIntegrityCheckCS("Cnx", nullptr, &clLink, eSTATUS::DeleteRule, false));

    const std::vector<stPeerFrame> astSwitches = astOf(clPeer, F::SetIntegrityCheck2);
    ASSERT_EQ(astSwitches.size(), 2u);
    for (const stPeerFrame& stSwitch : astSwitches) {
        // The last six bytes are a four-byte word for the kind, then 0 for the value false and the
        // closing 1. The body must hold at least six bytes for this subtraction to be valid.
        const Bytes abyEnd(stSwitch.abyBody.end() - 6, stSwitch.abyBody.end());
        EXPECT_EQ(strHex(abyEnd), strHex(w(static_cast<uint32_t>(eSTATUS::DeleteRule)) + Bytes{0, 1}));
    }
}

TEST_F(ServerConnections, EachPasswordOfTheContextIsListedOnce) {
    clManager().xVPasse("*", "general");
    clManager().xVPasse("Client", "secret");
    clManager().xVPasse("Order", "secret");
    clManager().xVPasse("Stock", "other");
    // Keys are compared and hashed as text, so "secret", given for both Client and Order, makes
    // one entry: four calls leave three passwords.
    CHashTableBounce clPasswords(7, CHashTableBounce::nStringCompare, CHashTableBounce::dwStringHashVal);
    clManager().GetPasswordList(&clPasswords);
    std::vector<std::string> asPasswords;
    clPasswords.ForEach([&](const void* pKey, void* pValue) {
        // Each password is its own key, so an entry holds the same pointer twice.
        EXPECT_EQ(pKey, pValue);
        asPasswords.emplace_back(static_cast<const char*>(pKey));
    });
    // The order in which a hash table is walked is no promise, so the texts are sorted before they
    // are compared.
    std::sort(asPasswords.begin(), asPasswords.end());
    EXPECT_EQ(asPasswords, (std::vector<std::string>{"general", "other", "secret"}));
}

}  // namespace
