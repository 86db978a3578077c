#pragma once

#include "items/LastItem.h"

class CNode;

/// An entry of a B-tree, as a position remembers it. The tree finds it again by its key and record number.
struct stBTreePlace {
    int64_t oLeafOffset = -1;  ///< -1 on no entry
    uint32_t dwLeafVersion = 0;
    std::vector<uint8_t> abyKey;  ///< empty until a key is stored
    int64_t llLeafRecNum = recnum::None;
};

class CLastItemKeyBTreeLight : public CLastItemLight {
public:
    explicit CLastItemKeyBTreeLight(uint32_t nValueSize = 0) : CLastItemLight(nValueSize) {
        m_stPlace.abyKey.resize(nValueSize);
    }

    CLastItemKeyBTreeLight* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions) override;
    using CLastItemLight::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CLastItemKeyBTreeLight* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);

    stBTreePlace m_stPlace;
};

/// The browse position on a key of a local file set. Its value size is at least the key's size. From a position or a
/// light copy of another kind it takes only what all kinds have.
class CLastItemKeyBTree : public CLastItem {
public:
    explicit CLastItemKeyBTree(uint32_t nValueSize = 0) : CLastItem(nValueSize) {}

    /// The key of the entry; null before the first.
    const void* pGetValue() const override { return m_stPlace.abyKey.empty() ? nullptr : m_stPlace.abyKey.data(); }
    void vSetVEndehors() override;
    CLastItemKeyBTree* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                        uint32_t dwOptions) override;
    void vxCopyServer(const CVXClient* pclServer, CRecordedPosition* pclSource,
                      CHashInfoCpyCtx* pclNewReferences) override;
    CLastItemKeyBTree* vxpclGetCopyServer(const CVXClient* pclServer, CHashInfoCpyCtx* pclNewReferences) override;
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                        void* pExtra = nullptr) override;
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const override;
    void xInit(const CLastItem* pclOther, bool bWithBounds) override;
    void xInitFromMemory(CItemData* pclItemData, const CLastItemKeyMemory* pclOther) override;
    void RecordPosition() override;
    void RewindPosition() override;
    void RecordPosition(CLastItemLight* pclLight) override;
    void RewindPosition(const CLastItemLight* pclLight) override;
    bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) override;
    bool _xbEquals(const void* pKey, uint32_t nSize, bool bGivenKey) const override;
    bool _xbInRange(const void* pKey, uint32_t nSize, bool bGivenKey) const override;
    bool bTestsOwnEntry() const override { return true; }
    using CLastItem::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CLastItemKeyBTree* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);

    static CLastItemKeyBTree* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                             void* pExtra = nullptr);

    void xSetBTreePosition(const CNode* pclLeaf, uint32_t nEntry);
    /// Stores a key, cut to the value size; nothing for null.
    void xSetValue(const void* pKey, uint32_t nSize);
    bool bInRange() const { return _xbInRange(nullptr, UnknownSize, false); }

    int64_t oGetLeafOffset() const { return m_stPlace.oLeafOffset; }
    void SetLeafOffset(int64_t oOffset) { m_stPlace.oLeafOffset = oOffset; }
    uint32_t dwGetLeafVersion() const { return m_stPlace.dwLeafVersion; }
    void SetLeafVersion(uint32_t dwVersion) { m_stPlace.dwLeafVersion = dwVersion; }
    /// The position's record number when the entry's is not known.
    int64_t llGetLeafRecNum() const {
        return m_stPlace.llLeafRecNum == recnum::None ? llGetRecNum() : m_stPlace.llLeafRecNum;
    }
    void SetLeafRecNum(int64_t llRecord) { m_stPlace.llLeafRecNum = llRecord; }

private:
    void xAllocateKeys();
    void xFitKeys();
    uint32_t nGetOwnKeySize() const;
    void xTakePlace(const stBTreePlace& stSource);

    // Either both have a key, of the value size, or neither has.
    stBTreePlace m_stPlace;
    stBTreePlace m_stRecordedPlace;
};
