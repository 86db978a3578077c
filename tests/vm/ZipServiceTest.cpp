/*
 * Runs the archive service against real archives made with libzip in a temporary folder. The calls
 * follow a fixed path: nOpen with an archive and an entry, nSetExtractedName to choose the file
 * name, then nExtract with a directory. The tests check the resulting file, that nothing lands
 * elsewhere, and that failures give distinct codes.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/ZipArchive.h"
#include "platform/vm/ZipService.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* pszLog = "##ArchiveLog##";

std::string sRead(const fs::path& clPath) {
    std::ifstream clFile(clPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(clFile), {}};
}

void Write(const fs::path& clPath, const std::string& sContent) {
    std::ofstream(clPath, std::ios::binary) << sContent;
}

class ZipService : public testing::Test {
protected:
    // This body runs before the members are destroyed, so the service is released while m_clFolder
    // still exists.
    ~ZipService() override { m_piZip->dwRelease(); }

    /// An archive of these entries and contents.
    std::string sArchive(std::initializer_list<std::pair<const char*, std::string>> aEntries) {
        std::string sPath = m_clFolder.sPath("archive.zip");
        int nError = 0;
        zip_t* pArchive = zip_open(sPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
        EXPECT_NE(pArchive, nullptr);
        for (const auto& [pszName, sContent] : aEntries) {
            // The source points into sContent without copying it, and libzip reads it in
            // zip_close. The strings must live until then, which the caller's list ensures;
            // binding by value in the loop would break that.
            zip_source_t* pSource = zip_source_buffer(pArchive, sContent.data(), sContent.size(), 0);
            EXPECT_GE(zip_file_add(pArchive, pszName, pSource, ZIP_FL_OVERWRITE), 0);
        }
        EXPECT_EQ(zip_close(pArchive), 0);
        return sPath;
    }

    CTempFolder m_clFolder;
    IKLangZip* m_piZip = vm::piNewZip();
};

TEST_F(ZipService, TheEntryReplacesTheFileUnderTheNameGivenToIt) {
    const std::string sPath = sArchive({{pszLog, "the records"}, {"other", "no"}});
    // Longer than the new content, so a file that was overwritten but not cut short would show a
    // leftover tail.
    Write(m_clFolder.sPath("log.tmp"), "the former content, which was longer");
    ASSERT_EQ(m_piZip->nOpen(sPath.c_str(), pszLog), 0);
    // Just the last part of this path counts; the directory comes from nExtract.
    ASSERT_EQ(m_piZip->nSetExtractedName(pszLog, "/somewhere/else/log.tmp"), 0);
    ASSERT_EQ(m_piZip->nExtract(pszLog, m_clFolder.sPath().c_str()), 0);
    m_piZip->Close();
    EXPECT_EQ(sRead(m_clFolder.sPath("log.tmp")), "the records");
    EXPECT_FALSE(fs::exists(m_clFolder.sPath(pszLog)));
    EXPECT_FALSE(fs::exists(m_clFolder.sPath("other")));
}

TEST_F(ZipService, AnEntryNamedLikeAPathStaysInTheDirectory) {
    const std::string sPath = sArchive({{"../escaped", "outside"}});
    // Extraction goes one level down, so an entry that climbed out through "../" would land in
    // m_clFolder, where the last check looks for it.
    const fs::path clInner = fs::path(m_clFolder.sPath()) / "inner";
    fs::create_directory(clInner);
    ASSERT_EQ(m_piZip->nOpen(sPath.c_str(), "../escaped"), 0);
    EXPECT_NE(m_piZip->nSetExtractedName("../escaped", ".."), 0);
    EXPECT_NE(m_piZip->nExtract("../escaped", clInner.c_str()), 0);  // it has no name yet
    ASSERT_EQ(m_piZip->nSetExtractedName("../escaped", "kept"), 0);
    ASSERT_EQ(m_piZip->nExtract("../escaped", clInner.c_str()), 0);
    EXPECT_EQ(sRead(clInner / "kept"), "outside");
    EXPECT_FALSE(fs::exists(m_clFolder.sPath("escaped")));
}

TEST_F(ZipService, FailuresHaveTheirOwnCodeAndText) {
    const std::string sPath = sArchive({{"other", "no"}});
    Write(m_clFolder.sPath("plain.txt"), "not an archive");
    // Named strings, because the table below keeps pointers into them.
    const std::string sPlain = m_clFolder.sPath("plain.txt");
    const std::string sMissing = m_clFolder.sPath("missing.zip");
    // A sound archive without the entry and an archive that doesn't exist share one code.
    const std::pair<const char*, int32_t> aCases[] = {
        {sPath.c_str(), ZIP_ER_NOENT}, {sPlain.c_str(), ZIP_ER_NOZIP}, {sMissing.c_str(), ZIP_ER_NOENT}};
    for (const auto& [pszArchive, nCode] : aCases) {
        EXPECT_EQ(m_piZip->nOpen(pszArchive, pszLog), nCode) << pszArchive;
        EXPECT_GT(std::string(m_piZip->pszGetErrorText(nCode)).size(), 0u);
    }
    // A name can be set though the last open failed; extraction must then fail without leaving an
    // empty file behind.
    ASSERT_EQ(m_piZip->nSetExtractedName(pszLog, "log.tmp"), 0);
    EXPECT_NE(m_piZip->nExtract(pszLog, m_clFolder.sPath().c_str()), 0);
    EXPECT_FALSE(fs::exists(m_clFolder.sPath("log.tmp")));
}

}  // namespace
