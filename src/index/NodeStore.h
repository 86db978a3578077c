#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "index/BTree.h"
#include "index/Node.h"

class CFileNdx;

/// The nodes of one tree and its anchor, between the index file and the block cache.
class CNodeStore {
public:
    static constexpr uint32_t AnchorSize = 64;
    static constexpr uint32_t StatisticField = 32;
    static constexpr uint32_t StatisticSize = 24;

    /// Surrounds every operation of the tree: catches up with other writers, and names the user for errors.
    class [[nodiscard]] CUse {
    public:
        CUse(CNodeStore& clStore, const CFileUser& clUser);
        ~CUse() { m_clStore.m_pclUser = m_pclFormerUser; }
        CUse(const CUse&) = delete;
        CUse& operator=(const CUse&) = delete;

    private:
        CNodeStore& m_clStore;
        const CFileUser* m_pclFormerUser;
    };

    /// Surrounds a change. Nodes are edited in the cache and reach the file only at xCommit, after everything that can
    /// fail has been read and allocated; a change that ends without it is forgotten.
    class [[nodiscard]] CChange {
    public:
        explicit CChange(CNodeStore& clStore) : m_clStore(clStore) {}
        ~CChange() { m_clStore.AbandonChange(); }
        CChange(const CChange&) = delete;
        CChange& operator=(const CChange&) = delete;

        void xCommit() { m_clStore.xCommitChange(); }

    private:
        CNodeStore& m_clStore;
    };

    explicit CNodeStore(CFileNdx& clFile) : m_clFile(clFile) {}
    ~CNodeStore();

    void xOpen(const CFileUser& clUser, int64_t oAnchor, bool bWeighted);
    /// Allocates the anchor of a tree that has no root yet. It takes the first free rank, unless it is given one.
    void xCreate(uint32_t nKeySize, bool bWeighted, int32_t nRank = -1);

    CFileNdx& clGetFile() const { return m_clFile; }
    const stNodeLayout& stGetLayout() const { return m_stLayout; }
    int64_t oGetAnchor() const { return m_oAnchor; }
    int32_t nGetRank() const { return m_nRank; }
    int64_t oGetRoot() const { return m_oRoot; }
    const stBTreeStatistic& stGetStatistic() const { return m_stStatistic; }
    uint64_t llGetCacheKey() const { return m_llCacheKey; }
    /// Moves whenever nodes have been written or freed.
    const std::atomic<uint64_t>& nGetWrites() const { return m_nWrites; }

    /// Null when no sound node of this tree lies there.
    CRef<CNode> xpclTryGet(int64_t oOffset);
    CRef<CNode> xpclGet(int64_t oOffset);
    CRef<CNode> xpclGetRoot() { return xpclGet(m_oRoot); }
    CRef<CNode> xpclGetChild(const CNode& clParent, uint32_t nEntry);
    /// From the file itself, with its unused bytes checked too.
    CRef<CNode> xpclReadAndCheck(int64_t oOffset);
    void xReadAnchor();
    [[noreturn]] void xThrow(uint32_t nCode) const;

    // Inside a change

    /// Before the node is touched.
    void Edit(CNode& clNode);
    CRef<CNode> xpclNew(uint8_t nLevel);
    void Free(const CNode& clNode);
    void SetRoot(const CNode& clNode) { m_oNewRoot = clNode.oGetOffset(); }

    // At once, and past the cache

    CRef<CNode> xpclAllocate(uint8_t nLevel);
    void xWriteNew(CNode& clNode);
    void xWriteAnchor(int64_t oRoot, const stBTreeStatistic& stStatistic);

private:
    struct stEdit {
        CRef<CNode> pclNode;
        uint32_t nFormerSize;
        bool bNew;
    };

    void xCatchUp(uint64_t llCacheKey);
    int32_t nFindRank(int64_t oAnchor) const;
    CRef<CNode> xpclRead(int64_t oOffset);
    void xWrite(CNode& clNode, uint32_t nFormerSize);
    void xCommitChange();
    void AbandonChange() noexcept;

    CFileNdx& m_clFile;
    const CFileUser* m_pclUser = nullptr;
    uint64_t m_llCacheKey = 0;
    bool m_bAnchorKnown = false;
    int32_t m_nRank = -1;  ///< in the file's directory; -1 for a tree that is not there
    int64_t m_oAnchor = CNode::NoNode;
    stNodeLayout m_stLayout;
    int64_t m_oRoot = CNode::NoNode;
    stBTreeStatistic m_stStatistic;
    std::atomic<uint64_t> m_nWrites{0};

    std::vector<stEdit> m_astEdits;
    std::vector<int64_t> m_aoFreed;
    int64_t m_oNewRoot = CNode::NoNode;
    std::vector<uint8_t> m_abyCoded;
};
