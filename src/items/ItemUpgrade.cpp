/*
 * Compares the new description of an item with its old one and marks on a plan what has to be
 * redone: the record, the index, the memo or the header. An item without an old description marks
 * what it needs by itself. Otherwise the two are paired by physical index, and each kind of
 * difference marks its own part, so one change can mark several. Both items stay unchanged; the
 * plan alone carries the result.
 */
#include "items/Item.h"
#include "tables/Upgrade.h"

namespace {

// Components are compared place by place, so A+B against B+A is a change. For a simple key the
// count is enough, because the caller compares m_wKeyType itself.
bool bSameComponents(const CItem& clNew, const CItem& clOld) {
    if (clNew.nGetNumComponents() != clOld.nGetNumComponents()) return false;
    if (!clNew.bIsComposedKey()) return true;
    for (uint32_t i = 0; i < clNew.nGetNumComponents(); ++i)
        if (clNew.wGetKeyType(i) != clOld.wGetKeyType(i) ||
            !clNew.pclGetComponent(i)->bHasSameDescriptionAs(clOld.pclGetComponent(i), 0, nullptr))
            return false;
    return true;
}

}  // namespace

void CItem::xBuildUpgrade(CUpgrade* pclPlan, const CItem* pclOld) const {
    if (!pclOld) {
        pclPlan->UpgradeRecord();
        if (bIDAuto()) pclPlan->NewTableWithNewIDAuto(static_cast<int32_t>(m_nPhysicalIndice));
        if (bIsKey()) pclPlan->UpgradeIndex();
        if (bMemo_()) pclPlan->UpgradeMemo();
        return;
    }
    pclPlan->xUpgradeItem(m_nPhysicalIndice, pclOld->m_nPhysicalIndice);

    const bool bMoved = m_eCategory != pclOld->m_eCategory || m_nPhysicalIndice != pclOld->m_nPhysicalIndice;
    const bool bResized = m_nItemSize != pclOld->m_nItemSize;
    const bool bRescaled = m_eCategory == eITEMTYPE::Decimal &&
                           (m_nIntegerPart != pclOld->m_nIntegerPart || m_nDecimalPart != pclOld->m_nDecimalPart);
    // The exclusive or leaves just the flags that differ, so a mask picks out the changes that
    // matter.
    const uint32_t dwChangedFlags = m_dwFlags ^ pclOld->m_dwFlags;

    if (bMoved || bResized || bRescaled || m_nDimension != pclOld->m_nDimension) pclPlan->UpgradeRecord();
    // A new scale can change the values, and with them the keys.
    if (((bMoved || bResized || bRescaled) && (bIsKey() || pclOld->bIsKey())) || m_wKeyType != pclOld->m_wKeyType ||
        !bSameComponents(*this, *pclOld))
        pclPlan->UpgradeIndex();
    // A memo on either side is enough, so an item that stops being a memo counts too.
    if ((bMoved && (bMemo_() || pclOld->bMemo_())) || (dwChangedFlags & FlagThumbnail) ||
        m_tabThumbnails != pclOld->m_tabThumbnails)
        pclPlan->UpgradeMemo();
    if (m_eStorageType != pclOld->m_eStorageType || STR_nUpCompare(pszGetName(), pclOld->pszGetName()) != 0 ||
        m_nLogicalIndice != pclOld->m_nLogicalIndice || m_wFlags != pclOld->m_wFlags ||
        (dwChangedFlags & (FlagVisibleEndUser | FlagLogKey)))
        pclPlan->UpgradeHeader();
}
