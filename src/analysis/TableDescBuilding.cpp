// Descriptions that come from a program, from another description or from a driver.
#include <algorithm>
#include <memory>

#include "analysis/TableDesc.h"
#include "index/FTDesc.h"
#include "items/Item.h"
#include "items/RecordVX.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"

namespace {

constexpr char DefaultExtension[] = ".fic";

struct stReleaseExternal {
    void operator()(INAItemDescription* piItem) const { piItem->nExternalRelease(); }
};
using NativeItem = std::unique_ptr<INAItemDescription, stReleaseExternal>;

/// The order and the text options of a driver's key (-1), or of one of its components (from 1).
uint16_t wOptionsOf(const INAItemDescription& clKey, int32_t nComponent) {
    return (clKey.bGetDescendant(nComponent) ? keyword::Descending : keyword::Ascending) |
           (clKey.bGetIgnoreCase(nComponent) ? keyword::IgnoreCase : 0) |
           (clKey.bGetIgnorePunctuation(nComponent) ? keyword::IgnorePunctuation : 0) |
           (clKey.bGetIgnoreAccent(nComponent) ? keyword::IgnoreAccents : 0);
}

CRef<CItem> xpclItemFromDriver(const CTableDesc& clTable, INAItemDescription& clNative) {
    auto pclItem = MakeRef<CItem>();
    pclItem->xSetDescription(&clTable, &clNative, nullptr);
    if (clNative.bIsKey()) {
        const uint16_t wKind = clNative.bPrimary()  ? keyword::Primary
                               : clNative.bUnique() ? keyword::Unique
                                                    : keyword::Duplicates;
        pclItem->SetKeyType(wKind | wOptionsOf(clNative, -1));
        if (pclItem->bMemo()) pclItem->SetKeySize(clNative.nGetKeySize());
    }
    if (!clNative.bIsComposedKey()) {
        pclItem->SetComponent(0, pclItem.get(), pclItem->wGetKeyType());
        return pclItem;
    }

    pclItem->SetComposed(true);
    pclItem->SetAnalysisType(eVXTYPES::Binary);
    pclItem->SetKeySize(0);
    for (int32_t n = 1; n <= static_cast<int32_t>(clNative.nGetNumComponents()); ++n) {
        const NativeItem piComponent(clNative.piGetItemComponent(n));
        const char* pszName = piComponent ? piComponent->pszGetName() : "";
        CItem* pclComponent = clTable.pclGetItem(pszName);
        if (!pclComponent) xThrowError(family::TableDesc, 4, err::ItemUnknown, pszName, clTable.pszGetLogicalName());
        pclItem->SetComponent(n - 1, pclComponent, wOptionsOf(clNative, n));
    }
    return pclItem;
}

/// Numbers the items from 0 again, in the same logical order.
void CloseLogicalGaps(CTableDesc& clTable) {
    std::vector<CItem*> apclItems;
    for (uint32_t n = 0; n < clTable.nGetNumItems(); ++n)
        if (CItem* pclItem = clTable.pclGetItem(n)) apclItems.push_back(pclItem);
    std::ranges::stable_sort(apclItems, {}, &CItem::nGetLogicalIndice);
    for (uint32_t n = 0; n < apclItems.size(); ++n) apclItems[n]->SetLogicalIndice(n);
}

}  // namespace

void CTableDesc::xInitDefaultDescription(const char* pszName) {
    xSetLogicalName(pszName);
    xSetPhysicalName(pszName);
    xSetExtension(DefaultExtension);
}

void CTableDesc::xCheckDescription() const {
    if (m_stSettings.sLogicalName.bEstVide()) xThrowError(family::TableDesc, 5, err::FileNameEmpty);
    if (m_astItems.empty()) xThrowError(family::TableDesc, 6, err::InvalidOption);
}

void CTableDesc::xCheckNewItemDescription(const CItem* pclItem) const {
    if (!pclGetItem(pclItem->pszGetName())) return;
    CXError clError = clMakeError(family::TableDesc, 7, err::InvalidOption);
    clError.AddInfo(EIT_ITEMNAME, pclItem->pszGetName());
    throw clError;
}

void CTableDesc::xCheckNewFTIndexDescription(const CFTDesc* pclIndex) const {
    for (const CRef<CFTDesc>& pclOther : m_apclFTDescs)
        if (STR_nCmpLogiqueAnsiFast(pclOther->pszGetName(), pclIndex->pszGetName()) == 0)
            xThrowError(family::TableDesc, 8, err::FullTextIndexExists, pclIndex->pszGetName(), pszGetLogicalName());

    for (uint32_t n = 0; n < pclIndex->nGetNumItems(); ++n) {
        const char* pszItem = pclIndex->pszGetItem(n);
        const CItem* pclItem = pclGetItem(pszItem);
        if (!pclItem) xThrowError(family::TableDesc, 9, err::ItemUnknown, pszItem, pszGetLogicalName());
        if (!pclItem->bLiteralAll_() && !pclItem->bMemo())
            xThrowError(family::TableDesc, 10, err::FullTextItemNotText, pszItem, pszGetLogicalName());
    }
}

void CTableDesc::xCompleteDescription() {
    __CompleteNames();
    xCreateDefaultRecord();
}

void CTableDesc::__CompleteNames() {
    if (m_stSettings.sPhysicalName.bEstVide()) xSetPhysicalName(pszGetLogicalName());
    if (m_stSettings.sExtension.bEstVide()) xSetExtension(DefaultExtension);
    if (m_stSettings.sDirectory.bEstVide()) xSetDefaultDirectory(".");
}

void CTableDesc::xCopyDescription(const CTableDesc* pclSource) {
    __SetSettings(pclSource->__stGetSettings());
    m_sCaption = pclSource->m_sCaption;
    m_sRZD5Name = pclSource->m_sRZD5Name;
    m_sInitialRZD5Name = pclSource->m_sInitialRZD5Name;
    m_sName55 = pclSource->m_sName55;
    m_sRZD5Password = pclSource->m_sRZD5Password;
    SetFileGUID(pclSource->clGetFileGUID());
    SetConnection(pclSource->pclGetConnection());
}

/// Fills this empty description. `fnCopy` gives the copy of an item, or null to leave it
/// out, which only a composite key may be.
template <class ItemCopier>
void CTableDesc::__xCopyContent(const CTableDesc& clSource, ItemCopier fnCopy) {
    xCopyDescription(&clSource);
    m_sAliasedLogicalName = clSource.m_sAliasedLogicalName;
    m_nWrittenType = clSource.m_nWrittenType;
    m_nStoredRoom = clSource.m_nStoredRoom;
    m_pclSource = clSource.m_pclSource;

    for (uint32_t nRank = 0; nRank < clSource.nGetNumItems(); ++nRank) {
        const CItem* pclItem = clSource.pclGetItem(nRank);
        const auto pclCopy = CRef<CItem>::Share(pclItem ? fnCopy(pclItem) : nullptr);
        if (pclItem && !pclCopy) continue;
        if (pclCopy) pclCopy->SetNullFlagIndice(static_cast<int32_t>(pclItem->nGetNullFlagIndice()));
        __xAppendAsItIs(pclCopy.get());
        m_astItems.back().dwSetting = clSource.dwGetItemSetting(nRank);
        for (const stAlias& stOther : clSource.m_astAliases)
            if (stOther.pclItem == pclItem) m_astAliases.push_back({stOther.sAlias, pclCopy.get()});
    }
    m_nStoredItems = clSource.m_nStoredItems;
    m_nRecordSize = clSource.m_nRecordSize;

    for (const CRef<CFTDesc>& pclIndex : clSource.m_apclFTDescs) xAddFT(new CFTDesc(*pclIndex));
    if (clSource.m_pclDefaultRecord) {
        m_pclDefaultRecord = __xpclNewRecord();
        m_pclDefaultRecord->vxClone(clSource.m_pclDefaultRecord.get(), recordclone::Values);
    }
}

void CTableDesc::xTransferDescription(const CTableDesc* pclSource, int) {
    __xCopyContent(*pclSource,
                   [&](const CItem* pclItem) { return pclItem->xpclGetClone(this, itemclone::KeepSource, true); });
}

CTableDesc* CTableDesc::xpclGetClone(uint32_t dwOptions, bool bKeepReadOnly) const {
    auto pclClone = std::make_unique<CTableDesc>();
    pclClone->__xCopyContent(*this, [&](const CItem* pclItem) -> CItem* {
        // A composite key that is no longer a key would be an item without bytes.
        if (pclItem->bIsComposedKey() && (dwOptions & itemclone::NoKey)) return nullptr;
        return pclItem->xpclGetClone(pclClone.get(), dwOptions, bKeepReadOnly);
    });
    if (pclClone->nGetNumItems() < nGetNumItems()) CloseLogicalGaps(*pclClone);
    pclClone->m_bReadOnly = bKeepReadOnly && m_bReadOnly;
    return pclClone.release();
}

void CTableDesc::vxCopyContext(CContext* pclContext, CTableDesc* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions) {
    xRegisterCopy(pclMap, pclSource, this);
    __xCopyContent(*pclSource, [&](const CItem* pclItem) {
        return const_cast<CItem*>(xpclCopyOf(pclItem, pclContext, pclMap, piInfo, dwOptions));
    });
    SetConnection(xpclCopyOf(pclSource->pclGetConnection(), pclContext, pclMap, piInfo, dwOptions));
    m_bReadOnly = pclSource->m_bReadOnly;
}

CTableDesc* CTableDesc::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                         uint32_t dwOptions) {
    auto pclCopy = std::make_unique<CTableDesc>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

CTableDesc* CTableDesc::xpclGetTableDesc(INADataSourceDescription* piSource, CNAVXConnectionDescription* pclConnection,
                                         const char* pszName) {
    auto pclTable = std::make_unique<CTableDesc>();
    pclTable->xSetLogicalName(pszName ? pszName : piSource->pszGetLogicalName());
    pclTable->xSetPhysicalName(piSource->pszGetPhysicalName());
    pclTable->xSetExtension(piSource->pszGetExtension());
    pclTable->xSetDBTableName(piSource->pszGetDBTableName());
    pclTable->SetType(eDATATYPE::Native);
    pclTable->SetConnection(pclConnection);
    pclTable->SetNullSupported(true);

    std::vector<NativeItem> apiItems;
    for (uint32_t n = 0; n < piSource->nGetNumItems(); ++n)
        if (NativeItem piItem{piSource->piNAGetItem(n)}) apiItems.push_back(std::move(piItem));
    std::ranges::stable_sort(apiItems, {}, [](const NativeItem& piItem) {
        return std::pair(piItem->bIsComposedKey(), piItem->nGetPhysicalIndice());
    });
    for (const NativeItem& piItem : apiItems) pclTable->xAddItem(xpclItemFromDriver(*pclTable, *piItem).get(), true);

    // Values and null flags pass to and from the driver as blocks, so its layout is the one that counts.
    pclTable->m_nRecordSize = 0;
    pclTable->__xnReserveBytes(0, piSource->nGetDiskRecordSize());
    for (uint32_t n = 0; n < apiItems.size(); ++n) {
        CItem* pclItem = pclTable->pclGetItem(n);
        pclItem->SetPhysicalIndice(apiItems[n]->nGetPhysicalIndice());
        if (pclItem->bIsComposedKey()) continue;
        pclItem->SetNullFlagIndice(static_cast<int32_t>(pclItem->nGetPhysicalIndice()));
        pclItem->SetItemSize(apiItems[n]->nGetItemSize());
        pclItem->SetOffset(pclTable->__xnReserveBytes(apiItems[n]->nGetOffset(0), pclItem->nGetTotalSize()));
    }
    pclTable->xCreateDefaultRecord();
    return pclTable.release();
}
