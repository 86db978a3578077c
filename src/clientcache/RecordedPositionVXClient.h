#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "client/Reconnectable.h"
#include "items/LastItem.h"

/// A saved position of a server data access along one item. It wraps the position object that the server sent for the
/// record and answers the browse questions from it; the server's object is queued for release when the last holder
/// lets it go.
class CRecordedPositionVXClient : public IReconnectable, public CLastItem {
public:
    /// `nKeySize` is the size of the item's key, as for any browse position.
    explicit CRecordedPositionVXClient(uint32_t nKeySize = 0);
    ~CRecordedPositionVXClient() override;

    ePOSITIONTYPE veGetType() const override { return ePOSITIONTYPE::Server; }
    const void* pGetValue() const override;
    void Deactivate() override;
    void vUnvalidate() override;
    void vSetVEndehors() override;
    void vForgetSearch() override;
    void _vxCopy(const CRecordedPosition* pclSource) override;
    CRecordedPositionVXClient* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) override;
    /// A new position on the same key, which nobody holds yet.
    virtual CRecordedPositionVXClient* vxpclGetCopy();
    using CLastItem::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CRecordedPositionVXClient* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);

    void vxReconnect(CReconnectInfo* pclInfo) override;
    void vxReconnectPatch(CReconnectInfo* pclInfo, CRZBuffer* pclAnswer) override;
    uint32_t veGetReconnectID() override { return reconnect::Position; }

    /// Takes a reference on the server's position; the record number becomes its own.
    void SetRecordedPositionServer(CRecordedPosition* pclPosition);
    CRecordedPosition* pclGetRecordedPositionServer() const { return m_pclServerPosition.get(); }
    void SetDataAccessPosition(bool bFound, bool bOut) {
        m_dwVTrouve = bFound;
        m_dwVEnDehors = bOut;
    }
    bool bGetVTrouve() const { return m_dwVTrouve != 0; }
    bool bGetVEnDehors() const { return m_dwVEnDehors != 0; }

private:
    /// Queues the server's object for release when this is its last holder, unless told not to.
    void __ReleaseServerPosition(bool bQueue);

    CRef<CRecordedPosition> m_pclPendingServerPosition;
    CRef<CRecordedPosition> m_pclServerPosition;
    uint32_t m_dwVTrouve = 0;
    uint32_t m_dwVEnDehors = 1;
};
