#pragma once

#include "access/TableAccess.h"

/// A result set: the records of a view or of a query, kept in a table of their own.
class CSnapShot : public CTableAccess {
public:
    CSnapShot(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext);

    /// Makes this a second access to the other's records, with its settings.
    virtual void vxInitAfterCopy(const CSnapShot* pclOther);
    /// Takes a reference.
    virtual void vSetSourceDataAccess(CDataAccess* pclSource);
    virtual CDataAccess* vpclGetSourceDataAccess() const;
};
