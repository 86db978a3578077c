// The parser of the library's SQL dialect (docs/sql.md). A text outside it throws err::SQLSyntax with the position.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Syntax.h"

/// One token of the dialect, as the parser reads it: a quoted name or a text without its quotes.
struct stToken {
    enum class eType { End, Word, QuotedName, Text, Integer, Real, Parameter, Symbol } eType = eType::End;
    std::string sText;
    uint32_t nPosition = 0;  ///< in the text, from 1
};

/// The tokens of a text, comments left out, ending with one of kind End. Throws err::SQLSyntax where none can be read.
std::vector<stToken> xaclTokenize(std::string_view svText);
/// A whole statement: SELECT (with its UNIONs), INSERT, UPDATE or DELETE. A final ";" is allowed.
std::unique_ptr<stStatement> xpclParseStatement(std::string_view svText);
/// A condition alone, as a filter is given it. An empty text gives null.
CNodePtr xpclParseCondition(std::string_view svText);
/// The text with each {parameter} replaced by the literal that `fnLiteral` gives for its name. Texts, quoted names and
/// comments are copied as they are, so that a brace inside them is no parameter.
std::string xsReplaceParameters(std::string_view svText,
                                const std::function<std::string(const std::string&)>& fnLiteral);
/// A text constant of the dialect that holds the value as it stands.
std::string sQuotedText(std::string_view svValue);
