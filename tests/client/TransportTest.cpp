/*
 * Runs the client's transport against a scripted peer that reads request frames and sends back
 * whole, damaged or cut replies. The fixture holds one open connection to that peer; dwCall sends
 * a PingPong request and Echo returns its body, so the word sent comes back as the answer. A test
 * that breaks the link goes through ExpectBrokenThenReopen, which puts a new connection into
 * m_pclSession for the next case. The last three tests need no peer: they exercise the worker
 * pool, the garbage collector and the handles lent to a connection directly.
 */
#include <future>

#include "base/AUString.h"
#include "base/WinTypes.h"
#include "client/ComThreadPool.h"
#include "client/RemoteCall.h"
#include "storage/VXError.h"
#include "support/PeerSession.h"

namespace {

class Transport : public CPeerSessionTest {
protected:
    /// Sends a word, and gives back the word that the reply begins with.
    uint32_t dwCall(uint32_t dwValue = 0, size_t nPadding = 0) {
        uint32_t dwAnswer = 0;
        const Bytes abyPadding(nPadding);
        CRemoteCall(m_pclSession->pclGetVXClient(), eFUNCTION::PingPong, m_pclSession.get())
            .Send(dwValue, std::span(abyPadding))
            .dwReply(&dwAnswer);
        return dwAnswer;
    }

    void Echo(const stPeerFrame& stRequest) { m_clPeer.Reply(stRequest, stRequest.abyBody); }

    /// Checks that a broken link is lost for good, closes without a word, and gives way to a new one.
    void ExpectBrokenThenReopen(const char* pszInfo = "") {
        // The old session stays in m_pclSession until the last line, so the broken client still
        // exists when the two addresses are compared. If it were released first, the new client
        // could be given the same address.
        CVXClient* pclBroken = m_pclSession->pclGetVXClient();
        CSerialiseClientServeur clBody;
        EXPECT_FALSE(m_pclSession->bValidConnection());
        EXPECT_EQ(pclBroken->dwCloseContext(1, &clBody), 13u);
        EXPECT_NE(nCodeThrownBy([&] { dwCall(); }), 0u);
        auto pclNew = pclOpen(m_clPeer, pszInfo);
        EXPECT_NE(pclNew->pclGetVXClient(), pclBroken);
        m_pclSession = pclNew;
    }

    // The error goes through the translation made for the user before it is compared, so different
    // internal codes count as a lost link as long as they translate to Disconnected.
    template <class Action>
    static bool bLosesTheLink(Action action) {
        CXError clError = clThrownBy(action);
        return __nTransformUserErrorCodeForUser(&clError) == usererr::Disconnected;
    }

    // Declared before the session because the session's initialiser connects to it. Members are
    // destroyed in reverse order, so the session also goes before the peer.
    CScriptedPeer m_clPeer;
    CRef<CNAVXConnection> m_pclSession = pclOpen(m_clPeer);
};

TEST_F(Transport, FieldsTakeTheFormOfTheirType) {
    // The reply is a single byte, 0xFF. dwReply gives it back as 0xFFFFFFFF, as a signed byte of
    // -1 widens to a word.
    m_clPeer.Answer(eFUNCTION::PingPong, {0xFF});
    const GUID stId{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    CSerialiseClientServeur clEmpty;
    const char* const pszNone = nullptr;
    EXPECT_EQ(CRemoteCall(m_pclSession->pclGetVXClient(), eFUNCTION::PingPong, m_pclSession.get())
                  .Send(int8_t{-2}, int64_t{-1}, pszNone, "", "a", &clEmpty, &stId, CAUStringManip("b"),
                        CAUStringManip(L"\U0001F600"), CAUStringManip(static_cast<const wchar_t*>(nullptr)))
                  .dwReply(),
              0xFFFFFFFFu);
    // A null text is a zero length alone, while an empty one has length 1 for its terminator, and
    // "a" has length 2. A CAUStringManip puts one byte before its length, 00 for narrow text and
    // 01 for wide text, and keeps that byte when the text is null.
    EXPECT_EQ(m_clPeer.astReceived().back().abyBody,
              abyFromHex("fe ffffffffffffffff 00000000 0100000000 020000006100 00000000 01000000 0200 0300 "
                         "0405060708090a0b 00 020000006200 01 04000000 00f60000 01 00000000"));
}

TEST_F(Transport, AReplyThatDoesNotFitFailsItsCallAlone) {
    // The 9 lies behind the terminator of "ab", so the text read must end before it. The second
    // text is an empty block, which comes back as a null pointer.
    const Bytes abyWhole = abyWord(7) + abyBlock(abyText("ab") + Bytes{9}) + abyBlock({}) + abyBlock(abyText("c")) +
                           abyStandardReply(1, {{42}});
    uint32_t dwTransaction = 0;
    char* apszTexts[3] = {};
    CSerialiseClientServeur clBody;
    const auto nCodeFor = [&](const Bytes& abyReply) {
        m_clPeer.Answer(eFUNCTION::InterruptedTransaction, abyReply);
        return nCodeThrownBy([&] {
            m_pclSession->pclGetVXClient()->dwInterruptedTransaction(m_pclSession.get(), 1, &dwTransaction, apszTexts,
                                                                     apszTexts + 1, apszTexts + 2, &clBody);
        });
    };
    // Tries each proper prefix of the good reply, from no bytes at all to one byte short. The
    // calls share one connection without reopening it, so a reply that cannot be decoded must
    // leave the link usable.
    for (auto itEnd = abyWhole.begin(); itEnd != abyWhole.end(); ++itEnd)
        EXPECT_EQ(nCodeFor({abyWhole.begin(), itEnd}), 73253u);
    // The text "a" comes without its terminator. The eight zero bytes are the lengths of the two
    // other texts, so the missing terminator is what gets the reply refused.
    EXPECT_EQ(nCodeFor(abyWord(7) + abyBlock({'a'}) + Bytes(8) + abyStandardReply(1)), 73253u);
    // The outputs stay untouched after the failures, although many of the cut replies held a
    // complete first word or first text.
    EXPECT_TRUE(dwTransaction == 0 && !apszTexts[0]);

    clBody.InitSerialisation(100);
    ASSERT_EQ(nCodeFor(abyWhole), 0u);
    EXPECT_TRUE(dwTransaction == 7 && !apszTexts[1]);
    // The texts given back belong to the caller, and the heap pointer releases them after the
    // comparison.
    EXPECT_STREQ(CHeapPtr<char>(apszTexts[0]).get(), "ab");
    EXPECT_STREQ(CHeapPtr<char>(apszTexts[2]).get(), "c");
    EXPECT_EQ(abyContentOf(*clBody.pclGetBuffer()), abyMessage({{42}}));
}

TEST_F(Transport, MoreCallersThanCallNumbersEachGetTheirOwnReply) {
    // A call number is one byte and 0 is not used, so at most 255 calls can be pending at once.
    // With 300 callers, 45 have to wait until a number becomes free.
    constexpr uint32_t nCallers = 300;
    std::vector<std::future<bool>> aclCallers;
    for (uint32_t i = 0; i < nCallers; ++i)
        aclCallers.push_back(std::async(std::launch::async, [this, i] {
            // The calls of one caller follow each other, and a wrong answer stops the chain. The
            // peer's loop below counts on three requests from each caller, 900 in total.
            return dwCall(i) == i && dwCall(i + 1000, 5000) == i + 1000 && dwCall(i + 2000) == i + 2000;
        }));

    // Sorted from the highest number down, so the held requests are answered in an order that has
    // nothing to do with their arrival. A client that matched replies by order would mix them up.
    std::map<uint8_t, stPeerFrame, std::greater<>> mapPending;
    for (int i = 0; i < 255; ++i) {
        const stPeerFrame stRequest = m_clPeer.stNext();
        // No request has been answered yet, so a number that comes twice would belong to two
        // pending calls.
        EXPECT_TRUE(stRequest.byCall != 0 && mapPending.emplace(stRequest.byCall, stRequest).second);
    }
    for (const auto& [byCall, stRequest] : mapPending) Echo(stRequest);
    for (uint32_t i = 255; i < 3 * nCallers; ++i) Echo(m_clPeer.stNext());
    for (auto& clCaller : aclCallers) EXPECT_TRUE(clCaller.get());
}

TEST_F(Transport, ACutWakesThosePendingAndThoseWaitingForANumber) {
    std::vector<std::future<bool>> aclCallers;
    for (int i = 0; i < 270; ++i)
        aclCallers.push_back(std::async(std::launch::async, [this] { return bLosesTheLink([this] { dwCall(); }); }));
    // Reading 255 requests first makes sure that all numbers are taken when the link is cut. The
    // other 15 callers are then without a number, and must be woken as well.
    for (int i = 0; i < 255; ++i) m_clPeer.stNext();
    m_clPeer.Cut();
    for (auto& clCaller : aclCallers) EXPECT_TRUE(clCaller.get());
    ExpectBrokenThenReopen();
}

TEST_F(Transport, ALinkCutAtAnyPointOfACallFailsIt) {
    // A header has 19 bytes: the cuts fall inside it, right behind it, one byte into the body and
    // deep in the body. Even 8000000 is short of the whole, since the header and the value come on
    // top of the padding.
    for (const size_t nRead : {1, 19, 20, 100000, 8000000}) {
        m_clPeer.CutAfter(nRead);
        EXPECT_TRUE(bLosesTheLink([&] { dwCall(0, 8000000); })) << nRead << " bytes of the request";
        ExpectBrokenThenReopen();
    }
    // Goes from no byte of the reply to 26, so the cut falls at each place in the header and then
    // in the first 7 bytes of the body.
    for (size_t nSent = 0; nSent < 19 + 8; ++nSent) {
        m_clPeer.On(eFUNCTION::PingPong, [this, nSent](const stPeerFrame& stRequest) {
            Bytes abyReply = m_clPeer.abyEncode({-1, stRequest.byCall, stRequest.dwSession, stRequest.abyBody});
            abyReply.resize(nSent);
            m_clPeer.SendRaw(abyReply);
            m_clPeer.Cut();
        });
        EXPECT_EQ(nCodeThrownBy([&] { dwCall(); }), 73252u) << nSent << " bytes of the reply";
        ExpectBrokenThenReopen();
    }
}

TEST_F(Transport, ABadFrameEndsTheConnection) {
    const auto Relength = [](uint32_t dwLength) {
        return [dwLength](stFrameHeader& stHeader, Bytes&) { stHeader.dwTotalLength = dwLength; };
    };
    // Each case names a text to look for in the debug message, the damage and the expected user
    // code. An empty text is found in any message, so those cases check the code alone. A total
    // length of 18 is one byte less than the header itself.
    const std::tuple<const char*, std::function<void(stFrameHeader&, Bytes&)>, uint32_t> astCases[] = {
        {"97031", [](stFrameHeader& stHeader, Bytes&) { stHeader.nFunction = 15; }, 73253},
        {"97031", [](stFrameHeader& stHeader, Bytes&) { stHeader.nFunction = 1017; }, 73253},
        {"97033", [](stFrameHeader& stHeader, Bytes&) { ++stHeader.dwBodyChecksum; }, 73253},
        {"97034", [](stFrameHeader& stHeader, Bytes&) { stHeader.nFunction = -2; }, 73253},
        {"97030", [](stFrameHeader&, Bytes&) {}, 73253},
        {"", [](stFrameHeader& stHeader, Bytes&) { ++stHeader.byCallNumber; }, 73253},
        {"", [](stFrameHeader& stHeader, Bytes&) { ++stHeader.dwSessionId; }, 73253},
        {"", [](stFrameHeader&, Bytes& abyFrame) { abyFrame[19] = 0x55; }, 73253},  // the method of the compression
        {"", Relength(18), 73253},
        {"", Relength(0xFFFFFFFF), usererr::OutOfMemory},
    };
    m_pclSession = pclOpen(m_clPeer, "COMPRESSION=TRUE");
    for (const auto& [pszSite, fnDamage, nCode] : astCases) {
        // The init captures copy the structured bindings, so the handler owns its damage function
        // and refers to no loop variable.
        m_clPeer.On(eFUNCTION::PingPong, [this, pszSite = pszSite, fnDamage = fnDamage](const stPeerFrame& stRequest) {
            Bytes abyFrame = m_clPeer.abyEncode({-1, stRequest.byCall, stRequest.dwSession, stRequest.abyBody});
            stFrameHeader stHeader;
            stHeader.bLoad(abyFrame.data());
            fnDamage(stHeader, abyFrame);
            stHeader.Store(abyFrame.data());
            // Changed after Store has written the header, so nothing that Store computed takes
            // this byte into account. The other cases change the fields before Store, or a byte of
            // the body.
            if (pszSite == std::string("97030")) ++abyFrame[11];
            m_clPeer.SendRaw(abyFrame);
        });
        const CXError clError = clThrownBy([&] { dwCall(); });
        EXPECT_EQ(clError.nGetUserErrorCode(), nCode) << clError.pszGetDebugMessage();
        EXPECT_NE(std::strstr(clError.pszGetDebugMessage(), pszSite), nullptr) << clError.pszGetDebugMessage();
        ExpectBrokenThenReopen("COMPRESSION=TRUE");
    }
}

TEST_F(Transport, AServerCallThatFailsIsAnsweredOrDropped) {
    const uint32_t dwSession = m_pclSession->dwGetSessionId();
    m_clPeer.Call(eCLIENTFUNCTION::SendRZLBlock, 1, dwSession + 1, Bytes(12));
    m_clPeer.Call(eCLIENTFUNCTION::NotificationFromServer, 2, 0, {1});
    m_clPeer.Call(eCLIENTFUNCTION::SendRZLBlock, 3, dwSession, Bytes(11));
    // Calls 1 and 2 name a wrong session and session 0. That the first frame to come back belongs
    // to call 3 shows that neither was answered.
    const stPeerFrame stFailure = m_clPeer.stNext();
    EXPECT_EQ(stFailure.byCall, 3);
    // The last word of the answer is 11, the length of the body that was refused. A body of 12
    // bytes is accepted below, on the same connection.
    EXPECT_EQ(LoadLE<uint32_t>(&stFailure.abyBody.back() - 3), 11u);
    EXPECT_EQ(aabyPartsOf({stFailure.abyBody.begin() + 4, stFailure.abyBody.end() - 4}).at(0).at(0), 1);

    m_clPeer.Call(eCLIENTFUNCTION::SendRZLBlock, 4, dwSession, Bytes(12));
    EXPECT_EQ(m_clPeer.stNext().abyBody, abyWord(0) + abyWord(1));
}

TEST_F(Transport, AServerThatStopsFailsThePendingCall) {
    for (const auto eStop : {eCLIENTFUNCTION::StopServerNotifAsync, eCLIENTFUNCTION::StopServerNotif}) {
        // The peer sends a stop call in place of the reply, so the pending call can end only
        // through the stop.
        m_clPeer.On(eFUNCTION::PingPong, [this, eStop](const stPeerFrame& stRequest) {
            m_clPeer.Call(eStop, 1, stRequest.dwSession, abyBlock({}));
        });
        EXPECT_EQ(nCodeThrownBy([&] { dwCall(); }), 73252u);
        ExpectBrokenThenReopen();
    }
}

TEST_F(Transport, AConnectionEndsUnderAStreamOfServerCalls) {
    for (int nRound = 0; nRound < 20; ++nRound) {
        const uint32_t dwSession = m_pclSession->dwGetSessionId();
        for (int i = 0; i < 20; ++i) m_clPeer.Call(eCLIENTFUNCTION::SendRZLBlock, 1, dwSession, Bytes(12));
        // Closes while server calls may still be arriving or running. The pool must be gone as
        // soon as Reset returns, and the rounds repeat this with different timing.
        m_pclSession.Reset();
        EXPECT_EQ(gpclVXManager->pclGetComThreadPool(), nullptr);
        m_pclSession = pclOpen(m_clPeer);
    }
}

TEST(WorkerPool, ShrinksTowardsWhatWasNeeded) {
    const std::tuple<size_t, size_t, size_t> astCases[] = {{20, 0, 17}, {12, 10, 11}, {11, 10, 11}, {2, 0, 2}};
    for (const auto& [nWorkers, nPeak, nLeft] : astCases) {
        CComThreadPool clPool;
        clPool.xInit();
        std::vector<CThreadInfo*> apclBusy(nWorkers);
        for (CThreadInfo*& pclWorker : apclBusy) pclWorker = clPool.pclReserveThread();
        // Ends the workers from index nPeak on, which leaves the first nPeak busy. With 12 workers
        // and a peak of 10, two become idle.
        for (size_t i = nPeak; i < nWorkers; ++i) clPool.EndOfThread(apclBusy[i]);
        // The first ReSize must drop nobody, since all workers were reserved since the pool began.
        // The second drops part of the idle ones: 20 workers with none busy become 17, while 2
        // stay 2.
        clPool.ReSize();
        EXPECT_EQ(clPool.nGetWorkerCount(), nWorkers);
        clPool.ReSize();
        EXPECT_EQ(clPool.nGetWorkerCount(), nLeft);
    }
}

TEST(GarbageCollector, WakesForAnEarlierDeadlineAndSurvivesAFailure) {
    struct CPool : IGarbageInfo {
        using IGarbageInfo::_Schedule;
        void ReSize() override {
            // Posts before it throws, otherwise the test could not see that the call took place.
            clCalled.Post();
            throw std::runtime_error("failed");
        }
        CRZSem clCalled{0, 1};
    } clPool;
    CGarbageCollector::Register(&clPool);
    clPool._Schedule(600);
    // The second turn shows that the collector still serves the pool after ReSize has thrown. In
    // both turns nothing may happen until _Schedule(0) brings the deadline forward.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(clPool.clCalled.WaitTimeout(20), sem::Timeout);
        clPool._Schedule(0);
        EXPECT_EQ(clPool.clCalled.WaitTimeout(20000), sem::Ok);
    }
    // The pool is a local object, so it must leave the collector before it is destroyed.
    CGarbageCollector::Unregister(&clPool);
}

TEST(Handles, LendForOnePurposeToOneConnectionUntilTheLastUseEnds) {
    const CVXClient aclClients[2];
    const CSimpleBuffer clLibrary;
    CHandle clLent(handle::Library, aclClients, &clLibrary);
    const uint32_t dwNumber = clLent.dwGet();
    EXPECT_FALSE(CHandleUse(handle::Library, aclClients + 1, dwNumber));
    EXPECT_FALSE(CHandleUse(handle::MemoToSend, aclClients, dwNumber));

    // Declared outside the block on purpose. The future of std::async waits in its destructor;
    // inside the block it would be destroyed before pclUsed, and wait for a Reset that itself
    // waits for pclUsed.
    std::future<void> clTakenBack;
    {
        const CHandleUse pclUsed(handle::Library, aclClients, dwNumber);
        EXPECT_EQ(pclUsed.get(), &clLibrary);
        clTakenBack = std::async(std::launch::async, [&] { clLent.Reset(); });
        // Reset must still be blocked after 30 ms, because pclUsed holds the handle until the
        // block ends.
        EXPECT_EQ(clTakenBack.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    }
    clTakenBack.get();
    EXPECT_FALSE(CHandleUse(handle::Library, aclClients, dwNumber));
}

}  // namespace
