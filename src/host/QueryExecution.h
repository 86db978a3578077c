#pragma once

#include <cstdint>

#include "host/StdVersion.h"

/// How a caller wants a query run. It stays the caller's.
class IQueryExecution : public IStdVersion {
public:
    /// The name of the result.
    virtual const char* pszGetTableName() const = 0;
    /// Runs the query again even when it has a result.
    virtual bool bReinitExistingTable() const = 0;
    virtual uint32_t dwGetFlags() const = 0;
    /// The item that the result will be browsed on.
    virtual const char* pszGetParseItem() const = 0;
    virtual uint32_t nGetParseFlags() const = 0;

protected:
    ~IQueryExecution() = default;
};
