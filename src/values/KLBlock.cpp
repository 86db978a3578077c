/*
 * Implements the reference-counted blocks behind strings and binaries, whose length, capacity,
 * kind and marker sit in a header found from the data pointer. Changes go through
 * `__nPrepareModification`, which gives the value a block of its own before anything is written,
 * so other holders do not see them. New contents are built before the old block is let go, which
 * lets sources overlap the value. The code-page conversions take a trailing marker off, convert
 * the rest, and put it back in the new width.
 */
#include "values/KLBlock.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/CodePages.h"
#include "base/StringFunctions.h"

namespace {

/// The marker is the first byte of this in 8-bit text, and all four in wide text.
constexpr std::string_view svWideMarker = "\xFF\xFF\xFF\xFF";

// Comparisons may give any positive or negative number; callers get just -1, 0 or 1.
int nSign(int64_t llValue) {
    return (llValue > 0) - (llValue < 0);
}

std::string_view svWithoutSideSpaces(std::string_view svText) {
    const size_t nFirst = svText.find_first_not_of(' ');
    // Text made only of spaces gives an empty view.
    return nFirst == svText.npos ? std::string_view()
                                 : svText.substr(nFirst, svText.find_last_not_of(' ') + 1 - nFirst);
}

std::string sLettersAndDigits(std::string_view svText) {
    std::string sMapped(svText.size() + 1, '\0');
    sMapped.resize(STR_nMapStringEx(strmode::IgnoreCaseAndAccents | strmode::IgnorePunctuation, sMapped.data(),
                                    sMapped.size(), svText.data(), static_cast<int32_t>(svText.size()), true));
    return sMapped;
}

/// UTF-8 has no byte that could stand for the marker.
bool bEndsWithMarker(const CKLBlock& clValue, uint32_t dwWidth, uint32_t dwCodePage) {
    return clValue.bHasMarker() && dwCodePage != codepage::Utf8 &&
           clValue.svGetBytes().ends_with(svWideMarker.substr(0, dwWidth));
}

}  // namespace

// Gives up one reference, and frees the block with the last one. The acquire ordering makes writes
// by former holders visible before the memory is freed, and the release part of the subtraction
// publishes this holder's own.
void CKLBlock::__Release(const void* pBlock) {
    stStrMemHeader& stHeader = stStrMemHeader::s_stOf(pBlock);
    // Nobody can add a reference to a block that has a single holder, which spares most releases the locked operation.
    if (__atomic_load_n(&stHeader.nReferences, __ATOMIC_ACQUIRE) == 1)
        stHeader.nReferences = 0;
    else if (__atomic_sub_fetch(&stHeader.nReferences, 1, __ATOMIC_ACQ_REL) != 0)
        return;
    // The block goes back to the allocator that made it, which need not be the current one.
    stHeader.pclAllocator->vReleaseStrMem(stHeader.pbyData());
}

uint16_t CKLBlock::s_nGetTypeAUB(const void* pBlock) {
    const uint32_t dwFlags = pBlock ? stStrMemHeader::s_stOf(pBlock).dwFlags : 0;
    if (dwFlags & strmem::Ansi) return type::AnsiString;
    if (dwFlags & strmem::Unicode) return type::UnicodeString;
    // A missing block, or one without a kind, counts as ANSI text.
    return dwFlags & strmem::Binary ? type::Binary : type::AnsiString;
}

void CKLBlock::s_VerifieTypeAUB(const void* pBlock, uint16_t wType) {
    const uint32_t dwKind = wType == type::AnsiString      ? strmem::Ansi
                            : wType == type::UnicodeString ? strmem::Unicode
                            : wType == type::Binary        ? strmem::Binary
                                                           : 0;
    // Any other type leaves the block's kind alone.
    if (!pBlock || dwKind == 0) return;
    // Other threads may be reading a shared block: leave one that is already right unwritten.
    uint32_t& dwFlags = stStrMemHeader::s_stOf(pBlock).dwFlags;
    if ((dwFlags & strmem::KindMask) != dwKind) dwFlags = (dwFlags & ~strmem::KindMask) | dwKind;
}

int CKLBlock::nCompare(const CKLBlock& clA, const CKLBlock& clB) {
    // Compares byte by byte as unsigned values, for wide text as well, and a value sorts before a
    // longer one that begins with it.
    return nSign(clA.svGetBytes().compare(clB.svGetBytes()));
}

int CKLBlock::nCompare(const CKLBlock& clA, const CKLBlock& clB, uint32_t dwCount) {
    // `dwCount` counts bytes, and a value shorter than that is compared whole.
    return nSign(clA.svGetBytes().substr(0, dwCount).compare(clB.svGetBytes().substr(0, dwCount)));
}

bool CKLBlock::bCommencePar(const CKLBlock& clValue, const CKLBlock& clStart) {
    return clValue.svGetBytes().starts_with(clStart.svGetBytes());
}

int CKLBlock::nCompareSouple(const CKLBlock& clA, const CKLBlock& clB) {
    const std::string_view svA = svWithoutSideSpaces(clA.svGetBytes());
    const std::string_view svB = svWithoutSideSpaces(clB.svGetBytes());
    for (size_t i = 0; i < std::min(svA.size(), svB.size()); ++i)
        if (const int nOrder = STR_nCompareCharSouple(svA[i], svB[i])) return nSign(nOrder);
    // Reached when the shorter text matches the start of the longer one, which then sorts last.
    return nSign(std::ssize(svA) - std::ssize(svB));
}

int CKLBlock::nCompareTresSouple(const CKLBlock& clA, const CKLBlock& clB) {
    return nSign(sLettersAndDigits(clA.svGetBytes()).compare(sLettersAndDigits(clB.svGetBytes())));
}

int32_t CKLBlock::_nFind(std::string_view svPattern, uint32_t dwStart) const {
    // An empty pattern would otherwise be found at once. A start beyond the end finds nothing.
    const size_t nAt = svPattern.empty() ? svPattern.npos : svGetBytes().find(svPattern, dwStart);
    return nAt == svPattern.npos ? -1 : static_cast<int32_t>(nAt);
}

// Needs a block, and a length within its capacity.
template <bool bText>
void CKLBlockOf<bText>::_SetLength(uint32_t dwLength) {
    _stHeader().dwLength = dwLength;
    // The terminator lies behind the counted bytes. The sizes passed to `_nNew` do not include it,
    // so the allocator has to provide its room.
    if (bText) std::memset(m_pbyData + dwLength, 0, strmem::TerminatorSize);
}

// Replaces the value with a new block of `ullSize` bytes and copies `dwLength` bytes in, which
// must not be more than that. If the allocation fails, the old value stays.
template <bool bText>
int CKLBlockOf<bText>::_nNew(uint64_t ullSize, const void* pBytes, uint32_t dwLength) {
    if (ullSize > strmem::MaxSize) return result::TooLong;
    // The empty value is held as no block at all.
    if (ullSize == 0) {
        Release();
        return result::Ok;
    }
    uint8_t* pbyBlock = nullptr;
    if (const int nResult = CStrMemAlloc::s_clCurrent().vnAllocStrMem(&pbyBlock, static_cast<uint32_t>(ullSize)))
        return nResult;
    // Copied before `Adopt`, as the bytes may lie in the block that this value is about to give
    // up.
    if (pBytes) std::memcpy(pbyBlock, pBytes, dwLength);
    Adopt(pbyBlock);
    _stHeader().dwFlags = bText ? strmem::Ansi : strmem::Binary;
    if (pBytes || !bText) _SetLength(dwLength);
    return result::Ok;
}

template <bool bText>
int CKLBlockOf<bText>::_nGrow(uint64_t ullSize) {
    if (!m_pbyData) return _nNew(ullSize, nullptr, 0);
    // Sharing is not looked at when the capacity is enough, so this alone does not permit writing
    // to the block.
    if (ullSize <= _stHeader().dwCapacity && ullSize <= strmem::MaxSize) return result::Ok;
    return __nPrepareModification(ullSize);
}

// Makes this value the only holder of a block with room for `ullSize` bytes, keeping contents and
// flags. It must come before any write to the bytes or the header. A size of 0 on a shared or
// missing block succeeds and leaves no block, so callers that may pass 0 have to test for that.
template <bool bText>
int CKLBlockOf<bText>::__nPrepareModification(uint64_t ullSize) {
    if (ullSize > strmem::MaxSize) return result::TooLong;
    const auto dwSize = static_cast<uint32_t>(ullSize);
    if (!m_pbyData) return _nNew(dwSize, nullptr, 0);
    // A block of its own is kept, or resized by the allocator that made it.
    if (!bIsShared()) {
        if (dwSize <= _stHeader().dwCapacity) return result::Ok;
        return _stHeader().pclAllocator->vnReallocStrMem(&m_pbyData, dwSize);
    }
    // Saved because `_nNew` gives the new block the default kind and no marker.
    const uint32_t dwFlags = dwGetFlags();
    // Also cuts the contents when the new size is smaller: asking 3 bytes of a shared block of 10
    // copies only 3. When the copy fails, the value is emptied.
    const int nResult = _nNew(dwSize, m_pbyData, std::min(dwSize, dwGetLength()));
    if (nResult != result::Ok)
        Release();
    else if (m_pbyData)
        _stHeader().dwFlags = dwFlags;
    return nResult;
}

template <bool bText>
int CKLBlockOf<bText>::nAssignInit(const void* pBytes, uint32_t dwLength) {
    // Null bytes count as length 0, whatever `dwLength` says, and give the empty value.
    return _nNew(pBytes ? dwLength : 0, pBytes, dwLength);
}

template <bool bText>
int CKLBlockOf<bText>::nAssign(const void* pBytes, uint32_t dwLength) {
    // The present block is reused only if it exists and has no other holder; otherwise a new one
    // is made.
    if (!pBytes || dwLength == 0 || !m_pbyData || bIsShared()) return nAssignInit(pBytes, dwLength);
    // Bytes that lie inside the block fit in it, so it does not move under them.
    if (const int nResult = __nPrepareModification(dwLength)) return nResult;
    // The source may overlap the destination, which `memcpy` would not allow.
    std::memmove(m_pbyData, pBytes, dwLength);
    _SetLength(dwLength);
    return result::Ok;
}

template <bool bText>
int CKLBlockOf<bText>::nRecupereInit(CKLBlockOf<!bText>& clOther) {
    // An empty source leaves this value as it was.
    if (clOther.bEstVide()) return result::Ok;
    // A shared block cannot be taken from its other holders, so its bytes are copied.
    if (clOther.bIsShared()) return nAssignInit(clOther.pbyGetData(), clOther.dwGetLength());
    Adopt(clOther.pbyDetach());
    // The length stays the same, but a text now writes the terminator that a binary block lacks.
    _SetLength(dwGetLength());
    return result::Ok;
}

template <bool bText>
void CKLBlockOf<bText>::Tronque(int32_t nLength) {
    const auto dwLength = static_cast<uint32_t>(nLength);
    // A negative length becomes a huge unsigned one, so it is ignored like any length that would
    // not shorten the value. The last test covers a shared block cut to 0, which leaves no block.
    if (dwLength >= dwGetLength() || __nPrepareModification(dwLength) != result::Ok || !m_pbyData) return;
    // The marker belongs to the end of the value, which is being cut off.
    _stHeader().dwFlags &= ~strmem::Marker;
    _SetLength(dwLength);
}

template <bool bText>
int CKLBlockOf<bText>::nSetMarker(bool bMarker) {
    if (bEstVide() || bMarker == bHasMarker()) return result::Ok;
    // The flag lives in the header, which other holders would see change.
    if (const int nResult = __nPrepareModification(dwGetLength())) return nResult;
    // Toggling is enough, since equal states have already returned.
    _stHeader().dwFlags ^= strmem::Marker;
    return result::Ok;
}

template <bool bText>
int CKLBlockOf<bText>::__nAppend(std::string_view svBytes, bool bMarker) {
    if (svBytes.empty()) return result::Ok;
    const uint32_t dwLength = dwGetLength();
    // Bytes of the value itself must outlive the growth of its block.
    CKLBlockOf clSource;
    // The unsigned difference tests both bounds at once: an address before the block wraps to a
    // huge number. The second reference makes the block count as shared, so the next step copies
    // it instead of moving it, and `svBytes` stays valid.
    if (reinterpret_cast<uintptr_t>(svBytes.data()) - reinterpret_cast<uintptr_t>(m_pbyData) < dwLength)
        clSource = *this;
    // Added in 64 bits, so that two long values reach the size check instead of wrapping to a
    // small sum.
    if (const int nResult = __nPrepareModification(uint64_t{dwLength} + svBytes.size())) return nResult;
    std::memcpy(m_pbyData + dwLength, svBytes.data(), svBytes.size());
    _SetLength(dwLength + static_cast<uint32_t>(svBytes.size()));
    // The end of the value is now the appended part, so that part alone decides about the marker.
    _stHeader().dwFlags = (dwGetFlags() & ~strmem::Marker) | (bMarker ? strmem::Marker : 0);
    return result::Ok;
}

template <bool bText>
int CKLBlockOf<bText>::nConcat(const CKLBlockOf& clOther) {
    if (m_pbyData) return __nAppend(clOther.svGetBytes(), clOther.bHasMarker());
    Assign(clOther);
    return result::Ok;
}

template <bool bText>
int CKLBlockOf<bText>::nConcat(const void* pBytes, uint32_t dwLength) {
    // Raw bytes carry no marker, so appending some clears the one that was there.
    return pBytes ? __nAppend({static_cast<const char*>(pBytes), dwLength}, false) : result::Ok;
}

template <bool bText>
int CKLBlockOf<bText>::nConcatInit(const CKLBlockOf& clA, const CKLBlockOf& clB) {
    // The sum is built aside, so either operand may be this value, and a failure leaves it
    // unchanged.
    CKLBlockOf clSum;
    if (!clA.bEstVide()) clSum = clA;
    if (const int nResult = clSum.nConcat(clB)) return nResult;
    Take(clSum);
    return result::Ok;
}

template <bool bText>
int CKLBlockOf<bText>::nConcatInit(CKLBlockOf& clA, const CKLBlockOf& clB, int nTake) {
    // Bit 0 of `nTake` lets `clA` be used up: `clB` is appended to its block, which this value
    // then takes over. A shared block or an empty operand goes the ordinary way.
    if (!(nTake & 1) || clA.bIsShared() || clA.bEstVide() || clB.bEstVide()) return nConcatInit(clA, clB);
    if (const int nResult = clA.nConcat(clB)) return nResult;
    Take(clA);
    return result::Ok;
}

template <bool bText>
int CKLBlockOf<bText>::nConcatSeparateur(const CKLBlockOf& clSeparator, const CKLBlockOf& clOther,
                                         bool bSkipWhenEmpty) {
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): clOther may be this very value.
    const CKLBlockOf clTail = clOther;
    // The separator is not doubled when either side already has it: "a;" and "b" join as "a;b". If
    // both sides have it, neither loses it: "a;" and ";b" give "a;;b". An empty separator counts
    // as already present.
    const bool bLeftOut = (bSkipWhenEmpty && bEstVide()) || svGetBytes().ends_with(clSeparator.svGetBytes()) ||
                          clTail.bEstVide() || bCommencePar(clTail, clSeparator);
    if (!bLeftOut)
        if (const int nResult = nConcat(clSeparator)) return nResult;
    return nConcat(clTail);
}

template <bool bText>
int CKLBlockOf<bText>::nMilieu(CKLBlockOf& clOut, uint32_t dwStart, int32_t nCount) const {
    // `substr` throws for a start beyond the end, hence the limit. The default count of -1 becomes
    // the largest unsigned value and takes the whole rest.
    const std::string_view svPiece =
        svGetBytes().substr(std::min(dwStart, dwGetLength()), static_cast<uint32_t>(nCount));
    // Read first, because `clOut` may be this value.
    const uint16_t wKind = s_nGetTypeAUB(m_pbyData);
    if (const int nResult = clOut.nAssignInit(svPiece.data(), static_cast<uint32_t>(svPiece.size()))) return nResult;
    // A new text block is marked as ANSI, so the source's own kind has to be put back.
    if (bText) s_VerifieTypeAUB(clOut.m_pbyData, wKind);
    return result::Ok;
}

template <bool bText>
int CKLBlockOf<bText>::__nAppendMarker(uint32_t dwWidth, uint32_t dwKind) {
    if (const int nResult = __nAppend(svWideMarker.substr(0, dwWidth), true)) return nResult;
    // Replaces the flags whole, as appending to an empty value would have left the default ANSI
    // kind.
    if (bText) _stHeader().dwFlags = dwKind | strmem::Marker;
    return result::Ok;
}

template <bool bText>
int CKLBlockOf<bText>::nAffecteToUNICODE(const char* pszText, int32_t nLength, uint32_t dwCodePage, uint32_t dwFlags,
                                         int32_t nExtra) {
    // Only -1 asks for the text to be measured; other negative lengths give the empty value.
    if (pszText && nLength == -1) nLength = static_cast<int32_t>(std::strlen(pszText));
    if (!pszText || nLength <= 0) return nAssignInit(nullptr, 0);
    // No code page makes more than one character of a byte.
    return _nConvert((uint64_t(nLength) + nExtra) * sizeof(wchar_t), strmem::Unicode, [&](uint8_t* pbyOut) {
        auto* pwszOut = reinterpret_cast<wchar_t*>(pbyOut);
        return MultiByteToWideChar(dwCodePage, dwFlags, pszText, nLength, pwszOut, nLength) * sizeof(wchar_t);
    });
}

template <bool bText>
int CKLBlockOf<bText>::nAffecteToUNICODE(const CKLBlock& clAnsi, uint32_t dwCodePage, uint32_t dwFlags) {
    // The marker is no character of the code page, so it is kept out of the conversion. Counted as
    // 0 or 1, it also reserves room for one more character in the new block, where it is appended
    // afterwards.
    const int32_t nMarkers = bEndsWithMarker(clAnsi, 1, dwCodePage);
    const int32_t nLength = static_cast<int32_t>(clAnsi.dwGetLength()) - nMarkers;
    const int nResult = nAffecteToUNICODE(clAnsi.svGetBytes().data(), nLength, dwCodePage, dwFlags, nMarkers);
    return nResult == result::Ok && nMarkers ? __nAppendMarker(sizeof(wchar_t), strmem::Unicode) : nResult;
}

template <bool bText>
int CKLBlockOf<bText>::nAffecteToANSI(const wchar_t* pwszText, int32_t nLength, uint32_t dwCodePage, uint32_t dwFlags,
                                      const char* pszDefault, int* pbUsedDefault, int32_t nExtra) {
    if (!pwszText || nLength <= 0) return nAssignInit(nullptr, 0);
    // This first call only measures, since the size in bytes depends on the characters and the
    // code page; the second one writes exactly that many.
    const int nSize =
        WideCharToMultiByte(dwCodePage, dwFlags, pwszText, nLength, nullptr, 0, pszDefault, pbUsedDefault);
    // No size for a text that is not empty means that the code page could not convert it.
    if (nSize <= 0) return result::CodePageFailed;
    return _nConvert(uint64_t(nSize) + nExtra, strmem::Ansi, [&](uint8_t* pbyOut) {
        return WideCharToMultiByte(dwCodePage, dwFlags, pwszText, nLength, reinterpret_cast<char*>(pbyOut), nSize,
                                   pszDefault, pbUsedDefault);
    });
}

template <bool bText>
int CKLBlockOf<bText>::nAffecteToANSI(const CKLBlock& clWide, uint32_t dwCodePage, uint32_t dwFlags,
                                      const char* pszDefault, int* pbUsedDefault) {
    const int32_t nMarkers = bEndsWithMarker(clWide, sizeof(wchar_t), dwCodePage);
    // The conversion counts characters, while the block's length counts bytes.
    const int32_t nLength = static_cast<int32_t>(clWide.dwGetLength() / sizeof(wchar_t)) - nMarkers;
    const int nResult = nAffecteToANSI(reinterpret_cast<const wchar_t*>(clWide.pbyGetData()), nLength, dwCodePage,
                                       dwFlags, pszDefault, pbUsedDefault, nMarkers);
    return nResult == result::Ok && nMarkers ? __nAppendMarker(1, strmem::Ansi) : nResult;
}

// The member templates are defined here and not in the header, so both forms, text and bytes, have
// to be instantiated here for other sources to link.
template class CKLBlockOf<true>;
template class CKLBlockOf<false>;
