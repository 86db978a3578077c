/*
 * Checks two name tables through insertion, lookup and removal. Aliases match without regard to
 * case, accents or trailing spaces and can lead on to other aliases, while file names match
 * exactly.
 */
#include <gtest/gtest.h>

#include "base/Ansi.h"
#include "storage/HashNames.h"

namespace {

TEST(HashAliasName, FindsAnAliasUnderBothNamesAndFollowsChains) {
    CHashAliasName clAliases;
    clAliases.xInsert("Été  "_ansi, "ET", "Société"_ansi);
    clAliases.xInsert("Copy", nullptr, "ete");
    EXPECT_STREQ(clAliases.pzSearch("et", "none"), "Societe");
    EXPECT_STREQ(clAliases.pzSearch("COPY", "none"), "ete");
    // Follows Copy to ete, then ete to Societe, which is no alias itself and ends the chain.
    EXPECT_STREQ(clAliases.pzSearchOriginal("COPY", "none"), "Societe");
    EXPECT_STREQ(clAliases.pzSearchOriginal("Societe", "none"), "none");
    EXPECT_EQ(clAliases.asGetKeys(), (std::vector<std::string>{"Ete", "ET", "Copy"}));

    CHashAliasName clDuplicate;
    clDuplicate.xDuplicate(&clAliases);
    // Replaces the entry together with its second name, so ET is gone, and closes a circle: ETE
    // leads to Copy and Copy to ete.
    clAliases.xInsert("ETE", "E2", "Copy");
    EXPECT_EQ(clAliases.pstGetAlias("ET"), nullptr);
    EXPECT_NE(clAliases.pzSearchOriginal("Copy", nullptr), nullptr) << "a circle must end";

    std::string sOriginal;
    EXPECT_TRUE(clAliases.xCancel("e2", &sOriginal));
    EXPECT_EQ(sOriginal, "Copy");
    EXPECT_FALSE(clAliases.xCancel("Ete"));
    // Removes by target: Copy, the last entry, leads to ete.
    clAliases.CancelValue("ÉTÉ"_ansi);
    EXPECT_TRUE(clAliases.bIsEmpty());
    EXPECT_STREQ(clDuplicate.pzSearchOriginal("Copy", nullptr), "Societe");
}

TEST(HashFileName, KeepsPathsThatDifferByCaseApart) {
    CHashFileName clDirectories;
    clDirectories.xInsert("/data", "/a");
    // Replaces /a instead of stacking on it, so one removal leaves nothing.
    clDirectories.xInsert("/data", "/b");
    EXPECT_STREQ(clDirectories.pzSearch("/data", nullptr), "/b");
    EXPECT_STREQ(clDirectories.pzSearch("/Data", "none"), "none");
    clDirectories.xCancel("/data");
    EXPECT_EQ(clDirectories.pzSearch("/data", nullptr), nullptr);
}

}  // namespace
