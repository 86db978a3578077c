// The value of an item inside a record.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/LittleEndian.h"
#include "base/Locale.h"
#include "base/ScratchArray.h"
#include "items/Item.h"
#include "items/Record.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/DateTimeBase.h"
#include "values/Decimal.h"

namespace {

// A precision of 0 means that the item has room for the whole PSB form, and the value is then
// stored without being cast to any digits.
struct stDigits {
    int nPrecision;
    int nScale;
};

/// A driver may leave the digits unset: the item then has as many as its bytes hold.
stDigits stDigitsOf(const CItem& clItem) {
    const int nScale = std::clamp(clItem.nGetScale(), 0, decimal::MaxDigits);
    if (clItem.nGetIntegerPart() >= 0 && clItem.nGetPrecision() > 0)
        return {std::min(clItem.nGetPrecision(), decimal::MaxDigits), nScale};
    if (clItem.nGetItemSize() >= decimal::PsbSize) return {0, nScale};
    // Without usable digits, the precision comes from the size. It is held between 1 and
    // ValueSize, so an item of size 0 still asks for the digits of one byte.
    const auto nBytes = static_cast<int>(std::clamp<uint32_t>(clItem.nGetItemSize(), 1, decimal::ValueSize));
    return {CDecimal::s_nGetPrecisionMaxDansNOctet(nBytes), nScale};
}

/// The value at the item's digits; false when it needs more bytes than they, or the item's size, give it.
bool bCastToItem(CDecimal& clValue, int nPrecision, int nScale, uint32_t nItemSize) {
    // The cast changes clValue in place, and bStoreDecimal goes on to write the result, so callers
    // pass a copy of their own.
    return !(clValue.nCastTo(nPrecision, nScale) & decimal::Overflow) &&
           static_cast<uint32_t>(clValue.nGetNeededNbOctet()) <= nItemSize;
}

int32_t nParseSigned32(const char* pszText) {
    // Text that does not start with a number gives 0, and what follows a number is ignored: 12abc
    // gives 12. Reading 64 bits first lets a number too large be brought to the nearest limit, so
    // 3000000000 gives 2147483647.
    return static_cast<int32_t>(std::clamp<long long>(std::strtoll(pszText, nullptr, 10), INT32_MIN, INT32_MAX));
}

/// Saturates on the magnitude, and wraps a negative number.
uint32_t nParseUnsigned32(const char* pszText) {
    const long long llValue = std::strtoll(pszText, nullptr, 10);
    constexpr long long llMax = UINT32_MAX;
    // -2 wraps to 4294967294, while 5000000000 and -5000000000 both give 4294967295.
    return llValue > llMax || llValue < -llMax ? UINT32_MAX : static_cast<uint32_t>(llValue);
}

std::string strWithDecimalPoint(const char* pszText) {
    std::string strText(pszText);
    // Only the first comma is replaced: 1,5 becomes 1.5, but 1,234,5 becomes 1.234,5, and strtod
    // stops at the comma that is left.
    if (const size_t nComma = strText.find(','); nComma != std::string::npos) strText[nComma] = '.';
    return strText;
}

double dParseReal(const char* pszText) {
    // strtod takes its decimal mark from the C locale in force, so this object has to live until
    // the number is read.
    const CClassicLocaleScope clLocale;
    return std::strtod(strWithDecimalPoint(pszText).c_str(), nullptr);
}

stValueArea stParseCurrency(const char* pszText) {
    CAny clValue;
    clValue.SetText(strWithDecimalPoint(pszText).c_str());
    // Text that does not convert gives a value-initialized area instead of an error.
    return result::bFailed(clValue.nCastTo(type::Currency)) ? stValueArea{} : clValue.stGetArea();
}

/// Two hexadecimal digits make a byte; one alone, before the end or a foreign character, makes one too.
void __AsciiToBinary(uint8_t* pbyOut, const char* pszText, size_t nMax) {
    for (size_t i = 0; i < nMax && *pszText; ++i) {
        // The loop has seen that the first character is not the end, so the second can be read,
        // though it may be the end itself. With room for 2 bytes, ABC gives AB and 0C.
        const char szPair[] = {pszText[0], pszText[1], '\0'};
        pbyOut[i] = static_cast<uint8_t>(std::strtoul(szPair, nullptr, 16));
        // A foreign second character is skipped with its pair: 4G7F gives 04 and 7F.
        pszText += szPair[1] ? 2 : 1;
    }
}

const char* pszOf(const void* pBytes) {
    return static_cast<const char*>(pBytes);
}

}  // namespace

void* CItem::pGetValue(const CRecord* pclRecord, int32_t nElement) const {
    return pclRecord->vpGetValue(this, nElement);
}

bool CItem::bEquals(const CRecord* pclRecord, const void* pValue, uint32_t nSize) const {
    // The sum is made in 64 bits, so that a large size cannot wrap round and pass. A range that
    // leaves the record is unequal, and no byte of it is read.
    return uint64_t{m_nOffset} + nSize <= pclRecord->nGetValSize() &&
           (nSize == 0 || std::memcmp(pclRecord->pbyGetValues() + m_nOffset, pValue, nSize) == 0);
}

bool CItem::bHasChanged(const CRecord* pclFirst, const CRecord* pclSecond, int32_t nElement) const {
    // A composed key has no bytes of its own to compare; it has changed as soon as one of its
    // components has, in any element.
    if (bIsComposedKey())
        return std::any_of(m_tabComponents.begin(), m_tabComponents.end(), [&](const stCOMPONENT& stComponent) {
            return stComponent.pclItem->bHasChanged(pclFirst, pclSecond, -1);
        });

    const auto abyFirst = pclFirst->xabyGetItemPlace(this, nElement);
    const auto abySecond = pclSecond->xabyGetItemPlace(this, nElement);
    if (bLiteral_()) {
        // Text is compared element by element and only up to its end, so bytes left over after the
        // terminator do not count as a change. Other types are compared byte for byte.
        for (size_t i = 0; i < abyFirst.size(); i += m_nItemSize)
            if (std::strncmp(pszOf(&abyFirst[i]), pszOf(&abySecond[i]), m_nItemSize) != 0) return true;
    } else if (std::memcmp(abyFirst.data(), abySecond.data(), abyFirst.size()) != 0) {
        return true;
    }
    // Equal bytes can still hide a change, when the value is null in one record and not in the
    // other.
    return bNullAllowed() && pclFirst->vbItemValueDefined(this) != pclSecond->vbItemValueDefined(this);
}

// Builds the key from element 0 of each component and returns the length in use. The target must
// have nGetTotalSize() bytes. Each component but the last takes its full width, padded with zeros.
// Text AB of width 10 followed by a number of width 4 puts the number at 10 and gives 14; with the
// text last, the length is 4 + 2 = 6.
uint32_t CItem::__nCopyComposedValue(uint8_t* pbyTarget, const CRecord* pclRecord) const {
    const uint32_t nRoom = nGetTotalSize();
    std::memset(pbyTarget, 0, nRoom);
    uint32_t nLength = 0;
    for (const stCOMPONENT& stComponent : m_tabComponents) {
        const CItem& clItem = *stComponent.pclItem;
        if (clItem.bIsComposedKey()) {
            // A nested key clears and fills its own total size, so it must fit in the room left.
            // The test against this item stops a key that contains itself from recursing without
            // end.
            if (&clItem == this || clItem.nGetTotalSize() > nRoom - nLength) break;
            clItem.__nCopyComposedValue(pbyTarget + nLength, pclRecord);
            nLength += clItem.nGetTotalSize();
            continue;
        }

        const uint8_t* pbyValue = pclRecord->xabyGetItemPlace(&clItem, 0).data();
        uint32_t nWidth = clItem.bBinary_() ? clItem.m_nItemSize : clItem.nGetUsefulSize();
        uint32_t nUsed = nWidth;
        if (clItem.bLiteral_())
            nUsed = clItem.nGetDataSize(pbyValue, -1);
        else if (clItem.bBinary_() && nWidth >= BinaryPrefixSize)
            nUsed = BinaryPrefixSize + clItem.nGetDataSize(pbyValue, -1);
        // Only the last component can be cut to the bytes in use, as nothing after it depends on
        // where it ends.
        if (&stComponent == &m_tabComponents.back()) nWidth = nUsed;

        std::memcpy(pbyTarget + nLength, pbyValue, std::min(nUsed, nRoom - nLength));
        // The prefix is written again because nGetDataSize may have limited the length; it must
        // agree with the bytes counted in nUsed.
        if (clItem.bBinary_() && std::min(nUsed, nRoom - nLength) >= BinaryPrefixSize)
            StoreLE<uint16_t>(pbyTarget + nLength, static_cast<uint16_t>(nUsed - BinaryPrefixSize));
        // The length never passes nRoom, which keeps the unsigned nRoom - nLength from wrapping on
        // the next turn.
        nLength += std::min(nWidth, nRoom - nLength);
    }
    return nLength;
}

// The result tells whether the value is defined, that is, not null; a composed key is always
// reported as defined. pnSize may be null. Without an index it receives the size of all elements,
// otherwise that of one.
bool CItem::CopyValueTo(void* pTarget, uint32_t* pnSize, uint32_t dwFlags, const CRecord* pclRecord, int32_t nElement,
                        const CDataAccess*) const {
    if (bIsComposedKey()) {
        const uint32_t nLength = __nCopyComposedValue(static_cast<uint8_t*>(pTarget), pclRecord);
        if (pnSize) *pnSize = nLength;
        return true;
    }
    pclRecord->vGetItemValue(pTarget, dwFlags, this, nElement);
    if (pnSize) *pnSize = nElement < 0 ? nGetTotalSize() : m_nItemSize;
    return pclRecord->vbItemValueDefined(this);
}

void CItem::CopyValueTo(CAny* pValue, const CRecord* pclRecord, int32_t nElement, uint32_t dwFlags) const {
    if (!bIsComposedKey()) return pclRecord->vGetItemValue(pValue, dwFlags, this, nElement);
    CScratchArray<uint8_t> abyKey(nGetTotalSize());
    // The key is built while the arguments are evaluated, so the buffer is filled before SetBinary
    // reads it.
    pValue->SetBinary(abyKey.pGet(), __nCopyComposedValue(abyKey.pGet(), pclRecord));
}

// A single element ignores the index. An array with an index writes that element; without one, it
// takes pValue as all its elements packed one after another.
void CItem::xSetValue(CRecord* pclRecord, uint32_t dwFlags, const void* pValue, uint32_t nSize,
                      int32_t nElement) const {
    if (m_nDimension <= 1) return pclRecord->vxSetItemValue(this, dwFlags, pValue, nSize, 0);
    if (nElement >= 0) return pclRecord->vxSetItemValue(this, dwFlags, pValue, nSize, nElement);
    if (!bLiteralAll_() && !bBinary_()) return pclRecord->vxSetAllSubItemsValues(this, pValue);

    // A size of 0 stands for the whole array. The source is cut into slices of the item's size: 25
    // bytes for elements of 10 give 10, 10 and 5. Elements after the end of the source are not
    // written.
    uint32_t nLeft = nSize ? nSize : nGetTotalSize();
    const char* pSource = pszOf(pValue);
    for (int32_t i = 0; i < static_cast<int32_t>(m_nDimension) && nLeft > 0; ++i) {
        const uint32_t nAvailable = std::min(nLeft, m_nItemSize);
        if (!bBinary_()) {
            pclRecord->vxSetItemValue(this, dwFlags, pSource, nAvailable, i);
        } else if (nAvailable >= BinaryPrefixSize) {
            // Each binary slice starts with its own length, which is limited to the bytes that the
            // slice really has. A slice too short for the prefix is passed over.
            const uint32_t nLength = std::min<uint32_t>(LoadLE<uint16_t>(pSource), nAvailable - BinaryPrefixSize);
            pclRecord->vxSetItemValue(this, dwFlags, pSource + BinaryPrefixSize, nLength, i);
        }
        pSource += nAvailable;
        nLeft -= nAvailable;
    }
}

void CItem::xSetValueFromString(CRecord* pclRecord, const char* pszText, int32_t nElement) const {
    if (!pszText) pszText = "";
    // The text is one value, so without an index it goes to the first element.
    const auto xWrite = [&](const void* pValue, size_t nSize) {
        xSetValue(pclRecord, valueflag::Ansi, pValue, static_cast<uint32_t>(nSize), std::max(nElement, 0));
    };
    // An integer is cut to the item's size by its low bytes.
    const auto xWriteFixed = [&](const auto& value) { xWrite(&value, sizeof value); };

    using enum eITEMTYPE;
    switch (m_eCategory) {
    case Text:
    case UnicodeText: return xWrite(pszText, 0);
    case I1:
    case I2:
    case I4:
    // One signed parse serves the small types as well. For an item of one byte, 300 is 0x012C, and
    // its low byte gives 44.
    case UI1: return xWriteFixed(nParseSigned32(pszText));
    case UI2:
    case UI4: return xWriteFixed(nParseUnsigned32(pszText));
    case I8: return xWriteFixed(std::strtoll(pszText, nullptr, 10));
    case UI8: return xWriteFixed(std::strtoull(pszText, nullptr, 10));
    case R4: return xWriteFixed(static_cast<float>(dParseReal(pszText)));
    case R8: return xWriteFixed(dParseReal(pszText));
    case Currency: return xWriteFixed(stParseCurrency(pszText));
    case Duration: return xWriteFixed(CDureeBase{});
    case Char: return xWriteFixed(*pszText);
    case Bool: return xWriteFixed(uint8_t{nParseSigned32(pszText) != 0});
    case DateTime: {
        CDateTimeBase clDateTime;
        clDateTime.nFromString(pszText);
        return xWriteFixed(clDateTime);
    }
    case Binary: {
        // Two characters make a byte, so an odd last one is left out: ABC gives the single byte
        // AB. Text longer than the item is cut to the item's size.
        const size_t nSize = std::min<size_t>(std::strlen(pszText) / 2, m_nItemSize);
        CScratchArray<uint8_t> abyValue(nSize);
        __AsciiToBinary(abyValue.pGet(), pszText, nSize);
        return xWrite(abyValue.pGet(), nSize);
    }
    case Decimal: {
        CDecimal clValue;
        clValue.nSetAndCastChaineDec(pszText);
        CScratchArray<uint8_t> abyValue(m_nItemSize);
        // A decimal that does not fit throws here, before anything is written to the record.
        xStoreDecimal(abyValue.pGet(), &clValue);
        return xWrite(abyValue.pGet(), m_nItemSize);
    }
    default: return;
    }
}

// A size given by the caller is limited to the useful size, 50 becoming 20 in an item of 20,
// except for a memo, which is not bound by it. With -1 the value is measured: text up to its
// terminator, binary by its length prefix, anything else at the full useful size.
uint32_t CItem::nGetDataSize(const void* pValue, int32_t nSize, int32_t) const {
    if (!pValue) return 0;
    const uint32_t nUseful = nGetUsefulSize();
    if (nSize >= 0) return bMemo_() ? nSize : std::min<uint32_t>(nSize, nUseful);
    if (bLiteral_()) return static_cast<uint32_t>(strnlen(pszOf(pValue), nUseful));
    if (bBinary_() && !bIsComposedKey() && nUseful > 0) return std::min<uint32_t>(LoadLE<uint16_t>(pValue), nUseful);
    return nUseful;
}

// A program may change the digits of an opened item, so neither operation relies on them for the size.

bool CItem::bHoldsDecimal(const IDecimal* piValue) const {
    const auto [nPrecision, nScale] = stDigitsOf(*this);
    CDecimal clValue(*piValue);
    return nPrecision == 0 || bCastToItem(clValue, nPrecision, nScale, m_nItemSize);
}

// Writes exactly m_nItemSize bytes, or none when it returns false, so a refused value leaves the
// target as it was.
bool CItem::bStoreDecimal(void* pTarget, const IDecimal* piValue) const {
    const auto [nPrecision, nScale] = stDigitsOf(*this);
    CDecimal clValue(*piValue);
    uint8_t abyForm[decimal::PsbSize] = {};
    if (nPrecision == 0) {
        clValue.GetPSB(abyForm);
    } else {
        if (!bCastToItem(clValue, nPrecision, nScale, m_nItemSize)) return false;
        clValue.CopyFullData(abyForm);
    }
    // Clears the item first, because it may be larger than the form that is copied into it.
    std::memset(pTarget, 0, m_nItemSize);
    std::memcpy(pTarget, abyForm, std::min<size_t>(m_nItemSize, sizeof abyForm));
    return true;
}

void CItem::xStoreDecimal(void* pTarget, const IDecimal* piValue) const {
    if (bStoreDecimal(pTarget, piValue)) return;
    const char* pszSource = pszGetSourceName();
    xThrowError(family::Item, 37, err::ValueNotConvertible, pszSource ? pszSource : "", pszGetName());
}

void CItem::LoadDecimal(IDecimal* piValue, const void* pSource) const {
    const auto [nPrecision, nScale] = stDigitsOf(*this);
    uint8_t abyForm[decimal::PsbSize];
    const size_t nSize = std::min<size_t>(m_nItemSize, sizeof abyForm);
    // The highest byte comes last, and its top bit is the sign. An item shorter than the form is
    // extended with that sign: FE FF FF FF is followed by FF bytes and stays -2, where zeros would
    // turn it into a large positive number.
    const bool bNegative = nSize > 0 && static_cast<const int8_t*>(pSource)[nSize - 1] < 0;
    std::memset(abyForm, bNegative ? 0xFF : 0, sizeof abyForm);
    std::memcpy(abyForm, pSource, nSize);
    piValue->SetUtileData(nPrecision, nScale, abyForm);
}

// Takes the defaults of all elements from a record. A memo gives just its string type and its null
// state; its content is not read.
void CItem::xSetDefaultValue(const CRecord* pclRecord, const CTableDesc*) {
    CAny clValue;
    for (int32_t i = 0; i < static_cast<int32_t>(m_nDimension); ++i) {
        if (bMemo_())
            clValue.__SetType(bUnicode_() ? type::UnicodeString : type::AnsiString);
        else
            CopyValueTo(&clValue, pclRecord, i, 0);
        // The record knows null for the item, not for each element, so all the elements get the
        // same state. It is set after the copy, so that the copy cannot replace it.
        clValue.SetNull(!pclRecord->vbItemValueDefined(this));
        xSetDefaultValue(&clValue, i);
    }
}
