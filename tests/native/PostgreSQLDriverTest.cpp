// The driver to PostgreSQL, called as the engine calls it, on a private cluster that the tests start and stop.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "access/QueryParametersValue.h"
#include "analysis/TableDesc.h"
#include "base/Ref.h"
#include "host/NADriver.h"
#include "host/RequeteManager.h"
#include "items/Item.h"
#include "native/NAVXConnectionDescription.h"
#include "native/NAVXContext.h"
#include "native/NAVXRecord.h"
#include "support/Paths.h"
#include "values/Any.h"

namespace {

// Full of characters that mean something to a shell, to SQL or to a connection string, so each
// connection made with it also tests the quoting on the way.
const std::string sPassword = "se;cr'et}{=\"x";

// Makes one shell word of any text. Inside single quotes only the quote itself is special: it
// closes the word, adds an escaped quote and opens the word again, so a'b becomes 'a'\''b'. An
// empty text gives '', still one argument.
std::string sQuoted(const std::string& sWord) {
    std::string sResult = "'";
    for (const char c : sWord) sResult += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return sResult + "'";
}

// Runs a shell command and gives what it printed, without the line ends at the end. The exit
// status is not looked at, so a failure shows only as text; a pipe that does not open gives an
// empty string.
std::string sOutputOf(const std::string& sCommand) {
    // pclose also waits for the command to end, and unique_ptr does not call it on a null pipe.
    std::unique_ptr<FILE, decltype(&pclose)> pPipe(popen(sCommand.c_str(), "r"), &pclose);
    std::string sOutput;
    char acBuffer[256];
    while (pPipe && fgets(acBuffer, sizeof acBuffer, pPipe.get())) sOutput += acBuffer;
    while (!sOutput.empty() && sOutput.back() == '\n') sOutput.pop_back();
    return sOutput;
}

/// One cluster for the whole program, with the database "shop".
class CCluster {
public:
    CCluster() {
        m_sFolder = sOutputOf("mktemp -d /tmp/vxpgtest.XXXXXX");
        const std::string sBin = sOutputOf("pg_config --bindir");
        // A PostgreSQL server refuses to run as root. In that case its programs run as the user
        // postgres, who must own the folder and the password file, and who starts from / because
        // the current directory may be closed to that user.
        m_sAs = getuid() == 0 ? "cd / && runuser -u postgres -- " : "";
        if (getuid() == 0) std::system(("chown postgres " + sQuoted(m_sFolder)).c_str());
        const std::string sPasswordFile = m_sFolder + "/pw";
        if (FILE* pFile = std::fopen(sPasswordFile.c_str(), "w")) {
            std::fprintf(pFile, "%s\n", sPassword.c_str());
            std::fclose(pFile);
        }
        if (getuid() == 0) std::system(("chown postgres " + sQuoted(sPasswordFile)).c_str());
        // Prepared before the start, so the destructor has its command whatever happens next. An
        // immediate stop is enough, since the data is deleted right after.
        m_sStop = m_sAs + sBin + "/pg_ctl -D " + sQuoted(m_sFolder + "/data") + " -m immediate stop >/dev/null 2>&1";
        // The server is started only if initdb succeeded. It listens on a Unix socket inside the
        // folder and on no TCP address, so it cannot clash with another server on the machine. The
        // -w option waits until connections are accepted, which lets CREATE DATABASE follow at
        // once.
        const bool bStarted = std::system((m_sAs + sBin + "/initdb -D " + sQuoted(m_sFolder + "/data") +
                                           " -U vx --pwfile=" + sQuoted(sPasswordFile) +
                                           " --auth=scram-sha-256 --no-sync --locale=C -E UTF8 >/dev/null 2>&1")
                                              .c_str()) == 0 &&
                              std::system((m_sAs + sBin + "/pg_ctl -D " + sQuoted(m_sFolder + "/data") + " -o " +
                                           sQuoted("-k " + m_sFolder + " -c listen_addresses= -F") + " -l " +
                                           sQuoted(m_sFolder + "/log") + " -w start >/dev/null")
                                              .c_str()) == 0;
        // psql prints nothing when this statement succeeds, and sPsql adds the error output to its
        // result, so an empty answer means success.
        m_bStarted = bStarted && sPsql("postgres", "CREATE DATABASE shop") == "";
    }
    ~CCluster() {
        // The server has to stop before its files are removed.
        std::system(m_sStop.c_str());
        std::system(("rm -rf " + sQuoted(m_sFolder)).c_str());
    }

    bool bStarted() const { return m_bStarted; }
    const std::string& sSocket() const { return m_sFolder; }
    // Each call opens a connection of its own, so it sees only what the driver has committed. The
    // options leave out the user's settings, the headers and the alignment: a count comes back as
    // "2" and nothing else. The query is quoted for the shell, but the database name is not, so it
    // must be a plain word.
    std::string sPsql(const std::string& sDatabase, const std::string& sQuery) const {
        return sOutputOf("PGPASSWORD=" + sQuoted(sPassword) + " psql -X -q -At -h " + sQuoted(m_sFolder) +
                         " -U vx -d " + sDatabase + " -c " + sQuoted(sQuery) + " 2>&1");
    }

private:
    std::string m_sFolder;
    std::string m_sAs;
    std::string m_sStop;
    bool m_bStarted = false;
};

CCluster& gclCluster() {
    // Started at the first call and stopped when the program exits, so the tests share one server
    // and one database.
    static CCluster s_clCluster;
    return s_clCluster;
}

INADriver* piDriver() {
    // Loaded once and never closed, as the driver's code has to stay mapped while its pointer is
    // in use. A library that does not load throws, whereas one without the entry point gives null,
    // which SetUp reports.
    static INADriver* const s_piDriver = [] {
        void* hLibrary = dlopen(BuiltFile("rz140postgresql.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!hLibrary) throw std::runtime_error(dlerror());
        auto pfQuery = reinterpret_cast<INADriver* (*)()>(dlsym(hLibrary, "piQueryInterface"));
        return pfQuery ? pfQuery() : nullptr;
    }();
    return s_piDriver;
}

class PostgreSQLDriver : public testing::Test {
protected:
    // The database outlives each test, and several tests expect T to hold only their own rows, so
    // bCreate has to replace the table that the previous test left.
    void SetUp() override {
        ASSERT_TRUE(gclCluster().bStarted()) << "the cluster must start";
        ASSERT_NE(piDriver(), nullptr);
        m_pclConnection = pclConnection(m_nContext, sPassword);
        m_pclTable = MakeRef<CTableDesc>();
        m_pclTable->xSetLogicalName("T");
        m_pclTable->xSetPhysicalName("T");
        m_pclTable->xAddItemFromText("Name,T,10");
        m_piTable = piDriver()->piNewTable(m_pclConnection.get(), m_pclTable.get());
        ASSERT_NE(m_piTable, nullptr);
        ASSERT_TRUE(m_piTable->bCreate(m_pclContext.get(), nullptr)) << sLastError();
    }
    // Also runs when SetUp stopped halfway, hence the two checks. The table is released before the
    // driver is told that its context closes.
    void TearDown() override {
        if (m_piTable) m_piTable->Release();
        if (piDriver()) piDriver()->NotifyContextClose(m_nContext);
    }

    // The database field carries the socket folder, that is, the server's place; the database
    // itself goes into the default database. Tests that need a second connection pass another
    // context number, so that it stays apart from the fixture's.
    CRef<CNAVXConnectionDescription> pclConnection(uint32_t nContext, const std::string& sWith) const {
        auto pclDescription = MakeRef<CNAVXConnectionDescription>();
        pclDescription->xSetConnectionProvider("TavrinPostgreSQL");
        pclDescription->xSetConnectionUserName("vx");
        pclDescription->xSetConnectionPassword(sWith.c_str());
        pclDescription->xSetConnectionDataBase(gclCluster().sSocket().c_str());
        pclDescription->xSetConnectionDefaultDatabase("shop");
        pclDescription->xSetConnectionName(nContext, "Pg");
        return pclDescription;
    }

    // Adds one row in the order the driver needs: announce the operation, obtain the context's
    // record, fill it, then add. bAdd receives no record, only the context through which it finds
    // the values.
    bool bAdd(const char* pszName) {
        CNAVXRecord* pclRecord = nullptr;
        if (!m_piTable->bSetNextOperation(m_pclContext.get(), nativeop::Add) ||
            !m_piTable->bGetRecord(m_pclContext.get(), &pclRecord))
            return false;
        const INAItemDescription* piName = m_pclTable->pclGetItem("Name");
        pclRecord->SetItemValue(piName, pszName, static_cast<uint32_t>(std::strlen(pszName)), -1);
        // bGetRecord handed out a reference, which is given back here.
        pclRecord->nRelease();
        return m_piTable->bAdd(m_pclContext.get(), 0, 0);
    }
    // The names are sorted, so the result does not depend on the order of insertion. With no rows
    // string_agg gives NULL, which psql prints as an empty string.
    std::string sNames() const {
        return gclCluster().sPsql("shop", R"(SELECT string_agg("Name", ',' ORDER BY "Name") FROM "T")");
    }
    std::string sLastError() const {
        INAError* piError = piDriver()->piGetLastError(m_pclConnection.get());
        return piError ? piError->pszGetMessage() : "";
    }

    // The same number as the first one given to m_pclContext below; the two must stay equal,
    // because TearDown closes the context by this one.
    const uint32_t m_nContext = 7;
    CRef<CNAVXConnectionDescription> m_pclConnection;
    CRef<CTableDesc> m_pclTable;
    // The second number tells apart accesses within one context: a statement kept for 7, 1 is not
    // found for 7, 2.
    const CRef<CNAVXContext> m_pclContext = MakeRef<CNAVXContext>(7, 1);
    INATable* m_piTable = nullptr;
};

TEST_F(PostgreSQLDriver, CommitsAndRollsBackWhatATransactionDid) {
    INADriver* pi = piDriver();
    ASSERT_TRUE(pi->bTransactionBegin(m_pclConnection.get(), nullptr));
    ASSERT_TRUE(bAdd("kept"));
    ASSERT_TRUE(pi->bTransactionCommit(m_pclConnection.get(), nullptr));
    // A second transaction on the same connection, so the commit must have left it ready for
    // another.
    ASSERT_TRUE(pi->bTransactionBegin(m_pclConnection.get(), nullptr));
    ASSERT_TRUE(bAdd("undone"));
    EXPECT_EQ(sNames(), "kept") << "another connection sees nothing before the end";
    ASSERT_TRUE(pi->bTransactionRollBack(m_pclConnection.get(), nullptr));
    EXPECT_EQ(sNames(), "kept");
}

TEST_F(PostgreSQLDriver, ACommitThatTheServerRefusesIsAFailure) {
    // A deferred constraint is checked at COMMIT and not at each INSERT, so both rows go in and
    // the commit itself fails. The server then undoes the whole transaction, which is why no name
    // remains.
    gclCluster().sPsql("shop",
                       R"(ALTER TABLE "T" ADD CONSTRAINT "once" UNIQUE ("Name") DEFERRABLE INITIALLY DEFERRED)");
    INADriver* pi = piDriver();
    ASSERT_TRUE(pi->bTransactionBegin(m_pclConnection.get(), nullptr));
    ASSERT_TRUE(bAdd("twice"));
    ASSERT_TRUE(bAdd("twice")) << "the check waits for the commit";
    EXPECT_FALSE(pi->bTransactionCommit(m_pclConnection.get(), nullptr));
    EXPECT_NE(pi->piGetLastError(m_pclConnection.get())->nGetCode(), 0);
    EXPECT_EQ(sNames(), "");
}

// The server drops an open transaction when its connection ends. The rollback that comes
// afterwards has nothing left to undo and must still report success.
TEST_F(PostgreSQLDriver, DisconnectingRollsBackAndARollBackAfterItIsHarmless) {
    INADriver* pi = piDriver();
    ASSERT_TRUE(pi->bTransactionBegin(m_pclConnection.get(), nullptr));
    ASSERT_TRUE(bAdd("lost"));
    ASSERT_TRUE(pi->bDisconnect(m_pclConnection.get()));
    EXPECT_TRUE(pi->bTransactionRollBack(m_pclConnection.get(), nullptr));
    EXPECT_EQ(sNames(), "");
}

TEST_F(PostgreSQLDriver, ADatabaseThatGoesAwayGivesAnError) {
    // Makes sure that a connection is open, so there is a server process to end.
    ASSERT_TRUE(bAdd("first"));
    // Ends every session on shop except the one that psql is using to ask for it.
    gclCluster().sPsql("shop",
                       "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = 'shop' AND "
                       "pid <> pg_backend_pid()");
    EXPECT_FALSE(bAdd("second"));
    EXPECT_NE(piDriver()->piGetLastError(m_pclConnection.get())->nGetCode(), 0);
    EXPECT_FALSE(piDriver()->bIsConnectionValid(m_pclConnection.get()));
}

TEST_F(PostgreSQLDriver, NamesWithQuotesAndSemicolonsAreOnlyNames) {
    // Placed between double quotes without care, this name would end at its own quote and the rest
    // would run as SQL. The driver has to double that quote.
    const std::string sName = "T\"; DROP TABLE \"T\"; --";
    auto pclHostile = MakeRef<CTableDesc>();
    pclHostile->xSetLogicalName(sName.c_str());
    pclHostile->xSetPhysicalName(sName.c_str());
    pclHostile->xAddItemFromText("Name,T,10");
    INATable* piHostile = piDriver()->piNewTable(m_pclConnection.get(), pclHostile.get());
    ASSERT_NE(piHostile, nullptr);
    EXPECT_TRUE(piHostile->bCreate(m_pclContext.get(), nullptr)) << sLastError();
    piHostile->Release();
    // Both tables are there: the name dropped nothing.
    EXPECT_EQ(gclCluster().sPsql("shop", "SELECT count(*) FROM pg_tables WHERE tablename IN ('T', '" + sName + "')"),
              "2");
}

TEST_F(PostgreSQLDriver, APasswordIsOnlyAPassword) {
    // The right one, with its quotes and braces, has connected already; a wrong one is refused without being shown.
    const auto pclWrong = pclConnection(8, "x' dbname=postgres password='");
    EXPECT_FALSE(piDriver()->bConnect(pclWrong.get()));
    INAError* piError = piDriver()->piGetLastError(pclWrong.get());
    EXPECT_EQ(piError->nGetCategory(), nativecategory::Password);
    EXPECT_EQ(std::string(piError->pszGetMessage()).find("dbname"), std::string::npos) << piError->pszGetMessage();
    // TearDown closes only context 7, so this one is closed here.
    piDriver()->NotifyContextClose(8);
}

TEST_F(PostgreSQLDriver, TwoProgramsThatAddAtOnceToATableWithoutNumberingTakeTwoNumbers) {
    // Num is a key without a default, and the description below leaves it out, so the driver has
    // to find the next number itself.
    gclCluster().sPsql("shop",
                       R"(DROP TABLE IF EXISTS "K"; CREATE TABLE "K" ("Num" integer PRIMARY KEY, "Name" text))");
    auto pclDesc = MakeRef<CTableDesc>();
    pclDesc->xSetLogicalName("K");
    pclDesc->xSetPhysicalName("K");
    pclDesc->xAddItemFromText("Name,T,10");
    const INAItemDescription* piName = pclDesc->pclGetItem("Name");
    struct stProgram {
        CRef<CNAVXConnectionDescription> pclConnection;
        CRef<CNAVXContext> pclContext;
        INATable* piTable = nullptr;
    };
    // The first program reuses the fixture's connection and context; the second has its own, and
    // so its own session on the server.
    stProgram astPrograms[] = {{m_pclConnection, m_pclContext},
                               {pclConnection(8, sPassword), MakeRef<CNAVXContext>(8, 1)}};
    for (stProgram& stProgram : astPrograms) {
        stProgram.piTable = piDriver()->piNewTable(stProgram.pclConnection.get(), pclDesc.get());
        ASSERT_NE(stProgram.piTable, nullptr) << sLastError();
        ASSERT_TRUE(stProgram.piTable->bOpen(stProgram.pclContext.get(), 3, nullptr)) << sLastError();
    }
    // The same steps as the fixture's bAdd, for the table and context of the given program.
    const auto bAddTo = [&](stProgram& stProgram, const char* pszName) {
        CNAVXRecord* pclRecord = nullptr;
        if (!stProgram.piTable->bSetNextOperation(stProgram.pclContext.get(), nativeop::Add) ||
            !stProgram.piTable->bGetRecord(stProgram.pclContext.get(), &pclRecord))
            return false;
        pclRecord->SetItemValue(piName, pszName, static_cast<uint32_t>(std::strlen(pszName)), -1);
        pclRecord->nRelease();
        return stProgram.piTable->bAdd(stProgram.pclContext.get(), 0, 0);
    };

    // The first program's row is not committed yet when the second one adds its own.
    ASSERT_TRUE(piDriver()->bTransactionBegin(m_pclConnection.get(), nullptr));
    ASSERT_TRUE(bAddTo(astPrograms[0], "first")) << sLastError();
    // Written by the thread and read only after join, so it needs no other synchronisation.
    bool bSecondAdded = false;
    std::thread clSecond([&] { bSecondAdded = bAddTo(astPrograms[1], "second"); });
    // Leaves the second program time to reach its own add while the first row is still
    // uncommitted. Without a wait in the driver both would take number 1 and the key would refuse
    // one of them.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // EXPECT rather than ASSERT: leaving the test here would destroy a thread not yet joined,
    // which ends the program.
    EXPECT_TRUE(piDriver()->bTransactionCommit(m_pclConnection.get(), nullptr));
    clSecond.join();
    EXPECT_TRUE(bSecondAdded) << piDriver()->piGetLastError(astPrograms[1].pclConnection.get())->pszGetMessage();
    EXPECT_EQ(gclCluster().sPsql("shop", R"(SELECT string_agg("Num" || '=' || "Name", ',' ORDER BY "Num") FROM "K")"),
              "1=first,2=second");
    for (stProgram& stProgram : astPrograms) stProgram.piTable->Release();
    piDriver()->NotifyContextClose(8);
}

/// A statement as the SQL library hands it to a driver.
class CStatement final : public ISQLParserInformation {
public:
    // Keeps its own copy of the text, so the pointer given out stays valid as long as the
    // statement lives.
    explicit CStatement(std::string sText) : m_sText(std::move(sText)) {}
    const char* pszGetSQLText() const override { return m_sText.c_str(); }

private:
    std::string m_sText;
};

TEST_F(PostgreSQLDriver, AQueryBindsItsParametersAndRunsItsKeptStatementAgain) {
    INADriver* pi = piDriver();
    CQueryParametersValue clValues("Q");
    CAny clName;
    clName.SetText("O'Brien'); DROP TABLE \"T\"; --");
    clValues.xSetParameterValue("who", &clName);
    // The braces in the closing comment must not be taken for a parameter: "not" has no value, and
    // a parameter without one makes the call fail, as the end of this test shows.
    CStatement clInsert(R"(INSERT INTO "T" ("Name") VALUES ({who}) -- '{not}' stays text)");
    ASSERT_TRUE(pi->bSetQueryParameters(m_pclContext.get(), m_pclConnection.get(), &clValues)) << sLastError();
    // A pointer that is not null and is never followed, so the null found afterwards must have
    // been written by the call.
    INATable* piResult = reinterpret_cast<INATable*>(1);
    ASSERT_TRUE(pi->bExecuteQuery(&piResult, m_pclContext.get(), "Q", m_pclConnection.get(), &clInsert, 0))
        << sLastError();
    EXPECT_EQ(piResult, nullptr) << "an insert gives no result set";
    EXPECT_EQ(sNames(), "O'Brien'); DROP TABLE \"T\"; --");

    // Without a statement the access's kept one runs, with the values given since.
    clName.SetText("second");
    clValues.xSetParameterValue("who", &clName);
    ASSERT_TRUE(pi->bSetQueryParameters(m_pclContext.get(), m_pclConnection.get(), &clValues));
    ASSERT_TRUE(pi->bExecuteQuery(&piResult, m_pclContext.get(), "Q", m_pclConnection.get(), nullptr, 0))
        << sLastError();
    EXPECT_EQ(sNames(), "O'Brien'); DROP TABLE \"T\"; --,second");

    // Preparing runs nothing; another access has no statement of its own.
    CStatement clDelete(R"(DELETE FROM "T" WHERE "Name" = {who})");
    // With 0x10 the statement is prepared and kept but not run. It takes the place of the insert
    // under the same name, so the next call without a statement deletes the row "second", the
    // value last given for who.
    ASSERT_TRUE(pi->bExecuteQuery(&piResult, m_pclContext.get(), "Q", m_pclConnection.get(), &clDelete, 0x10))
        << sLastError();
    EXPECT_EQ(sNames(), "O'Brien'); DROP TABLE \"T\"; --,second");
    ASSERT_TRUE(pi->bExecuteQuery(&piResult, m_pclContext.get(), "Q", m_pclConnection.get(), nullptr, 0));
    EXPECT_EQ(sNames(), "O'Brien'); DROP TABLE \"T\"; --");
    // Same context number, other access.
    const auto pclOther = MakeRef<CNAVXContext>(7, 2);
    EXPECT_FALSE(pi->bExecuteQuery(&piResult, pclOther.get(), "Q", m_pclConnection.get(), nullptr, 0));

    // A parameter with no value is refused.
    CStatement clMissing(R"(DELETE FROM "T" WHERE "Name" = {nobody})");
    EXPECT_FALSE(pi->bExecuteQuery(&piResult, m_pclContext.get(), "Q", m_pclConnection.get(), &clMissing, 0));
}

TEST_F(PostgreSQLDriver, AStatementWithRowsGivesATableOfThemThatTakesNoChange) {
    INADriver* pi = piDriver();
    for (const char* pszName : {"abc", "a longer one"}) {
        CStatement clInsert(std::string(R"(INSERT INTO "T" ("Name") VALUES (')") + pszName + "')");
        // The rows are added under the name "I", apart from the query "Q" examined below.
        INATable* piNone = nullptr;
        ASSERT_TRUE(pi->bExecuteQuery(&piNone, m_pclContext.get(), "I", m_pclConnection.get(), &clInsert, 0))
            << sLastError();
    }
    CQueryParametersValue clValues("Q");
    CAny clLeftOut;
    // Matches no row: it makes the select use a parameter without losing either name.
    clLeftOut.SetText("none of them");
    clValues.xSetParameterValue("out", &clLeftOut);
    ASSERT_TRUE(pi->bSetQueryParameters(m_pclContext.get(), m_pclConnection.get(), &clValues));
    // Sorted by the second column, longest first, so the rows come as 12 and then 3.
    CStatement clSelect(R"(SELECT "Name", length("Name") AS "Size" FROM "T" WHERE "Name" <> {out} ORDER BY 2 DESC)");
    INATable* piResult = nullptr;
    ASSERT_TRUE(pi->bExecuteQuery(&piResult, m_pclContext.get(), "Q", m_pclConnection.get(), &clSelect, 0))
        << sLastError();
    ASSERT_NE(piResult, nullptr);
    // Releases the result even when an assertion leaves the test early.
    const std::unique_ptr<INATable, void (*)(INATable*)> clHeld(piResult, [](INATable* pi) { pi->Release(); });

    // Each column is an item, laid out one after the other; a text is as long as its longest value.
    INADataSourceDescription* piSource = piResult->piGetDataSourceDescription();
    ASSERT_EQ(piSource->nGetNumItems(), 2u);
    INAItemDescription* piName = piSource->piNAGetItem(0);
    INAItemDescription* piSize = piSource->piNAGetItem(1);
    EXPECT_EQ(piName->eNAGetItemType(), _eVITEMTYPE::Text);
    // Twelve characters and the closing zero make 13, which is also the offset of Size; its four
    // bytes bring the record to 17.
    EXPECT_EQ(piName->nGetItemSize(), std::strlen("a longer one") + 1);
    EXPECT_EQ(piSize->eNAGetItemType(), _eVITEMTYPE::I4);
    EXPECT_EQ(piSize->nGetOffset(0), piName->nGetItemSize());
    EXPECT_EQ(piSource->nGetDiskRecordSize(), piName->nGetItemSize() + 4);

    int64_t llCount = 0;
    ASSERT_TRUE(piResult->bCount(m_pclContext.get(), &llCount, nativestate::CountActive, 0));
    EXPECT_EQ(llCount, 2);
    const auto sRow = [&] {
        CNAVXRecord* pclRecord = nullptr;
        EXPECT_TRUE(piResult->bGetRecord(m_pclContext.get(), &pclRecord));
        // Adopt takes over the reference that bGetRecord gave, without adding another.
        const CRef<CNAVXRecord> pclHeld = CRef<CNAVXRecord>::Adopt(pclRecord);
        int32_t nSize = 0;
        // Size starts at offset 13, which is not aligned for an integer, so its bytes are copied
        // rather than read through a pointer.
        std::memcpy(&nSize, pclRecord->pbyGetItemValue(piSize, -1), sizeof nSize);
        return std::string(reinterpret_cast<const char*>(pclRecord->pbyGetItemValue(piName, -1))) + "|" +
               std::to_string(nSize);
    };
    bool bOut = true;
    int32_t nPrevious = 0;
    // The 0 reads the first row and the 2 in the later calls reads the next one.
    ASSERT_TRUE(piResult->bReadIndexed(m_pclContext.get(), "", 0, true, 0, &nPrevious, 0));
    ASSERT_TRUE(piResult->bIsOut(m_pclContext.get(), "", &bOut) && !bOut);
    EXPECT_EQ(sRow(), "a longer one|12");
    EXPECT_EQ(piResult->llGetCurrentRecNum(m_pclContext.get()), 1);
    ASSERT_TRUE(piResult->bReadIndexed(m_pclContext.get(), "", 2, true, 0, &nPrevious, 0));
    EXPECT_EQ(sRow(), "abc|3");
    // Going past the last row is not a failure: the read still succeeds, and bIsOut reports the
    // end.
    ASSERT_TRUE(piResult->bReadIndexed(m_pclContext.get(), "", 2, true, 0, &nPrevious, 0));
    ASSERT_TRUE(piResult->bIsOut(m_pclContext.get(), "", &bOut));
    EXPECT_TRUE(bOut);
    EXPECT_FALSE(piResult->bModify(m_pclContext.get(), 1, 0, 0));
    EXPECT_NE(sLastError().find("cannot be changed"), std::string::npos) << sLastError();
    // The two items were handed out with a reference each, returned here while clHeld still keeps
    // the table.
    piName->nExternalRelease();
    piSize->nExternalRelease();
}

}  // namespace
