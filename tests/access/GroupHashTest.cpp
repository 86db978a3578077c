#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "access/GroupHash.h"

namespace {

// Keys that differ only in their length, in a zero byte or in their last byte are groups of their own.
TEST(GroupHash, AgreesWithAMapOfItsKeys) {
    CGroupHash clHash;
    std::map<std::string, uint32_t> mapModel;
    std::mt19937 clRandom(7);
    const auto Check = [&](const std::string& sKey) {
        const auto it = mapModel.find(sKey);
        const int64_t llRank = clHash.llFind(sKey);
        if (it == mapModel.end()) {
            ASSERT_EQ(llRank, -1);
            const uint32_t nRank = clHash.nAdd(sKey);
            ASSERT_EQ(nRank, mapModel.size());
            mapModel.emplace(sKey, nRank);
        } else {
            ASSERT_EQ(llRank, int64_t{it->second});
        }
    };
    for (const std::string& sKey : {std::string(), std::string(1, '\0'), std::string(2, '\0'), std::string("a"),
                                    std::string("a\0", 2), std::string("ab"), std::string("ac")})
        Check(sKey);
    for (int n = 0; n < 60000; ++n) {
        std::string sKey(clRandom() % 40, 'x');
        for (char& c : sKey) c = static_cast<char>(clRandom() % 3);
        Check(sKey);
    }
    EXPECT_GT(mapModel.size(), 20000u);
    // Keys around the length that a slot holds itself, and long ones that share all but their last bytes.
    for (int n = 0; n < 20000; ++n) {
        std::string sKey(std::string(46 + clRandom() % 4, 'k') + std::string(clRandom() % 3, 'x'));
        if (n % 2) sKey = std::string(100, 'p') + std::to_string(clRandom() % 3000);
        Check(sKey);
    }

    clHash.Clear();
    EXPECT_EQ(clHash.llFind("a"), -1);
    EXPECT_EQ(clHash.nAdd("a"), 0u);
    EXPECT_EQ(clHash.llFind("a"), 0);
}

}  // namespace
