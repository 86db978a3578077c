// From a name to its data access.
#include <cstring>

#include "access/SnapShot.h"
#include "access/SnapShotFusion.h"
#include "access/SnapShotQuery.h"
#include "access/TableAccessJnl.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/Scope.h"
#include "clientcache/DataAccessVXClient.h"
#include "clientcache/SnapShotVXClient.h"
#include "native/NAVXConnectionDescription.h"
#include "native/TableAccessNative.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

namespace {

// Counts the terminating zero: a mapped name of 254 characters still takes the shortcut on the
// last used access, one of 255 does not.
constexpr size_t MappedNameSize = 256;

/// The mode of a second access on a query: run anew and browsed live.
constexpr uint32_t SecondQueryMode = 0x20000008;

/// A kind of description whose tables are never reached by name.
constexpr eDATATYPE UnopenableType{3};

// An access can sit twice in m_clAccesses, under its mapped name and under its abbreviation.
// Comparing pointers, not text, retains the entry whose key is the access's own name string, so
// that a walk yields each access once.
bool bIsNameEntry(const void* pKey, const CDataAccess& clAccess) {
    return pKey == clAccess.pszGetNAME();
}

/// A result set that is browsed through a second access, and not by running its query again.
bool bIsView(eDATAACCESSTYPE eKind) {
    // SnapShotQuery is left out on purpose of this list: __xpclGetNewQuery tests for it
    // separately, and __xpclGetNewSnapShot treats its source differently.
    return eKind == eDATAACCESSTYPE::SnapShot || eKind == eDATAACCESSTYPE::SnapShotFusion ||
           eKind == eDATAACCESSTYPE::SnapShotJoin || eKind == eDATAACCESSTYPE::ServerSnapShot;
}

// nSite tells the throwing places apart: 1, 3 and 5 come through here, while 2, 4 and 6 are passed
// straight to xThrowError.
void xRequireName(const char* pszName, uint32_t nSite) {
    if (bIsEmptyName(pszName)) xThrowError(family::TableManager, nSite, err::FileNameEmpty);
}

// The refusal has to come before the switch, whose default would otherwise give an unopenable type
// a plain Table access.
eDATAACCESSTYPE xeKindOfAccessTo(const CTable& clTable) {
    if (clTable.eGetType() == UnopenableType) xThrowError(family::TableManager, 4, err::AccessKindUnavailable);
    switch (clTable.eGetType()) {
    case eDATATYPE::Journal: return eDATAACCESSTYPE::JournalTable;
    case eDATATYPE::Native: return eDATAACCESSTYPE::NativeTable;
    default: return eDATAACCESSTYPE::Table;
    }
}

}  // namespace

// ---- The kept accesses

CDataAccess* CTableManager::pclGetUserDataAccessIfOpened(Text pszName) {
    if (!pszName) return nullptr;
    // Only the inner lock is taken, so a lookup does not wait for a thread that holds the
    // manager's section for long. Where both locks are needed, the section comes first and this
    // one second.
    const CCriticalScope clKept(m_clKeptLock);
    // The trigger's access wins over the last used and the kept ones. It is matched by the logical
    // name of its description, so it is found even if it was never added to m_clAccesses.
    if (m_pclTriggerAccess) {
        const CTableDesc* pclDesc = m_pclTriggerAccess->pclGetTableDesc();
        if (pclDesc && STR_nCmpLogiqueAnsiFast(pclDesc->pszGetLogicalName(), pszName) == 0) return m_pclTriggerAccess;
    }
    // A program names its file the same way command after command: the name of the access last used, as it was
    // given, maps to that access's mapped name, unless the mapping would not fit the buffer below.
    if (m_pclLastUsedAccess && std::strcmp(m_pclLastUsedAccess->pszGetName(), pszName) == 0 &&
        std::strlen(m_pclLastUsedAccess->pszGetNAME()) < MappedNameSize - 1)
        return m_pclLastUsedAccess;

    char szNAME[MappedNameSize];
    // The keys of m_clAccesses are mapped names, so the given name is mapped before the search;
    // spellings that differ only in case or accents then reach the same access.
    STR_nMapStringEx(strmode::IgnoreCaseAndAccents, szNAME, sizeof szNAME, pszName, -1, true);
    if (m_pclLastUsedAccess && std::strcmp(m_pclLastUsedAccess->pszGetNAME(), szNAME) == 0) return m_pclLastUsedAccess;
    // Abbreviations are keys of the same table, so this one search answers for a name and for an
    // abbreviation alike.
    return static_cast<CDataAccess*>(m_clAccesses.pGetElement(szNAME));
}

// Returns the access kept for the name, or creates one and keeps it. The first lookup runs without
// the manager's section, which makes the usual case of an already opened file cheap.
CDataAccess* CTableManager::xpclGetUserDataAccess(Text pszName, bool bCheck, Text pszPassword, bool bOwnDescription,
                                                  uint32_t dwFlags) {
    xRequireName(pszName, 1);
    if (CDataAccess* pclKept = pclGetUserDataAccessIfOpened(pszName)) return pclKept;

    // Another thread may have opened the same file since the lookup above. From here on the
    // section is held, and the lookup is repeated before anything is created.
    const CCriticalScope clSection(*this);
    pszName = __pszUnabbreviated(pszName);
    // An access whose abbreviation was taken is kept under its name alone.
    if (CDataAccess* pclKept = pclGetUserDataAccessIfOpened(pszName)) return pclKept;

    if (const Text pszOriginal = pszGetOriginalName(pszName); pszOriginal != pszName) {
        // The alias of a query must have been run itself: it does not borrow the description of the other run.
        const CDataAccess* pclOriginal = pclGetUserDataAccessIfOpened(pszOriginal);
        if (pclOriginal && pclOriginal->vbQuery()) __xpclGetTableDesc(pszName);
    }

    CDataAccess* pclAccess =
        xpclGetNewDataAccess(pszName, bCheck, nullptr, pszPassword, bOwnDescription, dwFlags | accessflag::User);
    // Until it is kept, the new access is known only to this call; without this a throw while
    // keeping it would leave it open with nobody to close it.
    const ScopeFail clClose([&] { CloseDataAccess(pclAccess); });
    __xKeepDataAccess(pclAccess);
    return pclAccess;
}

void CTableManager::__xKeepDataAccess(CDataAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    const CCriticalScope clKept(m_clKeptLock);
    m_clAccesses.xAddElement(pclAccess->pszGetNAME(), pclAccess);
    // Both counts rise only once the entry is in the table, so a throw from the insertion above
    // leaves them as they were.
    pclAccess->AddTMRef();
    pclAccess->dwAddRef();

    const Text pszABBREVIATION = pclAccess->pszGetABBREVIATION();
    // An abbreviation equal to the mapped name would be the same key twice, so it gets no second
    // entry.
    if (!pclAccess->bABBREVIATION() || std::strcmp(pszABBREVIATION, pclAccess->pszGetNAME()) == 0) return;
    // The first holder of a key keeps it. If CL already leads to CLIENT, a later CLASS abbreviated
    // CL loses its abbreviation and is reached as CLASS only.
    if (m_clAccesses.bGetElement(pszABBREVIATION))
        pclAccess->SetAbbreviation("");
    else
        m_clAccesses.xAddElement(pszABBREVIATION, pclAccess);
}

CDataAccess* CTableManager::pclParseOpenedDataAccess(uint32_t* pnCursor) {
    // Reading under the section alone is enough, since __xKeepDataAccess adds entries under both
    // locks. It is held for one step of the walk, so accesses may come and go between two calls
    // with the same cursor.
    const CCriticalScope clSection(*this);
    return pclNextValue<CDataAccess>(m_clAccesses, pnCursor, bIsNameEntry);
}

// The list is a copy taken in one go, of plain pointers that hold no reference: it does not keep
// the accesses alive.
std::vector<CDataAccess*> CTableManager::apclGetOpenedDataAccesses() const {
    const CCriticalScope clSection(*this);
    return apclValuesOf<CDataAccess>(m_clAccesses, bIsNameEntry);
}

CDataAccess* CTableManager::pclGetOpenedDataAccessByID(uint32_t dwNativeAccessId) {
    const CCriticalScope clSection(*this);
    uint32_t nCursor = 0;
    // No filter on name entries is needed here: an access found through its abbreviation is the
    // same pointer as through its name.
    return pclNextValue<CDataAccess>(m_clAccesses, &nCursor, [&](const void*, const CDataAccess& clAccess) {
        return clAccess.vdwGetNativeAccessId() == dwNativeAccessId;
    });
}

// ---- The access last used, and that of the running trigger

CDataAccess* CTableManager::pclGetLastUsedDataAccess() {
    const CCriticalScope clSection(*this);
    return m_pclLastUsedAccess;
}

CDataAccess* CTableManager::xpclGetLastUsedDataAccess() {
    CDataAccess* pclAccess = pclGetLastUsedDataAccess();
    if (!pclAccess) xThrowError(family::TableManager, 2, err::NoCurrentFile);
    return pclAccess;
}

// An empty name stands for the file last used, and raises NoCurrentFile when there is none. The
// result belongs either to the caller or to that access, and must not outlive it.
const char* CTableManager::__xpszNameOrLastUsed(Text pszName) {
    return bIsEmptyName(pszName) ? xpclGetLastUsedDataAccess()->pszGetName() : pszName;
}

void CTableManager::SetLastUsedDataAccess(CDataAccess* pclAccess) {
    const CTableDesc* pclDesc = pclAccess ? pclAccess->pclGetTableDesc() : nullptr;
    // A transaction file never becomes the last used one; the previous access stays in place. A
    // null access passes this test and clears the field.
    if (pclDesc && pclDesc->bGetTransactionFile()) return;
    // Command after command on the same file, nothing changes: the manager's section is taken only for a change,
    // which holds both locks, so that a reader under either one sees the same access.
    {
        // This lock is dropped at the closing brace before the section is requested. Asking for
        // the section while holding it would reverse the order used elsewhere and could deadlock
        // with __xKeepDataAccess.
        const CCriticalScope clKept(m_clKeptLock);
        if (m_pclLastUsedAccess == pclAccess) return;
    }
    const CCriticalScope clSection(*this);
    const CCriticalScope clKept(m_clKeptLock);
    m_pclLastUsedAccess = pclAccess;
}

// The pointer is stored without taking a reference. Passing null ends the priority that name
// lookups give to the trigger's access.
void CTableManager::SetTriggerDataAccess(CDataAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    const CCriticalScope clKept(m_clKeptLock);
    m_pclTriggerAccess = pclAccess;
}

CDataAccess* CTableManager::pclGetTriggerDataAccess() const {
    const CCriticalScope clSection(*this);
    return m_pclTriggerAccess;
}

const char* CTableManager::pszpszGetTriggerFileName() const {
    const CCriticalScope clSection(*this);
    return m_pclTriggerAccess ? m_pclTriggerAccess->pszGetName() : nullptr;
}

void CTableManager::SetVEnDehorsToAllOpenedDataAccess(bool bOut) {
    // The loop runs over a copied list, so this method does not itself hold the section while the
    // accesses are being changed.
    for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) pclAccess->SetVEnDehors(bOut);
}

void CTableManager::SetVTrouveToAllOpenedDataAccess(bool bFound) {
    for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) pclAccess->SetVTrouve(bFound);
}

// ---- Abbreviations

const char* CTableManager::__pszUnabbreviated(Text pszName) {
    // A text longer than the maximum cannot be an abbreviation and is returned untouched, without
    // any search.
    if (bIsEmptyName(pszName) || std::strlen(pszName) > stTableSettings::MaxAbbreviation) return pszName;
    if (const CHashAliasName::stAlias* pstAlias = m_clAliases.pstGetAlias(pszName)) return pstAlias->sAlias.c_str();
    // A real name wins over an abbreviation spelled the same: with a table named CL in the
    // analysis, CL stays CL even if CLIENT is abbreviated CL. Without an analysis there is nothing
    // to translate.
    if (!m_pclAnalysis || m_pclAnalysis->bTableNameExists(pszName) || m_clTableDescs.pclGetTableDesc(pszName))
        return pszName;
    const CRZDInfoFichier* pclFile = m_pclAnalysis->pclFindFichierByAbreviation(pszName);
    return pclFile ? pclFile->pszGetNom() : pszName;
}

CTString CTableManager::__sAbbreviationOf(Text pszName, const CTableDesc* pclDesc) {
    // An alias brings its own abbreviation, even an empty one, and never falls back on that of the
    // description.
    if (const CHashAliasName::stAlias* pstAlias = m_clAliases.pstGetAlias(pszName))
        return pstAlias->sAbbreviation.c_str();
    const Text pszAbbreviation = pclDesc ? pclDesc->pszGetAbbreviation() : "";
    // A declared file, often the twin of one of the analysis, leaves that one its abbreviation.
    if (*pszAbbreviation && m_clTableDescs.bGetElement(pszName, eTABLEDESCORIGINE::Declared) &&
        bTableNameExists(pszAbbreviation))
        return {};
    return pszAbbreviation;
}

// ---- New accesses

CDataAccess* CTableManager::xpclGetNewDataAccess(Text pszName, bool bCheck, Text pszPath, Text pszPassword,
                                                 bool bOwnDescription, uint32_t dwFlags) {
    const CCriticalScope clSection(*this);
    xRequireName(pszName, 3);
    CDataAccess* pclKept = pclGetUserDataAccessIfOpened(pszName);
    // For a query or a result set the kept access alone decides how the second one is made; the
    // path, password, check and flags given by the caller are not used.
    if (pclKept && pclKept->vbQuery()) return __xpclGetNewQuery(pclKept);
    if (pclKept && bIsView(pclKept->eGetAccessType())) return __xpclGetNewSnapShot(pclKept);

    // When the caller gave the abbreviation of the kept access, the new one is still created under
    // the full name: CL gives an access named CLIENT.
    const bool bAbbreviation = pclKept && STR_nCmpLogiqueAnsiFast(pszName, pclKept->pszGetABBREVIATION()) == 0;
    return __xpclGetNewDataAccess(pclKept, bCheck, bAbbreviation ? pclKept->pszGetName() : __pszUnabbreviated(pszName),
                                  pszPath, pszPassword, bOwnDescription, dwFlags);
}

CDataAccess* CTableManager::xpclGetNewDataAccess(CDataAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    if (pclAccess->vbQuery()) return __xpclGetNewQuery(pclAccess);
    if (bIsView(pclAccess->eGetAccessType())) return __xpclGetNewSnapShot(pclAccess);
    // A plain table is opened anew by name, with checking on, its own description and no flags;
    // the given access serves only as the model.
    return __xpclGetNewDataAccess(pclAccess, true, pclAccess->pszGetName(), nullptr, nullptr, true, 0);
}

CDataAccess* CTableManager::xpclGetNewDataAccess(CTableDesc** ppclDesc, Text pszPath, Text pszPassword, eACCESS eAccess,
                                                 eDATAACCESSTYPE eKind) {
    const CCriticalScope clSection(*this);
    // Copied, since the description may be replaced.
    const CTString sName = (*ppclDesc)->pszGetLogicalName();
    xRequireName(sName.pszGet(), 5);

    CDataAccess* pclAccess = nullptr;
    {
        CTable* pclTable = xpclGetTable(ppclDesc, pszPath, pszPassword, eAccess);
        // The table is given back on success as well as on failure, so a finished access relies on
        // its own hold on it. The description is read through ppclDesc after the table is
        // obtained, because that call may replace it.
        const ScopeExit clRelease([&] { gpclVXManager->bReleaseTable(pclTable); });
        pclAccess = __xpclAllocateDataAccess(sName.pszGet(), pclTable, *ppclDesc, m_pclContext, eKind);
    }
    const ScopeFail clClose([&] { CloseDataAccess(pclAccess); });
    xAddItemDatasToDataAccess(pclAccess);
    return pclAccess;
}

void CTableManager::xAddItemDatasToDataAccess(CDataAccess* pclAccess) {
    pclAccess->xAddItemDatasToDataAccess(pclAccess->pclGetTableDesc());
}

CDataAccess* CTableManager::__xpclGetNewDataAccess(const CDataAccess* pclModel, bool bCheck, Text pszName, Text pszPath,
                                                   Text pszPassword, bool bOwnDescription, uint32_t dwFlags) {
    CDataAccess* pclAccess =
        __xpclGetNewDataAccessFromInternalTableDesc(pszName, bCheck, pszPath, pszPassword, bOwnDescription, dwFlags);
    const ScopeFail clClose([&] { CloseDataAccess(pclAccess); });
    xAddItemDatasToDataAccess(pclAccess);
    // The password is all that is taken from the model. It is set after the item data, and a model
    // without one leaves the new access as it was opened.
    if (pclModel && pclModel->pzGetPassword()) pclAccess->xVPasse(CTString(pclModel->pzGetPassword()).pszGet());
    return pclAccess;
}

CDataAccess* CTableManager::__xpclGetNewDataAccessFromInternalTableDesc(Text pszName, bool bCheck, Text pszPath,
                                                                        Text pszPassword, bool bOwnDescription,
                                                                        uint32_t dwFlags) {
    const auto pclConnection = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pszName));
    // A file reached through a server has no local table: the access is built on a null table and
    // on the description of the original name, so an alias shares that of its file.
    if (pclConnection && pclConnection->eGetProvider() == ePROVIDER::Server) {
        const auto pclDesc = CRef<CTableDesc>::Share(xpclGetTableDesc(pszGetOriginalName(pszName)));
        return __xpclAllocateDataAccess(pszName, nullptr, pclDesc.get(), m_pclContext, eDATAACCESSTYPE::ServerTable,
                                        dwFlags, nullptr, bCheck, bOwnDescription);
    }

    CTable* pclTable = xpclGetTable(pszName, bCheck, pszPath, pszPassword, eACCESS::None, bOwnDescription, dwFlags);
    const ScopeFail clGiveBack([&] { ReleaseTableAndDescription(pclTable, pszName, true); });
    CDataAccess* pclAccess = __xpclAllocateDataAccess(pszName, pclTable, pclTable->pclGetTableDesc(), m_pclContext,
                                                      xeKindOfAccessTo(*pclTable), dwFlags);
    // On success only the table is given back here; on a throw before this point clGiveBack
    // returns the table and handles its description as well.
    gpclVXManager->bReleaseTable(pclTable);
    return pclAccess;
}

// Some arguments matter to one kind only: pclServer to ServerSnapShot, bCheck and bOwnDescription
// to ServerTable. The description supplies the abbreviation and, for ServerTable, a fallback
// description.
CDataAccess* CTableManager::__xpclAllocateDataAccess(Text pszName, CTable* pclTable, CTableDesc* pclDesc,
                                                     CContext* pclContext, eDATAACCESSTYPE eKind, uint32_t dwFlags,
                                                     CNAVXConnection* pclServer, bool bCheck, bool bOwnDescription) {
    const CTString sAbbreviation = __sAbbreviationOf(pszName, pclDesc);
    CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszName, sAbbreviation.pszGet(), true, true);
    xSetOriginalPasswordInAlias(pclParameters);

    CDataAccess* pclAccess = [&]() -> CDataAccess* {
        switch (eKind) {
            using enum eDATAACCESSTYPE;
        case Table: return new CTableAccess(pszName, pclTable, pclParameters, pclContext);
        case NativeTable: return new CTableAccessNative(pszName, pclTable, pclParameters, pclContext);
        case NativeQuery: return new CQueryAccessNative(pszName, pclParameters, pclContext);
        case JournalTable: return new CTableAccessJnl(pszName, pclTable, pclParameters, pclContext);
        case SnapShot: return new CSnapShot(pszName, pclTable, pclParameters, pclContext);
        case SnapShotQuery: return new CSnapShotQuery(pszName, pclTable, pclParameters, pclContext);
        case SnapShotFusion: return new CSnapShotFusion(pszName, pclTable, pclParameters, pclContext);
        case SnapShotJoin: return new CSnapShotJoin(pszName, pclTable, pclParameters, pclContext);
        case ServerTable:
            return CDataAccessVXClient::s_xpclNew(pszName, pclParameters, pclContext, dwFlags & accessflag::User);
        case ServerSnapShot:
            return new CSnapShotVXClient(pclServer ? pclServer : xpclGetVXServer(pszName, true), pszName, pclTable,
                                         pclParameters, pclContext);
        default: xThrowError(family::TableManager, 6, err::AccessKindUnavailable);
        }
    }();
    // This reference is taken before any further step that may throw, so that clDestroy has
    // exactly one to give up.
    pclAccess->AddTMRef();
    const ScopeFail clDestroy([&] { pclAccess->dwTMRelease(); });

    if (eKind == eDATAACCESSTYPE::ServerTable) {
        auto* pclOnServer = static_cast<CDataAccessVXClient*>(pclAccess);
        pclOnServer->xConstructor();
        if (!(dwFlags & accessflag::NoServerInit)) {
            // The exchange with the server runs with the section released, so other threads can
            // use the manager meanwhile. What the section guards may have changed when it returns.
            const CCriticalRelease clWaiting(*this);
            pclOnServer->xInit(bCheck, bOwnDescription);
        }
        // The caller's description is only a fallback, for instance when NoServerInit skipped
        // xInit and none has been set.
        if (!pclOnServer->pclGetTableDesc()) pclOnServer->xSetTableDesc(pclDesc);
    }
    if (!sAbbreviation.bEstVide()) pclAccess->SetAbbreviation(sAbbreviation.pszGet());
    return pclAccess;
}

// ---- Second accesses to queries and result sets

CDataAccess* CTableManager::__xpclGetNewQuery(CDataAccess* pclQuery) {
    const eDATAACCESSTYPE eKind = pclQuery->eGetAccessType();
    // A result set already holds its rows and gets a second access on them; any other query is run
    // again from its SQL code below.
    if (bIsView(eKind) || eKind == eDATAACCESSTYPE::SnapShotQuery) return __xpclGetNewSnapShot(pclQuery);
    const uint32_t dwMode = SecondQueryMode | (pclQuery->bIsBreakable() ? querymode::Breakable : 0);
    return xpclInitNewQuery(pclQuery->pszGetName(), static_cast<Text>(nullptr), dwMode, pclQuery->pszGetSQLCode());
}

// The caller must pass a CSnapShot or a class derived from it, since the cast is unchecked. The
// second access shares the table of the first but has its own sources, except for SnapShotQuery.
CDataAccess* CTableManager::__xpclGetNewSnapShot(CDataAccess* pclResultSet) {
    auto* pclFirst = static_cast<CSnapShot*>(pclResultSet);
    {
        // Filling can take long, so the section is released during the wait; a fill that needed
        // the manager could otherwise never finish.
        const CCriticalRelease clWaiting(*this);
        pclFirst->vxWaitUntilFillTerminated();
    }

    const eDATAACCESSTYPE eKind = pclFirst->eGetAccessType();
    CTable* pclTable = pclFirst->pclGetTable();
    CNAVXConnection* pclServer = eKind == eDATAACCESSTYPE::ServerSnapShot
                                     ? static_cast<CSnapShotVXClient*>(pclFirst)->pclGetConnection()
                                     : nullptr;
    auto* pclSecond = static_cast<CSnapShot*>(__xpclAllocateDataAccess(
        pclTable->pszGetName(), pclTable, pclTable->pclGetTableDesc(), m_pclContext, eKind, 0, pclServer));
    const ScopeFail clClose([&] { CloseDataAccess(pclSecond); });

    // Going back through xpclGetNewDataAccess makes this recursive: a source that is itself a
    // query or a result set is duplicated by its own rules. The reference held here covers the
    // source until it has been handed over.
    const auto xpclNewSource = [&](CDataAccess* pclSource) {
        auto pclNew = CRef<CDataAccess>::Share(xpclGetNewDataAccess(pclSource));
        pclNew->xInitRouting();
        return pclNew;
    };
    if (eKind == eDATAACCESSTYPE::SnapShot) {
        pclSecond->vSetSourceDataAccess(xpclNewSource(pclFirst->vpclGetSourceDataAccess()).get());
    } else if (eKind == eDATAACCESSTYPE::SnapShotQuery) {
        // Here the source is shared with the first access, not duplicated as for SnapShot.
        pclSecond->vSetSourceDataAccess(pclFirst->vpclGetSourceDataAccess());
    } else if (eKind == eDATAACCESSTYPE::ServerSnapShot) {
        const CCriticalRelease clWaiting(*this);
        static_cast<CSnapShotVXClient*>(pclSecond)->xInitFromSnapShot(static_cast<CSnapShotVXClient*>(pclFirst));
    } else {
        // Only SnapShotFusion and SnapShotJoin remain at this point, both handled as a
        // CSnapShotJoin with two sources, each duplicated separately.
        const auto* pclFirstPair = static_cast<CSnapShotJoin*>(pclFirst);
        auto* pclSecondPair = static_cast<CSnapShotJoin*>(pclSecond);
        pclSecondPair->SetSourceDataAccess1(xpclNewSource(pclFirstPair->pclGetSourceDataAccess1()).get());
        pclSecondPair->SetSourceDataAccess2(xpclNewSource(pclFirstPair->pclGetSourceDataAccess2()).get());
    }
    pclSecond->xAddItemDatasToDataAccess(pclTable->pclGetTableDesc());
    // The state of the first access is taken over last, once the sources and the item data of the
    // second are in place.
    pclSecond->vxInitAfterCopy(pclFirst);
    return pclSecond;
}
