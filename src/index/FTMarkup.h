// The plain text of marked-up values, for the full-text index. Markup that separates words becomes a space.
#pragma once

#include <string>
#include <string_view>

/// Reads 8-bit text in the current character set.
std::u16string sUnitsOfAnsi(std::string_view svText);

bool bIsHTML(std::u16string_view svText);
std::u16string sTextOfHTML(std::u16string_view svHTML);

bool bIsRTF(std::u16string_view svText);
std::u16string sTextOfRTF(std::u16string_view svRTF);
