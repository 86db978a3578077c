// The lists of files, connections, providers, analyses, locations, links and triggers.
#include <cstring>
#include <utility>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "items/ItemNameExtractor.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/ParseDir.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/DescriptionArray.h"
#include "tablemanager/ListText.h"
#include "tablemanager/Registries.h"

namespace {

constexpr const char* pszOldestGeneration = "7";
constexpr const char* pszProductName = "Vardex";

void xAppend(_stTABLEDESCRIPTION** ppstArray, uint32_t* pnCount, const char* pszText, CNAVXConnection* pclServer) {
    void* pGrown = std::realloc(*ppstArray, (*pnCount + std::size_t{1}) * sizeof(_stTABLEDESCRIPTION));
    if (!pGrown) throw CXExceptionMemory();
    *ppstArray = static_cast<_stTABLEDESCRIPTION*>(pGrown);
    (*ppstArray)[*pnCount] = {STR_xpszCreate(pszText), pclServer};
    ++*pnCount;
}

CTString sFileLine(const CHashTableDesc::stEntry& stFile, uint32_t dwOptions) {
    CTString sLine(stFile.sName.c_str());
    if (dwOptions & listopt::Detail)
        CListText::AddFields(
            sLine, {stFile.pclDesc->pszGetAbbreviation(), stFile.sName.c_str(), stFile.pclDesc->pszGetPhysicalName()});
    return sLine;
}

CTString sConnectionLine(const CNAVXConnectionDescription& clConnection, uint32_t dwOptions) {
    CTString sLine(clConnection.pszGetName());
    if (dwOptions & listopt::Detail)
        CListText::AddFields(sLine,
                             {clConnection.pszGetConnectionUserName(), clConnection.pszGetConnectionDataBase(),
                              clConnection.pszGetConnectionProvider(), clConnection.pszGetConnectionExtendedInfo()});
    return sLine;
}

CTString sLinkEnd(const char* pszFile, const char* pszItem, int nMin, int nMax) {
    return nMax == -1 ? CTStringFormat("\t%s\t%s\t%d,N", pszFile, pszItem, nMin)
                      : CTStringFormat("\t%s\t%s\t%d,%d", pszFile, pszItem, nMin, nMax);
}

/// The language's code of the one rule among three bits of a constraint word.
int nRuleCode(uint32_t dwRules, uint32_t dwCascade, uint32_t dwDefault, uint32_t dwForbidden) {
    constexpr int nNone = 2020, nForbidden = 2021, nCascade = 2022, nDefaultValue = 2023;
    if (dwRules & dwCascade) return nCascade;
    if (dwRules & dwDefault) return nDefaultValue;
    return dwRules & dwForbidden ? nForbidden : nNone;
}

char* xpszLinkList(const CAnalysis& clAnalysis, const char* pszFile, uint32_t dwOptions) {
    const bool bOneFile = !bIsEmptyName(pszFile) && !bIsAllName(pszFile);
    if (bOneFile && !clAnalysis.bTableNameExists(pszFile)) {
        CXError clError =
            clMakeError(family::TableManager, 77, err::FileNotInAnalysis, pszFile, clAnalysis.pszGetNom());
        clError.AddInfo(EIT_PATHRZD, clAnalysis.pszGetNom());
        clError.AddInfo(EIT_LOGICALTABLENAME, pszFile);
        xThrowError(&clError);
    }

    CListText clList;
    for (const CRZDInfoLiaison& cl : clAnalysis.aclGetLiaisons()) {
        const uint32_t dwRules = cl.nGetContrainte();
        const bool bFromSource = !bOneFile || STR_nCmpLogiqueAnsiFast(pszFile, cl.pszGetFicSource()) == 0;
        if (dwRules == linkrule::Hierarchical) continue;
        if (!bFromSource && STR_nCmpLogiqueAnsiFast(pszFile, cl.pszGetFicRelie()) != 0) continue;
        const CTString sSource =
            sLinkEnd(cl.pszGetFicSource(), cl.pszGetRubSource(), cl.eGetCardMinSource(), cl.eGetCardMaxSource());
        const CTString sLinked =
            sLinkEnd(cl.pszGetFicRelie(), cl.pszGetRubRelie(), cl.eGetCardMinRelie(), cl.eGetCardMaxRelie());
        CTString sLine = CTString(cl.pszGetNom()) + (bFromSource ? sSource + sLinked : sLinked + sSource);
        if (dwOptions & listopt::Detail)
            sLine.AddPrintf(
                "\t%d\t%d",
                nRuleCode(dwRules, linkrule::UpdateCascade, linkrule::UpdateDefault, linkrule::UpdateForbidden),
                nRuleCode(dwRules, linkrule::DeleteCascade, linkrule::DeleteDefault, linkrule::DeleteForbidden));
        clList.Add(std::move(sLine));
    }
    return clList.xpszJoinOrEmpty();
}

CRef<CAnalysis> xpclReadAnalysis(const char* pszPath, const char* pszPassword) {
    auto pclAnalysis = MakeRef<CAnalysis>();
    pclAnalysis->xOpen(pszPath, pszPassword);
    return pclAnalysis;
}

void xRequire(const CNAVXConnection& clServer, eFONC_CS eCapability, uint32_t nSite) {
    if (!clServer.bIsFoncSupported(eCapability))
        xThrowError(family::TableManager, nSite, err::ServerLacksFunction, clServer.pszGetSourceName());
}

}  // namespace

// ---- Arrays

void CTableManager::xMakeTableDescriptionArray(uint32_t dwOptions, uint32_t* pnCount, _stTABLEDESCRIPTION** ppstArray,
                                               bool bWithoutServers) {
    *pnCount = 0;
    *ppstArray = nullptr;
    if (m_pclAnalysis)
        m_pclAnalysis->xCompleteObjectList(eOBJECTLIST::Files, dwOptions, ppstArray, 0, pnCount, this, bWithoutServers);
    if (!(dwOptions & listopt::All)) return;
    const CCriticalScope clSection(*this);
    for (const CHashTableDesc::stEntry& stFile : m_clTableDescs.astGetEntries(eTABLEDESCORIGINE::Declared))
        xAppend(ppstArray, pnCount, sFileLine(stFile, dwOptions).pszGet(),
                bWithoutServers ? nullptr : xpclGetVXServer(stFile.sName.c_str(), false));
}

void CTableManager::xMakeTableOfGroupDescriptionArray(CRZDInfoGroupe* pclGroup, uint32_t* pnCount,
                                                      _stTABLEDESCRIPTION** ppstArray, uint32_t dwOptions,
                                                      bool bWithoutServers) {
    *pnCount = 0;
    *ppstArray = nullptr;
    if (m_pclAnalysis) m_pclAnalysis->xListTableOfGroup(pclGroup, dwOptions, ppstArray, pnCount, this, bWithoutServers);
}

void CTableManager::xMakeAliasDescriptionArray(uint32_t, _stTABLEDESCRIPTION** ppstArray, uint32_t nFirst,
                                               uint32_t* pnCount, bool bWithoutServers) {
    *pnCount = nFirst;
    const CCriticalScope clSection(*this);
    for (const CHashAliasName::stAlias& stAlias : m_clAliases.astGetAliases()) {
        const Text pszAlias = stAlias.sAlias.c_str();
        xAppend(ppstArray, pnCount, pszAlias, bWithoutServers ? nullptr : xpclGetVXServer(pszAlias, false));
    }
}

void CTableManager::FreeDescriptionArray(_stTABLEDESCRIPTION* pstArray, uint32_t nCount) {
    for (uint32_t n = 0; n < nCount; ++n) STR_Delete(pstArray[n].pszText);
    std::free(pstArray);
}

// ---- Files and connections

void CTableManager::__xMakeObjectDescriptionList(eOBJECTLIST eKind, CAnalysis* pclAnalysis, uint32_t dwOptions,
                                                 char** ppszList) {
    const bool bOpened = dwOptions & listopt::Opened;
    const bool bOwn = !bOpened && (dwOptions & listopt::All);
    CListText clList;
    if (pclAnalysis && !bOpened) {
        CDescriptionArray clObjects(*this);
        clObjects.xAddObjects(*pclAnalysis, eKind, dwOptions);
        for (const _stTABLEDESCRIPTION& stObject : clObjects) clList.Add(stObject.pszText);
    }
    if (bOwn && eKind == eOBJECTLIST::Files) {
        const CCriticalScope clSection(*this);
        for (const CHashTableDesc::stEntry& stFile : m_clTableDescs.astGetEntries(eTABLEDESCORIGINE::Declared))
            clList.Add(sFileLine(stFile, dwOptions));
    } else if (bOwn || bOpened) {
        for (const CRef<CNAVXConnection>& pclConnection : apclGetConnections())
            if (bOpened ? pclConnection->bUserOpened() : pclConnection->bDynamicallyDescribed())
                clList.Add(sConnectionLine(*pclConnection->pclGetConnectionDescription(), dwOptions));
    }
    *ppszList = clList.xpszJoin(dwOptions & listopt::Sorted);
}

void CTableManager::xVListeFichier(uint32_t dwOptions, char** ppszList) {
    __xMakeObjectDescriptionList(eOBJECTLIST::Files, m_pclAnalysis, dwOptions, ppszList);
}

void CTableManager::xVListeFichier(Text pszName, Text pszPassword, uint32_t dwOptions, char** ppszList) {
    *ppszList = nullptr;
    if (!pszPassword) {
        const auto pclConnection = CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(pszName, true));
        const ePROVIDER eProvider = pclConnection->eGetProvider();
        if (eProvider == ePROVIDER::Server) return xVListeFichierCS(ppszList, pclConnection.get(), dwOptions);
        if (eProvider != ePROVIDER::Local) return xVListeFichierNA(ppszList, pclConnection.get(), dwOptions);
    }
    uint16_t wVersion = 0;
    if (!CRZDANALYSE::xbGetVersion(pszName, &wVersion)) {
        if (!pszPassword) xThrowError(family::TableManager, 76, err::NotAnAnalysis, pszName, pszOldestGeneration);
        xThrowError(family::TableManager, 72, err::NotAnAnalysisWithPassword, pszName, pszOldestGeneration);
    }
    if (CRZDANALYSE::s_bIsVersionRZ6(wVersion))
        __xMakeObjectDescriptionList(eOBJECTLIST::Files, xpclReadAnalysis(pszName, pszPassword).get(),
                                     dwOptions & ~listopt::All, ppszList);
}

void CTableManager::xVListeFichier(CRZDInfoGroupe* pclGroup, uint32_t dwOptions, char** ppszList) {
    CListText clList;
    for (const _stTABLEDESCRIPTION& stFile : CDescriptionArray(*this, pclGroup, true, dwOptions))
        clList.Add(stFile.pszText);
    *ppszList = clList.xpszJoin(dwOptions & listopt::Sorted);
}

void CTableManager::xVListeFichierCS(char** ppszList, ConnectionDesc* pclConnection, uint32_t dwOptions) {
    CNAVXConnection* pclServer = xpclGetConnection(pclConnection, true, true);
    CVXClient* pclClient = pclServer->pclGetVXClient();
    constexpr uint32_t dwStoredElements = listopt::StoredProcedure | listopt::Collection;
    CSerialiseClientServeur clBody;
    uint32_t dwResult;
    if (dwOptions & listopt::WithIdentifiers) {
        xRequire(*pclServer, eFONC_CS::TableListGUID, 78);
        dwResult =
            pclClient->dwTableListGUID(pclServer, __nGetContextID(), listopt::WithIdentifiers, ppszList, &clBody);
    } else {
        if (dwOptions & dwStoredElements) xRequire(*pclServer, eFONC_CS::StoredElementsInTableList, 79);
        dwResult =
            pclClient->dwTableList(pclServer, dwOptions & (dwStoredElements | listopt::Table), ppszList, &clBody);
    }
    // A server that fails the list may still have sent one.
    ScopeFail clDropList([&] { STR_Delete(std::exchange(*ppszList, nullptr)); });
    pclServer->xdwCheck(dwResult, &clBody);
    clDropList.Dismiss();

    // An older server separates its names by tabs.
    if (!*ppszList || pclServer->bIsFoncSupported(eFONC_CS::TableListGUID)) return;
    CTString sList(*ppszList);
    sList.Remplace("\t", "\r\n");
    STR_xRedefine(ppszList, sList.pszGet());
}

void CTableManager::xVListeConnexion(char** ppszList, uint32_t dwOptions) {
    __xMakeObjectDescriptionList(eOBJECTLIST::Connections, m_pclAnalysis, dwOptions, ppszList);
}

void CTableManager::xVListeProvider(char** ppszList) {
    CListText clList;
    const auto Add = [&](uint32_t nCaption, Text pszProvider) {
        CTString sLine;
        DLLRES_bFormatMessage(RuntimeMessage(nCaption), &sLine, pszProductName);
        CListText::AddFields(sLine, {pszProvider});
        clList.Add(std::move(sLine));
    };
    const auto bHasDriver = [](ePROVIDER eProvider) {
        return gpclVXManager->bDLLNAPresente(CVXManager::nGetNumNativeDll(eProvider), nullptr);
    };
    if (bHasDriver(ePROVIDER::MySQL)) Add(err::MySQLProviderCaption, "TavrinMySQL");
    if (bHasDriver(ePROVIDER::PostgreSQL)) Add(err::PostgreSQLProviderCaption, "TavrinPostgreSQL");
    Add(err::ServerProviderCaption, "TavrinClientServeurVX");
    *ppszList = clList.xpszJoin(false);
}

// ---- Analyses and locations

void CTableManager::xVListeAnalyse(char** ppszList, Text pszDirectory, Text pszSeparator) const {
    CTString sList;
    if (!bIsAllName(pszDirectory) && !(pszDirectory && std::strcmp(pszDirectory, "*:\\") == 0)) {
        CParseDir clWalk;
        char szPath[PathBufferSize];
        for (bool bFound = clWalk.xbGetFirst(pszDirectory, "*.rzd", true, szPath, sizeof szPath); bFound;
             bFound = clWalk.xbGetNext(szPath, sizeof szPath)) {
            uint16_t wVersion = 0;
            if (!CRZDANALYSE::xbGetVersion(szPath, &wVersion) || !CRZDANALYSE::s_bIsVersionRZ6(wVersion)) continue;
            if (!sList.bEstVide()) sList += bIsEmptyName(pszSeparator) ? "\r\n" : pszSeparator;
            sList.Add(szPath);
        }
    }
    *ppszList = STR_xpszCreate(sList.pszGet());
}

void CTableManager::xVListeREP(char** ppszList, Text pszPath, Text pszFile, Text pszText, uint32_t dwOptions) {
    *ppszList = nullptr;
    const CTString sPath(pszPath);
    if (sPath.bEstVide() || sPath == ".") {
        if (!m_pclAnalysis) xThrowError(family::TableManager, 80, err::NoAnalysisOpen);
        return m_clREP.xBuildListREP(ppszList, pszFile, pszText, dwOptions);
    }
    CREP clREP;
    if (sPath.nTaille() > 4 && sPath.bTermineParI(".rep")) {
        if (!clREP.xInitFromREPName(pszPath)) return;
    } else {
        CRZDANALYSE clAnalysis;
        clAnalysis.xOuvreRZD(pszPath);
        if (!clREP.InitFromRZDName(pszPath, clAnalysis.pszGetGUIDAnalyse())) return;
    }
    clREP.xBuildListREP(ppszList, pszFile, pszText, dwOptions);
}

// ---- Links and triggers

void CTableManager::xVListeLiaison(char** ppszList, Text pszFile, Text pszName, Text pszPassword, uint32_t dwOptions) {
    *ppszList = nullptr;
    CRef<CAnalysis> pclNamed;
    if (!bIsEmptyName(pszName)) {
        if (!pszPassword) {
            const auto pclConnection = CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(pszName, true));
            const ePROVIDER eProvider = pclConnection->eGetProvider();
            if (eProvider == ePROVIDER::Server)
                return xVListeLiaisonCS(ppszList, pszFile, pclConnection.get(), dwOptions);
            if (eProvider != ePROVIDER::Local)
                return xVListeLiaisonNA(ppszList, pszFile, pclConnection.get(), dwOptions);
        }
        uint16_t wVersion = 0;
        if (!CRZDANALYSE::xbGetVersion(pszName, &wVersion) || !CRZDANALYSE::s_bIsVersionRZ6(wVersion))
            xThrowError(family::TableManager, 81, err::NotAnAnalysis, pszName, pszOldestGeneration);
        pclNamed = xpclReadAnalysis(pszName, pszPassword);
    }
    const CAnalysis* pclAnalysis = pclNamed ? pclNamed.get() : m_pclAnalysis;
    if (!pclAnalysis) xThrowError(family::TableManager, 82, err::NoAnalysisOpen);
    *ppszList = xpszLinkList(*pclAnalysis, pszFile, dwOptions);
}

void CTableManager::xVListeLiaisonCS(char** ppszList, Text pszFile, ConnectionDesc* pclConnection, uint32_t dwOptions) {
    CNAVXConnection* pclServer = xpclGetConnection(pclConnection, true, true);
    if (dwOptions & listopt::WithIdentifiers) xRequire(*pclServer, eFONC_CS::TableListGUID, 83);
    char szPhysicalName[PathBufferSize];
    if (!bIsEmptyName(pszFile) && bTableNameExists(pszFile)) {
        const CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszFile);
        if (pclAccess && (pclAccess->vbQuery() || pclAccess->vbSnapShot())) return;
        GetPhysicalNameCS(pszFile, szPhysicalName);
        pszFile = szPhysicalName;
    }
    CSerialiseClientServeur clBody;
    pclServer->xdwCheck(pclServer->pclGetVXClient()->dwVListeLiaison(pclServer, __nGetContextID(), pszFile, dwOptions,
                                                                     ppszList, &clBody),
                        &clBody);
}

void CTableManager::xVListeTrigger(char** ppszList, Text pszFiles) {
    CItemNameList<> clNames;
    CItemNameExtractor().xExtraction(bIsEmptyName(pszFiles) ? "*" : pszFiles, &clNames, false);
    CTString sList;
    const auto xAddFile = [&](Text pszFile) {
        if (CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszFile, nullptr, false, false))
            pclParameters->xVListeTrigger(&sList);
    };
    for (const Text pszName : clNames) {
        if (!bIsAllName(pszName))
            xAddFile(pszName);
        else
            for (const _stTABLEDESCRIPTION& stFile : CDescriptionArray(*this, nullptr, true)) xAddFile(stFile.pszText);
    }
    *ppszList = STR_xpszCreate(sList.pszGet());
}
