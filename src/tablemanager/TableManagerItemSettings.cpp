// Which settings an item of an access follows: those of its table in the context, or settings of its own.
#include "access/SnapShot.h"
#include "analysis/TableDesc.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Link.h"
#include "items/StatusItem.h"
#include "tablemanager/TableManager.h"

namespace {

/// The table of a query's or a view's item is that of its source.
bool bHasSignificantSpaces(CItemData& clItem) {
    CDataAccess* pclAccess = clItem.pclGetDataAccess();
    if (pclAccess->eGetAccessType() == eDATAACCESSTYPE::SnapShot)
        if (CDataAccess* pclSource = static_cast<CSnapShot*>(pclAccess)->vpclGetSourceDataAccess())
            if (const CItemData* pclInSource = pclSource->pclGetItemData(clItem.pclGetItem()->pszGetName()))
                pclAccess = pclInSource->pclGetDataAccess();
    return pclAccess->vbGetSpace();
}

}  // namespace

void CTableManager::xConnectToUserStatus(CItemData* pclItem) {
    const CCriticalScope clSection(*this);
    const Text pszTable = pclItem->pclGetDataAccess()->pszGetName();
    const Text pszItem = pclItem->pclGetItem()->pszGetName();
    bool bCreated = false;
    CStatusItem* pclStatus =
        xpclGetDataAccessParameters(pszTable, nullptr, true, true)->xpclGetStatusItem(pszItem, false, true, &bCreated);
    CItemManagment* pclShared = pclStatus->pclGetItemManagment();
    if (bCreated) {
        pclStatus->xInit(pclItem);
        __SetDefaultItemSettings(pclItem, pclShared);
    } else {
        pclStatus->xReinit(pclItem);
    }
    __xUseOwnLinks(pclItem, pclShared, false);

    CItemManagment* pclFormer = pclItem->pclSetItemManagment(pclShared);
    if (pclFormer != pclShared) UnconnectItemManagment(pszTable, pszItem, pclFormer);
}

void CTableManager::xConnectToNewStatus(CItemData* pclItem, bool bDefaults) {
    const CCriticalScope clSection(*this);
    const Text pszTable = pclItem->pclGetDataAccess()->pszGetName();
    const Text pszItem = pclItem->pclGetItem()->pszGetName();
    const CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszTable, nullptr, false, true);
    CStatusItem* pclStatus = !bDefaults && pclParameters ? pclParameters->pclFindStatusItem(pszItem) : nullptr;

    auto pclOwn = MakeRef<CItemManagment>();
    pclOwn->pclGetManagmentLink()->xInit(pclItem, false);
    __xUseOwnLinks(pclItem, pclOwn.get(), true);
    if (pclStatus)
        pclOwn->CopyStatus(pclStatus->pclGetItemManagment());
    else
        __SetDefaultItemSettings(pclItem, pclOwn.get());
    UnconnectItemManagment(pszTable, pszItem, pclItem->pclSetItemManagment(pclOwn.pclDetach()));
}

// Shared settings lie inside their status item, and are never counted.
void CTableManager::UnconnectItemManagment(Text, Text, CItemManagment* pclManagment) {
    if (pclManagment && pclManagment->dwGetRef() > 0) pclManagment->dwRelease();
}

void CTableManager::__xUseOwnLinks(CItemData* pclItem, CItemManagment* pclManagment, bool bCopies) {
    using eCOPYTYPE = ILinkE::eCOPYTYPE;
    const CItem* pclDescribed = pclItem->pclGetItem();
    if (!pclDescribed->bIsKey()) return;
    const auto xpclOwn = [&](CLink* pclLink, eCOPYTYPE eSide) {
        CLink* pclHeld = __xpclGetOwnLink(pclLink, pclItem->pclGetDataAccess()->pszGetName(), eSide);
        return bCopies ? MakeRef<CLink>(pclHeld, pclHeld->eGetCopyType()) : CRef<CLink>::Share(pclHeld);
    };
    CManagmentLink* pclLinks = pclManagment->pclGetManagmentLink();
    if (CLink* pclLink = pclDescribed->pclGetPrimaryLink())
        pclLinks->SetPrimaryLink(xpclOwn(pclLink, eCOPYTYPE::Foreign).get());
    for (uint32_t n = 0; n < pclDescribed->nGetNumForeignLink(); ++n)
        pclLinks->SetForeignLink(xpclOwn(pclDescribed->pclGetForeignLink(n), eCOPYTYPE::Primary).get());

    // The description is the shared table's, as the context that opened the table first described it at that time: a
    // link that this context describes on the item, since then or only here, is checked as well.
    const CTableDesc* pclKnown = __pclGetTableDesc(pszGetOriginalName(pclItem->pclGetDataAccess()->pszGetName()));
    const CItem* pclKnownItem = pclKnown ? pclKnown->pclGetItem(pclDescribed->pszGetName()) : nullptr;
    if (!pclKnownItem || pclKnownItem == pclDescribed) return;
    if (CLink* pclLink = pclKnownItem->pclGetPrimaryLink())
        pclLinks->AddLink(xpclOwn(pclLink, eCOPYTYPE::Foreign).get(), true);
    for (uint32_t n = 0; n < pclKnownItem->nGetNumForeignLink(); ++n)
        pclLinks->AddLink(xpclOwn(pclKnownItem->pclGetForeignLink(n), eCOPYTYPE::Primary).get(), false);
}

void CTableManager::__SetDefaultItemSettings(CItemData* pclItem, CItemManagment* pclManagment) {
    const CDataAccessParameters* pclOwn =
        xpclGetDataAccessParameters(pclItem->pclGetDataAccess()->pszGetName(), nullptr, false, true);
    const CDataAccessParameters& clTable = pclOwn ? *pclOwn : m_clDefaultParameters;

    pclManagment->bSetDuplicatesCheck(pclItem->pclGetItem()->bUnique() && clTable.nGetStatus(eSTATUS::Duplicates) != 0);
    pclManagment->eSetMemoManagment(_eVMEMO{clTable.nGetStatus(eSTATUS::Memo)});
    pclManagment->eSetSpace(bHasSignificantSpaces(*pclItem) ? eVSPACEMANAGMENT{clTable.nGetStatus(eSTATUS::Space)}
                                                            : eVSPACEMANAGMENT::None);
    pclManagment->dwSetCachePageMinManagment(clTable.nGetStatus(eSTATUS::Cache));
    pclManagment->dwSetCachePageMaxManagment(clTable.nGetStatus(eSTATUS::CacheHalfPage));
    pclManagment->dwSetCachePageSizeManagment(clTable.nGetStatus(eSTATUS::CachePageSize));
}
