#pragma once

#include <cstring>
#include <new>

#include "values/TypeCodes.h"

namespace vm {

/// The failure code of a division or a remainder by zero.
inline constexpr int DivisionByZero = 120;

constexpr bool bIsNumber(uint16_t wType) {
    return wType >= type::Bool && wType <= type::IX;
}
constexpr bool bIsReal(uint16_t wType) {
    return wType == type::R4 || wType == type::R8;
}
/// The boolean counts as one.
constexpr bool bIsInteger(uint16_t wType) {
    return bIsNumber(wType) && !bIsReal(wType) && wType != type::Currency && wType != type::Decimal;
}
constexpr bool bIsWide(uint16_t wType) {
    return wType == type::UnicodeString || wType == type::WideText;
}
constexpr bool bIsText(uint16_t wType) {
    return bIsWide(wType) || wType == type::Char || wType == type::Text || wType == type::AnsiString;
}
constexpr bool bIsBytes(uint16_t wType) {
    return wType == type::Binary || wType == type::Buffer;
}
constexpr bool bIsCalendar(uint16_t wType) {
    return wType >= type::Date && wType <= type::Duration;
}
constexpr bool bHasDate(uint16_t wType) {
    return wType == type::Date || wType == type::DateTime;
}
/// Neither an array nor an object.
constexpr bool bIsScalar(uint16_t wType) {
    return wType == type::Empty || bIsNumber(wType) || bIsText(wType) || bIsCalendar(wType) || bIsBytes(wType);
}

constexpr uint16_t wCodeOf(int nTypeWord) {
    return nTypeWord & type::CodeMask;
}

/// A value that belongs to the caller. Only the bytes that its type uses are read, at any alignment.
struct stOperand {
    stOperand(const void* pValueArea, int nTypeWord) : pArea(pValueArea), wType(wCodeOf(nTypeWord)) {}

    template <class T>
    T Load() const {
        T value;
        // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
        std::memcpy(static_cast<void*>(&value), pArea, sizeof value);
        return value;
    }

    const void* pArea;
    uint16_t wType;
};

/// Writes a result on no more bytes than its type uses.
template <class T>
void Store(void* pResult, const T& value) {
    // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
    std::memcpy(pResult, &value, sizeof value);
}

/// Runs the body of an exported entry, which no exception may leave.
template <class Body>
int nGuarded(Body fnBody) noexcept {
    try {
        return fnBody();
    } catch (const std::bad_alloc&) {
        return result::NoMemory;
    }
}

}  // namespace vm
