// What a native driver tells of its tables, and the declaration of a table that lies outside the analysis.
#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "component/InformationDLL.h"
#include "context/Context.h"
#include "items/Item.h"
#include "native/NAVXConnection.h"
#include "native/NativeCall.h"
#include "storage/VXError.h"
#include "tablemanager/DescriptionArray.h"
#include "tablemanager/Registries.h"
#include "values/Any.h"

namespace {

// Options that have no entry in the table are dropped. For example, listopt::View |
// listopt::Sorted gives driverlist::Views | driverlist::Sorted.
uint32_t dwDriverFlags(uint32_t dwOptions) {
    constexpr std::pair<uint32_t, uint32_t> astFlags[] = {
        {listopt::Table, driverlist::Tables},
        {listopt::View, driverlist::Views},
        {listopt::SystemTable, driverlist::SystemTables},
        {listopt::StoredProcedure, driverlist::StoredProcedures},
        {listopt::Sorted, driverlist::Sorted},
        {listopt::Detail, driverlist::Detail},
        {listopt::DetailPlus, driverlist::DetailPlus},
    };
    // The default applies only when no option at all is given: 0 asks for tables, while
    // listopt::Sorted alone gives driverlist::Sorted without driverlist::Tables.
    uint32_t dwFlags = dwOptions == 0 ? driverlist::Tables : 0;
    for (const auto& [dwOption, dwFlag] : astFlags)
        if (dwOptions & dwOption) dwFlags |= dwFlag;
    return dwFlags;
}

// An empty answer, or one that cannot be cast to text, gives an empty string rather than an error,
// so the listing methods have a string to hand back whatever the driver put there. The cast works
// on the answer itself, hence the non-const reference.
char* xpszTextOf(CAny& clAnswer) {
    const char* pszText = nullptr;
    if (!clAnswer.bIsEmpty() && !result::bFailed(clAnswer.nCastTo(type::AnsiString))) clAnswer.nGetPCXSTR(&pszText);
    return STR_xpszCreate(pszText ? pszText : "");
}

/// The earlier drivers of four providers cannot say whether a table exists.
bool bTellsExistence(ePROVIDER eProvider) {
    // The versions compared here are globals read at the time of the call, so the driver has to be
    // loaded first. OLE DB tells from 3 on, the other three from 2 on; a provider that is not
    // named is taken to be able to tell.
    switch (eProvider) {
    case ePROVIDER::None:
    case ePROVIDER::Local:
    case ePROVIDER::Server: return false;
    case ePROVIDER::OleDb: return gnIDOLEDB > 2;
    case ePROVIDER::Oracle: return gnIDORA > 1;
    case ePROVIDER::SQLServer: return gnIDSQLS > 1;
    case ePROVIDER::AS400: return gnIDAS400 > 1;
    default: return true;
    }
}

}  // namespace

void CTableManager::xVListeFichierNA(char** ppszList, Text pszSource, Text pszUser, Text pszPassword, Text pszProvider,
                                     eACCESS eAccess, uint32_t dwOptions) {
    // The reference taken here keeps the new description alive for the whole call and frees it
    // afterwards, also when the driver call throws.
    const auto pclConnection = CRef<ConnectionDesc>::Share(
        __xpclNewNAConnectionDesc(pszUser, pszPassword, pszSource, nullptr, pszProvider, eAccess, nullptr, 0));
    xVListeFichierNA(ppszList, pclConnection.get(), dwOptions);
}

void CTableManager::xVListeFichierNA(char** ppszList, ConnectionDesc* pclConnection, uint32_t dwOptions) {
    const CNativeCall clDriver(pclConnection, __nGetContextID());
    CAny clAnswer;
    clDriver.xCheck(clDriver->bListTables(&clAnswer, pclConnection, dwDriverFlags(dwOptions)));
    *ppszList = xpszTextOf(clAnswer);
}

void CTableManager::xVListeLiaisonNA(char** ppszList, Text pszFile, ConnectionDesc* pclConnection, uint32_t dwOptions) {
    const CNativeCall clDriver(pclConnection, __nGetContextID());
    // The version is tested before bListLinks is called, so a driver older than LinkList ends in
    // DriverTooOld and is not asked.
    if (clDriver->nGetVersion() < driverversion::LinkList)
        xThrowError(family::TableManager, 84, err::DriverTooOld, pclConnection->pszGetConnectionProvider());
    // The driver receives a description only when the name is known to this manager. For an empty
    // or unknown name it gets null and has to work from pszFile alone.
    const auto pclDesc = CRef<CTableDesc>::Share(
        !bIsEmptyName(pszFile) && bTableNameExists(pszFile) ? xpclGetTableDesc(pszFile) : nullptr);
    CAny clAnswer;
    clDriver.xCheck(clDriver->bListLinks(&clAnswer, pclConnection, pszFile, pclDesc.get(), dwDriverFlags(dwOptions)));
    *ppszList = xpszTextOf(clAnswer);
}

void CTableManager::xSQLFormatColonne(char** ppszResult, Text pszConnection, uint32_t dwOptions) {
    // With true as second argument an unknown name throws ConnectionUnknown, so the overload below
    // does not receive a null description.
    const auto pclConnection = CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(pszConnection, true));
    xSQLFormatColonne(ppszResult, pclConnection.get(), dwOptions);
}

void CTableManager::xSQLFormatColonne(char** ppszResult, ConnectionDesc* pclConnection, uint32_t dwOptions) {
    const CNativeCall clDriver(pclConnection, __nGetContextID());
    CAny clAnswer;
    clDriver.xCheck(clDriver->bGetColumnFormats(&clAnswer, pclConnection, dwOptions));
    *ppszResult = xpszTextOf(clAnswer);
}

bool CTableManager::xbVFichierExisteNA(Text pszTable, ConnectionDesc* pclConnection) {
    const ePROVIDER eProvider = pclConnection->eGetProvider();
    // A provider with no native DLL number answers false before any attempt to load a driver.
    if (CVXManager::nGetNumNativeDll(eProvider) < 0) return false;
    const CNativeCall clDriver(pclConnection, __nGetContextID());  // its identifier is only known once it is loaded
    bool bExists = false;
    // When the driver cannot tell, the question is skipped and false is returned. A false result
    // therefore means "not known to exist", not "certainly absent".
    if (bTellsExistence(eProvider)) clDriver.xCheck(clDriver->bTableExists(&bExists, pclConnection, pszTable));
    return bExists;
}

CTableDesc* CTableManager::xpclGetNewTableDescFromNativeAccess(Text pszTable, ConnectionDesc* pclConnection) {
    const CNativeCall clDriver(pclConnection, __nGetContextID());
    INADataSourceDescription* piSource = clDriver->piGetTableDescription(pclConnection, pszTable);
    clDriver.xCheck(piSource != nullptr);
    // Declared after the check, so a null source is not released; from here on the source is given
    // back on return and on a throw alike.
    const ScopeExit clRelease([piSource] { piSource->nExternalRelease(); });
    return CTableDesc::xpclGetTableDesc(piSource, pclConnection, nullptr);
}

CDataAccess* CTableManager::xpclVDeclareExterne(Text pszPath, Text pszName, Text pszConnection) {
    const auto pclConnection = CRef<ConnectionDesc>::Share(
        bIsEmptyName(pszConnection) ? nullptr : xpclGetNewConnexionDescription(pszConnection, true));
    // No connection name, or a local one, means the file is described from the file itself. Other
    // providers, servers included, go through _xVDeclareExterneNA, and the access is then looked
    // up by its new name.
    if (!pclConnection || pclConnection->eGetProvider() == ePROVIDER::Local)
        return xpclGetDataAccessFromExternalTableDesc(pszPath, pszName, nullptr, true);
    _xVDeclareExterneNA(pszPath, pszName, pclConnection.get());
    return m_pclContext->xpclGetUserDataAccess(pszName, eOPENTIME::Never);
}

void CTableManager::xVDeclareExterneNA(Text pszPath, Text pszName, Text pszSource, Text pszUser, Text pszPassword,
                                       Text pszProvider, eACCESS eAccess) {
    const auto pclConnection = CRef<ConnectionDesc>::Share(
        __xpclNewNAConnectionDesc(pszUser, pszPassword, pszSource, nullptr, pszProvider, eAccess, nullptr, 0));
    // This variant builds its connection from loose values and refuses servers. A server is
    // reached through xpclVDeclareExterne, which takes the name of a described connection.
    if (pclConnection->eGetProvider() == ePROVIDER::Server) xThrowError(family::TableManager, 85, err::ServerNotNative);
    _xVDeclareExterneNA(pszPath, pszName, pclConnection.get());
}

void CTableManager::_xVDeclareExterneNA(Text pszPath, Text pszName, ConnectionDesc* pclConnection) {
    // Both name checks come before any driver or server is asked, so a refused name leaves nothing
    // to undo.
    if (!bValidLogicalTableNameSyntax(pszName))
        xThrowError(family::TableManager, 86, err::InvalidLogicalName, pszName ? pszName : "");
    xVerifyDescriptionDoesNotExist(pszName);

    if (pclConnection->eGetProvider() != ePROVIDER::Server) {
        const auto pclDesc = CRef<CTableDesc>::Share(xpclGetNewTableDescFromNativeAccess(pszPath, pclConnection));
        pclDesc->xSetLogicalName(pszName);
        // An XML description keeps the physical name that the driver gave it; for the other
        // providers the physical name becomes the logical one.
        if (pclConnection->eGetProvider() != ePROVIDER::XML) {
            pclDesc->xSetDBTableName(pclDesc->pszGetDBTableName());  // it would otherwise follow the physical name
            pclDesc->xSetPhysicalName(pszName);
        }
        for (uint32_t nItem = 0; nItem < pclDesc->nGetNumItems(); ++nItem)
            if (CItem* pclItem = pclDesc->pclGetItem(nItem)) pclItem->xSetSource(pszName, nullptr);
        // Kept first, since only a known name takes settings.
        xKeepTableDesc(pclDesc.get());
        // Armed only once the description is kept. If a later step throws, the description is
        // cancelled, and the name can be declared again without being refused by
        // xVerifyDescriptionDoesNotExist.
        const ScopeFail clUndo([&] { bCancelDescription(pszName); });
        xVChangeRep(pszName, nullptr);
        return _xVChangeConnexion(pszName, pclConnection);
    }

    CNAVXConnection* pclServer = xpclGetConnection(pclConnection, true, true);
    CVXClient* pclClient = pclServer->pclGetVXClient();
    // Settings may exist before the name is declared, so a password given earlier is sent along.
    // No settings are created here, and null is sent when there are none.
    const CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszName, nullptr, false, false);
    CSerialiseClientServeur clBody;
    // The same body carries the server's answer and is handed to xdwCheck, so it is deserialised
    // only after the check has passed.
    pclServer->xdwCheck(pclClient->dwVDeclareExterne(pclServer, __nGetContextID(), pszPath, pszName,
                                                     pclParameters ? pclParameters->pszGetPassword() : nullptr,
                                                     pclConnection->pszGetName(), &clBody),
                        &clBody);
    clBody.bDeserialisation();
    const auto pclDesc = CRef<CTableDesc>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
        clBody.pclGetRZBufferPartie(0, true), pclClient, 0));
    pclDesc->xSetLogicalName(pszName);
    xVDecritFichier(pclDesc.get());
    const ScopeFail clUndo([&] { bCancelDescription(pszName); });
    // The connection has to change before the directory is set, because changing it clears the
    // directory of the parameters.
    _xVChangeConnexion(pszName, pclConnection);

    char szDirectory[PathBufferSize];
    CDiskFile::SplitPath(pszPath ? pszPath : "", szDirectory, nullptr, nullptr);
    // A path without a directory part leaves szDirectory empty and is stored as ".": "CUSTOMER"
    // gives ".". Parameters are created if the name has none yet.
    xpclGetDataAccessParameters(pszName, nullptr, true, true)->xSetDirectory(*szDirectory ? szDirectory : ".", true);
    // The access is obtained while clUndo is still armed, so a failure here cancels the new
    // description as well.
    xpclGetUserDataAccess(pszName);
}
