#pragma once

#include "access/SnapShotJoin.h"

/// The union, intersection or difference of two sources.
class CSnapShotFusion : public CSnapShotJoin {
public:
    CSnapShotFusion(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext);
};
