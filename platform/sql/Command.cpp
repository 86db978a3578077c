/*
 * Computes and stores the values of a write, and lists the file names of a command; the values
 * must be bound through xBind before xSetValues evaluates them.
 */
#include "Command.h"

#include "base/TStringArray.h"
#include "base/XError.h"
#include "host/DataAccess.h"
#include "host/ItemData.h"

void CSqlValues::xBind(const CBinding& clBinding) {
    for (stValue& stEach : m_aclValues) clBinding.xBind(*stEach.pclValue);
}

void CSqlValues::xSetValues(IDataAccess* piAccess) {
    // Every value is computed first: SET a = b, b = a exchanges them.
    std::vector<CAny> aclComputed(m_aclValues.size());
    std::vector<IItemData*> apiItems(m_aclValues.size());
    for (std::size_t i = 0; i < m_aclValues.size(); ++i) {
        apiItems[i] = piAccess->piGetItemData(m_aclValues[i].sItem.c_str());
        // Thrown before an item has been written, as is an error of evaluation, so a failure in
        // this loop leaves the record's items as they were.
        if (!apiItems[i]) throw CXError(err::SQLItemUnknown, m_aclValues[i].sItem.c_str());
        xEvaluate(*m_aclValues[i].pclValue, &aclComputed[i]);
    }
    // Written in list order: an item listed twice ends with its last value.
    for (std::size_t i = 0; i < m_aclValues.size(); ++i) apiItems[i]->xSetValue(&aclComputed[i], -1);
}

bool CSqlValues::bSetsItem(const char* pszItem) const {
    if (!pszItem) return false;
    for (const stValue& stEach : m_aclValues)
        if (bSameName(stEach.sItem, pszItem)) return true;
    return false;
}

void CSqlCommand::GetFileNames(CTStringArray* ptabNames) const {
    for (const std::string& sFile : m_asFiles) ptabNames->xAjoute(sFile.c_str());
}
