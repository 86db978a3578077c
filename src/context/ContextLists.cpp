// The list commands: their options are completed and checked here, and the table manager writes the texts.
#include "context/Context.h"
#include "items/Link.h"
#include "tablemanager/DescriptionArray.h"

namespace {

using namespace listopt;

constexpr uint32_t dwKeyKinds = Key | CompositeKey;
constexpr uint32_t dwItemKinds = Item | Memo | dwKeyKinds;

bool bGiven(const char* pszText) {
    return pszText && *pszText;
}

uint32_t dwWithDetail(uint32_t dwOptions) {
    return dwOptions & DetailAsTruth ? (dwOptions & ~DetailAsTruth) | Detail : dwOptions;
}

uint32_t xdwChecked(uint32_t dwOptions, uint32_t dwAccepted, uint32_t nSite) {
    xCheckOptions(dwOptions, dwAccepted | Normal, nSite);
    return dwOptions & ~Normal;
}

uint32_t xdwFileOptions(uint32_t dwOptions, uint32_t dwAlsoAccepted = 0) {
    return xdwChecked(dwWithDetail(dwOptions),
                      All | Sorted | Detail | Table | View | SystemTable | StoredProcedure | dwAlsoAccepted, 15);
}

uint32_t xdwElementOptions(uint32_t dwOptions, uint32_t dwKinds, uint32_t dwDefaultKinds, uint32_t nSite) {
    if ((dwOptions & Normal) || !(dwOptions & dwKinds)) dwOptions |= dwDefaultKinds;
    if (dwOptions & All) dwOptions = (dwOptions & ~All) | dwKinds;
    return xdwChecked(dwWithDetail(dwOptions), dwKinds | Sorted | Detail | DetailPlus | LogicalOrder | OriginalItem,
                      nSite);
}

}  // namespace

bool CContext::bVListeFichier(char** ppszResult, uint32_t dwOptions) {
    return __bRunForText(ppszResult, "", shape::EmptyOnFailure,
                         [&] { m_clTableManager.xVListeFichier(xdwFileOptions(dwOptions), ppszResult); });
}

bool CContext::bVListeFichier(char** ppszResult, Text pszName, Text pszPassword, uint32_t dwOptions) {
    return __bRunForText(ppszResult, "", shape::EmptyOnFailure, [&] {
        const uint32_t dwList =
            m_bSkipListChecks ? dwOptions : xdwFileOptions(dwOptions, bGiven(pszName) ? Collection : 0);
        CRZDInfoGroupe clGroup;
        if (!bGiven(pszName))
            m_clTableManager.xVListeFichier(dwList, ppszResult);
        else if (!bGiven(pszPassword) && m_clTableManager.bIsFileGroupName(pszName, &clGroup))
            m_clTableManager.xVListeFichier(&clGroup, dwList, ppszResult);
        else
            m_clTableManager.xVListeFichier(pszName, pszPassword, dwList, ppszResult);
    });
}

bool CContext::bVListeFichierNA(char** ppszResult, Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                                _eVACCESS eMode, uint32_t dwOptions) {
    return __bRunForText(ppszResult, "", shape::EmptyOnFailure, [&] {
        const eACCESS eAccess = xeStreamAccess(eMode);
        m_clTableManager.xVListeFichierNA(ppszResult, pszSource, pszUser, pszPassword, pszProvider, eAccess,
                                          xdwFileOptions(dwOptions));
    });
}

bool CContext::bVListeRubrique(char** ppszResult, Text pszFile, uint32_t dwOptions) {
    return bVListeRubrique(ppszResult, pszFile, nullptr, nullptr, dwOptions);
}

bool CContext::bVListeRubrique(char** ppszResult, Text pszFile, Text pszAnalysis, Text pszPassword,
                               uint32_t dwOptions) {
    return __bRunForText(ppszResult, pszFile, shape::EmptyOnFailure, [&] {
        m_clTableManager.xVListeRubrique(pszFile, pszAnalysis, pszPassword,
                                         xdwElementOptions(dwOptions, dwItemKinds, Item | Key | Memo, 13), ppszResult);
    });
}

bool CContext::bVListeCle(char** ppszResult, Text pszFile, uint32_t dwOptions) {
    return bVListeCle(ppszResult, pszFile, nullptr, nullptr, dwOptions);
}

bool CContext::bVListeCle(char** ppszResult, Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions) {
    return __bRunForText(ppszResult, pszFile, shape::EmptyOnFailure, [&] {
        m_clTableManager.xVListeCle(pszFile, pszAnalysis, pszPassword,
                                    xdwElementOptions(dwOptions, dwKeyKinds, dwKeyKinds, 14), ppszResult);
    });
}

bool CContext::bVListeIndexFullText(char** ppszResult, Text pszFile, Text pszAnalysis, Text pszPassword,
                                    uint32_t dwOptions) {
    return __bRunForText(ppszResult, pszFile, shape::EmptyOnFailure, [&] {
        m_clTableManager.xVListeIndexFullText(pszFile, pszAnalysis, pszPassword,
                                              xdwChecked(dwOptions, Sorted | Detail, 87), ppszResult);
    });
}

bool CContext::bVListeLiaison(char** ppszResult, Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions) {
    return __bRunForText(ppszResult, "", shape::EmptyOnFailure, [&] {
        m_clTableManager.xVListeLiaison(ppszResult, pszFile, pszAnalysis, pszPassword,
                                        m_bSkipListChecks ? dwOptions : xdwChecked(dwOptions, Detail, 28));
    });
}

bool CContext::bVListeTrigger(char** ppszResult, Text pszFiles, Text, Text, uint32_t) {
    return __bRunForText(ppszResult, "", shape::EmptyOnFailure,
                         [&] { m_clTableManager.xVListeTrigger(ppszResult, pszFiles); });
}

bool CContext::bVListeREP(char** ppszResult, Text pszName, Text pszLogicalFilter, Text pszFileFilter,
                          uint32_t dwOptions) {
    return __bRunForText(ppszResult, "", shape::EmptyOnFailure, [&] {
        xCheckOptions(dwOptions, CREP::dwExistingOnly, 27);
        m_clTableManager.xVListeREP(ppszResult, pszName, pszLogicalFilter, pszFileFilter, dwOptions);
    });
}

bool CContext::bVListeConnexion(char** ppszResult, uint32_t dwOptions) {
    return __bRunForText(ppszResult, "", shape::EmptyOnFailure, [&] {
        m_clTableManager.xVListeConnexion(ppszResult, xdwChecked(dwOptions, All | Sorted | Detail | Opened, 61));
    });
}

bool CContext::bVListeProvider(char** ppszResult) {
    return __bRunForText(ppszResult, "", shape::EmptyOnFailure, [&] { m_clTableManager.xVListeProvider(ppszResult); });
}

IVXLinkDescription* CContext::piEnumHierarchicLink(uint32_t* pnLink, Text pszFile) {
    CLink* pclLink = nullptr;
    __bRunCommand(pszFile, shape::Full, [&] {
        auto nCursor = static_cast<int32_t>(*pnLink);
        pclLink = m_clTableManager.xpclEnumHierarchicLink(&nCursor, pszFile);
        *pnLink = static_cast<uint32_t>(nCursor);
    });
    if (pclLink) pclLink->ExternalAddRef();
    return pclLink;
}
