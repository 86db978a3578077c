/*
 * Checks that the _ansi suffix yields one Windows-1252 byte per character.
 */
#include <gtest/gtest.h>

#include "base/Ansi.h"

TEST(Ansi, LiteralsBecomeWindows1252) {
    EXPECT_STREQ("Zoé: 5 €, œ Ÿ"_ansi, "Zo\xE9: 5 \x80, \x9C \x9F");
}
