#pragma once

#include "items/RecordedPosition.h"

/// The saved position of a whole table access: one member for each item that a browse or a filter has touched.
class CRecordedPositionList : public CRecordedPosition {
public:
    /// The first byte of the client/server form.
    static constexpr uint8_t Tag = 26;

    ePOSITIONTYPE veGetType() const override { return ePOSITIONTYPE::List; }
    void Deactivate() override;
    void vUnvalidate() override;
    void vSetVEndehors() override;
    /// Takes a reference.
    void xAdd(CRecordedPosition* pclMember) override;
    int32_t nGetNumPosition() const override { return static_cast<int32_t>(m_apclMembers.size()); }
    CRecordedPosition* pclGetPosition(int32_t nIndex) override { return m_apclMembers[nIndex].get(); }

    CRecordedPositionList* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                            uint32_t dwOptions) override;
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) override;
    /// Starts after the tag.
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                        void* pExtra = nullptr) override;
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const override;
    using CRecordedPosition::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CRecordedPositionList* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);

private:
    std::vector<CRef<CRecordedPosition>> m_apclMembers;
};
