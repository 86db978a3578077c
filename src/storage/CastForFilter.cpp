/*
 * Converts a filter's value, in place, to the type of the item it is compared with. A text of the
 * single byte FF or 00 is not cast: it stands for the largest or smallest value the item can hold,
 * which SetExtreme builds by the item's type. Null values stay null.
 */
#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "items/Item.h"
#include "storage/VXUtil.h"
#include "values/Any.h"
#include "values/DateTimeBase.h"
#include "values/Money.h"

namespace {

enum class eEXTREME { Smallest, Largest };

std::optional<eEXTREME> eGetExtreme(const CAny& clValue) {
    const uint16_t wType = clValue.wGetType();
    if (wType != type::Text && wType != type::AnsiString && wType != type::Char) return std::nullopt;
    const std::string_view svText = clValue.svGetUtilData();
    if (svText == "\xFF") return eEXTREME::Largest;
    // The length is given because a view made from "\0" alone would be empty. An empty text means
    // the smallest value only for type::Char; in the other two types it is cast like any text.
    if (svText == std::string_view("\0", 1) || (wType == type::Char && svText.empty())) return eEXTREME::Smallest;
    return std::nullopt;
}

template <class T>
void SetExtremeNumber(CAny& clValue, uint16_t wType, bool bLargest) {
    // For a floating type, min() would be the smallest positive number, so lowest() is used.
    const T value = bLargest ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    clValue.Set(wType, &value);
}

void SetExtremeCurrency(CAny& clValue, bool bLargest) {
    // All bits set but the sign. The smallest is its exact negative, one above what two's
    // complement could hold.
    constexpr __int128_t nLargest = (__int128_t{1} << (8 * money::Size - 1)) - 1;
    CMoney stValue;
    stValue.SetMillioniemes(bLargest ? nLargest : -nLargest);
    clValue.Set(type::Currency, &stValue);
}

void SetExtremeDecimal(CAny& clValue, const CItem& clItem, bool bLargest) {
    // A negative count of digits gives none, and one above 64 gives 64.
    const auto sNines = [](int32_t nDigits) {
        return std::string(static_cast<size_t>(std::clamp(nDigits, 0, 64)), '9');
    };
    const std::string sFraction = sNines(clItem.nGetDecimalPart());
    // With 5 integer digits and 2 decimals this makes "099999.99" or "-099999.99". The leading
    // zero keeps a digit before the point when the item has no integer part: "0.99".
    const std::string sText =
        (bLargest ? "0" : "-0") + sNines(clItem.nGetIntegerPart()) + (sFraction.empty() ? "" : ".") + sFraction;
    clValue.SetText(sText.c_str());
    clValue.nCastTo(type::Decimal);
}

void SetExtremeDateTime(CAny& clValue, bool bLargest) {
    // The last field is the final millisecond of the day, 86,399,999.
    const CDateTimeBase clMoment = bLargest ? CDateTimeBase{31, 12, 9999, 24 * 3600 * 1000 - 1} : CDateTimeBase{};
    clValue.Set(type::DateTime, &clMoment);
}

void SetExtreme(CAny& clValue, const CItem& clItem, bool bLargest) {
    // Binary and Unicode items are settled before the switch, whatever their type. A binary
    // extreme fills the whole useful size: 4 bytes give FF FF FF FF or 00 00 00 00.
    if (clItem.bBinary_()) {
        const std::string sBytes(clItem.nGetUsefulSize(), bLargest ? '\xFF' : '\0');
        return clValue.SetBinary(sBytes.data(), static_cast<uint32_t>(sBytes.size()));
    }
    if (clItem.bUnicode_()) return clValue.Set(type::WideText, bLargest ? L"\xFFFF" : L"");

    // The item's own type is passed on, so a duration keeps its type though it is filled as a
    // 64-bit integer.
    switch (const uint16_t wType = clItem.wGetKLType()) {
    case type::Bool: return clValue.SetBool(bLargest);
    case type::UI1: return SetExtremeNumber<uint8_t>(clValue, wType, bLargest);
    case type::UI2: return SetExtremeNumber<uint16_t>(clValue, wType, bLargest);
    case type::UIX:
    case type::UI4: return SetExtremeNumber<uint32_t>(clValue, wType, bLargest);
    case type::UI8: return SetExtremeNumber<uint64_t>(clValue, wType, bLargest);
    case type::I1: return SetExtremeNumber<int8_t>(clValue, wType, bLargest);
    case type::I2: return SetExtremeNumber<int16_t>(clValue, wType, bLargest);
    case type::IX:
    case type::I4: return SetExtremeNumber<int32_t>(clValue, wType, bLargest);
    case type::Duration:
    case type::I8: return SetExtremeNumber<int64_t>(clValue, wType, bLargest);
    case type::R4: return SetExtremeNumber<float>(clValue, wType, bLargest);
    case type::R8: return SetExtremeNumber<double>(clValue, wType, bLargest);
    case type::Currency: return SetExtremeCurrency(clValue, bLargest);
    case type::Decimal: return SetExtremeDecimal(clValue, clItem, bLargest);
    case type::DateTime: return SetExtremeDateTime(clValue, bLargest);
    // An 8-bit text, which dates and times are too in a key, has its extreme in that very character.
    default: return;
    }
}

}  // namespace

void VXMISC_CastForFilter(const CItem* pclItem, CAny* pclValue) {
    if (pclValue->bIsNull()) return;
    if (const std::optional<eEXTREME> eExtreme = eGetExtreme(*pclValue))
        SetExtreme(*pclValue, *pclItem, eExtreme == eEXTREME::Largest);
    else
        pclValue->nCastTo(pclItem->wGetKLType());
}
