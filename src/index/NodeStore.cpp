/*
 * Moves the nodes of one B-tree between an index file and the shared block cache, and keeps the
 * anchor block that records the tree's layout, root and statistics. A CUse sets the user and, when
 * the file's cache key has changed, drops the cached nodes and reads the anchor again. Lookups try
 * the cache first and then xpclRead, which gives only nodes that pass its checks. A change is
 * gathered by Edit, xpclNew and Free; xCommitChange writes it, or AbandonChange takes it back.
 */
#include "index/NodeStore.h"

#include <algorithm>
#include <chrono>

#include "index/BlockCache.h"
#include "storage/Checksum.h"
#include "storage/FileNdx.h"
#include "storage/VXError.h"

namespace {

constexpr uint32_t AnchorSignature = 0x45455254;  // "TREE"
constexpr uint16_t FormatVersion = 1;
constexpr uint32_t AnchorChecksumField = CNodeStore::AnchorSize - 4;

/// Differs from that of any tree that this file, or another under the same name, has held.
uint32_t dwDrawTreeId(uint64_t llWriteCounter) {
    // The write counter seeds the checksum of the clock, so both go into the id.
    const int64_t llNow = std::chrono::system_clock::now().time_since_epoch().count();
    return dwChecksum(&llNow, sizeof llNow, static_cast<uint32_t>(llWriteCounter));
}

}  // namespace

CNodeStore::CUse::CUse(CNodeStore& clStore, const CFileUser& clUser)
    : m_clStore(clStore), m_pclFormerUser(std::exchange(clStore.m_pclUser, &clUser)) {
    try {
        const uint64_t llCacheKey = clStore.m_clFile.xllGetCacheKey();
        if (llCacheKey != clStore.m_llCacheKey || !clStore.m_bAnchorKnown) clStore.xCatchUp(llCacheKey);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the former user
        // is put back here.
        clStore.m_pclUser = m_pclFormerUser;
        throw;
    }
}

CNodeStore::~CNodeStore() {
    CBlockCache::s_clGet().Drop(m_llCacheKey);
}

void CNodeStore::xThrow(uint32_t nCode) const {
    m_clFile.xThrowIndexError(m_pclUser ? *m_pclUser : CFileUser(), nCode);
}

// Given NoTree, it finds the first free rank, which is how xCreate uses it; -1 when nothing
// matches.
int32_t CNodeStore::nFindRank(int64_t oAnchor) const {
    for (uint32_t nTree = 0; nTree < m_clFile.nGetNumBTrees(); ++nTree)
        if (m_clFile.oGetBTreeOffset(nTree) == oAnchor) return static_cast<int32_t>(nTree);
    return -1;
}

void CNodeStore::xOpen(const CFileUser& clUser, int64_t oAnchor, bool bWeighted) {
    m_oAnchor = oAnchor;
    // NoTree is kept from the search, which would otherwise return a free rank as if it were this
    // tree's.
    m_nRank = oAnchor == CFileNdx::NoTree ? -1 : nFindRank(oAnchor);
    // Set before the CUse, whose reading of the anchor compares the stored weight width with this
    // one.
    m_stLayout.nWeightWidth = bWeighted ? sizeof(int64_t) : 0;
    const CUse clUse(*this, clUser);
}

void CNodeStore::xCreate(uint32_t nKeySize, bool bWeighted, int32_t nRank) {
    // The layout and the anchor keep the key size in 16 bits.
    if (nKeySize > UINT16_MAX) xThrowError(family::BTree, 1, err::InvalidItemSize, m_clFile.pszGetName(), nKeySize);
    m_stLayout = {.dwTreeId = dwDrawTreeId(m_clFile.xllNextWriteCounter()),
                  .nNodeSize = CNode::s_nGetNodeSize(nKeySize),
                  .wKeySize = static_cast<uint16_t>(nKeySize),
                  .nRecordWidth = static_cast<uint8_t>(CNode::__nGetSizeOfOffset(m_clFile.bIsHugeFile())),
                  .nWeightWidth = static_cast<uint8_t>(bWeighted ? sizeof(int64_t) : 0)};
    m_oAnchor = m_clFile.xoAllocateBlock(AnchorSize);
    m_nRank = nRank >= 0 ? nRank : nFindRank(CFileNdx::NoTree);
    m_llCacheKey = m_clFile.xllGetCacheKey();
}

void CNodeStore::xCatchUp(uint64_t llCacheKey) {
    // The exchange stores the new key and hands the old one to Drop, under which this store's
    // nodes were cached.
    if (llCacheKey != m_llCacheKey) CBlockCache::s_clGet().Drop(std::exchange(m_llCacheKey, llCacheKey));
    // The new key is already stored, so if the read below fails, only this flag makes the next
    // CUse try again.
    m_bAnchorKnown = false;
    // The anchor may lie elsewhere by now, so its offset is taken anew from the file. A tree
    // without a rank keeps the offset it has.
    if (m_nRank >= 0) m_oAnchor = m_clFile.oGetBTreeOffset(static_cast<uint32_t>(m_nRank));
    xReadAnchor();
}

void CNodeStore::xReadAnchor() {
    if (!m_clFile.bIsInsideBlocks(m_oAnchor, AnchorSize)) xThrow(err::IndexDamaged);
    uint8_t abyAnchor[AnchorSize];
    m_clFile.xReadBlock(m_oAnchor, abyAnchor, AnchorSize);

    CByteReader clReader(abyAnchor);
    // On a wrong signature the version is not read, and the fields below come from shifted places.
    // That does no harm, since the check further down then rejects them all.
    const bool bIsAnchor = clReader.Read<uint32_t>() == AnchorSignature && clReader.Read<uint16_t>() == FormatVersion;
    stNodeLayout stLayout;
    stLayout.wKeySize = clReader.Read<uint16_t>();
    stLayout.dwTreeId = clReader.Read<uint32_t>();
    stLayout.nNodeSize = clReader.Read<uint32_t>();
    stLayout.nRecordWidth = clReader.Read<uint8_t>();
    stLayout.nWeightWidth = clReader.Read<uint8_t>();
    clReader.Skip(6);
    const int64_t oRoot = clReader.Read<int64_t>();
    // Braces evaluate their initializers from left to right, so the three reads follow the order
    // in which xWriteAnchor wrote them.
    const stBTreeStatistic stStatistic{clReader.Read<int64_t>(), clReader.Read<int64_t>(), clReader.Read<int64_t>()};

    // Callers size their keys by the tree as it was opened.
    const bool bKeySizeChanged = m_stLayout.nNodeSize != 0 && stLayout.wKeySize != m_stLayout.wKeySize;
    if (!bIsAnchor || LoadLE<uint32_t>(abyAnchor + AnchorChecksumField) != dwChecksum(abyAnchor, AnchorChecksumField) ||
        stLayout.nNodeSize != CNode::s_nGetNodeSize(stLayout.wKeySize) ||
        (stLayout.nRecordWidth != 4 && stLayout.nRecordWidth != 8) ||
        stLayout.nWeightWidth != m_stLayout.nWeightWidth || bKeySizeChanged)
        xThrow(err::IndexDamaged);

    // Members change only after every check has passed; a damaged anchor leaves the former layout
    // and root in place.
    m_stLayout = stLayout;
    m_oRoot = oRoot;
    m_stStatistic = stStatistic;
    m_bAnchorKnown = true;
}

void CNodeStore::xWriteAnchor(int64_t oRoot, const stBTreeStatistic& stStatistic) {
    uint8_t abyAnchor[AnchorSize] = {};
    CByteWriter clWriter(abyAnchor);
    clWriter.Write<uint32_t>(AnchorSignature);
    clWriter.Write<uint16_t>(FormatVersion);
    clWriter.Write<uint16_t>(m_stLayout.wKeySize);
    clWriter.Write<uint32_t>(m_stLayout.dwTreeId);
    clWriter.Write<uint32_t>(m_stLayout.nNodeSize);
    clWriter.Write<uint8_t>(m_stLayout.nRecordWidth);
    clWriter.Write<uint8_t>(m_stLayout.nWeightWidth);
    clWriter.Skip(6);
    clWriter.Write<int64_t>(oRoot);
    clWriter.Write<int64_t>(stStatistic.llEntries);
    clWriter.Write<int64_t>(stStatistic.llDuplicates);
    clWriter.Write<int64_t>(stStatistic.llTime);
    StoreLE<uint32_t>(abyAnchor + AnchorChecksumField, dwChecksum(abyAnchor, AnchorChecksumField));

    // The members follow the write, so a failure leaves them as they were.
    m_clFile.xWriteBlock(m_oAnchor, abyAnchor, AnchorSize);
    m_oRoot = oRoot;
    m_stStatistic = stStatistic;
    m_bAnchorKnown = true;
}

// Gives null for a damaged node instead of raising an error, so that callers can choose what to
// do; failures of the file itself still pass through.
CRef<CNode> CNodeStore::xpclRead(int64_t oOffset) {
    if (!m_clFile.bIsInsideBlocks(oOffset, m_stLayout.nNodeSize)) return nullptr;
    auto pclNode = MakeRef<CNode>(m_stLayout, oOffset);
    uint8_t* pbyImage = pclNode->pbyGetImage();
    m_clFile.xReadBlock(oOffset, pbyImage, m_stLayout.nNodeSize);
    // The header comes first because its count tells how many bytes to decipher. The checksum is
    // of the plain image and so has to wait until after that.
    if (!pclNode->bAcceptHeader()) return nullptr;
    m_clFile.Decipher(pbyImage + CNode::PlainHeaderSize, pclNode->nGetUsedSize() - CNode::PlainHeaderSize);
    return pclNode->bChecksumHolds() && pclNode->bTotalsPossible() ? pclNode : nullptr;
}

CRef<CNode> CNodeStore::xpclReadAndCheck(int64_t oOffset) {
    CRef<CNode> pclNode = xpclRead(oOffset);
    if (!pclNode) xThrow(err::IndexNodeDamaged);
    const uint8_t* pbyImage = pclNode->pbyGetImage();
    const uint8_t* pbyUnused = pbyImage + pclNode->nGetUsedSize();
    const size_t nUnused = m_stLayout.nNodeSize - pclNode->nGetUsedSize();
    // A first byte of zero, and each byte equal to the next, means that all are zero. For 0 0 5
    // the comparison sets 0 0 against 0 5 and fails.
    if (nUnused > 0 && (pbyUnused[0] != 0 || std::memcmp(pbyUnused, pbyUnused + 1, nUnused - 1) != 0))
        xThrow(err::IndexNodeDamaged);
    return pclNode;
}

CRef<CNode> CNodeStore::xpclTryGet(int64_t oOffset) {
    CBlockCache& clCache = CBlockCache::s_clGet();
    CRef<CNode> pclNode = clCache.pclFind(m_llCacheKey, oOffset);
    // A cached node with another layout counts as damaged; it is not read again.
    if (pclNode) return pclNode->stGetLayout() == m_stLayout ? std::move(pclNode) : nullptr;
    pclNode = xpclRead(oOffset);
    if (pclNode) clCache.Add(m_llCacheKey, *pclNode);
    return pclNode;
}

CRef<CNode> CNodeStore::xpclGet(int64_t oOffset) {
    CRef<CNode> pclNode = xpclTryGet(oOffset);
    if (!pclNode) xThrow(err::IndexNodeDamaged);
    return pclNode;
}

CRef<CNode> CNodeStore::xpclGetChild(const CNode& clParent, uint32_t nEntry) {
    CRef<CNode> pclChild = xpclGet(clParent.oGetChild(nEntry));
    // The level must fall by exactly one at each step, so a descent through damaged links cannot
    // run in a circle.
    if (pclChild->nGetLevel() + 1 != clParent.nGetLevel() || pclChild->nGetCount() == 0) xThrow(err::IndexDamaged);
    return pclChild;
}

void CNodeStore::xWrite(CNode& clNode, uint32_t nFormerSize) {
    clNode.Seal(static_cast<uint32_t>(m_clFile.xllNextWriteCounter()));
    const uint8_t* pbyImage = clNode.pbyGetImage();
    // A node that shrank must also overwrite its former tail with zeros. With entries of 20 bytes,
    // going from 10 to 9 uses 216 bytes but writes 236.
    const uint32_t nSize = std::max(clNode.nGetUsedSize(), nFormerSize);
    if (m_clFile.bIsEnciphered()) {
        // Works on a copy, since the node itself may be in the cache and must stay plain. The
        // zeros after the used part are not enciphered, and xpclRead does not decipher them
        // either.
        m_abyCoded.assign(pbyImage, pbyImage + nSize);
        m_clFile.Encipher(m_abyCoded.data() + CNode::PlainHeaderSize, clNode.nGetUsedSize() - CNode::PlainHeaderSize);
        pbyImage = m_abyCoded.data();
    }
    m_clFile.xWriteBlock(clNode.oGetOffset(), pbyImage, nSize);
}

CRef<CNode> CNodeStore::xpclAllocate(uint8_t nLevel) {
    auto pclNode = MakeRef<CNode>(m_stLayout, m_clFile.xoAllocateBlock(m_stLayout.nNodeSize));
    pclNode->Reset(nLevel);
    return pclNode;
}

// Writes the full block, so the zeros after the entries reach the file too. Together with
// xpclAllocate it uses neither the list of edits nor the cache.
void CNodeStore::xWriteNew(CNode& clNode) {
    xWrite(clNode, m_stLayout.nNodeSize);
}

// Call it before changing the node: the used size noted here tells xWrite how far the old entries
// reached. A second call keeps the first size, and the reference keeps the node alive until the
// change ends.
void CNodeStore::Edit(CNode& clNode) {
    for (const stEdit& stKnown : m_astEdits)
        if (stKnown.pclNode == &clNode) return;
    m_astEdits.push_back({CRef<CNode>::Share(&clNode), clNode.nGetUsedSize(), false});
}

CRef<CNode> CNodeStore::xpclNew(uint8_t nLevel) {
    CRef<CNode> pclNode = xpclAllocate(nLevel);
    // The full node size as former size makes the commit write the whole block. Being listed
    // before it is cached, the node is also covered by AbandonChange if Add throws.
    m_astEdits.push_back({pclNode, m_stLayout.nNodeSize, true});
    CBlockCache::s_clGet().Add(m_llCacheKey, *pclNode);
    return pclNode;
}

void CNodeStore::Free(const CNode& clNode) {
    // Only notes the offset; the block stays allocated until the commit, so an abandoned change
    // still finds the node.
    m_aoFreed.push_back(clNode.oGetOffset());
}

void CNodeStore::xCommitChange() {
    // A failure from here on leaves the file marked as damaged, and the new nodes may be linked already.
    for (stEdit& stChanged : m_astEdits) stChanged.bNew = false;

    for (const stEdit& stChanged : m_astEdits) xWrite(*stChanged.pclNode, stChanged.nFormerSize);
    if (m_oNewRoot != CNode::NoNode) xWriteAnchor(m_oNewRoot, m_stStatistic);
    // Blocks are given back only once the changed nodes and any new root are written.
    for (const int64_t oFreed : m_aoFreed) m_clFile.xFreeBlock(oFreed, m_stLayout.nNodeSize);

    // Before any of these nodes can leave the cache, where a preload would put an older image in its place.
    ++m_nWrites;
    for (const int64_t oFreed : m_aoFreed) CBlockCache::s_clGet().Remove(m_llCacheKey, oFreed);
    m_astEdits.clear();
}

void CNodeStore::AbandonChange() noexcept {
    for (const stEdit& stChanged : m_astEdits) {
        // Edited nodes were altered in place in memory, so they leave the cache and the next
        // lookup reads the file again.
        CBlockCache::s_clGet().Remove(m_llCacheKey, stChanged.pclNode->oGetOffset());
        try {
            if (stChanged.bNew) m_clFile.xFreeBlock(stChanged.pclNode->oGetOffset(), m_stLayout.nNodeSize);
        } catch (...) {
            // The block stays unused until the next rebuild; the caller hears of the first failure.
        }
    }
    m_astEdits.clear();
    m_aoFreed.clear();
    m_oNewRoot = CNode::NoNode;
}
