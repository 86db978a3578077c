// Rebuilding and checking the indexes of a table that a client names, in the context of its number.
#include <filesystem>
#include <string>

#include "base/XError.h"
#include "client/SerializeRPC.h"
#include "client/VXSocket.h"
#include "context/Context.h"
#include "platform/server/Families.h"
#include "platform/server/Paths.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/ServedContext.h"
#include "platform/server/Server.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr uint32_t nSite = 92;

/// The number of the comment among the context's state variables, which the check of indexes fills with its report.
constexpr int32_t nCommentVariable = 5;

std::string sOrEmpty(const char* pszText) {
    return pszText ? pszText : "";
}

/// The context of the request's number, which knows the table, locked for the caller. The command opens the table
/// under its name in the local context, which would keep its files open after the client has closed its own access:
/// an access that it opened is closed again at the end.
struct stTableInContext {
    stTableInContext(stRequest& stCall, uint32_t nContext, const std::string& sTable)
        : pclContext(stCall.clPeer.xpclGetContext(nContext)), clLock(pclContext->clGetLock()), m_sTable(sTable) {
        xKnowTable(stCall, stCall.xstSession().sDatabase, *pclContext, sTable.c_str());
        m_pclBefore = clManager().pclGetUserDataAccessIfOpened(sTable.c_str());
    }
    ~stTableInContext() {
        try {
            CDataAccess* pclOpened = clManager().pclGetUserDataAccessIfOpened(m_sTable.c_str());
            if (pclOpened && pclOpened != m_pclBefore) clManager().CloseDataAccess(pclOpened);
        } catch (...) {
            // The access stays open until its context ends.
        }
    }
    stTableInContext(const stTableInContext&) = delete;
    stTableInContext& operator=(const stTableInContext&) = delete;

    CContext& clGet() const { return pclContext->clGetContext(); }
    CTableManager& clManager() const { return *clGet().pclGetTableManager(); }

    std::shared_ptr<CServedContext> pclContext;
    std::lock_guard<std::recursive_mutex> clLock;

private:
    std::string m_sTable;
    CDataAccess* m_pclBefore = nullptr;
};

uint32_t dwVReindexe(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const std::string sTable = sOrEmpty(stCall.clFields.xpszText());
    const std::string sPhysicalName = sOrEmpty(stCall.clFields.xpszText());
    const std::string sDirectory = sOrEmpty(stCall.clFields.xpszText());
    const auto dwMode = stCall.clFields.Read<uint32_t>();
    stCall.clFields.Read<uint64_t>();  // the client is not told of the progress
    const auto nFillRate = stCall.clFields.Read<uint32_t>();

    const stTableInContext stTable(stCall, nContext, sTable);
    // A place that the client names is one of the database: its folder never reaches the engine.
    std::string sFolder, sName;
    if (!sPhysicalName.empty() && !sDirectory.empty()) {
        const std::filesystem::path clFile =
            xclFileInDatabase(xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory,
                                                stCall.xstSession().sDatabase),
                              sDirectory, sPhysicalName);
        // The rebuild writes the index and full-text files beside that data file.
        if (!bSetIsInside(xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory,
                                            stCall.xstSession().sDatabase),
                          clFile.has_extension() ? clFile : std::filesystem::path(clFile).replace_extension(".fic")))
            xThrowError(family::TableManager, nSite, err::InvalidLogicalName, sPhysicalName.c_str());
        sFolder = clFile.parent_path().string();
        sName = clFile.filename().string();
    }
    // The other clients learn how far the rebuild of a file that the client has open has gone.
    const stServedAccess* pstOpen = sName.empty() ? stTable.pclContext->pstFindFileAccess(sTable.c_str()) : nullptr;
    CRebuilds::CPublishingGauge clGauge(stCall.clPeer.clGetServer().clGetRebuilds(),
                                        pstOpen ? pstOpen->sIdentification : std::string{});
    CContext& clContext = stTable.clGet();
    if (!clContext.bVReindexeEx(sTable.c_str(), sName.empty() ? nullptr : sName.c_str(),
                                sFolder.empty() ? nullptr : sFolder.c_str(), dwMode, pstOpen ? &clGauge : nullptr,
                                nFillRate))
        throw CXError(*clContext.pclGetError());
    return reply::Done;
}

/// The check's verdict and its report come before the message. The local context leaves the report in its comment,
/// which is emptied first so that only this check's report goes.
uint32_t dwVVerifieIndex(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const std::string sTable = sOrEmpty(stCall.clFields.xpszText());
    const char* pszItem = stCall.clFields.xpszText();
    stCall.clFields.Read<uint64_t>();

    const stTableInContext stTable(stCall, nContext, sTable);
    int32_t nResult = 0;
    CContext& clContext = stTable.clGet();
    void* pComment = nullptr;
    if (!clContext.bGetVariableAdresse(&pComment, nCommentVariable)) xThrowInvalidMessage();
    CKLDSTR& sComment = *static_cast<CKLDSTR*>(pComment);
    sComment.Release();
    if (!clContext.bVVerifieIndex(&nResult, sTable.c_str(), pszItem, nullptr)) throw CXError(*clContext.pclGetError());
    stCall.Out(static_cast<uint32_t>(nResult));
    stCall.OutText(*sComment.pszGetString() ? sComment.pszGetString() : nullptr);
    return reply::Done;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::VReindexe, dwVReindexe},
    {eFUNCTION::VVerifieIndex, dwVVerifieIndex, eREPLYFORM::Standard, 8},
};

}  // namespace

std::span<const stFunctionRow> astIndexFunctions() {
    return gastRows;
}
