// Creating, opening and closing the server's accesses to its files.
#include <filesystem>
#include <fstream>

#include "access/DataAccessParameters.h"
#include "access/StatusTable.h"
#include "analysis/Described.h"
#include "server/ServerFixture.h"
#include "storage/VXError.h"

namespace {

class ServerAccess : public CServerFixture {
protected:
    uint32_t dwCall(uint32_t (CVXClient::*pfnCall)(CNAVXConnection*, uint32_t, CSerialiseClientServeur*),
                    uint32_t dwAccess) {
        CSerialiseClientServeur clBody;
        CVXClient& clClient = *m_pclSession->pclGetVXClient();
        const uint32_t dwResult = (clClient.*pfnCall)(m_pclSession, dwAccess, &clBody);
        return dwResult;
    }

    CRef<CTableDesc> m_pclCustomer = pclDescribeCustomer();
    CNAVXConnection* m_pclSession = &clOpen();
};

TEST_F(ServerAccess, CreatesTheFilesInTheDatabaseAndAnswersTheirDescription) {
    const stOpened stCreated = stCreate(*m_pclSession, *m_pclCustomer);
    ASSERT_EQ(stCreated.dwResult, reply::Answer) << stCreated.sError;
    EXPECT_NE(stCreated.dwAccess, 0u);
    EXPECT_EQ(stCreated.nParts, 3);
    EXPECT_EQ(stCreated.sPhysicalName, "Customer");
    for (const char* pszFile : {"customer.fic", "customer.ndx", "customer.mmo"})
        EXPECT_TRUE(std::filesystem::exists(m_clServer.sDatabasePath(pszFile))) << pszFile;
    ASSERT_TRUE(stCreated.pclDesc);
    ExpectSame(*stCreated.pclDesc, *m_pclCustomer);

    // A second access to the same file has a reference of its own and the same identification.
    const stOpened stAgain = stCreate(*m_pclSession, *m_pclCustomer, true);
    ASSERT_EQ(stAgain.dwResult, reply::Answer);
    EXPECT_NE(stAgain.dwAccess, stCreated.dwAccess);
    EXPECT_EQ(stAgain.sIdentification, stCreated.sIdentification);
}

TEST_F(ServerAccess, KeepsTheIdentificationOfAFileAcrossARestart) {
    const std::string sBefore = stCreate(*m_pclSession, *m_pclCustomer).sIdentification;
    m_clServer.Restart();
    m_apclSessions.clear();
    m_pclSession = &clOpen();
    const stOpened stAfter = stCreate(*m_pclSession, *m_pclCustomer, true);
    ASSERT_EQ(stAfter.dwResult, reply::Answer);
    EXPECT_EQ(stAfter.sIdentification, sBefore);
}

TEST_F(ServerAccess, OpensClosesAndEndsAnAccess) {
    const uint32_t dwAccess = stCreate(*m_pclSession, *m_pclCustomer).dwAccess;
    CVXClient& clClient = *m_pclSession->pclGetVXClient();
    CSerialiseClientServeur clBody;
    EXPECT_EQ(clClient.dwVFerme(m_pclSession, dwAccess, 0, &clBody), reply::Done);
    const uint32_t dwOpen = clClient.dwKLVOuvre(m_pclSession, dwAccess, serveraccess::ReadWrite, nullptr, &clBody);
    ASSERT_EQ(dwOpen, reply::Answer);
    clBody.bDeserialisation();
    CRZBuffer& clFirst = *clBody.pclGetRZBufferPartie(0, true);
    EXPECT_EQ(clFirst.Read<uint8_t>(), 1);
    EXPECT_STRNE(clFirst.xpszGetString(), "");
    EXPECT_EQ(dwCall(&CVXClient::dwReOpenSameMode, dwAccess), reply::Done);

    EXPECT_EQ(dwCall(&CVXClient::dwCloseDataAccess, dwAccess), reply::Done);
    // The reference is gone with its access.
    EXPECT_EQ(dwCall(&CVXClient::dwCloseDataAccess, dwAccess), reply::Error);
}

TEST_F(ServerAccess, KeepsEveryFileInsideItsDatabase) {
    for (const char* pszPlace : {"../Outside", "/tmp/Outside", "..\\Outside", "a/../../Outside"}) {
        SCOPED_TRACE(pszPlace);
        EXPECT_EQ(stCreate(*m_pclSession, *m_pclCustomer, false, pszPlace).dwResult, reply::Error);
    }
    EXPECT_FALSE(std::filesystem::exists(m_clServer.clGetFolder().sPath("data/outside.fic")));
    EXPECT_FALSE(std::filesystem::exists(m_clServer.clGetFolder().sPath("outside.fic")));
    EXPECT_FALSE(std::filesystem::exists("/tmp/outside.fic"));

    // A folder of the database is fine.
    ASSERT_EQ(stCreate(*m_pclSession, *m_pclCustomer, false, "year/Customer").dwResult, reply::Answer);
    EXPECT_TRUE(std::filesystem::exists(m_clServer.sDatabasePath("year/customer.fic")));
}

TEST_F(ServerAccess, PlacesAFileInTheDirectoryOfItsDescriptionButNeverOutsideTheDatabase) {
    const auto Described = [&](const char* pszDirectory) {
        auto pclDesc = CRef<CTableDesc>::Adopt(m_pclCustomer->xpclGetClone());
        pclDesc->xSetDefaultDirectory(pszDirectory);
        return pclDesc;
    };
    // The main directory of the client is the database's root.
    ASSERT_EQ(stCreate(*m_pclSession, *Described("<MAIN_VX_DIR>/towns")).dwResult, reply::Answer);
    EXPECT_TRUE(std::filesystem::exists(m_clServer.sDatabasePath("towns/customer.fic")));

    // A folder of the database that is a link to the data folder leads out of the database.
    std::filesystem::create_directory_symlink(m_clServer.clGetFolder().sPath("data"), m_clServer.sDatabasePath("away"));
    // A link that leads to no file yet would make the file where it points.
    std::filesystem::create_symlink(m_clServer.clGetFolder().sPath("data/outside.fic"),
                                    m_clServer.sDatabasePath("dangling.fic"));
    const std::pair<const char*, const char*> astCases[] = {{"<MAIN_VX_DIR>/../Outside", nullptr},
                                                            {"/tmp", nullptr},
                                                            {"away", nullptr},
                                                            {"", "away/Outside"},
                                                            {"", "Dangling"}};
    for (const auto& [pszDirectory, pszPhysicalName] : astCases) {
        SCOPED_TRACE(pszDirectory);
        EXPECT_EQ(stCreate(*m_pclSession, *Described(pszDirectory), false, pszPhysicalName, "Outside").dwResult,
                  reply::Error);
    }
    for (const char* pszPath : {"data/outside.fic", "data/Outside/outside.fic", "data/customer.fic"})
        EXPECT_FALSE(std::filesystem::exists(m_clServer.clGetFolder().sPath(pszPath))) << pszPath;
    EXPECT_FALSE(std::filesystem::exists("/tmp/outside.fic"));
}

TEST_F(ServerAccess, RefusesASetWhoseIndexOrMemoIsALinkOutOfTheDatabase) {
    // Every file of the set is opened by the data file's name: a link in the place of one leads out as well.
    for (const char* pszExtension : {".ndx", ".mmo"}) {
        SCOPED_TRACE(pszExtension);
        const std::string sOutside =
            m_clServer.clGetFolder().sWrite(std::string("data/outside") + pszExtension, "kept");
        const std::string sLink = m_clServer.sDatabasePath(std::string("customer") + pszExtension);
        std::filesystem::create_symlink(sOutside, sLink);
        EXPECT_EQ(stCreate(*m_pclSession, *m_pclCustomer).dwResult, reply::Error);
        EXPECT_EQ(m_clServer.clGetFolder().sRead(std::string("data/outside") + pszExtension), "kept");
        std::filesystem::remove(sLink);
        std::filesystem::remove(m_clServer.sDatabasePath("customer.fic"));
    }
    // Without the links the same set is made.
    EXPECT_EQ(stCreate(*m_pclSession, *m_pclCustomer).dwResult, reply::Answer);
}

TEST_F(ServerAccess, KeepsTheParametersThatAClientUpdatesBeforeOpening) {
    m_clServer.clGetFolder().sWrite(std::string("data/") + CTestServer::pszDatabase + "/other.fic", "");
    CVXClient& clClient = *m_pclSession->pclGetVXClient();
    const auto Update = [&](const char* pszTable, eUpdateDataAccessParameter eUpdate, const char* pszValue) {
        CSerialiseClientServeur clUpdate;
        clUpdate.InitSerialisation();
        clUpdate.AddPart([&](CRZBuffer& clPart) { CSerializeRPC::SetString(&clPart, pszValue); });
        clUpdate.bTermineSerialisation();
        clClient.SetDataAccessParameter(m_pclSession, nContext, pszTable, eUpdate, &clUpdate);
    };
    CSerialiseClientServeur clBody;
    EXPECT_EQ(clClient.dwTableExistsOnDisk(m_pclSession, nContext, "Customer", &clBody), reply::NotDone);
    Update("Customer", eUpdateDataAccessParameter::PhysicalName, "Other");
    EXPECT_EQ(clClient.dwTableExistsOnDisk(m_pclSession, nContext, "Customer", &clBody), reply::Done);
    Update("Customer", eUpdateDataAccessParameter::Directory, "../..");
    EXPECT_EQ(clClient.dwTableExistsOnDisk(m_pclSession, nContext, "Customer", &clBody), reply::Error);
}

TEST_F(ServerAccess, KeepsTheJournalsOfAnOpenFileInsideTheDatabaseWhateverItsParametersBecome) {
    auto pclJournaled = CRef<CTableDesc>::Adopt(m_pclCustomer->xpclGetClone());
    pclJournaled->SetLogMethod(logmethod::Writes);
    const stOpened stCreated = stCreate(*m_pclSession, *pclJournaled);
    ASSERT_EQ(stCreated.dwResult, reply::Answer) << stCreated.sError;

    // Every parameter of the table at once, with journals in the folder that holds the databases.
    const std::string sOutside = m_clServer.clGetFolder().sPath("data");
    CDataAccessParameters clSet(nullptr, "Customer");
    clSet.xSetPathJNL(sOutside.c_str(), sOutside.c_str(), nullptr);
    CVXClient& clClient = *m_pclSession->pclGetVXClient();
    CSerialiseClientServeur clUpdate;
    clUpdate.InitSerialisation();
    clUpdate.AddPart([&](CRZBuffer& clPart) { clSet.bSerializeCS(&clPart, &clClient, 0); });
    clUpdate.bTermineSerialisation();
    clClient.SetDataAccessParameter(m_pclSession, nContext, "Customer", eUpdateDataAccessParameter::All, &clUpdate);

    // The journal made again is closed: the next write opens it where the parameters say then, which must be where the
    // file's journals were.
    CSerialiseClientServeur clBody;
    ASSERT_EQ(clClient.dwJournalRecree(m_pclSession, stCreated.dwAccess, 0, &clBody), reply::Done);
    CRef<CRecord> pclRecord = pclNewRecord(*stCreated.pclDesc, {{"Name", "Ann"}});
    WriteRecordBody(clBody, clClient, *pclRecord);
    ASSERT_EQ(clClient.dwAjouteRecord(m_pclSession, stCreated.dwAccess, 0, &clBody), reply::Answer);
    EXPECT_TRUE(std::filesystem::exists(m_clServer.sDatabasePath("customerjnl.fic")));
    EXPECT_FALSE(std::filesystem::exists(m_clServer.clGetFolder().sPath("data/customerjnl.fic")));
    EXPECT_FALSE(std::filesystem::exists(m_clServer.clGetFolder().sPath("data/journaloperation.fic")));
}

TEST_F(ServerAccess, AnswersAnErrorWhenTheClientGivesNoDescription) {
    // The client answers function 4 only for a table that its context describes, and this session has none.
    CVXClient& clClient = *m_pclSession->pclGetVXClient();
    CSerialiseClientServeur clBody;
    const uint32_t dwResult =
        clClient.dwGetNewUserDataAccessEx(m_pclSession, nContext, 0, "Customer", 2, nullptr, "cnx", 0, 0, &clBody);
    EXPECT_EQ(dwResult, reply::Error);
}

}  // namespace

namespace {

TEST_F(ServerAccess, EndsADeclarationWithTheAccessesOfItsName) {
    const uint32_t dwFirst = stCreate(*m_pclSession, *m_pclCustomer).dwAccess;
    const uint32_t dwSecond = stCreate(*m_pclSession, *m_pclCustomer, true).dwAccess;
    CVXClient& clClient = *m_pclSession->pclGetVXClient();
    CSerialiseClientServeur clBody;
    // The name is compared without its case, as the client's own names are.
    EXPECT_EQ(clClient.dwAnnuleDeclaration(m_pclSession, nContext, "CUSTOMER", &clBody), reply::Done);
    EXPECT_EQ(dwCall(&CVXClient::dwCloseDataAccess, dwFirst), reply::Error);
    EXPECT_EQ(dwCall(&CVXClient::dwCloseDataAccess, dwSecond), reply::Error);
    // The file stays, and a name that was never declared is no fault.
    EXPECT_TRUE(std::filesystem::exists(m_clServer.sDatabasePath("customer.fic")));
    EXPECT_EQ(clClient.dwAnnuleDeclaration(m_pclSession, nContext, "Nowhere", &clBody), reply::Done);
    // The name can be opened again with another description.
    EXPECT_EQ(stCreate(*m_pclSession, *m_pclCustomer, true).dwResult, reply::Answer);
}

TEST_F(ServerAccess, ChangesASettingAndAnswersItsFormerValue) {
    const uint32_t dwAccess = stCreate(*m_pclSession, *m_pclCustomer).dwAccess;
    CVXClient& clClient = *m_pclSession->pclGetVXClient();
    const auto SetStatus = [&](const char* pszItem, uint32_t dwValue, uint32_t& dwResult) {
        CSerialiseClientServeur clBody;
        dwResult = clClient.dwSetStatus(m_pclSession, dwAccess, pszItem, static_cast<uint8_t>(eSTATUS::Duplicates),
                                        dwValue, &clBody);
        return std::pair{dwValue, nErrorOf(dwResult, clBody, clClient)};
    };
    uint32_t dwResult = 0;
    SetStatus("*", 0, dwResult);
    EXPECT_EQ(dwResult, reply::Done);
    EXPECT_EQ(SetStatus("*", 1, dwResult).first, 0u);
    EXPECT_EQ(SetStatus("*", 1, dwResult).first, 1u);
    // An error reply still carries the word, so that the client reads the server's error and not a broken reply.
    const uint32_t nError = SetStatus("NoSuchItem", 0, dwResult).second;
    EXPECT_EQ(dwResult, reply::Error);
    EXPECT_NE(nError, 0u);
    EXPECT_NE(nError, 73253u);
}

}  // namespace

namespace {

TEST_F(ServerAccess, DeclaresAFileOfTheDatabaseUnderAnotherName) {
    ASSERT_EQ(stCreate(*m_pclSession, *m_pclCustomer).dwResult, reply::Answer);
    CVXClient& clClient = *m_pclSession->pclGetVXClient();
    const auto Declare = [&](const char* pszPath, CSerialiseClientServeur& clBody) {
        clBody.InitSerialisation();
        return clClient.dwVDeclareExterne(m_pclSession, 2, pszPath, "Client", nullptr, "cnx", &clBody);
    };
    CSerialiseClientServeur clBody;
    const uint32_t dwResult = Declare("customer", clBody);
    ASSERT_EQ(dwResult, reply::Answer) << sErrorOf(dwResult, clBody, clClient);
    clBody.bDeserialisation();
    const auto pclDesc = CRef<CTableDesc>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
        clBody.pclGetRZBufferPartie(0, true), &clClient, 0));
    EXPECT_EQ(pclDesc->nGetNumItems(), m_pclCustomer->nGetNumItems());
    EXPECT_TRUE(pclDesc->pclGetItem("Name"));

    // Nothing outside the database, even a file that is there, and no file that is not there.
    std::filesystem::copy_file(m_clServer.sDatabasePath("customer.fic"),
                               m_clServer.clGetFolder().sPath("data/customer.fic"));
    for (const char* pszPath : {"../customer.fic", "/tmp/customer.fic", "nowhere.fic"}) {
        SCOPED_TRACE(pszPath);
        CSerialiseClientServeur clRefused;
        EXPECT_EQ(clClient.dwAnnuleDeclaration(m_pclSession, 2, "Client", &clRefused), reply::Done);
        EXPECT_EQ(Declare(pszPath, clRefused), reply::Error);
    }
}

}  // namespace

TEST_F(ServerAccess, NamesNoFolderOfTheServerInAnError) {
    // A folder of the database that is a plain file: the creation fails on its path.
    std::ofstream(m_clServer.sDatabasePath("year")) << "not a folder";
    const stOpened stFailed = stCreate(*m_pclSession, *m_pclCustomer, false, "year/Customer");
    ASSERT_EQ(stFailed.dwResult, reply::Error);
    const std::string sData = std::filesystem::canonical(m_clServer.clGetFolder().sPath("data")).string();
    EXPECT_EQ(stFailed.sError.find(sData), std::string::npos) << stFailed.sError;
    EXPECT_NE(stFailed.sError.find("year"), std::string::npos) << stFailed.sError;
}
