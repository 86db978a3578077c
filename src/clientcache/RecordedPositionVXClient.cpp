/*
 * Keeps a browse position whose real content is an object owned by the server, held here by a
 * counted reference that several positions can share. Value, validity and search state are passed
 * on to that object, and when its last holder lets go, its server reference is queued on the
 * connection to be freed. After a lost link the position is written out and replaced by the one
 * that the server answers with. A copy for another thread takes two phases: the source's object
 * waits as pending until the patch phase turns it into a copy with references of its own.
 */
#include "clientcache/RecordedPositionVXClient.h"

#include <memory>

#include "client/ReconnectInfo.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "clientcache/DataAccessVXClient.h"
#include "items/ItemData.h"
#include "native/NAVXConnection.h"
#include "storage/CopyContext.h"

CRecordedPositionVXClient::CRecordedPositionVXClient(uint32_t nKeySize) : CLastItem(nKeySize) {}

CRecordedPositionVXClient::~CRecordedPositionVXClient() {
    // Queuing the reference can throw, and an exception that left a destructor would end the
    // program.
    try {
        __ReleaseServerPosition(true);
    } catch (...) {
        // The server frees what its client leaves when the session ends.
    }
}

const void* CRecordedPositionVXClient::pGetValue() const {
    return m_pclServerPosition ? m_pclServerPosition->pGetValue() : nullptr;
}

// Lets go of the server position. bQueue is false when the server object no longer exists and must
// not be named to the server again.
void CRecordedPositionVXClient::__ReleaseServerPosition(bool bQueue) {
    if (!m_pclServerPosition) return;
    // Only the last holder queues the reference. With two positions sharing one object, the first
    // release sees a count of 2 and just drops its share; the second sees 1 and queues it. Queuing
    // earlier would free an object still in use.
    if (bQueue && m_pclServerPosition->dwGetRefCount() == 1) {
        auto* pclAccess = dynamic_cast<CDataAccessVXClient*>(pclGetDataAccess());
        if (CNAVXConnection* pclSession = pclAccess ? pclAccess->pclGetNAVXConnection() : nullptr)
            m_pclServerPosition->xAddPositionObjectRefToFreeOnServer(pclSession);
    }
    m_pclServerPosition.Reset();
}

void CRecordedPositionVXClient::SetRecordedPositionServer(CRecordedPosition* pclPosition) {
    // Giving the same object again must not release it: if this were its only holder, it would be
    // queued for freeing and destroyed just before being shared again.
    if (pclPosition != m_pclServerPosition.get()) {
        __ReleaseServerPosition(true);
        m_pclServerPosition = CRef<CRecordedPosition>::Share(pclPosition);
    }
    m_llRecNum = m_pclServerPosition ? m_pclServerPosition->llGetRecNum() : recnum::None;
}

void CRecordedPositionVXClient::Deactivate() {
    __ReleaseServerPosition(true);
    CLastItem::Deactivate();
}

void CRecordedPositionVXClient::vUnvalidate() {
    CLastItem::vUnvalidate();
    if (m_pclServerPosition) m_pclServerPosition->vUnvalidate();
}

void CRecordedPositionVXClient::vSetVEndehors() {
    CLastItem::vSetVEndehors();
    if (m_pclServerPosition) m_pclServerPosition->vSetVEndehors();
}

void CRecordedPositionVXClient::vForgetSearch() {
    if (m_pclServerPosition) m_pclServerPosition->vForgetSearch();
    CLastItem::vForgetSearch();
}

void CRecordedPositionVXClient::_vxCopy(const CRecordedPosition* pclSource) {
    if (pclSource == this) return;
    CLastItem::_vxCopy(pclSource);
    const auto* pclOther = dynamic_cast<const CRecordedPositionVXClient*>(pclSource);
    // A source of another type has no server position to share, so the copy ends with what the
    // base class took over.
    if (!pclOther) return;
    xInit(pclOther, true);
    if (pclOther->pclGetItemData()) SetItemAndDataAccess(pclOther->pclGetItemData(), 0);
    m_dwVTrouve = pclOther->m_dwVTrouve;
    m_dwVEnDehors = pclOther->m_dwVEnDehors;
    m_pclPendingServerPosition.Reset();
    // The object is shared and not duplicated, which raises its count and so puts off its release
    // on the server until both positions have let go.
    m_pclServerPosition = pclOther->m_pclServerPosition;
}

CRecordedPositionVXClient* CRecordedPositionVXClient::vxpclGetCopy() {
    // Held by a unique pointer until the copy is complete, so an exception in _vxCopy does not
    // leak it. The caller owns the result.
    auto pclCopy = std::make_unique<CRecordedPositionVXClient>(nGetValueSize());
    pclCopy->_vxCopy(this);
    return pclCopy.release();
}

// ---- After a lost link

void CRecordedPositionVXClient::vxReconnect(CReconnectInfo* pclInfo) {
    auto* pclAccess = dynamic_cast<CDataAccessVXClient*>(pclGetDataAccess());
    CNAVXConnection* pclSession = pclAccess ? pclAccess->pclGetNAVXConnection() : nullptr;
    // Without a session, a server position or an access number there is nothing that the server
    // could rebuild, so no part is written.
    if (!pclSession || !m_pclServerPosition || pclAccess->dwGetDataAccessServer() == 0) return;
    CRZBuffer* pclPart = pclInfo->pclGetPartie(pclSession, this);
    if (!pclPart) return;
    CVXClient* pclClient = pclSession->pclGetVXClient();
    CItemData* pclOriginal = nullptr;
    CItemData* pclFiltered = nullptr;
    GetFilterItemData(&pclOriginal, &pclFiltered);
    *pclPart << pclAccess->dwGetDataAccessServer();
    // Three names are always written, in this order, with a null one for an absent item, so the
    // reader can rely on their places.
    for (const CItemData* pclItem : {pclGetItemData(), pclOriginal, pclFiltered})
        pclPart->SetString(pclItem ? pclItem->pszGetName() : nullptr);
    WriteReconnectFilter(*pclPart, pclClient, m_pclFilterProperty.get());
    if (!m_pclServerPosition->bSerializeCS(pclPart, pclClient, positionopt::ServerOwned))
        xThrowInvalidMessage(pclSession->pszGetSourceName());
    pclInfo->FinPartie();
}

// Takes the rebuilt position from the server's answer. A missing session is an error here, since
// the answer cannot be read without its client.
void CRecordedPositionVXClient::vxReconnectPatch(CReconnectInfo*, CRZBuffer* pclAnswer) {
    auto* pclAccess = dynamic_cast<CDataAccessVXClient*>(pclGetDataAccess());
    CNAVXConnection* pclSession = pclAccess ? pclAccess->pclGetNAVXConnection() : nullptr;
    if (!pclSession) xThrowInvalidMessage();
    const auto pclPosition =
        CRef<CRecordedPosition>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(
            pclAnswer, pclSession->pclGetVXClient(), positionopt::ServerOwned));
    // The former object died with the server: nothing of it is to be freed there.
    __ReleaseServerPosition(false);
    // The former reference is already empty, so the release inside this call does nothing and
    // queues no reference.
    SetRecordedPositionServer(pclPosition.get());
}

// ---- In the context of another thread

CRecordedPositionVXClient* CRecordedPositionVXClient::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                                       ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

void CRecordedPositionVXClient::vxCopyContext(CContext* pclContext, CRecordedPositionVXClient* pclSource,
                                              CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Registered before the base class copies its members, so that an object referring back to
    // this position finds this copy in the map.
    xRegisterCopy(pclMap, pclSource, this);
    CLastItem::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    m_dwVTrouve = pclSource->m_dwVTrouve;
    m_dwVEnDehors = pclSource->m_dwVEnDehors;
    m_pclServerPosition.Reset();
    // The source's object belongs to the other context and is only borrowed until the patch phase.
    // Holding it as pending keeps it alive without making it usable as this copy's own position.
    m_pclPendingServerPosition = pclSource->m_pclServerPosition;
    if (!m_pclPendingServerPosition) return;
    auto* pclAccess = dynamic_cast<CDataAccessVXClient*>(pclSource->pclGetDataAccess());
    CNAVXConnection* pclSession = pclAccess ? pclAccess->pclGetNAVXConnection() : nullptr;
    m_pclPendingServerPosition->vGetInfoForServer(pclSession ? pclSession->pclGetVXClient() : nullptr, piInfo);
}

void CRecordedPositionVXClient::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences,
                                                   bool bRegistered) {
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    CLastItem::vxPatchCopyContext(pclMap, pclNewReferences, true);
    // Moved out of the member first, so the pending reference is given up when this method ends,
    // even by an exception.
    const CRef<CRecordedPosition> pclPending = std::move(m_pclPendingServerPosition);
    if (!pclPending) return;
    auto* pclAccess = dynamic_cast<CDataAccessVXClient*>(pclGetDataAccess());
    CNAVXConnection* pclSession = pclAccess ? pclAccess->pclGetNAVXConnection() : nullptr;
    const CVXClient* pclClient = pclSession ? pclSession->pclGetVXClient() : nullptr;
    // The new references answer the information that vxCopyContext collected through
    // vGetInfoForServer, so this copy gets a server object separate from the source's.
    CRecordedPosition* pclCopy = pclPending->vxpclGetCopyServer(pclClient, pclNewReferences);
    m_pclServerPosition = CRef<CRecordedPosition>::Share(pclCopy);
}
