// The copy of a data file from one server to another, which the client relays.
#include <gtest/gtest.h>

#include "base/LittleEndian.h"
#include "context/ServerRequests.h"
#include "support/ServerContext.h"

namespace {

using ServerCopy = CServerContextTest;

Bytes q(uint64_t qwValue) {
    return w(static_cast<uint32_t>(qwValue)) + w(static_cast<uint32_t>(qwValue >> 32));
}

TEST_F(ServerCopy, AFailedDestinationRaisesItsErrorAndTheSourceCopyStillEnds) {
    const uint32_t nContext = m_pclContext->nGetContextID();
    stCapabilities stOlder = stEvery;
    stOlder.Set(eFONC_CS::FullTextCopy, false);
    // The source's start gives the copy 5, its files and 9 blocks; the older start has no full-text index.
    const std::tuple<const char*, const stCapabilities&, F, Bytes, Bytes> astCases[] = {
        {"a source that copies full-text indexes", stEvery, F::VCopieFichierInitServeurSrc2,
         w(5) + w(1) + w(2) + w(3) + w(4) + w(9), w(1) + w(2) + w(3) + w(4)},
        {"an older source", stOlder, F::VCopieFichierInitServeurSrc, w(5) + w(1) + w(2) + w(4) + w(9),
         w(1) + w(2) + w(0) + w(4)},
    };
    for (const auto& [pszCase, stSource, eStart, abyStarted, abyFiles] : astCases) {
        SCOPED_TRACE(pszCase);
        CScriptedPeer& clFrom = clServer("Src", stSource);
        CScriptedPeer& clTo = clServer("Dst", stEvery, "other");
        clFrom.Answer(eStart, abyStarted + abyStandardReply(2));
        clFrom.Answer(F::VCopieFichierTermServeurSrc, abyStandardReply(1));
        clTo.Answer(F::VCopieFichierVersServeur3, abyStandardReply(11, {abyErrorPart(73001, "Full.")}));

        EXPECT_FALSE(m_pclContext->bVCopieFichier2("Dst", "copy", "Src", "orig", 0, nullptr, nullptr));
        EXPECT_EQ(nError(), 73001u) << sError();

        const auto astFrom = clFrom.astReceived();
        ASSERT_GE(astFrom.size(), 2u);
        EXPECT_EQ(astFrom[astFrom.size() - 2].nFunction, static_cast<int16_t>(eStart));
        EXPECT_EQ(strHex(astFrom[astFrom.size() - 2].abyBody), strHex(w(nContext) + t("orig") + w(0) + w(0)));
        EXPECT_EQ(astFrom.back().nFunction, static_cast<int16_t>(F::VCopieFichierTermServeurSrc));
        EXPECT_EQ(strHex(astFrom.back().abyBody), strHex(w(5)));

        // The destination is told the source's files, the block count and the session it reads them through.
        EXPECT_EQ(clTo.astReceived().back().nFunction, static_cast<int16_t>(F::VCopieFichierVersServeur3));
        const Bytes abySent = clTo.astReceived().back().abyBody;
        ASSERT_EQ(abySent.size(), 67u - 19u + 5u);
        EXPECT_EQ(strHex(Bytes(abySent.begin(), abySent.end() - 4)),
                  strHex(w(nContext) + t("copy") + w(0) + abyFiles + w(0) + q(0) + w(9)));
        const uint32_t dwSource = LoadLE<uint32_t>(abySent.data() + abySent.size() - 4);
        EXPECT_TRUE(dwSource != 0 && dwSource != 0xFFFFFFFF) << dwSource;

        ASSERT_TRUE(m_pclContext->bVFermeConnexion("Src")) << sError();
        ASSERT_TRUE(m_pclContext->bVFermeConnexion("Dst")) << sError();
    }
}

}  // namespace
