// The context's connections, and which of them each table is reached through.
#include <cstring>

#include "access/DataAccess.h"
#include "access/DataAccessParameters.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "clientcache/SnapShotVXClient.h"
#include "host/VXLinkDescription.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"

namespace {

using ConnectionRef = CRef<CNAVXConnectionDescription>;

/// The name of a connection; those without one are told apart by where they lead and who logs in.
CTString xsKeyOf(const CNAVXConnectionDescription& clDescription) {
    // A named connection is registered under its name alone, so two descriptions with the same
    // name count as the same connection.
    if (!bIsEmptyName(clDescription.pszGetName())) return clDescription.pszGetName();
    // In hexadecimal, since the registry ignores case and a password does not.
    const CHeapPtr<char> pszIdentification(clDescription.xpszGetIdentification());
    // The leading tab keeps such a key apart from a connection whose name happens to be the same
    // digits. An identification "aB" gives the tab and "6142", while "ab" gives the tab and
    // "6162".
    CTString sKey = "\t";
    // Without the cast, a byte above 0x7f would be sign-extended where char is signed and print as
    // eight digits instead of two.
    for (const char* pc = pszIdentification.get(); *pc; ++pc) sKey.AddPrintf("%02x", static_cast<uint8_t>(*pc));
    return sKey;
}

// A null array or a count of zero gives an empty text. The separator goes between items only: "a"
// and "b" give "a;b".
CTString sJoinExtendedInfo(const char* const* ppszTexts, int32_t nTexts) {
    CTString sJoined;
    for (int32_t i = 0; ppszTexts && i < nTexts; ++i) {
        if (i > 0) sJoined.Add(';');
        sJoined.Add(ppszTexts[i]);
    }
    return sJoined;
}

// A null given value means "leave as it is" and does not differ from anything. An empty one does
// differ from a current text, and also from a current null.
bool bDiffers(const char* pszGiven, const char* pszCurrent) {
    return pszGiven && (!pszCurrent || std::strcmp(pszGiven, pszCurrent) != 0);
}

bool bIsServer(const CNAVXConnectionDescription* pclDescription) {
    return pclDescription && pclDescription->eGetProvider() == ePROVIDER::Server;
}

// nSite is the number passed on to xThrowError, which tells the places that make this check apart.
void xRequireServer(const CNAVXConnectionDescription& clDescription, uint32_t nSite) {
    if (!bIsServer(&clDescription)) xThrowError(family::TableManager, nSite, err::NotAServerConnection);
}

void xRequireDatabase(const CNAVXConnectionDescription& clDescription, uint32_t nSite) {
    if (bIsEmptyName(clDescription.pszGetConnectionDefaultDataBase()))
        xThrowError(family::TableManager, nSite, err::DatabaseNameMissing, clDescription.pszGetName());
}

/// Null for any other access.
CNAVXConnection* pclConnectionOfServerResultSet(CDataAccess* pclAccess) {
    // The kind is tested before the cast, because only a ServerSnapShot access is a
    // CSnapShotVXClient.
    if (!pclAccess || pclAccess->eGetAccessType() != eDATAACCESSTYPE::ServerSnapShot) return nullptr;
    return static_cast<CSnapShotVXClient*>(pclAccess)->pclGetConnection();
}

}  // namespace

// ---- The registry

CNAVXConnection* CTableManager::pclFindConnection(Text pszName) const {
    // No reference is taken: the result lasts as long as the registry or someone else holds the
    // connection, so a caller that may unregister it takes its own first. A nameless connection is
    // found only through the key that xsKeyOf builds.
    const CCriticalScope clSection(*this);
    return pszName ? static_cast<CNAVXConnection*>(m_clConnections.pGetElement(pszName)) : nullptr;
}

// The cursor carries the position between calls, and the section is held only within each call,
// not across the walk.
CNAVXConnection* CTableManager::pclEnumConnection(uint32_t* pnCursor) {
    const CCriticalScope clSection(*this);
    return pclNextValue<CNAVXConnection>(m_clConnections, pnCursor, [](const void*, CNAVXConnection&) { return true; });
}

// Start with the cursor at 0. Connections that are local, closed or without a client are passed
// over, and at the end the result is false with a null connection.
bool CTableManager::bParseConnectionCS(uint32_t* pnCursor, CNAVXConnection** ppclConnection) {
    const CCriticalScope clSection(*this);
    *ppclConnection = pclNextValue<CNAVXConnection>(m_clConnections, pnCursor, [](const void*, CNAVXConnection& cl) {
        return cl.eGetProvider() == ePROVIDER::Server && cl.bUserOpened() && cl.pclGetVXClient();
    });
    return *ppclConnection != nullptr;
}

// Each entry of the copy holds a reference, so a caller can unregister and close connections while
// walking the list.
std::vector<CRef<CNAVXConnection>> CTableManager::apclGetConnections() const {
    const CCriticalScope clSection(*this);
    std::vector<CRef<CNAVXConnection>> apclConnections;
    m_clConnections.ForEach([&](const void*, void* pValue) {
        apclConnections.push_back(CRef<CNAVXConnection>::Share(static_cast<CNAVXConnection*>(pValue)));
    });
    return apclConnections;
}

// The key is a copy: the program can rename a description while its connection is registered.
void CTableManager::__xRegisterConnection(CNAVXConnection* pclConnection) {
    const CCriticalScope clSection(*this);
    CTString sKey = xsKeyOf(*pclConnection->pclGetConnectionDescription());
    // An entry already present under this key wins, and the new connection is not referenced.
    if (m_clConnections.bGetElement(sKey.pszGet())) return;
    m_clConnections.xAddElement(sKey.pszGet(), pclConnection);
    // The registry uses this very text as its key, so ownership passes to it here. Detaching after
    // xAddElement means the text is still freed by sKey if the insertion throws.
    sKey.pszDetach();
    pclConnection->dwAddRef();
}

// Counterpart of __xRegisterConnection: it removes the entry, frees the key that was detached
// there and gives back the registry's reference. A connection that is not registered is left
// untouched.
void CTableManager::__UnregisterConnection(CNAVXConnection* pclConnection) {
    CHeapPtr<const void> pKey;
    {
        const CCriticalScope clSection(*this);
        // Searched by value, since a key rebuilt from a renamed description would no longer match
        // the one it was registered under.
        m_clConnections.ForEach([&](const void* pEntryKey, void* pValue) {
            if (pValue == pclConnection) pKey.reset(pEntryKey);
        });
        if (!pKey) return;
        // pKey still owns the text during the deletion, which needs it for the lookup; it is freed
        // when the method returns.
        m_clConnections.xbDeleteElement(pKey.get());
    }
    // Done after this method has left the section, because it may be the last reference and set
    // off the end of the connection.
    pclConnection->dwRelease();
}

// ---- Describing and opening

CNAVXConnectionDescription* CTableManager::__xpclNewNAConnectionDesc(Text pszUser, Text pszPassword, Text pszSource,
                                                                     Text pszDatabase, Text pszProvider,
                                                                     eACCESS eAccess, Text pszExtendedInfo,
                                                                     uint32_t dwOptions) {
    return ConnectionDesc::xgpclNewNAConnectionDesc(pszUser, pszPassword, pszSource, pszDatabase, pszProvider, eAccess,
                                                    pszExtendedInfo, dwOptions);
}

CNAVXConnectionDescription* CTableManager::__xpclNewNAConnectionDesc(Text pszUser, Text pszPassword, Text pszSource,
                                                                     Text pszDatabase, Text pszProvider,
                                                                     eACCESS eAccess, const Text* ppszExtendedInfo,
                                                                     int32_t nExtendedInfo, uint32_t dwOptions) {
    // The joined text is a temporary that lives until the whole call has returned, so the pointer
    // stays valid for as long as the description is being built.
    return __xpclNewNAConnectionDesc(pszUser, pszPassword, pszSource, pszDatabase, pszProvider, eAccess,
                                     sJoinExtendedInfo(ppszExtendedInfo, nExtendedInfo).pszGet(), dwOptions);
}

// The result carries no reference for the caller: it is either held by the registry or brand new.
// Callers wrap it at once with ConnectionRef::Share, which also frees a new one after use.
CNAVXConnectionDescription* CTableManager::xpclGetNewConnexionDescription(Text pszName, bool bThrow) {
    if (!pszName) pszName = "";
    // A registered connection comes before the analysis, so a connection that the program
    // described or replaced hides the analysis connection of the same name.
    if (const CNAVXConnection* pclConnection = pclFindConnection(pszName))
        return pclConnection->pclGetConnectionDescription();
    // The unique_ptr frees the new description if xSetContextID throws. Without an analysis there
    // is nothing to look up, and the outcome depends on bThrow: an error or null.
    std::unique_ptr<ConnectionDesc> pclNew(m_pclAnalysis ? m_pclAnalysis->xpclGetNewConnexionDescription(pszName)
                                                         : nullptr);
    if (pclNew) pclNew->xSetContextID(__nGetContextID());
    if (!pclNew && bThrow) xThrowError(family::TableManager, 30, err::ConnectionUnknown, pszName);
    return pclNew.release();
}

void CTableManager::xOpenConnection(Text pszName, Text pszUser, Text pszPassword, Text pszSource, Text pszDatabase,
                                    Text pszProvider, eACCESS eAccess, Text pszExtendedInfo, uint32_t dwOptions) {
    // A registered name is refused even if its connection is closed at the moment.
    if (pclFindConnection(pszName)) xThrowError(family::TableManager, 31, err::ConnectionExists, pszName);
    const auto pclDescription = ConnectionRef::Share(__xpclNewNAConnectionDesc(
        pszUser, pszPassword, pszSource, pszDatabase, pszProvider, eAccess, pszExtendedInfo, dwOptions));
    pclDescription->xSetConnectionName(__nGetContextID(), pszName);
    xOpenAutoDestructConnection(pclDescription.get());
}

// Unlike xOpenConnection, this opens nothing and accepts a name already in use: the former
// connection is closed and replaced.
void CTableManager::xDescribeConnection(Text pszName, Text pszUser, Text pszPassword, Text pszSource, Text pszDatabase,
                                        Text pszProvider, eACCESS eAccess, Text pszExtendedInfo, uint32_t dwOptions) {
    const auto pclDescription = ConnectionRef::Share(__xpclNewNAConnectionDesc(
        pszUser, pszPassword, pszSource, pszDatabase, pszProvider, eAccess, pszExtendedInfo, dwOptions));
    pclDescription->xSetConnectionName(__nGetContextID(), pszName);
    xKeepConnection(pclDescription.get(), true, true);
}

void CTableManager::xKeepConnection(ConnectionDesc* pclDescription, bool bReplace, bool bDynamicallyDescribed) {
    // The connection that is replaced may be the only holder of this very description.
    const auto pclHeld = ConnectionRef::Share(pclDescription);
    if (CNAVXConnection* pclFormer = pclFindConnection(xsKeyOf(*pclDescription).pszGet())) {
        // Without bReplace the registered connection stays as it is, and the description passed in
        // is ignored.
        if (!bReplace) return;
        // The parameters keep their connection here, because
        // xReplaceDataAccessParametersDescription below needs to find the old description in them
        // by name.
        __xCloseConnection(pclFormer, true, true);
    } else if (bReplace) {
        // Local files open on a connection of the analysis without registering it.
        __xCloseConnectedDataAccess(pclDescription, false, true);
    }
    // The registry adds its own reference, so the one made here can end with the statement.
    // Registering comes after the former entry is gone, otherwise the new one would be turned away
    // as a duplicate.
    __xRegisterConnection(MakeRef<CNAVXConnection>(m_pclContext, pclDescription, bDynamicallyDescribed).get());
    xReplaceDataAccessParametersDescription(pclDescription->pszGetName(), pclDescription);
}

void CTableManager::xOpenAutoDestructConnection(ConnectionDesc* pclDescription) {
    const auto pclConnection = MakeRef<CNAVXConnection>(m_pclContext, pclDescription, true);
    // Makes xCloseConnection by name remove the connection from the registry too, instead of
    // leaving it described.
    pclConnection->SetAutoDestructOnClose(true);
    // Opened before it is registered: if the opening fails, the registry has no trace of it, and
    // the local reference frees it.
    pclConnection->xOpen(this);
    __xRegisterConnection(pclConnection.get());
    xReplaceDataAccessParametersDescription(pclDescription->pszGetName(), pclDescription);
}

CNAVXConnection* CTableManager::xpclGetConnection(Text pszName, bool bOpen, bool bNoCheck) {
    // The temporary reference lasts until the inner call returns. The connection that comes back
    // is held by the registry, not by the caller.
    return xpclGetConnection(ConnectionRef::Share(xpclGetNewConnexionDescription(pszName, true)).get(), bOpen,
                             bNoCheck);
}

CNAVXConnection* CTableManager::xpclGetConnection(ConnectionDesc* pclDescription, bool bOpen, bool bNoCheck) {
    const CTString sKey = xsKeyOf(*pclDescription);
    // Registers the description if its key is new. An existing entry is not replaced, so the
    // connection returned may have a different description object with the same key.
    if (!pclFindConnection(sKey.pszGet())) xKeepConnection(pclDescription, false, false);
    CNAVXConnection* pclConnection = pclFindConnection(sKey.pszGet());
    // Without bOpen the connection is returned in whatever state it is, possibly closed.
    if (!bOpen) return pclConnection;

    // A connection that was opened but is no longer valid is closed together with its accesses. It
    // stays registered and keeps its parameters, so the next step can open it again.
    if (!bNoCheck && pclConnection->bUserOpened() && !pclConnection->bValidConnection())
        __xCloseConnection(pclConnection, false, true);
    if (!pclConnection->bUserOpened()) pclConnection->xOpen(this);
    return pclConnection;
}

// Makes every set of parameters that uses a connection of this name point to the new description.
// Nameless connections cannot be matched this way and are skipped.
void CTableManager::xReplaceDataAccessParametersDescription(Text pszName, ConnectionDesc* pclDescription) {
    if (bIsEmptyName(pszName)) return;
    // Returns the parameters' own description if its name matches, ignoring case and accents, and
    // null otherwise.
    const auto pclNamed = [&](CDataAccessParameters& clParameters) -> const ConnectionDesc* {
        const ConnectionDesc* pclOwn = clParameters.xpclGetConnectionDescription(false);
        return pclOwn && STR_nNullCompare(pclOwn->pszGetName(), pszName, strmode::IgnoreCaseAndAccents) == 0 ? pclOwn
                                                                                                             : nullptr;
    };
    // A server connection that takes a new description of itself leaves the files where the program put them: the
    // directory that the change of connection clears is given back.
    const auto Replace = [&](CDataAccessParameters& clParameters, const ConnectionDesc* pclOwn) {
        const bool bBothServers = bIsServer(pclOwn) && bIsServer(pclDescription);
        // Copied before xSetConnection, which clears the directory and with it the text that the
        // parameters hold.
        const CTString sDirectory = bBothServers ? clParameters.pszGetDirectory() : nullptr;
        clParameters.xSetConnection(pclDescription);
        if (!sDirectory.bEstVide()) clParameters.xSetDirectory(sDirectory.pszGet(), false);
    };
    // The default parameters are a member of their own, not an entry of the list walked below.
    if (const ConnectionDesc* pclOwn = pclNamed(m_clDefaultParameters)) Replace(m_clDefaultParameters, pclOwn);
    for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters()) {
        const ConnectionDesc* pclOwn = pclNamed(*pclParameters);
        // Parameters that already hold this very server description are left alone. For other
        // providers the connection is set again even if the object is the same.
        if (pclOwn && !(pclOwn == pclDescription && bIsServer(pclOwn))) Replace(*pclParameters, pclOwn);
    }
}

void CTableManager::xConnexionDiagnostic(char** ppszResult, Text pszName, Text pszRequest, uint32_t dwOptions) {
    CNAVXConnection* pclConnection = pclFindConnection(pszName);
    // For an unknown name *ppszResult is left untouched, so the caller has to give it a value
    // beforehand. A connection that is known but closed throws instead.
    if (!pclConnection) return;
    if (!pclConnection->bUserOpened()) xThrowError(family::TableManager, 32, err::ConnectionNotOpen, pszName);
    pclConnection->xConnexionDiagnostic(ppszResult, pszRequest, dwOptions);
}

// ---- Closing

void CTableManager::_xReleaseConnection(ConnectionDesc* pclDescription) {
    // Looked up by key rather than by name, so nameless connections are found too.
    if (CNAVXConnection* pclConnection = pclFindConnection(xsKeyOf(*pclDescription).pszGet()))
        __UnregisterConnection(pclConnection);
}

void CTableManager::xCloseConnection(ConnectionDesc* pclDescription) {
    // Unregistering gives back the registry's reference, which may be the last; this one keeps the
    // connection alive for xClose. The accesses that use it are not closed here, unlike in
    // __xCloseConnection.
    const auto pclConnection = CRef<CNAVXConnection>::Share(pclFindConnection(xsKeyOf(*pclDescription).pszGet()));
    if (!pclConnection) return;
    __UnregisterConnection(pclConnection.get());
    if (pclConnection->bUserOpened()) pclConnection->xClose();
}

void CTableManager::xCloseConnection(Text pszName) {
    // An unknown name is ignored. A connection opened by xOpenConnection is also removed from the
    // registry, while one that came from xDescribeConnection stays there, closed, and can be
    // opened again.
    if (CNAVXConnection* pclConnection = pclFindConnection(pszName))
        __xCloseConnection(pclConnection, pclConnection->bAutoDestructOnClose(), false);
}

// Accesses are closed first because they work through the connection, and the registry entry goes
// last. If closing throws, the connection therefore remains registered.
void CTableManager::__xCloseConnection(CNAVXConnection* pclConnection, bool bRemove, bool bKeepParameters) {
    // The registry may be the only other holder, and its reference goes in the last step.
    const auto pclHeld = CRef<CNAVXConnection>::Share(pclConnection);
    __xCloseConnectedDataAccess(pclConnection->pclGetConnectionDescription(), bRemove, bKeepParameters);
    if (pclConnection->bUserOpened()) pclConnection->xClose();
    if (bRemove) __UnregisterConnection(pclConnection);
}

void CTableManager::__xCloseConnectedDataAccess(ConnectionDesc* pclDescription, bool bRemove, bool bKeepParameters) {
    // Computed once up front, since closing accesses may change who holds the description.
    const CTString sKey = xsKeyOf(*pclDescription);
    for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) {
        const CNAVXConnection* pclServer = pclConnectionOfServerResultSet(pclAccess);
        // The two sources differ in ownership: the server connection lends its description, so a
        // reference is added, while xpclGetNAVXConnectionDescription hands one over, which is
        // adopted. Swapping them would leak a reference or drop one too many.
        const auto pclUsed = pclServer ? ConnectionRef::Share(pclServer->pclGetConnectionDescription())
                                       : ConnectionRef::Adopt(xpclGetNAVXConnectionDescription(pclAccess));
        // Compared without regard to case, as the registry compares its keys.
        if (!pclUsed || !sKey.bEstEgalI(xsKeyOf(*pclUsed))) continue;
        // Done before the close, while the access and its parameters are still there. Parameters
        // are detached only when the connection disappears for good and nothing is about to
        // replace it.
        if (bRemove && !bKeepParameters) pclAccess->pclGetDataAccessParameters()->xSetConnection(nullptr);
        CloseDataAccess(pclAccess);
    }
}

void CTableManager::__CloseAllConnections() {
    CClosingSteps clSteps;
    for (const CRef<CNAVXConnection>& pclConnection : apclGetConnections()) {
        // Unregistered first, so the registry is emptied even if closing then fails; the list's
        // reference keeps the connection alive, and bRemove is false because the entry is already
        // gone.
        __UnregisterConnection(pclConnection.get());
        clSteps.Run([&] { __xCloseConnection(pclConnection.get(), false, false); });
    }
    clSteps.xThrowFirstFailure();
}

// ---- The connection of a table

CNAVXConnectionDescription* CTableManager::__xpclGetVDecritConnectionDesc(ConnectionDesc* pclConnection) {
    // The registered description of the same name is preferred, so a table described with the
    // analysis connection follows what the program has since made of it. Null stays null, and a
    // description without a registered namesake comes back unchanged.
    const CNAVXConnection* pclRegistered = pclConnection ? pclFindConnection(pclConnection->pszGetName()) : nullptr;
    return pclRegistered ? pclRegistered->pclGetConnectionDescription() : pclConnection;
}

CNAVXConnectionDescription* CTableManager::pclGetVChangeConnectionDesc(Text pszTable) {
    // The table's own connection comes first, then its own directory, then the default connection.
    // The result is borrowed: no reference is added for the caller.
    CDataAccessParameters* pclOwn = xpclGetDataAccessParameters(pszTable, nullptr, false, true);
    if (ConnectionDesc* pclConnection = pclOwn ? pclOwn->xpclGetConnectionDescription(false) : nullptr)
        return __xpclGetVDecritConnectionDesc(pclConnection);
    // A directory set for this table alone means it is not reached through the default connection,
    // so the search stops with null.
    if (pclOwn && pclOwn->pszGetDirectory()) return nullptr;
    return __xpclGetVDecritConnectionDesc(m_clDefaultParameters.xpclGetConnectionDescription(false));
}

// Returns a reference that the caller must adopt, or null when no connection applies. A connection
// set by the program outranks the one in the table's description.
CNAVXConnectionDescription* CTableManager::__xpclGetCorrespondingConnection(Text pszName, CTableDesc* pclDesc) {
    if (ConnectionDesc* pclChanged = pclGetVChangeConnectionDesc(pszName))
        return ConnectionRef::Share(pclChanged).pclDetach();
    auto pclConnection =
        ConnectionRef::Share(__xpclGetVDecritConnectionDesc(pclDesc ? pclDesc->pclGetConnection() : nullptr));
    // The description may belong to another context. It is cloned before the context is set, since
    // changing it in place would alter it for its other users.
    if (pclConnection && pclConnection->nGetContextID() != __nGetContextID()) {
        pclConnection = ConnectionRef::Share(pclConnection->xpclGetClone());
        pclConnection->xSetContextID(__nGetContextID());
    }
    return pclConnection.pclDetach();
}

CNAVXConnectionDescription* CTableManager::xpclGetNAVXConnectionDescription(Text pszName) {
    // An open access already has its description, so the name does not need to be resolved again.
    if (CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszName))
        return xpclGetNAVXConnectionDescription(pclAccess);
    const CCriticalScope clSection(*this);
    // The description is looked up by the original name, but the settings below by the name given:
    // an alias can have its own connection.
    const auto pclDesc = CRef<CTableDesc>::Share(__xpclGetTableDesc(pszGetOriginalName(pszName)));
    return __xpclGetCorrespondingConnection(pszName, pclDesc.get());
}

CNAVXConnectionDescription* CTableManager::xpclGetNAVXConnectionDescription(CDataAccess* pclAccess) {
    return __xpclGetCorrespondingConnection(pclAccess->pszGetName(), pclAccess->pclGetTableDesc());
}

CNAVXConnectionDescription* CTableManager::xpiGetConnectionDescription(Text pszName) {
    const CCriticalScope clSection(*this);
    const auto pclDesc = CRef<CTableDesc>::Share(__xpclGetTableDesc(pszGetOriginalName(pszName)));
    auto pclConnection = ConnectionRef::Adopt(__xpclGetCorrespondingConnection(pszName, pclDesc.get()));
    // A server result set may have no connection in its settings or description, so the one of its
    // open access is taken.
    if (!pclConnection)
        if (const CNAVXConnection* pclServer = pclConnectionOfServerResultSet(pclGetUserDataAccessIfOpened(pszName)))
            pclConnection = ConnectionRef::Share(pclServer->pclGetConnectionDescription());
    // This external reference is what the caller receives; it is added before pclConnection drops
    // its own on return.
    if (pclConnection) pclConnection->ExternalAddRef();
    return pclConnection.get();
}

bool CTableManager::vbIsTypeNative(Text pszName) {
    return _bIsTypeNative(pszName, nullptr, false, false);
}

// A connection set by the program decides alone, without looking at the description. bXBase and
// bLocal are the answers wanted for those two providers, and a server is not counted as native.
bool CTableManager::_bIsTypeNative(Text pszName, CTableDesc* pclDesc, bool bXBase, bool bLocal) {
    if (const ConnectionDesc* pclChanged = pclGetVChangeConnectionDesc(pszName)) {
        switch (pclChanged->eGetProvider()) {
        case ePROVIDER::Local: return bLocal;
        case ePROVIDER::XBase: return bXBase;
        case ePROVIDER::Server: return false;
        default: return true;
        }
    }
    // A name may be given its settings before it is declared.
    if (!pclDesc && !bTableNameExists(pszName)) return false;
    if (!pclDesc) pclDesc = xpclGetTableDesc(pszGetOriginalName(pszName));
    // A native XBase table counts only when bXBase is set; native tables of other kinds count
    // either way.
    return pclDesc->eGetType() == eDATATYPE::Native && (pclDesc->eGetDataType() != eDATATYPE::XBase || bXBase);
}

// ---- Changing the connection of a table

void CTableManager::xVChangeConnexion(Text pszTable, Text pszConnection) {
    // An empty connection name gives a null description, which takes the table off its connection.
    // An unknown name throws before anything is closed.
    const auto pclDescription = ConnectionRef::Share(
        bIsEmptyName(pszConnection) ? nullptr : xpclGetNewConnexionDescription(pszConnection, true));
    _xVChangeConnexion(pszTable, pclDescription.get());
}

void CTableManager::_xVChangeConnexion(Text pszTable, ConnectionDesc* pclDescription) {
    // Checked ahead of the closing below, so a server connection without a database leaves the
    // accesses open.
    if (bIsServer(pclDescription)) xRequireDatabase(*pclDescription, 33);
    if (bIsAllName(pszTable)) {
        __CloseAllDataAccess();
        return _xChangeConnectionAll(pclDescription);
    }
    const CTString sTable = __xpszNameOrLastUsed(pszTable);  // may be the text of the access that closes
    // The open access was made for the former connection, so it is closed before its parameters
    // change.
    __bCloseDataAccess(sTable.pszGet());
    xpclGetDataAccessParameters(sTable.pszGet(), nullptr, true, true)->xSetConnection(pclDescription);
}

// The default covers tables that have no settings of their own yet; the loop overrides those that
// do.
void CTableManager::_xChangeConnectionAll(ConnectionDesc* pclDescription) {
    m_clDefaultParameters.xSetConnection(pclDescription);
    for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters())
        pclParameters->xSetConnection(pclDescription);
}

void CTableManager::xVConnecteNA(Text pszTable, Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                                 eACCESS eAccess, const Text* ppszExtendedInfo, int32_t nExtendedInfo) {
    // Only null counts as "not given" for the four texts: an empty user name is a value and goes
    // on to the change below.
    if (!pszUser && !pszPassword && !pszSource && !pszProvider && !(ppszExtendedInfo && nExtendedInfo > 0))
        return _xVChangeConnexion(pszTable, nullptr);
    if (!bIsAllName(pszTable))
        return _xVModifieConnexion(pszTable, pszUser, pszPassword, pszSource, pszProvider, eAccess, ppszExtendedInfo,
                                   nExtendedInfo);

    // For all tables there is no single former connection to start from, so one new description is
    // built from the values and shared by all.
    const auto pclDescription = ConnectionRef::Share(__xpclNewNAConnectionDesc(
        pszUser, pszPassword, pszSource, nullptr, pszProvider, eAccess, ppszExtendedInfo, nExtendedInfo, 0));
    pclDescription->xSetContextID(__nGetContextID());
    _xVChangeConnexion(pszTable, pclDescription.get());
}

void CTableManager::_xVModifieConnexion(Text pszTable, Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                                        eACCESS eAccess, const Text* ppszExtendedInfo, int32_t nExtendedInfo) {
    const CCriticalScope clSection(*this);
    pszTable = __xpszNameOrLastUsed(pszTable);
    const CTString sExtendedInfo = sJoinExtendedInfo(ppszExtendedInfo, nExtendedInfo);
    const auto pclDesc = CRef<CTableDesc>::Share(__xpclGetTableDesc(pszGetOriginalName(pszTable)));

    ConnectionRef pclNew;
    if (const auto pclFormer = ConnectionRef::Adopt(__xpclGetCorrespondingConnection(pszTable, pclDesc.get()))) {
        // The changes go into a clone, because the former description may be shared with other
        // tables or be the registered one.
        pclNew = ConnectionRef::Share(pclFormer->xpclGetClone());
        _xVModifieConnexion(pszTable, pclDesc.get(), pclNew.get(), pszUser, pszPassword, pszSource, pszProvider,
                            eAccess, sExtendedInfo.pszGet());
    } else {
        // Without a former connection the values given are all there is, and the new description
        // is made from them directly.
        pclNew = ConnectionRef::Share(__xpclNewNAConnectionDesc(pszUser, pszPassword, pszSource, nullptr, pszProvider,
                                                                eAccess, sExtendedInfo.pszGet(), 0));
        pclNew->xSetContextID(__nGetContextID());
    }
    _xVChangeConnexion(pszTable, pclNew.get());
}

void CTableManager::_xVModifieConnexion(Text pszTable, const CTableDesc* pclDesc, ConnectionDesc* pclConnection,
                                        Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                                        eACCESS eAccess, Text pszExtendedInfo) {
    // User and password may be emptied, the other three may not: "" clears a current user "admin",
    // whereas "" as source keeps the current source.
    const bool bUser = bDiffers(pszUser, pclConnection->pszGetConnectionUserName());
    const bool bPassword = bDiffers(pszPassword, pclConnection->pszGetConnectionPassword());
    const bool bSource = !bIsEmptyName(pszSource) && bDiffers(pszSource, pclConnection->pszGetConnectionDataBase());
    const bool bProvider =
        !bIsEmptyName(pszProvider) && bDiffers(pszProvider, pclConnection->pszGetConnectionProvider());
    const bool bExtendedInfo =
        !bIsEmptyName(pszExtendedInfo) && bDiffers(pszExtendedInfo, pclConnection->pszGetConnectionExtendedInfo());
    // When none of the five values differs, the clone keeps its name and eAccess is not looked at,
    // so a change of access alone has no effect.
    if (!bUser && !bPassword && !bSource && !bProvider && !bExtendedInfo) return;

    // With its old name the altered clone would have the key of the registered connection, and
    // xpclGetConnection would return that one without the changes.
    pclConnection->xSetName(nullptr);
    if (bUser) pclConnection->xSetConnectionUserName(pszUser);
    if (bPassword) pclConnection->xSetConnectionPassword(pszPassword);
    // The provider is set before the source, because the branch below depends on the provider as
    // changed.
    if (bProvider) pclConnection->xSetConnectionProvider(pszProvider);
    if (bExtendedInfo) pclConnection->xSetConnectionExtendedInfo(pszExtendedInfo);
    // For XML the source given is a folder, and the connection needs the document itself: the path
    // is put together from the folder, the table's current physical name and its extension.
    if (bSource && pclConnection->eGetProvider() == ePROVIDER::XML) {
        char szDocument[PathBufferSize];
        CDiskFile::MakePath(szDocument, pszSource, pszGetChangeName(pszTable, pclDesc->pszGetPhysicalName()),
                            pclDesc->pszGetExtension());
        pclConnection->xSetConnectionDataBase(szDocument);
    } else if (bSource) {
        pclConnection->xSetConnectionDataBase(pszSource);
    }
    // Access is only ever raised from None to ReadWrite; any other current or requested value
    // leaves it as it is.
    if (pclConnection->eGetAccess() == eACCESS::None && eAccess == eACCESS::ReadWrite)
        pclConnection->SetConnectionAccess(eAccess);
}

// ---- Connections to servers

CNAVXConnection* CTableManager::xpclGetConnectionCS(Text pszName) {
    // Fetched without opening, so a connection that is not a server is refused before an attempt
    // to open it.
    CNAVXConnection* pclConnection = xpclGetConnection(pszName, false, true);
    xRequireServer(*pclConnection->pclGetConnectionDescription(), 104);
    if (!pclConnection->bUserOpened()) pclConnection->xOpen(this);
    return pclConnection;
}

CNAVXConnectionDescription* CTableManager::xpclGetConnectionDescriptionCSIfExist(Text pszName) {
    ConnectionDesc* pclDescription = xpclGetNewConnexionDescription(pszName, false);
    // The temporary reference matters when the check throws: it frees a description just made for
    // this call, which nobody else holds.
    if (pclDescription && !bIsServer(pclDescription)) xRequireServer(*ConnectionRef::Share(pclDescription), 35);
    return pclDescription;
}

// The adopted reference ends with the expression, and a table without a connection gives false.
bool CTableManager::bIsClientServeur(Text pszTable) {
    return bIsServer(ConnectionRef::Adopt(xpclGetNAVXConnectionDescription(__xpszNameOrLastUsed(pszTable))).get());
}

CNAVXConnection* CTableManager::xpclGetVXServer(Text pszTable, bool bOpen) {
    pszTable = __xpszNameOrLastUsed(pszTable);
    // With bOpen false and an undeclared name there is no description to resolve, so only the
    // settings made for that name are consulted. Those are borrowed and need Share, while the full
    // search hands over a reference.
    const auto pclDescription = bOpen || bTableNameExists(pszTable)
                                    ? ConnectionRef::Adopt(xpclGetNAVXConnectionDescription(pszTable))
                                    : ConnectionRef::Share(pclGetVChangeConnectionDesc(pszTable));
    // With no connection found, an open server result set can still name its own; otherwise null
    // is returned.
    if (!pclDescription) return pclConnectionOfServerResultSet(pclGetUserDataAccessIfOpened(pszTable));
    return bIsServer(pclDescription.get()) ? xpclGetConnection(pclDescription.get(), bOpen, true) : nullptr;
}

// A link needs both ends on the same server or both outside servers. The result is true for a
// server link and false for a link that involves none; mixed ends and two different servers throw.
bool CTableManager::__xbCheckLinkCS(ConnectionDesc* pclPrimary, ConnectionDesc* pclForeign, Text pszLink) {
    if (bIsServer(pclPrimary) != bIsServer(pclForeign))
        xThrowError(family::TableManager, 36, err::LinkServerAndLocal, pszLink);
    if (!bIsServer(pclPrimary)) return false;
    if (STR_nEmptyNullCompare(pclPrimary->xpszGetIPServeurVX7(), pclForeign->xpszGetIPServeurVX7()) != 0)
        xThrowError(family::TableManager, 37, err::LinkAcrossServers, pszLink);
    return true;
}

void CTableManager::__xInitCnx4VAjouteVSupprimeLiaison(Text pszConnection, Text pszOtherConnection,
                                                       IVXLinkDescription* piLink, CNAVXConnection** ppclFirst,
                                                       CNAVXConnection** ppclSecond) {
    // Both ends pass the same checks before opening: the connection must lead to a server and name
    // a database.
    const auto xpclOpen = [&](Text pszName) {
        const auto pclDescription = ConnectionRef::Share(xpclGetNewConnexionDescription(pszName, true));
        xRequireServer(*pclDescription, 38);
        xRequireDatabase(*pclDescription, 39);
        return xpclGetConnection(pclDescription.get(), true, true);
    };
    *ppclFirst = *ppclSecond = xpclOpen(pszConnection);
    // With one connection given, both results point to it, so callers can use the pair without
    // testing for null.
    if (bIsEmptyName(pszOtherConnection)) return;
    *ppclSecond = xpclOpen(pszOtherConnection);
    // The returned value is not needed, since both are already known to be servers; the call is
    // made for its error when the two lead to different servers.
    __xbCheckLinkCS((*ppclFirst)->pclGetConnectionDescription(), (*ppclSecond)->pclGetConnectionDescription(),
                    piLink->pzGetName());
}

void CTableManager::GetPasswordList(CHashTableBounce* pclPasswords) {
    const CCriticalScope clSection(*this);
    const auto Add = [&](const char* pszPassword) {
        // Null and empty passwords are skipped, and so is one already in the list. The same
        // pointer serves as key and value, and the cast only meets the table's parameter type.
        if (pszPassword && *pszPassword && !pclPasswords->bGetElement(pszPassword))
            pclPasswords->xAddElement(pszPassword, const_cast<char*>(pszPassword));
    };
    Add(m_clDefaultParameters.pszGetPassword());
    m_clParameters.ForEach(
        [&](const void*, void* pValue) { Add(static_cast<const CDataAccessParameters*>(pValue)->pszGetPassword()); });
}
