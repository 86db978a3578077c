/*
 * Lays out, searches and changes the image of one B-tree node: a fixed header, then entries of
 * equal size in key order with zeros behind them. The entry size depends on the level held in the
 * image, so Reset or bAcceptHeader has to run before entries are touched. Insertions, removals and
 * splits shift bytes in place and keep the count in step. Seal then stamps the image for writing,
 * while bAcceptHeader, bChecksumHolds and bTotalsPossible judge one that was read.
 */
#include "index/Node.h"

#include <algorithm>
#include <bit>

#include "storage/Checksum.h"

namespace {

constexpr uint32_t SmallestNodeSize = 4096;
constexpr uint32_t FewestChildren = 7;
// The child's offset and its total, eight bytes each.
constexpr uint32_t ChildFieldsSize = 16;
/// A huge file holds fewer than 2^56 bytes, and an entry takes 5 at least.
constexpr int64_t MostEntries = int64_t{1} << 54;
/// Below this many entries a search goes by halves from the start.
constexpr uint32_t GuessedFrom = 32;

/// The first `nSize` bytes (at most 8) as a number that orders as they do.
uint64_t llLeadOf(const uint8_t* pbyKey, uint32_t nSize) {
    // Missing bytes count as zeros, with the first byte the most significant: the two bytes 12 34
    // (hex) give 0x1234000000000000.
    uint64_t llLead = 0;
    for (uint32_t n = 0; n < sizeof llLead; ++n) llLead = llLead << 8 | (n < nSize ? pbyKey[n] : 0);
    return llLead;
}

}  // namespace

// Reckons with the widest record number, so the size follows from the key size alone and
// xReadAnchor can check it. A key of 8 bytes needs 36 + 7 * 32 = 260 bytes and gets 4096; one of
// 600 needs 4404 and gets 8192.
uint32_t CNode::s_nGetNodeSize(uint32_t nKeySize) {
    const uint32_t nLargestEntry = nKeySize + __nGetSizeOfOffset(true) + ChildFieldsSize;
    return std::max(SmallestNodeSize, std::bit_ceil(HeaderSize + FewestChildren * nLargestEntry));
}

CNode::CNode(const stNodeLayout& stLayout, int64_t oOffset)
    : m_stLayout(stLayout),
      m_oOffset(oOffset),
      m_abyImage(std::make_unique_for_overwrite<uint8_t[]>(stLayout.nNodeSize)) {}

void CNode::Reset(uint8_t nLevel) {
    std::memset(m_abyImage.get(), 0, m_stLayout.nNodeSize);
    StoreLE<uint32_t>(&m_abyImage[TreeIdField], m_stLayout.dwTreeId);
    StoreLE<uint32_t>(&m_abyImage[PlaceField], dwGetPlace());
    m_abyImage[LevelField] = nLevel;
    SetPrevious(NoNode);
    SetNext(NoNode);
    ChooseEntrySize();
}

// Reads the level from the image, so it must run again whenever that byte is replaced.
void CNode::ChooseEntrySize() {
    const uint32_t nPairSize = uint32_t{m_stLayout.wKeySize} + m_stLayout.nRecordWidth;
    m_nEntrySize = nPairSize + (bIsLeaf() ? m_stLayout.nWeightWidth : ChildFieldsSize);
}

uint32_t CNode::dwGetPlace() const {
    return static_cast<uint32_t>(m_oOffset / SmallestNodeSize);
}

// Adds as unsigned numbers, whose overflow is defined.
int64_t CNode::llGetTotal() const {
    if (bIsLeaf()) return nGetCount();
    uint64_t llTotal = 0;
    for (uint32_t nEntry = 0; nEntry < nGetCount(); ++nEntry) llTotal += static_cast<uint64_t>(llGetChildTotal(nEntry));
    return static_cast<int64_t>(llTotal);
}

uint32_t CNode::nFind(const CKeyOrder& clOrder, const stKeyProbe& stProbe, uint32_t nFrom) const {
    uint32_t nTo = nGetCount();
    // Equal keys are ordered by record number. A probe with INT64_MIN therefore stops at the first
    // entry with its key, and one with INT64_MAX goes past the last.
    const auto bBefore = [&](uint32_t nEntry) {
        const int nOrder = clOrder.nCompare(pbyEntry(nEntry), stProbe.pKey, stProbe.nSize);
        return nOrder < 0 || (nOrder == 0 && __oGetKeyOffset(nEntry) < stProbe.llRecord);
    };
    // A binary search over a large node waits for a line of its image at each of its first probes. Keys that compare
    // as bytes spread their first bytes over the node, so those tell about where the probe falls; the search gallops
    // from there to the entries around it. Whatever the guess, the answer is the same: the first entry from `nFrom` on
    // that does not lie before the probe.
    if (nTo - nFrom >= GuessedFrom && !clOrder.bIsCollated() && stProbe.nSize > 0) {
        const uint32_t nLead = std::min<uint32_t>({m_stLayout.wKeySize, stProbe.nSize, sizeof(uint64_t)});
        const uint64_t llFirst = llLeadOf(pbyEntry(nFrom), nLead);
        const uint64_t llLast = llLeadOf(pbyEntry(nTo - 1), nLead);
        const uint64_t llProbe = llLeadOf(static_cast<const uint8_t*>(stProbe.pKey), nLead);
        // Equal leads tell nothing about the place and would divide by zero; the binary search
        // below then takes the whole range.
        if (llFirst < llLast) {
            const double dShare = llProbe <= llFirst ? 0.0
                                  : llProbe >= llLast
                                      ? 1.0
                                      : static_cast<double>(llProbe - llFirst) / static_cast<double>(llLast - llFirst);
            // With 100 entries, leads from 0 to 1000 and a probe of 500, the guess is entry 49.
            // The minimum keeps it inside the range whatever the rounding.
            const uint32_t nGuess =
                nFrom + std::min(nTo - 1 - nFrom, static_cast<uint32_t>(dShare * (nTo - 1 - nFrom)));
            // Steps double away from the guess: if entry 49 lies before the probe, entries 50, 52
            // and 56 are tried next. Should 56 be the first that does not, only 53 to 55 are left
            // to halve.
            if (bBefore(nGuess)) {
                nFrom = nGuess + 1;
                for (uint32_t nStep = 1; nFrom + nStep - 1 < nTo; nStep *= 2) {
                    const uint32_t nProbe = nFrom + nStep - 1;
                    if (!bBefore(nProbe)) {
                        nTo = nProbe;
                        break;
                    }
                    nFrom = nProbe + 1;
                }
            } else {
                nTo = nGuess;
                // The condition keeps nTo - nStep from falling below nFrom, where the unsigned
                // difference could wrap.
                for (uint32_t nStep = 1; nTo - nFrom >= nStep; nStep *= 2) {
                    const uint32_t nProbe = nTo - nStep;
                    if (bBefore(nProbe)) {
                        nFrom = nProbe + 1;
                        break;
                    }
                    nTo = nProbe;
                }
            }
        }
    }
    // Entries below nFrom lie before the probe and those from nTo on do not; both loops above keep
    // this, so halving can finish from any range they leave.
    while (nFrom < nTo) {
        const uint32_t nMiddle = (nFrom + nTo) / 2;
        if (bBefore(nMiddle))
            nFrom = nMiddle + 1;
        else
            nTo = nMiddle;
    }
    return nFrom;
}

void CNode::OpenEntry(uint32_t nEntry, const void* pKey, int64_t llRecord) {
    uint8_t* pbyTarget = pbyEntry(nEntry);
    // The tail moves first, since the new pair overwrites the place it leaves. The bytes after the
    // pair still hold old data until the caller fills them.
    std::memmove(pbyTarget + m_nEntrySize, pbyTarget, (nGetCount() - nEntry) * m_nEntrySize);
    std::memcpy(pbyTarget, pKey, m_stLayout.wKeySize);
    if (m_stLayout.nRecordWidth == 8)
        StoreLE<int64_t>(pbyTarget + m_stLayout.wKeySize, llRecord);
    else
        StoreLE<uint32_t>(pbyTarget + m_stLayout.wKeySize, static_cast<uint32_t>(llRecord));
    SetCount(nGetCount() + 1);
}

void CNode::InsertEntry(uint32_t nEntry, const void* pKey, int64_t llRecord, int64_t llWeight) {
    OpenEntry(nEntry, pKey, llRecord);
    if (m_stLayout.nWeightWidth) StoreLE<int64_t>(pbyAfterPair(nEntry), llWeight);
}

void CNode::InsertChild(uint32_t nEntry, const CNode& clChild) {
    // The child must have an entry, as its first pair is copied.
    OpenEntry(nEntry, clChild.pbyGetKey(0), clChild.__oGetKeyOffset(0));
    StoreLE<int64_t>(pbyAfterPair(nEntry), clChild.m_oOffset);
    SetChildTotal(nEntry, clChild.llGetTotal());
}

void CNode::RemoveEntry(uint32_t nEntry) {
    const uint32_t nLast = nGetCount() - 1;
    std::memmove(pbyEntry(nEntry), pbyEntry(nEntry + 1), (nLast - nEntry) * m_nEntrySize);
    // Clears the slot that became free, because xpclReadAndCheck takes anything but zeros after
    // the last entry for damage.
    std::memset(pbyEntry(nLast), 0, m_nEntrySize);
    SetCount(nLast);
}

void CNode::MoveTailTo(uint32_t nFrom, CNode& clTarget) {
    const uint32_t nMoved = nGetCount() - nFrom;
    std::memcpy(clTarget.pbyEntry(0), pbyEntry(nFrom), nMoved * m_nEntrySize);
    std::memset(pbyEntry(nFrom), 0, nMoved * m_nEntrySize);
    clTarget.SetCount(nMoved);
    SetCount(nFrom);
}

bool CNode::bAcceptHeader() {
    // Must come first: the capacity check divides by the entry size, which follows from the level
    // just read. Only the plain header is used, as the rest may still be enciphered.
    ChooseEntrySize();
    return LoadLE<uint32_t>(&m_abyImage[TreeIdField]) == m_stLayout.dwTreeId &&
           LoadLE<uint32_t>(&m_abyImage[PlaceField]) == dwGetPlace() && nGetCount() <= nGetCapacity() &&
           (bIsLeaf() || nGetCount() > 0);
}

uint32_t CNode::dwComputeChecksum() const {
    // Leaves out the checksum field itself, which lies between the plain header and the first
    // entry.
    return dwChecksum(pbyEntry(0), nGetUsedSize() - HeaderSize, dwChecksum(m_abyImage.get(), PlainHeaderSize));
}

void CNode::Seal(uint32_t dwWriteCounter) {
    // The counter lies in the checksummed header, so it has to be set before the checksum is
    // computed.
    StoreLE<uint32_t>(&m_abyImage[CounterField], dwWriteCounter);
    StoreLE<uint32_t>(&m_abyImage[ChecksumField], dwComputeChecksum());
}

bool CNode::bTotalsPossible() const {
    if (bIsLeaf()) return true;
    int64_t llSum = 0;
    for (uint32_t nEntry = 0; nEntry < nGetCount(); ++nEntry) {
        const int64_t llTotal = llGetChildTotal(nEntry);
        // Compares with what remains instead of adding first, so the sum cannot overflow on a
        // damaged total.
        if (llTotal < 0 || llTotal > MostEntries - llSum) return false;
        llSum += llTotal;
    }
    return true;
}

bool CNode::bChecksumHolds() const {
    return LoadLE<uint32_t>(&m_abyImage[ChecksumField]) == dwComputeChecksum();
}
