// What the context asks of all its server connections at once, the sizes of a data file wherever it lies, and the
// links that a server keeps between its tables.
#include <cstring>
#include <set>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/StringFunctions.h"
#include "client/Capabilities.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "host/VXLinkDescription.h"
#include "items/Link.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"
#include "values/Any.h"

namespace {

using ConnectionRef = CRef<CNAVXConnectionDescription>;

/// What VInfoFichier counts; the bits combine.
namespace filepart {
// The value 5, for example, asks for data and memos but not for the index.
inline constexpr uint32_t Data = 1;
inline constexpr uint32_t Index = 2;
inline constexpr uint32_t Memo = 4;
}  // namespace filepart

/// The longest physical name that a server table has.
constexpr size_t PhysicalNameSize = 261;

// A null description counts as not being a server, so callers need no test of their own.
bool bIsServer(const CNAVXConnectionDescription* pclDescription) {
    return pclDescription && pclDescription->eGetProvider() == ePROVIDER::Server;
}

/// 0 for a file that is not there.
uint64_t qwSizeOf(const char* pszPath) {
    // A negative size must not reach the cast: -1 would become the largest 64-bit number and spoil
    // the sum.
    const int64_t llSize = CDiskFile::oGetSize(pszPath);
    return llSize > 0 ? static_cast<uint64_t>(llSize) : 0;
}

/// The bits of a link's rules as a server reads them.
uint32_t dwRulesOf(const IVXLinkDescription& clLink) {
    // Picks the bit that belongs to the rule. A rule not listed gives 0 and so sets nothing.
    const auto dwRule = [](_eVINTEGRITYRULE eRule, uint32_t dwForbidden, uint32_t dwCascade, uint32_t dwDefault) {
        switch (eRule) {
        case _eVINTEGRITYRULE::Forbidden: return dwForbidden;
        case _eVINTEGRITYRULE::Cascade: return dwCascade;
        case _eVINTEGRITYRULE::DefaultValue: return dwDefault;
        default: return 0u;
        }
    };
    // The two rules use separate bits and can be combined without loss: deletion in cascade gives
    // 1 and a forbidden modification gives 32, so the result is 33.
    return dwRule(clLink.eGetDeletionRule(), 16, 1, 4) | dwRule(clLink.eGetModificationRule(), 32, 2, 8);
}

}  // namespace

// ---- Every server connection of the context

bool CTableManager::bIsServerInTransaction(CNAVXConnection* pclConnection) {
    // Looks at the other server connections that share this one's client. A transaction of
    // pclConnection itself does not count, and null gives false.
    if (!pclConnection) return false;
    for (const CRef<CNAVXConnection>& pclOther : apclGetConnections())
        if (pclOther.get() != pclConnection && pclOther->eGetProvider() == ePROVIDER::Server &&
            pclOther->pclGetVXClient() == pclConnection->pclGetVXClient() && pclOther->bIsTransactionInProgress())
            return true;
    return false;
}

// True when no other server connection of the context shares the client, which includes the case
// where there is no other connection at all.
bool CTableManager::bIsLastConnectionCSOnContext(CNAVXConnection* pclConnection) {
    for (const CRef<CNAVXConnection>& pclOther : apclGetConnections())
        if (pclOther.get() != pclConnection && pclOther->eGetProvider() == ePROVIDER::Server &&
            pclOther->pclGetVXClient() == pclConnection->pclGetVXClient())
            return false;
    return true;
}

// Compares each server's address with the text given and closes those that match; connections to
// other providers stay open.
void CTableManager::xCloseConnectionCSFromIP(Text pszAddress) {
    for (const CRef<CNAVXConnection>& pclConnection : apclGetConnections()) {
        if (pclConnection->eGetProvider() != ePROVIDER::Server) continue;
        const char* pszServer = pclConnection->pclGetConnectionDescription()->xpszGetIPServeurVX7();
        // A connection without an address is passed over, so an empty pszAddress closes nothing.
        if (bIsEmptyName(pszServer) || STR_nEmptyNullCompare(pszServer, pszAddress) != 0) continue;
        __xCloseConnection(pclConnection.get(), pclConnection->bAutoDestructOnClose(), false);
    }
}

void CTableManager::VPosteCS(Text pszStation) {
    // Several connections can share a client, and the station name is sent once for each client,
    // not once for each connection.
    std::set<CVXClient*> setDone;
    uint32_t nCursor = 0;
    for (CNAVXConnection* pclConnection; bParseConnectionCS(&nCursor, &pclConnection);) {
        // The insertion comes first in the test, so a client is marked as done even when the
        // function is not supported and nothing is sent.
        if (!setDone.insert(pclConnection->pclGetVXClient()).second ||
            !pclConnection->bIsFoncSupported(eFONC_CS::StationName))
            continue;
        CSerialiseClientServeur clBody;
        pclConnection->pclGetVXClient()->dwSetVPoste(pclConnection, __nGetContextID(), pszStation, &clBody);
    }
}

// The same table goes to each connection in turn, so what one call notes in it is there for the
// next.
void CTableManager::xChangeLocaleCS(uint32_t dwLocale, CHashTableBounce* pclClientsDone) {
    for (const CRef<CNAVXConnection>& pclConnection : apclGetConnections())
        pclConnection->xSetLocale(dwLocale, pclClientsDone);
}

void CTableManager::xChangeNationCS(uint32_t dwNation, CHashTableBounce* pclClientsDone) {
    for (const CRef<CNAVXConnection>& pclConnection : apclGetConnections())
        pclConnection->xChangeNation(dwNation, pclClientsDone);
}

// Finds an open server table by its identity, built from the server's GUID, the database and the
// physical name, and not by the name it was opened under. Returns null if none matches.
CDataAccess* CTableManager::pclGetDataAccessCSFromPhysicalName(CNAVXConnection* pclConnection, Text pszDatabase,
                                                               Text pszPhysicalName) {
    const size_t nLength = pszPhysicalName ? std::strlen(pszPhysicalName) : 0;
    const bool bPrefix = nLength < 2 || (pszPhysicalName[0] != '.' && pszPhysicalName[1] != '/');
    // Two bytes more than the longest name leave room for the prefix. A longer text is cut by
    // snprintf and still ends with a zero.
    char szName[PhysicalNameSize + 2];
    std::snprintf(szName, sizeof szName, "%s%s", bPrefix ? "./" : "", pszPhysicalName ? pszPhysicalName : "");
    const CHeapPtr<char> pszIdentification(
        CTable::xpszGetTableIdCSGUID(pclConnection->pclGetVXClient()->pszGetServerGUID(), pszDatabase, szName));
    for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) {
        // The test also makes the cast below valid: only accesses of this type are treated as
        // CDataAccessVXClient.
        if (pclAccess->eGetAccessType() != eDATAACCESSTYPE::ServerTable) continue;
        const char* pszOther = static_cast<CDataAccessVXClient*>(pclAccess)->pszGetIdentificationTable();
        if (pszOther && STR_nCmpLogiqueAnsiFast(pszOther, pszIdentification.get()) == 0) return pclAccess;
    }
    return nullptr;
}

// ---- Sizes of data files

void CTableManager::xVInfoFichier(CAny* pclSize, Text pszTable, uint32_t dwFiles) {
    pszTable = __xpszNameOrLastUsed(pszTable);
    const auto pclConnection = ConnectionRef::Adopt(xpclGetNAVXConnectionDescription(pszTable));
    if (pclConnection && pclConnection->eGetProvider() != ePROVIDER::Local) {
        if (!bIsServer(pclConnection.get())) xThrowError(family::TableManager, 200, err::FileInfoUnavailable);
        const Text pszOriginal = pszGetOriginalName(pszTable);
        char szPhysicalName[PathBufferSize];
        // The server is asked with the physical name, so the logical one is translated first.
        GetPhysicalNameCS(pszOriginal, szPhysicalName);
        __xVInfoFichierSizeCS(pclSize, xpclGetConnection(pclConnection.get(), true, true), szPhysicalName, dwFiles);
        return;
    }
    CTableDesc* pclDesc = xpclGetTableDesc(pszTable);
    const CHeapPtr<char> pszPath(__xpszMakeFullTablePath(pszTable, pclDesc, pclDesc->pszGetExtension()));
    // Index and memo files are counted only when asked for and when the description has keys or
    // memos, so no size is sought for a file that the table does not use.
    __xVInfoFichierSizeISAM(pclSize, pszPath.get(), (dwFiles & filepart::Data) != 0,
                            (dwFiles & filepart::Index) && pclDesc->nGetNumKeys() > 0,
                            (dwFiles & filepart::Memo) && pclDesc->nGetNumMemos() > 0);
}

// Measures a file given by connection and path, without a table known to the manager. For a
// provider that is neither server nor local it returns and leaves pclSize as it was.
void CTableManager::xVInfoFichier(CAny* pclSize, Text pszConnection, Text pszPath, uint32_t dwFiles) {
    const auto pclDescription = ConnectionRef::Share(xpclGetNewConnexionDescription(pszConnection, true));
    CNAVXConnection* pclConnection = xpclGetConnection(pclDescription.get(), true, true);
    switch (pclDescription->eGetProvider()) {
    case ePROVIDER::Server: __xVInfoFichierSizeCS(pclSize, pclConnection, pszPath, dwFiles); return;
    case ePROVIDER::Local: break;
    default: return;
    }
    CTString sPath = pszPath ? pszPath : "";
    const Text pszDirectory = pclDescription->pszGetConnectionDataBase();
    // A relative path is taken from the connection's database directory. An absolute path, or one
    // given when that directory is empty, is used unchanged.
    if (CDiskFile::bIsRelativeFileName(sPath.pszGet()) && !bIsEmptyName(pszDirectory)) {
        char szFull[PathBufferSize];
        CDiskFile::MakePath(szFull, pszDirectory, sPath.pszGet(), nullptr);
        sPath = szFull;
    }
    // Without a data file the size is 0, even if only the index or the memos were asked for. This
    // also keeps the description below from being read out of a file that is not there.
    if (!CDiskFile::bIsAFile(sPath.pszGet())) {
        pclSize->SetUI8(0);
        return;
    }
    bool bKeys = false;
    bool bMemos = false;
    // The description is fetched only when keys or memos matter; the size of the data alone does
    // not need it.
    if (dwFiles & (filepart::Index | filepart::Memo)) {
        const auto pclDesc = CRef<CTableDesc>::Adopt(xpclGetExternalTableDesc(nullptr, sPath.pszGet(), nullptr, false));
        bKeys = (dwFiles & filepart::Index) && pclDesc->nGetNumKeys() > 0;
        bMemos = (dwFiles & filepart::Memo) && pclDesc->nGetNumMemos() > 0;
    }
    __xVInfoFichierSizeISAM(pclSize, sPath.pszGet(), (dwFiles & filepart::Data) != 0, bKeys, bMemos);
}

// Adds the sizes of the data file and of its neighbours that differ only in extension. With data
// of 1000 bytes, an index of 200 and no memo file on disk, the result is 1200.
void CTableManager::__xVInfoFichierSizeISAM(CAny* pclSize, Text pszPath, int bData, int bIndex, int bMemo) {
    uint64_t qwSize = bData ? qwSizeOf(pszPath) : 0;
    for (const auto& [bCounts, pszExtension] : {std::pair(bIndex, ".ndx"), std::pair(bMemo, ".mmo")}) {
        if (!bCounts) continue;
        // Each round starts from a new copy, so the caller's path is not changed and one extension
        // does not build on the other.
        char szPath[PathBufferSize];
        std::snprintf(szPath, sizeof szPath, "%s", pszPath);
        CDiskFile::ChangeExtension(szPath, sizeof szPath, pszExtension);
        qwSize += qwSizeOf(szPath);
    }
    pclSize->SetUI8(qwSize);
}

// Lets the server measure, which answers with a single 64-bit total in the first part. A missing
// database name and a server without the function are both reported before a request is sent.
void CTableManager::__xVInfoFichierSizeCS(CAny* pclSize, CNAVXConnection* pclConnection, Text pszPath,
                                          uint32_t dwFiles) {
    const CNAVXConnectionDescription& clDescription = *pclConnection->pclGetConnectionDescription();
    if (bIsEmptyName(clDescription.pszGetConnectionDefaultDataBase()))
        xThrowError(family::TableManager, 201, err::DatabaseNameMissing, clDescription.pszGetName());
    if (!pclConnection->bIsFoncSupported(eFONC_CS::FileInformation))
        xThrowError(family::TableManager, 202, err::ServerCannotMeasure);
    CSerialiseClientServeur clBody;
    // The result is checked before the reply is unpacked, so an error from the server is thrown
    // and not read as a size.
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwVInfoFichier(pclConnection, pszPath, dwFiles, &clBody),
                            &clBody);
    clBody.bDeserialisation();
    pclSize->SetUI8(clBody.pclGetRZBufferPartie(0, true)->Read<uint64_t>());
}

// ---- Links on a server

void CTableManager::xVAjouteLiaison(Text pszConnection, Text pszOtherConnection, IVXLinkDescription* piLink) {
    CNAVXConnection* pclFirst = nullptr;
    CNAVXConnection* pclSecond = nullptr;
    __xInitCnx4VAjouteVSupprimeLiaison(pszConnection, pszOtherConnection, piLink, &pclFirst, &pclSecond);
    // A link without a name gets an empty string, which serves both the messages and the request.
    const CTString sName = piLink->pzGetName() ? piLink->pzGetName() : "";
    __xCheckServerLink(*piLink, sName.pszGet());

    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    // The order of the fields is what the server reads: link name, primary table and item with
    // their minimum and maximum, the same for the foreign side, then the rules in one number.
    clBody.AddPart([&](CRZBuffer& clPart) {
        clPart.SetString(sName.pszGet());
        clPart.SetString(__sServerTableName(piLink->pzGetTablePrimary()).pszGet());
        clPart.SetString(piLink->pzGetItemPrimary());
        clPart << static_cast<uint32_t>(piLink->nGetPrimaryMin()) << static_cast<uint32_t>(piLink->nGetPrimaryMax());
        clPart.SetString(__sServerTableName(piLink->pzGetTableForeign()).pszGet());
        clPart.SetString(piLink->pzGetItemForeign());
        clPart << static_cast<uint32_t>(piLink->nGetForeignMin()) << static_cast<uint32_t>(piLink->nGetForeignMax());
        clPart << dwRulesOf(*piLink);
    });
    clBody.bTermineSerialisation();
    // The request travels over the first connection. The second is only named in it, by its
    // client's connection number and its session number.
    pclFirst->xdwCheck(
        pclFirst->pclGetVXClient()->dwVAjouteLiaison(pclFirst, pclSecond->pclGetVXClient()->dwGetConnectionId(),
                                                     pclSecond->dwGetSessionId(), &clBody),
        &clBody);
}

// Works like the adding of a link, but the request identifies the link by its two tables and items
// alone. The link's name is used only in error messages, and its counts and rules are not sent.
void CTableManager::xVSupprimeLiaison(Text pszConnection, Text pszOtherConnection, IVXLinkDescription* piLink) {
    CNAVXConnection* pclFirst = nullptr;
    CNAVXConnection* pclSecond = nullptr;
    __xInitCnx4VAjouteVSupprimeLiaison(pszConnection, pszOtherConnection, piLink, &pclFirst, &pclSecond);
    const CTString sName = piLink->pzGetName() ? piLink->pzGetName() : "";
    __xCheckServerLink(*piLink, sName.pszGet());

    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        clPart.SetString(__sServerTableName(piLink->pzGetTablePrimary()).pszGet());
        clPart.SetString(piLink->pzGetItemPrimary());
        clPart.SetString(__sServerTableName(piLink->pzGetTableForeign()).pszGet());
        clPart.SetString(piLink->pzGetItemForeign());
    });
    clBody.bTermineSerialisation();
    pclFirst->xdwCheck(
        pclFirst->pclGetVXClient()->dwVSupprimeLiaison(pclFirst, pclSecond->pclGetVXClient()->dwGetConnectionId(),
                                                       pclSecond->dwGetSessionId(), &clBody),
        &clBody);
}

// Looks the link up by name and hands its description to the overload above. pclLink holds the
// link until that call has ended.
void CTableManager::xVAjouteLiaison(Text pszConnection, Text pszOtherConnection, Text pszLink) {
    const auto pclLink = CRef<CLink>::Share(__xpclGetLink(pszLink, true));
    xVAjouteLiaison(pszConnection, pszOtherConnection, pclLink->piGetLinkDescription());
}

// The reference has to outlive the call, because the description passed on belongs to the link.
void CTableManager::xVSupprimeLiaison(Text pszConnection, Text pszOtherConnection, Text pszLink) {
    const auto pclLink = CRef<CLink>::Share(__xpclGetLink(pszLink, true));
    xVSupprimeLiaison(pszConnection, pszOtherConnection, pclLink->piGetLinkDescription());
}

// Throws at the first name that is missing. Each table is tested before its item, so the message
// about an item can already name the table.
void CTableManager::__xCheckServerLink(const IVXLinkDescription& clLink, Text pszName) {
    if (bIsEmptyName(clLink.pzGetTablePrimary()))
        xThrowError(family::TableManager, 203, err::PrimaryFileMissing, pszName);
    if (bIsEmptyName(clLink.pzGetItemPrimary()))
        xThrowError(family::TableManager, 204, err::PrimaryItemMissing, clLink.pzGetTablePrimary(), pszName);
    if (bIsEmptyName(clLink.pzGetTableForeign()))
        xThrowError(family::TableManager, 205, err::ForeignFileMissing, pszName);
    if (bIsEmptyName(clLink.pzGetItemForeign()))
        xThrowError(family::TableManager, 206, err::ForeignItemMissing, clLink.pzGetTableForeign(), pszName);
}

// A name that the manager knows is translated to its physical name. An unknown one is passed on
// unchanged, so a caller can also name a table by what the server calls it.
CTString CTableManager::__sServerTableName(Text pszTable) {
    if (!bTableNameExists(pszTable)) return pszTable;
    char szPhysicalName[PathBufferSize];
    GetPhysicalNameCS(pszTable, szPhysicalName);
    return szPhysicalName;
}
