// What travels between a data access and a database server: its state, and a record with its memos.
#include <algorithm>

#include "access/DataAccess.h"
#include "client/Frame.h"
#include "client/Handles.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/Record.h"
#include "storage/VXError.h"

namespace {

// The flags of a memo's part.
constexpr uint8_t ContentSent = 0x1;
// The two flags are independent and combine in one byte: 3 is a memo sent with its content, 2 one
// that exists but is not sent, and 1 one whose content was due but which the record does not have.
constexpr uint8_t MemoPresent = 0x2;

// A record without the memo object counts as unchanged, whatever else it notes for that memo.
bool bMemoChanged(const CRecord& clRecord, uint32_t nMemo) {
    const CMemo* pclMemo = clRecord.pclGetMemo(nMemo);
    return pclMemo && (pclMemo->bToUpdate() || clRecord.bUserDataDefined(nMemo));
}

/// Empty when the whole memo fits; else the reference by which the server asks for the rest.
CHandle __SerializeMemo(CVXClient* pclClient, const CRecord& clRecord, uint32_t nMemo, bool bWithContent,
                        CRZBuffer& clPart) {
    CMemo* pclMemo = clRecord.pclGetMemo(nMemo);
    clPart << nMemo << clRecord.byGetMemoDefine(nMemo)
           << static_cast<uint8_t>((pclMemo ? MemoPresent : 0) | (bWithContent ? ContentSent : 0));
    // The number, the define byte and the flags are written even when nothing follows, so the
    // receiver gets a part for this memo in either case.
    if (!pclMemo || !bWithContent) return {};

    // The memo is prepared before its header, size and buffer are read, since all three are taken
    // from it afterwards.
    pclMemo->vxPrepareMemoForSend();
    pclMemo->bSerializeCS(&clPart, pclClient, memoform::HeaderOnly);
    const uint32_t dwTotal = pclMemo->xdwGetSize();
    // Taking the maximum first keeps the unsigned subtraction from wrapping when the frame is
    // smaller than its header. The room is then 0 and the whole content goes by the handle.
    const uint32_t dwRoom = std::max(pclClient->dwGetTrameMaxSize(), frame::HeaderSize) - frame::HeaderSize;
    const uint32_t dwSent = std::min(dwTotal, dwRoom);
    // Both sizes go ahead of the bytes. From them the receiver knows how much to read, and that a
    // handle number follows when the second is smaller than the first. An empty memo sends 0 and 0
    // and no handle.
    clPart << dwTotal << dwSent;
    clPart.Set(pclMemo->xpbyGetBuf(), dwSent);
    if (dwSent == dwTotal) return {};
    CHandle clRest(handle::MemoToSend, pclClient, pclMemo);
    clPart << clRest.dwGet();
    // The handle is returned so that it outlives this call, because its number has just been put
    // into the message.
    return clRest;
}

// The older form has neither flags nor a split into frames, and needs a memo object that exists.
void __SerializeMemoOld(CVXClient* pclClient, CMemo& clMemo, uint32_t nMemo, CRZBuffer& clPart) {
    clPart << nMemo;
    clMemo.vxPrepareMemoForSend();
    clMemo.bSerializeCSOld(&clPart, pclClient, 0);
}

}  // namespace

// The options are written first because bDeserialize learns from them which fields follow. Fields
// and their order must stay the same in both methods.
bool CDataAccess::bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) {
    *pclBuffer << dwOptions;
    if (dwOptions & accessform::State)
        *pclBuffer << uint32_t{m_bVEnDehors} << uint32_t{m_bVTrouve} << uint32_t{m_bActiveKLSearch};
    if (!(dwOptions & accessform::LastUsedItem)) return true;
    return m_pclLastUsedItem ? m_pclLastUsedItem->bSerialize(pclBuffer, dwOptions)
                             : CSerializeRPC::bSerializeNULL(pclBuffer);
}

// Goes by the options found in the buffer and ignores the ones passed in. It returns false when an
// item arrives but this access has no last used item to receive it.
bool CDataAccess::bDeserialize(CRZBuffer* pclBuffer, uint32_t) {
    const auto dwFields = pclBuffer->Read<uint32_t>();
    // The flags are read back in the order in which they were written, 4 bytes each, of which only
    // the lowest bit counts.
    if (dwFields & accessform::State)
        for (bool* pbFlag : {&m_bVEnDehors, &m_bVTrouve, &m_bActiveKLSearch}) *pbFlag = pclBuffer->Read<uint32_t>() & 1;
    if (!(dwFields & accessform::LastUsedItem) || pclBuffer->Read<uint8_t>() == serial::Null) return true;
    return m_pclLastUsedItem && m_pclLastUsedItem->bDeserialize(pclBuffer, dwFields);
}

// The setting of the whole table and that of the memo item must both allow it; No in either place
// turns the memo off.
bool CDataAccess::__bMemoManaged(uint32_t nMemo) const {
    return eGetMemoStatus("*") != _eVMEMO::No && pclGetItemDataMemo(nMemo)->eGetMemoStatus() != _eVMEMO::No;
}

// Besides counting, it marks each unmanaged memo in the record as having no offset, so it changes
// the record that is about to be added.
uint32_t CDataAccess::__dwInitMemoForAdd(bool bAll, CRecord* pclRecord) {
    uint32_t nSent = 0;
    for (uint32_t nMemo = 0; nMemo < nGetNumItemDataMemo(); ++nMemo) {
        if (!__bMemoManaged(nMemo))
            pclGetItemDataMemo(nMemo)->SetOffsetInRecord(pclRecord, CMemo::NoOffset);
        else if (bAll || pclRecord->pclGetMemo(nMemo))
            ++nSent;
    }
    return nSent;
}

// Only counts. The count must agree with the parts that _SerializeEnregAndMemo adds later, so the
// conditions in both places have to change together.
uint32_t CDataAccess::__dwInitMemoForModify(bool bAll, CRecord* pclRecord) {
    uint32_t nSent = 0;
    for (uint32_t nMemo = 0; nMemo < nGetNumItemDataMemo(); ++nMemo)
        if (__bMemoManaged(nMemo) && (bAll || bMemoChanged(*pclRecord, nMemo))) ++nSent;
    return nSent;
}

// Builds the message in a fixed order: the number of memos, the record, for a modification also
// the record as it was read, then one part for each memo sent. The result holds the handles of
// memos that did not fit whole, for the caller to keep while the server may still ask for the
// rest.
std::vector<CHandle> CDataAccess::_SerializeEnregAndMemo(CVXClient* pclClient, int64_t llRecord, CRecord* pclRecord,
                                                         CRecord* pclOriginal, eOPERATION eOperation, bool bNewForm,
                                                         CSerialiseClientServeur* pclBody) {
    const bool bModify = eOperation == eOPERATION::Modify;
    const uint32_t nMemos =
        bModify ? __dwInitMemoForModify(bNewForm, pclRecord) : __dwInitMemoForAdd(bNewForm, pclRecord);
    pclBody->InitSerialisation();
    pclBody->AddPart([&](CRZBuffer& clPart) { clPart << nMemos; });

    const auto xAddRecord = [&](CRecord* pclPart) {
        if (!(bNewForm ? CSerialiseClientServeur::bSerializeAddRecordCS(pclClient, pclBody, pclPart)
                       : CSerializeRPC::bSerializeAddRecord(pclBody, pclPart)))
            xThrowError(family::DataAccess, 41, err::InternalError);
    };
    xAddRecord(pclRecord);
    if (bModify) xAddRecord(pclOriginal);

    // The server has the memos of the record that was read, unless the program changed them.
    const bool bSameRecord = bModify && (llRecord == recnum::Current || llRecord == pclOriginal->llGetRecNum());
    std::vector<CHandle> aclLent;
    for (uint32_t nMemo = 0; nMemo < nGetNumItemDataMemo(); ++nMemo) {
        if (!__bMemoManaged(nMemo)) continue;
        // In the new form, content goes with every memo, except that a modification of the record
        // that was read sends it only for memos the program defined. In the old form this is true
        // for additions only.
        const bool bWithContent = bNewForm ? !bSameRecord || pclRecord->bUserDataDefined(nMemo) : !bModify;
        // A memo of which only the header was read holds none of its content, and would go as an emptied one: it is
        // read whole first, as the memo of the record that was read.
        if (const CMemo* pclHeld = pclRecord->pclGetMemo(nMemo);
            bWithContent && pclHeld && !pclHeld->bToUpdate() && !pclRecord->bMemoDefined(nMemo))
            xReadItemMemo(pclRecord, nMemo, 0);
        // The new form adds a part for each managed memo, even without content; the old form
        // leaves out absent memos and, in a modification, unchanged ones. This matches the count
        // sent at the start.
        if (bNewForm) {
            pclBody->AddPart([&](CRZBuffer& clPart) {
                CHandle clRest = __SerializeMemo(pclClient, *pclRecord, nMemo, bWithContent, clPart);
                if (clRest) aclLent.push_back(std::move(clRest));
            });
        } else if (CMemo* pclMemo = pclRecord->pclGetMemo(nMemo);
                   pclMemo && (!bModify || bMemoChanged(*pclRecord, nMemo))) {
            pclBody->AddPart([&](CRZBuffer& clPart) { __SerializeMemoOld(pclClient, *pclMemo, nMemo, clPart); });
        }
    }
    pclBody->bTermineSerialisation();
    return aclLent;
}
