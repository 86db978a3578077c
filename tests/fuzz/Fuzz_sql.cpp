// SQL text, as the SQL library reads a statement, a condition or a text with parameters.
#include <string>
#include <string_view>

#include "base/XError.h"
#include "sql/Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    const std::string_view svText(reinterpret_cast<const char*>(pbyData), nSize);
    try {
        xaclTokenize(svText);
    } catch (const CXError&) {
    }
    try {
        xpclParseStatement(svText);
    } catch (const CXError&) {
    }
    try {
        xpclParseCondition(svText);
    } catch (const CXError&) {
    }
    try {
        xsReplaceParameters(svText, [](const std::string& sName) { return sQuotedText(sName); });
    } catch (const CXError&) {
    }
    // Any value quoted reads back as one text that holds it.
    const std::string sQuoted = sQuotedText(svText);
    try {
        const auto aclTokens = xaclTokenize(sQuoted);
        if (aclTokens.size() != 2 || aclTokens[0].eType != stToken::eType::Text || aclTokens[0].sText != svText)
            __builtin_trap();
    } catch (const CXError&) {
        // A text with a byte that the dialect refuses is refused quoted as well.
    }
    return 0;
}
