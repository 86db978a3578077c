// A data file: its headers, its description, its redo area and its records. The file is read as a reader opens it,
// every record in both orders with its memos, and then as a writer opens it, which makes a file that was cut short
// whole again, mends the headers of the records and checks the chain of the deleted ones.
#include "FuzzThing.h"

namespace {

constexpr uint32_t DataStateValues = 8;
constexpr size_t RedoHeaderSize = 24;

// The kind's header: flags and settings, the memo offsets, four texts, then the description, whose body has a checksum.
void SetDataChecksums(std::vector<uint8_t>& abyFile) {
    const fuzz::stKindHeader stKind = fuzz::stKindHeaderOf(abyFile);
    const size_t oEnd = std::min(abyFile.size(), stKind.oAt + stKind.nSize);
    const uint32_t nMemos = fuzz::Load<uint32_t>(abyFile, stKind.oAt + 84);
    size_t oAt = stKind.oAt + 88 + 4 * size_t{std::min<uint32_t>(nMemos, 1 << 20)};
    for (int nText = 0; nText < 4 && oAt < oEnd; ++nText) {
        while (oAt < oEnd && abyFile[oAt] != 0) ++oAt;
        ++oAt;
    }
    const uint32_t nBody = fuzz::Load<uint32_t>(abyFile, oAt + 3);
    if (oAt + 11 <= oEnd && nBody <= oEnd - oAt - 11) fuzz::SetChecksum(abyFile, oAt + 7, oAt + 11, nBody);

    const uint32_t nRoom = fuzz::Load<uint32_t>(abyFile, filelayout::FormatOffset + 16);
    const size_t oRedo = filelayout::KindHeaderOffset + 2 * size_t{nRoom};
    const uint32_t nPlace = fuzz::Load<uint32_t>(abyFile, stKind.oAt + 72);
    if (nPlace < (1 << 24)) fuzz::SetChecksum(abyFile, oRedo, oRedo + 4, RedoHeaderSize + nPlace - 4);
    fuzz::SetEngineChecksums(abyFile, DataStateValues);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    const fuzz::stThingFiles& stSound = fuzz::stSoundThing();
    const std::string sData = fuzz::sWriteEdited("thing.fic", stSound.abyData, {pbyData, nSize}, SetDataChecksums);
    const std::string sMemos = fuzz::sPathOf("thing.mmo");
    fuzz::WriteFile(sMemos, stSound.abyMemos);
    const fuzz::stAccess stUser;

    for (const eACCESS eAccess : {eACCESS::Read, eACCESS::ReadWrite}) {
        CFileFic clData;
        CFileMmo clMemos;
        clMemos.SetDataFile(&clData);
        if (!fuzz::bAttempt([&] {
                fuzz::OpenFile(clData, sData, eAccess, eCREATE::OpenExisting);
                fuzz::OpenFile(clMemos, sMemos, eAccess, eCREATE::OpenExisting);
            }))
            return 0;
        fuzz::bAttempt([&] { clData.xpclReadStoredTableDesc(); });
        if (eAccess == eACCESS::ReadWrite) {
            fuzz::bAttempt([&] {
                _eVNDXMODE eMode = reindex::Normal;
                clData.xUpdateFile(&stUser, nullptr, nullptr, &eMode, &clMemos, 1);
            });
        }
        fuzz::ReadEveryRecord(clData, nullptr);
    }
    return 0;
}
