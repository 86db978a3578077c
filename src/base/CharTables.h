#pragma once

#include <array>
#include <cstdint>

#include "host/ReservedSlot.h"

/// Bits of a character-type table.
namespace chartype {
inline constexpr uint8_t Digit = 0x01;
inline constexpr uint8_t Lower = 0x02;
inline constexpr uint8_t Accented = 0x04;
inline constexpr uint8_t Ignorable = 0x08;  ///< Neither letter nor digit.
inline constexpr uint8_t WhiteSpace = 0x10;
}  // namespace chartype

/// The tables of one alphabet, 256 entries each.
struct _stCHARTAB {
    const uint8_t* pbyToUpper;
    const uint8_t* pbyToLower;
    const uint8_t* pbyToNoAccent;
    const uint8_t* pbyCharType;
    const uint16_t* pwCharOrder;  ///< Rank of each byte in the collation order.
    uint32_t dwId;                ///< Names these tables to a database server; 0 for the default ones.
};

// The Windows-1252 tables. Index keys are built from them, so they are part of the file formats.
extern const std::array<uint8_t, 256> pToUpper_Latin1;
extern const std::array<uint8_t, 256> pToLower_Latin1;
extern const std::array<uint8_t, 256> pToNoAccent_Latin1;
extern const std::array<uint8_t, 256> pToNoAccentUpper_Latin1;
extern const std::array<uint8_t, 256> pbyCharType_Latin1;
extern const std::array<uint16_t, 256> pwCharOrder_Latin1;

/// The default tables.
extern const _stCHARTAB gstCharTab;

/// The machine's view of the alphabet of the running thread.
class ICtxInfoAlphabet {
public:
    VX_RESERVED_SLOT(0);
    virtual int nGetCharset() = 0;
    VX_RESERVED_SLOT(2);
    virtual const _stCHARTAB* pstGetCharTab() = 0;

protected:
    ~ICtxInfoAlphabet() = default;
};

// The current alphabet is process-wide and read without a lock: change it only while no command runs. The
// tables and the interface stay their giver's, and must outlive their use here.

/// Null tables are the default ones.
void STR_ChangeAlphabet(int nCharset, const _stCHARTAB* pstTables);
/// While an interface is set it takes precedence over `STR_ChangeAlphabet`. Null clears it.
void STR_SetCtxInfoAlphabet(ICtxInfoAlphabet* piAlphabet);
/// Never null.
const _stCHARTAB* STR_pstGetCharTabLocal();
/// The current character set, 127 reading as 0.
int STR_nGetCurrentChangeCharset();
int STR_nGetCurrentChangeCharsetInterne();
/// The code page of the current character set.
uint32_t STR_dwGetCurrentCodePage();
