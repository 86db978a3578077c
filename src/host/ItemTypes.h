#pragma once

#include <cstdint>

/// How the value of an item is stored. The codes that have no name here have no type.
enum class eVXTYPES : int32_t {
    None = 0,
    Text = 2,
    I2 = 3,
    I1 = 4,
    I4 = 5,
    R4 = 6,
    R8 = 7,
    RecNum2 = 8,
    UI2 = 9,
    Date6 = 10,
    Time = 11,
    Char = 12,
    TurboReal = 13,
    Date8 = 14,
    TextMemo4 = 15,
    Memo4 = 16,
    Currency = 17,
    BinaryMemo4 = 18,
    Picture = 23,
    AutoId8 = 24,
    I8 = 25,
    UI4 = 26,
    UI8 = 27,
    Binary = 28,
    TextMemo = 29,
    BinaryMemo = 30,
    RecNum4 = 33,
    DateTime = 34,
    Duration = 35,
    UI1 = 36,
    Bool = 37,
    AutoId4 = 38,
    UnicodeText = 39,
    UnicodeMemo = 40,
    Decimal = 41,
};

/// The category of an item: the family of storage types that are read, compared and turned into keys alike.
enum class eITEMTYPE : int32_t {
    None = -1,
    Text = 1,
    I1 = 2,
    I2 = 3,
    I4 = 4,
    I8 = 5,
    R4 = 6,
    R8 = 7,
    UI1 = 8,
    UI2 = 9,
    UI4 = 10,
    UI8 = 11,
    TextMemo = 12,
    BinaryMemo = 13,
    Currency = 14,
    DateTime = 15,
    Duration = 16,
    Binary = 17,
    Char = 18,
    Bool = 19,
    UnicodeText = 20,
    UnicodeMemo = 21,
    Decimal = 22,
};

/// The visible type of an item: the language's `vRub` constants.
enum class _eVITEMTYPE : int32_t {
    Invalid = 0,
    AutoId8 = 1,
    Text = 2,
    I2 = 3,
    I1 = 4,
    I4 = 5,
    R4 = 6,
    R8 = 7,
    RecNum = 8,
    UI2 = 9,
    Date6 = 10,
    Time = 11,
    UI1 = 12,
    TurboReal = 13,
    Date8 = 14,
    TextMemo = 15,
    BinaryMemo4 = 16,
    Currency = 17,
    BinaryMemo = 18,
    I8 = 19,
    UI8 = 20,
    Picture = 21,
    UI4 = 22,
    Binary = 23,
    DateTime = 24,
    Duration = 25,
    Char = 26,
    Bool = 27,
    AutoId4 = 28,
    UnicodeText = 29,
    UnicodeMemo = 30,
    Decimal = 31,
};

enum class _eVKEYTYPE : int32_t { NotAKey = 2060, Unique = 2061, Duplicates = 2062 };
enum class _eVORDER : int32_t { Ascending = 1010, Descending = 1011, NotSorted = 1012 };
/// Only a text or a text memo can be `Formatted`.
enum class _eVCONTENTTYPE : int32_t { Ordinary = 2070, Formatted = 2071 };
/// `Bounded`: within a maximum width and height.
enum class eTHUMBNAILTYPE : uint16_t { None = 0, Bounded = 1 };

/// The key word of an item, and of each component of a key.
namespace keyword {
inline constexpr uint16_t Primary = 0x8000;  ///< Implies uniqueness, without the bit `Unique`.
inline constexpr uint16_t Unique = 0x4000;
inline constexpr uint16_t Duplicates = 0x2000;
inline constexpr uint16_t Composite = 0x1000;
inline constexpr uint16_t Ascending = 0x0800;
inline constexpr uint16_t Descending = 0x0400;
inline constexpr uint16_t IgnoreCase = 0x0080;
inline constexpr uint16_t IgnorePunctuation = 0x0040;
inline constexpr uint16_t IgnoreAccents = 0x0020;

inline constexpr uint16_t AnyUnique = Primary | Unique;
inline constexpr uint16_t AnyKind = AnyUnique | Duplicates;
inline constexpr uint16_t AnyKey = AnyKind | Composite;
inline constexpr uint16_t AnyOrder = Ascending | Descending;
inline constexpr uint16_t TextOptions = IgnoreCase | IgnorePunctuation | IgnoreAccents;
}  // namespace keyword
