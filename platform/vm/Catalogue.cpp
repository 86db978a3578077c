#include "Catalogue.h"

#include <cstring>

#include "Encoding.h"

namespace vm {

namespace {

/// The code of a table's length follows that of the table.
template <class Row>
std::span<const Row> astTable(CCatalogue::FnInfo* pfInfo, uint32_t dwCode) {
    return {reinterpret_cast<const Row*>(pfInfo(dwCode, 0)), pfInfo(dwCode + 1, 0)};
}

template <class Row>
void AddAll(CNames<Row>& clNames, std::span<const Row> astRows) {
    for (const Row& stRow : astRows)
        for (const char* pszName : {stRow.pszFrench, stRow.pszEnglish}) clNames.Add(pszName, stRow);
}

std::string_view svBefore(std::string_view svText, char cSeparator) {
    return svText.substr(0, svText.find(cSeparator));
}

}  // namespace

template <class Row>
void CNames<Row>::Add(std::string_view svAnsiName, const Row& stRow) {
    m_mapRows.emplace(sAnsiToUtf8(svAnsiName), &stRow);
    m_mapRows.emplace(sUnaccented(svAnsiName), &stRow);
}

CCatalogue::CCatalogue(FnInfo* pfInfo)
    : m_apstClasses(astTable<const STClass*>(pfInfo, componentinfo::Classes)),
      m_apszTypeReferences(astTable<const char*>(pfInfo, componentinfo::TypeReferences)) {
    const auto astVariables = astTable<STVariable>(pfInfo, componentinfo::Variables);
    AddAll(m_clCommands, astTable<STCommand>(pfInfo, componentinfo::Commands));
    AddAll(m_clConstants, astTable<STConstant>(pfInfo, componentinfo::Constants));
    AddAll(m_clProperties, astTable<STProperty>(pfInfo, componentinfo::Properties));
    AddAll(m_clVariables, astVariables);
    for (const STVariable& stVariable : astVariables) {
        for (const char* pszName : {stVariable.pszFrench, stVariable.pszEnglish}) {
            m_setVariableGroups.insert(sAnsiToUtf8(svBefore(pszName, '.')));
            m_setVariableGroups.insert(sUnaccented(svBefore(pszName, '.')));
        }
    }
    for (const STClass* pstClass : m_apstClasses) {
        for (const char* pszNames : {pstClass->pszFrenchNames, pstClass->pszEnglishNames})
            m_clClasses.Add(svBefore(pszNames, ','), *pstClass);
        pstClass->pfSetType(piTypeOf(pstClass));
    }
}

const STClass* CCatalogue::pstClassOf(uint32_t dwTypeWord) const {
    const char* const pszReference = m_apszTypeReferences[(dwTypeWord >> typeword::ClassShift) - 1];
    for (const STClass* pstClass : m_apstClasses)
        if (std::strcmp(pstClass->pszTypeReference, pszReference) == 0) return pstClass;
    return nullptr;
}

}  // namespace vm
