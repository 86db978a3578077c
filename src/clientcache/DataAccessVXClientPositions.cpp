// Saving the browse state of a server access and returning to it. A position along one item is kept by that item's
// page; a position of the whole access lists one for every item that has a page.
#include <cstring>
#include <memory>

#include "access/RecordedPositionList.h"
#include "base/Ref.h"
#include "clientcache/CachePage.h"
#include "clientcache/DataAccessVXClient.h"
#include "clientcache/RecordedPositionVXClient.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/Record.h"

namespace {

/// The options of a return that also puts back the filter kept with the position.
constexpr uint32_t RestoresFilterProperty = posopt::RestoreFilter | posopt::Internal;

bool bWholeAccess(const char* pszItem) {
    return !pszItem || !*pszItem || std::strcmp(pszItem, "*") == 0;
}

/// Made when missing. Every item value of an access has a browse position.
CCachePage* xpclPageOf(CItemData* pclItem) {
    return pclItem->pclGetLastItem()->xpclGetCachePage(true);
}

/// The positions that this kind of access makes; the context only hands an access its own.
CRecordedPositionVXClient* pclServerPosition(CRecordedPosition* pclPosition) {
    return pclPosition->veGetType() == ePOSITIONTYPE::Server ? static_cast<CRecordedPositionVXClient*>(pclPosition)
                                                             : nullptr;
}

}  // namespace

CRecordedPositionVXClient* CDataAccessVXClient::__xpclSaveItemPosition(CItemData* pclItem, uint32_t dwOptions) {
    CRecordedPositionVXClient* pclPosition = xpclPageOf(pclItem)->xpclVSauvePosition(this, dwOptions);
    pclPosition->SetFilterItemData(m_pclOriginalFilteredItem, m_pclFilteredItem);
    return pclPosition;
}

CRecordedPosition* CDataAccessVXClient::xpclVSauvePosition(const char* pszItem, uint32_t dwOptions) {
    const CCriticalScope clSection(m_clSection);
    const uint32_t dwMember = dwOptions & ~posopt::SaveItems;
    // Nobody holds the new position yet: the caller takes the first reference, as with every access.
    std::unique_ptr<CRecordedPosition> pclPosition;
    if (!bWholeAccess(pszItem)) {
        pclPosition.reset(__xpclSaveItemPosition(xpclGetAndSetLastItemData(pszItem), dwMember));
    } else {
        auto pclList = std::make_unique<CRecordedPositionList>();
        pclList->SetDataAccess(this, 0);
        pclList->SetCurrentRecordRecNum(llVNumEnr());
        for (CItemData* pclItem : clGetItemDatas()) {
            CLastItem* pclBrowse = pclItem->pclGetLastItem();
            if (!pclBrowse || !pclBrowse->bHasCachePage()) continue;
            const auto pclMember = CRef<CRecordedPosition>::Share(__xpclSaveItemPosition(pclItem, dwMember));
            pclList->xAdd(pclMember.get());
            pclMember->SetFilterProperty();
        }
        pclList->SetFilterItemData(m_pclOriginalFilteredItem, m_pclFilteredItem);
        pclList->SetFilterProperty();
        pclPosition = std::move(pclList);
    }
    if (dwOptions & posopt::SaveItems) pclPosition->SaveItemValues();
    return pclPosition.release();
}

void CDataAccessVXClient::__SetFilterFromPosition(const CRecordedPosition* pclPosition) {
    pclPosition->GetFilterItemData(&m_pclOriginalFilteredItem, &m_pclFilteredItem);
    if (!m_pclOriginalFilteredItem) return;
    if (CLastItem* pclBrowse = m_pclOriginalFilteredItem->pclGetLastItem(); pclBrowse && pclBrowse->bHasCachePage())
        pclBrowse->xpclGetCachePage(false)->SetFilterActivation(true);
    __MarkAllPages(false, true);
}

void CDataAccessVXClient::xVRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) {
    if (!pclPosition) return;
    const CCriticalScope clSection(m_clSection);
    if (pclPosition->bCopyExist()) dwOptions |= posopt::Keep;
    if (pclPosition->bItemValuesSaved()) dwOptions |= posopt::ItemsSaved;
    const bool bFilter = dwOptions & posopt::RestoreFilter;

    if (pclPosition->veGetType() != ePOSITIONTYPE::List) {
        CRecordedPositionVXClient* pclSaved = pclServerPosition(pclPosition);
        if (!pclSaved || !pclSaved->pclGetItemData()) return;
        CItemData* pclItem = pclSaved->pclGetItemData();
        if (bFilter) __xVDesactiveFiltreLocal();
        xpclPageOf(pclItem)->xVRetourPosition(pclSaved, dwOptions, true);
        m_pclLastUsedItem = pclItem;
        m_pclLastParsedItem = pclItem;
        if (bFilter) {
            if (pclSaved->bActiveFilter())
                pclItem->ActivateFilter();
            else
                pclItem->DeactivateFilter();
            __SetFilterFromPosition(pclSaved);
        }
    } else {
        if (bFilter) __xVDesactiveFiltreLocal();
        for (int32_t i = 0; i < pclPosition->nGetNumPosition(); ++i) {
            CRecordedPosition* pclMember = pclPosition->pclGetPosition(i);
            CRecordedPositionVXClient* pclSaved = pclServerPosition(pclMember);
            if (!pclSaved || !pclSaved->pclGetItemData()) continue;
            CItemData* pclItem = pclSaved->pclGetItemData();
            xpclPageOf(pclItem)->xVRetourPosition(pclSaved, dwOptions | posopt::SaveItems, false);
            if (bFilter) {
                if (pclSaved->bActiveFilter())
                    pclItem->ActivateFilter();
                else
                    pclItem->DeactivateFilter();
            }
        }
        if (bFilter) __SetFilterFromPosition(pclPosition);
        const int64_t llRecord = pclPosition->llGetRecNum();
        if (llRecord != recnum::None) {
            if (dwOptions & posopt::ItemsSaved) {
                __xNeedRecords();
                m_pclCurrentRecord->SetRecNum(llRecord);
                m_pclOriginalRecord->SetRecNum(llRecord);
                SetVEnDehors(false);
            } else {
                xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
            }
        } else {
            SetVEnDehors(true);
            SetVTrouve(false);
        }
    }
    if (dwOptions & RestoresFilterProperty && pclPosition->pclGetDataAccess()) pclPosition->RestaureFilterProperty();
    if (pclPosition->bItemValuesSaved()) pclPosition->RestoreRecords();
}

void CDataAccessVXClient::xVLiberePosition(CRecordedPosition*) {
    // The caller releases the position, and its last holder has the server free its object.
}
