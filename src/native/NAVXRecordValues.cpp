// Language values in and out of a native record, and the map between native item types and value types. Drivers
// build this file too.
#include <algorithm>
#include <cstring>
#include <vector>

#include "host/NAItemDescription.h"
#include "native/NAVXRecord.h"
#include "values/Any.h"
#include "values/Decimal.h"
#include "values/TypeCodes.h"

namespace {

struct stTypeMap {
    _eVITEMTYPE eItem;
    uint16_t wValue;
};

// One row for each native type; the reverse map takes the first row of a value type.
constexpr stTypeMap astTypes[] = {
    {_eVITEMTYPE::I8, type::I8},
    {_eVITEMTYPE::AutoId8, type::I8},
    {_eVITEMTYPE::Text, type::Text},
    {_eVITEMTYPE::Picture, type::Text},
    {_eVITEMTYPE::I2, type::I2},
    {_eVITEMTYPE::I1, type::I1},
    {_eVITEMTYPE::I4, type::I4},
    {_eVITEMTYPE::AutoId4, type::I4},
    {_eVITEMTYPE::R4, type::R4},
    {_eVITEMTYPE::R8, type::R8},
    {_eVITEMTYPE::TurboReal, type::R8},
    {_eVITEMTYPE::UI2, type::UI2},
    {_eVITEMTYPE::Date8, type::Date},
    {_eVITEMTYPE::Date6, type::Date},
    {_eVITEMTYPE::UI1, type::UI1},
    {_eVITEMTYPE::TextMemo, type::AnsiString},
    {_eVITEMTYPE::BinaryMemo, type::Binary},
    {_eVITEMTYPE::BinaryMemo4, type::Binary},
    {_eVITEMTYPE::Binary, type::Binary},
    {_eVITEMTYPE::Currency, type::Currency},
    {_eVITEMTYPE::UI8, type::UI8},
    {_eVITEMTYPE::UI4, type::UI4},
    {_eVITEMTYPE::DateTime, type::DateTime},
    {_eVITEMTYPE::Duration, type::Duration},
    {_eVITEMTYPE::Char, type::Char},
    {_eVITEMTYPE::Bool, type::Bool},
    {_eVITEMTYPE::UnicodeText, type::WideText},
    {_eVITEMTYPE::UnicodeMemo, type::UnicodeString},
    {_eVITEMTYPE::Decimal, type::Decimal},
};

// An item of type Time whose size is below this holds type::Time; from 6 bytes up it holds
// type::DateTime.
constexpr uint32_t nShortTimeSize = 6;
constexpr uint32_t nUTF16UnitSize = 2;

/// The characters of up to `nUnits` UTF-16 units, which end at the first zero unit. A surrogate pair makes one
/// character; a lone half stays as it is.
std::vector<wchar_t> awFromUTF16(const uint8_t* pbyUnits, uint32_t nUnits) {
    // Builds a unit from two bytes, low byte first, so the element needs no even address and the
    // byte order of the host does not matter.
    const auto wUnit = [&](uint32_t n) { return static_cast<uint16_t>(pbyUnits[2 * n] | pbyUnits[2 * n + 1] << 8); };
    std::vector<wchar_t> awText;
    for (uint32_t n = 0; n < nUnits && wUnit(n) != 0; ++n) {
        const uint16_t wFirst = wUnit(n);
        // The test that n + 1 is below nUnits comes before the read of the second unit, so a high
        // half at the very end of the field does not read past it.
        const bool bPair =
            wFirst >= 0xD800 && wFirst < 0xDC00 && n + 1 < nUnits && wUnit(n + 1) >= 0xDC00 && wUnit(n + 1) < 0xE000;
        if (!bPair) {
            awText.push_back(static_cast<wchar_t>(wFirst));
            continue;
        }
        // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The increment of n
        // consumes the second half, which would otherwise come out again as a character of its
        // own.
        awText.push_back(static_cast<wchar_t>(0x10000 + ((wFirst - 0xD800) << 10) + (wUnit(++n) - 0xDC00)));
    }
    return awText;
}

bool bStoresAsItIs(int32_t nNative, uint16_t wTarget, uint16_t wValue) {
    // Date8 and Time items take values of the types from type::Char to 23 without a cast. The
    // other two exceptions pair a text target with the string type of the same kind of characters.
    const bool bDateOrTime =
        nNative == static_cast<int32_t>(_eVITEMTYPE::Date8) || nNative == static_cast<int32_t>(_eVITEMTYPE::Time);
    return wValue == wTarget || (bDateOrTime && wValue >= type::Char && wValue <= 23) ||
           (wTarget == type::Text && wValue == type::AnsiString) ||
           (wTarget == type::WideText && wValue == type::UnicodeString);
}

/// The digits of a decimal item: none when the item does not give its integer part, and then a value keeps its own.
struct stDecimalDigits {
    int nPrecision;
    int nScale;
};

// An integer part of 10 with 2 decimals gives precision 12 and scale 2. The sum is capped at
// decimal::MaxDigits, and since the scale is capped there too, it does not exceed a precision made
// from a given integer part. Precision 0 tells the callers that the stored form carries its own
// digits.
stDecimalDigits stDigitsOf(const INAItemDescription* piItem) {
    const int nScale = std::clamp(piItem->nGetDecimalPart(), 0, decimal::MaxDigits);
    if (piItem->nGetIntegerPart() < 0) return {0, nScale};
    return {std::min(piItem->nGetIntegerPart() + nScale, decimal::MaxDigits), nScale};
}

/// The stored form of a decimal, as the engine lays it out: the value's bytes at the item's digits, or precision,
/// scale and value bytes for an item without digits.
std::vector<uint8_t> abyDecimalForm(const INAItemDescription* piItem, const IDecimal* piValue) {
    const auto [nPrecision, nScale] = stDigitsOf(piItem);
    CDecimal clValue(*piValue);
    std::vector<uint8_t> abyForm(nPrecision == 0 ? decimal::PsbSize : decimal::ValueSize, 0);
    if (nPrecision == 0) {
        clValue.GetPSB(abyForm.data());
    } else {
        // The value bytes carry neither precision nor scale, and GetItemValue takes both from the
        // item again. The cast must therefore come before the copy, or the same bytes would be
        // read back at another scale.
        clValue.nCastTo(nPrecision, nScale);
        clValue.CopyFullData(abyForm.data());
    }
    return abyForm;
}

}  // namespace

// Time has no row in the table because its value type depends on the size: 4 bytes give
// type::Time, while 6 bytes or an unknown size of UINT32_MAX give type::DateTime. A native type
// without a row gives type::Empty.
uint16_t ConverteItemToKLType(int32_t nNativeType, uint32_t nItemSize) {
    if (nNativeType == static_cast<int32_t>(_eVITEMTYPE::Time))
        return nItemSize != UINT32_MAX && nItemSize < nShortTimeSize ? type::Time : type::DateTime;
    const auto* pstRow = std::ranges::find(astTypes, nNativeType,
                                           [](const stTypeMap& stRow) { return static_cast<int32_t>(stRow.eItem); });
    return pstRow == std::end(astTypes) ? type::Empty : pstRow->wValue;
}

uint16_t ConverteItemToKLType(const INAItemDescription* piItem) {
    return ConverteItemToKLType(static_cast<int32_t>(piItem->eNAGetItemType()), piItem->nGetItemSize());
}

// The way back is not exact, because several native types share a value type: AutoId4 becomes
// type::I4, which returns as I4, and Binary returns as BinaryMemo. A value type without a native
// one gives 0.
int32_t ConvertKLTypeToeItem(uint16_t wType) {
    // Time must be answered here, as the table has no row for it.
    if (wType == type::Time) return static_cast<int32_t>(_eVITEMTYPE::Time);
    if (wType == type::Date) return static_cast<int32_t>(_eVITEMTYPE::Date8);
    if (wType == type::I8) return static_cast<int32_t>(_eVITEMTYPE::I8);
    if (wType == type::I4) return static_cast<int32_t>(_eVITEMTYPE::I4);
    if (wType == type::R8) return static_cast<int32_t>(_eVITEMTYPE::R8);
    if (wType == type::Text) return static_cast<int32_t>(_eVITEMTYPE::Text);
    if (wType == type::Binary) return static_cast<int32_t>(_eVITEMTYPE::BinaryMemo);
    const auto* pstRow = std::ranges::find(astTypes, wType, &stTypeMap::wValue);
    return pstRow == std::end(astTypes) ? 0 : static_cast<int32_t>(pstRow->eItem);
}

// Casts the value in place. The detour through type::Time needs a Time item, a DateTime target and
// a value of type Text or AnsiString; otherwise, and without an item, this is the plain cast. When
// the first of the two casts fails, its result is returned and the second is not tried.
int nCastTo(CAny* pclValue, uint16_t wType, const INAItemDescription* piItem) {
    const bool bTimeItem = piItem && piItem->eNAGetItemType() == _eVITEMTYPE::Time;
    const uint16_t wFrom = pclValue->wGetType();
    if (bTimeItem && wType == type::DateTime && (wFrom == type::Text || wFrom == type::AnsiString)) {
        // A time of day, on the initial date.
        const int nResult = pclValue->nCastTo(type::Time);
        return nResult == result::Ok ? pclValue->nCastTo(type::DateTime) : nResult;
    }
    return pclValue->nCastTo(wType);
}

// Brings a value to the type of the item and hands its bytes to the overload that stores them. A
// null or empty value, or one whose cast to the item's type fails, leaves the element undefined
// instead of raising an error.
void CNAVXRecord::SetItemValue(const INAItemDescription* piItem, const CAny* pclValue, int32_t nElement) {
    if (!pclValue || pclValue->bIsNull() || pclValue->bIsEmpty()) return SetItemValueDefined(piItem, false, nElement);
    const int32_t nNative = static_cast<int32_t>(piItem->eNAGetItemType());
    // The casts below work on this copy, so the caller's value keeps its type.
    CAny clCopy(*pclValue);
    if (nNative == static_cast<int32_t>(_eVITEMTYPE::Time) && clCopy.wGetType() == type::DateTime) {
        if (result::bFailed(clCopy.nCastTo(type::Time))) return SetItemValueDefined(piItem, false, nElement);
    } else {
        const uint16_t wTarget = ConverteItemToKLType(piItem);
        if (!bStoresAsItIs(nNative, wTarget, clCopy.wGetType())) {
            // Wide text reaches a Char item in two steps, first as type::Text and then as
            // type::Char.
            if ((clCopy.wGetType() == type::UnicodeString || clCopy.wGetType() == type::WideText) &&
                wTarget == type::Char)
                clCopy.nCastTo(type::Text);
            if (result::bFailed(nCastTo(&clCopy, wTarget, piItem))) return SetItemValueDefined(piItem, false, nElement);
        }
    }
    // A decimal does not go through the general path, since its bytes depend on the digits of the
    // item.
    if (nNative == static_cast<int32_t>(_eVITEMTYPE::Decimal) && clCopy.wGetType() == type::Decimal) {
        const std::vector<uint8_t> abyForm = abyDecimalForm(piItem, clCopy.Get<IDecimal*>());
        return SetItemValue(piItem, abyForm.data(), static_cast<uint32_t>(abyForm.size()), nElement);
    }
    uint32_t nSize = 0;
    clCopy.nGetUtilDataSize(&nSize);
    // The extra byte gives a value of size 0 a real buffer as well. It is not counted in nSize, so
    // it is not stored.
    std::vector<uint8_t> abyBytes(nSize + 1, 0);
    clCopy.nFillUtilDataBuffer(abyBytes.data());
    SetItemValue(piItem, abyBytes.data(), nSize, nElement);
}

// Reads an element back as a language value. A negative nElement takes the total size of the item
// as the limit, otherwise the size of one element applies. Without stored bytes the value stays as
// Vide left it.
void CNAVXRecord::GetItemValue(CAny* pclValue, const INAItemDescription* piItem, int32_t nElement) const {
    const uint8_t* pbyElement = pbyGetItemValue(piItem, nElement);
    const uint32_t nSize = nElement < 0 ? piItem->nGetTotalSize() : piItem->nGetItemSize();
    pclValue->Vide();
    if (!pbyElement) return;
    const uint16_t wType = ConverteItemToKLType(piItem);
    switch (piItem->eNAGetItemType()) {
    case _eVITEMTYPE::Binary: {
        // The first two bytes hold the length, low byte first. It is limited to the room behind
        // them: in an item of 10 bytes a stored length of 20 is read as 8.
        const uint32_t nLength = std::min<uint32_t>(pbyElement[0] | pbyElement[1] << 8, nSize < 2 ? 0 : nSize - 2);
        pclValue->SetBinary(pbyElement + 2, nLength);
        break;
    }
    case _eVITEMTYPE::Text:
    case _eVITEMTYPE::Date6:
    case _eVITEMTYPE::Date8:
    case _eVITEMTYPE::Time: {
        // Text that fills its field has no closing zero, so the search for one stops at the size
        // of the field and the copy supplies it.
        const std::string sText(reinterpret_cast<const char*>(pbyElement),
                                strnlen(reinterpret_cast<const char*>(pbyElement), nSize));
        // A Time item holds the text of a time of day. It is read as type::Time first and then
        // cast, which needs no item because the value is no longer text.
        pclValue->Set(wType == type::DateTime ? type::Time : wType, sText.c_str());
        if (wType == type::DateTime) nCastTo(pclValue, type::DateTime, nullptr);
        break;
    }
    case _eVITEMTYPE::Decimal: {
        // A shorter value extends its sign.
        const auto [nPrecision, nScale] = stDigitsOf(piItem);
        const uint32_t nCopied = std::min<uint32_t>(nSize, decimal::PsbSize);
        // With digits from the item, the top bit of the last stored byte is the sign. Four bytes
        // that end in 0xFF are followed by 0xFF up to the full form, so a negative number stays
        // negative. Without digits the form begins with its own precision and scale, and the rest
        // is filled with zeros.
        const bool bNegative = nPrecision != 0 && nCopied > 0 && (pbyElement[nCopied - 1] & 0x80);
        uint8_t abyForm[decimal::PsbSize];
        std::fill_n(abyForm, sizeof abyForm, bNegative ? 0xFF : 0);
        std::memcpy(abyForm, pbyElement, nCopied);
        CDecimal clValue;
        clValue.SetUtileData(nPrecision, nScale, abyForm);
        pclValue->Set(type::Decimal, static_cast<const IDecimal*>(&clValue));
        break;
    }
    case _eVITEMTYPE::UnicodeText:
    case _eVITEMTYPE::UnicodeMemo: {
        const std::vector<wchar_t> awText = awFromUTF16(pbyElement, nSize / nUTF16UnitSize);
        // Both Unicode items come back as type::UnicodeString, although the map gives
        // type::WideText for UnicodeText. The length is in bytes: 3 characters make 12 where
        // wchar_t has 4 bytes.
        pclValue->Set(type::UnicodeString, awText.data(), static_cast<uint32_t>(awText.size() * sizeof(wchar_t)));
        break;
    }
    default: pclValue->Set(wType, pbyElement); break;
    }
    pclValue->SetNull(false);
}
