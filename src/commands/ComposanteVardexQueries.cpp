// Queries, filters, views, items by rank and statistics.
#include "commands/ComposanteVardex.h"
#include "context/Context.h"

namespace {

constexpr int64_t llFailed = -1;
constexpr int32_t nWholeItem = -1;
constexpr int32_t nNoParameters = INT32_MAX;
constexpr int32_t nWideRecord = 0x1;

}  // namespace

int32_t CComposanteVardex::VExecuteRequeteSQL(Text pszQuery) {
    return __bCall(&CContext::bVExecuteRequeteSQL, pszQuery, nullptr, 0, nullptr);
}

int32_t CComposanteVardex::VExecuteRequeteSQL(Text pszQuery, STManipAUB stSql) {
    return VExecuteRequeteSQL(pszQuery, nullptr, 0, stSql);
}

int32_t CComposanteVardex::VExecuteRequeteSQL(Text pszQuery, int32_t nMode, STManipAUB stSql) {
    return VExecuteRequeteSQL(pszQuery, nullptr, nMode, stSql);
}

int32_t CComposanteVardex::VExecuteRequeteSQL(Text pszQuery, Text pszConnection, STManipAUB stSql) {
    return VExecuteRequeteSQL(pszQuery, pszConnection, 0, stSql);
}

int32_t CComposanteVardex::VExecuteRequeteSQL(Text pszQuery, Text pszConnection, int32_t nMode, STManipAUB stSql) {
    return __bCall(&CContext::bVExecuteRequeteSQLEx, pszQuery, pszConnection, nMode, &stSql);
}

int32_t CComposanteVardex::VPrepareRequeteSQL(Text pszQuery, Text pszConnection, Text pszSql) {
    return VPrepareRequeteSQL(pszQuery, pszConnection, 0, pszSql);
}

int32_t CComposanteVardex::VPrepareRequeteSQL(Text pszQuery, Text pszConnection, int32_t nMode, Text pszSql) {
    return __bCall(&CContext::bVPrepareRequeteSQL, pszQuery, pszConnection, nMode, pszSql);
}

bool CComposanteVardex::__bVExecuteRequete(Text pszQuery, Text pszConnection, int32_t nOptions,
                                           int32_t nFirstParameter) {
    return __bRunWithArguments(nFirstParameter, [&](CContext& clContext, uint32_t nValues, CAny** ppclValues) {
        return clContext.bVExecuteRequete(pszQuery, pszConnection, nOptions, true, nValues, ppclValues);
    });
}

int32_t CComposanteVardex::VExecuteRequete(Text pszQuery, Text pszConnection) {
    return __bVExecuteRequete(pszQuery, pszConnection, 0, nNoParameters);
}

int32_t CComposanteVardex::VExecuteRequete(Text pszQuery, int32_t nOptions) {
    return __bVExecuteRequete(pszQuery, nullptr, nOptions, 3);
}

int32_t CComposanteVardex::VExecuteRequete(Text pszQuery, Text pszConnection, int32_t nOptions) {
    return __bVExecuteRequete(pszQuery, pszConnection, nOptions, 4);
}

CKLDSTR CComposanteVardex::VFiltre(Text pszFile, STManipAUB stCondition) {
    return __sCallForText(&CContext::bVFiltreConditionAU, pszFile, stCondition);
}

CKLDSTR CComposanteVardex::VFiltre(Text pszFile, Text pszItem, const CAny* pclMin, const CAny* pclMax) {
    return __sRunForText([&](CContext& clContext, char** ppszText) {
        return clContext.bVFiltre(ppszText, pszFile, pszItem, pclMin, pclMax, nullptr);
    });
}

CKLDSTR CComposanteVardex::VFiltre(Text pszFile, Text pszItem, const CAny* pclMin, const CAny* pclMax,
                                   STManipAUB stCondition) {
    return __sCallForText(&CContext::bVFiltreAU, pszFile, pszItem, pclMin, pclMax, stCondition);
}

CKLDSTR CComposanteVardex::VFiltre(Text pszFile, Text pszItem, STTabAny stValues) {
    CAny clKey;
    return __bBuildKey(&clKey, pszFile, pszItem, stValues) ? VFiltre(pszFile, pszItem, &clKey) : CKLDSTR();
}

CKLDSTR CComposanteVardex::VFiltre(Text pszFile, Text pszItem, STTabAny stMin, STTabAny stMax) {
    CAny clMin, clMax;
    if (!__bBuildKey(&clMin, pszFile, pszItem, stMin) || !__bBuildKey(&clMax, pszFile, pszItem, stMax)) return {};
    return VFiltre(pszFile, pszItem, &clMin, &clMax);
}

CKLDSTR CComposanteVardex::VFiltre(Text pszFile, Text pszItem, STTabAny stMin, STTabAny stMax, STManipAUB stCondition) {
    CAny clMin, clMax;
    if (!__bBuildKey(&clMin, pszFile, pszItem, stMin) || !__bBuildKey(&clMax, pszFile, pszItem, stMax)) return {};
    return VFiltre(pszFile, pszItem, &clMin, &clMax, stCondition);
}

CKLDSTR CComposanteVardex::__kldstrVFiltreXXX(Text pszFile, Text pszItem, _eVFILTERMODE eMode) {
    if (!__pclGetContext()) return {};
    std::optional<std::vector<CAny>> aclValues = __ReadArguments(3);
    if (!aclValues || aclValues->empty()) return {};
    CAny* pclValues = aclValues->data();
    return __sCallForText(&CContext::bVFiltreEx, pszFile, pszItem, eMode, aclValues->size(), &pclValues);
}

CKLDSTR CComposanteVardex::VFiltreCommencePar(Text pszFile, Text pszItem, const CAny*) {
    return __kldstrVFiltreXXX(pszFile, pszItem, _eVFILTERMODE::StartsWith);
}

CKLDSTR CComposanteVardex::VFiltreComprisEntre(Text pszFile, Text pszItem, const CAny*) {
    return __kldstrVFiltreXXX(pszFile, pszItem, _eVFILTERMODE::Between);
}

CKLDSTR CComposanteVardex::VFiltreIdentique(Text pszFile, Text pszItem, const CAny*) {
    return __kldstrVFiltreXXX(pszFile, pszItem, _eVFILTERMODE::Identical);
}

int32_t CComposanteVardex::VActiveFiltre(Text pszFile) {
    return __bCall(&CContext::bVActiveFiltre, pszFile, nullptr);
}

int32_t CComposanteVardex::VDesactiveFiltre(Text pszFile) {
    return __bCall(&CContext::bVDesactiveFiltre, pszFile, nullptr);
}

int32_t CComposanteVardex::VActiveFiltreAuto(Text pszFile, Text pszLinkedFile) {
    return __bCall(&CContext::bVActiveFiltreAuto, pszFile, pszLinkedFile);
}

int32_t CComposanteVardex::VDesactiveFiltreAuto(Text pszFile, Text pszLinkedFile) {
    return __bCall(&CContext::bVDesactiveFiltreAuto, pszFile, pszLinkedFile);
}

int32_t CComposanteVardex::VFusionneVue(Text pszView, Text pszSource1, Text pszSource2, int32_t nOperation,
                                        Text pszItem1, Text pszItem2, int32_t nOptions, int32_t nPageSize) {
    return __bCall(&CContext::bVFusionneVue, pszView, pszSource1, pszSource2, nOperation, pszItem1, pszItem2, nOptions,
                   nPageSize);
}

int32_t CComposanteVardex::VDetruitVue(Text pszView) {
    return __bCall(&CContext::bVDetruitVue, pszView);
}

int32_t CComposanteVardex::VVueVersFichier(Text pszView) {
    return __bCall(&CContext::bVVueVersFichier, pszView);
}

int32_t CComposanteVardex::VCreeVue(Text pszView, Text pszSource, int32_t nOptions, int32_t nPageSize) {
    return VCreeVue(pszView, pszSource, "*", nOptions, nPageSize);
}

int32_t CComposanteVardex::VCreeVue(Text pszView, Text pszSource, Text pszItems, int32_t nOptions, int32_t nPageSize) {
    return VCreeVue(pszView, pszSource, pszItems, nullptr, nOptions, nPageSize);
}

int32_t CComposanteVardex::VCreeVue(Text pszView, Text pszSource, Text pszItems, Text pszSort, int32_t nOptions,
                                    int32_t nPageSize) {
    return __bCall(&CContext::bVCreeVue, pszView, pszSource, pszItems, pszSort, nullptr, nOptions, nPageSize);
}

int32_t CComposanteVardex::VCreeVue(Text pszView, Text pszSource, Text pszItems, Text pszSort, STManipAUB stCondition,
                                    int32_t nOptions, int32_t nPageSize) {
    return __bCall(&CContext::bVCreeVueAU, pszView, pszSource, pszItems, pszSort, stCondition, nOptions, nPageSize);
}

int32_t CComposanteVardex::VCreeVue_55(Text pszSource, Text pszItems, Text pszSort, Text pszCondition, int32_t nOptions,
                                       int32_t nPageSize) {
    return __CallForValue(0, &CContext::bVCreeVue_55, pszSource, pszItems, pszSort, pszCondition, nOptions, nPageSize);
}

int32_t CComposanteVardex::VCreeVue_55(int32_t nView1, int32_t nView2, int32_t nOptions, Text pszItem) {
    return __CallForValue(0, &CContext::bVCreeVueDeVue_55, nView1, nView2, nOptions, pszItem);
}

int32_t CComposanteVardex::VTrieVue(Text pszView, Text pszSort) {
    return __bCall(&CContext::bVTrieVue, pszView, pszSort);
}

int32_t CComposanteVardex::VTrieVue(Text pszView, int32_t nItem, int32_t bAscending) {
    return __bCall(&CContext::bVTrieVue_55, pszView, nItem, bAscending);
}

int32_t CComposanteVardex::VExecuteVue(Text pszView) {
    return __bCall(&CContext::bVExecuteVue, pszView, nullptr);
}

int32_t CComposanteVardex::VExecuteVue(Text pszView, STManipAUB stCondition) {
    return __bCall(&CContext::bVExecuteVueAU, pszView, stCondition);
}

void CComposanteVardex::VVersRubrique(Text pszFile, int32_t nRank, const CAny* pclValue) {
    VVersRubrique(pszFile, nRank, nWholeItem, pclValue);
}

void CComposanteVardex::VVersRubrique(Text pszFile, int32_t nRank, int32_t nIndex, const CAny* pclValue) {
    __bRun([&](CContext& clContext) { return clContext.bVVersRubrique(pszFile, nRank, nIndex, "\t", pclValue); });
}

void CComposanteVardex::VVersRubrique(Text pszFile, int32_t nRank, Text pszSeparator, const CAny* pclValue) {
    __bRun([&](CContext& clContext) {
        return clContext.bVVersRubrique(pszFile, nRank, nWholeItem, pszSeparator, pclValue);
    });
}

CAny CComposanteVardex::VRecupereRubrique(Text pszFile, int32_t nRank, int32_t nIndex) {
    return __clRunForAny([&](CContext& clContext, CAny* pclResult) {
        return clContext.bVRecupereRubrique(pclResult, pszFile, nRank, nIndex, nullptr);
    });
}

CAny CComposanteVardex::VRecupereRubrique(Text pszFile, int32_t nRank, Text pszSeparator) {
    return __clRunForAny([&](CContext& clContext, CAny* pclResult) {
        return clContext.bVRecupereRubrique(pclResult, pszFile, nRank, nWholeItem, pszSeparator);
    });
}

void CComposanteVardex::VRecupereEnregistrement(Text pszFile, Text pszSeparator, Text pszElementSeparator,
                                                int32_t nFlags) {
    CKLDSTR sRecord;
    if (!__bCall(&CContext::bVRecupereEnregistrementAU, &sRecord, pszFile, pszSeparator, pszElementSeparator, nFlags))
        sRecord.Release();
    piGetVM()->RenvoieValeur(dwGetCallWord(), &sRecord, nFlags & nWideRecord ? type::UnicodeString : type::AnsiString);
}

CKLDSTR CComposanteVardex::VEnregistrementVersXML(Text pszFile, Text pszItems) {
    return __sCallForText(&CContext::bVEnregistrementVersXML, pszFile, pszItems);
}

CKLDSTR CComposanteVardex::VStatDate(Text pszFile, Text pszItem) {
    return __sCallForText(&CContext::bVStatDate, pszFile, pszItem);
}

CKLDSTR CComposanteVardex::VStatHeure(Text pszFile, Text pszItem) {
    return __sCallForText(&CContext::bVStatHeure, pszFile, pszItem);
}

CKLDSTR CComposanteVardex::VRepTravailServeur() {
    return __sCallForText(&CContext::bVRepTravailServeur);
}

int32_t CComposanteVardex::VStatCalcule(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVStatCalcule, pszFile, pszItem, -1);
}

int64_t CComposanteVardex::VStatNbDoublon(Text pszFile, Text pszItem) {
    return __CallForValue(llFailed, &CContext::bVStatNbDoublon, pszFile, pszItem);
}

int64_t CComposanteVardex::VStatNbEnr(Text pszFile, Text pszItem) {
    return __CallForValue(llFailed, &CContext::bVStatNbEnr, pszFile, pszItem);
}

int64_t CComposanteVardex::VStatNbEnrIntervalle(const CAny* pclMin, const CAny* pclMax) {
    return VStatNbEnrIntervalle(nullptr, nullptr, pclMin, pclMax);
}

int64_t CComposanteVardex::VStatNbEnrIntervalle(Text pszFile, const CAny* pclMin, const CAny* pclMax) {
    return VStatNbEnrIntervalle(pszFile, nullptr, pclMin, pclMax);
}

int64_t CComposanteVardex::VStatNbEnrIntervalle(Text pszFile, Text pszItem, const CAny* pclMin, const CAny* pclMax) {
    return __RunForValue(llFailed, [&](CContext& clContext, int64_t* pllCount) {
        return clContext.bVStatNbEnrIntervalle(pllCount, pszFile, pszItem, pclMin, pclMax);
    });
}

int64_t CComposanteVardex::VStatNbEnrIntervalle(STTabAny stMin, STTabAny stMax) {
    return VStatNbEnrIntervalle(nullptr, nullptr, stMin, stMax);
}

int64_t CComposanteVardex::VStatNbEnrIntervalle(Text pszFile, STTabAny stMin, STTabAny stMax) {
    return VStatNbEnrIntervalle(pszFile, nullptr, stMin, stMax);
}

int64_t CComposanteVardex::VStatNbEnrIntervalle(Text pszFile, Text pszItem, STTabAny stMin, STTabAny stMax) {
    CAny clMin, clMax;
    if (!__bBuildKey(&clMin, pszFile, pszItem, stMin) || !__bBuildKey(&clMax, pszFile, pszItem, stMax)) return llFailed;
    return VStatNbEnrIntervalle(pszFile, pszItem, &clMin, &clMax);
}

int32_t CComposanteVardex::VPurgeRepTravail() {
    return __bCall(&CContext::bVPurgeRepTravail);
}
