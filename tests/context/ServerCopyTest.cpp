// The copies of a data file to a server: from the client, and from another server, which the client relays.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "base/GaugeControl.h"
#include "base/LittleEndian.h"
#include "context/ServerRequests.h"
#include "platform/analysis/AnalysisWriter.h"
#include "support/ServerContext.h"
#include "support/TempFolder.h"
#include "values/Any.h"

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

// The index goes whenever the low byte of the options asks for it, whatever the bits above; a rebuild on the server
// counts four tenths more of the gauge.
TEST_F(ServerCopy, AnUploadSendsTheIndexAndCountsItsBlocksByTheLowByteOfTheOptions) {
    const CTempFolder clFolder;
    const std::string sAnalysis = clFolder.sPath("words.rzd");
    using enum eVXTYPES;
    xWriteAnalysis(
        sAnalysis.c_str(),
        {.sName = "Words",
         .sGUID = "00112233445566778899AABBCCDDEEFF",
         .astFiles = {{.sName = "T", .sDirectory = clFolder.sPath(), .astItems = {{"N", I4, 0, keyword::Unique}}}}});
    ASSERT_TRUE(m_pclContext->bVOuvreAnalyse(sAnalysis.c_str(), nullptr)) << sError();
    ASSERT_TRUE(m_pclContext->bVCreation("T", nullptr)) << sError();
    for (int32_t n = 1; n <= 40; ++n) {
        CAny clN;
        clN.SetI4(n);
        ASSERT_TRUE(m_pclContext->bVVersRubrique("T", 1, -1, nullptr, &clN) && m_pclContext->bVAjoute("T", 0))
            << sError();
    }
    ASSERT_TRUE(m_pclContext->bVFerme(""));

    stCapabilities stOlder = stEvery;
    stOlder.Set(eFONC_CS::FullTextCopy, false);
    CScriptedPeer& clTo = clServer("Dst", stOlder);
    clTo.Answer(F::VCopieFichierVersServeur, abyStandardReply(1));
    constexpr uint32_t dwBlock = 64;
    pclOpen("Dst")->pclGetVXClient()->SetBlockMaxSize(dwBlock);
    const auto nBlocksOf = [&](const char* pszFile) {
        return static_cast<uint32_t>((std::filesystem::file_size(clFolder.sPath(pszFile)) + dwBlock) / dwBlock);
    };
    const uint32_t nData = nBlocksOf("t.fic");
    const uint32_t nIndex = nBlocksOf("t.ndx");
    ASSERT_GE(nData + nIndex, 4u) << "the factor must show";

    // Options, whether the index goes, the block count.
    const std::tuple<uint32_t, bool, uint32_t> astCases[] = {
        {0x000, true, nData + nIndex},   {0x100, true, nData + nIndex},   {0x001, false, nData},
        {0x002, false, nData * 14 / 10}, {0x102, false, nData * 14 / 10},
    };
    for (const auto& [dwOptions, bIndex, nBlocks] : astCases) {
        SCOPED_TRACE(dwOptions);
        CGaugeControl clGauge;
        ASSERT_TRUE(m_pclContext->bVCopieFichier2("Dst", "copy", nullptr, clFolder.sPath("t.fic").c_str(), dwOptions,
                                                  &clGauge, nullptr))
            << sError();
        const stPeerFrame stSent = clTo.astReceived().back();
        ASSERT_EQ(stSent.nFunction, static_cast<int16_t>(F::VCopieFichierVersServeur));
        const Bytes& abyBody = stSent.abyBody;
        const size_t oFiles = 4 + t("copy").size();
        ASSERT_EQ(abyBody.size(), oFiles + 12 + 4 + 8 + 4 + 4);
        EXPECT_NE(LoadLE<uint32_t>(abyBody.data() + oFiles), 0u);
        EXPECT_EQ(LoadLE<uint32_t>(abyBody.data() + oFiles + 4) != 0, bIndex);
        EXPECT_EQ(LoadLE<uint32_t>(abyBody.data() + oFiles + 12), dwOptions);
        EXPECT_EQ(LoadLE<uint32_t>(abyBody.data() + oFiles + 24), nBlocks);
    }
}

}  // namespace
