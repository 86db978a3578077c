// One node of a B-tree, held as its plain image (docs/formats/index-nodes.md).
#pragma once

#include <cstdint>
#include <memory>

#include "base/LittleEndian.h"
#include "base/RZUnknown.h"
#include "index/KeyOrder.h"

/// What all the nodes of a tree have in common.
struct stNodeLayout {
    uint32_t dwTreeId = 0;  ///< drawn when the tree is made
    uint32_t nNodeSize = 0;
    uint16_t wKeySize = 0;
    uint8_t nRecordWidth = 4;
    uint8_t nWeightWidth = 0;

    bool operator==(const stNodeLayout&) const = default;
};

/// A point between two entries: before the pair (key, record), with keys compared over `nSize` bytes.
struct stKeyProbe {
    const void* pKey;
    uint32_t nSize;
    int64_t llRecord;

    static stKeyProbe BeforeKey(const void* pKey, uint32_t nSize) { return {pKey, nSize, INT64_MIN}; }
    static stKeyProbe AfterKey(const void* pKey, uint32_t nSize) { return {pKey, nSize, INT64_MAX}; }
    static stKeyProbe Start() { return BeforeKey("", 0); }
    static stKeyProbe End() { return AfterKey("", 0); }
};

/// Every entry begins with a key and a record number. In a leaf an optional weight follows. In an inner node the pair
/// is the least that the child may hold (the first entry's has no meaning), followed by the child's offset and by the
/// approximate number of entries below it.
class CNode : public CRZUnknown {
public:
    static constexpr int64_t NoNode = -1;
    static constexpr uint32_t PlainHeaderSize = 32;
    static constexpr uint32_t HeaderSize = 36;
    static constexpr uint8_t LeafLevel = 0;

    /// The width of a record number.
    static constexpr uint32_t __nGetSizeOfOffset(bool bHugeFile) { return bHugeFile ? 8 : 4; }
    static uint32_t s_nGetNodeSize(uint32_t nKeySize);

    /// The image is still to be filled, by Reset or from the file.
    CNode(const stNodeLayout& stLayout, int64_t oOffset);
    /// Makes it empty and unlinked.
    void Reset(uint8_t nLevel);

    int64_t oGetOffset() const { return m_oOffset; }
    const stNodeLayout& stGetLayout() const { return m_stLayout; }
    uint32_t nGetKeySize() const { return m_stLayout.wKeySize; }
    uint8_t nGetLevel() const { return m_abyImage[LevelField]; }
    bool bIsLeaf() const { return nGetLevel() == LeafLevel; }
    uint32_t nGetCount() const { return LoadLE<uint16_t>(&m_abyImage[CountField]); }
    uint32_t nGetCapacity() const { return (m_stLayout.nNodeSize - HeaderSize) / m_nEntrySize; }
    uint32_t nGetUsedSize() const { return HeaderSize + nGetCount() * m_nEntrySize; }
    /// Changed by every write.
    uint32_t dwGetWriteCounter() const { return LoadLE<uint32_t>(&m_abyImage[CounterField]); }
    /// The neighbours of a leaf.
    int64_t oGetPrevious() const { return LoadLE<int64_t>(&m_abyImage[PreviousField]); }
    int64_t oGetNext() const { return LoadLE<int64_t>(&m_abyImage[NextField]); }
    void SetPrevious(int64_t oNode) { StoreLE<int64_t>(&m_abyImage[PreviousField], oNode); }
    void SetNext(int64_t oNode) { StoreLE<int64_t>(&m_abyImage[NextField], oNode); }

    const uint8_t* pbyGetKey(uint32_t nEntry) const { return pbyEntry(nEntry); }
    /// The record number of an entry.
    int64_t __oGetKeyOffset(uint32_t nEntry) const {
        const uint8_t* pbyField = pbyEntry(nEntry) + m_stLayout.wKeySize;
        return m_stLayout.nRecordWidth == 8 ? LoadLE<int64_t>(pbyField) : LoadLE<uint32_t>(pbyField);
    }
    int64_t llGetWeight(uint32_t nEntry) const {
        return m_stLayout.nWeightWidth ? LoadLE<int64_t>(pbyAfterPair(nEntry)) : 0;
    }
    int64_t oGetChild(uint32_t nEntry) const { return LoadLE<int64_t>(pbyAfterPair(nEntry)); }
    int64_t llGetChildTotal(uint32_t nEntry) const { return LoadLE<int64_t>(pbyAfterPair(nEntry) + 8); }
    void SetChildTotal(uint32_t nEntry, int64_t llTotal) { StoreLE<int64_t>(pbyAfterPair(nEntry) + 8, llTotal); }
    /// The entries of a leaf, or the sum of the children's totals.
    int64_t llGetTotal() const;

    /// The first entry from `nFrom` on that lies after the probe; the count when there is none.
    uint32_t nFind(const CKeyOrder& clOrder, const stKeyProbe& stProbe, uint32_t nFrom = 0) const;

    // The caller has checked that there is room.
    void InsertEntry(uint32_t nEntry, const void* pKey, int64_t llRecord, int64_t llWeight);
    /// The entry takes the first pair and the total of `clChild`.
    void InsertChild(uint32_t nEntry, const CNode& clChild);
    void RemoveEntry(uint32_t nEntry);
    /// Moves the entries from `nFrom` on into an empty node of the same level.
    void MoveTailTo(uint32_t nFrom, CNode& clTarget);

    // The image, for the store.
    uint8_t* pbyGetImage() const { return m_abyImage.get(); }
    /// Takes up the plain header now in the image. False unless it is that of this tree's node at this offset.
    bool bAcceptHeader();
    /// Sets the write counter and the checksum.
    void Seal(uint32_t dwWriteCounter);
    bool bChecksumHolds() const;
    /// Of a plain image: false when the totals of an inner node's children are negative or add up to more entries than
    /// a file can hold, which only damage gives. Sums of totals then stay far within 64 bits.
    bool bTotalsPossible() const;

private:
    friend class CBlockCache;

    static constexpr uint32_t TreeIdField = 0;
    static constexpr uint32_t CounterField = 4;
    static constexpr uint32_t PlaceField = 8;
    static constexpr uint32_t CountField = 12;
    static constexpr uint32_t LevelField = 14;
    static constexpr uint32_t PreviousField = 16;
    static constexpr uint32_t NextField = 24;
    static constexpr uint32_t ChecksumField = 32;

    uint8_t* pbyEntry(uint32_t nEntry) const { return m_abyImage.get() + HeaderSize + nEntry * m_nEntrySize; }
    uint8_t* pbyAfterPair(uint32_t nEntry) const {
        return pbyEntry(nEntry) + m_stLayout.wKeySize + m_stLayout.nRecordWidth;
    }
    void SetCount(uint32_t nCount) { StoreLE<uint16_t>(&m_abyImage[CountField], static_cast<uint16_t>(nCount)); }
    void OpenEntry(uint32_t nEntry, const void* pKey, int64_t llRecord);
    void ChooseEntrySize();
    uint32_t dwGetPlace() const;
    uint32_t dwComputeChecksum() const;

    stNodeLayout m_stLayout;
    int64_t m_oOffset;
    uint32_t m_nEntrySize = 1;
    std::unique_ptr<uint8_t[]> m_abyImage;  ///< zeros after the last entry

    // Under the block cache's lock.
    uint64_t m_llCacheOwner = 0;
    CNode* m_pclNextInBucket = nullptr;
    CNode* m_pclPreviousOfOwner = nullptr;
    CNode* m_pclNextOfOwner = nullptr;
    bool m_bRecentlyUsed = false;
};
