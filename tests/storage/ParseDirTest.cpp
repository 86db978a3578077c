/*
 * Walks a small folder tree with CParseDir and compares the paths found, joined in the order they
 * were given, with one expected string.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/ParseDir.h"
#include "support/TempFolder.h"

TEST(ParseDir, GivesEachMatchingFileOnceEvenThroughACircleOfLinks) {
    const CTempFolder clFolder;
    // a.FIC shows that the pattern minds case, and dir.fic that a directory whose name matches is
    // entered but not itself reported.
    for (const char* pszName : {"b.fic", "a.fic", "a.FIC", "a.ndx", "dir.fic/c.fic", "dir.fic/deep/d.fic", "z/e.fic"})
        clFolder.sWrite(pszName, "");
    // This link leads from z back to the root, so following it again and again would repeat files.
    std::filesystem::create_directory_symlink(clFolder.sPath(), clFolder.sPath("z/up"));

    const auto sWalk = [&](const std::string& sDirectory, bool bRecursive) {
        CParseDir clWalk;
        std::string sFound;
        char szPath[PathBufferSize];
        for (bool b = clWalk.xbGetFirst(sDirectory.c_str(), "*.fic", bRecursive, szPath, sizeof szPath); b;
             b = clWalk.xbGetNext(szPath, sizeof szPath))
            sFound += szPath + clFolder.sPath().size();
        return sFound;
    };
    EXPECT_EQ(sWalk(clFolder.sPath(), false), "/a.fic/b.fic");
    EXPECT_EQ(sWalk(clFolder.sPath(), true), "/a.fic/b.fic/dir.fic/c.fic/dir.fic/deep/d.fic/z/e.fic");
    EXPECT_EQ(sWalk(clFolder.sPath("missing"), true), "");
}
