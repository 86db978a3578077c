// One table of PostgreSQL as the engine sees it, with a cursor for each access that uses it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Columns.h"
#include "Session.h"
#include "host/NADriver.h"

class CNAVXRecord;

/// The values of one row: the record number first, then the columns in the order of CColumns.
using Row = std::vector<std::optional<std::string>>;

/// What one access has reached and asked for.
struct stCursor {
    stCursor();
    ~stCursor();
    stCursor(const stCursor&) = delete;
    stCursor& operator=(const stCursor&) = delete;

    CNAVXRecord* pclRecord;  ///< one reference
    bool bOut = true;
    bool bFound = false;
    Row aRow;           ///< the row reached, empty without one
    std::string sItem;  ///< the item of the last browse, empty for the record numbers
    // The search, which the browses of its item then keep to
    std::string sSearchItem;
    std::optional<std::string> osSearchLow;
    std::optional<std::string> osSearchHigh;  ///< exclusive; none for an exact search
    bool bExactSearch = false;
    // The filter on one item, by bounds
    std::string sFilterItem;
    std::optional<std::string> osMin;
    std::optional<std::string> osMax;
    bool bIncludeMin = true;
    bool bIncludeMax = true;
    bool bFilterActive = false;
    // The memos given for the next change, by rank; none for a null one
    std::map<int32_t, std::optional<std::string>> mapMemos;
    int32_t nNextOperation = 0;
    std::set<int64_t> setLockedRecords;
    bool bTableLocked = false;
    std::map<int32_t, std::tuple<std::string, Row, bool>> mapPositions;
    int32_t nLastPosition = 0;
};

class CPGTable final : public INATable {
public:
    CPGTable(INAConnectionDescription* piConnection, INADataSourceDescription* piDescription);
    ~CPGTable();

    int32_t nGetVersion() override { return 11; }
    int32_t nGetCompatSince() override { return 1; }
    void Release() override { delete this; }
    INAError* piGetLastError(Context* piContext) override;
    bool bIsOpen(Context* piContext) override;
    INADataSourceDescription* piGetDataSourceDescription() override { return m_piDescription; }
    bool bNbEnrNeedParse(Context* piContext, bool* pbNeedParse, const char* pszFilter) override;
    bool bFreeKeyValue(Context*, void* pKey) override;
    bool bReindex(Context* piContext, uint32_t dwMode, IGaugeControl* piGauge) override;
    bool bCreateIfNotExist(Context* piContext, int32_t nAccess, const char* pszPassword) override;
    bool bCreate(Context* piContext, const char* pszPassword) override;
    bool bOpen(Context* piContext, int32_t nAccess, const char* pszPassword) override;
    bool bSetMode(Context*, bool) override { return true; }
    bool bCloseBeforeOpen(Context* piContext) override;
    bool bAdd(Context* piContext, uint32_t dwFlags, int32_t nLock) override;
    bool bWrite(Context* piContext, int64_t llRecord, uint32_t dwFlags, int32_t nLock) override;
    bool bCross(Context* piContext, int64_t llRecord, int32_t nLock) override;
    bool bDelete(Context* piContext, int64_t llRecord, int32_t nLock) override;
    bool bModify(Context* piContext, int64_t llRecord, uint32_t dwFlags, int32_t nLock) override;
    bool bSearch(Context* piContext, const char* pszItem, const CAny* pclKey, int32_t nKind, bool bWithData,
                 int32_t nLock, int32_t* pnPreviousLock, bool bFromFirst, uint32_t dwFlags) override;
    bool bRelease(Context* piContext) override;
    bool bRead(Context* piContext, int64_t llRecord, int32_t nLock, int32_t* pnPreviousLock) override;
    bool bReadIndexed(Context* piContext, const char* pszItem, int32_t nDirection, bool bWithData, int32_t nLock,
                      int32_t* pnPreviousLock, uint32_t dwFlags) override;
    bool bSkip(Context* piContext, const char* pszItem, int32_t nDirection, int64_t llCount, int32_t, int32_t,
               int64_t* pllMoved, uint32_t dwFlags) override;
    bool bLockFile(Context* piContext, int32_t nLock, int32_t* pnResult) override;
    bool bUnlockFile(Context* piContext) override;
    bool bLockRecord(Context* piContext, int64_t llRecord, int32_t nLock, int32_t* pnResult) override;
    bool bUnlockRecord(Context* piContext, int64_t llRecord) override;
    bool bIsOut(Context* piContext, const char* pszItem, bool* pbOut) override;
    bool bEvalFound(Context* piContext, const char* pszItem, bool* pbFound, bool* pbSecondFound) override;
    bool bSetNextOperation(Context* piContext, int32_t nOperation) override;
    int64_t llGetCurrentRecNum(Context* piContext) override;
    bool bGetRecordState(Context* piContext, int64_t llRecord, uint32_t* pdwState) override;
    bool bFilter(Context* piContext, ISQLFilter* piCondition, const char** ppszItem) override;
    bool bFilterBounds(Context* piContext, const char* pszItem, const CAny* pclMin, bool bIncludeMin,
                       const CAny* pclMax, bool bIncludeMax, ISQLFilter* piCondition) override;
    bool bActivateFilter(Context* piContext, const char* pszItem, int32_t) override;
    bool bDeactivateFilter(Context* piContext, const char* pszItem, int32_t) override;
    bool bReturnToPosition(Context* piContext, int32_t nPosition, bool* pbOut, bool, uint32_t) override;
    bool bFreePosition(Context* piContext, int32_t nPosition) override;
    bool bSavePosition(Context* piContext, const char* pszItem, int32_t* pnPosition, uint32_t) override;
    bool bGetVersion(Context*, int32_t* pnVersion) override;
    bool bCount(Context* piContext, int64_t* pllCount, uint32_t dwKinds, uint32_t) override;
    bool bGetPosition(Context* piContext, const char* pszItem, int32_t* pnPosition, int32_t, uint32_t) override;
    bool bSetPosition(Context* piContext, const char* pszItem, int32_t nPosition, int32_t, uint32_t) override;
    bool bReadMemo(Context* piContext, uint32_t nMemo, CAny* pclValue) override;
    bool bWriteMemo(Context* piContext, uint32_t nMemo, const CAny* pclValue) override;
    bool bGetRecord(Context* piContext, CNAVXRecord** ppclRecord) override;
    bool bWriteMemoFile(Context* piContext, uint32_t nMemo, const char* pszFile) override;
    bool bCancelSearch(Context* piContext, const char* pszItem) override;
    bool bChangeKey(Context* piContext, const char* pszItem, uint32_t) override;
    bool bBuildKeyValue(Context* piContext, CAny*, const char*, uint32_t, const CAny*) override;
    bool bForbidModif(Context*) override { return true; }
    bool bEndForbidModif(Context*) override { return true; }
    bool bCalculateKeyValue(Context* piContext, const char*, void**, const void*, uint32_t*, uint16_t,
                            uint32_t) override;
    bool bFreeCache(Context*) override { return true; }
    bool bComparePositions(Context* piContext, int32_t nFirst, int32_t nSecond, bool* pbResult) override;
    bool bVirtualMoveSupported() override { return false; }
    bool bVirtualMove(Context* piContext, const char*, int64_t*, uint32_t, int32_t) override;
    bool bDeleteAll(Context* piContext) override;

    /// Forgets the cursors of a context that has ended, in every table.
    static void ForgetContext(uint32_t nContext);

private:
    /// Runs a step for a context; a failure becomes the context's error and a false result.
    template <class Step>
    bool __bRun(Context* piContext, Step fnStep);
    CSession& __xSession(Context* piContext);
    stCursor& __clCursor(Context* piContext);
    std::string __sTable() const;
    /// Whether the table exists; a table that exists takes its record number from its primary key.
    bool __xbExists(CSession& clSession);
    void __xCreate(CSession& clSession);
    /// Reads the one row that the statement gives into the cursor, or leaves it out.
    void __xTake(stCursor& clCursor, PGresult* pResult, int nRow);
    void __xReadRecord(Context* piContext, stCursor& clCursor, int64_t llRecord);
    void __xBrowse(Context* piContext, stCursor& clCursor, const std::string& sItem, int32_t nDirection);
    /// The record's values for the columns, with the staged memos; `bAll` gives every memo too.
    std::vector<std::pair<size_t, std::optional<std::string>>> __astValues(stCursor& clCursor, bool bForInsert);
    void __xLock(Context* piContext, stCursor& clCursor, int64_t llRecord, int32_t nLock);
    /// Refuses a change of a record that another connection holds locked.
    void __xCheckNotLockedByOthers(Context* piContext, stCursor& clCursor, int64_t llRecord);
    int64_t __llTarget(const stCursor& clCursor, int64_t llRecord) const;

    INAConnectionDescription* m_piConnection;
    INADataSourceDescription* m_piDescription;
    CColumns m_clColumns;
    std::recursive_mutex m_clLock;  ///< a step may run another
    bool m_bChecked = false;
    bool m_bKeyHasDefault = true;  ///< whether the server numbers a row that is added without its key
    std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<stCursor>> m_mapCursors;
};
