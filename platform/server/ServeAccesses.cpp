// Opening, creating and closing the accesses that stand for a client's server accesses.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "access/DataAccess.h"
#include "access/DataAccessParameters.h"
#include "access/StatusTable.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/GaugeControl.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "client/VXSocket.h"
#include "context/Context.h"
#include "items/Record.h"
#include "platform/server/CreationLinks.h"
#include "platform/server/Families.h"
#include "platform/server/Paths.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/ServedContext.h"
#include "platform/server/Server.h"
#include "storage/VXError.h"
#include "storage/VXUtil.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

namespace {

constexpr uint32_t nSite = 30;
/// The part of a creation's options that the client adds for an access built with an open option.
constexpr uint32_t dwOpenOptionFlag = 0x1000000;
constexpr uint32_t dwAccessState = accessform::State | accessform::Record;
/// Between two looks at the progress of another client's rebuild, for a client that waits for its end.
constexpr auto RebuildLookPause = std::chrono::milliseconds(20);

/// Gives the protected identification of a table on a server.
struct CTableIdentification : CTable {
    using CTable::xpszGetTableIdCSGUID;
    using CTable::xpszGetTableIdCSIP;
};

eACCESS eAccessOf(uint32_t dwWord) {
    switch (dwWord) {
    case serveraccess::Read: return eACCESS::Read;
    case serveraccess::Write: return eACCESS::Write;
    case serveraccess::ReadWrite: return eACCESS::ReadWrite;
    default: return eACCESS::ReadWrite;
    }
}

std::string sOrEmpty(const char* pszText) {
    return pszText ? pszText : "";
}

std::shared_ptr<CServedContext> xpclContextOf(stRequest& stCall, uint32_t nContext) {
    if (nContext != stCall.xstSession().nContext && !stCall.clPeer.pclFindContext(nContext))
        stCall.clPeer.xpclGetContext(nContext);
    return stCall.clPeer.xpclGetContext(nContext);
}

/// The directory that the client means for a table, as its own engine would take it: the table's own, else the one of
/// every table, else the one that its description gives. The main-directory marker stands for the database's root,
/// the client's main directory on the server.
std::string sClientDirectory(CTableManager& clManager, const CDataAccessParameters& clSet, const CTableDesc* pclDesc) {
    const char* pszDirectory = clSet.pszGetDirectory();
    if (!pszDirectory || !*pszDirectory)
        pszDirectory = clManager.pclGetDefaultDataAccessParameters()->pszGetDirectory();
    if ((!pszDirectory || !*pszDirectory) && pclDesc) pszDirectory = pclDesc->pszGetOrgDefaultDirectory();
    char szDirectory[PathBufferSize];
    VXMISC_ChangeWhithSubstDir(pszDirectory, ".", szDirectory);
    return szDirectory;
}

/// Leads the parameters of a table to its place in the database, whatever the client set there, so that the engine
/// finds the same file whenever it looks the table up. Throws a CXError, leaving the database's root, for a place
/// outside it.
void xSecurePlace(CTableManager& clManager, CDataAccessParameters& clSet, const std::filesystem::path& clDatabase,
                  const CTableDesc* pclDesc, stServedAccess& stAccess) {
    stAccess.sPhysicalName = sOrEmpty(clSet.pszGetPhysicalName());
    if (stAccess.sPhysicalName.empty() && pclDesc) stAccess.sPhysicalName = sOrEmpty(pclDesc->pszGetPhysicalName());
    if (stAccess.sPhysicalName.empty()) stAccess.sPhysicalName = stAccess.sName;
    std::filesystem::path clFile;
    try {
        clFile = xclFileInDatabase(clDatabase, sClientDirectory(clManager, clSet, pclDesc), stAccess.sPhysicalName);
    } catch (...) {
        clSet.xSetDirectory(clDatabase.c_str(), false);
        clSet.xSetPhysicalName(nullptr);
        throw;
    }
    stAccess.sDirectory = clFile.parent_path().lexically_relative(clDatabase).string();
    if (stAccess.sDirectory == ".") stAccess.sDirectory.clear();
    clSet.xSetDirectory(clFile.parent_path().c_str(), false);
    clSet.xSetPhysicalName(clFile.filename().c_str());
}

/// Where a journal of the file would lie, from the folder that the access's parameters choose, else the described one
/// (the main-directory marker standing for the description's own), resolved as the journal resolves it: a relative
/// folder lies below the data file's. Empty when neither names one.
std::filesystem::path clJournalFolder(CTableManager& clManager, const std::filesystem::path& clDataFolder,
                                      const char* pszChosen, const char* pszDescribed, const CTableDesc& clDesc) {
    char szFolder[PathBufferSize];
    if (!bIsEmptyName(pszChosen))
        VXMISC_ChangeWhithSubstDir(pszChosen, clDataFolder.c_str(), szFolder);
    else if (!bIsEmptyName(pszDescribed))
        clManager.GetSubstDirectory(nullptr, pszDescribed, clDesc.pszGetSubstDirectory(), szFolder);
    else
        return {};
    std::string sFolder = szFolder;
    std::ranges::replace(sFolder, '\\', '/');
    const std::filesystem::path clFolder(sFolder);
    return clFolder.is_relative() ? clDataFolder / clFolder : clFolder;
}

/// Refuses a journaled file whose journals (images, operations and identifications, and their backups) would lie
/// outside the database, links followed: the engine writes them where the client's description or parameters say.
void xCheckJournalPlaces(CTableManager& clManager, const CDataAccessParameters& clSet, const CTableDesc& clDesc,
                         const std::filesystem::path& clDatabase, const std::filesystem::path& clDataFolder,
                         const char* pszNamed) {
    if (!(clDesc.dwLogMethod() & (logmethod::Writes | logmethod::EveryCommand))) return;
    // An operations journal that neither names goes where every table's does.
    const char* pszOperations = clManager.pszGetPathJnlOperation();
    const std::pair<const char*, const char*> astPlaces[] = {
        {clSet.pszGetPathJNL(), clDesc.pszGetSaveTablePath()},
        {clSet.pszGetPathJNL(), clDesc.pszGetOrgSaveTablePath()},
        {clSet.pszGetPathOP(),
         bIsEmptyName(clDesc.pszGetOperationTablePath()) ? pszOperations : clDesc.pszGetOperationTablePath()},
        {clSet.pszGetPathOP(),
         bIsEmptyName(clDesc.pszGetOrgOperationTablePath()) ? pszOperations : clDesc.pszGetOrgOperationTablePath()},
        {clSet.pszGetLogBackupPath(), clDesc.pszGetLogBackupPath()},
        {clSet.pszGetLogBackupPath(), clDesc.pszGetOrgLogBackupPath()},
    };
    for (const auto& [pszChosen, pszDescribed] : astPlaces) {
        const std::filesystem::path clFolder =
            clJournalFolder(clManager, clDataFolder, pszChosen, pszDescribed, clDesc);
        if (!clFolder.empty() && !bIsInside(clDatabase, clFolder))
            xThrowError(family::TableManager, nSite, err::InvalidLogicalName, pszNamed);
    }
}

}  // namespace

void xCheckJournalPlaces(CServedContext& clContext, const std::filesystem::path& clDatabase) {
    CTableManager& clManager = *clContext.clGetContext().pclGetTableManager();
    for (CDataAccess* pclAccess : clContext.apclAccesses()) {
        const CTable* pclTable = pclAccess->pclGetTable();
        if (!pclTable || pclTable->eGetType() != eDATATYPE::Local) continue;
        xCheckJournalPlaces(clManager, *pclAccess->pclGetDataAccessParameters(), *pclAccess->pclGetTableDesc(),
                            clDatabase, pclTable->pszGetPath(), pclAccess->pszGetName());
    }
}

std::string sFileIdentification(const CServer& clServer, const std::string& sDatabase, const std::string& sRelative) {
    // A client names the file by its server's GUID when the server gives one, and by its data file's path with the
    // extension: the identification that it closes its accesses of a file by must be this one.
    const CHeapPtr<char> pszIdentification(
        clServer.stGetSettings().stAnnounced.bHas(eFONC_CS::ServerGUID)
            ? CTableIdentification::xpszGetTableIdCSGUID(clServer.pszGetGUID(), sDatabase.c_str(), sRelative.c_str())
            : CTableIdentification::xpszGetTableIdCSIP("127.0.0.1", clServer.wGetPort(), sDatabase.c_str(),
                                                       sRelative.c_str()));
    return pszIdentification.get();
}

stServedAccess& xstOpenAccess(CPeer& clPeer, const std::string& sDatabase, CServedContext& clContext,
                              const char* pszName, CTableDesc*& pclDesc, const char* pszPassword, eOPENING eOpening,
                              eACCESS eAccess, uint32_t dwOptions) {
    CTableManager& clManager = *clContext.clGetContext().pclGetTableManager();
    CDataAccessParameters& clSet = *clManager.xpclGetDataAccessParameters(pszName, nullptr, true, true);
    const std::filesystem::path clDatabase =
        xclDatabaseFolder(clPeer.clGetServer().stGetSettings().clDataDirectory, sDatabase);

    stServedAccess stNew;
    stNew.sName = pszName;
    stNew.sDatabase = sDatabase;
    pclDesc->xSetLogicalName(pszName);
    xSecurePlace(clManager, clSet, clDatabase, pclDesc, stNew);
    // The context knows its files by their descriptions: the first one given for a name stays.
    if (!clManager.__pclGetTableDesc(pszName)) clManager.xVDecritFichier(pclDesc);
    const CHeapPtr<char> pszPath(clManager.__xpszMakeFullTablePath(pszName, pclDesc, pclDesc->pszGetExtension()));
    stNew.sDataPath = pszPath.get();
    if (!bSetIsInside(clDatabase, stNew.sDataPath))
        xThrowError(family::TableManager, nSite, err::InvalidLogicalName, stNew.sPhysicalName.c_str());
    std::filesystem::create_directories(std::filesystem::path(stNew.sDataPath).parent_path());

    const std::string sRelative = std::filesystem::path(stNew.sDataPath).lexically_relative(clDatabase).string();
    stNew.sIdentification = sFileIdentification(clPeer.clGetServer(), sDatabase, sRelative);

    stNew.pclAccess =
        clManager.xpclGetNewDataAccess(&pclDesc, stNew.sDataPath.c_str(), pszPassword, eAccess, eDATAACCESSTYPE::Table);
    // The served access holds it, or the release of an error that names it, the last reference, would close it.
    stNew.pclAccess->dwAddRef();
    ScopeFail clClose([&] { clManager.CloseDataAccess(stNew.pclAccess); });
    xCheckJournalPlaces(clManager, clSet, *stNew.pclAccess->pclGetTableDesc(), clDatabase,
                        std::filesystem::path(stNew.sDataPath).parent_path(), stNew.sPhysicalName.c_str());
    switch (eOpening) {
    case eOPENING::Create: stNew.pclAccess->xVCreation(eAccess, pszPassword, dwOptions | openopt::NoClose); break;
    case eOPENING::CreateIfNeeded:
        stNew.pclAccess->xVCreationSiInexistant(eAccess, pszPassword, dwOptions | openopt::NoClose);
        break;
    case eOPENING::Open: break;
    }
    stServedAccess& stAdded = clContext.xstAddAccess(std::move(stNew));
    clPeer.clGetServer().clGetPages().AddUser(stAdded.sIdentification, &clPeer, stAdded.dwReference);
    return stAdded;
}

namespace {

/// The description of an access, as the client knows it: under the name that the client opened it by. The file's
/// own description may hold another, such as the name of an alias that created it.
void SerializeDescription(CRZBuffer& clPart, const stServedAccess& stAccess, CVXClient* pclForm) {
    const CTableDesc* pclDesc = stAccess.pclAccess->pclGetTableDesc();
    if (STR_nCmpLogiqueAnsiFast(pclDesc->pszGetLogicalName(), stAccess.sName.c_str()) == 0) {
        pclDesc->bSerializeCS(&clPart, pclForm, 0);
        return;
    }
    const auto pclCopy = CRef<CTableDesc>::Share(pclDesc->xpclGetClone());
    pclCopy->xSetLogicalName(stAccess.sName.c_str());
    pclCopy->bSerializeCS(&clPart, pclForm, 0);
}

/// The reply of every opening: the file, the access's state and its description, in three parts.
void AnswerOpened(stRequest& stCall, stServedAccess& stAccess) {
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    CDataAccess& clAccess = *stAccess.pclAccess;
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart << stAccess.dwReference;
        clPart.SetString(stAccess.sIdentification.c_str());
        clPart.SetString(stAccess.sPhysicalName.c_str());
        clPart.SetString(stAccess.sDirectory.c_str());
        // A file that is not created yet has no character set recorded.
        clPart << (std::filesystem::is_regular_file(stAccess.sDataPath) ? clAccess.vxdwGetCharset() : 0u);
    });
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart << serial::TableAccess << dwAccessState;
        if (!clAccess.CDataAccess::bSerialize(&clPart, dwAccessState)) xThrowInvalidMessage();
        CRecord* pclRecord = clAccess.pclGetCurrentRecord();
        clPart << static_cast<uint8_t>(eACCESS::ReadWrite) << uint32_t{1}
               << (pclRecord ? pclRecord->llGetRecNum() : int64_t{-1});
        if (!pclRecord || !pclRecord->bSerializeCS(&clPart, pclForm, 0)) CSerializeRPC::bSerializeNULL(&clPart);
    });
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { SerializeDescription(clPart, stAccess, pclForm); });
}

bool bAsksForNewIndex(uint32_t nUserCode) {
    switch (nUserCode) {
    case usererr::IndexDamaged:
    case usererr::KeySizeDiffers:
    case usererr::IndexMissing:
    case usererr::ReindexAbandoned: return true;
    default: return false;
    }
}

/// The opening that a new access makes on its own may wait for the client's first command: the client mends such an
/// index through the access, and gives the file's password with its opening, after the access is made.
bool bWaitsForFirstCommand(uint32_t nUserCode) {
    return bAsksForNewIndex(nUserCode) || nUserCode == usererr::Password;
}

/// The opening of an existing file that the first command on the access would make, as the client sends none.
void xOpenAsFirstUse(stServedAccess& stAccess, const char* pszPassword) {
    CDataAccess& clAccess = *stAccess.pclAccess;
    if (!std::filesystem::is_regular_file(stAccess.sDataPath) || !clAccess.vbNeedOpen(eACCESS::ReadWrite, true)) return;
    try {
        clAccess.xVOuvre(eACCESS::ReadWrite, openopt::Automatic | openopt::NoClose, pszPassword);
    } catch (const CXError& clError) {
        if (!clError.bErreurDroit()) throw;
        clAccess.xVOuvre(eACCESS::Read, openopt::Automatic | openopt::NoClose, pszPassword);
    }
}

/// The functions that make, open, close or mend the access itself, and so run on it as it stands.
bool bRunsUnopened(eFUNCTION eFunction) {
    switch (eFunction) {
        using enum eFUNCTION;
    case VCreationDataAccess:
    case VCreationSiInexistantDataAccess:
    case SupprimeTout:
    case KLVOuvre:
    case VFerme:
    case ReOpenSameMode:
    case CloseDataAccess:
    case AutoIndexing:
    case GetReindexationInProgress:
    case SetStatus: return true;
    default: return false;
    }
}

uint32_t ServeNewAccess(stRequest& stCall, bool bExtended) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    stCall.clFields.Read<int32_t>();
    const std::string sName = sOrEmpty(stCall.clFields.xpszText());
    stCall.clFields.Read<int32_t>();
    const char* pszPassword = stCall.clFields.xpszText();
    stCall.clFields.xpszText();
    if (bExtended) stCall.clFields.xabyTake(2 * sizeof(int32_t));

    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    CRef<CTableDesc> pclFetched = xpclFetchDescription(stCall, nContext, sName.c_str());
    CTableDesc* pclDesc = pclFetched.get();
    pclDesc->AddRef();
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
    stServedAccess& stAccess = xstOpenAccess(stCall.clPeer, stCall.xstSession().sDatabase, *pclContext, sName.c_str(),
                                             pclDesc, pszPassword, eOPENING::Open, eACCESS::ReadWrite, 0);
    // The client counts the access as open and sends no opening: a file that is there is opened now, as the first
    // command that uses it would open it. One that is not is created through the access later.
    const uint32_t dwReference = stAccess.dwReference;
    const ScopeFail clForget([&] { pclContext->bCloseAccess(dwReference); });
    try {
        xOpenAsFirstUse(stAccess, pszPassword);
    } catch (const CXError& clError) {
        // Its first command meets the error instead, or opens the file with the password that it gives.
        if (!bWaitsForFirstCommand(__nGetUserErrorCodeFromInternalUserErrorCode(&clError))) throw;
        stAccess.bOpenOnUse = true;
    }
    AnswerOpened(stCall, stAccess);
    return reply::Answer;
}

uint32_t dwGetNewUserDataAccess(stRequest& stCall) {
    return ServeNewAccess(stCall, false);
}

uint32_t dwGetNewUserDataAccessEx(stRequest& stCall) {
    return ServeNewAccess(stCall, true);
}

uint32_t ServeCreation(stRequest& stCall, eOPENING eOpening) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const eACCESS eAccess = eAccessOf(stCall.clFields.Read<uint32_t>());
    const std::string sName = sOrEmpty(stCall.clFields.xpszText());
    const char* pszPassword = stCall.clFields.xpszText();
    const auto dwOptions = stCall.clFields.Read<uint32_t>() & ~dwOpenOptionFlag;
    stCall.clFields.xpszText();
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    clParts.bDeserialisation();
    if (clParts.nGetNbPartieTotal() < 2) xThrowInvalidMessage(stCall.clPeer.pszGetName());

    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    CTableManager& clManager = *pclContext->clGetContext().pclGetTableManager();
    CRZBuffer& clParameters = *clParts.pclGetRZBufferPartie(0, true);
    if (clParameters.Read<uint8_t>() != CDataAccessParameters::Tag) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    clManager.xpclGetDataAccessParameters(sName.c_str(), nullptr, true, true)
        ->bDeserializeCS(&clParameters, stCall.clPeer.pclGetForm(), 0);
    CTableDesc* pclDesc = CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
        clParts.pclGetRZBufferPartie(1, true), stCall.clPeer.pclGetForm(), 0);
    pclDesc->AddRef();
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
    stServedAccess& stAccess = xstOpenAccess(stCall.clPeer, stCall.xstSession().sDatabase, *pclContext, sName.c_str(),
                                             pclDesc, pszPassword, eOpening, eAccess, dwOptions);
    // The client holds no access after a refusal.
    const uint32_t dwReference = stAccess.dwReference;
    const ScopeFail clForget([&] { pclContext->bCloseAccess(dwReference); });
    xTakeCreationLinks(stCall, stCall.xstSession().sDatabase, *pclContext, sName.c_str(), clParts, 2);
    AnswerOpened(stCall, stAccess);
    return reply::Answer;
}

uint32_t dwVCreation(stRequest& stCall) {
    return ServeCreation(stCall, eOPENING::Create);
}

uint32_t dwVCreationSiInexistant(stRequest& stCall) {
    return ServeCreation(stCall, eOPENING::CreateIfNeeded);
}

/// A creation on an access that the client already holds: only links travel, and the reply names the file again.
uint32_t ServeCreationOfAccess(stRequest& stCall, eOPENING eOpening) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const eACCESS eAccess = eAccessOf(stCall.clFields.Read<uint32_t>());
    const char* pszPassword = stCall.clFields.xpszText();
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    clParts.bDeserialisation();
    CDataAccess& clAccess = clUse.clGet();
    if (eOpening == eOPENING::Create)
        clAccess.xVCreation(eAccess, pszPassword, dwOptions | openopt::NoClose);
    else
        clAccess.xVCreationSiInexistant(eAccess, pszPassword, dwOptions | openopt::NoClose);
    stServedAccess& stAccess = clUse.stGet();
    xTakeCreationLinks(stCall, stAccess.sDatabase, clUse.clGetContext(), stAccess.sName.c_str(), clParts, 0);
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart.SetString(stAccess.sIdentification.c_str());
        clPart.SetString(stAccess.sPhysicalName.c_str());
        clPart.SetString(stAccess.sDirectory.c_str());
        if (pclForm->bIsFoncSupported(eFONC_CS::CharacterSet)) clPart << clAccess.vxdwGetCharset();
    });
    if (eOpening == eOPENING::CreateIfNeeded && pclForm->bIsFoncSupported(eFONC_CS::DescriptionOnOpen))
        stCall.clReply.AddPart([&](CRZBuffer& clPart) { SerializeDescription(clPart, stAccess, pclForm); });
    // Every page of the file, of every client, is gone with its records.
    stCall.clPeer.clGetServer().clGetPages().NotifyOthers(stAccess.sIdentification, nullptr);
    return reply::Answer;
}

uint32_t dwVCreationDataAccess(stRequest& stCall) {
    return ServeCreationOfAccess(stCall, eOPENING::Create);
}

uint32_t dwVCreationSiInexistantDataAccess(stRequest& stCall) {
    return ServeCreationOfAccess(stCall, eOPENING::CreateIfNeeded);
}

uint32_t dwSupprimeTout(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    clUse.clGet().xVSupprimeTout();
    stCall.clPeer.clGetServer().clGetPages().NotifyOthers(clUse.stGet().sIdentification, &stCall.clPeer);
    return reply::Done;
}

uint32_t dwKLVOuvre(stRequest& stCall) {
    const auto dwReference = stCall.clFields.Read<uint32_t>();
    const eACCESS eAccess = eAccessOf(stCall.clFields.Read<uint32_t>());
    const char* pszPassword = stCall.clFields.xpszText();
    const CAccessInUse clUse(stCall, dwReference);
    stServedAccess* pstAccess = &clUse.stGet();
    pstAccess->pclAccess->xVOuvre(eAccess, openopt::NoClose, pszPassword);
    pstAccess->bOpenOnUse = false;
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart << uint8_t{1};
        clPart.SetString(pstAccess->sIdentification.c_str());
        clPart.SetString(pstAccess->sPhysicalName.c_str());
        clPart.SetString(pstAccess->sDirectory.c_str());
    });
    if (stCall.clPeer.pclGetForm()->bIsFoncSupported(eFONC_CS::DescriptionOnOpen))
        stCall.clReply.AddPart(
            [&](CRZBuffer& clPart) { SerializeDescription(clPart, *pstAccess, stCall.clPeer.pclGetForm()); });
    return reply::Answer;
}

uint32_t dwVFerme(stRequest& stCall) {
    const auto dwReference = stCall.clFields.Read<uint32_t>();
    const auto nArgument = stCall.clFields.Read<int32_t>();
    const CAccessInUse clUse(stCall, dwReference);
    clUse.clGet().xVFerme(nArgument != 0);
    clUse.clGetContext().CloseOwnAccess(clUse.stGet().sName);
    return reply::Done;
}

uint32_t dwReOpenSameMode(stRequest& stCall) {
    const CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    clUse.clGet().xReOpenSameMode();
    return reply::Done;
}

uint32_t dwPrivateStatus(stRequest& stCall) {
    const CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const bool bDefaults = stCall.clFields.Read<uint8_t>() != 0;
    clUse.clGet().xConnectStatusItemSource("*", eSTATUSITEMSOURCE::Private, bDefaults);
    clUse.stGet().bOwnSettings = true;
    return reply::Done;
}

uint32_t dwPrivateIntegrity(stRequest& stCall) {
    const CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const bool bCheck = stCall.clFields.Read<uint8_t>() != 0;
    // The links of any other access are the context's, which only the program's switches change.
    if (!clUse.stGet().bOwnSettings)
        xThrowError(family::ServerLink, nSite, err::ServerProtocolError, stCall.clPeer.pszGetName());
    clUse.clGet().xbSetIntegrityCheckToAll(eSTATUS::Integrity, bCheck);
    return reply::Done;
}

uint32_t dwCloseDataAccess(stRequest& stCall) {
    const CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    clUse.clGetContext().bCloseAccess(clUse.stGet().dwReference);
    return reply::Done;
}

/// Whether the data file of a name lies in the session's database.
uint32_t dwTableExistsOnDisk(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const std::string sName = sOrEmpty(stCall.clFields.xpszText());
    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    CTableManager& clManager = *pclContext->clGetContext().pclGetTableManager();
    CDataAccessParameters& clSet = *clManager.xpclGetDataAccessParameters(sName.c_str(), nullptr, true, true);
    stServedAccess stPlace;
    stPlace.sName = sName;
    xSecurePlace(
        clManager, clSet,
        xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory, stCall.xstSession().sDatabase),
        clManager.__pclGetTableDesc(sName.c_str()), stPlace);
    char szPath[PathBufferSize];
    clManager.__xMakeFullTablePath(szPath, sizeof szPath, sName.c_str(), nullptr, clSet.pszGetDirectory(),
                                   clSet.pszGetPhysicalName(), ".fic");
    return std::filesystem::is_regular_file(szPath) ? reply::Done : reply::NotDone;
}

/// Gives a name of the context another physical name, which stays in the session's database: the next opening of the
/// name leads to that file. A name that would lead out of it changes nothing.
uint32_t dwVChangeNom(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const std::string sName = sOrEmpty(stCall.clFields.xpszText());
    const std::string sPhysicalName = sOrEmpty(stCall.clFields.xpszText());
    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    CTableManager& clManager = *pclContext->clGetContext().pclGetTableManager();
    CDataAccessParameters& clSet = *clManager.xpclGetDataAccessParameters(sName.c_str(), nullptr, true, true);
    const std::filesystem::path clDatabase =
        xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory, stCall.xstSession().sDatabase);
    xclFileInDatabase(clDatabase, sOrEmpty(clSet.pszGetDirectory()), sPhysicalName.empty() ? sName : sPhysicalName);
    clManager.xVChangeNom(sName.c_str(), sPhysicalName.empty() ? nullptr : sPhysicalName.c_str());
    stServedAccess stPlace;
    stPlace.sName = sName;
    xSecurePlace(clManager, clSet, clDatabase, clManager.__pclGetTableDesc(sName.c_str()), stPlace);
    return reply::Done;
}

/// The end of a declaration closes what the context holds of the name.
uint32_t dwAnnuleDeclaration(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const std::string sName = sOrEmpty(stCall.clFields.xpszText());
    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    pclContext->CloseDeclaration(sName);
    return reply::Done;
}

/// An alias is a name of the client's: its end closes what the context holds of it, as the end of a declaration does.
uint32_t dwVAnnuleAlias(stRequest& stCall) {
    return dwAnnuleDeclaration(stCall);
}

/// The end of every alias of a context. A context knows the aliases only as names of accesses, which the client closes
/// one by one: nothing else is kept of them here, of any context.
uint32_t dwCancelAllAlias(stRequest& stCall) {
    stCall.clFields.Read<uint32_t>();
    return reply::Done;
}

/// Declares a data file of the database under a logical name, and answers the description that the file holds. The
/// file's path is the client's, taken inside the database.
uint32_t dwVDeclareExterne(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const std::string sExternal = sOrEmpty(stCall.clFields.xpszText());
    const std::string sName = sOrEmpty(stCall.clFields.xpszText());
    const char* pszPassword = stCall.clFields.xpszText();
    stCall.clFields.xpszText();

    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    CTableManager& clManager = *pclContext->clGetContext().pclGetTableManager();
    const std::filesystem::path clDatabase =
        xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory, stCall.xstSession().sDatabase);
    std::filesystem::path clFile = xclFileInDatabase(clDatabase, "", sExternal);
    if (!clFile.has_extension()) clFile.replace_extension(".fic");
    CDataAccess* pclAccess =
        clManager.xpclGetDataAccessFromExternalTableDesc(clFile.c_str(), sName.c_str(), pszPassword, true);
    CTableDesc* pclDesc = pclAccess->pclGetTableDesc();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { pclDesc->bSerializeCS(&clPart, stCall.clPeer.pclGetForm(), 0); });
    return reply::Answer;
}

/// A file of the database as the engine names the files that it creates: its name and extension in lower case and
/// without accents.
std::filesystem::path clAsCreated(const std::filesystem::path& clFile) {
    char szName[PathBufferSize];
    STR_nMapStringEx(strmode::IgnoreCaseAndAccents, szName, sizeof szName, clFile.filename().c_str(), -1, false);
    return clFile.parent_path() / szName;
}

/// Whether a file lies in a database, for a connection that has logged in: 1 or 0, and 0 for a name that leads out of
/// the data folder. The file may be named as the client knows it, such as a physical name in its case, or as it lies.
uint32_t dwFichierExistOnDisk(stRequest& stCall) {
    const std::string sDatabase = sOrEmpty(stCall.clFields.xpszText());
    const std::string sFile = sOrEmpty(stCall.clFields.xpszText());
    if (!stCall.clPeer.bHasValidatedSession())
        xThrowError(family::ServerLink, nSite, err::ServerLinkFailed, stCall.clPeer.pszGetName());
    try {
        const std::filesystem::path clDatabase =
            xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory, sDatabase);
        const std::filesystem::path clFile = xclFileInDatabase(clDatabase, "", sFile);
        const std::filesystem::path clCreated = clAsCreated(clFile);
        const bool bExists = std::filesystem::is_regular_file(clFile) ||
                             (bIsInside(clDatabase, clCreated) && std::filesystem::is_regular_file(clCreated));
        return bExists ? 1 : 0;
    } catch (const CXError&) {
        return 0;
    }
}

/// The automatic reindexing of the local file, with the client's value: 1 when it succeeded.
uint32_t dwAutoIndexing(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    return clUse.clGet().vbAutoIndexing(stCall.clFields.Read<int64_t>()) ? 1 : 0;
}

/// The progress of a reindexation that another program runs on the file, 0 when there is none. A client that shows a
/// gauge waits for its end: the wait happens here, on a gauge that the server keeps to itself. A rebuild that another
/// client of this server runs holds the table that every access to the file shares: it is answered without it.
uint32_t dwGetReindexationInProgress(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto qwGauge = stCall.clFields.Read<uint64_t>();
    const CRebuilds& clRebuilds = stCall.clPeer.clGetServer().clGetRebuilds();
    const std::string& sFile = clUse.stGet().sIdentification;
    int nProgress = clRebuilds.nGetProgress(sFile);
    if (nProgress != 0 && qwGauge != 0) {
        while (clRebuilds.nGetProgress(sFile) != 0) std::this_thread::sleep_for(RebuildLookPause);
        nProgress = 0;
    } else if (nProgress == 0) {
        CGaugeControl clWaiting;
        nProgress = clUse.clGet().vxnGetReindexationInProgress(qwGauge != 0 ? &clWaiting : nullptr);
    }
    stCall.Out(static_cast<uint32_t>(nProgress));
    return reply::Done;
}

/// Changes a setting of the table or of one of its items; the word out is the value that the setting had.
uint32_t dwSetStatus(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const char* pszItem = stCall.clFields.xpszText();
    const auto eStatus = static_cast<eSTATUS>(stCall.clFields.Read<uint8_t>());
    const auto nValue = stCall.clFields.Read<int32_t>();
    stCall.Out(clUse.clGet().vxnSetStatus(pszItem, eStatus, nValue, false));
    return reply::Done;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::AnnuleDeclaration, dwAnnuleDeclaration},
    {eFUNCTION::VChangeNom, dwVChangeNom},
    {eFUNCTION::FichierExistOnDisk, dwFichierExistOnDisk, eREPLYFORM::Byte},
    {eFUNCTION::AutoIndexing, dwAutoIndexing, eREPLYFORM::Byte},
    {eFUNCTION::GetReindexationInProgress, dwGetReindexationInProgress, eREPLYFORM::Standard, 4},
    {eFUNCTION::VDeclareExterne, dwVDeclareExterne},
    {eFUNCTION::VAnnuleAlias, dwVAnnuleAlias},
    {eFUNCTION::CancelAllAlias, dwCancelAllAlias},
    {eFUNCTION::SetStatus, dwSetStatus, eREPLYFORM::Standard, 4},
    {eFUNCTION::TableExistsOnDisk, dwTableExistsOnDisk},
    {eFUNCTION::GetNewUserDataAccess, dwGetNewUserDataAccess},
    {eFUNCTION::GetNewUserDataAccessEx, dwGetNewUserDataAccessEx},
    {eFUNCTION::VCreation, dwVCreation},
    {eFUNCTION::VCreationSiInexistant, dwVCreationSiInexistant},
    {eFUNCTION::VCreationDataAccess, dwVCreationDataAccess},
    {eFUNCTION::VCreationSiInexistantDataAccess, dwVCreationSiInexistantDataAccess},
    {eFUNCTION::SupprimeTout, dwSupprimeTout},
    {eFUNCTION::KLVOuvre, dwKLVOuvre},
    {eFUNCTION::VFerme, dwVFerme},
    {eFUNCTION::ReOpenSameMode, dwReOpenSameMode},
    {eFUNCTION::PrivateStatus, dwPrivateStatus},
    {eFUNCTION::PrivateIntegrity, dwPrivateIntegrity},
    {eFUNCTION::CloseDataAccess, dwCloseDataAccess},
};

}  // namespace

std::span<const stFunctionRow> astAccessFunctions() {
    return gastRows;
}

CAccessInUse::CAccessInUse(stRequest& stCall, uint32_t dwReference) : m_stCall(stCall), m_dwReference(dwReference) {
    const stPeerSession& stSession = stCall.xstSession();
    m_pclContext = stCall.clPeer.pclFindContext(stSession.nContext);
    if (m_pclContext) m_pstAccess = m_pclContext->pstFindAccess(dwReference);
    if (!m_pstAccess) std::tie(m_pclContext, m_pstAccess) = stCall.clPeer.xFindAccessInAnyContext(dwReference);
    if (!m_pstAccess) xThrowError(family::ServerLink, nSite, err::ServerProtocolError, stCall.clPeer.pszGetName());
    m_clLock = std::unique_lock(m_pclContext->clGetLock());
    // Closed by another request meanwhile.
    m_pstAccess = m_pclContext->pstFindAccess(dwReference);
    if (!m_pstAccess) xThrowError(family::ServerLink, nSite, err::ServerProtocolError, stCall.clPeer.pszGetName());
    if (m_pstAccess->bOpenOnUse && !bRunsUnopened(stCall.eGetFunction())) {
        xOpenAsFirstUse(*m_pstAccess, m_pstAccess->pclAccess->pzGetPassword());
        m_pstAccess->bOpenOnUse = false;
    }
}

CAccessInUse::~CAccessInUse() {
    if (!m_pstAccess || !m_clLock.owns_lock()) return;
    try {
        // The request may have closed the access.
        m_pstAccess = m_pclContext->pstFindAccess(m_dwReference);
        if (m_pstAccess) AnnounceRecordLocksOfRequest(m_stCall, *this);
    } catch (...) {
        // The other clients then learn of the lock when it is met on the server, as before the announcement.
    }
}

CRef<CTableDesc> xpclFetchDescription(stRequest& stCall, uint32_t nContext, const char* pszName) {
    const std::vector<uint8_t> abyReply = stCall.clPeer.xabyCallClient(
        eCLIENTFUNCTION::GetTableDesc, stCall.pstSession.get(), abyFieldsOf(nContext, pszName));

    CFieldReader clReader(abyReply, stCall.clPeer.pszGetName());
    CSerialiseClientServeur clBody;
    clReader.xReadBody(&clBody);
    const auto dwResult = clReader.Read<uint32_t>();
    clBody.xdwCheck(dwResult, stCall.clPeer.pclGetForm(), stCall.clPeer.pszGetName());
    clBody.bDeserialisation();
    if (dwResult != reply::Answer || clBody.nGetNbPartieTotal() < 1)
        xThrowError(family::ServerLink, nSite, err::ServerProtocolError, stCall.clPeer.pszGetName());
    return CRef<CTableDesc>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
        clBody.pclGetRZBufferPartie(0, true), stCall.clPeer.pclGetForm(), 0));
}

void xKnowTable(stRequest& stCall, const std::string& sDatabase, CServedContext& clContext, const char* pszName) {
    CTableManager& clManager = *clContext.clGetContext().pclGetTableManager();
    if (clManager.__pclGetTableDesc(pszName)) return;
    CRef<CTableDesc> pclFetched = xpclFetchDescription(stCall, clContext.nGetNumber(), pszName);
    CTableDesc* pclDesc = pclFetched.get();
    pclDesc->AddRef();
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
    const stServedAccess& stAccess = xstOpenAccess(stCall.clPeer, sDatabase, clContext, pszName, pclDesc, nullptr,
                                                   eOPENING::Open, eACCESS::ReadWrite, 0);
    clContext.bCloseAccess(stAccess.dwReference);
}
