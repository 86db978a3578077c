/*
 * Exercises a query's named parameters as a program, a query run and a driver would use them:
 * values are given, a run is marked as done, and the marks are read back. Giving a value makes a
 * parameter new and changed, and a finished run turns what was given before it into the old state.
 * A separate known mark tells which inputs the query asked for. The last two tests cover the
 * stored form, written to and read from one buffer, and the two reference counts that keep the
 * object alive.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "access/QueryParametersValue.h"
#include "base/RZBuffer.h"
#include "base/Ref.h"
#include "values/Any.h"

namespace {

using eQP_TYPE = INAQueryParametersValue::eQP_TYPE;

CAny clText(const char* pszText) {
    CAny clValue;
    clValue.SetText(pszText);
    return clValue;
}

}  // namespace

TEST(QueryParametersValue, AParameterThatTheProgramGivesIsAnInputThatCountsAsChangedUntilTheNextRun) {
    auto pclValues = MakeRef<CQueryParametersValue>("Q");
    const CAny clName = clText("Ann");
    pclValues->xSetParameterValue("Name", &clName);
    // The lookup ignores case: the parameter given as "Name" is found as "NAME", and its own kind
    // comes back, not the None passed in.
    EXPECT_EQ(pclValues->xeParameterType("NAME", false, eQP_TYPE::None), eQP_TYPE::Given);
    EXPECT_TRUE(pclValues->bQueryInParametersHaveChanged());

    pclValues->SetQueryExecuted(true);
    EXPECT_FALSE(pclValues->bQueryInParametersHaveChanged());
    // Given nothing, a parameter reads back as a null value; giving it again makes it new.
    pclValues->xSetParameterValue("Name", nullptr);
    EXPECT_TRUE(pclValues->xpclGetParameterValue("Name", false)->bIsNull());
    EXPECT_TRUE(pclValues->bQueryInParametersHaveChanged());

    // After a run, the parameters that were not given again are the old ones.
    const CAny clCity = clText("Oslo");
    pclValues->xSetParameterValue("City", &clCity);
    pclValues->SetQueryExecuted(true);
    // City is given again after the second run and so is new, while Name was last given before
    // that run. The delete that follows therefore takes Name and leaves City.
    pclValues->xSetParameterValue("City", &clCity);
    pclValues->DeleteOldParam();
    EXPECT_FALSE(pclValues->bParameterExist("Name"));
    EXPECT_TRUE(pclValues->bParameterExist("City"));
    EXPECT_EQ(pclValues->xpclGetParameterValue("Unknown", false), nullptr);
}

TEST(QueryParametersValue, TheKnownMarkNamesTheFirstInputThatTheQueryDidNotAskFor) {
    auto pclValues = MakeRef<CQueryParametersValue>("Q");
    const CAny clOne = clText("1");
    pclValues->xSetParameterValue("A", &clOne);
    pclValues->xSetParameterValue("B", &clOne);
    // This output is never marked as known, yet once B is marked no unknown parameter is reported:
    // only inputs count.
    pclValues->xeParameterType("Out", true, eQP_TYPE::Output);
    pclValues->SetKnownFlag("A");
    // Marking a name that no parameter has must change nothing, so B is still the one reported.
    pclValues->SetKnownFlag("Absent");
    ASSERT_NE(pclValues->pszUnknownParamExist(), nullptr);
    EXPECT_STREQ(pclValues->pszUnknownParamExist(), "B");
    pclValues->SetKnownFlag("B");
    EXPECT_EQ(pclValues->pszUnknownParamExist(), nullptr);
    pclValues->UnsetAllKnownFlag();
    EXPECT_NE(pclValues->pszUnknownParamExist(), nullptr);
}

TEST(QueryParametersValue, ItsFormKeepsNamesValuesAndKindsButNotTheMarks) {
    auto pclValues = MakeRef<CQueryParametersValue>("Q");
    const CAny clName = clText("Ann");
    pclValues->xSetParameterValue("Name", &clName);
    pclValues->xeParameterType("Total", true, eQP_TYPE::Output);
    pclValues->SetKnownFlag("Name");
    CRZBuffer clBuffer;
    pclValues->Serialize(&clBuffer);

    auto pclRead = MakeRef<CQueryParametersValue>("Q");
    const CAny clStale = clText("x");
    pclRead->xSetParameterValue("Stale", &clStale);
    // The buffer stands at the end of what was just written, and reading has to begin at its
    // start.
    clBuffer.Seek(0);
    ASSERT_TRUE(pclRead->Deserialise(&clBuffer));
    EXPECT_EQ(pclRead->dwGetNbParameter(), 2u);
    EXPECT_FALSE(pclRead->bParameterExist("Stale"));
    EXPECT_EQ(pclRead->xeParameterType("Total", false, eQP_TYPE::None), eQP_TYPE::Output);
    EXPECT_TRUE(pclRead->xpclGetParameterValue("Total", false)->bIsNull());
    CAny clRead = *pclRead->xpclGetParameterValue("Name", false);
    EXPECT_EQ(std::string(clRead.svGetUtilData()), "Ann");
    // Neither the known mark nor the old one came along.
    EXPECT_STREQ(pclRead->pszUnknownParamExist(), "Name");
    EXPECT_TRUE(pclRead->bQueryInParametersHaveChanged());

    std::set<std::string> asNames;
    // The iterator starts at 0 and is moved on by the call, until a null name ends the walk. A set
    // compares the names without relying on their order.
    uint32_t nIterator = 0;
    while (const char* pszName = pclRead->pszGetParameterName(&nIterator)) asNames.insert(pszName);
    EXPECT_EQ(asNames, (std::set<std::string>{"Name", "Total"}));
}

TEST(QueryParametersValue, LivesWhileTheEngineOrADriverHoldsIt) {
    auto* pclValues = new CQueryParametersValue("Q");
    // A new object starts with an engine count of 0, which is why one AddRef and one dwRelease
    // come back to 0 below.
    pclValues->AddRef();
    pclValues->ExternalAddRef();
    EXPECT_EQ(pclValues->dwRelease(), 0u);
    // The driver's count still holds it: this reaches the object, which the sanitizer build checks.
    EXPECT_STREQ(pclValues->pszGetQueryName(), "Q");
    // This gives up the last count of either kind, so the pointer must not be used after it.
    EXPECT_EQ(pclValues->nExternalRelease(), 0);
}
