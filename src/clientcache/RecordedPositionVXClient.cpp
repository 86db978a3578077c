#include "clientcache/RecordedPositionVXClient.h"

#include <memory>

#include "clientcache/DataAccessVXClient.h"

CRecordedPositionVXClient::CRecordedPositionVXClient(uint32_t nKeySize) : CLastItem(nKeySize) {}

CRecordedPositionVXClient::~CRecordedPositionVXClient() {
    try {
        __ReleaseServerPosition(true);
    } catch (...) {
        // The server frees what its client leaves when the session ends.
    }
}

const void* CRecordedPositionVXClient::pGetValue() const {
    return m_pclServerPosition ? m_pclServerPosition->pGetValue() : nullptr;
}

void CRecordedPositionVXClient::__ReleaseServerPosition(bool bQueue) {
    if (!m_pclServerPosition) return;
    if (bQueue && m_pclServerPosition->dwGetRefCount() == 1) {
        auto* pclAccess = dynamic_cast<CDataAccessVXClient*>(pclGetDataAccess());
        if (CNAVXConnection* pclSession = pclAccess ? pclAccess->pclGetNAVXConnection() : nullptr)
            m_pclServerPosition->xAddPositionObjectRefToFreeOnServer(pclSession);
    }
    m_pclServerPosition.Reset();
}

void CRecordedPositionVXClient::SetRecordedPositionServer(CRecordedPosition* pclPosition) {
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
    if (!pclOther) return;
    xInit(pclOther, true);
    if (pclOther->pclGetItemData()) SetItemAndDataAccess(pclOther->pclGetItemData(), 0);
    m_dwVTrouve = pclOther->m_dwVTrouve;
    m_dwVEnDehors = pclOther->m_dwVEnDehors;
    m_pclPendingServerPosition.Reset();
    m_pclServerPosition = pclOther->m_pclServerPosition;
}

CRecordedPositionVXClient* CRecordedPositionVXClient::vxpclGetCopy() {
    auto pclCopy = std::make_unique<CRecordedPositionVXClient>(nGetValueSize());
    pclCopy->_vxCopy(this);
    return pclCopy.release();
}
