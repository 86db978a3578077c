// Scripts are UTF-8 and the engine's 8-bit texts are Windows-1252. Every byte has a character, so an 8-bit text comes
// back from a script unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vm {

bool bIsAscii(std::string_view svText);

std::string sAnsiToUtf8(std::string_view svAnsi);
std::string sWideToUtf8(std::wstring_view svWide);

/// Nothing for bytes that are not UTF-8.
std::optional<std::wstring> Utf8ToWide(std::string_view svUtf8);
/// Nothing when a character is not in the code page.
std::optional<std::string> WideToAnsi(std::wstring_view svWide);
/// The same from UTF-8. Bytes that are not UTF-8 are taken for 8-bit text already.
std::optional<std::string> Utf8ToAnsi(std::string_view svUtf8);

/// The letters of the French names without their accents.
std::string sUnaccented(std::string_view svAnsi);

}  // namespace vm
