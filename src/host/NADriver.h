#pragma once

#include <cstdint>

#include "host/NAVersion.h"

class CAny;
class CXError;
class INAConnectionDescription;
class INAContext;
class INADataSourceDescription;
class INAQueryExecution;
class INAQueryParametersValue;
class INATable;
class ISQLParserInformation;
struct _stCHARTAB;

/// The last failure of a driver, which owns it.
class INAError : public INAVersion {
public:
    /// Reaches the program as it is, and so never holds a password.
    virtual const char* pszGetMessage() = 0;
    /// 0 for no error.
    virtual int32_t nGetCode() = 0;
    virtual int32_t nGetCategory() = 0;
    virtual const char* pszGetTableName(const char* pszItemName) = 0;
    virtual const char* pszGetItemName() = 0;
    /// An error of the engine that the driver has already built, or null.
    virtual CXError* pclGetXError() = 0;
    /// An eERRORLEVEL.
    virtual int32_t nGetLevel() = 0;

protected:
    ~INAError() = default;
};

/// The versions of INADriver from which an operation may be called.
namespace driverversion {
inline constexpr int32_t CopyConnections = 4;  ///< the copy of a context keeps its connections
inline constexpr int32_t Charset = 9;          ///< ChangeCharset
inline constexpr int32_t ConnectCopies = 7;    ///< one connection for each copy of a context
inline constexpr int32_t QueryParameters = 8;
inline constexpr int32_t AutoFilter = 11;
inline constexpr int32_t AccessName = 12;
inline constexpr int32_t ExecuteQueryEx = 13;
inline constexpr int32_t ReleaseQuery = 14;
inline constexpr int32_t ConnectionTest = 15;
inline constexpr int32_t LinkList = 2;
}  // namespace driverversion

/// What a driver is asked to list, and how.
namespace driverlist {
inline constexpr uint32_t Tables = 0x1;
inline constexpr uint32_t Views = 0x2;
inline constexpr uint32_t SystemTables = 0x4;
inline constexpr uint32_t StoredProcedures = 0x8;
inline constexpr uint32_t Sorted = 0x10;
inline constexpr uint32_t Detail = 0x20;
inline constexpr uint32_t DetailPlus = 0x40;
}  // namespace driverlist

/// A native-access driver: the way to one other database engine. After a false or null result, piGetLastError tells
/// why. The numbered slots keep the place of each operation.
class INADriver : public INAVersion {
public:
    using Connection = INAConnectionDescription;

    virtual void EmptySlot5() {}
    virtual void EmptySlot6() {}
    /// 1 gives the INASQLFunctions, 2 the XML provider's own interface.
    virtual void* piGetSQLFunctions(int32_t nInterface) = 0;
    virtual bool bConnect(Connection* piConnection) = 0;
    virtual bool bDisconnect(Connection* piConnection) = 0;
    virtual void EmptySlot10() {}
    virtual INAError* piGetLastError(Connection* piConnection) = 0;
    virtual void EmptySlot12() {}
    virtual INATable* piNewTable(Connection* piConnection, INADataSourceDescription* piDescription) = 0;
    virtual void EmptySlot14() {}
    virtual void EmptySlot15() {}
    /// The table is null for a query that gives no rows.
    virtual bool bExecuteQuery(INATable** ppiResult, INAContext* piContext, const char* pszQuery,
                               Connection* piConnection, void* pParserInformation, uint32_t dwOptions) = 0;
    virtual void EmptySlot17() {}
    virtual bool bTransactionBegin(Connection* piConnection, const char* pszName) = 0;
    virtual bool bTransactionCommit(Connection* piConnection, const char* pszName) = 0;
    virtual bool bTransactionRollBack(Connection* piConnection, const char* pszName) = 0;
    virtual bool bLockTable(Connection* piConnection, const char* pszTable) = 0;
    /// Those that the statement selects.
    virtual bool bLockRows(Connection* piConnection, ISQLParserInformation* piStatement) = 0;
    virtual void EmptySlot23() {}
    virtual bool bConnexionDiagnostic(CAny* pclResult, Connection* piConnection, const char* pszRequest,
                                      uint32_t dwFlags) = 0;
    virtual void EmptySlot25() {}
    virtual void EmptySlot26() {}
    virtual void EmptySlot27() {}
    virtual void EmptySlot28() {}
    virtual bool bSetQueryParameters(INAContext* piContext, Connection* piConnection,
                                     INAQueryParametersValue* piValues) = 0;
    /// Between two tables of an XML document. A description is null when its name is empty or "*".
    virtual bool bSetAutoFilter(INAContext* piContext, Connection* piConnection, bool bOn, const char* pszTable1,
                                INADataSourceDescription* piTable1, const char* pszTable2,
                                INADataSourceDescription* piTable2) = 0;
    /// The context has ended. Called from any thread, for every context, whether it used the driver or not.
    virtual void NotifyContextClose(uint32_t nContext) = 0;
    virtual void ChangeCharset(int32_t nCharset, _stCHARTAB* pstTable) = 0;
    virtual bool bSetAccessName(INAContext* piContext, const char* pszName) = 0;
    virtual bool bExecuteQueryEx(INATable** ppiResult, INAContext* piContext, const char* pszQuery,
                                 Connection* piConnection, void* pParserInformation, uint32_t dwOptions,
                                 INAQueryExecution* piExecution) = 0;
    virtual void ReleasePreparedQuery(INAContext* piContext, const char* pszQuery, Connection* piConnection) = 0;
    virtual bool bIsConnectionValid(Connection* piConnection) = 0;

    // The catalogue. The flags are driverlist:: bits, and a description that is passed in may be null.
    virtual bool bListTables(CAny* pclResult, Connection* piConnection, uint32_t dwFlags) = 0;
    virtual bool bListLinks(CAny* pclResult, Connection* piConnection, const char* pszTable,
                            INADataSourceDescription* piDescription, uint32_t dwFlags) = 0;
    virtual bool bGetColumnFormats(CAny* pclResult, Connection* piConnection, uint32_t dwOptions) = 0;
    virtual bool bTableExists(bool* pbExists, Connection* piConnection, const char* pszTable) = 0;
    /// With an outside reference for the caller.
    virtual INADataSourceDescription* piGetTableDescription(Connection* piConnection, const char* pszTable) = 0;
    virtual bool bDeleteTable(INAContext* piContext, Connection* piConnection, const char* pszTable,
                              INADataSourceDescription* piDescription) = 0;

protected:
    ~INADriver() = default;
};
