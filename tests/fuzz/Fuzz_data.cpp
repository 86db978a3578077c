// A data file: its headers, its description, its redo area and its records. The file is read as a reader opens it,
// every record in both orders with its memos, and then as a writer opens it, which makes a file that was cut short
// whole again, mends the headers of the records and checks the chain of the deleted ones.
#include "FuzzThing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    const fuzz::stThingFiles& stSound = fuzz::stSoundThing();
    const std::string sData =
        fuzz::sWriteEdited("thing.fic", stSound.abyData, {pbyData, nSize}, fuzz::SetDataChecksums);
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
