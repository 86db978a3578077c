/*
 * Drives CREP against a real Shop.rep in a fresh folder for each test: entries are added, listed,
 * walked with a cursor, deleted and cleaned, and the file's bytes are compared where their form
 * matters. Tests with several writers bind further CREP objects to the same Shop.rzd, so that they
 * meet only in the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "storage/REP.h"
#include "support/TempFolder.h"

namespace {

// Takes over a list allocated with malloc. The returned string is built before pszOwned frees the
// buffer; pszList must not be null.
std::string sTake(char* pszList) {
    const std::unique_ptr<char, decltype(&std::free)> pszOwned(pszList, std::free);
    return pszList;
}

// Without an analysis GUID, nothing is written in the user's home directory.
class REP : public testing::Test {
protected:
    REP() { m_clREP.Bind(sPath("Shop.rzd").c_str(), ""); }

    std::string sPath(const char* pszName) const { return m_clFolder.sPath(pszName); }
    std::string sList(const char* pszName = nullptr, const char* pszFile = nullptr, uint32_t dwOptions = 0) const {
        char* pszList = nullptr;
        m_clREP.xBuildListREP(&pszList, pszName, pszFile, dwOptions);
        return sTake(pszList);
    }

    // Declared before m_clREP, so destroyed after it: the folder outlives the context bound to a
    // path in it.
    CTempFolder m_clFolder;
    CREP m_clREP;
};

TEST_F(REP, WritesEachEntryOnceAndOnlyUnderManagement) {
    EXPECT_EQ(sList(), "");
    m_clREP.SetManagement(0);
    m_clREP.xAdd("G0", "Hidden", "/data/hidden.fic");
    EXPECT_FALSE(m_clFolder.bHas("Shop.rep"));

    m_clREP.SetManagement(1);
    for (int nPass = 0; nPass < 2; ++nPass) {
        m_clREP.xAdd("G1", "Client", "/data/50%\tx.fic");
        m_clREP.xAdd("G2", "Order", "order.fic", "host", "10.0.0.1:4900", "shop");
    }
    // The second pass added no line. A tab separates the fields, so one inside a path is written
    // as %09, and the percent sign itself as %25.
    EXPECT_EQ(m_clFolder.sRead("Shop.rep"),
              "L\tG1\tClient\t/data/50%25%09x.fic\t\r\nS\tG2\tOrder\torder.fic\thost\t10.0.0.1:4900\tshop\t\r\n");
    EXPECT_EQ(sTake(m_clREP.pszGetRepList("g1", nullptr, nullptr)), "G1\tClient\t/data/50%\tx.fic");

    m_clREP.xOpenSpecific(m_clFolder.sPath().c_str(), "Other");
    m_clREP.xAdd("G1", "Client", "/data/50%\tx.fic");
    EXPECT_TRUE(m_clFolder.bHas("Other.rep"));
    m_clREP.xOpenSpecific(sPath("missing").c_str(), nullptr);
    EXPECT_NO_THROW(m_clREP.xAdd("G1", "Client", "/data/client.fic"));
}

TEST_F(REP, ListsFilterAndDropRepeatsWithoutRegardToCase) {
    m_clREP.xAdd("G1", "Client", "/a/client.fic");
    m_clREP.xAdd("G9", "CLIENT", "/A/Client.fic");
    m_clREP.xAdd("G1", "Client", "/b/old.fic");
    m_clREP.xAdd("G2", "Order", "order.fic", "host", "10.0.0.1", "shop");
    // The G9 entry differs from the first only in its identifier and in case, so it is dropped. A
    // path is split after its last slash; a server entry shows host and base, without the address.
    EXPECT_EQ(sList(), "Client\tclient.fic\t/a/\r\nClient\told.fic\t/b/\r\nOrder\torder.fic\t\thost\tshop");
    EXPECT_EQ(sList("client", "OLD.FIC"), "Client\told.fic\t/b/");
    EXPECT_EQ(sList("client", "", CREP::dwExistingOnly), "");
}

TEST_F(REP, AWalkDeletesItsLastEntryAndAnotherContextAddsItAgain) {
    CREP clOther;
    clOther.Bind(sPath("Shop.rzd").c_str(), "");
    clOther.xAdd("G1", "Client", "/a/client.fic");
    clOther.xAdd("G2", "Order", "order.fic", "host", "10.0.0.1", "shop");

    void* pCursor = nullptr;
    m_clREP.GetClose(&pCursor);
    // Room for four letters and the final zero: "Client" comes back cut to "Clie".
    char szName[5], szPath[32];
    CInfoRepCS clServer;
    ASSERT_TRUE(
        m_clREP.xbGetFirst(&pCursor, nullptr, 0, szName, sizeof szName, szPath, sizeof szPath, &clServer, true));
    EXPECT_STREQ(szName, "Clie");
    EXPECT_FALSE(clServer.bIsOnServeur());
    m_clREP.xDelLine(&pCursor);
    ASSERT_TRUE(m_clREP.xbGetNext(&pCursor, nullptr, 0, nullptr, 0, szPath, sizeof szPath, &clServer, true));
    EXPECT_STREQ(szPath, "order.fic");
    EXPECT_STREQ(clServer.pszGetServerIP(), "10.0.0.1");
    EXPECT_FALSE(m_clREP.xbGetNext(&pCursor, nullptr, 0, nullptr, 0, nullptr, 0, &clServer, true));
    // The walk has reached its end, so this deletes nothing: "Order" is still listed below.
    m_clREP.xDelLine(&pCursor);
    m_clREP.GetClose(&pCursor);
    EXPECT_EQ(sList(), "Order\torder.fic\t\thost\tshop");

    // clOther added this same entry before m_clREP deleted it, and must still write it anew.
    clOther.xAdd("G1", "Client", "/a/client.fic");
    EXPECT_EQ(sList("Client"), "Client\tclient.fic\t/a/");
}

TEST_F(REP, SurvivesDamageAndCleansWhatIsGone) {
    const std::string sData = m_clFolder.sWrite("client.fic", "");
    // The last line is torn: it lacks its closing tab and line end.
    m_clFolder.sWrite("Shop.rep", "rubbish\r\nL\tG3\tGone\t/no/such.fic\t\r\nL\tG4\tTorn\t/a/to");
    m_clREP.xAdd("G1", "Client", sData.c_str());
    EXPECT_EQ(sList("Torn"), "");
    EXPECT_NE(sList("Gone"), "");
    m_clREP.xClean();
    EXPECT_EQ(m_clFolder.sRead("Shop.rep"), "L\tG1\tClient\t" + sData + "\t\r\n");
}

TEST_F(REP, ThreadsLoseAndRepeatNothing) {
    const auto addAll = [&] {
        CREP clOwn;
        clOwn.Bind(sPath("Shop.rzd").c_str(), "");
        for (int i = 0; i < 40; ++i) clOwn.xAdd("G", std::to_string(i).c_str(), "/a/b.fic");
    };
    { const std::jthread aclThreads[] = {std::jthread(addAll), std::jthread(addAll), std::jthread(addAll)}; }
    // The threads were joined at the end of the block above. Their 120 additions of the same 40
    // names must leave 40 lines.
    EXPECT_EQ(std::ranges::count(m_clFolder.sRead("Shop.rep"), '\n'), 40);
}

}  // namespace
