/*
 * Gives out, takes back, reads and writes the blocks of an index file, and keeps the offsets of
 * its trees in the header. Block sizes are powers of two, with a list of free blocks for each size
 * in the file's state. xStartParsing and xEndParsing bracket a pass over the index, and the first
 * refuses one that is damaged or out of step with its data file. A rebuild runs from xStartReindex
 * to xEndReindex and keeps the index marked as damaged until it is complete.
 */
#include "storage/FileNdx.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>

#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "storage/Checksum.h"
#include "storage/FileFic.h"
#include "storage/FileLayout.h"
#include "storage/VXError.h"

namespace {

// One class for each power of two from the smallest block to the largest, both included: a ratio
// of 8 would give bit_width(8) = 4 classes, for 1, 2, 4 and 8 times the smallest.
constexpr uint32_t SizeClasses = std::bit_width(CFileNdx::MaxBlockSize / CFileNdx::MinBlockSize);
/// The values of the state.
enum : std::size_t { EndOfBlocks, WriteCounter, FirstFree, ValueCount = FirstFree + SizeClasses };

constexpr uint32_t FreeMark = 0x45455246;  // "FREE"
constexpr uint32_t FreeHeaderSize = 16;
constexpr int64_t PageSize = 4096;
constexpr int64_t MinGrowth = 16 << 10;
constexpr int64_t MaxGrowth = 1 << 20;

uint32_t nRounded(uint32_t nSize) {
    if (nSize > CFileNdx::MaxBlockSize) xThrowError(family::IndexFile, 1, err::InternalError);
    return std::bit_ceil(std::max(nSize, CFileNdx::MinBlockSize));
}

// Takes a size from nRounded: only for a power of two does the count of trailing zeros name the
// class. Four times MinBlockSize gives FirstFree + 2.
std::size_t nFreeListOf(uint32_t nBlockSize) {
    return FirstFree + std::countr_zero(nBlockSize / CFileNdx::MinBlockSize);
}

uint32_t dwFreeChecksum(int64_t oBlock, int64_t oNext) {
    const int64_t aoBoth[] = {oBlock, oNext};
    return dwChecksum(aoBoth, sizeof aoBoth);
}

uint64_t llNewCacheKey() {
    static std::atomic<uint64_t> s_llLast = 0;
    return ++s_llLast;
}

}  // namespace

CFileNdx::CFileNdx(uint32_t nTrees, uint32_t dwType)
    : CVXFile(dwType, ValueCount), m_nTreesAtCreation(nTrees), m_aoTrees(nTrees, NoTree) {}

void CFileNdx::Close() {
    m_nBrowsePasses = m_nChangePasses = m_nHeaderLocks = 0;
    m_bRebuilding = false;
    CVXFile::Close();
}

std::vector<uint8_t> CFileNdx::_vxabyMakeKindHeader() {
    std::vector<uint8_t> abyHeader(m_aoTrees.size() * 8);
    CByteWriter clWriter(abyHeader);
    for (const int64_t oTree : m_aoTrees) clWriter.Write<int64_t>(oTree);
    return abyHeader;
}

void CFileNdx::_vxReadKindHeader(std::span<const uint8_t> abyHeader) {
    CByteReader clReader(abyHeader);
    m_aoTrees.resize(abyHeader.size() / 8);
    for (int64_t& oTree : m_aoTrees) oTree = clReader.Read<int64_t>();
}

void CFileNdx::_vxBeginCreation() {
    m_aoTrees.assign(m_nTreesAtCreation, NoTree);
}

void CFileNdx::_vResetState() {
    // Counting on from the clock, a file that starts again does not repeat its numbers.
    const int64_t llNow = std::chrono::system_clock::now().time_since_epoch() / std::chrono::nanoseconds(1);
    const int64_t llCounter = std::max(llNow, m_stState.allValues[WriteCounter]);
    m_stState.allValues = {};
    m_stState.allValues[WriteCounter] = llCounter;
    m_stState.oSize = m_stState.allValues[EndOfBlocks] = _oGetContentOffset();
    // Of the old flags only Changing stays. During a rebuild the fresh state starts out as
    // damaged, so that a half-built index is refused elsewhere.
    m_stState.dwFlags = (m_stState.dwFlags & Changing) | (m_bRebuilding ? uint32_t{IndexDamaged} : 0);
    m_llCacheKey = llNewCacheKey();
}

void CFileNdx::_vxEmptied() {
    std::ranges::fill(m_aoTrees, NoTree);
    _xRewriteHeaders();
    // The base class is named so that the override below does not clear m_bRebuilding.
    CVXFile::vxSetReindexationInProgress(0);
}

bool CFileNdx::_vbAcceptState() {
    m_llCacheKey = llNewCacheKey();
    const int64_t oEnd = m_stState.allValues[EndOfBlocks];
    return oEnd >= _oGetContentOffset() && oEnd <= m_stState.oSize;
}

// Repairs nothing, whatever the argument: the index is marked as damaged, and both ends are drawn
// back to what the file really holds, so that later checks of offsets stay inside it.
void CFileNdx::_vxRecover(bool) {
    m_stState.dwFlags |= IndexDamaged;
    m_stState.oSize = std::min(m_stState.oSize, m_clBytes.oGetExtent());
    m_stState.allValues[EndOfBlocks] = std::min(m_stState.allValues[EndOfBlocks], m_stState.oSize);
    m_llCacheKey = llNewCacheKey();
}

void CFileNdx::_vxThrowDamaged() const {
    xThrowIndexError(nullptr, err::IndexDamaged);
}

void CFileNdx::xThrowIndexError(const CFileUser& clUser, uint32_t nCode) const {
    CXError clError = clMakeErrorList(family::IndexFile, 2, nCode, MakeMessageArgs(pszGetName()));
    _AddFileInfo(clError, clUser);
    if (m_pclDataFile) clError.AddInfo(EIT_PATHFIC, m_pclDataFile->pszGetName());
    if (clUser.pclGetUnknown() && nCode != err::ReindexInProgress)
        clError.AddInfo(EIT_DATAACCESS, static_cast<const void*>(clUser.pclGetUnknown()));
    xThrowError(&clError);
}

uint32_t CFileNdx::__dwDamageFlag() const {
    return dwIdFichier() == filetype::FullText ? FullTextDamaged : IndexDamaged;
}

void CFileNdx::__xCheckSound(const CFileUser& clUser) {
    if (m_bRebuilding) return;
    if (m_bForeign) xThrowIndexError(clUser, err::IndexOutOfStep);
    const bool bLed = m_pclDataFile && m_pclDataFile->bIsOpen();
    if (m_stState.dwFlags & IndexDamaged) {
        // A rebuild shows its progress in the data file before it touches the index, and in the new index only once
        // that is made: either tells of it, so that no moment of the rebuild passes for damage.
        const bool bRebuilt =
            vxnGetReindexationInProgress() != 0 || (bLed && m_pclDataFile->vxnGetReindexationInProgress() != 0);
        if (!bRebuilt) xThrowIndexError(clUser, err::IndexOutOfStep);
        // Progress without the lock of a living rebuild means that the rebuild was given up: the
        // same flags give ReindexInProgress while the zone is locked and ReindexAbandoned after.
        const bool bLive = bLed && m_pclDataFile->bZoneLockedByReindexation(clUser.nGetContextID());
        xThrowIndexError(clUser, bLive ? uint32_t{err::ReindexInProgress} : uint32_t{err::ReindexAbandoned});
    }
    if (bLed && (m_pclDataFile->m_stState.dwFlags & __dwDamageFlag())) xThrowIndexError(clUser, err::IndexOutOfStep);
}

void CFileNdx::xStartParsing(const CFileUser& clUser, eOPERATION eOperation, uint64_t) {
    const bool bBrowse = eOperation == eOPERATION::Browse;
    try {
        bBrowse ? xEnterRead(clUser) : xEnterChange(clUser);
    } catch (const CXError& clError) {
        if (clError.nGetUserErrorCode() == err::IndexDamaged) xThrowIndexError(clUser, err::IndexDamaged);
        throw;
    }
    // The pass is counted only once this check is done. For an unsound index the read or change is
    // left before the error goes on, so a failed call needs no xEndParsing.
    try {
        __xCheckSound(clUser);
    } catch (...) {
        bBrowse ? LeaveRead() : LeaveFailedChange();
        throw;
    }
    ++(bBrowse ? m_nBrowsePasses : m_nChangePasses);
}

void CFileNdx::xEndParsing(eOPERATION eOperation) {
    const bool bBrowse = eOperation == eOPERATION::Browse;
    int& nPasses = bBrowse ? m_nBrowsePasses : m_nChangePasses;
    if (nPasses == 0) return;
    --nPasses;
    bBrowse ? LeaveRead() : xLeaveChange();
}

void CFileNdx::xLockHeader(const CFileUser& clUser, uint32_t, eLOCKTYPE eType) {
    if (eType != eLOCKTYPE::Header) return;
    // The header lock is a change held open until xUnlockHeader. It is counted after entering, so
    // a failure leaves nothing to undo.
    xEnterChange(clUser);
    ++m_nHeaderLocks;
}

void CFileNdx::xUnlockHeader(const CFileUser&, uint32_t, eLOCKTYPE eType) {
    if (eType != eLOCKTYPE::Header || m_nHeaderLocks == 0) return;
    --m_nHeaderLocks;
    xLeaveChange();
}

// The key changes whenever a state is accepted, reset or recovered, so a caller that finds another
// key than before must take what it remembers of the blocks as outdated.
uint64_t CFileNdx::xllGetCacheKey() {
    if (_bInBracket())
        _xKeepUp();
    else
        _xRefresh();
    return m_llCacheKey;
}

uint64_t CFileNdx::xllNextWriteCounter() {
    m_bStateChanged = true;
    return static_cast<uint64_t>(++m_stState.allValues[WriteCounter]);
}

void CFileNdx::xWriteNextVersion() {
    xInChange(nullptr, [&] {
        ++m_stState.llVersion;
        m_bStateChanged = true;
    });
}

int64_t CFileNdx::oGetBTreeOffset(uint32_t nTree) {
    if (bIsOpen()) xllGetCacheKey();
    return nTree < m_aoTrees.size() ? m_aoTrees[nTree] : NoTree;
}

void CFileNdx::SetBTreeOffset(uint32_t nTree, int64_t oOffset) {
    xInChange(nullptr, [&] {
        // A gap is filled with NoTree: setting tree 4 when there are 2 makes 5, with 2 and 3
        // empty.
        if (nTree >= m_aoTrees.size()) m_aoTrees.resize(nTree + 1, NoTree);
        m_aoTrees[nTree] = oOffset;
        _xRewriteHeaders();
    });
}

// A rebuild has marked the index as damaged for its whole length, and changes nothing in the data file.
void CFileNdx::__xBeginWrite() {
    if (m_bRebuilding)
        m_bStateChanged = true;
    else
        _xBeginWrite();
}

// The file grows ahead of its blocks, so that most allocations make no system call.
void CFileNdx::__xMakeRoom(int64_t oEnd) {
    if (oEnd <= m_stState.oSize) return;
    _xCheckSizeLimit(oEnd);
    // Adds an eighth, kept between 16 KB and 1 MB, then rounds down to whole pages. The smallest
    // margin is larger than a page, so the result still covers oEnd: 1000000 gives 1125000, then
    // 274 pages, or 1122304.
    int64_t oWanted = (oEnd + std::clamp(oEnd / 8, MinGrowth, MaxGrowth)) / PageSize * PageSize;
    if (!m_bHuge) oWanted = std::min(oWanted, filelayout::MaxSmallSize);
    m_clBytes.SetExtent(m_stState.oSize);
    try {
        m_clBytes.xGrow(oWanted);
    } catch (const CXError& clError) {
        // A disk without room for the margin may still have room for the block alone. Any other failure, an I/O
        // error among them, is no matter of room and is not tried again.
        const uint32_t dwCause = clError.dwGetSystemErrorCode();
        if (dwCause != ENOSPC && dwCause != EDQUOT) throw;
        m_clBytes.xGrow(oEnd);
    }
    m_stState.oSize = m_clBytes.oGetExtent();
}

int64_t CFileNdx::xoAllocateBlock(uint32_t nSize) {
    const uint32_t nBlockSize = nRounded(nSize);
    int64_t oBlock = 0;
    xInChange(nullptr, [&] {
        int64_t& oFirstFree = m_stState.allValues[nFreeListOf(nBlockSize)];
        m_bStateChanged = true;
        if (oFirstFree == 0) {
            // A block of up to a page never straddles two pages, and a larger one begins on a
            // page. With the end at 5000 and an alignment of 4096, the block lies at 8192; the
            // bytes skipped go to no list.
            const int64_t oAlignment = std::min<int64_t>(nBlockSize, PageSize);
            oBlock = (m_stState.allValues[EndOfBlocks] + oAlignment - 1) / oAlignment * oAlignment;
            __xMakeRoom(oBlock + nBlockSize);
            m_stState.allValues[EndOfBlocks] = oBlock + nBlockSize;
            return;
        }
        oBlock = oFirstFree;
        uint8_t abyHeader[FreeHeaderSize];
        xReadBlock(oBlock, abyHeader, sizeof abyHeader);
        const auto oNext = LoadLE<int64_t>(abyHeader + 8);
        // xReadBlock checked only 16 bytes, so the whole block is tested here. A header that does
        // not match may belong to a block in use, so the list's head moves only after the tests.
        if (LoadLE<uint32_t>(abyHeader) != FreeMark ||
            LoadLE<uint32_t>(abyHeader + 4) != dwFreeChecksum(oBlock, oNext) || !bIsInsideBlocks(oBlock, nBlockSize))
            _vxThrowDamaged();
        oFirstFree = oNext;
    });
    return oBlock;
}

// nSize must round to the same size as in xoAllocateBlock, or the block lands in the list of
// another size. The list's head moves only after the header is written, so it does not lead to a
// block without one.
void CFileNdx::xFreeBlock(int64_t oOffset, uint32_t nSize) {
    const std::size_t nList = nFreeListOf(nRounded(nSize));
    xInChange(nullptr, [&] {
        int64_t& oFirstFree = m_stState.allValues[nList];
        uint8_t abyHeader[FreeHeaderSize];
        StoreLE<uint32_t>(abyHeader, FreeMark);
        StoreLE<uint32_t>(abyHeader + 4, dwFreeChecksum(oOffset, oFirstFree));
        StoreLE<int64_t>(abyHeader + 8, oFirstFree);
        xWriteBlock(oOffset, abyHeader, sizeof abyHeader);
        oFirstFree = oOffset;
    });
}

bool CFileNdx::bIsInsideBlocks(int64_t oOffset, uint32_t nSize) const {
    // Written as a subtraction so that a wild offset cannot overflow.
    return oOffset >= _oGetContentOffset() && oOffset <= m_stState.allValues[EndOfBlocks] - nSize;
}

void CFileNdx::xWriteBlock(int64_t oOffset, const void* pData, uint32_t nSize) {
    // Outside a change it opens one of its own and calls itself again inside it.
    if (!_bInChange()) return xInChange(nullptr, [&] { xWriteBlock(oOffset, pData, nSize); });
    if (!bIsInsideBlocks(oOffset, nSize)) _vxThrowDamaged();
    __xBeginWrite();
    _xWriteInPlace(oOffset, pData, nSize);
}

void CFileNdx::xReadBlock(int64_t oOffset, void* pBuffer, uint32_t nSize) {
    const CReadScope clReading(*this);
    if (!bIsInsideBlocks(oOffset, nSize) || m_clBytes.xnRead(oOffset, pBuffer, nSize) < nSize) _vxThrowDamaged();
}

void CFileNdx::xStartReindex(const char* pszName, const CTableDesc* pclDesc, CFileFic* pclDataFile) {
    const bool bAlone = m_clLocks.bAlone() || pclDataFile->m_clLocks.bAlone();
    if (bIsOpen()) Close();
    m_pclDataFile = pclDataFile;
    m_nTreesAtCreation = dwIdFichier() == filetype::FullText ? pclDesc->nGetNumFTIndex() : pclDesc->nGetNumKeys();
    SetCryptKey(pclDataFile->pGetCryptKey());
    SetGenerationVersion(pclDataFile->dwGetGenerationVersion());
    // Set before xOpen, so that _vResetState marks the new index as damaged from the start; the
    // number of trees must be known by then too.
    m_bRebuilding = true;
    xOpen(pszName, pclDataFile->pszGetAnalysisGUID(), pclDataFile->pszGetTableGUID(), pclDesc->bGetHugeFile(),
          pclDesc->eGetNdxCryptMethod(), eBUFFER_PACKMETHOD::None, pclDesc->eGetFormat(), eACCESS::ReadWrite,
          eSHARE::NoLock, eCREATE::CreateAlways);
    CVXFile::vxSetReindexationInProgress(1);
    if (bAlone) m_clLocks.xeLockFile(nullptr, 0, eLOCKTYPE::Header);
}

void CFileNdx::xEndReindex() {
    xInChange(nullptr, [&] {
        m_stState.dwFlags &= ~IndexDamaged;
        ++m_stState.llVersion;
        _xCommitState();
        // The progress goes only after the flag is off. The other way round, __xCheckSound in
        // another process could find damage without progress and report IndexOutOfStep instead of
        // a rebuild.
        CVXFile::vxSetReindexationInProgress(0);
        if (!m_pclDataFile || !m_pclDataFile->bIsOpen()) return;
        m_pclDataFile->m_stState.dwFlags &= ~__dwDamageFlag();
        m_pclDataFile->m_bStateChanged = true;
    });
    m_bRebuilding = false;
}

void CFileNdx::vxSetReindexationInProgress(int nProgress, bool bWrite) {
    // Zero ends the rebuild in memory even when bWrite is false and the file is left alone.
    if (nProgress == 0) m_bRebuilding = false;
    if (bWrite) CVXFile::vxSetReindexationInProgress(nProgress);
}
