// Lists and descriptions.
#include "commands/ComposanteVardex.h"
#include "context/Context.h"
#include "host/DataSourceDescription.h"
#include "host/VXItemDescription.h"
#include "host/VXLinkDescription.h"

CKLDSTR CComposanteVardex::VListeAnalyse(Text pszDirectory, Text pszSeparator) {
    return __sCallForText(&CContext::bVListeAnalyse, pszDirectory, pszSeparator);
}

CKLDSTR CComposanteVardex::VListeConnexion(int32_t nOptions) {
    return __sCallForText(&CContext::bVListeConnexion, nOptions);
}

CKLDSTR CComposanteVardex::VListeProvider() {
    return __sCallForText(&CContext::bVListeProvider);
}

CKLDSTR CComposanteVardex::VListeFichier(int32_t nOptions) {
    return __sRunForText(
        [&](CContext& clContext, char** ppszText) { return clContext.bVListeFichier(ppszText, nOptions); });
}

CKLDSTR CComposanteVardex::VListeFichier(Text pszName, int32_t nOptions) {
    return VListeFichier(pszName, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeFichier(Text pszName, Text pszPassword, int32_t nOptions) {
    return __sRunForText([&](CContext& clContext, char** ppszText) {
        return clContext.bVListeFichier(ppszText, pszName, pszPassword, nOptions);
    });
}

CKLDSTR CComposanteVardex::VListeFichier(Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                                         int32_t nAccess, int32_t nOptions) {
    return __sCallForText(&CContext::bVListeFichierNA, pszUser, __pszUnlessNull(2, pszPassword), pszSource, pszProvider,
                          nAccess, nOptions);
}

CKLDSTR CComposanteVardex::VListeRubrique(Text pszFile, int32_t nOptions) {
    return __sRunForText(
        [&](CContext& clContext, char** ppszText) { return clContext.bVListeRubrique(ppszText, pszFile, nOptions); });
}

CKLDSTR CComposanteVardex::VListeRubrique(Text pszFile, Text pszAnalysis, int32_t nOptions) {
    return VListeRubrique(pszFile, pszAnalysis, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeRubrique(Text pszFile, Text pszAnalysis, Text pszPassword, int32_t nOptions) {
    return __sRunForText([&](CContext& clContext, char** ppszText) {
        return clContext.bVListeRubrique(ppszText, pszFile, pszAnalysis, pszPassword, nOptions);
    });
}

CKLDSTR CComposanteVardex::VListeCle(Text pszFile, int32_t nOptions) {
    return __sRunForText(
        [&](CContext& clContext, char** ppszText) { return clContext.bVListeCle(ppszText, pszFile, nOptions); });
}

CKLDSTR CComposanteVardex::VListeCle(Text pszFile, Text pszAnalysis, int32_t nOptions) {
    return VListeCle(pszFile, pszAnalysis, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeCle(Text pszFile, Text pszAnalysis, Text pszPassword, int32_t nOptions) {
    return __sRunForText([&](CContext& clContext, char** ppszText) {
        return clContext.bVListeCle(ppszText, pszFile, pszAnalysis, pszPassword, nOptions);
    });
}

CKLDSTR CComposanteVardex::VListeIndexFullText(Text pszFile, int32_t nOptions) {
    return VListeIndexFullText(pszFile, nullptr, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeIndexFullText(Text pszFile, Text pszAnalysis, int32_t nOptions) {
    return VListeIndexFullText(pszFile, pszAnalysis, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeIndexFullText(Text pszFile, Text pszAnalysis, Text pszPassword, int32_t nOptions) {
    return __sCallForText(&CContext::bVListeIndexFullText, pszFile, pszAnalysis, pszPassword, nOptions);
}

CKLDSTR CComposanteVardex::VListeLiaison(int32_t nOptions) {
    return VListeLiaison(nullptr, nullptr, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeLiaison(Text pszFile, int32_t nOptions) {
    return VListeLiaison(pszFile, nullptr, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeLiaison(Text pszFile, Text pszAnalysis, int32_t nOptions) {
    return VListeLiaison(pszFile, pszAnalysis, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeLiaison(Text pszFile, Text pszAnalysis, Text pszPassword, int32_t nOptions) {
    return __sCallForText(&CContext::bVListeLiaison, pszFile, pszAnalysis, pszPassword, nOptions);
}

CKLDSTR CComposanteVardex::VListeTrigger(int32_t nOptions) {
    return VListeTrigger(nullptr, nullptr, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeTrigger(Text pszFile, int32_t nOptions) {
    return VListeTrigger(pszFile, nullptr, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeTrigger(Text pszFile, Text pszAnalysis, int32_t nOptions) {
    return VListeTrigger(pszFile, pszAnalysis, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeTrigger(Text pszFile, Text pszAnalysis, Text pszPassword, int32_t nOptions) {
    return __sCallForText(&CContext::bVListeTrigger, pszFile, pszAnalysis, pszPassword, nOptions);
}

CKLDSTR CComposanteVardex::VListeREP(int32_t nOptions) {
    return VListeREP(nullptr, nullptr, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeREP(Text pszName, int32_t nOptions) {
    return VListeREP(pszName, nullptr, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeREP(Text pszName, Text pszLogicalFilter, int32_t nOptions) {
    return VListeREP(pszName, pszLogicalFilter, nullptr, nOptions);
}

CKLDSTR CComposanteVardex::VListeREP(Text pszName, Text pszLogicalFilter, Text pszFileFilter, int32_t nOptions) {
    return __sCallForText(&CContext::bVListeREP, pszName, pszLogicalFilter, pszFileFilter, nOptions);
}

CKLDSTR CComposanteVardex::VListeParamRequete(Text pszQuery) {
    return __sCallForText(&CContext::bVListeParamRequete, pszQuery, 0);
}

CKLDSTR CComposanteVardex::VInfoRubrique(Text pszFile, Text pszItem) {
    return __sRunForText(
        [&](CContext& clContext, char** ppszText) { return clContext.bVInfoRubrique(ppszText, pszFile, pszItem); });
}

CKLDSTR CComposanteVardex::VInfoRubrique(Text pszFile, int32_t nItem) {
    return __sRunForText(
        [&](CContext& clContext, char** ppszText) { return clContext.bVInfoRubrique(ppszText, pszFile, nItem); });
}

int32_t CComposanteVardex::VDecritFichier(IVXDescription* piFile) {
    return __bCall(&CContext::bVDecritFichier, piFile);
}

int32_t CComposanteVardex::VDecritRubrique(IVXDescription* piFile, IVXDescription* piItem) {
    return __bCall(&CContext::bVDecritRubrique, piFile, piItem);
}

int32_t CComposanteVardex::VDecritIndex(IVXDescription* piFile, CFTDesc* pclIndex) {
    return __bCall(&CContext::bVDecritIndex, piFile, pclIndex);
}

int32_t CComposanteVardex::VDecritLiaison(IVXDescription* piLink) {
    return __bCall(&CContext::bVDecritLiaison, piLink);
}

int32_t CComposanteVardex::VOptimise(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVOptimise, pszFile, pszItem);
}

int32_t CComposanteVardex::VOptimiseRequete(Text pszQuery) {
    return __bRunWithArguments(2, [&](CContext& clContext, uint32_t nValues, CAny** ppclValues) {
        return clContext.bVOptimiseRequete(pszQuery, nValues, ppclValues);
    });
}
