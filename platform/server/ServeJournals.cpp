// Journals of the tables of a database: their re-creation, the history of a record, and the regeneration of a data file
// from its journal, which the local engine does. Every path that a client gives lies inside the session's database.
#include <filesystem>
#include <string>

#include "access/DataAccess.h"
#include "base/TString.h"
#include "client/SerialiseClientServeur.h"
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
#include "tables/JournalSrcRestore.h"
#include "values/Any.h"

namespace {

constexpr uint32_t nSite = 93;

std::string sOrEmpty(const char* pszText) {
    return pszText ? pszText : "";
}

uint32_t dwJournalRecree(stRequest& stCall) {
    const CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    clUse.clGet().vxJournalRecree(stCall.clFields.Read<uint32_t>());
    return reply::Done;
}

/// The history of one record, named by its number or by the value of an item, as the local journal keeps it. The
/// result comes before the message.
uint32_t ServeHistory(stRequest& stCall, bool bSeparators) {
    const CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const char* pszItem = stCall.clFields.xpszText();
    const char* pszItems = stCall.clFields.xpszText();
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    const char* pszFieldSeparator = bSeparators ? stCall.clFields.xpszText() : nullptr;
    const char* pszLineSeparator = bSeparators ? stCall.clFields.xpszText() : nullptr;
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    clParts.bDeserialisation();
    if (clParts.nGetNbPartieTotal() < 1) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    CAny clIdentifier;
    if (!CSerializeRPC::bDeserializeCAny(clParts.pclGetRZBufferPartie(0, true), &clIdentifier, 0))
        xThrowInvalidMessage(stCall.clPeer.pszGetName());

    CTString sFound;
    clUse.clGet().vxSearchHistory(&sFound, pszItem, &clIdentifier, pszItems, dwOptions, pszFieldSeparator,
                                  pszLineSeparator);
    stCall.OutText(sFound.pszGet());
    return reply::Done;
}

uint32_t dwSearchHistory(stRequest& stCall) {
    return ServeHistory(stCall, false);
}

uint32_t dwSearchHistoryEx(stRequest& stCall) {
    return ServeHistory(stCall, true);
}

/// The regeneration runs in the context of the request's number, on the journal of the database that the client
/// names; the data file is made in the folder given, inside the database too, or beside the journal.
uint32_t dwVRegenereFichier(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const std::string sJournal = sOrEmpty(stCall.clFields.xpszText());
    const char* pszStart = stCall.clFields.xpszText();
    const char* pszEnd = stCall.clFields.xpszText();
    const auto nOptions = stCall.clFields.Read<int32_t>();
    const char* pszPassword = stCall.clFields.xpszText();
    const std::string sDirectory = sOrEmpty(stCall.clFields.xpszText());
    stCall.clFields.Read<uint64_t>();
    stCall.clFields.Read<uint64_t>();

    const std::shared_ptr<CServedContext> pclContext = stCall.clPeer.xpclGetContext(nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    const std::filesystem::path clDatabase =
        xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory, stCall.xstSession().sDatabase);
    const std::filesystem::path clJournal = xclFileInDatabase(clDatabase, "", sJournal);
    // A folder is checked as the place of a file in it would be.
    const std::filesystem::path clFolder =
        sDirectory.empty() ? std::filesystem::path() : xclFileInDatabase(clDatabase, sDirectory, "file").parent_path();
    CContext& clContext = pclContext->clGetContext();
    // The data file is named from the journal, and its set is written by that name: a link in its place would lead
    // out of the database. A journal that cannot be read fails the regeneration below, before it writes anything.
    CTString sDataFile;
    try {
        sDataFile = CJournalSrcRestore::xsGetDataFile(&clContext, clJournal.c_str(), pszPassword,
                                                      clFolder.empty() ? nullptr : clFolder.c_str());
    } catch (const CXError&) {
    }
    if (!sDataFile.bEstVide() && !bSetIsInside(clDatabase, sDataFile.pszGet()))
        xThrowError(family::TableManager, nSite, err::InvalidLogicalName, sJournal.c_str());
    if (clContext.bVRegenereFichier(clJournal.c_str(), pszStart, pszEnd, static_cast<uint32_t>(nOptions), pszPassword,
                                    clFolder.empty() ? nullptr : clFolder.c_str(), nullptr, nullptr))
        return reply::Done;
    // The client's program tests the error that it is sent: this context must not hold it against the next command
    // as one that nobody tested.
    const CXError clError(*clContext.pclGetError());
    int32_t nTested = 0;
    clContext.bVErreur(&nTested, _eVERRORPARSE::Current);
    throw clError;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::JournalRecree, dwJournalRecree},
    {eFUNCTION::SearchHistory, dwSearchHistory, eREPLYFORM::Standard, 4},
    {eFUNCTION::SearchHistoryEx, dwSearchHistoryEx, eREPLYFORM::Standard, 4},
    {eFUNCTION::VRegenereFichier, dwVRegenereFichier},
};

}  // namespace

std::span<const stFunctionRow> astJournalFunctions() {
    return gastRows;
}
