// What a name stands for, and the properties of the objects that the program names.
#include <cstring>

#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "host/PropertyNumbers.h"
#include "host/VM.h"
#include "items/ItemData.h"
#include "items/Link.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/TableVX.h"
#include "values/Any.h"

namespace {

// An unknown name is reported as false with no error set, which lets a caller tell it from a real
// failure. A null pclError is accepted.
bool bNoSuchObject(CXError* pclError) {
    if (pclError && pclError->bIsError()) pclError->RAZ();
    return false;
}

/// Inside a `catch (...)`.
bool bFailWithCurrentException(uint32_t nSite, CXError* pclError) {
    CXError clError = clErrorOfCurrentException(family::TableManager, nSite);
    __nTransformUserErrorCodeForUser(&clError);
    return bSetErrorForKL_And_RetFALSE(&clError, pclError);
}

}  // namespace

// ---- Names

bool CTableManager::bValidLogicalTableNameSyntax(Text pszName) {
    const auto bBlank = [](char c) { return c == ' ' || c == '\t'; };
    // Blanks are refused at both ends only: "My table" passes, " table" does not. The empty test
    // must come first, since the last character is read at length minus one.
    return !bIsEmptyName(pszName) && !bBlank(pszName[0]) && !bBlank(pszName[std::strlen(pszName) - 1]);
}

int32_t CTableManager::nGetNewSnapshotId() {
    // The section is held over the whole search, so two threads cannot be given the same number.
    // It is entered again inside bTableNameExists.
    const CCriticalScope clSection(*this);
    // Numbers whose text is already a table name are skipped: after 4, if "5" exists, the result
    // is 6.
    do ++m_nLastSnapshotId;
    while (bTableNameExists(CTStringFormat("%d", m_nLastSnapshotId).pszGet()));
    return m_nLastSnapshotId;
}

bool CTableManager::s_bIsProjectQuery(Text pszName) {
    IVMData* piVMData = gpclVXManager->piGetVMData();
    return piVMData && piVMData->dwGetNameKind(pszName) == namekind::Query;
}

// Looks at the opened accesses first, then at the analysis and the descriptions made by the
// program. The section covers those last two.
bool CTableManager::bTableNameExists(Text pszName) {
    if (bIsEmptyName(pszName)) return false;
    if (pclGetUserDataAccessIfOpened(pszName)) return true;
    const CCriticalScope clSection(*this);
    const Text pszOriginal = __pszUnabbreviated(pszGetOriginalName(pszName));
    return (m_pclAnalysis && m_pclAnalysis->bTableNameExists(pszOriginal)) ||
           m_clTableDescs.pclGetTableDesc(pszOriginal);
}

// Adds the queries of the project to what the other form knows, and tells the kind. *peKind is
// written only when the result is true.
bool CTableManager::bTableNameExists(Text pszName, eVXOBJECTTYPE* peKind) {
    if (const CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszName)) {
        *peKind = pclAccess->vbQuery()      ? eVXOBJECTTYPE::Query
                  : pclAccess->vbSnapShot() ? eVXOBJECTTYPE::ResultSet
                                            : eVXOBJECTTYPE::DataAccess;
        return true;
    }
    if (bTableNameExists(pszName)) {
        *peKind = eVXOBJECTTYPE::DataAccess;
        return true;
    }
    if (bIsEmptyName(pszName)) return false;
    IVM* piVM = __piGetVM();
    const Text pszOriginal = pszGetOriginalName(pszName);
    // The virtual machine of this context decides when there is one; without it the question goes
    // to the data of the global manager.
    if (piVM ? piVM->dwGetNameKind(pszOriginal) != namekind::Query : !s_bIsProjectQuery(pszOriginal)) return false;
    *peKind = eVXOBJECTTYPE::Query;
    return true;
}

bool CTableManager::vSQL_bExistingQueryOrSnapShot(Text pszName) {
    const IDataAccess* piAccess = pclGetUserDataAccessIfOpened(pszName);
    // Queries that are declared but not opened count too. An opened access of the same name hides
    // the declared one, and a null name is not looked up here.
    if (!piAccess && pszName) piAccess = static_cast<IDataAccess*>(m_clSQLDeclaredAccesses.pGetElement(pszName));
    return piAccess && (piAccess->vbQuery() || piAccess->vbSnapShot());
}

bool CTableManager::bItemNameExists(Text pszTable, Text pszItem) {
    return bTableNameExists(pszTable) && xbItemInTable(pszTable, pszItem);
}

// Asks three sources in turn: the opened access, the program's description, then the analysis. The
// table itself is not checked here, which is why bItemNameExists does so first.
bool CTableManager::xbItemInTable(Text pszTable, Text pszItem) {
    if (bIsEmptyName(pszItem)) return false;
    const CCriticalScope clSection(*this);
    // The access may be on a file that has more items than the program describes.
    const CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszTable);
    if (pclAccess && pclAccess->pclGetItemData(pszItem)) return true;
    const Text pszOriginal = __pszUnabbreviated(pszGetOriginalName(pszTable));
    // A description found here has the last word: if it lacks the item, the analysis is not asked.
    if (const CTableDesc* pclDesc = m_clTableDescs.pclGetTableDesc(pszOriginal)) return pclDesc->pclGetItem(pszItem);
    // An opened access without a description is also final, so a missing analysis is an error only
    // when there is no access either.
    if (pclAccess) return false;
    if (!m_pclAnalysis) xThrowError(family::TableManager, 50, err::NoAnalysisForItem);
    return m_pclAnalysis->xbItemInTable(pszOriginal, pszItem);
}

bool CTableManager::bLinkNameExists(Text pszName) {
    if (bIsEmptyName(pszName)) return false;
    const CCriticalScope clSection(*this);
    if (__pclFindLink(CLink(pszName))) return true;
    CRZDInfoLiaison clRelation;
    // A hierarchical relation of the analysis does not count as a link, although the analysis
    // knows its name.
    return m_pclAnalysis && m_pclAnalysis->xbGetInfoLiaison(pszName, &clRelation) && !clRelation.bIsHierarchical();
}

bool CTableManager::bConnectionExists(Text pszName) {
    return !bIsEmptyName(pszName) &&
           (pclFindConnection(pszName) || (m_pclAnalysis && m_pclAnalysis->bConnectionExists(pszName)));
}

// Takes one of three routes: the server that holds the table, the native driver, or the local
// disk.
bool CTableManager::xbTableExistsOnDisk(Text pszTable) {
    pszTable = __xpszNameOrLastUsed(pszTable);
    if (CNAVXConnection* pclServer = xpclGetVXServer(pszTable, true)) {
        CSerialiseClientServeur clBody;
        const uint32_t dwResult =
            pclServer->pclGetVXClient()->dwTableExistsOnDisk(pclServer, __nGetContextID(), pszTable, &clBody);
        // Only the Done reply means that the table exists; another reply that xdwCheck lets
        // through gives false.
        return pclServer->xdwCheck(dwResult, &clBody) == reply::Done;
    }

    pszTable = __pszUnabbreviated(pszTable);
    const auto pclDesc = CRef<CTableDesc>::Share(xpclGetTableDesc(pszGetOriginalName(pszTable)));
    eDATATYPE eType = pclDesc->eGetType();
    CRef<ConnectionDesc> pclConnection;
    // May change both the type and the connection, so the choice of route below has to wait for
    // it.
    __xModifyTableType(&eType, &pclConnection, pszTable, pclDesc.get(), nullptr, eACCESS::None);
    if (eType == eDATATYPE::Native)
        return pclConnection &&
               xbVFichierExisteNA(pszGetChangeName(pszTable, pclDesc->pszGetDBTableName()), pclConnection.get());

    const CHeapPtr<char> pszPath(__xpszMakeFullTablePath(pszTable, pclDesc.get(), pclDesc->pszGetExtension(), eType));
    // A plain file is simply looked for on the disk. A table in a library, or one whose connection
    // was changed, needs the access parameters and goes through CTableVX.
    if (!pclDesc->bGetInLibrary() && !pclGetVChangeConnectionDesc(pszTable)) return CDiskFile::bExist(pszPath.get());
    return CTableVX::bExist(xpclGetDataAccessParameters(pszTable, nullptr, true, true), pszPath.get(), __piGetVM());
}

// The order of the tests settles a name that several objects share: table or query, then link,
// then connection.
eVXOBJECTTYPE CTableManager::eGetObjectType(Text pszName) {
    if (!pszName) return eVXOBJECTTYPE::None;
    CTString sTable;
    // A name with a dot can only be an item: "ORDERS.ID" is split into "ORDERS" and "ID", and if
    // that item is unknown the result is None without trying the other kinds.
    if (const Text pszItem = sTable.pszSetDebutPremier(pszName, '.'))
        return bItemNameExists(sTable.pszGet(), pszItem) ? eVXOBJECTTYPE::Item : eVXOBJECTTYPE::None;
    if (eVXOBJECTTYPE eKind; bTableNameExists(pszName, &eKind)) return eKind;
    if (bLinkNameExists(pszName)) return eVXOBJECTTYPE::Link;
    return bConnectionExists(pszName) ? eVXOBJECTTYPE::Connection : eVXOBJECTTYPE::None;
}

// ---- Properties

CItemData* CTableManager::__xpclGetNamedItem(Text pszName) {
    // The first dot splits the name, so "A.B.C" means item "B.C" of table "A". Without a dot the
    // result is null, and the callers go on to the other kinds of object.
    const Text pszDot = pszName ? std::strchr(pszName, '.') : nullptr;
    if (!pszDot) return nullptr;
    const CTString sTable(pszName, static_cast<int32_t>(pszDot - pszName));
    // Checked before the access is asked for, so that an unknown name gives null here and leaves
    // the callers free to try the next kind.
    if (!bItemNameExists(sTable.pszGet(), pszDot + 1)) return nullptr;
    return xpclGetUserDataAccess(sTable.pszGet())->xpclGetItemData(pszDot + 1);
}

// The try block covers the whole body, so an exception from any lookup becomes a false result with
// pclError filled. Kinds are tried in the order item, table, link, connection.
bool CTableManager::bSetObjectProperty(Text pszName, int32_t nIndex, int32_t nProperty, const CAny* pclValue,
                                       CXError* pclError) try {
    if (CItemData* pclItem = __xpclGetNamedItem(pszName))
        return pclItem->bSetProperty(nIndex, nProperty, pclValue, pclError);
    if (bTableNameExists(pszName)) return xpclGetUserDataAccess(pszName)->bSetProperty(nProperty, pclValue, pclError);
    if (bLinkNameExists(pszName))
        return __xpclGetLink(pszName, true)->bSetProperty(nIndex, nProperty, pclValue, pclError);
    if (!bConnectionExists(pszName)) return bNoSuchObject(pclError);
    // The reference is kept in a variable because the context works on the raw pointer during the
    // next call.
    const auto pclConnection = CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(pszName, true));
    return m_pclContext->bSetConnectionProperty(pclConnection.get(), nProperty, pclValue, pclError);
} catch (...) {
    return bFailWithCurrentException(51, pclError);
}

bool CTableManager::bGetObjectProperty(Text pszName, int32_t nIndex, int32_t nProperty, CAny* pclValue,
                                       CXError* pclError) try {
    if (CItemData* pclItem = __xpclGetNamedItem(pszName))
        return pclItem->bGetProperty(nIndex, nProperty, pclValue, pclError);

    // A query of the project that has been run has the other properties of a table.
    const bool bTable = bTableNameExists(pszName);
    // Two cases enter here: a project query that is not known as a table, and the SQL code of one
    // that is. Before a run, the SQL code is answered and another property throws; after a run,
    // the other properties go on to the table branch below.
    if ((!bTable || nProperty == prop::SQLCode) && !bIsEmptyName(pszName) && s_bIsProjectQuery(pszName)) {
        if (nProperty != prop::SQLCode) xThrowError(family::TableManager, 52, err::FilePropertyNotWritable, pszName);
        char szShortName[PathBufferSize];
        char* pszCode = nullptr;
        m_pclContext->xGetOriginalSQLCodeFromRZR(pszName, szShortName, &pszCode);
        // The code arrives in a heap block that this method must free. The temporary owner does so
        // at the end of the statement, after the value has been set.
        pclValue->SetText(CHeapPtr<char>(pszCode).get());
        return true;
    }

    if (bTable) return __xbGetTableProperty(pszName, nIndex, nProperty, pclValue, pclError);
    if (bLinkNameExists(pszName))
        return __xpclGetLink(pszName, true)->bGetProperty(nIndex, nProperty, pclValue, pclError);
    if (!bConnectionExists(pszName)) return bNoSuchObject(pclError);
    return CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(pszName, true))
        ->bGetProperty(nIndex, nProperty, pclValue, pclError);
} catch (...) {
    return bFailWithCurrentException(53, pclError);
}

// The first three are answered without touching the file or its server.
bool CTableManager::__xbGetTableProperty(Text pszName, int32_t nIndex, int32_t nProperty, CAny* pclValue,
                                         CXError* pclError) {
    // These two come from the description, so they are answered even when no access is open.
    if (nProperty == prop::DescribedPhysicalName || nProperty == prop::DescribedDirectory)
        return xpclGetTableDesc(pszGetOriginalName(pszName))->bGetProperty(nIndex, nProperty, pclValue, pclError);
    if (nProperty != prop::Connection)
        return xpclGetUserDataAccess(pszName)->bGetProperty(nProperty, pclValue, pclError);
    const auto pclConnection = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pszName));
    // A table without a connection is a normal case: the answer is an empty text and true.
    pclValue->SetText(pclConnection ? pclConnection->pszGetName() : "");
    return true;
}
