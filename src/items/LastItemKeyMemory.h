#pragma once

#include "items/LastItem.h"

class CLastItemKeyMemoryLight : public CLastItemLight {
public:
    using CLastItemLight::CLastItemLight;

    CLastItemKeyMemoryLight* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                              uint32_t dwOptions) override;
    using CLastItemLight::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CLastItemKeyMemoryLight* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);

    int64_t m_oIndexPosition = -1;
    bool m_bValidIndexPosition = false;
};

/// The browse position on an item of a memory table: a rank in the item's memory index, which the index corrects at
/// every change. From a position or a light copy of another kind it takes only what all kinds have.
class CLastItemKeyMemory : public CLastItem {
public:
    explicit CLastItemKeyMemory(uint32_t nValueSize = 0) : CLastItem(nValueSize) {}

    ePOSITIONTYPE veGetType() const override { return ePOSITIONTYPE::KeyMemory; }
    void vSetVEndehors() override;
    CLastItemKeyMemory* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                         uint32_t dwOptions) override;
    CLastItemKeyMemory* vxpclGetCopyServer(const CVXClient* pclServer, CHashInfoCpyCtx* pclNewReferences) override;
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                        void* pExtra = nullptr) override;
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const override;
    void xInit(const CLastItem* pclOther, bool bWithBounds) override;
    void RecordPosition() override;
    void RewindPosition() override;
    void RecordPosition(CLastItemLight* pclLight) override;
    void RewindPosition(const CLastItemLight* pclLight) override;
    bool _xbEquals(const void* pKey, uint32_t nSize, bool bGivenKey) const override;
    bool _xbInRange(const void* pKey, uint32_t nSize, bool bGivenKey) const override;
    bool bTestsOwnEntry() const override { return true; }
    using CLastItem::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CLastItemKeyMemory* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);

    static CLastItemKeyMemory* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                              void* pExtra = nullptr);

    void SetIndexMemoryPosition(int64_t oPosition, bool bValid) {
        m_oIndexPosition = oPosition;
        m_bValidIndexPosition = bValid;
    }
    int64_t oGetIndexMemoryPosition() const { return m_oIndexPosition; }
    void SetInvalidIndexPosition() { m_bValidIndexPosition = false; }
    /// False once the entry has been deleted: the rank is then that of the entry that followed it.
    bool bValidIndexPosition() const { return m_bValidIndexPosition; }

private:
    /// What the tests compare in the record that the position stands on.
    bool xbGetOwnValue(const void** ppValue, uint32_t* pnSize) const;
    void CopyRanks(const CLastItemKeyMemory& clSource);

    int64_t m_oIndexPosition = -1;
    int64_t m_oRecordedIndexPosition = -1;
    bool m_bValidIndexPosition = false;
    bool m_bRecordedValidIndexPosition = false;  ///< not serialised
};
