#pragma once

#include "access/TableAccess.h"

/// The access to a table of another database engine.
class CTableAccessNative : public CTableAccess {
public:
    CTableAccessNative(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                       CContext* pclContext);
};

/// The access to the result of a query that another database engine has run.
class CQueryAccessNative : public CTableAccessNative {
public:
    CQueryAccessNative(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext);
};
