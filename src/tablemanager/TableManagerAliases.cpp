// Aliases, and the directories, names and locations that the program gives its tables.
#include <algorithm>
#include <cstring>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "host/NAAlias.h"
#include "items/ItemNameExtractor.h"
#include "native/NAVXConnection.h"
#include "native/NativeCall.h"
#include "storage/VXError.h"
#include "storage/VXUtil.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"

namespace {

// The limit itself is allowed: an alias of 255 bytes passes the check in __xAddAlias and one of
// 256 throws.
constexpr size_t MaxAliasLength = 255;

using ConnectionRef = CRef<CNAVXConnectionDescription>;
using Descriptions = std::vector<CRef<CTableDesc>>;

// Returns strings of its own, so the result outlives the local name list. Duplicates are refused
// unless the caller says otherwise, and xVAlias does so for its tables.
std::vector<CTString> xasSplit(const char* pszList, bool bRefuseDuplicates = true) {
    CItemNameList<> clNames;
    CItemNameExtractor().xExtraction(nullptr, pszList, &clNames, false, bRefuseDuplicates);
    return {clNames.begin(), clNames.end()};
}

// A null connection counts as not XML. The callers rely on this to pass a connection that they
// could not look up without testing it first.
bool bIsXML(const CNAVXConnectionDescription* pclConnection) {
    return pclConnection && pclConnection->eGetProvider() == ePROVIDER::XML;
}

/// Has the driver of an XML connection do `bRequest(aliases, context, descriptions)`, when it knows aliases.
template <class Request>
void xAskXMLDriver(CNAVXConnectionDescription* pclConnection, uint32_t nContext, const Descriptions& apclDescs,
                   Request bRequest) {
    const CNativeCall clDriver(pclConnection, nContext);
    const auto piAliases = CRef<INAAlias>::Adopt(static_cast<INAAlias*>(clDriver->piGetSQLFunctions(INAAlias::Number)));
    // A driver that offers no alias interface is passed over without an error, and the aliases
    // then live only in this manager's registry.
    if (!piAliases) return;
    // The driver gets plain pointers borrowed from apclDescs. The caller's references keep the
    // descriptions alive until the request returns.
    std::vector<INADataSourceDescription*> apiDescs;
    for (const CRef<CTableDesc>& pclDesc : apclDescs) apiDescs.push_back(pclDesc.get());
    if (!bRequest(*piAliases, clDriver.piGetContext(), apiDescs))
        CNativeError::xThrowNativeError(piAliases->piGetLastError(pclConnection), pclConnection);
}

/// Parameter sets store directories with backslashes, and programs write either.
CTString sWithSlashes(const char* pszPath) {
    // Works on a copy, so the caller's text is unchanged. VSubstRep and pszGetSubstDir both build
    // their keys through here, and that is how C:\Data and C:/Data find the same substitution.
    CTString sPath = pszPath;
    CDiskFile::pszBackSlash2Slash(sPath);
    return sPath;
}

}  // namespace

// ---- Aliases

const char* CTableManager::pszGetOriginalName(Text pszName) {
    // The name serves as its own fallback, so for a name that is not an alias the very same
    // pointer comes back. xSetOriginalPasswordInAlias depends on that identity.
    return m_clAliases.pzSearchOriginal(pszName, pszName);
}

void CTableManager::xVAlias(Text pszTables, Text pszAliases, Text pszAbbreviations) {
    // An empty alias list means cancelling: for all tables at once, or for each table in the list.
    if (bIsEmptyName(pszAliases)) {
        if (bIsAllName(pszTables)) return __xCancelAllAliases();
        for (const CTString& sTable : xasSplit(__xpszNameOrLastUsed(pszTables))) {
            // The accesses are closed first because __CloseAllTableAlias finds the aliases of the
            // table in the registry. After CancelValue it would find none, and they would stay
            // open.
            __CloseAllTableAlias(sTable.pszGet());
            m_clAliases.CancelValue(sTable.pszGet());
        }
        return;
    }

    // Tables may repeat so that one table can get several aliases in one command, as in the tables
    // "CUSTOMER,CUSTOMER" with the aliases "A,B". Repeated aliases or abbreviations are refused.
    const std::vector<CTString> asTables = xasSplit(pszTables, false);
    const std::vector<CTString> asAliases = xasSplit(pszAliases);
    const std::vector<CTString> asAbbreviations = xasSplit(pszAbbreviations);

    // The first table alone decides whether the XML driver is involved, so the whole list is
    // treated as belonging to its connection. The driver is asked before the loop below, and if it
    // fails nothing has yet been registered.
    if (!asTables.empty() && bTableNameExists(asTables[0].pszGet()) &&
        bIsXML(ConnectionRef::Adopt(xpclGetNAVXConnectionDescription(asTables[0].pszGet())).get())) {
        Descriptions apclDescs;
        for (const CTString& sTable : asTables)
            apclDescs.push_back(CRef<CTableDesc>::Share(xpclGetTableDesc(pszGetOriginalName(sTable.pszGet()))));
        const ConnectionRef pclConnection = __xpclOpenTableConnection(asTables[0].pszGet(), apclDescs[0].get());
        xAskXMLDriver(pclConnection.get(), __nGetContextID(), apclDescs,
                      [&](INAAlias& iAliases, INAContext* piContext, INAAlias::Descriptions apiDescs) {
                          return iAliases.bCreateAliases(piContext, pclConnection.get(), pszTables, apiDescs,
                                                         pszAliases);
                      });
    }

    // Names are paired by position and the surplus of the longer list is ignored. With three
    // tables, two aliases and one abbreviation, two aliases are made, and the second gets a null
    // abbreviation.
    for (size_t i = 0; i < std::min(asTables.size(), asAliases.size()); ++i)
        __xAddAlias(asTables[i].pszGet(), asAliases[i].pszGet(),
                    i < asAbbreviations.size() ? asAbbreviations[i].pszGet() : nullptr);
}

// All checks come before the registry is changed, so a refused alias leaves no trace of itself.
// Aliases made earlier by the same command remain.
void CTableManager::__xAddAlias(Text pszTable, Text pszAlias, Text pszAbbreviation) {
    // A name is in use when it is a table or a query of the project. The same test serves twice:
    // the original must satisfy it, and the alias and its abbreviation must not.
    const auto bTaken = [&](Text pszName) { return bTableNameExists(pszName) || s_bIsProjectQuery(pszName); };

    // Applies to a query that is open at this moment, while there is virtual machine data. A query
    // of the project is exempt, because its name is known independently of the access.
    const CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszTable);
    if (pclAccess && pclAccess->vbQuery() && gpclVXManager->piGetVMData() && !s_bIsProjectQuery(pszTable))
        xThrowError(family::TableManager, 42, err::AliasOnQuery, pszTable);
    if (std::strlen(pszAlias) > MaxAliasLength) xThrowError(family::TableManager, 43, err::AliasTooLong, pszAlias);
    if (!bTaken(pszTable)) xThrowError(family::TableManager, 44, err::FileUnknown, pszTable);
    if (bTaken(pszAlias)) xThrowError(family::TableManager, 45, err::AliasNameTaken, pszAlias);
    if (!bIsEmptyName(pszAbbreviation) && bTaken(pszAbbreviation))
        xThrowError(family::TableManager, 46, err::AbbreviationTaken, pszAbbreviation);

    const bool bXML =
        bTableNameExists(pszTable) && bIsXML(ConnectionRef::Adopt(xpclGetNAVXConnectionDescription(pszTable)).get());
    // The original is stored under its full name, even when the program gave an abbreviation, so
    // that later searches by original compare full names.
    m_clAliases.xInsert(pszAlias, pszAbbreviation, CTString(__pszUnabbreviated(pszTable)).pszGet());
    // Outside XML the alias gets its own name as physical name, so it does not take the physical
    // name of its original. An XML alias has been declared to the driver instead.
    if (!bXML) xVChangeNom(pszAlias, pszAlias);
}

// Closes every alias and, for XML connections, tells the driver one alias at a time. The registry
// is emptied only after the loop, since the loop walks it and looks up the originals in it.
void CTableManager::__xCancelAllAliases() {
    for (const CHashAliasName::stAlias& stAlias : m_clAliases.astGetAliases()) {
        const Text pszAlias = stAlias.sAlias.c_str();
        // The original may be a query of the project, or a declaration that is gone.
        const bool bDescribed = bTableNameExists(pszGetOriginalName(pszAlias));
        const auto pclConnection =
            ConnectionRef::Adopt(bDescribed ? xpclGetNAVXConnectionDescription(pszAlias) : nullptr);
        Descriptions apclDescs;
        if (bIsXML(pclConnection.get()))
            apclDescs.push_back(CRef<CTableDesc>::Share(xpclGetTableDesc(pszGetOriginalName(pszAlias))));
        bCloseDataSource(pszAlias);
        __xAnnuleAliasXML(pclConnection.get(), pszAlias, apclDescs);
    }
    m_clAliases.CancelAll();
}

// Closes the data sources of the aliases whose original is pszTable. The table's own access and
// the registry are left alone.
void CTableManager::__CloseAllTableAlias(Text pszTable) {
    for (const CHashAliasName::stAlias& stAlias : m_clAliases.astGetAliases())
        if (STR_nCmpLogiqueAnsiFast(stAlias.sOriginal.c_str(), pszTable) == 0) bCloseDataSource(stAlias.sAlias.c_str());
}

void CTableManager::xVAnnuleAlias(Text pszAliases) {
    // Copied because closing an access in the loop may free the text of the last used name, and
    // the whole list is still needed for the driver at the end.
    const CTString sAliases = __xpszNameOrLastUsed(pszAliases);
    const std::vector<CTString> asAliases = xasSplit(sAliases.pszGet());
    const bool bFirstExists = !asAliases.empty() && bTableNameExists(asAliases[0].pszGet());
    // As in xVAlias, the first name decides for the whole list whether the XML driver must be
    // told.
    const auto pclConnection =
        ConnectionRef::Adopt(bFirstExists ? xpclGetNAVXConnectionDescription(asAliases[0].pszGet()) : nullptr);

    Descriptions apclDescs;
    for (const CTString& sAlias : asAliases) {
        const Text pszAlias = sAlias.pszGet();
        // An unknown name stops the command here, when the aliases before it in the list have
        // already been cancelled.
        if (!m_clAliases.pstGetAlias(pszAlias)) xThrowError(family::TableManager, 47, err::NotAnAlias, pszAlias);
        __bCloseDataAccess(__pszUnabbreviated(pszAlias));
        if (CNAVXConnection* pclServer = bTableNameExists(pszAlias) ? xpclGetVXServer(pszAlias, true) : nullptr) {
            CSerialiseClientServeur clBody;
            pclServer->xdwCheck(
                pclServer->pclGetVXClient()->dwVAnnuleAlias(pclServer, __nGetContextID(), pszAlias, &clBody), &clBody);
        }
        // The description is collected while the alias is still registered. After xCancel,
        // pszGetOriginalName would return the alias itself and not its table.
        if (bIsXML(pclConnection.get()))
            apclDescs.push_back(CRef<CTableDesc>::Share(__pclGetTableDesc(pszGetOriginalName(pszAlias))));
        m_clAliases.xCancel(pszAlias);
    }
    __xAnnuleAliasXML(pclConnection.get(), sAliases.pszGet(), apclDescs);
}

void CTableManager::__xAnnuleAliasXML(ConnectionDesc* pclConnection, Text pszAliases, const Descriptions& apclDescs) {
    if (!bIsXML(pclConnection)) return;
    xAskXMLDriver(pclConnection, __nGetContextID(), apclDescs,
                  [&](INAAlias& iAliases, INAContext* piContext, INAAlias::Descriptions apiDescs) {
                      return iAliases.bCancelAliases(piContext, pclConnection, pszAliases, apiDescs);
                  });
}

// Several aliases may share one client, and the request covers the whole context, so each client
// is collected once. Three aliases on two connections of the same client lead to a single request.
void CTableManager::CancelAllAliasCS() {
    std::vector<CVXClient*> apclClients;
    for (const CHashAliasName::stAlias& stAlias : m_clAliases.astGetAliases()) {
        const Text pszAlias = stAlias.sAlias.c_str();
        const CNAVXConnection* pclServer = bTableNameExists(pszAlias) ? xpclGetVXServer(pszAlias, true) : nullptr;
        if (pclServer && std::ranges::count(apclClients, pclServer->pclGetVXClient()) == 0)
            apclClients.push_back(pclServer->pclGetVXClient());
    }
    for (CVXClient* pclClient : apclClients) {
        CSerialiseClientServeur clBody;
        // Only clients were kept, not connections, so the body does the check itself with the
        // client and its server name.
        clBody.xdwCheck(pclClient->dwCancelAllAlias(__nGetContextID(), &clBody), pclClient,
                        pclClient->pszGetOriginalServerName());
    }
}

// Lets an alias open with the password given for its original. A password that the program set on
// the alias itself takes precedence.
void CTableManager::xSetOriginalPasswordInAlias(CDataAccessParameters* pclParameters) {
    const Text pszName = pclParameters->pszGetTableName();
    const Text pszOriginal = pszGetOriginalName(pszName);
    // Compares pointers, not characters. That is enough because pszGetOriginalName returns the
    // pointer it was given when the name is no alias.
    if (pszOriginal == pszName || pclParameters->bUserDefinedPassword()) return;
    const CDataAccessParameters* pclOriginal = xpclGetDataAccessParameters(pszOriginal, nullptr, false, true);
    if (pclOriginal && pclOriginal->pszGetPassword())
        pclParameters->xSetPassword(pclOriginal->pszGetPassword(), false, true);
}

// ---- Changing places

void CTableManager::xVChangeRep(Text pszTable, Text pszDirectory) {
    // With a name for all tables the general directory changes; otherwise only that table's own.
    // Either way the accesses concerned are closed first, so the next opening uses the new place.
    if (bIsAllName(pszTable)) {
        __CloseAllDataAccess();
        return _xChangeRepAll(pszDirectory);
    }
    const CTString sTable = __xpszNameOrLastUsed(pszTable);  // may be the text of the access that closes
    __bCloseDataAccess(sTable.pszGet());
    if (bTableNameExists(sTable.pszGet()) && _bIsTypeNative(sTable.pszGet(), nullptr, true, false))
        xVConnecteNA(sTable.pszGet(), nullptr, nullptr, pszDirectory, nullptr, eACCESS::None, nullptr, 0);
    xpclGetDataAccessParameters(sTable.pszGet(), nullptr, true, true)->xSetDirectory(pszDirectory, true);
}

// The directory becomes the general one, and each table's own directory is cleared. Without the
// clearing, a table that had its own directory would keep it, since pszGetChangedDirectory looks
// there first.
void CTableManager::_xChangeRepAll(Text pszDirectory) {
    m_clDefaultParameters.xSetDirectory(pszDirectory, true);
    for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters())
        pclParameters->xSetDirectory(nullptr, true);
}

void CTableManager::xVChangeLocalisation(Text pszTable, uint32_t dwKind, uint32_t nValues, const CAny* pclValues) {
    if (bIsAllName(pszTable)) {
        __CloseAllDataAccess();
        return _xChangeLocationAll(dwKind, nValues, pclValues);
    }
    const CTString sTable = __xpszNameOrLastUsed(pszTable);
    __bCloseDataAccess(sTable.pszGet());
    xpclGetDataAccessParameters(sTable.pszGet(), nullptr, true, true)->xSetLocation(dwKind, nValues, pclValues);
}

// Unlike the directory, the location is written into the parameters of each table as well as into
// the general ones, so no table depends on a fallback here.
void CTableManager::_xChangeLocationAll(uint32_t dwKind, uint32_t nValues, const CAny* pclValues) {
    m_clDefaultParameters.xSetLocation(dwKind, nValues, pclValues);
    for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters())
        pclParameters->xSetLocation(dwKind, nValues, pclValues);
}

void CTableManager::xVChangeNom(Text pszTable, Text pszPhysicalName) {
    xpclGetDataAccessParameters(pszTable, nullptr, true, true)->xSetPhysicalName(pszPhysicalName);
}

// Only the name that is searched for has its slashes unified. The replacement is stored as given,
// and GetSubstDirectory converts the final path.
void CTableManager::VSubstRep(Text pszName, Text pszDirectory) {
    __AssociateName(&m_clSubstDirectories, sWithSlashes(pszName).pszGet(), pszDirectory);
}

// An empty value removes the substitution of the name, which is how a program undoes an earlier
// one.
void CTableManager::__AssociateName(CHashFileName* pclSubstitutions, Text pszName, Text pszValue) {
    if (bIsEmptyName(pszValue))
        pclSubstitutions->xCancel(pszName);
    else
        pclSubstitutions->xInsert(pszName, pszValue);
}

// ---- Reading places

const char* CTableManager::pszGetChangedDirectory(Text pszTable, Text pszDefault) {
    // The search goes from the particular to the general: the table's own directory, then the one
    // set for all tables, then the caller's default. A table without parameters of its own simply
    // moves on to the next step.
    const CDataAccessParameters* pclOwn = xpclGetDataAccessParameters(pszTable, nullptr, false, true);
    if (pclOwn && pclOwn->pszGetDirectory()) return pclOwn->pszGetDirectory();
    const Text pszGeneral = m_clDefaultParameters.pszGetDirectory();
    return pszGeneral ? pszGeneral : pszDefault;
}

const char* CTableManager::pszGetChangeName(Text pszTable, Text pszDefault) {
    const Text pszChanged = xpclGetDataAccessParameters(pszTable, nullptr, true, true)->pszGetPhysicalName();
    return pszChanged ? pszChanged : pszDefault;
}

const char* CTableManager::pszGetSubstDir(Text pszDirectory) {
    // The fallback is the caller's text and not the converted copy, because that copy is destroyed
    // at the end of this statement and a pointer to it would dangle.
    return m_clSubstDirectories.pzSearch(sWithSlashes(pszDirectory).pszGet(), pszDirectory);
}

// Two steps in a fixed order: first the directory that the program chose for the table, then its
// substitution. A directory set by xVChangeRep is therefore itself open to substitution.
void CTableManager::GetDirectory(Text pszTable, Text pszDirectory, Text pszMainDirectory, char* pszPath) {
    GetSubstDirectory(pszTable, pszGetChangedDirectory(pszTable, pszDirectory), pszMainDirectory, pszPath);
}

void CTableManager::GetSubstDirectory(Text, Text pszDirectory, Text pszMainDirectory, char* pszPath) {
    // An empty directory is looked up as ".", so a substitution declared for "." also applies to
    // tables that have no directory.
    const auto pszSubstitute = [&](Text pszText) { return pszGetSubstDir(bIsEmptyName(pszText) ? "." : pszText); };
    // With the marker in the text, the main directory is what gets substituted, and the result is
    // then merged into the directory. Without it, or with a null directory, the directory itself
    // is substituted. pszPath must have room for PathBufferSize characters.
    if (pszDirectory && std::strstr(pszDirectory, gszMainDirectoryMarker))
        VXMISC_ChangeWhithSubstDir(pszDirectory, pszSubstitute(pszMainDirectory), pszPath);
    else
        STR_nCopy(pszPath, PathBufferSize, pszSubstitute(pszDirectory));
    CDiskFile::pszBackSlash2Slash(pszPath);
}
