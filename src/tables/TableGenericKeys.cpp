// The key forms of values, their comparison and their decoding.
#include <algorithm>
#include <cstring>
#include <vector>

#include "access/DataAccess.h"
#include "base/LittleEndian.h"
#include "base/ScratchArray.h"
#include "index/KeyOrder.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "storage/VXUtil.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"
#include "values/Any.h"
#include "values/Decimal.h"

namespace {

// As a size it means that the caller does not know the length, which is then guessed from the
// item. As a stated length it limits nothing.
constexpr uint32_t UnknownSize = 0xFFFFFFFF;
// Flipping the top bit of a signed number puts negatives first in byte order: in one byte, -1 goes
// from FF to 7F and 1 from 01 to 81.
constexpr uint8_t SignBit = 0x80;

// Complementing the bytes reverses their order, so 01 before 02 becomes FE after FD. Doing it
// twice restores them, which the decoding relies on.
void __InvertKey(uint8_t* pbyKey, uint32_t nSize) {
    for (uint32_t i = 0; i < nSize; ++i) pbyKey[i] ^= 0xFF;
}

/// One component of a key and its place there. A simple item is its own only component.
struct stKeyPart {
    const CItem* pclItem;
    uint16_t wKeyType;
    // Never more than the room left in the key, so that inverting the whole place stays inside the
    // buffer.
    uint32_t nSize;
    bool bInverted;
};

uint32_t nCountParts(const CItem& clKey) {
    return clKey.bIsComposedKey() ? clKey.nGetNumComponents() : 1;
}

/// `nRoom` is what the parts before it have left of the key.
stKeyPart stGetPart(const CItem& clKey, uint32_t nPart, uint16_t wKeyType, uint32_t nRoom) {
    // A simple item takes all the room. A descending Unicode item is not inverted here, but its
    // key type still carries the direction to the conversion.
    if (!clKey.bIsComposedKey())
        return {&clKey, wKeyType, nRoom, (wKeyType & keyword::Descending) && !clKey.bUnicode_()};
    const uint16_t wOwn = clKey.wGetKeyType(nPart);
    // Component sizes are numbered from 1, the other lookups from 0. A part is inverted only where
    // its direction differs from that of the whole key: in a descending key, a descending part
    // stays as it is and an ascending one is complemented.
    return {clKey.pclGetComponent(nPart), wOwn,
            std::min(clKey.nGetComponentKeySize(static_cast<int32_t>(nPart) + 1), nRoom),
            ((wOwn ^ clKey.wGetKeyType()) & keyword::Descending) != 0};
}

/// The precision by which a decimal item is read; one that was given no digits goes by its size.
uint32_t nGetStoredPrecision(const CItem& clItem) {
    if (clItem.nGetIntegerPart() >= 0 && clItem.nGetPrecision() > 0) return clItem.nGetPrecision();
    // Only a decimal below the full size has its digits derived from its bytes; everything else
    // gets 0.
    if (clItem.eGetType() != eITEMTYPE::Decimal || clItem.nGetItemSize() >= decimal::PsbSize) return 0;
    return CDecimal::s_nGetPrecisionMaxDansNOctet(
        std::clamp<int>(static_cast<int>(clItem.nGetItemSize()), 1, decimal::ValueSize));
}

// The padding is inverted too, or a text would sort before the longer ones that begin with it.
uint32_t __nConvertAndOrderKey(const stKeyPart& stPart, uint8_t* pbyPlace, const void* pValue, uint32_t nSize,
                               uint32_t dwCharset, int32_t nConversion) {
    const CItem& clItem = *stPart.pclItem;
    const uint32_t nWritten = CVXConvertKey::__nConvertKey(pbyPlace, stPart.nSize, pValue, nSize, clItem.eGetType(),
                                                           stPart.wKeyType, nGetStoredPrecision(clItem),
                                                           std::max(clItem.nGetScale(), 0), dwCharset, nConversion);
    // Inverts the whole place and relies on the caller having zeroed it. With text bytes kept as
    // they are, A in three bytes goes from 41 00 00 to BE FF FF and AB to BE BD FF, so AB comes
    // first. The returned length still leaves the padding out.
    if (stPart.bInverted) __InvertKey(pbyPlace, stPart.nSize);
    return nWritten;
}

// A buffer passed in must hold `nSize` bytes; one allocated here has to be freed by the caller.
// The zeros matter, because later steps write only the bytes they have.
uint8_t* xpbyZeroedBuffer(void** ppBuffer, uint32_t nSize) {
    if (!*ppBuffer) *ppBuffer = XXMALLOC_pNew_(std::max(nSize, 1u));
    return static_cast<uint8_t*>(std::memset(*ppBuffer, 0, nSize));
}

// A literal ends at its first zero byte or at the key size. Wide text is taken at full width
// instead: a key of 20 bytes is 10 units, hence 40 bytes where wchar_t has four.
uint32_t nGuessValueSize(const CItem& clItem, const void* pValue, int32_t nConversion) {
    if (clItem.bLiteral_())
        return static_cast<uint32_t>(strnlen(static_cast<const char*>(pValue), clItem.nGetKeySize()));
    if (clItem.bUnicode_() && (nConversion & keyconversion::Wide))
        return clItem.nGetKeySize() / sizeof(uint16_t) * sizeof(wchar_t);
    // The keys of binaries and decimals are longer than their values.
    return clItem.bMemo_() || clItem.bUnicode_() ? clItem.nGetKeySize() : clItem.nGetUsefulSize();
}

// Turns a key, most significant byte first, back into a little-endian value. Size 0 must leave at
// once, since some cases touch the byte at `nSize - 1`.
void __UnconvertKey(uint8_t* pbyValue, const uint8_t* pbyKey, uint32_t nSize, eITEMTYPE eCategory) {
    if (nSize == 0) return;
    switch (eCategory) {
        using enum eITEMTYPE;
    case Binary:
        // The key holds no length, so the full size is stated, and the destination needs room for
        // the prefix on top of `nSize`.
        StoreLE<uint16_t>(pbyValue, static_cast<uint16_t>(nSize));
        std::copy_n(pbyKey, nSize, pbyValue + CItem::BinaryPrefixSize);
        break;
    case Text: std::copy_n(pbyKey, nSize, pbyValue); break;
    case UI1:
    case UI2:
    case UI4:
    case UI8:
    case Char: std::reverse_copy(pbyKey, pbyKey + nSize, pbyValue); break;
    case I1:
    case I2:
    case I4:
    case I8:
    case Bool:
    case Duration:
    case Currency:
        std::reverse_copy(pbyKey, pbyKey + nSize, pbyValue);
        // The key's first byte is now the value's last. A two-byte key 7F FF is reversed to FF 7F
        // and becomes FF FF, which is -1.
        pbyValue[nSize - 1] ^= SignBit;
        break;
    case R4:
    case R8:
        std::reverse_copy(pbyKey, pbyKey + nSize, pbyValue);
        // A set top bit marks a number of which only the sign was flipped; a negative one was
        // complemented whole. For R4, BF 80 00 00 gives 1.0 and 40 7F FF FF gives -1.0.
        if (pbyKey[0] & SignBit)
            pbyValue[nSize - 1] ^= SignBit;
        else
            __InvertKey(pbyValue, nSize);
        break;
    case DateTime:
        // Each half is reversed by itself and keeps its place; reversing all the bytes at once
        // would swap the halves.
        std::reverse_copy(pbyKey, pbyKey + nSize / 2, pbyValue);
        std::reverse_copy(pbyKey + nSize / 2, pbyKey + nSize, pbyValue + nSize / 2);
        break;
    default: break;
    }
}

// Both keys must have `nSize` readable bytes. The result is reduced to -1, 0 or 1, so callers need
// not care about its magnitude.
int32_t xnCompareKeys(const CItem& clItem, const void* pFirst, const void* pSecond, uint32_t nSize) {
    const int nResult =
        CKeyOrder(clItem.bUnicode_() ? clItem.xpiGetCollator() : nullptr).nCompare(pFirst, pSecond, nSize);
    return (nResult > 0) - (nResult < 0);
}

/// The key form of a raw value that is being compared, padded to the size of the key.
class CComparedKey {
public:
    CComparedKey(CDataAccess* pclAccess, const CItem& clItem, const void* pValue, uint32_t nSize, bool bConvert)
        : m_abyKey(clItem.nGetKeySize()), m_nLength(nSize) {
        void* pKey = m_abyKey.pGet();
        CTable* pclTable = pclAccess ? pclAccess->pclGetTable() : nullptr;
        if (!bConvert) {
            // These bytes are a key form already and are only cut and padded with zeros. The
            // length stays that of the bytes given, so that a short form can be compared as a
            // prefix.
            m_nLength = std::min(nSize, clItem.nGetKeySize());
            std::copy_n(static_cast<const uint8_t*>(pValue), m_nLength, xpbyZeroedBuffer(&pKey, clItem.nGetKeySize()));
        } else if (pclTable && pclTable->eGetType() != eDATATYPE::Native) {
            // A table that is not native makes its own key form. In both calls `m_nLength` goes in
            // as the size of the value and comes back as the length of the key.
            pclTable->vxCalculateKeyValue(pclAccess, &clItem, &pKey, pValue, &m_nLength, clItem.wGetKeyType(), 0,
                                          keyconversion::Wide);
        } else {
            CTableGeneric::xCalculateGenericKeyValue(&clItem, &pKey, pValue, &m_nLength, clItem.wGetKeyType(), 0,
                                                     pclAccess ? pclAccess->vxdwGetCharset() : 0, keyconversion::Wide);
        }
    }

    const uint8_t* pbyGet() { return m_abyKey.pGet(); }
    uint32_t nGetLength() const { return m_nLength; }

private:
    CScratchArray<uint8_t> m_abyKey;
    uint32_t m_nLength;
};

/// The record's own key value; for an item of which it keeps none, one made in `pMade`.
const void* xpGetRecordKey(CDataAccess* pclAccess, const CItem* pclItem, const CRecord* pclRecord,
                           CHeapPtr<void>& pMade) {
    // The key belongs either to the record or to `pMade`, so both must outlive its use.
    if (const uint8_t* pbyKey = pclRecord->vxpGetKeyValue(pclAccess, pclItem)) return pbyKey;
    pMade.reset(XXMALLOC_pNew_(pclItem->nGetKeySize() + 1));
    void* pKey = pMade.get();
    CTableGeneric::xCalculateGenericKeyValue(pclAccess, pclItem, &pKey, pclRecord, pclAccess->vxdwGetCharset());
    return pKey;
}

std::vector<uint8_t> abyGetRawValue(const CItem& clItem, const CAny& clValue) {
    CAny clConverted(clValue);
    VXMISC_CastForFilter(&clItem, &clConverted);
    // A decimal is held through an interface pointer, so its bytes would not be its digits; it is
    // stored in the item's form first. Other values are copied out because `clConverted` ends with
    // this method.
    if (clConverted.wGetType() != type::Decimal) {
        const std::string_view svBytes = clConverted.svGetUtilData();
        return {svBytes.begin(), svBytes.end()};
    }
    std::vector<uint8_t> abyStored(clItem.nGetItemSize());
    clItem.xStoreDecimal(abyStored.data(), clConverted.Get<IDecimal*>());
    return abyStored;
}

}  // namespace

// `*pnSize` brings in the size of the value and takes back the length of the key. A value that
// stops early gives the key of its first components, and the shorter length lets it be compared as
// a prefix.
void CTableGeneric::xCalculateGenericKeyValue(const CItem* pclItem, void** ppKey, const void* pValue, uint32_t* pnSize,
                                              uint16_t wKeyType, int32_t nPadding, uint32_t dwCharset,
                                              int32_t nConversion) {
    const bool bComposite = pclItem->bIsComposedKey();
    const uint32_t nKeySize = pclItem->nGetKeySize();
    uint8_t* const pbyKey = xpbyZeroedBuffer(ppKey, nKeySize);
    const auto* pbyInput = static_cast<const uint8_t*>(pValue);
    uint32_t nLeft = !pValue ? 0 : *pnSize == UnknownSize ? nGuessValueSize(*pclItem, pValue, nConversion) : *pnSize;

    uint32_t nLength = 0;
    uint32_t nPlace = 0;
    bool bEndsInText = false;
    // The first turn is made even for an empty value, so that an empty text gets its length of 1
    // below; further turns need both input and room.
    for (uint32_t nPart = 0; nPart == 0 || (nLeft != 0 && nPlace < nKeySize); ++nPart) {
        const bool bPastLast = nPart == nCountParts(*pclItem);
        const stKeyPart stPart = bPastLast ? stKeyPart{pclItem, 0, nKeySize - nPlace, false}
                                           : stGetPart(*pclItem, nPart, wKeyType, nKeySize - nPlace);
        const CItem& clPart = *stPart.pclItem;
        const uint32_t nUseful = clPart.nGetUsefulMemorySize();
        // Bytes left after the last component, or too few for a fixed-size part, cannot be
        // converted. They are copied unchanged and end the key.
        if (bPastLast || (clPart.bFixedSize() && nLeft < nUseful)) {
            const uint32_t nRaw = std::min(nLeft, stPart.nSize);
            std::copy_n(pbyInput, nRaw, pbyKey + nPlace);
            nLength = nPlace + nRaw;
            bEndsInText = false;
            break;
        }

        uint32_t nStated = UnknownSize;
        // In a composed value a binary component has its length in front, which the key leaves
        // out. For a simple binary item the caller must already have removed it.
        if (bComposite && clPart.bBinary_() && !clPart.bIsComposedKey()) {
            const uint32_t nPrefix = std::min(nLeft, CItem::BinaryPrefixSize);
            if (nPrefix == CItem::BinaryPrefixSize) nStated = LoadLE<uint16_t>(pbyInput);
            pbyInput += nPrefix;
            nLeft -= nPrefix;
        }
        // The input advances by the component's full size although only the stated bytes are
        // converted: a binary of 10 bytes that states 3 still has the next component after all 10.
        const uint32_t nTaken = bComposite ? std::min(nLeft, nUseful) : nLeft;
        uint32_t nWritten =
            __nConvertAndOrderKey(stPart, pbyKey + nPlace, pbyInput, std::min(nTaken, nStated), dwCharset, nConversion);
        // With its terminator, a text no longer stands for those that begin with it.
        bEndsInText = clPart.bLiteral_();
        // Counts one byte of padding as the terminator, unless the text fills its part. An empty
        // text thus gets length 1 and does not match everything. In a composed key, abc given at
        // its full ten bytes as the end of the value counts 4, so abcd no longer matches.
        if (bEndsInText && (nWritten == 0 || (bComposite && nLeft == nUseful)))
            nWritten = std::min(nWritten + 1, stPart.nSize);

        // The length ends with the bytes written, but the next part starts after this one's whole
        // place. With parts of 10 and 4 bytes, the three bytes abc alone give 3; with a full
        // integer behind the text it is 14.
        nLength = nPlace + nWritten;
        nPlace += stPart.nSize;
        pbyInput += nTaken;
        nLeft -= nTaken;
    }

    // FF makes an upper bound in byte order: 61 62 FF FF is not below any four-byte key that
    // begins with 61 62. This form fills the last text's part without changing the length; the
    // next one fills the key and does.
    if ((nPadding & keypadding::Component) && bEndsInText) std::fill(pbyKey + nLength, pbyKey + nPlace, 0xFF);
    if (nPadding & keypadding::Key) {
        std::fill(pbyKey + nLength, pbyKey + nKeySize, 0xFF);
        nLength = nKeySize;
    }
    *pnSize = nLength;
}

void CTableGeneric::xCalculateGenericKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey,
                                              const CRecord* pclRecord, uint32_t dwCharset) {
    uint32_t nRoom = pclItem->nGetKeySize();
    uint8_t* pbyPlace = xpbyZeroedBuffer(ppKey, nRoom);
    for (uint32_t nPart = 0, nParts = nCountParts(*pclItem); nPart < nParts; ++nPart) {
        const stKeyPart stPart = stGetPart(*pclItem, nPart, pclItem->wGetKeyType(), nRoom);
        const CItem* pclPart = stPart.pclItem;
        if (pclPart->bIsComposedKey()) {
            // A component that is the key itself would recurse without end.
            if (pclPart == pclItem) break;
            // The nested calculation zeroes and fills the nested key's full size, which may exceed
            // the place it has here, so it works in its own buffer and is cut afterwards.
            CScratchArray<uint8_t> abyInner(pclPart->nGetKeySize());
            void* pInner = abyInner.pGet();
            xCalculateGenericKeyValue(pclAccess, pclPart, &pInner, pclRecord, dwCharset);
            std::copy_n(abyInner.pGet(), std::min(stPart.nSize, pclPart->nGetKeySize()), pbyPlace);
        } else {
            const void* pValue = nullptr;
            uint32_t nSize = 0;
            if (pclPart->bMemoText_()) {
                pclPart->pclGetItemData(pclAccess)->xGetAddress(&pValue, &nSize, 0, const_cast<CRecord*>(pclRecord));
            } else {
                const auto abyValue = pclRecord->xabyGetItemPlace(pclPart, 0);
                // The length in front of a binary is not part of its key. The minimum keeps the
                // pointer within a place that is empty.
                const size_t nPrefix =
                    std::min<size_t>(pclPart->bBinary_() ? CItem::BinaryPrefixSize : 0, abyValue.size());
                pValue = abyValue.data() + nPrefix;
                nSize = static_cast<uint32_t>(abyValue.size() - nPrefix);
            }
            __nConvertAndOrderKey(stPart, pbyPlace, pValue, nSize, dwCharset, keyconversion::UTF16);
        }
        pbyPlace += stPart.nSize;
        nRoom -= stPart.nSize;
    }
}

void CTableGeneric::xCalculateGenericKeyValue(CAny* pclResult, const CAny* pclValue, eVXTYPES eType, uint16_t wKeyType,
                                              uint32_t nIntegerDigits, uint32_t nDecimalDigits, bool bSuccessor) {
    if (pclValue->bIsNull()) {
        pclResult->SetBinary(nullptr, 0);
        return pclResult->SetNull();
    }

    const stStorageType& stType = stGetStorageType(eType);
    CAny clConverted(*pclValue);
    clConverted.nCastTo(stType.wKLType);
    std::string_view svValue = clConverted.svGetUtilData();
    // Declared outside the branch because `svValue` points into it until the key is made.
    uint8_t abyDecimal[decimal::PsbSize];
    if (clConverted.wGetType() == type::Decimal) {
        CItem clDigits;
        clDigits.SetIntegerPart(static_cast<int32_t>(nIntegerDigits));
        clDigits.SetDecimalPart(static_cast<int32_t>(nDecimalDigits));
        clDigits.SetItemSize(sizeof abyDecimal);
        clDigits.xStoreDecimal(abyDecimal, clConverted.Get<IDecimal*>());
        svValue = {reinterpret_cast<const char*>(abyDecimal), sizeof abyDecimal};
    }

    const auto nSize = static_cast<uint32_t>(svValue.size());
    const uint32_t nKeySize = CItem::nCalculateKeySize(eType, nSize);
    CScratchArray<uint8_t> abyKey(nKeySize);
    const uint32_t nLength = __nConvertKey(abyKey.pGet(), nKeySize, svValue.data(), nSize, stType.eCategory, wKeyType,
                                           nIntegerDigits + nDecimalDigits, nDecimalDigits, 0, keyconversion::Wide);
    // Only the written bytes are inverted, as the result is cut there. The successor comes after
    // this, on the bytes in their final order.
    if ((wKeyType & keyword::Descending) && !CItem::bUnicode_(stType.eCategory)) __InvertKey(abyKey.pGet(), nLength);
    if (bSuccessor) VXMISC_bIncVal(abyKey.pGet(), nLength);
    pclResult->SetBinary(abyKey.pGet(), nLength);
}

void CTableGeneric::UnconvertGenericKeyValue(const CItem* pclItem, void** ppValue, const void* pKey) {
    uint32_t nRoom = pclItem->nGetUsefulSize();
    uint8_t* pbyValue = xpbyZeroedBuffer(ppValue, nRoom);
    const auto* pbyKey = static_cast<const uint8_t*>(pKey);
    for (const CItem::stCOMPONENT& stComponent : pclItem->tabGetComponents()) {
        const CItem& clPart = *stComponent.pclItem;
        const uint32_t nSize = clPart.nGetUsefulSize();
        // A binary has its length in the value but not in the key, so the two pointers advance by
        // different amounts. A component that no longer fits ends the decoding and leaves zeros.
        const uint32_t nStored = nSize + (clPart.bBinary_() ? CItem::BinaryPrefixSize : 0);
        if (nStored > nRoom) break;
        __UnconvertKey(pbyValue, pbyKey, nSize, clPart.eGetType());
        pbyKey += nSize;
        pbyValue += nStored;
        nRoom -= nStored;
    }
}

int32_t CTableGeneric::xnCompareGenericKeyValue(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclFirst,
                                                CRecord* pclSecond) {
    if (pclFirst == pclSecond) return 0;
    CHeapPtr<void> pFirstMade;
    CHeapPtr<void> pSecondMade;
    return xnCompareKeys(*pclItem, xpGetRecordKey(pclAccess, pclItem, pclFirst, pFirstMade),
                         xpGetRecordKey(pclAccess, pclItem, pclSecond, pSecondMade), pclItem->nGetKeySize());
}

int32_t CTableGeneric::xnCompareGenericKeyValue(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclRecord,
                                                const void* pValue, uint32_t nSize, bool bConvert) {
    CComparedKey clValue(pclAccess, *pclItem, pValue, nSize, bConvert);
    CHeapPtr<void> pMade;
    // Only the length of the value's key is compared, so a text ab equals a record's abc.
    return xnCompareKeys(*pclItem, xpGetRecordKey(pclAccess, pclItem, pclRecord, pMade), clValue.pbyGet(),
                         clValue.nGetLength());
}

int32_t CTableGeneric::xnCompareGenericKeyValue(CDataAccess* pclAccess, const CItem* pclItem, const void* pFirst,
                                                const void* pSecond, uint32_t nSize, bool bConvertFirst,
                                                bool bConvertSecond) {
    const auto xclMakeKey = [&](const void* pValue, bool bConvert) {
        // A simple binary value comes with its length in front, which the key calculation does not
        // expect for such an item. The stated length is also held to the item's size.
        if (!bConvert || !pclItem->bBinary_() || pclItem->bIsComposedKey() || nSize < CItem::BinaryPrefixSize)
            return CComparedKey(pclAccess, *pclItem, pValue, nSize, bConvert);
        return CComparedKey(pclAccess, *pclItem, static_cast<const uint8_t*>(pValue) + CItem::BinaryPrefixSize,
                            std::min<uint32_t>(LoadLE<uint16_t>(pValue), pclItem->nGetUsefulSize()), true);
    };
    CComparedKey clFirst = xclMakeKey(pFirst, bConvertFirst);
    CComparedKey clSecond = xclMakeKey(pSecond, bConvertSecond);
    // Two values are compared whole; a key form may stand for all the keys that begin with it.
    const uint32_t nLength =
        bConvertFirst && bConvertSecond ? std::max(clFirst.nGetLength(), clSecond.nGetLength()) : clFirst.nGetLength();
    // As two values, ab and abc are compared over 3 bytes and differ; with ab as a key form in
    // first place, 2 bytes are compared and they are equal.
    return xnCompareKeys(*pclItem, clFirst.pbyGet(), clSecond.pbyGet(), nLength);
}

int32_t CTableGeneric::xnCompareGenericKeyValue(CDataAccess* pclAccess, const CItem* pclItem, CAny* pclFirst,
                                                CAny* pclSecond) {
    const auto xclMakeKey = [&](const CAny* pclValue) {
        const std::vector<uint8_t> abyValue = abyGetRawValue(*pclItem, *pclValue);
        return CComparedKey(pclAccess, *pclItem, abyValue.data(), static_cast<uint32_t>(abyValue.size()), true);
    };
    // The temporary keys live until the comparison returns. Their full size is compared, so
    // padding tells a short text from a longer one.
    return xnCompareKeys(*pclItem, xclMakeKey(pclFirst).pbyGet(), xclMakeKey(pclSecond).pbyGet(),
                         pclItem->nGetKeySize());
}
