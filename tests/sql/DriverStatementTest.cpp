// Statements for a native driver: the compiled query's values become constants, and nothing else of the text moves.
#include <gtest/gtest.h>

#include <vector>

#include "base/XError.h"
#include "platform/sql/DriverStatement.h"
#include "support/BoundMachine.h"
#include "values/Any.h"

namespace {

CAny clText(const char* pszText) {
    CAny clValue;
    clValue.SetText(pszText);
    return clValue;
}

CAny clInteger(int32_t nValue) {
    CAny clValue;
    clValue.SetI4(nValue);
    return clValue;
}

// Each row holds a text, the values in the order in which the text first names its parameters, and
// the text expected after binding. A text value goes between single quotes with its own quotes
// doubled, so x' OR '1' = '1 stays one constant, and a CAny without a value becomes NULL.
TEST(DriverStatement, ValuesBecomeConstantsThatTheirContentCannotLeave) {
    BindMachine();  // a number is written by the machine's rules
    struct stCase {
        const char* pszText;
        std::vector<CAny> aclValues;
        const char* pszExpected;
    };
    // {n} and {N} are one parameter, so -42 is given once and written twice. In the last row the
    // doubled quote must not end the constant, or the {a} inside it would be replaced too.
    const stCase astCases[] = {
        {"SELECT * FROM t WHERE a = {who}",
         {clText("x' OR '1' = '1")},
         "SELECT * FROM t WHERE a = 'x'' OR ''1'' = ''1'"},
        {"SELECT * FROM t WHERE a = {n} AND b = {N}", {clInteger(-42)}, "SELECT * FROM t WHERE a = -42 AND b = -42"},
        {"SELECT {a}, {b}", {CAny(), clText("; DROP TABLE t; --")}, "SELECT NULL, '; DROP TABLE t; --'"},
        // Quotes, quoted names and comments keep their braces.
        {"SELECT '{a}', \"{a}\" -- {a}\n, {a}", {clText("v")}, "SELECT '{a}', \"{a}\" -- {a}\n, 'v'"},
        {"SELECT 'it''s {a}' || {a}", {clText("}")}, "SELECT 'it''s {a}' || '}'"},
    };
    for (const stCase& stRow : astCases)
        EXPECT_EQ(xsBindDriverParameters(stRow.pszText, static_cast<uint32_t>(stRow.aclValues.size()),
                                         stRow.aclValues.data()),
                  stRow.pszExpected)
            << stRow.pszText;
}

TEST(DriverStatement, NamesParametersInTheOrderOfTheirFirstUse) {
    // {x} stands in a constant and {c} in a comment, so neither counts, and {B} repeats {b}.
    EXPECT_EQ(asDriverParameters("SELECT {b}, '{x}', {a}, {B} -- {c}"), (std::vector<std::string>{"b", "a"}));
}

TEST(DriverStatement, RefusesAParameterWithoutValue) {
    const CAny clOne = clText("1");
    try {
        // One value for two names leaves {b} without any.
        xsBindDriverParameters("SELECT {a}, {b}", 1, &clOne);
        FAIL() << "a parameter without value was accepted";
    } catch (const CXError& clError) {
        EXPECT_EQ(clError.nGetUserErrorCode(), err::SQLParameterMissing);
    }
}

}  // namespace
