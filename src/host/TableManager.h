// A context's table manager as the SQL library sees it. The order of the operations is fixed.
#pragma once

#include <cstdint>

class CAUStringManip;
class CDataAccess;
class CHashTableBounce;
class CNAVXConnectionDescription;
class CTStringArray;
class CXError;
class ICommandeSql;
class ICopyContextInfo;
class IDataAccess;
class IEnumInfoRubrique;
class ILink;
class IQueryExecution;
class ISQLParserInformation;
class ITableDesc;
class IVXContext;
class IVXUtil;

/// Where a result set keeps its records.
enum class eLOCALIZATION : int32_t {
    Memory = 1,
    Disk = 2,
    MemoryThenDisk = 3,  ///< moves to the disk when memory runs out
    ServerMemory = 8,
};

/// Called on the thread of the context's command, for one query at a time. Operations whose name has an `x` throw
/// CXError, which must cross the library unchanged.
///
/// An access that is returned has one reference of the manager's and no other. A node that adopts it closes it; until
/// then it goes back through CloseDataAccess.
class ITableManager {
public:
    virtual IDataAccess* xpiCreateQueryCartesian(IEnumInfoRubrique* piItems, IDataAccess* piLeft,
                                                 IDataAccess* piRight) = 0;
    virtual IDataAccess* xpiCreateQueryJoin(IEnumInfoRubrique* piItems, IDataAccess* piLeft, IDataAccess* piRight,
                                            int nUnused) = 0;
    /// The named query of a SELECT. A write statement runs at once, consumes its target even on failure, and gives
    /// null.
    virtual IDataAccess* xpiCreateQueryAccess(ICommandeSql* piCommand, const char* pszName,
                                              const CAUStringManip& clText, int nOptions, IDataAccess* piTarget,
                                              int nItemOptions) = 0;
    /// Always a new access. A path that is not empty is the file's full path.
    virtual IDataAccess* xpiGetNewDataAccess(const char* pszName, const char* pszPath, const char* pszPassword) = 0;
    /// The result set of a SELECT with grouping.
    virtual IDataAccess* xpiCreateSnapShotQuery(const char* pszName, IDataAccess* piSource, IEnumInfoRubrique* piItems,
                                                eLOCALIZATION eWhere) = 0;
    virtual IDataAccess* xpiGetNewSnapShot(const char* pszName, IDataAccess* piSource, const char* pszItems,
                                           eLOCALIZATION eWhere) = 0;
    /// Has the driver of that native table run the query.
    virtual CDataAccess* vxpclCreateQueryAccessADO(const char* pszName, const char* pszTable, int nMode,
                                                   ISQLParserInformation* piParsed,
                                                   const IQueryExecution* piExecution) = 0;
    virtual IDataAccess* xpiCreateQueryUnion(ICommandeSql* piCommand, const char* pszName) = 0;

    /// Until SQL_EndQueryInit, the access counts as a table. No reference is taken. False when its name is declared.
    virtual bool xbSQL_DeclareDataAccess(IDataAccess* piAccess) = 0;
    /// The declared access, or with `bNew` a second one on its source; null when there is none.
    virtual IDataAccess* xpiSQL_GetExistingDataAccess(const char* pszName, bool bNew) = 0;
    virtual void SQL_EndQueryInit() = 0;
    virtual void CloseDataAccess(IDataAccess* piAccess) = 0;

    /// Null: a manager is only copied with its context.
    virtual ITableManager* vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) = 0;
    /// The copy already made of this manager: false, and null, when there is none.
    virtual bool bGetInterfaceHashReference(ITableManager** ppiCopy, CHashTableBounce* pclMap, uint32_t dwOptions) = 0;

    virtual const char* pszSQL_GetOriginalName(const char* pszName) = 0;
    virtual bool vbSQL_IsTypeNative(const char* pszName) = 0;
    /// With a reference for the caller.
    virtual ITableDesc* xpiSQL_GetTableDescWithRef(const char* pszName) = 0;
    /// With a reference for the caller; null when the analysis has no such link.
    virtual ILink* xpiSQL_GetLink(const char* pszTable, const char* pszItem, const char* pszOtherTable,
                                  const char* pszOtherItem) = 0;
    /// Throws for an unknown table.
    virtual bool xbSQL_ItemInTable(const char* pszTable, const char* pszItem) = 0;
    virtual bool bSQL_TableNameExists(const char* pszName) = 0;
    /// Each is -1 when it is not known.
    virtual void vxSQL_GetNativeDriverVersion(int* pnDriver, uint32_t* pdwIdentifier, const char* pszName) = 0;
    /// With an external reference for the caller; null for a table without connection.
    virtual CNAVXConnectionDescription* xpiGetConnectionDescription(const char* pszName) = 0;
    virtual IVXUtil* piGetVXUtil() const = 0;
    /// Has the server of the query's files run it.
    virtual CDataAccess* vxpclCreateQueryAccessCS(const char* pszName, int nMode, const CAUStringManip& clText,
                                                  ICommandeSql* piCommand) = 0;
    /// The one that the program gave the table; null when it gave none.
    virtual const char* pszSQL_GetPhysicalName(const char* pszName) = 0;
    virtual IVXContext* piGetContext() = 0;
    virtual bool vSQL_bExistingQueryOrSnapShot(const char* pszName) = 0;
    /// `pszResult` has room for a path, here and in bGetFullTextName.
    virtual void SQL_GetCurrentPhysicalName(const char* pszName, char* pszResult) = 0;
    virtual bool bFullTextIndexInTable(const char* pszTable, const char* pszIndex) = 0;
    /// The first full-text index that covers these items. The error may be null.
    virtual bool bGetFullTextName(const char* pszTable, CTStringArray* ptabItems, char* pszResult,
                                  CXError* pclError) = 0;

protected:
    ~ITableManager() = default;
};
