// The stored elements and the triggers of a database server. The table manager makes each request, save the list of
// elements.
#include <cstdlib>

#include "base/StringFunctions.h"
#include "client/Capabilities.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

/// The options of the list of stored elements: all, detail, stored procedures, collections, queries.
constexpr uint32_t StoredElementListOptions = 0x20 | 0x80 | 0x1000 | 0x20000 | 0x40000;

}  // namespace

bool CContext::bVUpdateElement(Text pszConnection, Text pszName, uint32_t dwType, uint32_t dwOptions) {
    return __bRunCommand([&] { m_clTableManager.xUpdateElement(pszConnection, pszName, dwType, dwOptions); });
}

bool CContext::bUpdateElement(Text pszConnection, Text pszName, Text pszPath, uint32_t dwType, uint64_t ullId,
                              Text pszText, uint32_t dwOptions) {
    return __bRunCommand(
        [&] { m_clTableManager.xUpdateElement(pszConnection, pszPath, pszName, dwType, ullId, pszText, dwOptions); });
}

bool CContext::bVCheckElement(Text pszServer, Text pszDatabase, Text pszName, uint32_t dwType, uint32_t* pdwStatus) {
    return __bRunCommand(
        [&] { *pdwStatus = m_clTableManager.xdwCheckElement(pszServer, pszDatabase, pszName, dwType); });
}

bool CContext::bVCheckElementAna(Text pszServer, Text pszDatabase, uint32_t dwType, uint64_t ullId, Text pszText,
                                 uint32_t dwOptions, Text pszAnalysis, uint32_t* pdwStatus) {
    return __bRunCommand([&] {
        *pdwStatus =
            m_clTableManager.xdwCheckElement(pszServer, pszDatabase, dwType, ullId, pszText, dwOptions, pszAnalysis);
    });
}

bool CContext::bVSupprimeElement(Text pszConnection, Text pszName, uint32_t dwType) {
    return __bRunCommand([&] { m_clTableManager.xDeleteElement(pszConnection, pszName, dwType); });
}

bool CContext::bVListeElementStocke(char** ppszResult, Text pszConnection, uint32_t dwOptions) {
    return __bRunForText(ppszResult, "", shape::Full, [&] {
        xCheckOptions(dwOptions, StoredElementListOptions, 86);
        CNAVXConnection* pclConnection = m_clTableManager.xpclGetConnectionCS(pszConnection);
        CTableManager::xRequireFunction(*pclConnection, eFONC_CS::StoredElementList, family::TableManager, 132);
        CSerialiseClientServeur clBody;
        pclConnection->xdwCheck(
            pclConnection->pclGetVXClient()->dwStoredElementList(pclConnection, dwOptions, ppszResult, &clBody),
            &clBody);
    });
}

bool CContext::bVDecritTriggerServeur(Text pszConnection, Text pszTrigger, Text pszProcedure, int32_t nKind,
                                      Text pszFiles, Text pszFunctions) {
    return __bRunCommand([&] {
        if (!pszProcedure)
            m_clTableManager.xVDecritTriggerServeur(pszConnection, pszTrigger);
        else
            m_clTableManager.xVDecritTriggerServeur(pszConnection, pszTrigger, pszProcedure, nKind, pszFiles,
                                                    pszFunctions);
    });
}

bool CContext::bVActiveTriggerServeur(Text pszConnection, Text pszTrigger, Text pszFiles, bool bActive) {
    return __bRunCommand(
        [&] { m_clTableManager.xVActiveTriggerServeur(pszConnection, pszTrigger, pszFiles, bActive); });
}

bool CContext::bVDetruitTriggerServeur(Text pszConnection, Text pszTrigger, Text pszFiles) {
    return __bRunCommand([&] { m_clTableManager.xVDetruitTriggerServeur(pszConnection, pszTrigger, pszFiles); });
}

bool CContext::bVListeTriggerServeur(char** ppszResult, Text pszConnection, Text pszFiles) {
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { m_clTableManager.xVListeTriggerServeur(ppszResult, pszConnection, pszFiles); });
}

bool CContext::bVCheckTrigger(Text pszConnection, uint32_t* pnCount, stTRIGGER_CHECK** pastTriggers) {
    return __bRunCommand([&] { m_clTableManager.xVCheckTrigger(pszConnection, pnCount, pastTriggers); });
}

void CContext::FreeTriggerCheck(uint32_t nCount, stTRIGGER_CHECK* pastTriggers) {
    if (!pastTriggers) return;
    for (uint32_t i = 0; i < nCount; ++i) STR_Delete(std::exchange(pastTriggers[i].pszName, nullptr));
    std::free(pastTriggers);
}
