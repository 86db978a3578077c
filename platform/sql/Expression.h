// The evaluation of expressions over the current records of the accesses that a statement reads.
#pragma once

#include <string>
#include <vector>

#include "Syntax.h"

class CAUStringManip;
class IDataAccess;

/// Known true or false, or unknown because a null took part.
enum class eTRUTH { False, True, Unknown };

/// The accesses whose items an expression may name, under their names in the statement. It holds no reference.
class CBinding {
public:
    struct stSource {
        IDataAccess* piAccess;
        std::string sName;
        std::string sAlias;
    };

    void Add(IDataAccess* piAccess, std::string sName, std::string sAlias);
    const std::vector<stSource>& aclGetSources() const { return m_aclSources; }
    /// The source of that name or alias, or -1.
    int nFindSource(const std::string& sTable) const;

    /// Binds every column below the node to its item; throws err::SQLItemUnknown for one that no source has. A
    /// parameter that is left throws err::SQLParameterMissing, and an aggregate err::SQLNotSupported unless the
    /// caller takes them (the columns that it reads are bound).
    void xBind(stNode& clNode, bool bAggregates = false) const;

private:
    std::vector<stSource> m_aclSources;
};

/// The value of a bound expression. A null takes part as the language's null.
void xEvaluate(const stNode& clNode, CAny* pclResult);
eTRUTH xeTest(const stNode& clNode);

/// The two values compared by the machine's rules, a text being first read as the type of the other side. False when
/// either is null.
bool xbCompare(const CAny& clA, const CAny& clB, int* pnOrder);
/// A value as 8-bit text.
std::string sTextOf(const CAny& clValue);
/// A text of either width as 8-bit text; wide text goes to code page 1252.
std::string sTextOf(const CAUStringManip& clText);
/// Names of files, aliases and items compare without regard to case and accents.
bool bSameName(const std::string& sA, const std::string& sB);
/// The SQL pattern, % and _, without regard to the case of ASCII letters.
bool bLike(std::string_view svText, std::string_view svPattern);
