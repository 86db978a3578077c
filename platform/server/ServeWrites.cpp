// Adding, modifying, writing, deleting and crossing out records, and what the pages of every client learn of it.
#include <algorithm>

#include "access/DataAccess.h"
#include "client/VXSocket.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "platform/server/Families.h"
#include "platform/server/MemoTransfer.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/Server.h"
#include "storage/Options.h"
#include "storage/VXError.h"

namespace {

constexpr uint32_t nSite = 50;

enum class eWRITE { Add, Modify, Write };

CRef<CRecord> xpclReadRecord(CSerialiseClientServeur& clParts, int nPart, CVXClient* pclForm) {
    CRZBuffer& clPart = *clParts.pclGetRZBufferPartie(nPart, true);
    CRecord* pclRecord =
        clPart.pbyGetCurrentBuffer()[0] == serial::RecordVXCS ||
                clPart.pbyGetCurrentBuffer()[0] == serial::RecordGenericCS
            ? CSerialiseClientServeur::xpclDeserializeObjectCS<CRecord>(&clPart, pclForm, recordread::DropMemos)
            : CSerializeRPC::pclDeserializeObject<CRecord>(&clPart, 0);
    if (!pclRecord) xThrowInvalidMessage();
    return CRef<CRecord>::Share(pclRecord);
}

/// The items, one a line, whose stored value is neither the one that the client read nor the one that it writes, as
/// a local file names them: no composite key and no memo. Empty when there is no conflict.
CTString sConflictingItems(CDataAccess& clAccess, const CRecord* pclRead, const CRecord* pclDisk,
                           const CRecord* pclSent) {
    CTString sItems;
    if (pclDisk->bSameContent(pclRead, true)) return sItems;
    for (uint32_t nItem = 0; nItem < clAccess.nGetNumItemData(); ++nItem) {
        const CItemData* pclItem = clAccess.pclGetNItemData(nItem);
        if (pclItem->pclGetItem()->bIsComposedKey() || pclItem->pclGetItem()->bMemo_()) continue;
        if (!pclItem->bHasChanged(pclDisk, pclRead, -1) || !pclItem->bHasChanged(pclDisk, pclSent, -1)) continue;
        if (!sItems.bEstVide()) sItems.Add("\r\n");
        sItems.Add(pclItem->pszGetName());
    }
    return sItems;
}

/// A record that was deleted or crossed out since the client read it active, or deleted since the client read it
/// crossed out, is a conflict that names no item, as on a local file. One that the client read as deleted may be
/// written again.
bool bStateLost(const CRecord* pclRead, const CRecord* pclDisk) {
    return (pclRead->bIsActive() && !pclDisk->bIsActive()) || (pclRead->bIsCrossed() && pclDisk->bIsDeleted());
}

/// The integrity rules of a file with links may have changed the records of the files linked to it, whose pages are
/// told as well.
void NotifyLinkedFiles(stRequest& stCall, CAccessInUse& clUse) {
    const auto clKeys = clUse.clGet().clGetKeyItemDatas();
    if (std::none_of(clKeys.begin(), clKeys.end(), [](const CItemData* pclKey) { return pclKey->bLinkedRecord(); }))
        return;
    stCall.clPeer.clGetServer().clGetPages().NotifyOtherFiles(clUse.stGet().sIdentification);
}

/// The reply holds the stored record, then this client's pages on the file; every other page is told. A write that
/// moves the browses moves those of its own access only, each page to the position that it takes on the stored record:
/// the pages of the client's other accesses keep their places, and are told like those of other clients.
void AnswerWritten(stRequest& stCall, CAccessInUse& clUse, uint32_t dwOptions) {
    CDataAccess& clAccess = clUse.clGet();
    const stServedAccess& stAccess = clUse.stGet();
    const std::string& sFile = stAccess.sIdentification;
    CPageRegister& clPages = stCall.clPeer.clGetServer().clGetPages();
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    const bool bMoves = dwOptions & opt::AffectBrowse;
    stCall.clReply.AddPart(
        [&](CRZBuffer& clPart) { clAccess.pclGetCurrentRecord()->bSerializeCS(&clPart, pclForm, 0); });
    std::vector<CPageRegister::stPage> astPages = clPages.astPagesOf(sFile, &stCall.clPeer);
    if (bMoves)
        std::erase_if(astPages,
                      [&](const CPageRegister::stPage& stPage) { return stPage.dwAccess != stAccess.dwReference; });
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart << static_cast<uint32_t>(astPages.size());
        for (const CPageRegister::stPage& stPage : astPages) {
            clPart << stPage.dwPage;
            if (!bMoves) continue;
            const auto itSearch = stAccess.mapSearches.find(stPage.dwPage);
            WritePagePosition(clPart, pclForm, clAccess, stPage.sItem,
                              itSearch == stAccess.mapSearches.end() ? nullptr : &itSearch->second);
        }
    });
    clPages.NotifyOthers(sFile, &stCall.clPeer, bMoves ? stAccess.dwReference : 0);
}

uint32_t ServeWrite(stRequest& stCall, eWRITE eWrite) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const int64_t llRecord = eWrite == eWRITE::Add ? recnum::None : stCall.clFields.Read<int64_t>();
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    clParts.bDeserialisation();
    const int nRecords = eWrite == eWRITE::Modify ? 2 : 1;
    if (clParts.nGetNbPartieTotal() < 1 + nRecords) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    const CRef<CRecord> pclSent = xpclReadRecord(clParts, 1, pclForm);

    CDataAccess& clAccess = clUse.clGet();
    const uint32_t dwLocal = dwOptions & ~opt::Default;
    switch (eWrite) {
    case eWRITE::Add:
        clAccess.pclGetCurrentRecord()->vxClone(pclSent.get(), recordclone::Values);
        xReceiveMemos(stCall, clAccess, *clAccess.pclGetCurrentRecord(), clParts, 1 + nRecords);
        clAccess.xVAjoute(dwLocal);
        break;
    case eWRITE::Modify: {
        const CRef<CRecord> pclRead = xpclReadRecord(clParts, 2, pclForm);
        clAccess.xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        if (clAccess.bGetVEnDehors())
            xThrowError(family::ServerLink, nSite, err::RecordOutOfFile, llRecord, clUse.stGet().sName.c_str());
        // The record changed since the client read it, in an item that the client changes too, or it was deleted or
        // crossed out: the client keeps the file's for its error assistance. A modify of another record than the one
        // read replaces it without a check, as on a local file.
        const bool bReadRecord = pclRead->llGetRecNum() == llRecord;
        const CRecord* pclDisk = clAccess.pclGetCurrentRecord();
        const bool bLost = bReadRecord && bStateLost(pclRead.get(), pclDisk);
        const CTString sConflict =
            bReadRecord && !bLost ? sConflictingItems(clAccess, pclRead.get(), pclDisk, pclSent.get()) : CTString();
        if (bLost || !sConflict.bEstVide()) {
            CXError clConflict = clMakeError(family::ServerLink, nSite, err::ModificationConflict);
            clConflict.AddInfo(EIT_ITEMNAME, sConflict.pszGet());
            clConflict.AddInfo(EIT_LOGICALTABLENAME, clUse.stGet().sName.c_str());
            __nTransformUserErrorCodeForUser(&clConflict);
            stCall.clReply.bSerialiseErreur(&clConflict, CSerialiseClientServeur::nComToXErrorFlags(pclForm));
            stCall.clReply.AddPart(
                [&](CRZBuffer& clPart) { clAccess.pclGetCurrentRecord()->bSerializeCS(&clPart, pclForm, 0); });
            return reply::Error;
        }
        clAccess.pclGetCurrentRecord()->vxClone(pclSent.get(), recordclone::Values);
        xReceiveMemos(stCall, clAccess, *clAccess.pclGetCurrentRecord(), clParts, 1 + nRecords);
        clAccess.xVModifie(llRecord, dwLocal);
        break;
    }
    case eWRITE::Write:
        clAccess.pclGetCurrentRecord()->vxClone(pclSent.get(), recordclone::Values);
        xReceiveMemos(stCall, clAccess, *clAccess.pclGetCurrentRecord(), clParts, 1 + nRecords);
        clAccess.xVEcrit(llRecord, dwLocal);
        break;
    }
    AnswerWritten(stCall, clUse, dwOptions);
    if (eWrite != eWRITE::Add) NotifyLinkedFiles(stCall, clUse);
    return reply::Answer;
}

uint32_t dwAjouteRecord(stRequest& stCall) {
    return ServeWrite(stCall, eWRITE::Add);
}

uint32_t dwModifieRecord(stRequest& stCall) {
    return ServeWrite(stCall, eWRITE::Modify);
}

uint32_t dwEcritRecord(stRequest& stCall) {
    return ServeWrite(stCall, eWRITE::Write);
}

/// The client takes the record out of its own pages; every other page is told, those of the same client too.
uint32_t dwSupprimeRecord(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto llRecord = stCall.clFields.Read<int64_t>();
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    clUse.clGet().xVSupprime(llRecord, dwOptions & ~opt::Default);
    stCall.clPeer.clGetServer().clGetPages().NotifyOthers(clUse.stGet().sIdentification, &stCall.clPeer,
                                                          clUse.stGet().dwReference);
    NotifyLinkedFiles(stCall, clUse);
    return reply::Done;
}

uint32_t dwRayeRecord(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto llRecord = stCall.clFields.Read<int64_t>();
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    uint16_t wCounter = 0;
    clUse.clGet().xVRaye(llRecord, dwOptions & ~opt::Default, &wCounter);
    stCall.clPeer.clGetServer().clGetPages().NotifyOthers(clUse.stGet().sIdentification, &stCall.clPeer,
                                                          clUse.stGet().dwReference);
    NotifyLinkedFiles(stCall, clUse);
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << wCounter; });
    return reply::Answer;
}

uint32_t dwVLibere(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    clUse.clGet().xVLibere();
    return reply::Done;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::AjouteRecord, dwAjouteRecord}, {eFUNCTION::ModifieRecord, dwModifieRecord},
    {eFUNCTION::EcritRecord, dwEcritRecord},   {eFUNCTION::SupprimeRecord, dwSupprimeRecord},
    {eFUNCTION::RayeRecord, dwRayeRecord},     {eFUNCTION::VLibere, dwVLibere},
};

}  // namespace

std::span<const stFunctionRow> astWriteFunctions() {
    return gastRows;
}
