// The upgrade of a data file on its server: the request, with the analysis description, and the server's refusal.
#include <gtest/gtest.h>

#include "analysis/TableDesc.h"
#include "base/GaugeControl.h"
#include "client/Capabilities.h"
#include "platform/analysis/AnalysisWriter.h"
#include "support/PeerSession.h"
#include "support/ServerContext.h"
#include "support/TempFolder.h"

namespace {

using F = eFUNCTION;
// One identifier ties the tests together: the analysis gives it to file T, the upgrade names the
// file by it, and the walk must hand it back.
constexpr char szFileGUID[] = "0123456789ABCDEF0123456789ABCDEF";
/// Every function, with errors in their plain form.
const stCapabilities stEvery = [] {
    // The set starts complete and three fields are then cleared, so the upgrade and the listing
    // stay available to the tests.
    stCapabilities stResult = stCapabilities::s_stFirst();
    for (const eFONC_CS eField : {eFONC_CS::ErrorOrigin, eFONC_CS::ErrorContext, eFONC_CS::StringFlags})
        stResult.Set(eField, false);
    return stResult;
}();

// Each test starts with an analysis of one file, T, written to a temporary folder and already open
// in the context. Both the upgrade and the walk take the file's description from it.
class ServerUpgrade : public CServerContextTest {
protected:
    ServerUpgrade() {
        using enum eVXTYPES;
        // The analysis has to be on disk before bVOuvreAnalyse can open it.
        xWriteAnalysis(
            m_sAnalysis.c_str(),
            {.sName = "Shop",
             .sGUID = "00112233445566778899AABBCCDDEEFF",
             .astFiles = {{.sName = "T", .sGUID = szFileGUID, .astItems = {{"Id", I4, 0, keyword::Unique}}}}});
        // ASSERT_TRUE cannot be used in a constructor because it returns from the function, so a
        // failed opening is reported and the test body still runs.
        EXPECT_TRUE(m_pclContext->bVOuvreAnalyse(m_sAnalysis.c_str(), nullptr)) << sError();
    }
    // The folder must stay declared before m_sAnalysis, whose initializer calls sPath on it.
    // Members are initialized in the order of declaration and before the constructor's body, so
    // the path is ready when the analysis is written.
    CTempFolder m_clFolder;
    const std::string m_sAnalysis = m_clFolder.sPath("shop.rzd");
};

TEST_F(ServerUpgrade, TheServerIsSentTheArgumentsAndTheDescriptionOfTheAnalysis) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::UpgradeFIC, abyStandardReply(0));
    CGaugeControl clGauge(nullptr, 0, 100, 1.0);
    // The file's identifier is not sent among the arguments. It selects the description that ends
    // the request, which is why the last check looks for it there.
    ASSERT_TRUE(m_pclContext->bUpgradeFICEx("Cnx", szFileGUID, "new", "t.fic", "pw", 0x20, "saved", &clGauge))
        << sError();
    const Bytes abyBody = clPeer.astReceived().back().abyBody;
    const Bytes abyArguments = abyWord(m_pclContext->nGetContextID()) + abyBlock(abyText("new")) +
                               abyBlock(abyText("t.fic")) + abyBlock(abyText("pw")) + abyWord(0x20) +
                               abyBlock(abyText("saved"));
    // This must stop the test when it fails, since the iterators below step over the arguments and
    // eight more bytes and would otherwise run past the end of a short body.
    ASSERT_GT(abyBody.size(), abyArguments.size() + sizeof(uint64_t));
    EXPECT_EQ(strHex(Bytes(abyBody.begin(), abyBody.begin() + static_cast<long>(abyArguments.size()))),
              strHex(abyArguments));
    // Then the gauge's identifier, and the description of the analysis, which carries the file's identifier.
    const Bytes abyRest(abyBody.begin() + static_cast<long>(abyArguments.size() + sizeof(uint64_t)), abyBody.end());
    // The identifier is searched for as text, the form in which the description carries it, and
    // not as sixteen binary bytes.
    EXPECT_NE(strHex(abyRest).find(strHex(abyText(szFileGUID))), std::string::npos) << strHex(abyRest);
}

// Only the identifier and the path are given; the other texts are null. The gauge runs from 0 to
// 100 and must stand at 100 even though the upgrade failed.
TEST_F(ServerUpgrade, TheServersRefusalReachesTheProgramAndEndsTheGauge) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::UpgradeFIC, abyStandardReply(11, {abyErrorPart(73001, "Refused.")}));
    CGaugeControl clGauge(nullptr, 0, 100, 1.0);
    EXPECT_FALSE(m_pclContext->bUpgradeFICEx("Cnx", szFileGUID, nullptr, "t.fic", nullptr, 0, nullptr, &clGauge));
    EXPECT_EQ(nError(), 73001u);
    EXPECT_EQ(clGauge.dGetCurrentValue(), 100.0);
}

}  // namespace

namespace {

/// The walk of the data files that a server lists: the request, the files that need no attention, and the refusal.
class ServerFileWalk : public ServerUpgrade {
protected:
    // The walk finds its server by address and not by connection name: two backslashes, then the
    // address of the scripted peer.
    std::string sAddress(const CScriptedPeer& clPeer) const { return "\\\\" + std::string(clPeer.pszAddress()); }
    /// A listing reply: each file's name and description, then their count.
    Bytes abyListing(const std::vector<std::string>& asNames) {
        // Opens "Cnx", so clServer must have set up that server first. The descriptions are
        // serialized for this connection's client.
        CNAVXConnection* pclConnection = pclOpen("Cnx");
        std::vector<Bytes> aabyParts;
        // Every name is paired with the description of T, so each listed file belongs to the
        // analysis whatever it is called. Two names give three parts, the last being the word 2.
        for (const std::string& sName : asNames) {
            CRZBuffer clPart;
            clPart.SetString(sName.c_str());
            clManager().xpclGetTableDesc("T")->bSerializeCS(&clPart, pclConnection->pclGetVXClient(), 0);
            aabyParts.push_back(abyContentOf(clPart));
        }
        aabyParts.push_back(abyWord(static_cast<uint32_t>(asNames.size())));
        return abyStandardReply(2, aabyParts);
    }
    // The name starts filled so that a walk which leaves it untouched is noticed.
    char m_szName[64] = "former";
    char m_szGUID[40] = "";
    // Eight bytes hold seven characters and the terminator: "t.fic" fits, the longer listed name
    // does not.
    char m_szPath[8] = "";
    uint32_t m_dwFlags = 0;
    CXError m_clError;
};

TEST_F(ServerFileWalk, AsksForTheDirectoryAndHandsOutEachListedFileOfTheAnalysis) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::GetFicList, abyListing({"t.fic", "a-name-longer-than-the-path-buffer.fic"}));
    void* pHandle = nullptr;
    ASSERT_TRUE(m_pclContext->bGetFICFirstCS(&pHandle, sAddress(clPeer).c_str(), "data", nullptr, nullptr, "*.fic",
                                             true, m_szName, sizeof(m_szName), m_szGUID, sizeof(m_szGUID), m_szPath,
                                             sizeof(m_szPath), &m_dwFlags, &m_clError))
        << m_clError.pszGetUserMessage();
    EXPECT_NE(pHandle, nullptr);
    // The name comes from the analysis, while the path is the one that the server listed.
    EXPECT_STREQ(m_szName, "T");
    EXPECT_STREQ(m_szPath, "t.fic");
    EXPECT_STREQ(m_szGUID, szFileGUID);
    // The request holds the directory, the pattern and the flag passed as true, sent as the word
    // 1. The two null arguments leave no trace in it.
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(abyBlock(abyText("data")) + abyBlock(abyText("*.fic")) + abyWord(1)));

    // The path buffer takes the next name cut to its size; after the last file the list is ended.
    ASSERT_TRUE(m_pclContext->bGetFICNextCS(&pHandle, m_szName, sizeof(m_szName), m_szGUID, sizeof(m_szGUID), m_szPath,
                                            sizeof(m_szPath), &m_dwFlags, &m_clError));
    EXPECT_STREQ(m_szPath, "a-name-");
    // The end of the list is a false return that also resets the handle and empties the name.
    EXPECT_FALSE(m_pclContext->bGetFICNextCS(&pHandle, m_szName, sizeof(m_szName), m_szGUID, sizeof(m_szGUID), m_szPath,
                                             sizeof(m_szPath), &m_dwFlags, &m_clError));
    EXPECT_EQ(pHandle, nullptr);
    EXPECT_STREQ(m_szName, "");
    // Closing succeeds on the handle that the end of the list has already set to null, so a caller
    // may close in every case.
    EXPECT_TRUE(m_pclContext->bGetFICCloseCS(&pHandle));
}

// The walk reports through the CXError passed to it, so the code is read from m_clError and not
// from nError(). No handle is given out, and asking for the next file with that null handle simply
// fails.
TEST_F(ServerFileWalk, TheServersRefusalComesBackInTheErrorGiven) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::GetFicList, abyStandardReply(11, {abyErrorPart(73001, "Refused.")}));
    void* pHandle = nullptr;
    EXPECT_FALSE(m_pclContext->bGetFICFirstCS(&pHandle, sAddress(clPeer).c_str(), "data", nullptr, nullptr, "*.fic",
                                              false, m_szName, sizeof(m_szName), m_szGUID, sizeof(m_szGUID), m_szPath,
                                              sizeof(m_szPath), &m_dwFlags, &m_clError));
    EXPECT_EQ(pHandle, nullptr);
    EXPECT_EQ(m_clError.nGetUserErrorCode(), 73001u);
    EXPECT_FALSE(m_pclContext->bGetFICNextCS(&pHandle, m_szName, sizeof(m_szName), m_szGUID, sizeof(m_szGUID), m_szPath,
                                             sizeof(m_szPath), &m_dwFlags, &m_clError));
}

}  // namespace
