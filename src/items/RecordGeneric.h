#pragma once

#include "items/RecordVX.h"

class CTableVX;

/// The record of memory tables, result sets and native tables. It remembers the record that it was made from, and has
/// a key value for every item, key or not.
class CRecordGeneric final : public CRecordVX {
public:
    CRecordGeneric() = default;
    CRecordGeneric(uint32_t nDataSize, uint32_t nItems) : CRecordVX(nDataSize, nItems, nItems) {}
    CRecordGeneric(uint32_t nDataSize, uint32_t nItems, uint32_t nKeys) : CRecordVX(nDataSize, nItems, nKeys) {}
    ~CRecordGeneric() override;

    // A clone takes its image in its own block: one allocation, freed with the record.
    static void* operator new(size_t nSize) { return XXMALLOC_pNew_(nSize); }
    static void* operator new(size_t nSize, uint32_t nImageRoom) { return XXMALLOC_pNew_(nSize + nImageRoom); }
    static void operator delete(void* pBlock) noexcept { XMALLOC_Del_(pBlock); }
    static void operator delete(void* pBlock, uint32_t) noexcept { XMALLOC_Del_(pBlock); }

    void SetOriginalRecNum(int64_t llRecNum) { m_llOriginalRecNum = llRecNum; }
    int64_t llGetOriginalRecNum() const { return m_llOriginalRecNum; }
    void SendRec() { m_dwFlags |= FlagSent; }
    bool bIsSent() const { return m_dwFlags & FlagSent; }
    /// Binds the record to the table's data file and its buffer, or to none when it has no data file.
    void SetFileFic(CTableVX* pclTable);

    [[nodiscard]] CRecordGeneric* vxpclGetClone(uint32_t dwOptions) const override;
    /// The source may be a plain data-file record.
    void vxClone(const CRecord* pclSource, uint32_t dwOptions) override;
    const uint8_t* vxpGetKeyValue(const CDataAccess* pclAccess, const CItem* pclItem) const override {
        return _xpGetKeyValue(pclAccess, pclItem);
    }
    void vxCopyKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, uint8_t* pbyKey) const override {
        _xCopyKeyValue(pclAccess, pclItem, pbyKey);
    }

    void vxCopyContext(CContext* pclContext, const CRecord* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    CRecordGeneric* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                     uint32_t dwOptions) const override;

    // A form has two tags, this class's and that of CRecordVX. The readers start between them.
    bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) override;
    bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) const override;
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, void* pExtra) override;
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions) const override;
    static CRecordGeneric* pDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions);
    static CRecordGeneric* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, void* pExtra);

private:
    static constexpr uint32_t FlagSent = 1;

    void _vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey) const override;
    void __CopyOrigin(const CRecord* pclSource);

    int64_t m_llOriginalRecNum = None;
    uint32_t m_dwFlags = 0;
};
