// What a table manager does without opening an access. Accesses are driven by the scenarios.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/RZDInfo.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "context/Context.h"
#include "host/PropertyNumbers.h"
#include "items/Link.h"
#include "items/RecordedPosition.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "support/ThrownError.h"
#include "tablemanager/TableManager.h"
#include "tablemanager/UpgradeInfo.h"
#include "tables/Table.h"

namespace {

using ConnectionRef = CRef<CNAVXConnectionDescription>;

#define EXPECT_RAISES(code, statement) EXPECT_EQ(clThrownBy([&] { statement; }).nGetUserErrorCode(), uint32_t{code})

// Each file takes another route to its path: Customer relies on defaults, Order has its own
// extension and a substituted directory, and Stock gets its directory from a connection. Of the
// links, "Buys" is a relation and "Tree" is hierarchical, which the lookups treat differently.
// Tests that need a changed analysis alter a copy and write it over the same file.
stAnalysis stShop() {
    using enum eVXTYPES;
    return {.sName = "Shop",
            .sGUID = "0123456789ABCDEF0123456789ABCDEF",
            .astFiles = {{.sName = "Customer", .sAbbreviation = "CU", .astItems = {{"Id", AutoId8}}},
                         {.sName = "Order",
                          .sExtension = "DAT",
                          .sDirectory = "<MAIN_VX_DIR>/Orders",
                          .sSubstDirectory = "data",
                          .astItems = {{"Buyer", I8, 0, keyword::Duplicates}}},
                         {.sName = "Stock", .sConnection = "Depot", .astItems = {{"Id", AutoId8}}}},
            .astLinks = {{"Buys", "Customer", "Id", "Order", "Buyer"},
                         {"Tree", "Customer", "Id", "Stock", "Id", linkrule::Hierarchical}},
            .astConnections = {{"Depot", "TavrinVX7", "/depot"}}};
}

class CPlainPosition final : public CRecordedPositionSimple {
public:
    ePOSITIONTYPE veGetType() const override { return ePOSITIONTYPE::Item; }
    // The copy is a new object with nothing taken from its source, so comparing pointers is enough
    // to tell whether a context has its own position.
    CRecordedPosition* vxpclCopyContext(CContext*, CHashTableBounce*, ICopyContextInfo*, uint32_t) override {
        return new CPlainPosition;
    }
};

struct TableManager : testing::Test {
    TableManager() {
        // The members are already built when this body runs. The analysis must be on disk before
        // pclNewManager opens it.
        xWriteAnalysis(sAnalysis.c_str(), stShop());
        pclManager = pclNewManager();
    }

    // Each call makes another context of the same engine and opens the same analysis in it, so two
    // managers share what the engine holds but keep their own settings.
    CTableManager* pclNewManager() {
        CTableManager* pclNew = clEngine.xpclGetContext()->pclGetTableManager();
        pclNew->xOpenAnalysis(sAnalysis.c_str(), nullptr, nullptr, nullptr);
        return pclNew;
    }

    // The description is looked up under the original name, while the path is built from the name
    // as given. For the alias "Old" of Customer this means Customer's description and extension,
    // but the file name old.fic.
    std::string sPathOf(const char* pszName, CTableManager* pclOwner = nullptr) const {
        if (!pclOwner) pclOwner = pclManager;
        CTableDesc* pclDesc = pclOwner->xpclGetTableDesc(pclOwner->pszGetOriginalName(pszName));
        // The path is a heap string owned by the temporary CHeapPtr. It is copied into the
        // returned std::string before the temporary frees it at the end of the statement.
        return CHeapPtr<char>(pclOwner->__xpszMakeFullTablePath(pszName, pclDesc, pclDesc->pszGetExtension())).get();
    }

    // The order of these members matters: sAnalysis is computed from clFolder, and clEngine,
    // declared after both, is destroyed before the folder goes.
    CTempFolder clFolder;
    const std::string sAnalysis = clFolder.sPath("shop.rzd");
    CTestEngine clEngine;
    CTableManager* pclManager;
};

TEST_F(TableManager, PathsFollowDirectoriesNamesSubstitutionsAndConnections) {
    char szHere[PathBufferSize];
    // The substitute "data" is relative, so the expected path starts from its full form under the
    // current directory. Order's path is then that directory, "/Orders", and the name and
    // extension in lower case: order.dat.
    ASSERT_TRUE(CDiskFile::bGetFullPath(szHere, sizeof szHere, "data"));
    EXPECT_EQ(sPathOf("Order"), szHere + std::string("/Orders/order.dat"));
    // The substitution names the directory that replaced the placeholder, so only that part
    // changes and "/Orders" stays.
    pclManager->VSubstRep("data", "/Var");
    EXPECT_EQ(sPathOf("Order"), "/Var/Orders/order.dat");

    EXPECT_EQ(sPathOf("Stock"), "/depot/stock.fic");
    // Describing "depot" again changes the connection "Depot", since case does not count, and
    // Stock follows it to the new directory.
    pclManager->xDescribeConnection("depot", "", "", "/moved", "", "TavrinVX7", eACCESS::None, "", 0);
    EXPECT_EQ(sPathOf("Stock"), "/moved/stock.fic");

    pclManager->xVChangeRep("Customer", "/own/dir");
    // The two bytes outside ASCII come out as a plain "e" in the file name, and the result is in
    // lower case.
    pclManager->xVChangeNom("Customer", "\xC9t\xE9");
    EXPECT_EQ(sPathOf("Customer"), "/own/dir/ete.fic");
    // A substitution also applies to a directory set for one file. It is kept apart from that
    // directory, so an empty replacement brings "/own/dir" back.
    pclManager->VSubstRep("/own/dir", "/elsewhere");
    EXPECT_EQ(sPathOf("Customer"), "/elsewhere/ete.fic");
    pclManager->VSubstRep("/own/dir", "");
    EXPECT_EQ(sPathOf("Customer"), "/own/dir/ete.fic");
    // A change for "*" also replaces the directory that Customer had been given by itself.
    pclManager->xVChangeRep("*", "/all");
    EXPECT_EQ(sPathOf("Customer"), "/all/ete.fic");
}

TEST_F(TableManager, ContextsShareOneTableHoweverTheySpellItsDirectory) {
    CTableManager* pclOther = pclNewManager();
    // The two contexts spell one directory in two ways, and the second asks for the table by its
    // abbreviation in lower case. The engine must still see one file and hand out one table.
    pclManager->xVChangeRep("Customer", "nowhere");
    pclOther->xVChangeRep("Customer", "./nowhere/");
    CTable* pclFirst = pclManager->xpclGetTable("Customer", true, nullptr, nullptr, eACCESS::None, true, 0);
    CTable* pclSecond = pclOther->xpclGetTable("cu", true, nullptr, nullptr, eACCESS::None, true, 0);
    EXPECT_EQ(pclFirst, pclSecond);

    // Another description of the same file is refused.
    const std::string sFile = sPathOf("Customer");
    // Order is asked for on the path of Customer's file, whose table is already held under
    // Customer's description.
    EXPECT_RAISES(err::DescriptionMismatch,
                  pclOther->xpclGetTable("Order", true, sFile.c_str(), nullptr, eACCESS::None, true, 0));

    // The second context gives up its share first. The engine can still release the table
    // afterwards, because the first context's share is left.
    pclOther->ReleaseTableAndDescription(pclSecond, "Customer", true);
    EXPECT_TRUE(clEngine.bReleaseTable(pclFirst));
}

TEST_F(TableManager, AliasesHaveTheirOwnFilesAndRefuseNamesInUse) {
    pclManager->xVChangeRep("*", "/all");
    // The first file of the list, Customer, is the one the alias stands for. The abbreviation "OL"
    // is then found in any case.
    pclManager->xVAlias("Customer,Order", "Old", "OL");
    EXPECT_STREQ(pclManager->pszGetOriginalName("ol"), "Customer");
    EXPECT_EQ(sPathOf("Old"), "/all/old.fic");
    EXPECT_EQ(pclManager->eGetObjectType("Old.Id"), eVXOBJECTTYPE::Item);

    EXPECT_RAISES(err::FileUnknown, pclManager->xVAlias("Nothing", "New", nullptr));
    // "Old" already belongs to an alias and "CU" to Customer, so neither can be given again. A
    // name of 256 characters is refused as too long.
    EXPECT_RAISES(err::AliasNameTaken, pclManager->xVAlias("Order", "Old", nullptr));
    EXPECT_RAISES(err::AbbreviationTaken, pclManager->xVAlias("Order", "New", "CU"));
    EXPECT_RAISES(err::AliasTooLong, pclManager->xVAlias("Order", std::string(256, 'a').c_str(), nullptr));
    // Here "*" is taken as a name, and no alias has it. Dropping every alias goes through xVAlias
    // with null names, as at the end of this test.
    EXPECT_RAISES(err::NotAnAlias, pclManager->xVAnnuleAlias("*"));

    // The two lists are matched item by item, so Order gets both A1 and A2.
    pclManager->xVAlias("Order,Order", "A1,A2", nullptr);
    pclManager->xVAnnuleAlias("A1");
    EXPECT_FALSE(pclManager->bTableNameExists("A1"));
    // A null alias name drops the aliases of the given file. A2 goes with Order, while "Old" stays
    // because it stands for Customer.
    pclManager->xVAlias("Order", nullptr, nullptr);
    EXPECT_FALSE(pclManager->bTableNameExists("A2"));
    EXPECT_TRUE(pclManager->bTableNameExists("Old"));
    pclManager->xVAlias("*", nullptr, nullptr);
    EXPECT_FALSE(pclManager->bTableNameExists("Old"));
}

TEST_F(TableManager, DeclarationsNeedAFreeNameAndEndWithTheAnalysis) {
    // Customer's description is read from the analysis file and declared under another name, so
    // the declared file has Customer's structure without being part of the opened analysis.
    const auto xImport = [&](const char* pszName) {
        pclManager->xImportTableDesc("Customer", sAnalysis.c_str(), nullptr, pszName, 0);
    };
    // A password given early leaves settings under the name "Twin". They must not count as a
    // declaration, or the import that follows would be refused.
    pclManager->xVPasse("Twin", "given before the declaration");
    xImport("Twin");
    // The declared file does not take over the abbreviation "CU", which remains Customer's.
    EXPECT_STREQ(pclManager->xpclGetTableDesc("TWIN")->pszGetAbbreviation(), "");
    EXPECT_RAISES(err::AlreadyDeclared, xImport("twin"));
    EXPECT_RAISES(err::NameUsedByAnalysis, xImport("Order"));
    EXPECT_RAISES(err::InvalidLogicalName, xImport("Twin\t"));
    EXPECT_RAISES(err::CannotCancelAnalysisFile, pclManager->xCancelDescription("Order"));
    // Once its declaration is cancelled, the name is unknown again, which the next call shows.
    EXPECT_TRUE(pclManager->bCancelDescription("Twin"));
    EXPECT_RAISES(err::SourceUnknown, pclManager->xCloseDataAccess("Twin"));

    // A file declared under the name "1" takes that number, so the next snapshot gets 2.
    xImport("1");
    EXPECT_EQ(pclManager->nGetNewSnapshotId(), 2);
    // Order is used and released before the analysis is closed. The close must forget both it and
    // the declared file "1".
    clEngine.bReleaseTable(pclManager->xpclGetTable("Order", true, nullptr, nullptr, eACCESS::None, true, 0));
    pclManager->CloseCurrentAnalysis();
    for (const char* pszName : {"1", "Order"})
        EXPECT_RAISES(err::FileNotDescribed, pclManager->xpclGetTableDesc(pszName));
}

TEST_F(TableManager, ASetMadeUnderAnAbbreviationIsItsTables) {
    // Neither a status change on a file nor a password for the operation journal creates a set of
    // access parameters, so the list is still empty.
    EXPECT_EQ(pclManager->nSetStatus("Order", eSTATUS::Journal, 1), 1);
    pclManager->xVPasse("JournalOperation", "secret");
    EXPECT_TRUE(pclManager->apclGetDataAccessParameters().empty());

    // The set is made under the abbreviation, then asked for by the full name and by "cu". All
    // three must reach one object, or the password would be lost to some callers.
    pclManager->xVPasse("CU", "secret");
    CDataAccessParameters* pclSet = pclManager->xpclGetDataAccessParameters("Customer", nullptr, true, true);
    EXPECT_STREQ(pclSet->pszGetPassword(), "secret");
    EXPECT_EQ(pclManager->xpclGetDataAccessParameters("cu", nullptr, false, true), pclSet);
    EXPECT_EQ(pclManager->apclGetDataAccessParameters(), std::vector{pclSet});
    // A new session is given each set once, whether its table has an abbreviation or not.
    CDataAccessParameters* pclLoose = pclManager->xpclGetDataAccessParameters("Loose", nullptr, true, true);
    std::vector<CDataAccessParameters*> apclParsed;
    // The cursor starts at 0 and is advanced by the manager until it returns false. A set stored
    // under both a name and an abbreviation must not come up twice, since that would make the
    // result longer than the expected two.
    uint32_t nCursor = 0;
    for (CDataAccessParameters* pclNext; pclManager->bParseDataAccessParameter(&nCursor, &pclNext);)
        apclParsed.push_back(pclNext);
    // The sets come in no fixed order, so both vectors are sorted by address before they are
    // compared.
    std::sort(apclParsed.begin(), apclParsed.end());
    std::vector<CDataAccessParameters*> apclExpected{pclSet, pclLoose};
    std::sort(apclExpected.begin(), apclExpected.end());
    EXPECT_EQ(apclParsed, apclExpected);
}

TEST_F(TableManager, ConnectionsWithoutANameStayApart) {
    // No connection type is given, and the directory is the one "Depot" already has. Stock
    // therefore stays on the named connection.
    pclManager->xVConnecteNA("Stock", nullptr, nullptr, "/depot", nullptr, eACCESS::None, nullptr, 0);
    EXPECT_STREQ(pclManager->pclGetVChangeConnectionDesc("Stock")->pszGetName(), "Depot");

    std::vector<CNAVXConnection*> apclConnections;
    for (const char* pszTable : {"Customer", "Order"}) {
        // The temporary string that holds the directory lives until this call returns, so the
        // pointer must not be used later.
        pclManager->xVConnecteNA(pszTable, nullptr, nullptr, (CTString("/") + pszTable).pszGet(), "TavrinVX7",
                                 eACCESS::None, nullptr, 0);
        const auto pclOfTable = ConnectionRef::Adopt(pclManager->xpclGetNAVXConnectionDescription(pszTable));
        apclConnections.push_back(pclManager->xpclGetConnection(pclOfTable.get(), false, true));
    }
    // Both connections lack a name and have the same type. If they were matched by name, the
    // second table would end up in the first one's directory.
    EXPECT_NE(apclConnections[0], apclConnections[1]);
    EXPECT_EQ(sPathOf("Customer"), "/Customer/customer.fic");
    EXPECT_EQ(sPathOf("Order"), "/Order/order.dat");

    // A server connection may be described without a database name. The lack is reported when a
    // table is moved to it.
    pclManager->xDescribeConnection("Far", "", "", "host", "", "TavrinClientServeurVX", eACCESS::None, "", 0);
    EXPECT_RAISES(err::DatabaseNameMissing, pclManager->xVChangeConnexion("Order", "Far"));
    // "far" clashes with the described "Far", though the type and the place differ.
    EXPECT_RAISES(err::ConnectionExists,
                  pclManager->xOpenConnection("far", "", "", "/", "", "TavrinVX7", eACCESS::None, "", 0));
    EXPECT_RAISES(err::NotAServerConnection, pclManager->xpclGetConnectionCS("Depot"));
}

TEST_F(TableManager, AServerConnectionKeepsTheDirectoriesGivenBeforeItsFirstUse) {
    pclManager->xDescribeConnection("Far", "", "", "host", "db", "TavrinClientServeurVX", eACCESS::None, "", 0);
    pclManager->xVChangeConnexion("*", "Far");
    const auto pclOfTable = ConnectionRef::Adopt(pclManager->xpclGetNAVXConnectionDescription("Customer"));
    // As the opening of an analysis leaves it: the sets name the connection, which is no longer kept.
    pclManager->xCloseConnection(pclOfTable.get());
    // The general directory is set first, because a change for "*" replaces the directories set
    // for single files. In the reverse order Customer would lose "own".
    pclManager->xVChangeRep("*", "general");
    pclManager->xVChangeRep("Customer", "own");
    // The first use of the connection keeps it again, and gives the sets its description.
    pclManager->xpclGetConnection(pclOfTable.get(), false, true);
    EXPECT_STREQ(pclManager->pszGetChangedDirectory("Customer", "."), "own");
    EXPECT_STREQ(pclManager->pszGetChangedDirectory("Order", "."), "general");
    // A change of connection is still a change of place.
    pclManager->xVChangeConnexion("*", "Depot");
    EXPECT_STRNE(pclManager->pszGetChangedDirectory("Order", "."), "general");
}

TEST_F(TableManager, IntegrityChecksAreSwitchedForOneContext) {
    CTableManager* pclOther = pclNewManager();
    // Both calls answer the state from before the change: true when the checks are switched off
    // here, and false when the delete rule is switched on again for one link.
    EXPECT_TRUE(pclManager->xbSetIntegrityCheck("*", "*", eSTATUS::Integrity, false));
    EXPECT_FALSE(pclManager->xbSetIntegrityCheck("buys", "*", eSTATUS::DeleteRule, true));
    // Only the delete rule was switched on again, so the cardinality check stays off, both in
    // general and on the link.
    EXPECT_TRUE(pclManager->bGeneralOnDeleteRule());
    EXPECT_FALSE(pclManager->bGeneralCheckCardinality());
    EXPECT_TRUE(pclManager->__xpclGetLink("Buys", true)->bGetOnDelete());
    EXPECT_FALSE(pclManager->__xpclGetLink("Buys", true)->bGetCardinality());
    // The other manager opened the same analysis but keeps its own switches, so its link still
    // checks cardinality.
    EXPECT_TRUE(pclOther->__xpclGetLink("Buys", true)->bGetCardinality());

    // A hierarchical link is not found by name among the relations. It is reached by enumeration,
    // where the cursor moves past it and the second call returns null.
    EXPECT_RAISES(err::LinkUnknown, pclManager->__xpclGetLink("Tree", true));
    int32_t nCursor = 0;
    EXPECT_STREQ(CRef<CLink>::Share(pclManager->xpclEnumHierarchicLink(&nCursor, "Customer"))->pzGetName(), "Tree");
    EXPECT_EQ(pclManager->xpclEnumHierarchicLink(&nCursor, "Customer"), nullptr);
}

TEST_F(TableManager, ACopyKeepsPositionNumbersAndSettingsAndThenGoesItsOwnWay) {
    for (const int32_t nExpected : {1, 2, 3}) EXPECT_EQ(pclManager->xhRemindPosition(new CPlainPosition), nExpected);
    // Position 3 stays, and 1 and 2 are freed in that order. No position has the number 0, so
    // deleting it must leave the numbering alone.
    pclManager->DeletePosition(1);
    pclManager->DeletePosition(2);
    pclManager->DeletePosition(0);
    // Positions on table fields are numbered apart from the others and are not carried into a
    // copied context, as the lookup of number 1 shows below.
    pclManager->xhRemindTableFieldPosition(new CPlainPosition);
    pclManager->xVChangeRep("Customer", "/parent");

    CXError clError;
    IVXContext* piCopy = clEngine.xpclGetCopyOfContext(pclManager->piGetContext(), &clError);
    ASSERT_NE(piCopy, nullptr) << clError.pszGetUserMessage();
    CTableManager* pclCopy = static_cast<CContext*>(piCopy)->pclGetTableManager();
    // The number 3 is valid in both contexts but stands for two objects, so each context can drop
    // its own.
    EXPECT_NE(pclCopy->xpclGetPosition(3), pclManager->xpclGetPosition(3));
    EXPECT_RAISES(err::PositionUnknown, pclCopy->xpclGetPosition(2));
    EXPECT_RAISES(err::PositionUnknown, pclCopy->xpclGetTableFieldPosition(1));
    // The copy also takes over the freed numbers. Number 2, freed last, is given out before number
    // 1.
    EXPECT_EQ(pclCopy->xhRemindPosition(new CPlainPosition), 2);

    EXPECT_EQ(sPathOf("Customer", pclCopy), "/parent/customer.fic");
    // The change is made by abbreviation in the copy. It must reach Customer's settings there and
    // leave the parent's directory as it was.
    pclCopy->xVChangeRep("CU", "/child");
    EXPECT_EQ(sPathOf("Customer", pclCopy), "/child/customer.fic");
    EXPECT_EQ(sPathOf("Customer"), "/parent/customer.fic");
}

TEST_F(TableManager, JournalSettingsFallBackFromTheProgramToTheAnalysis) {
    // With nothing set by the program or the analysis, the directory is "." and there is no
    // password. A substitution for "." then moves the journal too.
    EXPECT_STREQ(pclManager->pszGetPathJnlOperation(), ".");
    EXPECT_EQ(pclManager->pszGetPwdJnlOperation(), nullptr);
    pclManager->VSubstRep(".", "/journals");
    EXPECT_STREQ(pclManager->pszGetPathJnlOperation(), "/journals");

    stAnalysis stJournaled = stShop();
    stJournaled.sJournalDirectory = "/history";
    stJournaled.sJournalPassword = "shared";
    xWriteAnalysis(sAnalysis.c_str(), stJournaled);
    // The file on disk has been rewritten, but the manager still holds the former analysis. It
    // takes the journal settings when it opens the file again.
    pclManager->CloseCurrentAnalysis();
    pclManager->xOpenAnalysis(sAnalysis.c_str(), nullptr, nullptr, nullptr);
    EXPECT_STREQ(pclManager->pszGetPathJnlOperation(), "/history");
    // The program's password covers the operation journal alone, so the identification journal
    // still answers "shared" from the analysis. No access set is created for either.
    pclManager->xVPasse("journaloperation", "own");
    EXPECT_STREQ(pclManager->pszGetPwdJnlOperation(), "own");
    EXPECT_STREQ(pclManager->pszGetPwdJnlIdentification(), "shared");
    EXPECT_TRUE(pclManager->apclGetDataAccessParameters().empty());

    // The general operation directory is the program's, and an empty one gives the analysis's back.
    pclManager->xVChangeRepJournal("*", "/logs", "/ops", "", 0);
    EXPECT_STREQ(pclManager->pszGetPathJnlOperation(), "/ops");
    // Customer's set is asked for after the general change, and it still gets the general journal
    // directory.
    EXPECT_STREQ(pclManager->xpclGetDataAccessParameters("Customer", nullptr, true, true)->pszGetPathJNL(), "/logs");
    pclManager->xVChangeRepJournal("*", "/logs", "", nullptr, 0);
    EXPECT_STREQ(pclManager->pszGetPathJnlOperation(), "/history");
}

TEST_F(TableManager, AJournalBackupDirectoryLiesBesideItsDataFile) {
    char szDirectory[PathBufferSize];
    // A relative backup directory is joined to the folder of the data file, and an absolute one is
    // taken as it is. Both results end with a slash.
    for (const auto& [pszBackup, pszExpected] : {std::pair{"sauv", "/data/sauv/"}, {"/backups", "/backups/"}}) {
        pclManager->sGetLogBackupFullPath(szDirectory, pszBackup, "/data/clients.fic");
        EXPECT_STREQ(szDirectory, pszExpected);
    }
}

TEST_F(TableManager, ALocationFileModeAnswersItsFormerValue) {
    // The starting mode is read rather than assumed. Each change then answers the mode it
    // replaced: the first call gives this value, and the second gives the 1 just set.
    const uint32_t dwFirst = pclManager->dwGetManageRep();
    EXPECT_EQ(pclManager->xdwManageREP(1, nullptr, nullptr), dwFirst);
    EXPECT_EQ(pclManager->xdwManageREP(0, clFolder.sPath("").c_str(), "elsewhere"), 1u);
    EXPECT_EQ(pclManager->dwGetManageRep(), 0u);
}

TEST_F(TableManager, ALocationEntryTellsHowItsFileStandsWithTheAnalysis) {
    using namespace upgradeinfo;
    CContext* pclContext = pclManager->pclGetContext();
    // The mode is switched on and the directory set before the file is created, so that the
    // creation leaves an entry in the location file of this test's folder.
    pclManager->xdwManageREP(1, nullptr, nullptr);
    pclManager->xVChangeRep("*", clFolder.sPath().c_str());
    ASSERT_TRUE(pclContext->bVCreation("Customer", nullptr)) << pclContext->pclGetError()->pszGetUserMessage();
    ASSERT_TRUE(pclContext->bVFerme("Customer"));

    // The handle belongs to the enumeration and is closed before the values are checked. The GUID
    // buffer has room for 32 digits and the final null. EXPECT is used because ASSERT cannot
    // return from a lambda that yields a value.
    const auto dwFlagsOfEntry = [&] {
        void* pHandle = nullptr;
        char szGUID[33], szName[PathBufferSize], szPath[PathBufferSize];
        uint32_t dwFlags = 0;
        CXError clError;
        EXPECT_TRUE(pclManager->xbGetREPFirst(&pHandle, szGUID, sizeof szGUID, szName, sizeof szName, szPath,
                                              sizeof szPath, nullptr, &dwFlags, &clError))
            << clError.pszGetUserMessage();
        pclManager->GetREPClose(&pHandle);
        EXPECT_STREQ(szName, "Customer");
        EXPECT_FALSE(clError.bIsError()) << clError.pszGetUserMessage();
        return dwFlags;
    };
    EXPECT_EQ(dwFlagsOfEntry(), OfOpenedAnalysis | OfRecordedAnalysis | FileSet);

    // The analysis moves on: a newer generation of the file, with one more item.
    stAnalysis stNewer = stShop();
    // The first file is Customer. Its data file stays as it was created, so it now lacks the new
    // item and has the lower generation.
    stNewer.astFiles[0].nGeneration = 2;
    stNewer.astFiles[0].astItems.push_back({"Name", eVXTYPES::Text, 20});
    xWriteAnalysis(sAnalysis.c_str(), stNewer);
    pclManager->xOpenAnalysis(sAnalysis.c_str(), nullptr, nullptr, nullptr);
    // The flags seen before remain, and the two that tell of the difference are added.
    EXPECT_EQ(dwFlagsOfEntry(), StructureDiffers | OfOpenedAnalysis | OfRecordedAnalysis | FileSet | OlderGeneration);
}

}  // namespace

// The calls go through the ITableManager interface, as a library that knows nothing of the
// concrete manager would make them.
TEST_F(TableManager, TheSQLLibraryFindsLinksPhysicalNamesAndRoutes) {
    ITableManager* piManager = pclManager;
    // A relation is found from either end; a hierarchical one is no relation.
    for (const auto& [pszA, pszB] : {std::pair{"Customer", "Order"}, std::pair{"Order", "Customer"}}) {
        // Each item has to be passed next to its own file, so the items change sides together with
        // the names.
        const bool bCustomerFirst = std::string(pszA) == "Customer";
        ILink* piLink =
            piManager->xpiSQL_GetLink(pszA, bCustomerFirst ? "Id" : "Buyer", pszB, bCustomerFirst ? "Buyer" : "Id");
        ASSERT_NE(piLink, nullptr) << pszA;
        EXPECT_STREQ(static_cast<CLink*>(piLink)->pzGetName(), "Buys");
        // The caller owns a reference to the link it is given and has to release it.
        piLink->dwRelease();
    }
    EXPECT_EQ(piManager->xpiSQL_GetLink("Customer", "Id", "Stock", "Id"), nullptr);
    // Both files exist, but no link joins these two items, so the result is null rather than an
    // error.
    EXPECT_EQ(piManager->xpiSQL_GetLink("Customer", "Id", "Order", "Id"), nullptr);

    // The call is given no size, so the buffer has to be large enough for whatever name comes
    // back.
    char szName[4096];
    piManager->SQL_GetCurrentPhysicalName("Order", szName);
    EXPECT_STREQ(szName, "Order");
    // The physical name is the logical one until it is changed. It comes back without directory or
    // extension.
    pclManager->xVChangeNom("Order", "sales");
    piManager->SQL_GetCurrentPhysicalName("Order", szName);
    EXPECT_STREQ(szName, "sales");

    // Local files, on the engine's own connection or none, are built by the library itself.
    for (const char* pszName : {"Customer", "Stock"}) {
        EXPECT_FALSE(piManager->vbSQL_IsTypeNative(pszName)) << pszName;
        // Both values start at 0, so the -1 found afterwards must have been written by the call.
        int nDriver = 0;
        uint32_t dwIdentifier = 0;
        piManager->vxSQL_GetNativeDriverVersion(&nDriver, &dwIdentifier, pszName);
        EXPECT_EQ(nDriver, -1) << pszName;
        EXPECT_EQ(dwIdentifier, uint32_t(-1)) << pszName;
    }
}
