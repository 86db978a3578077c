// Stored elements and server triggers, as a program puts them on a server, lists, switches and deletes them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "context/ServerRequests.h"
#include "storage/VXError.h"
#include "support/ServerContext.h"
#include "support/TempFolder.h"

namespace {

using ServerElements = CServerContextTest;

Bytes q(uint64_t qwValue) {
    return w(static_cast<uint32_t>(qwValue)) + w(static_cast<uint32_t>(qwValue >> 32));
}

TEST_F(ServerElements, AnElementFromAFileIsLentToTheServer) {
    const CTempFolder clFolder;
    const std::string strPath = clFolder.sWrite("Tools.wdg", "compiled");
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::AddRZL, abyStandardReply(2));
    ASSERT_TRUE(m_pclContext->bUpdateElement("Cnx", "Tools", strPath.c_str(), 7, 0x1122334455, "0123ABCD", 3))
        << sError();
    const Bytes abySent = clPeer.astReceived().back().abyBody;
    ASSERT_GE(abySent.size(), 4u);
    EXPECT_EQ(strHex(Bytes(abySent.begin(), abySent.end() - 4)),
              strHex(w(7) + q(0x1122334455) + t("Tools") + t("3") + t("0123ABCD") + b(4)));
    EXPECT_NE(LoadLE<uint32_t>(abySent.data() + abySent.size() - 4), 0u) << "the content is lent";

    // Without an analysis, a deletion cannot know the element's identifier.
    clPeer.Answer(F::DeleteRZL, abyStandardReply(2));
    ASSERT_TRUE(m_pclContext->bVSupprimeElement("Cnx", "Tools", 7)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(w(7) + q(0x00FFFFFFFFFFFFFF) + t("Tools")));

    clPeer.Answer(F::StoredElementList, t("Tools") + abyStandardReply(2));
    char* pszList = nullptr;
    ASSERT_TRUE(m_pclContext->bVListeElementStocke(&pszList, "Cnx", 0x20 | 0x1000)) << sError();
    EXPECT_EQ(stText(*m_pclContext, true, pszList).strOut, "[Tools]");
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(w(0x1020)));
}

TEST_F(ServerElements, ATriggerSendsItsTablesAndItsCommands) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::AddTrigger, abyStandardReply(2));
    clPeer.Answer(F::ActivateTrigger, abyStandardReply(2));
    clPeer.Answer(F::DropTrigger, abyStandardReply(2));
    clPeer.Answer(F::TriggerList, t("Audit") + abyStandardReply(2));
    const Bytes abyNoGUID(16, 0);

    // "*" stands for the five commands, in their order.
    ASSERT_TRUE(m_pclContext->bVDecritTriggerServeur("Cnx", "Audit", "Check", 2, "CLIENT", "*")) << sError();
    const Bytes abyCommands = w(5) + Bytes{16, 0, 0, 0, 21, 0, 3, 0, 18, 0};
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(t("Audit") + t("Check") + w(0) + abyNoGUID + w(0) +
                     abyBlock(abyMessage({w(1) + abyText("CLIENT") + abyCommands}))));
    ASSERT_TRUE(m_pclContext->bVDecritTriggerServeur("Cnx", "Audit", "Check", 1, "", "VModifie,VSupprime")) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(t("Audit") + t("Check") + w(1) + abyNoGUID + w(0) +
                     abyBlock(abyMessage({w(0) + w(2) + Bytes{16, 0, 21, 0}}))));

    // An empty table list is a count of 0 alone.
    ASSERT_TRUE(m_pclContext->bVActiveTriggerServeur("Cnx", "Audit", "", false)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(t("Audit") + w(0) + abyBlock(abyMessage({w(0)}))));
    ASSERT_TRUE(m_pclContext->bVDetruitTriggerServeur("Cnx", "Audit", "CLIENT")) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(t("Audit") + abyBlock(abyMessage({w(1) + abyText("CLIENT")}))));
    char* pszList = nullptr;
    ASSERT_TRUE(m_pclContext->bVListeTriggerServeur(&pszList, "Cnx", "")) << sError();
    EXPECT_EQ(stText(*m_pclContext, true, pszList).strOut, "[Audit]");
}

TEST_F(ServerElements, WhatCannotBeSentIsRefusedFirst) {
    CScriptedPeer& clOlder = clServer("Old", stPlain);
    const std::tuple<const char*, std::function<bool(CContext&)>, uint32_t> astCases[] = {
        {"a trigger position", [](CContext& c) { return c.bVDecritTriggerServeur("Nowhere", "T", "P", 3, "", "*"); },
         err::InvalidTriggerPosition},
        {"list options",
         [](CContext& c) {
             char* pszList = nullptr;
             return c.bVListeElementStocke(&pszList, "Nowhere", 0x100);
         },
         err::InvalidOption},
        {"an element of the analysis without one", [](CContext& c) { return c.bVUpdateElement("Cnx", "*", 5, 0); },
         err::NoAnalysisOpen},
        {"elements on an older server", [](CContext& c) { return c.bVSupprimeElement("Old", "Tools", 7); },
         err::ServerLacksFunction},
        {"triggers on an older server", [](CContext& c) { return c.bVDetruitTriggerServeur("Old", "T", ""); },
         err::ServerLacksFunction},
        {"a file that names no connection", [](CContext& c) { return c.bVDetruitTriggerServeur("T", "CLIENT", ""); },
         err::SourceUnknown},
    };
    clServer("Cnx", stEvery);
    for (const auto& [pszCase, fnCommand, nCode] : astCases) {
        SCOPED_TRACE(pszCase);
        EXPECT_FALSE(fnCommand(*m_pclContext));
        EXPECT_EQ(nError(), nCode) << sError();
    }
    EXPECT_FALSE(bAnythingAsked(clOlder));
}

}  // namespace

#include "base/RZGUID.h"
#include "platform/analysis/AnalysisWriter.h"

namespace {

/// A context whose analysis has two queries, a collection and a trigger.
class ServerElementsOfAnalysis : public CServerContextTest {
protected:
    ServerElementsOfAnalysis() {
        const std::string strPath = m_clFolder.sPath("shop.rzd");
        xWriteAnalysis(strPath.c_str(),
                       {.sName = "Shop",
                        .sGUID = pszGUID,
                        .astLibraries = {{"Q1", 5, 0x10, 2, "q1"}, {"C1", 7, 0x20, 3, "c1"}, {"Q2", 5, 0x11, 1, "q2"}},
                        .astTriggers = {{"Audit", "Check", 0x30, 4, 1, {0, 16}, {}}}});
        EXPECT_TRUE(m_pclContext->bVOuvreAnalyse(strPath.c_str(), nullptr)) << sError();
    }
    static Bytes abyGUID() {
        CRZGUID clGUID;
        clGUID.ChaineVersGUID(pszGUID);
        const auto* pbyGUID = reinterpret_cast<const uint8_t*>(static_cast<const GUID*>(&clGUID));
        return {pbyGUID, pbyGUID + sizeof(GUID)};
    }
    static constexpr const char* pszGUID = "0123456789ABCDEF0123456789ABCDEF";
    CTempFolder m_clFolder;
};

TEST_F(ServerElementsOfAnalysis, EveryElementOfAKindIsSentInTheAnalysisOrder) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::AddRZL, abyStandardReply(2));
    clPeer.Answer(F::DeleteRZL, abyStandardReply(2));
    ASSERT_TRUE(m_pclContext->bVUpdateElement("Cnx", "*", 5, 1)) << sError();
    std::vector<std::string> astrSent;
    for (const stPeerFrame& stFrame : clPeer.astReceived())
        if (stFrame.nFunction == static_cast<int16_t>(F::AddRZL))
            astrSent.push_back(strHex(Bytes(stFrame.abyBody.begin(), stFrame.abyBody.end() - 4)));
    EXPECT_EQ(astrSent, (std::vector<std::string>{strHex(w(5) + q(0x10) + t("Q1") + t("2") + t(pszGUID) + b(1)),
                                                  strHex(w(5) + q(0x11) + t("Q2") + t("1") + t(pszGUID) + b(1))}));

    // With an analysis, a deletion names the element's identifier.
    ASSERT_TRUE(m_pclContext->bVSupprimeElement("Cnx", "C1", 7)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(w(7) + q(0x20) + t("C1")));
}

TEST_F(ServerElementsOfAnalysis, AnElementIsCheckedByTheIdentifiersThatTheAnalysisGivesIt) {
    CScriptedPeer& clPeer = m_aclPeers.emplace_back(stEvery);
    clPeer.Answer(F::CheckRZL, w(6) + abyStandardReply(2));
    uint32_t dwStatus = 0;
    // The collection is found by its name whatever kind of collection the program says.
    ASSERT_TRUE(m_pclContext->bVCheckElement(clPeer.pszAddress(), "base", "C1", 9, &dwStatus)) << sError();
    EXPECT_EQ(dwStatus, 6u);
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(t("base") + w(7) + q(0x20) + t("C1") + t("3") + t(pszGUID)));
}

TEST_F(ServerElementsOfAnalysis, ATriggerOfTheAnalysisIsDescribedAndChecked) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::AddTrigger, abyStandardReply(2));
    ASSERT_TRUE(m_pclContext->bVDecritTriggerServeur("Cnx", "Audit", nullptr, 0, nullptr, nullptr)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(t("Audit") + t("Check") + w(1) + abyGUID() + w(4) +
                     abyBlock(abyMessage({w(0) + w(2) + Bytes{0, 0, 16, 0}}))));

    clPeer.Answer(F::CheckTrigger, abyStandardReply(2, {w(2) + abyText("Audit") + w(1) + abyText("Gone") + w(0)}));
    uint32_t nCount = 0;
    stTRIGGER_CHECK* pstChecks = nullptr;
    ASSERT_TRUE(m_pclContext->bVCheckTrigger("Cnx", &nCount, &pstChecks)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(abyBlock(abyMessage({abyGUID(), abyText("Audit") + w(4)}))));
    ASSERT_EQ(nCount, 2u);
    EXPECT_EQ(std::tuple(std::string(pstChecks[0].pszName), pstChecks[0].dwStatus, std::string(pstChecks[1].pszName),
                         pstChecks[1].dwStatus),
              std::tuple(std::string("Audit"), 1u, std::string("Gone"), 0u));
    m_pclContext->FreeTriggerCheck(nCount, pstChecks);

    // A count that the reply cannot hold, or a name without its zero, fails the command before anything is made.
    for (const Bytes& abyAnswer : {w(1000000) + abyText("A") + w(1), w(1) + abyOf("Audit")}) {
        SCOPED_TRACE(strHex(abyAnswer));
        clPeer.Answer(F::CheckTrigger, abyStandardReply(2, {abyAnswer}));
        nCount = 9;
        pstChecks = nullptr;
        EXPECT_FALSE(m_pclContext->bVCheckTrigger("Cnx", &nCount, &pstChecks));
        EXPECT_EQ(nError(), err::InternalError) << sError();
        EXPECT_EQ(std::pair(nCount, pstChecks), std::pair(0u, static_cast<stTRIGGER_CHECK*>(nullptr)));
    }
}

}  // namespace
