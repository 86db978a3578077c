// A table manager's tables of names. Its critical section guards them. A null name is the empty one, and a text that
// they give lasts until its entry goes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// A name without accents and without blanks on its right.
std::string sStandardName(const char* pszName);
/// The form under which names that differ only by case, accents or those blanks are equal.
std::string sLogicalKey(const char* pszName);

/// Substitutes for names.
class CHashFileName {
public:
    /// With `bLogical`, names are matched as by sLogicalKey; otherwise exactly, as paths must be.
    explicit CHashFileName(bool bLogical = false) : m_bLogical(bLogical) {}

    /// Replaces the name's earlier substitute.
    void xInsert(const char* pszName, const char* pszSubstitute);
    void xCancel(const char* pszName);
    void CancelAll() { m_mapSubstitutes.clear(); }
    const char* pzSearch(const char* pszName, const char* pszDefault) const;
    void xDuplicate(const CHashFileName* pclSource) { *this = *pclSource; }

private:
    std::string __sKey(const char* pszName) const;

    bool m_bLogical;
    std::map<std::string, std::string> m_mapSubstitutes;
};

/// Aliases, each found under its name and under its abbreviation, as by sLogicalKey.
class CHashAliasName {
public:
    /// Each name as by sStandardName.
    struct stAlias {
        std::string sOriginal;
        std::string sAlias;
        std::string sAbbreviation;  ///< empty for none
    };

    /// Replaces the entry of the same alias. The abbreviation may be null.
    void xInsert(const char* pszAlias, const char* pszAbbreviation, const char* pszOriginal);
    /// Removes the entry found under a name, and hands back its original; false when there is none.
    bool xCancel(const char* pszAlias, std::string* psOriginal = nullptr);
    /// Removes every alias made directly on that original.
    void CancelValue(const char* pszOriginal);
    void CancelAll();
    void xDuplicate(const CHashAliasName* pclSource);

    /// Null when the name is neither an alias nor an abbreviation.
    const stAlias* pstGetAlias(const char* pszName) const;
    /// The name that the alias was made on, which may be another alias.
    const char* pzSearch(const char* pszAlias, const char* pszDefault) const;
    /// The name at the end of that chain.
    const char* pzSearchOriginal(const char* pszAlias, const char* pszDefault) const;

    bool bIsEmpty() const { return m_apstAliases.empty(); }
    /// A copy of the entries in the order of their insertion, so that a walk may change the table.
    std::vector<stAlias> astGetAliases() const;
    /// Every alias, each followed by its abbreviation when it has one.
    std::vector<std::string> asGetKeys() const;

private:
    void __Index(const stAlias& stEntry);
    template <class Predicate>
    void __RemoveIf(Predicate bRemove);

    std::vector<std::shared_ptr<const stAlias>> m_apstAliases;  ///< entries never change, so duplicates share them
    std::map<std::string, const stAlias*> m_mapByKey;
};
