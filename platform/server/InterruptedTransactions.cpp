#include "platform/server/InterruptedTransactions.h"

#include <algorithm>
#include <optional>
#include <set>
#include <system_error>

#include "access/DataAccessParameters.h"
#include "base/Scope.h"
#include "base/XError.h"
#include "context/Context.h"
#include "platform/server/Paths.h"
#include "platform/transactions/UndoLog.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr char szLogPrefix[] = "transaction-";
constexpr char szLogExtension[] = ".trs";
/// The extension of the data files that the server makes.
constexpr char szDataExtension[] = ".fic";
constexpr uint32_t nSite = 33;

bool bIsServerLog(const std::filesystem::directory_entry& clEntry) {
    const std::string sName = clEntry.path().filename().string();
    return sName.starts_with(szLogPrefix) && clEntry.path().extension() == szLogExtension && clEntry.is_regular_file();
}

/// A context that undoes one log, in the mode of the server's own, so that its locks meet the clients'.
class CRecoveryContext {
public:
    CRecoveryContext() : m_pclContext(gpclVXManager->xpclGetContext()) {
        _eVMODE eFormer{};
        m_pclContext->bVMode(&eFormer, "*", _eVMODE::MultiUser, _eVLOCKMETHOD::Direct);
    }
    ~CRecoveryContext() { m_pclContext->nExternalRelease(); }
    CRecoveryContext(const CRecoveryContext&) = delete;
    CRecoveryContext& operator=(const CRecoveryContext&) = delete;

    /// Runs a command, and throws its error.
    template <class Command>
    void xRun(Command fnCommand) {
        if (!fnCommand(*m_pclContext)) throw CXError(*m_pclContext->pclGetError());
    }

private:
    CContext* m_pclContext;  ///< one outside reference
};

/// The password of an enciphered file: the files of a log are known by their places alone.
const char* pszPasswordOf(CContext* pclAsking, const std::string& sName) {
    const CDataAccessParameters* pclParameters =
        pclAsking ? pclAsking->pclGetTableManager()->xpclGetDataAccessParameters(sName.c_str(), nullptr, false, false)
                  : nullptr;
    return pclParameters ? pclParameters->pszGetPassword() : nullptr;
}

void xUndo(const std::filesystem::path& clDatabase, const stInterruptedLog& stLog, CContext* pclAsking) {
    CRecoveryContext clRecovery;
    std::set<std::string> setDeclared;
    for (const auto& stFile : stLog.astFiles) {
        const std::string& sName = stFile.first;
        if (!setDeclared.insert(sName).second) continue;
        const std::string sDataFile = stFile.second + szDataExtension;
        // The log is the server's own file, but it is read as any file of the folder: it names nothing elsewhere.
        if (!bSetIsInside(clDatabase, sDataFile))
            xThrowError(family::TableManager, nSite, err::InvalidLogicalName, sName.c_str());
        const char* pszPassword = pszPasswordOf(pclAsking, sName);
        clRecovery.xRun([&](CContext& clContext) {
            return (!pszPassword || clContext.bVPasse(sName.c_str(), pszPassword)) &&
                   clContext.bVDeclareExterne(sDataFile.c_str(), sName.c_str(), nullptr);
        });
    }
    const std::string sLog = stLog.clLog.string();
    clRecovery.xRun([&](CContext& clContext) { return clContext.bVTransactionAnnule(sLog.c_str()); });
}

}  // namespace

std::string sTransactionLogName(const std::string& sRun, uint32_t dwConnection, uint32_t nContext) {
    return szLogPrefix + sRun + "-" + std::to_string(dwConnection) + "-" + std::to_string(nContext) + szLogExtension;
}

std::vector<stInterruptedLog> xastInterruptedLogs(const std::filesystem::path& clDatabase) {
    std::vector<std::filesystem::path> aclLogs;
    std::error_code clError;
    for (const std::filesystem::directory_entry& clEntry : std::filesystem::directory_iterator(clDatabase, clError))
        if (bIsServerLog(clEntry)) aclLogs.push_back(clEntry.path());
    // A database without a folder yet has no log.
    if (clError && clError != std::errc::no_such_file_or_directory)
        xThrowError(family::TableManager, nSite, err::OpenFailed, clDatabase.c_str());
    std::sort(aclLogs.begin(), aclLogs.end());

    std::vector<stInterruptedLog> astFound;
    for (const std::filesystem::path& clLog : aclLogs) {
        // Read and let go at once: the transaction library takes it again to undo it.
        std::optional<CUndoLog> oLog = CUndoLog::xoOpenUnused(clLog.string());
        if (!oLog) continue;
        const stLOGCONTENT stContent = oLog->xclRead();
        if (!stContent.bSigned) continue;
        stInterruptedLog& stFound = astFound.emplace_back();
        stFound.clLog = clLog;
        if (!stContent.bBegun) continue;
        stFound.nIdentifier = stContent.nIdentifier;
        stFound.sStation = stContent.sStation;
        for (const stFILENOTE& stFile : stContent.astFiles) stFound.astFiles.emplace_back(stFile.sName, stFile.sPath);
    }
    return astFound;
}

std::vector<std::string> xRollBackInterrupted(const std::filesystem::path& clDatabase, CContext* pclAsking) {
    std::vector<std::string> asUndone;
    std::optional<CXError> oFirstFailure;
    for (const stInterruptedLog& stLog : xastInterruptedLogs(clDatabase)) {
        try {
            xUndo(clDatabase, stLog, pclAsking);
        } catch (const CXError& clError) {
            if (!oFirstFailure) oFirstFailure = clError;
            continue;
        }
        for (const auto& stFile : stLog.astFiles) asUndone.push_back(stFile.second + szDataExtension);
    }
    if (oFirstFailure) throw *oFirstFailure;
    return asUndone;
}
