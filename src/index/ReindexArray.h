#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "index/KeyOrder.h"

class CBTree;
class CContext;
class CDiskFile;

/// Sorts pairs (key, record number) for a bulk build, within a memory budget. What exceeds it goes, in sorted runs,
/// to a temporary file that has no name and so cannot be left behind.
class CReindexArray {
public:
    static constexpr size_t LargestBudget = 64u << 20;

    CReindexArray(bool bHugeFile, uint32_t nKeySize, const CBTree* pclTree);
    /// With `bWeighted` each pair carries a weight, which takes no part in the order.
    CReindexArray(bool bHugeFile, uint32_t nKeySize, const CKeyOrder& clOrder, bool bWeighted = false);
    virtual ~CReindexArray();

    /// The count is a hint. The context, which may be null, names the temporary directory. The memory is shared with
    /// as many arrays filled at the same time.
    void xBeginInsert(int64_t llCount, CContext* pclContext, uint32_t nSharing = 1);
    /// The system's directory serves when this one is empty or refuses a file.
    void xBeginInsert(int64_t llCount, const char* pszDirectory, size_t nBudget);
    /// Copies the key.
    void xInsert(const void* pKey, int64_t llRecord, int64_t llWeight = 0);
    void xEndInsert();
    int64_t llGetCount() const { return m_llCount; }

    /// False after the last. The key lasts until the next call. Both throw when the temporary file cannot be read.
    bool bGetFirst(const void** ppKey, int64_t* pllRecord, int64_t* pllWeight = nullptr);
    bool bGetNext(const void** ppKey, int64_t* pllRecord, int64_t* pllWeight = nullptr);

private:
    /// What is sorted in place of an entry: its first bytes as a number, which settles most comparisons.
    struct stSortItem {
        uint64_t llPrefix;
        uint32_t nEntry;
    };
    /// A sorted run in the file, and the window on it in m_abyEntries.
    struct stRun {
        int64_t oStart, oEnd;
        int64_t oUnread = 0;
        uint8_t* pbyWindow = nullptr;
        const uint8_t* pbyEntry = nullptr;
        const uint8_t* pbyWindowEnd = nullptr;
    };

    const uint8_t* pbyEntry(uint32_t nEntry) const { return m_abyEntries.data() + size_t{nEntry} * m_nEntrySize; }
    int64_t llRecordOf(const uint8_t* pbyEntry) const;
    bool bIsBefore(const uint8_t* pbyFirst, const uint8_t* pbySecond) const;
    void Sort();
    void xOpenTemporaryFile();
    void xWriteRun();
    bool xbFillWindow(stRun& stSource);
    void xStartMerge();
    const uint8_t* xpbyMergeNext();

    CKeyOrder m_clOrder;
    uint32_t m_nKeySize;
    uint32_t m_nRecordWidth;
    uint32_t m_nEntrySize;
    bool m_bWeighted;
    std::string m_sDirectory;
    size_t m_nEntriesPerRun = 0;
    int64_t m_llCount = 0;
    std::vector<uint8_t> m_abyEntries;
    std::vector<stSortItem> m_astItems;
    size_t m_nNextItem = 0;
    std::unique_ptr<CDiskFile> m_pclFile;
    std::vector<stRun> m_astRuns;
    size_t m_nWindowSize = 0;
    std::vector<stRun*> m_apstHeap;  ///< the runs with entries left
    stRun* m_pstGiven = nullptr;     ///< the run of the entry that the caller holds; not in the heap
};
