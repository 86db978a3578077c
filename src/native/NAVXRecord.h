#pragma once

#include <cstdint>
#include <vector>

#include "base/DualRefCount.h"

class CAny;
class INADataSourceDescription;
class INAItemDescription;

/// The record that the engine and a native driver exchange: a field of null flags, one bit for each item stored in the
/// record (item 0 is the high bit of byte 0, and a set bit means that the item has a value), then the values laid out
/// as the description lays out a record of its table. A memo item holds an 8-byte reference: all zero for an empty
/// memo, all 0xFF for a null one.
///
/// A new record has no reference; it ends when both the engine's count and the drivers' count are back to 0. No
/// operation takes a lock: a record serves the thread of the access that holds it. The driver builds its own copy of
/// this class, so the layout of the fields and the order of the virtual operations are fixed.
class CNAVXRecord {
public:
    /// What xInit gives the items.
    enum class eINIT : int32_t { Empty = 0, Defaults = 1 };

    CNAVXRecord() = default;
    CNAVXRecord(const CNAVXRecord&) = delete;
    CNAVXRecord& operator=(const CNAVXRecord&) = delete;

    virtual ~CNAVXRecord() = default;
    /// A new record with a copy of the buffer, and no reference.
    virtual CNAVXRecord* xpclGetClone() const;
    /// Copies the bytes over the values, and gives every item a value.
    virtual void SetValues(const void* pValues, uint32_t nLength);
    /// An element of -1 is the whole item.
    virtual uint8_t* pbyGetItemValue(const INAItemDescription* piItem, int32_t nElement);
    virtual const uint8_t* pbyGetItemValue(const INAItemDescription* piItem, int32_t nElement) const;
    /// The bytes are in the item's stored form; at most `nLength` of them are read, and the rest of the element is
    /// zero. The item then has a value.
    virtual void SetItemValue(const INAItemDescription* piItem, const void* pBytes, uint32_t nLength, int32_t nElement);
    /// A null or empty value makes the element null. Converting needs the machine's rules on values.
    virtual void SetItemValue(const INAItemDescription* piItem, const CAny* pclValue, int32_t nElement);
    virtual void GetItemValue(CAny* pclValue, const INAItemDescription* piItem, int32_t nElement) const;
    /// Copies the element's bytes, its whole size.
    virtual void GetItemValue(void* pTarget, const INAItemDescription* piItem, int32_t nElement) const;
    virtual void SetItemValueDefined(const INAItemDescription* piItem, bool bDefined, int32_t nElement);
    virtual bool bItemValueDefined(const INAItemDescription* piItem, int32_t nElement) const;

    /// Lays the record out for the description, every item null; eINIT::Defaults then gives the items that are not
    /// composite keys their default values.
    void xInit(const INADataSourceDescription* piDescription, eINIT eInit);
    void SetTabItemValueDefined(const INAItemDescription* const* apiItems, uint32_t nCount, const uint32_t* anPhysical,
                                const bool* abDefined);
    /// Both records have the same layout.
    void Copy(const CNAVXRecord& clOther);
    bool bEquals(const CNAVXRecord& clOther) const;

    /// The serialised form: the total size, the item count and the flag-field size as little-endian 32-bit numbers,
    /// then the buffer. `nSize` is the room at `pBytes`, at least nGetSerializeSize.
    void Serialize(void* pBytes, uint32_t nSize) const;
    /// Replaces the buffer from `nSize` bytes of that form. A form that does not fit in them, or whose flag field is
    /// larger than its buffer, leaves the record as it is and throws err::NativeInternalError.
    void Deserialize(const void* pBytes, uint32_t nSize);
    uint32_t nGetSerializeSize() const { return nGetTotalSize() + nSerialHeaderSize; }
    uint32_t nGetSerializeValuesOffset() const { return m_nFlagFieldSize + nSerialHeaderSize; }

    uint32_t nGetTotalSize() const { return static_cast<uint32_t>(m_abyBuffer.size()); }
    uint32_t nGetValuesSize() const { return nGetTotalSize() - m_nFlagFieldSize; }
    uint32_t nGetFlagFieldSize() const { return m_nFlagFieldSize; }
    uint32_t nGetNumItems() const { return m_nItems; }
    uint8_t* pbyGetValues() { return m_abyBuffer.data() + m_nFlagFieldSize; }
    const uint8_t* pbyGetValues() const { return m_abyBuffer.data() + m_nFlagFieldSize; }
    uint8_t* pbyGetNullValuesFlags() { return m_abyBuffer.data(); }
    const uint8_t* pbyGetNullValuesFlags() const { return m_abyBuffer.data(); }

    void AddRef() { m_clReferences.AddRef(); }
    /// May end the record. Returns the count left.
    int32_t nRelease() { return __nEndIfLast(m_clReferences.stReleaseInternal()); }
    void ExternalAddRef() { m_clReferences.ExternalAddRef(); }
    int32_t nExternalRelease() { return __nEndIfLast(m_clReferences.stReleaseExternal()); }
    /// For CRef.
    void dwAddRef() { AddRef(); }
    uint32_t dwRelease() { return static_cast<uint32_t>(nRelease()); }

    /// The flag-field size of a record of `nItems` items.
    static constexpr uint32_t nFlagFieldSizeFor(uint32_t nItems) { return nItems == 0 ? 1 : (nItems - 1) / 8 + 1; }

    static constexpr uint32_t nSerialHeaderSize = 12;
    static constexpr uint32_t nMemoReferenceSize = 8;

private:
    void __Layout(uint32_t nItems, uint32_t nValuesSize);
    /// The element's bytes within the values, or nothing when they do not lie within them.
    uint8_t* __pbyElement(const INAItemDescription* piItem, int32_t nElement, uint32_t* pnSize);
    void __SetBit(const INAItemDescription* piItem, bool bOn);
    void _SetDefaultValue(const INAItemDescription* piItem);
    int32_t __nEndIfLast(CDualRefCount::stRelease stReleased) {
        if (stReleased.bLast) delete this;
        return static_cast<int32_t>(stReleased.dwCount);
    }

    CDualRefCount m_clReferences;
    std::vector<uint8_t> m_abyBuffer;
    uint32_t m_nItems = 0;
    uint32_t m_nFlagFieldSize = 1;
};

/// The value type of the language under which an item of a native type reads; 0 for a type that has none. An item of
/// the time type (11) reads as a time when its size is known and below 6, else as a date and time.
uint16_t ConverteItemToKLType(int32_t nNativeType, uint32_t nItemSize);
uint16_t ConverteItemToKLType(const INAItemDescription* piItem);
/// The native type of a language value type; 0 for one that has none.
int32_t ConvertKLTypeToeItem(uint16_t wType);
/// Converts a value in place. A text that becomes a date and time for an item of the time type is read as a time of
/// day on the initial date.
int nCastTo(CAny* pclValue, uint16_t wType, const INAItemDescription* piItem);
