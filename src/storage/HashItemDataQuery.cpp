/*
 * Hashes and compares query columns, so that one table answers both for a column name alone and
 * for a column name with its table's.
 */
#include "storage/HashItemDataQuery.h"

#include "base/StringFunctions.h"
#include "items/ItemDataQuery.h"

namespace {

bool bSameName(const char* pszFirst, const char* pszSecond) {
    return STR_nCmpLogiqueAnsiFast(pszFirst ? pszFirst : "", pszSecond ? pszSecond : "") == 0;
}

}  // namespace

uint32_t CHashItemDataQuery::dwHashVal(const void* pKey) {
    // The table name stays out of the hash, because an ItemOnly key has none to match and must
    // still reach the column.
    return dwStringLogiqueHashVal(static_cast<const CItemDataQuery*>(pKey)->pszGetItemName());
}

int CHashItemDataQuery::nCompare(const void* pKey, const void* pStored) {
    using eSEARCHMODE = CItemDataQuery::eSEARCHMODE;
    const auto& clKey = *static_cast<const CItemDataQuery*>(pKey);
    const auto& clColumn = *static_cast<const CItemDataQuery*>(pStored);
    const eSEARCHMODE eMode = clKey.eGetSearchMode();
    const bool bMatches =
        eMode != eSEARCHMODE::Stored && bSameName(clKey.pszGetItemName(), clColumn.pszGetItemName()) &&
        (eMode == eSEARCHMODE::ItemOnly || bSameName(clKey.pszGetTableName(), clColumn.pszGetTableName()));
    // 1 says only that the two differ; it gives no order.
    return bMatches ? 0 : 1;
}
