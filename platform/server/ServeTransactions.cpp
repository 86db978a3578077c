// Transactions and the station, which are the local context's. A commit or a rollback may come on a session that
// started none. A transaction that a lost link interrupted is rolled back at once; one that a stop of the server left
// stays interrupted, for the clients to find and cancel.
#include <algorithm>
#include <filesystem>
#include <set>

#include "access/DataAccess.h"
#include "client/VXSocket.h"
#include "context/Context.h"
#include "platform/server/Families.h"
#include "platform/server/InterruptedTransactions.h"
#include "platform/server/Paths.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/ServedContext.h"
#include "platform/server/Server.h"
#include "storage/VXError.h"

namespace {

/// What an interrupted transaction's identifier is when there is none.
constexpr uint32_t dwNoTransaction = 0xFFFFFFFF;

std::shared_ptr<CServedContext> xpclContextOf(stRequest& stCall, uint32_t nContext) {
    stCall.xstSession();
    return stCall.clPeer.xpclGetContext(nContext);
}

/// Runs a command of the local context, and throws its error. The client's program tests the error that it is sent:
/// this context must not hold it against the next command as one that nobody tested.
template <class Command>
void xRun(CContext& clContext, Command fnCommand) {
    if (fnCommand(clContext)) return;
    const CXError clError(*clContext.pclGetError());
    int32_t nTested = 0;
    clContext.bVErreur(&nTested, _eVERRORPARSE::Current);
    throw clError;
}

std::filesystem::path xclDatabaseOf(stRequest& stCall, const std::string& sDatabase) {
    return xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory, sDatabase);
}

/// The log of a context's transactions lies in the database, named after the run, the connection and the context.
std::filesystem::path clLogOf(stRequest& stCall, uint32_t nContext) {
    const CServer& clServer = stCall.clPeer.clGetServer();
    return xclDatabaseOf(stCall, stCall.xstSession().sDatabase) /
           sTransactionLogName(clServer.sGetRun(), stCall.clPeer.dwGetConnectionId(), nContext);
}

uint32_t dwStartTransaction(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    stCall.clFields.xpszText();
    const char* pszFiles = stCall.clFields.xpszText();
    stCall.clFields.Read<uint32_t>();
    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    const std::filesystem::path clLog = clLogOf(stCall, nContext);
    xRun(pclContext->clGetContext(), [&](CContext& clContext) {
        return clContext.bVTransactionDebut(clLog.c_str(), pszFiles && *pszFiles ? pszFiles : "*");
    });
    return reply::Done;
}

uint32_t dwCommitTransaction(stRequest& stCall) {
    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, stCall.clFields.Read<uint32_t>());
    const std::lock_guard clLock(pclContext->clGetLock());
    xRun(pclContext->clGetContext(), [](CContext& clContext) { return clContext.bVTransactionFin(); });
    return reply::Done;
}

/// The records that the rollback restored are not listed: their count is 0. When the transaction library gave up an
/// earlier rollback, what is left is undone by files, from the context's own log.
uint32_t dwRollBackTransaction(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    CContext& clContext = pclContext->clGetContext();
    const std::filesystem::path clLog = clLogOf(stCall, nContext);
    if (clContext.bIsTransactionInProgress())
        xRun(clContext, [&](CContext& clLocal) { return clLocal.bVTransactionAnnule(clLog.c_str()); });
    if (!stCall.clPeer.pclGetForm()->bIsFoncSupported(eFONC_CS::RollBackImages)) return reply::Done;
    stCall.clReply.AddPart([](CRZBuffer&) {});
    stCall.clReply.AddPart([](CRZBuffer& clPart) { clPart << uint32_t{0}; });
    return reply::Answer;
}

/// Every page of the files that a cancel put back drops its records, the asking client's too. The passwords of
/// enciphered files are those that the asking context knows.
void xRollBackInterruptedOf(stRequest& stCall, uint32_t nContext, const std::string& sDatabase) {
    const std::filesystem::path clDatabase = xclDatabaseOf(stCall, sDatabase);
    const std::shared_ptr<CServedContext> pclAsking = stCall.clPeer.pclFindContext(nContext);
    std::unique_lock<std::recursive_mutex> clLock;
    if (pclAsking) clLock = std::unique_lock(pclAsking->clGetLock());
    std::set<std::string> setFiles;
    for (const std::string& sPath : xRollBackInterrupted(clDatabase, pclAsking ? &pclAsking->clGetContext() : nullptr))
        if (setFiles.insert(sPath).second)
            stCall.clPeer.clGetServer().clGetPages().NotifyOthers(
                sFileIdentification(stCall.clPeer.clGetServer(), sDatabase,
                                    std::filesystem::path(sPath).lexically_relative(clDatabase).string()),
                nullptr);
}

uint32_t dwRollBackAllInterruptedTransaction(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    xRollBackInterruptedOf(stCall, nContext, stCall.xstSession().sDatabase);
    return reply::Done;
}

uint32_t dwRollBackAllInterruptedTransactionOnDatabase(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const char* pszDatabase = stCall.clFields.xpszText();
    stCall.xstSession();
    xRollBackInterruptedOf(stCall, nContext, pszDatabase ? pszDatabase : "");
    return reply::Done;
}

/// The first interrupted transaction of the session's database, with the station that it named. The server knows
/// neither the application nor the machine of the client that made it.
uint32_t dwInterruptedTransaction(stRequest& stCall) {
    const std::vector<stInterruptedLog> astLogs =
        xastInterruptedLogs(xclDatabaseOf(stCall, stCall.xstSession().sDatabase));
    const auto itFound = std::find_if(astLogs.begin(), astLogs.end(),
                                      [](const stInterruptedLog& stLog) { return stLog.nIdentifier != -1; });
    if (itFound == astLogs.end()) {
        stCall.Out(dwNoTransaction);
        stCall.OutText(nullptr);
    } else {
        stCall.Out(static_cast<uint32_t>(itFound->nIdentifier));
        stCall.OutText(itFound->sStation.c_str());
    }
    for (int i = 0; i < 2; ++i) stCall.OutText(nullptr);
    return reply::Done;
}

/// Frees every record of the access's file that an interrupted transaction left marked, as they stand. Its log stays
/// until a cancel, which then leaves those records alone.
uint32_t dwFreeTransaction(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    clUse.clGet().xVTransactionLibere();
    stCall.clPeer.clGetServer().clGetPages().NotifyOthers(clUse.stGet().sIdentification, nullptr);
    return reply::Done;
}

/// The station that the client's program names goes with the context's transactions and journal entries.
uint32_t dwSetVPoste(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const char* pszStation = stCall.clFields.xpszText();
    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    xRun(pclContext->clGetContext(), [&](CContext& clContext) { return clContext.bVPosteTrs(pszStation); });
    return reply::Done;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::StartTransaction, dwStartTransaction},
    {eFUNCTION::CommitTransaction, dwCommitTransaction},
    {eFUNCTION::RollBackTransaction, dwRollBackTransaction},
    {eFUNCTION::RollBackAllInterruptedTransaction, dwRollBackAllInterruptedTransaction},
    {eFUNCTION::RollBackAllInterruptedTransactionOnDatabase, dwRollBackAllInterruptedTransactionOnDatabase},
    {eFUNCTION::InterruptedTransaction, dwInterruptedTransaction, eREPLYFORM::Standard, 16},
    {eFUNCTION::FreeTransaction, dwFreeTransaction},
    {eFUNCTION::SetVPoste, dwSetVPoste},
};

}  // namespace

std::span<const stFunctionRow> astTransactionFunctions() {
    return gastRows;
}
