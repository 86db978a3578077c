// The places of a data file as bytes: reading and storing images, the chain of deleted records, and recovery.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "base/Scope.h"
#include "items/RecordVX.h"
#include "storage/Checksum.h"
#include "storage/FileFic.h"
#include "storage/FileLayout.h"
#include "storage/VXError.h"

namespace {

constexpr uint32_t VersionOffset = 1;
constexpr uint32_t TimeOffset = 3;
constexpr uint32_t StampEnd = 7;
constexpr uint32_t GapChunk = 256 << 10;

// In the redo area.
constexpr uint32_t PendingOffset = 4;
constexpr uint32_t TargetOffset = 8;
constexpr uint32_t SourceOffset = 16;

bool bChained(uint8_t byState) {
    return (byState & (recordstate::Deleted | recordstate::Crossed | recordstate::InTransaction)) ==
           recordstate::Deleted;
}

void Stamp(uint8_t* pbyHeader, uint8_t byState, uint16_t wFormerVersion) {
    pbyHeader[0] = byState;
    StoreLE<uint16_t>(pbyHeader + VersionOffset, wFormerVersion + 1);
    StoreLE<int32_t>(pbyHeader + TimeOffset, static_cast<int32_t>(std::time(nullptr)));
}

}  // namespace

int64_t CFileFic::_oRecordNumber2RecordOffset(int64_t llRecord) const {
    // Any number gives an offset that can be compared with a size.
    const int64_t llLimit = filelayout::MaxHugeSize / std::max(m_nPlaceSize, 1U) + 2;
    llRecord = std::clamp<int64_t>(llRecord, -1, llLimit);
    return llRecord >= 1 ? __oPlace(llRecord) : oGetFirstRecordOffset() + (llRecord - 1) * m_nPlaceSize;
}

int64_t CFileFic::__llPlacesIn(int64_t oSize) const {
    const int64_t oInPlaces = oSize - __oPlacesStart();
    if (oInPlaces <= 0) return 0;
    if (!m_bChecked) return oInPlaces / m_nPlaceSize;
    const int64_t oInGroup = oInPlaces % __oGroupSize() - CheckBlockSize;
    return oInPlaces / __oGroupSize() * PlacesPerGroup +
           std::clamp<int64_t>(oInGroup / m_nPlaceSize, 0, PlacesPerGroup) * (oInGroup >= 0);
}

void CFileFic::__SetPlaces(int64_t llPlaces) {
    m_llPlaces = llPlaces;
    m_stState.oSize = __oEnd(llPlaces);
}

void CFileFic::_vResetState() {
    if (__llValue(MaxId) == 0) {
        __llValue(MinId) = 1;
        __llValue(MaxId) = INT64_MAX;
    }
    __llValue(Active) = __llValue(Crossed) = __llValue(Deleted) = __llValue(MovedTo) = 0;
    __llValue(LostFrom) = __llValue(LostTo) = __llValue(DamagedFirst) = __llValue(DamagedCount) = 0;
    __llValue(ChainHead) = recnum::None;
    m_stState.dwFlags &= Changing;
    m_llRedoRecord = m_llRedoSource = m_llMissingFrom = 0;
    __SetPlaces(0);
}

bool CFileFic::_vbAcceptState() {
    m_llRedoRecord = m_llRedoSource = m_llMissingFrom = 0;
    if (m_stState.oSize < __oPlacesStart()) return false;
    m_llPlaces = __llPlacesIn(m_stState.oSize);
    // A change under way grows the file before its state says so, and shortens it after: a killed one is recovered.
    if (const int64_t oExtent = m_clBytes.oGetExtent(); oExtent < m_stState.oSize && !(m_stState.dwFlags & Changing))
        m_llMissingFrom = __llPlacesIn(oExtent) + 1;
    return std::ranges::all_of(std::array{Active, Crossed, Deleted}, [&](std::size_t i) {
        return __llValue(i) >= 0 && __llValue(i) <= filelayout::MaxHugeSize;
    });
}

int64_t& CFileFic::__llCountOf(uint8_t byState) {
    return __llValue(byState & recordstate::Crossed ? Crossed : byState & recordstate::Deleted ? Deleted : Active);
}

void CFileFic::__xReadStored(int64_t llRecord, uint8_t* pbyImage, uint32_t nSize) {
    if (llRecord == m_llRedoRecord)
        std::memcpy(pbyImage, &m_abyRedo[RedoHeaderSize], nSize);
    else if (nSize == m_nPlaceSize ? !__xbReadPassing(llRecord, pbyImage)
                                   : m_clBytes.xnRead(__oPlace(llRecord), pbyImage, nSize) < nSize)
        __xThrowRecordError(nullptr, err::InvalidRecordHeader, llRecord);
    if (llRecord == m_llRedoSource) pbyImage[0] = recordstate::Deleted;
}

bool CFileFic::__xbReadPassing(int64_t llRecord, uint8_t* pbyStored) {
    uint8_t abyCheck[CheckSize];
    // Both lie in the mapping unless another program has cut the file short: one guard then reads them.
    if (m_bChecked &&
        m_clBytes.bReadMappedTwo(__oPlace(llRecord), pbyStored, m_nPlaceSize, __oCheck(llRecord), abyCheck, CheckSize))
        return __bMatches(llRecord, pbyStored, abyCheck);
    if (m_clBytes.xnRead(__oPlace(llRecord), pbyStored, m_nPlaceSize) < m_nPlaceSize) return false;
    return !m_bChecked || (m_clBytes.xnRead(__oCheck(llRecord), abyCheck, CheckSize) == CheckSize &&
                           __bMatches(llRecord, pbyStored, abyCheck));
}

void CFileFic::Prefetch(int64_t llRecord) const {
    // A large place is not brought whole: its first lines hold the header and the first items.
    constexpr uint32_t CacheLine = 64;
    constexpr uint32_t MostPrefetched = 4 * CacheLine;
    if (llRecord < 1 || llRecord > m_llPlaces) return;
    if (const uint8_t* pbyPlace = m_clBytes.pbyMapped(__oPlace(llRecord), m_nPlaceSize)) {
        const uint32_t nBytes = std::min(m_nPlaceSize, MostPrefetched);
        for (uint32_t n = 0; n < nBytes; n += CacheLine) __builtin_prefetch(pbyPlace + n);
        __builtin_prefetch(pbyPlace + nBytes - 1);
    }
    if (const uint8_t* pbyCheck = m_bChecked ? m_clBytes.pbyMapped(__oCheck(llRecord), CheckSize) : nullptr)
        __builtin_prefetch(pbyCheck);
}

bool CFileFic::__bMatches(int64_t llRecord, const uint8_t* pbyStored, const uint8_t* pbyCheck) {
    const uint32_t dwFound = dwChecksum(pbyStored, m_nPlaceSize);
    if (dwFound != LoadLE<uint32_t>(pbyCheck) && dwFound != LoadLE<uint32_t>(pbyCheck + 4)) return false;
    // A read without the header lock may meet a writer: what it found is kept for nothing.
    if (_bInBracket() && !m_clLocks.bUnlockedRead()) {
        m_stPassed.llRecord = llRecord;
        m_stPassed.dwSum = dwFound;
        m_stPassed.llHold = _llGetHold();
        m_stPassed.llWrites = m_clBytes.llGetWrites();
        std::memcpy(m_stPassed.abyFirst.data(), pbyStored, std::min(m_nPlaceSize, stPassed::Kept));
    }
    return true;
}

void CFileFic::__xWriteCheck(int64_t llRecord, const uint8_t* pbyPart, uint32_t nOffset, uint32_t nSize,
                             bool bInChange) {
    uint8_t abyCheck[CheckSize];
    if (!__xbMakeCheck(llRecord, pbyPart, nOffset, nSize, abyCheck)) return;
    if (bInChange) return _xWriteInPlace(__oCheck(llRecord), abyCheck, CheckSize);
    m_bUnflushed = true;
    m_clBytes.xWrite(__oCheck(llRecord), abyCheck, CheckSize);
}

bool CFileFic::__xbMakeCheck(int64_t llRecord, const uint8_t* pbyPart, uint32_t nOffset, uint32_t nSize,
                             uint8_t* pbyCheck) {
    if (!m_bChecked) return false;
    // A place that a read found whole in this hold of the header lock, with nothing written since, is still so: its
    // sum is the former one, and the new one follows from the bytes that change alone, so that neither the place nor
    // its check is read again. The new sum is that of the place as the read found it with the part written: were the
    // place changed meanwhile behind the engine's back, outside that part, it would fail its check.
    if (m_stPassed.llRecord == llRecord && m_stPassed.llHold == _llGetHold() &&
        m_stPassed.llWrites == m_clBytes.llGetWrites() && _bInBracket() && !m_clLocks.bUnlockedRead() &&
        (nSize == m_nPlaceSize || nOffset + nSize <= stPassed::Kept)) {
        const uint32_t dwFormer = m_stPassed.dwSum;
        uint32_t dwNew = 0;
        if (nSize == m_nPlaceSize) {
            dwNew = dwChecksum(pbyPart, nSize);
        } else {
            const uint32_t nAfter = m_nPlaceSize - nOffset - nSize;
            if (m_clPastHeader.nGetZeros() != nAfter) m_clPastHeader = CChecksumShift(nAfter);
            dwNew = dwChecksumOfChange(dwFormer, &m_stPassed.abyFirst[nOffset], pbyPart, nSize, m_clPastHeader);
        }
        StoreLE<uint32_t>(pbyCheck, dwNew);
        StoreLE<uint32_t>(pbyCheck + 4, dwFormer);
        return true;
    }
    m_abyChecked.resize(m_nPlaceSize);
    const bool bBoth = m_clBytes.bReadMappedTwo(__oPlace(llRecord), m_abyChecked.data(), m_nPlaceSize,
                                                __oCheck(llRecord), pbyCheck, CheckSize);
    const bool bWhole =
        bBoth || m_clBytes.xnRead(__oPlace(llRecord), m_abyChecked.data(), m_nPlaceSize) == m_nPlaceSize;
    const uint32_t dwFormer = dwChecksum(m_abyChecked.data(), m_nPlaceSize);
    // Only what passed its check is vouched for again: a damaged place keeps failing after a write of a part of it,
    // and after a write of the whole of it whose writer dies before the place.
    const bool bSound = (bBoth || (bWhole && m_clBytes.xnRead(__oCheck(llRecord), pbyCheck, CheckSize) == CheckSize)) &&
                        (dwFormer == LoadLE<uint32_t>(pbyCheck) || dwFormer == LoadLE<uint32_t>(pbyCheck + 4));
    if (!bSound && nSize < m_nPlaceSize) return false;
    std::memcpy(&m_abyChecked[nOffset], pbyPart, nSize);
    const uint32_t dwNew = dwChecksum(m_abyChecked.data(), m_nPlaceSize);
    StoreLE<uint32_t>(pbyCheck, dwNew);
    StoreLE<uint32_t>(pbyCheck + 4, bSound ? dwFormer : dwNew);
    return true;
}

void CFileFic::__xReadImage(int64_t llRecord, uint8_t* pbyImage) {
    __xRequireKey();
    __xReadStored(llRecord, pbyImage, m_nPlaceSize);
    Decipher(pbyImage + m_nHeaderSize, m_nPlaceSize - m_nHeaderSize);
}

uint8_t CFileFic::__xbyState(int64_t llRecord) {
    uint8_t byState = 0;
    __xReadStored(llRecord, &byState, 1);
    return byState;
}

// Gives the image as the file is to hold it, in the place that it has in the redo area.
const uint8_t* CFileFic::__xpbyEncoded(const uint8_t* pbyImage) {
    __xRequireKey();
    m_abyRedo.resize(RedoHeaderSize + m_nPlaceSize);
    uint8_t* pbyStored = &m_abyRedo[RedoHeaderSize];
    std::memcpy(pbyStored, pbyImage, m_nPlaceSize);
    Encipher(pbyStored + m_nHeaderSize, m_nPlaceSize - m_nHeaderSize);
    return pbyStored;
}

void CFileFic::__xBeginRecordWrite() {
    _xBeginWrite();
    // An identifier that a record holds is never given again, whatever happens next.
    if (m_bStateChanged) _xCommitState();
    ++m_stState.llVersion;
}

// A write that the death of the process could tear goes to the redo area first.
void CFileFic::__xWriteEncoded(int64_t llRecord, int64_t llMovedFrom) {
    const int64_t oPlace = __oPlace(llRecord);
    const bool bProtect = llMovedFrom != 0 || !m_clBytes.bWriteIsAtomic(oPlace, m_nPlaceSize);
    // Nothing may fail for memory once the redo area says that a write is pending.
    m_abyChecked.resize(m_nPlaceSize);
    __xBeginRecordWrite();
    if (bProtect) {
        StoreLE<uint32_t>(&m_abyRedo[PendingOffset], 1);
        StoreLE<int64_t>(&m_abyRedo[TargetOffset], llRecord);
        StoreLE<int64_t>(&m_abyRedo[SourceOffset], llMovedFrom);
        StoreLE<uint32_t>(m_abyRedo.data(), dwChecksum(&m_abyRedo[PendingOffset], m_abyRedo.size() - PendingOffset));
        _xWriteInPlace(_oGetContentOffset(), m_abyRedo.data(), static_cast<uint32_t>(m_abyRedo.size()));
    }
    __xWriteCheck(llRecord, &m_abyRedo[RedoHeaderSize], 0, m_nPlaceSize, true);
    _xWriteInPlace(oPlace, &m_abyRedo[RedoHeaderSize], m_nPlaceSize);
    if (llMovedFrom != 0) {
        __xWriteCheck(llMovedFrom, &recordstate::Deleted, 0, 1, true);
        _xWriteInPlace(__oPlace(llMovedFrom), &recordstate::Deleted, 1);
    }
    if (bProtect) _xWriteInPlace(_oGetContentOffset() + PendingOffset, "", 1);
}

void CFileFic::__xWriteImage(int64_t llRecord, const uint8_t* pbyImage, int64_t llMovedFrom) {
    __xpbyEncoded(pbyImage);
    __xWriteEncoded(llRecord, llMovedFrom);
}

// The places in between become deleted records. All or nothing.
void CFileFic::__xAppend(int64_t llRecord, uint8_t* pbyImage, bool bLink) {
    _xCheckSizeLimit(_oRecordNumber2RecordOffset(llRecord) + m_nPlaceSize);
    __xRequireKey();
    __xBeginRecordWrite();
    const ScopeFail clTakeBack([&] {
        const ScopeFail clLeaveMarked([&] { SetCutShort(); });
        m_clBytes.xTruncate(m_stState.oSize);
    });
    m_bUnflushed = true;
    m_clBytes.SetExtent(m_stState.oSize);

    int64_t llHead = __llValue(ChainHead);
    std::vector<uint8_t> abyGap;
    // Whatever lies past the state's end is taken for nothing, so a new group's checks go with its places.
    const auto PutCheck = [&](int64_t llPlace, const uint8_t* pbyStored) {
        if (!m_bChecked) return;
        if ((llPlace - 1) % PlacesPerGroup == 0) abyGap.resize(abyGap.size() + CheckBlockSize);
        const int64_t oCheck = __oCheck(llPlace) - m_clBytes.oGetExtent();
        uint8_t abyCheck[CheckSize];
        StoreLE<uint32_t>(abyCheck, dwChecksum(pbyStored, m_nPlaceSize));
        StoreLE<uint32_t>(abyCheck + 4, LoadLE<uint32_t>(abyCheck));
        if (oCheck >= 0)
            std::memcpy(&abyGap[static_cast<std::size_t>(oCheck)], abyCheck, CheckSize);
        else
            m_clBytes.xWrite(__oCheck(llPlace), abyCheck, CheckSize);
    };
    const auto Put = [&](int64_t llPlace, const uint8_t* pbyStored) {
        PutCheck(llPlace, pbyStored);
        abyGap.insert(abyGap.end(), pbyStored, pbyStored + m_nPlaceSize);
    };
    const auto Flush = [&] {
        m_clBytes.xWrite(m_clBytes.oGetExtent(), abyGap.data(), static_cast<uint32_t>(abyGap.size()));
        abyGap.clear();
    };
    for (int64_t llGap = m_llPlaces + 1; llGap < llRecord; ++llGap) {
        __MakeDeletedImage(m_abyLinked);
        Stamp(m_abyLinked.data(), recordstate::Deleted, 0);
        StoreLE<int64_t>(&m_abyLinked[m_nHeaderSize], std::exchange(llHead, llGap));
        Put(llGap, __xpbyEncoded(m_abyLinked.data()));
        if (abyGap.size() >= GapChunk) Flush();
    }
    if (bLink) StoreLE<int64_t>(pbyImage + m_nHeaderSize, std::exchange(llHead, llRecord));
    const uint8_t* pbyStored = bIsEnciphered() ? __xpbyEncoded(pbyImage) : pbyImage;
    PutCheck(llRecord, pbyStored);
    // The usual append, one place inside a group that has begun, goes from the image without a copy.
    if (abyGap.empty()) {
        m_clBytes.xWrite(m_clBytes.oGetExtent(), pbyStored, m_nPlaceSize);
    } else {
        abyGap.insert(abyGap.end(), pbyStored, pbyStored + m_nPlaceSize);
        Flush();
    }

    __llValue(ChainHead) = llHead;
    __llValue(Deleted) += llRecord - 1 - m_llPlaces;
    ++__llCountOf(pbyImage[0]);
    __SetPlaces(llRecord);
}

// The chain is made anew afterwards.
void CFileFic::__xWriteGivenUp(int64_t llRecord) {
    __MakeDeletedImage(m_abyLinked);
    Stamp(m_abyLinked.data(), recordstate::Deleted, 0);
    __xWriteImage(llRecord, m_abyLinked.data());
}

void CFileFic::__MakeDeletedImage(std::vector<uint8_t>& abyImage) const {
    abyImage.assign(m_nPlaceSize, 0);
    abyImage[0] = recordstate::Deleted;
    std::fill(&abyImage[CRecordVX::FixedHeaderSize], &abyImage[m_nHeaderSize], 0xFF);
    __ClearMemoReferences(abyImage.data());
}

void CFileFic::__ClearMemoReferences(uint8_t* pbyImage) const {
    for (const uint32_t nOffset : m_anMemoOffsets) StoreLE<int64_t>(pbyImage + nOffset, -1);
}

// Leaves the record's image in m_abyLinked.
int64_t CFileFic::__xllLinkOf(const CFileUser& clUser, int64_t llRecord) {
    if (llRecord < 1 || llRecord > m_llPlaces || !bChained(__xbyState(llRecord))) __xThrowOutOfStep(clUser);
    m_abyLinked.resize(m_nPlaceSize);
    __xReadImage(llRecord, m_abyLinked.data());
    return LoadLE<int64_t>(&m_abyLinked[m_nHeaderSize]);
}

// A record that the chain does not hold, as after a compaction that was given up, is left alone.
void CFileFic::__xUnchain(const CFileUser& clUser, int64_t llRecord) {
    const int64_t llNext = __xllLinkOf(clUser, llRecord);
    if (__llValue(ChainHead) == llRecord) {
        __llValue(ChainHead) = llNext;
        return;
    }
    int64_t llSteps = 0;
    for (int64_t llAt = __llValue(ChainHead); llAt != recnum::None;) {
        if (++llSteps > m_llPlaces) __xThrowOutOfStep(clUser);
        const int64_t llFollowing = __xllLinkOf(clUser, llAt);
        if (llFollowing == llRecord) {
            StoreLE<int64_t>(&m_abyLinked[m_nHeaderSize], llNext);
            return __xWriteImage(llAt, m_abyLinked.data());
        }
        llAt = llFollowing;
    }
}

// Stamps the image, and keeps the counts and the chain in step with its state.
void CFileFic::__xStore(const CFileUser& clUser, int64_t llRecord, uint8_t* pbyImage, uint8_t byState) {
    if (llRecord > m_llPlaces) {
        Stamp(pbyImage, byState, 0);
        return __xAppend(llRecord, pbyImage, bChained(byState));
    }
    uint8_t abyFormer[StampEnd];
    __xReadStored(llRecord, abyFormer, StampEnd);
    __xRequireKey();
    _xBeginWrite();
    if (bChained(abyFormer[0])) __xUnchain(clUser, llRecord);
    Stamp(pbyImage, byState, LoadLE<uint16_t>(abyFormer + VersionOffset));
    if (bChained(byState)) StoreLE<int64_t>(pbyImage + m_nHeaderSize, __llValue(ChainHead));
    __xWriteImage(llRecord, pbyImage);
    if (bChained(byState)) __llValue(ChainHead) = llRecord;
    int64_t& llFormerCount = __llCountOf(abyFormer[0]);
    llFormerCount = std::max<int64_t>(llFormerCount - 1, 0);
    ++__llCountOf(byState);
}

// Keeps the record's values as the file has them, and leaves the new image in m_abyImage.
void CFileFic::__xSetState(const CFileUser& clUser, int64_t llRecord, uint8_t byState) {
    m_abyImage.resize(m_nPlaceSize);
    __xReadImage(llRecord, m_abyImage.data());
    __xStore(clUser, llRecord, m_abyImage.data(), byState);
}

void CFileFic::__xRecount(bool bRechain) {
    __llValue(Active) = __llValue(Crossed) = __llValue(Deleted) = 0;
    int64_t llHead = recnum::None;
    m_abyLinked.resize(m_nPlaceSize);
    // Backwards, so that the first places are the first to be used again.
    for (int64_t llRecord = m_llPlaces; llRecord >= 1; --llRecord) {
        const uint8_t byState = __xbyState(llRecord);
        ++__llCountOf(byState);
        if (!bRechain || !bChained(byState)) continue;
        __xReadImage(llRecord, m_abyLinked.data());
        if (LoadLE<int64_t>(&m_abyLinked[m_nHeaderSize]) != llHead) {
            StoreLE<int64_t>(&m_abyLinked[m_nHeaderSize], llHead);
            __xWriteImage(llRecord, m_abyLinked.data());
        }
        llHead = llRecord;
    }
    __llValue(ChainHead) = llHead;
}

void CFileFic::_vxRecover(bool bRepair) {
    m_stState.dwFlags |= IndexDamaged | FullTextDamaged;
    if (m_clBytes.oGetExtent() < __oPlacesStart()) _vxThrowDamaged();
    __SetPlaces(__llPlacesIn(m_clBytes.oGetExtent()));

    m_abyRedo.resize(RedoHeaderSize + m_nPlaceSize);
    m_clBytes.xnRead(_oGetContentOffset(), m_abyRedo.data(), static_cast<uint32_t>(m_abyRedo.size()));
    const auto llTarget = LoadLE<int64_t>(&m_abyRedo[TargetOffset]);
    const auto llSource = LoadLE<int64_t>(&m_abyRedo[SourceOffset]);
    const bool bPending =
        m_abyRedo[PendingOffset] != 0 && llTarget >= 1 && llTarget <= m_llPlaces && llSource >= 0 &&
        llSource <= m_llPlaces &&
        LoadLE<uint32_t>(m_abyRedo.data()) == dwChecksum(&m_abyRedo[PendingOffset], m_abyRedo.size() - PendingOffset);
    if (!bRepair) {
        m_llRedoRecord = bPending ? llTarget : 0;
        m_llRedoSource = bPending ? llSource : 0;
        return __xRecount(false);
    }
    _xBeginWrite();
    if (bPending) __xWriteEncoded(llTarget, llSource);
    _xWriteInPlace(_oGetContentOffset() + PendingOffset, "", 1);
    m_clBytes.xTruncate(m_stState.oSize);
    __xRecount(true);
}

void CFileFic::xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead) {
    const int64_t llRecord = __llRecordAt(oOffset, nSize);
    if (llRecord == recnum::None) return CVXFile::xRead(oOffset, pBuffer, nSize, pnRead);
    const CReadScope clReading(*this);
    if (llRecord > m_llPlaces) return CVXFile::xRead(oOffset, pBuffer, nSize, pnRead);
    if (nSize > m_nHeaderSize) __xRequireKey();
    __xReadStored(llRecord, static_cast<uint8_t*>(pBuffer), nSize);
    if (pnRead) *pnRead = nSize;
}

void CFileFic::xWrite(int64_t oOffset, const void* pData, uint32_t nSize, uint32_t* pnWritten) {
    const int64_t llRecord = __llRecordAt(oOffset, nSize);
    if (llRecord == recnum::None) return CVXFile::xWrite(oOffset, pData, nSize, pnWritten);
    _xCheckOpen(true);
    if (nSize < m_nPlaceSize) {
        // A reindexation marks each record so. No count moves, and a torn write leaves a valid header.
        const CReadScope clKeepingTheSize(*this);
        __xRequireRecord(llRecord);
        uint8_t abyCheck[CheckSize];
        m_bUnflushed = true;
        // The check first, then the part, as always; one guard covers both where the mapping takes them.
        if (__xbMakeCheck(llRecord, static_cast<const uint8_t*>(pData), 0, nSize, abyCheck))
            m_clBytes.xWriteTwo(__oCheck(llRecord), abyCheck, CheckSize, oOffset, pData, nSize);
        else
            m_clBytes.xWrite(oOffset, pData, nSize);
    } else {
        xInChange(nullptr, [&] {
            __xRequireRecord(llRecord);
            __xRequireKey();
            m_abyRedo.resize(RedoHeaderSize + m_nPlaceSize);
            std::memcpy(&m_abyRedo[RedoHeaderSize], pData, nSize);
            __xWriteEncoded(llRecord, 0);
        });
    }
    if (pnWritten) *pnWritten = nSize;
}

// The record that begins at an offset and holds that many bytes, or recnum::None.
int64_t CFileFic::__llRecordAt(int64_t oOffset, uint32_t nSize) const {
    const int64_t oInRecords = oOffset - __oPlacesStart();
    if (nSize == 0 || nSize > m_nPlaceSize || oInRecords < 0) return recnum::None;
    if (!m_bChecked) return oInRecords % m_nPlaceSize != 0 ? recnum::None : oInRecords / m_nPlaceSize + 1;
    const int64_t oInGroup = oInRecords % __oGroupSize() - CheckBlockSize;
    if (oInGroup < 0 || oInGroup % m_nPlaceSize != 0) return recnum::None;
    return oInRecords / __oGroupSize() * PlacesPerGroup + oInGroup / m_nPlaceSize + 1;
}
