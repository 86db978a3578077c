// A data file and its memo file, as the data and memo targets make them sound and then read them.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "base/XError.h"
#include "items/Item.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/Memo.h"

namespace fuzz {

struct stAccess {
    uint32_t nContext = 1;

    uint32_t nGetContextID() const { return nContext; }
    const char* pszGetName() const { return "Thing"; }
};

inline constexpr eLOCKTYPE NotAsked = eLOCKTYPE::NotAsked;

inline void AddItem(CTableDesc& clDesc, const char* pszName, _eVITEMTYPE eType, int32_t nSize, uint16_t wKey = 0) {
    const auto pclItem = MakeRef<CItem>();
    pclItem->xSetName(pszName);
    pclItem->xSetType(eType);
    pclItem->SetItemSize(nSize);
    pclItem->SetKeyType(wKey);
    pclItem->xCheckDescription();
    clDesc.xCheckNewItemDescription(pclItem.get());
    pclItem->xCompleteDescription(&clDesc);
    clDesc.xAddItem(pclItem.get(), true);
}

/// An automatic identifier, a text key with duplicates, a number, and a text memo that may be longer than a block.
inline CRef<CTableDesc> pclDescribeThing() {
    BindMachine();
    auto pclDesc = MakeRef<CTableDesc>();
    pclDesc->xInitDefaultDescription("Thing");
    AddItem(*pclDesc, "Id", _eVITEMTYPE::AutoId8, 0, keyword::Unique);
    AddItem(*pclDesc, "Name", _eVITEMTYPE::Text, 24, keyword::Duplicates);
    AddItem(*pclDesc, "Count", _eVITEMTYPE::I4, 0);
    AddItem(*pclDesc, "Notes", _eVITEMTYPE::TextMemo, 0);
    pclDesc->xCompleteDescription();
    return pclDesc;
}

inline void OpenFile(CVXFile& clFile, const std::string& sPath, eACCESS eAccess, eCREATE eCreate,
                     eBUFFER_PACKMETHOD ePack = eBUFFER_PACKMETHOD::None) {
    clFile.xOpen(sPath.c_str(), "analysis", "table", false, eBUFFER_CRYPTMETHOD::None, ePack, eFORMAT::Ansi, eAccess,
                 eSHARE::NoLock, eCreate);
}

/// The sound pair, written once for the process: a few records in every state, and memos of one block and of several.
struct stThingFiles {
    std::vector<uint8_t> abyData;
    std::vector<uint8_t> abyMemos;
};

inline const stThingFiles& stSoundThing() {
    static const stThingFiles s_stFiles = [] {
        const std::string sData = sPathOf("sound.fic");
        const std::string sMemos = sPathOf("sound.mmo");
        {
            const CRef<CTableDesc> pclDesc = pclDescribeThing();
            CFileFic clData(pclDesc.get());
            CFileMmo clMemos;
            clMemos.SetDataFile(&clData);
            OpenFile(clData, sData, eACCESS::ReadWrite, eCREATE::CreateAlways);
            OpenFile(clMemos, sMemos, eACCESS::ReadWrite, eCREATE::CreateAlways, eBUFFER_PACKMETHOD::ZLW);
            const stAccess stUser;
            const auto pbyItem = [&](const CRecord& clRecord, int nItem) {
                return clRecord.pbyGetValues() + pclDesc->pclGetItem(nItem)->nGetOffset();
            };
            uint32_t dwMix = 7;
            for (int nRecord = 1; nRecord <= 6; ++nRecord) {
                clData.xPrepareForAdding(&stUser);
                const ScopeExit clEnd([&] { clData.xEndAdding(&stUser); });
                const int64_t llRecord = clData.xllGetRecNumUsedForNextAdd();
                CRef<CRecordVX> pclRecord = clData.xpclCreateDefaultRecord();
                StoreLE<int64_t>(pbyItem(*pclRecord, 0), clData.xllGetNextIdAuto());
                const std::string sName = "name " + std::to_string(nRecord % 4);
                std::memcpy(pbyItem(*pclRecord, 1), sName.data(), sName.size());
                StoreLE<int32_t>(pbyItem(*pclRecord, 2), nRecord * 1000);
                // Letters that repeat, so that packing has work, and a memo of several blocks in the middle.
                std::string sNotes(nRecord == 3 ? 65600 : 40 * nRecord, 0);
                for (char& c : sNotes) c = static_cast<char>('a' + (dwMix = dwMix * 1103515245 + 12345) % 7);
                CMemoVXText clMemo;
                clMemo.SetRecNum(llRecord);
                clMemo.SetData(sNotes.data(), static_cast<uint32_t>(sNotes.size()));
                clMemos.xSet(&stUser, &clMemo);
                StoreLE<int64_t>(pbyItem(*pclRecord, 3), clMemo.oGetOffset());
                clData.xAdd(&stUser, pclRecord.get());
            }
            // A deleted record heads the chain, and one is crossed out.
            for (const int64_t llRecord : {2, 5}) {
                clData.xPrepareForDeleting(&stUser, llRecord, NotAsked);
                const ScopeExit clEnd([&] { clData.xEndDeleting(&stUser, llRecord, NotAsked, NotAsked, NotAsked); });
                clData.xDelete(&stUser, clData.xpclGetRecord(&stUser, llRecord).get());
            }
            clData.xPrepareForCrossing(&stUser, 4, NotAsked);
            const ScopeExit clEnd([&] { clData.xEndCrossing(&stUser, 4, NotAsked, NotAsked, NotAsked); });
            clData.xCross(&stUser, clData.xpclGetRecord(&stUser, 4).get());
        }
        return stThingFiles{abyReadFile(sData), abyReadFile(sMemos)};
    }();
    return s_stFiles;
}

/// Reads a memo as a table does, and all of it, as a text memo and then, if asked, as a binary one.
inline void ReadMemo(CFileMmo& clMemos, int64_t oMemo, bool bAsBinary = true) {
    if (oMemo == CMemo::NoOffset) return;
    bAttempt([&] {
        CMemoVXText clMemo;
        clMemo.SetFile(&clMemos);
        clMemo.xRead(oMemo);
        // Every byte that it gives is touched, so that the sanitizer sees any that lies outside its buffer.
        const uint8_t* pbyContent = clMemo.xpbyGetBuf();
        volatile uint32_t dwSum = 0;
        for (uint32_t n = 0, nSize = clMemo.xdwGetSize(); n < nSize; ++n) dwSum = dwSum + pbyContent[n];
    });
    // A binary memo also reads the chain of its information.
    if (bAsBinary)
        bAttempt([&] {
            CMemoVXBinary clMemo;
            clMemo.SetFile(&clMemos);
            clMemo.xRead(oMemo);
            clMemo.xdwGetSize();
        });
}

/// Every record in the order of the file and backwards, each with its memos, and the checks of the chain and counts.
inline void ReadEveryRecord(CFileFic& clData, CFileMmo* pclMemos) {
    const stAccess stUser;
    const CTableDesc* pclDesc = clData.pclGetTableDesc();
    std::vector<uint32_t> anMemoOffsets;
    for (uint32_t nItem = 0; nItem < pclDesc->nGetNumItemPhysicallyInFic(); ++nItem)
        if (const CItem* pclItem = pclDesc->pclGetItem(nItem); pclItem && pclItem->bMemo())
            anMemoOffsets.push_back(pclItem->nGetOffset());
    const uint32_t nValuesSize = pclDesc->nGetDiskRecordSize();

    const auto Read = [&](int64_t llRecord) {
        bAttempt([&] {
            clData.xPrepareForReading(&stUser, llRecord);
            const ScopeExit clEnd([&] { clData.xEndReading(&stUser, llRecord); });
            const CRef<CRecordVX> pclRecord = clData.xpclGetRecord(&stUser, llRecord);
            clData.xeGetRecordState(llRecord, pclRecord.get());
            if (!pclMemos || pclRecord->eGetState() == _eVRECORDSTATE::Deleted) return;
            for (const uint32_t oMemo : anMemoOffsets)
                if (oMemo + 8 <= nValuesSize) ReadMemo(*pclMemos, LoadLE<int64_t>(pclRecord->pbyGetValues() + oMemo));
        });
    };
    int64_t llLast = 0;
    bAttempt([&] {
        llLast = clData.xllGetLastRecNum();
        clData.xllGetNumActiveRecord(&stUser, 1, true);
        clData.xllGetNumCrossedRecord(&stUser, 1, true);
        clData.xllGetNumDeletedRecord(&stUser, 1, true);
    });
    // A file of the input's size has few records; more would only be a slow input.
    llLast = std::min<int64_t>(llLast, 4096);
    for (int64_t llRecord = 1; llRecord <= llLast + 1; ++llRecord) Read(llRecord);
    for (int64_t llRecord = llLast; llRecord >= 1; --llRecord) {
        bAttempt([&] {
            clData.xllGetClosestActiveRecNum(llRecord);
            uint16_t wVersion = 0;
            int32_t lTime = 0;
            clData.xVRecordInfo(llRecord, &wVersion, &lTime);
        });
    }
    bAttempt([&] { clData.xCheckDeletedRecordLinks(&stUser); });
}

}  // namespace fuzz
