#include "base/AUString.h"
#include "clientcache/ActionClient.h"
#include "items/Record.h"
#include "support/PeerSession.h"

namespace {

/// A message that holds these bytes, with the cursor on the first.
struct CReceived : CSerialiseClientServeur {
    explicit CReceived(const Bytes& abyContent) {
        SetContent(abyContent.data(), static_cast<uint32_t>(abyContent.size()));
        m_clBuffer.Seek(0);
    }
};

TEST(Message, HasItsHeaderWordsAndNoTraceOfADroppedPart) {
    CSimpleBuffer clTarget;
    CSerializeRPC clMessage;
    clMessage.InitSerialisation(1, 2, &clTarget);
    clMessage.AddPart([](CRZBuffer& clPart) { clPart << uint8_t{7}; });
    clMessage.AddPart([](CRZBuffer&) {});
    *clMessage.pclGetBufferPourAjoutPartie() << uint64_t{9};
    clMessage.bAnnuleBufferPourAjoutPartie();
    clMessage.bTermineSerialisation();
    EXPECT_EQ(strHex({clTarget.pGetBuffer(), clTarget.dwLng()}), "010000000200000002000000010000000700000000");

    CSerializeRPC clRead;
    ASSERT_TRUE(clRead.bDeserialisation(&clTarget) && clRead.bVerifieEntete(1, 2));
    int nPart = -1;
    EXPECT_TRUE(clRead.bEnumPartie(&nPart, 7) && nPart == 0 && !clRead.bEnumPartie(&nPart, 7));
    EXPECT_EQ(nCodeThrownBy([&] { clRead.pclGetRZBufferPartie(2, true); }), 73253u);
    for (const char* pszHex : {"ffffffff", "01000000 05000000 01", "0100"})
        EXPECT_EQ(nCodeThrownBy([&] { CReceived(abyFromHex(pszHex)).bDeserialisation(); }), 73253u) << pszHex;
}

TEST(Message, ValuesAreReadSafelyAndWrittenBack) {
    const std::pair<const char*, const char*> astCases[] = {
        {"0000 00000000", nullptr},
        {"0805 04000000 2a000000", nullptr},
        {"1000 06000000 610062006300", nullptr},
        {"6e00 04000000 6100ac20", nullptr},
        {"1300 03000000 610062", nullptr},
        {"1200 02000000 6162", nullptr},
        {"1800 08000000 3230303130323033", nullptr},
        {"0900 01000000 05", "0900 08000000 0500000000000000"},
        {"1d00 02000000 0102", "1c00 02000000 0102"},
        {"4d00 01000000 01", "0000 00000000"},
        {"6c00 08000000 0102030405060708", ""},
        {"1c00 ffffffff 01", ""},
    };
    for (const auto& [pszReceived, pszWritten] : astCases) {
        CAny clValue;
        CRZBuffer clWritten;
        const uint32_t nCode = nCodeThrownBy([&, pszHex = pszReceived] {
            CSerializeRPC::bDeserializeCAny(CReceived(abyFromHex(pszHex)).pclGetBuffer(), &clValue, 0);
            CSerializeRPC::bSerializeCAny(&clWritten, &clValue, 0);
        });
        const Bytes abyExpected = abyFromHex(pszWritten ? pszWritten : pszReceived);
        EXPECT_EQ(nCode, abyExpected.empty() ? 73253u : 0u) << pszReceived;
        EXPECT_EQ(strHex(abyContentOf(clWritten)), strHex(abyExpected));
    }
}

TEST(Message, TextsOfEitherWidth) {
    const std::pair<CAUStringManip, const char*> astCases[] = {
        {nullptr, "00"}, {"ab", "01616200"}, {L"a\u20AC", "036100ac200000"}, {L"", "030000"}};
    for (const auto& [clText, pszHex] : astCases) {
        CReceived clMessage(abyFromHex(pszHex));
        CAUStringManip clRead;
        CKLDSTR sStorage;
        CSerialiseClientServeur::DeserialiseAUStringManip(clMessage.pclGetBuffer(), clRead, &sStorage);
        for (const CAUStringManip& clEither : {clText, clRead}) {
            CRZBuffer clWritten;
            CSerialiseClientServeur::SerialiseAUStringManip(&clWritten, clEither);
            EXPECT_EQ(strHex(abyContentOf(clWritten)), pszHex);
        }
    }
}

TEST(Message, AnErrorKeepsEveryFieldThatTheFlagsAllow) {
    const Bytes abyLeaf =
        abyFromHex("00 02000000 05000000 00000000 00000000 00 00 00 00000000 00 0000 00 00 00") + Bytes(8);
    const Bytes abyError =
        abyText("RZVX") + abyText("1") + abyFromHex("03000000 d4110100 64000000 0d000000") + abyText("system") +
        abyText("user") + abyText("100%s") + abyWord(8) + abyText("caption") + Bytes{3, 0} + abyText("function") +
        Bytes{2} + abyText("object") +
        abyFromHex("04000000 0c000000 0100000002000000 10000000 ffffffff 06000000 7400 16000000 6300") + abyWord(2) +
        abyLeaf + abyLeaf;
    CXError clError;
    CSerializeRPC::bDeserializeErreur(CReceived(abyError).pclGetBuffer(), &clError, 0x3000);
    EXPECT_EQ(std::tuple(clError.nGetUserErrorCode(), clError.dwGetSystemErrorCode(), clError.wGetTraitmentLine()),
              std::tuple(70100u, 13u, 3));
    CRZBuffer clWritten;
    CSerializeRPC::bSerializeErreur(&clWritten, &clError, 0x3000);
    EXPECT_EQ(strHex(abyContentOf(clWritten)), strHex(abyError));

    for (auto itEnd = abyError.begin(); itEnd != abyError.end(); ++itEnd) {
        CXError clCut;
        CReceived clMessage(Bytes(abyError.begin(), itEnd));
        EXPECT_EQ(nCodeThrownBy([&] { CSerializeRPC::bDeserializeErreur(clMessage.pclGetBuffer(), &clCut, 0x3000); }),
                  73253u);
    }
}

TEST(Message, AServerErrorIsAlwaysAFailureThatNamesTheServer) {
    const auto clRaised = [](const Bytes& abyPart) {
        return clThrownBy([&] { CReceived(abyMessage({abyPart})).xTraiteError(nullptr, "srv"); });
    };
    for (const auto& [dwSent, dwRaised] : {std::pair(1u, 3u), {0x40000001u, 3u}, {2u, 2u}}) {
        const CXError clError = clRaised(abyErrorPart(70100, "Locked.", dwSent));
        EXPECT_EQ(clError.eGetErrorLevel(), eERRORLEVEL{dwRaised});
        EXPECT_EQ(clError.nGetErrorId(0), 3496u);
        EXPECT_STREQ(clError.pszGetInfo(EIT_SERVEURCS), "srv");
    }
    EXPECT_STREQ(clRaised(abyErrorPart(75104, "Own words.")).pszGetUserMessage(), "Own words.");

    Bytes abyLevel = abyErrorPart(1, "");
    abyLevel.erase(abyLevel.begin());
    abyLevel[abyLevel.size() - 4] = 1;
    Bytes abyEndless = {1};
    for (int i = 0; i < 100000; ++i) abyEndless.insert(abyEndless.end(), abyLevel.begin(), abyLevel.end());
    EXPECT_EQ(clRaised(abyEndless).nGetUserErrorCode(), 73253u);
}

TEST(Message, AnObjectOfAnotherClassIsRefused) {
    const auto pclRead = [](uint8_t byKind) {
        return CSerialiseClientServeur::pclDeserializeObjectCS<CRecord>(CReceived({byKind}).pclGetBuffer(), nullptr, 0);
    };
    EXPECT_EQ(pclRead(40), nullptr);
    for (const uint8_t byKind : {2, 5, 25, 30, 33}) EXPECT_EQ(nCodeThrownBy([&] { pclRead(byKind); }), 73253u);
}

TEST(ActionClient, ComesWithItsSenderAndValuesButNeverAsALocalOne) {
    CReceived clBody(
        abyMessage({abyFromHex("6100 6200 00 00 6500"), abyFromHex("0f 02000000 0f 0800 04000000 07000000 00")}));
    const CActionClient clAction(action::Message, &clBody);
    EXPECT_STREQ(clAction.clGetClientInfo().Fichier.pszGetString(), "e");
    ASSERT_EQ(clAction.nGetNbValues(), 2u);
    EXPECT_TRUE(clAction.pclGetValues()[0].Get<int32_t>() == 7 && clAction.pclGetValues()[1].bIsNull());
    EXPECT_EQ(nCodeThrownBy([&] { CActionClient(action::Local, &clBody); }), 73253u);

    CActionClient clGivenUp(nullptr, "window", 0);
    EXPECT_FALSE(clGivenUp.bAwait(1) || clGivenUp.bTake());
}

}  // namespace
