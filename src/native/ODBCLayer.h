// The ODBC layer: plain functions over the driver manager, which is loaded by name at the first need. Only its 8-bit
// entry points are used, with texts and blocks as character or binary data.
//
// The library, its entry points and the environment are shared by every SQL manager that holds the record. What
// belongs to one connection (its handle, the engine behind it, its date format, its last diagnostic) lives in that
// connection's link, and what belongs to one statement in the statement's own record, so that neither a second
// connection nor another thread's call changes them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

/// ODBC return codes, as the driver manager gives them.
namespace odbcrc {
inline constexpr int16_t Success = 0;
inline constexpr int16_t SuccessWithInfo = 1;
inline constexpr int16_t StillExecuting = 2;
inline constexpr int16_t NoData = 100;
inline constexpr int16_t NeedData = 99;
inline constexpr int16_t Error = -1;
inline constexpr int16_t InvalidHandle = -2;
constexpr bool bOk(int16_t nCode) {
    return nCode == Success || nCode == SuccessWithInfo;
}
}  // namespace odbcrc

/// The SQLSTATE and message of a failed call, read once right after it and kept until the next operation.
struct stODBCDIAG {
    int16_t nCode = 0;
    std::string sState = "00000";
    std::string sMessage;
    void Clear() {
        nCode = 0;
        sState = "00000";
        sMessage.clear();
    }
};

struct stODBCENTRIES;
struct _stFINDMEMOBINAIRE;

/// One loaded driver manager, shared by the SQL managers that hold it.
struct _stINFSQL {
    int32_t nRefCount = 1;
    void* hLibrary = nullptr;
    stODBCENTRIES* pstEntries = nullptr;
    std::mutex mutexEnvironment;
    void* hEnvironment = nullptr;  ///< allocated at the first need, under the mutex
};

/// One connection handle and what the layer knows of it.
struct stODBCLINK {
    void* hConnection = nullptr;
    bool bConnected = false;
    std::string sDataSource;
    char szDriver[201] = {};
    int16_t nDBMS = 0;  ///< a dbms:: engine
    bool bOldDateFormat = false;
    int16_t nLastCode = 0;
    stODBCDIAG stDiag;
};

/// One statement, with the SQL types of its columns asked once.
struct stODBCSTMT {
    void* hStatement = nullptr;
    std::vector<int16_t> vColumnTypes;
    stODBCDIAG stDiag;
};

/// The connect record: owned copies of what the program gave.
struct _stCONNECTIONODBC {
    std::string sDataSource;
    std::string sUser;
    std::string sPassword;
    std::string sDatabase;
    int32_t bPlainConnect = 0;
    int32_t nParts = 3;  ///< 4 with a database
};

/// The file contents that a statement sends as parameters, numbered from 1.
struct _stPARAMMEMO {
    static constexpr int16_t nMax = 32;
    int16_t nCount = 0;
    std::vector<char> avBlock[nMax];
    bool abPresent[nMax] = {};
};

/// The size of a row buffer, of which one column takes at most nColumnPart bytes.
inline constexpr int32_t nLineBuffer = 32767;
inline constexpr int32_t nColumnPart = 16384;

/// Tries "libodbc.so.1", then "libodbc.so.2". Null, with `*pnError` set, when neither loads.
void* hLoadDLL(int* pnError);
/// A new record with one reference, or null when the library or a required entry point is missing.
bool OD_bChargeODBC(_stINFSQL** ppstRecord, int* pnError);
/// Frees the environment, unloads the library and frees the record; `*ppstRecord` becomes null.
void OD_bDechargeODBC(_stINFSQL** ppstRecord);

/// Connects the link. A value holding ';' when a connect string is to be built is refused as a string that does not
/// fit is. On failure the link keeps its handle (for OD_Disconnect) and the diagnostic.
int16_t OD_ConnecteODBC(_stINFSQL* pstRecord, const _stCONNECTIONODBC& stConnect, stODBCLINK* pstLink);
/// Disconnects when connected and frees any handle held.
void OD_Disconnect(_stINFSQL* pstRecord, stODBCLINK* pstLink);
void* OD_GetEnv(_stINFSQL* pstRecord);

// Statements. Each answers the ODBC code, which also becomes the link's last code; -1 without a record.

int16_t OD_ExecDirect(_stINFSQL* pstRecord, stODBCLINK* pstLink, stODBCSTMT* pstStatement, const char* pszSQL,
                      _stPARAMMEMO* pstParameters);
int16_t OD_ExecDirectLock(_stINFSQL* pstRecord, stODBCLINK* pstLink, stODBCSTMT* pstStatement, const char* pszText,
                          bool bLockTable);
int16_t OD_NumResultCols(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t* pnCount);
/// `*pbError` is set for any code other than a row or the end.
int16_t OD_Fetch(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, bool* pbError);
int16_t OD_LibRequete(_stINFSQL* pstRecord, stODBCSTMT* pstStatement);
int16_t OD_DescribeCol(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, char* pszName,
                       int16_t nNameSize, int16_t* pnType);
/// The display size of a column.
int16_t OD_ColAttributes(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, int64_t* pllValue);
/// One column as text, a date as its digits unless the source keeps the old format. NULL gives an empty text.
int16_t OD_GetData(_stINFSQL* pstRecord, const stODBCLINK* pstLink, stODBCSTMT* pstStatement, int16_t nColumn,
                   char* pszBuffer, int32_t nSize);
/// The current row into a buffer of nLineBuffer bytes, columns joined by the separator.
int16_t OD_ValLineComplete(_stINFSQL* pstRecord, const stODBCLINK* pstLink, stODBCSTMT* pstStatement,
                           const char* pszSeparator, char* pszBuffer, bool* pbError, int16_t nColumns);
/// A long column whole. A failed piece answers its code with no data; NULL gives no data and success.
int16_t OD_GetMemoBinaire(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, std::vector<char>* pvData);
int16_t OD_GetMemoTexte(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, std::vector<char>* pvData);
/// A long column whole, in a new block (GlobalFree) that begins with the header of a loaded binary memo and goes on
/// with the data. Null when the code is a failure.
int16_t OD_GetLongData(_stINFSQL* pstRecord, stODBCSTMT* pstStatement, int16_t nColumn, void** ppBlock);

// The catalogue. Each gives a new text that the caller frees with STR_Delete, or null.

char* OD_pszListeBase(_stINFSQL* pstRecord, const char* pszSeparator);
char* OD_pszListeTable(_stINFSQL* pstRecord, stODBCLINK* pstLink, bool bDetailed, bool bTablesAndViewsOnly);
int16_t OD_GetColonnes(_stINFSQL* pstRecord, stODBCLINK* pstLink, const char* pszTable, bool bDetailed, char** ppszOut,
                       bool bFull);
char* OD_pszTypeBase(_stINFSQL* pstRecord, stODBCLINK* pstLink);
/// 1 begin, 2 commit, 3 rollback.
int16_t OD_Transaction(_stINFSQL* pstRecord, stODBCLINK* pstLink, int32_t nOperation);
/// The kept diagnostic when `nLastCode` is a failure, else "00000" and an empty message.
bool OD_bInfoGene(int16_t nLastCode, const stODBCDIAG& stDiag, std::string* psState, std::string* psMessage);
void DetermineSeparateurDecimalOracle(char* pszTwo, _stINFSQL* pstRecord, stODBCLINK* pstLink);

// Helpers.

char* szLtrim(char* psz);
char* szRtrim(char* psz);
char* sz2trim(char* psz);
void CompleteChaine(std::string* psText, size_t nWidth);
/// "N" for a numeric SQL type, else "T".
const char* GereType(int16_t nType);
/// Whether the settings file keeps the old date format for that source.
bool bOldDateFormat(const char* pszDataSource);
void TraiteDate(const stODBCLINK* pstLink, char* pszText);
/// Loads the content of each file that a memo reference of the text names.
void vAnalyseRequete(const char* pszSQL, _stPARAMMEMO* pstParameters);
/// Appends a block, or a NULL one when `pvContent` is null. False when the list is full.
bool vAddParam(_stPARAMMEMO* pstParameters, std::vector<char>* pvContent);
void vFreeParam(_stPARAMMEMO* pstParameters);
/// A whole file, or false when it cannot be read.
bool lpszChargeFic(const char* pszFile, std::vector<char>* pvContent);

// The memo references of a statement's text, as the layer's callers reach them.

_stFINDMEMOBINAIRE* OD_RZMS_Alloc();
void OD_RZMS_Free(_stFINDMEMOBINAIRE* pstRecord);
int32_t OD_RZMS_Scan(_stFINDMEMOBINAIRE* pstRecord, const char* pszSQL);
bool OD_RZMS_GetMemoInfo(const _stFINDMEMOBINAIRE* pstRecord, int32_t nIndex, char* pszBuffer, int32_t nSize,
                         int32_t* pnKind);
bool OD_RZMS_ReplaceMemo(_stFINDMEMOBINAIRE* pstRecord, char* pszSQL, int32_t nIndex, const char* pszReplacement,
                         int32_t nSize);
