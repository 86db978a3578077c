// The copy of a file set from one place of the databases of a connection to another, made by the server itself.
#include <filesystem>
#include <string>

#include "server/ServerFixture.h"
#include "storage/VXError.h"

namespace {

constexpr int32_t nWithIndex = 0;
constexpr int32_t nWithoutIndex = 1;
constexpr int32_t nOnlyIfNotFound = 0x100;

class ServerCopyWithin : public CServerFixture {
protected:
    ServerCopyWithin() {
        for (const char* pszExtension : {".fic", ".ndx", ".mmo"}) Put(std::string("stores") + pszExtension);
    }

    /// A file of the database whose content is its own name.
    void Put(const std::string& sName) const { m_clServer.clGetFolder().sWrite(sInDatabase(sName), sName); }
    std::string sRead(const std::string& sName) const { return m_clServer.clGetFolder().sRead(sInDatabase(sName)); }
    bool bExists(const std::string& sName) const { return std::filesystem::exists(m_clServer.sDatabasePath(sName)); }
    static std::string sInDatabase(const std::string& sName) {
        return std::string("data/") + CTestServer::pszDatabase + "/" + sName;
    }

    /// The user code of the error that the copy answers, 0 when it is done.
    uint32_t nCopy(const char* pszSource, const char* pszTarget, int32_t nOptions = nWithIndex,
                   uint32_t dwTargetSession = 0) {
        CVXClient& clClient = *m_clSession.pclGetVXClient();
        CSerialiseClientServeur clBody;
        const uint32_t dwResult = clClient.dwVCopieFichierServeurVersServeur(
            &m_clSession, dwTargetSession ? dwTargetSession : m_clSession.dwGetSessionId(), nContext, pszSource,
            pszTarget, nOptions, 0, &clBody);
        if (dwResult == reply::Done) return 0;
        const uint32_t nError = nErrorOf(dwResult, clBody, clClient);
        EXPECT_NE(nError, 0u) << "result " << dwResult;
        return nError;
    }

    CNAVXConnection& m_clSession = clOpen();
};

TEST_F(ServerCopyWithin, CopiesTheSourceOverTheDestinationWithTheCompanionsOfItsMode) {
    Put("away/copy.ndx");  // a stale index, which a copy without one must not leave beside the new data
    ASSERT_EQ(nCopy("stores.fic", "away/copy.fic", nWithoutIndex), 0u);
    EXPECT_EQ(sRead("away/copy.fic"), "stores.fic");
    EXPECT_EQ(sRead("away/copy.mmo"), "stores.mmo");
    EXPECT_FALSE(bExists("away/copy.ndx"));

    ASSERT_EQ(nCopy("stores", "away/copy", nWithIndex), 0u);
    EXPECT_EQ(sRead("away/copy.ndx"), "stores.ndx");
    EXPECT_EQ(nCopy("stores.fic", "away/copy.fic", nWithIndex | nOnlyIfNotFound), err::CopyDestinationExists);
    for (const char* pszExtension : {".fic", ".ndx", ".mmo"})
        EXPECT_EQ(sRead(std::string("stores") + pszExtension), std::string("stores") + pszExtension);
    for (const auto& clEntry : std::filesystem::directory_iterator(m_clServer.sDatabasePath("away")))
        EXPECT_EQ(clEntry.path().string().find(".incoming"), std::string::npos) << clEntry.path();
}

TEST_F(ServerCopyWithin, RefusesWhatWouldLeaveTheDatabaseOrWriteOverTheSource) {
    struct stCase {
        const char* pszSource;
        const char* pszTarget;
        int32_t nOptions;
        uint32_t dwSession;  ///< 0 for the session of the request
        uint32_t nError;
    };
    // A refused file copy reaches the program under the engine's general code, as on the disk.
    constexpr uint32_t nNotCopied = err::InternalError;
    const stCase astCases[] = {
        {"stores.fic", "stores.fic", nWithIndex, 0, nNotCopied},
        {"stores.fic", "stores.bak", nWithoutIndex, 0, nNotCopied},  // its index would be built over the source's
        {"absent.fic", "other.fic", nWithIndex, 0, nNotCopied},
        {"stores.fic", "../escaped.fic", nWithIndex, 0, err::InvalidLogicalName},
        {"stores.fic", "/tmp/escaped.fic", nWithIndex, 0, err::InvalidLogicalName},
        {"../../users", "stolen.fic", nWithIndex, 0, err::InvalidLogicalName},
        {"stores.fic", "other.fic", 7, 0, err::InvalidOption},
        {"stores.fic", "other.fic", nWithIndex, 0x7654321, usererr::Disconnected},  // no session of this link
    };
    for (const auto& stCase : astCases) {
        SCOPED_TRACE(std::string(stCase.pszSource) + " to " + stCase.pszTarget);
        EXPECT_EQ(nCopy(stCase.pszSource, stCase.pszTarget, stCase.nOptions, stCase.dwSession), stCase.nError);
    }
    for (const char* pszExtension : {".fic", ".ndx", ".mmo"})
        EXPECT_EQ(sRead(std::string("stores") + pszExtension), std::string("stores") + pszExtension);
    for (const char* pszName : {"other.fic", "stores.bak", "stolen.fic"}) EXPECT_FALSE(bExists(pszName)) << pszName;
    EXPECT_FALSE(std::filesystem::exists(m_clServer.clGetFolder().sPath() + "/data/escaped.fic"));
}

TEST_F(ServerCopyWithin, RefusesASourceWhoseCompanionIsALinkOutOfTheDatabase) {
    // The data file lies in the database, but its memo is the server's own file of users.
    Put("linked.fic");
    m_clServer.clGetFolder().sWrite("data/secret.mmo", "secret");
    std::filesystem::create_symlink(m_clServer.clGetFolder().sPath("data/secret.mmo"),
                                    m_clServer.sDatabasePath("linked.mmo"));
    EXPECT_EQ(nCopy("linked.fic", "copied.fic", nWithoutIndex), err::InvalidLogicalName);
    EXPECT_FALSE(bExists("copied.fic"));
    EXPECT_FALSE(bExists("copied.mmo"));
}

}  // namespace
