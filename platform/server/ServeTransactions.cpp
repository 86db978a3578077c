// Transactions and the station, which are the local context's. A commit or a rollback may come on a session that
// started none.
#include <filesystem>

#include "client/VXSocket.h"
#include "context/Context.h"
#include "platform/server/Families.h"
#include "platform/server/Paths.h"
#include "platform/server/Peer.h"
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

/// Runs a command of the local context, and throws its error.
template <class Command>
void xRun(CContext& clContext, Command fnCommand) {
    if (!fnCommand(clContext)) throw CXError(*clContext.pclGetError());
}

/// The log of a context's transactions lies in the database, named after the context.
std::filesystem::path clLogOf(stRequest& stCall, uint32_t nContext) {
    return xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory,
                             stCall.xstSession().sDatabase) /
           ("transaction-" + std::to_string(stCall.clPeer.dwGetConnectionId()) + "-" + std::to_string(nContext) +
            ".trs");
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

/// A transaction that a lost link interrupted is rolled back at once, so none is left to name.
uint32_t dwNoInterruptedTransaction(stRequest& stCall) {
    stCall.xstSession();
    return reply::Done;
}

uint32_t dwInterruptedTransaction(stRequest& stCall) {
    stCall.xstSession();
    stCall.Out(dwNoTransaction);
    for (int i = 0; i < 3; ++i) stCall.OutText(nullptr);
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
    {eFUNCTION::RollBackAllInterruptedTransaction, dwNoInterruptedTransaction},
    {eFUNCTION::RollBackAllInterruptedTransactionOnDatabase, dwNoInterruptedTransaction},
    {eFUNCTION::InterruptedTransaction, dwInterruptedTransaction, eREPLYFORM::Standard, 16},
    {eFUNCTION::SetVPoste, dwSetVPoste},
};

}  // namespace

std::span<const stFunctionRow> astTransactionFunctions() {
    return gastRows;
}
