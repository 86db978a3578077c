/*
 * Serves one PostgreSQL table to the engine as a file of numbered records, turning browses,
 * searches, changes, locks, filters, positions and memos into SQL. An entry point that reaches the
 * server runs its work in __bRun, which takes the table's lock and turns a thrown failure into a
 * false result and an error kept for the context. The work fetches the session of the context and
 * a stCursor, which carries what must last between calls: the current row as text, search and
 * filter bounds, saved positions, pending memos and locks held. __xBrowse finds a neighbouring row
 * by its values and record number and __xTake stores it, so no server cursor stays open.
 */
#include "Table.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/DataSourceDescription.h"
#include "host/NAConnectionDescription.h"
#include "host/NAContext.h"
#include "host/NAItemDescription.h"
#include "host/SQLFilter.h"
#include "native/NAVXRecord.h"
#include "values/Any.h"
#include "values/TypeCodes.h"

namespace {

// The directions as bReadIndexed and bSkip receive them. First and last start at an end of the
// order, next and previous start from the cursor's row.
constexpr int32_t nFirst = 0;
constexpr int32_t nLast = 1;
constexpr int32_t nNext = 2;
constexpr int32_t nPrevious = 3;
// The two modes that take a lock. Other values, such as the 1 reported for an unlocked record, go
// through bLocking without one.
constexpr int32_t nLockWrite = 2;
constexpr int32_t nLockReadWrite = 3;

bool bLocking(int32_t nLock) {
    return nLock == nLockWrite || nLock == nLockReadWrite;
}

std::string sNumber(int64_t ll) {
    return std::to_string(ll);
}

/// The bytes of a value in its own stored form.
std::string sBytesOf(const CAny* pclValue) {
    uint32_t nSize = 0;
    pclValue->nGetUtilDataSize(&nSize);
    // The buffer is one byte longer than the value while it is being filled; the resize takes that
    // byte off again.
    std::string sBytes(nSize + 1, '\0');
    pclValue->nFillUtilDataBuffer(sBytes.data());
    sBytes.resize(nSize);
    return sBytes;
}

/// The smallest text above every text that begins with this one; none when there is no such text.
std::optional<std::string> osAfterPrefix(std::string sPrefix) {
    while (!sPrefix.empty() && static_cast<uint8_t>(sPrefix.back()) == 0xFF) sPrefix.pop_back();
    // Dup gives Duq. A last byte of 0xFF has no successor, so it has been dropped and the byte
    // before it goes up: the bytes 41 FF give 42. An empty text, or one made of 0xFF bytes alone,
    // has no upper bound.
    if (sPrefix.empty()) return std::nullopt;
    sPrefix.back() = static_cast<char>(static_cast<uint8_t>(sPrefix.back()) + 1);
    return sPrefix;
}

/// Builds a statement and its text parameters.
class CStatement {
public:
    std::string sSQL;

    /// Adds a parameter and gives its marker.
    std::string sParameter(const std::optional<std::string>& osValue) {
        m_aosValues.push_back(osValue);
        return "$" + std::to_string(m_aosValues.size());
    }
    // The pointers reach into m_aosValues, so they have to be taken after the last sParameter and
    // used while the statement lives. A missing value becomes a null pointer, which is sent as SQL
    // NULL.
    std::vector<const char*> apszValues() const {
        std::vector<const char*> apsz;
        for (const auto& os : m_aosValues) apsz.push_back(os ? os->c_str() : nullptr);
        return apsz;
    }

private:
    std::vector<std::optional<std::string>> m_aosValues;
};

/// The tables that exist, for the end of a context.
std::mutex gclTablesLock;
// These are plain pointers. The constructor enters a table and the destructor takes it out before
// it gives anything up, both under gclTablesLock, so ForgetContext does not meet a table that is
// half destroyed.
std::set<CPGTable*> gsetTables;

}  // namespace

// The cursor holds one reference to its record for as long as it lives. bGetRecord adds another
// for its caller, so a record handed out does not depend on the cursor.
stCursor::stCursor() : pclRecord(new CNAVXRecord) {
    pclRecord->AddRef();
}

stCursor::~stCursor() {
    pclRecord->nRelease();
}

CPGTable::CPGTable(INAConnectionDescription* piConnection, INADataSourceDescription* piDescription)
    : m_piConnection(piConnection), m_piDescription(piDescription), m_clColumns(piDescription) {
    // Both descriptions stay referenced until the destructor, because later calls still read the
    // table name and the connection values from them.
    m_piConnection->ExternalAddRef();
    m_piDescription->ExternalAddRef();
    const std::lock_guard clGuard(gclTablesLock);
    gsetTables.insert(this);
}

// No unlock is sent for the cursors dropped here: session advisory locks end with the connection
// that took them. The order of locking is gclTablesLock first, then the table's m_clLock. Code
// that holds m_clLock must not ask for gclTablesLock, or two threads could wait for each other.
void CPGTable::ForgetContext(uint32_t nContext) {
    const std::lock_guard clGuard(gclTablesLock);
    for (CPGTable* pclTable : gsetTables) {
        const std::lock_guard clTableGuard(pclTable->m_clLock);
        std::erase_if(pclTable->m_mapCursors, [&](const auto& stEntry) { return stEntry.first.first == nContext; });
    }
}

CPGTable::~CPGTable() {
    {
        const std::lock_guard clGuard(gclTablesLock);
        gsetTables.erase(this);
    }
    m_mapCursors.clear();
    m_piDescription->nExternalRelease();
    m_piConnection->nExternalRelease();
}

// The step runs under m_clLock from start to end, server calls included, so calls on one table
// follow each other. What it throws is stored for the calling context together with the table
// name. A success does not clear an earlier error, so piGetLastError tells something about a call
// that has just returned false, not about one that succeeded.
template <class Step>
bool CPGTable::__bRun(Context* piContext, Step fnStep) {
    const std::lock_guard clGuard(m_clLock);
    std::optional<stFailure> ostFailed = oFailureOf(fnStep);
    if (ostFailed) gclSessions().clErrorOf(piContext->dwGetContextId()).Set(std::move(*ostFailed), __sTable());
    return !ostFailed;
}

INAError* CPGTable::piGetLastError(Context* piContext) {
    return &gclSessions().clErrorOf(piContext->dwGetContextId());
}

std::string CPGTable::__sTable() const {
    const char* pszName = m_piDescription->pszGetDBTableName();
    return pszName ? pszName : "";
}

// Tables with the same source, user and database share this session within a context, and with it
// its transaction.
CSession& CPGTable::__xSession(Context* piContext) {
    return gclSessions().xGet(CSessions::stKeyOf(piContext->dwGetContextId(), m_piConnection), m_piConnection);
}

// There is one cursor for each pair of context and access number, made at first use with an empty
// record. Two accesses of one context can therefore browse the same table without moving each
// other.
stCursor& CPGTable::__clCursor(Context* piContext) {
    auto& pclCursor = m_mapCursors[{piContext->dwGetContextId(), piContext->dwGetAccessId()}];
    if (!pclCursor) {
        pclCursor = std::make_unique<stCursor>();
        pclCursor->pclRecord->xInit(m_piDescription, CNAVXRecord::eINIT::Empty);
    }
    return *pclCursor;
}

// ---- Opening and creating

bool CPGTable::__xbExists(CSession& clSession) {
    // to_regclass gives null instead of an error for an unknown name. It reads its text as an SQL
    // identifier, so the quotes keep the letter case and make a dot part of the name. The
    // temporary string behind the pointer lives until xExec has returned.
    const PGresultPtr pResult =
        clSession.xExec("SELECT to_regclass($1) IS NOT NULL", {sQuoted(__sTable().c_str()).c_str()});
    if (std::strcmp(PQgetvalue(pResult.get(), 0, 0), "t") != 0) return false;
    // Existence is asked of the server at every call; the shape of the key is looked at once and
    // again after m_bChecked is reset.
    if (m_bChecked) return true;

    // A table of its own has the hidden record number; any other needs one integer primary key.
    const PGresultPtr pKey = clSession.xExec(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.atthasdef OR a.attidentity <> '' "
        "FROM pg_index i JOIN pg_attribute a ON "
        "a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass($1) AND i.indisprimary",
        {sQuoted(__sTable().c_str()).c_str()});
    // The query gives a row for each column of the primary key: none without a key, two for a key
    // of two columns. Exactly one row is accepted, and its column must be the current record
    // number column or have one of the three integer types.
    const bool bOwn = PQntuples(pKey.get()) == 1 && m_clColumns.sRecordNumber() == PQgetvalue(pKey.get(), 0, 0);
    if (!bOwn) {
        const std::string sType = PQntuples(pKey.get()) == 1 ? PQgetvalue(pKey.get(), 0, 1) : "";
        if (PQntuples(pKey.get()) != 1 || (sType != "integer" && sType != "bigint" && sType != "smallint"))
            xFail(pgerror::NoTable, pgerror::CategoryRejected,
                  "The table " + __sTable() + " has no single integer primary key to number its records by");
        // From here on the table's own key serves as the record number in the statements that name
        // sRecordNumber(). Field 2 of the answer tells bAdd whether the server can fill the key by
        // itself, from a default or an identity.
        m_clColumns.SetRecordNumber(PQgetvalue(pKey.get(), 0, 0));
        m_bKeyHasDefault = std::strcmp(PQgetvalue(pKey.get(), 0, 2), "t") == 0;
    }
    m_bChecked = true;
    return true;
}

void CPGTable::__xCreate(CSession& clSession) {
    const std::string sTable = sQuoted(__sTable().c_str());
    // BY DEFAULT, unlike ALWAYS, lets an insert bring its own record number, which bWrite does.
    std::string sSQL = "CREATE TABLE " + sTable + " (" + sQuoted(CColumns::RecordNumberColumn) +
                       " bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    for (const stColumn& stColumn : m_clColumns.astGet())
        sSQL += ", " + sQuoted(stColumn.sName.c_str()) + " " + stColumn.sSQLType;
    clSession.xExec(sSQL + ")");
    int nIndex = 0;
    for (const stKey& stKey : m_clColumns.astKeys()) {
        std::string sColumns;
        for (const size_t n : stKey.anColumns)
            sColumns += (sColumns.empty() ? "" : ", ") + sQuoted(m_clColumns.astGet()[n].sName.c_str());
        // The names count up from the table name: a table Orders gets Orders_k1, then Orders_k2.
        const std::string sIndex = sQuoted((__sTable() + "_k" + std::to_string(++nIndex)).c_str());
        clSession.xExec(std::string(stKey.bUnique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + sIndex + " ON " +
                        sTable + " (" + sColumns + ")");
    }
    m_bChecked = true;
}

// Open means that the context has a connection for this source, user and database. Neither the
// table nor a cursor is looked at, and no connection is made.
bool CPGTable::bIsOpen(Context* piContext) {
    return gclSessions().pclFind(CSessions::stKeyOf(piContext->dwGetContextId(), m_piConnection)) != nullptr;
}

bool CPGTable::bOpen(Context* piContext, int32_t, const char*) {
    return __bRun(piContext, [&] {
        if (!__xbExists(__xSession(piContext)))
            xFail(pgerror::NoTable, pgerror::CategoryOther, "The table " + __sTable() + " does not exist");
        __clCursor(piContext);
    });
}

bool CPGTable::bCreate(Context* piContext, const char*) {
    return __bRun(piContext, [&] {
        CSession& clSession = __xSession(piContext);
        // The check comes before the drop, so a table whose key it rejects stops the creation and
        // stays as it is.
        if (__xbExists(clSession)) clSession.xExec("DROP TABLE " + sQuoted(__sTable().c_str()));
        // __xCreate sets the flag again at its end; if it fails, the next open looks at the key
        // anew. The record number goes back to the hidden column because the dropped table may
        // have been numbered by a key of its own.
        m_bChecked = false;
        m_clColumns.SetRecordNumber(CColumns::RecordNumberColumn);
        __xCreate(clSession);
        __clCursor(piContext);
    });
}

bool CPGTable::bCreateIfNotExist(Context* piContext, int32_t, const char*) {
    return __bRun(piContext, [&] {
        CSession& clSession = __xSession(piContext);
        if (!__xbExists(clSession)) __xCreate(clSession);
        __clCursor(piContext);
    });
}

bool CPGTable::bCloseBeforeOpen(Context* piContext) {
    return __bRun(piContext, [&] {
        // pclFind is used instead of __xSession because closing must not open a connection.
        // Without a session there are no locks to give back, and the cursor is still erased below.
        if (CSession* pclSession =
                gclSessions().pclFind(CSessions::stKeyOf(piContext->dwGetContextId(), m_piConnection))) {
            stCursor& clCursor = __clCursor(piContext);
            const std::string sTable = __sTable();
            // The server counts how often a session takes an advisory lock. __xLock takes the
            // shared lock on key 0 once for each record, so it has to be given back once for each
            // record as well.
            for (const int64_t llRecord : clCursor.setLockedRecords)
                pclSession->xExec(
                    "SELECT pg_advisory_unlock(hashtext($1), $2::int4), pg_advisory_unlock_shared(hashtext($1), 0)",
                    {sTable.c_str(), sNumber(llRecord).c_str()});
            if (clCursor.bTableLocked)
                pclSession->xExec("SELECT pg_advisory_unlock(hashtext($1), 0)", {sTable.c_str()});
        }
        m_mapCursors.erase({piContext->dwGetContextId(), piContext->dwGetAccessId()});
    });
}

bool CPGTable::bNbEnrNeedParse(Context* piContext, bool* pbNeedParse, const char*) {
    return __bRun(piContext, [&] { *pbNeedParse = true; });
}

// free accepts null; another pointer has to come from malloc or its relatives.
bool CPGTable::bFreeKeyValue(Context*, void* pKey) {
    std::free(pKey);
    return true;
}

bool CPGTable::bReindex(Context* piContext, uint32_t, IGaugeControl*) {
    return __bRun(piContext, [&] { __xSession(piContext).xExec("REINDEX TABLE " + sQuoted(__sTable().c_str())); });
}

// ---- Rows

void CPGTable::__xTake(stCursor& clCursor, PGresult* pResult, int nRow) {
    // No row means that the browse ran past an end or that the record is gone. aRow is emptied, so
    // a following next or previous has no row to go on from. pclRecord keeps its former content,
    // since the return comes before xInit.
    if (nRow >= PQntuples(pResult)) {
        clCursor.bOut = true;
        clCursor.bFound = false;
        clCursor.aRow.clear();
        return;
    }
    clCursor.bOut = false;
    clCursor.aRow.assign(PQnfields(pResult), std::nullopt);
    for (int nField = 0; nField < PQnfields(pResult); ++nField)
        if (!PQgetisnull(pResult, nRow, nField)) clCursor.aRow[nField] = PQgetvalue(pResult, nRow, nField);

    CNAVXRecord& clRecord = *clCursor.pclRecord;
    clRecord.xInit(m_piDescription, CNAVXRecord::eINIT::Empty);
    // Field 0 of the select list is the record number, and the other columns follow in the order
    // of astGet(). A described column that is itself the record number is read from field 0 and
    // does not move nField on.
    int nField = 1;
    for (const stColumn& stColumn : m_clColumns.astGet()) {
        if (stColumn.sName == m_clColumns.sRecordNumber()) {
            CColumns::SetValue(stColumn, clCursor.aRow[0] ? clCursor.aRow[0]->c_str() : nullptr, &clRecord);
            continue;
        }
        const auto& osValue = clCursor.aRow[nField++];
        CColumns::SetValue(stColumn, osValue ? osValue->c_str() : nullptr, &clRecord);
    }
}

int64_t CPGTable::__llTarget(const stCursor& clCursor, int64_t llRecord) const {
    // A record number of 0 asks for the cursor's own record. With no current row the answer is -1.
    if (llRecord != 0) return llRecord;
    return clCursor.aRow.empty() || !clCursor.aRow[0] ? -1 : std::strtoll(clCursor.aRow[0]->c_str(), nullptr, 10);
}

// A record that does not exist is no failure here: the cursor is set to out, and the caller
// decides what that means.
void CPGTable::__xReadRecord(Context* piContext, stCursor& clCursor, int64_t llRecord) {
    const PGresultPtr pResult =
        __xSession(piContext).xExec("SELECT " + m_clColumns.sSelectList() + " FROM " + sQuoted(__sTable().c_str()) +
                                        " WHERE " + sQuoted(m_clColumns.sRecordNumber().c_str()) + " = $1",
                                    {sNumber(llRecord).c_str()});
    __xTake(clCursor, pResult.get(), 0);
}

bool CPGTable::bRead(Context* piContext, int64_t llRecord, int32_t nLock, int32_t* pnPreviousLock) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const int64_t llTarget = __llTarget(clCursor, llRecord);
        // The state is taken before __xLock can change it and speaks of this cursor's locks alone:
        // nLockWrite when it holds the record, else 1.
        if (pnPreviousLock) *pnPreviousLock = clCursor.setLockedRecords.contains(llTarget) ? nLockWrite : 1;
        __xReadRecord(piContext, clCursor, llTarget);
        clCursor.bFound = !clCursor.bOut;
        // A record that was not found is not locked. A refused lock makes the call fail with the
        // cursor already on the record.
        if (!clCursor.bOut && bLocking(nLock)) __xLock(piContext, clCursor, llTarget, nLock);
    });
}

// Moves the cursor with a single SELECT that is limited to one row. The conditions are the place
// after the current row, then the bounds of a search, then those of a filter. The order ends in
// the record number, which makes it total: rows with equal values in the item are neither skipped
// nor met twice.
void CPGTable::__xBrowse(Context* piContext, stCursor& clCursor, const std::string& sItem, int32_t nDirection) {
    const std::optional<stKey> ostKey = m_clColumns.ostKey(sItem.c_str());
    if (!ostKey) xFail(pgerror::BadKey, pgerror::CategoryOther, "The item " + sItem + " cannot be browsed on");
    if (sItem != clCursor.sItem && (nDirection == nNext || nDirection == nPrevious) && !clCursor.aRow.empty()) {
        // A browse that changes item goes on from the record it stands on.
    }
    clCursor.sItem = sItem;

    const bool bBackward = nDirection == nLast || nDirection == nPrevious;
    // First and last ignore the current row. Next and previous without a row have nothing to
    // compare with, so next takes the first row of the order and previous takes the last.
    const bool bFromRow = (nDirection == nNext || nDirection == nPrevious) && !clCursor.aRow.empty();
    std::vector<std::string> asColumns;
    std::vector<size_t> anFields;
    for (const size_t n : ostKey->anColumns) {
        const stColumn& stColumn = m_clColumns.astGet()[n];
        asColumns.push_back(sQuoted(stColumn.sName.c_str()));
        // Finds the column's field in the select list: 0 for the record number, else its place
        // among the other columns counted from 1. With columns A, K and B, where K is the record
        // number, B is field 2.
        size_t nField = 1;
        for (const struct stColumn& stOther : m_clColumns.astGet()) {
            if (&stOther == &stColumn) break;
            if (stOther.sName != m_clColumns.sRecordNumber()) ++nField;
        }
        anFields.push_back(stColumn.sName == m_clColumns.sRecordNumber() ? 0 : nField);
    }
    const std::string sRecord = sQuoted(m_clColumns.sRecordNumber().c_str());

    CStatement clStatement;
    std::vector<std::string> asConditions;
    if (bFromRow) {
        // The rows after this one in the order (columns..., record number), where a null comes first.
        std::string sAfter;
        std::string sEqual;
        // Builds one alternative for each length of equal beginning. Going forward on A and B from
        // the row A = 5, B null, record 12 gives: A > $1, or A IS NOT DISTINCT FROM $2 and B IS
        // NOT NULL, or both equal to $2 and $3 in that sense and the record number > $4.
        for (size_t i = 0; i <= asColumns.size(); ++i) {
            const bool bRecord = i == asColumns.size();
            const std::string sColumn = bRecord ? sRecord : asColumns[i];
            const std::optional<std::string>& osValue = clCursor.aRow[bRecord ? 0 : anFields[i]];
            std::string sStep;
            // A plain comparison with NULL is not true in SQL, so nulls are spelled out. As they
            // sort first, the values that are not null lie after a null, nothing lies before it,
            // and a browse going backward from a value still has the nulls ahead of it.
            if (!osValue)
                sStep = bBackward ? "FALSE" : sColumn + " IS NOT NULL";
            else
                sStep = bBackward
                            ? "(" + sColumn + " < " + clStatement.sParameter(osValue) + " OR " + sColumn + " IS NULL)"
                            : sColumn + " > " + clStatement.sParameter(osValue);
            sAfter += (sAfter.empty() ? "(" : " OR (") + sEqual + (sEqual.empty() ? "" : " AND ") + sStep + ")";
            // IS NOT DISTINCT FROM holds for two nulls where = would not, so rows that share a
            // null still go on to the comparison of the next column. The record number is the last
            // step and needs no equal part.
            if (!bRecord)
                sEqual += (sEqual.empty() ? "" : " AND ") + sColumn + " IS NOT DISTINCT FROM " +
                          clStatement.sParameter(osValue);
        }
        asConditions.push_back("(" + sAfter + ")");
    }
    // The bounds of a search stay in force while the browse is on the searched item, so next and
    // previous move among the matches. A browse on another item, or on a key of several columns,
    // goes without them.
    if (!clCursor.sSearchItem.empty() && clCursor.sSearchItem == sItem && asColumns.size() == 1) {
        if (clCursor.bExactSearch) {
            asConditions.push_back(asColumns[0] + " = " + clStatement.sParameter(clCursor.osSearchLow));
        } else {
            asConditions.push_back(asColumns[0] + " >= " + clStatement.sParameter(clCursor.osSearchLow));
            if (clCursor.osSearchHigh)
                asConditions.push_back(asColumns[0] + " < " + clStatement.sParameter(clCursor.osSearchHigh));
        }
    }
    // Unlike a search, the filter holds whatever item is browsed. A row with a null in the
    // filtered column fails a bound in SQL and drops out.
    if (clCursor.bFilterActive) {
        if (const stColumn* pstFiltered = m_clColumns.pstFind(clCursor.sFilterItem.c_str())) {
            const std::string sColumn = sQuoted(pstFiltered->sName.c_str());
            if (clCursor.osMin)
                asConditions.push_back(sColumn + (clCursor.bIncludeMin ? " >= " : " > ") +
                                       clStatement.sParameter(clCursor.osMin));
            if (clCursor.osMax)
                asConditions.push_back(sColumn + (clCursor.bIncludeMax ? " <= " : " < ") +
                                       clStatement.sParameter(clCursor.osMax));
        }
    }

    clStatement.sSQL = "SELECT " + m_clColumns.sSelectList() + " FROM " + sQuoted(__sTable().c_str());
    for (size_t i = 0; i < asConditions.size(); ++i) clStatement.sSQL += (i ? " AND " : " WHERE ") + asConditions[i];
    clStatement.sSQL += " ORDER BY ";
    // PostgreSQL puts nulls last in ascending order by default. NULLS FIRST, and NULLS LAST for
    // the way back, have to agree with the conditions above, or a browse would pass over rows with
    // nulls.
    for (const std::string& sColumn : asColumns)
        clStatement.sSQL += sColumn + (bBackward ? " DESC NULLS LAST, " : " ASC NULLS FIRST, ");
    clStatement.sSQL += sRecord + (bBackward ? " DESC" : " ASC") + " LIMIT 1";
    const PGresultPtr pResult = __xSession(piContext).xExec(clStatement.sSQL, clStatement.apszValues());
    __xTake(clCursor, pResult.get(), 0);
}

bool CPGTable::bReadIndexed(Context* piContext, const char* pszItem, int32_t nDirection, bool, int32_t nLock,
                            int32_t* pnPreviousLock, uint32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const std::string sItem = pszItem ? pszItem : "";
        // Going to the first or last record of another item ends the search. On the searched item
        // the move stays within the matches.
        if ((nDirection == nFirst || nDirection == nLast) && clCursor.sSearchItem != sItem)
            clCursor.sSearchItem.clear();
        __xBrowse(piContext, clCursor, sItem, nDirection);
        clCursor.bFound = !clCursor.bOut;
        if (pnPreviousLock) *pnPreviousLock = 1;
        if (!clCursor.bOut && bLocking(nLock)) __xLock(piContext, clCursor, __llTarget(clCursor, 0), nLock);
    });
}

bool CPGTable::bSkip(Context* piContext, const char* pszItem, int32_t nDirection, int64_t llCount, int32_t, int32_t,
                     int64_t* pllMoved, uint32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        int64_t llMoved = 0;
        // A negative count turns the direction round: next by -3 goes back three rows, and
        // previous by -3 goes forward three.
        const bool bBackward = (nDirection == nPrevious) != (llCount < 0);
        for (int64_t i = 0; i < (llCount < 0 ? -llCount : llCount); ++i) {
            __xBrowse(piContext, clCursor, pszItem ? pszItem : "", bBackward ? nPrevious : nNext);
            // The step that ran out is not counted: with two rows ahead, a skip of 5 reports 2 and
            // leaves the cursor out.
            if (clCursor.bOut) break;
            ++llMoved;
        }
        if (pllMoved) *pllMoved = llMoved;
    });
}

bool CPGTable::bSearch(Context* piContext, const char* pszItem, const CAny* pclKey, int32_t nKind, bool, int32_t nLock,
                       int32_t* pnPreviousLock, bool bFromFirst, uint32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const stColumn* pstColumn = m_clColumns.pstFind(pszItem);
        if (!pstColumn)
            xFail(pgerror::BadKey, pgerror::CategoryUnsupported,
                  std::string("Only a search on one item is served: ") + (pszItem ? pszItem : ""));
        const std::string sBytes = sBytesOf(pclKey);
        const std::string sKey = CColumns::sValueOfBytes(*pstColumn, reinterpret_cast<const uint8_t*>(sBytes.data()),
                                                         static_cast<uint32_t>(sBytes.size()));
        clCursor.sSearchItem = pstColumn->sName;
        // Forms other than text are searched for equality whatever nKind says. A text with another
        // kind than 1 gets a range instead, from the key itself up to osAfterPrefix of it: Dup
        // finds what lies from Dup up to, but not including, Duq.
        clCursor.bExactSearch = nKind == 1 || pstColumn->eForm != eCOLUMNFORM::Text;
        clCursor.osSearchLow = sKey;
        clCursor.osSearchHigh = clCursor.bExactSearch ? std::nullopt : osAfterPrefix(sKey);
        // The old row is dropped before the browse, so a search that fails leaves no earlier
        // record as the current one.
        clCursor.aRow.clear();
        __xBrowse(piContext, clCursor, pstColumn->sName, bFromFirst ? nFirst : nLast);
        clCursor.bFound = !clCursor.bOut;
        if (pnPreviousLock) *pnPreviousLock = 1;
        if (!clCursor.bOut && bLocking(nLock)) __xLock(piContext, clCursor, __llTarget(clCursor, 0), nLock);
    });
}

bool CPGTable::bCancelSearch(Context* piContext, const char*) {
    return __bRun(piContext, [&] { __clCursor(piContext).sSearchItem.clear(); });
}

// The current row stays. sItem serves bSavePosition and bGetPosition when they are given no item;
// a browse names its own and overwrites this one.
bool CPGTable::bChangeKey(Context* piContext, const char* pszItem, uint32_t) {
    return __bRun(piContext, [&] { __clCursor(piContext).sItem = pszItem ? pszItem : ""; });
}

bool CPGTable::bIsOut(Context* piContext, const char*, bool* pbOut) {
    return __bRun(piContext, [&] { *pbOut = __clCursor(piContext).bOut; });
}

bool CPGTable::bEvalFound(Context* piContext, const char*, bool* pbFound, bool* pbSecondFound) {
    return __bRun(piContext, [&] { *pbFound = *pbSecondFound = __clCursor(piContext).bFound; });
}

int64_t CPGTable::llGetCurrentRecNum(Context* piContext) {
    // The -1 stands both for no current record and for a step that failed.
    int64_t llRecord = -1;
    __bRun(piContext, [&] { llRecord = __llTarget(__clCursor(piContext), 0); });
    return llRecord;
}

bool CPGTable::bGetRecordState(Context* piContext, int64_t, uint32_t* pdwState) {
    return __bRun(piContext, [&] { *pdwState = 0; });
}

bool CPGTable::bGetRecord(Context* piContext, CNAVXRecord** ppclRecord) {
    return __bRun(piContext, [&] {
        // The caller gets a reference of its own and has to release it. It is the cursor's record
        // itself and not a copy: later reads fill the same object, and bAdd, bModify and bWrite
        // take their values from it.
        CNAVXRecord* pclRecord = __clCursor(piContext).pclRecord;
        pclRecord->AddRef();
        *ppclRecord = pclRecord;
    });
}

// ---- Changes

bool CPGTable::bSetNextOperation(Context* piContext, int32_t nOperation) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        clCursor.nNextOperation = nOperation;
        // Memos left over from an operation that was not carried out must not slip into the next
        // one.
        clCursor.mapMemos.clear();
    });
}

// Pairs a place in astGet() with the text to store there. The record number is left out because
// the callers deal with it themselves.
std::vector<std::pair<size_t, std::optional<std::string>>> CPGTable::__astValues(stCursor& clCursor, bool bForInsert) {
    std::vector<std::pair<size_t, std::optional<std::string>>> astValues;
    const auto& astColumns = m_clColumns.astGet();
    for (size_t n = 0; n < astColumns.size(); ++n) {
        const stColumn& stColumn = astColumns[n];
        if (stColumn.sName == m_clColumns.sRecordNumber()) continue;
        if (stColumn.bMemo) {
            // Memos come from the values pending in mapMemos, not from the record. For a change, a
            // memo without an entry is left out and keeps its stored value; for an insert it goes
            // in as NULL. An entry that holds no value sets NULL in both cases.
            const auto itMemo = clCursor.mapMemos.find(stColumn.nMemo);
            if (itMemo != clCursor.mapMemos.end())
                astValues.emplace_back(n, itMemo->second);
            else if (bForInsert)
                astValues.emplace_back(n, std::nullopt);
            continue;
        }
        std::optional<std::string> osValue = CColumns::osValueOf(stColumn, *clCursor.pclRecord);
        // An automatic identifier that the program left at 0 takes the record number.
        if (stColumn.bAutoId && bForInsert && (!osValue || *osValue == "0")) continue;
        astValues.emplace_back(n, osValue);
    }
    return astValues;
}

bool CPGTable::bAdd(Context* piContext, uint32_t, int32_t nLock) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        CSession& clSession = __xSession(piContext);
        CStatement clStatement;
        std::string sColumns;
        std::string sValues;
        for (const auto& [n, osValue] : __astValues(clCursor, true)) {
            sColumns += (sColumns.empty() ? "" : ", ") + sQuoted(m_clColumns.astGet()[n].sName.c_str());
            sValues += (sValues.empty() ? "" : ", ") + clStatement.sParameter(osValue);
        }
        const std::string sTable = sQuoted(__sTable().c_str());
        const std::string sRecord = sQuoted(m_clColumns.sRecordNumber().c_str());
        bool bNumbersItself = false;
        if (m_clColumns.sRecordNumber() != CColumns::RecordNumberColumn) {
            // An existing table's key is the record number: the program's value when it gave one, else the
            // server's default, else the number after the highest.
            const stColumn* pstKey = m_clColumns.pstFind(m_clColumns.sRecordNumber().c_str());
            std::optional<std::string> osKey;
            if (pstKey && !pstKey->bMemo) osKey = CColumns::osValueOf(*pstKey, *clCursor.pclRecord);
            if (osKey && *osKey == "0" && pstKey->bAutoId) osKey.reset();
            std::string sKeyValue;
            if (osKey) {
                sKeyValue = clStatement.sParameter(osKey);
            } else if (!m_bKeyHasDefault) {
                // With 41 as the highest key the new row gets 42. In an empty table MAX is null,
                // and COALESCE makes the first number 1.
                sKeyValue = "(SELECT COALESCE(MAX(" + sRecord + "), 0) + 1 FROM " + sTable + ")";
                bNumbersItself = true;
            }
            if (!sKeyValue.empty()) {
                sColumns = sRecord + (sColumns.empty() ? "" : ", " + sColumns);
                sValues = sKeyValue + (sValues.empty() ? "" : ", " + sValues);
            }
        }
        clStatement.sSQL = "INSERT INTO " + sTable +
                           (sColumns.empty() ? " DEFAULT VALUES" : " (" + sColumns + ") VALUES (" + sValues + ")") +
                           " RETURNING " + sRecord;
        // From here to the end of the lambda this name hides the function sNumber.
        std::string sNumber;
        const auto xInsert = [&] {
            if (bNumbersItself) {
                // Two programs that number at once would both take the same highest: each waits for the other's
                // transaction to end, and then sees its row. The lock is in the space of single keys, apart from
                // the record locks.
                const std::string sLockName = "numbering " + __sTable();
                // The lock is a statement of its own, ahead of the insert. Under read committed
                // the insert then takes its snapshot after the wait, which is what lets it see the
                // row of the other program.
                clSession.xExec("SELECT pg_advisory_xact_lock(hashtext($1))", {sLockName.c_str()});
            }
            const PGresultPtr pResult = clSession.xExec(clStatement.sSQL, clStatement.apszValues());
            sNumber = PQgetvalue(pResult.get(), 0, 0);
            // An automatic identifier beside the record number can be filled now that the server
            // has given the number. The test for NULL or 0 leaves a value that the program set as
            // it is.
            for (const stColumn& stColumn : m_clColumns.astGet())
                if (stColumn.bAutoId && stColumn.sName != m_clColumns.sRecordNumber())
                    clSession.xExec("UPDATE " + sTable + " SET " + sQuoted(stColumn.sName.c_str()) + " = " + sRecord +
                                        " WHERE " + sRecord + " = $1 AND (" + sQuoted(stColumn.sName.c_str()) +
                                        " IS NULL OR " + sQuoted(stColumn.sName.c_str()) + " = 0)",
                                    {sNumber.c_str()});
        };
        // In a transaction that is already open the insert joins it, and the numbering lock lasts
        // until that transaction ends. An insert that does not number itself needs no lock and
        // runs as a single step.
        if (!bNumbersItself || clSession.bInTransaction()) {
            xInsert();
        } else {
            // The lock lasts as long as a transaction: this one holds only the addition.
            clSession.xBegin();
            try {
                xInsert();
            } catch (...) {
                try {
                    clSession.xRollBack();
                } catch (...) {
                    // The addition's own failure is the one to report.
                }
                throw;
            }
            clSession.xCommit();
        }
        clCursor.mapMemos.clear();
        // The row is read back so that the cursor holds what the server stored, with defaults and
        // identifiers filled in.
        __xReadRecord(piContext, clCursor, std::strtoll(sNumber.c_str(), nullptr, 10));
        clCursor.bFound = true;
        if (bLocking(nLock)) __xLock(piContext, clCursor, __llTarget(clCursor, 0), nLock);
    });
}

void CPGTable::__xCheckNotLockedByOthers(Context* piContext, stCursor& clCursor, int64_t llRecord) {
    if (clCursor.setLockedRecords.contains(llRecord)) return;
    CSession& clSession = __xSession(piContext);
    const std::string sTable = __sTable();
    // The lock is tried to learn whether another session holds it, and given back at once when it
    // was free. A record in setLockedRecords is this cursor's own and needs no test.
    const PGresultPtr pResult = clSession.xExec("SELECT pg_try_advisory_lock(hashtext($1), $2::int4)",
                                                {sTable.c_str(), sNumber(llRecord).c_str()});
    if (std::strcmp(PQgetvalue(pResult.get(), 0, 0), "t") != 0)
        xFail(pgerror::Locked, nativecategory::Lock, "The record " + sNumber(llRecord) + " is locked");
    clSession.xExec("SELECT pg_advisory_unlock(hashtext($1), $2::int4)", {sTable.c_str(), sNumber(llRecord).c_str()});
}

bool CPGTable::bModify(Context* piContext, int64_t llRecord, uint32_t, int32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const int64_t llTarget = __llTarget(clCursor, llRecord);
        __xCheckNotLockedByOthers(piContext, clCursor, llTarget);
        CStatement clStatement;
        std::string sSet;
        for (const auto& [n, osValue] : __astValues(clCursor, false))
            sSet += (sSet.empty() ? "" : ", ") + sQuoted(m_clColumns.astGet()[n].sName.c_str()) + " = " +
                    clStatement.sParameter(osValue);
        const std::string sRecord = sQuoted(m_clColumns.sRecordNumber().c_str());
        // An UPDATE needs at least one assignment. Setting the record number to itself changes no
        // value, yet the row is counted, so the test for a vanished record below still works.
        if (sSet.empty()) sSet = sRecord + " = " + sRecord;
        clStatement.sSQL = "UPDATE " + sQuoted(__sTable().c_str()) + " SET " + sSet + " WHERE " + sRecord + " = " +
                           clStatement.sParameter(sNumber(llTarget));
        const PGresultPtr pResult = __xSession(piContext).xExec(clStatement.sSQL, clStatement.apszValues());
        // PQcmdTuples gives the number of changed rows as text. Anything but 1 means that no row
        // has this number, as when another program deleted it after it was read.
        if (std::strcmp(PQcmdTuples(pResult.get()), "1") != 0)
            xFail(pgerror::Gone, nativecategory::RecordGone, "The record " + sNumber(llTarget) + " no longer exists");
        clCursor.mapMemos.clear();
        __xReadRecord(piContext, clCursor, llTarget);
        clCursor.bFound = !clCursor.bOut;
    });
}

bool CPGTable::bWrite(Context* piContext, int64_t llRecord, uint32_t, int32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const int64_t llTarget = __llTarget(clCursor, llRecord);
        __xCheckNotLockedByOthers(piContext, clCursor, llTarget);
        CStatement clStatement;
        const std::string sRecord = sQuoted(m_clColumns.sRecordNumber().c_str());
        std::string sColumns = sRecord;
        std::string sValues = clStatement.sParameter(sNumber(llTarget));
        std::string sSet;
        // A write stores a whole row under the given number, so it takes the insert form of the
        // values: a memo with no pending value goes in as NULL.
        for (const auto& [n, osValue] : __astValues(clCursor, true)) {
            const std::string sColumn = sQuoted(m_clColumns.astGet()[n].sName.c_str());
            sColumns += ", " + sColumn;
            sValues += ", " + clStatement.sParameter(osValue);
            sSet += (sSet.empty() ? "" : ", ") + sColumn + " = EXCLUDED." + sColumn;
        }
        // OVERRIDING SYSTEM VALUE lets the number be given even where an identity is GENERATED
        // ALWAYS. EXCLUDED is the row that was offered: an existing record takes its values, a
        // missing one is inserted. With no column beside the number there is nothing to set, and
        // DO NOTHING keeps the statement valid.
        clStatement.sSQL = "INSERT INTO " + sQuoted(__sTable().c_str()) + " (" + sColumns +
                           ") OVERRIDING SYSTEM VALUE VALUES (" + sValues + ") ON CONFLICT (" + sRecord + ") DO " +
                           (sSet.empty() ? "NOTHING" : "UPDATE SET " + sSet);
        __xSession(piContext).xExec(clStatement.sSQL, clStatement.apszValues());
        clCursor.mapMemos.clear();
    });
}

bool CPGTable::bDelete(Context* piContext, int64_t llRecord, int32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const int64_t llTarget = __llTarget(clCursor, llRecord);
        __xCheckNotLockedByOthers(piContext, clCursor, llTarget);
        // The cursor keeps its row after the deletion, so a next or previous still goes on from
        // the place where the record stood.
        const PGresultPtr pResult =
            __xSession(piContext).xExec("DELETE FROM " + sQuoted(__sTable().c_str()) + " WHERE " +
                                            sQuoted(m_clColumns.sRecordNumber().c_str()) + " = $1",
                                        {sNumber(llTarget).c_str()});
        if (std::strcmp(PQcmdTuples(pResult.get()), "1") != 0)
            xFail(pgerror::Gone, nativecategory::RecordGone, "The record " + sNumber(llTarget) + " no longer exists");
    });
}

bool CPGTable::bCross(Context* piContext, int64_t, int32_t) {
    return __bRun(piContext, [&] {
        xFail(pgerror::Unsupported, pgerror::CategoryUnsupported, "A PostgreSQL table keeps no crossed-out records");
    });
}

bool CPGTable::bDeleteAll(Context* piContext) {
    // DELETE leaves an identity counter where it is, so later additions do not start again at 1.
    return __bRun(piContext, [&] { __xSession(piContext).xExec("DELETE FROM " + sQuoted(__sTable().c_str())); });
}

// ---- Locks, which other connections see

void CPGTable::__xLock(Context* piContext, stCursor& clCursor, int64_t llRecord, int32_t) {
    // A second lock would raise the server's count for the session, and the one unlock that
    // follows later would leave the record locked.
    if (clCursor.setLockedRecords.contains(llRecord)) return;
    CSession& clSession = __xSession(piContext);
    const std::string sTable = __sTable();
    const std::string sRecord = sNumber(llRecord);
    // Takes two locks under the hash of the table name: a shared one on key 0, which many sessions
    // can hold together, and an exclusive one on the record number, which has to fit an int4. The
    // shared one is what bLockFile collides with, so a record lock keeps other sessions from
    // locking the table, and a locked table keeps them from locking its records. Neither call
    // waits.
    const PGresultPtr pResult = clSession.xExec(
        "SELECT pg_try_advisory_lock_shared(hashtext($1), 0) AND pg_try_advisory_lock(hashtext($1), $2::int4)",
        {sTable.c_str(), sRecord.c_str()});
    if (std::strcmp(PQgetvalue(pResult.get(), 0, 0), "t") != 0) {
        // Gives back whichever of the two it took.
        clSession.xExec("SELECT pg_advisory_unlock_shared(hashtext($1), 0)", {sTable.c_str()});
        clSession.xExec("SELECT pg_advisory_unlock(hashtext($1), $2::int4)", {sTable.c_str(), sRecord.c_str()});
        xFail(pgerror::Locked, nativecategory::Lock, "The record " + sRecord + " is locked");
    }
    clCursor.setLockedRecords.insert(llRecord);
}

bool CPGTable::bLockRecord(Context* piContext, int64_t llRecord, int32_t nLock, int32_t* pnResult) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const int64_t llTarget = __llTarget(clCursor, llRecord);
        // Reports the state before this call, so a record that is locked now for the first time
        // still gives 1.
        if (pnResult) *pnResult = clCursor.setLockedRecords.contains(llTarget) ? nLockWrite : 1;
        if (bLocking(nLock)) __xLock(piContext, clCursor, llTarget, nLock);
    });
}

bool CPGTable::bUnlockRecord(Context* piContext, int64_t llRecord) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const int64_t llTarget = __llTarget(clCursor, llRecord);
        // A record that this cursor has not locked is passed over without failure or server call,
        // so bRelease may come with nothing held.
        if (!clCursor.setLockedRecords.erase(llTarget)) return;
        const std::string sTable = __sTable();
        __xSession(piContext).xExec(
            "SELECT pg_advisory_unlock(hashtext($1), $2::int4), pg_advisory_unlock_shared(hashtext($1), 0)",
            {sTable.c_str(), sNumber(llTarget).c_str()});
    });
}

bool CPGTable::bRelease(Context* piContext) {
    return bUnlockRecord(piContext, 0);
}

bool CPGTable::bLockFile(Context* piContext, int32_t nLock, int32_t* pnResult) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        if (pnResult) *pnResult = clCursor.bTableLocked ? nLockWrite : 1;
        if (!bLocking(nLock) || clCursor.bTableLocked) return;
        // Takes key 0 exclusively and does not wait. It is refused while another session has
        // locked the table or one of its records; record locks of this same session do not stand
        // in the way.
        const PGresultPtr pResult =
            __xSession(piContext).xExec("SELECT pg_try_advisory_lock(hashtext($1), 0)", {__sTable().c_str()});
        if (std::strcmp(PQgetvalue(pResult.get(), 0, 0), "t") != 0)
            xFail(pgerror::Locked, nativecategory::Lock, "The table " + __sTable() + " is locked");
        clCursor.bTableLocked = true;
    });
}

bool CPGTable::bUnlockFile(Context* piContext) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        // Unlocking a table that this cursor has not locked does nothing and counts as a success.
        if (!clCursor.bTableLocked) return;
        clCursor.bTableLocked = false;
        __xSession(piContext).xExec("SELECT pg_advisory_unlock(hashtext($1), 0)", {__sTable().c_str()});
    });
}

// ---- Filters

bool CPGTable::bFilter(Context* piContext, ISQLFilter* piCondition, const char** ppszItem) {
    // The engine evaluates the condition on each record it reads: the browse goes along the item it chose.
    return __bRun(piContext, [&] {
        // The item handed back is the condition's own text and not a copy. It is null when there
        // is no condition or the columns have no key for the item.
        const char* pszItem = piCondition ? piCondition->pszGetParseItem() : nullptr;
        *ppszItem = pszItem && m_clColumns.ostKey(pszItem) ? pszItem : nullptr;
    });
}

bool CPGTable::bFilterBounds(Context* piContext, const char* pszItem, const CAny* pclMin, bool bIncludeMin,
                             const CAny* pclMax, bool bIncludeMax, ISQLFilter*) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const stColumn* pstColumn = m_clColumns.pstFind(pszItem);
        if (!pstColumn)
            xFail(pgerror::BadKey, pgerror::CategoryUnsupported,
                  std::string("Only a filter on one item is served: ") + (pszItem ? pszItem : ""));
        const auto osOf = [&](const CAny* pclValue) -> std::optional<std::string> {
            // A null or empty bound becomes no value, and __xBrowse leaves that side open: a
            // minimum of 10, included, with no maximum gives the one condition that the column is
            // >= 10.
            if (!pclValue || pclValue->bIsNull() || pclValue->bIsEmpty()) return std::nullopt;
            const std::string sBytes = sBytesOf(pclValue);
            return CColumns::sValueOfBytes(*pstColumn, reinterpret_cast<const uint8_t*>(sBytes.data()),
                                           static_cast<uint32_t>(sBytes.size()));
        };
        clCursor.sFilterItem = pstColumn->sName;
        clCursor.osMin = osOf(pclMin);
        clCursor.osMax = osOf(pclMax);
        clCursor.bIncludeMin = bIncludeMin;
        clCursor.bIncludeMax = bIncludeMax;
        clCursor.bFilterActive = true;
    });
}

bool CPGTable::bActivateFilter(Context* piContext, const char*, int32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        // bDeactivateFilter leaves the bounds in the cursor, so they come back into force here.
        // When none were given yet the filter stays off.
        clCursor.bFilterActive = !clCursor.sFilterItem.empty();
    });
}

bool CPGTable::bDeactivateFilter(Context* piContext, const char*, int32_t) {
    return __bRun(piContext, [&] { __clCursor(piContext).bFilterActive = false; });
}

// ---- Positions

bool CPGTable::bSavePosition(Context* piContext, const char* pszItem, int32_t* pnPosition, uint32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        *pnPosition = ++clCursor.nLastPosition;
        // The row is copied whole because its values are what a browse compares with when it goes
        // on from here. The numbers count up, so a freed one is not given out again.
        clCursor.mapPositions[*pnPosition] = {pszItem ? pszItem : clCursor.sItem, clCursor.aRow, clCursor.bOut};
    });
}

bool CPGTable::bReturnToPosition(Context* piContext, int32_t nPosition, bool* pbOut, bool, uint32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const auto itPosition = clCursor.mapPositions.find(nPosition);
        if (itPosition == clCursor.mapPositions.end())
            xFail(pgerror::BadKey, pgerror::CategoryOther, "No position has this number");
        const auto& [sItem, aRow, bOut] = itPosition->second;
        clCursor.sItem = sItem;
        // A position saved without a row brings the cursor back to out and counts as a success,
        // unlike an unknown number.
        if (bOut || aRow.empty() || !aRow[0]) {
            clCursor.aRow.clear();
            clCursor.bOut = true;
        } else {
            // Reading the record again fills pclRecord with what is stored now. When the record is
            // gone, the cursor ends up out.
            __xReadRecord(piContext, clCursor, std::strtoll(aRow[0]->c_str(), nullptr, 10));
            // The browse goes on from where the position was, even when the row has changed since.
            if (!clCursor.bOut) clCursor.aRow = aRow;
        }
        clCursor.bFound = !clCursor.bOut;
        if (pbOut) *pbOut = clCursor.bOut;
    });
}

bool CPGTable::bFreePosition(Context* piContext, int32_t nPosition) {
    return __bRun(piContext, [&] { __clCursor(piContext).mapPositions.erase(nPosition); });
}

bool CPGTable::bComparePositions(Context* piContext, int32_t nFirst, int32_t nSecond, bool* pbResult) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        // nFirst is the parameter here and hides the browse direction of that name. Two positions
        // are the same when their rows agree in each field, the record number included. Their
        // items are not compared, two positions without a row are equal, and an unknown number
        // gives false.
        const auto itFirst = clCursor.mapPositions.find(nFirst);
        const auto itSecond = clCursor.mapPositions.find(nSecond);
        *pbResult = itFirst != clCursor.mapPositions.end() && itSecond != clCursor.mapPositions.end() &&
                    std::get<1>(itFirst->second) == std::get<1>(itSecond->second);
    });
}

bool CPGTable::bGetPosition(Context* piContext, const char* pszItem, int32_t* pnPosition, int32_t, uint32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        int64_t llBefore = 0;
        int64_t llTotal = 0;
        // bCount goes through __bRun again while this step holds m_clLock, so the lock has to be
        // one that its thread can take twice. The same holds in bSetPosition.
        bCount(piContext, &llTotal, nativestate::CountActive, 0);
        if (clCursor.bOut || llTotal == 0) {
            *pnPosition = 0;
            return;
        }
        // Counts the rows before this one in the item's order.
        stCursor clProbe;
        clProbe.pclRecord->xInit(m_piDescription, CNAVXRecord::eINIT::Empty);
        // The probe starts on the cursor's row and walks back to the start of the order, so the
        // cursor itself does not move. Each step is a SELECT, and the cost grows with the
        // distance. With 4 rows and one of them before this one, the result is (1000 * 2 + 3) / 4
        // = 500 thousandths.
        clProbe.aRow = clCursor.aRow;
        for (; llBefore < llTotal; ++llBefore) {
            __xBrowse(piContext, clProbe, pszItem ? pszItem : clCursor.sItem, nPrevious);
            if (clProbe.bOut) break;
        }
        *pnPosition = static_cast<int32_t>((1000 * (llBefore + 1) + llTotal - 1) / llTotal);
    });
}

bool CPGTable::bSetPosition(Context* piContext, const char* pszItem, int32_t nPosition, int32_t, uint32_t) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        int64_t llTotal = 0;
        bCount(piContext, &llTotal, nativestate::CountActive, 0);
        // Turns thousandths into steps from the first row: 500 in a table of 4 rows gives (2000 +
        // 999) / 1000 - 1 = 1 step. Position 0 would give -1, which max raises to 0.
        const int64_t llSteps = llTotal == 0 ? 0 : std::max<int64_t>(0, (nPosition * llTotal + 999) / 1000 - 1);
        clCursor.aRow.clear();
        __xBrowse(piContext, clCursor, pszItem ? pszItem : "", nFirst);
        // A browse that runs out empties aRow, and one more next would begin again at the first
        // row; the test of bOut stops the loop before that.
        for (int64_t i = 0; i < llSteps && !clCursor.bOut; ++i)
            __xBrowse(piContext, clCursor, pszItem ? pszItem : "", nNext);
        clCursor.bFound = !clCursor.bOut;
    });
}

bool CPGTable::bVirtualMove(Context* piContext, const char*, int64_t*, uint32_t, int32_t) {
    return __bRun(piContext,
                  [&] { xFail(pgerror::Unsupported, pgerror::CategoryUnsupported, "Virtual moves are not served"); });
}

// ---- Counts, versions and keys

bool CPGTable::bCount(Context* piContext, int64_t* pllCount, uint32_t dwKinds, uint32_t) {
    const auto xCount = [&] {
        // Every row of the table is active.
        if (!(dwKinds & nativestate::CountActive)) {
            *pllCount = 0;
            return;
        }
        // The count covers the whole table, whatever search or filter the cursor has.
        const PGresultPtr pResult = __xSession(piContext).xExec("SELECT count(*) FROM " + sQuoted(__sTable().c_str()));
        *pllCount = std::strtoll(PQgetvalue(pResult.get(), 0, 0), nullptr, 10);
    };
    return __bRun(piContext, xCount);
}

bool CPGTable::bGetVersion(Context*, int32_t* pnVersion) {
    *pnVersion = 0;
    return true;
}

bool CPGTable::bBuildKeyValue(Context* piContext, CAny*, const char*, uint32_t, const CAny*) {
    return __bRun(piContext, [&] {
        xFail(pgerror::Unsupported, pgerror::CategoryUnsupported, "Key values are built by the engine");
    });
}

bool CPGTable::bCalculateKeyValue(Context* piContext, const char*, void**, const void*, uint32_t*, uint16_t, uint32_t) {
    return __bRun(piContext, [&] {
        xFail(pgerror::Unsupported, pgerror::CategoryUnsupported, "Key values are calculated by the engine");
    });
}

// ---- Memos

bool CPGTable::bReadMemo(Context* piContext, uint32_t nMemo, CAny* pclValue) {
    return __bRun(piContext, [&] {
        stCursor& clCursor = __clCursor(piContext);
        const stColumn* pstColumn = m_clColumns.pstMemo(nMemo);
        if (!pstColumn) xFail(pgerror::BadKey, pgerror::CategoryOther, "No memo has this rank");
        // Counts the memo's field in the select list as __xBrowse does for its columns. A cursor
        // without a row has an empty aRow, and the memo is then read as null. The value is that of
        // the row, so one still pending in mapMemos is not seen here.
        size_t nField = 1;
        for (const stColumn& stOther : m_clColumns.astGet()) {
            if (&stOther == pstColumn) break;
            if (stOther.sName != m_clColumns.sRecordNumber()) ++nField;
        }
        CColumns::GetMemoValue(*pstColumn, nField < clCursor.aRow.size() ? clCursor.aRow[nField] : std::nullopt,
                               pclValue);
    });
}

bool CPGTable::bWriteMemo(Context* piContext, uint32_t nMemo, const CAny* pclValue) {
    return __bRun(piContext, [&] {
        const stColumn* pstColumn = m_clColumns.pstMemo(nMemo);
        if (!pstColumn) xFail(pgerror::BadKey, pgerror::CategoryOther, "No memo has this rank");
        std::optional<std::string> osValue;
        // A null or empty value is kept as an entry without text, which sets the column to NULL.
        // Having no entry at all is different: bModify then leaves the memo alone.
        if (pclValue && !pclValue->bIsNull() && !pclValue->bIsEmpty()) {
            const std::string sBytes(pclValue->svGetUtilData());
            // Parameters are sent as C strings, which end at the first zero byte. Forms other than
            // text therefore go as hex digits, which contain none.
            osValue = pstColumn->eForm == eCOLUMNFORM::Text
                          ? sBytes
                          : sHexOf(reinterpret_cast<const uint8_t*>(sBytes.data()), sBytes.size());
        }
        // Nothing reaches the server yet. The value waits for bAdd, bModify or bWrite, and
        // bSetNextOperation throws it away.
        __clCursor(piContext).mapMemos[static_cast<int32_t>(nMemo)] = osValue;
    });
}

bool CPGTable::bWriteMemoFile(Context* piContext, uint32_t nMemo, const char* pszFile) {
    return __bRun(piContext, [&] {
        const stColumn* pstColumn = m_clColumns.pstMemo(nMemo);
        if (!pstColumn) xFail(pgerror::BadKey, pgerror::CategoryOther, "No memo has this rank");
        // A null name becomes an empty one, which cannot be opened and so ends in the failure
        // below.
        std::ifstream clFile(pszFile ? pszFile : "", std::ios::binary);
        if (!clFile) xFail(pgerror::File, pgerror::CategoryOther, "The file of the memo cannot be read");
        std::ostringstream clContent;
        clContent << clFile.rdbuf();
        const std::string sBytes = clContent.str();
        // The whole file is held in memory until the record is stored. For a text column an empty
        // file gives an empty text, where bWriteMemo turns an empty value into NULL.
        __clCursor(piContext).mapMemos[static_cast<int32_t>(nMemo)] =
            pstColumn->eForm == eCOLUMNFORM::Text
                ? sBytes
                : sHexOf(reinterpret_cast<const uint8_t*>(sBytes.data()), sBytes.size());
    });
}
