/*
 * Checks the static path and file system functions of CDiskFile, and one of CNetFile. The Paths
 * tests work on the text alone, with buffers whose given sizes include the terminator. The
 * FileSystem tests act on a temporary folder and look at both the return value and the error
 * object, which a successful call leaves without an error. Their main concern is what must
 * survive: existing targets, sources and files outside a deleted tree.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "base/DiskFile.h"
#include "base/NetFile.h"
#include "base/XError.h"
#include "support/TempFolder.h"

using namespace std::string_literals;

namespace {

using Names = std::set<std::string>;
using Row = std::array<const char*, 3>;

TEST(Paths, SplitAndJoin) {
    // Backslashes become slashes, the directory keeps its final slash and the extension its dot. A
    // dot in a directory name starts no extension.
    const std::array<const char*, 4> aCases[] = {{"/a.d\\b.tar.gz", "/a.d/", "b.tar", ".gz"},
                                                 {"/b", "/", "b", ""},
                                                 {"a.d/b", "a.d/", "b", ""},
                                                 {"b.", "", "b", "."}};
    char szDirectory[PathBufferSize], szName[PathBufferSize], szExtension[PathBufferSize];
    for (const auto& [pszPath, pszDirectory, pszName, pszExtension] : aCases) {
        CDiskFile::SplitPath(pszPath, szDirectory, szName, szExtension);
        EXPECT_STREQ(szDirectory, pszDirectory);
        EXPECT_STREQ(szName, pszName);
        EXPECT_STREQ(szExtension, pszExtension);
    }
    CDiskFile::MakePath(szName, "\\a", "b", "fic");
    EXPECT_STREQ(szName, "/a/b.fic");
    CDiskFile::MakePath(szName, nullptr, "b", nullptr);
    EXPECT_STREQ(szName, "b");
    CDiskFile::MakePath(szName, std::string(400, 'd').c_str(), "b", "fic");
    EXPECT_EQ(std::strlen(szName), MAX_PATH);
    EXPECT_STREQ(CDiskFile::pszGetPtrToFileName("C:name"), "name");

    // The size of 8 includes the terminator: "abcde.mmo" is cut to the 7 characters "abcde.m".
    for (const auto& [pszPath, pszExtension, pszExpected] :
         {Row{"a.fic", "ndx", "a.ndx"}, Row{"a.b\\c", ".x", "a.b/c.x"}, Row{"abcde", "mmo", "abcde.m"}}) {
        CDiskFile::ChangeExtension(std::strcpy(szName, pszPath), 8, pszExtension);
        EXPECT_STREQ(szName, pszExpected);
    }
}

TEST(Paths, FullPathsResolveDotsOnTheText) {
    const std::string sCurrent = std::filesystem::current_path();
    // None of these paths has to exist. ".." can't climb above the root, and only one followed by
    // a slash is resolved, so "/a//b/.." stays as it is. "~" stands for the home directory only
    // before a slash, and that directory is the one in the password database.
    const std::pair<const char*, std::string> aCases[] = {
        {"/a/b/../c/./d", "/a/c/d"}, {"/a/./../b", "/b"},
        {"/a//../b", "/b"},          {"/../../a", "/a"},
        {"/a//b/..", "/a//b/.."},    {".\\x", sCurrent + "/x"},
        {"~x", sCurrent + "/~x"},    {"~/x", std::filesystem::path(getpwuid(getuid())->pw_dir) / "x"},
    };
    char szFull[PathBufferSize];
    for (const auto& [pszPath, sExpected] : aCases) {
        EXPECT_EQ(CDiskFile::GetFullPathName(pszPath, sizeof szFull, szFull), sExpected.size());
        EXPECT_EQ(szFull, sExpected);
    }

    uint32_t nLength = 0;
    CXError clError;
    // The length reported counts the terminator, so "/abc" just fits into 5. "/wxyz" needs 6: the
    // call says so, fails and leaves the buffer alone.
    EXPECT_TRUE(CDiskFile::bGetFullPath(szFull, 5, "/abc", &nLength, &clError));
    EXPECT_EQ(nLength, 5u);
    EXPECT_FALSE(CDiskFile::bGetFullPath(szFull, 5, "/wxyz", &nLength, &clError));
    EXPECT_EQ(nLength, 6u);
    EXPECT_STREQ(szFull, "/abc");
    EXPECT_FALSE(CDiskFile::bGetFullPath(szFull, 5, "", nullptr, &clError));
    EXPECT_EQ(clError.nGetErrorId(0), 28131u);
}

TEST(Paths, RelativePathsLeadBack) {
    char szPath[PathBufferSize];
    // The base is taken as a directory even without a final slash. Whole names are compared, so
    // "/ab" and "/a" share only the root.
    for (const auto& [pszFull, pszBase, pszRelative] :
         {Row{"/a/b/c.txt", "/a/x", "../b/c.txt"}, Row{"/a/b/c.txt", "/a/", "./b/c.txt"},
          Row{"/ab/c", "/a/b", "../../ab/c"}, Row{"/a", "", "/a"}}) {
        EXPECT_TRUE(CDiskFile::bPathRelativePathTo(szPath, pszFull, pszBase, true));
        EXPECT_STREQ(szPath, pszRelative);
        EXPECT_TRUE(CDiskFile::bRelativeToFullPath(szPath, pszRelative, pszBase));
        EXPECT_STREQ(szPath, pszFull);
    }
    EXPECT_FALSE(CDiskFile::bPathRelativePathTo(szPath, "b", "/a", true));
    EXPECT_FALSE(CDiskFile::bRelativeToFullPath(szPath, "./b", std::string(260, 'a').c_str()));
}

TEST(Paths, PatternsMatchWholeNames) {
    // "*.*" demands a dot, and case counts. A star must be able to try again further on, as
    // "a.txt.txt" and "aab" require. A "?" straight after a star stands for itself: "*?" accepts
    // "a?" but not "ab".
    for (const auto& [pszPattern, pszMatch, pszOther] :
         {Row{"*.*", "a.b", "ab"}, Row{"*.txt", "a.txt.txt", "a.txt.bak"}, Row{"a*b*c", "aXbXcc", "aXcXb"},
          Row{"?.fic", "a.fic", "a.FIC"}, Row{"a?", "ab", "abc"}, Row{"*?", "a?", "ab"}, Row{"", "", "a"},
          Row{"*ab**", "aab", "aa"}}) {
        EXPECT_TRUE(CDiskFile::_bFiltreFileName(pszMatch, pszPattern)) << pszPattern;
        EXPECT_FALSE(CDiskFile::_bFiltreFileName(pszOther, pszPattern)) << pszPattern;
    }
}

struct FileSystem : testing::Test {
    /// The path of a name in the folder, valid for the whole test.
    const char* psz(std::string_view sName) { return setPaths.insert(clFolder.sPath(sName)).first->c_str(); }

    CTempFolder clFolder;
    CXError clError;
    // A set never moves its entries, so pointers handed out by psz outlive later insertions.
    Names setPaths;
};

TEST_F(FileSystem, NoRenameMoveOrCopyLosesAFile) {
    const std::string sLarge(2'500'000, 'L');
    clFolder.sWrite("a", sLarge);
    clFolder.sWrite("b", "B");

    // The target comes first. bRename refuses an existing one, which the system's own rename would
    // replace; bMove does replace "b" further down.
    EXPECT_FALSE(CDiskFile::bRename(psz("b"), psz("a"), &clError));
    EXPECT_EQ(clError.nGetErrorId(0), 28124u);
    EXPECT_EQ(clError.dwGetSystemErrorCode(), uint32_t{EEXIST});
    EXPECT_STREQ(clError.pszGetInfo(EIT_SRCFILE), psz("a"));
    EXPECT_STREQ(clError.pszGetInfo(EIT_DSTFILE), psz("b"));
    EXPECT_FALSE(CDiskFile::bMove(psz("b"), psz("missing"), &clError));
    EXPECT_TRUE(CDiskFile::bMove(psz("./a"), psz("a"), &clError));
    EXPECT_FALSE(clError.bIsError());

    for (const auto& [pszTarget, pszSource] :
         {std::pair{psz("./a"), psz("a")}, {psz("b"), psz("missing")}, {psz("b"), psz("")}, {"/dev/full", psz("b")}}) {
        EXPECT_FALSE(CDiskFile::bCopy(pszTarget, pszSource, &clError)) << pszTarget;
        EXPECT_EQ(clError.nGetErrorId(0), 28125u);
    }
    EXPECT_EQ(clError.dwGetSystemErrorCode(), uint32_t{ENOSPC});

    // These copies also prove that the failed ones above did no harm: "a" still has its large
    // content after being copied onto itself, and "b" its letter. Writing "B" over "a" must leave
    // nothing of the longer text.
    EXPECT_TRUE(CDiskFile::bCopy(psz("c"), psz("a")) && CDiskFile::bCopy(psz("a"), psz("b")));
    EXPECT_EQ(clFolder.sRead("a"), "B");
    EXPECT_TRUE(CDiskFile::bMove(psz("b"), psz("c")));
    EXPECT_TRUE(clFolder.sRead("b") == sLarge);
    EXPECT_FALSE(clFolder.bHas("c"));
}

TEST_F(FileSystem, CreatesDirectoriesAndTemporaryFiles) {
    EXPECT_TRUE(CDiskFile::bCreateDirectory(psz("a\\b/c/")) && CDiskFile::bCreateDirectory(psz("a/b/c")));
    clFolder.sWrite("a/file", "");
    EXPECT_FALSE(CDiskFile::bCreateDirectory(psz("a/file/d"), &clError));
    // The error names the plain file that stands in the way, not the whole path asked for.
    EXPECT_TRUE(std::strstr(clError.pszGetUserMessage(), "/a/file>"));

    char szFirst[PathBufferSize], szSecond[PathBufferSize];
    ASSERT_TRUE(CDiskFile::bGetTempName(szFirst, psz("a/b/c"), "vx", &clError));
    // The first call has already created its file, so this one must find another name.
    ASSERT_TRUE(CDiskFile::bGetTempName(szSecond, psz("a/b/c"), "vx", &clError));
    EXPECT_STRNE(szFirst, szSecond);
    EXPECT_TRUE(std::string_view(szFirst).starts_with(psz("a/b/c/vx")));
    EXPECT_EQ(CDiskFile::oGetSize(szFirst), 0);
    EXPECT_FALSE(CDiskFile::bGetTempName(szFirst, psz("none"), "vx", &clError));
    EXPECT_EQ(clError.nGetErrorId(0), 28134u);
}

TEST_F(FileSystem, ReportsAttributesTimesAndSpace) {
    clFolder.sWrite(".f", "abc");
    uint32_t dwAttributes = 0;
    EXPECT_TRUE(CDiskFile::bSetFileAttributes(psz(".f"), 0xFFFFFFFE));
    EXPECT_TRUE(CDiskFile::bGetFileAttributes(&dwAttributes, psz(".f")));
    EXPECT_EQ(dwAttributes, 0x80008000 | 0444);
    EXPECT_EQ(CDiskFile::oGetSize(psz("")), -1);
    EXPECT_TRUE(CNetFile::xbSameFileNameUNC(psz(".f"), psz("./.f")));
    EXPECT_FALSE(CNetFile::xbSameFileNameUNC(psz(".f"), nullptr));

    const _stXFILETIME stTime = {2024, 5, 17, 13, 45, 30, 0};
    _stXFILETIME stRead = {};
    CDiskFile clFile;
    clFile.xOpen(psz(".f"), eACCESS::Read);
    // Setting times takes ownership of the file, not write access, so a handle opened for reading
    // is enough.
    EXPECT_TRUE(clFile.bSetTime(nullptr, nullptr, &stTime) && CDiskFile::bGetLastModificationTime(psz(".f"), &stRead));
    EXPECT_EQ(CDiskFile::nCompareSystemTime(&stTime, &stRead), 0);
    uint32_t dwDos = 0;
    EXPECT_TRUE(clFile.bGetTime(nullptr, nullptr, &stRead) && CDiskFile::bSystemTimeToDosFileTime(&stRead, &dwDos));
    // The date is in the high half, (2024 - 1980) * 512 + 5 * 32 + 17 = 0x58B1, and the time in
    // the low half, 13 * 2048 + 45 * 32 + 30 / 2 = 0x6DAF. Seconds count in twos, so one less is 2
    // seconds earlier, and the comparison gives second minus first, -2.
    EXPECT_EQ(dwDos, 0x58B16DAFu);
    CDiskFile::bDosFileTimeToSystemTime(dwDos - 1, &stRead);
    EXPECT_EQ(CDiskFile::nCompareSystemTime(&stTime, &stRead), -2);

    uint64_t llTotal = 0;
    EXPECT_TRUE(CDiskFile::bGetDiskSpace(psz(""), &llTotal, nullptr));
    EXPECT_EQ(llTotal, std::filesystem::space(psz("")).capacity / 1024);
    EXPECT_FALSE(CDiskFile::bGetDiskFreeSpace(psz("none"), &llTotal, &clError));
    EXPECT_EQ(clError.nGetErrorId(0), 28138u);
}

TEST_F(FileSystem, SearchesAndWalksFilterByNameAndAttributes) {
    for (const char* pszName : {"a.txt", "b.dat", "d.txt/c.txt", "d.txt/e/f.txt"}) clFolder.sWrite(pszName, "123");
    _stXFINDDATA stFind;
    // The folder "d.txt" fits the pattern as well; the fourth argument excludes it by its
    // attribute.
    ASSERT_TRUE(CDiskFile::bFindFirst(psz("*.txt"), &stFind, 0, fileattr::Directory, &clError));
    EXPECT_STREQ(stFind.szName, "a.txt");
    EXPECT_EQ(stFind.oSize, 3);
    EXPECT_FALSE(CDiskFile::bFindNext(&stFind, &clError) || stFind.hDirectory || clError.bIsError());
    EXPECT_FALSE(CDiskFile::bFindFirst(psz("none/*"), &stFind, 0, 0, &clError) || clError.bIsError());
    EXPECT_FALSE(CDiskFile::bFindFirst(psz("a.txt/*"), &stFind, 0, 0, &clError));
    EXPECT_EQ(clError.nGetErrorId(0), 28135u);

    Names setFound;
    const auto nFound = reinterpret_cast<intptr_t>(&setFound);
    // The set travels as a number because a plain function pointer can't capture it. Returning
    // false makes the walk fail, as when "f.*" meets a path that is already in the set.
    const CDiskFile::TreeCallback pfnCollectNew = [](const char* pszPath, intptr_t nNames) {
        return reinterpret_cast<Names*>(nNames)->insert(pszPath).second;
    };
    EXPECT_TRUE(CDiskFile::bDoOnFileTree(psz(""), "*.txt", pfnCollectNew, nFound, false, true));
    EXPECT_EQ(setFound, (Names{psz("a.txt"), psz("d.txt/c.txt"), psz("d.txt/e/f.txt")}));
    EXPECT_FALSE(CDiskFile::bDoOnFileTree(psz(""), "f.*", pfnCollectNew, nFound, false, true));
    setFound.clear();
    EXPECT_TRUE(CDiskFile::bDoOnDirectoryTree(psz(""), "*", pfnCollectNew, nFound, true, true));
    EXPECT_EQ(setFound, (Names{psz("d.txt"), psz("d.txt/e")}));
}

TEST_F(FileSystem, RemovalsNeverReachOutsideTheTree) {
    // On Linux a backslash is an ordinary letter, so the last name is a single file in "in".
    // Turning its backslashes into slashes would lead to "out/keep.txt", and so would following
    // "in/link" instead of removing the link itself.
    for (const char* pszName : {"out/keep.txt", "in/sub/a.txt", "in/plain", "in/..\\out\\keep.txt"})
        clFolder.sWrite(pszName, "");
    std::filesystem::create_symlink(psz("out"), psz("in/link"));
    std::filesystem::create_symlink(psz("nowhere"), psz("in/dangling"));

    EXPECT_TRUE(CDiskFile::bForceDeleteOnFileTree(psz("in/"), "*.txt", true));
    EXPECT_FALSE(clFolder.bHas("in/sub/a.txt"));
    EXPECT_TRUE(clFolder.bHas("in/plain"));
    EXPECT_TRUE(CDiskFile::bDeleteTreeEvenReadOnly(psz("in"), &clError));
    EXPECT_FALSE(clFolder.bHas("in"));
    EXPECT_TRUE(clFolder.bHas("out/keep.txt"));

    EXPECT_FALSE(CDiskFile::bDeleteTree(psz("in"), &clError));
    EXPECT_EQ(clError.nGetErrorId(0), 28127u);
    EXPECT_FALSE(CDiskFile::bPurgeTree(""));
}

}  // namespace
