// The SQL text that locks a table, or the rows that a query selects, on the engines that need a statement for it.
// The lock mode comes from a settings file of each engine in the user's home directory, section "OPTIONS".
#pragma once

#include <cstdint>
#include <string>

/// The engines of an ODBC source, as its DBMS name tells them.
namespace dbms {
inline constexpr int16_t Other = 0;
inline constexpr int16_t Access = 1;
inline constexpr int16_t Oracle = 2;
inline constexpr int16_t SQLServer = 3;
}  // namespace dbms

/// The settings file of an engine: the user's home directory and its name. Empty for an engine without one.
std::string pszGetNomIni(int16_t nEngine);

/// Builds the lock statement of `pszText` (a table name when `bLockTable`, else the query that selects the rows).
/// Empty for an engine other than Oracle and SQL Server. `pnTimeout`, when given, receives the time-out in seconds
/// that SQL Server is to wait, 0 when it is not to wait.
std::string LOCK_GetRequeteLock(const char* pszText, bool bLockTable, int16_t nEngine, int32_t* pnTimeout);
/// The same with the settings of another file.
std::string LOCK_GetRequeteLock(const std::string& sSettings, const char* pszText, bool bLockTable, int16_t nEngine,
                                int32_t* pnTimeout);

/// Replaces the occurrences of `pszSought` that `pfnCompare` finds equal over its length and `pfnConfirm` accepts,
/// while the text stays below `nSizeLimit` bytes. Returns the replacements made; `*pnConfirmed` (when given) the
/// occurrences confirmed.
int32_t ReplaceStrEx(std::string* psText, const char* pszSought, const char* pszReplacement,
                     int (*pfnCompare)(const char*, const char*, int32_t),
                     bool (*pfnConfirm)(void* pData, int32_t nOccurrence), void* pConfirmData, int32_t nSizeLimit,
                     int32_t* pnConfirmed);
/// Confirms the first occurrence only.
bool MyReplaceStrConfirmFunc(void* pData, int32_t nOccurrence);
