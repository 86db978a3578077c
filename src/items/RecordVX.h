#pragma once

#include <algorithm>

#include "base/LittleEndian.h"
#include "items/Record.h"

class CTableDesc;

/// The bits of the first byte of a record image. A record that is neither deleted nor crossed out is active.
namespace recordstate {
inline constexpr uint8_t Deleted = 0x80;
inline constexpr uint8_t Crossed = 0x40;
inline constexpr uint8_t InTransaction = 0x20;
inline constexpr uint8_t Indexed = 0x10;
inline constexpr uint8_t Reserved = 0x0F;
}  // namespace recordstate

/// The record of a data file. Its buffer is the image that the file holds (docs/formats/record.md): a fixed header,
/// the null bitmap, then the values.
class CRecordVX : public CRecord {
public:
    static constexpr uint32_t FixedHeaderSize = 8;
    /// A deleted record keeps the next number of its chain in its values.
    static constexpr uint32_t nMinimumRecordDataSize = 8;

    /// Without an image until one is deserialised or copied into it.
    CRecordVX() = default;
    /// Active, zeroed, and no item null.
    CRecordVX(uint32_t nDataSize, uint32_t nItems, uint32_t nKeys);
    ~CRecordVX() override;

    /// The fixed header and the null bitmap.
    static constexpr uint32_t nGetHeaderSize(uint32_t nItems) {
        return FixedHeaderSize + nItems / 8 + (nItems % 8 != 0);
    }
    uint32_t nGetHeaderSize() const { return m_nHeaderSize; }
    uint32_t nGetItemNumber() const { return m_nItems; }
    uint32_t nGetSizeOnDisk() const final { return m_nHeaderSize + m_nValSize; }
    uint32_t nSizeOf() const override;

    // The header, in memory only.

    uint8_t byGetState() const { return *pGetBuffer(); }
    using CRecord::SetState;
    void SetState(uint8_t byState) { *pGetBuffer() = byState; }
    bool bIsActive() const final { return !(byGetState() & (recordstate::Deleted | recordstate::Crossed)); }
    bool bIsDeleted() const final { return byGetState() & recordstate::Deleted; }
    bool bIsCrossed() const final { return byGetState() & recordstate::Crossed; }
    bool bIsIndexed() const final { return byGetState() & recordstate::Indexed; }
    bool bIsInTransaction() const { return byGetState() & recordstate::InTransaction; }
    void SetAsActive() final { __ChangeState(recordstate::Deleted | recordstate::Crossed, 0); }
    /// A record is never both: each of these two clears the other's bit.
    void SetAsDeleted() final { __ChangeState(recordstate::Crossed, recordstate::Deleted); }
    void SetAsCrossed() final { __ChangeState(recordstate::Deleted, recordstate::Crossed); }
    void SetAsIndexed() final { __ChangeState(0, recordstate::Indexed); }
    void SetAsInTransaction() { __ChangeState(0, recordstate::InTransaction); }
    void UnsetAsDeleted() { __ChangeState(recordstate::Deleted, 0); }
    void UnsetAsCrossed() { __ChangeState(recordstate::Crossed, 0); }
    void UnsetAsIndexed() final { __ChangeState(recordstate::Indexed, 0); }
    void UnsetAsInTransaction() final { __ChangeState(recordstate::InTransaction, 0); }
    bool bValidHeader() const { return s_bValidState(byGetState()); }
    static constexpr bool s_bValidState(uint8_t byState) {
        using namespace recordstate;
        const int nKind = byState & ~InTransaction;
        return nKind == 0 || nKind == Indexed || nKind == Deleted || nKind == Crossed;
    }

    uint16_t nGetVersion() const { return LoadLE<uint16_t>(pGetBuffer() + VersionOffset); }
    void SetVersion(uint16_t wVersion) { StoreLE<uint16_t>(pGetBuffer() + VersionOffset, wVersion); }
    int32_t lGetTime() const { return LoadLE<int32_t>(pGetBuffer() + TimeOffset); }
    void SetTime(int32_t lTime) { StoreLE<int32_t>(pGetBuffer() + TimeOffset, lTime); }
    /// The next version and the present time.
    void Stamp();
    /// Of a deleted record.
    int64_t llGetNextDeleted() const { return LoadLE<int64_t>(m_pbyValues); }
    void SetNextDeleted(int64_t llRecNum);
    /// The fixed header.
    void vGetHeader(const void** ppHeader, uint32_t* pnSize) const final;
    void vSetHeader(const void* pHeader, uint32_t nSize) final;
    /// The fixed header and, from a deleted record, its link in the chain.
    void CopyHeader(const CRecordVX* pclOther);

    // Values.

    uint8_t* operator[](uint32_t nOffset) final { return m_pbyValues + nOffset; }
    const uint8_t* operator[](uint32_t nOffset) const final { return m_pbyValues + nOffset; }
    void vItemValueDefined(const CItem* pclItem, bool bDefined, int32_t nMemo) final;
    bool vbItemValueDefined(const CItem* pclItem) const final;
    uint8_t* vpbyGetNullValuesFlags() const final { return pGetBuffer() + FixedHeaderSize; }
    uint32_t vdwGetNullValuesSize() const final { return nGetHeaderSize(m_nItems) - FixedHeaderSize; }

    /// Sizes and values, whatever the states, versions and times.
    bool bSameContent(const CRecord* pclOther, bool bCompareNulls) const final;
    bool operator==(const CRecordVX& clOther) const { return bSameContent(&clOther, false); }
    [[nodiscard]] CRecordVX* vxpclGetClone(uint32_t dwOptions) const override;
    /// Between records of different sizes, copies what fits.
    void vxClone(const CRecord* pclSource, uint32_t dwOptions) override;

    // Reading, through the record's file and buffer. Each sets the offset. When the description, which may be null,
    // supports no null values, every item comes out defined.

    /// Throws CXException_EOF when the file ends before the record does.
    virtual void xRead(int64_t oOffset, const CTableDesc* pclTable);
    void xReadDeleted(int64_t oOffset, const CTableDesc* pclTable);
    void xReadHeader(int64_t oOffset, const CTableDesc* pclTable);
    /// Mends the header in the file, and puts a deleted record that is in no transaction at the head of the chain:
    /// the record number must be set. An invalid header stays as it is unless one of the two switches is on.
    void xReadAndCorrectRecord(int64_t oOffset, int64_t* pllFirstDeleted, bool bInvalidAsDeleted, bool bKeepInvalid,
                               const CTableDesc* pclTable);
    /// Takes a plain image of nGetSizeOnDisk bytes that the caller has read itself.
    void SetImage(const void* pImage, bool bNullSupported);

    // Writing at the record's offset. All but xWriteHeaderNoVersion stamp the record first.

    virtual void xWrite();
    void xWriteDeleted();
    void xWriteCrossed(bool bCrossed);
    void xWriteHeader();
    void xWriteHeaderNoVersion();
    /// Does nothing when the record is marked as indexed already.
    void xWriteHeaderAsIndexed();

    // Key values. A write to any item makes them all stale, and a composite key is computed at every request.

    using CRecord::vxDefineKeyValue;
    virtual void vxDefineKeyValue(const CDataAccess* pclAccess, const CItem* pclItem);
    void vxUndefineKeyValue(const CItem*) final { _InvalidateKeysValues(); }
    void vxUndefineAllKeyValue() final { _InvalidateKeysValues(); }
    /// Null for an item that is no key.
    const uint8_t* vxpGetKeyValue(const CDataAccess* pclAccess, const CItem* pclItem) const override;
    void vxCopyKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, uint8_t* pbyKey) const override;

    void vxCopyContext(CContext* pclContext, const CRecord* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    CRecordVX* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                uint32_t dwOptions) const override;

    bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) override;
    bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) const override;
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, void* pExtra) override;
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions) const override;
    static CRecordVX* pDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions);
    static CRecordVX* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, void* pExtra);

protected:
    /// Valid while its generation is the record's.
    struct stKeyValue {
        uint64_t nItem;  ///< CItem::nGetKeyValueIndice.
        uint64_t nGeneration = 0;
        uint32_t nKeySize = 0;
        CHeapPtr<uint8_t> pbyKey = nullptr;
    };

    void _InvalidateKeysValues() { ++m_nGeneration; }
    /// The cached key value of any item, computed when needed.
    const uint8_t* _xpGetKeyValue(const CDataAccess* pclAccess, const CItem* pclItem) const;
    /// The kept key when it is current, else one made into `pbyKey` and not kept.
    void _xCopyKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, uint8_t* pbyKey) const;
    /// Fills `*ppKey`, which it allocates when null.
    virtual void _vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey) const;
    /// Makes a record that has no image a clone of the source.
    void _xInitClone(const CRecordVX& clSource, uint32_t dwOptions);
    /// The bytes that an image like this record's takes.
    size_t _nGetImageBytes() const { return size_t{m_nHeaderSize} + std::max(m_nValSize, nMinimumRecordDataSize); }
    /// Gives a record that has no image the room for one, which belongs to the record's own block.
    void _SetImageRoom(uint8_t* pbyRoom, uint32_t nRoom) {
        m_pbyBuffer.reset(pbyRoom);
        m_pbyBuffer.get_deleter().nInlineRoom = nRoom;
    }

private:
    static constexpr uint32_t VersionOffset = 1;
    static constexpr uint32_t TimeOffset = 3;

    void __ChangeState(uint8_t byClear, uint8_t bySet) {
        SetState(static_cast<uint8_t>((byGetState() & ~byClear) | bySet));
    }
    void __xAllocateImage(uint32_t nHeaderSize, uint32_t nValSize, uint32_t nItems, uint32_t nKeys);
    void __xAllocateLike(const CRecordVX& clOther);
    void __SetAllDefined();
    bool __bFileIsPlain() const;
    void __xReadImage(int64_t oOffset, uint32_t nSize, bool bEndOfFile, const CTableDesc* pclTable);
    void __xWriteImage(uint32_t nSize);
    void __SerializeImage(CRZBuffer* pclBuffer) const;
    template <class Reader>
    bool __bDeserializeAfter(CRZBuffer* pclBuffer, Reader fnReadBase);

    uint32_t m_nHeaderSize = 0;
    uint32_t m_nItems = 0;
    uint32_t m_nKeys = 0;
    uint64_t m_nGeneration = 1;
    mutable std::vector<stKeyValue> m_tabKeyValues;
};
