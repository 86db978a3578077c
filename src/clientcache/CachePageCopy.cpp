// A page in the context of another thread, and after a lost link.
#include "base/Scope.h"
#include "client/ReconnectInfo.h"
#include "client/VXClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CachePage.h"
#include "items/ItemData.h"
#include "items/RecordedPosition.h"
#include "native/NAVXConnection.h"
#include "storage/CopyContext.h"

// Nothing is read from the item here: page size, minimum and maximum come from the source page.
// The cache reference is shared with the source, while the page number is a new one. The ring
// stays unallocated and the page invalid until a later read fills it.
CCachePage::CCachePage(const CCachePage& clSource, CNAVXConnection* pclSession, CItemData* pclItemData)
    : m_pclOwner(clSource.m_pclOwner),
      m_pclItemData(pclItemData),
      m_dwPageSize(clSource.m_dwPageSize),
      m_dwMinimum(clSource.m_dwMinimum),
      m_dwMaximum(clSource.m_dwMaximum),
      m_pclSession(CRef<CNAVXConnection>::Share(pclSession)),
      m_pclCache(clSource.m_pclCache),
      m_dwId(clSource.m_pclOwner->dwGetIdPage()) {}

// Emptying comes first because it saves the current entry's position into m_stKept, which is then
// the one to restore.
void CCachePage::xReconnect(CReconnectInfo* pclInfo) {
    Empty(false, false);
    Unvalidate();
    CRef<CRecordedPosition> pclKept;
    {
        // The position is taken out under the ring lock but restored after it is released, since
        // that lock must not be held across a request. The counted reference keeps the position
        // alive in between.
        const std::lock_guard clRing(m_clRingLock);
        pclKept = m_stKept.pclPosition;
    }
    if (auto* piKept = dynamic_cast<IReconnectable*>(pclKept.get())) piKept->vxReconnect(pclInfo);
}

CCachePage* CCachePage::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                         uint32_t dwOptions) {
    CItemData* pclItem = xpclCopyOf(m_pclItemData, pclContext, pclMap, piInfo, dwOptions);
    CNAVXConnection* pclSession = xpclCopyOf(m_pclSession.get(), pclContext, pclMap, piInfo, dwOptions);
    auto* pclCopy = new CCachePage(*this, pclSession, pclItem);
    // A failure deletes the copy only while its count is zero; otherwise some holder already owns
    // it.
    const ScopeFail clDiscard([&] {
        if (pclCopy->dwGetRefCount() == 0) delete pclCopy;
    });
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    m_pclOwner->RegisterPageForCopyOfContext(pclCopy, m_pclCache ? m_pclCache->pszGetId() : "");
    return pclCopy;
}

void CCachePage::vxCopyContext(CContext*, CCachePage* pclSource, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                               uint32_t) {
    xRegisterCopy(pclMap, pclSource, this);
    m_dwFlags = pclSource->m_dwFlags;
    m_bSearchSent = pclSource->m_bSearchSent;
    m_bStartReached = pclSource->m_bStartReached;
    m_bEndReached = pclSource->m_bEndReached;
    m_bPositionMode = pclSource->m_bPositionMode;

    // The copy starts empty, where the source stands; the server copies the objects of that position.
    const std::lock_guard clRing(pclSource->m_clRingLock);
    // All three conditions are needed before m_nCurrent may index the ring. Otherwise the source
    // stands on its kept entry.
    const bool bCurrent = pclSource->m_bValid && !pclSource->m_bOut && pclSource->m_nUsed != 0;
    const stENREG_POSITION& stFrom = bCurrent ? pclSource->m_astRing[pclSource->m_nCurrent] : pclSource->m_stKept;
    m_stKept.pclPosition = stFrom.pclPosition;
    m_stKept.llRecord = stFrom.llRecord;
    // Only the mark is carried over. Flags 0x05 (Marked and NumberOnly) become 0x01 | 0x02 = 0x03.
    m_stKept.byFlags = static_cast<uint8_t>((stFrom.byFlags & Marked) | PositionKept);
    if (m_stKept.pclPosition && m_pclSession)
        m_stKept.pclPosition->vGetInfoForServer(m_pclSession->pclGetVXClient(), piInfo);
}

// When the server has no copy to give, the page goes on with the position it already holds.
void CCachePage::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) {
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    const std::lock_guard clRing(m_clRingLock);
    if (!m_stKept.pclPosition || !m_pclSession) return;
    // Until now the copy shared the source's position.
    if (CRecordedPosition* pclCopy =
            m_stKept.pclPosition->vxpclGetCopyServer(m_pclSession->pclGetVXClient(), pclNewReferences))
        m_stKept.pclPosition = CRef<CRecordedPosition>::Share(pclCopy);
}
