// The lists of a file's items, keys and full-text indexes.
#include "analysis/TableDesc.h"
#include "index/FTDesc.h"
#include "items/Item.h"
#include "storage/VXError.h"
#include "tablemanager/DescriptionArray.h"
#include "tablemanager/ListText.h"
#include "tablemanager/Registries.h"

namespace {

enum class eITEMLIST { Items, Keys };

constexpr uint32_t dwItemInformation =
    listopt::Item | listopt::Key | listopt::CompositeKey | listopt::Memo | listopt::Detail;

bool bIsListed(const CItem& clItem, uint32_t dwOptions) {
    uint32_t dwKinds = clItem.bMemo() ? listopt::Memo : 0;
    if (clItem.bIsKey()) dwKinds |= clItem.bIsComposedKey() ? listopt::CompositeKey : listopt::Key;
    return dwOptions & (dwKinds ? dwKinds : listopt::Item);
}

/// Programs rely on this letter, also for a currency and a date-time.
char cKindLetter(const CItem& clItem) {
    constexpr int anTextStorageTypes[] = {12, 17, 29, 34, 40};
    const bool bText = clItem.bIsComposedKey() || clItem.bLiteralAll_() ||
                       std::ranges::count(anTextStorageTypes, static_cast<int>(clItem.eGetAnalysisType()));
    return bText ? 'T' : 'N';
}

CTString sKeyExpression(const CItem& clKey) {
    if (!clKey.bIsComposedKey()) return clKey.pszGetName();
    CTString sExpression;
    for (uint32_t n = 0; n < clKey.nGetNumComponents(); ++n) {
        if (n > 0) sExpression += '+';
        sExpression += clKey.pszGetComponent(static_cast<int32_t>(n));
    }
    return sExpression;
}

CTString sItemLine(const CItem& clItem, uint32_t dwOptions, eITEMLIST eKind) {
    CTString sLine(clItem.pszGetName());
    if (!(dwOptions & (listopt::Detail | listopt::DetailPlus))) return sLine;
    sLine.AddPrintf("\t%c", cKindLetter(clItem));
    if (eKind == eITEMLIST::Items)
        sLine.AddPrintf("\t%d\t%u\t%u", static_cast<int>(clItem.eGetItemType()), clItem.nGetLogicalSize(0),
                        clItem.nGetDimension());
    else
        sLine.AddPrintf("\t%u\t%s\t%d", clItem.nGetLogicalSize(0), sKeyExpression(clItem).pszGet(), clItem.bUnique());
    CListText::AddFields(sLine, {clItem.pszGetCaption()});
    if (dwOptions & listopt::DetailPlus) {
        const eVXTYPES eType = clItem.eGetAnalysisType();
        const int32_t nInteger = clItem.nGetIntegerPart();
        const int32_t nDecimal = clItem.nGetDecimalPart();
        sLine.AddPrintf("\t%d\t%d", nInteger == -1 ? CItem::nCalculateIntegerPart(eType) : nInteger,
                        nDecimal == -1 ? CItem::nCalculateDecimalPart(eType) : nDecimal);
    }
    return sLine;
}

char* xpszItemList(const CRef<CTableDesc>& pclDesc, uint32_t dwOptions, eITEMLIST eKind) {
    if (!pclDesc) return nullptr;
    const bool bKeys = eKind == eITEMLIST::Keys;
    std::vector<const CItem*> apclItems;
    for (uint32_t n = 0; n < (bKeys ? pclDesc->nGetNumKeys() : pclDesc->nGetNumItems()); ++n) {
        const CItem* pclItem = bKeys ? pclDesc->pclGetKey(n) : pclDesc->pclGetItem(n);
        if (pclItem && bIsListed(*pclItem, dwOptions)) apclItems.push_back(pclItem);
    }
    if (dwOptions & listopt::LogicalOrder) std::ranges::stable_sort(apclItems, {}, &CItem::nGetLogicalIndice);
    CListText clList;
    for (const CItem* pclItem : apclItems) clList.Add(sItemLine(*pclItem, dwOptions, eKind));
    return clList.xpszJoin(dwOptions & listopt::Sorted);
}

}  // namespace

CRef<CTableDesc> CTableManager::__xpclGetListedDesc(Text pszFile, Text pszAnalysis, Text pszPassword,
                                                    uint32_t dwOptions) {
    pszFile = __xpszNameOrLastUsed(pszFile);
    if (!bIsEmptyName(pszAnalysis))
        return CRef<CTableDesc>::Share(
            __xpclImportTableDescFromRZD(pszFile, pszAnalysis, pszPassword, nullptr, false, 0));
    const CCriticalScope clSection(*this);
    CTableDesc* pclDesc = __xpclGetTableDesc(pszFile);
    if (dwOptions & listopt::OriginalItem)
        pclDesc = pclDesc->eGetType() == eDATATYPE::Journal ? pclDesc->pclGetSourceTableDesc() : nullptr;
    return CRef<CTableDesc>::Share(pclDesc);
}

void CTableManager::xVListeRubrique(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions,
                                    char** ppszList) {
    *ppszList =
        xpszItemList(__xpclGetListedDesc(pszFile, pszAnalysis, pszPassword, dwOptions), dwOptions, eITEMLIST::Items);
}

void CTableManager::xVListeRubrique(Text pszFile, uint32_t dwOptions, char** ppszList) {
    xVListeRubrique(pszFile, nullptr, nullptr, dwOptions, ppszList);
}

void CTableManager::xVListeCle(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions, char** ppszList) {
    *ppszList =
        xpszItemList(__xpclGetListedDesc(pszFile, pszAnalysis, pszPassword, dwOptions), dwOptions, eITEMLIST::Keys);
}

void CTableManager::xVListeCle(Text pszFile, uint32_t dwOptions, char** ppszList) {
    xVListeCle(pszFile, nullptr, nullptr, dwOptions, ppszList);
}

void CTableManager::xVListeIndexFullText(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions,
                                         char** ppszList) {
    const CRef<CTableDesc> pclDesc = __xpclGetListedDesc(pszFile, pszAnalysis, pszPassword, 0);
    CListText clList;
    for (uint32_t nIndex = 0; nIndex < pclDesc->nGetNumFTIndex(); ++nIndex) {
        const CFTDesc& clIndex = *pclDesc->pclGetFTDesc(nIndex);
        CTString sLine(clIndex.pszGetName());
        // Each switch reads 1 for what the index leaves aside.
        if (dwOptions & listopt::Detail)
            sLine.AddPrintf("\t%s\t%d\t%d\t%u\t%d\t%d", clIndex.sGetItems().pszGet(), clIndex.bGetCaseInsensitive(),
                            clIndex.bGetAccentuationInsensitive(), clIndex.nGetMinimalLength(),
                            !clIndex.bGetHTMLSupport(), !clIndex.bGetRTFSupport());
        clList.Add(std::move(sLine));
    }
    *ppszList = clList.xpszJoin(dwOptions & listopt::Sorted);
}

void CTableManager::xVInfoRubrique(char** ppszLine, Text pszFile, Text pszItem) {
    const CRef<CTableDesc> pclDesc = __xpclGetListedDesc(pszFile, nullptr, nullptr, 0);
    if (!pszItem) pszItem = "";
    const CItem* pclItem = pclDesc->pclGetItem(pszItem);
    if (!pclItem) xThrowError(family::TableManager, 51, err::ItemUnknown, pszItem, __xpszNameOrLastUsed(pszFile));
    *ppszLine = STR_xpszCreate(sItemLine(*pclItem, dwItemInformation, eITEMLIST::Items).pszGet());
}

void CTableManager::xVInfoRubrique(char** ppszLine, Text pszFile, int nItem) {
    const CRef<CTableDesc> pclDesc = __xpclGetListedDesc(pszFile, nullptr, nullptr, 0);
    const CItem* pclItem = nItem >= 1 ? pclDesc->pclGetItem(nItem - 1) : nullptr;
    if (!pclItem)
        xThrowError(family::TableManager, 50, err::ItemUnknown, CTStringFormat("%d", nItem).pszGet(),
                    __xpszNameOrLastUsed(pszFile));
    *ppszLine = STR_xpszCreate(sItemLine(*pclItem, dwItemInformation, eITEMLIST::Items).pszGet());
}
