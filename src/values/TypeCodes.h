#pragma once

#include <array>
#include <cstdint>

/// A value's type word: its type code in the low byte, flags in the high byte.
namespace type {
constexpr uint16_t Empty = 0;
constexpr uint16_t Bool = 1;  ///< Held on 4 bytes; anything but 0 is true.
constexpr uint16_t UI1 = 2;
constexpr uint16_t UI2 = 3;
constexpr uint16_t UI4 = 4;
constexpr uint16_t UI8 = 5;
constexpr uint16_t I1 = 6;
constexpr uint16_t I2 = 7;
constexpr uint16_t I4 = 8;
constexpr uint16_t I8 = 9;
constexpr uint16_t Currency = 10;  ///< CMoney.
constexpr uint16_t R4 = 11;
constexpr uint16_t R8 = 12;
constexpr uint16_t Decimal = 13;           ///< An owned IDecimal* from the machine's factory.
constexpr uint16_t UIX = 14;               ///< The system's unsigned integer, on 4 bytes.
constexpr uint16_t IX = 15;                ///< The system's signed integer, on 4 bytes.
constexpr uint16_t UnicodeString = 16;     ///< CKLDSTR of wide characters.
constexpr uint16_t Char = 17;              ///< One byte, then a terminator.
constexpr uint16_t Text = 18;              ///< An owned char*, null when empty.
constexpr uint16_t AnsiString = 19;        ///< CKLDSTR of 8-bit characters.
constexpr uint16_t Date = 24;              ///< "YYYYMMDD", or the empty text.
constexpr uint16_t Time = 25;              ///< "HHMMSSmmm".
constexpr uint16_t DateTime = 26;          ///< CDateTimeBase.
constexpr uint16_t Duration = 27;          ///< CDureeBase.
constexpr uint16_t Binary = 28;            ///< CKLBIN.
constexpr uint16_t Buffer = 29;            ///< stCountedPointer to bytes that the value does not own.
constexpr uint16_t MemoImage = 30;         ///< A reference to a CKLMemoImage.
constexpr uint16_t Conveyor = 50;          ///< A reference to a CRZUnknown.
constexpr uint16_t Font = 65;              ///< A reference to a CRZUnknown.
constexpr uint16_t Array = 83;             ///< stCountedPointer to an owned array of CAny from malloc.
constexpr uint16_t Object = 108;           ///< A reference to an IKLObjetReference.
constexpr uint16_t WideText = 110;         ///< An owned wchar_t*, null when empty.
constexpr uint16_t ComponentObject = 111;  ///< A reference to an IKLObjetReference.

constexpr uint16_t CodeMask = 0xFF;
constexpr uint16_t NullFlag = 0x100;     ///< The language's null.
constexpr uint16_t MachineFlag = 0x400;  ///< Means something to the machine only; casts and duplicates carry it.
constexpr uint16_t Flags = NullFlag | MachineFlag;
}  // namespace type

/// What the operations on values return.
namespace result {
constexpr int Ok = 0;
constexpr int Overflow = 1;  ///< A success with a remark, like every code up to LastSuccess.
constexpr int LastSuccess = 99;
constexpr int NoMemory = 100;
constexpr int EmptyValue = 102;
constexpr int NullOperand = 103;
constexpr int IncompatibleTypes = 104;
constexpr int NotAvailable = 105;
constexpr int CodePageFailed = 105;
constexpr int TooLong = 108;
constexpr int InvalidDate = 110;
constexpr int NegativeTime = 111;
constexpr int DurationTooShort = 112;

constexpr bool bFailed(int nResult) {
    return nResult > LastSuccess;
}
}  // namespace result

/// The value of a buffer (a count of bytes) or of an array (a count of elements).
struct stCountedPointer {
    void* pData;
    uint32_t dwCount;
};

/// Where a value is held, in the form that its type code gives above. The machine's entries read and write these.
struct alignas(8) stValueArea {
    uint8_t abyBytes[16] = {};

    template <class T>
    T Load() const {
        // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
        static_assert(sizeof(T) <= sizeof abyBytes);
        T value;
        // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
        __builtin_memcpy(static_cast<void*>(&value), abyBytes, sizeof value);
        return value;
    }

    template <class T>
    void Store(const T& value) {
        // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
        static_assert(sizeof(T) <= sizeof abyBytes);
        // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
        __builtin_memcpy(abyBytes, &value, sizeof value);
    }
};

/// The size in bytes of a value as it is passed by value, by type code; 0 for a code without a class.
inline constexpr std::array<int, 256> klTabSizeType = [] {
    using namespace type;
    std::array<int, 256> anSizes{};
    for (const int nCode : {UI1, I1, Char}) anSizes[nCode] = 1;
    for (const int nCode : {UI2, I2}) anSizes[nCode] = 2;
    for (const int nCode : {Bool, UI4, I4, R4, UIX, IX}) anSizes[nCode] = 4;
    for (const int nCode : {UI8, I8, R8, Date, DateTime, Duration}) anSizes[nCode] = 8;
    anSizes[Time] = 9;
    anSizes[Currency] = 10;
    for (const int nCode : {Decimal, UnicodeString, Text, AnsiString, Binary, MemoImage, Conveyor, Font, Object,
                            WideText, ComponentObject})
        anSizes[nCode] = sizeof(void*);
    for (const int nCode : {Buffer, Array}) anSizes[nCode] = sizeof(stCountedPointer);
    return anSizes;
}();

/// The width of a text column that receives values of a type, by type code; -1 when the type has none.
inline constexpr std::array<int, 256> klTabSizeTypeMaxCSTR = [] {
    using namespace type;
    std::array<int, 256> anWidths{};
    anWidths.fill(-1);
    anWidths[Bool] = 1;
    anWidths[UI1] = 3;
    anWidths[UI2] = 5;
    anWidths[UI4] = 10;
    anWidths[UI8] = 19;
    anWidths[I1] = anWidths[Time] = 4;
    anWidths[I2] = 6;
    anWidths[I4] = 11;
    anWidths[I8] = anWidths[Duration] = 20;
    anWidths[Currency] = anWidths[R4] = anWidths[R8] = 25;
    anWidths[Date] = 8;
    anWidths[DateTime] = 17;
    return anWidths;
}();
