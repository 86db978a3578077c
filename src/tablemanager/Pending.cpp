// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "tablemanager/TableManager.h"

CDataAccess* CTableManager::__xpclInitNewQueryCS(CTableManager::Text, ConnectionDesc*, uint32_t, const CAUStringManip&,
                                                 ICommandeSql*) {
    xThrowPending("CTableManager::__xpclInitNewQueryCS");
}
