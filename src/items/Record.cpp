// The item values of a record.

#include "items/Record.h"

#include <algorithm>
#include <cstring>

#include "base/CodePages.h"
#include "base/LittleEndian.h"
#include "base/ScratchArray.h"
#include "items/Item.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/Decimal.h"

namespace {

using Place = std::span<uint8_t>;

/// No code page takes more for one character.
constexpr size_t nMaxBytesPerCharacter = 4;

/// The characters before the terminator, `nMax` at most. `nSize` bounds them in bytes, unless it is 0.
template <class TChar>
size_t nCountCharacters(const void* pText, uint32_t nSize, size_t nMax) {
    if (!pText) return 0;
    if (nSize) nMax = std::min(nMax, nSize / sizeof(TChar));
    if constexpr (sizeof(TChar) == 1) return strnlen(static_cast<const char*>(pText), nMax);
    size_t n = 0;
    while (n < nMax && LoadLE<TChar>(static_cast<const char*>(pText) + n * sizeof(TChar))) ++n;
    return n;
}

/// Copies what fits and zeroes the rest. The bytes may lie in the place itself.
void Fill(Place abyPlace, const void* pBytes, size_t nSize) {
    nSize = pBytes ? std::min(nSize, abyPlace.size()) : 0;
    // The copy comes before the zeroing because an overlapping source may have bytes in the tail
    // that the next line clears. With 5 bytes for a place of 8, 5 are moved and 3 zeroed.
    if (nSize > 0) std::memmove(abyPlace.data(), pBytes, nSize);
    if (nSize < abyPlace.size()) std::memset(abyPlace.data() + nSize, 0, abyPlace.size() - nSize);
}

/// An aligned copy of at most `nMax` characters of a text.
template <class TChar>
class CAlignedText {
public:
    CAlignedText(const void* pText, uint32_t nSize, size_t nMax)
        : m_nLength(nCountCharacters<TChar>(pText, nSize, nMax)), m_aText(m_nLength) {
        if (m_nLength > 0) std::memcpy(m_aText.pGet(), pText, m_nLength * sizeof(TChar));
    }
    const TChar* pGet() { return m_aText.pGet(); }
    int nLength() const { return static_cast<int>(m_nLength); }

private:
    // Must stay declared before the array: members are initialised in this order, and the array
    // takes its size from it.
    size_t m_nLength;
    CScratchArray<TChar> m_aText;
};

void StoreText(Place abyPlace, size_t nMax, uint32_t dwFlags, const void* pValue, uint32_t nSize) {
    if (!(dwFlags & valueflag::Wide)) return Fill(abyPlace, pValue, nCountCharacters<char>(pValue, nSize, nMax));

    CAlignedText<wchar_t> clWide(pValue, nSize, nMax);
    const size_t nRoom = clWide.nLength() * nMaxBytesPerCharacter;
    CScratchArray<char> acText(nRoom);
    // The text is cut between characters, which may take several bytes each.
    for (int nLength = clWide.nLength(); nLength > 0;) {
        const size_t nBytes = WideCharToMultiByteLossy(STR_dwGetCurrentCodePage(), clWide.pGet(), nLength,
                                                       acText.pGet(), static_cast<int>(nRoom));
        if (nBytes <= nMax) return Fill(abyPlace, acText.pGet(), nBytes);
        // One character frees 4 bytes at most, so dropping a quarter of the excess cannot cut too
        // far, and the minimum of 1 keeps the loop moving. With nMax 10, a result of 30 bytes
        // drops 5 characters, and one of 12 drops 1.
        nLength -= static_cast<int>(std::max<size_t>((nBytes - nMax) / nMaxBytesPerCharacter, 1));
    }
    Fill(abyPlace, nullptr, 0);
}

void StoreWideAsUTF16(Place abyPlace, const wchar_t* pText, int nLength) {
    CScratchArray<uint16_t> awUnits(nLength);
    const int nUnits = nLength > 0 ? WideCharToUTF16(pText, nLength, awUnits.pGet(), nLength) : 0;
    Fill(abyPlace, awUnits.pGet(), nUnits * sizeof(uint16_t));
}

// nMax counts characters here, not bytes. Ansi is tested first, then UTF16; with neither, the text
// is taken as wide, so the Wide flag needs no test.
void StoreUnicodeText(Place abyPlace, size_t nMax, uint32_t dwFlags, const void* pValue, uint32_t nSize) {
    if (dwFlags & valueflag::Ansi) {
        // One character may take 4 bytes, so up to 4 times nMax bytes are read: 40 for an item of
        // 10 characters. The cut to nMax follows the conversion.
        const auto nBytes = static_cast<int>(nCountCharacters<char>(pValue, nSize, nMax * nMaxBytesPerCharacter));
        CScratchArray<wchar_t> aWide(nBytes);
        const int nLength = nBytes > 0
                                ? MultiByteToWideCharLossy(STR_dwGetCurrentCodePage(), static_cast<const char*>(pValue),
                                                           nBytes, aWide.pGet(), nBytes)
                                : 0;
        StoreWideAsUTF16(abyPlace, aWide.pGet(), std::min(nLength, static_cast<int>(nMax)));
    } else if (dwFlags & valueflag::UTF16) {
        Fill(abyPlace, pValue, nCountCharacters<uint16_t>(pValue, nSize, nMax) * sizeof(uint16_t));
    } else {
        CAlignedText<wchar_t> clWide(pValue, nSize, nMax);
        StoreWideAsUTF16(abyPlace, clWide.pGet(), clWide.nLength());
    }
}

void StoreBinary(Place abyPlace, const void* pValue, uint32_t nSize) {
    if (abyPlace.size() < CItem::BinaryPrefixSize) return;
    const Place abyBytes = abyPlace.subspan(CItem::BinaryPrefixSize);
    // The length is kept in 16 bits, so 65535 is a limit beside the given size and the room. A
    // null value gives length 0 and zeroed bytes.
    const size_t nLength = pValue ? std::min<size_t>({nSize, abyBytes.size(), UINT16_MAX}) : 0;
    Fill(abyBytes, pValue, nLength);
    // The length goes in last: the source may overlap the place, and a length written first could
    // overwrite bytes still to be moved.
    StoreLE<uint16_t>(abyPlace.data(), static_cast<uint16_t>(nLength));
}

void LoadUnicodeText(CAny* pValue, std::span<const uint8_t> abyStored) {
    // A text that fills the item has no terminator, so the stored size bounds the count; the 0
    // sets no further byte limit. The copy aligns the units, which may start anywhere in the
    // values.
    CAlignedText<uint16_t> clUnits(abyStored.data(), 0, abyStored.size() / sizeof(uint16_t));
    CScratchArray<wchar_t> aWide(clUnits.nLength() + 1);
    const int nLength =
        clUnits.nLength() > 0 ? UTF16ToWideChar(clUnits.pGet(), clUnits.nLength(), aWide.pGet(), clUnits.nLength()) : 0;
    aWide.pGet()[nLength] = L'\0';
    if (pValue->wGetType() == type::WideText)
        pValue->SetValue(aWide.pGet(), nLength);
    else
        pValue->SetValueFromUNICODE(aWide.pGet(), nLength);
}

bool bIsWide(uint16_t wType) {
    return wType == type::UnicodeString || wType == type::WideText;
}

bool bIsText(uint16_t wType) {
    return wType == type::Text || wType == type::AnsiString || bIsWide(wType);
}

/// Whether the bytes of a value of that type can be stored in the item without a conversion by the machine.
bool bStorableAsItIs(const CItem& clItem, uint16_t wType) {
    // Any text type passes for an item with bLiteralAll_ or bMemoText_, because the raw
    // vxSetItemValue converts between 8-bit and wide by its flags.
    return wType == clItem.wGetKLType() || (bIsText(wType) && (clItem.bLiteralAll_() || clItem.bMemoText_()));
}

}  // namespace

CRecord::CRecord() = default;

CRecord::CRecord(uint32_t nValSize) : m_nValSize(nValSize) {}

CRecord::~CRecord() = default;

void CRecord::vGetHeader(const void** ppHeader, uint32_t* pnSize) const {
    *ppHeader = nullptr;
    *pnSize = 0;
}

_eVRECORDSTATE CRecord::eGetState() const {
    return bIsActive() ? _eVRECORDSTATE::Active : bIsDeleted() ? _eVRECORDSTATE::Deleted : _eVRECORDSTATE::Crossed;
}

void CRecord::SetState(_eVRECORDSTATE eState) {
    if (eState == _eVRECORDSTATE::Active) SetAsActive();
    if (eState == _eVRECORDSTATE::Crossed) SetAsCrossed();
    if (eState == _eVRECORDSTATE::Deleted) SetAsDeleted();
}

std::span<uint8_t> CRecord::xabyGetItemPlace(const CItem* pclItem, int32_t nElement) const {
    // The sums are in 64 bits, so that a large offset or size cannot wrap and pass the check
    // below. With offset 10, element size 4 and dimension 3, element 2 takes bytes 18 to 21, and
    // -1 takes bytes 10 to 21.
    const uint64_t nElementSize = pclItem->nGetItemSize();
    const uint64_t nStart = pclItem->nGetOffset() + std::max(nElement, 0) * nElementSize;
    const uint64_t nSize = nElement < 0 ? pclItem->nGetDimension() * nElementSize : nElementSize;
    // A record from a server need not have the size that the description expects.
    if (nStart + nSize > m_nValSize) [[unlikely]]
        throw clMakeInternalError(family::Record, 1);
    return {m_pbyValues + nStart, nSize};
}

std::span<const uint8_t> CRecord::__GetItemPtrAndSize(const CItem* pclItem, int32_t nElement) const {
    const Place abyPlace = xabyGetItemPlace(pclItem, nElement);
    // Several binaries asked for at once keep their lengths, since each element has its own. A
    // single element, or -1 on an item of dimension 1, comes without it.
    if (!pclItem->bBinary_() || (nElement < 0 && pclItem->nGetDimension() > 1) ||
        abyPlace.size() < CItem::BinaryPrefixSize)
        return abyPlace;
    const Place abyBytes = abyPlace.subspan(CItem::BinaryPrefixSize);
    // The stored length is cut to the room, so length bytes that say more than the element holds
    // do not lead past it.
    return abyBytes.first(std::min<size_t>(LoadLE<uint16_t>(abyPlace.data()), abyBytes.size()));
}

void CRecord::vxSetItemValue(const CItem* pclItem, uint32_t dwFlags, const void* pValue, uint32_t nSize,
                             int32_t nElement) {
    const Place abyPlace = xabyGetItemPlace(pclItem, std::max(nElement, 0));
    switch (pclItem->eGetType()) {
    case eITEMTYPE::Text: StoreText(abyPlace, pclItem->nGetUsefulSize(), dwFlags, pValue, nSize); break;
    case eITEMTYPE::UnicodeText: StoreUnicodeText(abyPlace, pclItem->nGetLogicalSize(0), dwFlags, pValue, nSize); break;
    case eITEMTYPE::Binary: StoreBinary(abyPlace, pValue, nSize); break;
    // Size 0 means the whole element here, so a source that is not null must then hold that many
    // bytes. A shorter value is followed by zeros.
    default: Fill(abyPlace, pValue, nSize ? nSize : abyPlace.size());
    }
    // The bytes have changed, so the item is no longer null, and a key cached from the old bytes
    // must go.
    vItemValueDefined(pclItem, true, -1);
    vxUndefineKeyValue(pclItem);
}

void CRecord::vxSetItemValue(const CItem* pclItem, const CAny* pValue, int32_t nElement, int32_t nMemo) {
    if (pValue->bIsNull()) return vItemValueDefined(pclItem, false, nMemo);

    const auto xStore = [&](const CAny& clValue) {
        if (clValue.wGetType() == type::Decimal) {
            CScratchArray<uint8_t> abyStored(pclItem->nGetItemSize());
            pclItem->xStoreDecimal(abyStored.pGet(), clValue.Get<IDecimal*>());
            return vxSetItemValue(pclItem, 0, abyStored.pGet(), 0, nElement);
        }
        if (clValue.wGetType() == type::Bool) {
            const uint8_t byValue = clValue.Get<int32_t>() != 0;
            return vxSetItemValue(pclItem, 0, &byValue, sizeof byValue, nElement);
        }
        const std::string_view svData = clValue.svGetUtilData();
        // An empty value goes in as a null pointer: size 0 with a pointer would make the raw
        // overload look for a terminator, or read a whole fixed-size value.
        vxSetItemValue(pclItem, bIsWide(clValue.wGetType()) ? valueflag::Wide : valueflag::Ansi,
                       svData.empty() ? nullptr : svData.data(), static_cast<uint32_t>(svData.size()), nElement);
    };
    if (bStorableAsItIs(*pclItem, pValue->wGetType())) return xStore(*pValue);

    CAny clConverted(*pValue);
    if (!result::bFailed(clConverted.nCastTo(pclItem->wGetKLType()))) return xStore(clConverted);
    // A failed cast is accepted for an empty value or a text of no length, and the item is zeroed:
    // if the cast to an integer refuses an empty text, the item holds 0. Other values throw.
    if (!pValue->bIsEmpty() && !(bIsText(pValue->wGetType()) && pValue->svGetUtilData().empty())) {
        const char* pszSource = pclItem->pszGetSourceName();
        xThrowError(family::Record, 2, err::ValueNotConvertible, pszSource ? pszSource : "", pclItem->pszGetName());
    }
    vxSetItemValue(pclItem, 0, nullptr, 0, nElement);
}

void CRecord::vGetItemValue(CAny* pValue, uint32_t, const CItem* pclItem, int32_t nElement) const {
    const auto abyStored = __GetItemPtrAndSize(pclItem, nElement);
    const auto nSize = static_cast<uint32_t>(abyStored.size());
    // The type is set first, because the switch goes by it and LoadDecimal writes into the decimal
    // that the value then holds.
    pValue->__SetType(pclItem->wGetKLType() & type::CodeMask);
    switch (pValue->wGetType()) {
    case type::Decimal: pclItem->LoadDecimal(pValue->Get<IDecimal*>(), abyStored.data()); break;
    case type::UnicodeString:
    case type::WideText: LoadUnicodeText(pValue, abyStored); break;
    case type::Text:
    case type::AnsiString:
        pValue->SetValue(abyStored.data(), pclItem->bLiteral_() ? pclItem->nGetDataSize(abyStored.data(), -1) : nSize);
        break;
    case type::Binary:
    case type::Buffer: pValue->SetValue(abyStored.data(), nSize); break;
    default:
        // The description may come from outside: the bytes of a record never become a pointer, nor are more read than
        // the item has.
        if (pValue->bIsEmpty() || CAny::s_bOwnsContents(pValue->wGetType())) break;
        stValueArea stArea;
        // With -1 on an array, nSize covers all elements, and the item size cuts that to the
        // first.
        std::memcpy(stArea.abyBytes, abyStored.data(),
                    std::min<size_t>({nSize, pclItem->nGetItemSize(), sizeof stArea.abyBytes}));
        pValue->SetValue(&stArea);
    }
}

void CRecord::vGetItemValue(void* pTarget, uint32_t, const CItem* pclItem, int32_t nElement) const {
    const auto abyStored = __GetItemPtrAndSize(pclItem, nElement);
    auto* pbyTarget = static_cast<uint8_t*>(pTarget);
    // __GetItemPtrAndSize took the length off a binary, so StoreBinary puts it back and zeroes the
    // tail. The target gets the stored form and must have room for nGetItemSize bytes. Several
    // binaries read at once still have their lengths and are copied as they stand.
    if (pclItem->bBinary_() && abyStored.size() < pclItem->nGetItemSize()) {
        const Place abyTarget(pbyTarget, pclItem->nGetItemSize());
        return StoreBinary(abyTarget, abyStored.data(), static_cast<uint32_t>(abyStored.size()));
    }
    std::memmove(pbyTarget, abyStored.data(), abyStored.size());
}

void CRecord::vxSetAllSubItemsValues(const CItem* pclItem, const void* pValues) {
    // pValues holds the elements in their stored form, binary lengths included, nGetTotalSize
    // bytes in all; null zeroes the whole array.
    Fill(xabyGetItemPlace(pclItem, -1), pValues, pclItem->nGetTotalSize());
    vItemValueDefined(pclItem, true, -1);
    vxUndefineKeyValue(pclItem);
}

void CRecord::vxSetNullMemo(const CItem* pclItem, const CDataAccess*) {
    Fill(xabyGetItemPlace(pclItem, 0), &CMemo::NoOffset, sizeof CMemo::NoOffset);
    vxUndefineKeyValue(pclItem);
}

void* CRecord::vpGetValue(const CItem* pclItem, int32_t nElement) const {
    // A composite key has an offset but no bytes.
    if (pclItem->bIsComposedKey()) return m_pbyValues + std::min(pclItem->nGetOffset(), m_nValSize);
    return xabyGetItemPlace(pclItem, std::max(nElement, 0)).data();
}

void CRecord::vxCopyValueTo(const CItem* pclItem, void* pTarget, uint32_t* pnSize, int32_t nElement) const {
    // Here -1 means the whole array, unlike in vpGetValue, and a binary keeps its length in front.
    // pTarget must hold all of it; pnSize may be null.
    const Place abyPlace = xabyGetItemPlace(pclItem, nElement);
    std::memmove(pTarget, abyPlace.data(), abyPlace.size());
    if (pnSize) *pnSize = static_cast<uint32_t>(abyPlace.size());
}

void CRecord::vxCopyKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, uint8_t* pbyKey) const {
    // The base vxpGetKeyValue gives null, so a class that does not override it gets zeros here.
    // Either way nGetKeySize bytes are written.
    const uint8_t* pbyOwn = vxpGetKeyValue(pclAccess, pclItem);
    if (pbyOwn)
        std::memcpy(pbyKey, pbyOwn, pclItem->nGetKeySize());
    else
        std::memset(pbyKey, 0, pclItem->nGetKeySize());
}
