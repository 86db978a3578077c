// The code of the application that a database server keeps: stored queries and collections of procedures, and the
// triggers that it runs on its tables.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/Analysis.h"
#include "analysis/RZDInfo.h"
#include "base/DiskFile.h"
#include "base/RZGUID.h"
#include "base/SimpleBuffer.h"
#include "base/StringFunctions.h"
#include "base/TStringArray.h"
#include "client/Capabilities.h"
#include "client/Handles.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "host/VXContext.h"
#include "items/ItemNameExtractor.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/Trigger.h"

namespace {

/// The identifier that a deletion names when no analysis tells it.
constexpr uint64_t UnknownElement = 0x00FFFFFFFFFFFFFF;
/// The option byte of an element sent from a file.
constexpr uint8_t FileElementOption = 4;
/// The position of a server trigger.
constexpr int TriggerBefore = 1;
constexpr int TriggerAfter = 2;
/// What "*" stands for in a trigger's list of commands.
constexpr uint16_t awEveryCommand[] = {16, 0, 21, 3, 18};

std::string strDecimal(uint32_t dwValue) {
    return std::to_string(dwValue);
}

void xRequire(const CNAVXConnection& clConnection, eFONC_CS eFunction, uint32_t nSite) {
    CTableManager::xRequireFunction(clConnection, eFunction, family::TableManager, nSite);
}

/// The names of a list, as the program writes them.
std::vector<std::string> astrNamesOf(const char* pszList) {
    CTSimpleArray<char*> tabNames;
    CItemNameExtractor().xExtraction(pszList, &tabNames, false);
    std::vector<std::string> astrNames;
    for (uint32_t i = 0; i < tabNames.nGetNumItems(); ++i) astrNames.emplace_back(tabNames[i]);
    CItemNameExtractor::FreeItemNameList(&tabNames);
    return astrNames;
}

}  // namespace

CAnalysis& CTableManager::__xclGetOpenedAnalysis(uint32_t nSite) {
    if (!m_pclAnalysis) xThrowError(family::TableManager, nSite, err::NoAnalysisOpen);
    return *m_pclAnalysis;
}

// ---- Stored elements

void CTableManager::__xSendElement(CNAVXConnection* pclConnection, uint32_t dwKind, uint64_t qwElement, Text pszName,
                                   uint32_t dwVersion, Text pszAnalysisGUID, uint8_t byOption,
                                   const CSimpleBuffer& clContent) {
    CVXClient* pclClient = pclConnection->pclGetVXClient();
    const CHandle clLent(handle::Library, pclClient, const_cast<CSimpleBuffer*>(&clContent));
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(
        pclClient->dwAddRZL(pclConnection, dwKind, qwElement, pszName, strDecimal(dwVersion).c_str(), pszAnalysisGUID,
                            byOption, clLent.dwGet(), &clBody),
        &clBody);
}

void CTableManager::xUpdateElement(Text pszConnection, Text pszElement, uint32_t dwKind, uint32_t dwOptions) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::StoredProcedures, 139);
    CAnalysis& clAnalysis = __xclGetOpenedAnalysis(141);
    const auto Send = [&](const CRZDInfoLibrary& clLibrary) {
        __xSendElement(pclConnection, dwKind, clLibrary.qwGetIdent(0), clLibrary.pszGetNom(0),
                       clLibrary.dwGetVersion(0), clAnalysis.pszGetGUIDAnalyse(), static_cast<uint8_t>(dwOptions),
                       *clLibrary.pclGetBuffer());
    };
    if (pszElement && std::strcmp(pszElement, "*") == 0) {
        uint32_t nCursor = 0;
        for (CRZDInfoLibrary clLibrary; clAnalysis.xbEnumNextLibrary(&nCursor, &clLibrary);)
            if (clLibrary.dwGetKind() == dwKind) Send(clLibrary);
        return;
    }
    CRZDInfoLibrary clLibrary;
    if (dwKind == CRZDInfoLibrary::QueryKind)
        clAnalysis.xGetQueryInfoByName(pszElement, &clLibrary);
    else
        clAnalysis.xGetCollectionInfoByName(pszElement, &clLibrary);
    Send(clLibrary);
}

void CTableManager::xUpdateElement(Text pszConnection, Text pszPath, Text pszElement, uint32_t dwKind,
                                   uint64_t qwIdentifier, Text pszAnalysisGUID, uint32_t dwVersion) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::StoredProcedures, 139);
    CDiskFile clFile;
    clFile.xOpen(pszPath, eACCESS::Read);
    const int64_t oSize = clFile.xoGetSize();
    if (oSize < 0 || oSize > INT32_MAX) xThrowError(family::TableManager, 184, err::InternalError);
    CSimpleBuffer clContent;
    clContent.SetSize(static_cast<uint32_t>(oSize));
    if (oSize > 0) clFile.xRead(int64_t{0}, clContent.pGetBuffer(), static_cast<uint32_t>(oSize));
    __xSendElement(pclConnection, dwKind, qwIdentifier, pszElement, dwVersion, pszAnalysisGUID, FileElementOption,
                   clContent);
}

uint32_t CTableManager::xdwCheckElement(Text pszServer, Text pszDatabase, Text pszElement, uint32_t dwKind) {
    CAnalysis& clAnalysis = __xclGetOpenedAnalysis(142);
    CRZDInfoLibrary clLibrary;
    if (dwKind == CRZDInfoLibrary::QueryKind)
        clAnalysis.xGetQueryInfoByName(pszElement, &clLibrary);
    else
        clAnalysis.xGetCollectionInfoByName(pszElement, &clLibrary);
    return xdwCheckElement(pszServer, pszDatabase, clLibrary.dwGetKind(), clLibrary.qwGetIdent(0), pszElement,
                           clLibrary.dwGetVersion(0), clAnalysis.pszGetGUIDAnalyse());
}

uint32_t CTableManager::xdwCheckElement(Text pszServer, Text pszDatabase, uint32_t dwKind, uint64_t qwIdentifier,
                                        Text pszElement, uint32_t dwVersion, Text pszAnalysisGUID) {
    CVXClient* pclClient = CCacheManager::xOpenVXClient(pszServer, pszServer);
    const CClientRef pclHeld(pclClient);
    if (!pclClient->bIsFoncSupported(eFONC_CS::StoredProcedures))
        xThrowError(family::TableManager, 139, err::ServerLacksFunction, pszServer);
    CSerialiseClientServeur clBody;
    uint32_t dwVerdict = 0;
    clBody.xdwCheck(pclClient->dwCheckRZL(pszDatabase, dwKind, qwIdentifier, pszElement, strDecimal(dwVersion).c_str(),
                                          pszAnalysisGUID, &dwVerdict, &clBody),
                    pclClient, pszServer);
    return dwVerdict;
}

void CTableManager::xDeleteElement(Text pszConnection, Text pszElement, uint32_t dwKind) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::StoredProcedures, 139);
    uint64_t qwElement = UnknownElement;
    if (m_pclAnalysis) {
        CRZDInfoLibrary clLibrary;
        if (dwKind == CRZDInfoLibrary::QueryKind)
            m_pclAnalysis->xGetQueryInfoByName(pszElement, &clLibrary);
        else
            m_pclAnalysis->xGetCollectionInfoByName(pszElement, &clLibrary);
        dwKind = clLibrary.dwGetKind();
        qwElement = clLibrary.qwGetIdent(0);
    }
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(
        pclConnection->pclGetVXClient()->dwDeleteRZL(pclConnection, dwKind, qwElement, pszElement, &clBody), &clBody);
}

// ---- Server triggers

CNAVXConnection* CTableManager::_xSerializeTableListe(CRZBuffer* pclPart, CNAVXConnection* pclConnection,
                                                      const std::vector<std::string>& astrTables, bool bFromAnalysis) {
    if (astrTables.empty()) {
        *pclPart << uint32_t{0};
        if (!pclConnection) xThrowError(family::TableManager, 185, err::SourceUnknown, "");
        return pclConnection;
    }
    const bool bGiven = pclConnection != nullptr;
    std::vector<std::string> astrSent;
    for (const std::string& strName : astrTables) {
        if (!bTableNameExists(strName.c_str())) {
            if (!bGiven) xThrowError(family::TableManager, 186, err::SourceUnknown, strName.c_str());
            astrSent.push_back(strName);
            continue;
        }
        if (!bGiven) {
            CNAVXConnection* pclOfTable = xpclGetVXServer(strName.c_str(), true);
            if (!pclOfTable) xThrowError(family::TableManager, 187, err::NotAServerConnection);
            if (!pclConnection)
                pclConnection = pclOfTable;
            else if (pclOfTable != pclConnection)
                xThrowError(family::TableManager, 188, err::FilesOnTwoConnections,
                            pclConnection->pclGetConnectionDescription()->pszGetName(),
                            pclOfTable->pclGetConnectionDescription()->pszGetName());
        }
        char szPhysicalName[PathBufferSize];
        GetPhysicalNameCS(strName.c_str(), szPhysicalName);
        const char* pszSent = szPhysicalName;
        if (bFromAnalysis && (std::strncmp(pszSent, "./", 2) == 0 || std::strncmp(pszSent, ".\\", 2) == 0))
            pszSent += 2;
        astrSent.emplace_back(pszSent);
    }
    *pclPart << static_cast<uint32_t>(astrSent.size());
    for (const std::string& strName : astrSent) pclPart->SetString(strName.c_str());
    return pclConnection;
}

CNAVXConnection* CTableManager::__pclNamedConnectionOrNull(Text pszConnection) {
    if (bIsEmptyName(pszConnection)) return nullptr;
    return xpclGetConnectionCS(pszConnection);
}

void CTableManager::xVCheckTrigger(Text pszConnection, uint32_t* pnCount, stTRIGGER_CHECK** ppstResults) {
    *pnCount = 0;
    *ppstResults = nullptr;
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::Triggers, 146);
    CAnalysis& clAnalysis = __xclGetOpenedAnalysis(147);
    CRZGUID clGUID;
    clAnalysis.GetGUIDAnalyse(&clGUID);
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) { clPart.Set(&static_cast<const GUID&>(clGUID), sizeof(GUID)); });
    uint32_t nCursor = 0;
    for (CRZDInfoTrigger clTrigger; clAnalysis.xbEnumNextTrigger(&nCursor, &clTrigger);)
        clBody.AddPart([&](CRZBuffer& clPart) {
            clPart.SetString(clTrigger.pszGetNom());
            clPart << clTrigger.dwGetVersion();
        });
    clBody.bTermineSerialisation();
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwCheckTrigger(pclConnection, &clBody), &clBody);

    // Each entry takes at least the zero of its name and its value: a count beyond the part is refused before any
    // room is made for it, as a name without its zero is.
    clBody.bDeserialisation();
    CRZBuffer& clAnswer = *clBody.pclGetRZBufferPartie(0, true);
    const auto nEntries = clAnswer.Read<uint32_t>();
    if (clAnswer.bEndOfBuffer(uint64_t{nEntries} * (1 + sizeof(uint32_t))))
        xThrowError(family::TableManager, 189, err::InternalError);
    std::vector<stTRIGGER_CHECK> astEntries;
    const auto FreeEntries = [&] {
        for (stTRIGGER_CHECK& stEntry : astEntries) STR_Delete(stEntry.pszName);
    };
    try {
        for (uint32_t i = 0; i < nEntries; ++i) {
            const char* pszName = clAnswer.xpszGetString();
            const auto dwStatus = clAnswer.Read<uint32_t>();
            astEntries.push_back({STR_xpszCreate(pszName), dwStatus});
        }
    } catch (const CXError&) {
        FreeEntries();
        xThrowError(family::TableManager, 190, err::InternalError);
    } catch (...) {
        FreeEntries();
        throw;
    }
    auto* pstResults =
        static_cast<stTRIGGER_CHECK*>(std::malloc(std::max<size_t>(1, astEntries.size()) * sizeof(stTRIGGER_CHECK)));
    if (!pstResults) {
        FreeEntries();
        throw CXExceptionMemory();
    }
    std::copy(astEntries.begin(), astEntries.end(), pstResults);
    *pnCount = nEntries;
    *ppstResults = pstResults;
}

void CTableManager::xVDecritTriggerServeur(Text pszConnection, Text pszTrigger) {
    CAnalysis& clAnalysis = __xclGetOpenedAnalysis(148);
    CRZDInfoTrigger clTrigger;
    clAnalysis.xGetInfoTrigger(pszTrigger, &clTrigger);
    CTStringArray tabTables;
    clAnalysis.xGetTriggerTableList(clTrigger.qwGetIdent(), &tabTables);
    std::vector<std::string> astrTables;
    for (const CTString* psTable : tabTables) astrTables.emplace_back(psTable->pszGet());

    CNAVXConnection* pclConnection = __pclNamedConnectionOrNull(pszConnection);
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        pclConnection = _xSerializeTableListe(&clPart, pclConnection, astrTables, true);
        clPart << static_cast<uint32_t>(clTrigger.awGetCommands().size());
        for (const uint16_t wCommand : clTrigger.awGetCommands()) clPart << wCommand;
    });
    clBody.bTermineSerialisation();
    xRequire(*pclConnection, eFONC_CS::Triggers, 149);
    CRZGUID clGUID;
    clAnalysis.GetGUIDAnalyse(&clGUID);
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwAddTrigger(
                                pclConnection, pszTrigger, clTrigger.pszGetProcedure(), clTrigger.bIsBefore(), &clGUID,
                                clTrigger.dwGetVersion(), &clBody),
                            &clBody);
}

void CTableManager::xVDecritTriggerServeur(Text pszConnection, Text pszTrigger, Text pszProcedure, int nPosition,
                                           Text pszTables, Text pszCommands) {
    if (nPosition != TriggerBefore && nPosition != TriggerAfter)
        xThrowError(family::TableManager, 150, err::InvalidTriggerPosition, nPosition);
    CNAVXConnection* pclConnection = __pclNamedConnectionOrNull(pszConnection);
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        pclConnection = _xSerializeTableListe(&clPart, pclConnection, astrNamesOf(pszTables), false);
        const std::vector<std::string> astrCommands = astrNamesOf(pszCommands);
        const bool bEvery = std::find(astrCommands.begin(), astrCommands.end(), "*") != astrCommands.end();
        if (bEvery) {
            clPart << static_cast<uint32_t>(std::size(awEveryCommand));
            for (const uint16_t wCommand : awEveryCommand) clPart << wCommand;
            return;
        }
        clPart << static_cast<uint32_t>(astrCommands.size());
        for (const std::string& strCommand : astrCommands)
            clPart << static_cast<uint16_t>(CTrigger::sxnGetTriggerFunctionID(strCommand.c_str()));
    });
    clBody.bTermineSerialisation();
    xRequire(*pclConnection, eFONC_CS::Triggers, 151);
    const GUID stNone{};
    pclConnection->xdwCheck(
        pclConnection->pclGetVXClient()->dwAddTrigger(pclConnection, pszTrigger, pszProcedure,
                                                      nPosition == TriggerBefore, &stNone, 0, &clBody),
        &clBody);
}

CNAVXConnection* CTableManager::_xGetConnexionTrigger(Text* ppszConnection, Text* ppszTrigger, Text* ppszTables) {
    if (!bIsEmptyName(*ppszTables)) return xpclGetConnectionCS(*ppszConnection);
    if (!bIsEmptyName(*ppszConnection)) {
        const auto pclDescription = CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(*ppszConnection, false));
        if (pclDescription && pclDescription->eGetProvider() == ePROVIDER::Server)
            return xpclGetConnectionCS(*ppszConnection);
    }
    // Without a connection the arguments come one place early.
    *ppszTables = *ppszTrigger;
    *ppszTrigger = *ppszConnection;
    return nullptr;
}

void CTableManager::__xTriggerRequest(Text pszConnection, Text pszTrigger, Text pszTables, uint32_t nSite,
                                      CFunctionRef<uint32_t(CNAVXConnection*, Text, CSerialiseClientServeur*)> fnCall) {
    CNAVXConnection* pclConnection = _xGetConnexionTrigger(&pszConnection, &pszTrigger, &pszTables);
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        pclConnection = _xSerializeTableListe(&clPart, pclConnection, astrNamesOf(pszTables), false);
    });
    clBody.bTermineSerialisation();
    xRequire(*pclConnection, eFONC_CS::Triggers, nSite);
    pclConnection->xdwCheck(fnCall(pclConnection, pszTrigger, &clBody), &clBody);
}

void CTableManager::xVActiveTriggerServeur(Text pszConnection, Text pszTrigger, Text pszTables, bool bActive) {
    __xTriggerRequest(pszConnection, pszTrigger, pszTables, 152,
                      [&](CNAVXConnection* pclConnection, Text pszName, CSerialiseClientServeur* pclBody) {
                          return pclConnection->pclGetVXClient()->dwActivateTrigger(pclConnection, pszName,
                                                                                    bActive ? 1 : 0, pclBody);
                      });
}

void CTableManager::xVDetruitTriggerServeur(Text pszConnection, Text pszTrigger, Text pszTables) {
    __xTriggerRequest(pszConnection, pszTrigger, pszTables, 153,
                      [&](CNAVXConnection* pclConnection, Text pszName, CSerialiseClientServeur* pclBody) {
                          return pclConnection->pclGetVXClient()->dwDropTrigger(pclConnection, pszName, pclBody);
                      });
}

void CTableManager::xVListeTriggerServeur(char** ppszList, Text pszConnection, Text pszTables) {
    *ppszList = nullptr;
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        pclConnection = _xSerializeTableListe(&clPart, pclConnection, astrNamesOf(pszTables), false);
    });
    clBody.bTermineSerialisation();
    xRequire(*pclConnection, eFONC_CS::Triggers, 154);
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwTriggerList(pclConnection, 0, ppszList, &clBody),
                            &clBody);
}
