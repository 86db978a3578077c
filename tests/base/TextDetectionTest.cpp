#include <gtest/gtest.h>

#include "base/TextDetection.h"

TEST(TextDetection, OnlyWellFormedTextBeyondAsciiIsUtf8) {
    for (const std::string_view svText :
         {"été", "a€", "\xF4\x8F\xBF\xBF", "a text of twenty-one é", "eight ch€ and more"})
        EXPECT_TRUE(bIsTextUTF8(svText.data(), svText.size())) << svText;
    for (const std::string_view svText :
         {"", "plain", "\xE9t\xE9", "é\x80", "\xC0\xAF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF",
          "a text of twenty-one \xE9", "seventeen bytes!!", "eight ch\xE2\x82"})
        EXPECT_FALSE(bIsTextUTF8(svText.data(), svText.size())) << svText;
    EXPECT_FALSE(bIsTextUTF8("€", 2));
}
