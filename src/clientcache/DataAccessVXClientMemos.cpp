// Memos of a server table, which records carry as placeholders and which are read when the program first needs them;
// statistics and the single requests of administration.
#include <string_view>

#include "analysis/TableDesc.h"
#include "base/CharTables.h"
#include "base/DiskFile.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "client/VXClient.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CacheManager.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemDataMemo.h"
#include "items/Record.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"
#include "values/KLBIN.h"

namespace {

/// A memo larger than this stays out of the shared copy of its record.
constexpr uint32_t LargestSharedMemo = 0xFFFFF;
/// The options of the two memo forms.
constexpr uint32_t MemoFormCS = 256;
constexpr uint32_t MemoHeaderOld = 64;
/// The block option under which the reply's last block goes into the memo: no reader here takes the blocks itself.
constexpr int8_t ContentPlaced = 0;

}  // namespace

// Reads one memo from the server into the record's own memo object, which xpclGetMemo supplies
// beforehand. The server's functions decide the form: with MemoEx the extended request is used,
// otherwise the older one with its own deserialiser. The result can be null, when the server
// answers that there is nothing to place, so callers have to test it. xReadItemMemo asks for the
// whole memo, xReadItemMemoHeader for the header or the thumbnails.
CMemo* CDataAccessVXClient::__xpclReadMemo(CRecord* pclRecord, uint32_t nMemo, bool bHeaderOnly, int /*nFlag*/,
                                           bool bThumbnails) {
    const CItemDataMemo* pclItem = pclGetItemDataMemo(nMemo);
    CMemo* pclMemo = pclRecord->xpclGetMemo(this, nMemo, true);
    CVXClient* pclClient = __pclClient();
    CSerialiseClientServeur clReply(0, 10000);
    if (__bHas(static_cast<uint32_t>(eFONC_CS::MemoEx))) {
        // The thumbnails come by their own request, and nothing else is read then.
        if (bThumbnails) {
            // The cast holds only for a binary memo, so a memo of another kind is returned as it
            // stands, with no request sent.
            if (pclMemo->bIsBinary()) static_cast<CMemoVXBinary*>(pclMemo)->vxGetThumbFromServer(this, pclRecord, 1);
            return pclMemo;
        }
        // The same reply object goes to the request and to xdwCheck, since the check needs the
        // reply that belongs to the status.
        const uint32_t dwStatus = m_pclSession->xdwCheck(
            pclClient->dwGetMemoEx(m_pclSession.get(), m_dwDataAccessServer, pclItem->pszGetName(),
                                   pclRecord->llGetRecNum(), static_cast<int8_t>(bHeaderOnly), ContentPlaced, pclMemo,
                                   &clReply),
            &clReply);
        if (dwStatus == reply::Done) {
            // The memo obtained above is destroyed here, so pclMemo is dangling from this point
            // and null is returned in its place.
            pclRecord->DestroyMemo(nMemo, false);
            return nullptr;
        }
        clReply.bDeserialisation();
        CRZBuffer* pclPart = clReply.pclGetRZBufferPartie(0, true);
        // The part starts with a byte that does not belong to the memo. It has to be consumed
        // first, or the deserialiser would start one byte too early.
        pclPart->Read<uint8_t>();
        if (!pclMemo->bDeserializeCS(pclPart, pclClient, MemoFormCS)) xThrowInvalidMessage(__pszDatabase());
        return pclMemo;
    }
    m_pclSession->xdwCheck(pclClient->dwGetMemo(m_pclSession.get(), m_dwDataAccessServer, pclItem->pszGetName(),
                                                pclRecord->llGetRecNum(), bHeaderOnly, &clReply),
                           &clReply);
    clReply.bDeserialisation();
    CRZBuffer* pclPart = clReply.pclGetRZBufferPartie(0, true);
    pclPart->Read<uint8_t>();
    // In the old form the options tell the deserialiser how much to expect: 64 after a header
    // request, 0 after a request for the whole memo. They must agree with the bHeaderOnly sent
    // above.
    if (!pclMemo->bDeserializeCSOld(pclPart, pclClient, bHeaderOnly ? MemoHeaderOld : 0))
        xThrowInvalidMessage(__pszDatabase());
    return pclMemo;
}

// Brings the whole memo into the record once, then offers a copy to the record held in the shared
// cache. The read flag of the record is what keeps a second call from going to the server.
void CDataAccessVXClient::xReadItemMemo(CRecord* pclRecord, uint32_t nMemo, int nFlag) {
    // The cache is trimmed before this call takes its own reference on a shared record and makes
    // that record larger.
    if (gpclCacheManager) gpclCacheManager->pclGetCacheClient()->LimitCacheSize();
    if (pclRecord->bFileDataRead(nMemo)) return;
    // A memo without a place in the record, or a record without a number, gives the server nothing
    // to look up. The read flag stays unset on this way out, so a later call looks again.
    if (pclGetItemDataMemo(nMemo)->oGetOffsetInRecord(pclRecord) == CMemo::NoOffset ||
        pclRecord->llGetRecNum() == recnum::None)
        return;
    const CMemo* pclMemo = __xpclReadMemo(pclRecord, nMemo, false, nFlag, false);
    // The flag is set even when the read returned null: an absent memo counts as read and is not
    // requested a second time.
    pclRecord->SetFileDataRead(nMemo);

    // The shared copy of the record takes the memo too, unless it is large.
    if (!m_pclCacheEnreg) return;
    // This takes a reference on the shared record, which RecordReleaseRef gives back below. A null
    // result means the record is not in the cache, and there is then nothing to release.
    CRecord* pclShared = m_pclCacheEnreg->pclGetRecordWithCacheRef(pclRecord->llGetRecNum());
    if (!pclShared) return;
    // When the caller already works on the shared record, the memo is in place and copying it onto
    // itself is avoided. The size limit is inclusive: 1048575 is still copied, 1048576 is not. The
    // caller's own record has the memo in either case.
    if (pclShared != pclRecord && pclMemo && pclMemo->dwSizeOf() <= LargestSharedMemo) {
        // The size has to be taken before the memo is added, because the cache total is corrected
        // from the old and the new size of the record.
        const int64_t llOld = pclShared->nSizeOf();
        pclShared->xpclGetMemo(this, nMemo, true)->xCopyMembers(pclMemo);
        // The shared copy now holds the full content, so a later read through that record needs no
        // request.
        pclShared->SetFileDataRead(nMemo);
        gpclCacheManager->pclGetCacheClient()->UpdateCacheSize(llOld, pclShared->nSizeOf());
        m_pclCacheEnreg->NoteMemos(pclShared);
    }
    // The release stands outside the block above because the reference was taken whether or not
    // the memo was copied.
    m_pclCacheEnreg->RecordReleaseRef(pclShared);
}

// Reads only the header of a memo, or its thumbnails, and passes the header on to the shared
// record. The read flag of the content is left alone here, so xReadItemMemo will still fetch the
// data when it is needed.
void CDataAccessVXClient::xReadItemMemoHeader(CRecord* pclRecord, uint32_t nMemo, int nFlag, bool bThumbnails) {
    // What is known is not read again: the header, or the thumbnails when they are asked for of a server that sends
    // them alone.
    const bool bThumbnailsAlone = bThumbnails && __bHas(static_cast<uint32_t>(eFONC_CS::MemoEx));
    const CMemo* pclHeld = pclRecord->pclGetMemo(nMemo);
    // On a server without MemoEx a request for thumbnails is judged by the header, since the old
    // request has no separate form for them. The held memo may be null, in which case nothing is
    // known yet and the remaining tests decide. A memo whose data the user has defined is not
    // overwritten from the server.
    if ((pclHeld && (bThumbnailsAlone ? pclHeld->bThumbnailLoaded() : pclHeld->bHeaderInitialized())) ||
        pclRecord->llGetRecNum() == recnum::None ||
        pclGetItemDataMemo(nMemo)->oGetOffsetInRecord(pclRecord) == CMemo::NoOffset ||
        pclRecord->bUserDataDefined(nMemo))
        return;
    const CMemo* pclMemo = __xpclReadMemo(pclRecord, nMemo, true, nFlag, bThumbnails);
    // A header without a file name is not passed on, nor is a memo that the server reported as
    // absent.
    if (!m_pclCacheEnreg || !pclMemo || !*pclMemo->vpszGetFileName()) return;
    CRecord* pclShared = m_pclCacheEnreg->pclGetRecordWithCacheRef(pclRecord->llGetRecNum());
    if (!pclShared) return;
    if (pclShared != pclRecord) {
        const int64_t llOld = pclShared->nSizeOf();
        // File name, user type and user information are all that is handed over. Content and
        // thumbnails stay with the caller's record.
        pclShared->xpclGetMemo(this, nMemo, true)
            ->xSetMemoHeaderInfo(pclMemo->vpszGetFileName(), pclMemo->veGetUserType(), pclMemo->vpszGetUserInfo());
        gpclCacheManager->pclGetCacheClient()->UpdateCacheSize(llOld, pclShared->nSizeOf());
        m_pclCacheEnreg->NoteMemos(pclShared);
    }
    m_pclCacheEnreg->RecordReleaseRef(pclShared);
}

// Gives the data of a memo for the current record or for another one by number. The reading itself
// is left to the item's xGetAddress, which works on whichever record it is given.
void CDataAccessVXClient::vxGetMemoData(const char* pszItem, int64_t llRecord, CAny* pclValue) {
    __xNeedRecords();
    CRef<CRecord> pclRecord = m_pclCurrentRecord;
    // Asking for the current record by its own number is treated like asking for recnum::Current,
    // which spares a clone.
    if (llRecord != recnum::Current && llRecord != m_pclCurrentRecord->llGetRecNum()) {
        // The number is changed on a clone, because setting it on the current record would move
        // the program's own position.
        pclRecord = CRef<CRecord>::Share(m_pclCurrentRecord->vxpclGetClone(recordclone::Identity));
        pclRecord->SetRecNum(llRecord);
    }
    const void* pData = nullptr;
    uint32_t nSize = 0;
    xpclGetItemData(pszItem)->xGetAddress(&pData, &nSize, -1, pclRecord.get());
    // The address was obtained for pclRecord, whose reference is still held here while the value
    // is filled.
    pclValue->SetBinary(pData, nSize);
}

// Fetches the thumbnails of this memo and stores them in it. It returns quietly when the access is
// not one to a server, when there is no session or when the server lacks the function; the memo
// then keeps what it had.
void CMemoVXBinary::vxGetThumbFromServer(CDataAccess* pclAccess, CRecord* pclRecord, int) {
    auto* pclServer = dynamic_cast<CDataAccessVXClient*>(pclAccess);
    CNAVXConnection* pclSession = pclServer ? pclServer->pclGetNAVXConnection() : nullptr;
    if (!pclSession || !pclSession->bIsFoncSupported(eFONC_CS::Thumbnails)) return;
    CVXClient* pclClient = pclSession->pclGetVXClient();
    // Unlike the cases above, a session without a client is an error and not a missing feature.
    if (!pclClient) xThrowError(family::ServerAccess, 1, err::ServerUnreachable, pclSession->pszGetSourceName());
    // The request names the memo by its item.
    uint32_t nMemo = 0;
    while (nMemo < pclAccess->nGetNumItemDataMemo() && pclRecord->pclGetMemo(nMemo) != this) ++nMemo;
    // The search ends at the item count when no memo of the record is this object. With three memo
    // items and no match, nMemo is 3 and no request is made, as there is no item name to send.
    if (nMemo == pclAccess->nGetNumItemDataMemo()) return;
    CKLBIN clThumbnail;
    CSerialiseClientServeur clReply(0, 10000);
    const uint32_t dwStatus =
        pclSession->xdwCheck(pclClient->dwGetThumb(pclSession, pclServer->dwGetDataAccessServer(),
                                                   pclAccess->pclGetItemDataMemo(nMemo)->pszGetName(),
                                                   pclRecord->llGetRecNum(), &clThumbnail, &clReply),
                             &clReply);
    // With any other status the thumbnails already held stay as they are.
    if (dwStatus == reply::Answer)
        SetThumbnail({clThumbnail.pbyGetData(), clThumbnail.pbyGetData() + clThumbnail.dwGetLength()});
}

// Finds the thumbnail that best suits the given size. The record comes from one of three places,
// tried in order: the current record, the shared cache, and a read from the server. Without a
// record or a thumbnail the value becomes an empty binary, so the caller does not see its former
// content.
void CDataAccessVXClient::vxGetBestThumb(const char* pszItem, int64_t llRecord, int nMode, uint32_t nWidth,
                                         uint32_t nHeight, CAny* pclValue) {
    const CCriticalScope clSection(m_clSection);
    __xNeedRecords();
    CItemData* pclItem = xpclGetItemData(pszItem);
    CRef<CRecord> pclRecord = m_pclCurrentRecord;
    CRecord* pclCached = nullptr;
    // The release is set up before a cached record is looked for and sees pclCached by reference.
    // It therefore covers each way out, including an exception, and does nothing when no cached
    // record was taken.
    const ScopeExit clRelease([&] {
        if (pclCached) m_pclCacheEnreg->RecordReleaseRef(pclCached);
    });
    if (llRecord != recnum::Current && llRecord != m_pclCurrentRecord->llGetRecNum()) {
        // Without a shared cache the pointer stays null, and the record is read from the server as
        // if it had not been found.
        pclCached = m_pclCacheEnreg ? m_pclCacheEnreg->pclGetRecordWithCacheRef(llRecord) : nullptr;
        if (pclCached) {
            pclRecord = CRef<CRecord>::Share(pclCached);
        } else {
            CSerialiseClientServeur clReply(0, 10000);
            m_pclSession->xdwCheck(__pclClient()->dwVLit(m_pclSession.get(), m_dwDataAccessServer, llRecord,
                                                         opt::Default, eLOCKTYPE::NotAsked, false, &clReply),
                                   &clReply);
            clReply.bDeserialisation();
            // Part 1 is read as a record only after a first byte of 0. Any other value ends the
            // call with an empty result.
            if (clReply.pclGetRZBufferPartie(0, true)->Read<uint8_t>() != 0) {
                pclValue->SetBinary("", 0);
                return;
            }
            pclRecord = CRef<CRecord>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CRecord>(
                clReply.pclGetRZBufferPartie(1, true), nullptr, 0));
            // The memos that came with the fetched record are dropped, so that the item below does
            // not take one of them for a memo already read.
            pclRecord->DestroyAllMemo(false);
        }
    }
    const CItem* pclDescription = pclItem->pclGetItem();
    CMemo* pclMemo = nullptr;
    // This test comes before the cast, which relies on the item being a memo item. For other items
    // pclMemo stays null and the empty value is given.
    if (pclDescription->bMemoBinary() && pclDescription->bThumbnail())
        pclMemo = static_cast<CItemDataMemo*>(pclItem)->xpclGetMemo(pclRecord.get(), true, false, 1, true);
    if (pclMemo && pclMemo->bIsBinary())
        static_cast<CMemoVXBinary*>(pclMemo)->bGetThumb(pclDescription, thumb::BestFit, -1, pclValue, nWidth, nHeight,
                                                        nMode);
    else
        pclValue->SetBinary("", 0);
}

// ---- Statistics and the single requests of administration

int64_t CDataAccessVXClient::xllVStatNbDoublon(const char* pszItem) {
    // The count starts at -1, which is what the caller gets if the request returns without writing
    // one.
    int64_t llCount = -1;
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVStatNbDoublon(m_pclSession.get(), __nContext(), m_dwDataAccessServer,
                                                           &llCount, pszItem, &clReply),
                           &clReply);
    return llCount;
}

int64_t CDataAccessVXClient::xllVStatNbEnr(const char* pszItem) {
    int64_t llCount = -1;
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVStatNbEnr(m_pclSession.get(), __nContext(), m_dwDataAccessServer, &llCount,
                                                       pszItem, &clReply),
                           &clReply);
    return llCount;
}

// Counts the records between two bounds given as raw bytes. A negative size asks for the size to
// be worked out from the item and the data: -1 leads to _nGetDataSize, while 0 is taken literally
// and sends an empty bound.
int64_t CDataAccessVXClient::xllVStatNbEnrIntervalle(const char* pszItem, const void* pMin, int nMinSize,
                                                     const void* pMax, int nMaxSize) {
    const CItemData* pclItem = xpclGetItemData(pszItem);
    const auto nMin = nMinSize < 0 ? _nGetDataSize(pclItem, pMin) : static_cast<uint32_t>(nMinSize);
    const auto nMax = nMaxSize < 0 ? _nGetDataSize(pclItem, pMax) : static_cast<uint32_t>(nMaxSize);
    CSerialiseClientServeur clBody(0, 10000);
    clBody.InitSerialisation();
    // Each bound is written as its size followed by its bytes, the lower one first. A bound of
    // size 0 consists of the size alone, so its pointer is not read.
    clBody.AddPart([&](CRZBuffer& clPart) {
        clPart << uint8_t{serial::Value} << nMin;
        if (nMin) clPart.Set(pMin, nMin);
        clPart << nMax;
        if (nMax) clPart.Set(pMax, nMax);
    });
    clBody.bTermineSerialisation();
    int64_t llCount = -1;
    // clBody carries the bounds to the server and afterwards serves as the reply that xdwCheck
    // examines.
    m_pclSession->xdwCheck(__pclClient()->dwVStatNbEnrIntervalle(m_pclSession.get(), __nContext(), m_dwDataAccessServer,
                                                                 &llCount, pszItem, &clBody),
                           &clBody);
    return llCount;
}

// Converts two values to the type of the item and hands the resulting bytes to the overload above.
// The sizes are passed explicitly, so that overload does not have to measure them.
int64_t CDataAccessVXClient::xllVStatNbEnrIntervalle(const char* pszItem, const CAny* pclMin, const CAny* pclMax) {
    const CItemData* pclItem = xpclGetItemData(pszItem);
    // The casts work on copies, which leaves the caller's values unchanged. The copies must live
    // until the inner call returns, since the pointers may lead into them.
    CAny clMin, clMax;
    clMin.nCopy(pclMin);
    clMax.nCopy(pclMax);
    const void* pMin = nullptr;
    const void* pMax = nullptr;
    uint32_t nMin = 0, nMax = 0;
    pclItem->xGetPtrAndSizeWithCast(&pMin, &nMin, &clMin);
    pclItem->xGetPtrAndSizeWithCast(&pMax, &nMax, &clMax);
    return xllVStatNbEnrIntervalle(pszItem, pMin, static_cast<int>(nMin), pMax, static_cast<int>(nMax));
}

void CDataAccessVXClient::xVStatCalcule(const char* pszItem, int nOption) {
    // A null item stands for the item used last, and null is sent on if there is none. The text
    // "*" is passed as it is and not replaced by an item name.
    const char* pszSent = pszItem && std::string_view(pszItem) == "*" ? "*"
                          : pszItem                                   ? pszItem
                          : pclGetLastUsedItem()                      ? pclGetLastUsedItem()->pszGetName()
                                                                      : nullptr;
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVStatCalcule(m_pclSession.get(), __nContext(), m_dwDataAccessServer,
                                                         pszSent, nOption, &clReply),
                           &clReply);
}

int32_t CDataAccessVXClient::vxlGetStatTime(const char* pszItem) {
    // All bits set becomes -1 in the signed result, which is what the caller gets if no time is
    // written.
    uint32_t dwTime = 0xFFFFFFFF;
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwGetStatTime(m_pclSession.get(), __nContext(), m_dwDataAccessServer, &dwTime,
                                                        pszItem, &clReply),
                           &clReply);
    return static_cast<int32_t>(dwTime);
}

// The password is first kept in the parameters of this access, where an empty text is stored as
// null, and then given to the server if the table has an access there.
void CDataAccessVXClient::xVPasse(const char* pszPassword) {
    pclGetDataAccessParameters()->xSetPassword(pszPassword && *pszPassword ? pszPassword : nullptr, true, true);
    // Without an access number on the server there is nothing to send the password to, and keeping
    // it in the parameters is all that happens.
    if (m_dwDataAccessServer == 0) return;
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVPasse(m_pclSession.get(), m_dwDataAccessServer, pszPassword, &clReply),
                           &clReply);
}

uint32_t CDataAccessVXClient::xnVVersion() {
    uint32_t dwVersion = 0;
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVVersion(m_pclSession.get(), m_dwDataAccessServer, dwVersion, &clReply),
                           &clReply);
    return dwVersion;
}

// The table is named to the server by its name, not by its access number as in most requests here.
void CDataAccessVXClient::xVReindexe(_eVNDXMODE eMode, IGaugeControl* piGauge, uint32_t nFillRate) {
    // The registration has to last as long as the request, because the value sent for the gauge
    // refers to it.
    const CGaugeRegistration clGauge(piGauge);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVReindexe(m_pclSession.get(), __nContext(), pszGetName(), nullptr, nullptr,
                                                      eMode, clGauge.qwGet(), nFillRate, &clReply),
                           &clReply);
    // With this mode the server has rebuilt the indexes for the present character set.
    if (eMode & reindex::ChangeCharset) m_dwCharset = static_cast<uint32_t>(STR_nGetCurrentChangeCharset());
}

void CDataAccessVXClient::vxSetIdAutoBounds(int64_t llMin, int64_t llMax) {
    // The lock covers the request and the check of its status, here and in the methods below that
    // take it.
    const CCriticalScope clSection(m_clSection);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(
        __pclClient()->dwSetIdAutoBounds(m_pclSession.get(), m_dwDataAccessServer, llMin, llMax, &clReply), &clReply);
}

void CDataAccessVXClient::vxGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax) {
    const CCriticalScope clSection(m_clSection);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(
        __pclClient()->dwGetIdAutoBounds(m_pclSession.get(), m_dwDataAccessServer, pllMin, pllMax, &clReply), &clReply);
}

// The caller's pointers go straight to the request, so the bounds are filled by it and not copied
// afterwards.
void CDataAccessVXClient::vxGetNextIdAutoBounds(int64_t llCount, int64_t* pllMin, int64_t* pllMax) {
    const CCriticalScope clSection(m_clSection);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwGetNextIdAutoBounds(m_pclSession.get(), m_dwDataAccessServer, llCount,
                                                                pllMin, pllMax, &clReply),
                           &clReply);
}

void CDataAccessVXClient::vxJournalRecree(uint32_t dwJournals) {
    const CCriticalScope clSection(m_clSection);
    // The function is required before anything is built or sent, so a server that lacks it
    // receives no request.
    __xNeed(static_cast<uint32_t>(eFONC_CS::JournalRecreation), 95012);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(
        __pclClient()->dwJournalRecree(m_pclSession.get(), m_dwDataAccessServer, dwJournals, &clReply), &clReply);
}

// Exchanges a counter and a size of a record with the server, in either direction depending on
// nOption. A null pointer means that the value is not wanted.
void CDataAccessVXClient::vxVRecordInfo(int64_t llRecord, uint16_t* pwCounter, int32_t* plSize, int nOption) {
    const CCriticalScope clSection(m_clSection);
    llRecord = _vxllGetRealRecNum(llRecord);
    // The present values of the caller are sent along, as they may be what the server is to take.
    // For a null pointer 0 is put in, and the flag beside it in the request tells the server to
    // disregard it.
    uint32_t dwCounter = pwCounter ? *pwCounter : 0;
    auto dwSize = plSize ? static_cast<uint32_t>(*plSize) : 0u;
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVRecordInfo(m_pclSession.get(), m_dwDataAccessServer, llRecord, !pwCounter,
                                                        &dwCounter, !plSize, &dwSize, nOption, &clReply),
                           &clReply);
    // With the option 1 the values were only given to the server.
    if (nOption == 1) return;
    // The counter travels as 32 bits and is cut back to the 16 bits of the caller's type.
    if (pwCounter) *pwCounter = static_cast<uint16_t>(dwCounter);
    if (plSize) *plSize = static_cast<int32_t>(dwSize);
}

// Searches the history of the records and returns the found text. The value to look for is
// serialised into the body, while the items, options and separators are arguments of the request.
void CDataAccessVXClient::vxSearchHistory(CTString* pclResult, const char* pszItem, const CAny* pclValue,
                                          const char* pszItems, uint32_t dwOptions, const char* pszFieldSeparator,
                                          const char* pszLineSeparator) {
    // Null and empty separators are alike: both count as not given.
    const bool bSeparators = (pszFieldSeparator && *pszFieldSeparator) || (pszLineSeparator && *pszLineSeparator);
    const bool bEx = __bHas(static_cast<uint32_t>(eFONC_CS::HistoryBounds));
    // A server without HistoryBounds can still search, through the simpler request below. Only
    // separators make the function necessary, since that request has no room for them.
    if (!bEx && bSeparators) __xNeed(static_cast<uint32_t>(eFONC_CS::HistoryBounds), 95013);
    // Without an item, the value is a record number, 0 being the current record.
    CAny clIdentifier;
    if (pclValue) clIdentifier.nCopy(pclValue);
    // Without an item the copy is cast in place to an 8-byte integer. A value of 12 is sent as 12,
    // while 0 is replaced by the real number of the current record. With an item the value goes
    // out in its own type.
    if (!pszItem && !result::bFailed(clIdentifier.nCastTo(type::I8)) && clIdentifier.Get<int64_t>() == 0)
        clIdentifier.SetI8(_vxllGetRealRecNum(recnum::Current));
    CSerialiseClientServeur clBody(0, 10000);
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) { CSerializeRPC::bSerializeCAny(&clPart, &clIdentifier, 0); });
    clBody.bTermineSerialisation();
    char* pszFound = nullptr;
    // The text returned by the request has to be freed here, even if the check leaves by an
    // exception. The result is copied from it before the scope ends.
    const ScopeExit clFree([&] { STR_Delete(pszFound); });
    CVXClient* pclClient = __pclClient();
    const uint32_t dwResult =
        bEx ? pclClient->dwSearchHistoryEx(m_pclSession.get(), m_dwDataAccessServer, &pszFound, pszItem, pszItems,
                                           dwOptions, pszFieldSeparator, pszLineSeparator, &clBody)
            : pclClient->dwSearchHistory(m_pclSession.get(), m_dwDataAccessServer, &pszFound, pszItem, pszItems,
                                         dwOptions, &clBody);
    m_pclSession->xdwCheck(dwResult, &clBody);
    if (pclResult) *pclResult = CTString(pszFound ? pszFound : "");
}

// The status is not passed to xdwCheck: a refusal by the server gives false, just like a server
// without the function.
bool CDataAccessVXClient::vbAutoIndexing(int64_t llRecord) {
    if (!__bHas(static_cast<uint32_t>(eFONC_CS::AutoIndexing))) return false;
    return __pclClient()->dwAutoIndexing(m_pclSession.get(), m_dwDataAccessServer, llRecord) == reply::Done;
}

// A server without automatic indexing is reported as 0, with no gauge registered and no request
// made.
int CDataAccessVXClient::vxnGetReindexationInProgress(IGaugeControl* piGauge) {
    if (!__bHas(static_cast<uint32_t>(eFONC_CS::AutoIndexing))) return 0;
    const CGaugeRegistration clGauge(piGauge);
    uint32_t dwProgress = 0;
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwGetReindexationInProgress(m_pclSession.get(), m_dwDataAccessServer,
                                                                      clGauge.qwGet(), &dwProgress, &clReply),
                           &clReply);
    return static_cast<int>(dwProgress);
}

// ---- Properties. A failure fills the caller's error and gives false.

namespace {

// One character is always left, so that a root stays a root: "data//" becomes "data", but "/"
// stays "/". An empty path is returned empty.
std::string sWithoutFinalSlash(std::string sPath) {
    while (sPath.size() > 1 && (sPath.back() == '/' || sPath.back() == '\\')) sPath.pop_back();
    return sPath;
}

}  // namespace

// Turns the error part of a reply into the caller's error object, for requests whose status is not
// given to xdwCheck. It deserialises the reply itself, so it must receive one that has not been
// deserialised yet. A reply without parts leaves the caller's error unchanged.
void CDataAccessVXClient::__ReadReplyError(CSerialiseClientServeur& clReply, CXError* pclError) const {
    if (!pclError) return;
    clReply.bDeserialisation();
    if (clReply.nGetNbPartieTotal() < 1) return;
    CRZBuffer* pclPart = clReply.pclGetRZBufferPartie(0, true);
    pclPart->Read<uint8_t>();
    // The caller's object may still hold an earlier error, whose messages the server's would only join.
    CXError clServer;
    CSerializeRPC::bDeserializeErreur(pclPart, &clServer, CSerialiseClientServeur::nComToXErrorFlags(__pclClient()));
    // The server's error is given a user message naming the database before it replaces the
    // caller's object.
    clServer.ChangeUserError(err::ServerReported, __pszDatabase());
    *pclError = clServer;
}

bool CDataAccessVXClient::vbGetPropFile(int, CAny* pclValue, CXError* pclError) {
    try {
        // The name comes from the shared cache, which is looked at after the opening. No access
        // right is asked for, as only the name is wanted.
        if (m_bNeedOpen) xVOuvre(eACCESS::None, openopt::Automatic, nullptr);
        pclValue->SetText(m_pclCacheEnreg ? m_pclCacheEnreg->pszGetPhysicalName() : "");
        return true;
    } catch (const CXError& clError) {
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}

// The table may be in use under another name, so its name is first mapped back to the original
// one, by which the description is found.
const CTableDesc* CDataAccessVXClient::__xpclGetLocalDescription() const {
    CTableManager* pclTables = pclGetContext()->pclGetTableManager();
    return pclTables->xpclGetTableDesc(pclTables->pszGetOriginalName(pszGetName()));
}

bool CDataAccessVXClient::vbGetPropDescribedName(int, CAny* pclValue, CXError* pclError) {
    try {
        pclValue->SetText(__xpclGetLocalDescription()->pszGetLogicalName());
        return true;
    } catch (const CXError& clError) {
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}

bool CDataAccessVXClient::vbGetPropDescribedFile(int, CAny* pclValue, CXError* pclError) {
    try {
        pclValue->SetText(__xpclGetLocalDescription()->pszGetPhysicalName());
        return true;
    } catch (const CXError& clError) {
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}

bool CDataAccessVXClient::vbGetPropDescribedDirectory(int, CAny* pclValue, CXError* pclError) {
    try {
        const char* pszDirectory = __xpclGetLocalDescription()->pszGetOrgDefaultDirectory();
        // A missing or empty directory is given as ".", the current one. Otherwise final slashes
        // are dropped, so "data/" is returned as "data".
        pclValue->SetText(pszDirectory && *pszDirectory ? sWithoutFinalSlash(pszDirectory).c_str() : ".");
        return true;
    } catch (const CXError& clError) {
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}

bool CDataAccessVXClient::vbGetPropAnalysisGUID(int nProperty, CAny* pclValue, CXError* pclError) {
    try {
        if (m_bNeedOpen) xVOuvre(eACCESS::Read, openopt::Automatic, nullptr);
        const CTableDesc* pclDesc = pclGetTableDesc();
        // The description answers if the table has one after the opening; if not, the base class
        // does.
        return pclDesc ? pclDesc->bGetPropAnalysisGUID(nProperty, pclValue, pclError)
                       : CDataAccess::vbGetPropAnalysisGUID(nProperty, pclValue, pclError);
    } catch (const CXError& clError) {
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}

bool CDataAccessVXClient::vbGetPropDirectory(int, CAny* pclValue, CXError* pclError) {
    try {
        CTableManager* pclTables = pclGetContext()->pclGetTableManager();
        const CTableDesc* pclDesc = pclTables->xpclGetTableDesc(pclTables->pszGetOriginalName(pszGetName()));
        // The buffer starts zeroed, so it reads as an empty text if no directory is written to it.
        char szPath[PathBufferSize] = {};
        pclTables->GetPhysicalDirectoryCS(pszGetName(), pclDesc, szPath);
        pclValue->SetText(sWithoutFinalSlash(szPath).c_str());
        return true;
    } catch (const CXError& clError) {
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}

// Builds the log directory from the connection's default database and the directory of the table,
// and so fails whenever vbGetPropDirectory does, with the error that method filled in.
bool CDataAccessVXClient::vbGetPropLogDirectory(int nProperty, CAny* pclValue, CXError* pclError) {
    CAny clDirectory;
    if (!vbGetPropDirectory(nProperty, &clDirectory, pclError)) return false;
    // The value has to be an ANSI string before its text can be joined to the path below.
    clDirectory.nCastTo(type::AnsiString);
    const CNAVXConnectionDescription* pclDescription =
        m_pclSession ? m_pclSession->pclGetConnectionDescription() : nullptr;
    // The parts are joined without adding a slash: database "base" and directory "/data" give
    // "./base/data". If both are empty, "./" remains and is shortened to ".".
    const std::string sLog = std::string("./") +
                             (pclDescription ? pclDescription->pszGetConnectionDefaultDataBase() : "") +
                             clDirectory.clGetDSTR().pszGetString();
    pclValue->SetText(sWithoutFinalSlash(sLog).c_str());
    return true;
}

bool CDataAccessVXClient::vbGetPropLogBackupDirectory(int nProperty, CAny* pclValue, CXError* pclError) {
    return vbGetPropLogDirectory(nProperty, pclValue, pclError);
}

bool CDataAccessVXClient::vbGetPropOPLogDirectory(int, CAny* pclValue, CXError*) {
    pclValue->SetText(".");
    return true;
}

bool CDataAccessVXClient::vbGetPropPasswordProtected(int, CAny* pclValue, CXError* pclError) {
    try {
        CSerialiseClientServeur clReply(0, 10000);
        // The status is examined here and not by xdwCheck, so a failure reported by the server
        // ends in the caller's error object. Done means success for this request, whereas in
        // __xpclReadMemo it means that no memo was delivered.
        const uint32_t dwResult =
            __pclClient()->dwGetPropPasswordProtected(m_pclSession.get(), m_dwDataAccessServer, &clReply);
        if (dwResult != reply::Done) {
            __ReadReplyError(clReply, pclError);
            return false;
        }
        clReply.bDeserialisation();
        CRZBuffer* pclPart = clReply.pclGetRZBufferPartie(0, true);
        pclPart->Read<uint8_t>();
        // The second byte of the part holds the answer, and any value other than 0 counts as
        // protected. The byte before it must have been read first.
        pclValue->SetBool(pclPart->Read<uint8_t>() != 0);
        return true;
    } catch (const CXError& clError) {
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}

bool CDataAccessVXClient::vbGetPropGenerationNumber(int, CAny* pclValue, CXError* pclError) {
    try {
        uint32_t dwGeneration = 0;
        CSerialiseClientServeur clReply(0, 10000);
        // The number is written through the reference by the request itself, so the reply is
        // opened only to read an error.
        if (__pclClient()->dwGetGenerationNumber(m_pclSession.get(), m_dwDataAccessServer, dwGeneration, &clReply) !=
            reply::Done) {
            __ReadReplyError(clReply, pclError);
            return false;
        }
        pclValue->SetI4(static_cast<int32_t>(dwGeneration));
        return true;
    } catch (const CXError& clError) {
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}
