// The copy of a client's file set into a database. The request names the client's open files by references, and the
// content is read back from the client, block by block, while the request is pending.
#include <array>
#include <filesystem>
#include <fstream>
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
#include "platform/server/ServedContext.h"
#include "platform/server/Server.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr uint32_t nSite = 90;

namespace copy {
constexpr uint32_t ModeMask = 0xFF;
constexpr uint32_t WithIndex = 0;  ///< the index comes with the data; other modes rebuild it here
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

/// Reads the client's file of a reference to its end, into a file of the database.
void xFetchFile(stRequest& stCall, uint32_t dwStream, const std::filesystem::path& clTo) {
    std::ofstream clOut(clTo, std::ios::binary | std::ios::trunc);
    if (!clOut) xThrowError(family::ServerLink, nSite, err::CreateFailed, clTo.c_str());
    CVXClient& clForm = *stCall.clPeer.pclGetForm();
    const uint32_t dwRoom = stCall.clPeer.clGetServer().stGetSettings().dwFrameLimit;
    for (int64_t oOffset = 0;;) {
        std::vector<uint8_t> abyCall(sizeof(uint32_t) + sizeof(int64_t) + sizeof(uint32_t));
        CFieldWriter clWriter(abyCall.data());
        clWriter.Put(dwStream);
        clWriter.Put(oOffset);
        clWriter.Put(dwRoom);
        const std::vector<uint8_t> abyAnswer =
            stCall.clPeer.xabyCallClient(eCLIENTFUNCTION::GetBlock, stCall.pstSession.get(), abyCall);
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

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::VCopieFichierVersServeur, dwVCopieFichierVersServeur},
    {eFUNCTION::VCopieFichierVersServeur2, dwVCopieFichierVersServeur2},
    {eFUNCTION::VCopieFichierVersServeur3, dwVCopieFichierVersServeur3},
};

}  // namespace

std::span<const stFunctionRow> astCopyFunctions() {
    return gastRows;
}
