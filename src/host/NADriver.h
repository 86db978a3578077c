#pragma once

#include <cstdint>

#include "host/NAVersion.h"

class CAny;
class CNAVXRecord;
class CXError;
class IGaugeControl;
class ISQLFilter;
class INAConnectionDescription;
class INAContext;
class INADataSourceDescription;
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

/// The versions of INATable from which an operation may be called.
namespace tableversion {
inline constexpr int32_t Reindex = 6;       ///< from this one on
inline constexpr int32_t Mode = 7;          ///< bSetMode, bForbidModif, bEndForbidModif and bBuildKeyValue
inline constexpr int32_t FreeCache = 9;     ///< bFreeCache
inline constexpr int32_t VirtualMove = 11;  ///< bVirtualMoveSupported
}  // namespace tableversion

/// What the engine passes to a driver's table beside its own options.
namespace nativeop {
inline constexpr int32_t Write = 1;  ///< bSetNextOperation: the record goes at a number of the caller's
inline constexpr int32_t Add = 2;
inline constexpr int32_t Modify = 3;
}  // namespace nativeop

/// The record state that bGetRecordState reports, and the kinds of records that bCount counts.
namespace nativestate {
inline constexpr uint32_t Deleted = 0x80;
inline constexpr uint32_t Crossed = 0x40;
inline constexpr uint32_t CountActive = 0x10;
inline constexpr uint32_t CountCrossed = 0x20;
inline constexpr uint32_t CountDeleted = 0x40;
}  // namespace nativestate

/// The categories of INAError::nGetCategory that the engine tells apart.
namespace nativecategory {
inline constexpr int32_t Duplicates = 1;
inline constexpr int32_t Lock = 2;
inline constexpr int32_t Integrity = 3;
inline constexpr int32_t Password = 4;
inline constexpr int32_t RecordGone = 9;  ///< the record to change no longer exists
}  // namespace nativecategory

/// The driver flag by which a search key comes as the item's raw key bytes, in a binary value.
namespace nativeflag {
inline constexpr uint32_t RawKey = 0x20;
}

/// One table of another engine, or the rows of a query, as its driver serves it. Each call names the context and the
/// access on whose behalf it comes, and the driver keeps for each such pair its own cursor, filter, search and current
/// record. After a false result, piGetLastError tells why. Item names are those of the engine's descriptions; a
/// direction is an ePARSEDIRECTION, a lock an eLOCKTYPE, and record number 0 stands for the current record. The
/// numbered slots keep the place of each operation.
class INATable : public INAVersion {
public:
    using Context = INAContext;

    virtual void EmptySlot5() {}
    /// Ends the table: the engine calls it once, when it has no more use for it.
    virtual void Release() = 0;
    virtual INAError* piGetLastError(Context* piContext) = 0;
    virtual bool bIsOpen(Context* piContext) = 0;
    /// The description of the rows, owned by the table.
    virtual INADataSourceDescription* piGetDataSourceDescription() = 0;
    /// `*pbNeedParse` comes as true.
    virtual bool bNbEnrNeedParse(Context* piContext, bool* pbNeedParse, const char* pszFilter) = 0;
    virtual bool bFreeKeyValue(Context* piContext, void* pKey) = 0;
    virtual bool bReindex(Context* piContext, uint32_t dwMode, IGaugeControl* piGauge) = 0;
    /// The access is 1 to read, 3 to read and write, 0 when unset.
    virtual bool bCreateIfNotExist(Context* piContext, int32_t nAccess, const char* pszPassword) = 0;
    virtual bool bCreate(Context* piContext, const char* pszPassword) = 0;
    virtual bool bOpen(Context* piContext, int32_t nAccess, const char* pszPassword) = 0;
    virtual bool bSetMode(Context* piContext, bool bMultiUser) = 0;
    virtual bool bCloseBeforeOpen(Context* piContext) = 0;

    // Changes, of the record of bGetRecord; bSetNextOperation comes first, and bWriteMemo and bWriteMemoFile next.
    virtual bool bAdd(Context* piContext, uint32_t dwFlags, int32_t nLock) = 0;
    virtual bool bWrite(Context* piContext, int64_t llRecord, uint32_t dwFlags, int32_t nLock) = 0;
    virtual bool bCross(Context* piContext, int64_t llRecord, int32_t nLock) = 0;
    virtual bool bDelete(Context* piContext, int64_t llRecord, int32_t nLock) = 0;
    /// A record that no longer exists fails with category nativecategory::RecordGone.
    virtual bool bModify(Context* piContext, int64_t llRecord, uint32_t dwFlags, int32_t nLock) = 0;

    // Moves. Each leaves the record reached, or none, for bIsOut, bGetRecord and llGetCurrentRecNum.

    /// `nKind` 1 searches the exact value, 0 the values that begin with it; `bFromFirst` stands on the first match,
    /// else on the last.
    virtual bool bSearch(Context* piContext, const char* pszItem, const CAny* pclKey, int32_t nKind, bool bWithData,
                         int32_t nLock, int32_t* pnPreviousLock, bool bFromFirst, uint32_t dwFlags) = 0;
    virtual bool bRelease(Context* piContext) = 0;
    virtual bool bRead(Context* piContext, int64_t llRecord, int32_t nLock, int32_t* pnPreviousLock) = 0;
    virtual bool bReadIndexed(Context* piContext, const char* pszItem, int32_t nDirection, bool bWithData,
                              int32_t nLock, int32_t* pnPreviousLock, uint32_t dwFlags) = 0;
    virtual bool bSkip(Context* piContext, const char* pszItem, int32_t nDirection, int64_t llCount, int32_t nOne,
                       int32_t nZero, int64_t* pllMoved, uint32_t dwFlags) = 0;

    // Locks, which other connections see. A result is an eLOCKTYPE.
    virtual bool bLockFile(Context* piContext, int32_t nLock, int32_t* pnResult) = 0;
    virtual bool bUnlockFile(Context* piContext) = 0;
    virtual bool bLockRecord(Context* piContext, int64_t llRecord, int32_t nLock, int32_t* pnResult) = 0;
    virtual bool bUnlockRecord(Context* piContext, int64_t llRecord) = 0;

    // The state of the access after a move
    virtual bool bIsOut(Context* piContext, const char* pszItem, bool* pbOut) = 0;
    virtual bool bEvalFound(Context* piContext, const char* pszItem, bool* pbFound, bool* pbSecondFound) = 0;
    /// One of nativeop::.
    virtual bool bSetNextOperation(Context* piContext, int32_t nOperation) = 0;
    /// -1 when there is none.
    virtual int64_t llGetCurrentRecNum(Context* piContext) = 0;
    /// nativestate:: bits.
    virtual bool bGetRecordState(Context* piContext, int64_t llRecord, uint32_t* pdwState) = 0;

    // Filters. The item named in `*ppszItem` is the one to browse on; the text is the table's, until its next call.
    virtual bool bFilter(Context* piContext, ISQLFilter* piCondition, const char** ppszItem) = 0;
    /// A bound may be null. The condition, when there is one, comes with it.
    virtual bool bFilterBounds(Context* piContext, const char* pszItem, const CAny* pclMin, bool bIncludeMin,
                               const CAny* pclMax, bool bIncludeMax, ISQLFilter* piCondition) = 0;
    virtual bool bActivateFilter(Context* piContext, const char* pszItem, int32_t nZero) = 0;
    virtual bool bDeactivateFilter(Context* piContext, const char* pszItem, int32_t nZero) = 0;

    // Saved positions, by numbers of the table's own; -1 is none.
    virtual bool bReturnToPosition(Context* piContext, int32_t nPosition, bool* pbOut, bool bFlag,
                                   uint32_t dwLockFlags) = 0;
    virtual bool bFreePosition(Context* piContext, int32_t nPosition) = 0;
    virtual bool bSavePosition(Context* piContext, const char* pszItem, int32_t* pnPosition, uint32_t dwLockFlags) = 0;

    virtual bool bGetVersion(Context* piContext, int32_t* pnVersion) = 0;
    /// `dwKinds` holds nativestate::Count bits.
    virtual bool bCount(Context* piContext, int64_t* pllCount, uint32_t dwKinds, uint32_t dwFlags) = 0;
    /// In thousandths; the precision is 0, 1 or 2.
    virtual bool bGetPosition(Context* piContext, const char* pszItem, int32_t* pnPosition, int32_t nPrecision,
                              uint32_t dwFlags) = 0;
    virtual bool bSetPosition(Context* piContext, const char* pszItem, int32_t nPosition, int32_t nPrecision,
                              uint32_t dwFlags) = 0;

    // Memos, by their rank among the memo items of the description
    virtual bool bReadMemo(Context* piContext, uint32_t nMemo, CAny* pclValue) = 0;
    /// A null value empties the memo.
    virtual bool bWriteMemo(Context* piContext, uint32_t nMemo, const CAny* pclValue) = 0;
    /// The access's current record, with one reference for the caller; there is always one.
    virtual bool bGetRecord(Context* piContext, CNAVXRecord** ppclRecord) = 0;
    virtual void EmptySlot51() {}
    virtual bool bWriteMemoFile(Context* piContext, uint32_t nMemo, const char* pszFile) = 0;
    virtual void EmptySlot53() {}

    virtual bool bCancelSearch(Context* piContext, const char* pszItem) = 0;
    virtual bool bChangeKey(Context* piContext, const char* pszItem, uint32_t dwFlags) = 0;
    /// Of a composite key, from the values of its components.
    virtual bool bBuildKeyValue(Context* piContext, CAny* pclResult, const char* pszKey, uint32_t dwOptions,
                                const CAny* pclComponents) = 0;
    virtual bool bForbidModif(Context* piContext) = 0;
    virtual bool bEndForbidModif(Context* piContext) = 0;
    /// A null `*ppKey` receives the table's buffer, for bFreeKeyValue.
    virtual bool bCalculateKeyValue(Context* piContext, const char* pszItem, void** ppKey, const void* pSource,
                                    uint32_t* pnSize, uint16_t wKeyType, uint32_t dwOptions) = 0;
    virtual bool bFreeCache(Context* piContext) = 0;
    virtual bool bComparePositions(Context* piContext, int32_t nFirst, int32_t nSecond, bool* pbResult) = 0;
    virtual bool bVirtualMoveSupported() = 0;
    /// `*pllCount` becomes the number of records moved.
    virtual bool bVirtualMove(Context* piContext, const char* pszItem, int64_t* pllCount, uint32_t dwOptions,
                              int32_t nPosition) = 0;
    virtual bool bDeleteAll(Context* piContext) = 0;

protected:
    ~INATable() = default;
};

/// How the engine wants a query run, as a driver reads it. It stays the engine's for the time of the call.
class INAQueryExecution : public INAVersion {
public:
    /// The name of the result.
    virtual const char* pszGetTableName() = 0;
    /// Runs the query again even when it has a result.
    virtual bool bReinitExistingTable() = 0;
    virtual uint32_t dwGetFlags() = 0;
    /// The item that the result will be browsed on.
    virtual const char* pszGetParseItem() = 0;
    /// The engine's parse flags, as a driver takes record options.
    virtual uint32_t nGetParseFlags() = 0;

protected:
    ~INAQueryExecution() = default;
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
    /// The data sources that the driver knows of, as text: every one with `bAll`, else those of its own kind only.
    virtual bool bListDataSources(CAny* pclResult, bool bAll) = 0;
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
