#pragma once

#include "storage/VXFile.h"

/// An index file: a directory of trees, and the blocks that they are made of (docs/formats/index-file.md). What a block
/// holds, its checksum and its enciphering (CVXFile::Encipher) are the tree's business.
///
/// Work on trees goes between xStartParsing and xEndParsing. A Browse pass keeps every other writer out; any other pass
/// is a change, and a process that dies inside one leaves an index that answers err::IndexOutOfStep until it is
/// rebuilt. So the blocks of a change may be written in any order, but all of them before the pass ends. Only an
/// allocation can meet a full disk: allocate everything first, then write. A write that fails leaves the index marked
/// as damaged. Outside a pass each operation takes a bracket of its own, without asking whether the index is damaged.
class CFileNdx : public CVXFile {
public:
    static constexpr int64_t NoTree = -1;
    static constexpr uint32_t MinBlockSize = 64;
    static constexpr uint32_t MaxBlockSize = 16 << 20;

    explicit CFileNdx(uint32_t nTrees) : CFileNdx(nTrees, filetype::Index) {}
    void Close() override;

    // Passes.

    /// Throws err::IndexOutOfStep, err::ReindexInProgress or err::ReindexAbandoned, with the access attached, for an
    /// index that cannot be trusted; the pass is then not open. Passes nest.
    void xStartParsing(const CFileUser& clUser, eOPERATION eOperation, uint64_t ullOptions = 0);
    /// Does nothing when no pass of that kind is open, and never throws for Browse.
    void xEndParsing(eOPERATION eOperation);
    /// Counted. Header is a change bracket. Engine marks a rebuild, which the data file's zone protects already.
    void xLockHeader(const CFileUser& clUser, uint32_t nContext, eLOCKTYPE eType);
    void xUnlockHeader(const CFileUser& clUser, uint32_t nContext, eLOCKTYPE eType);

    /// The key under which to cache this file's blocks. It is unique in the process, stays the same across this
    /// object's own writes, and changes when another wrote the file or it was emptied or opened. Ask at each operation
    /// on a tree, inside the pass: a wait for a record lock lets others in. Costs no system call.
    uint64_t xllGetCacheKey();
    /// A number that this file has never given before, even if it was emptied since. Inside a change.
    uint64_t xllNextWriteCounter();
    /// Makes others drop their cached blocks, as every change does anyway.
    void xWriteNextVersion();

    // The directory.

    uint32_t nGetNumBTrees() const { return static_cast<uint32_t>(m_aoTrees.size()); }
    /// NoTree for one that was not built, or that the file does not have.
    int64_t oGetBTreeOffset(uint32_t nTree);
    /// Writes the directory, and may throw.
    void SetBTreeOffset(uint32_t nTree, int64_t oOffset);

    // Blocks. Sizes are rounded up to a power of two, and a block of up to 4096 bytes lies within one page.

    /// Its content is undefined. A failure changes nothing.
    int64_t xoAllocateBlock(uint32_t nSize);
    /// Overwrites the block's first 16 bytes.
    void xFreeBlock(int64_t oOffset, uint32_t nSize);
    /// Any range inside the blocks: write only the bytes that changed. Most file systems need no system call for it;
    /// the others take one a call.
    void xWriteBlock(int64_t oOffset, const void* pData, uint32_t nSize);
    /// Throws err::IndexDamaged for a range outside the blocks.
    void xReadBlock(int64_t oOffset, void* pBuffer, uint32_t nSize);
    /// Inside a pass: whether a range lies inside the blocks.
    bool bIsInsideBlocks(int64_t oOffset, uint32_t nSize) const;
    /// An err::IndexDamaged, IndexOutOfStep or IndexNodeDamaged with all that the automatic reindexation needs.
    [[noreturn]] void xThrowIndexError(const CFileUser& clUser, uint32_t nCode) const;

    // Rebuilding.

    /// Opens the file, whatever it holds and even if it is missing, empties it and marks it as being rebuilt.
    void xStartReindex(const char* pszName, const CTableDesc* pclDesc, CFileFic* pclDataFile);
    /// Declares the index sound again.
    void xEndReindex();
    /// 0 gives a rebuild up: the index then counts as damaged.
    void vxSetReindexationInProgress(int nProgress, bool bWrite = true) override;

protected:
    CFileNdx(uint32_t nTrees, uint32_t dwType);

    std::vector<uint8_t> _vxabyMakeKindHeader() override;
    void _vxReadKindHeader(std::span<const uint8_t> abyHeader) override;
    void _vxEmptied() override;
    void _vxBeginCreation() override;
    void _vResetState() override;
    bool _vbAcceptState() override;
    void _vxRecover(bool bRepair) override;
    [[noreturn]] void _vxThrowDamaged() const override;

private:
    void __xCheckSound(const CFileUser& clUser);
    void __xBeginWrite();
    void __xMakeRoom(int64_t oEnd);
    uint32_t __dwDamageFlag() const;

    uint32_t m_nTreesAtCreation;
    std::vector<int64_t> m_aoTrees;
    uint64_t m_llCacheKey = 0;
    int m_nBrowsePasses = 0;
    int m_nChangePasses = 0;
    int m_nHeaderLocks = 0;
    bool m_bRebuilding = false;
};

/// The file of the full-text indexes.
class CFileFTX : public CFileNdx {
public:
    explicit CFileFTX(uint32_t nIndexes) : CFileNdx(nIndexes, filetype::FullText) {}
};
