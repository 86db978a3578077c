#pragma once

#include <cstdint>

#include "host/Services.h"

class CAny;
class CXError;
class ITableManager;
struct STElementRequest;

/// service::SqlSauve: reads one compiled query. The texts and the error stay the service's.
class ISqlSauve : public ILentService {
public:
    virtual void SqlSauve_EmptySlot_7() {}
    virtual void SqlSauve_EmptySlot_8() {}
    virtual void SqlSauve_EmptySlot_9() {}
    virtual void SqlSauve_EmptySlot_10() {}
    virtual void SqlSauve_EmptySlot_11() {}
    virtual void SqlSauve_EmptySlot_12() {}
    virtual void SqlSauve_EmptySlot_13() {}
    virtual void SqlSauve_EmptySlot_14() {}

    /// `pstRequest` is the request that fetched the buffer, where there was one.
    virtual void Load(const char* pszName, CSimpleBuffer* pclCompiled,
                      const STElementRequest* pstRequest = nullptr) = 0;
    virtual uint32_t nGetNbParameters() = 0;

    virtual void SqlSauve_EmptySlot_17() {}
    virtual void SqlSauve_EmptySlot_18() {}
    virtual void SqlSauve_EmptySlot_19() {}
    virtual void SqlSauve_EmptySlot_20() {}

    /// From 0.
    virtual const char* pszGetParameterName(uint32_t nParameter) = 0;
    /// Puts the values into the text. A value without a type is a parameter that was not given.
    virtual bool bBuildSQLCode(ITableManager* piManager, uint32_t nValues, CAny* aclValues) = 0;
    /// As it was built, or else as it was loaded.
    virtual const char* pszGetSQLCode() = 0;
    virtual CXError* pclGetError() = 0;

protected:
    ~ISqlSauve() = default;
};
