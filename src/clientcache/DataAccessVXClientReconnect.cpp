// An access to a server table after a lost link, and in the context of another thread.
#include "access/FilterProperty.h"
#include "analysis/TableDesc.h"
#include "base/RZBuffer.h"
#include "client/ReconnectInfo.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "client/VXClient.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CacheManager.h"
#include "clientcache/CachePage.h"
#include "clientcache/DataAccessVXClient.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "native/NAVXConnection.h"
#include "storage/CopyContext.h"

// Writes the condition, then a 32-bit flag, and after a flag of 1 the item name and the two
// bounds. An access without a filter writes an empty condition and 0, so the reader finds the same
// first two fields either way.
void WriteReconnectFilter(CRZBuffer& clPart, CVXClient* pclClient, const CFilterProperty* pclFilter) {
    const bool bUnicode = pclClient->bIsFoncSupported(eFONC_CS::UnicodeConditions);
    if (!pclFilter) {
        // The form of the text depends on what the server supports, and the empty condition has to
        // follow the same choice as a real one.
        if (bUnicode)
            CSerialiseClientServeur::SerialiseAUStringManip(&clPart, CAUStringManip(""));
        else
            clPart.SetString(nullptr);
        clPart << uint32_t{0};
        return;
    }
    if (bUnicode) {
        CSerialiseClientServeur::SerialiseAUStringManip(&clPart, CAUStringManip(pclFilter->m_clCondition));
    } else {
        // A wide condition goes as 8-bit text to a server that reads no other.
        CTString sCondition;
        CAUStringManip(pclFilter->m_clCondition).Get(&sCondition);
        // A conversion that yields no text is sent as an empty string, not as null.
        clPart.SetString(sCondition.pszGet() ? sCondition.pszGet() : "");
    }
    // This flag tells the reader whether three more fields follow, so it must match the test
    // below.
    clPart << uint32_t{pclFilter->m_bWithBounds};
    if (!pclFilter->m_bWithBounds) return;
    clPart.SetString(pclFilter->m_clItemName.pszGet());
    CSerializeRPC::bSerializeCAny(&clPart, &pclFilter->m_clLowerBound, 0);
    CSerializeRPC::bSerializeCAny(&clPart, &pclFilter->m_clUpperBound, 0);
}

// ---- Reconnection

void CDataAccessVXClient::vxReconnect(CReconnectInfo* pclInfo) {
    // Adds to the reconnection message what the server needs to rebuild this access, then lets its
    // pages and locks add theirs. The order of the fields written here is the format of the
    // message.
    const CCriticalScope clSection(m_clSection);
    // An access that the server does not know, or that has no session or table description, has
    // nothing to rebuild.
    if (m_dwDataAccessServer == 0 || !m_pclSession || !pclGetTableDesc()) return;
    CRZBuffer* pclPart = pclInfo->pclGetPartie(m_pclSession.get(), this);
    if (!pclPart) return;
    CVXClient* pclClient = __pclClient();
    // An access still waiting to be opened is announced as not open, even if it already has a
    // mode. With no mode at all, 0 is written in its place.
    const bool bOpen = !m_bNeedOpen && m_eOpenMode != eACCESS::None;
    *pclPart << __nContext() << m_dwDataAccessServer << (m_eOpenMode == eACCESS::None ? 0 : __dwModeWord(m_eOpenMode))
             << m_dwOpenOption << uint32_t{bOpen};
    pclPart->SetString(pszGetName());
    pclGetTableDesc()->bSerializeCS(pclPart, pclClient, 0);
    WriteReconnectFilter(*pclPart, pclClient, pclGetFilterProperty());
    pclInfo->FinPartie();

    // Only pages that exist are replayed; none is made for the purpose. The access's own part is
    // finished before they start.
    for (uint32_t i = 0; i < nGetNumItemData(); ++i)
        if (CLastItem* pclLast = pclGetNItemData(i)->pclGetLastItem(); pclLast && pclLast->bHasCachePage())
            pclLast->xpclGetCachePage(false)->xReconnect(pclInfo);
    if (m_pclCacheEnreg) m_pclCacheEnreg->xReconnectLock(pclInfo, this);
}

// Takes the server's answer for this access: its new number there and the identification of its
// file.
void CDataAccessVXClient::vxReconnectPatch(CReconnectInfo*, CRZBuffer* pclAnswer) {
    const auto dwAccess = pclAnswer->Read<uint32_t>();
    const CTString sId = pclAnswer->xpszGetString();
    // Two more strings belong to this answer. They are read and dropped so that the buffer stands
    // behind them for the next reader.
    pclAnswer->xpszGetString();
    pclAnswer->xpszGetString();

    const CCriticalScope clSection(m_clSection);
    m_dwDataAccessServer = dwAccess;
    // Fetched again from the session, so that later calls use the client that it holds after the
    // reconnection.
    if (m_pclSession) m_pclClientRPC = m_pclSession->pclGetVXClient();
    if (m_sIdentification.bEstVide() || m_sIdentification.svGet() != sId.svGet()) {
        // The client cache files the pages by the file they read, and the server now names it otherwise.
        CCacheClient* pclCache = gpclCacheManager->pclGetCacheClient();
        // The pages are listed first because the same ones are needed twice: to be taken out of
        // the cache and to be filed again.
        std::vector<CCachePage*> apclPages;
        for (uint32_t i = 0; i < nGetNumItemData(); ++i)
            if (CLastItem* pclLast = pclGetNItemData(i)->pclGetLastItem(); pclLast && pclLast->bHasCachePage())
                apclPages.push_back(pclLast->xpclGetCachePage(false));
        // Every page is removed while m_sIdentification still holds the old name, and registered
        // only after it has changed.
        for (CCachePage* pclPage : apclPages) pclCache->DeletePage(pclPage);
        m_sIdentification = sId.pszGet();
        for (CCachePage* pclPage : apclPages) pclCache->RegisterPageForCopyOfContext(pclPage, sId.pszGet());
    }
    // A release made while the link was down was never announced: the server's locks are its own business again.
    if (m_pclCacheEnreg) m_pclCacheEnreg->RemoveServerLocks();
}

// ---- Copy for another context

CDataAccess* CDataAccessVXClient::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Held by a smart pointer until the copy is complete, so a throw on the way frees it. The
    // caller then owns the result.
    auto pclCopy = std::make_unique<CDataAccessVXClient>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

// First of two steps. It copies the local state and asks for a server access of its own;
// vxPatchCopyContext later fills in the number obtained.
void CDataAccessVXClient::vxCopyContext(CContext* pclContext, CDataAccessVXClient* pclSource, CHashTableBounce* pclMap,
                                        ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Registered before anything is copied, so that an object met below which refers back to the
    // source can find this copy in the map.
    xRegisterCopy(pclMap, pclSource, this);
    CDataAccess::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    const CCriticalScope clSection(pclSource->m_clSection);
    m_bNeedOpen = pclSource->m_bNeedOpen;
    m_dwRecordFormat = pclSource->m_dwRecordFormat;
    m_sIdentification = pclSource->m_sIdentification.pszGet();
    // Without these an open file would be replayed as closed, and its texts read in another character set.
    m_eOpenMode = pclSource->m_eOpenMode;
    m_dwCharset = pclSource->m_dwCharset;
    // Kept apart from m_dwDataAccessServer: it is the source's number, good only for finding the
    // copy's own, and must not be used for requests.
    m_dwPendingServerReference = pclSource->m_dwDataAccessServer;

    // The record cache is shared with the source, not copied. The copy therefore counts as one
    // more user, and only if the source was counted and there is a cache.
    m_pclCacheEnreg = pclSource->m_pclCacheEnreg;
    m_bCounted = pclSource->m_bCounted && m_pclCacheEnreg;
    if (m_bCounted) m_pclCacheEnreg->AddUse();

    const auto xpclCopy = [&](auto* pclObject) {
        return xpclCopyOf(pclObject, m_pclContext, pclMap, piInfo, dwOptions);
    };
    m_pclSession = CRef<CNAVXConnection>::Share(xpclCopy(pclSource->m_pclSession.get()));
    m_pclClientRPC = m_pclSession ? m_pclSession->pclGetVXClient() : nullptr;
    // The three records are copied alike, through pointers to members; each goes from the source's
    // field to the same field here.
    for (const auto pRecord : {&CDataAccessVXClient::m_pclCurrentRecord, &CDataAccessVXClient::m_pclOriginalRecord,
                               &CDataAccessVXClient::m_pclReplyRecord})
        this->*pRecord = CRef<CRecord>::Share(xpclCopy((pclSource->*pRecord).get()));
    // Without a client or a server number nothing is requested. A number of 0 also makes the
    // second step stop early.
    if (m_pclClientRPC && m_dwPendingServerReference != 0)
        piInfo->AddRequestNoRef(m_pclClientRPC, m_dwPendingServerReference);
}

// Second step, run when the requested references are known. The access either takes the number of
// its own server access or goes back to waiting for an open.
void CDataAccessVXClient::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences,
                                             bool bRegistered) {
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    CDataAccess::vxPatchCopyContext(pclMap, pclNewReferences, true);
    // Emptied as it is read, so another pass finds 0 and leaves the server number alone.
    const uint32_t dwSource = std::exchange(m_dwPendingServerReference, 0);
    if (dwSource == 0) return;
    // The key is the same pair of client and source number that vxCopyContext gave to
    // AddRequestNoRef.
    const uint32_t* pdwCopy = pclNewReferences->pFindElement({m_pclClientRPC, dwSource});
    if (pdwCopy) {
        m_dwDataAccessServer = *pdwCopy;
        return;
    }
    // Sharing the source's access on the server would let either close it under the other: this one opens anew.
    m_dwDataAccessServer = 0;
    m_bNeedOpen = true;
    // Gives back the use of the record cache that was counted in vxCopyContext, since this access
    // is not open now.
    __Uncount();
}
