// The transactions that the server left unended when it stopped without closing its contexts: their logs stay in the
// database, where nobody holds them, and their records keep the transaction's mark until a cancel undoes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CContext;

/// A log of the database's that no transaction of the server holds.
struct stInterruptedLog {
    std::filesystem::path clLog;
    int32_t nIdentifier = -1;  ///< -1 for a log cut short before its beginning, which has changed nothing
    std::string sStation;
    /// The data files that its changes reached: the logical name of each, and its path without extension.
    std::vector<std::pair<std::string, std::string>> astFiles;
};

/// The name of the log of a context's transactions: a log of an earlier run of the server keeps its own, since the
/// run's name is new at each start.
std::string sTransactionLogName(const std::string& sRun, uint32_t dwConnection, uint32_t nContext);

/// The logs of the server's transactions that lie in the database and that nobody holds, in the order of their names.
/// Throws a CXError when the folder or a log cannot be read.
std::vector<stInterruptedLog> xastInterruptedLogs(const std::filesystem::path& clDatabase);

/// Cancels each interrupted transaction of the database, as the next program cancels a local one: every record that
/// it changed is put back and freed, and its log removed. Each log is undone by a context of its own, which knows its
/// files by the log's names at the log's places, with the password that `pclAsking`, the context of the client that
/// asks, has for the name, if any; a log that names a file outside the database is refused. Returns the data files
/// (their paths) that were undone. Every log is tried; the first failure is thrown then, and the logs
/// that failed stay, still interrupted. The caller holds the lock of the asking context.
std::vector<std::string> xRollBackInterrupted(const std::filesystem::path& clDatabase, CContext* pclAsking);
