/*
 * Exercises the streams from the bottom up: memory streams, the CXFile holder around a given or an
 * own stream, and CRZFile with the header that it writes and checks. IndexHeader is the reference
 * for that header, compared with what lands on disk and fed back in altered form. CHeaderElement
 * stands in for a library element, to show what CRZFile does with a source that can only be read.
 * Failures are caught by clThrownBy and nMessageThrownBy, which hand back the error for
 * inspection.
 */
#include <gtest/gtest.h>

#include "base/IXRZLElement.h"
#include "base/MemoryStream.h"
#include "base/RZFile.h"
#include "host/XRZLElement.h"
#include "support/TempFolder.h"
#include "support/ThrownError.h"

using namespace std::string_literals;

namespace {

// The s suffix keeps the zero bytes inside the text, which makes 20 bytes; a plain literal would
// end at the first zero.
const std::string IndexHeader = "NVK\0\x14\0\0\0\x02\0\x07\0\0\0\x0E\0\x01\0\0\0"s;

TEST(MemoryStream, OwnMemoryGrows) {
    CMemoryStream clStream;
    // Without lent memory there is nothing to read, so opening for reading alone fails.
    EXPECT_TRUE(
        clThrownBy([&] { clStream.xOpen("m", eACCESS::Read, eSHARE::NoLock, eCREATE::OpenAlways); }).bIsError());
    clStream.xOpen("m", eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
    clStream.xWrite("ab\r\ncdefg\r", 10);
    // From the end, the sign of the distance does not matter: 10 - 4 = 6 both times.
    for (const int nOffset : {4, -4}) {
        clStream.xSeek(nOffset, eSEEK::End);
        EXPECT_EQ(clStream.oGetOffset(), 6);
    }
    char szLine[20];
    // Offset 4 is just behind the first line end. The lone carriage return at the end closes the
    // second line too, and no empty third line follows.
    clStream.xSeek(4);
    EXPECT_TRUE(clStream.xbReadLine(szLine, sizeof szLine));
    EXPECT_STREQ(szLine, "cdefg");
    EXPECT_FALSE(clStream.xbReadLine(szLine, sizeof szLine));

    // The size is 10, so 11 lies outside as long as the stream may not expand. Afterwards a write
    // at 15 is allowed and makes the size 15 + 1 = 16.
    EXPECT_TRUE(clThrownBy([&] { clStream.xSeek(11); }).bIsError());
    clStream.xSetAutoExpandMode(true);
    clStream.xWrite(15, "z", 1);
    EXPECT_EQ(clStream.xoGetSize(), 16);
    EXPECT_TRUE(clThrownBy([&] { clStream.xSeek(-1); }).bIsError());
}

TEST(MemoryStream, LentMemoryIsNeverOverrun) {
    std::vector<uint8_t> abyBlock(4);
    CMemoryStream clStream;
    // The stream first has memory of its own, so that the lent block has to replace it.
    clStream.xOpen("own", eACCESS::Write, eSHARE::NoLock, eCREATE::CreateAlways);
    clStream.Close();
    clStream.xAssociate(abyBlock.data(), 4);
    clStream.xOpen("lent", eACCESS::ReadWrite);

    // Without a count to report to, a transfer that does not fit is an error. It writes nothing:
    // byte 0 is still 0 further down.
    EXPECT_TRUE(clThrownBy([&] { clStream.xWrite("12345", 5); }).bIsError());
    EXPECT_TRUE(clThrownBy([&] { clStream.xSetAutoExpandMode(true); }).bIsError());
    uint32_t nCount = 0;
    // With a count, as much as fits is moved: 4 - 1 = 3 bytes.
    clStream.xWrite(1, "12345", 5, &nCount);
    EXPECT_EQ(nCount, 3u);
    EXPECT_EQ(abyBlock, (std::vector<uint8_t>{0, '1', '2', '3'}));
    char acData[8];
    EXPECT_TRUE(clThrownBy([&] { clStream.xRead(2, acData, 3); }).bIsError());
    // The failed read left the offset at 2, so 2 bytes remain, whatever size is asked for.
    clStream.xRead(acData, UINT32_MAX, &nCount);
    EXPECT_EQ(nCount, 2u);
}

TEST(StreamHolder, KeepsItsOwnStreamAndReleasesAGivenOne) {
    const CTempFolder clFolder;
    CXFile clOwner;
    clOwner.xOpen(clFolder.sPath("f").c_str(), eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
    EXPECT_EQ(clOwner.piGetStream(), nullptr);

    const auto pclMemory = MakeRef<CMemoryStream>();
    CXFile clHolder(pclMemory.get());
    clHolder.xOpen("m", eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
    clHolder.xWriteLine("abc");
    // The line is stored as abc and a line end of two characters. Extracting -1 from offset 1
    // copies the rest, and the 7 follows at the offset reached in the target.
    clHolder.xSeek(1);
    clHolder.xExtract(&clOwner, -1);
    clOwner.xWriteString("%d", 7);
    EXPECT_EQ(clFolder.sRead("f"), "bc\r\n7");

    // Closing lets go of a stream that was given, so the name is gone and the count is back at 1.
    // A stream of the holder's own stays and keeps its name.
    clHolder.Close();
    EXPECT_EQ(clHolder.pszGetName(), nullptr);
    EXPECT_EQ(pclMemory->dwGetRefCount(), 1u);
    clOwner.Close();
    EXPECT_EQ(clOwner.pszGetName(), clFolder.sPath("f"));
}

TEST(CommonHeader, IsWrittenOnlyIntoANewFile) {
    const CTempFolder clFolder;
    const std::string sPath = clFolder.sPath("f.ndx");
    CRZFile clIndex(filetype::Index);
    // A stale errno must not make the new file pass for an existing one, or the header would not
    // be written.
    errno = EEXIST;
    clIndex.xOpen(sPath.c_str(), eFORMAT::Unicode, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::OpenAlways);
    // The file exists by now: reopening must neither write a second header nor turn the format
    // into Ansi.
    clIndex.xReopen(eFORMAT::Ansi, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::OpenAlways);

    // Without a type of its own, the object takes type and format from the header, against the
    // Ansi asked for here.
    CRZFile clAny;
    clAny.xOpen(sPath.c_str(), eFORMAT::Ansi, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenAlways);
    EXPECT_EQ(clAny.dwIdFichier(), filetype::Index);
    EXPECT_TRUE(clAny.bIsUnicode());
    EXPECT_EQ(clFolder.sRead("f.ndx"), IndexHeader);
    EXPECT_EQ(CRZFile::xdwIdFichierInconnu(sPath.c_str()), filetype::Index);
    EXPECT_EQ(CRZFile::xdwIdFichierInconnu(clFolder.sWrite("foreign", "X" + IndexHeader).c_str()), 0u);
}

TEST(CommonHeader, IsCheckedOnOpening) {
    const CTempFolder clFolder;
    const auto sWith = [](size_t nOffset, char cByte) {
        return std::string(IndexHeader).replace(nOffset, 1, 1, cByte);
    };
    // Each row pairs a content with the message expected, 0 meaning success. With 19 of 20 bytes
    // the header is treated like a missing one. The byte at offset 4 gives the header's size: 19
    // is too small, while 24 is accepted. That row has to stay last, because the steps after the
    // loop need the file open.
    const std::pair<std::string, uint32_t> aCases[] = {
        {"", 28555},
        {IndexHeader.substr(0, 19), 28555},
        {sWith(3, 'x'), 28555},
        {sWith(8, 1), 28259},
        {sWith(4, 19), 28011},
        {sWith(4, 24), 0},
    };
    // One object serves for the whole table, so a failed opening must leave it fit for the next.
    CRZFile clFile(filetype::Index);
    for (const auto& [sContent, nMessage] : aCases) {
        const std::string sPath = clFolder.sWrite("f", sContent);
        const CXError clError = clThrownBy([&] { clFile.xOpen(sPath.c_str(), eFORMAT::Ansi, eACCESS::Read); });
        EXPECT_EQ(clError.nGetErrorId(0), nMessage);
        EXPECT_STREQ(clError.pszGetInfo(EIT_SRCFILE), nMessage ? sPath.c_str() : nullptr);
    }
    int64_t oOffset = 0;
    // The data starts where the header says, at 24, and not behind the 20 known bytes.
    clFile.xReadHeader(&oOffset);
    EXPECT_EQ(oOffset, 24);
}

/// An element that holds IndexHeader, and fails every seek.
struct CHeaderElement final : IXRZLElement {
    // Only counts and deletes nothing, since the element lives on the test's stack.
    uint32_t dwRelease() override { return --nReferences; }
    void dwAddRef() override { ++nReferences; }
    bool bOpen(CXError*, const char*, eACCESS, eSHARE, eCREATE, eFLAG, bool*) override { return bReopen(); }
    bool bReopen(CXError*, eACCESS, eSHARE, eCREATE, eFLAG, int32_t) override { return bReopen(); }
    bool bRead(CXError* pclError, int64_t, void* pBuffer, uint32_t nSize, uint32_t* pnRead) override {
        return bRead(pclError, pBuffer, nSize, pnRead);
    }
    // Starts at the first byte each time, whatever the offset, and reports at most the 20 bytes
    // that there are.
    bool bRead(CXError*, void* pBuffer, uint32_t nSize, uint32_t* pnRead) override {
        *pnRead = IndexHeader.copy(static_cast<char*>(pBuffer), nSize);
        return true;
    }
    bool bSeek(CXError* pclError, int64_t, eSEEK) override {
        pclError->AddUserMessage(err::SeekFailed, "element");
        return false;
    }
    bool bReadLine(CXError*, char*, uint32_t, bool*, uint32_t) override { return false; }
    void Close() override {}
    int64_t oGetSize(CXError*) override { return 20; }
    int64_t oGetSizeFast(CXError*) override { return 20; }
    const char* pszGetName() const override { return "element"; }
    int64_t oGetOffset() override { return 0; }
    bool bIsOpen() const override { return true; }
    // Succeeds with errno at 0, so errno gives no hint that the element already existed.
    static bool bReopen() { return (errno = 0) == 0; }

    uint32_t nReferences = 0;
};

TEST(LibraryElement, CanBeReadButNotChanged) {
    CHeaderElement clElement;
    // The temporary reference is gone after this statement, so CRZFile must take one of its own;
    // the count of 0 at the end shows that it is given back.
    CRZFile clFile(MakeRef<CIXRZLElement>(&clElement).get());
    EXPECT_EQ(nMessageThrownBy([&] { clFile.xOpen("e", eFORMAT::Ansi, eACCESS::ReadWrite); }), 28996u);
    clFile.xOpen("e", eFORMAT::Ansi, eACCESS::Read, eSHARE::NoLock, eCREATE::OpenAlways);
    clFile.xReopen(eFORMAT::Ansi, eACCESS::Read, eSHARE::NoLock, eCREATE::OpenAlways);
    EXPECT_EQ(clFile.dwIdFichier(), filetype::Index);

    EXPECT_EQ(nMessageThrownBy([&] { clFile.xWriteString("x"); }), 28881u);
    EXPECT_EQ(nMessageThrownBy([&] { clFile.xSetSize(0); }), 28881u);
    EXPECT_EQ(nMessageThrownBy([&] { clFile.xSeek(1); }), 28005u);
    char szLine[4];
    EXPECT_FALSE(clFile.xbReadLine(szLine, sizeof szLine));
    clFile.Close();
    EXPECT_EQ(clElement.nReferences, 0u);
}

}  // namespace
