#pragma once

#include <cstdint>
#include <vector>

class CDataAccess;
class CItem;
class CItemData;

/// What CDataAccess::xCopyRecordItems does for every item that two accesses share, worked out once for that pair: the
/// items whose values lie in the same form on both sides go as runs of bytes with their null flags, the others one by
/// one as before. A result set keeps one for its fill and one for the program's side of its source, and the copy
/// makes it at its first use, and again whenever the items of either access are no longer those it was made from: a
/// pairing costs less than the copies by name of the records of even a 10-record view.
class CRecordCopyPlan {
private:
    friend class CDataAccess;

    struct stItem {
        CItemData* pclTarget;
        CItemData* pclSource;
        const CItem* pclTargetItem;
        const CItem* pclSourceItem;
        uint32_t nSourceIndex;  ///< in the source's items
        bool bBytes;            ///< in the runs
    };
    struct stRun {
        uint32_t oSource;
        uint32_t oTarget;
        uint32_t nSize;
    };

    const CDataAccess* m_pclTarget = nullptr;
    const CDataAccess* m_pclSource = nullptr;
    uint32_t m_dwOptions = 0;
    uint32_t m_nTargetItems = 0;
    uint32_t m_nSourceItems = 0;
    /// False when the two accesses share no item: the copy then takes the road by name, which reports it. When a side
    /// is a query, whose items may each stand for another access's record, no item goes as bytes.
    bool m_bUsable = false;
    /// Every target item that has a source item of its name, in the target's order.
    std::vector<stItem> m_astItems;
    std::vector<stRun> m_astRuns;
    /// The values that the runs need on each side.
    uint32_t m_nSourceSize = 0;
    uint32_t m_nTargetSize = 0;
};
