// The layout of the record and its raw bytes. Drivers build this file too, so it needs only the base library, the
// values and the interfaces of the descriptions.
#include "native/NAVXRecord.h"

#include <algorithm>
#include <cstring>

#include "host/DataSourceDescription.h"
#include "host/NAItemDescription.h"
#include "values/Any.h"

namespace {

// Lays out a record as null flags followed by values in one buffer, and converts items to and from
// their stored bytes. xInit sizes the buffer and must come before any item access; the setters
// then find an element through __pbyElement and update its flag through __SetBit. Offsets and
// sizes come from the item description at each call, so a record has to be used with descriptions
// that match its layout. An element outside the values is neither read nor written.
constexpr uint32_t nBitsPerByte = 8;
constexpr uint32_t nCountedLengthSize = 2;
constexpr uint8_t byNullMemo = 0xFF;
constexpr uint32_t nWideCharSize = 4;
constexpr uint32_t nUTF16UnitSize = 2;

bool bIsText(_eVITEMTYPE eType) {
    return eType == _eVITEMTYPE::Text || eType == _eVITEMTYPE::Date6 || eType == _eVITEMTYPE::Time ||
           eType == _eVITEMTYPE::Date8;
}

bool bIsUnicode(_eVITEMTYPE eType) {
    return eType == _eVITEMTYPE::UnicodeText || eType == _eVITEMTYPE::UnicodeMemo;
}

// An index of UINT32_MAX counts as 0, so such an item uses the flag of the first stored item.
uint32_t nPhysicalIndex(const INAItemDescription* piItem) {
    const uint32_t nIndex = piItem->nGetPhysicalIndice();
    return nIndex == UINT32_MAX ? 0 : nIndex;
}

/// Appends the UTF-16 form of one code point, or nothing when there is no room for it.
uint32_t nPutUTF16(uint32_t dwCode, uint8_t* pbyTarget, uint32_t nRoom) {
    auto Put = [&](uint32_t nAt, uint16_t wUnit) {
        pbyTarget[nAt] = static_cast<uint8_t>(wUnit);
        pbyTarget[nAt + 1] = static_cast<uint8_t>(wUnit >> 8);
    };
    // A code below 0x10000 takes one unit, low byte first. Anything higher needs a surrogate pair:
    // 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00, stored as 3D D8 00 DE.
    if (dwCode < 0x10000) {
        if (nRoom < nUTF16UnitSize) return 0;
        Put(0, static_cast<uint16_t>(dwCode));
        return nUTF16UnitSize;
    }
    if (nRoom < 2 * nUTF16UnitSize || dwCode > 0x10FFFF) return 0;
    dwCode -= 0x10000;
    Put(0, static_cast<uint16_t>(0xD800 | (dwCode >> 10)));
    Put(nUTF16UnitSize, static_cast<uint16_t>(0xDC00 | (dwCode & 0x3FF)));
    return 2 * nUTF16UnitSize;
}

}  // namespace

void CNAVXRecord::__Layout(uint32_t nItems, uint32_t nValuesSize) {
    m_nItems = nItems;
    // Flags take whole bytes, and at least one: 8 items need 1 byte, 9 items need 2. The zero fill
    // below leaves every flag clear, which means null.
    m_nFlagFieldSize = nFlagFieldSizeFor(nItems);
    m_abyBuffer.assign(m_nFlagFieldSize + nValuesSize, 0);
}

void CNAVXRecord::xInit(const INADataSourceDescription* piDescription, eINIT eInit) {
    __Layout(piDescription->nGetNumItemPhysicallyInFic(), piDescription->nGetDiskRecordSize());
    if (eInit != eINIT::Defaults) return;
    for (uint32_t i = 0; i < piDescription->nGetNumItems(); ++i) {
        INAItemDescription* piItem = piDescription->piNAGetItem(i);
        if (!piItem) continue;
        // A composite key gets no default of its own.
        if (!piItem->bIsComposedKey()) _SetDefaultValue(piItem);
        // Each item obtained from the description is given back here, so a new way out of the loop
        // body must release it too.
        piItem->nExternalRelease();
    }
}

void CNAVXRecord::_SetDefaultValue(const INAItemDescription* piItem) {
    for (uint32_t e = 0; e < piItem->nGetDimension(); ++e) {
        const int32_t nElement = static_cast<int32_t>(e);
        // Elements count from 0 here but from 1 in pclGetDefaultValue. A memo takes no default, so
        // it goes to the null branch, which writes the null reference.
        const CAny* pclDefault = piItem->bMemo() ? nullptr : piItem->pclGetDefaultValue(nElement + 1);
        if (!pclDefault || pclDefault->bIsNull() || pclDefault->bIsEmpty())
            SetItemValueDefined(piItem, false, nElement);
        else
            SetItemValue(piItem, pclDefault, nElement);
    }
}

CNAVXRecord* CNAVXRecord::xpclGetClone() const {
    // The class cannot be copied, so the fields are carried over one by one; a field added to the
    // class has to be added here. The reference count is deliberately not copied.
    auto* pclClone = new CNAVXRecord;
    pclClone->m_abyBuffer = m_abyBuffer;
    pclClone->m_nItems = m_nItems;
    pclClone->m_nFlagFieldSize = m_nFlagFieldSize;
    return pclClone;
}

void CNAVXRecord::SetValues(const void* pValues, uint32_t nLength) {
    // Extra source bytes are ignored, and a short source leaves the remaining values as they were.
    std::memcpy(pbyGetValues(), pValues, std::min(nLength, nGetValuesSize()));
    std::fill_n(pbyGetNullValuesFlags(), m_nFlagFieldSize, 0xFF);
}

uint8_t* CNAVXRecord::__pbyElement(const INAItemDescription* piItem, int32_t nElement, uint32_t* pnSize) {
    const uint32_t nOffset = piItem->nGetOffset(0) + (nElement < 0 ? 0 : nElement * piItem->nGetItemSize());
    const uint32_t nSize = nElement < 0 ? piItem->nGetTotalSize() : piItem->nGetItemSize();
    // Comparing the size with the room left avoids a sum that could wrap. With 20 bytes of values,
    // an offset of 16 and a size of 8, only 4 bytes are left, so the result is null.
    if (nOffset > nGetValuesSize() || nSize > nGetValuesSize() - nOffset) {
        *pnSize = 0;
        return nullptr;
    }
    *pnSize = nSize;
    return pbyGetValues() + nOffset;
}

uint8_t* CNAVXRecord::pbyGetItemValue(const INAItemDescription* piItem, int32_t nElement) {
    uint32_t nSize = 0;
    return __pbyElement(piItem, nElement, &nSize);
}

const uint8_t* CNAVXRecord::pbyGetItemValue(const INAItemDescription* piItem, int32_t nElement) const {
    return const_cast<CNAVXRecord*>(this)->pbyGetItemValue(piItem, nElement);
}

void CNAVXRecord::__SetBit(const INAItemDescription* piItem, bool bOn) {
    const uint32_t nIndex = nPhysicalIndex(piItem);
    if (nIndex / nBitsPerByte >= m_nFlagFieldSize) return;
    // Item 10 lies in byte 1 with mask 0x80 >> 2, which is 0x20. An index beyond the flag field is
    // ignored here and reads as null in bItemValueDefined.
    const auto byMask = static_cast<uint8_t>(0x80u >> (nIndex % nBitsPerByte));
    uint8_t& byFlags = m_abyBuffer[nIndex / nBitsPerByte];
    byFlags = bOn ? byFlags | byMask : byFlags & ~byMask;
}

// There is one flag for the whole item, so the element number plays no part.
bool CNAVXRecord::bItemValueDefined(const INAItemDescription* piItem, int32_t) const {
    const uint32_t nIndex = nPhysicalIndex(piItem);
    if (nIndex / nBitsPerByte >= m_nFlagFieldSize) return false;
    return m_abyBuffer[nIndex / nBitsPerByte] & (0x80u >> (nIndex % nBitsPerByte));
}

void CNAVXRecord::SetItemValueDefined(const INAItemDescription* piItem, bool bDefined, int32_t nElement) {
    __SetBit(piItem, bDefined);
    uint32_t nSize = 0;
    // A memo is always addressed whole, because its state lies in its reference: zeros when
    // defined, 0xFF when null.
    uint8_t* pbyElement = __pbyElement(piItem, piItem->bMemo() ? -1 : nElement, &nSize);
    if (!pbyElement) return;
    // Defining any other item changes only its flag and keeps its bytes. Making it null also
    // zeroes the bytes, so no old value stays behind in the buffer that bEquals and Serialize use.
    if (piItem->bMemo())
        std::fill_n(pbyElement, std::min(nSize, nMemoReferenceSize), bDefined ? 0 : byNullMemo);
    else if (!bDefined)
        std::fill_n(pbyElement, nSize, 0);
}

void CNAVXRecord::SetTabItemValueDefined(const INAItemDescription* const* apiItems, uint32_t nCount,
                                         const uint32_t* /*anPhysical*/, const bool* abDefined) {
    for (uint32_t i = 0; i < nCount; ++i) SetItemValueDefined(apiItems[i], abDefined[i], -1);
}

void CNAVXRecord::SetItemValue(const INAItemDescription* piItem, const void* pBytes, uint32_t nLength,
                               int32_t nElement) {
    uint32_t nSize = 0;
    uint8_t* pbyElement = __pbyElement(piItem, nElement, &nSize);
    if (!pbyElement) return;
    // Clearing the element first supplies the padding and terminators that the branches below rely
    // on.
    std::fill_n(pbyElement, nSize, 0);
    const auto* pbySource = static_cast<const uint8_t*>(pBytes);
    const _eVITEMTYPE eType = piItem->eNAGetItemType();
    if (!pbySource || nSize == 0) {
        // Nothing to copy: the element stays zero.
    } else if (bIsText(eType)) {
        // The copy stops at the first zero byte and leaves at least one zero at the end. For a
        // 10-byte element, 12 characters without a zero are cut to 9.
        const auto* pbyEnd = static_cast<const uint8_t*>(std::memchr(pbySource, 0, std::min(nLength, nSize)));
        const uint32_t nText = pbyEnd ? static_cast<uint32_t>(pbyEnd - pbySource) : std::min(nLength, nSize);
        std::memcpy(pbyElement, pbySource, std::min(nText, nSize - 1));
    } else if (eType == _eVITEMTYPE::Binary) {
        if (nSize >= nCountedLengthSize && nLength > 0) {
            // The stored length is the number of bytes kept, low byte first. A 6-byte element
            // given 10 bytes stores 04 00 and then 4 bytes.
            const uint32_t nCopied = std::min(nLength, nSize - nCountedLengthSize);
            pbyElement[0] = static_cast<uint8_t>(nCopied);
            pbyElement[1] = static_cast<uint8_t>(nCopied >> 8);
            std::memcpy(pbyElement + nCountedLengthSize, pbySource, nCopied);
        }
    } else if (bIsUnicode(eType)) {
        uint32_t nWritten = 0;
        // The source holds 4-byte code points, and an incomplete one at the end is ignored. In a
        // 6-byte element, a code point above 0xFFFF and one letter fill the room, so a second
        // letter ends the loop.
        for (uint32_t i = 0; i + nWideCharSize <= nLength && i / nWideCharSize < nSize / nUTF16UnitSize;
             i += nWideCharSize) {
            uint32_t dwCode = 0;
            std::memcpy(&dwCode, pbySource + i, nWideCharSize);
            const uint32_t nPut = nPutUTF16(dwCode, pbyElement + nWritten, nSize - nWritten);
            if (nPut == 0) break;
            nWritten += nPut;
        }
    } else {
        // A shorter source leaves the rest of the element at zero rather than reading past its end.
        std::memcpy(pbyElement, pbySource, std::min(nLength, nSize));
    }
    // Reached for a null source as well, so the item then holds an empty value rather than a null
    // one.
    __SetBit(piItem, true);
}

// The target needs room for the whole element. The flag is not consulted, so a caller that must
// tell null from zero asks bItemValueDefined. For an element outside the values the target is left
// untouched.
void CNAVXRecord::GetItemValue(void* pTarget, const INAItemDescription* piItem, int32_t nElement) const {
    uint32_t nSize = 0;
    const uint8_t* pbyElement = const_cast<CNAVXRecord*>(this)->__pbyElement(piItem, nElement, &nSize);
    if (pbyElement) std::memcpy(pTarget, pbyElement, nSize);
}

void CNAVXRecord::Copy(const CNAVXRecord& clOther) {
    // Copies flags and values together but not the item count or the flag size, which is why both
    // layouts must agree.
    std::copy_n(clOther.m_abyBuffer.begin(), std::min(m_abyBuffer.size(), clOther.m_abyBuffer.size()),
                m_abyBuffer.begin());
}

bool CNAVXRecord::bEquals(const CNAVXRecord& clOther) const {
    // The flag size is compared too, since 1 flag byte with 9 value bytes is as long as 2 with 8.
    return m_nFlagFieldSize == clOther.m_nFlagFieldSize && m_abyBuffer == clOther.m_abyBuffer;
}

void CNAVXRecord::Serialize(void* pBytes, uint32_t nSize) const {
    // With too little room nothing is written and nothing is reported, so the caller has to size
    // its buffer with nGetSerializeSize.
    if (nSize < nGetSerializeSize()) return;
    auto* pbyTarget = static_cast<uint8_t*>(pBytes);
    const uint32_t anHeader[] = {nGetTotalSize(), m_nItems, m_nFlagFieldSize};
    // Shifting fixes the byte order whatever the machine. For 9 items and 40 value bytes the
    // header holds 42, 9 and 2, the first as 2A 00 00 00, and the whole form takes 54 bytes.
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t b = 0; b < 4; ++b) pbyTarget[4 * i + b] = static_cast<uint8_t>(anHeader[i] >> (8 * b));
    std::copy(m_abyBuffer.begin(), m_abyBuffer.end(), pbyTarget + nSerialHeaderSize);
}
