// The context's location file, which only takes the files of the opened analysis.
#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/TableVX.h"

namespace {

bool bIsAnalysis(const CAnalysis* pclAnalysis, const char* pszGUID) {
    return pclAnalysis && STR_nEmptyNullCompare(pclAnalysis->pszGetGUIDAnalyse(), pszGUID, strmode::IgnoreCase) == 0;
}

/// False for an entry to pass over. One whose file cannot be read is reported, with its error.
bool bReportsEntry(CTableManager& clManager, const char* pszPath, IInfoRepCS* piServer, char* pszName,
                   uint32_t nNameSize, uint32_t* pdwFlags, CXError* pclError) {
    if (!pdwFlags) return true;
    *pdwFlags = 0;
    bool bFailed = false;
    return clManager.bCheckFICStructure(pszPath, piServer, nullptr, pszName, nNameSize, nullptr, 0, pdwFlags, &bFailed,
                                        pclError) ||
           bFailed;
}

}  // namespace

uint32_t CTableManager::xdwManageREP(uint32_t dwMode, Text pszDirectory, Text pszName) {
    const uint32_t dwFormer = m_clREP.dwGetManagement();
    m_clREP.SetManagement(dwMode);
    if (m_pclAnalysis && !bIsEmptyName(pszDirectory)) m_clREP.xOpenSpecific(pszDirectory, pszName);
    if (dwMode == 0) m_clREP.CloseAndForgetName();
    return dwFormer;
}

void CTableManager::xAddREP(Text pszTable, Text pszPath) {
    if (!m_pclAnalysis) return;
    const CTableDesc* pclDesc = xpclGetUserDataAccess(pszTable)->pclGetTableDesc();
    if (pclDesc && bIsAnalysis(m_pclAnalysis, pclDesc->pszGetAnalysisGUID()))
        m_clREP.xAdd(pclDesc->pszGetTableGUID(), pszTable, pszPath);
}

void CTableManager::xAddREP(Text pszAnalysisGUID, Text pszTableGUID, Text pszLogicalName, Text pszFileName,
                            Text pszServerName, Text pszServerIP, Text pszDataBase) {
    if (bIsAnalysis(m_pclAnalysis, pszAnalysisGUID))
        m_clREP.xAdd(pszTableGUID, pszLogicalName, pszFileName, pszServerName, pszServerIP, pszDataBase);
}

void CTableManager::xAddREP(CTableVX* pclTable) {
    if (bIsAnalysis(m_pclAnalysis, pclTable->pclGetTableDesc()->pszGetAnalysisGUID())) m_clREP.xAdd(pclTable);
}

char* CTableManager::pszGetRepList(Text pszTableGUID, Text pszLogicalFilter, Text pszFileFilter) {
    return m_clREP.pszGetRepList(pszTableGUID, pszLogicalFilter, pszFileFilter);
}

bool CTableManager::xbGetREPFirst(void** ppHandle, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                                  char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, uint32_t* pdwFlags,
                                  CXError* pclError) {
    if (!m_clREP.xbGetFirst(ppHandle, pszGUID, nGUIDSize, pszName, nNameSize, pszPath, nPathSize, piServer, pdwFlags))
        return false;
    return bReportsEntry(*this, pszPath, piServer, pszName, nNameSize, pdwFlags, pclError) ||
           xbGetREPNext(ppHandle, pszGUID, nGUIDSize, pszName, nNameSize, pszPath, nPathSize, piServer, pdwFlags,
                        pclError);
}

bool CTableManager::xbGetREPNext(void** ppHandle, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                                 char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, uint32_t* pdwFlags,
                                 CXError* pclError) {
    while (m_clREP.xbGetNext(ppHandle, pszGUID, nGUIDSize, pszName, nNameSize, pszPath, nPathSize, piServer, pdwFlags))
        if (bReportsEntry(*this, pszPath, piServer, pszName, nNameSize, pdwFlags, pclError)) return true;
    return false;
}

void CTableManager::GetREPClose(void** ppHandle) const {
    m_clREP.GetClose(ppHandle);
}

void CTableManager::xDelREP(void** ppHandle) {
    m_clREP.xDelLine(ppHandle);
}

void CTableManager::xCleanREP() {
    m_clREP.xClean();
}
