/*
 * Answers two questions from one constant table: the facts of a storage type, and the storage type
 * for a visible type. The rows are spread at compile time into an array indexed by code for the
 * first question, while the second searches the rows in order. A new type therefore needs just its
 * row, provided that its code does not exceed that of Decimal.
 */
#include "items/StorageTypes.h"

#include <array>
#include <cstddef>

#include "values/TypeCodes.h"

namespace {

using S = eVXTYPES;
using C = eITEMTYPE;
using V = _eVITEMTYPE;

// The code is kept beside the facts because the rows are not placed by code. Numbers omitted at
// the end of a row keep their member defaults.
struct stRow {
    eVXTYPES eType;
    stStorageType stFacts;
};

// Of two rows with one visible type, the first is the storage type that it gives.
constexpr stRow gastRows[] = {
    {S::Text, {C::Text, V::Text, type::Text, 50}},
    {S::I2, {C::I2, V::I2, type::I2, 2, 2, 4}},
    {S::I1, {C::I1, V::I1, type::I1, 1, 1, 2}},
    {S::I4, {C::I4, V::I4, type::I4, 4, 4, 9}},
    {S::R4, {C::R4, V::R4, type::R4, 4, 4, 3, 2}},
    {S::R8, {C::R8, V::R8, type::R8, 8, 8, 3, 2}},
    {S::RecNum2, {C::UI2, V::RecNum, type::UI2, 2, 2}},
    {S::RecNum4, {C::I4, V::RecNum, type::I4, 4, 4}},
    {S::UI2, {C::UI2, V::UI2, type::UI2, 2, 2, 4}},
    {S::Date6, {C::Text, V::Date6, type::Text, 6, 7}},
    {S::Time, {C::Text, V::Time, type::Text, 4}},
    {S::Char, {C::Char, V::Char, type::Char, 1, 1}},
    {S::TurboReal, {C::R8, V::TurboReal, type::R8, 8, 8}},
    {S::Date8, {C::Text, V::Date8, type::Text, 8, 9}},
    {S::TextMemo, {C::TextMemo, V::TextMemo, type::AnsiString, 8, 8}},
    {S::TextMemo4, {C::TextMemo, V::TextMemo, type::AnsiString, 4, 8}},
    {S::Memo4, {C::TextMemo, V::BinaryMemo4, type::AnsiString, 4, 8}},
    {S::Currency, {C::Currency, V::Currency, type::Currency, 10, 10, 17, 6}},
    {S::BinaryMemo, {C::BinaryMemo, V::BinaryMemo, type::Buffer, 8, 8}},
    {S::BinaryMemo4, {C::BinaryMemo, V::BinaryMemo, type::Buffer, 4, 8}},
    {S::Picture, {C::Text, V::Picture, type::Text, 260}},
    {S::AutoId8, {C::I8, V::AutoId8, type::I8, 8, 8, 18}},
    {S::I8, {C::I8, V::I8, type::I8, 8, 8, 18}},
    {S::UI4, {C::UI4, V::UI4, type::UI4, 4, 4, 9}},
    {S::UI8, {C::UI8, V::UI8, type::UI8, 8, 8, 19}},
    {S::Binary, {C::Binary, V::Binary, type::Binary, 50}},
    {S::DateTime, {C::DateTime, V::DateTime, type::DateTime, 8, 8}},
    {S::Duration, {C::Duration, V::Duration, type::Duration, 8, 8, 19}},
    {S::UI1, {C::UI1, V::UI1, type::UI1, 1, 1, 2}},
    {S::Bool, {C::Bool, V::Bool, type::Bool, 1, 1, 1}},
    {S::AutoId4, {C::I4, V::AutoId4, type::I4, 4, 4, 9}},
    {S::UnicodeText, {C::UnicodeText, V::UnicodeText, type::WideText, 50}},
    {S::UnicodeMemo, {C::UnicodeMemo, V::UnicodeMemo, type::UnicodeString, 8, 8}},
    {S::Decimal, {C::Decimal, V::Decimal, type::Decimal, 16}},
};

// Decimal sets the size, so a row with a higher code would fall outside the array and stop the
// compilation.
constexpr auto gastByCode = [] {
    // Each entry is assigned its default: from `astTable{}` alone, an optimised build of GCC 12 gave the codes that
    // no row names zeros, so category 0, instead of the defaults of their members.
    std::array<stStorageType, static_cast<std::size_t>(S::Decimal) + 1> astTable;
    for (stStorageType& stFacts : astTable) stFacts = stStorageType{};
    for (const stRow& stEntry : gastRows) astTable[static_cast<std::size_t>(stEntry.eType)] = stEntry.stFacts;
    return astTable;
}();

}  // namespace

const stStorageType& stGetStorageType(eVXTYPES eType) {
    // The unsigned cast turns a negative code into a large one, so the single comparison below
    // sends it to entry 0, like a code past the end. The reference stays valid for the whole run.
    const auto nCode = static_cast<uint32_t>(eType);
    return gastByCode[nCode < gastByCode.size() ? nCode : 0];
}

// Not an exact inverse of stGetStorageType: RecNum4 has the visible type RecNum, for which this
// returns RecNum2, the earlier row. A type found in no row gives None.
eVXTYPES eStorageTypeOf(_eVITEMTYPE eVisibleType) {
    for (const stRow& stEntry : gastRows)
        if (stEntry.stFacts.eVisibleType == eVisibleType) return stEntry.eType;
    return eVXTYPES::None;
}
