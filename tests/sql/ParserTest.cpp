// The dialect: what it accepts, the tree that it makes, and where it refuses a text.
#include <gtest/gtest.h>

#include "base/XError.h"
#include "platform/sql/Parser.h"

namespace {

/// The text of the statement's WHERE, written again by the tree.
std::string sWhereOf(const char* pszText) {
    // The text must be a SELECT with a WHERE, since both pointers are followed unchecked. The tree
    // dies at the end of this expression, but the string returned is its own.
    return sNodeText(*xpclParseStatement(pszText)->pclSelect->pclWhere);
}

/// The position of the refusal, or 0 when the text is accepted.
int nRefusedAt(const char* pszText) {
    try {
        xpclParseStatement(pszText);
        return 0;
    } catch (const CXError& clError) {
        EXPECT_EQ(clError.nGetUserErrorCode(), err::SQLSyntax) << pszText;
        const std::string sMessage = clError.pszGetUserMessage();
        // The position is read out of the user's message: the 10 skipped are the length of
        // "character ". A refusal whose message gives no position yields -1, which matches neither
        // 0 nor an expected position.
        const std::size_t nAt = sMessage.find("character ");
        return nAt == std::string::npos ? -1 : std::atoi(sMessage.c_str() + nAt + 10);
    }
}

TEST(SqlParser, AcceptsEveryFormOfTheGrammar) {
    // Keywords are taken in either case and in French too (OU, NON, COMME), while a quoted
    // "select" or `from` is a name.
    for (const char* pszText : {
             "SELECT * FROM T",
             "select distinct top 3 percent a, T.b AS x, c[2] y FROM T",
             "SELECT BOTTOM 2 a FROM T ORDER BY a DESC",
             "SELECT T.*, U.a FROM T, U WHERE T.a = U.a",
             "SELECT a FROM T INNER JOIN U ON T.a = U.a LEFT OUTER JOIN V AS W ON W.b = U.b",
             "SELECT a FROM T RIGHT JOIN U ON T.a = U.a FULL JOIN V ON V.a = T.a",
             "SELECT a, COUNT(*), SUM(DISTINCT b), AVG(b), MIN(c), MAX(c) FROM T GROUP BY a HAVING COUNT(*) > 1",
             "SELECT a FROM T UNION SELECT a FROM U UNION ALL SELECT b FROM V ORDER BY 1 LIMIT 2, 3",
             "SELECT a FROM T LIMIT 5 OFFSET 10;",
             "SELECT a FROM T WHERE MATCH(b, c) AGAINST('words') AND d IS NOT NULL -- a comment",
             "SELECT \"select\" FROM `from` WHERE \"select\" = 'it''s'",
             "INSERT INTO T (a, b) VALUES (1, 'x')",
             "INSERT INTO T SELECT a, b FROM U WHERE c = {p}",
             "UPDATE T SET a = a + 1, b = 'y' WHERE c BETWEEN 1 AND 2",
             "DELETE FROM T WHERE a NOT IN (1, 2) OU NON b COMME 'x%'",
         })
        EXPECT_EQ(nRefusedAt(pszText), 0) << pszText;
}

TEST(SqlParser, RefusesATextAtItsFirstWrongCharacter) {
    // Positions count from 1, and a text that ends too early is refused one past its end: SELECT
    // has 6 characters, hence 7. An open constant is refused at its opening quote (27), a zero
    // index at the column's name (23), and a UNION after ORDER BY at the UNION itself (50).
    const std::pair<const char*, int> astCases[] = {
        {"SELECT", 7},
        {"SELECT a FROM", 14},
        {"SELECT a, FROM T", 11},
        {"SELECT a FROM T WHERE", 22},
        {"SELECT a FROM T WHERE (a = 1", 29},
        {"SELECT a FROM T WHERE a = 'open", 27},
        {"SELECT a FROM T; DELETE FROM T", 18},
        {"SELECT a FROM T WHERE a = 1 b = 2", 29},
        {"SELECT a FROM T WHERE a NOT = 1", 29},
        {"SELECT a FROM T WHERE a = #", 27},
        {"SELECT a FROM T WHERE a = f(1)", 27},
        {"SELECT a FROM T JOIN U", 23},
        {"SELECT TOP a FROM T", 12},
        {"SELECT a FROM T WHERE b[0] = 1", 23},
        {"SELECT a FROM T WHERE 12ab = 1", 25},
        {"SELECT a FROM T UNION SELECT b FROM U ORDER BY 1 UNION SELECT c FROM V", 50},
        {"DROP TABLE T", 1},
    };
    for (const auto& [pszText, nPosition] : astCases) EXPECT_EQ(nRefusedAt(pszText), nPosition) << pszText;
}

// Each level takes room on the stack: a text that nests without end is refused, not followed down.
TEST(SqlParser, RefusesNestingBeyondItsBoundWhereverItNests) {
    // With "(" and ")" at depth 2 this gives WHERE ((a)). The prefix operators have nothing to
    // close, so their sClose is empty.
    const auto sNested = [](const std::string& sOpen, int nDepth, const std::string& sClose) {
        std::string sText = "SELECT a FROM T WHERE ";
        for (int n = 0; n < nDepth; ++n) sText += sOpen;
        sText += "a";
        for (int n = 0; n < nDepth; ++n) sText += sClose;
        return sText;
    };
    // The space after the minus matters: two of them side by side would begin a comment, and
    // nothing would nest.
    for (const auto& [sOpen, sClose] :
         {std::pair<std::string, std::string>{"(", ")"}, {"NOT ", ""}, {"- ", ""}, {"+ ", ""}}) {
        // The bound lies somewhere between the two depths: 150 levels must pass and 100000 must be
        // refused with a position, not end in a stack overflow.
        EXPECT_EQ(nRefusedAt(sNested(sOpen, 150, sClose).c_str()), 0) << sOpen;
        EXPECT_GT(nRefusedAt(sNested(sOpen, 100000, sClose).c_str()), 0) << sOpen;
    }
}

TEST(SqlParser, BindsTighterOperatorsFirstAndKeepsParentheses) {
    // The tree is written with parentheses around each operand, so the text shows its shape: AND
    // binds before OR, a comparison before NOT, and NOT before AND. ET comes back as AND, and
    // names come back quoted.
    const std::pair<const char*, const char*> astCases[] = {
        {"SELECT a FROM T WHERE a = 1 OR b = 2 AND c = 3", "((\"a\") = (1)) OR (((\"b\") = (2)) AND ((\"c\") = (3)))"},
        {"SELECT a FROM T WHERE (a = 1 OR b = 2) AND c = 3",
         "(((\"a\") = (1)) OR ((\"b\") = (2))) AND ((\"c\") = (3))"},
        {"SELECT a FROM T WHERE NOT a = 1 ET b = 2", "(NOT ((\"a\") = (1))) AND ((\"b\") = (2))"},
        {"SELECT a FROM T WHERE a + 2 * b > -c", "((\"a\") + ((2) * (\"b\"))) > (-(\"c\"))"},
        {"SELECT a FROM T WHERE a || 'x' = 'it''s'", "((\"a\") || ('x')) = ('it''s')"},
        {"SELECT a FROM T WHERE T.a[2] BETWEEN 1 AND 2", "(\"T\".\"a\"[2]) BETWEEN (1) AND (2)"},
    };
    for (const auto& [pszText, pszTree] : astCases) EXPECT_EQ(sWhereOf(pszText), pszTree) << pszText;
}

TEST(SqlParser, NamesEachParameterOnceInTheOrderOfTheText) {
    // Names are compared without regard to case and keep the spelling of their first use, so {A}
    // gives "A" and {B} adds nothing after {b}.
    const auto pclStatement = xpclParseStatement("SELECT a FROM T WHERE a = {b} OR c = {A} OR d = {B}");
    EXPECT_EQ(pclStatement->asParameters, (std::vector<std::string>{"b", "A"}));
}

TEST(SqlParser, AConditionAloneMayBeEmpty) {
    // A blank condition gives a null pointer instead of an error, so a caller has to test for it
    // before using the tree.
    EXPECT_EQ(xpclParseCondition("  "), nullptr);
    EXPECT_EQ(sNodeText(*xpclParseCondition("(a) ET (b = 'x')")), "(\"a\") AND ((\"b\") = ('x'))");
    // The condition must reach the end of the text; a valid beginning is not enough.
    EXPECT_THROW(xpclParseCondition("a = 1 SELECT"), CXError);
}

}  // namespace
