#pragma once

#include <map>
#include <set>
#include <span>
#include <string>

#include "host/ComponentTables.h"

namespace vm {

/// Rows by their French and English names in UTF-8, with and without accents.
template <class Row>
class CNames {
public:
    void Add(std::string_view svAnsiName, const Row& stRow);

    const Row* pstFind(std::string_view svName) const {
        const auto it = m_mapRows.find(svName);
        return it == m_mapRows.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, const Row*, std::less<>> m_mapRows;
};

/// All that the machine knows of the engine's language, read from the engine's own tables.
class CCatalogue {
public:
    using FnInfo = uintptr_t(uint32_t dwCode, uintptr_t nIndex);
    explicit CCatalogue(FnInfo* pfInfo);

    /// The class that the type word of an object names.
    const STClass* pstClassOf(uint32_t dwTypeWord) const;

    CNames<STCommand> m_clCommands;
    CNames<STConstant> m_clConstants;
    CNames<STProperty> m_clProperties;
    CNames<STVariable> m_clVariables;
    CNames<STClass> m_clClasses;
    /// What comes before the dot in the names of the variables.
    std::set<std::string, std::less<>> m_setVariableGroups;

private:
    std::span<const STClass* const> m_apstClasses;
    std::span<const char* const> m_apszTypeReferences;
};

/// The machine's token for a class is the address of its row.
inline ITypeDescription* piTypeOf(const STClass* pstClass) {
    return reinterpret_cast<ITypeDescription*>(const_cast<STClass*>(pstClass));
}

}  // namespace vm
