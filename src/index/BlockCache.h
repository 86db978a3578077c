#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "index/Node.h"

/// The nodes that the process keeps in memory, within one budget, for any thread. Nodes are written through, so it
/// never holds the only copy of anything; it works from the start, with the largest budget.
///
/// A node is known by its owner and offset. An owner is the cache key of an index file, which changes when another
/// process writes the file. The cache guards its own tables only: a node's content is guarded by the section of its
/// table.
class CBlockCache {
public:
    static constexpr size_t LargestBudget = 64u << 20;

    static CBlockCache& s_clGet();

    /// Fits the budget to the machine's memory.
    void Init();
    /// Forgets every node that is not in use, and gives the memory back.
    void Reset();
    void SetBudget(size_t nBytes);
    size_t nGetBudget() const;
    size_t nGetUsedBytes() const;

    CRef<CNode> pclFind(uint64_t llOwner, int64_t oOffset);
    /// Replaces any node at that offset. A node that somebody holds is never evicted.
    void Add(uint64_t llOwner, CNode& clNode);
    /// For a thread that reads beside the owner: adds the node only if it is absent and `nWrites` has not moved from
    /// `nWritesBeforeRead`. Evicts nothing; false when there is no room.
    bool bOffer(uint64_t llOwner, CNode& clNode, const std::atomic<uint64_t>& nWrites, uint64_t nWritesBeforeRead);
    void Remove(uint64_t llOwner, int64_t oOffset);
    void Drop(uint64_t llOwner);

private:
    CBlockCache();
    ~CBlockCache();

    static size_t s_nCost(const CNode& clNode);
    CNode** ppclFindLink(uint64_t llOwner, int64_t oOffset);
    void Link(CNode** ppclLink, uint64_t llOwner, CNode& clNode);
    void Unlink(CNode** ppclLink);
    void Trim(size_t nBytes);

    mutable std::mutex m_clMutex;
    std::vector<CNode*> m_apclBuckets;  ///< each node holds one reference for the cache
    std::unordered_map<uint64_t, CNode*> m_clFirstOfOwner;
    size_t m_nClockHand = 0;
    size_t m_nBudget = LargestBudget;
    size_t m_nUsedBytes = 0;
};
