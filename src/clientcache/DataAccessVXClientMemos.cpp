// Memos of a server table, which records carry as placeholders and which are read when the program first needs them.
#include "base/RZBuffer.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CacheManager.h"
#include "clientcache/DataAccessVXClient.h"
#include "items/ItemDataMemo.h"
#include "items/Record.h"
#include "native/NAVXConnection.h"
#include "storage/Memo.h"
#include "values/Any.h"

namespace {

/// A memo larger than this stays out of the shared copy of its record.
constexpr uint32_t LargestSharedMemo = 0xFFFFF;
/// The options of the two memo forms.
constexpr uint32_t MemoFormCS = 256;
constexpr uint32_t MemoHeaderOld = 64;
/// The block option under which the reply's last block goes into the memo: no reader here takes the blocks itself.
constexpr int8_t ContentPlaced = 0;

}  // namespace

CMemo* CDataAccessVXClient::__xpclReadMemo(CRecord* pclRecord, uint32_t nMemo, bool bHeaderOnly, int /*nFlag*/) {
    const CItemDataMemo* pclItem = pclGetItemDataMemo(nMemo);
    CMemo* pclMemo = pclRecord->xpclGetMemo(this, nMemo, true);
    CVXClient* pclClient = __pclClient();
    CSerialiseClientServeur clReply(0, 10000);
    if (__bHas(static_cast<uint32_t>(eFONC_CS::MemoEx))) {
        const uint32_t dwStatus = m_pclSession->xdwCheck(
            pclClient->dwGetMemoEx(m_pclSession.get(), m_dwDataAccessServer, pclItem->pszGetName(),
                                   pclRecord->llGetRecNum(), static_cast<int8_t>(bHeaderOnly), ContentPlaced, pclMemo,
                                   &clReply),
            &clReply);
        if (dwStatus == reply::Done) {
            pclRecord->DestroyMemo(nMemo, false);
            return nullptr;
        }
        clReply.bDeserialisation();
        CRZBuffer* pclPart = clReply.pclGetRZBufferPartie(0, true);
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
    if (!pclMemo->bDeserializeCSOld(pclPart, pclClient, bHeaderOnly ? MemoHeaderOld : 0))
        xThrowInvalidMessage(__pszDatabase());
    return pclMemo;
}

void CDataAccessVXClient::xReadItemMemo(CRecord* pclRecord, uint32_t nMemo, int nFlag) {
    if (gpclCacheManager) gpclCacheManager->pclGetCacheClient()->LimitCacheSize();
    if (pclRecord->bFileDataRead(nMemo)) return;
    if (pclGetItemDataMemo(nMemo)->oGetOffsetInRecord(pclRecord) == CMemo::NoOffset ||
        pclRecord->llGetRecNum() == recnum::None)
        return;
    const CMemo* pclMemo = __xpclReadMemo(pclRecord, nMemo, false, nFlag);
    pclRecord->SetFileDataRead(nMemo);

    // The shared copy of the record takes the memo too, unless it is large.
    if (!m_pclCacheEnreg) return;
    CRecord* pclShared = m_pclCacheEnreg->pclGetRecordWithCacheRef(pclRecord->llGetRecNum());
    if (!pclShared) return;
    if (pclShared != pclRecord && pclMemo && pclMemo->dwSizeOf() <= LargestSharedMemo) {
        const int64_t llOld = pclShared->nSizeOf();
        pclShared->xpclGetMemo(this, nMemo, true)->xCopyMembers(pclMemo);
        pclShared->SetFileDataRead(nMemo);
        gpclCacheManager->pclGetCacheClient()->UpdateCacheSize(llOld, pclShared->nSizeOf());
        m_pclCacheEnreg->NoteMemos(pclShared);
    }
    m_pclCacheEnreg->RecordReleaseRef(pclShared);
}

void CDataAccessVXClient::xReadItemMemoHeader(CRecord* pclRecord, uint32_t nMemo, int nFlag, bool /*bThumbnails*/) {
    const CMemo* pclHeld = pclRecord->pclGetMemo(nMemo);
    if ((pclHeld && pclHeld->bHeaderInitialized()) || pclRecord->llGetRecNum() == recnum::None ||
        pclGetItemDataMemo(nMemo)->oGetOffsetInRecord(pclRecord) == CMemo::NoOffset ||
        pclRecord->bUserDataDefined(nMemo))
        return;
    const CMemo* pclMemo = __xpclReadMemo(pclRecord, nMemo, true, nFlag);
    if (!m_pclCacheEnreg || !pclMemo || !*pclMemo->vpszGetFileName()) return;
    CRecord* pclShared = m_pclCacheEnreg->pclGetRecordWithCacheRef(pclRecord->llGetRecNum());
    if (!pclShared) return;
    if (pclShared != pclRecord) {
        const int64_t llOld = pclShared->nSizeOf();
        pclShared->xpclGetMemo(this, nMemo, true)
            ->xSetMemoHeaderInfo(pclMemo->vpszGetFileName(), pclMemo->veGetUserType(), pclMemo->vpszGetUserInfo());
        gpclCacheManager->pclGetCacheClient()->UpdateCacheSize(llOld, pclShared->nSizeOf());
        m_pclCacheEnreg->NoteMemos(pclShared);
    }
    m_pclCacheEnreg->RecordReleaseRef(pclShared);
}

void CDataAccessVXClient::vxGetMemoData(const char* pszItem, int64_t llRecord, CAny* pclValue) {
    __xNeedRecords();
    CRef<CRecord> pclRecord = m_pclCurrentRecord;
    if (llRecord != recnum::Current && llRecord != m_pclCurrentRecord->llGetRecNum()) {
        pclRecord = CRef<CRecord>::Share(m_pclCurrentRecord->vxpclGetClone(recordclone::Identity));
        pclRecord->SetRecNum(llRecord);
    }
    const void* pData = nullptr;
    uint32_t nSize = 0;
    xpclGetItemData(pszItem)->xGetAddress(&pData, &nSize, -1, pclRecord.get());
    pclValue->SetBinary(pData, nSize);
}
