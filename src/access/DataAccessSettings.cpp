// The settings of a table and of its items, its journal switch, its triggers and its error handlers.
#include <utility>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "tablemanager/TableManager.h"
#include "tables/JournalSaveTable.h"
#include "tables/Table.h"

// The journal is taken out of the general path because switching it off must also close the open
// journal, which the parameters do not do.
int32_t CDataAccess::nSetStatus(eSTATUS eStatus, int32_t nValue) {
    if (eStatus == eSTATUS::Journal) return bSetJournal(nValue != 0, true);
    return m_pclParameters->nSetStatus(eStatus, nValue, true);
}

// For duplicates, memo and space, it sets the items, in some cases the table's own value too, and
// returns the value that held before. Other settings go directly to the parameters and the item
// name is not used.
int32_t CDataAccess::vxnSetStatus(const char* pszItem, eSTATUS eStatus, int32_t nValue, bool bNotify) {
    const bool bAll = bIsAllName(pszItem);
    const auto xSetForTable = [&] { m_pclParameters->xnSetStatus("*", eStatus, nValue, bNotify); };
    switch (eStatus) {
    case eSTATUS::Duplicates: {
        // The former value has to be read before the changes below, which may overwrite it.
        const bool bFormer = bGetDuplicatesCheck(pszItem);
        // Switching the check on for one item also switches it on for the table, while switching
        // it off for one item leaves the table's value alone.
        if (bAll || nValue == 1) xSetForTable();
        _xSetDuplicatesCheck(pszItem, nValue != 0);
        return bFormer;
    }
    case eSTATUS::Memo: {
        const _eVMEMO eFormer = eGetMemoStatus(pszItem);
        const auto eMemo = static_cast<_eVMEMO>(nValue);
        // The items come first: for an item that is no memo, _xbSetMemoStatus returns false and
        // the table's value stays. Setting No on a single memo does not reach the table either.
        if (_xbSetMemoStatus(pszItem, eMemo) && (bAll || eMemo == _eVMEMO::Yes || eMemo == _eVMEMO::Automatic))
            xSetForTable();
        return static_cast<int32_t>(eFormer);
    }
    case eSTATUS::Space: {
        const eVSPACEMANAGMENT eFormer = eGetSpace(pszItem);
        // A space setting for one item never changes the table's value, whatever the setting is.
        if (bAll) xSetForTable();
        _vxSetSpace(pszItem, static_cast<eVSPACEMANAGMENT>(nValue));
        return static_cast<int32_t>(eFormer);
    }
    default: return m_pclParameters->nSetStatus(eStatus, nValue, bNotify);
    }
}

// Chooses where the statuses of the items and the parameters of the table live. The items are
// reconnected first, one or all, and then the parameters are exchanged for the whole access, even
// when a single item was named.
void CDataAccess::xConnectStatusItemSource(const char* pszItem, eSTATUSITEMSOURCE eSource, bool bDefaults) {
    CTableManager* pclManager = pclGetTableManager();
    const auto xConnect = [&](CItemData* pclItem) {
        if (eSource == eSTATUSITEMSOURCE::User)
            pclManager->xConnectToUserStatus(pclItem);
        else
            pclManager->xConnectToNewStatus(pclItem, bDefaults);
    };
    if (bIsAllName(pszItem))
        for (CItemData* pclItem : clGetItemDatas()) xConnect(pclItem);
    else
        xConnect(xpclGetItemData(pszItem));

    using Parameters = CRef<CDataAccessParameters>;
    // These are the parameters that the table manager keeps for this name and abbreviation. They
    // are fetched for either source, because the other branch needs them to tell whether this
    // access is using them now.
    const auto pclShared =
        Parameters::Share(pclManager->xpclGetDataAccessParameters(pszGetName(), pszGetABBREVIATION(), true, true));
    if (eSource == eSTATUSITEMSOURCE::User)
        m_pclParameters = pclShared;
    else if (m_pclParameters == pclShared)
        m_pclParameters =
            Parameters::Share(pclManager->xpclGetDataAccessParameters(pszGetName(), nullptr, true, false));
}

bool CDataAccess::bGetDuplicatesCheck(const char* pszItem) const {
    // For all items the answer is the table's own status, not a summary of the items, which may
    // have been set one by one since.
    if (bIsAllName(pszItem)) return nGetStatus(eSTATUS::Duplicates) != 0;
    const CItemData* pclItem = xpclGetItemData(pszItem);
    // An item that is no unique key gives false, whatever the table's status says.
    return pclItem->bUniqueKey() && pclItem->bGetDuplicatesCheck();
}

void CDataAccess::_xSetDuplicatesCheck(const char* pszItem, bool bCheck) {
    const auto Set = [bCheck](CItemData* pclItem) {
        // Other items are passed over without an error, so the call has no effect on a named item
        // that is no unique key.
        if (pclItem->bUniqueKey()) pclItem->bSetDuplicatesCheck(bCheck);
    };
    if (!bIsAllName(pszItem)) return Set(xpclGetItemData(pszItem));
    for (CItemData* pclItem : clGetItemDatas()) Set(pclItem);
}

eVSPACEMANAGMENT CDataAccess::eGetSpace(const char* pszItem) const {
    return bIsAllName(pszItem) ? static_cast<eVSPACEMANAGMENT>(nGetStatus(eSTATUS::Space))
                               : xpclGetItemData(pszItem)->eGetSpace();
}

// Sets the items only; the table's value, which eGetSpace returns for all items, is written by
// vxnSetStatus.
void CDataAccess::_vxSetSpace(const char* pszItem, eVSPACEMANAGMENT eSpace) {
    if (bIsAllName(pszItem))
        for (CItemData* pclItem : clGetItemDatas()) pclItem->eSetSpace(eSpace);
    else
        xpclGetItemData(pszItem)->eSetSpace(eSpace);
}

_eVMEMO CDataAccess::eGetMemoStatus(const char* pszItem) const {
    if (bIsAllName(pszItem)) return static_cast<_eVMEMO>(nGetStatus(eSTATUS::Memo));
    const CItemData* pclItem = xpclGetItemData(pszItem);
    return pclItem->bMemo_() ? pclItem->eGetMemoStatus() : _eVMEMO::No;
}

// Returns whether there was a memo item to set, which vxnSetStatus uses to decide about the
// table's value. For all items it returns true even if the table has no memo.
bool CDataAccess::_xbSetMemoStatus(const char* pszItem, _eVMEMO eStatus) {
    const auto xSet = [eStatus](CItemData* pclItem) {
        CDataAccess* pclOwner = pclItem->pclGetDataAccess();
        // The memo file is activated through the access that owns the item, which may differ from
        // this one, and before the status is set: if activation throws, the status stays as it
        // was. No needs no activation.
        if (CTable* pclTable = pclOwner->pclGetTable(); pclTable && eStatus != _eVMEMO::No)
            pclTable->xActivateMemo(pclOwner);
        pclItem->xSetMemoStatus(eStatus);
    };
    if (bIsAllName(pszItem)) {
        for (CItemData* pclItem : clGetMemoItemDatas()) xSet(pclItem);
        return true;
    }
    CItemData* pclItem = xpclGetItemData(pszItem);
    if (pclItem->bMemo_()) xSet(pclItem);
    return pclItem->bMemo_();
}

bool CDataAccess::xbSetIntegrityCheckToAll(eSTATUS eStatus, bool bCheck) {
    bool bAny = false;
    // The compound assignment evaluates its right side each time, so every key is set; a
    // short-circuit "or" would stop at the first success.
    for (CItemData* pclKey : clGetKeyItemDatas()) bAny |= pclKey->bSetIntegrityCheckToAll(eStatus, bCheck);
    return bAny;
}

bool CDataAccess::xbSetIntegrityCheckToItem(const char* pszItem, eSTATUS eStatus, bool bCheck) {
    return xpclGetItemData(pszItem)->bSetIntegrityCheckToAll(eStatus, bCheck);
}

bool CDataAccess::xbSetIntegrityCheck(const char* pszItem, const char* pszLink, eSTATUS eStatus, bool bCheck) {
    return xpclGetItemData(pszItem)->xbSetIntegrityCheck(pszLink, eStatus, bCheck);
}

// ---- Journal

bool CDataAccess::bJournal() const {
    // Every condition must hold: a description with a log method, which is not that of a
    // transaction file, the status of this access, and the context's own switch. Without a
    // description the answer is false before anything else is asked.
    const CTableDesc* pclDesc = pclGetTableDesc();
    return pclDesc && pclDesc->dwLogMethod() != 0 && !pclDesc->bGetTransactionFile() &&
           nGetStatus(eSTATUS::Journal) != 0 && m_pclContext->bJournal();
}

// The journal is closed before the status is switched off. Switching on opens nothing here and
// only records the status.
bool CDataAccess::bSetJournal(bool bOn, bool bNotify) {
    if (!bOn) CloseJournal();
    return m_pclParameters->nSetStatus(eSTATUS::Journal, bOn, bNotify) != 0;
}

void CDataAccess::CloseJournal() {
    // The access owns the journal. The member is already null when the object is destroyed, and a
    // second call deletes a null pointer, which does nothing.
    delete std::exchange(m_pclJournal, nullptr);
}

// ---- Triggers and error handlers

void CDataAccess::xAddTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition, const char* pszProcedure) {
    // Triggers and error handlers belong to the parameters and not to the access. Accesses that
    // share parameters share them, and when xConnectStatusItemSource exchanges the parameters,
    // those of the new object apply.
    m_pclParameters->xAddTrigger(nCommand, ePosition, pszProcedure, m_pclContext);
}

void CDataAccess::xDeleteTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition) {
    m_pclParameters->xDeleteTrigger(nCommand, ePosition);
}

void CDataAccess::xDeActivateTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition) {
    m_pclParameters->xDeActivateTrigger(nCommand, ePosition);
}

void CDataAccess::xActivateTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition) {
    m_pclParameters->xActivateTrigger(nCommand, ePosition);
}

bool CDataAccess::xbExecuteTrigger(CContext* pclContext, uint32_t nCommand, CTriggerE::ePOSITION ePosition) {
    // The trigger runs in the context given by the caller, which need not be the one passed along
    // when it was added.
    return m_pclParameters->xbExecuteTrigger(pclContext, nCommand, ePosition);
}

void CDataAccess::xVSurErreur(uint32_t dwKinds, eONERRORTYPE eType, const char* pszName, IAppelMethode* piMethod) {
    m_pclParameters->xVSurErreur(dwKinds, eType, pszName, piMethod);
}

void CDataAccess::GetOnErrorCall(uint32_t dwKind, const _stONERRORDEF** ppstHandler) const {
    m_pclParameters->GetOnErrorCall(dwKind, ppstHandler);
}
