// Writes and locks on a server table. The server does the work; the client keeps its record cache, its pages and its
// picture of the locks up to date with what the server answers.
#include "analysis/TableDesc.h"
#include "base/RZBuffer.h"
#include "base/XError.h"
#include "client/Handles.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CacheManager.h"
#include "clientcache/CachePage.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "items/RecordedPosition.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/Locks.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

/// Bit 6 of the write options: the server sends a position with each page that it names.
constexpr uint32_t PagesWithPositions = 0x40;
/// Bit 24 of the creation options: the access was made with the open option.
constexpr uint32_t OpenOptionBit = 0x1000000;

// False for every other kind, NoLock and NotAsked among them. The callers use it both for the lock
// that a record had and for the one that a write asks for.
bool bIsLock(eLOCKTYPE eType) {
    return eType == eLOCKTYPE::Write || eType == eLOCKTYPE::ReadWrite;
}

CCacheClient* pclCacheClient() {
    return gpclCacheManager->pclGetCacheClient();
}

}  // namespace

// Walks the items of this access and takes the record out of the page that each item's last
// position stands on. Items without a last position, or whose position has no cache page, are
// passed over. Callers run it once the server has accepted the removal, so a refused request
// leaves the pages as they were.
void CDataAccessVXClient::__DeleteFromPages(int64_t llRecord) {
    for (uint32_t i = 0; i < nGetNumItemData(); ++i)
        if (CLastItem* pclLast = pclGetNItemData(i)->pclGetLastItem(); pclLast && pclLast->bHasCachePage())
            pclLast->xpclGetCachePage(false)->DeleteRecord(llRecord);
}

// Brings the local picture of one record's lock in line with a write that the server accepted.
// Held Write and asked NoLock: the lock is removed. Held NoLock and asked Write: a lock is
// recorded with the counter. Held Write and asked ReadWrite: it is recorded again with the new
// kind. Held Write and asked Write or NotAsked: neither branch runs. eOld must be read before the
// request is sent.
void CDataAccessVXClient::__UpdateLocksAfterWrite(int64_t llRecord, eLOCKTYPE eOld, eLOCKTYPE eNew, uint16_t wCounter) {
    // A write that asks for no lock leaves the record unlocked; one that asks nothing of the locks keeps the lock that
    // the context held, as the server does, which other accesses of this process must still meet.
    if (bIsLock(eOld) && eNew == eLOCKTYPE::NoLock)
        m_pclCacheEnreg->xSetRecordUnlocked(llRecord);
    else if (bIsLock(eNew) && eOld != eNew)
        m_pclCacheEnreg->xSetRecordLockedLocal(this, llRecord, wCounter, eNew, CLockDescVXClient::OfContext,
                                               __nContext());
}

// Applies the reply of a successful add, modify or write. Part 1, when present, names the pages to
// drop, and part 0 holds the record as the server stored it. *pwCounter receives the record's
// counter where one can be read; otherwise it keeps the caller's value, so the caller must set it
// first.
void CDataAccessVXClient::__AfterAddWriteModify(CSerialiseClientServeur& clReply, eOPERATION eOperation,
                                                uint32_t dwOptions, int64_t llRecord, uint16_t* pwCounter) {
    clReply.bDeserialisation();
    CVXClient* pclClient = __pclClient();
    // The pages are treated before the record because the branch for a record other than the
    // current one returns early, and the pages must be dropped in that case too.
    if (clReply.nGetNbPartieTotal() > 1) {
        CRZBuffer& clPages = *clReply.pclGetRZBufferPartie(1, true);
        const uint32_t nPages = CSerializeRPC::xdwGetCount(&clPages, sizeof(uint32_t));
        for (uint32_t i = 0; i < nPages; ++i) {
            const auto dwPage = clPages.Read<uint32_t>();
            // The layout of the part depends on the option that was sent. With bit 6 set, a count
            // of 2 is followed by page, position, page, position; without it, by page, page.
            // Testing other options than those of the request would shift every read that follows.
            if (dwOptions & PagesWithPositions) {
                const auto pclPosition =
                    CRef<CRecordedPosition>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(
                        &clPages, pclClient, m_dwRecordFormat));
                pclCacheClient()->InvalidatePageAndSetPosition(dwPage, pclPosition.get());
            } else {
                pclCacheClient()->InvalidatePage(dwPage);
            }
        }
    }

    CRZBuffer& clRecord = *clReply.pclGetRZBufferPartie(0, false);
    // The program may write under a record number that is not the one in its current record. The
    // reply then goes into m_pclReplyRecord, just to get the counter, so that the current and
    // original records stay as the program left them.
    if (eOperation != eOPERATION::Add && llRecord != m_pclCurrentRecord->llGetRecNum()) {
        // Without this function the reply is not read for another record, and *pwCounter keeps the
        // 0 that the caller gave it.
        if (!__bHas(static_cast<uint32_t>(eFONC_CS::RecordCounter))) return;
        if (!m_pclReplyRecord->bDeserializeCS(&clRecord, pclClient, m_dwRecordFormat, nullptr))
            xThrowInvalidMessage(__pszDatabase());
        *pwCounter = wRecordCounterOf(m_pclReplyRecord.get());
        return;
    }
    // The same server function chose the form in which __xWriteRecord serialised the record, so
    // request and reply go by one format. The two tests must change together.
    const bool bRead = __bHas(static_cast<uint32_t>(eFONC_CS::RecordFormCS))
                           ? m_pclCurrentRecord->bDeserializeCS(&clRecord, pclClient, m_dwRecordFormat, nullptr)
                           : m_pclCurrentRecord->bDeserialize(&clRecord, m_dwRecordFormat);
    if (!bRead) xThrowInvalidMessage(__pszDatabase());
    // After a modification the memos that were sent no longer count as pending. If their marks
    // stayed, a later modification would take them for changed again.
    if (eOperation == eOPERATION::Modify && eGetMemoStatus("*") != _eVMEMO::No) {
        for (uint32_t nMemo = 0; nMemo < nGetNumItemDataMemo(); ++nMemo) {
            if (pclGetItemDataMemo(nMemo)->eGetMemoStatus() == _eVMEMO::No) continue;
            CMemo* pclMemo = m_pclCurrentRecord->pclGetMemo(nMemo);
            // A memo is treated when it is marked for update or when the program defined its data.
            // The others keep their state, so a memo that was not part of the change is not marked
            // as read. pclMemo may be null here, in which case the user data mark alone decides.
            if (!(pclMemo && pclMemo->bToUpdate()) && !m_pclCurrentRecord->bUserDataDefined(nMemo)) continue;
            if (pclMemo) pclMemo->Updated();
            m_pclCurrentRecord->SetFileDataRead(nMemo);
            m_pclCurrentRecord->UnsetUserDataDefined(nMemo);
        }
    }
    // The original record is what the next modification is serialised against, so it must equal
    // what the server has just stored. The copy comes after the memo loop so that it carries the
    // cleared marks as well.
    m_pclOriginalRecord->vxClone(m_pclCurrentRecord.get(), recordclone::All);
    *pwCounter = wRecordCounterOf(m_pclCurrentRecord.get());
    m_pclCacheEnreg->xUpdateCacheRecord(m_pclCurrentRecord.get());
}

// Common path of xVAjoute, xVModifie and xVEcrit: check the locks, serialise the record, send it,
// then apply the reply to records, pages and locks. Nothing in the local picture of the locks
// changes until the server has accepted the write.
void CDataAccessVXClient::__xWriteRecord(eOPERATION eOperation, int64_t llRecord, uint32_t dwOptions) {
    __xNeedRecords();
    const bool bAdd = eOperation == eOPERATION::Add;
    // An added record has no number before the server answers, so the one passed in is ignored.
    // For the other operations the number is resolved once, and the lock check, the request and
    // the cache all use the resolved one.
    llRecord = bAdd ? recnum::None : _vxllGetRealRecNum(llRecord);
    const eLOCKTYPE eLock = eLockTypeFromOptions(dwOptions);
    // Done before anything is serialised or sent, so a lock conflict that the cache already knows
    // of costs no request and leaves the server untouched.
    m_pclCacheEnreg->xCheckLockForOperation(this, eOperation, llRecord, eLock, true);

    CVXClient* pclClient = __pclClient();
    CSerialiseClientServeur clBody(0, 10000);
    // The handles returned are kept in a local until the method ends, so they outlive the request
    // that sends clBody. The original record is passed for a modification alone, as the state to
    // compare with.
    const std::vector<CHandle> aclLent =
        _SerializeEnregAndMemo(pclClient, llRecord, m_pclCurrentRecord.get(),
                               eOperation == eOPERATION::Modify ? m_pclOriginalRecord.get() : nullptr, eOperation,
                               __bHas(static_cast<uint32_t>(eFONC_CS::RecordFormCS)), &clBody);
    // The kind is copied, so that the description lock is not held across the request.
    const eLOCKTYPE eHeld = bAdd ? eLOCKTYPE::NotAsked : m_pclCacheEnreg->eGetRecordLockType(llRecord);

    uint32_t dwResult;
    switch (eOperation) {
    case eOPERATION::Add:
        dwResult = pclClient->dwAjouteRecord(m_pclSession.get(), m_dwDataAccessServer, dwOptions, &clBody);
        break;
    case eOPERATION::Modify:
        dwResult = pclClient->dwModifieRecord(m_pclSession.get(), m_dwDataAccessServer, llRecord, dwOptions, &clBody);
        break;
    default:
        dwResult = pclClient->dwEcritRecord(m_pclSession.get(), m_dwDataAccessServer, llRecord, dwOptions, &clBody);
    }
    try {
        // Throws when the server refused the write, which is why everything after the try block
        // can assume that the record was stored.
        m_pclSession->xdwCheck(dwResult, &clBody);
    } catch (const CXError& clError) {
        if (eOperation == eOPERATION::Modify && clError.nGetUserErrorCode() == usererr::ModificationConflict) {
            clBody.bDeserialisation();
            // A conflict reply carries the record as it now stands in the file in part 1. With
            // fewer than two parts there is nothing to take, and the error goes on unchanged.
            if (clBody.nGetNbPartieTotal() >= 2) {
                m_pclConflictFile = CRef<CRecord>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CRecord>(
                    clBody.pclGetRZBufferPartie(1, true), pclClient, 0));
                m_pclConflictUser = CRef<CRecord>::Share(m_pclCurrentRecord->vxpclGetClone(recordclone::All));
                // Must be copied before the next line overwrites the original record; otherwise
                // the values first read would be lost and Read would show the same as File.
                m_pclConflictRead = CRef<CRecord>::Share(m_pclOriginalRecord->vxpclGetClone(recordclone::All));
                // From here the original record is the one in the file, so a second modification
                // is compared with the current content and not with the outdated one that caused
                // this conflict. The current record keeps the user's changes.
                m_pclOriginalRecord->vxClone(m_pclConflictFile.get(), recordclone::All);
            }
        }
        // The error reaches the caller in every case. The three conflict records remain in the
        // access, where the vxErr methods read them afterwards.
        throw;
    }

    uint16_t wCounter = 0;
    __AfterAddWriteModify(clBody, eOperation, dwOptions, llRecord, &wCounter);
    // The browses now stand on the record written, as on a local file.
    if (dwOptions & PagesWithPositions) SetVEnDehors(false);
    // The number of the new record is known only now that the reply has been read into the current
    // record, so the lock is recorded under that number and not under llRecord, which is still
    // recnum::None. No earlier lock can exist, so there is none to remove.
    if (bAdd) {
        if (bIsLock(eLock))
            m_pclCacheEnreg->xSetRecordLockedLocal(this, m_pclCurrentRecord->llGetRecNum(), wCounter, eLock,
                                                   CLockDescVXClient::OfContext, __nContext());
        return;
    }
    __UpdateLocksAfterWrite(llRecord, eHeld, eLock, wCounter);
}

void CDataAccessVXClient::xVAjoute(uint32_t dwOptions) {
    __xWriteRecord(eOPERATION::Add, recnum::None, dwOptions);
}

void CDataAccessVXClient::xVModifie(int64_t llRecord, uint32_t dwOptions) {
    __xWriteRecord(eOPERATION::Modify, llRecord, dwOptions);
}

void CDataAccessVXClient::xVEcrit(int64_t llRecord, uint32_t dwOptions) {
    __xWriteRecord(eOPERATION::Write, llRecord, dwOptions);
}

// The lock kind is read before the request, while the record still exists for the cache. After the
// server's agreement the record leaves the pages and its lock is forgotten whatever lock the
// options ask for, unlike in xVRaye, where the record stays and its lock follows the options.
void CDataAccessVXClient::xVSupprime(int64_t llRecord, uint32_t dwOptions) {
    __xNeedRecords();
    llRecord = _vxllGetRealRecNum(llRecord);
    m_pclCacheEnreg->xCheckLockForOperation(this, eOPERATION::Delete, llRecord, eLockTypeFromOptions(dwOptions), true);
    const eLOCKTYPE eHeld = m_pclCacheEnreg->eGetRecordLockType(llRecord);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(
        __pclClient()->dwSupprimeRecord(m_pclSession.get(), m_dwDataAccessServer, llRecord, dwOptions, &clReply),
        &clReply);
    __DeleteFromPages(llRecord);
    if (bIsLock(eHeld)) m_pclCacheEnreg->xSetRecordUnlocked(llRecord);
    // Only the record that the program holds loses its state and its memos.
    if (llRecord != m_pclCurrentRecord->llGetRecNum()) return;
    m_pclCurrentRecord->SetAsDeleted();
    m_pclOriginalRecord->SetAsDeleted();
    // Both records lose their memo offsets, so neither the current nor the original one still
    // points to memo data of a record that is gone. Items whose memo status is No are left out.
    for (uint32_t nMemo = 0; nMemo < nGetNumItemDataMemo(); ++nMemo) {
        const CItemDataMemo* pclMemo = pclGetItemDataMemo(nMemo);
        if (pclMemo->eGetMemoStatus() == _eVMEMO::No) continue;
        pclMemo->SetOffsetInRecord(m_pclCurrentRecord.get(), CMemo::NoOffset);
        pclMemo->SetOffsetInRecord(m_pclOriginalRecord.get(), CMemo::NoOffset);
    }
}

// Crosses the record out. It leaves the pages like a deleted one but can still be locked, so the
// counter and the lock are brought up to date as after a write. The last parameter is not used:
// the counter read here goes to the lock cache and not to the caller.
void CDataAccessVXClient::xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t*) {
    __xNeedRecords();
    llRecord = _vxllGetRealRecNum(llRecord);
    const eLOCKTYPE eLock = eLockTypeFromOptions(dwOptions);
    m_pclCacheEnreg->xCheckLockForOperation(this, eOPERATION::Cross, llRecord, eLock, true);
    const eLOCKTYPE eHeld = m_pclCacheEnreg->eGetRecordLockType(llRecord);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(
        __pclClient()->dwRayeRecord(m_pclSession.get(), m_dwDataAccessServer, llRecord, dwOptions, &clReply), &clReply);
    __DeleteFromPages(llRecord);
    if (llRecord == m_pclCurrentRecord->llGetRecNum()) {
        // Both records change state together, so that a later comparison of current and original
        // does not take the crossing out for a change by the user.
        for (CRecord* pclRecord : {m_pclCurrentRecord.get(), m_pclOriginalRecord.get()}) {
            pclRecord->UnsetAsIndexed();
            pclRecord->SetAsCrossed();
        }
    }
    uint16_t wCounter = 0;
    // A server without this function gives no counter to read; the value stays 0 and the reply is
    // not opened.
    if (__bHas(static_cast<uint32_t>(eFONC_CS::RecordCounter))) {
        clReply.bDeserialisation();
        wCounter = clReply.pclGetRZBufferPartie(0, true)->Read<uint16_t>();
    }
    __UpdateLocksAfterWrite(llRecord, eHeld, eLock, wCounter);
}

void CDataAccessVXClient::xVLibere() {
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVLibere(m_pclSession.get(), m_dwDataAccessServer, &clReply), &clReply);
}

// The server function is checked first, so a server that lacks it gives the error number passed
// here instead of receiving a request that it does not know.
void CDataAccessVXClient::xVTransactionLibere() {
    __xNeed(static_cast<uint32_t>(eFONC_CS::Transactions), 95011);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwFreeTransaction(m_pclSession.get(), m_dwDataAccessServer, &clReply),
                           &clReply);
}

void CDataAccessVXClient::vxFreeTransactionRecord(int64_t llRecord) {
    __xNeed(static_cast<uint32_t>(eFONC_CS::FreeTransactionRecord), 95011);
    llRecord = _vxllGetRealRecNum(llRecord);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(
        __pclClient()->dwFreeTransactionRecnum(m_pclSession.get(), m_dwDataAccessServer, llRecord, &clReply), &clReply);
}

// Reads one item from a record kept by the last modification conflict: as first read, as in the
// file, or as the user wanted it. When the chosen record is null, or eRecord is none of the three,
// *pclValue is left as the caller passed it.
void CDataAccessVXClient::vxErrModifiy_GetItemDataValue(CAny* pclValue, const char* pszItem, int nElement,
                                                        _eVRECTYPE_MODIFYCONFLICT eRecord) {
    CItemData* pclItem = xpclGetItemData(pszItem);
    // Binary memos are answered before a record is chosen, so the conflict records are not
    // consulted for them.
    if (pclItem->pclGetItem()->bMemoBinary_()) {
        pclValue->SetText("");
        return;
    }
    const CRecord* pclRecord = eRecord == _eVRECTYPE_MODIFYCONFLICT::Read   ? m_pclConflictRead.get()
                               : eRecord == _eVRECTYPE_MODIFYCONFLICT::File ? m_pclConflictFile.get()
                               : eRecord == _eVRECTYPE_MODIFYCONFLICT::User ? m_pclConflictUser.get()
                                                                            : nullptr;
    if (pclRecord) pclItem->xGetValueWithCheck(pclValue, pclRecord, nElement);
}

void CDataAccessVXClient::vxErrStatusModifiy_GetItemDataValue(int* pnState, _eVRECTYPE_MODIFYCONFLICT eRecord) {
    const CRecord* pclRecord = eRecord == _eVRECTYPE_MODIFYCONFLICT::Read   ? m_pclConflictRead.get()
                               : eRecord == _eVRECTYPE_MODIFYCONFLICT::File ? m_pclConflictFile.get()
                               : eRecord == _eVRECTYPE_MODIFYCONFLICT::User ? m_pclConflictUser.get()
                                                                            : nullptr;
    // Without a record of that kind *pnState is not written, so the caller needs a value of its
    // own in it beforehand.
    if (pclRecord) *pnState = static_cast<int>(pclRecord->eGetState());
}

// ---- Creation and emptying

void CDataAccessVXClient::xVCreation(eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) {
    const CTableDesc* pclDesc = pclGetTableDesc();
    // What the description needs is checked before the password, the positions or the records are
    // touched, so a server that is too limited leaves the access as it was.
    if (pclDesc && pclDesc->bType12()) __xNeed(static_cast<uint32_t>(eFONC_CS::UnicodeItems), 95015);
    if (pclDesc && pclDesc->bType13()) __xNeed(static_cast<uint32_t>(eFONC_CS::FullTextIndexes), 95017);
    // Set before the request is built, because pzGetPassword and the serialised parameters must
    // already give the new password. A null pointer keeps the current one.
    if (pszPassword) pclGetDataAccessParameters()->xSetPassword(pszPassword, true, true);
    __ReinitDataAccess(true);
    // Creation replaces the content of the table, so the positions that accesses hold in it no
    // longer stand on a record.
    pclGetContext()->pclGetTableManager()->SetAllDataAccessPositionToEndehors(this);
    CVXClient* pclClient = __pclClient();
    CSerialiseClientServeur clBody(0, 10000);
    clBody.InitSerialisation();
    // An access that the server already knows is named by its number and sends just its links.
    // Otherwise the server has to build it, and the parts go in a fixed order: parameters,
    // description, links.
    if (m_dwDataAccessServer != 0) {
        __xWriteLinks(&clBody, true);
        clBody.bTermineSerialisation();
        m_pclSession->xdwCheck(
            pclClient->dwVCreationDataAccess(m_pclSession.get(), m_dwDataAccessServer, __dwModeWord(eAccess),
                                             pzGetPassword(), dwOptions, &clBody),
            &clBody);
        __xRefreshCacheAfterCreation(clBody);
        if (CTableDesc* pclOwn = pclGetTableDesc()) pclOwn->UpdateUnicodeLanguage(pclGetContext());
        __AllocateRecords();
    } else {
        clBody.AddPart([&](CRZBuffer& clPart) { pclGetDataAccessParameters()->bSerializeCS(&clPart, pclClient, 0); });
        clBody.AddPart([&](CRZBuffer& clPart) { pclDesc->bSerializeCS(&clPart, pclClient, 0); });
        __xWriteLinks(&clBody, true);
        clBody.bTermineSerialisation();
        const uint32_t dwResult =
            pclClient->dwVCreation(m_pclSession.get(), __nContext(), __dwModeWord(eAccess), pszGetName(),
                                   pzGetPassword(), dwOptions | (m_dwOpenOption ? OpenOptionBit : 0), nullptr, &clBody);
        __xReadInitReply(clBody, dwResult, __bHas(static_cast<uint32_t>(eFONC_CS::NewUserDataAccessEx)));
    }
    // Reached only if the server accepted, as the checks above throw. The mode and the bookkeeping
    // thus describe a table that was really created.
    m_eOpenMode = eAccess;
    __Count();
    __xAddRep();
    // Comes after the reply was read, since that may have given the access another identification,
    // and pages are dropped by identification.
    pclCacheClient()->InvalidatePageOfTable(m_sIdentification.pszGet());
}

// Works like xVCreation, but the table may exist already and keep its records. That is why the
// positions are not moved outside and the pages of the table are not dropped here.
void CDataAccessVXClient::xVCreationSiInexistant(eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) {
    const CTableDesc* pclDesc = pclGetTableDesc();
    if (pclDesc && pclDesc->bType12()) __xNeed(static_cast<uint32_t>(eFONC_CS::UnicodeItems), 95016);
    if (pclDesc && pclDesc->bType13()) __xNeed(static_cast<uint32_t>(eFONC_CS::FullTextIndexes), 95018);
    if (pszPassword) pclGetDataAccessParameters()->xSetPassword(pszPassword, true, true);
    __ReinitDataAccess(true);
    CVXClient* pclClient = __pclClient();
    CSerialiseClientServeur clBody(0, 10000);
    clBody.InitSerialisation();
    if (m_dwDataAccessServer != 0) {
        __xWriteLinks(&clBody, true);
        clBody.bTermineSerialisation();
        m_pclSession->xdwCheck(
            pclClient->dwVCreationSiInexistantDataAccess(m_pclSession.get(), m_dwDataAccessServer,
                                                         __dwModeWord(eAccess), pzGetPassword(), dwOptions, &clBody),
            &clBody);
        __xRefreshCacheAfterCreation(clBody);
        // A table that existed may have another description than the client's, so the one that the
        // server sends in part 1 replaces it. Both the server function and the second part are
        // needed.
        if (__bHas(static_cast<uint32_t>(eFONC_CS::DescriptionOnOpen)) && clBody.nGetNbPartieTotal() > 1)
            __xPatchAndSetDescription(CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
                clBody.pclGetRZBufferPartie(1, true), pclClient, 0));
    } else {
        clBody.AddPart([&](CRZBuffer& clPart) { pclGetDataAccessParameters()->bSerializeCS(&clPart, pclClient, 0); });
        clBody.AddPart([&](CRZBuffer& clPart) { pclDesc->bSerializeCS(&clPart, pclClient, 0); });
        __xWriteLinks(&clBody, true);
        clBody.bTermineSerialisation();
        // The named connection of the table is optional; without one the request carries a null
        // name.
        const auto pclConnection = CRef<CNAVXConnectionDescription>::Adopt(
            pclGetContext()->pclGetTableManager()->xpclGetNAVXConnectionDescription(pszGetName()));
        const uint32_t dwResult =
            pclClient->dwVCreationSiInexistant(m_pclSession.get(), __nContext(), __dwModeWord(eAccess), pszGetName(),
                                               pzGetPassword(), dwOptions | (m_dwOpenOption ? OpenOptionBit : 0),
                                               pclConnection ? pclConnection->pszGetName() : nullptr, &clBody);
        __xReadInitReply(clBody, dwResult, __bHas(static_cast<uint32_t>(eFONC_CS::DescriptionOnOpen)));
    }
    m_eOpenMode = eAccess;
    __Count();
    __xAddRep();
}

// Reads the head of the reply in the order in which it was written: identification, physical name,
// directory, then the character set if the server has that function. Skipping one of the strings
// would make the others wrong.
void CDataAccessVXClient::__xRefreshCacheAfterCreation(CSerialiseClientServeur& clReply) {
    clReply.bDeserialisation();
    CRZBuffer& clHead = *clReply.pclGetRZBufferPartie(0, true);
    const CTString sId = clHead.xpszGetString();
    const CTString sPhysicalName = clHead.xpszGetString();
    const CTString sDirectory = clHead.xpszGetString();
    // The record cache is replaced only when there is none or when the identification changed. For
    // the same table it is kept, together with the locks that it knows of.
    if (!m_pclCacheEnreg || m_sIdentification.svGet() != sId.svGet())
        __xSetCacheEnreg(sId.pszGet(), sPhysicalName.pszGet(), sDirectory.pszGet());
    if (__bHas(static_cast<uint32_t>(eFONC_CS::CharacterSet))) m_dwCharset = clHead.Read<uint32_t>();
    m_bNeedOpen = false;
}

void CDataAccessVXClient::xVSupprimeTout() {
    __xNeed(static_cast<uint32_t>(eFONC_CS::DeleteAll), 95019);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwSupprimeTout(m_pclSession.get(), m_dwDataAccessServer, &clReply), &clReply);
    // Every record is gone on the server, so all pages of the table are dropped and not just those
    // that this access stands on.
    pclCacheClient()->InvalidatePageOfTable(m_sIdentification.pszGet());
}

// ---- Locks

eLOCKTYPE CDataAccessVXClient::xeVBloqueFichier(eLOCKTYPE eLock) {
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->neVBloqueFichier(m_pclSession.get(), m_dwDataAccessServer, eLock, &clReply),
                           &clReply);
    clReply.bDeserialisation();
    // The server answers with one byte, the kind of file lock held before this call. It is
    // returned so that the caller can restore it; the cache records the new kind.
    const auto byFormer = clReply.pclGetRZBufferPartie(0, true)->Read<uint8_t>();
    m_pclCacheEnreg->xSetFileLockedLocal(this, eLock);
    return static_cast<eLOCKTYPE>(byFormer);
}

void CDataAccessVXClient::xVDebloqueFichier() {
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->nVDebloqueFichier(m_pclSession.get(), m_dwDataAccessServer, &clReply),
                           &clReply);
    // Follows the server's agreement: if the request fails, the exception leaves the file locked
    // in the cache too.
    m_pclCacheEnreg->SetFileUnlocked();
}

void CDataAccessVXClient::xVDebloqueFichierAndDeleteAllLocks() {
    if (__bHas(static_cast<uint32_t>(eFONC_CS::DeleteAllLocks))) {
        CSerialiseClientServeur clReply(0, 10000);
        m_pclSession->xdwCheck(
            __pclClient()->dwVDebloqueFichierAndDeleteAllLocks(m_pclSession.get(), m_dwDataAccessServer, &clReply),
            &clReply);
        m_pclCacheEnreg->SetFileUnlocked();
    } else {
        // Such a server only unlocks the file: the record locks of the access are given back one by one, as the
        // combined function would, so that none stays held there once the command says that they are gone.
        xVDebloqueFichier();
        for (const int64_t llRecord : m_pclCacheEnreg->allGetLockedRecords(this)) xVDebloqueNumEnr(llRecord);
    }
    // Removes what the cache still holds for this access. In the branch above it must come after
    // the loop, which takes the list of records to unlock from that same cache.
    xDeleteAllLocks(eDELETE_LOCKS_MODE::User);
}

// Locks one record on the server first and records it in the cache after that. A refused lock is
// therefore never shown as held to the other accesses that consult the cache.
void CDataAccessVXClient::xVBloqueNumEnr(int64_t llRecord, eLOCKTYPE eLock) {
    llRecord = _vxllGetRealRecNum(llRecord);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(
        __pclClient()->nVBloqueNumEnr(m_pclSession.get(), m_dwDataAccessServer, llRecord, eLock, &clReply), &clReply);
    uint16_t wCounter = 0;
    if (__bHas(static_cast<uint32_t>(eFONC_CS::RecordCounter))) {
        clReply.bDeserialisation();
        wCounter = clReply.pclGetRZBufferPartie(0, true)->Read<uint16_t>();
    }
    // OfContext sets both option bits, 0x2 and 0x4, so the lock counts as the context's own,
    // whichever of its accesses took it. The record number must be the resolved one, as
    // xVDebloqueNumEnr looks it up under that.
    m_pclCacheEnreg->xSetRecordLockedLocal(this, llRecord, wCounter, eLock, CLockDescVXClient::OfContext, __nContext());
}

void CDataAccessVXClient::xVDebloqueNumEnr(int64_t llRecord) {
    llRecord = _vxllGetRealRecNum(llRecord);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(
        __pclClient()->nVDebloqueNumEnr(m_pclSession.get(), m_dwDataAccessServer, llRecord, &clReply), &clReply);
    m_pclCacheEnreg->xSetRecordUnlocked(llRecord);
}

// Kept on the server alone: neither this method nor xVFinInterditModif, which ends the state,
// notes anything in the cache.
void CDataAccessVXClient::xVInterditModif() {
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVInterditModif(m_pclSession.get(), m_dwDataAccessServer, &clReply),
                           &clReply);
}

void CDataAccessVXClient::xVFinInterditModif() {
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVFinInterditModif(m_pclSession.get(), m_dwDataAccessServer, &clReply),
                           &clReply);
}

void CDataAccessVXClient::xVInfoBlocage(char** ppszInfo, int64_t llRecord) {
    *ppszInfo = nullptr;
    // The output pointer is already null at this point, so a caller that gets an exception does
    // not find an old value in it.
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVInfoBlocage(m_pclSession.get(), __nContext(), m_dwDataAccessServer,
                                                         nullptr, llRecord, ppszInfo, &clReply),
                           &clReply);
}

// Changes the cache only and sends nothing, so the locks must be given back on the server
// separately. The mode has no effect here. An access that has no record cache yet has nothing to
// remove.
void CDataAccessVXClient::xDeleteAllLocks(eDELETE_LOCKS_MODE) {
    if (m_pclCacheEnreg) m_pclCacheEnreg->xDeleteAllLocks(this);
}
