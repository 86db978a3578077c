#pragma once

#include "base/OptionalText.h"
#include "items/ItemData.h"

/// One column of a query, or the key by which CHashItemDataQuery looks for one.
class CItemDataQuery : public CRZUnknown {
public:
    enum class eSEARCHMODE : int32_t { ItemAndTable = 0, ItemOnly = 1, Stored = 2 };

    /// A column, without item or names yet.
    CItemDataQuery() = default;
    /// A search key, which only borrows the names.
    CItemDataQuery(const char* pszTable, const char* pszItem, eSEARCHMODE eMode)
        : m_eSearchMode(eMode), m_pszAlias(pszItem), m_pszTable(pszTable) {}
    CItemDataQuery(const CItemDataQuery&) = delete;
    CItemDataQuery& operator=(const CItemDataQuery&) = delete;

    eSEARCHMODE eGetSearchMode() const { return m_eSearchMode; }
    void xSetAliasName(const char* pszName);
    void xSetTableName(const char* pszName);
    /// Takes a reference.
    void SetItemData(CItemData* pclItemData) { m_pclItemData = CRef<CItemData>::Share(pclItemData); }
    CItemData* pclGetItemData() const { return m_pclItemData.get(); }
    /// The column's own name, or else the item's.
    const char* pszGetItemName() const;
    /// The alias of the item's access in the query or, without an item, the name that was set.
    const char* pszGetTableName() const;

    virtual void vxCopyContext(CContext* pclContext, CItemDataQuery* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CItemDataQuery* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions);

private:
    eSEARCHMODE m_eSearchMode = eSEARCHMODE::Stored;
    CRef<CItemData> m_pclItemData;
    const char* m_pszAlias = nullptr;  ///< Borrowed, or the text of m_sAlias.
    const char* m_pszTable = nullptr;  ///< Likewise.
    COptionalText m_sAlias;
    COptionalText m_sTable;
};
