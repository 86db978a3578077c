// Reading memos, and receiving those of a write. Records travel without their memos.
#include <algorithm>

#include "access/DataAccess.h"
#include "base/StringFunctions.h"
#include "client/VXSocket.h"
#include "items/ItemDataMemo.h"
#include "items/Record.h"
#include "platform/server/Families.h"
#include "platform/server/MemoTransfer.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/Server.h"
#include "storage/Memo.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "tables/Table.h"
#include "values/Any.h"
#include "values/KLBIN.h"

namespace {

constexpr uint32_t nSite = 60;

// The flags of a memo's part of a write.
constexpr uint8_t byContentSent = 0x1;
constexpr uint8_t byMemoPresent = 0x2;

// The status of a memo read.
constexpr uint32_t dwNoMemo = 1;
constexpr uint32_t dwMemoRead = 2;

/// Gives the protected makers of memos.
struct CMemoMaker : CTable {
    using CTable::xpclNewMemo;
};

uint32_t nMemoOf(CDataAccess& clAccess, const char* pszItem) {
    for (uint32_t nMemo = 0; nMemo < clAccess.nGetNumItemDataMemo(); ++nMemo)
        if (STR_nCompare(clAccess.pclGetItemDataMemo(nMemo)->pszGetName(), pszItem, strmode::IgnoreCaseAndAccents) == 0)
            return nMemo;
    xThrowError(family::ServerLink, nSite, err::ItemUnknown, pszItem ? pszItem : "", "");
    return 0;
}

/// The record of that number, made the access's current one. The current record is kept when it is that one, since
/// reading another record would give its lock up.
CRecord* xpclRecordAt(CAccessInUse& clUse, int64_t llRecord) {
    CDataAccess& clAccess = clUse.clGet();
    CRecord* pclRecord = clAccess.pclGetCurrentRecord();
    if (pclRecord && pclRecord->llGetRecNum() == llRecord) return pclRecord;
    clAccess.xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
    if (clAccess.bGetVEnDehors())
        xThrowError(family::ServerLink, nSite, err::RecordOutOfFile, llRecord, clUse.stGet().sName.c_str());
    return clAccess.pclGetCurrentRecord();
}

/// The largest block of memo content that one frame carries.
uint32_t dwBlockRoom(const stRequest& stCall) {
    return stCall.clPeer.clGetServer().stGetSettings().dwFrameLimit;
}

/// The status word comes first; then the memo's size, the last block of its content and the message.
uint32_t dwGetMemoEx(stRequest& stCall) {
    const auto dwMemo = stCall.clFields.Read<uint32_t>();
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const char* pszItem = stCall.clFields.xpszText();
    const auto llRecord = stCall.clFields.Read<int64_t>();
    const bool bHeaderOnly = stCall.clFields.Read<int8_t>() != 0;
    stCall.clFields.Read<int8_t>();

    CDataAccess& clAccess = clUse.clGet();
    const uint32_t nMemo = nMemoOf(clAccess, pszItem);
    CRecord* pclRecord = xpclRecordAt(clUse, llRecord);
    if (clAccess.pclGetItemDataMemo(nMemo)->oGetOffsetInRecord(pclRecord) == CMemo::NoOffset) {
        stCall.Out(uint32_t{0});
        stCall.Out(uint32_t{0});
        return dwNoMemo;
    }
    if (bHeaderOnly)
        clAccess.xReadItemMemoHeader(pclRecord, nMemo, 0, false);
    else
        clAccess.xReadItemMemo(pclRecord, nMemo, 0);
    CMemo* pclMemo = pclRecord->pclGetMemo(nMemo);
    if (!pclMemo) {
        stCall.Out(uint32_t{0});
        stCall.Out(uint32_t{0});
        return dwNoMemo;
    }
    CVXClient& clForm = *stCall.clPeer.pclGetForm();
    const uint32_t dwTotal = bHeaderOnly ? pclMemo->vxdwGetSizeInHeader() : pclMemo->xdwGetSize();
    uint32_t dwSent = 0;
    if (!bHeaderOnly) {
        const uint8_t* pbyData = pclMemo->xpbyGetBuf();
        const uint32_t dwRoom = dwBlockRoom(stCall);
        // The leading blocks go to the memo object that the request names.
        for (; dwTotal - dwSent > dwRoom; dwSent += dwRoom) {
            const std::span<const uint8_t> abyBlock(pbyData + dwSent, dwRoom);
            const std::vector<uint8_t> abyAnswer =
                stCall.clPeer.xabyCallClient(eCLIENTFUNCTION::AddBlockToMemo, stCall.pstSession.get(),
                                             abyFieldsOf(dwMemo, dwTotal, dwSent, abyBlock));
            CFieldReader clAnswer(abyAnswer, stCall.clPeer.pszGetName());
            CSerialiseClientServeur clBody;
            clAnswer.xReadBody(&clBody);
            clBody.xdwCheck(clAnswer.Read<uint32_t>(), &clForm, stCall.clPeer.pszGetName());
        }
        stCall.Out(dwTotal);
        stCall.Out(dwTotal - dwSent);
        stCall.abyOut.insert(stCall.abyOut.end(), pbyData + dwSent, pbyData + dwTotal);
    } else {
        stCall.Out(dwTotal);
        stCall.Out(uint32_t{0});
    }
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { pclMemo->bSerializeCS(&clPart, &clForm, memoform::HeaderOnly); });
    return dwMemoRead;
}

/// The rest of a memo that the client lent, from an offset.
void xFetchRest(stRequest& stCall, uint32_t dwHandle, CMemo& clMemo, uint32_t dwTotal, uint32_t dwHave) {
    CVXClient& clForm = *stCall.clPeer.pclGetForm();
    while (dwHave < dwTotal) {
        const std::vector<uint8_t> abyAnswer = stCall.clPeer.xabyCallClient(
            eCLIENTFUNCTION::GetMemoBlock, stCall.pstSession.get(), abyFieldsOf(dwHandle, dwHave));
        CFieldReader clAnswer(abyAnswer, stCall.clPeer.pszGetName());
        const auto abyBlock = clAnswer.xabyBlock();
        CSerialiseClientServeur clBody;
        clAnswer.xReadBody(&clBody);
        clBody.xdwCheck(clAnswer.Read<uint32_t>(), &clForm, stCall.clPeer.pszGetName());
        if (abyBlock.empty()) xThrowInvalidMessage(stCall.clPeer.pszGetName());
        clMemo.AddBlock(dwTotal, dwHave, static_cast<uint32_t>(abyBlock.size()), abyBlock.data());
        dwHave += static_cast<uint32_t>(abyBlock.size());
    }
}

/// The status word comes first; then the bytes of the memo's first thumbnail, none when it has none.
uint32_t dwGetThumb(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const char* pszItem = stCall.clFields.xpszText();
    const auto llRecord = stCall.clFields.Read<int64_t>();

    CDataAccess& clAccess = clUse.clGet();
    const uint32_t nMemo = nMemoOf(clAccess, pszItem);
    CRecord* pclRecord = xpclRecordAt(clUse, llRecord);
    CAny clThumbnail;
    const CItemDataMemo* pclItem = clAccess.pclGetItemDataMemo(nMemo);
    if (pclItem->oGetOffsetInRecord(pclRecord) != CMemo::NoOffset) {
        clAccess.xReadItemMemoHeader(pclRecord, nMemo, 1, true);
        CMemo* pclMemo = pclRecord->pclGetMemo(nMemo);
        if (pclMemo && pclMemo->bIsBinary() &&
            static_cast<CMemoVXBinary*>(pclMemo)->bGetThumb(pclItem->pclGetItem(), thumb::Image, 0, &clThumbnail, 0, 0,
                                                            0)) {
            const std::string_view svImage = clThumbnail.clGetBIN().svGetBytes();
            stCall.Out(static_cast<uint32_t>(svImage.size()));
            stCall.abyOut.insert(stCall.abyOut.end(), svImage.begin(), svImage.end());
            return dwMemoRead;
        }
    }
    stCall.Out(uint32_t{0});
    return dwNoMemo;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::GetMemoEx, dwGetMemoEx, eREPLYFORM::StatusFirst, 8},
    {eFUNCTION::GetThumb, dwGetThumb, eREPLYFORM::StatusFirst, 4},
};

}  // namespace

void xReceiveMemos(stRequest& stCall, CDataAccess& clAccess, CRecord& clRecord, CSerialiseClientServeur& clParts,
                   int nFirst) {
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    for (int nPart = nFirst; nPart < clParts.nGetNbPartieTotal(); ++nPart) {
        CRZBuffer& clPart = *clParts.pclGetRZBufferPartie(nPart, true);
        const auto nMemo = clPart.Read<uint32_t>();
        const auto byState = clPart.Read<uint8_t>();
        const auto byFlags = clPart.Read<uint8_t>();
        if (nMemo >= clAccess.nGetNumItemDataMemo()) xThrowInvalidMessage(stCall.clPeer.pszGetName());
        if (!(byFlags & byContentSent)) continue;
        if (!(byFlags & byMemoPresent) && byState == 0) {
            // A memo that the client neither read nor set is still the one that the record's place names, as for a
            // program on a local file: an add copies it, a change of another record keeps that record's own.
            clRecord.DestroyMemo(nMemo, true);
            clRecord.UnsetUserDataDefined(nMemo);
            continue;
        }
        CRef<CMemo> pclMemo;
        if (byFlags & byMemoPresent) {
            pclMemo = CRef<CMemo>::Share(
                CSerialiseClientServeur::xpclDeserializeObjectCS<CMemo>(&clPart, pclForm, memoform::HeaderOnly));
            const auto dwTotal = clPart.Read<uint32_t>();
            const auto dwSent = clPart.Read<uint32_t>();
            if (dwSent > dwTotal) xThrowInvalidMessage(stCall.clPeer.pszGetName());
            pclMemo->AddBlock(dwTotal, 0, dwSent, clPart.xpbyTake(dwSent));
            if (dwSent < dwTotal) xFetchRest(stCall, clPart.Read<uint32_t>(), *pclMemo, dwTotal, dwSent);
        }
        if (!pclMemo || pclMemo->xdwGetSize() == 0) {
            // No memo any more, as a program that empties one leaves it on a local file: its block is freed.
            clRecord.DestroyMemo(nMemo, true);
        } else {
            clRecord.SetMemo(nMemo, pclMemo.get());
        }
        clRecord.SetUserDataDefined(nMemo);
    }
}

std::span<const stFunctionRow> astMemoFunctions() {
    return gastRows;
}
