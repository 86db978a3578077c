/*
 * Collects fixed-size entries of key, record number and optional weight in one buffer and hands
 * them back in ascending order. The calls go xBeginInsert, xInsert for each pair, xEndInsert, then
 * bGetFirst and bGetNext. If the entries fit in one run, an array of small sort items is sorted
 * and the walk follows it through the buffer. Otherwise each full buffer is sorted and appended to
 * a temporary file, and the buffer is finally divided into windows through which a heap merges the
 * runs.
 */
#include "index/ReindexArray.h"

#include <algorithm>

#include "base/DiskFile.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/WinMemory.h"
#include "base/XError.h"
#include "context/Context.h"
#include "index/BTree.h"

namespace {

constexpr size_t SmallestBudget = 4u << 20;
constexpr size_t ShareOfFreeMemory = 4;
constexpr size_t WriteSize = 256u << 10;
constexpr const char* FilePrefix = "ndx";
/// How many entries ahead of the one given a sorted array's walk brings into the cache.
constexpr size_t PrefetchDistance = 8;

}  // namespace

CReindexArray::CReindexArray(bool bHugeFile, uint32_t nKeySize, const CBTree* pclTree)
    : CReindexArray(bHugeFile, nKeySize, pclTree->clGetOrder()) {}

CReindexArray::CReindexArray(bool bHugeFile, uint32_t nKeySize, const CKeyOrder& clOrder, bool bWeighted)
    : m_clOrder(clOrder),
      m_nKeySize(nKeySize),
      m_nRecordWidth(CNode::__nGetSizeOfOffset(bHugeFile)),
      m_nEntrySize(nKeySize + m_nRecordWidth + (bWeighted ? 8 : 0)),
      m_bWeighted(bWeighted) {}

CReindexArray::~CReindexArray() = default;

void CReindexArray::xBeginInsert(int64_t llCount, CContext* pclContext, uint32_t nSharing) {
    MEMORYSTATUS stStatus{};
    GlobalMemoryStatus(&stStatus);
    // Sharing is applied after the clamp, so a share may be below the smallest budget. With 1 GB
    // free, a quarter is cut to 64 MB, and four arrays get 16 MB apiece.
    xBeginInsert(
        llCount, pclContext ? pclContext->pszGetReindexTempDirectory() : nullptr,
        std::clamp(stStatus.dwAvailPhys / ShareOfFreeMemory, SmallestBudget, LargestBudget) / std::max(nSharing, 1u));
}

void CReindexArray::xBeginInsert(int64_t llCount, const char* pszDirectory, size_t nBudget) {
    m_sDirectory = pszDirectory ? pszDirectory : "";
    // An entry costs its own bytes and those of its sort item, so both count against the budget.
    // Even a tiny budget gives runs of two.
    m_nEntriesPerRun = std::max<size_t>(nBudget / (m_nEntrySize + sizeof(stSortItem)), 2);
    const size_t nExpected = std::min(static_cast<size_t>(std::max<int64_t>(llCount, 0)), m_nEntriesPerRun);
    m_abyEntries.reserve(nExpected * m_nEntrySize);
    m_astItems.reserve(nExpected);
}

void CReindexArray::xInsert(const void* pKey, int64_t llRecord, int64_t llWeight) {
    // A full buffer is written only when a further entry arrives, so a set that exactly fills it
    // stays in memory, and the run left for xEndInsert is never empty.
    if (m_astItems.size() == m_nEntriesPerRun) xWriteRun();
    if (m_astItems.size() == m_astItems.capacity()) {
        // The hint was too low. Pages that are never touched cost nothing, whereas doubling could pass the budget.
        m_abyEntries.reserve(m_nEntriesPerRun * m_nEntrySize);
        m_astItems.reserve(m_nEntriesPerRun);
    }

    const size_t nStart = m_abyEntries.size();
    m_abyEntries.resize(nStart + m_nEntrySize);
    uint8_t* pbyNew = m_abyEntries.data() + nStart;
    std::memcpy(pbyNew, pKey, m_nKeySize);
    // At a width other than 8 the number is kept as 32 unsigned bits, so it must lie within 0 to
    // 4294967295 to come back unchanged.
    if (m_nRecordWidth == 8)
        StoreLE<int64_t>(pbyNew + m_nKeySize, llRecord);
    else
        StoreLE<uint32_t>(pbyNew + m_nKeySize, static_cast<uint32_t>(llRecord));
    if (m_bWeighted) StoreLE<int64_t>(pbyNew + m_nKeySize + m_nRecordWidth, llWeight);

    // Sort replaces the prefix unless the order is collated; there it stays 0, which leaves every
    // comparison to the keys themselves.
    m_astItems.push_back({0, static_cast<uint32_t>(m_astItems.size())});
    ++m_llCount;
}

int64_t CReindexArray::llRecordOf(const uint8_t* pbyEntry) const {
    return m_nRecordWidth == 8 ? LoadLE<int64_t>(pbyEntry + m_nKeySize) : LoadLE<uint32_t>(pbyEntry + m_nKeySize);
}

bool CReindexArray::bIsBefore(const uint8_t* pbyFirst, const uint8_t* pbySecond) const {
    const int nOrder = m_clOrder.nCompare(pbyFirst, pbySecond, m_nKeySize);
    // Equal keys go by record number. Pairs equal in both are all kept.
    return nOrder != 0 ? nOrder < 0 : llRecordOf(pbyFirst) < llRecordOf(pbySecond);
}

void CReindexArray::Sort() {
    if (m_astItems.empty()) return;
    if (!m_clOrder.bIsCollated()) {
        // The prefix starts at the first byte in which any two keys differ.
        uint32_t nShared = m_nKeySize;
        // For AB12, AB34 and AB35 this stops at 2. If all keys are equal it stays at the key size,
        // the prefixes are 0 and the record numbers decide.
        for (const stSortItem& stItem : m_astItems)
            while (nShared > 0 && std::memcmp(pbyEntry(0), pbyEntry(stItem.nEntry), nShared) != 0) --nShared;
        const size_t nTaken = std::min<size_t>(m_nKeySize - nShared, sizeof(uint64_t));
        for (stSortItem& stItem : m_astItems) {
            uint64_t llBytes = 0;
            std::memcpy(&llBytes, pbyEntry(stItem.nEntry) + nShared, nTaken);
            // The swap makes the first byte the most significant on a little-endian machine, so
            // comparing numbers compares bytes in order: the text 12 becomes 0x3132000000000000.
            // This relies on an uncollated order being plain byte order.
            stItem.llPrefix = __builtin_bswap64(llBytes);
        }
    }
    const auto bItemIsBefore = [this](const stSortItem& stFirst, const stSortItem& stSecond) {
        if (stFirst.llPrefix != stSecond.llPrefix) return stFirst.llPrefix < stSecond.llPrefix;
        return bIsBefore(pbyEntry(stFirst.nEntry), pbyEntry(stSecond.nEntry));
    };
    if (!std::is_sorted(m_astItems.begin(), m_astItems.end(), bItemIsBefore))
        std::sort(m_astItems.begin(), m_astItems.end(), bItemIsBefore);
}

void CReindexArray::xOpenTemporaryFile() {
    char szName[PathBufferSize];
    CXError clError;
    const bool bInOwnDirectory =
        !m_sDirectory.empty() && CDiskFile::bGetTempName(szName, m_sDirectory.c_str(), FilePrefix, &clError);
    if (!bInOwnDirectory && !CDiskFile::bGetTempName(szName, FilePrefix, &clError)) throw clError;

    // Runs on every way out from here, also when opening fails. On success the file stays open in
    // m_pclFile after its name is gone.
    const ScopeExit clRemoveName([&] { CDiskFile::bDelete(szName); });
    auto pclFile = std::make_unique<CDiskFile>();
    pclFile->xOpen(szName, eACCESS::ReadWrite);
    m_pclFile = std::move(pclFile);
}

void CReindexArray::xWriteRun() {
    if (!m_pclFile) xOpenTemporaryFile();
    Sort();

    const int64_t oStart = m_astRuns.empty() ? 0 : m_astRuns.back().oEnd;
    int64_t oEnd = oStart;
    std::vector<uint8_t> abyBlock;
    for (const stSortItem& stItem : m_astItems) {
        abyBlock.insert(abyBlock.end(), pbyEntry(stItem.nEntry), pbyEntry(stItem.nEntry) + m_nEntrySize);
        // The last item flushes the block whatever its size. The test by address works because
        // stItem refers into the array itself.
        if (abyBlock.size() < WriteSize && &stItem != &m_astItems.back()) continue;
        m_pclFile->xWrite(oEnd, abyBlock.data(), static_cast<uint32_t>(abyBlock.size()));
        oEnd += std::ssize(abyBlock);
        abyBlock.clear();
    }
    m_astRuns.push_back({oStart, oEnd});
    m_abyEntries.clear();
    m_astItems.clear();
}

void CReindexArray::xEndInsert() {
    if (m_astRuns.empty()) return Sort();
    xWriteRun();
    m_astItems = std::vector<stSortItem>();
    // With 1000 entries per run and 3 runs, a window holds 333 entries. The minimum of one keeps
    // the merge possible when there are more runs than entries in a run.
    m_nWindowSize = std::max<size_t>(m_nEntriesPerRun / m_astRuns.size(), 1) * m_nEntrySize;
    m_abyEntries.resize(m_nWindowSize * m_astRuns.size());
}

bool CReindexArray::xbFillWindow(stRun& stSource) {
    // Runs and windows are whole numbers of entries, so no entry is split between two reads.
    const auto nSize = static_cast<uint32_t>(std::min(stSource.oEnd - stSource.oUnread, int64_t(m_nWindowSize)));
    if (nSize == 0) return false;
    m_pclFile->xRead(stSource.oUnread, stSource.pbyWindow, nSize);
    stSource.oUnread += nSize;
    stSource.pbyEntry = stSource.pbyWindow;
    stSource.pbyWindowEnd = stSource.pbyWindow + nSize;
    return true;
}

void CReindexArray::xStartMerge() {
    m_apstHeap.clear();
    m_pstGiven = nullptr;
    for (stRun& stSource : m_astRuns) {
        stSource.oUnread = stSource.oStart;
        stSource.pbyWindow = m_abyEntries.data() + m_apstHeap.size() * m_nWindowSize;
        xbFillWindow(stSource);
        m_apstHeap.push_back(&stSource);
    }
    // An ascending array is a heap with its least element on top.
    std::sort(m_apstHeap.begin(), m_apstHeap.end(),
              [this](stRun* pstFirst, stRun* pstSecond) { return bIsBefore(pstFirst->pbyEntry, pstSecond->pbyEntry); });
}

const uint8_t* CReindexArray::xpbyMergeNext() {
    // The standard heap functions keep the greatest element on top, so the comparison is reversed
    // to bring up the least.
    const auto bComesLater = [this](stRun* pstFirst, stRun* pstSecond) {
        return bIsBefore(pstSecond->pbyEntry, pstFirst->pbyEntry);
    };
    // The run given last moves on only now, because refilling its window earlier would overwrite
    // the key that the caller still holds. With runs 1, 4 and 2, 3, the first call gives 1; the
    // second moves that run to 4, pushes it back and pops 2. A run with nothing left stays out of
    // the heap.
    if (stRun* pstGiven = std::exchange(m_pstGiven, nullptr)) {
        pstGiven->pbyEntry += m_nEntrySize;
        if (pstGiven->pbyEntry < pstGiven->pbyWindowEnd || xbFillWindow(*pstGiven)) {
            m_apstHeap.push_back(pstGiven);
            std::push_heap(m_apstHeap.begin(), m_apstHeap.end(), bComesLater);
        }
    }
    if (m_apstHeap.empty()) return nullptr;
    std::pop_heap(m_apstHeap.begin(), m_apstHeap.end(), bComesLater);
    m_pstGiven = m_apstHeap.back();
    m_apstHeap.pop_back();
    return m_pstGiven->pbyEntry;
}

bool CReindexArray::bGetFirst(const void** ppKey, int64_t* pllRecord, int64_t* pllWeight) {
    // A walk can be started again after xEndInsert: the index returns to 0, or the merge rereads
    // its runs from their starts.
    m_nNextItem = 0;
    if (!m_astRuns.empty()) xStartMerge();
    return bGetNext(ppKey, pllRecord, pllWeight);
}

bool CReindexArray::bGetNext(const void** ppKey, int64_t* pllRecord, int64_t* pllWeight) {
    const uint8_t* pbyNext = nullptr;
    if (!m_astRuns.empty())
        pbyNext = xpbyMergeNext();
    else if (m_nNextItem < m_astItems.size()) {
        // The entries come in the order of their keys, scattered over the array: the one a few steps ahead is asked
        // for now, so that it is in the cache when its turn comes.
        if (m_nNextItem + PrefetchDistance < m_astItems.size()) {
            const uint8_t* pbyAhead = pbyEntry(m_astItems[m_nNextItem + PrefetchDistance].nEntry);
            __builtin_prefetch(pbyAhead);
            // An entry can span two cache lines, so its last byte is asked for too.
            __builtin_prefetch(pbyAhead + m_nEntrySize - 1);
        }
        pbyNext = pbyEntry(m_astItems[m_nNextItem++].nEntry);
    }
    if (!pbyNext) return false;

    *ppKey = pbyNext;
    *pllRecord = llRecordOf(pbyNext);
    if (pllWeight) *pllWeight = m_bWeighted ? LoadLE<int64_t>(pbyNext + m_nKeySize + m_nRecordWidth) : 0;
    return true;
}
