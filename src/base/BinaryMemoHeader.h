// The header that goes before the data of a binary memo value (docs/formats/binary-memo-header.md). The engine
// exports these functions. `pHeader` has room for memoheader::MaxSize bytes wherever a name is set, and for
// memoheader::MinSize otherwise.
#pragma once

#include <cstdint>

namespace memoheader {
inline constexpr uint32_t MinSize = 74;
inline constexpr uint32_t MaxSize = 334;
inline constexpr uint32_t InfoSize = 16;
}  // namespace memoheader

#pragma GCC visibility push(default)
extern "C" {

void HB_ResetHeader(void* pHeader);
void HB_SetMarqueur(void* pHeader);
bool HB_bIsValidHeader(const void* pHeader);
/// Converts a header of the older layout in place. False, with nothing changed, for anything else.
bool HB_bAdapteHeaderFormat(void* pHeader);

void HB_SetObjectModified(void* pHeader, int bModified);
bool HB_bIsObjectModified(const void* pHeader);
void HB_SetObjectLoaded(void* pHeader, int bLoaded);
bool HB_bIsObjectLoaded(const void* pHeader);
/// Valid types are 1 to 4.
void HB_SetObjectType(void* pHeader, uint16_t wType);
uint16_t HB_eGetObjectType(const void* pHeader);

/// Keeps 32 characters.
void HB_SetUserInfo(void* pHeader, const char* pszText);
/// `pszTarget` has room for `nLength` characters and a terminator.
char* HB_pszGetUserInfo(const void* pHeader, char* pszTarget, uint32_t nLength);
/// Keeps 260 characters, and sets the header's size.
void HB_SetFileName(void* pHeader, const char* pszName);
char* HB_pszGetFileName(const void* pHeader, char* pszTarget, uint32_t nLength);

void HB_SetFileDate(void* pHeader, uint16_t wFirst, uint16_t wSecond, uint16_t wThird);
void HB_GetFileDate(const void* pHeader, uint16_t* pwFirst, uint16_t* pwSecond, uint16_t* pwThird);
/// The second and third fields keep one byte each.
void HB_SetFileTime(void* pHeader, uint16_t wFirst, uint16_t wSecond, uint16_t wThird);
void HB_GetFileTime(const void* pHeader, uint16_t* pwFirst, uint16_t* pwSecond, uint16_t* pwThird);

/// The size of the data after the header.
void HB_SetFileSize(void* pHeader, uint32_t dwSize);
uint32_t HB_dwGetFileSize(const void* pHeader);
uint32_t HB_dwGetTotalSize(const void* pHeader);
uint16_t HB_CalculeHeaderSize(void* pHeader);
uint16_t HB_wGetHeaderSize(const void* pHeader);

void HB_SetInfoMemo(void* pHeader, uint32_t dwFirst, uint16_t wSecond, uint16_t wThird, uint32_t dwFourth,
                    uint32_t dwFifth);
/// Copies memoheader::InfoSize bytes.
void HB_GetInfoMemo(const void* pHeader, void* pTarget);
}
#pragma GCC visibility pop
