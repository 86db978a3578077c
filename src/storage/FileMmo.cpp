/*
 * Stores memos as chains of blocks, splitting the content into pieces, coding each through a
 * buffer and giving it the smallest block size that holds it. A new chain takes blocks from
 * per-size free lists in the file's state, or from the end of the file, and the state is committed
 * before the caller learns the offset. Reading starts from an offset that need not be valid:
 * checksums, block kinds and a serial number shared by the chain decide how far the walk goes.
 * Deleting marks the blocks free and puts them on the lists.
 */
#include "storage/FileMmo.h"

#include <algorithm>
#include <cstring>

#include "base/DiskFile.h"
#include "base/Scope.h"
#include "storage/Checksum.h"
#include "storage/Memo.h"
#include "storage/VXError.h"

namespace {

/// The state holds the first free block of each size.
constexpr uint32_t BlockSizes[] = {64,   128,  192,  256,  384,   512,   768,   1024,  1536,  2048,
                                   3072, 4096, 6144, 8192, 12288, 16384, 24576, 32768, 49152, 65536};
constexpr uint32_t SizeClasses = std::size(BlockSizes);
constexpr uint32_t BlockHeaderSize = 48;
/// Leaves room for what packing may add.
constexpr uint32_t MaxPlainSize = BlockSizes[SizeClasses - 1] - BlockHeaderSize - 16;

enum class eBLOCK : uint8_t { First = 1, Following = 2, Free = 3 };

// With the offset in it, a block that is part of some memo's content is not taken for one of the file's.
uint32_t dwHeaderChecksum(const uint8_t* pbyHeader, int64_t oOffset) {
    return dwChecksum(pbyHeader + 4, BlockHeaderSize - 4, dwChecksum(&oOffset, sizeof oOffset));
}

}  // namespace

struct CFileMmo::stBlock {
    int64_t oOffset = NoMemo;
    eBLOCK eKind = eBLOCK::Free;
    uint8_t nClass = 0;
    uint32_t nCodedSize = 0;
    uint32_t dwContentChecksum = 0;
    int64_t oNext = NoMemo;
    stChain stHead;

    // After the checksum's 4 bytes the fields take 1+1+2+4+4+8+8+8+4+4 = 44, which fills the
    // header's 48. __xbReadBlock reads them in this order, so both must change together. The
    // checksum covers the other fields and the offset, so it comes last, and oOffset must be set
    // before the call.
    void WriteHeader(uint8_t* pbyHeader) const {
        CByteWriter clWriter({pbyHeader + 4, BlockHeaderSize - 4});
        clWriter.Write<eBLOCK>(eKind);
        clWriter.Write<uint8_t>(nClass);
        clWriter.Write<uint16_t>(stHead.wMemoIndex);
        clWriter.Write<uint32_t>(nCodedSize);
        clWriter.Write<uint32_t>(dwContentChecksum);
        clWriter.Write<int64_t>(oNext);
        clWriter.Write<int64_t>(stHead.llRecord);
        clWriter.Write<int64_t>(stHead.oInfo);
        clWriter.Write<uint32_t>(stHead.dwSize);
        clWriter.Write<uint32_t>(stHead.dwSerial);
        StoreLE<uint32_t>(pbyHeader, dwHeaderChecksum(pbyHeader, oOffset));
    }
};

CFileMmo::CFileMmo() : CVXFile(filetype::Memo, SizeClasses) {}

void CFileMmo::_vResetState() {
    m_stState.allValues.fill(NoMemo);
    m_stState.oSize = _oGetContentOffset();
}

bool CFileMmo::_vbAcceptState() {
    // The block sizes are multiples of 64, so adding blocks at the end keeps the file's size one
    // too.
    return m_stState.oSize >= _oGetContentOffset() && m_stState.oSize % BlockSizes[0] == 0;
}

// Whatever lies in the file may be in use, and whatever the lists say may not be free. A chain is written before the
// state that counts it, so a file shorter than its state has lost its end: the records that refer to what was there
// find it damaged, and the room is not given to new memos, which they would read as theirs.
void CFileMmo::_vxRecover(bool bRepair) {
    const int64_t oStated = m_stState.oSize;
    m_stState.allValues.fill(NoMemo);
    m_stState.oSize = m_clBytes.oGetExtent();
    if (!bRepair) return;
    m_stState.oSize = (std::max(oStated, m_stState.oSize) + BlockSizes[0] - 1) / BlockSizes[0] * BlockSizes[0];
    m_clBytes.xGrow(m_stState.oSize);
}

void CFileMmo::xThrowMemoDamaged(const CFileUser& clUser, int64_t llRecord) const {
    CXError clError = clMakeError(family::MemoFile, 2, err::MemoDamaged, pszGetName());
    _AddFileInfo(clError, clUser);
    clError.AddInfoNumber(EIT_RECNUM, llRecord);
    xThrowError(&clError);
}

bool CFileMmo::__xbReadBlock(int64_t oOffset, stBlock& stRead) {
    uint8_t abyHeader[BlockHeaderSize];
    // Subtracting from the file's size, rather than adding to the offset, keeps a wild offset from
    // overflowing. NoMemo, being -1, is refused here too, so callers can follow the end of a chain
    // or an empty list without a test of their own.
    if (oOffset < _oGetContentOffset() || oOffset > m_stState.oSize - BlockHeaderSize ||
        m_clBytes.xnRead(oOffset, abyHeader, BlockHeaderSize) < BlockHeaderSize)
        return false;
    CByteReader clReader(abyHeader);
    if (clReader.Read<uint32_t>() != dwHeaderChecksum(abyHeader, oOffset)) return false;
    stRead.oOffset = oOffset;
    stRead.eKind = clReader.Read<eBLOCK>();
    stRead.nClass = clReader.Read<uint8_t>();
    stRead.stHead.wMemoIndex = clReader.Read<uint16_t>();
    stRead.nCodedSize = clReader.Read<uint32_t>();
    stRead.dwContentChecksum = clReader.Read<uint32_t>();
    stRead.oNext = clReader.Read<int64_t>();
    stRead.stHead.llRecord = clReader.Read<int64_t>();
    stRead.stHead.oInfo = clReader.Read<int64_t>();
    stRead.stHead.dwSize = clReader.Read<uint32_t>();
    stRead.stHead.dwSerial = clReader.Read<uint32_t>();
    // The class is tested first because it indexes BlockSizes. So far only the header was known to
    // fit; the last test wants the whole block inside the file.
    return stRead.nClass < SizeClasses && stRead.nCodedSize <= BlockSizes[stRead.nClass] - BlockHeaderSize &&
           oOffset <= m_stState.oSize - BlockSizes[stRead.nClass];
}

bool CFileMmo::__xbReadFirstBlock(int64_t oOffset, stBlock& stRead) {
    return __xbReadBlock(oOffset, stRead) && stRead.eKind == eBLOCK::First;
}

bool CFileMmo::__xbReadNextBlock(stBlock& stCurrent) {
    // stCurrent changes only on success, so the caller keeps its last good block. The serial
    // number stops the walk at a block that now belongs to another chain.
    stBlock stNext;
    if (!__xbReadBlock(stCurrent.oNext, stNext) || stNext.eKind != eBLOCK::Following ||
        stNext.stHead.dwSerial != stCurrent.stHead.dwSerial)
        return false;
    stCurrent = stNext;
    return true;
}

// Adds nothing when it fails. Every block of a memo that is not empty holds some of it, which bounds any walk.
bool CFileMmo::__xbAppendContent(const stBlock& stRead, uint32_t dwTotal, std::vector<uint8_t>& abyContent) {
    if (dwTotal == 0) return true;
    CRZBuffer& clBuffer = *pclGetBuffer();
    clBuffer.Clear();
    clBuffer.SetCodedSize(stRead.nCodedSize);
    uint8_t* pbyCoded = clBuffer.pbyGetCodedBuffer();
    if (m_clBytes.xnRead(stRead.oOffset + BlockHeaderSize, pbyCoded, stRead.nCodedSize) < stRead.nCodedSize ||
        dwChecksum(pbyCoded, stRead.nCodedSize) != stRead.dwContentChecksum || !clBuffer.bDecode())
        return false;
    const uint32_t nPlainSize = clBuffer.dwGetUncodedSize();
    if (nPlainSize == 0 || nPlainSize > dwTotal - abyContent.size()) return false;
    const uint8_t* pbyPlain = clBuffer.pbyGetUncodedBuffer();
    abyContent.insert(abyContent.end(), pbyPlain, pbyPlain + nPlainSize);
    return true;
}

// Reads as much as is sound. Gives the last block that was, if any.
std::optional<CFileMmo::stBlock> CFileMmo::__xstReadContent(stBlock stCurrent, std::vector<uint8_t>& abyContent) {
    const uint32_t dwTotal = stCurrent.stHead.dwSize;
    std::optional<stBlock> stLastSound;
    abyContent.clear();
    // Capping by the file's size keeps a huge dwSize from reserving gigabytes; content that
    // unpacks to more still fits, as the vector grows.
    abyContent.reserve(static_cast<std::size_t>(std::min<int64_t>(dwTotal, m_stState.oSize)) + 2);
    // An empty memo passes at once: nothing is appended, its first block counts as sound, and the
    // sizes 0 and 0 end the loop.
    while (__xbAppendContent(stCurrent, dwTotal, abyContent)) {
        stLastSound = stCurrent;
        if (abyContent.size() == dwTotal || !__xbReadNextBlock(stCurrent)) break;
    }
    return stLastSound;
}

std::optional<CFileMmo::stChain> CFileMmo::xstReadChain(int64_t oOffset, std::vector<uint8_t>* pabyContent) {
    if (oOffset == NoMemo) return std::nullopt;
    const CReadScope clReading(*this);
    stBlock stFirst;
    if (!__xbReadFirstBlock(oOffset, stFirst)) return std::nullopt;
    // Content that stops short is an error, while an offset without a first block gives an empty
    // result. With a null pabyContent the later blocks are not looked at.
    if (pabyContent && (!__xstReadContent(stFirst, *pabyContent) || pabyContent->size() != stFirst.stHead.dwSize)) {
        CXError clError = clMakeError(family::MemoFile, 1, err::MemoDamaged, pszGetName());
        _AddFileInfo(clError, nullptr);
        clError.AddInfoNumber(EIT_RECNUM, stFirst.stHead.llRecord);
        xThrowError(&clError);
    }
    return stFirst.stHead;
}

// A list whose first block is not free, because a writer died after taking it, is given up.
int64_t CFileMmo::__xoTakeFreeBlock(uint8_t nClass) {
    int64_t& oFirstFree = m_stState.allValues[nClass];
    stBlock stFree;
    const bool bFree = __xbReadBlock(oFirstFree, stFree) && stFree.eKind == eBLOCK::Free && stFree.nClass == nClass;
    oFirstFree = bFree ? stFree.oNext : NoMemo;
    return bFree ? stFree.oOffset : NoMemo;
}

void CFileMmo::__xWriteChain(std::vector<stBlock>& astBlocks, std::vector<std::vector<uint8_t>>& aabyImages) {
    const stState stBefore = m_stState;
    // Runs when a step below throws: the lists and the size go back to what they were, and the
    // appended part is cut off.
    const ScopeFail clTakeBack([&] {
        m_stState = stBefore;
        m_clBytes.xTruncate(stBefore.oSize);
    });
    const auto dwSerial = static_cast<uint32_t>(++m_stState.llVersion);
    int64_t oEnd = m_stState.oSize;
    // All offsets are settled before anything is written, since a header holds the offset of the
    // next block. With no free block, the old end becomes the offset: from an end of 4096, a block
    // of 192 bytes lies at 4096 and the end moves to 4288.
    for (std::size_t i = 0; i < astBlocks.size(); ++i) {
        stBlock& stNew = astBlocks[i];
        stNew.stHead.dwSerial = dwSerial;
        stNew.oOffset = __xoTakeFreeBlock(stNew.nClass);
        if (stNew.oOffset == NoMemo) stNew.oOffset = std::exchange(oEnd, oEnd + BlockSizes[stNew.nClass]);
        if (i > 0) astBlocks[i - 1].oNext = stNew.oOffset;
    }
    _xCheckSizeLimit(oEnd);

    // The blocks that need room go first, so that a full disk leaves the free ones as they were.
    m_bUnflushed = true;
    for (const bool bAppended : {true, false}) {
        for (std::size_t i = 0; i < astBlocks.size(); ++i) {
            const stBlock& stNew = astBlocks[i];
            if ((stNew.oOffset >= stBefore.oSize) != bAppended) continue;
            // An appended block is written at full size, so that the file really reaches oEnd; a
            // reused one already has its room and gets only header and content.
            if (bAppended) aabyImages[i].resize(BlockSizes[stNew.nClass]);
            stNew.WriteHeader(aabyImages[i].data());
            m_clBytes.xWrite(stNew.oOffset, aabyImages[i].data(), static_cast<uint32_t>(aabyImages[i].size()));
        }
    }
    // Before any record can refer to the chain.
    m_stState.oSize = oEnd;
    _xCommitState();
}

int64_t CFileMmo::xoWriteChain(stChain& stHead, std::span<const uint8_t> abyContent) {
    stHead.dwSize = static_cast<uint32_t>(abyContent.size());
    std::vector<stBlock> astBlocks;
    std::vector<std::vector<uint8_t>> aabyImages;
    CRZBuffer& clBuffer = *pclGetBuffer();
    // Runs at least once, so an empty memo still gets a block of 64 bytes for its header. 100000
    // bytes make two blocks, of 65472 and 34528 before coding.
    do {
        const auto nPlainSize = static_cast<uint32_t>(std::min<std::size_t>(abyContent.size(), MaxPlainSize));
        stBlock& stNew = astBlocks.emplace_back();
        stNew.eKind = astBlocks.size() == 1 ? eBLOCK::First : eBLOCK::Following;
        if (stNew.eKind == eBLOCK::First) stNew.stHead = stHead;
        std::vector<uint8_t>& abyImage = aabyImages.emplace_back(BlockHeaderSize);
        if (nPlainSize > 0) {
            clBuffer.Clear();
            clBuffer.Set(abyContent.data(), nPlainSize);
            stNew.nCodedSize = clBuffer.dwGetCodedSize();
            const uint8_t* pbyCoded = clBuffer.pbyGetCodedBuffer();
            stNew.dwContentChecksum = dwChecksum(pbyCoded, stNew.nCodedSize);
            abyImage.insert(abyImage.end(), pbyCoded, pbyCoded + stNew.nCodedSize);
        }
        // The first size not below header plus content: 100 coded bytes make 148, which goes to
        // class 2, of 192 bytes.
        stNew.nClass = static_cast<uint8_t>(std::ranges::lower_bound(BlockSizes, abyImage.size()) - BlockSizes);
        abyContent = abyContent.subspan(nPlainSize);
    } while (!abyContent.empty());

    xInChange(nullptr, [&] { __xWriteChain(astBlocks, aabyImages); });
    // The serial number is set in __xWriteChain, so the caller's head is filled from the block.
    stHead = astBlocks.front().stHead;
    return astBlocks.front().oOffset;
}

void CFileMmo::xSet(const CFileUser& clUser, CMemo* pclMemo, bool) {
    if (pclMemo->bToUpdate()) xInChange(clUser, [&] { pclMemo->__xWrite(*this); });
}

// Not through the mapping: a process cannot die halfway through a system call on one page.
void CFileMmo::__xRewriteBlockHeader(const stBlock& stWritten) {
    uint8_t abyHeader[BlockHeaderSize];
    stWritten.WriteHeader(abyHeader);
    m_bUnflushed = true;
    _pclGetDiskFile()->xWrite(stWritten.oOffset, abyHeader, BlockHeaderSize);
}

// Only the header changes, so the content, its checksum and the serial number stay as they are.
// Nothing happens when no chain begins at the offset.
void CFileMmo::xSetOwner(int64_t oOffset, int64_t llRecord, uint16_t wMemoIndex) {
    xInChange(nullptr, [&] {
        stBlock stFirst;
        if (!__xbReadFirstBlock(oOffset, stFirst)) return;
        stFirst.stHead.llRecord = llRecord;
        stFirst.stHead.wMemoIndex = wMemoIndex;
        __xRewriteBlockHeader(stFirst);
    });
}

void CFileMmo::xDelete(const CFileUser& clUser, int64_t oOffset) {
    if (oOffset == NoMemo) return;
    xInChange(clUser, [&] {
        stBlock stCurrent;
        // The header on disk is overwritten in the loop, but stCurrent keeps its oNext, so the
        // walk goes on. A chain that led back to itself would meet a block already marked free and
        // stop.
        for (bool bMore = __xbReadFirstBlock(oOffset, stCurrent); bMore; bMore = __xbReadNextBlock(stCurrent)) {
            int64_t& oFirstFree = m_stState.allValues[stCurrent.nClass];
            const stBlock stFree{
                .oOffset = stCurrent.oOffset, .nClass = stCurrent.nClass, .oNext = oFirstFree, .stHead = {}};
            uint8_t abyHeader[BlockHeaderSize];
            stFree.WriteHeader(abyHeader);
            m_bStateChanged = true;
            m_clBytes.xWrite(stFree.oOffset, abyHeader, BlockHeaderSize);
            oFirstFree = stFree.oOffset;
        }
    });
}

void CFileMmo::xDeleteWithInfo(const CFileUser& clUser, int64_t oOffset) {
    if (oOffset == NoMemo) return;
    xInChange(clUser, [&] {
        // The head must be read first: xDelete overwrites the block that holds oInfo.
        const std::optional<stChain> stHead = xstReadChain(oOffset, nullptr);
        if (!stHead) return;
        xDelete(clUser, oOffset);
        xDelete(clUser, stHead->oInfo);
    });
}

int64_t CFileMmo::xoUpdateMemo(int64_t oOffset) {
    const CReadScope clReading(*this);
    stBlock stFirst;
    std::vector<uint8_t> abyContent;
    if (!__xbReadFirstBlock(oOffset, stFirst)) return NoMemo;
    std::optional<stBlock> stLast = __xstReadContent(stFirst, abyContent);
    if (!stLast) return NoMemo;
    // Kept now, because the check of the information below reuses abyContent.
    const auto dwSoundSize = static_cast<uint32_t>(abyContent.size());

    stBlock stInfo;
    // An information chain carries no record number, so one that has it is some other memo, and
    // the link is dropped like a damaged one.
    const bool bInfoSound =
        stFirst.stHead.oInfo == NoMemo ||
        (__xbReadFirstBlock(stFirst.stHead.oInfo, stInfo) && stInfo.stHead.llRecord == recnum::None &&
         __xstReadContent(stInfo, abyContent) && abyContent.size() == stInfo.stHead.dwSize);
    if (bInfoSound && dwSoundSize == stFirst.stHead.dwSize) return oOffset;
    xInChange(nullptr, [&] {
        // With 100000 bytes and a broken second block, the size becomes 65472 and the first block,
        // now the last, loses its oNext. The shorter size is written first: a reader then stops
        // before the broken part even while the old link stands. The blocks cut off are not put on
        // a free list.
        stFirst.stHead.dwSize = dwSoundSize;
        if (!bInfoSound) stFirst.stHead.oInfo = NoMemo;
        (stLast->oOffset == oOffset ? stFirst : *stLast).oNext = NoMemo;
        __xRewriteBlockHeader(stFirst);
        if (stLast->oOffset != oOffset) __xRewriteBlockHeader(*stLast);
    });
    return oOffset;
}
