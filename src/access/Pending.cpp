// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "access/RecordedPositionQuery.h"
#include "access/SnapShot.h"
#include "access/SnapShotQuery.h"

CSnapShotQuery::CSnapShotQuery(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                               CContext* pclContext)
    : CSnapShot(pszName, pclTable, pclParameters, pclContext) {
    xThrowPending("CSnapShotQuery::CSnapShotQuery");
}
