/*
 * Runs CDiskFile and CDiskFileCache on real files in a temporary folder and checks the outcome
 * both through the object and by reading the file back. Failures arrive as thrown errors:
 * clThrownBy hands over the error and nMessageThrownBy just its number, 0 if nothing was thrown.
 * Tests with a table of cases use one clFile for all of them, each open taking it over from the
 * case before. The last test plays random operations against a plain string as the model.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "base/DiskFile.h"
#include "base/DiskFileCache.h"
#include "base/TString.h"
#include "support/TempFolder.h"
#include "support/ThrownError.h"

using namespace std::string_literals;

namespace {

using Lines = std::vector<std::string>;

struct DiskFile : testing::Test {
    void OpenWith(std::string_view sContent) {
        clFile.xOpen(clFolder.sWrite("f", sContent).c_str(), eACCESS::ReadWrite);
    }

    CTempFolder clFolder;
    CDiskFile clFile;
};

TEST_F(DiskFile, OpenAlwaysTellsANewFileFromAnOldOne) {
    bool bCreated = false;
    // The backslash counts as a separator, so the name comes back with a slash. errno has to be
    // checked straight after the open, before another call changes it; EEXIST there means that
    // OpenAlways found the file.
    clFile.xOpen((clFolder.sPath() + "\\f").c_str(), eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::OpenAlways,
                 eFLAG::None, &bCreated);
    EXPECT_NE(errno, EEXIST);
    EXPECT_TRUE(bCreated);
    EXPECT_EQ(clFile.pszGetName(), clFolder.sPath("f"));
    clFile.xWriteString("%s=%d", "a", 12);

    clFile.xReopen(eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::OpenAlways);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(static_cast<int>(clFile.veGetAccess()), 0x8802);
    EXPECT_EQ(clFolder.sRead("f"), "a=12");

    clFile.xReopen(eACCESS::Write, eSHARE::NoLock, eCREATE::CreateAlways);
    EXPECT_EQ(static_cast<int>(clFile.veGetAccess()), 0x8A41);
    EXPECT_EQ(clFolder.sRead("f"), "");
    clFile.Close();
    EXPECT_EQ(clFile.veGetAccess(), eACCESS::None);
}

TEST_F(DiskFile, AFailedOpenNamesTheFileAndTheCause) {
    // The message number follows the create mode, the system error the cause. Creating "no/such"
    // fails because its folder is missing. A name of 250 letters is within the usual Linux limit
    // of 255, so it is the whole path that is too long, by a limit of the class.
    const struct {
        std::string sName;
        eCREATE eCreate;
        uint32_t nMessage;
        int nSystemError;
    } astCases[] = {
        {"none", eCREATE::OpenExisting, 28139, ENOENT},
        {"no/such", eCREATE::OpenAlways, 28002, ENOENT},
        {"no/such", eCREATE::CreateAlways, 28140, ENOENT},
        {std::string(250, 'n'), eCREATE::CreateAlways, 28140, ENAMETOOLONG},
    };
    for (const auto& stCase : astCases) {
        const std::string sPath = clFolder.sPath(stCase.sName);
        const CXError clError =
            clThrownBy([&] { clFile.xOpen(sPath.c_str(), eACCESS::ReadWrite, eSHARE::NoLock, stCase.eCreate); });
        EXPECT_EQ(clError.nGetErrorId(0), stCase.nMessage);
        EXPECT_EQ(clError.eGetErrorLevel(), eERRORLEVEL::Fatal);
        EXPECT_EQ(clError.dwGetSystemErrorCode(), static_cast<uint32_t>(stCase.nSystemError));
        EXPECT_STREQ(clError.pszGetInfo(EIT_SRCFILE), sPath.c_str());
        EXPECT_FALSE(clFile.bIsOpen() || clFolder.bHas(stCase.sName) || clFile._pclGetXError()->bIsError());
    }
}

TEST_F(DiskFile, OnlyAnExactReadFailsAtTheEnd) {
    OpenWith(std::string(60, 'x'));
    clFile.vxSetNameForError("Customers");
    char acData[100];
    // Without a counter a read must deliver all it was asked for; falling short is an error,
    // though not one of the system, hence code 0. With a counter, as below, it is a normal result:
    // 50 bytes from offset 10.
    const CXError clError = clThrownBy([&] { clFile.xRead(acData, 100); });
    EXPECT_EQ(clError.nGetErrorId(0), 28003u);
    EXPECT_EQ(clError.dwGetSystemErrorCode(), 0u);
    EXPECT_TRUE(std::strstr(clError.pszGetDebugMessage(), "A lire=<100>, lu=<60>"));
    EXPECT_STREQ(clError.pszGetInfo(EIT_SRCFILE), "Customers");

    uint32_t nRead = 0;
    clFile.xRead(10, acData, 100, &nRead);
    EXPECT_EQ(nRead, 50u);
    EXPECT_EQ(clFile.oGetOffset(), 60);
    EXPECT_EQ(nMessageThrownBy([&] { clFile.xRead(-1, acData, 1); }), 28005u);
    EXPECT_EQ(nMessageThrownBy([&] { clFile.xSeek(-61, eSEEK::End); }), 28005u);
    EXPECT_EQ(clFile.oGetOffset(), 60);
}

TEST_F(DiskFile, AFullDiskFailsEvenACountedWrite) {
    clFile.xOpen("/dev/full", eACCESS::Write);
    // Starts at 1 so that the reset to 0 shows. /dev/full refuses writes with ENOSPC, and a
    // counter must not turn that into a quiet short write.
    uint32_t nWritten = 1;
    const CXError clError = clThrownBy([&] { clFile.xWrite("abc", 3, &nWritten); });
    EXPECT_EQ(clError.nGetErrorId(0), 28008u);
    EXPECT_EQ(clError.dwGetSystemErrorCode(), uint32_t{ENOSPC});
    EXPECT_EQ(nWritten, 0u);
}

TEST_F(DiskFile, OpensADirectoryToFlushItAndAPipeWithoutWaiting) {
    // Linux neither opens a directory for writing nor grants a write lock through a read-only
    // descriptor, so the Directory flag has to override both requests.
    clFile.xOpen(clFolder.sPath().c_str(), eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::OpenExisting,
                 eFLAG::Directory);
    EXPECT_NO_THROW(clFile.xFlush());

    const std::string sPipe = clFolder.sPath("pipe");
    ASSERT_EQ(mkfifo(sPipe.c_str(), 0600), 0);
    // No writer exists yet, so a blocking open would wait here forever. In the opposite order, a
    // non-blocking open for writing would fail for want of a reader.
    clFile.xOpen(sPipe.c_str(), eACCESS::Read);
    CDiskFile clWriter;
    clWriter.xOpen(sPipe.c_str(), eACCESS::Write, eSHARE::NoLock, eCREATE::CreateAlways);
    clWriter.xWrite("ab", 3);
    char szText[3];
    clFile.xRead(szText, 3);
    EXPECT_STREQ(szText, "ab");
    EXPECT_EQ(nMessageThrownBy([&] { clFile.xSeek(0); }), 28005u);
    EXPECT_EQ(nMessageThrownBy([&] { clWriter.xFlush(); }), 28001u);
}

TEST_F(DiskFile, SizingKeepsTheDataAndLeavesTheOffsetAtTheEnd) {
    OpenWith("abcdef");
    clFile.xSeek(2);
    EXPECT_EQ(clFile.xoGetSize(), 6);
    EXPECT_EQ(lseek(clFile.hGetHandle(), 0, SEEK_CUR), 2);
    // xExtendFile sets the exact size and can also shrink the file, and eGROW::Add takes a signed
    // amount. The size goes 6, 5, 4, 6, which loses "ef" and adds zeros; growing to 7 and writing
    // "z" makes 8 bytes.
    clFile.xExtendFile(6);
    clFile.xExtendFile(5);
    clFile.xSetSize(-1, eGROW::Add);
    clFile.xIncreaseSize(2);
    EXPECT_EQ(clFile.oGetOffset(), 6);
    clFile.xExtendFile(7);
    clFile.xWrite("z", 1);
    clFile.xFlush();
    EXPECT_EQ(clFolder.sRead("f"), "abcd\0\0\0z"s);

    clFile.xWrite(int64_t{5} << 30, "!", 1);
    EXPECT_EQ(clFile.xoGetSizeFast(), (int64_t{5} << 30) + 1);
    clFile.xReopen(eACCESS::Read);
    EXPECT_EQ(nMessageThrownBy([&] { clFile.xSetSize(0); }), 28004u);
}

TEST_F(DiskFile, ReadsLinesInBothWidths) {
    const std::string s79(79, 'x'), s160(160, 'y');
    // nSize counts the terminator, so 2 lets one letter through and the next call goes on from
    // there. By default a "\r" wins over an earlier "\n" and swallows the character after it,
    // whatever it is: "a\nb\rXc" gives "a\nb" and "c". After 79 letters the "\r\n" lies across an
    // 80-character boundary.
    const struct {
        std::string sContent;
        uint32_t nSize;
        uint32_t dwOptions;
        Lines asLines;  // A "+" marks a truncated line.
    } astCases[] = {
        {"", 200, 0, {}},
        {"ab\r\n\r\ncd", 200, 0, {"ab", "", "cd"}},
        {"ab\ncd\n", 200, 0, {"ab", "cd"}},
        {"ab\r\ncd", 2, 0, {"a+", "b", "c+", "d"}},
        {"a\nb\rXc", 200, 0, {"a\nb", "c"}},
        {s160, 200, 0, {s160}},
        {s160 + "\nz", 101, 0, {s160.substr(60) + "+", s160.substr(100), "z"}},
        {s79 + "\r\nz", 200, 0, {s79, "z"}},
        {"a\rb\nc\r\nd", 200, lineopt::OnlyCrLf, {"a\rb\nc", "d"}},
        {s79 + "\r\nz", 200, lineopt::OnlyCrLf, {s79, "z"}},
        {s79 + "\r\r\nz", 200, lineopt::OnlyCrLf, {s79 + "\r", "z"}},
    };
    for (const auto& stCase : astCases) {
        bool bTruncated = false;
        Lines asLines;
        OpenWith(stCase.sContent);
        for (char szLine[200]; clFile.xbReadLine(szLine, stCase.nSize, &bTruncated, stCase.dwOptions);)
            asLines.push_back(szLine + (bTruncated ? "+"s : ""));
        EXPECT_EQ(asLines, stCase.asLines);

        asLines.clear();
        const std::wstring sWide(stCase.sContent.begin(), stCase.sContent.end());
        OpenWith({reinterpret_cast<const char*>(sWide.data()), sWide.size() * sizeof(wchar_t)});
        for (wchar_t szLine[200]; clFile.xbReadLineUNICODE(szLine, stCase.nSize, &bTruncated, stCase.dwOptions);)
            asLines.push_back(std::string(szLine, szLine + std::wcslen(szLine)) + (bTruncated ? "+" : ""));
        EXPECT_EQ(asLines, stCase.asLines);
    }
}

TEST_F(DiskFile, TheBufferedReaderFindsSeparatorsAcrossItsBlocks) {
    const std::string sLong(65535, 'x');
    // Unlike with xbReadLine, a separator at the very end is followed by an empty last line. The
    // long cases lay separators across byte 65536: after 65535 letters "\n" is the first byte
    // beyond it, and after 65534 "<->" is split behind its dash.
    const struct {
        std::string sContent;
        const char* pszSeparator;
        Lines asLines;
    } astCases[] = {
        {"", nullptr, {}},
        {"a\r\nb\rc\nd", nullptr, {"a", "b", "c", "d"}},
        {"a\r", nullptr, {"a", ""}},
        {sLong + "\r\nb", nullptr, {sLong, "b"}},
        {sLong.substr(1) + "<->b\n<->", "<->", {sLong.substr(1), "b\n", ""}},
        {sLong + sLong + sLong, nullptr, {sLong + sLong + sLong}},
    };
    for (const auto& stCase : astCases) {
        OpenWith(stCase.sContent);
        char szLine[8];
        CTString clSpill;
        Lines asLines;
        while (const char* pszLine = clFile.pszReadLine(szLine, sizeof szLine, &clSpill, stCase.pszSeparator))
            asLines.push_back(pszLine);
        EXPECT_TRUE(asLines == stCase.asLines) << stCase.sContent.size();
    }
}

TEST_F(DiskFile, CopiesRangesBetweenFiles) {
    OpenWith("0123456789");
    const std::string sOther = clFolder.sWrite("other", "to be replaced");
    EXPECT_EQ(nMessageThrownBy([&] { clFile.xExtract(clFolder.sPath("./f").c_str(), 2, 3); }), 28140u);
    clFile.xExtract(sOther.c_str(), 2, 3);
    EXPECT_EQ(clFile.oGetOffset(), 5);
    // Of the 100 bytes asked for only "34" exists after offset 1. It is added at the end of
    // clFile, not at its offset 5.
    clFile.xExtractFromFile(sOther.c_str(), 1, 100);
    CDiskFile::xConcat(sOther.c_str(), clFile.pszGetName());
    EXPECT_EQ(clFolder.sRead("other"), "234012345678934");
    CDiskFile::xExtract(clFolder.sPath("tail").c_str(), sOther.c_str(), 12, -1);
    EXPECT_EQ(clFolder.sRead("tail"), "934");
}

TEST_F(DiskFile, TheCacheAgreesWithAModelInBothDirections) {
    std::mt19937 random(1);
    std::string sModel(300, 'a');
    OpenWith(sModel);
    clFile.xSeek(7);
    CDiskFileCache clCache(32);
    clCache.Init(&clFile);
    EXPECT_EQ(clCache.oGetOffset(), 7);

    for (int nStep = 0; nStep < 5000; ++nStep) {
        // Offsets reach up to 19 past the end and sizes up to 40, more than the cache's 32 bytes.
        // A write past the end leaves a gap of zeros, as resize does in the model. The added 20
        // also prevents a modulo by 0 when the model is empty.
        const uint32_t nOffset = random() % (sModel.size() + 20), nSize = 1 + random() % 40;
        std::string sData(nSize, static_cast<char>(random()));
        switch (random() % 10) {
        case 0:
            clCache.xSetSize(nOffset / 2);
            sModel.resize(nOffset / 2);
            break;
        case 1: clCache.SetReadForward(random() % 2); break;
        case 2:
        case 3:
        case 4:
            clCache.xWrite(nOffset, sData.data(), nSize);
            sModel.resize(std::max<size_t>(sModel.size(), nOffset + nSize));
            sModel.replace(nOffset, nSize, sData);
            break;
        default:
            const std::string sExpected = sModel.substr(std::min<size_t>(nOffset, sModel.size()), nSize);
            ASSERT_EQ(nMessageThrownBy([&] { clCache.xRead(nOffset, sData.data(), nSize); }),
                      sExpected.size() < nSize ? 28003u : 0u);
            uint32_t nRead = 0;
            clCache.xRead(nOffset, sData.data(), nSize, &nRead);
            ASSERT_EQ(sData.substr(0, nRead), sExpected);
            ASSERT_EQ(clCache.oGetOffset(), nOffset + nRead);
        }
    }
    const int64_t oOffset = clCache.oGetOffset();
    // The file on disk can be compared only after this call, since the cache may hold unwritten
    // data until then.
    clCache.Restore(&clFile);
    EXPECT_EQ(clFile.oGetOffset(), oOffset);
    EXPECT_EQ(clFile.xoGetSize(), std::ssize(sModel));
    EXPECT_EQ(clFolder.sRead("f"), sModel);
}

}  // namespace
