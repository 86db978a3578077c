// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "tablemanager/TableManager.h"

CDataAccess* CTableManager::vxpclCreateQueryAccessADO(CTableManager::Text, CTableManager::Text, int,
                                                      ISQLParserInformation*, const IQueryExecution*) {
    xThrowPending("CTableManager::vxpclCreateQueryAccessADO");
}

bool CTableManager::vbSQL_IsTypeNative(CTableManager::Text) {
    xThrowPending("CTableManager::vbSQL_IsTypeNative");
}

ILink* CTableManager::xpiSQL_GetLink(CTableManager::Text, CTableManager::Text, CTableManager::Text,
                                     CTableManager::Text) {
    xThrowPending("CTableManager::xpiSQL_GetLink");
}

void CTableManager::vxSQL_GetNativeDriverVersion(int*, uint32_t*, CTableManager::Text) {
    xThrowPending("CTableManager::vxSQL_GetNativeDriverVersion");
}

CDataAccess* CTableManager::vxpclCreateQueryAccessCS(CTableManager::Text, int, const CAUStringManip&, ICommandeSql*) {
    xThrowPending("CTableManager::vxpclCreateQueryAccessCS");
}

void CTableManager::SQL_GetCurrentPhysicalName(CTableManager::Text, char*) {
    xThrowPending("CTableManager::SQL_GetCurrentPhysicalName");
}

CTable* CTableManager::xpclSwapSnapShotLocalization(CSnapShot*) {
    xThrowPending("CTableManager::xpclSwapSnapShotLocalization");
}

void CTableManager::xReconnect(CReconnectInfo*) {
    xThrowPending("CTableManager::xReconnect");
}
