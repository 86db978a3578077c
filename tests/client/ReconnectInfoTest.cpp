// The reconnection of lost sessions, and the one request per session that names what each object had on the server.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "base/RZBuffer.h"
#include "client/ReconnectInfo.h"
#include "client/VXClient.h"
#include "native/NAVXConnection.h"
#include "support/ServerContext.h"
#include "support/ThrownError.h"

namespace {

using F = eFUNCTION;

/// An object that writes one text into its part, and keeps the number that the server answers.
struct CObject final : IReconnectable {
    CObject(CNAVXConnection* pclOn, uint32_t dwOfKind, std::string sOfData)
        : pclSession(pclOn), dwKind(dwOfKind), sData(std::move(sOfData)) {}

    void vxReconnect(CReconnectInfo* pclInfo) override {
        CRZBuffer* pclPart = pclInfo->pclGetPartie(pclSession, this);
        if (!pclPart) return;
        pclPart->SetString(sData.c_str());
        pclInfo->FinPartie();
    }
    void vxReconnectPatch(CReconnectInfo*, CRZBuffer* pclAnswer) override {
        ++nPatched;
        dwAnswer = pclAnswer->Read<uint32_t>();
    }
    uint32_t veGetReconnectID() override { return dwKind; }

    CNAVXConnection* pclSession;
    uint32_t dwKind;
    std::string sData;
    int nPatched = 0;
    uint32_t dwAnswer = 0;
};

/// A part of a request as the server reads it.
struct stPart {
    uint32_t dwKind;
    uint64_t qwIdentity;
    std::string sData;
};

std::vector<stPart> astPartsOf(const stPeerFrame& stFrame) {
    // The request is a block: its length, then the message.
    std::vector<stPart> astParts;
    for (const Bytes& abyPart : aabyPartsOf(Bytes(stFrame.abyBody.begin() + 4, stFrame.abyBody.end()))) {
        CRZBuffer clPart;
        clPart.Set(abyPart.data(), static_cast<uint32_t>(abyPart.size()));
        clPart.Seek(0);
        stPart stRead{clPart.Read<uint32_t>(), clPart.Read<uint64_t>(), {}};
        stRead.sData = clPart.xpszGetString();
        astParts.push_back(stRead);
    }
    return astParts;
}

Bytes abyIdentity(uint64_t qwIdentity) {
    return abyWord(static_cast<uint32_t>(qwIdentity)) + abyWord(static_cast<uint32_t>(qwIdentity >> 32));
}

struct Reconnection : CServerContextTest {
    /// A connection to the peer, whose link is then lost.
    CNAVXConnection* pclLost(CScriptedPeer& clPeer) {
        Describe("Office", clPeer);
        CNAVXConnection* pclSession = pclOpen("Office");
        CVXClient* pclFormer = pclSession->pclGetVXClient();
        clPeer.Cut();
        for (int i = 0; i < 2000 && pclFormer->bIsSocketOpen() && !pclFormer->bIsBroken(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pclSession;
    }
};

TEST_F(Reconnection, ALostSessionOpensAgainAndEachObjectWritesOnePartAndTakesItsAnswer) {
    CScriptedPeer clPeer({eFONC_CS::Reconnection});
    CNAVXConnection* pclSession = pclLost(clPeer);
    const CVXClient* pclFormer = pclSession->pclGetVXClient();
    const uint32_t dwFormerSession = pclSession->dwGetSessionId();

    CReconnectInfo clInfo;
    pclSession->xReconnect(&clInfo);
    clInfo.xReconnectSession();
    ASSERT_NE(pclSession->pclGetVXClient(), nullptr);
    EXPECT_NE(pclSession->pclGetVXClient(), pclFormer);
    EXPECT_TRUE(pclSession->pclGetVXClient()->bIsSocketOpen());
    EXPECT_NE(pclSession->dwGetSessionId(), handle::NoSession);
    EXPECT_NE(pclSession->dwGetSessionId(), dwFormerSession);

    CObject clAccess(pclSession, reconnect::DataAccess, "access");
    CObject clLock(pclSession, reconnect::Lock, "lock");
    EXPECT_TRUE(clInfo.bMustReconnect(pclSession, &clAccess));
    clAccess.vxReconnect(&clInfo);
    // Asked again, through an object that depends on it: no second part.
    clAccess.vxReconnect(&clInfo);
    EXPECT_FALSE(clInfo.bMustReconnect(pclSession, &clAccess));
    clLock.vxReconnect(&clInfo);

    std::mutex clMutex;
    std::vector<stPart> astSent;
    clPeer.On(F::Reconnect, [&](const stPeerFrame& stFrame) {
        const std::lock_guard clLock(clMutex);
        astSent = astPartsOf(stFrame);
        // Only the access is answered.
        clPeer.Reply(stFrame, abyStandardReply(2, {abyIdentity(astSent.at(0).qwIdentity) + abyWord(77)}));
    });
    clInfo.xExecute();

    const std::lock_guard clGuard(clMutex);
    ASSERT_EQ(astSent.size(), 2u);
    EXPECT_EQ(astSent[0].dwKind, reconnect::DataAccess);
    EXPECT_EQ(astSent[0].sData, "access");
    EXPECT_EQ(astSent[1].dwKind, reconnect::Lock);
    EXPECT_EQ(astSent[1].sData, "lock");
    EXPECT_NE(astSent[0].qwIdentity, astSent[1].qwIdentity);
    EXPECT_EQ(clAccess.nPatched, 1);
    EXPECT_EQ(clAccess.dwAnswer, 77u);
    EXPECT_EQ(clLock.nPatched, 0);
}

TEST_F(Reconnection, AnAnswerForAnObjectThatTheRequestDidNotNameIsRefused) {
    CScriptedPeer clPeer({eFONC_CS::Reconnection});
    CNAVXConnection* pclSession = pclLost(clPeer);
    CReconnectInfo clInfo;
    pclSession->xReconnect(&clInfo);
    clInfo.xReconnectSession();
    CObject clAccess(pclSession, reconnect::DataAccess, "access");
    clAccess.vxReconnect(&clInfo);
    clPeer.On(F::Reconnect, [&](const stPeerFrame& stFrame) {
        const uint64_t qwSent = astPartsOf(stFrame).at(0).qwIdentity;
        clPeer.Reply(stFrame, abyStandardReply(2, {abyIdentity(qwSent + 1) + abyWord(77)}));
    });
    EXPECT_EQ(clThrownBy([&] { clInfo.xExecute(); }).nGetUserErrorCode(), uint32_t{err::ServerProtocolError});
    EXPECT_EQ(clAccess.nPatched, 0);
}

// A server that calls itself done may still answer some of the objects, and those answers are taken.
TEST_F(Reconnection, TheAnswersOfAReplyAreTakenWhateverItsResult) {
    CScriptedPeer clPeer({eFONC_CS::Reconnection});
    CNAVXConnection* pclSession = pclLost(clPeer);
    CReconnectInfo clInfo;
    pclSession->xReconnect(&clInfo);
    clInfo.xReconnectSession();
    CObject clAccess(pclSession, reconnect::DataAccess, "access");
    CObject clLock(pclSession, reconnect::Lock, "lock");
    clAccess.vxReconnect(&clInfo);
    clLock.vxReconnect(&clInfo);
    clPeer.On(F::Reconnect, [&](const stPeerFrame& stFrame) {
        const uint64_t qwLock = astPartsOf(stFrame).at(1).qwIdentity;
        clPeer.Reply(stFrame, abyStandardReply(reply::Done, {abyIdentity(qwLock) + abyWord(78)}));
    });
    clInfo.xExecute();
    EXPECT_EQ(clLock.nPatched, 1);
    EXPECT_EQ(clLock.dwAnswer, 78u);
    EXPECT_EQ(clAccess.nPatched, 0);
}

TEST_F(Reconnection, NothingIsSentForALiveLinkNorForASessionWhoseObjectsWriteNothing) {
    CScriptedPeer clPeer({eFONC_CS::Reconnection});
    Describe("Office", clPeer);
    CNAVXConnection* pclLive = pclOpen("Office");
    const CVXClient* pclClient = pclLive->pclGetVXClient();
    CReconnectInfo clInfo;
    pclLive->xReconnect(&clInfo);
    clInfo.xReconnectSession();
    CObject clAccess(pclLive, reconnect::DataAccess, "access");
    EXPECT_FALSE(clInfo.bMustReconnect(pclLive, &clAccess));
    clAccess.vxReconnect(&clInfo);
    clInfo.xExecute();
    EXPECT_EQ(pclLive->pclGetVXClient(), pclClient);
    for (const stPeerFrame& stFrame : clPeer.astReceived())
        EXPECT_NE(stFrame.nFunction, static_cast<int16_t>(F::Reconnect));

    // A lost session with no object to restore is opened again, and sends nothing either.
    clPeer.Cut();
    for (int i = 0; i < 2000 && pclClient->bIsSocketOpen() && !pclClient->bIsBroken(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CReconnectInfo clLost;
    pclLive->xReconnect(&clLost);
    clLost.xReconnectSession();
    clLost.xExecute();
    EXPECT_NE(pclLive->pclGetVXClient(), pclClient);
    for (const stPeerFrame& stFrame : clPeer.astReceived())
        EXPECT_NE(stFrame.nFunction, static_cast<int16_t>(F::Reconnect));
}

// The reconnection runs on another thread than the session's own, which may close it meanwhile.
TEST_F(Reconnection, ASessionThatItsContextClosesMeanwhileIsStillThereToReopen) {
    CScriptedPeer clPeer({eFONC_CS::Reconnection});
    CNAVXConnection* pclSession = pclLost(clPeer);
    CReconnectInfo clInfo;
    pclSession->xReconnect(&clInfo);
    clManager().xCloseConnection(pclSession->pclGetConnectionDescription());
    clInfo.xReconnectSession();
    EXPECT_TRUE(pclSession->pclGetVXClient()->bIsSocketOpen());
    clInfo.xExecute();
}

TEST_F(Reconnection, ASessionInATransactionOrAServerWithoutReconnectionRefusesIt) {
    CScriptedPeer clPeer(stCapabilities{});
    CNAVXConnection* pclSession = pclLost(clPeer);
    pclSession->SetTransactionInProgress(true);
    CReconnectInfo clInTransaction;
    EXPECT_EQ(clThrownBy([&] { pclSession->xReconnect(&clInTransaction); }).nGetUserErrorCode(),
              uint32_t{err::ReconnectInTransaction});
    pclSession->SetTransactionInProgress(false);

    CReconnectInfo clInfo;
    pclSession->xReconnect(&clInfo);
    EXPECT_EQ(clThrownBy([&] { clInfo.xReconnectSession(); }).nGetUserErrorCode(),
              uint32_t{err::ServerCannotReconnect});
}

}  // namespace
