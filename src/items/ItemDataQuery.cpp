/*
 * Gives a query's column its names and copies it into another context. Names set here are stored
 * in the column, and the pointers that the getters read are then turned to the stored text,
 * whereas a search key built by the constructor only borrows its names. A copy takes the search
 * mode and both names, then its own counterpart of the item's data.
 */
#include "items/ItemDataQuery.h"

#include "access/DataAccess.h"
#include "storage/CopyContext.h"

void CItemDataQuery::xSetAliasName(const char* pszName) {
    // This compares addresses, not texts: a column handed its own stored text must not assign
    // m_sAlias from itself.
    if (pszName == m_sAlias.pszGet()) return;
    m_sAlias = pszName;
    m_pszAlias = m_sAlias.pszGet();
}

void CItemDataQuery::xSetTableName(const char* pszName) {
    if (pszName == m_sTable.pszGet()) return;
    m_sTable = pszName;
    m_pszTable = m_sTable.pszGet();
}

const char* CItemDataQuery::pszGetItemName() const {
    return m_pszAlias ? m_pszAlias : m_pclItemData ? m_pclItemData->pszGetName() : "";
}

const char* CItemDataQuery::pszGetTableName() const {
    return m_pclItemData ? m_pclItemData->pclGetDataAccess()->pszGetAliasNameInQuery() : m_pszTable;
}

void CItemDataQuery::vxCopyContext(CContext* pclContext, CItemDataQuery* pclSource, CHashTableBounce* pclMap,
                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The copy is entered in the map before the item's data is copied with that same map, so that
    // a reference leading back to this column can be resolved to it.
    xRegisterCopy(pclMap, pclSource, this);
    m_eSearchMode = pclSource->m_eSearchMode;
    xSetAliasName(pclSource->m_pszAlias);
    xSetTableName(pclSource->m_pszTable);
    SetItemData(xpclCopyOf(pclSource->pclGetItemData(), pclContext, pclMap, piInfo, dwOptions));
}

CItemDataQuery* CItemDataQuery::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // If the copying throws, the half-made column is freed; otherwise the caller takes it over.
    auto pclCopy = std::make_unique<CItemDataQuery>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
