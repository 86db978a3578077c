#include "client/RemoteCall.h"
#include "client/SessionFactory.h"
#include "clientcache/CacheManager.h"
#include "items/RecordedPosition.h"
#include "storage/CopyContextInfo.h"
#include "support/PeerSession.h"

namespace {

using Session = CPeerSessionTest;

class CServerPosition final : public CRecordedPositionSimple {
public:
    ePOSITIONTYPE veGetType() const override { return ePOSITIONTYPE::Item; }
    CRecordedPosition* vxpclCopyContext(CContext*, CHashTableBounce*, ICopyContextInfo*, uint32_t) override {
        return nullptr;
    }
};

/// A saved position that a server holds as its object number `dwObject`.
void ReadServerPosition(CServerPosition& clPosition, CVXClient* pclServer, uint32_t dwObject) {
    CRZBuffer clForm;
    clForm << dwObject << uint32_t{0} << uint32_t{0} << int64_t{5} << uint32_t{0} << int32_t{-1} << uint32_t{0}
           << int32_t{0} << uint32_t{0} << uint32_t{0} << int32_t{-1} << int32_t{0} << uint8_t{1};
    clForm.Seek(0);
    ASSERT_TRUE(clPosition.bDeserializeCS(&clForm, pclServer, positionopt::ServerOwned));
}

std::vector<Bytes> aabyPartsSent(const stPeerFrame& stRequest) {
    return aabyPartsOf({stRequest.abyBody.begin() + 4, stRequest.abyBody.end()});
}

TEST_F(Session, CarriesCallsBothWaysUnderEachCipherAndCompression) {
    const std::pair<const char*, uint32_t> astCases[] = {{"", 0},
                                                         {"ENCRYPTION=FAST", 1},
                                                         {"ENCRYPTION=RC5_16", 3},
                                                         {"COMPRESSION=TRUE", 0x10},
                                                         {"ENCRYPTION=FAST;COMPRESSION=TRUE", 0x11},
                                                         {"ENCRYPTION=RC5_16;COMPRESSION=TRUE", 0x13}};
    for (const auto& [pszInfo, dwOptions] : astCases) {
        SCOPED_TRACE(pszInfo);
        CScriptedPeer clPeer;
        clPeer.On(eFUNCTION::PingPong, [&](const stPeerFrame& stRequest) {
            clPeer.Reply(stRequest, abyBlock(stRequest.abyBody) + Bytes{2});
        });
        const auto pclSession = pclOpen(clPeer, pszInfo);
        EXPECT_EQ(LoadLE<uint32_t>(&aabyPartsSent(clPeer.astReceived()[1])[0][5]), dwOptions);

        for (const size_t nSize : {0, 3, 100001}) {
            const Bytes abyData = abyNoise(nSize, 7);
            CSimpleBuffer clEcho;
            EXPECT_EQ(CRemoteCall(pclSession->pclGetVXClient(), eFUNCTION::PingPong, pclSession.get())
                          .Send(std::span(abyData))
                          .dwReply(&clEcho),
                      2u);
            EXPECT_TRUE(Bytes(clEcho.pGetBuffer(), clEcho.pGetBuffer() + clEcho.dwLng()) == abyBlock(abyData));
        }

        clPeer.Call(eCLIENTFUNCTION::TransfertVMCommandWithRet, 9, pclSession->dwGetSessionId(), abyBlock({5, 6}));
        const stPeerFrame stAnswer = clPeer.stNext();
        EXPECT_EQ(std::tuple(stAnswer.nFunction, stAnswer.byCall, stAnswer.dwSession, stAnswer.abyBody),
                  std::tuple(-1, 9, pclSession->dwGetSessionId(), abyBlock({5, 6}) + abyWord(0)));
    }
}

TEST_F(Session, OpensSeveralInOneExchangeWithWhatTheServerAnnounces) {
    CScriptedPeer clPeer(stCapabilities::s_stFirst());
    const auto pclFirst = pclDescribe(clPeer.pszAddress(), "DB_EXIST");
    const auto pclSecond = pclDescribe(clPeer.pszAddress());
    CNAVXConnection* const apclSessions[] = {pclFirst.get(), pclSecond.get()};
    CSessionFactory().xpclGetSession(true, apclSessions, 2);
    const auto pclThird = pclOpen(clPeer);

    const std::vector<stPeerFrame> astFrames = clPeer.astReceived();
    ASSERT_EQ(clPeer.anFunctionsReceived(), (std::vector{11, 7, 8, 7, 8}));
    EXPECT_EQ(astFrames[0].abyBody, abyFromHex("0e000000 0300 0300 ffffffffe00000000000"));
    const std::vector<Bytes> aabyOpening = aabyPartsSent(astFrames[1]);
    ASSERT_EQ(aabyOpening.size(), 4u);
    EXPECT_TRUE(strHex(aabyOpening[2]).ends_with(strHex(Bytes{1} + abyText("01F140030f\t14.00Icb") + Bytes{1})));
    EXPECT_EQ(aabyOpening[3], abyWord(11534336) + abyWord(10485760) + abyWord(1048576));
    const Bytes abyValidation = aabyPartsSent(astFrames[2]).at(1);
    EXPECT_EQ(Bytes(abyValidation.begin() + 28, abyValidation.end()),
              abyFromHex("01 73686f7000 01000000 0100 00000000 00000000 00000000 01000000"));
    EXPECT_EQ(aabyPartsSent(astFrames[3]).size(), 2u) << "the client is described once";

    const CVXClient& clClient = *pclFirst->pclGetVXClient();
    EXPECT_EQ(pclThird->pclGetVXClient(), &clClient);
    EXPECT_STREQ(clClient.pszGetServerGUID(), CScriptedPeer::pszGUID);
    EXPECT_EQ(std::tuple(clClient.dwGetConnectionId(), clClient.dwGetTrameMaxSize(), clClient.dwGetBlockMaxSize()),
              std::tuple(77u, 10485760u, 4096u));
}

TEST_F(Session, KeepsAsMuchOfTheServerIdentifierAsItHasRoomFor) {
    const std::string strLong = std::string(CScriptedPeer::pszGUID) + "overflow";
    const std::tuple<stCapabilities, std::string, const char*, uint32_t> astCases[] = {
        {{eFONC_CS::ServerGUID, eFONC_CS::ConnectionId}, strLong, CScriptedPeer::pszGUID, 77},
        {{eFONC_CS::ServerGUID}, "short", "short", 0},
        {{}, strLong, "", 0},
    };
    for (const auto& [stAnnounced, strIdentifier, pszKept, dwConnection] : astCases) {
        SCOPED_TRACE(strIdentifier);
        CScriptedPeer clPeer(stAnnounced);
        const Bytes abyVersion = Bytes{1, 0, 10, 0} + Bytes(stAnnounced.abyBits.begin(), stAnnounced.abyBits.end());
        clPeer.Answer(eFUNCTION::CheckVersion,
                      abyBlock(abyVersion) + abyBlock(abyMessage({abyText(strIdentifier) + abyWord(77)})) + abyWord(1));
        const auto pclSession = pclOpen(clPeer);
        const CVXClient& clClient = *pclSession->pclGetVXClient();
        EXPECT_STREQ(clClient.pszGetServerGUID(), pszKept);
        EXPECT_EQ(clClient.dwGetConnectionId(), dwConnection);
    }
}

TEST_F(Session, DoesNotCompressForAServerThatCannot) {
    CScriptedPeer clPeer(stCapabilities{});
    EXPECT_FALSE(pclOpen(clPeer, "COMPRESSION=TRUE")->bCompress());
}

TEST_F(Session, AServerWithAWrongProofIsToldNothingMore) {
    CScriptedPeer clPeer;
    const auto pclSession = pclDescribe(clPeer.pszAddress(), "", "another password");
    EXPECT_EQ(nCodeThrownBy([&] { pclSession->xOpen(nullptr); }), 73205u);
    EXPECT_FALSE(pclSession->bUserOpened());
    EXPECT_FALSE(pclSession->pclGetVXClient()->bHasSessionOfContext(0));
    pclSession->xClose();
    EXPECT_EQ(clPeer.anFunctionsReceived(), (std::vector{11, 7}));
    EXPECT_EQ(gpclCacheManager, nullptr);
}

TEST_F(Session, RefusesWhatIsNoProperAnswer) {
    const auto abyVersion = [](const char* pszHex) { return abyBlock(abyFromHex(pszHex)) + abyBlock({}) + abyWord(1); };
    const Bytes abyRefusal = abyMessage({abyErrorPart(73001, "No.")});
    const std::tuple<eFUNCTION, Bytes, uint32_t> astCases[] = {
        {eFUNCTION::CheckVersion, abyVersion("0100 0900"), 73206},
        {eFUNCTION::CheckVersion, abyVersion("0000 6300"), 73206},
        {eFUNCTION::CheckVersion, abyVersion("0200"), 73204},
        {eFUNCTION::CheckVersion, abyVersion("0200 0000 0000 80"), 73204},  // announces an identifier, and has none
        {eFUNCTION::CheckVersion, abyWord(0xFFFFFFFF), 73204},
        {eFUNCTION::CheckVersion, abyBlock({}) + abyBlock(abyRefusal) + abyWord(11), 73001},
        {eFUNCTION::InitConnection, abyStandardReply(2), 73253},
        {eFUNCTION::InitConnection, abyStandardReply(2, {abyWord(1000)}), 73253},
        {eFUNCTION::InitConnection, abyStandardReply(2, {abyBlock({1}) + abyBlock({}) + abyWord(5)}), 73205},
        {eFUNCTION::InitConnection, abyBlock(abyRefusal) + Bytes{11}, 73001},
        {eFUNCTION::ValidateConnection, abyBlock(abyRefusal) + Bytes{11}, 73001},
    };
    for (const auto& [eFunction, abyAnswer, nCode] : astCases) {
        CScriptedPeer clPeer;
        clPeer.Answer(eFunction, abyAnswer);
        EXPECT_EQ(nCodeThrownBy([&] { pclOpen(clPeer); }), nCode) << strHex(abyAnswer);
        EXPECT_EQ(gpclCacheManager, nullptr);
    }
}

TEST_F(Session, ReportsAServerThatIsAbsentOrSilent) {
    EXPECT_EQ(nCodeThrownBy([&] { pclDescribe("")->xOpen(nullptr); }), 73285u);
    EXPECT_EQ(nCodeThrownBy([&] { pclDescribe("127.0.0.1:70000")->xOpen(nullptr); }), 73202u);
    EXPECT_EQ(nCodeThrownBy([&] { pclDescribe("127.0.0.1:1")->xOpen(nullptr); }), 73203u);

    CScriptedPeer clSilent;
    clSilent.On(eFUNCTION::CheckVersion, [](const stPeerFrame&) {});
    const uint32_t nFormer = std::exchange(CVXClient::ms_nTimeout, 50);
    EXPECT_EQ(nCodeThrownBy([&] { pclOpen(clSilent); }), 73250u);
    CVXClient::ms_nTimeout = nFormer;
}

TEST_F(Session, ClosesWithTheNewestRequestsThatTheServerKnows) {
    const std::pair<stCapabilities, std::vector<int>> astCases[] = {
        {{}, {11, 7, 8, 6, 15}},
        {{eFONC_CS::CloseSessionEx}, {11, 7, 8, 6, 16}},
        {{eFONC_CS::CloseSessionEx, eFONC_CS::CloseContextAndSession}, {11, 7, 8, 18}}};
    for (const auto& [stAnnounced, anFunctions] : astCases) {
        CScriptedPeer clPeer(stAnnounced);
        pclOpen(clPeer)->xClose();
        EXPECT_EQ(clPeer.anFunctionsReceived(), anFunctions);
    }
}

TEST_F(Session, ACopyOutlivesItsParent) {
    CScriptedPeer clPeer;
    clPeer.Answer(eFUNCTION::CommitTransaction, abyStandardReply(1));
    auto pclParent = pclOpen(clPeer, "ENCRYPTION=FAST");
    const uint32_t dwSession = pclParent->dwGetSessionId();
    CHashTableBounce clCopies;
    CHashTableBounce clPatched;
    CCopyContextInfo clInfo;
    const auto pclCopy = CRef<CNAVXConnection>::Share(pclParent->vxpclCopyContext(nullptr, &clCopies, &clInfo, 0));
    EXPECT_EQ(pclCopy->dwGetSessionId(), handle::NoSession);
    pclCopy->vxPatchCopyContext(&clPatched, nullptr, false);
    pclParent.Reset();

    CSerialiseClientServeur clBody;
    EXPECT_EQ(pclCopy->pclGetVXClient()->dwCommitTransaction(pclCopy.get(), 4, &clBody), 1u);
    EXPECT_EQ(clPeer.astReceived().back().dwSession, dwSession);
}

TEST_F(Session, EndsWithItsLastAccessesAndTheirPositions) {
    CScriptedPeer clPeer({eFONC_CS::PositionKinds});
    const auto pclSession = pclOpen(clPeer);
    const CClientRef pclHeld(CCacheManager::xOpenVXClient(("\\\\" + std::string(clPeer.pszAddress())).c_str(), ""));
    const uint32_t dwSession = pclSession->dwGetSessionId();
    for (const int32_t nPosition : {2, 3, 2})
        gpclCacheManager->xAddPositionObjectRefToFreeOnServer(pclSession.get(), 9, eREFTYPE::Filter, nPosition, 1);
    const uint32_t adwAccesses[] = {5, 0};
    pclSession->dwAddRef();
    pclSession->dwAddRef();

    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    pclSession->TerminateCS(adwAccesses, &clBody);
    clBody.bTermineSerialisation();
    EXPECT_EQ(abyContentOf(*clBody.pclGetBuffer()),
              abyMessage({Bytes{0, 1, 1} + abyWord(dwSession),
                          abyFromHex("0f 02000000 01 09000000 02000000 02000000 01 09000000 01000000 03000000"),
                          abyWord(5) + abyWord(0)}));
    EXPECT_EQ(std::tuple(pclSession->dwGetRefCount(), pclSession->bUserOpened(), pclHeld->dwGetRefCount()),
              std::tuple(1u, false, 1u));
}

TEST_F(Session, PositionsAreFreedInOneRequestForEachServer) {
    CScriptedPeer aclPeers[2];
    for (CScriptedPeer& clPeer : aclPeers) clPeer.Answer(eFUNCTION::FreePositionObjectRef, abyStandardReply(1));
    const CRef<CNAVXConnection> apclSessions[] = {pclOpen(aclPeers[0]), pclOpen(aclPeers[0]), pclOpen(aclPeers[1])};
    for (const auto& pclSession : apclSessions)
        gpclCacheManager->xAddPositionObjectRefToFreeOnServer(pclSession.get(), 9, eREFTYPE::Item, 0, 1);
    // A position of the first server means nothing to the second, whatever session it is released on.
    CServerPosition clPosition;
    ReadServerPosition(clPosition, apclSessions[0]->pclGetVXClient(), 8);
    clPosition.xAddPositionObjectRefToFreeOnServer(apclSessions[2].get());
    ReadServerPosition(clPosition, apclSessions[2]->pclGetVXClient(), 7);
    clPosition.xAddPositionObjectRefToFreeOnServer(apclSessions[2].get());
    CGarbageCollector::CollectAll();
    EXPECT_EQ(aabyPartsSent(aclPeers[0].astReceived().back()).at(0),
              abyFromHex("0f 02000000 09000000 01000000 09000000 01000000"));
    EXPECT_EQ(aabyPartsSent(aclPeers[1].astReceived().back()).at(0),
              abyFromHex("0f 02000000 07000000 01000000 09000000 01000000"));
}

TEST_F(Session, TheServerHearsOfRetrySettingsThatAreNotTheDefault) {
    CScriptedPeer clPeer({eFONC_CS::RetrySettings});
    clPeer.Answer(eFUNCTION::SetVNbEssais, {1});
    gpclVXManager->SetVNbEssaisLecture(3);
    const auto pclSession = pclOpen(clPeer);
    gpclVXManager->SetVNbEssais(-1);
    ASSERT_EQ(clPeer.anFunctionsReceived(), (std::vector{11, 17, 7, 8, 17}));
    EXPECT_EQ(clPeer.astReceived()[1].abyBody, abyWord(1) + abyWord(3));
    EXPECT_EQ(clPeer.astReceived()[4].abyBody, abyWord(0) + abyWord(2100000000));

    // The setting is sent under the cache manager's lock, which the receive thread wants when the link breaks.
    clPeer.On(eFUNCTION::SetVNbEssais, [&](const stPeerFrame&) { clPeer.Cut(); });
    EXPECT_EQ(nCodeThrownBy([] { gpclVXManager->SetVNbEssais(7); }), 73252u);
}

}  // namespace
