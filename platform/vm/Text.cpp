/*
 * Turns values of many types into one neutral form, a byte string plus a marker flag, and writes
 * that form back as a value of a text or binary type. Reading starts in s_clOf, which keeps wide
 * characters as raw bytes; s_clFor then picks the byte, wide or narrow variant that the target
 * type needs. nStore must get contents made for the same type, because the bytes themselves do not
 * tell their width. Losses are found by counting question marks after a conversion, and the marker
 * is set aside or rewritten around it.
 */
#include "Text.h"

#include <algorithm>
#include <cwchar>

#include "Calendar.h"
#include "Number.h"
#include "base/CodePages.h"
#include "base/StringFunctions.h"
#include "values/KLBIN.h"
#include "values/KLDSTR.h"

namespace vm {
namespace {

constexpr uint32_t CodePage = codepage::Western;
constexpr char NarrowMarker = '\xFF';
// wchar_t has to be signed and 32 bits wide here: the marker lies just below zero, so one range
// from the marker to the last character covers whatever a wide text may hold.
constexpr wchar_t WideMarker = -1;
constexpr wchar_t LastCharacter = 0x10FFFF;

// With size zero the pointer is not looked at, so callers may pass null for an empty text.
std::string sBytesOf(const void* pData, size_t nSize) {
    return nSize == 0 ? std::string() : std::string(static_cast<const char*>(pData), nSize);
}

// Guesses from the contents whether a binary is wide text. The four bytes "abcd" read as one unit
// give 0x64636261, far above the last character, so they count as narrow; five bytes fail on the
// size alone. An empty binary counts as wide, which changes nothing as it has no bytes to convert.
bool bHoldsWideCharacters(const CText& clBinary) {
    const std::wstring sWide = clBinary.sGetWide();
    return clBinary.m_sBytes.size() % sizeof(wchar_t) == 0 &&
           std::all_of(sWide.begin(), sWide.end(), [](wchar_t c) { return c >= WideMarker && c <= LastCharacter; });
}

std::wstring sWiden(const std::string& sNarrow) {
    // One wide character for each byte is the room given; the resize below then cuts the text to
    // the length that the conversion reports.
    std::wstring sWide(sNarrow.size(), L'\0');
    const auto nLength = static_cast<int>(sNarrow.size());
    if (nLength != 0) sWide.resize(MultiByteToWideCharLossy(CodePage, sNarrow.data(), nLength, sWide.data(), nLength));
    return sWide;
}

/// Whether one of the two forms of a text has a "?" for a character of the other.
bool bLostCharacters(const std::string& sNarrow, const std::wstring& sWide) {
    return std::ranges::count(sNarrow, '?') != std::ranges::count(sWide, L'?');
}

template <class Block>
int nStoreBlock(const CText& clText, uint16_t wType, void* pResult) {
    // Checked before the size is cast to 32 bits, so that a huge text is refused instead of being
    // cut.
    if (clText.m_sBytes.size() > strmem::MaxSize) return result::TooLong;
    Block clBlock;
    int nResult = clBlock.nAssign(clText.m_sBytes.data(), static_cast<uint32_t>(clText.m_sBytes.size()));
    if (nResult == result::Ok && clText.m_bMarker) nResult = clBlock.nSetMarker(true);
    if (nResult != result::Ok) return nResult;
    CKLBlock::s_VerifieTypeAUB(clBlock.pbyGetData(), wType);
    // The target is written last and takes over the block. An earlier return leaves it as it was.
    Store(pResult, clBlock.pbyDetach());
    return result::Ok;
}

/// The empty text is the null pointer.
template <class Char>
int nStorePointer(const Char* pszText, Char* (*pfnCreate)(const Char*), void* pResult) {
    Char* pszCopy = nullptr;
    // The text ends at its first zero character, so one that starts with zero is stored as null
    // too.
    if (*pszText != 0 && (pszCopy = pfnCreate(pszText)) == nullptr) return result::NoMemory;
    Store(pResult, pszCopy);
    return result::Ok;
}

}  // namespace

std::string_view svTrim(std::string_view svText) {
    // Texts that come from fixed-size fields may end with zero bytes.
    constexpr std::string_view Blanks(" \t\r\n\0", 5);
    // A text of blanks gives npos here, which min turns into the full size. What remains is empty,
    // the search below gives npos as well, and npos + 1 wraps to 0, so the result is empty.
    svText.remove_prefix(std::min(svText.find_first_not_of(Blanks), svText.size()));
    return svText.substr(0, svText.find_last_not_of(Blanks) + 1);
}

CText CText::s_clOf(stOperand stValue) {
    switch (stValue.wType) {
    case type::Empty: return {};
    // The comparison serves as the size: 0 for a zero character, which is the empty text,
    // otherwise 1.
    case type::Char: return {sBytesOf(stValue.pArea, stValue.Load<char>() != '\0')};
    case type::Text: {
        const auto* pszText = stValue.Load<const char*>();
        return {pszText ? pszText : ""};
    }
    case type::WideText: {
        const auto* pwszText = stValue.Load<const wchar_t*>();
        return {sBytesOf(pwszText, pwszText ? std::wcslen(pwszText) * sizeof(wchar_t) : 0)};
    }
    case type::UnicodeString:
    case type::AnsiString:
    case type::Binary: {
        CKLBIN clBlock;
        clBlock.Share(stValue.Load<const void*>());
        return {std::string(clBlock.svGetBytes()), clBlock.bHasMarker()};
    }
    case type::Buffer: {
        const auto stBuffer = stValue.Load<stCountedPointer>();
        return {sBytesOf(stBuffer.pData, stBuffer.dwCount)};
    }
    default: return {bIsCalendar(stValue.wType) ? sCalendarText(stValue) : CNumber::s_clOf(stValue).sGetText()};
    }
}

CText CText::s_clBytesOf(stOperand stValue) {
    if (stValue.wType == type::Decimal) {
        // A decimal is held through a pointer, so its raw form is a record of fixed size built
        // from the exact number rather than the operand's own memory.
        std::string sRecord(decimal::PsbSize, '\0');
        CNumber::s_clOf(stValue).clGetExact().GetPSB(sRecord.data());
        return {sRecord};
    }
    // A time is as long as its text, like the item that it comes from.
    const bool bFixedSize = bIsNumber(stValue.wType) || stValue.wType == type::Char ||
                            (bIsCalendar(stValue.wType) && stValue.wType != type::Time);
    return bFixedSize ? CText{sBytesOf(stValue.pArea, klTabSizeType[stValue.wType])} : s_clOf(stValue);
}

CText CText::s_clWideOf(stOperand stValue, bool* pbLossy) {
    CText clText = s_clOf(stValue);
    // Returns without writing to pbLossy, so the caller must set it to false beforehand. The same
    // holds for a wide-to-narrow call whose source is already narrow.
    if (bIsWide(stValue.wType) || (bIsBytes(stValue.wType) && bHoldsWideCharacters(clText))) return clText;
    std::wstring sWide = sWiden(clText.m_sBytes);
    if (pbLossy != nullptr) *pbLossy = bLostCharacters(clText.m_sBytes, sWide);
    // As an ordinary byte the narrow marker would have been widened to a letter, so the last
    // character is put back to the wide marker.
    if (clText.m_bMarker && clText.m_sBytes.ends_with(NarrowMarker)) sWide.back() = WideMarker;
    return {sBytesOf(sWide.data(), sWide.size() * sizeof(wchar_t)), clText.m_bMarker};
}

CText CText::s_clNarrowOf(stOperand stValue, bool* pbLossy) {
    CText clText = s_clOf(stValue);
    if (!bIsWide(stValue.wType)) return clText;
    std::wstring sWide = clText.sGetWide();
    const bool bMarker = clText.m_bMarker && sWide.ends_with(WideMarker);
    // The marker is no character and has no form in the code page, so it is taken off before the
    // conversion and added again in its narrow form after the losses are counted.
    if (bMarker) sWide.pop_back();

    std::string& sNarrow = clText.m_sBytes;
    const auto nLength = static_cast<int>(sWide.size());
    // The conversion writes into the string that still holds the wide bytes, which has room enough
    // at sizeof(wchar_t) bytes per character. The resize comes after it, and shrinking the string
    // first would take that room away.
    sNarrow.resize(nLength == 0 ? 0
                                : WideCharToMultiByteLossy(CodePage, sWide.data(), nLength, sNarrow.data(), nLength));
    if (pbLossy != nullptr) *pbLossy = bLostCharacters(sNarrow, sWide);
    if (bMarker) sNarrow += NarrowMarker;
    return clText;
}

CText CText::s_clFor(uint16_t wType, stOperand stValue, bool* pbLossy) {
    if (bIsBytes(wType)) return s_clBytesOf(stValue);
    return bIsWide(wType) ? s_clWideOf(stValue, pbLossy) : s_clNarrowOf(stValue, pbLossy);
}

std::wstring CText::sGetWide() const {
    std::wstring sWide(m_sBytes.size() / sizeof(wchar_t), L'\0');
    // Copied rather than cast, since the bytes need not be aligned for wchar_t. Bytes left over
    // after the last whole character are dropped: 10 bytes give 2 characters.
    std::memcpy(sWide.data(), m_sBytes.data(), sWide.size() * sizeof(wchar_t));
    return sWide;
}

int CText::nStore(uint16_t wType, void* pResult) const {
    switch (wType) {
    case type::Char:
        // Two bytes are written, the character and a zero. An empty text gives zero, as index 0 of
        // an empty string is its terminator. "ab" stores "a" and still returns Overflow.
        Store(pResult, std::array{m_sBytes[0], '\0'});
        return m_sBytes.size() > 1 ? result::Overflow : result::Ok;
    case type::Text: return nStorePointer(m_sBytes.c_str(), STR_pszCreate, pResult);
    case type::WideText: return nStorePointer(sGetWide().c_str(), STR_pszCreateW, pResult);
    case type::UnicodeString:
    case type::AnsiString: return nStoreBlock<CKLDSTR>(*this, wType, pResult);
    case type::Binary: return nStoreBlock<CKLBIN>(*this, wType, pResult);
    default: return result::IncompatibleTypes;
    }
}

}  // namespace vm
