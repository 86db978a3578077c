/*
 * Reads and writes the packed little-endian header that precedes binary memo data, through fixed
 * byte offsets instead of a struct. A new header is reset, given a type, and given its size either
 * by setting a name or by calculating it; until then its type and size are zero and it does not
 * pass validation. The total size relies on that stored header size. Headers of the older layout
 * are recognised by their marker and rewritten in place.
 */
#include "base/BinaryMemoHeader.h"

#include <algorithm>
#include <cstring>

#include "base/LittleEndian.h"

namespace {

namespace field {
// The header size takes two bytes, at 3 and 4, right after the three-byte marker.
constexpr std::size_t HeaderSize = 3;
constexpr std::size_t Modified = 5;
constexpr std::size_t Loaded = 6;
constexpr std::size_t Type = 7;
// Takes 33 bytes, 32 characters and a terminator, and so ends just before the date at 42.
constexpr std::size_t UserText = 9;
constexpr std::size_t Date = 42;
// Four bytes here, a 16-bit value and two single bytes, but six in the older layout. That is why
// the older data size sits at 54 and not 52.
constexpr std::size_t Time = 48;
constexpr std::size_t DataSize = 52;
constexpr std::size_t NameLength = 56;
constexpr std::size_t Info = 57;
// The name comes last because its length varies. With 260 characters and a terminator it ends at
// 73 + 261 = 334, which is memoheader::MaxSize; an empty one ends at 74, which is MinSize.
constexpr std::size_t Name = 73;
constexpr std::size_t OldDataSize = 54;
constexpr std::size_t OldNameLength = 58;
}  // namespace field

constexpr char Marker[] = {'B', 'I', '5'};
constexpr char OldMarker[] = {'B', 'I', 'N'};
constexpr std::size_t MaxUserText = 32;
constexpr std::size_t MaxName = 260;
constexpr uint16_t LastType = 4;

char* pAt(void* pHeader, std::size_t nOffset) {
    return static_cast<char*>(pHeader) + nOffset;
}

const char* pAt(const void* pHeader, std::size_t nOffset) {
    return static_cast<const char*>(pHeader) + nOffset;
}

// Several offsets are odd, so values go through LoadLE and are not read by casting the pointer.
template <class T>
T Get(const void* pHeader, std::size_t nOffset) {
    return LoadLE<T>(pAt(pHeader, nOffset));
}

// The value's type is not deduced, so each caller names the stored width explicitly and the
// argument converts to it.
template <class T>
void Set(void* pHeader, std::size_t nOffset, std::type_identity_t<T> value) {
    StoreLE<T>(pAt(pHeader, nOffset), value);
}

// Fills `nRoom` bytes and a terminator with at most `nMaxLength` characters and zeros.
char* pszCopyPadded(char* pszTarget, std::size_t nRoom, const char* pszSource, std::size_t nMaxLength) {
    // A null source counts as empty. With room for 32, "abc" gives 3 characters and 30 zeros, so
    // the target needs nRoom + 1 bytes.
    const std::size_t nLength = pszSource ? strnlen(pszSource, std::min(nRoom, nMaxLength)) : 0;
    // The source may overlap the target, for example when it points into the same header, hence
    // memmove.
    if (nLength > 0) std::memmove(pszTarget, pszSource, nLength);
    std::memset(pszTarget + nLength, 0, nRoom + 1 - nLength);
    return pszTarget;
}

}  // namespace

void HB_ResetHeader(void* pHeader) {
    // Clears only the minimum size, as the caller's buffer may be no longer; that still covers the
    // first byte of the name, which makes it empty.
    std::memset(pHeader, 0, memoheader::MinSize);
    HB_SetMarqueur(pHeader);
}

void HB_SetMarqueur(void* pHeader) {
    std::memcpy(pHeader, Marker, sizeof Marker);
}

bool HB_bIsValidHeader(const void* pHeader) {
    return std::memcmp(pHeader, Marker, sizeof Marker) == 0 && HB_wGetHeaderSize(pHeader) <= memoheader::MaxSize &&
           HB_eGetObjectType(pHeader) >= 1 && HB_eGetObjectType(pHeader) <= LastType &&
           Get<uint8_t>(pHeader, field::Modified) <= 1;
}

bool HB_bAdapteHeaderFormat(void* pHeader) {
    if (std::memcmp(pHeader, OldMarker, sizeof OldMarker) != 0) return false;
    const uint16_t wSize = HB_wGetHeaderSize(pHeader);
    // Both scratch buffers hold MaxSize bytes, so a larger size has to be refused before copying.
    if (wSize > memoheader::MaxSize) return false;

    // The fields before the time, and the name, stay where they are.
    char acOld[memoheader::MaxSize] = {};
    // Works from a copy because the layouts overlap: the new data size at 52 to 55 would overwrite
    // the old third time value and half of the old data size.
    std::memcpy(acOld, pHeader, wSize);
    char acNew[memoheader::MaxSize] = {};
    // Brings over the header size along with the other leading fields. The information block is
    // not carried over and comes out as zeros.
    std::memcpy(acNew, acOld, field::Time);
    HB_SetMarqueur(acNew);
    HB_SetFileTime(acNew, Get<uint16_t>(acOld, field::Time), Get<uint16_t>(acOld, field::Time + 2),
                   Get<uint16_t>(acOld, field::Time + 4));
    HB_SetFileSize(acNew, Get<uint32_t>(acOld, field::OldDataSize));
    acNew[field::NameLength] = acOld[field::OldNameLength];
    HB_pszGetFileName(acOld, acNew + field::Name, MaxName);
    // Writes back no more than the header's own size, so the data that follows it stays untouched.
    std::memcpy(pHeader, acNew, wSize);
    return true;
}

void HB_SetObjectModified(void* pHeader, int bModified) {
    // Any non-zero argument is stored as 1, since the getter looks for exactly 1 and validation
    // refuses more.
    Set<uint8_t>(pHeader, field::Modified, bModified != 0);
}

bool HB_bIsObjectModified(const void* pHeader) {
    return Get<uint8_t>(pHeader, field::Modified) == 1;
}

void HB_SetObjectLoaded(void* pHeader, int bLoaded) {
    Set<uint8_t>(pHeader, field::Loaded, bLoaded != 0);
}

bool HB_bIsObjectLoaded(const void* pHeader) {
    return Get<uint8_t>(pHeader, field::Loaded) == 1;
}

void HB_SetObjectType(void* pHeader, uint16_t wType) {
    Set<uint16_t>(pHeader, field::Type, wType);
}

uint16_t HB_eGetObjectType(const void* pHeader) {
    return Get<uint16_t>(pHeader, field::Type);
}

void HB_SetUserInfo(void* pHeader, const char* pszText) {
    pszCopyPadded(pAt(pHeader, field::UserText), MaxUserText, pszText, MaxUserText);
}

char* HB_pszGetUserInfo(const void* pHeader, char* pszTarget, uint32_t nLength) {
    return pszCopyPadded(pszTarget, nLength, pAt(pHeader, field::UserText), MaxUserText);
}

void HB_SetFileName(void* pHeader, const char* pszName) {
    const char* pszStored = pszCopyPadded(pAt(pHeader, field::Name), MaxName, pszName, MaxName);
    // Only the low byte of the length fits: a name of 260 characters stores 4.
    // HB_CalculeHeaderSize, called next, restores the true length from the name itself, so the
    // name must be in place first.
    Set<uint8_t>(pHeader, field::NameLength, static_cast<uint8_t>(std::strlen(pszStored)));
    HB_CalculeHeaderSize(pHeader);
}

char* HB_pszGetFileName(const void* pHeader, char* pszTarget, uint32_t nLength) {
    return pszCopyPadded(pszTarget, nLength, pAt(pHeader, field::Name), MaxName);
}

void HB_SetFileDate(void* pHeader, uint16_t wFirst, uint16_t wSecond, uint16_t wThird) {
    Set<uint16_t>(pHeader, field::Date, wFirst);
    Set<uint16_t>(pHeader, field::Date + 2, wSecond);
    Set<uint16_t>(pHeader, field::Date + 4, wThird);
}

void HB_GetFileDate(const void* pHeader, uint16_t* pwFirst, uint16_t* pwSecond, uint16_t* pwThird) {
    *pwFirst = Get<uint16_t>(pHeader, field::Date);
    *pwSecond = Get<uint16_t>(pHeader, field::Date + 2);
    *pwThird = Get<uint16_t>(pHeader, field::Date + 4);
}

void HB_SetFileTime(void* pHeader, uint16_t wFirst, uint16_t wSecond, uint16_t wThird) {
    Set<uint16_t>(pHeader, field::Time, wFirst);
    // Keeps the low eight bits, so 300 would be stored as 44.
    Set<uint8_t>(pHeader, field::Time + 2, static_cast<uint8_t>(wSecond));
    Set<uint8_t>(pHeader, field::Time + 3, static_cast<uint8_t>(wThird));
}

void HB_GetFileTime(const void* pHeader, uint16_t* pwFirst, uint16_t* pwSecond, uint16_t* pwThird) {
    *pwFirst = Get<uint16_t>(pHeader, field::Time);
    *pwSecond = Get<uint8_t>(pHeader, field::Time + 2);
    *pwThird = Get<uint8_t>(pHeader, field::Time + 3);
}

void HB_SetFileSize(void* pHeader, uint32_t dwSize) {
    Set<uint32_t>(pHeader, field::DataSize, dwSize);
}

uint32_t HB_dwGetFileSize(const void* pHeader) {
    return Get<uint32_t>(pHeader, field::DataSize);
}

uint32_t HB_dwGetTotalSize(const void* pHeader) {
    return HB_dwGetFileSize(pHeader) + HB_wGetHeaderSize(pHeader);
}

uint16_t HB_CalculeHeaderSize(void* pHeader) {
    // The length field has one byte, and wraps for the longest names.
    std::size_t nLength = Get<uint8_t>(pHeader, field::NameLength);
    // Only stored lengths 0 to 4 can stand for 256 to 260. A stored 4 with 260 characters present
    // gives 334 bytes, while a real 4-character name gives 78. An empty name ends the scan at its
    // first byte, so a minimum-size header is not read past its end.
    if (nLength + 256 <= MaxName && strnlen(pAt(pHeader, field::Name), MaxName) == nLength + 256) nLength += 256;
    const auto wSize = static_cast<uint16_t>(memoheader::MinSize + nLength);
    Set<uint16_t>(pHeader, field::HeaderSize, wSize);
    return wSize;
}

uint16_t HB_wGetHeaderSize(const void* pHeader) {
    return Get<uint16_t>(pHeader, field::HeaderSize);
}

void HB_SetInfoMemo(void* pHeader, uint32_t dwFirst, uint16_t wSecond, uint16_t wThird, uint32_t dwFourth,
                    uint32_t dwFifth) {
    Set<uint32_t>(pHeader, field::Info, dwFirst);
    Set<uint16_t>(pHeader, field::Info + 4, wSecond);
    Set<uint16_t>(pHeader, field::Info + 6, wThird);
    Set<uint32_t>(pHeader, field::Info + 8, dwFourth);
    Set<uint32_t>(pHeader, field::Info + 12, dwFifth);
}

void HB_GetInfoMemo(const void* pHeader, void* pTarget) {
    // The bytes are copied as stored, so the numbers in the target remain little-endian.
    std::memcpy(pTarget, pAt(pHeader, field::Info), memoheader::InfoSize);
}
