/*
 * Runs the benchmark's work on SQLite in one of three journal modes, checking each result against
 * the work's own data. Create opens the file, sets the mode and makes table t, which Add, Seek,
 * Browse, Reindex and ModifyDelete use. Only the exclusive mode also gets table u, the text to
 * import and the full-text table w, so Import, FullText, Join, Group and Sort depend on it.
 * Prepare must run before Import and FullText, and Import before the methods that read u. Join
 * also expects the deletions of ModifyDelete to be done.
 */
#include "SqliteSubject.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Finalizes a statement however its scope is left. The connection cannot be closed properly while
// a statement is open, so each method keeps its statements local.
struct stFinalize {
    void operator()(sqlite3_stmt* pStatement) const { sqlite3_finalize(pStatement); }
};
using CStatement = std::unique_ptr<sqlite3_stmt, stFinalize>;

/// Its own journal pages are not counted: -N is N KiB.
constexpr const char* pszCacheSize = "PRAGMA cache_size = -65536";
/// The engine maps its files, so SQLite maps its own whole: far more than the file of the work grows to. The library
/// may grant less, which Create reads back and Close compares with the file's size.
constexpr const char* pszMapSize = "PRAGMA mmap_size = 2147418112";

/// Reads the lines `Key,"Name","Data"` of an import's text, each ended by CR LF or LF. A quoted field ends at its next
/// quote, since the work's texts hold none; a line of another form fails the run.
class CTextLines {
public:
    // Only a view is kept, and the fields given out point into the same text, which must outlive
    // them all.
    explicit CTextLines(std::string_view svText) : m_svRest(svText) {}

    /// False at the end of the text.
    bool bNext(int32_t& nKey, std::string_view& svName, std::string_view& svData) {
        if (m_svRest.empty()) return false;
        const char* const pszEnd = m_svRest.data() + m_svRest.size();
        // Needs no ending zero and reports a number too large for the key. In `12,"ab","cd"` it
        // stops at the comma, and the cut below then removes three characters.
        const auto [pszAfter, eError] = std::from_chars(m_svRest.data(), pszEnd, nKey);
        if (eError != std::errc() || pszAfter == pszEnd || *pszAfter != ',') Fail("a line of the text has no key");
        m_svRest.remove_prefix(static_cast<size_t>(pszAfter + 1 - m_svRest.data()));
        svName = svQuoted(',');
        svData = svQuoted('\n');
        return true;
    }

private:
    /// The quoted field that the rest begins with, and `cAfter` after it (a CR before a LF is taken with it).
    std::string_view svQuoted(char cAfter) {
        // The search starts behind the opening quote. For `"ab",` the closing quote is at 3, the
        // field has 3 - 1 = 2 characters, the comma is at 4 and five characters are removed. An
        // empty field, `""`, is allowed.
        const size_t nClose =
            m_svRest.size() > 1 && m_svRest[0] == '"' ? m_svRest.find('"', 1) : std::string_view::npos;
        if (nClose == std::string_view::npos) Fail("a field of the text is not quoted");
        const std::string_view svField = m_svRest.substr(1, nClose - 1);
        size_t nNext = nClose + 1;
        if (cAfter == '\n' && nNext < m_svRest.size() && m_svRest[nNext] == '\r') ++nNext;
        // The last line needs its LF too; a text that stops right after the closing quote fails
        // here.
        if (nNext >= m_svRest.size() || m_svRest[nNext] != cAfter) Fail("a field of the text ends badly");
        m_svRest.remove_prefix(nNext + 1);
        return svField;
    }

    std::string_view m_svRest;
};

std::string_view sText(sqlite3_stmt* pStatement, int nColumn) {
    // The text is asked for before its length, so that the length is that of the text form. A NULL
    // column gives an empty view. The view holds only until the statement is stepped, reset or
    // finalized.
    const auto* pszText = reinterpret_cast<const char*>(sqlite3_column_text(pStatement, nColumn));
    return pszText ? std::string_view(pszText, static_cast<size_t>(sqlite3_column_bytes(pStatement, nColumn))) : "";
}

}  // namespace

CSqliteSubject::~CSqliteSubject() {
    // Close is not called here, because its check of the file's size may throw, and an exception
    // that leaves a destructor ends the program.
    if (m_pDatabase) sqlite3_close(m_pDatabase);
}

const char* CSqliteSubject::pszName() const {
    switch (m_eJournal) {
    case eJOURNAL::ExclusiveNone: return "SQLite, exclusive, no journal";
    case eJOURNAL::SharedWal: return "SQLite, shared, write-ahead log";
    case eJOURNAL::SharedRollback: return "SQLite, shared, rollback journal";
    }
    return "";
}

void CSqliteSubject::Execute(const char* pszSql) {
    char* pszError = nullptr;
    const int nResult = sqlite3_exec(m_pDatabase, pszSql, nullptr, nullptr, &pszError);
    // The message is copied first, as sqlite3_free releases it; without an error the pointer is
    // null, which sqlite3_free accepts.
    const std::string sError = pszError ? pszError : "";
    sqlite3_free(pszError);
    if (nResult != SQLITE_OK) Fail(std::string(pszSql) + ": " + sError);
}

// The caller owns the statement and puts it into a CStatement at once.
sqlite3_stmt* CSqliteSubject::pPrepare(const char* pszSql) {
    sqlite3_stmt* pStatement = nullptr;
    if (sqlite3_prepare_v2(m_pDatabase, pszSql, -1, &pStatement, nullptr) != SQLITE_OK)
        Fail(std::string(pszSql) + ": " + sqlite3_errmsg(m_pDatabase));
    return pStatement;
}

void CSqliteSubject::Step(sqlite3_stmt* pStatement, int nExpected) {
    // A seek that finds nothing gives SQLITE_DONE where SQLITE_ROW is expected, and an insert that
    // breaks a UNIQUE rule gives an error code; both fail the run.
    const int nResult = sqlite3_step(pStatement);
    if (nResult != nExpected) Fail(std::string(sqlite3_sql(pStatement)) + ": " + sqlite3_errmsg(m_pDatabase));
}

// Expects the columns in the order id, k, name, data, so every query whose rows come here must
// select them so.
void CSqliteSubject::CheckRow(const stWork& stW, sqlite3_stmt* pStatement, int32_t nKey) {
    if (!(sqlite3_column_int64(pStatement, 0) > 0 && sqlite3_column_int(pStatement, 1) == nKey &&
          sText(pStatement, 2) == stW.sName(nKey) && sText(pStatement, 3) == stW.sData(nKey)))
        Fail("SQLite read another row than key " + std::to_string(nKey));
}

void CSqliteSubject::Create(const std::string& sFolder, uint32_t nRound) {
    // The mode's number and the round keep the files apart: mode 1 in round 2 gives
    // "sqlite1-2.db".
    const std::string sPath =
        sFolder + "/sqlite" + std::to_string(static_cast<int>(m_eJournal)) + "-" + std::to_string(nRound) + ".db";
    if (sqlite3_open(sPath.c_str(), &m_pDatabase) != SQLITE_OK) Fail("cannot open " + sPath);
    m_sPath = sPath;
    m_sFolder = sFolder;
    Execute(pszCacheSize);
    Execute(pszMapSize);
    {
        // Reads back the size granted, which may be below the one asked for. The block finalizes
        // the statement before the journal mode is set.
        const CStatement pMap(pPrepare("PRAGMA mmap_size"));
        Step(pMap.get(), SQLITE_ROW);
        m_llMapSize = sqlite3_column_int64(pMap.get(), 0);
        if (m_llMapSize <= 0) Fail("SQLite maps nothing of its file");
    }
    // SQLite hands its writes to the system without waiting for the disk, as MDB_NOSYNC does for
    // LMDB.
    Execute("PRAGMA synchronous = OFF");
    switch (m_eJournal) {
    case eJOURNAL::ExclusiveNone:
        // The lock is kept between transactions instead of being taken for each. Without a journal
        // a transaction cannot be rolled back, so a failed write leaves a file not to be used
        // further.
        Execute("PRAGMA locking_mode = EXCLUSIVE");
        Execute("PRAGMA journal_mode = OFF");
        break;
    case eJOURNAL::SharedWal: Execute("PRAGMA journal_mode = WAL"); break;
    case eJOURNAL::SharedRollback: Execute("PRAGMA journal_mode = DELETE"); break;
    }
    // The id is SQLite's own row number, given out by the insert, and UNIQUE creates the index on
    // k that the seeks use.
    Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER NOT NULL UNIQUE, name TEXT NOT NULL, data TEXT)");
    Execute("CREATE INDEX t_name ON t (name)");
    if (m_eJournal != eJOURNAL::ExclusiveNone) return;
    Execute("CREATE TABLE u (id INTEGER PRIMARY KEY, k INTEGER NOT NULL UNIQUE, name TEXT NOT NULL, data TEXT)");
    Execute("CREATE INDEX u_name ON u (name)");
}

void CSqliteSubject::Add(const stWork& stW) {
    const CStatement pInsert(pPrepare("INSERT INTO t (k, name, data) VALUES (?1, ?2, ?3)"));
    // No BEGIN stands around the loop, so each insert commits as a transaction of its own.
    for (const int32_t nKey : stW.anAddOrder) {
        const std::string &sName = stW.sName(nKey), &sData = stW.sData(nKey);
        sqlite3_bind_int(pInsert.get(), 1, nKey);
        // SQLITE_STATIC makes SQLite use the text without copying it, so the text must stay
        // unchanged until the step is done.
        sqlite3_bind_text(pInsert.get(), 2, sName.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(pInsert.get(), 3, sData.c_str(), -1, SQLITE_STATIC);
        Step(pInsert.get(), SQLITE_DONE);
        // A statement that has been stepped must be reset before it takes new values.
        sqlite3_reset(pInsert.get());
    }
    // Row numbers in a new table count from 1, so the last one equals the number of rows added.
    Check(sqlite3_last_insert_rowid(m_pDatabase) == stW.nRecords, "SQLite's last identifier");
}

void CSqliteSubject::Seek(const stWork& stW) {
    const CStatement pSelect(pPrepare("SELECT id, k, name, data FROM t WHERE k = ?1"));
    for (const int32_t nKey : stW.anSeekOrder) {
        sqlite3_bind_int(pSelect.get(), 1, nKey);
        Step(pSelect.get(), SQLITE_ROW);
        CheckRow(stW, pSelect.get(), nKey);
        // The reset also ends the read transaction, so in the shared modes each seek takes its
        // locks anew.
        sqlite3_reset(pSelect.get());
    }
}

void CSqliteSubject::Browse(const stWork& stW) {
    const CStatement pSelect(pPrepare("SELECT id, k, name, data FROM t ORDER BY name"));
    uint32_t nRead = 0;
    COrderCheck clOrder;
    int nResult;
    while ((nResult = sqlite3_step(pSelect.get())) == SQLITE_ROW) {
        const int32_t nKey = sqlite3_column_int(pSelect.get(), 1);
        // The row's own key tells which texts to expect; the order is checked apart, by the names
        // that follow each other.
        CheckRow(stW, pSelect.get(), nKey);
        clOrder.Next(reinterpret_cast<const char*>(sqlite3_column_text(pSelect.get(), 2)),
                     static_cast<size_t>(sqlite3_column_bytes(pSelect.get(), 2)));
        ++nRead;
    }
    if (!(nResult == SQLITE_DONE && nRead == stW.nRecords)) Fail("SQLite's browse read " + std::to_string(nRead));
}

void CSqliteSubject::Reindex(const stWork& stW) {
    // Rebuilds both indexes of t, the one behind UNIQUE and t_name.
    Execute("REINDEX t");
    const CStatement pCount(pPrepare("SELECT count(*) FROM t"));
    Step(pCount.get(), SQLITE_ROW);
    Check(sqlite3_column_int64(pCount.get(), 0) == stW.nRecords, "SQLite's count after REINDEX");
}

void CSqliteSubject::ModifyDelete(const stWork& stW) {
    const CStatement pUpdate(pPrepare("UPDATE t SET k = ?2 WHERE k = ?1"));
    const CStatement pDelete(pPrepare("DELETE FROM t WHERE k = ?1"));
    for (const int32_t nKey : stW.anChangeOrder) {
        sqlite3_bind_int(pUpdate.get(), 1, nKey);
        sqlite3_bind_int(pUpdate.get(), 2, stW.nChangedKey(nKey));
        Step(pUpdate.get(), SQLITE_DONE);
        // An UPDATE that matches no row also ends with SQLITE_DONE, so only the count of changes
        // shows that the key was there.
        if (sqlite3_changes(m_pDatabase) != 1) Fail("SQLite changed no row of key " + std::to_string(nKey));
        sqlite3_reset(pUpdate.get());
    }
    for (const int32_t nKey : stW.anChangeOrder) {
        // The first loop has replaced these keys, so the rows are now found under the changed
        // ones.
        sqlite3_bind_int(pDelete.get(), 1, stW.nChangedKey(nKey));
        Step(pDelete.get(), SQLITE_DONE);
        if (sqlite3_changes(m_pDatabase) != 1) Fail("SQLite deleted no row of key " + std::to_string(nKey));
        sqlite3_reset(pDelete.get());
    }
    const CStatement pCount(pPrepare("SELECT count(*) FROM t"));
    Step(pCount.get(), SQLITE_ROW);
    Check(sqlite3_column_int64(pCount.get(), 0) == static_cast<int64_t>(stW.nRecords - stW.anChangeOrder.size()),
          "SQLite's count after the deletions");
}

void CSqliteSubject::Import(const stWork& stW) {
    // The text is read and cut into its fields here, as the engine's import does.
    std::string sText;
    {
        std::FILE* const pText = std::fopen(m_sText.c_str(), "rb");
        if (!pText) Fail("cannot read " + m_sText);
        char achBlock[1 << 16];
        size_t nRead;
        while ((nRead = std::fread(achBlock, 1, sizeof achBlock, pText)) > 0) sText.append(achBlock, nRead);
        // fread returns 0 at the end of the file as well as on an error; ferror tells them apart
        // and must be asked before the file is closed.
        const bool bFailed = std::ferror(pText);
        std::fclose(pText);
        if (bFailed) Fail("cannot read " + m_sText);
    }
    // One transaction holds the whole import, unlike Add, so the cost of a commit falls once and
    // not on each row.
    Execute("BEGIN");
    const CStatement pInsert(pPrepare("INSERT INTO u (k, name, data) VALUES (?1, ?2, ?3)"));
    CTextLines clLines(sText);
    int32_t nKey;
    std::string_view svName, svData;
    while (clLines.bNext(nKey, svName, svData)) {
        sqlite3_bind_int(pInsert.get(), 1, nKey);
        // The length is passed because a view has no ending zero. The bytes belong to sText, which
        // lives until the method returns.
        sqlite3_bind_text(pInsert.get(), 2, svName.data(), static_cast<int>(svName.size()), SQLITE_STATIC);
        sqlite3_bind_text(pInsert.get(), 3, svData.data(), static_cast<int>(svData.size()), SQLITE_STATIC);
        Step(pInsert.get(), SQLITE_DONE);
        sqlite3_reset(pInsert.get());
    }
    Execute("COMMIT");
    Check(sqlite3_last_insert_rowid(m_pDatabase) == stW.nRecords, "SQLite's last identifier after the import");
    const CStatement pSelect(pPrepare("SELECT id, k, name, data FROM u WHERE k = ?1"));
    // Two samples show that the rows can be found by key; the seek order must not be empty.
    for (const int32_t nSought : {stW.anSeekOrder.front(), stW.anSeekOrder.back()}) {
        sqlite3_bind_int(pSelect.get(), 1, nSought);
        Step(pSelect.get(), SQLITE_ROW);
        CheckRow(stW, pSelect.get(), nSought);
        sqlite3_reset(pSelect.get());
    }
}

void CSqliteSubject::Prepare(const stWork& stW) {
    if (m_eJournal != eJOURNAL::ExclusiveNone) return;
    // The text to import, written before the timing as the engine's is: the same records in the same order.
    m_sText = m_sFolder + "/import.txt";
    WriteImportText(m_sText, stW.anAddOrder, stW.nRecords);
    // The full-text table of the text keys, filled before the timing, as the engine's is.
    Execute("CREATE VIRTUAL TABLE w USING fts5 (name)");
    // One transaction for all rows spares a commit for each.
    Execute("BEGIN");
    const CStatement pInsert(pPrepare("INSERT INTO w (rowid, name) VALUES (?1, ?2)"));
    for (const int32_t nKey : stW.anAddOrder) {
        // The key serves as the row number, so FullText can tell the record from the rowid alone.
        sqlite3_bind_int(pInsert.get(), 1, nKey);
        sqlite3_bind_text(pInsert.get(), 2, stW.sName(nKey).c_str(), -1, SQLITE_STATIC);
        Step(pInsert.get(), SQLITE_DONE);
        sqlite3_reset(pInsert.get());
    }
    Execute("COMMIT");
}

void CSqliteSubject::FullText(const stWork& stW) {
    const CStatement pSelect(pPrepare("SELECT rowid, name FROM w WHERE w MATCH ?1"));
    for (const auto& [sWord, nCount] : stW.astWords) {
        sqlite3_bind_text(pSelect.get(), 1, sWord.c_str(), -1, SQLITE_STATIC);
        uint32_t nFound = 0;
        int nResult;
        while ((nResult = sqlite3_step(pSelect.get())) == SQLITE_ROW) {
            // A negative key becomes a huge size_t and fails the range test below, which comes
            // before the key is used as an index.
            const auto nKey = static_cast<size_t>(sqlite3_column_int(pSelect.get(), 0));
            if (!(nKey < stW.nRecords && stW.asNames[nKey] == sWord && sText(pSelect.get(), 1) == sWord))
                Fail("SQLite's full-text search gave a wrong row of key " + std::to_string(nKey));
            ++nFound;
        }
        // The rows found are compared with the count that the work holds for the word, so missing
        // rows are noticed as well as wrong ones.
        if (!(nResult == SQLITE_DONE && nFound == nCount))
            Fail("SQLite's full-text search found " + std::to_string(nFound) + " rows of " + sWord);
        sqlite3_reset(pSelect.get());
    }
}

void CSqliteSubject::Join(const stWork& stW) {
    // Table u has every record, while t has lost those that ModifyDelete deleted. With 1000
    // records and 100 deleted, 900 rows must come, none of them with a changed key.
    const CStatement pSelect(pPrepare("SELECT t.k, u.name FROM t INNER JOIN u ON t.k = u.k"));
    uint32_t nRead = 0;
    int nResult;
    while ((nResult = sqlite3_step(pSelect.get())) == SQLITE_ROW) {
        const auto nKey = static_cast<size_t>(sqlite3_column_int(pSelect.get(), 0));
        if (!(nKey < stW.nRecords && !stW.abChanged[nKey] && sText(pSelect.get(), 1) == stW.asNames[nKey]))
            Fail("SQLite's join gave a wrong row of key " + std::to_string(nKey));
        ++nRead;
    }
    if (!(nResult == SQLITE_DONE && nRead == stW.nRecords - stW.anChangeOrder.size()))
        Fail("SQLite's join gave " + std::to_string(nRead) + " rows");
}

void CSqliteSubject::Group(const stWork& stW) {
    const CStatement pSelect(pPrepare("SELECT name, count(*) FROM u GROUP BY name"));
    uint32_t nGroups = 0;
    int64_t llSum = 0;
    int nResult;
    while ((nResult = sqlite3_step(pSelect.get())) == SQLITE_ROW) {
        const int64_t llCount = sqlite3_column_int64(pSelect.get(), 1);
        Check(sText(pSelect.get(), 0).starts_with("name") && llCount > 0, "a wrong group of SQLite");
        ++nGroups;
        // The counts must add up to the number of records: the right number of groups alone would
        // not show a lost row.
        llSum += llCount;
    }
    if (!(nResult == SQLITE_DONE && nGroups == stW.nNames && llSum == stW.nRecords))
        Fail("SQLite's grouping gave " + std::to_string(nGroups) + " groups");
}

void CSqliteSubject::Sort(const stWork& stW) {
    // Every column, as the engine's view of every item copies each.
    const CStatement pSelect(pPrepare("SELECT id, k, name, data FROM u ORDER BY data"));
    uint32_t nRead = 0;
    std::string_view sFormer;
    int nResult;
    while ((nResult = sqlite3_step(pSelect.get())) == SQLITE_ROW) {
        const int32_t nKey = sqlite3_column_int(pSelect.get(), 1);
        // CheckRow looks up texts by the key, so a key outside the work's range is refused first.
        if (!(nKey >= 0 && static_cast<uint32_t>(nKey) < stW.nRecords))
            Fail("SQLite's sort gave a row of key " + std::to_string(nKey));
        CheckRow(stW, pSelect.get(), nKey);
        // Equal neighbours pass; only a text smaller than the one before is out of order.
        if (stW.sData(nKey) < sFormer) Fail("SQLite's sort is out of order at key " + std::to_string(nKey));
        sFormer = stW.sData(nKey);
        ++nRead;
    }
    if (!(nResult == SQLITE_DONE && nRead == stW.nRecords)) Fail("SQLite's sort gave " + std::to_string(nRead));
}

void CSqliteSubject::Close() {
    if (!m_pDatabase) return;
    // In the write-ahead mode, closing the last connection moves the log into the database file,
    // so the size is taken afterwards.
    sqlite3_close(m_pDatabase);
    m_pDatabase = nullptr;
    std::error_code clError;
    const auto llSize = std::filesystem::file_size(m_sPath, clError);
    if (clError) Fail("cannot learn the size of " + m_sPath);
    // SQLite reads what lies beyond the map by ordinary file reads, so a larger file would no
    // longer be mapped whole as the timings presume.
    if (static_cast<int64_t>(llSize) > m_llMapSize)
        Fail("SQLite's file grew past its map: " + std::to_string(llSize) + " bytes");
}
