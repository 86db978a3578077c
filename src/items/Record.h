#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/RZUnknown.h"
#include "base/Ref.h"
#include "base/XMalloc.h"
#include "storage/Options.h"

class CAny;
class CContext;
class CDataAccess;
class CHashTableBounce;
class CItem;
class CItemData;
class CMemo;
class CRZBuffer;
class CVXClient;
class CXFile;
class ICopyContextInfo;

/// The form of a text given as raw bytes. Without a flag it is 8-bit for a text item and wide for a Unicode one.
namespace valueflag {
inline constexpr uint32_t Ansi = 0x01;
inline constexpr uint32_t Wide = 0x02;
inline constexpr uint32_t UTF16 = 0x20;
}  // namespace valueflag

/// What a clone takes beside the header and the null bitmap.
namespace recordclone {
inline constexpr uint32_t Memos = 1;
inline constexpr uint32_t Identity = 2;  ///< The record number and the file offset.
inline constexpr uint32_t Values = 4;
inline constexpr uint32_t All = Memos | Identity | Values;
}  // namespace recordclone

/// The options of CRecord::bDeserializeCS.
namespace recordread {
inline constexpr uint32_t DropMemos = 0x400;
inline constexpr uint32_t WithMemos = 0x800;  ///< The form holds a memo list.
}  // namespace recordread

/// The image of a record: a block of the C heap, or room that came with the record's own block and goes with it.
struct CRecordImageDeleter {
    uint32_t nInlineRoom = 0;
    void operator()(uint8_t* pbyImage) const noexcept {
        if (nInlineRoom == 0) XMALLOC_Del_(pbyImage);
    }
};

class CRecordE : public CRZUnknown {
public:
    // Bits of the state of a memo.
    static constexpr uint8_t MemoFileDataRead = 0x80;
    static constexpr uint8_t MemoUserDataDefined = 0x40;

    struct _stMEMODEFINE {
        CRef<CMemo> pclMemo;
        uint8_t byState = 0;
    };
};

/// One record in memory: its item values as the file lays them out, its number, and its memos. It belongs to one data
/// access at a time and has no lock. Its reference count starts at 0, also for the records that it makes.
///
/// Elements count from 0; -1 is the whole array. Reading or writing an item that does not lie within the values throws.
class CRecord : public CRecordE {
public:
    /// The record number and the file offset of a record that has none.
    static constexpr int64_t None = -1;

    CRecord();
    explicit CRecord(uint32_t nValSize);
    CRecord(const CRecord&) = delete;
    CRecord& operator=(const CRecord&) = delete;
    ~CRecord() override;

    virtual uint32_t nGetSizeOnDisk() const { return m_nValSize; }
    virtual void vReset() {}
    /// The memory held, memos included.
    virtual uint32_t nSizeOf() const = 0;

    // Null values. Making an item null also zeroes it or, for a memo, drops that entry of the memo list.
    virtual void vItemValueDefined(const CItem* pclItem, bool bDefined, int32_t nMemo) = 0;
    virtual bool vbItemValueDefined(const CItem* pclItem) const = 0;
    virtual uint8_t* vpbyGetNullValuesFlags() const = 0;
    virtual uint32_t vdwGetNullValuesSize() const = 0;

    // The state, in memory only.
    virtual bool bIsActive() const = 0;
    virtual bool bIsDeleted() const = 0;
    virtual bool bIsCrossed() const = 0;
    virtual bool bIsIndexed() const = 0;
    virtual void SetAsActive() = 0;
    virtual void SetAsDeleted() = 0;
    virtual void SetAsCrossed() = 0;
    virtual void SetAsIndexed() = 0;
    virtual void UnsetAsIndexed() = 0;
    virtual void vGetHeader(const void** ppHeader, uint32_t* pnSize) const;
    virtual void vSetHeader(const void* /*pHeader*/, uint32_t /*nSize*/) {}
    virtual void UnsetAsInTransaction() {}

    // Copies, by `recordclone::` bits. A new record shares this one's file and buffer.
    [[nodiscard]] virtual CRecord* vxpclGetClone(uint32_t dwOptions) const = 0;
    virtual void vxClone(const CRecord* pclSource, uint32_t dwOptions) = 0;
    virtual bool bSameContent(const CRecord* pclOther, bool bCompareNulls) const = 0;

    /// Stores raw bytes into one element, cut to its size, and makes the item not null. The flags are `valueflag::`
    /// bits. The size counts bytes; 0 stands for a terminated text, an empty binary, or a whole fixed-size value.
    virtual void vxSetItemValue(const CItem* pclItem, uint32_t dwFlags, const void* pValue, uint32_t nSize,
                                int32_t nElement);
    /// Converts the value to the item's type, or throws err::ValueNotConvertible. A null value makes the item null.
    virtual void vxSetItemValue(const CItem* pclItem, const CAny* pValue, int32_t nElement, int32_t nMemo);
    /// The value never comes out null: ask vbItemValueDefined. The flags are not used.
    virtual void vGetItemValue(CAny* pValue, uint32_t dwFlags, const CItem* pclItem, int32_t nElement) const;
    virtual void vGetItemValue(void* pTarget, uint32_t dwFlags, const CItem* pclItem, int32_t nElement) const;
    virtual void vxSetAllSubItemsValues(const CItem* pclItem, const void* pValues);

    // The cache of key values. Whoever writes through an address that the record gave undefines the item's value.
    virtual void vxDefineKeyValue(const CItem* /*pclItem*/) {}
    virtual void vxUndefineKeyValue(const CItem* /*pclItem*/) {}
    virtual void vxUndefineAllKeyValue() {}
    /// The key form of the item. The bytes are the record's, and stay until that item's are asked for again.
    virtual const uint8_t* vxpGetKeyValue(const CDataAccess* /*pclAccess*/, const CItem* /*pclItem*/) const {
        return nullptr;
    }
    /// The same bytes into `pbyKey`, which holds the item's key size, without the record keeping them; zeros for
    /// an item that has no key form.
    virtual void vxCopyKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, uint8_t* pbyKey) const;

    /// Writes the reference that stands for no memo.
    virtual void vxSetNullMemo(const CItem* pclItem, const CDataAccess* pclAccess);
    /// -1 gives element 0.
    virtual void* vpGetValue(const CItem* pclItem, int32_t nElement) const;
    virtual void vxCopyValueTo(const CItem* pclItem, void* pTarget, uint32_t* pnSize, int32_t nElement) const;
    /// The address of a byte of the values; the offset is not checked.
    virtual uint8_t* operator[](uint32_t nOffset) = 0;
    virtual const uint8_t* operator[](uint32_t nOffset) const = 0;

    virtual void vxCopyContext(CContext* pclContext, const CRecord* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CRecord* vxpclCopyContext(CContext*, CHashTableBounce*, ICopyContextInfo*, uint32_t /*dwOptions*/) const {
        return nullptr;
    }

    // The serialised forms (docs/formats/record.md). The readers start after the first tag, and throw a CXError on a
    // form that is cut short or inconsistent.
    virtual bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions);
    virtual bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) const;
    virtual bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, void* pExtra);
    virtual bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions) const;

    /// Neither is owned.
    void SetFile(CXFile* pclFile, CRZBuffer* pclBuffer) {
        m_pclFile = pclFile;
        m_pclFileBuffer = pclBuffer;
    }
    CXFile* pclGetFile() const { return m_pclFile; }
    CRZBuffer* pclGetFileBuffer() const { return m_pclFileBuffer; }
    void SetOffset(int64_t oOffset) { m_oOffset = oOffset; }
    int64_t oGetOffset() const { return m_oOffset; }
    void SetRecNum(int64_t llRecNum) { m_llRecNum = llRecNum; }
    int64_t llGetRecNum() const { return m_llRecNum; }
    int64_t* pllGetRecNum() { return &m_llRecNum; }
    _eVRECORDSTATE eGetState() const;
    void SetState(_eVRECORDSTATE eState);

    /// The whole image, header first.
    uint8_t* pGetBuffer() const { return m_pbyBuffer.get(); }
    /// The values alone, and their size.
    uint8_t* pbyGetValues() const { return m_pbyValues; }
    uint32_t nGetValSize() const { return m_nValSize; }
    /// The stored bytes of an element or of the whole array; those of one binary come without their length.
    std::span<const uint8_t> __GetItemPtrAndSize(const CItem* pclItem, int32_t nElement) const;
    /// The room of an element or of the whole array.
    std::span<uint8_t> xabyGetItemPlace(const CItem* pclItem, int32_t nElement) const;

    /// The client caches that hold the record, counted under their own lock.
    void __AddCacheRef() { ++m_nCacheRefs; }
    uint32_t __dwReleaseCacheRef() { return --m_nCacheRefs; }

    // The memo list, by memo index. Setting an entry grows it; past its end everything reads as empty.

    uint32_t nGetTabMemoSize() const { return static_cast<uint32_t>(m_tabMemos.size()); }
    CMemo* pclGetMemo(uint32_t i) const { return i < nGetTabMemoSize() ? m_tabMemos[i].pclMemo.get() : nullptr; }
    /// With `bCreate`, an empty entry gets a new memo from the table of the access. Adds no reference for the caller.
    CMemo* xpclGetMemo(const CDataAccess* pclAccess, uint32_t i, bool bCreate);
    /// Takes a reference, and keeps the state.
    void SetMemo(uint32_t i, CMemo* pclMemo);
    uint8_t byGetMemoDefine(uint32_t i) const { return i < nGetTabMemoSize() ? m_tabMemos[i].byState : 0; }
    bool bMemoDefined(uint32_t i) const { return byGetMemoDefine(i) != 0; }
    bool bFileDataRead(uint32_t i) const { return byGetMemoDefine(i) & MemoFileDataRead; }
    bool bUserDataDefined(uint32_t i) const { return byGetMemoDefine(i) & MemoUserDataDefined; }
    void SetFileDataRead(uint32_t i);
    void SetUserDataDefined(uint32_t i);
    void UnsetFileDataRead(uint32_t i);
    void UnsetUserDataDefined(uint32_t i);
    /// Releases the memo. The state stays, but for the read mark with `bClearRead`.
    void DestroyMemo(uint32_t i, bool bClearRead);
    void DestroyMemo(const CItemData* pclItemData);
    void DestroyAllMemo(bool bClearRead);
    /// Moves the memo and the state of an entry of the source here.
    void CopyMemo(CRecord* pclSource, uint32_t nSourceIndex, uint32_t nIndex);

protected:
    using MemoList = std::vector<_stMEMODEFINE>;

    static void _xpclCopyMemoList(MemoList* ptabTarget, const MemoList* ptabSource);
    uint32_t _dwSizeOfMemos() const;
    _stMEMODEFINE& _stGrowMemoList(uint32_t i);

    std::unique_ptr<uint8_t, CRecordImageDeleter> m_pbyBuffer;
    uint8_t* m_pbyValues = nullptr;  ///< Within the buffer, which holds `m_nValSize` bytes from there.
    uint32_t m_nValSize = 0;
    int64_t m_llRecNum = None;
    MemoList m_tabMemos;
    CXFile* m_pclFile = nullptr;
    CRZBuffer* m_pclFileBuffer = nullptr;
    int64_t m_oOffset = None;
    uint32_t m_nCacheRefs = 0;
};
