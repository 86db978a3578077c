// The copy of a data access for the context of another thread.
#include "access/DataAccess.h"
#include "access/FilterProperty.h"
#include "access/QueryRecCount.h"
#include "access/RecordRouting.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "host/SQLFilter.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "storage/CopyContext.h"

namespace {

/// The arguments that every step of a copy passes on.
struct CCopier {
    // Borrowed pointers only: the copier is a local of vxCopyContext and takes no reference, so it
    // must not outlive that call.
    CContext* pclContext;
    CHashTableBounce* pclMap;
    ICopyContextInfo* piInfo;
    uint32_t dwOptions;

    template <class T>
    T* xpclCopy(T* pclSource) const {
        return xpclCopyOf(pclSource, pclContext, pclMap, piInfo, dwOptions);
    }

    template <class T>
    CRef<T> xpclShareCopy(const CRef<T>& pclSource) const {
        return CRef<T>::Share(xpclCopy(pclSource.get()));
    }

    // Filters are copied through their own interface rather than xpclCopyOf; being an exact match,
    // this overload is preferred to the template. A copy already known to the map is taken again,
    // so two members that held one filter, such as m_piFilter and m_piFilterJoinOnly after
    // ChangeJoinFilter, can go on sharing it. A null source is not asked for a copy.
    CRef<ISQLFilter> xpclShareCopy(const CRef<ISQLFilter>& piSource) const {
        ISQLFilter* piCopy = pclFindCopy(pclMap, piSource.get());
        if (piSource && !piCopy) piCopy = piSource->vxpiCopyContext(pclMap, piInfo, dwOptions);
        return CRef<ISQLFilter>::Share(piCopy);
    }

    // The arrays hold plain pointers, so each entry needs its own AddRef. Entries must not be
    // null, and copies are appended in source order to whatever the target already holds.
    template <class T>
    void __CopySimpleArrayCItem(CTSimpleArray<T*>& clTarget, const CTSimpleArray<T*>& clSource) const {
        for (T* pclItem : clSource) {
            T* pclCopy = xpclCopy(pclItem);
            clTarget.xAdd(pclCopy);
            pclCopy->AddRef();
        }
    }
};

}  // namespace

IDataAccess* CDataAccess::vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return vxpclCopyContext(nullptr, pclMap, piInfo, dwOptions);
}

bool CDataAccess::bGetInterfaceHashReference(IDataAccess** ppiCopy, CHashTableBounce* pclMap, uint32_t) {
    *ppiCopy = pclFindCopy(pclMap, this);
    return *ppiCopy != nullptr;
}

void CDataAccess::vxCopyContext(CContext* pclContext, CDataAccess* pclSource, CHashTableBounce* pclMap,
                                ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Must come before any member is copied: an item or filter that leads back to the source then
    // finds this object in the map instead of starting a second copy.
    xRegisterCopy(pclMap, pclSource, this);
    const CDataAccess& clSource = *pclSource;
    // The SQL library copies an access without naming a context.
    CContext* pclCopiedContext = pclFindCopy(pclMap, clSource.m_pclContext);
    // A context copy found in the map wins over the argument. With neither, as can happen through
    // vxpiCopyContext, which passes null, the member stays null. The copier is built only
    // afterwards, so that items and parameters receive the context settled here.
    m_pclContext = pclCopiedContext ? pclCopiedContext : pclContext;
    const CCopier clCopier{m_pclContext, pclMap, piInfo, dwOptions};

    m_nId = clSource.m_nId;
    m_nCurrentBound = clSource.m_nCurrentBound;
    m_nSavedPositionId = clSource.m_nSavedPositionId;
    m_eOrder = clSource.m_eOrder;
    m_bVEnDehors = clSource.m_bVEnDehors;
    m_bVTrouve = clSource.m_bVTrouve;
    m_bOpenWithUserPassword = clSource.m_bOpenWithUserPassword;
    m_bSavedVEnDehors = clSource.m_bSavedVEnDehors;
    m_bSavedVTrouve = clSource.m_bSavedVTrouve;
    m_bNewFilterOnTable = clSource.m_bNewFilterOnTable;
    m_bNullByRightJoin = clSource.m_bNullByRightJoin;
    m_bBreakable = clSource.m_bBreakable;
    m_bActiveKLSearch = clSource.m_bActiveKLSearch;
    m_bNewRecord = clSource.m_bNewRecord;

    m_clName = clSource.m_clName;
    m_clNAME = clSource.m_clNAME;
    m_clAlias = clSource.m_clAlias;
    m_clALIAS = clSource.m_clALIAS;
    m_clQueryParseKey = clSource.m_clQueryParseKey;
    m_clSavedPositionItem = clSource.m_clSavedPositionItem;
    m_clSQLCode = clSource.m_clSQLCode;
    SetAbbreviation(clSource.m_szABBREVIATION);

    m_pclFilterProperty = clCopier.xpclShareCopy(clSource.m_pclFilterProperty);
    m_pclParameters = clCopier.xpclShareCopy(clSource.m_pclParameters);
    // The table description is not copied here: the access takes the copy the map knows, or else
    // shares the source's own. Either way it holds one reference of its own.
    CTableDesc* pclCopiedDesc = pclFindCopy(pclMap, clSource.m_pclTableDesc);
    m_pclTableDesc = pclCopiedDesc ? pclCopiedDesc : clSource.m_pclTableDesc;
    if (m_pclTableDesc) m_pclTableDesc->AddRef();
    m_pclRouting.reset(clCopier.xpclCopy(clSource.m_pclRouting.get()));
    m_pclSavedRouting.reset(clCopier.xpclCopy(clSource.m_pclSavedRouting.get()));

    // Before the filters, which may look their items up in the copy.
    clCopier.__CopySimpleArrayCItem(m_clItems, clSource.m_clItems);
    clCopier.__CopySimpleArrayCItem(m_clMemoItems, clSource.m_clMemoItems);
    clCopier.__CopySimpleArrayCItem(m_clKeyItems, clSource.m_clKeyItems);
    clSource.m_clItemHash.ForEach(
        [&](const void*, void* pItem) { _xAddItemDataToHash(clCopier.xpclCopy(static_cast<CItemData*>(pItem))); });
    m_pclIdAutoItem = clCopier.xpclCopy(clSource.m_pclIdAutoItem);
    if (m_pclIdAutoItem) m_pclIdAutoItem->AddRef();
    // Unlike m_pclIdAutoItem, these pointers take no reference; they only point at items that
    // something else must keep alive.
    for (const auto pItem : {&CDataAccess::m_pclLastUsedItem, &CDataAccess::m_pclFilteredItem,
                             &CDataAccess::m_pclOriginalFilteredItem, &CDataAccess::m_pclDeactivatedFilteredItem,
                             &CDataAccess::m_pclLastParsedItem, &CDataAccess::m_pclUniqueItemQuery})
        this->*pItem = clCopier.xpclCopy(clSource.*pItem);

    m_pclQueryRecCount = clCopier.xpclShareCopy(clSource.m_pclQueryRecCount);
    // A filter may lead to the copy of another access, and that one back here.
    const bool bInNodes = piInfo->bCopyReqInNoeud();
    // Copies can nest, so the former value is put back rather than false: an inner copy that found
    // true leaves true, and the outer one goes on with its remaining filters under the same flag.
    piInfo->CopyReqInNoeud(true);
    const ScopeExit clLeaveNodes([&] { piInfo->CopyReqInNoeud(bInNodes); });
    for (const auto pFilter :
         {&CDataAccess::m_piFilter, &CDataAccess::m_piFilterLeft, &CDataAccess::m_piFilterSelectionOnly,
          &CDataAccess::m_piFilterJoinOnly, &CDataAccess::m_piSavedFilter})
        this->*pFilter = clCopier.xpclShareCopy(clSource.*pFilter);
    // Set once m_piFilter is in place, because an active flag lets other methods use m_piFilter
    // without testing it.
    m_bActiveISQLFilter = clSource.m_bActiveISQLFilter;
    m_bJoinFilterChanged = clSource.m_bJoinFilterChanged;
}

void CDataAccess::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) {
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    m_clItemHash.ForEach([&](const void*, void* pItem) {
        static_cast<CItemData*>(pItem)->vxPatchCopyContext(pclMap, pclNewReferences, false);
    });
}
