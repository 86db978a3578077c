// What tells two descriptions apart, and what it takes to bring a file from one to the other.
#include <algorithm>

#include "analysis/TableDesc.h"
#include "base/XError.h"
#include "context/Context.h"
#include "index/FTDesc.h"
#include "items/Item.h"
#include "items/RecordVX.h"
#include "tables/Upgrade.h"

namespace {

bool bDiffers(CXError* pclError, const char* pszWhat) {
    if (pclError) pclError->AddDebugMessageNoFormat(pszWhat);
    return false;
}

bool bMissing(CXError* pclError, const CItem* pclItem) {
    if (pclError && pclItem) pclError->AddUserMessage(err::ItemMissingInOther, pclItem->pszGetName());
    return false;
}

bool bSameItem(const CItem* pclItem, const CItem* pclOther, uint32_t dwOptions, CXError* pclError) {
    if (!pclItem || !pclOther) return pclItem == pclOther || bMissing(pclError, pclItem ? pclItem : pclOther);
    if (!pclItem->bHasSameDescriptionAs(pclOther, dwOptions, pclError)) return false;
    if ((dwOptions & itemcompare::IgnoreLayout) || !pclItem->bIsKey() || !pclOther->bIsKey() ||
        pclItem->nGetKeySize() == pclOther->nGetKeySize())
        return true;
    if (pclError) pclError->AddUserMessage(err::ItemKeyDiffers, pclItem->pszGetName());
    return false;
}

bool bSameLocale(const char* pszFirst, const char* pszSecond) {
    return STR_nCompare(pszFirst ? pszFirst : "", pszSecond ? pszSecond : "", strmode::IgnoreCase) == 0;
}

bool bTakesCreationLocale(const CItem& clItem) {
    return clItem.bUnicode_() && (bSameLocale(clItem.pszGetUnicodeLocale(), CItem::CreationLocale) ||
                                  bSameLocale(clItem.pszGetDescribedUnicodeLocale_(), CItem::CreationLocale));
}

/// Leaves alone an item that has the locale already: others may be using it.
void ResolveLocale(CItem& clItem, const char* pszLocale) {
    CItem clForm;
    clForm.SetUnicodeLocaleTransforme(pszLocale);
    if (bSameLocale(clItem.pszGetUnicodeLocale(), clForm.pszGetUnicodeLocale())) return;
    clItem.SetDescribedUnicodeLocale(CItem::CreationLocale);
    clItem.SetUnicodeLocale(clForm.pszGetUnicodeLocale());
    clItem.FreeCollator();
}

/// Marks what an item's own comparison does not look at.
void MarkItemChanges(CUpgrade& clPlan, const CItem& clNew, const CItem& clOld) {
    if (!clNew.bIsComposedKey() && clNew.nGetOffset() != clOld.nGetOffset()) clPlan.UpgradeRecord();
    if (clNew.bNullDefaultValue() != clOld.bNullDefaultValue()) clPlan.UpgradeHeader();

    const bool bLocaleDiffers =
        clNew.bUnicode_() && !bSameLocale(clNew.pszGetUnicodeLocale(), clOld.pszGetUnicodeLocale());
    if (bLocaleDiffers) clPlan.UpgradeHeader();
    if (clNew.bIsKey() &&
        (bLocaleDiffers || clNew.nGetKeyIndice() != clOld.nGetKeyIndice() ||
         clNew.nGetKeySize() != clOld.nGetKeySize() || clNew.eGetAnalysisType() != clOld.eGetAnalysisType() ||
         (clNew.nGetScale() != clOld.nGetScale() && clNew.eGetType() == eITEMTYPE::Decimal)))
        clPlan.UpgradeIndex();
}

bool bFullTextItemsChanged(const CTableDesc& clNew, const CTableDesc& clOld) {
    for (uint32_t nIndex = 0; nIndex < clNew.nGetNumFTIndex(); ++nIndex) {
        const CFTDesc& clIndex = *clNew.pclGetFTDesc(nIndex);
        for (uint32_t n = 0; n < clIndex.nGetNumItems(); ++n) {
            const char* pszItem = clIndex.pszGetItem(n);
            if (!bSameItem(clNew.pclGetItem(pszItem), clOld.pclGetItem(pszItem),
                           itemcompare::IgnoreLayout | itemcompare::IgnoreKeyWords, nullptr))
                return true;
        }
    }
    return false;
}

void MarkSettingChanges(CUpgrade& clPlan, const CTableDesc& clNew, const CTableDesc& clOld) {
    const auto bChanged = [&](auto pfnGet) { return (clNew.*pfnGet)() != (clOld.*pfnGet)(); };
    const bool bEverything =
        bChanged(&CTableDesc::bGetHugeFile) || bChanged(&CTableDesc::eGetFormat) || bChanged(&CTableDesc::bGetSecure);
    const bool bSpace = bChanged(&CTableDesc::bGetSpace);
    const bool bIndexFiles = bEverything || bSpace || bChanged(&CTableDesc::eGetNdxCryptMethod);

    if (bEverything || bSpace || bChanged(&CTableDesc::eGetFicCryptMethod)) clPlan.UpgradeRecord();
    if (bIndexFiles && clNew.nGetNumKeys() > 0) clPlan.UpgradeIndex();
    if (bIndexFiles && clNew.nGetNumFTIndex() > 0) clPlan.UpgradeFTX();
    if ((bEverything || bChanged(&CTableDesc::eGetMmoCryptMethod) || bChanged(&CTableDesc::eGetMmoPackMethod)) &&
        clNew.nGetNumMemos() > 0)
        clPlan.UpgradeMemo();
    if (bChanged(&CTableDesc::bGetNullSupported)) clPlan.UpgradeNullSupport();
    if (bSpace && clNew.bGetSpace()) clPlan.SetAddSpace(true);
    if (bSpace && !clNew.bGetSpace()) clPlan.SetDeleteSpace(true);
}

/// The settings as they are described, without what a run adds to them.
std::string sDescribedForm(stTableSettings stSettings) {
    stSettings.dwFlags &= tableflag::OfFile;
    for (auto* pstPath : {&stSettings.stSaveTablePath, &stSettings.stOperationTablePath, &stSettings.stLogBackupPath,
                          &stSettings.stReplicationPath})
        pstPath->sCurrent = "";
    CRZBuffer clBuffer;
    stSettings.xWrite(clBuffer);
    return {reinterpret_cast<const char*>(clBuffer.pbyGetUncodedBuffer()), clBuffer.dwGetSizeDirect()};
}

}  // namespace

bool CTableDesc::bHasSameDescriptionAs(const CTableDesc* pclOther, uint32_t dwOptions, CXError* pclError) const {
    if (!pclOther) return false;
    const bool bLayout = !(dwOptions & itemcompare::IgnoreLayout);
    const uint32_t dwItemOptions = (dwOptions & ~tablecompare::Settings) | (bLayout ? 0 : itemcompare::IgnoreKeyWords);

    bool bSame = nGetNumItems() == pclOther->nGetNumItems();
    for (uint32_t n = 0; n < std::max(nGetNumItems(), pclOther->nGetNumItems()) && (bSame || pclError); ++n)
        bSame &= bSameItem(pclGetItem(n), pclOther->pclGetItem(n), dwItemOptions, pclError);

    if (bLayout && m_nRecordSize != pclOther->m_nRecordSize) bSame = bDiffers(pclError, "The record sizes differ.");
    if (bLayout && !__bHasSameFullTextAs(*pclOther)) bSame = bDiffers(pclError, "The full-text indexes differ.");
    if ((dwOptions & tablecompare::Settings) && !__bHasSameSettingsAs(*pclOther))
        bSame = bDiffers(pclError, "The settings of the files differ.");
    return bSame;
}

bool CTableDesc::__bHasSameSettingsAs(const CTableDesc& clOther) const {
    const auto tieSettings = [](const CTableDesc& cl) {
        return std::tuple(cl.m_dwFlags & tableflag::OfFile, cl.eGetFormat(), cl.eGetFicCryptMethod(),
                          cl.eGetNdxCryptMethod(), cl.eGetMmoCryptMethod(), cl.eGetMmoPackMethod(), cl.dwLogMethod(),
                          cl.eGetReplicat());
    };
    return tieSettings(*this) == tieSettings(clOther);
}

bool CTableDesc::__bHasSameFullTextAs(const CTableDesc& clOther) const {
    return std::ranges::equal(m_apclFTDescs, clOther.m_apclFTDescs, [](const auto& pclFirst, const auto& pclSecond) {
        return pclFirst->bHasSameDescriptionAs(*pclSecond);
    });
}

bool CTableDesc::bHasCompatibleDescription(const CTableDesc* pclOther, CXError* pclError) const {
    return std::ranges::all_of(pclOther->m_astItems, [&](const stItemSlot& stOther) {
        if (!stOther.pclItem) return true;
        const CItem* pclItem = pclGetItem(stOther.pclItem->pszGetName());
        return pclItem ? pclItem->bHasCompatibleDescription(stOther.pclItem, pclError)
                       : bMissing(pclError, stOther.pclItem);
    });
}

void CTableDesc::xBuildUpgrade(CUpgrade* pclPlan, const CTableDesc* pclOld, const char*) const {
    // An upgrade in place stores this description too, beside an index that was sorted under the old locale.
    __ApplyCreationLocale(pclOld, nullptr);

    for (const stItemSlot& stSlot : m_astItems) {
        if (!stSlot.pclItem) continue;
        const CItem* pclOldItem = pclOld->pclGetItem(stSlot.pclItem->pszGetName());
        if (!pclOldItem && stSlot.pclItem->bIsComposedKey()) {
            pclPlan->UpgradeIndex();  // It has no bytes in the records.
            continue;
        }
        stSlot.pclItem->xBuildUpgrade(pclPlan, pclOldItem);
        if (pclOldItem) MarkItemChanges(*pclPlan, *stSlot.pclItem, *pclOldItem);
    }
    for (const stItemSlot& stOld : pclOld->m_astItems) {
        if (!stOld.pclItem || pclGetItem(stOld.pclItem->pszGetName())) continue;
        if (!stOld.pclItem->bIsComposedKey()) pclPlan->UpgradeRecord();
        if (stOld.pclItem->bIsKey()) pclPlan->UpgradeIndex();
        if (stOld.pclItem->bMemo()) pclPlan->UpgradeMemo();
    }

    const uint32_t nRoom = pclOld->nGetStoredRoom();
    if (m_nRecordSize != pclOld->m_nRecordSize || m_nStoredItems != pclOld->m_nStoredItems ||
        (nRoom != 0 && xnGetStoredSize() > nRoom))
        pclPlan->UpgradeRecord();
    if (!__bHasSameFullTextAs(*pclOld) || bFullTextItemsChanged(*this, *pclOld)) pclPlan->UpgradeFTX();
    MarkSettingChanges(*pclPlan, *this, *pclOld);
    if (sDescribedForm(__stGetSettings()) != sDescribedForm(pclOld->__stGetSettings()) ||
        (m_pclDefaultRecord && pclOld->m_pclDefaultRecord &&
         !m_pclDefaultRecord->bSameContent(pclOld->m_pclDefaultRecord.get(), true)))
        pclPlan->UpgradeHeader();

    if (nGetNumKeys() > 0) pclPlan->NewTableWithIndex();
    if (nGetNumFTIndex() > 0) pclPlan->NewTableWithFTIndex();
    if (nGetNumMemos() > 0) pclPlan->NewTableWithMemo();
    if (pclOld->nGetNumKeys() > 0) pclPlan->OldTableWithIndex();
    if (pclOld->nGetNumFTIndex() > 0) pclPlan->OldTableWithFTIndex();
    if (pclOld->nGetNumMemos() > 0) pclPlan->OldTableWithMemo();
    pclPlan->CheckOption();
}

void CTableDesc::UpdateUnicodeLanguage(CContext* pclContext) {
    __ApplyCreationLocale(nullptr, pclContext);
}

void CTableDesc::InitLocaleForUpgrade(const CTableDesc* pclOld, CContext* pclContext) {
    __ApplyCreationLocale(pclOld, pclContext);
}

void CTableDesc::__ApplyCreationLocale(const CTableDesc* pclOld, CContext* pclContext) const {
    for (const stItemSlot& stSlot : m_astItems) {
        if (!stSlot.pclItem || !bTakesCreationLocale(*stSlot.pclItem)) continue;
        const CItem* pclOldItem = pclOld ? pclOld->pclGetItem(stSlot.pclItem->pszGetName()) : nullptr;
        if (pclOldItem && pclOldItem->bUnicode_())
            ResolveLocale(*stSlot.pclItem, pclOldItem->pszGetUnicodeLocale());
        else if (pclContext)
            ResolveLocale(*stSlot.pclItem, pclContext->pszGetCreateLocale());
    }
}
