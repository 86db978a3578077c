#pragma once

#include "access/SnapShot.h"

/// The result set of a SELECT with grouping.
class CSnapShotQuery : public CSnapShot {
public:
    CSnapShotQuery(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext);
};
