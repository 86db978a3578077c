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
