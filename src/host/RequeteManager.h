// The SQL library's service that builds queries. The order of the operations is fixed.
#pragma once

#include <cstdint>

#include "base/RZUnknown.h"
#include "host/Services.h"

class CAny;
class CAUStringManip;
class CSimpleBuffer;
class CXError;
class ICommandeSql;
class IDataAccess;
class IQueryExecution;
class ITableManager;

/// A statement that the SQL library has made ready for a native driver.
class ISQLParserInformation : public CRZUnknown {
public:
    /// The statement as the driver must run it: the text as written without a manager, with the values of the
    /// parameters bound as quoted constants otherwise.
    virtual const char* pszGetSQLText() const = 0;
};

/// service::RequeteManager. Every operation gives null on failure and fills the error; a null with an error of level
/// 1 is the normal end of a statement without rows. A CXError that the manager throws leaves unchanged.
class IRequeteManager : public ILentService {
public:
    virtual void RequeteManager_EmptySlot_7() {}
    virtual void RequeteManager_EmptySlot_8() {}
    virtual void RequeteManager_EmptySlot_9() {}

    /// Runs a statement. The access that it gives is the manager's, as any access that the manager opens.
    virtual IDataAccess* piExecute(CXError* pclError, const char* pszName, uint32_t nMode, ITableManager* piManager,
                                   const CAUStringManip& clText, int nUnused) = 0;
    /// Runs a compiled query with the values of its parameters, in the order of SqlSauve's names.
    virtual IDataAccess* piExecuteCompiled(CXError* pclError, const char* pszName, uint32_t nMode,
                                           ITableManager* piManager, CSimpleBuffer* pclCompiled, uint32_t nValues,
                                           CAny* aclValues, const IQueryExecution* piExecution) = 0;
    /// A new statement that nobody holds yet. Without a manager the text goes to the driver as it was written.
    virtual ISQLParserInformation* piParseForDriver(CXError* pclError, const char* pszName, ITableManager* piManager,
                                                    const CAUStringManip& clText) = 0;
    virtual ISQLParserInformation* piParseCompiledForDriver(CXError* pclError, const char* pszName,
                                                            ITableManager* piManager, CSimpleBuffer* pclCompiled,
                                                            uint32_t nMode, uint32_t nValues, CAny* aclValues) = 0;

    virtual void RequeteManager_EmptySlot_14() {}

    /// The parsed command, which the caller ends with its Release. Nothing is built.
    virtual ICommandeSql* piParseCommand(CXError* pclError, ITableManager* piManager, const char* pszText) = 0;

protected:
    ~IRequeteManager() = default;
};
