#include "Encoding.h"

#include <algorithm>

#include "base/Ansi.h"

namespace vm {

namespace {

// The five bytes that the code page leaves undefined stand for the control characters of the same number.
constexpr std::wstring_view svFrom0x80 = L"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
static_assert(svFrom0x80.size() == 32);

constexpr bool bInTable(uint32_t dwCode) {
    return dwCode >= 0x80 && dwCode < 0xA0;
}

constexpr bool bIsCharacter(uint32_t dwCode) {
    return dwCode <= 0x10FFFF && (dwCode < 0xD800 || dwCode > 0xDFFF);
}

void AppendUtf8(std::string& sText, uint32_t dwCode) {
    if (!bIsCharacter(dwCode)) dwCode = 0xFFFD;
    int nMore = dwCode < 0x80 ? 0 : dwCode < 0x800 ? 1 : dwCode < 0x10000 ? 2 : 3;
    constexpr uint8_t abyLead[] = {0x00, 0xC0, 0xE0, 0xF0};
    sText += static_cast<char>(abyLead[nMore] | dwCode >> 6 * nMore);
    while (nMore-- > 0) sText += static_cast<char>(0x80 | (dwCode >> 6 * nMore & 0x3F));
}

}  // namespace

bool bIsAscii(std::string_view svText) {
    return std::ranges::all_of(svText, [](uint8_t byByte) { return byByte < 0x80; });
}

std::string sAnsiToUtf8(std::string_view svAnsi) {
    std::string sText;
    for (const uint8_t byByte : svAnsi) AppendUtf8(sText, bInTable(byByte) ? svFrom0x80[byByte - 0x80] : byByte);
    return sText;
}

std::string sWideToUtf8(std::wstring_view svWide) {
    std::string sText;
    for (const wchar_t wcCode : svWide) AppendUtf8(sText, wcCode);
    return sText;
}

std::optional<std::wstring> Utf8ToWide(std::string_view svUtf8) {
    constexpr uint32_t adwSmallest[] = {0, 0x80, 0x800, 0x10000};
    std::wstring sWide;
    for (size_t i = 0; i < svUtf8.size();) {
        uint32_t dwCode = static_cast<uint8_t>(svUtf8[i++]);
        if (dwCode >= 0xF8 || (dwCode & 0xC0) == 0x80) return std::nullopt;
        const int nMore = dwCode < 0x80 ? 0 : dwCode < 0xE0 ? 1 : dwCode < 0xF0 ? 2 : 3;
        if (nMore > 0) dwCode &= 0x3Fu >> nMore;
        for (int n = 0; n < nMore; ++n, ++i) {
            if (i == svUtf8.size() || (svUtf8[i] & 0xC0) != 0x80) return std::nullopt;
            dwCode = dwCode << 6 | (svUtf8[i] & 0x3F);
        }
        if (dwCode < adwSmallest[nMore] || !bIsCharacter(dwCode)) return std::nullopt;
        sWide += static_cast<wchar_t>(dwCode);
    }
    return sWide;
}

std::optional<std::string> WideToAnsi(std::wstring_view svWide) {
    std::string sText;
    for (const wchar_t wcCode : svWide) {
        if (wcCode <= 0xFF && !bInTable(wcCode)) {
            sText += static_cast<char>(wcCode);
        } else if (const size_t nRank = svFrom0x80.find(wcCode); nRank != std::wstring_view::npos) {
            sText += static_cast<char>(0x80 + nRank);
        } else {
            return std::nullopt;
        }
    }
    return sText;
}

std::optional<std::string> Utf8ToAnsi(std::string_view svUtf8) {
    const auto sWide = bIsAscii(svUtf8) ? std::nullopt : Utf8ToWide(svUtf8);
    return sWide ? WideToAnsi(*sWide) : std::string(svUtf8);
}

std::string sUnaccented(std::string_view svAnsi) {
    constexpr std::string_view svAccented = "àâçéèêëîïôùûÀÂÇÉÈÊÎÔ"_ansi;
    constexpr std::string_view svPlain = "aaceeeeiiouuAACEEEIO";
    std::string sText(svAnsi);
    for (char& cLetter : sText)
        if (const size_t nRank = svAccented.find(cLetter); nRank != std::string_view::npos) cLetter = svPlain[nRank];
    return sText;
}

}  // namespace vm
