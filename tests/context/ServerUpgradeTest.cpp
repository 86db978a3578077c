// The upgrade of a data file on its server: the request, with the analysis description, and the server's refusal.
#include <gtest/gtest.h>

#include "base/GaugeControl.h"
#include "client/Capabilities.h"
#include "platform/analysis/AnalysisWriter.h"
#include "support/ServerContext.h"
#include "support/TempFolder.h"

namespace {

using F = eFUNCTION;
constexpr char szFileGUID[] = "0123456789ABCDEF0123456789ABCDEF";
/// Every function, with errors in their plain form.
const stCapabilities stEvery = [] {
    stCapabilities stResult = stCapabilities::s_stFirst();
    for (const eFONC_CS eField : {eFONC_CS::ErrorOrigin, eFONC_CS::ErrorContext, eFONC_CS::StringFlags})
        stResult.Set(eField, false);
    return stResult;
}();

class ServerUpgrade : public CServerContextTest {
protected:
    ServerUpgrade() {
        using enum eVXTYPES;
        xWriteAnalysis(
            m_sAnalysis.c_str(),
            {.sName = "Shop",
             .sGUID = "00112233445566778899AABBCCDDEEFF",
             .astFiles = {{.sName = "T", .sGUID = szFileGUID, .astItems = {{"Id", I4, 0, keyword::Unique}}}}});
        EXPECT_TRUE(m_pclContext->bVOuvreAnalyse(m_sAnalysis.c_str(), nullptr)) << sError();
    }
    CTempFolder m_clFolder;
    const std::string m_sAnalysis = m_clFolder.sPath("shop.rzd");
};

TEST_F(ServerUpgrade, TheServerIsSentTheArgumentsAndTheDescriptionOfTheAnalysis) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::UpgradeFIC, abyStandardReply(0));
    CGaugeControl clGauge(nullptr, 0, 100, 1.0);
    ASSERT_TRUE(m_pclContext->bUpgradeFICEx("Cnx", szFileGUID, "new", "t.fic", "pw", 0x20, "saved", &clGauge))
        << sError();
    const Bytes abyBody = clPeer.astReceived().back().abyBody;
    const Bytes abyArguments = abyWord(m_pclContext->nGetContextID()) + abyBlock(abyText("new")) +
                               abyBlock(abyText("t.fic")) + abyBlock(abyText("pw")) + abyWord(0x20) +
                               abyBlock(abyText("saved"));
    ASSERT_GT(abyBody.size(), abyArguments.size() + sizeof(uint64_t));
    EXPECT_EQ(strHex(Bytes(abyBody.begin(), abyBody.begin() + static_cast<long>(abyArguments.size()))),
              strHex(abyArguments));
    // Then the gauge's identifier, and the description of the analysis, which carries the file's identifier.
    const Bytes abyRest(abyBody.begin() + static_cast<long>(abyArguments.size() + sizeof(uint64_t)), abyBody.end());
    EXPECT_NE(strHex(abyRest).find(strHex(abyText(szFileGUID))), std::string::npos) << strHex(abyRest);
}

TEST_F(ServerUpgrade, TheServersRefusalReachesTheProgramAndEndsTheGauge) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::UpgradeFIC, abyStandardReply(11, {abyErrorPart(73001, "Refused.")}));
    CGaugeControl clGauge(nullptr, 0, 100, 1.0);
    EXPECT_FALSE(m_pclContext->bUpgradeFICEx("Cnx", szFileGUID, nullptr, "t.fic", nullptr, 0, nullptr, &clGauge));
    EXPECT_EQ(nError(), 73001u);
    EXPECT_EQ(clGauge.dGetCurrentValue(), 100.0);
}

}  // namespace
