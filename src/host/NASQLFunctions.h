// The SQL functions that a native-access driver offers beside its tables, through INADriver::piGetSQLFunctions(1).
// Connections and statements are the driver's numbers: a connection from 1, a statement from 1 (0 is none). After a
// false result, the connection's or the statement's error tells why. The numbered slots keep each operation's place.
#pragma once

#include <cstdint>

#include "host/NAVersion.h"

class CAny;
class CTabValParser;
class ILibShop;
class IVMData;
class INAConnectionDescription;
class INADataSourceDescription;
class INAError;

class INASQLFunctions : public INAVersion {
public:
    /// Interfaces above this version lock tables and rows.
    static constexpr int32_t nVersionLocks = 2;
    /// Interfaces above this version take the engine's services.
    static constexpr int32_t nVersionServices = 3;

    virtual void EmptySlot5() {}
    virtual void Release() = 0;
    virtual INAError* piGetLastError() = 0;
    virtual void EmptySlot8() {}
    virtual void EmptySlot9() {}
    virtual void EmptySlot10() {}
    virtual void EmptySlot11() {}
    virtual void EmptySlot12() {}
    virtual void EmptySlot13() {}
    virtual void EmptySlot14() {}
    virtual void EmptySlot15() {}
    virtual bool bConnect(int32_t* pnConnection, INAConnectionDescription* piDescription) = 0;
    virtual bool bDisconnect(int32_t nConnection) = 0;
    virtual void EmptySlot18() {}
    /// A text of the kinds asked: 1 tables, 2 views, 4 system tables, plus 32 for the detail.
    virtual bool bListTables(CAny* pclResult, int32_t nConnection, int32_t nZero, uint32_t dwKinds) = 0;
    virtual bool bGetColumns(CAny* pclResult, int32_t nConnection, const char* pszTable, int32_t nZero) = 0;
    virtual void EmptySlot21() {}
    /// With an outside reference for the caller; null on failure.
    virtual INADataSourceDescription* piGetTableDescription(int32_t nConnection, const char* pszTable,
                                                            int32_t nZero) = 0;
    virtual INADataSourceDescription* piGetResultDescription(int32_t nConnection, int32_t nStatement,
                                                             int32_t nZero) = 0;
    virtual bool bGetColumnFormats(CAny* pclResult, int32_t nConnection, int32_t nZero) = 0;
    /// The statement is 0 for a text without a result set. The parameters give each memo reference of the text.
    virtual bool bExecute(int32_t* pnStatement, int32_t nConnection, const char* pszSQL, CTabValParser* pclParameters,
                          int32_t nZero) = 0;
    virtual bool bFreeStmt(int32_t nConnection, int32_t nStatement, int32_t nZero) = 0;
    virtual INAError* piGetStatementError(INAError** ppiError, int32_t nConnection, int32_t nStatement) = 0;
    virtual bool bGetColumnNbr(int32_t* pnCount, int32_t nConnection, int32_t nStatement, int32_t nZero) = 0;
    virtual bool bGetColumnName(CAny* pclResult, int32_t nConnection, int32_t nStatement, int32_t nColumn,
                                int32_t nZero) = 0;
    /// False at the end of the rows with no error (a state of 1, or a number of 0), and on failure.
    virtual bool bFetch(int32_t nConnection, int32_t nStatement, int32_t nZero) = 0;
    /// The current row as one text, columns joined by the separator and NULL as empty.
    virtual bool bGetRow(CAny* pclResult, int32_t nConnection, int32_t nStatement, const char* pszSeparator,
                         int32_t nMinusOne, int32_t nZero) = 0;
    virtual bool bGetValue(CAny* pclResult, int32_t nConnection, int32_t nStatement, int32_t nColumn,
                           int32_t nZero) = 0;
    virtual bool bGetBLOBValue(CAny* pclResult, int32_t nConnection, int32_t nStatement, int32_t nColumn,
                               int32_t nZero) = 0;
    virtual bool bBeginTransaction(int32_t* pnTransaction, int32_t nConnection, int32_t nZero) = 0;
    virtual bool bCommit(int32_t nConnection, int32_t nTransaction, int32_t nZero) = 0;
    virtual bool bRollback(int32_t nConnection, int32_t nTransaction, int32_t nZero) = 0;
    /// The driver quotes the name.
    virtual bool bLockTable(int32_t nConnection, const char* pszTable, int32_t nZero) = 0;
    virtual bool bLockRows(int32_t nConnection, const char* pszSQL, int32_t nZero) = 0;
    virtual void SetEngineServices(ILibShop* piLibShop, IVMData* piVMData) = 0;

protected:
    ~INASQLFunctions() = default;
};
