/*
 * Turns one stored value into a sort key of at most `nSize` bytes. __nConvertKey picks a converter
 * by category, and the converters write through nCopy, which cuts whatever does not fit.
 * Fixed-width numbers become big-endian with their sign bits adjusted, so that comparing bytes
 * from the left compares the values. Texts go through the mappings that the key's flags ask for,
 * and decimals through CDecimal. No state is kept between calls.
 */
#include "storage/VXConvertKey.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/CharTables.h"
#include "base/CodePages.h"
#include "base/LittleEndian.h"
#include "base/ScratchArray.h"
#include "base/StringFunctions.h"
#include "host/UnicodeManager.h"
#include "storage/VXManager.h"
#include "values/Decimal.h"

namespace {

constexpr uint8_t SignBit = 0x80;
constexpr uint32_t CurrencySize = 10;

// The result is the number of bytes really written, which callers need in order to append. For an
// empty source or a full key memcpy is not called at all, since it requires valid pointers even
// for no bytes.
uint32_t nCopy(uint8_t* pbyKey, uint32_t nSize, const void* pSource, size_t nSourceSize) {
    const auto nCount = static_cast<uint32_t>(std::min<size_t>(nSize, nSourceSize));
    if (nCount != 0) std::memcpy(pbyKey, pSource, nCount);
    return nCount;
}

uint32_t nMapText(uint8_t* pbyKey, uint32_t nSize, std::string_view svText, uint32_t dwMode) {
    if (dwMode == strmode::Exact || svText.empty()) return nCopy(pbyKey, nSize, svText.data(), svText.size());
    CScratchArray<char> acMapped(size_t{nSize} + 1);
    char* pszMapped = acMapped.pGet();
    const int32_t nLength = STR_nMapStringEx(dwMode, pszMapped, size_t{nSize} + 1, svText.data(),
                                             static_cast<int32_t>(svText.size()), true);
    // Works in place on the output of the first mapping, whose length it needs, so the two cannot
    // change places.
    if (dwMode & strmode::CurrentAlphabet) STR_MapStringSortEx(pszMapped, nLength, pszMapped, nLength, true);
    return nCopy(pbyKey, nSize, pszMapped, nLength);
}

uint32_t nConvertText(uint8_t* pbyKey, uint32_t nSize, const char* pText, uint32_t nLength, uint16_t wKeyType,
                      uint32_t dwCharset) {
    // Stays Exact when nothing below adds a flag, and nMapText then copies the bytes without
    // mapping them.
    uint32_t dwMode = strmode::Exact;
    if (wKeyType & keyword::IgnoreCase) dwMode |= strmode::IgnoreCase;
    if (wKeyType & keyword::IgnoreAccents) dwMode |= strmode::IgnoreAccents;
    if (wKeyType & keyword::IgnorePunctuation) dwMode |= strmode::IgnorePunctuation;
    // The alphabet mapping applies only when the file's charset is the current one. 0 means no
    // charset, so it is excluded before the comparison.
    if (dwCharset != 0 && dwCharset == static_cast<uint32_t>(STR_nGetCurrentChangeCharset()))
        dwMode |= strmode::CurrentAlphabet;

    const std::string_view svText(pText, strnlen(pText, nLength));
    // Trailing spaces are skipped in the search, so a bound padded to its item's size is still
    // recognised. "AB\xFF  " gives nLast = 2: "AB" is mapped, 0xFF is written as it is, and the
    // two spaces are mapped after it.
    const size_t nLast = svText.find_last_not_of(' ');
    if (nLast == svText.npos || svText[nLast] != '\xFF') return nMapText(pbyKey, nSize, svText, dwMode);

    // Programs end an upper bound with 0xFF, which has to stay above every letter.
    uint32_t nWritten = nMapText(pbyKey, nSize, svText.substr(0, nLast), dwMode);
    // If the text before the marker has already filled the key, the marker is dropped and the last
    // call gets a room of 0.
    if (nWritten < nSize) pbyKey[nWritten++] = 0xFF;
    return nWritten + nMapText(pbyKey + nWritten, nSize - nWritten, svText.substr(nLast + 1), dwMode);
}

/// The characters before the first zero, from any alignment.
template <class Char>
uint32_t nReadCharacters(Char* pTarget, uint32_t nRoom, const uint8_t* pbySource, uint32_t nSourceSize) {
    // The division drops an incomplete last character: 5 source bytes hold two 16-bit units.
    const uint32_t nMost = std::min<uint32_t>(nRoom, nSourceSize / sizeof(Char));
    for (uint32_t i = 0; i < nMost; ++i)
        if ((pTarget[i] = LoadLE<Char>(pbySource + i * sizeof(Char))) == 0) return i;
    return nMost;
}

uint32_t xnConvertUnicode(uint8_t* pbyKey, uint32_t nSize, const uint8_t* pbyValue, uint32_t nValueSize,
                          uint16_t wKeyType, bool bWide) {
    const uint32_t nRoom = nSize / sizeof(uint16_t);
    // Half of a 32-bit size, so the interfaces that count in int take it, and every count up to it, unchanged.
    const auto nSignedRoom = static_cast<int32_t>(nRoom);
    // Two halves of nRoom units each: the first takes the text, the second the folded text. An odd
    // `nSize` loses its last byte, so 7 bytes give a room of 3 units.
    CScratchArray<uint16_t> awText(2 * size_t{nRoom});
    uint32_t nUnits = 0;
    if (bWide) {
        CScratchArray<wchar_t> acWide(nRoom);
        // One wide character can need two UTF-16 units, so the conversion may run into the second
        // half: 4 characters can give 8 units. The clamp keeps the first nRoom and turns a
        // negative result into 0. What lies beyond is then free for folding to overwrite.
        if (const auto nLength = static_cast<int>(nReadCharacters(acWide.pGet(), nRoom, pbyValue, nValueSize)))
            nUnits =
                std::clamp<int>(WideCharToUTF16(acWide.pGet(), nLength, awText.pGet(), 2 * nLength), 0, nSignedRoom);
    } else {
        nUnits = nReadCharacters(awText.pGet(), nRoom, pbyValue, nValueSize);
    }

    const bool bCase = wKeyType & keyword::IgnoreCase;
    const bool bAccents = wKeyType & keyword::IgnoreAccents;
    // Without a folding flag the units go out as read; IgnorePunctuation has no effect on this
    // path.
    if (nUnits == 0 || (!bCase && !bAccents)) return nCopy(pbyKey, nSize, awText.pGet(), nUnits * sizeof(uint16_t));
    uint16_t* pwFolded = awText.pGet() + nRoom;
    nUnits = gpclVXManager->xpiGetUnicodeManager()->nFold(pwFolded, nSignedRoom, awText.pGet(),
                                                          static_cast<int32_t>(nUnits), bCase, bAccents);
    return nCopy(pbyKey, nSize, pwFolded, nUnits * sizeof(uint16_t));
}

uint32_t nConvertDecimal(uint8_t* pbyKey, uint32_t nSize, const uint8_t* pbyValue, uint32_t nValueSize,
                         uint32_t nPrecision, uint32_t nScale) {
    // The digits may ask for more bytes than the value has.
    uint8_t abyStored[decimal::PsbSize];
    const uint32_t nStored = nCopy(abyStored, sizeof abyStored, pbyValue, nValueSize);
    // Extends the sign of a little-endian value to the full width: FE FF, which is -2, is followed
    // by FF bytes, and 02 00 by zeros. An empty value becomes zero.
    std::fill(abyStored + nStored, std::end(abyStored), nStored != 0 && (abyStored[nStored - 1] & SignBit) ? 0xFF : 0);

    CDecimal clValue;
    clValue.SetUtileData(static_cast<int>(nPrecision), static_cast<int>(nScale), abyStored);
    uint8_t abyKey[decimal::KeySize];
    clValue.nToCleVX(abyKey);
    return nCopy(pbyKey, nSize, abyKey, sizeof abyKey);
}

enum class eNUMBER { Unsigned, Signed, Real, DateTime };

// Little-endian bytes in, big-endian key out. The buffer starts as zeros, so an empty source gives
// the same key as the number 0.
template <uint32_t nWidth, eNUMBER eKind>
uint32_t nConvertNumber(uint8_t* pbyKey, uint32_t nSize, const uint8_t* pbyValue, uint32_t nValueSize) {
    uint8_t abyKey[nWidth] = {};
    nCopy(abyKey, nWidth, pbyValue, nValueSize);
    // Swapping the halves before the whole is reversed leaves the first stored half at the front
    // of the key, with each half big-endian: 0123 4567 becomes 4567 0123, then 3210 7654.
    if constexpr (eKind == eNUMBER::DateTime) std::rotate(abyKey, abyKey + nWidth / 2, abyKey + nWidth);
    std::reverse(abyKey, abyKey + nWidth);

    // Puts negatives below positives. In two bytes, -1 goes from FF FF to 7F FF, 0 to 80 00 and 1
    // to 80 01.
    if constexpr (eKind == eNUMBER::Signed) abyKey[0] ^= SignBit;
    // Sign and magnitude need more than a flipped sign: a larger negative must sort lower, so all
    // its bits are inverted. For R4, -2 (C0 00 00 00) gives 3F FF FF FF, -1 gives 40 7F FF FF, and
    // 1 (3F 80 00 00) gives BF 80 00 00.
    if constexpr (eKind == eNUMBER::Real) {
        // The negative zero has the key of zero.
        const bool bNegative =
            abyKey[0] > SignBit || (abyKey[0] == SignBit && std::count(abyKey + 1, abyKey + nWidth, 0) != nWidth - 1);
        if (bNegative)
            for (uint8_t& byKey : abyKey) byKey ^= 0xFF;
        else
            abyKey[0] |= SignBit;
    }
    // The most significant bytes come first, so a key cut short still sorts by its leading part.
    return nCopy(pbyKey, nSize, abyKey, nWidth);
}

}  // namespace

uint32_t CVXConvertKey::__nConvertKey(uint8_t* pbyKey, uint32_t nSize, const void* pValue, uint32_t nValueSize,
                                      eITEMTYPE eCategory, uint16_t wKeyType, uint32_t nPrecision, uint32_t nScale,
                                      uint32_t dwCharset, int32_t nConversion) {
    // Replaced by a valid pointer with no bytes, so that no converter has to test for null. A null
    // I4 gets the key of 0, 80 00 00 00.
    if (!pValue) {
        pValue = "";
        nValueSize = 0;
    }
    const auto* pbyValue = static_cast<const uint8_t*>(pValue);
    switch (eCategory) {
        using enum eITEMTYPE;
    case Text:
    case TextMemo:
        return nConvertText(pbyKey, nSize, static_cast<const char*>(pValue), nValueSize, wKeyType, dwCharset);
    case UnicodeText:
    case UnicodeMemo:
        // Only the Wide bit is tested; without it the source is read as 16-bit units.
        return xnConvertUnicode(pbyKey, nSize, pbyValue, nValueSize, wKeyType, nConversion & keyconversion::Wide);
    case Binary:
    case BinaryMemo: return nCopy(pbyKey, nSize, pValue, nValueSize);
    case Decimal: return nConvertDecimal(pbyKey, nSize, pbyValue, nValueSize, nPrecision, nScale);
    case I1:
    // Signed here, so a Bool of 0 gives 80 and of 1 gives 81, whereas UI1 and Char keep their
    // byte.
    case Bool: return nConvertNumber<1, eNUMBER::Signed>(pbyKey, nSize, pbyValue, nValueSize);
    case I2: return nConvertNumber<2, eNUMBER::Signed>(pbyKey, nSize, pbyValue, nValueSize);
    case I4: return nConvertNumber<4, eNUMBER::Signed>(pbyKey, nSize, pbyValue, nValueSize);
    case I8:
    case Duration: return nConvertNumber<8, eNUMBER::Signed>(pbyKey, nSize, pbyValue, nValueSize);
    case Currency: return nConvertNumber<CurrencySize, eNUMBER::Signed>(pbyKey, nSize, pbyValue, nValueSize);
    case UI1:
    case Char: return nConvertNumber<1, eNUMBER::Unsigned>(pbyKey, nSize, pbyValue, nValueSize);
    case UI2: return nConvertNumber<2, eNUMBER::Unsigned>(pbyKey, nSize, pbyValue, nValueSize);
    case UI4: return nConvertNumber<4, eNUMBER::Unsigned>(pbyKey, nSize, pbyValue, nValueSize);
    case UI8: return nConvertNumber<8, eNUMBER::Unsigned>(pbyKey, nSize, pbyValue, nValueSize);
    case R4: return nConvertNumber<4, eNUMBER::Real>(pbyKey, nSize, pbyValue, nValueSize);
    case R8: return nConvertNumber<8, eNUMBER::Real>(pbyKey, nSize, pbyValue, nValueSize);
    case DateTime: return nConvertNumber<8, eNUMBER::DateTime>(pbyKey, nSize, pbyValue, nValueSize);
    case None: break;
    }
    return 0;
}
