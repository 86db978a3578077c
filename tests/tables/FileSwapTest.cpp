/*
 * Checks how two files are exchanged and how one is moved onto another, within one file system and
 * across two. The helpers write files with chosen permissions, then read back their text, their
 * mode and the number of entries in a folder. Together these show that contents change places,
 * that permissions stay with a name that already existed, and that no temporary copy remains. The
 * tests across file systems need /dev/shm to be on another device than the temporary folder, and
 * they stop if it is not.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/XError.h"
#include "support/TempFolder.h"
#include "tables/FileSwap.h"

namespace {

std::string sContent(const std::string& sPath) {
    std::ifstream clFile(sPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(clFile), std::istreambuf_iterator<char>()};
}

void Write(const std::string& sPath, const std::string& sText, mode_t nMode) {
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the mode changes. A separate chmod is not reduced by the process's umask.
    std::ofstream(sPath, std::ios::binary) << sText;
    chmod(sPath.c_str(), nMode);
}

mode_t nModeOf(const std::string& sPath) {
    struct stat st {};
    EXPECT_EQ(stat(sPath.c_str(), &st), 0) << sPath;
    // The mask drops the file type and keeps the permission bits, so the result compares directly
    // with values such as 0640.
    return st.st_mode & 07777;
}

size_t nEntries(const std::string& sDirectory) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(sDirectory), {}));
}

/// A folder on the shared-memory file system, which is mounted apart from the temporary folder.
struct CFolderElsewhere {
    CFolderElsewhere() {
        std::filesystem::create_directory(sPath);
        struct stat stThere {
        }, stHere{};
        stat(sPath.c_str(), &stThere);
        stat(clHere.sPath().c_str(), &stHere);
        bOtherDevice = stThere.st_dev != stHere.st_dev;
    }
    ~CFolderElsewhere() { std::filesystem::remove_all(sPath); }
    CTempFolder clHere;
    // The process number keeps test runs at the same time out of each other's folder.
    const std::string sPath = "/dev/shm/vx-swap-" + std::to_string(getpid());
    bool bOtherDevice = false;
};

TEST(FileSwap, ExchangesTwoFilesOnOneFileSystemOrTwoAndEachNameKeepsItsPermissions) {
    CFolderElsewhere clFolders;
    ASSERT_TRUE(clFolders.bOtherDevice) << "the second folder must be on another file system";
    // The first round stays on one file system and the second crosses to the other.
    for (const std::string& sSecondDirectory : {clFolders.clHere.sPath("same"), clFolders.sPath}) {
        std::filesystem::create_directories(sSecondDirectory);
        const std::string sFirst = clFolders.clHere.sPath("first.fic");
        const std::string sSecond = sSecondDirectory + "/second.fic";
        Write(sFirst, "the first file", 0640);
        // The lengths, 14 and 100000 bytes, differ widely, so a cut copy or leftover bytes would
        // show.
        Write(sSecond, std::string(100000, 's'), 0600);
        CXError clError;
        ASSERT_TRUE(bSwapFile(sFirst.c_str(), sSecond.c_str(), &clError)) << clError.pszGetUserMessage();
        EXPECT_EQ(sContent(sFirst), std::string(100000, 's'));
        EXPECT_EQ(sContent(sSecond), "the first file");
        EXPECT_EQ(nModeOf(sFirst), 0640u);
        EXPECT_EQ(nModeOf(sSecond), 0600u);
        // No copy is left behind.
        EXPECT_EQ(nEntries(sSecondDirectory), 1u) << sSecondDirectory;
        // Both files go, so that the second round starts with no first.fic left over.
        std::filesystem::remove(sFirst);
        std::filesystem::remove(sSecond);
    }
}

TEST(FileSwap, AMoveToAnotherFileSystemLeavesOneWholeCopyUnderTheTargetsPermissions) {
    CFolderElsewhere clFolders;
    ASSERT_TRUE(clFolders.bOtherDevice) << "the second folder must be on another file system";
    const std::string sSource = clFolders.clHere.sPath("new.fic");
    const std::string sTarget = clFolders.sPath + "/old.fic";
    Write(sSource, "new", 0600);
    Write(sTarget, "old", 0644);
    CXError clError;
    // The target comes first and the source second.
    ASSERT_TRUE(bMoveFile(sTarget.c_str(), sSource.c_str(), &clError)) << clError.pszGetUserMessage();
    EXPECT_EQ(sContent(sTarget), "new");
    EXPECT_EQ(nModeOf(sTarget), 0644u);
    EXPECT_FALSE(std::filesystem::exists(sSource));
    EXPECT_EQ(nEntries(clFolders.sPath), 1u);

    // A target that does not exist takes the source's permissions.
    Write(sSource, "again", 0640);
    const std::string sFresh = clFolders.sPath + "/fresh.fic";
    ASSERT_TRUE(bMoveFile(sFresh.c_str(), sSource.c_str(), &clError));
    EXPECT_EQ(sContent(sFresh), "again");
    EXPECT_EQ(nModeOf(sFresh), 0640u);
}

TEST(FileSwap, AFailedExchangeLeavesBothFilesAsTheyWere) {
    CTempFolder clFolder;
    const std::string sFirst = clFolder.sPath("first.fic");
    Write(sFirst, "first", 0600);
    // A second file that does not exist: nothing is exchanged, and nothing is left.
    const std::string sMissing = clFolder.sPath("missing/second.fic");
    CXError clError;
    EXPECT_FALSE(bSwapFile(sFirst.c_str(), sMissing.c_str(), &clError));
    EXPECT_EQ(sContent(sFirst), "first");
    EXPECT_EQ(nEntries(clFolder.sPath()), 1u);
}

}  // namespace
