/*
 * Runs the ODBC layer against a real SQLite database through the system's driver manager. The
 * fixture declares a private source, loads the manager into a record and opens a link; the tests
 * pass these to each call, with a statement that is freed before its structure is used again.
 * Files named in the SQL text travel as parameters: vAnalyseRequete collects them first, then
 * OD_ExecDirect takes them with the same text. The tests without the fixture load the manager
 * themselves, to look at refused connections and at what stays loaded.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "OdbcSources.h"
#include "base/BinaryMemoHeader.h"
#include "base/StringFunctions.h"
#include "base/WinMemory.h"
#include "native/ODBCLayer.h"

namespace {

// The sources are built with the fixture, so the environment already points at the private files
// when SetUp loads the manager, and they go away only after TearDown. Each test has its own folder
// and so an empty database, which lets two tests both create a table m.
class OdbcLayer : public testing::Test {
protected:
    void SetUp() override {
        int nError = 0;
        ASSERT_TRUE(OD_bChargeODBC(&m_pstRecord, &nError)) << "the driver manager does not load: " << nError;
        ASSERT_EQ(OD_ConnecteODBC(m_pstRecord, {"vxlite", "", "", "", 0, 3}, &m_stLink), odbcrc::Success)
            << m_stLink.stDiag.sMessage;
    }
    // GoogleTest runs this even after a fatal failure in SetUp, so the link may never have been
    // connected.
    void TearDown() override {
        OD_Disconnect(m_pstRecord, &m_stLink);
        OD_bDechargeODBC(&m_pstRecord);
    }

    // A failed assertion ends Exec only, not the test that called it.
    void Exec(const char* pszSQL, _stPARAMMEMO* pstParameters = nullptr) {
        stODBCSTMT stStatement;
        ASSERT_TRUE(odbcrc::bOk(OD_ExecDirect(m_pstRecord, &m_stLink, &stStatement, pszSQL, pstParameters)))
            << pszSQL << ": " << stStatement.stDiag.sMessage;
        OD_LibRequete(m_pstRecord, &stStatement);
    }
    // Gives each row as one line, its columns joined by the separator. The function returns a
    // value, which rules out the ASSERT macros, hence EXPECT throughout.
    std::vector<std::string> vRows(const char* pszSQL, const char* pszSeparator = "|") {
        stODBCSTMT stStatement;
        EXPECT_EQ(OD_ExecDirect(m_pstRecord, &m_stLink, &stStatement, pszSQL, nullptr), odbcrc::Success);
        std::vector<std::string> v;
        std::vector<char> vLine(nLineBuffer + 1);
        bool bError = false;
        while (odbcrc::bOk(OD_Fetch(m_pstRecord, &stStatement, &bError))) {
            OD_ValLineComplete(m_pstRecord, &m_stLink, &stStatement, pszSeparator, vLine.data(), &bError, 0);
            EXPECT_FALSE(bError);
            v.emplace_back(vLine.data());
        }
        // The loop stops at the end of the rows and on a failure alike; only this flag tells the
        // two apart.
        EXPECT_FALSE(bError);
        OD_LibRequete(m_pstRecord, &stStatement);
        return v;
    }

    COdbcSources m_clSources;
    _stINFSQL* m_pstRecord = nullptr;
    stODBCLINK m_stLink;
};

TEST_F(OdbcLayer, SendsFilesAsParametersAndReadsThemBackWhole) {
    std::string sBinary(50000, '\0');
    // The pattern runs 0, 7, 14 and so on and repeats every 251 bytes. It contains zero bytes, and
    // its period fits no power-of-two block, so a lost, repeated or misplaced piece of the data
    // shows.
    for (size_t i = 0; i < sBinary.size(); ++i) sBinary[i] = static_cast<char>(i * 7 % 251);
    // Pasted into the statement, the quote would end the literal and the rest would drop the
    // table. Sent as a parameter, it is plain text and comes back unchanged.
    const std::string sText = std::string(9000, 'a') + "'; DROP TABLE m; --";
    const std::string sBinaryFile = m_clSources.clFolder().sWrite("b.bin", sBinary);
    const std::string sTextFile = m_clSources.clFolder().sWrite("t.txt", sText);
    const std::string sEmptyFile = m_clSources.clFolder().sWrite("e.bin", "");
    Exec("CREATE TABLE m (id INTEGER, b BLOB, t TEXT, e BLOB)");
    const std::string sInsert = "INSERT INTO m VALUES (1, {RZMemoBinaire('" + sBinaryFile + "')}, {RZMemoBinaire('" +
                                sTextFile + "', 'TextFile')}, {RZMemoBinaire('" + sEmptyFile + "')})";
    _stPARAMMEMO stParameters;
    vAnalyseRequete(sInsert.c_str(), &stParameters);
    ASSERT_EQ(stParameters.nCount, 3);
    Exec(sInsert.c_str(), &stParameters);

    stODBCSTMT stStatement;
    // The columns are read below in the order of this list, with id last: an ODBC driver may
    // refuse a column that stands before one already read.
    ASSERT_EQ(OD_ExecDirect(m_pstRecord, &m_stLink, &stStatement, "SELECT b, t, e, id FROM m", nullptr), 0);
    bool bError = true;
    ASSERT_EQ(OD_Fetch(m_pstRecord, &stStatement, &bError), odbcrc::Success);
    std::vector<char> vData;
    ASSERT_EQ(OD_GetMemoBinaire(m_pstRecord, &stStatement, 1, &vData), odbcrc::Success);
    EXPECT_EQ(std::string(vData.begin(), vData.end()), sBinary);
    ASSERT_EQ(OD_GetMemoTexte(m_pstRecord, &stStatement, 2, &vData), odbcrc::Success);
    EXPECT_EQ(std::string(vData.begin(), vData.end()), sText);
    // An empty file is stored as an empty value and reads back with success. vData still holds the
    // text of the call before, so it also has to be emptied.
    EXPECT_EQ(OD_GetMemoBinaire(m_pstRecord, &stStatement, 3, &vData), odbcrc::Success);
    EXPECT_TRUE(vData.empty());
    char szId[16];
    EXPECT_EQ(OD_GetData(m_pstRecord, &m_stLink, &stStatement, 4, szId, sizeof szId), odbcrc::Success);
    EXPECT_STREQ(szId, "1");
    OD_LibRequete(m_pstRecord, &stStatement);

    // The same column as a loaded binary memo: its header, then its bytes.
    ASSERT_EQ(OD_ExecDirect(m_pstRecord, &m_stLink, &stStatement, "SELECT b FROM m", nullptr), 0);
    ASSERT_EQ(OD_Fetch(m_pstRecord, &stStatement, &bError), odbcrc::Success);
    void* pBlock = nullptr;
    ASSERT_EQ(OD_GetLongData(m_pstRecord, &stStatement, 1, &pBlock), odbcrc::Success);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_TRUE(HB_bIsValidHeader(pBlock));
    EXPECT_EQ(HB_eGetObjectType(pBlock), 1);
    EXPECT_TRUE(HB_bIsObjectLoaded(pBlock));
    ASSERT_EQ(HB_dwGetFileSize(pBlock), sBinary.size());
    // The file size leaves out the header, whose own size is read from the block to find the first
    // data byte.
    EXPECT_EQ(std::string(static_cast<const char*>(pBlock) + HB_wGetHeaderSize(pBlock), sBinary.size()), sBinary);
    // The block belongs to the caller once OD_GetLongData succeeds.
    GlobalFree(pBlock);
    // A column already read gives no block.
    EXPECT_NE(OD_GetLongData(m_pstRecord, &stStatement, 1, &pBlock), odbcrc::Success);
    // pBlock still held the address just freed, so null shows that a failed call resets it.
    EXPECT_EQ(pBlock, nullptr);
    OD_LibRequete(m_pstRecord, &stStatement);
}

TEST_F(OdbcLayer, AnItemReferenceTakesNoFileOfAnotherMarker) {
    // An item's reference carries no block: it goes as NULL, and the file after it still reaches its own column.
    const std::string sTextFile = m_clSources.clFolder().sWrite("t.txt", "the text");
    Exec("CREATE TABLE m (id INTEGER, b BLOB, t TEXT)");
    const std::string sInsert =
        "INSERT INTO m VALUES (2, {RZMemoBinaire('Photo', 'Field')}, {RZMemoBinaire('" + sTextFile + "', 'TextFile')})";
    _stPARAMMEMO stParameters;
    vAnalyseRequete(sInsert.c_str(), &stParameters);
    // Two markers, one parameter: the 'Field' one is not counted.
    ASSERT_EQ(stParameters.nCount, 1);
    Exec(sInsert.c_str(), &stParameters);
    // The 1 in the middle is the result of IS NULL for column b.
    EXPECT_EQ(vRows("SELECT id, b IS NULL, CAST(t AS TEXT) FROM m"), std::vector<std::string>{"2|1|the text"});
}

TEST_F(OdbcLayer, JoinsRowsWithTheirSeparatorAndGivesDatesAsDigits) {
    Exec("CREATE TABLE r (a TEXT, d DATE, n INTEGER)");
    // The three trailing blanks must not appear in the joined line, while the tab inside the text
    // stays.
    Exec("INSERT INTO r VALUES ('x\ty   ', '2024-03-09', NULL)");
    Exec("INSERT INTO r VALUES (NULL, '2024-3-9', 7)");
    // An octal escape takes at most three digits, so "\03320240309" is the escape character
    // followed by 20240309. A NULL column gives an empty string but keeps its separator, so the
    // first line ends with one. '2024-3-9' is not in the full ten-character form and passes
    // through unchanged.
    EXPECT_EQ(vRows("SELECT a, d, n FROM r", "\033RZ\033"),
              (std::vector<std::string>{"x\ty\033RZ\03320240309\033RZ\033", "\033RZ\0332024-3-9\033RZ\0337"}));

    // A source that keeps the old format has its dates as they come.
    m_stLink.bOldDateFormat = true;
    EXPECT_EQ(vRows("SELECT d FROM r WHERE n IS NULL"), std::vector<std::string>{"2024-03-09"});
}

TEST_F(OdbcLayer, ListsSourcesTablesColumnsAndTypes) {
    const std::string sLong = "a_column_name_well_beyond_thirty_characters";
    Exec(("CREATE TABLE catalogue (" + sLong + " INTEGER NOT NULL, short_name VARCHAR(12))").c_str());
    // The lists come back as strings that the caller frees with STR_Delete.
    char* pszSources = OD_pszListeBase(m_pstRecord, "\r\n");
    ASSERT_TRUE(pszSources);
    // The private odbc.ini declares this source alone, and a single entry has no separator after
    // it.
    EXPECT_STREQ(pszSources, "vxlite");
    STR_Delete(pszSources);

    char* pszTables = OD_pszListeTable(m_pstRecord, &m_stLink, true, true);
    ASSERT_TRUE(pszTables);
    EXPECT_NE(strstr(pszTables, "catalogue\t\t\tTABLE"), nullptr) << pszTables;
    STR_Delete(pszTables);

    char* pszColumns = nullptr;
    ASSERT_EQ(OD_GetColonnes(m_pstRecord, &m_stLink, "catalogue", false, &pszColumns, false), odbcrc::Success);
    EXPECT_EQ(std::string(pszColumns), sLong + "\r\nshort_name");
    STR_Delete(pszColumns);
    ASSERT_EQ(OD_GetColonnes(m_pstRecord, &m_stLink, "catalogue", true, &pszColumns, false), odbcrc::Success);
    // Copied before the delete, since the checks below still need the text.
    const std::string sDetailed = pszColumns;
    STR_Delete(pszColumns);
    // The name takes 43 characters and must come whole, followed by a tab, N and a tab.
    EXPECT_EQ(sDetailed.substr(0, sLong.size() + 3), sLong + "\tN\t") << sDetailed;
    // A short name is padded with blanks to thirty characters, so a reader of this list has to
    // trim it.
    EXPECT_NE(sDetailed.find("\r\nshort_name                    \tT\t20             \t12"), std::string::npos)
        << sDetailed;

    char* pszTypes = OD_pszTypeBase(m_pstRecord, &m_stLink);
    ASSERT_TRUE(pszTypes);
    // The leading tab keeps a longer number that ends in 12 from matching.
    EXPECT_NE(strstr(pszTypes, "\t12\r\n"), nullptr) << pszTypes;
    STR_Delete(pszTypes);
}

TEST_F(OdbcLayer, CommitsAndRollsBack) {
    Exec("CREATE TABLE t (n INTEGER)");
    // The last argument selects the action: 1 begins, 2 commits, 3 rolls back. The table is
    // created before the first transaction, so the rollback leaves it in place.
    ASSERT_EQ(OD_Transaction(m_pstRecord, &m_stLink, 1), odbcrc::Success);
    Exec("INSERT INTO t VALUES (1)");
    ASSERT_EQ(OD_Transaction(m_pstRecord, &m_stLink, 3), odbcrc::Success);
    EXPECT_TRUE(vRows("SELECT n FROM t").empty());
    ASSERT_EQ(OD_Transaction(m_pstRecord, &m_stLink, 1), odbcrc::Success);
    Exec("INSERT INTO t VALUES (2)");
    ASSERT_EQ(OD_Transaction(m_pstRecord, &m_stLink, 2), odbcrc::Success);
    EXPECT_EQ(vRows("SELECT n FROM t"), std::vector<std::string>{"2"});
}

TEST_F(OdbcLayer, KeepsTheDiagnosticOfAFailure) {
    stODBCSTMT stStatement;
    EXPECT_EQ(OD_ExecDirect(m_pstRecord, &m_stLink, &stStatement, "SELECT * FROM nowhere", nullptr), odbcrc::Error);
    std::string sState, sMessage;
    // The diagnostic lives in the statement's structure and is read before the statement is freed.
    EXPECT_TRUE(OD_bInfoGene(m_stLink.nLastCode, stStatement.stDiag, &sState, &sMessage));
    EXPECT_NE(sState, "00000");
    EXPECT_NE(sMessage.find("nowhere"), std::string::npos) << sMessage;
    OD_LibRequete(m_pstRecord, &stStatement);
}

TEST(OdbcConnect, RefusesAStringThatDoesNotFitAndAnUnknownSource) {
    COdbcSources clSources;
    _stINFSQL* pstRecord = nullptr;
    int nError = 0;
    ASSERT_TRUE(OD_bChargeODBC(&pstRecord, &nError));
    const std::string sDatabase = clSources.clFolder().sPath("lite.db");
    // A string that does not fit the driver manager's buffer is refused, and its values are not shown.
    stODBCLINK stLong;
    const std::string sLong(2048, 'p');
    // The final 4 selects the connection through a string, where the password has to fit in the
    // buffer; the final 3 used elsewhere selects the plain connect.
    EXPECT_EQ(OD_ConnecteODBC(pstRecord, {"vxlite", "u", sLong, sDatabase, 0, 4}, &stLong), odbcrc::Error);
    EXPECT_EQ(stLong.stDiag.sState, "HY090");
    EXPECT_EQ(stLong.stDiag.sMessage.find(sLong), std::string::npos);
    // A refused connection is disconnected like any other; the next case shows that its handle is
    // then null.
    OD_Disconnect(pstRecord, &stLong);
    stODBCLINK stUnknown;
    EXPECT_EQ(OD_ConnecteODBC(pstRecord, {"no such source", "", "", "", 0, 3}, &stUnknown), odbcrc::Error);
    EXPECT_EQ(stUnknown.stDiag.sState, "IM002");
    OD_Disconnect(pstRecord, &stUnknown);
    EXPECT_EQ(stUnknown.hConnection, nullptr);
    // The plain connect takes any value.
    stODBCLINK stPlain;
    // A semicolon separates attributes in a connection string, but here it is just a character of
    // the password.
    EXPECT_EQ(OD_ConnecteODBC(pstRecord, {"vxlite", "u", "p;q", "", 0, 3}, &stPlain), odbcrc::Success);
    OD_Disconnect(pstRecord, &stPlain);
    OD_bDechargeODBC(&pstRecord);
    EXPECT_EQ(pstRecord, nullptr);
}

// Its caches live in its globals: an unload would lose them, and each load would build them again.
TEST(OdbcConnect, TheDriverManagerStaysLoadedOnceUnloaded) {
    COdbcSources clSources;
    // The second round loads the manager after an unload, so the check below follows two full
    // cycles.
    for (int nRound = 0; nRound < 2; ++nRound) {
        _stINFSQL* pstRecord = nullptr;
        int nError = 0;
        ASSERT_TRUE(OD_bChargeODBC(&pstRecord, &nError));
        stODBCLINK stLink;
        EXPECT_EQ(OD_ConnecteODBC(pstRecord, {"vxlite", "", "", "", 0, 3}, &stLink), odbcrc::Success);
        OD_Disconnect(pstRecord, &stLink);
        OD_bDechargeODBC(&pstRecord);
    }
    void* hKept = nullptr;
    for (const char* pszName : {"libodbc.so.1", "libodbc.so.2"})
        if (!hKept) hKept = dlopen(pszName, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(hKept, nullptr);
    if (hKept) dlclose(hKept);
}

}  // namespace
