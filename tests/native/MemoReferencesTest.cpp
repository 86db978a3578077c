/*
 * Checks the search for memo references inside SQL text, their replacement, and the building of
 * lock statements. A scan fills a record with the kind, text and span of each reference;
 * replacement and queries then address those finds by index, so a scan must come first. The lock
 * test is separate and depends on the engine, on an optional settings file and on whether a whole
 * table or a query is locked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "native/LockStatement.h"
#include "native/MemoReferences.h"
#include "support/TempFolder.h"

namespace {

// sText is the name with its quotes resolved, while sSpan is the raw stretch of SQL, braces
// included, that a replacement would overwrite.
struct stFOUND {
    int32_t nKind;
    std::string sText;
    std::string sSpan;
};

// Everything is copied into strings before the record is freed on return. Starts and lengths are
// offsets into pszSQL, so the spans must be cut from the very text that was scanned.
std::vector<stFOUND> vFound(const char* pszSQL) {
    const std::unique_ptr<_stFINDMEMOBINAIRE, void (*)(_stFINDMEMOBINAIRE*)> pstRecord(RZMS_Alloc(), &RZMS_Free);
    std::vector<stFOUND> vResult;
    const int32_t nCount = RZMS_Scan(pstRecord.get(), pszSQL);
    for (int32_t i = 0; i < nCount; ++i) {
        const _stMEMOBINAIRE& stMemo = pstRecord->astMemo[i];
        vResult.push_back({stMemo.nKind, stMemo.sText, std::string(pszSQL + stMemo.nStart, stMemo.nLength)});
    }
    return vResult;
}

TEST(MemoReferences, FindsEachFormWithItsKindAndSpan) {
    const auto vOne = vFound("SELECT * FROM T WHERE C = {RZMemoBinaire('/tmp/a b.bin')} AND D = 1");
    ASSERT_EQ(vOne.size(), 1u);
    // Without a second argument the reference counts as a binary file.
    EXPECT_EQ(vOne[0].nKind, memoref::BinaryFile);
    EXPECT_EQ(vOne[0].sText, "/tmp/a b.bin");
    EXPECT_EQ(vOne[0].sSpan, "{RZMemoBinaire('/tmp/a b.bin')}");

    const std::pair<const char*, int32_t> astKinds[] = {
        {"tEXTfIELD", memoref::TextItem}, {"ChampTexte", memoref::TextItem}, {"champ", memoref::Item},
        {"Field", memoref::Item},         {"TextFile", memoref::TextFile},   {"FichierTexte", memoref::TextFile},
        {"Picture", memoref::BinaryFile}};
    for (const auto& [pszWord, nKind] : astKinds) {
        // Spaces around every token, a lower-case keyword and double quotes must all be accepted,
        // and the kind word is matched in any case.
        const std::string sSQL =
            std::string("INSERT INTO T VALUES ( { rzmemobinaire ( \"N\" , '") + pszWord + "' ) } )";
        const auto v = vFound(sSQL.c_str());
        ASSERT_EQ(v.size(), 1u) << pszWord;
        EXPECT_EQ(v[0].nKind, nKind) << pszWord;
        EXPECT_EQ(v[0].sText, "N");
        EXPECT_EQ(v[0].sSpan.front(), '{');
        EXPECT_EQ(v[0].sSpan.back(), '}');
    }
}

// The name of 303 characters must come back uncut, and its length must not disturb the reference
// after it. A doubled quote stands for one, so 'it''s' gives "it's".
TEST(MemoReferences, KeepsLongNamesWholeAndUndoublesQuotes) {
    const std::string sLong(300, 'x');
    const std::string sSQL =
        "UPDATE T SET M = {RZMemoBinaire('/d/" + sLong + "')}, N = {RZMemoBinaire('it''s','TextFile')}";
    const auto v = vFound(sSQL.c_str());
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].sText, "/d/" + sLong);
    EXPECT_EQ(v[1].sText, "it's");
    EXPECT_EQ(v[1].nKind, memoref::TextFile);
}

TEST(MemoReferences, IgnoresWhatIsNoReference) {
    const char* const apszTexts[] = {"SELECT '{RZMemoBinaire(''a'')}' FROM T",  // inside a quoted value
                                     "SELECT {RZMemoBinaire(a)} FROM T",        // a word, not a string
                                     "SELECT {RZMemoBinaire\t('a')} FROM T",    // a tab belongs to the word
                                     "SELECT {RZMemoBinaire('a') FROM T",       // no closing brace
                                     "SELECT {RZMemoBinaire('a)} FROM T",       // a string left open
                                     "SELECT {RZMemo('a')} FROM T"};
    for (const char* pszText : apszTexts) EXPECT_TRUE(vFound(pszText).empty()) << pszText;
    // A brace that breaks one reference may open the next.
    EXPECT_EQ(vFound("{{RZMemoBinaire('a')}").size(), 1u);
}

// Replacing the first reference, 20 characters long, by "?" shortens the text by 19. The second
// then starts at 6 instead of 25, so its stored start must move before it is replaced.
TEST(MemoReferences, ReplacesSpansFromTheFirstAndMovesTheLaterOnes) {
    const std::unique_ptr<_stFINDMEMOBINAIRE, void (*)(_stFINDMEMOBINAIRE*)> pstRecord(RZMS_Alloc(), &RZMS_Free);
    char szSQL[80] = "V ({RZMemoBinaire('a')}, {RZMemoBinaire('b','Field')})";
    ASSERT_EQ(RZMS_Scan(pstRecord.get(), szSQL), 2);
    EXPECT_TRUE(RZMS_ReplaceMemo(pstRecord.get(), szSQL, 0, "?", sizeof szSQL));
    EXPECT_TRUE(RZMS_ReplaceMemo(pstRecord.get(), szSQL, 1, "?", sizeof szSQL));
    EXPECT_STREQ(szSQL, "V (?, ?)");
    EXPECT_FALSE(RZMS_ReplaceMemo(pstRecord.get(), szSQL, 2, "?", sizeof szSQL));

    // The reference and its terminator fit in 32 bytes but 40 characters do not. The replacement
    // must fail without touching the text.
    char szShort[32] = "{RZMemoBinaire('a')}";
    ASSERT_EQ(RZMS_Scan(pstRecord.get(), szShort), 1);
    EXPECT_FALSE(RZMS_ReplaceMemo(pstRecord.get(), szShort, 0, std::string(40, 'y').c_str(), sizeof szShort));
    EXPECT_STREQ(szShort, "{RZMemoBinaire('a')}");

    // Four bytes are enough for "a" and its terminator. Index 1 is refused because the latest scan
    // found one reference, although the earlier scan of the same record found two.
    char szName[4];
    int32_t nKind = -1;
    EXPECT_TRUE(RZMS_GetMemoInfo(pstRecord.get(), 0, szName, sizeof szName, &nKind));
    EXPECT_STREQ(szName, "a");
    EXPECT_FALSE(RZMS_GetMemoInfo(pstRecord.get(), 1, szName, sizeof szName, &nKind));
}

// The flag tells whether the text is a table name, locked as a whole, or a query whose rows are
// locked. "none.ini" is never written, so it gives the defaults.
TEST(LockStatement, FollowsTheEngineAndItsSettings) {
    const CTempFolder clDir;
    const std::string sNone = clDir.sPath("none.ini");
    const std::string sSet = clDir.sWrite("set.ini", "[OPTIONS]\nMODELOCK=SHARE\nNOWAIT=yes\nTIMEOUT=0\n");
    int32_t nTimeout = -1;
    EXPECT_EQ(LOCK_GetRequeteLock(sNone, "T", true, dbms::Oracle, &nTimeout), "LOCK TABLE T IN EXCLUSIVE MODE");
    EXPECT_EQ(LOCK_GetRequeteLock(sSet, "T", true, dbms::Oracle, &nTimeout), "LOCK TABLE T IN SHARE MODE NOWAIT");
    EXPECT_EQ(LOCK_GetRequeteLock(sSet, "SELECT * FROM T", false, dbms::Oracle, &nTimeout),
              "SELECT * FROM T FOR UPDATE NOWAIT");
    EXPECT_EQ(LOCK_GetRequeteLock(sNone, "SELECT * FROM T", false, dbms::SQLServer, &nTimeout),
              "SELECT * FROM T UPDLOCK");
    EXPECT_EQ(nTimeout, 0);
    // The hint goes before the first WHERE, which comes out in lower case, and the later one stays
    // as it is. Without a WHERE the hint is appended without parentheses. The timeout pointer may
    // be null.
    EXPECT_EQ(LOCK_GetRequeteLock(sNone, "select a from T WHERE a = 1 where", false, dbms::SQLServer, nullptr),
              "select a from T (UPDLOCK) where a = 1 where");
    EXPECT_EQ(LOCK_GetRequeteLock(sNone, "T", true, dbms::SQLServer, nullptr), "select * from T  (TABLOCKX)");
    EXPECT_EQ(LOCK_GetRequeteLock(sSet, "T", true, dbms::SQLServer, &nTimeout), "select * from T  (SHARE)");
    // TIMEOUT=0 in the settings comes out as 60 here, while a missing settings file gave 0 above.
    EXPECT_EQ(nTimeout, 60);
    EXPECT_EQ(LOCK_GetRequeteLock(sSet, "T", true, dbms::Access, &nTimeout), "");
    // The compared ending is 13 characters long, so the folder in front of it does not matter.
    EXPECT_EQ(pszGetNomIni(dbms::Oracle).substr(pszGetNomIni(dbms::Oracle).size() - 13), "/RZORAINS.INI");
}

}  // namespace
