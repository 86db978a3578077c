// The copy of a client's file set into a database. The request names the client's open files by references, and the
// content is read back from the client, block by block, while the request is pending. A copy within the server moves
// the files itself.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

#include "access/DataAccess.h"
#include "access/StatusTable.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "client/VXSocket.h"
#include "context/Context.h"
#include "platform/server/Families.h"
#include "platform/server/Paths.h"
#include "platform/server/Peer.h"
#include "platform/server/Request.h"
#include "platform/server/ServedContext.h"
#include "platform/server/Server.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr uint32_t nSite = 90;

namespace copy {
constexpr uint32_t ModeMask = 0xFF;
constexpr uint32_t WithIndex = 0;  ///< the index comes with the data; other modes rebuild it here
constexpr uint32_t BuildIndex = 2;
constexpr uint32_t OnlyIfNotFound = 0x100;
constexpr uint32_t RebuildFillRate = 80;
}  // namespace copy

enum eFILE { Data, Index, FullText, Memo, NumFiles };
constexpr std::array<const char*, NumFiles> gapszExtensions = {".fic", ".ndx", ".ftx", ".mmo"};

struct stCopyRequest {
    uint32_t nContext = 0;
    std::string sTarget;
    const char* pszPassword = nullptr;
    std::array<uint32_t, NumFiles> adwStreams{};
    uint32_t dwOptions = 0;
    uint32_t dwSource = 0;
};

/// Refuses a copy that a link among the files of a set, or among the names that take them in, would lead out of the
/// database: each is opened or written by its name.
void xCheckPlaces(const std::filesystem::path& clDatabase, std::span<const std::filesystem::path> aclFiles,
                  const std::string& sNamed) {
    for (const std::filesystem::path& clFile : aclFiles)
        if (!bIsInside(clDatabase, clFile))
            xThrowError(family::TableManager, nSite, err::InvalidLogicalName, sNamed.c_str());
}

/// Reads the client's file of a reference to its end, into a file of the database.
void xFetchFile(stRequest& stCall, uint32_t dwStream, const std::filesystem::path& clTo) {
    std::ofstream clOut(clTo, std::ios::binary | std::ios::trunc);
    if (!clOut) xThrowError(family::ServerLink, nSite, err::CreateFailed, clTo.c_str());
    CVXClient& clForm = *stCall.clPeer.pclGetForm();
    const uint32_t dwRoom = stCall.clPeer.clGetServer().stGetSettings().dwFrameLimit;
    for (int64_t oOffset = 0;;) {
        const std::vector<uint8_t> abyAnswer = stCall.clPeer.xabyCallClient(
            eCLIENTFUNCTION::GetBlock, stCall.pstSession.get(), abyFieldsOf(dwStream, oOffset, dwRoom));
        CFieldReader clAnswer(abyAnswer, stCall.clPeer.pszGetName());
        const auto abyCoded = clAnswer.xabyBlock();
        CSerialiseClientServeur clBody;
        clAnswer.xReadBody(&clBody);
        clBody.xdwCheck(clAnswer.Read<uint32_t>(), &clForm, stCall.clPeer.pszGetName());

        CRZBuffer clBlock(eBUFFER_PACKMETHOD::ZLW, static_cast<uint32_t>(abyCoded.size()), 0);
        clBlock.SetCodedData(abyCoded.data(), static_cast<uint32_t>(abyCoded.size()));
        if (!clBlock.bDecode() || clBlock.dwGetUncodedSize() > dwRoom) xThrowInvalidMessage(stCall.clPeer.pszGetName());
        if (clBlock.dwGetUncodedSize() == 0) break;
        clOut.write(reinterpret_cast<const char*>(clBlock.pbyGetUncodedBuffer()), clBlock.dwGetUncodedSize());
        if (!clOut) xThrowError(family::ServerLink, nSite, err::WriteFailed, clTo.c_str());
        oOffset += clBlock.dwGetUncodedSize();
    }
    clOut.close();
    if (!clOut) xThrowError(family::ServerLink, nSite, err::WriteFailed, clTo.c_str());
}

/// Builds the keys and full-text indexes of a data file of the database from its records.
void xRebuildIndex(CServedContext& clContext, const std::filesystem::path& clFile, const char* pszPassword,
                   uint32_t dwReference) {
    CTableManager& clManager = *clContext.clGetContext().pclGetTableManager();
    const std::string sName = "##copy_" + std::to_string(dwReference) + "##";
    const ScopeExit clForget([&] {
        clManager.__bCloseDataAccess(sName.c_str());
        clManager.bCancelDescription(sName.c_str());
    });
    CDataAccess& clAccess =
        *clManager.xpclGetDataAccessFromExternalTableDesc(clFile.c_str(), sName.c_str(), pszPassword, false);
    clAccess.xConnectStatusItemSource("*", eSTATUSITEMSOURCE::Private, true);
    clAccess.vxnSetStatus("*", eSTATUS::Memo, static_cast<int32_t>(_eVMEMO::Automatic), true);
    clAccess.xVReindexe(reindex::Normal | reindex::FullText, nullptr, copy::RebuildFillRate);
    clAccess.xVFerme(true);
}

/// The files come in beside their places, and take them only once all have come: a failed copy leaves what was there.
uint32_t ServeCopy(stRequest& stCall, const stCopyRequest& stCopy) {
    // A copy from another server goes through the client's link to it, which this server does not use.
    if (stCopy.dwSource != 0)
        xThrowError(family::ServerLink, nSite, err::ServerLacksFunction, stCall.clPeer.clGetServer().pszGetName());
    if (stCopy.adwStreams[Data] == 0) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    const std::filesystem::path clDatabase =
        xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory, stCall.xstSession().sDatabase);
    std::filesystem::path clTarget = xclFileInDatabase(clDatabase, "", stCopy.sTarget);
    if (!clTarget.has_extension()) clTarget.replace_extension(gapszExtensions[Data]);
    if ((stCopy.dwOptions & copy::OnlyIfNotFound) && std::filesystem::exists(clTarget))
        xThrowError(family::ServerLink, nSite, err::CopyDestinationExists,
                    clTarget.lexically_relative(clDatabase).c_str());

    const std::shared_ptr<CServedContext> pclContext = stCall.clPeer.xpclGetContext(stCopy.nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    std::error_code clNoFolder;
    std::filesystem::create_directories(clTarget.parent_path(), clNoFolder);
    if (clNoFolder) xThrowError(family::ServerLink, nSite, err::CreateDirectoryFailed, clTarget.parent_path().c_str());
    const uint32_t dwReference = stCall.clPeer.clGetServer().dwNewReference();
    std::array<std::filesystem::path, NumFiles> aclPlaces, aclIncoming;
    for (const eFILE eFile : {Data, Index, FullText, Memo}) {
        aclPlaces[eFile] = clTarget;
        if (eFile != Data) aclPlaces[eFile].replace_extension(gapszExtensions[eFile]);
        aclIncoming[eFile] = aclPlaces[eFile];
        aclIncoming[eFile] += ".incoming" + std::to_string(dwReference);
    }
    xCheckPlaces(clDatabase, aclPlaces, stCopy.sTarget);
    xCheckPlaces(clDatabase, aclIncoming, stCopy.sTarget);
    const ScopeExit clClean([&] {
        std::error_code clIgnored;
        for (const std::filesystem::path& clIncoming : aclIncoming) std::filesystem::remove(clIncoming, clIgnored);
    });
    for (const eFILE eFile : {Data, Index, FullText, Memo})
        if (stCopy.adwStreams[eFile] != 0) xFetchFile(stCall, stCopy.adwStreams[eFile], aclIncoming[eFile]);

    // A companion file that did not come would not match the new data.
    for (const eFILE eFile : {Data, Index, FullText, Memo}) {
        std::error_code clFailure;
        if (stCopy.adwStreams[eFile] != 0)
            std::filesystem::rename(aclIncoming[eFile], aclPlaces[eFile], clFailure);
        else
            std::filesystem::remove(aclPlaces[eFile], clFailure);
        if (clFailure) xThrowError(family::ServerLink, nSite, err::WriteFailed, aclPlaces[eFile].c_str());
    }
    if ((stCopy.dwOptions & copy::ModeMask) != copy::WithIndex || stCopy.adwStreams[Index] == 0)
        xRebuildIndex(*pclContext, clTarget, stCopy.pszPassword, dwReference);
    return reply::Done;
}

/// The fields that follow the references in every form.
void ReadCopyTail(stRequest& stCall, stCopyRequest& stCopy) {
    stCopy.dwOptions = stCall.clFields.Read<uint32_t>();
    stCall.clFields.Read<uint64_t>();  // progress is not reported
    stCall.clFields.Read<uint32_t>();
    stCopy.dwSource = stCall.clFields.Read<uint32_t>();
}

std::string sOrEmpty(const char* pszText) {
    return pszText ? pszText : "";
}

uint32_t dwVCopieFichierVersServeur(stRequest& stCall) {
    stCopyRequest stCopy;
    stCopy.nContext = stCall.clFields.Read<uint32_t>();
    stCopy.sTarget = sOrEmpty(stCall.clFields.xpszText());
    for (const eFILE eFile : {Data, Index, Memo}) stCopy.adwStreams[eFile] = stCall.clFields.Read<uint32_t>();
    ReadCopyTail(stCall, stCopy);
    return ServeCopy(stCall, stCopy);
}

uint32_t dwVCopieFichierVersServeur2(stRequest& stCall) {
    stCopyRequest stCopy;
    stCopy.nContext = stCall.clFields.Read<uint32_t>();
    stCopy.sTarget = sOrEmpty(stCall.clFields.xpszText());
    stCopy.pszPassword = stCall.clFields.xpszText();
    for (const eFILE eFile : {Data, Index, Memo}) stCopy.adwStreams[eFile] = stCall.clFields.Read<uint32_t>();
    ReadCopyTail(stCall, stCopy);
    return ServeCopy(stCall, stCopy);
}

uint32_t dwVCopieFichierVersServeur3(stRequest& stCall) {
    stCopyRequest stCopy;
    stCopy.nContext = stCall.clFields.Read<uint32_t>();
    stCopy.sTarget = sOrEmpty(stCall.clFields.xpszText());
    stCopy.pszPassword = stCall.clFields.xpszText();
    for (const eFILE eFile : {Data, Index, FullText, Memo}) stCopy.adwStreams[eFile] = stCall.clFields.Read<uint32_t>();
    ReadCopyTail(stCall, stCopy);
    return ServeCopy(stCall, stCopy);
}

/// A data file of a session's database, with its extension.
std::filesystem::path xclDataFileOf(stRequest& stCall, const stPeerSession& stSession, const char* pszName) {
    const std::filesystem::path clDatabase =
        xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory, stSession.sDatabase);
    std::filesystem::path clFile = xclFileInDatabase(clDatabase, "", sOrEmpty(pszName));
    if (!clFile.has_extension()) clFile.replace_extension(gapszExtensions[Data]);
    return clFile;
}

/// A copy between two databases of this link, or within one: the request comes on the source's session and names
/// the destination's, which must be a session of this connection that has logged in. The source is never written:
/// a destination that is one of its files, the companions included, is refused before anything is touched.
uint32_t ServeCopyWithin(stRequest& stCall, uint32_t dwTargetSession, uint32_t nContext, const char* pszSource,
                         const char* pszTarget, const char* pszPassword, uint32_t dwOptions) {
    const uint32_t dwMode = dwOptions & copy::ModeMask;
    if ((dwOptions & ~(copy::ModeMask | copy::OnlyIfNotFound)) != 0 || dwMode > copy::BuildIndex)
        xThrowError(family::ServerLink, nSite, err::InvalidOption);
    const std::shared_ptr<stPeerSession> pstTarget = stCall.clPeer.pstFindSession(dwTargetSession);
    if (!pstTarget || !pstTarget->bValidated)
        xThrowError(family::ServerLink, nSite, err::ServerLinkFailed, stCall.clPeer.pszGetName());
    const std::filesystem::path clSource = xclDataFileOf(stCall, stCall.xstSession(), pszSource);
    const std::filesystem::path clTarget = xclDataFileOf(stCall, *pstTarget, pszTarget);
    const auto xThrowNotCopied = [&] {
        xThrowError(family::ServerLink, nSite, err::CopyFailed, pszTarget ? pszTarget : "", pszSource ? pszSource : "");
    };
    if (!std::filesystem::is_regular_file(clSource)) xThrowNotCopied();
    if ((dwOptions & copy::OnlyIfNotFound) && std::filesystem::exists(clTarget))
        xThrowError(family::ServerLink, nSite, err::CopyDestinationExists, pszTarget ? pszTarget : "");

    std::array<std::filesystem::path, NumFiles> aclFrom, aclTo, aclIncoming;
    const uint32_t dwReference = stCall.clPeer.clGetServer().dwNewReference();
    std::vector<eFILE> aeCopied;
    for (const eFILE eFile : {Data, Index, FullText, Memo}) {
        aclFrom[eFile] = clSource;
        aclTo[eFile] = clTarget;
        if (eFile != Data) {
            aclFrom[eFile].replace_extension(gapszExtensions[eFile]);
            aclTo[eFile].replace_extension(gapszExtensions[eFile]);
        }
        aclIncoming[eFile] = aclTo[eFile];
        aclIncoming[eFile] += ".incoming" + std::to_string(dwReference);
        // Even for a file that is not copied: the index built afterwards would write over it.
        std::error_code clAbsent;
        if (std::filesystem::equivalent(aclFrom[eFile], aclTo[eFile], clAbsent)) xThrowNotCopied();
        const bool bWanted = eFile == Data || eFile == Memo || dwMode == copy::WithIndex;
        if (bWanted && std::filesystem::exists(aclFrom[eFile])) aeCopied.push_back(eFile);
    }
    const std::filesystem::path& clData = stCall.clPeer.clGetServer().stGetSettings().clDataDirectory;
    xCheckPlaces(xclDatabaseFolder(clData, stCall.xstSession().sDatabase), aclFrom, pszSource ? pszSource : "");
    const std::filesystem::path clTargetDatabase = xclDatabaseFolder(clData, pstTarget->sDatabase);
    xCheckPlaces(clTargetDatabase, aclTo, pszTarget ? pszTarget : "");
    xCheckPlaces(clTargetDatabase, aclIncoming, pszTarget ? pszTarget : "");

    const std::shared_ptr<CServedContext> pclContext = stCall.clPeer.xpclGetContext(nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    std::error_code clNoFolder;
    std::filesystem::create_directories(clTarget.parent_path(), clNoFolder);
    if (clNoFolder) xThrowError(family::ServerLink, nSite, err::CreateDirectoryFailed, clTarget.parent_path().c_str());
    const ScopeExit clClean([&] {
        std::error_code clIgnored;
        for (const std::filesystem::path& clIncoming : aclIncoming) std::filesystem::remove(clIncoming, clIgnored);
    });
    for (const eFILE eFile : aeCopied) {
        std::error_code clFailure;
        std::filesystem::copy_file(aclFrom[eFile], aclIncoming[eFile], clFailure);
        if (clFailure) xThrowNotCopied();
    }
    // A companion file that did not come would not match the new data.
    for (const eFILE eFile : {Data, Index, FullText, Memo}) {
        std::error_code clFailure;
        if (std::ranges::find(aeCopied, eFile) != aeCopied.end())
            std::filesystem::rename(aclIncoming[eFile], aclTo[eFile], clFailure);
        else
            std::filesystem::remove(aclTo[eFile], clFailure);
        if (clFailure) xThrowError(family::ServerLink, nSite, err::WriteFailed, aclTo[eFile].c_str());
    }
    if (dwMode == copy::BuildIndex) xRebuildIndex(*pclContext, clTarget, pszPassword, dwReference);
    return reply::Done;
}

uint32_t dwVCopieFichierServeurVersServeur(stRequest& stCall) {
    const auto dwTarget = stCall.clFields.Read<uint32_t>();
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const char* pszSource = stCall.clFields.xpszText();
    const char* pszTarget = stCall.clFields.xpszText();
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    stCall.clFields.Read<uint64_t>();  // progress is not reported
    return ServeCopyWithin(stCall, dwTarget, nContext, pszSource, pszTarget, nullptr, dwOptions);
}

uint32_t dwVCopieFichierServeurVersServeur2(stRequest& stCall) {
    const auto dwTarget = stCall.clFields.Read<uint32_t>();
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const char* pszSource = stCall.clFields.xpszText();
    const char* pszTarget = stCall.clFields.xpszText();
    const char* pszPassword = stCall.clFields.xpszText();
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    stCall.clFields.Read<uint64_t>();
    return ServeCopyWithin(stCall, dwTarget, nContext, pszSource, pszTarget, pszPassword, dwOptions);
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::VCopieFichierVersServeur, dwVCopieFichierVersServeur},
    {eFUNCTION::VCopieFichierVersServeur2, dwVCopieFichierVersServeur2},
    {eFUNCTION::VCopieFichierVersServeur3, dwVCopieFichierVersServeur3},
    {eFUNCTION::VCopieFichierServeurVersServeur, dwVCopieFichierServeurVersServeur},
    {eFUNCTION::VCopieFichierServeurVersServeur2, dwVCopieFichierServeurVersServeur2},
};

}  // namespace

std::span<const stFunctionRow> astCopyFunctions() {
    return gastRows;
}
