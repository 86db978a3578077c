// What the SQL library asks of the manager while it builds a statement: the accesses that it declares, and names.
#include <cstring>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/StringFunctions.h"
#include "base/TStringArray.h"
#include "index/FTDesc.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr uint32_t nPathRoom = 4096;

void CopyText(char* pszResult, const char* pszText) {
    const std::size_t nLength = std::min(std::strlen(pszText), std::size_t{nPathRoom - 1});
    std::memcpy(pszResult, pszText, nLength);
    pszResult[nLength] = '\0';
}

}  // namespace

IDataAccess* CTableManager::xpiGetNewDataAccess(Text pszName, Text pszPath, Text pszPassword) {
    return xpclGetNewDataAccess(pszName, true, pszPath && *pszPath ? pszPath : nullptr, pszPassword, true, 0);
}

bool CTableManager::xbSQL_DeclareDataAccess(IDataAccess* piAccess) {
    const Text pszName = piAccess->pszGetName();
    if (m_clSQLDeclaredAccesses.bGetElement(pszName)) return false;
    m_clSQLDeclaredAccesses.xAddElement(pszName, piAccess);
    return true;
}

IDataAccess* CTableManager::xpiSQL_GetExistingDataAccess(Text pszName, bool bNew) {
    auto* piAccess = pszName ? static_cast<IDataAccess*>(m_clSQLDeclaredAccesses.pGetElement(pszName)) : nullptr;
    if (!piAccess || !bNew) return piAccess;
    return xpclGetNewDataAccess(static_cast<CDataAccess*>(piAccess));
}

void CTableManager::SQL_EndQueryInit() {
    m_clSQLDeclaredAccesses.xDeleteAll();
}

CTableManager::Text CTableManager::pszSQL_GetOriginalName(Text pszName) {
    if (pszName && m_clSQLDeclaredAccesses.bGetElement(pszName)) return pszName;
    return pszGetOriginalName(pszName);
}

ITableDesc* CTableManager::xpiSQL_GetTableDescWithRef(Text pszName) {
    auto* piDeclared = pszName ? static_cast<IDataAccess*>(m_clSQLDeclaredAccesses.pGetElement(pszName)) : nullptr;
    CTableDesc* pclDesc = piDeclared ? static_cast<CDataAccess*>(piDeclared)->pclGetTableDesc()
                                     : xpclGetTableDesc(pszGetOriginalName(pszName));
    if (!pclDesc) xThrowError(family::TableManager, 40, err::FileNotDescribed, pszName ? pszName : "");
    pclDesc->AddRef();
    return pclDesc;
}

bool CTableManager::xbSQL_ItemInTable(Text pszTable, Text pszItem) {
    if (auto* piDeclared =
            pszTable ? static_cast<IDataAccess*>(m_clSQLDeclaredAccesses.pGetElement(pszTable)) : nullptr)
        return piDeclared->piGetItemData(pszItem) != nullptr;
    return xbItemInTable(pszTable, pszItem);
}

bool CTableManager::bSQL_TableNameExists(Text pszName) {
    return (pszName && m_clSQLDeclaredAccesses.bGetElement(pszName)) || bTableNameExists(pszName);
}

CTableManager::Text CTableManager::pszSQL_GetPhysicalName(Text pszName) {
    return pszGetChangeName(pszName, nullptr);
}

bool CTableManager::bFullTextIndexInTable(Text pszTable, Text pszIndex) {
    CTableDesc* pclDesc = nullptr;
    try {
        pclDesc = xpclGetTableDesc(pszGetOriginalName(pszTable));
    } catch (const CXError&) {
        return false;
    }
    if (!pclDesc || !pszIndex) return false;
    for (uint32_t nIndex = 0; nIndex < pclDesc->nGetNumFTIndex(); ++nIndex)
        if (STR_nCmpLogiqueAnsiFast(pclDesc->pclGetFTDesc(nIndex)->pszGetName(), pszIndex) == 0) return true;
    return false;
}

bool CTableManager::bGetFullTextName(Text pszTable, CTStringArray* ptabItems, char* pszResult, CXError* pclError) {
    CTableDesc* pclDesc = nullptr;
    try {
        pclDesc = xpclGetTableDesc(pszGetOriginalName(pszTable));
    } catch (const CXError&) {
        return false;
    }
    if (!pclDesc) return false;
    for (uint32_t nIndex = 0; nIndex < pclDesc->nGetNumFTIndex(); ++nIndex) {
        const CFTDesc* pclIndex = pclDesc->pclGetFTDesc(nIndex);
        if (!pclIndex->bHasItem(ptabItems)) continue;
        CopyText(pszResult, pclIndex->pszGetName());
        return true;
    }
    if (pclError) {
        CTString clItems;
        ptabItems->bFusion(&clItems, ",");
        pclError->AddDebugMessageNoFormat(CInternalErrorText(family::TableManager, 41).pszGet());
        pclError->SetUserError(err::FullTextIndexUnknown, pszTable ? pszTable : "", clItems.pszGet());
    }
    return false;
}
