#pragma once

#include "access/SnapShot.h"

/// The view that pairs the records of two sources.
class CSnapShotJoin : public CSnapShot {
public:
    CSnapShotJoin(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext);

    /// Both take a reference.
    void SetSourceDataAccess1(CDataAccess* pclSource);
    void SetSourceDataAccess2(CDataAccess* pclSource);
    CDataAccess* pclGetSourceDataAccess1() const;
    CDataAccess* pclGetSourceDataAccess2() const;
};
