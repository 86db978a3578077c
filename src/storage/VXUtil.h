// The engine's utility object, and the small conversions that several layers share.
#pragma once

#include <cstdint>

#include "host/VXManager.h"

class CAny;
class CItem;

/// Holds no state.
class CVXUtil final : public IVXUtil {
public:
    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetDllNum() override { return nVardexLibrary; }
};

/// Set from bInitLibrary to TermLibrary.
inline CVXUtil* gpclVXUtil = nullptr;

/// Stands in a path for the directory of the data files.
inline constexpr char gszMainDirectoryMarker[] = "<MAIN_VX_DIR>";

/// Adds 1 to a big-endian number. False, with every byte still 0xFF, for the largest.
bool VXMISC_bIncVal(uint8_t* pbyValue, uint32_t nSize);
/// Subtracts 1. False, with every byte still 0, for the smallest.
bool VXMISC_bDecVal(uint8_t* pbyValue, uint32_t nSize);

/// Converts the accented small letters of French in place; other bytes stay.
void VXMISC_ConvertOem2Ansi(char* pText, uint32_t nLength);
/// A new terminated text in code page 1252, for the caller to `free`; "?" stands for what that page lacks. A length of
/// -1 runs up to the terminator.
char* VXMISC_xpszUTF8_TO_ANSI(const char* pText, int32_t nLength);

/// Copies a path, with the marker replaced by a directory ("." for a null or empty one). `pszOut` has PathBufferSize
/// bytes, and may be either input; the result is cut to fit.
void VXMISC_ChangeWhithSubstDir(const char* pszPath, const char* pszDirectory, char* pszOut);

/// Whether a data file looks like one of the previous format, whose files have no signature: neither it nor the index
/// file beside it has one.
bool VXMISC_bTavrin5File(const char* pszPath);

/// Converts a searched value or a bound to the item's type. A text of the one character 0 or 0xFF stands for the
/// item's smallest or largest value. A value that does not convert stays as it is.
void VXMISC_CastForFilter(const CItem* pclItem, CAny* pclValue);
