#include "base/MessageFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/StringFunctions.h"

namespace {

void ToUpper(std::string& sText) {
    for (char& c : sText) c = cAsciiUpper(c);
}

std::string_view svSign(const stConversion& stHow, bool bNegative) {
    return bNegative ? "-" : stHow.bPlus ? "+" : stHow.bSpace ? " " : "";
}

/// Zeros go between the prefix and the body, spaces outside both.
void AppendField(std::string& sOut, const stConversion& stHow, std::string_view svPrefix, std::string_view svBody,
                 bool bZeros) {
    const size_t nWidth = std::max(stHow.nWidth, 0);
    const size_t nPadding = nWidth - std::min(nWidth, svPrefix.size() + svBody.size());
    if (!stHow.bLeft && !bZeros) sOut.append(nPadding, ' ');
    sOut += svPrefix;
    if (!stHow.bLeft && bZeros) sOut.append(nPadding, '0');
    sOut += svBody;
    if (stHow.bLeft) sOut.append(nPadding, ' ');
}

void AppendText(std::string& sOut, const stConversion& stHow, std::string_view svText) {
    if (stHow.cType == 's' && stHow.nPrecision >= 0) svText = svText.substr(0, stHow.nPrecision);
    AppendField(sOut, stHow, "", svText, false);
}

void AppendReal(std::string& sOut, const stConversion& stHow, double dValue) {
    const char cType = stHow.bIsReal() ? stHow.cType : 'g';
    const std::chars_format eStyle = cType == 'f' || cType == 'F'   ? std::chars_format::fixed
                                     : cType == 'e' || cType == 'E' ? std::chars_format::scientific
                                                                    : std::chars_format::general;
    const int nPrecision = stHow.nPrecision >= 0 ? stHow.nPrecision : 6;
    constexpr size_t LongestWholePart = 320;
    std::string sBody(LongestWholePart + nPrecision, '\0');
    sBody.resize(std::to_chars(sBody.data(), sBody.data() + sBody.size(), std::fabs(dValue), eStyle, nPrecision).ptr -
                 sBody.data());
    if (cType < 'a') ToUpper(sBody);
    AppendField(sOut, stHow, svSign(stHow, std::signbit(dValue)), sBody, stHow.bZero && std::isfinite(dValue));
}

bool bIsNegative(const stMessageArg& stArg) {
    return stArg.bSigned && static_cast<int64_t>(stArg.ullInteger) < 0;
}

void AppendInteger(std::string& sOut, const stConversion& stHow, const stMessageArg& stArg) {
    const char cType = stHow.cType;
    const int nBase = cType == 'x' || cType == 'X' || cType == 'p' ? 16 : cType == 'o' ? 8 : 10;
    uint64_t ullDigits = stArg.ullInteger;
    std::string_view svPrefix;
    if (nBase == 10) {
        if (bIsNegative(stArg)) ullDigits = 0 - ullDigits;
        svPrefix = svSign(stHow, bIsNegative(stArg));
    } else {
        if (stArg.nBytes <= sizeof(uint32_t)) ullDigits = static_cast<uint32_t>(ullDigits);
        if (cType == 'p' || (stHow.bAlternate && ullDigits != 0))
            svPrefix = cType == 'o' ? "0" : cType == 'X' ? "0X" : "0x";
    }

    char acDigits[24];
    std::string sBody(acDigits, std::to_chars(acDigits, std::end(acDigits), ullDigits, nBase).ptr);
    if (cType == 'X') ToUpper(sBody);
    if (std::ssize(sBody) < stHow.nPrecision) sBody.insert(0, stHow.nPrecision - sBody.size(), '0');
    AppendField(sOut, stHow, svPrefix, sBody, stHow.bZero && stHow.nPrecision < 0);
}

void AppendArgument(std::string& sOut, const stConversion& stHow, const stMessageArg& stArg) {
    if (stArg.eKind == eMESSAGEARG::Text) {
        AppendText(sOut, stHow, stArg.svText);
    } else if (stArg.eKind == eMESSAGEARG::Real) {
        AppendReal(sOut, stHow, stArg.dReal);
    } else if (stHow.bIsReal()) {
        AppendReal(sOut, stHow,
                   stArg.bSigned ? static_cast<double>(static_cast<int64_t>(stArg.ullInteger))
                                 : static_cast<double>(stArg.ullInteger));
    } else if (stHow.cType == 'c') {
        const char c = static_cast<char>(stArg.ullInteger);
        AppendText(sOut, stHow, {&c, c != 0});
    } else {
        AppendInteger(sOut, stHow, stArg);
    }
}

/// Replaces each '*' of a conversion by the next argument.
void ReadSizes(stConversion& stHow, MessageArgs args, size_t& nNext) {
    const auto nNextSize = [&] {
        const int64_t llSize = nNext < args.size() ? static_cast<int64_t>(args[nNext++].ullInteger) : 0;
        return static_cast<int>(std::clamp<int64_t>(llSize, -stConversion::Largest, stConversion::Largest));
    };
    if (stHow.nWidth == stConversion::FromArgument) {
        const int nWidth = nNextSize();
        stHow.bLeft |= nWidth < 0;
        stHow.nWidth = std::abs(nWidth);
    }
    if (stHow.nPrecision == stConversion::FromArgument) stHow.nPrecision = std::max(nNextSize(), stConversion::Absent);
}

}  // namespace

std::string sFormatMessage(const char* pszFormat, MessageArgs args) {
    std::string sOut;
    size_t nNext = 0;
    for (const char* p = pszFormat; p && *p;) {
        const char c = *p++;
        stConversion stHow;
        if (c != '%' || !stHow.bParse(p)) {
            sOut += c;
            if (c == '%' && *p == '%') ++p;
            continue;
        }
        ReadSizes(stHow, args, nNext);
        const size_t nIndex = stHow.nPosition ? stHow.nPosition - 1 : nNext++;
        if (nIndex < args.size())
            AppendArgument(sOut, stHow, args[nIndex]);
        else
            sOut += '?';
    }
    return sOut;
}
