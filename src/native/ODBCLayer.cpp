/*
 * Gives access to ODBC data sources through a driver manager that is loaded at run time.
 * OD_bChargeODBC fills a table of entry points, OD_ConnecteODBC opens a link, and the statement
 * functions run SQL, fetch rows and read columns, memos and catalogue lists through that table.
 * The order is load, connect, execute, read, release with OD_LibRequete, OD_Disconnect and
 * OD_bDechargeODBC. The environment handle is shared by the links of a record, while return codes
 * and diagnostics are kept in the link or the statement. SQL that refers to memo files is first
 * passed to vAnalyseRequete, whose blocks OD_ExecDirect sends while the statement executes.
 */
#include "native/ODBCLayer.h"

#include <cerrno>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "base/BinaryMemoHeader.h"
#include "base/DiskFile.h"
#include "base/SharedLibrary.h"
#include "base/StringFunctions.h"
#include "base/WinMemory.h"
#include "base/WinProfile.h"
#include "native/LockStatement.h"
#include "native/MemoReferences.h"

// The driver manager's headers declare window types of their own unless told that they exist.
#define _WINDOWS_
#include <sql.h>
#include <sqlext.h>
#undef BOOL

// Addresses of the driver manager's functions, found by name when the library is loaded. The types
// are taken from the declarations in the ODBC headers, so the compiler checks the calls without
// the program being linked to the library.
struct stODBCENTRIES {
    decltype(&::SQLConnect) pfConnect;
    decltype(&::SQLDriverConnect) pfDriverConnect;
    decltype(&::SQLDisconnect) pfDisconnect;
    decltype(&::SQLAllocConnect) pfAllocConnect;
    decltype(&::SQLAllocEnv) pfAllocEnv;
    decltype(&::SQLAllocStmt) pfAllocStmt;
    decltype(&::SQLFreeConnect) pfFreeConnect;
    decltype(&::SQLFreeEnv) pfFreeEnv;
    decltype(&::SQLFreeStmt) pfFreeStmt;
    decltype(&::SQLExecDirect) pfExecDirect;
    decltype(&::SQLFetch) pfFetch;
    decltype(&::SQLGetData) pfGetData;
    decltype(&::SQLNumResultCols) pfNumResultCols;
    decltype(&::SQLError) pfError;
    decltype(&::SQLDataSources) pfDataSources;
    decltype(&::SQLTables) pfTables;
    decltype(&::SQLBindCol) pfBindCol;
    decltype(&::SQLColumns) pfColumns;
    decltype(&::SQLDescribeCol) pfDescribeCol;
    decltype(&::SQLColAttributes) pfColAttributes;
    decltype(&::SQLExecute) pfExecute;
    decltype(&::SQLPrepare) pfPrepare;
    decltype(&::SQLProcedures) pfProcedures;
    decltype(&::SQLTransact) pfTransact;
    decltype(&::SQLSetConnectOption) pfSetConnectOption;
    decltype(&::SQLGetTypeInfo) pfGetTypeInfo;
    decltype(&::SQLSetParam) pfSetParam;
    decltype(&::SQLParamData) pfParamData;
    decltype(&::SQLPutData) pfPutData;
    decltype(&::SQLGetInfo) pfGetInfo;
    decltype(&::SQLSetStmtOption) pfSetStmtOption;
    decltype(&::SQLBindParameter) pfBindParameter;  // optional
    decltype(&::SQLSetPos) pfSetPos;                // optional
};

namespace {

// Tried in this order; the first one that loads is used.
constexpr const char* apszLibraries[] = {"libodbc.so.1", "libodbc.so.2"};
// Limits the connect string built here, closing zero included, and sizes the buffer for the
// completed string that the driver returns.
constexpr int32_t nConnectString = 2048;
constexpr int32_t nMessage = 512;
constexpr int32_t nCatalogueText = 128;
// Bytes in one piece of a parameter sent at execution, and in one piece of a memo whose length the
// driver does not tell.
constexpr int32_t nPiece = 4096;
constexpr int32_t nNameWidth = 30;
constexpr int32_t nNumberWidth = 15;
// In seconds, and set for lock statements, so that waiting for a lock held elsewhere comes to an
// end if the driver honours it.
constexpr SQLULEN nQueryTimeout = 60;
/// The object type of a binary memo in its header.
constexpr uint16_t nMemoBinary = 1;
/// The state of a connect that the layer refuses before the driver manager sees it.
constexpr const char* pszRefusedState = "HY090";
constexpr const char* pszRefusedMessage = "The connection values do not fit in a connect string.";

/// A value as a connect string carries it: one that would end its attribute, or be read as braced, goes between
/// braces with each closing brace doubled, so that the driver reads exactly that value.
std::string sConnectValue(const std::string& sValue) {
    // The value "a;b}" becomes "{a;b}}}": the inner closing brace is doubled and the last one ends
    // the value. Opening braces are not doubled. Blanks at either end need the braces too, since a
    // driver may drop them otherwise.
    const bool bBraced = sValue.find_first_of(";{}") != std::string::npos ||
                         (!sValue.empty() && (sValue.front() == ' ' || sValue.back() == ' '));
    if (!bBraced) return sValue;
    std::string sQuoted = "{";
    for (const char c : sValue) {
        sQuoted += c;
        if (c == '}') sQuoted += '}';
    }
    return sQuoted + "}";
}

template <class T>
bool bBind(void* hLibrary, const char* pszName, T& pfEntry) {
    return bBindLibraryEntry(hLibrary, pszName, pfEntry);
}

// The chain stops at the first required entry that is not found, and the whole load then fails.
// The last two are tried through the comma operator, whose final true makes their absence
// acceptable; OD_ExecDirect tests pfBindParameter before it uses it.
bool bInitTabAddr(void* hLibrary, stODBCENTRIES* p) {
    return bBind(hLibrary, "SQLConnect", p->pfConnect) && bBind(hLibrary, "SQLDriverConnect", p->pfDriverConnect) &&
           bBind(hLibrary, "SQLDisconnect", p->pfDisconnect) && bBind(hLibrary, "SQLAllocConnect", p->pfAllocConnect) &&
           bBind(hLibrary, "SQLAllocEnv", p->pfAllocEnv) && bBind(hLibrary, "SQLAllocStmt", p->pfAllocStmt) &&
           bBind(hLibrary, "SQLFreeConnect", p->pfFreeConnect) && bBind(hLibrary, "SQLFreeEnv", p->pfFreeEnv) &&
           bBind(hLibrary, "SQLFreeStmt", p->pfFreeStmt) && bBind(hLibrary, "SQLExecDirect", p->pfExecDirect) &&
           bBind(hLibrary, "SQLFetch", p->pfFetch) && bBind(hLibrary, "SQLGetData", p->pfGetData) &&
           bBind(hLibrary, "SQLNumResultCols", p->pfNumResultCols) && bBind(hLibrary, "SQLError", p->pfError) &&
           bBind(hLibrary, "SQLDataSources", p->pfDataSources) && bBind(hLibrary, "SQLTables", p->pfTables) &&
           bBind(hLibrary, "SQLBindCol", p->pfBindCol) && bBind(hLibrary, "SQLColumns", p->pfColumns) &&
           bBind(hLibrary, "SQLDescribeCol", p->pfDescribeCol) &&
           bBind(hLibrary, "SQLColAttributes", p->pfColAttributes) && bBind(hLibrary, "SQLExecute", p->pfExecute) &&
           bBind(hLibrary, "SQLPrepare", p->pfPrepare) && bBind(hLibrary, "SQLProcedures", p->pfProcedures) &&
           bBind(hLibrary, "SQLTransact", p->pfTransact) &&
           bBind(hLibrary, "SQLSetConnectOption", p->pfSetConnectOption) &&
           bBind(hLibrary, "SQLGetTypeInfo", p->pfGetTypeInfo) && bBind(hLibrary, "SQLSetParam", p->pfSetParam) &&
           bBind(hLibrary, "SQLParamData", p->pfParamData) && bBind(hLibrary, "SQLPutData", p->pfPutData) &&
           bBind(hLibrary, "SQLGetInfo", p->pfGetInfo) && bBind(hLibrary, "SQLSetStmtOption", p->pfSetStmtOption) &&
           (bBind(hLibrary, "SQLBindParameter", p->pfBindParameter), bBind(hLibrary, "SQLSetPos", p->pfSetPos), true);
}

// Null when there is no record or no loaded library. The public functions test this result and
// give up; the helpers that call through it directly may be used only after that test.
const stODBCENTRIES* pstOf(const _stINFSQL* pstRecord) {
    return pstRecord && pstRecord->hLibrary ? pstRecord->pstEntries : nullptr;
}

/// Held around the calls that load or unload a driver. The driver and the configuration library that it loads keep
/// what they allocate there in their globals, never free it, and lose it when they are unloaded: the leak check of a
/// sanitized build leaves those allocations alone, and only those.
class CDriverLoading {
public:
    CDriverLoading() {
#if defined(__SANITIZE_ADDRESS__)
        // The leak checker counts these calls for the thread, so each disable needs its enable.
        // Tying them to the lifetime of an object keeps them paired on every way out of a block.
        __lsan_disable();
#endif
    }
    ~CDriverLoading() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    // A copy would enable the check a second time when it is destroyed.
    CDriverLoading(const CDriverLoading&) = delete;
    CDriverLoading& operator=(const CDriverLoading&) = delete;
};

/// Repeats a call for as long as the driver is still executing it.
template <class TCall>
int16_t nRun(const TCall& fnCall) {
    // ODBC expects a call that is still executing to be made again with the same arguments.
    // Callers pass a lambda that repeats the whole call, and the thread stays here until another
    // code comes back.
    SQLRETURN nCode;
    do nCode = fnCall();
    while (nCode == SQL_STILL_EXECUTING);
    return nCode;
}

/// Reads the first diagnostic of the handles, once, into `stDiag`.
void ReadDiag(const _stINFSQL* pstRecord, SQLHDBC hConnection, SQLHSTMT hStatement, int16_t nCode,
              stODBCDIAG* pstDiag) {
    // The defaults are written first, so a diagnostic from an earlier call cannot remain after a
    // success or at the end of the data.
    pstDiag->nCode = nCode;
    pstDiag->sState = "00000";
    pstDiag->sMessage.clear();
    if (odbcrc::bOk(nCode) || nCode == SQL_NO_DATA) return;
    // A state has five characters and a closing zero.
    SQLCHAR szState[6] = {};
    SQLCHAR szMessage[nMessage] = {};
    SQLINTEGER nNative = 0;
    SQLSMALLINT nLength = 0;
    // SQLError looks at the statement if one is given, then at the connection, then at the
    // environment, and removes the entry that it returns. It must run before another call on the
    // same handle and before the handle is dropped.
    const SQLRETURN nAnswer = pstOf(pstRecord)->pfError(pstRecord->hEnvironment, hConnection, hStatement, szState,
                                                        &nNative, szMessage, sizeof szMessage - 1, &nLength);
    if (odbcrc::bOk(nAnswer)) {
        pstDiag->sState = reinterpret_cast<char*>(szState);
        pstDiag->sMessage = reinterpret_cast<char*>(szMessage);
    } else if (nCode == odbcrc::InvalidHandle) {
        pstDiag->sState = "HY000";
    }
}

bool bEnvironment(_stINFSQL* pstRecord) {
    // Links may connect from several threads on one record. Without the lock two of them could
    // each allocate an environment, and one handle would be lost. A failed allocation is not
    // stored, so the next caller tries again.
    const std::lock_guard clLock(pstRecord->mutexEnvironment);
    if (!pstRecord->hEnvironment) {
        SQLHENV hEnvironment = nullptr;
        if (!odbcrc::bOk(pstOf(pstRecord)->pfAllocEnv(&hEnvironment))) return false;
        pstRecord->hEnvironment = hEnvironment;
    }
    return true;
}

char* pszNewText(const std::string& sText) {
    return STR_xpszCreate(sText.c_str());
}

/// A column of the current row as text, whole, with NULL as empty.
int16_t nReadText(const _stINFSQL* pstRecord, SQLHSTMT hStatement, SQLUSMALLINT nColumn, std::string* psText) {
    psText->clear();
    char szPiece[1024];
    // A call delivers at most 1023 characters and a zero, and reports success with information
    // while more remains. A text of 2500 characters arrives as 1023, 1023 and 454, the last one
    // with plain success.
    for (;;) {
        SQLLEN nIndicator = 0;
        const int16_t nCode = nRun([&] {
            return pstOf(pstRecord)->pfGetData(hStatement, nColumn, SQL_C_CHAR, szPiece, sizeof szPiece, &nIndicator);
        });
        // No data after earlier pieces means that the column has been read to its end, which is a
        // success.
        if (nCode == SQL_NO_DATA) return odbcrc::Success;
        if (!odbcrc::bOk(nCode)) return nCode;
        if (nIndicator == SQL_NULL_DATA) return nCode;
        psText->append(szPiece, strnlen(szPiece, sizeof szPiece));
        if (nCode == odbcrc::Success) return nCode;
    }
}

int16_t nReadShort(const _stINFSQL* pstRecord, SQLHSTMT hStatement, SQLUSMALLINT nColumn, SQLSMALLINT* pnValue) {
    SQLLEN nIndicator = 0;
    *pnValue = 0;
    const int16_t nCode =
        nRun([&] { return pstOf(pstRecord)->pfGetData(hStatement, nColumn, SQL_C_SSHORT, pnValue, 0, &nIndicator); });
    // For NULL the driver reports the indicator and no value, so 0 stands for it.
    if (nIndicator == SQL_NULL_DATA) *pnValue = 0;
    return nCode;
}

int16_t nReadLong(const _stINFSQL* pstRecord, SQLHSTMT hStatement, SQLUSMALLINT nColumn, SQLINTEGER* pnValue) {
    SQLLEN nIndicator = 0;
    *pnValue = 0;
    const int16_t nCode =
        nRun([&] { return pstOf(pstRecord)->pfGetData(hStatement, nColumn, SQL_C_SLONG, pnValue, 0, &nIndicator); });
    // NULL gives 0 here as well, as in nReadShort.
    if (nIndicator == SQL_NULL_DATA) *pnValue = 0;
    return nCode;
}

void RightTrim(std::string* psText) {
    while (!psText->empty() && psText->back() == ' ') psText->pop_back();
}

/// The SQL type of a column, asked once for each statement.
int16_t nColumnType(const _stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn) {
    if (nColumn < 1) return 0;
    std::vector<int16_t>& vTypes = pstStatement->vColumnTypes;
    // Marks a column whose type has not been asked yet. A failed question is stored as 0, so it is
    // not repeated for every row.
    constexpr int16_t nUnknown = INT16_MIN;
    // Columns count from 1 and the entries from 0. Asking for column 3 on an empty list makes
    // three entries and fills the last of them.
    if (static_cast<size_t>(nColumn) > vTypes.size()) vTypes.resize(static_cast<size_t>(nColumn), nUnknown);
    int16_t& nType = vTypes[static_cast<size_t>(nColumn - 1)];
    if (nType == nUnknown) {
        SQLLEN nValue = 0;
        nType = odbcrc::bOk(pstOf(pstRecord)->pfColAttributes(pstStatement->hStatement, nColumn, SQL_COLUMN_TYPE,
                                                              nullptr, 0, nullptr, &nValue))
                    ? static_cast<int16_t>(nValue)
                    : int16_t{0};
    }
    return nType;
}

bool bIsDate(int16_t nType) {
    return nType == SQL_DATE || nType == SQL_TIMESTAMP;
}

// SQL_DROP releases the handle itself along with its cursor and bindings, so the handle must not
// be used afterwards.
void DropStatement(const _stINFSQL* pstRecord, SQLHSTMT hStatement) {
    pstOf(pstRecord)->pfFreeStmt(hStatement, SQL_DROP);
}

/// A new statement handle on the link's connection. When the driver refuses one and `pstDiag` is given, it tells why
/// and the link keeps the code.
int16_t nNewStatement(_stINFSQL* pstRecord, stODBCLINK* pstLink, SQLHSTMT* phStatement, stODBCDIAG* pstDiag) {
    const int16_t nCode = pstOf(pstRecord)->pfAllocStmt(pstLink->hConnection, phStatement);
    // No statement exists yet, so the reason has to be read from the connection. A caller that
    // passes no diagnostic also leaves the link's last code unchanged.
    if (!odbcrc::bOk(nCode) && pstDiag) {
        ReadDiag(pstRecord, pstLink->hConnection, nullptr, nCode, pstDiag);
        pstLink->nLastCode = nCode;
    }
    return nCode;
}

/// Gives the statement a new handle on the link's connection, with no columns read yet.
int16_t nOpenStatement(_stINFSQL* pstRecord, stODBCLINK* pstLink, stODBCSTMT* pstStatement) {
    // The new handle replaces the one in the statement without dropping it. A statement that was
    // used before must therefore go through OD_LibRequete first.
    SQLHSTMT hStatement = nullptr;
    const int16_t nCode = nNewStatement(pstRecord, pstLink, &hStatement, &pstStatement->stDiag);
    if (!odbcrc::bOk(nCode)) return nCode;
    pstStatement->hStatement = hStatement;
    // The types belong to the columns of the former query; keeping them would make OD_GetData
    // treat the wrong columns as dates.
    pstStatement->vColumnTypes.clear();
    return nCode;
}

}  // namespace

// ---- Helpers

char* szLtrim(char* psz) {
    if (psz) STR_SuppressLeftSpaces(psz);
    return psz;
}

// Trims in the caller's buffer and returns the same pointer. Null is accepted and comes back,
// which lets sz2trim chain the two functions.
char* szRtrim(char* psz) {
    if (psz) STR_SuppressRightSpaces(psz);
    return psz;
}

char* sz2trim(char* psz) {
    return szLtrim(szRtrim(psz));
}

// Pads with blanks and does not cut: a name of 35 characters stays whole at a width of 30.
void CompleteChaine(std::string* psText, size_t nWidth) {
    if (psText->size() < nWidth) psText->append(nWidth - psText->size(), ' ');
}

// Sorts ODBC type codes into "N" and "T". SQL_INTEGER (4) and SQL_BIT (-7) give "N", SQL_VARCHAR
// (12) and SQL_LONGVARCHAR (-1) give "T". The range from -7 to -2 takes in the binary types, which
// so count as "N".
const char* GereType(int16_t nType) {
    return (nType >= 2 && nType <= 8) || (nType >= -7 && nType <= -2) ? "N" : "T";
}

// Looks up the data source as a section of the profile. Without an entry the default "N" applies
// and dates lose their separators; the test looks at the first character and distinguishes case.
bool bOldDateFormat(const char* pszDataSource) {
    char szValue[8] = {};
    GetPrivateProfileString(pszDataSource ? pszDataSource : "", "OLDDATEFORMAT", "N", szValue, sizeof szValue,
                            "RZODBINS.INI");
    return szValue[0] != 'N';
}

void TraiteDate(const stODBCLINK* pstLink, char* pszText) {
    if (!pszText || (pstLink && pstLink->bOldDateFormat)) return;
    // The text "2024-01-15" becomes "20240115", and a time behind the date moves along with it.
    // Texts of fewer than 10 characters stay as they are, and so does the text of a link with the
    // old date format.
    const size_t nLength = strlen(pszText);
    if (nLength < 10) return;
    // A year-month-day date loses its two separators.
    memmove(pszText + 7, pszText + 8, nLength - 7);
    // The second separator is removed first, so that the place of the first one is still known.
    // Both lengths include the closing zero: for 10 characters, 3 bytes move first and then 5.
    memmove(pszText + 4, pszText + 5, nLength - 5);
}

// Reads a whole file into memory. An empty file is a success with no content, which keeps it apart
// from an unreadable one, for which the caller sends NULL.
bool lpszChargeFic(const char* pszFile, std::vector<char>* pvContent) {
    pvContent->clear();
    try {
        CDiskFile clFile;
        clFile.xOpen(pszFile, eACCESS::Read);
        const int64_t oSize = clFile.xoGetSize();
        // A larger file is refused before memory is taken for it. Its length could not be passed
        // on as a positive 32-bit number.
        if (oSize < 0 || oSize > INT32_MAX) return false;
        pvContent->resize(static_cast<size_t>(oSize));
        uint32_t nRead = 0;
        if (oSize) clFile.xRead(int64_t{0}, pvContent->data(), static_cast<uint32_t>(oSize), &nRead);
        // Keeps just what was really read, in case the file became shorter after its size was
        // taken.
        pvContent->resize(nRead);
        return true;
    } catch (...) {
        pvContent->clear();
        return false;
    }
}

void vFreeParam(_stPARAMMEMO* pstParameters) {
    for (int16_t i = 0; i < _stPARAMMEMO::nMax; ++i) {
        pstParameters->avBlock[i].clear();
        pstParameters->abPresent[i] = false;
    }
    pstParameters->nCount = 0;
}

// Loads the files that the SQL refers to, in the order of their references. OD_ExecDirect scans
// the text again and hands out the blocks by that order, so it must be given the same SQL.
// References to items take no block in either place.
void vAnalyseRequete(const char* pszSQL, _stPARAMMEMO* pstParameters) {
    vFreeParam(pstParameters);
    _stFINDMEMOBINAIRE* pstFound = RZMS_Alloc();
    if (!pstFound) return;
    const int32_t nFound = RZMS_Scan(pstFound, pszSQL);
    for (int32_t i = 0; i < nFound; ++i) {
        int32_t nKind = 0;
        const char* pszName = RZMS_pszGetMemoName(pstFound, i, &nKind);
        if (nKind != memoref::BinaryFile && nKind != memoref::TextFile) continue;
        // A file that cannot be read goes as NULL.
        std::vector<char> vContent;
        const bool bRead = lpszChargeFic(pszName, &vContent);
        // With the set full, the remaining references are not loaded; OD_ExecDirect finds no block
        // for their markers and sends NULL. The scan record is still freed below.
        if (!vAddParam(pstParameters, bRead ? &vContent : nullptr)) break;
    }
    RZMS_Free(pstFound);
}

// Takes over the content by swapping, so the caller's vector is empty afterwards and a large block
// is not copied. A null pointer adds a parameter that is marked as not present. When the set is
// full, the content stays with the caller.
bool vAddParam(_stPARAMMEMO* pstParameters, std::vector<char>* pvContent) {
    if (pstParameters->nCount >= _stPARAMMEMO::nMax) return false;
    const int16_t n = pstParameters->nCount++;
    pstParameters->abPresent[n] = pvContent != nullptr;
    pstParameters->avBlock[n].clear();
    if (pvContent) pstParameters->avBlock[n].swap(*pvContent);
    return true;
}

// ---- Loading and connecting

void* hLoadDLL(int* pnError) {
    // The driver manager caches what it reads in globals that nothing frees: it stays loaded, or each load after an
    // unload would leave such a cache behind.
    for (const char* pszName : apszLibraries)
        if (void* hLibrary = hLoadLibraryForGood(pszName)) return hLibrary;
    // A failed load may leave errno at 0, which a caller could take for no error, so ENOENT is
    // reported in that case.
    if (pnError) *pnError = errno ? errno : ENOENT;
    return nullptr;
}

// Gives the caller a complete record or null. The error number is written when no library loads; a
// required entry that is not found gives false and leaves the number alone.
bool OD_bChargeODBC(_stINFSQL** ppstRecord, int* pnError) {
    *ppstRecord = nullptr;
    void* hLibrary = hLoadDLL(pnError);
    if (!hLibrary) return false;
    // The braces set the entries to null before they are looked up.
    auto* pstEntries = new stODBCENTRIES{};
    if (!bInitTabAddr(hLibrary, pstEntries)) {
        delete pstEntries;
        bFreeLibrary(hLibrary);
        return false;
    }
    auto* pstRecord = new _stINFSQL;
    pstRecord->hLibrary = hLibrary;
    pstRecord->pstEntries = pstEntries;
    *ppstRecord = pstRecord;
    return true;
}

void OD_bDechargeODBC(_stINFSQL** ppstRecord) {
    _stINFSQL* pstRecord = *ppstRecord;
    if (!pstRecord) return;
    // The environment is released through the table, so this comes before the library and the
    // table are let go. ODBC refuses to free an environment that still has connections, so the
    // links must be disconnected first.
    if (pstRecord->hEnvironment && pstOf(pstRecord)) pstOf(pstRecord)->pfFreeEnv(pstRecord->hEnvironment);
    if (pstRecord->hLibrary) bFreeLibrary(pstRecord->hLibrary);
    delete pstRecord->pstEntries;
    delete pstRecord;
    *ppstRecord = nullptr;
}

// Null until the first connect, or the first list of data sources, has allocated it.
void* OD_GetEnv(_stINFSQL* pstRecord) {
    return pstRecord ? pstRecord->hEnvironment : nullptr;
}

// Connects with a full connect string when the four parts are given, and with SQLConnect when that
// is asked for or the driver manager does not support the first way. After a success it records
// what later calls depend on: the kind of database and the date format. The result is also kept in
// the link's nLastCode.
int16_t OD_ConnecteODBC(_stINFSQL* pstRecord, const _stCONNECTIONODBC& stConnect, stODBCLINK* pstLink) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    pstLink->stDiag.Clear();
    if (!p) return pstLink->nLastCode = odbcrc::Error;
    if (!bEnvironment(pstRecord)) {
        pstLink->stDiag = {odbcrc::Error, "HY001", "The ODBC environment cannot be allocated."};
        return pstLink->nLastCode = odbcrc::Error;
    }
    // A handle left by a failed attempt is used again. It stays in the link until OD_Disconnect
    // frees it.
    if (!pstLink->hConnection) {
        SQLHDBC hConnection = nullptr;
        const int16_t nCode = p->pfAllocConnect(pstRecord->hEnvironment, &hConnection);
        if (!odbcrc::bOk(nCode)) {
            ReadDiag(pstRecord, nullptr, nullptr, nCode, &pstLink->stDiag);
            return pstLink->nLastCode = nCode;
        }
        pstLink->hConnection = hConnection;
    }
    auto pszOf = [](const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); };
    int16_t nCode = odbcrc::Error;
    bool bPlain = stConnect.bPlainConnect || stConnect.nParts != 4;
    if (!bPlain) {
        // Values are quoted one by one, so a password "a;b" goes out as PWD={a;b} and cannot end
        // its attribute early. The database is added just when there is one.
        std::string sConnect = "DSN=" + sConnectValue(stConnect.sDataSource) +
                               ";UID=" + sConnectValue(stConnect.sUser) + ";PWD=" + sConnectValue(stConnect.sPassword);
        if (!stConnect.sDatabase.empty()) sConnect += ";DATABASE=" + sConnectValue(stConnect.sDatabase);
        // A string of 2047 characters still fits with its closing zero; a longer one is refused
        // rather than cut, since a cut could change a value.
        if (sConnect.size() >= static_cast<size_t>(nConnectString)) {
            // The text contains the password, so it is overwritten before its memory is released.
            std::fill(sConnect.begin(), sConnect.end(), '\0');
            pstLink->stDiag = {odbcrc::Error, pszRefusedState, pszRefusedMessage};
            return pstLink->nLastCode = odbcrc::Error;
        }
        std::vector<SQLCHAR> vCompleted(nConnectString);
        SQLSMALLINT nCompleted = 0;
        nCode = nRun([&] {
            const CDriverLoading clLoading;
            return p->pfDriverConnect(pstLink->hConnection, nullptr, pszOf(sConnect), SQL_NTS, vCompleted.data(),
                                      nConnectString, &nCompleted, SQL_DRIVER_COMPLETE);
        });
        // The completed string can repeat the password, so it is cleared like the string that was
        // sent, whether the connect worked or not.
        std::fill(vCompleted.begin(), vCompleted.end(), SQLCHAR{0});
        std::fill(sConnect.begin(), sConnect.end(), '\0');
        if (!odbcrc::bOk(nCode)) {
            ReadDiag(pstRecord, pstLink->hConnection, nullptr, nCode, &pstLink->stDiag);
            // The state IM001 means that the driver does not support the function, and SQLConnect
            // may still work. Other failures, such as a refused password, are final and keep their
            // diagnostic.
            if (nCode == SQL_ERROR && pstLink->stDiag.sState == "IM001") bPlain = true;
        }
    }
    if (bPlain) {
        // Drops the diagnostic of the first attempt, so the link reports on this one. SQLConnect
        // has no place for a database, and the one in stConnect is not used here.
        pstLink->stDiag.Clear();
        nCode = nRun([&] {
            const CDriverLoading clLoading;
            return p->pfConnect(pstLink->hConnection, pszOf(stConnect.sDataSource), SQL_NTS, pszOf(stConnect.sUser),
                                SQL_NTS, pszOf(stConnect.sPassword), SQL_NTS);
        });
        ReadDiag(pstRecord, pstLink->hConnection, nullptr, nCode, &pstLink->stDiag);
    }
    pstLink->nLastCode = nCode;
    if (!odbcrc::bOk(nCode)) return nCode;
    pstLink->bConnected = true;
    pstLink->sDataSource = stConnect.sDataSource;
    SQLSMALLINT nLength = 0;
    // Clearing the buffer and offering one byte less than its size keeps the driver name closed by
    // a zero, even when it is cut or the call fails.
    memset(pstLink->szDriver, 0, sizeof pstLink->szDriver);
    p->pfGetInfo(pstLink->hConnection, SQL_DRIVER_NAME, pstLink->szDriver, sizeof pstLink->szDriver - 1, &nLength);
    char szDBMS[nMessage] = {};
    p->pfGetInfo(pstLink->hConnection, SQL_DBMS_NAME, szDBMS, sizeof pstLink->szDriver, &nLength);
    // Upper case makes the searches below independent of how the driver writes the name.
    STR_ToUpper(szDBMS);
    // The tests are separate, so a later match replaces an earlier one, and a name that matches
    // none remains Other. OD_ExecDirectLock uses the result to build its statement.
    pstLink->nDBMS = dbms::Other;
    if (strstr(szDBMS, "ORACLE")) pstLink->nDBMS = dbms::Oracle;
    if (strstr(szDBMS, "ACCESS")) pstLink->nDBMS = dbms::Access;
    if (strstr(szDBMS, "SQL SERVER")) pstLink->nDBMS = dbms::SQLServer;
    pstLink->bOldDateFormat = bOldDateFormat(stConnect.sDataSource.c_str());
    return nCode;
}

void OD_Disconnect(_stINFSQL* pstRecord, stODBCLINK* pstLink) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    if (!p || !pstLink->hConnection) return;
    {
        // Both calls below may unload the driver, so the guard covers them together.
        const CDriverLoading clLoading;
        // ODBC wants a connection closed before its handle is freed. A handle whose connect failed
        // was not opened and is just freed.
        if (pstLink->bConnected) p->pfDisconnect(pstLink->hConnection);
        p->pfFreeConnect(pstLink->hConnection);
    }
    pstLink->hConnection = nullptr;
    pstLink->bConnected = false;
}

// ---- Statements

int16_t OD_ExecDirect(_stINFSQL* pstRecord, stODBCLINK* pstLink, stODBCSTMT* pstStatement, const char* pszSQL,
                      _stPARAMMEMO* pstParameters) {
    // Runs SQL and, if the set holds parameters, sends their blocks while the statement executes.
    // Once the handle is open, a failure leaves it in the statement, where OD_LibRequete must
    // release it.
    const stODBCENTRIES* p = pstOf(pstRecord);
    if (!p || !pstLink->hConnection) return pstLink->nLastCode = odbcrc::Error;
    int16_t nCode = nOpenStatement(pstRecord, pstLink, pstStatement);
    if (!odbcrc::bOk(nCode)) return nCode;
    const SQLHSTMT hStatement = pstStatement->hStatement;
    std::string sText = pszSQL ? pszSQL : "";
    // The indicators must live until the last parameter has been sent.
    std::vector<SQLLEN> vIndicators;
    // For each marker, the parameter whose block it receives, or -1 when it receives none.
    std::vector<int16_t> vBlockOf;
    // Without parameters the text is not scanned and goes to the driver unchanged.
    const int16_t nParameters = pstParameters ? pstParameters->nCount : int16_t{0};
    _stFINDMEMOBINAIRE* pstFound = nParameters ? RZMS_Alloc() : nullptr;
    if (pstFound) {
        // The references are replaced in place by "?", which needs a plain character buffer with
        // its closing zero.
        std::vector<char> vText(sText.begin(), sText.end());
        vText.push_back('\0');
        const int32_t nFound = RZMS_Scan(pstFound, vText.data());
        std::vector<int32_t> vKinds;
        // The blocks are those of the files, in order: a reference of an item carries none, and its marker goes
        // as NULL, so that each file still reaches its own marker.
        int16_t nNextBlock = 0;
        for (int32_t i = 0; i < nFound; ++i) {
            const int32_t nKind = pstFound->astMemo[i].nKind;
            const bool bFile = nKind == memoref::BinaryFile || nKind == memoref::TextFile;
            vKinds.push_back(nKind);
            // A file, an item and a second file give 0, -1 and 1. If the item counted as well, the
            // second file would end up one marker too far.
            vBlockOf.push_back(bFile && nNextBlock < nParameters ? nNextBlock++ : int16_t{-1});
            RZMS_ReplaceMemo(pstFound, vText.data(), i, "?", static_cast<int32_t>(vText.size()));
        }
        RZMS_Free(pstFound);
        // Takes the text up to its first zero, which leaves out what lies behind the shortened
        // statement.
        sText = vText.data();
        const auto bHasBlock = [&](int16_t nBlock) { return nBlock >= 0 && pstParameters->abPresent[nBlock]; };
        // Data at execution with its length, which some drivers need to receive a block in pieces.
        for (const int16_t nBlock : vBlockOf)
            vIndicators.push_back(SQL_LEN_DATA_AT_EXEC(
                bHasBlock(nBlock) ? static_cast<SQLLEN>(pstParameters->avBlock[nBlock].size()) : 0));
        // Binding hands the driver the address of an indicator, so the list must be complete by
        // now: a later push_back could move its elements.
        for (size_t i = 0; i < vBlockOf.size(); ++i) {
            const SQLSMALLINT nType =
                vKinds[i] == memoref::TextFile || vKinds[i] == memoref::TextItem ? SQL_LONGVARCHAR : SQL_LONGVARBINARY;
            const auto nMarker = static_cast<SQLUSMALLINT>(i + 1);
            // The address slot carries the marker's number instead of a pointer to data.
            // SQLParamData gives it back when it asks for that parameter, and nothing reads
            // through it.
            auto* pToken = reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(nMarker));
            const int16_t nBlock = vBlockOf[i];
            // SQLBindParameter is preferred. The older SQLSetParam has no argument for the
            // direction, and there the length of the block is given as the size of the column.
            if (p->pfBindParameter)
                nCode = p->pfBindParameter(hStatement, nMarker, SQL_PARAM_INPUT, SQL_C_BINARY, nType, 2147483647, 0,
                                           pToken, 0, &vIndicators[i]);
            else
                nCode = p->pfSetParam(
                    hStatement, nMarker, SQL_C_BINARY, nType,
                    bHasBlock(nBlock) ? static_cast<SQLULEN>(pstParameters->avBlock[nBlock].size()) : nPiece, 0, pToken,
                    &vIndicators[i]);
            if (!odbcrc::bOk(nCode)) {
                ReadDiag(pstRecord, pstLink->hConnection, hStatement, nCode, &pstStatement->stDiag);
                return pstLink->nLastCode = nCode;
            }
        }
    }
    nCode = nRun([&] {
        return p->pfExecDirect(hStatement, reinterpret_cast<SQLCHAR*>(sText.data()),
                               static_cast<SQLINTEGER>(sText.size()));
    });
    // While blocks are outstanding, SQLParamData names the next marker and returns SQL_NEED_DATA.
    // After the last one it returns the result of the statement itself, which ends the loop and
    // becomes the answer.
    while (nCode == SQL_NEED_DATA) {
        SQLPOINTER pToken = nullptr;
        nCode = nRun([&] { return p->pfParamData(hStatement, &pToken); });
        if (nCode != SQL_NEED_DATA) break;
        const intptr_t n = reinterpret_cast<intptr_t>(pToken);
        // The number is checked against the list before it is used as an index. One outside it is
        // treated as a marker without a block and gets NULL.
        const int16_t nBlock = n >= 1 && n <= std::ssize(vBlockOf) ? vBlockOf[static_cast<size_t>(n - 1)] : int16_t{-1};
        if (nBlock < 0 || !pstParameters->abPresent[nBlock]) {
            nCode = p->pfPutData(hStatement, nullptr, SQL_NULL_DATA);
        } else {
            const std::vector<char>& vBlock = pstParameters->avBlock[nBlock];
            // An empty block still needs one call, or the driver manager reports a sequence error.
            static char cNothing = 0;
            char* pBytes = vBlock.empty() ? &cNothing : const_cast<char*>(vBlock.data());
            size_t nSent = 0;
            do {
                // A block of 10000 bytes goes in pieces of 4096, 4096 and 1808. The loop tests at
                // its end, so an empty block makes one call with length 0.
                const size_t nThis = std::min(vBlock.size() - nSent, static_cast<size_t>(nPiece));
                nCode = p->pfPutData(hStatement, pBytes + nSent, static_cast<SQLLEN>(nThis));
                nSent += nThis;
            } while (odbcrc::bOk(nCode) && nSent < vBlock.size());
        }
        if (!odbcrc::bOk(nCode)) break;
        // Sets the code back so that the loop asks for the next marker; the code of the last piece
        // would end it with parameters still waiting.
        nCode = SQL_NEED_DATA;
    }
    ReadDiag(pstRecord, pstLink->hConnection, hStatement, nCode, &pstStatement->stDiag);
    return pstLink->nLastCode = nCode;
}

int16_t OD_ExecDirectLock(_stINFSQL* pstRecord, stODBCLINK* pstLink, stODBCSTMT* pstStatement, const char* pszText,
                          bool bLockTable) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    if (!p || !pstLink->hConnection) return pstLink->nLastCode = odbcrc::Error;
    int16_t nCode = nOpenStatement(pstRecord, pstLink, pstStatement);
    if (!odbcrc::bOk(nCode)) return nCode;
    const SQLHSTMT hStatement = pstStatement->hStatement;
    // The lock syntax differs between databases, so the statement is built for the kind that
    // OD_ConnecteODBC found.
    std::string sStatement = LOCK_GetRequeteLock(pszText, bLockTable, pstLink->nDBMS, nullptr);
    // The answer is not examined: a driver that refuses the option still runs the statement.
    p->pfSetStmtOption(hStatement, SQL_QUERY_TIMEOUT, nQueryTimeout);
    nCode = nRun([&] {
        return p->pfExecDirect(hStatement, reinterpret_cast<SQLCHAR*>(sStatement.data()),
                               static_cast<SQLINTEGER>(sStatement.size()));
    });
    ReadDiag(pstRecord, pstLink->hConnection, hStatement, nCode, &pstStatement->stDiag);
    return pstLink->nLastCode = nCode;
}

int16_t OD_NumResultCols(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t* pnCount) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    *pnCount = 0;
    if (!p || !pstStatement->hStatement) return odbcrc::Error;
    SQLSMALLINT nCount = 0;
    // The count goes to a local first, so the caller gets 0 when the driver writes nothing.
    const int16_t nCode = nRun([&] { return p->pfNumResultCols(pstStatement->hStatement, &nCount); });
    ReadDiag(pstRecord, nullptr, pstStatement->hStatement, nCode, &pstStatement->stDiag);
    *pnCount = nCount;
    return nCode;
}

int16_t OD_Fetch(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, bool* pbError) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    // Starts as true, so a return without an open statement also counts as an error. The end of
    // the rows does not: it gives SQL_NO_DATA with *pbError false.
    if (pbError) *pbError = true;
    if (!p || !pstStatement->hStatement) return odbcrc::Error;
    const int16_t nCode = nRun([&] { return p->pfFetch(pstStatement->hStatement); });
    if (pbError) *pbError = !odbcrc::bOk(nCode) && nCode != SQL_NO_DATA;
    ReadDiag(pstRecord, nullptr, pstStatement->hStatement, nCode, &pstStatement->stDiag);
    return nCode;
}

int16_t OD_LibRequete(_stINFSQL* pstRecord, stODBCSTMT* pstStatement) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    if (!p || !pstStatement->hStatement) return odbcrc::Error;
    const int16_t nCode = p->pfFreeStmt(pstStatement->hStatement, SQL_DROP);
    // The handle is forgotten whatever the driver answers. A second call then returns an error and
    // does not drop the handle twice.
    pstStatement->hStatement = nullptr;
    return nCode;
}

int16_t OD_DescribeCol(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, char* pszName,
                       int16_t nNameSize, int16_t* pnType) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    if (!p || !pstStatement->hStatement) return odbcrc::Error;
    SQLSMALLINT nLength = 0, nType = 0, nDigits = 0, nNullable = 0;
    SQLULEN nSize = 0;
    // The name is empty if the driver refuses the column. The buffer needs room for at least one
    // character.
    pszName[0] = '\0';
    const int16_t nCode = nRun([&] {
        return p->pfDescribeCol(pstStatement->hStatement, nColumn, reinterpret_cast<SQLCHAR*>(pszName), nNameSize,
                                &nLength, &nType, &nSize, &nDigits, &nNullable);
    });
    *pnType = nType;
    return nCode;
}

int16_t OD_ColAttributes(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, int64_t* pllValue) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    if (!p || !pstStatement->hStatement) return odbcrc::Error;
    SQLLEN nValue = 0;
    const int16_t nCode = nRun([&] {
        // The value asked for is the display width in characters. The statement's diagnostic is
        // not updated, here or in OD_DescribeCol.
        return p->pfColAttributes(pstStatement->hStatement, nColumn, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr,
                                  &nValue);
    });
    *pllValue = nValue;
    return nCode;
}

int16_t OD_GetData(_stINFSQL* pstRecord, const stODBCLINK* pstLink, stODBCSTMT* pstStatement, int16_t nColumn,
                   char* pszBuffer, int32_t nSize) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    // A size below 1 leaves no room even for the closing zero written next.
    if (!p || !pstStatement->hStatement || nSize < 1) return odbcrc::Error;
    pszBuffer[0] = '\0';
    SQLLEN nIndicator = 0;
    // This is one read: a value longer than nSize - 1 is cut, and ODBC lets a further call for the
    // same column continue with the rest.
    const int16_t nCode = nRun(
        [&] { return p->pfGetData(pstStatement->hStatement, nColumn, SQL_C_CHAR, pszBuffer, nSize, &nIndicator); });
    ReadDiag(pstRecord, nullptr, pstStatement->hStatement, nCode, &pstStatement->stDiag);
    if (!odbcrc::bOk(nCode) || nIndicator == SQL_NULL_DATA) {
        pszBuffer[0] = '\0';
        return nCode;
    }
    // The type is asked after the value is known to exist. Later rows find it in the statement's
    // list.
    if (bIsDate(nColumnType(pstRecord, pstStatement, nColumn))) TraiteDate(pstLink, pszBuffer);
    return nCode;
}

int16_t OD_ValLineComplete(_stINFSQL* pstRecord, const stODBCLINK* pstLink, stODBCSTMT* pstStatement,
                           const char* pszSeparator, char* pszBuffer, bool* pbError, int16_t nColumns) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    *pbError = false;
    // Joins the columns of the current row into one line, so the caller's buffer must hold
    // nLineBuffer bytes. The columns "A  " and "B" with the separator ";" give "A;B". A column
    // count of 0 makes the function ask the driver.
    pszBuffer[0] = '\0';
    if (!p || !pstStatement->hStatement) {
        *pbError = true;
        return odbcrc::Error;
    }
    if (nColumns == 0) OD_NumResultCols(pstRecord, pstStatement, &nColumns);
    const size_t nSeparator = strlen(pszSeparator);
    size_t nLength = 0;
    int16_t nCode = odbcrc::Success;
    for (int16_t nColumn = 1; nColumn <= nColumns; ++nColumn) {
        // A column gets what is left of the line, up to nColumnPart. With room for just the
        // closing zero its value is skipped, so a long row is cut at the end.
        const int32_t nRoom = std::min(nLineBuffer - static_cast<int32_t>(nLength), nColumnPart);
        if (nRoom > 1) {
            char* pszPart = pszBuffer + nLength;
            pszPart[0] = '\0';
            SQLLEN nIndicator = 0;
            nCode = nRun([&] {
                return p->pfGetData(pstStatement->hStatement, nColumn, SQL_C_CHAR, pszPart, nRoom, &nIndicator);
            });
            // Cut values and NULL go on to the next column; a real error empties the line, so no
            // partial row is returned as a whole one.
            if (nCode == odbcrc::Error || nCode == odbcrc::InvalidHandle) {
                ReadDiag(pstRecord, nullptr, pstStatement->hStatement, nCode, &pstStatement->stDiag);
                *pbError = true;
                pszBuffer[0] = '\0';
                return nCode;
            }
            if (nIndicator == SQL_NULL_DATA || nCode == SQL_NO_DATA) pszPart[0] = '\0';
            szRtrim(pszPart);
            if (nIndicator > 0 && bIsDate(nColumnType(pstRecord, pstStatement, nColumn))) TraiteDate(pstLink, pszPart);
            // Trimming and the removal of date separators shorten the part, so its length is
            // measured afterwards rather than taken from the indicator.
            nLength += strlen(pszPart);
        }
        if (nColumn < nColumns && nLength + nSeparator < static_cast<size_t>(nLineBuffer)) {
            // The copy includes the closing zero, for which the test above leaves room. The last
            // column is not followed by a separator.
            memcpy(pszBuffer + nLength, pszSeparator, nSeparator + 1);
            nLength += nSeparator;
        }
    }
    return nCode;
}

namespace {

int16_t nGetMemo(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, bool bText,
                 std::vector<char>* pvData) {
    // Asks for the length with an empty read, then takes the data in one of two ways, depending on
    // whether the driver knows the length. The text flag affects just that question and the case
    // of double-byte text below. NULL gives a success with no data.
    const stODBCENTRIES* p = pstOf(pstRecord);
    pvData->clear();
    if (!p || !pstStatement->hStatement) return odbcrc::Error;
    SQLHSTMT hStatement = pstStatement->hStatement;
    // The read offers a buffer of size 0, so nothing of the column is consumed and the driver
    // answers with the total length.
    char cProbe = 0;
    SQLLEN nTotal = 0;
    int16_t nCode =
        nRun([&] { return p->pfGetData(hStatement, nColumn, bText ? SQL_C_CHAR : SQL_C_BINARY, &cProbe, 0, &nTotal); });
    // On failure the bytes already read are dropped, so a caller cannot mistake a partial memo for
    // a whole one.
    auto fnFail = [&](int16_t nFailure) {
        ReadDiag(pstRecord, nullptr, hStatement, nFailure, &pstStatement->stDiag);
        pvData->clear();
        return nFailure;
    };
    if (!odbcrc::bOk(nCode)) return fnFail(nCode);
    if (nTotal == SQL_NULL_DATA) return nCode;
    if (nTotal == SQL_NO_TOTAL) {
        for (;;) {
            const size_t nAt = pvData->size();
            // The length is unknown, so the vector grows by a piece before each read. A memo of
            // 10000 bytes comes as 4096, 4096 and 1808, with 12288 bytes reserved before the final
            // cut.
            pvData->resize(nAt + nPiece);
            SQLLEN nIndicator = 0;
            nCode = nRun([&] {
                // Text is read as binary too: the driver then adds no closing zero to the pieces,
                // and they can be joined directly.
                return p->pfGetData(hStatement, nColumn, SQL_C_BINARY, pvData->data() + nAt, nPiece, &nIndicator);
            });
            if (nCode == SQL_NO_DATA) {
                // The memo ended exactly with the previous piece, so the room added for this one
                // is taken off again.
                pvData->resize(nAt);
                return odbcrc::Success;
            }
            if (nCode == odbcrc::SuccessWithInfo) continue;
            if (nCode != odbcrc::Success) return fnFail(nCode);
            // With plain success the indicator is the size of the last piece; a value outside the
            // piece counts it as full.
            const size_t nThis = nIndicator >= 0 && nIndicator < nPiece ? static_cast<size_t>(nIndicator) : nPiece;
            pvData->resize(nAt + nThis);
            return odbcrc::Success;
        }
    }
    // A negative total that is neither of the two special values counts as an empty memo.
    const size_t nLength = nTotal > 0 ? static_cast<size_t>(nTotal) : 0;
    pvData->resize(nLength);
    size_t nRead = 0;
    nCode = odbcrc::Success;
    while (nRead < nLength) {
        const size_t nThis = std::min(nLength - nRead, static_cast<size_t>(nColumnPart));
        SQLLEN nIndicator = 0;
        nCode = nRun([&] {
            return p->pfGetData(hStatement, nColumn, SQL_C_BINARY, pvData->data() + nRead, static_cast<SQLLEN>(nThis),
                                &nIndicator);
        });
        // With 2000 bytes announced and the data ending after 1000, the 1000 bytes are the whole
        // text. In other cases, an end before the announced length is a failure.
        if (nCode == SQL_NO_DATA && bText && nRead > 509 && nRead * 2 == nLength) {
            // Some drivers announce the length of double-byte text.
            pvData->resize(nRead);
            return odbcrc::Success;
        }
        if (!odbcrc::bOk(nCode)) return fnFail(nCode);
        // Plain success reports what this last read delivered. With more to come, the indicator
        // tells what remained and not what was read, so the piece counts as full.
        nRead += nCode == odbcrc::Success && nIndicator >= 0 && static_cast<size_t>(nIndicator) < nThis
                     ? static_cast<size_t>(nIndicator)
                     : nThis;
        // A short piece with plain success is the end of the column, even below the announced
        // length.
        if (nCode == odbcrc::Success && nRead < nLength && static_cast<size_t>(nIndicator) < nThis) break;
    }
    pvData->resize(nRead);
    return odbcrc::Success;
}

}  // namespace

int16_t OD_GetMemoBinaire(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, std::vector<char>* pvData) {
    return nGetMemo(pstRecord, pstStatement, nColumn, false, pvData);
}

int16_t OD_GetMemoTexte(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, std::vector<char>* pvData) {
    return nGetMemo(pstRecord, pstStatement, nColumn, true, pvData);
}

// Returns the memo behind a memo header in one block from GlobalAlloc, which passes to the caller.
// A NULL column and an empty memo both give a block with a size of 0 in its header. On failure
// *ppBlock stays null.
int16_t OD_GetLongData(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, void** ppBlock) {
    *ppBlock = nullptr;
    std::vector<char> vData;
    const int16_t nCode = nGetMemo(pstRecord, pstStatement, nColumn, false, &vData);
    if (!odbcrc::bOk(nCode)) return nCode;
    // The header and the data must fit together in the 32-bit sizes used below, or the block would
    // be allocated too small.
    if (vData.size() > UINT32_MAX - memoheader::MaxSize) return odbcrc::Error;
    uint8_t abyHeader[memoheader::MaxSize] = {};
    HB_ResetHeader(abyHeader);
    HB_SetObjectType(abyHeader, nMemoBinary);
    HB_SetFileSize(abyHeader, static_cast<uint32_t>(vData.size()));
    HB_SetObjectLoaded(abyHeader, 1);
    // The header is measured after its fields are set, and just that many of its bytes go in front
    // of the data.
    const uint16_t wHeader = HB_CalculeHeaderSize(abyHeader);
    auto* pbyBlock = static_cast<uint8_t*>(GlobalAlloc(0, static_cast<unsigned>(wHeader + vData.size())));
    if (!pbyBlock) return odbcrc::Error;
    memcpy(pbyBlock, abyHeader, wHeader);
    if (!vData.empty()) memcpy(pbyBlock + wHeader, vData.data(), vData.size());
    *ppBlock = pbyBlock;
    return nCode;
}

// ---- The catalogue

char* OD_pszListeBase(_stINFSQL* pstRecord, const char* pszSeparator) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    // Data sources belong to the driver manager, so an environment is enough and no link is
    // needed.
    if (!p || !bEnvironment(pstRecord)) return nullptr;
    std::string sList;
    SQLUSMALLINT nDirection = SQL_FETCH_FIRST;
    for (;;) {
        // A data source name has at most 32 characters in ODBC, and one more byte holds the zero.
        SQLCHAR szName[33] = {};
        SQLCHAR szDescription[256] = {};
        SQLSMALLINT nName = 0, nDescription = 0;
        const SQLRETURN nCode = p->pfDataSources(pstRecord->hEnvironment, nDirection, szName, sizeof szName, &nName,
                                                 szDescription, sizeof szDescription, &nDescription);
        // The end of the list and an error both stop here, and the names found so far are
        // returned. With no data source the text is empty, not null.
        if (!odbcrc::bOk(nCode)) break;
        if (!sList.empty()) sList += pszSeparator;
        sList += reinterpret_cast<char*>(szName);
        nDirection = SQL_FETCH_NEXT;
    }
    return pszNewText(sList);
}

char* OD_pszListeTable(_stINFSQL* pstRecord, stODBCLINK* pstLink, bool bDetailed, bool bTablesAndViewsOnly) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    if (!p || !pstLink->hConnection) return nullptr;
    SQLHSTMT hStatement = nullptr;
    int16_t nCode = nNewStatement(pstRecord, pstLink, &hStatement, &pstLink->stDiag);
    if (!odbcrc::bOk(nCode)) return nullptr;
    // SQLTables takes a pointer to characters that are not constant, which a literal would not
    // allow.
    static char szTypes[] = "'TABLE','VIEW'";
    nCode = nRun([&] {
        return p->pfTables(hStatement, nullptr, 0, nullptr, 0, nullptr, 0,
                           bTablesAndViewsOnly ? reinterpret_cast<SQLCHAR*>(szTypes) : nullptr,
                           bTablesAndViewsOnly ? SQL_NTS : 0);
    });
    std::string sList;
    if (odbcrc::bOk(nCode)) {
        // The four columns are bound once, and each fetch fills these buffers anew. They must stay
        // in place until the last fetch.
        SQLCHAR aszColumns[4][nCatalogueText] = {};
        SQLLEN anIndicators[4] = {};
        for (SQLUSMALLINT i = 0; i < 4; ++i)
            p->pfBindCol(hStatement, i + 1, SQL_C_CHAR, aszColumns[i], nCatalogueText, &anIndicators[i]);
        auto fnText = [&](int i) {
            std::string s = anIndicators[i] == SQL_NULL_DATA ? "" : reinterpret_cast<char*>(aszColumns[i]);
            RightTrim(&s);
            return s;
        };
        // A flag rather than a test for an empty list, because the first name could itself be
        // empty.
        bool bFirst = true;
        while (odbcrc::bOk(nCode = nRun([&] { return p->pfFetch(hStatement); }))) {
            if (!bFirst) sList += "\r\n";
            bFirst = false;
            // The result starts with catalogue, owner, name and type. The line puts the name
            // first, followed in the detailed form by catalogue, owner and type, separated by
            // tabs.
            sList += fnText(2);
            if (bDetailed) sList += "\t" + fnText(0) + "\t" + fnText(1) + "\t" + fnText(3);
        }
        // Running out of rows is the normal end of the loop; another code is a failure and makes
        // the function return null.
        if (nCode == SQL_NO_DATA) nCode = odbcrc::Success;
    }
    // The diagnostic belongs to the statement and is lost when the statement is dropped, so it is
    // read first.
    ReadDiag(pstRecord, pstLink->hConnection, hStatement, nCode, &pstLink->stDiag);
    pstLink->nLastCode = nCode;
    DropStatement(pstRecord, hStatement);
    return odbcrc::bOk(nCode) ? pszNewText(sList) : nullptr;
}

int16_t OD_GetColonnes(_stINFSQL* pstRecord, stODBCLINK* pstLink, const char* pszTable, bool bDetailed, char** ppszOut,
                       bool bFull) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    *ppszOut = nullptr;
    if (!p || !pstLink->hConnection) return odbcrc::Error;
    SQLHSTMT hStatement = nullptr;
    int16_t nCode = nNewStatement(pstRecord, pstLink, &hStatement, &pstLink->stDiag);
    if (!odbcrc::bOk(nCode)) return nCode;
    std::string sTable = pszTable ? pszTable : "";
    std::string sOwner;
    bool bOwner = false;
    // The name is split at its first dot: "SALES.ORDERS" asks for table ORDERS of owner SALES.
    // Without a dot the owner is passed as null and does not restrict the search.
    if (const size_t nDot = sTable.find('.'); nDot != std::string::npos) {
        sOwner = sTable.substr(0, nDot);
        sTable = sTable.substr(nDot + 1);
        bOwner = true;
    }
    auto pszOf = [](std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); };
    nCode = nRun([&] {
        // With neither a table nor an owner, the columns of every table are asked for.
        if (sTable.empty() && !bOwner) return p->pfColumns(hStatement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
        return p->pfColumns(hStatement, nullptr, 0, bOwner ? pszOf(sOwner) : nullptr, bOwner ? SQL_NTS : 0,
                            pszOf(sTable), SQL_NTS, nullptr, 0);
    });
    std::string sList;
    if (odbcrc::bOk(nCode)) {
        bool bFirst = true;
        while (odbcrc::bOk(nCode = nRun([&] { return p->pfFetch(hStatement); }))) {
            std::string sName, sTypeName;
            SQLSMALLINT nType = 0, nScale = 0, nRadix = 0, nNullable = 0;
            SQLINTEGER nPrecision = 0, nLength = 0;
            // The columns are read from left to right, as many drivers refuse SQLGetData for a
            // column before the last one read. That is why the details for bFull are fetched in
            // two steps around the length in column 8.
            nReadText(pstRecord, hStatement, 4, &sName);
            nReadShort(pstRecord, hStatement, 5, &nType);
            if (bFull) {
                nReadText(pstRecord, hStatement, 6, &sTypeName);
                nReadLong(pstRecord, hStatement, 7, &nPrecision);
            }
            nReadLong(pstRecord, hStatement, 8, &nLength);
            if (bFull) {
                nReadShort(pstRecord, hStatement, 9, &nScale);
                nReadShort(pstRecord, hStatement, 10, &nRadix);
                nReadShort(pstRecord, hStatement, 11, &nNullable);
            }
            if (!bFirst) sList += "\r\n";
            bFirst = false;
            if (!bDetailed) {
                sList += sName;
                continue;
            }
            std::string sLine = sName;
            CompleteChaine(&sLine, nNameWidth);
            const char* pszLetter = GereType(nType);
            // Adding 8 makes the codes of the usual types positive: SQL_BIT (-7) becomes 1 and
            // SQL_VARCHAR (12) becomes 20. OD_pszTypeBase uses the same numbering, so the two
            // lists can be compared.
            std::string sCode = std::to_string(nType + 8);
            CompleteChaine(&sCode, nNumberWidth);
            std::string sSize = std::to_string(nLength);
            CompleteChaine(&sSize, nNumberWidth);
            sLine += std::string("\t") + pszLetter + "\t" + sCode + "\t" + sSize;
            if (bFull) {
                RightTrim(&sTypeName);
                // The full form adds the type name, radix, precision, scale and a digit for NULL,
                // separated by tabs. The scale is left blank for type "T" but its tab stays, so
                // the fields keep their places. The last digit is 1 when the column refuses NULL
                // and 2 otherwise.
                sLine += "\t" + sTypeName + "\t" + std::to_string(nRadix) + "\t" + std::to_string(nPrecision) + "\t" +
                         (strcmp(pszLetter, "T") == 0 ? std::string() : std::to_string(nScale)) + "\t" +
                         (nNullable == 0 ? "1" : "2");
            }
            sList += sLine;
        }
        if (nCode == SQL_NO_DATA) nCode = odbcrc::Success;
    }
    ReadDiag(pstRecord, pstLink->hConnection, hStatement, nCode, &pstLink->stDiag);
    DropStatement(pstRecord, hStatement);
    // The text is handed over just on success; otherwise *ppszOut remains null and the link holds
    // the reason. A table without columns gives an empty text.
    if (odbcrc::bOk(nCode)) *ppszOut = pszNewText(sList);
    return pstLink->nLastCode = nCode;
}

char* OD_pszTypeBase(_stINFSQL* pstRecord, stODBCLINK* pstLink) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    if (!p || !pstLink->hConnection) return nullptr;
    SQLHSTMT hStatement = nullptr;
    int16_t nCode = nNewStatement(pstRecord, pstLink, &hStatement, nullptr);
    if (!odbcrc::bOk(nCode)) return nullptr;
    // SQL_ALL_TYPES asks for the whole list of types that the data source supports.
    nCode = nRun([&] { return p->pfGetTypeInfo(hStatement, SQL_ALL_TYPES); });
    std::string sList;
    if (odbcrc::bOk(nCode)) {
        while (odbcrc::bOk(nCode = nRun([&] { return p->pfFetch(hStatement); }))) {
            std::string sName;
            SQLSMALLINT nType = 0;
            nReadText(pstRecord, hStatement, 1, &sName);
            nReadShort(pstRecord, hStatement, 2, &nType);
            // The line ends with a line break even for the last type, while the lists of tables
            // and columns put the break between lines.
            sList += sName + "\t" + std::to_string(nType + 8) + "\r\n";
        }
        if (nCode == SQL_NO_DATA) nCode = odbcrc::Success;
    }
    ReadDiag(pstRecord, pstLink->hConnection, hStatement, nCode, &pstLink->stDiag);
    DropStatement(pstRecord, hStatement);
    return odbcrc::bOk(nCode) ? pszNewText(sList) : nullptr;
}

// Operation 1 opens a transaction by turning automatic commit off, 2 commits and 3 rolls back.
// Another number does nothing and reports success.
int16_t OD_Transaction(_stINFSQL* pstRecord, stODBCLINK* pstLink, int32_t nOperation) {
    const stODBCENTRIES* p = pstOf(pstRecord);
    if (!p || !pstLink->hConnection) return odbcrc::Error;
    int16_t nCode = odbcrc::Success;
    switch (nOperation) {
    case 1: nCode = p->pfSetConnectOption(pstLink->hConnection, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF); break;
    case 2:
    case 3: {
        const SQLUSMALLINT nKind = nOperation == 2 ? SQL_COMMIT : SQL_ROLLBACK;
        nCode = nRun([&] { return p->pfTransact(pstRecord->hEnvironment, pstLink->hConnection, nKind); });
        // A commit that failed is the answer: the database may have rolled it back.
        if (nOperation == 2 && odbcrc::bOk(nCode))
            nCode = nRun([&] { return p->pfTransact(pstRecord->hEnvironment, pstLink->hConnection, nKind); });
        if (odbcrc::bOk(nCode)) {
            // Read before the option is changed, since the next call on the connection would
            // replace its diagnostics.
            ReadDiag(pstRecord, pstLink->hConnection, nullptr, nCode, &pstLink->stDiag);
            // The transaction is over, so later statements commit by themselves again. After a
            // failure automatic commit stays off, and operation 3 can still follow.
            p->pfSetConnectOption(pstLink->hConnection, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
            return pstLink->nLastCode = nCode;
        }
        break;
    }
    default: return pstLink->nLastCode = odbcrc::Success;
    }
    ReadDiag(pstRecord, pstLink->hConnection, nullptr, nCode, &pstLink->stDiag);
    return pstLink->nLastCode = nCode;
}

bool OD_bInfoGene(int16_t nLastCode, const stODBCDIAG& stDiag, std::string* psState, std::string* psMessage) {
    // Three conditions must hold: the code is a failure, it is not the end of the data, and a
    // state was read. Otherwise the caller gets state 00000 and an empty message.
    if (!odbcrc::bOk(nLastCode) && nLastCode != SQL_NO_DATA && stDiag.sState != "00000") {
        *psState = stDiag.sState;
        *psMessage = stDiag.sMessage;
        return true;
    }
    *psState = "00000";
    psMessage->clear();
    return false;
}

void DetermineSeparateurDecimalOracle(char* pszTwo, _stINFSQL* pstRecord, stODBCLINK* pstLink) {
    // Writes two characters and no closing zero. Both remain zero when the link is closed, the
    // query fails or the database has no such view.
    pszTwo[0] = pszTwo[1] = '\0';
    const stODBCENTRIES* p = pstOf(pstRecord);
    if (!p || !pstLink->hConnection) return;
    SQLHSTMT hStatement = nullptr;
    if (!odbcrc::bOk(nNewStatement(pstRecord, pstLink, &hStatement, nullptr))) return;
    static char szQuery[] = "SELECT VALUE FROM V$NLS_PARAMETERS WHERE PARAMETER = 'NLS_NUMERIC_CHARACTERS'";
    char szValue[3] = {};
    SQLLEN nIndicator = 0;
    // Each step runs only when the one before it has worked. Oracle returns the decimal character
    // first and the group separator second, so ",." gives a decimal comma.
    if (odbcrc::bOk(nRun([&] { return p->pfExecDirect(hStatement, reinterpret_cast<SQLCHAR*>(szQuery), SQL_NTS); })) &&
        odbcrc::bOk(nRun([&] { return p->pfFetch(hStatement); })) &&
        odbcrc::bOk(p->pfGetData(hStatement, 1, SQL_C_CHAR, szValue, sizeof szValue, &nIndicator))) {
        pszTwo[0] = szValue[0];
        pszTwo[1] = szValue[1];
    }
    // Reached on success and on failure, so the temporary statement does not stay open on the
    // link.
    DropStatement(pstRecord, hStatement);
}

// ---- Memo references

_stFINDMEMOBINAIRE* OD_RZMS_Alloc() {
    // These functions pass their arguments straight on to the RZMS functions, for callers that use
    // this layer alone. A record from here goes back through OD_RZMS_Free.
    return RZMS_Alloc();
}

void OD_RZMS_Free(_stFINDMEMOBINAIRE* pstRecord) {
    RZMS_Free(pstRecord);
}

int32_t OD_RZMS_Scan(_stFINDMEMOBINAIRE* pstRecord, const char* pszSQL) {
    return RZMS_Scan(pstRecord, pszSQL);
}

bool OD_RZMS_GetMemoInfo(const _stFINDMEMOBINAIRE* pstRecord, int32_t nIndex, char* pszBuffer, int32_t nSize,
                         int32_t* pnKind) {
    return RZMS_GetMemoInfo(pstRecord, nIndex, pszBuffer, nSize, pnKind);
}

bool OD_RZMS_ReplaceMemo(_stFINDMEMOBINAIRE* pstRecord, char* pszSQL, int32_t nIndex, const char* pszReplacement,
                         int32_t nSize) {
    // The text is changed in place. OD_ExecDirect shows the use of nSize: it is the size of the
    // whole buffer with its closing zero, not the length of the replacement.
    return RZMS_ReplaceMemo(pstRecord, pszSQL, nIndex, pszReplacement, nSize);
}
