// The regeneration of a data file on its server: the request that each form sends, and what the program gets back.
#include <gtest/gtest.h>

#include "base/GaugeControl.h"
#include "client/Capabilities.h"
#include "storage/VXError.h"
#include "support/ServerContext.h"

namespace {

using F = eFUNCTION;
using Regeneration = CServerContextTest;

Bytes w(uint32_t dwValue) {
    return abyWord(dwValue);
}
// A null text is written as a single word of 0, so `t(nullptr)` is what the tests expect for an
// argument that was not given.
Bytes t(const char* pszText) {
    return pszText ? abyBlock(abyText(pszText)) : w(0);
}

// The set starts from `s_stFirst()` and turns three fields off, so despite its name it does not
// hold every capability. Regeneration is left as the start set has it.
const stCapabilities stEvery = [] {
    stCapabilities stResult = stCapabilities::s_stFirst();
    for (const eFONC_CS eField : {eFONC_CS::ErrorOrigin, eFONC_CS::ErrorContext, eFONC_CS::StringFlags})
        stResult.Set(eField, false);
    return stResult;
}();
// Differs from `stEvery` by one field, so a refusal met under this set comes from the missing
// regeneration. It copies `stEvery` during initialisation, which runs in order of definition, and
// so must stay below it.
const stCapabilities stWithout = [] {
    stCapabilities stResult = stEvery;
    stResult.Set(eFONC_CS::Regeneration, false);
    return stResult;
}();

/// The request's body up to the identifiers of the gauges, which the client cache gives.
Bytes abyBeforeGauges(const stPeerFrame& stFrame) {
    // Drops the last 16 bytes, the two 64-bit identifiers, whose values a test cannot know in
    // advance. The body must hold at least those 16 bytes.
    return Bytes(stFrame.abyBody.begin(), stFrame.abyBody.end() - 2 * sizeof(uint64_t));
}

// Looks for this one function among those received, so other requests that reach the peer do not
// count.
bool bAnythingAsked(CScriptedPeer& clPeer) {
    for (const int nFunction : clPeer.anFunctionsReceived())
        if (nFunction == static_cast<int>(F::VRegenereFichier)) return true;
    return false;
}

TEST_F(Regeneration, TheServerIsAskedWithEveryArgumentAndTheGaugesEndFull) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::VRegenereFichier, abyStandardReply(0));
    // The maxima differ, 100 and 50, so that gauges passed in the wrong order or filled to a
    // common value would show in the checks below.
    CGaugeControl clFirst(nullptr, 0, 100, 1.0), clSecond(nullptr, 0, 50, 1.0);
    ASSERT_TRUE(m_pclContext->bVRegenereFichierCS("Cnx", "CustomerJNL", "20240101", "20241231", 3, "pw", "data",
                                                  &clFirst, &clSecond))
        << sError();
    const uint32_t nContext = m_pclContext->nGetContextID();
    EXPECT_EQ(strHex(abyBeforeGauges(clPeer.astReceived().back())),
              strHex(w(nContext) + t("CustomerJNL") + t("20240101") + t("20241231") + w(3) + t("pw") + t("data")));
    EXPECT_EQ(clFirst.dGetCurrentValue(), 100.0);
    EXPECT_EQ(clSecond.dGetCurrentValue(), 50.0);

    // A connection's name in the place of the journal: the journal and the start follow it, and there is no end.
    ASSERT_TRUE(
        m_pclContext->bVRegenereFichier("Cnx", "CustomerJNL", "20240101", 2, nullptr, nullptr, nullptr, nullptr))
        << sError();
    // The frame is copied because its body is read twice below: without its last 16 bytes, then
    // those 16 bytes alone.
    const stPeerFrame stShifted = clPeer.astReceived().back();
    EXPECT_EQ(strHex(abyBeforeGauges(stShifted)),
              strHex(w(nContext) + t("CustomerJNL") + t("20240101") + t(nullptr) + w(2) + t(nullptr) + t(nullptr)));
    // Without gauges, both identifiers are 0.
    EXPECT_EQ(strHex(Bytes(stShifted.abyBody.end() - 16, stShifted.abyBody.end())), strHex(Bytes(16, 0)));
}

TEST_F(Regeneration, WhatCannotBeAskedFailsBeforeAnythingIsSent) {
    CScriptedPeer& clPeer = clServer("Cnx", stWithout);
    EXPECT_FALSE(m_pclContext->bVRegenereFichierCS("Cnx", "J", "", "", 3, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(nError(), err::ServerLacksFunction);
    // The server lacks the function here too, yet the error is the option's: 3 is accepted and
    // then fails on the capability, while 4 is refused as an option first.
    EXPECT_FALSE(m_pclContext->bVRegenereFichierCS("Cnx", "J", "", "", 4, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(nError(), err::InvalidOption);
    // No options ask for nothing, and succeed.
    EXPECT_TRUE(m_pclContext->bVRegenereFichierCS("Cnx", "J", "", "", 0, nullptr, nullptr, nullptr, nullptr))
        << sError();
    EXPECT_FALSE(bAnythingAsked(clPeer));
}

TEST_F(Regeneration, TheServersRefusalReachesTheProgramAndLeavesTheGaugesWhereTheyWere) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    // The code that the program must read is 73001, from the error part, and not the 11 given to
    // the reply itself.
    clPeer.Answer(F::VRegenereFichier, abyStandardReply(11, {abyErrorPart(73001, "No journal.")}));
    CGaugeControl clGauge(nullptr, 0, 100, 1.0);
    EXPECT_FALSE(m_pclContext->bVRegenereFichierCS("Cnx", "J", "", "", 3, nullptr, nullptr, &clGauge, nullptr));
    EXPECT_EQ(nError(), 73001u);
    EXPECT_NE(sError().find("No journal."), std::string::npos) << sError();
    EXPECT_EQ(clGauge.dGetCurrentValue(), 0.0);
}

}  // namespace
