// Statements that go to a native driver, whose dialect is the other engine's: the library reads in them only quotes,
// comments and parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAny;
class ISQLParserInformation;

/// The names of the {Name} parameters of a statement, in the order of their first use. Throws err::SQLSyntax for a
/// text, a quoted name or a parameter that is not closed.
std::vector<std::string> asDriverParameters(const std::string& sText);
/// The text with each {Name} replaced by its value as a constant: a number as it is, anything else as a quoted text,
/// no value as NULL. A parameter without value among `aclValues`, in the order of asDriverParameters, throws
/// err::SQLParameterMissing.
std::string xsBindDriverParameters(const std::string& sText, uint32_t nValues, const CAny* aclValues);
/// A new statement that nobody holds yet.
ISQLParserInformation* piNewDriverStatement(std::string sText);
