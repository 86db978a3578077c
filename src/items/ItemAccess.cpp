// What an item finds through the layers above it: its value in a data access, linked tables.

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/XError.h"
#include "context/Context.h"
#include "host/NAContext.h"
#include "items/Item.h"
#include "items/Link.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

/// Null when the context is gone or does not know the table: no exception may reach a driver.
INADataSourceDescription* piGetSourceForDriver(INAContext* piContext, const char* pszTable) {
    // The context is looked up by its identifier in the manager, so one that is no longer there
    // gives null here.
    const auto pclContext = gpclVXManager->pclGetContextFromID(piContext->dwGetContextId());
    if (!pclContext) return nullptr;
    try {
        INADataSourceDescription* piSource =
            pclContext->pclGetTableManager()->xpclGetTableDesc(pszTable, nullptr, false);
        // The caller receives an external reference of its own on the table description. A null
        // result from the table manager is passed on as it is.
        if (piSource) piSource->ExternalAddRef();
        return piSource;
    } catch (const CXError&) {
        return nullptr;
    }
}

// eSide names the side of the link whose table is wanted, not the side on which the item stands.
IVXLinkDescription* piHandToDriver(CLink* pclLink, ILinkE::eSIDE eSide, INAContext* piContext,
                                   INADataSourceDescription** ppiSource) {
    // Cleared before the early return, so a caller that gets no link finds null and not an old
    // pointer.
    if (ppiSource) *ppiSource = nullptr;
    if (!pclLink) return nullptr;
    if (piContext && ppiSource)
        *ppiSource = piGetSourceForDriver(
            piContext, eSide == ILinkE::eSIDE::Primary ? pclLink->pzGetTablePrimary() : pclLink->pzGetTableForeign());
    pclLink->ExternalAddRef();
    return pclLink;
}

}  // namespace

IVXLinkDescription* CItem::piGetPrimaryLink(INAContext* piContext, INADataSourceDescription** ppiSource) const {
    // The item already belongs to one end of its primary link, so the table asked for is the one
    // at the foreign end.
    return piHandToDriver(pclGetPrimaryLink(), ILinkE::eSIDE::Foreign, piContext, ppiSource);
}

IVXLinkDescription* CItem::piGetForeignLink(uint32_t n, INAContext* piContext,
                                            INADataSourceDescription** ppiSource) const {
    // A rank past the last link becomes a null link, which piHandToDriver answers with null: with
    // 2 links, n = 2 gives null.
    return piHandToDriver(n < nGetNumForeignLink() ? pclGetForeignLink(n) : nullptr, ILinkE::eSIDE::Primary, piContext,
                          ppiSource);
}

CItemData* CItem::pclGetItemData(const CDataAccess* pclAccess) const {
    // An item without a name has its value in the sorted item of a snapshot access. In other cases
    // the physical rank selects the value.
    if (m_sName.bIsAbsentOrEmpty() && pclAccess->vbSnapShot()) return pclAccess->pclGetSortedItem();
    return pclAccess->pclGetNItemData(m_nPhysicalIndice);
}
