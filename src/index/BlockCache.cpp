/*
 * Keeps nodes in a hash table of singly linked buckets, with a second, doubly linked list through
 * the nodes of each owner so that Drop need not scan the table. The links live in the nodes
 * themselves, so a node can be in the cache once only. Public methods take the mutex, and the
 * private helpers rely on it being held. Link and Unlink keep the buckets, owner lists, reference
 * counts and byte count in step, and Trim evicts through them.
 */
#include "index/BlockCache.h"

#include <algorithm>

#include "base/WinMemory.h"

namespace {

constexpr size_t SmallestBudget = 4u << 20;
// One sixteenth of physical memory: 512 MiB gives a budget of 32 MiB, and SetBudget caps larger
// results at LargestBudget.
constexpr size_t ShareOfMemory = 16;
/// One for each of the smallest nodes that the largest budget holds.
constexpr unsigned BucketBits = 14;

}  // namespace

CBlockCache& CBlockCache::s_clGet() {
    static CBlockCache s_clCache;
    return s_clCache;
}

CBlockCache::CBlockCache() : m_apclBuckets(size_t{1} << BucketBits) {}

CBlockCache::~CBlockCache() {
    // Unlink stores the next node in pclFirst, which is what moves the loop on.
    for (CNode*& pclFirst : m_apclBuckets)
        while (pclFirst) Unlink(&pclFirst);
}

void CBlockCache::Init() {
    MEMORYSTATUS stStatus{};
    GlobalMemoryStatus(&stStatus);
    SetBudget(std::max(stStatus.dwTotalPhys / ShareOfMemory, SmallestBudget));
}

void CBlockCache::Reset() {
    const std::lock_guard clLock(m_clMutex);
    Trim(0);
}

void CBlockCache::SetBudget(size_t nBytes) {
    const std::lock_guard clLock(m_clMutex);
    m_nBudget = std::min(nBytes, LargestBudget);
    Trim(m_nBudget);
}

size_t CBlockCache::nGetBudget() const {
    const std::lock_guard clLock(m_clMutex);
    return m_nBudget;
}

size_t CBlockCache::nGetUsedBytes() const {
    const std::lock_guard clLock(m_clMutex);
    return m_nUsedBytes;
}

// Link adds this and Unlink subtracts it, so a node's layout must not change while it is cached,
// or m_nUsedBytes would drift.
size_t CBlockCache::s_nCost(const CNode& clNode) {
    return sizeof clNode + clNode.m_stLayout.nNodeSize;
}

/// The link that leads to the node, or the null one that ends its bucket.
CNode** CBlockCache::ppclFindLink(uint64_t llOwner, int64_t oOffset) {
    constexpr uint64_t GoldenRatio = 0x9E3779B97F4A7C15;
    // Offsets that differ in their low 12 bits alone, and owners that differ above their low 32
    // bits, share a bucket; the walk below therefore compares both values in full.
    const uint64_t llHash = ((static_cast<uint64_t>(oOffset) >> 12) + (llOwner << 32)) * GoldenRatio;
    CNode** ppclLink = &m_apclBuckets[llHash >> (64 - BucketBits)];
    while (*ppclLink && ((*ppclLink)->m_oOffset != oOffset || (*ppclLink)->m_llCacheOwner != llOwner))
        ppclLink = &(*ppclLink)->m_pclNextInBucket;
    // Returning the link rather than the node lets callers insert or remove there without
    // searching for the predecessor.
    return ppclLink;
}

// The node goes in front of whatever the link leads to, and at the head of its owner's list.
void CBlockCache::Link(CNode** ppclLink, uint64_t llOwner, CNode& clNode) {
    CNode*& pclFirstOfOwner = m_clFirstOfOwner[llOwner];
    clNode.m_pclPreviousOfOwner = nullptr;
    clNode.m_pclNextOfOwner = pclFirstOfOwner;
    if (pclFirstOfOwner) pclFirstOfOwner->m_pclPreviousOfOwner = &clNode;
    pclFirstOfOwner = &clNode;

    clNode.dwAddRef();
    clNode.m_llCacheOwner = llOwner;
    clNode.m_pclNextInBucket = *ppclLink;
    *ppclLink = &clNode;
    m_nUsedBytes += s_nCost(clNode);
}

void CBlockCache::Unlink(CNode** ppclLink) {
    CNode& clNode = **ppclLink;
    *ppclLink = clNode.m_pclNextInBucket;

    if (clNode.m_pclNextOfOwner) clNode.m_pclNextOfOwner->m_pclPreviousOfOwner = clNode.m_pclPreviousOfOwner;
    // Without a predecessor the node heads its owner's list, so the map must point to the next
    // node, or lose the owner with its last node.
    if (clNode.m_pclPreviousOfOwner)
        clNode.m_pclPreviousOfOwner->m_pclNextOfOwner = clNode.m_pclNextOfOwner;
    else if (clNode.m_pclNextOfOwner)
        m_clFirstOfOwner.at(clNode.m_llCacheOwner) = clNode.m_pclNextOfOwner;
    else
        m_clFirstOfOwner.erase(clNode.m_llCacheOwner);

    m_nUsedBytes -= s_nCost(clNode);
    // Comes last, because it may free the node.
    clNode.dwRelease();
}

// A clock over the buckets: a node that was used since the hand last passed gets one more turn.
void CBlockCache::Trim(size_t nBytes) {
    // Two rounds at most: the first may do no more than clear the marks, and the second can then
    // evict. The bound also ends the loop when held nodes keep the total above nBytes.
    for (size_t nSteps = 2 * m_apclBuckets.size(); nSteps > 0 && m_nUsedBytes > nBytes; --nSteps) {
        m_nClockHand = (m_nClockHand + 1) % m_apclBuckets.size();
        CNode** ppclLink = &m_apclBuckets[m_nClockHand];
        while (CNode* pclNode = *ppclLink) {
            // The mark is cleared even on a node that is held. A count above 1 means that somebody
            // besides the cache has a reference.
            if (std::exchange(pclNode->m_bRecentlyUsed, false) || pclNode->dwGetRefCount() > 1)
                ppclLink = &pclNode->m_pclNextInBucket;
            else
                Unlink(ppclLink);
        }
    }
}

CRef<CNode> CBlockCache::pclFind(uint64_t llOwner, int64_t oOffset) {
    const std::lock_guard clLock(m_clMutex);
    CNode* pclNode = *ppclFindLink(llOwner, oOffset);
    if (pclNode) pclNode->m_bRecentlyUsed = true;
    // The reference is made under the mutex, so no other thread can evict the node between finding
    // and sharing it.
    return CRef<CNode>::Share(pclNode);
}

// The caller needs a reference of its own: if clNode is the very node cached there, Unlink gives
// up the cache's reference before Link takes a new one.
void CBlockCache::Add(uint64_t llOwner, CNode& clNode) {
    const std::lock_guard clLock(m_clMutex);
    CNode** ppclLink = ppclFindLink(llOwner, clNode.m_oOffset);
    if (*ppclLink) Unlink(ppclLink);
    Link(ppclLink, llOwner, clNode);
    Trim(m_nBudget);
}

bool CBlockCache::bOffer(uint64_t llOwner, CNode& clNode, const std::atomic<uint64_t>& nWrites,
                         uint64_t nWritesBeforeRead) {
    const std::lock_guard clLock(m_clMutex);
    if (m_nUsedBytes + s_nCost(clNode) > m_nBudget) return false;
    CNode** ppclLink = ppclFindLink(llOwner, clNode.m_oOffset);
    // A node that is not added because of an existing one or a moved counter still gives true, as
    // there was room.
    if (!*ppclLink && nWrites == nWritesBeforeRead) Link(ppclLink, llOwner, clNode);
    return true;
}

void CBlockCache::Remove(uint64_t llOwner, int64_t oOffset) {
    const std::lock_guard clLock(m_clMutex);
    if (CNode** ppclLink = ppclFindLink(llOwner, oOffset); *ppclLink) Unlink(ppclLink);
}

// Unlinks nodes that are in use too; their holders keep them through their own references.
void CBlockCache::Drop(uint64_t llOwner) {
    const std::lock_guard clLock(m_clMutex);
    const auto itFirst = m_clFirstOfOwner.find(llOwner);
    if (itFirst == m_clFirstOfOwner.end()) return;
    for (CNode* pclNode = itFirst->second; pclNode;) {
        const int64_t oOffset = pclNode->m_oOffset;
        // The next node is read before Unlink, which may free this one.
        pclNode = pclNode->m_pclNextOfOwner;
        Unlink(ppclFindLink(llOwner, oOffset));
    }
}
