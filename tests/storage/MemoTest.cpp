/*
 * Stores memos through a file set and checks what comes back from the memo file, from serialized
 * buffers and from a chain damaged on disk. The first test drives CMemo objects directly, while
 * the other two work through records and their notes. Each test builds a new set in its own
 * temporary folder.
 */
#include "base/DiskFile.h"
#include "storage/FileSet.h"

namespace {

std::string sContent(CMemo& clMemo) {
    return {reinterpret_cast<const char*>(clMemo.xpbyGetBuf()), clMemo.xdwGetSize()};
}

TEST(Memo, AnAttachedFileKeepsItsInformationThroughTheFileAndEveryForm) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways, {eBUFFER_CRYPTMETHOD::HomeMade, eBUFFER_PACKMETHOD::ZLW});
    const std::string sFile = clFolder.sWrite("tune.wav", "early");
    CMemoVXBinary clMemo;
    clMemo.xSetUserInfo("mine");
    clMemo.xAttachFileToMemo(sFile.c_str(), CMemo::eUSERMEMOTYPE::Sound);
    EXPECT_TRUE(clMemo.bReadAttachedFile());
    // The file changes after bReadAttachedFile has read it, yet the 9 bytes of "read late" are
    // expected below: xSet stores the file as it stands at the write.
    clFolder.sWrite("tune.wav", "read late");
    clMemo.SetRecNum(7);
    clSet.m_clMemos.xSet(nullptr, &clMemo);
    CDiskFile::bDelete(sFile.c_str());

    // A memo whose header alone was read does not lose its content when it is written again.
    CMemoVXBinary clStored;
    clStored.SetFile(&clSet.m_clMemos);
    clStored.SetOffset(clMemo.oGetOffset());
    clStored.xReadHeader();
    EXPECT_EQ(clStored.vxdwGetSizeInHeader(), 9u);
    clStored.xSetUserInfo("yours");
    clSet.m_clMemos.xSet(nullptr, &clStored);
    // With the first memo deleted, the extraction succeeds only if the second xSet gave clStored
    // blocks of its own.
    clSet.m_clMemos.xDeleteWithInfo(nullptr, clMemo.oGetOffset());
    clStored.xExtractFileFromMemo(nullptr, clStored.oGetOffset(), nullptr);
    EXPECT_EQ(clFolder.sRead("tune.wav"), "read late");

    CRZBuffer clForms;
    clStored.bSerialize(&clForms);
    const uint32_t dwFirstSize = clForms.dwGetPos();
    clStored.bSerializeCS(&clForms, nullptr, memoform::HeaderOnly);
    clForms.Seek(0);
    CMemoVXBinary clWhole;
    CMemoVXBinary clReceived;
    // Blocks may come in any order: 5 + 4 and 0 + 5 fill the 9 bytes, while 6 + 4 = 10 runs past
    // them and throws.
    clReceived.AddBlock(9, 5, 4, "late");
    clReceived.AddBlock(9, 0, 5, "read ");
    EXPECT_THROW(clReceived.AddBlock(9, 6, 4, "past"), CXError);
    ASSERT_TRUE(clForms.Read<uint8_t>() == 5 && clWhole.bDeserialize(&clForms));
    ASSERT_TRUE(clForms.Read<uint8_t>() == 36 && clReceived.bDeserializeCS(&clForms, nullptr, memoform::HeaderOnly));
    for (CMemo* pclCopy : {&clWhole, &clReceived}) {
        EXPECT_EQ(sContent(*pclCopy), "read late");
        EXPECT_EQ(pclCopy->vpszGetFileName(), sFile);
        EXPECT_STREQ(pclCopy->vpszGetUserInfo(), "yours");
        EXPECT_EQ(pclCopy->veGetUserType(), CMemo::eUSERMEMOTYPE::Sound);
    }
    // The body sees dwFirstSize - 1 down to 1, so the first form is cut at each shorter length
    // that keeps its leading byte, which Seek(1) skips.
    for (uint32_t dwSize = dwFirstSize; dwSize-- > 1;) {
        clForms.SetUsedSize(dwSize);
        clForms.Seek(1);
        ASSERT_FALSE(clWhole.bDeserialize(&clForms));
    }
}

TEST(Memo, FreedRoomIsUsedAgainAndAStaleOffsetHasNoOwner) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    const std::string sLong(200000, 'n');
    clSet.llAdd("one", sLong);
    const auto pclStale = clSet.pclRead(1);
    clSet.Modify(1, "one", sLong);
    EXPECT_EQ(clSet.sNotes(*pclStale), "<not its own>");
    // Taken after one Modify, when the file has already grown by what a replacement needs; the
    // next five must fit in freed room.
    const int64_t oSize = clSet.m_clMemos.xoGetSize();
    for (int i = 0; i < 5; ++i) clSet.Modify(1, "one", sLong);
    EXPECT_EQ(clSet.m_clMemos.xoGetSize(), oSize);
}

TEST(Memo, ADamagedChainIsReportedAndThenCutAfterItsLastSoundBlock) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    const auto pclRecord = clSet.pclRead(clSet.llAdd("one", std::string(200000, 'n')));
    const int64_t oNotes = clSet.oNotes(*pclRecord);
    CDiskFile clRaw;
    clRaw.xOpen(clSet.m_clMemos.pszGetName(), eACCESS::ReadWrite);
    // Each 65536-byte block carries 65472 bytes of content, so 140000 lies in the third block
    // (from 131072) and two sound ones remain.
    clRaw.xWrite(oNotes + 140000, "?", 1);
    EXPECT_EQ(nCodeThrownBy([&] { clSet.sNotes(*pclRecord); }), 71401u);
    EXPECT_EQ(clSet.m_clMemos.xoUpdateMemo(oNotes), oNotes);
    EXPECT_TRUE(clSet.sNotes(*pclRecord) == std::string(2 * 65472, 'n'));
    // oNotes + 65536 is the chain's second block: a block inside a chain is no memo's start.
    for (const int64_t oWrong : {INT64_MIN, int64_t{0}, oNotes + 1, oNotes + 65536, INT64_MAX})
        EXPECT_EQ(clSet.m_clMemos.xoUpdateMemo(oWrong), CFileMmo::NoMemo);
}

}  // namespace
