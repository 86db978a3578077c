/*
 * Finds the parameters in a driver's statement, puts constants in their place, and wraps a
 * statement's text in an object for the engine. Both parameter functions rely on the same scan by
 * xsReplaceParameters, so the position of a name in the first one's list is the index of its value
 * in the second.
 */
#include "DriverStatement.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "Expression.h"
#include "Parser.h"
#include "base/XError.h"
#include "host/RequeteManager.h"
#include "values/Any.h"

namespace {

class CDriverStatement final : public ISQLParserInformation {
public:
    explicit CDriverStatement(std::string sText) : m_sText(std::move(sText)) {}
    const char* pszGetSQLText() const override { return m_sText.c_str(); }

private:
    std::string m_sText;
};

/// A number's text, when the value is a number whose text is only that.
bool bNumberText(const CAny& clValue, const std::string& sText) {
    const uint16_t wType = clValue.wGetType() & type::CodeMask;
    // The range test relies on the numeric type codes lying between UI1 and IX. The characters are
    // checked as well, so a number written as inf, or with a decimal comma, ends up quoted.
    if (wType < type::UI1 || wType > type::IX || sText.empty()) return false;
    return std::all_of(sText.begin(), sText.end(), [](unsigned char c) {
        return std::isdigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    });
}

std::string sConstantOf(const CAny& clValue) {
    if ((clValue.wGetType() & type::CodeMask) == type::Empty || clValue.bIsNull()) return "NULL";
    const std::string sText = sTextOf(clValue);
    return bNumberText(clValue, sText) ? sText : sQuotedText(sText);
}

}  // namespace

std::vector<std::string> asDriverParameters(const std::string& sText) {
    std::vector<std::string> asNames;
    // The scan serves only to visit the names; the text that it builds is dropped.
    xsReplaceParameters(sText, [&](const std::string& sName) {
        if (std::none_of(asNames.begin(), asNames.end(), [&](const std::string& s) { return bSameName(s, sName); }))
            asNames.push_back(sName);
        return std::string();
    });
    return asNames;
}

std::string xsBindDriverParameters(const std::string& sText, uint32_t nValues, const CAny* aclValues) {
    const std::vector<std::string> asNames = asDriverParameters(sText);
    return xsReplaceParameters(sText, [&](const std::string& sName) {
        const auto it =
            std::find_if(asNames.begin(), asNames.end(), [&](const std::string& s) { return bSameName(s, sName); });
        // A repeated name finds its first position: in {Id}, {Name}, {Id} both uses of Id take
        // value 0. With a single value, Name has index 1 and throws. Surplus values are ignored,
        // and a statement without parameters may come with a null array.
        const auto nIndex = static_cast<uint32_t>(it - asNames.begin());
        if (nIndex >= nValues || !aclValues) throw CXError(err::SQLParameterMissing, sName.c_str());
        return sConstantOf(aclValues[nIndex]);
    });
}

ISQLParserInformation* piNewDriverStatement(std::string sText) {
    return new CDriverStatement(std::move(sText));
}
