// The parser of the library's SQL dialect (docs/sql.md). A text outside it throws err::SQLSyntax with the position.
#pragma once

#include <string_view>

#include "Syntax.h"

/// A whole statement: SELECT (with its UNIONs), INSERT, UPDATE or DELETE. A final ";" is allowed.
std::unique_ptr<stStatement> xpclParseStatement(std::string_view svText);
/// A condition alone, as a filter is given it. An empty text gives null.
CNodePtr xpclParseCondition(std::string_view svText);
