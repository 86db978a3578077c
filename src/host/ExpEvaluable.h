#pragma once

#include <cstdint>

#include "base/RZUnknown.h"

class CAny;
class CHashTableBounce;
class CXError;
class ICopyContextInfo;
class IDataAccess;

/// An expression of the SQL library: a calculated column, or a HAVING condition. The order of the operations is fixed.
class IExpEvaluable : public CRZUnknown {
public:
    /// On the current records of the accesses that it is bound to. After false, pclGetError says why.
    virtual bool bEvaluate(CAny* pclResult) = 0;
    /// Binds the expression to its items: those that it was built with, or those of the same names in an access.
    virtual void xInit() = 0;
    virtual void xInit(IDataAccess* piAccess) = 0;
    /// The copy for another thread, without a reference: the one in the map, or a new one that is entered there.
    virtual IExpEvaluable* vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) = 0;

    virtual void ExpEvaluable_EmptySlot_6() {}
    virtual void ExpEvaluable_EmptySlot_7() {}

    virtual const CXError* pclGetError() const = 0;
    /// The name of the full-text search whose relevance this is; null for any other expression.
    virtual const char* pszGetFullTextName() const { return nullptr; }
};
