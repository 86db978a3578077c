// A memo file: its chains of blocks, packed, and their free lists. The records of a sound data file name the memos,
// which are read as text and as binary memos; then a writer frees one and writes another, which takes its blocks from
// the free lists that the input may have damaged.
#include "FuzzThing.h"

namespace {

constexpr uint32_t MemoStateValues = 20;
constexpr size_t BlockHeaderSize = 48;
constexpr uint8_t FreeBlock = 3;
constexpr uint8_t SizeClasses = 20;

// Each block that the file's order of 64 bytes could hold: the checksum of its coded bytes, then that of its header,
// which covers its own offset.
void SetMemoChecksums(std::vector<uint8_t>& abyFile) {
    const uint32_t nRoom = fuzz::Load<uint32_t>(abyFile, filelayout::FormatOffset + 16);
    const size_t oContent = filelayout::KindHeaderOffset + 2 * size_t{nRoom};
    for (size_t o = oContent; o + BlockHeaderSize <= abyFile.size(); o += 64) {
        if (abyFile[o + 4] < 1 || abyFile[o + 4] > FreeBlock || abyFile[o + 5] >= SizeClasses) continue;
        const uint32_t nCoded = fuzz::Load<uint32_t>(abyFile, o + 8);
        fuzz::SetChecksum(abyFile, o + 12, o + BlockHeaderSize, nCoded);
        const auto oOffset = static_cast<int64_t>(o);
        fuzz::SetChecksum(abyFile, o, o + 4, BlockHeaderSize - 4, dwChecksum(&oOffset, sizeof oOffset));
    }
    fuzz::SetEngineChecksums(abyFile, MemoStateValues);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    const fuzz::stThingFiles& stSound = fuzz::stSoundThing();
    const std::string sMemos = fuzz::sWriteEdited("thing.mmo", stSound.abyMemos, {pbyData, nSize}, SetMemoChecksums);
    const std::string sData = fuzz::sPathOf("thing.fic");
    fuzz::WriteFile(sData, stSound.abyData);
    const fuzz::stAccess stUser;

    CFileFic clData;
    CFileMmo clMemos;
    clMemos.SetDataFile(&clData);
    if (!fuzz::bAttempt([&] {
            fuzz::OpenFile(clData, sData, eACCESS::ReadWrite, eCREATE::OpenExisting);
            fuzz::OpenFile(clMemos, sMemos, eACCESS::ReadWrite, eCREATE::OpenExisting);
        }))
        return 0;
    fuzz::ReadEveryRecord(clData, &clMemos);
    // A damaged record may name any block.
    const std::vector<uint8_t> abyFile = fuzz::abyReadFile(sMemos);
    for (size_t o = filelayout::KindHeaderOffset; o + BlockHeaderSize <= abyFile.size(); o += 64)
        if (abyFile[o + 4] == 1) fuzz::ReadMemo(clMemos, static_cast<int64_t>(o), false);

    fuzz::bAttempt([&] {
        clData.xInChange(&stUser, [&] {
            const CRef<CRecordVX> pclRecord = clData.xpclGetRecord(&stUser, 1);
            const uint32_t oNotes = clData.pclGetTableDesc()->pclGetItem(3)->nGetOffset();
            clMemos.xDelete(&stUser, LoadLE<int64_t>(pclRecord->pbyGetValues() + oNotes));
            const std::string sNew(3000, 'n');
            CMemoVXText clMemo;
            clMemo.SetRecNum(1);
            clMemo.SetData(sNew.data(), static_cast<uint32_t>(sNew.size()));
            clMemos.xSet(&stUser, &clMemo);
            fuzz::ReadMemo(clMemos, clMemo.oGetOffset(), false);
        });
    });
    return 0;
}
