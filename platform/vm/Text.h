#pragma once

#include <string>
#include <string_view>

#include "Operand.h"

namespace vm {

inline constexpr std::string_view Digits = "0123456789";

/// Without the blanks at both ends.
std::string_view svTrim(std::string_view svText);

/// The contents of a text of either width, or of a binary.
class CText {
public:
    /// The text form of a scalar value; the bytes of a binary.
    static CText s_clOf(stOperand stValue);
    /// The bytes of a scalar value: those of a text in its own width, the raw form of a number or a date.
    static CText s_clBytesOf(stOperand stValue);
    /// The text form in wide characters. A binary that is a sequence of wide characters is taken as such. Here and
    /// below, `pbLossy` tells whether a character had to become "?".
    static CText s_clWideOf(stOperand stValue, bool* pbLossy = nullptr);
    /// The text form in 8-bit characters.
    static CText s_clNarrowOf(stOperand stValue, bool* pbLossy = nullptr);
    /// The form that a value of this text or binary type holds.
    static CText s_clFor(uint16_t wType, stOperand stValue, bool* pbLossy = nullptr);

    /// The characters of a wide text.
    std::wstring sGetWide() const;
    /// Writes contents that s_clFor made for the type.
    int nStore(uint16_t wType, void* pResult) const;

    std::string m_sBytes;
    /// The last character is the maximum-value marker.
    bool m_bMarker = false;
};

}  // namespace vm
