/*
 * Converts a value of one type into another and later frees what the result holds. nConvert tries
 * the pairs of types in a fixed order: numbers first, then text and binary targets, then calendar
 * values, and at last the parsing of texts. The exported functions at the end wrap this for the
 * engine, and a result from the first is to be handed to the second with the same type.
 */
#include "ValueConversion.h"

#include <algorithm>
#include <cmath>

#include "Calendar.h"
#include "DecimalFactory.h"
#include "Number.h"
#include "Text.h"
#include "ValueEntries.h"
#include "base/StringFunctions.h"
#include "values/KLBlock.h"

namespace vm {
namespace {

// Knows the French and English words, whatever their case, and gives 1 or 0; other texts give
// nothing.
std::optional<CNumber> clParseTruth(std::string_view svText) {
    const std::string sText(svText);
    for (const auto& [pszName, nTruth] : {std::pair{"vrai", 1}, {"true", 1}, {"faux", 0}, {"false", 0}})
        if (STR_nUpCompare(sText.c_str(), pszName) == 0) return CNumber(__int128_t{nTruth});
    return std::nullopt;
}

int nStoreNumberText(std::string_view svText, uint16_t wType, void* pResult) {
    svText = svTrim(svText);
    // An empty or blank text is parsed as "0", which gives the initial value.
    std::optional<CNumber> clValue = CNumber::s_clParse(svText.empty() ? "0" : svText, bIsReal(wType));
    // The words are tried after the number, and only for a boolean target: "true" converts to a
    // boolean but not to an integer.
    if (!clValue && wType == type::Bool) clValue = clParseTruth(svText);
    if (!clValue) return result::IncompatibleTypes;
    const int nResult = clValue->nStore(wType, pResult);
    // A text too large for a real parses to infinity. It has been stored by then, but the caller
    // is told of the overflow.
    return nResult == result::Ok && bIsReal(wType) && std::isinf(clValue->dGetReal()) ? result::Overflow : nResult;
}

}  // namespace

int nConvert(stOperand stSource, uint16_t wType, void* pResult) {
    const uint16_t wSource = stSource.wType;
    if (bIsNumber(wSource) && bIsNumber(wType)) return CNumber::s_clOf(stSource).nStore(wType, pResult);
    // Nothing is written for the empty type, and the source's type does not matter.
    if (wType == type::Empty) return result::Ok;
    if (!bIsScalar(wSource)) return result::IncompatibleTypes;

    if (bIsText(wType) || wType == type::Binary) {
        bool bLossy = false;
        const int nResult = CText::s_clFor(wType, stSource, &bLossy).nStore(wType, pResult);
        // A text in which characters became "?" is stored all the same and reported as Overflow;
        // max lets a higher code from the store stand.
        return std::max(nResult, bLossy ? result::Overflow : result::Ok);
    }
    if (!bIsNumber(wType) && !bIsCalendar(wType)) {
        // The remaining types accept nothing but an empty source, which sets their bytes to zero.
        if (wSource != type::Empty || klTabSizeType[wType] == 0) return result::IncompatibleTypes;
        std::memset(pResult, 0, klTabSizeType[wType]);
        return result::Ok;
    }
    if (bIsNumber(wSource) || bIsCalendar(wSource)) return nConvertCalendar(stSource, wType, pResult);

    // What is left is read as a text. The empty text gives every type its initial value.
    if (bIsBytes(wSource) && bIsNumber(wType)) return result::IncompatibleTypes;
    // Wide texts are narrowed first so that one set of parsers serves both widths.
    const CText clText = CText::s_clNarrowOf(stSource);
    return bIsNumber(wType) ? nStoreNumberText(clText.m_sBytes, wType, pResult)
                            : nStoreCalendarText(clText.m_sBytes, wType, pResult);
}

}  // namespace vm

int nConversionDepassement(const void* pSource, int nSourceType, void* pResult, int nResultType) {
    return vm::nGuarded([&] { return vm::nConvert({pSource, nSourceType}, vm::wCodeOf(nResultType), pResult); });
}

// The type decides which function frees the pointer, so it must be the type that the value was
// converted to. Types that own nothing return early with their value untouched; for the others the
// pointer is set to null so that no stale one stays behind.
int FinConversion(void* pResult, int nResultType) {
    const vm::stOperand stResult(pResult, nResultType);
    switch (stResult.wType) {
    case type::Decimal: vm::iDecimalFactory().ReleaseDecimal(stResult.Load<IDecimal*>()); break;
    case type::Text: STR_Delete(stResult.Load<char*>()); break;
    case type::WideText: STR_DeleteW(stResult.Load<wchar_t*>()); break;
    case type::UnicodeString:
    case type::AnsiString:
    case type::Binary: CKLBlock::s_ReleaseStrMem(stResult.Load<void*>()); break;
    default: return result::Ok;
    }
    vm::Store<void*>(pResult, nullptr);
    return result::Ok;
}
