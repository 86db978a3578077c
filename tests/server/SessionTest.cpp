// The stand-in server, through the client's own calls: sessions, their coding, and what it refuses.
#include "analysis/Described.h"
#include "server/ServerFixture.h"
#include "storage/Options.h"
#include "storage/VXError.h"

namespace {

// Checks what a client sees when it opens sessions, asks about tables and files, calls functions
// that the server lacks, closes what it opened, or loses its link. A table lookup serves
// throughout as the probe that a session works, since it needs a full round trip and has two
// distinct answers. Tests place files directly in the server's folder when the lookup should find
// something.
class ServerSession : public CServerFixture {
protected:
    // Asks in context 1 and returns the raw reply: Done when the table's file is there, NotDone
    // when it is not. A broken link shows as an exception from the client, not as a result.
    static uint32_t dwExists(CNAVXConnection& clSession, const char* pszTable) {
        CSerialiseClientServeur clBody;
        return clSession.pclGetVXClient()->dwTableExistsOnDisk(&clSession, 1, pszTable, &clBody);
    }
};

TEST_F(ServerSession, AnswersUnderEachCipherAndCompression) {
    // An empty file is enough, as the lookup asks only whether it exists.
    m_clServer.clGetFolder().sWrite(std::string("data/") + CTestServer::pszDatabase + "/customer.fic", "");
    for (const char* pszInfo : {"", "ENCRYPTION=FAST", "ENCRYPTION=RC5_16", "COMPRESSION=TRUE",
                                "ENCRYPTION=FAST;COMPRESSION=TRUE", "ENCRYPTION=RC5_16;COMPRESSION=TRUE"}) {
        SCOPED_TRACE(pszInfo);
        CNAVXConnection& clSession = clOpen(pszInfo);
        // One table that exists and one that does not: a reply decoded wrongly could match one of
        // the two expectations by chance, but hardly both. Earlier sessions stay open meanwhile,
        // so different codings are in use side by side.
        EXPECT_EQ(dwExists(clSession, "Customer"), reply::Done);
        EXPECT_EQ(dwExists(clSession, "Supplier"), reply::NotDone);
    }
}

TEST_F(ServerSession, RefusesAWrongPasswordAndAnUnknownUser) {
    const std::tuple<const char*, const char*, uint32_t> astCases[] = {
        {CTestServer::pszUser, "wrong", err::ServerProofWrong},
        {"carl", CTestServer::pszPassword, usererr::Password},
        // Another user's password proves nothing for this one.
        {CTestServer::pszUser, "other", err::ServerProofWrong},
    };
    // The two failures have different codes: a known user with a wrong password gives
    // ServerProofWrong, an unknown user gives Password.
    for (const auto& [pszUser, pszPassword, nCode] : astCases) {
        SCOPED_TRACE(std::string(pszUser) + "/" + pszPassword);
        // The bindings are captured as named copies because C++17 does not let a lambda capture
        // structured bindings directly.
        EXPECT_EQ(clThrownBy([&, pszUser = pszUser, pszPassword = pszPassword] {
                      clOpen("", pszUser, pszPassword);
                  }).nGetUserErrorCode(),
                  nCode);
    }
    // Shows that the password of the third case is a real one, so its refusal above was due to the
    // user it was paired with. This user's session then works as usual.
    EXPECT_EQ(dwExists(clOpen("", "bob", "other"), "Customer"), reply::NotDone);
}

TEST_F(ServerSession, AnswersAnErrorForAFunctionThatItLacks) {
    CNAVXConnection& clSession = clOpen();
    CVXClient& clClient = *clSession.pclGetVXClient();
    CSerialiseClientServeur clBody;
    // The three calls cover three shapes of reply: nothing before the error, a number first, and a
    // text first. One body object serves them in turn, each error being read before the next call.
    EXPECT_EQ(nErrorOf(clClient.dwVPasse(&clSession, 1, "secret", &clBody), clBody, clClient),
              err::ServerLacksFunction);
    // A reply that begins with fields has them even so, for a word and for a text, so that the client reads the
    // server's error.
    uint32_t dwGeneration = 0;
    EXPECT_EQ(nErrorOf(clClient.dwGetGenerationNumber(&clSession, 1, dwGeneration, &clBody), clBody, clClient),
              err::ServerLacksFunction);
    char* pszList = nullptr;
    EXPECT_EQ(nErrorOf(clClient.dwDataBaseList(&clSession, &pszList, &clBody), clBody, clClient),
              err::ServerLacksFunction);
    // The list pointer must stay as it was set, since an error reply brings no text to point at.
    EXPECT_EQ(pszList, nullptr);
    // The connection goes on serving.
    EXPECT_EQ(dwExists(clSession, "Customer"), reply::NotDone);
}

TEST_F(ServerSession, AnswersOneByteWhereTheClientReadsOne) {
    m_clServer.clGetFolder().sWrite(std::string("data/") + CTestServer::pszDatabase + "/customer.fic", "");
    // This file really exists one folder above the database, so the false expected for
    // "../outside.fic" comes from the name being refused, not from a missing file.
    m_clServer.clGetFolder().sWrite("data/outside.fic", "");
    CNAVXConnection& clSession = clOpen();
    CVXClient& clClient = *clSession.pclGetVXClient();
    const std::tuple<const char*, const char*, bool> astCases[] = {
        {CTestServer::pszDatabase, "customer.fic", true},
        {CTestServer::pszDatabase, "supplier.fic", false},
        {CTestServer::pszDatabase, "../outside.fic", false},
        {"..", "outside.fic", false},
    };
    for (const auto& [pszDatabase, pszFile, bExists] : astCases) {
        SCOPED_TRACE(std::string(pszDatabase) + "/" + pszFile);
        EXPECT_EQ(clClient.bFichierExistOnDisk(pszDatabase, pszFile), bExists);
    }

    // Automatic indexing needs the access number of an open table. The physical name "Other" keeps
    // that table away from the empty customer.fic written above.
    const uint32_t dwAccess = stCreate(clSession, *pclDescribeCustomer(), false, "Other").dwAccess;
    EXPECT_EQ(clClient.dwAutoIndexing(&clSession, dwAccess, 1), 1u);
    // A function that the server lacks answers the error byte, not whatever a longer reply begins with.
    EXPECT_EQ(clClient.dwSetVNbEssais(0, 10), reply::Error);
}

TEST_F(ServerSession, ClosesContextsAndSessions) {
    CNAVXConnection& clSession = clOpen();
    CVXClient& clClient = *clSession.pclGetVXClient();
    CSerialiseClientServeur clBody;
    EXPECT_EQ(dwExists(clSession, "Customer"), reply::NotDone);
    // The lookup above used context 1, which is closed while its session is still open; the
    // session follows.
    EXPECT_EQ(clClient.dwCloseContext(1, &clBody), reply::Done);
    EXPECT_EQ(clClient.dwCloseSession(clSession.dwGetSessionId(), &clBody), reply::Done);
}

TEST_F(ServerSession, ASwitchDropsEveryConnection) {
    CNAVXConnection& clSession = clOpen();
    m_clServer.DropConnections();
    // The client may not notice the lost link on its first call, so the lookup is repeated up to
    // 100 times with pauses of 10 ms, about a second in all. The first call that throws ends the
    // loop, and any code but 0 will do.
    EXPECT_NE(clThrownBy([&] {
                  for (int i = 0; i < 100; ++i) {
                      dwExists(clSession, "Customer");
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  }
              }).nGetUserErrorCode(),
              0u);
}

}  // namespace
