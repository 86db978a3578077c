// Starting, stopping and watching a database server, deleting its databases, acting on its clients, and the
// procedures that answer its calls. Starting and watching go to the server manager of the server's host, through no
// database connection, so that they work while the server is stopped.
#include "access/DataAccess.h"
#include "base/StringFunctions.h"
#include "base/TString.h"
#include "client/Capabilities.h"
#include "client/ManagerCS.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "client/VXSocket.h"
#include "component/InformationDLL.h"
#include "context/Command.h"
#include "context/Context.h"
#include "host/Execution.h"
#include "host/VM.h"
#include "host/VMData.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

/// The states that the server manager tells, as the program reads them.
namespace serverstate {
// Also the value reported when the manager cannot be asked or gives an answer that bVEtatServeur
// does not recognise.
inline constexpr int32_t Unreachable = 0;
inline constexpr int32_t Running = 1;
inline constexpr int32_t Stopped = 2;
}  // namespace serverstate

// Null and "" count as the same absence of a text throughout this code.
bool bIsEmpty(const char* pszText) {
    return !pszText || !*pszText;
}

/// Sends a line to the manager of the host, about the server that the host and the name mean, and gives its answer.
CTString sAskManager(const char* pszCommand, const char* pszHost, const char* pszServer) {
    // Each call makes its own link to the manager, which ends with this object when the function
    // returns or throws.
    CManagerCS clManager;
    clManager.xConnect(pszHost);
    CTString sName;
    // The name is asked for after connecting, and the line below carries this resolved name and
    // not the text of the caller.
    clManager.xGetServerName(&sName, pszHost, pszServer);
    // For START and a server resolved as "main", the line sent is "START", a tab, "main", then a
    // carriage return and a line feed.
    CTString sLine = pszCommand;
    sLine.Add('\t');
    sLine.Add(sName.pszGet());
    sLine.Add("\r\n");
    clManager.xSend(sLine.pszGet());
    CTString sAnswer;
    clManager.xRecvAndCheckACK(&sAnswer);
    return sAnswer;
}

}  // namespace

// Asks the server to stop over its own connection, then takes down the local side. The order
// matters: the request needs the socket that is shut down afterwards.
bool CContext::bVArreteServeur(Text pszConnection) {
    return __bRunCommand([&] {
        // __xpclGetServer throws if the server lacks the function, so no request goes to a server
        // that cannot answer it.
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::StopServer, 95);
        CVXClient* pclClient = pclConnection->pclGetVXClient();
        CSerialiseClientServeur clBody;
        pclConnection->xdwCheck(pclClient->dwStopServer(pclConnection, &clBody), &clBody);
        // Reached only once xdwCheck has accepted the server's answer. The client may have no
        // socket left.
        if (CVXSocket* pclSocket = pclClient->pclGetVXSocket()) pclSocket->Shutdown();
        // Held in a string of its own, because the connections that lead to the description are
        // about to be closed.
        const CTString sAddress = pclConnection->pclGetConnectionDescription()->xpszGetIPServeurVX7();
        // Without an address only this connection can be closed; with one, the table manager
        // closes the connections to that address.
        if (bIsEmpty(sAddress.pszGet()))
            pclConnection->xClose();
        else
            m_clTableManager.xCloseConnectionCSFromIP(sAddress.pszGet());
    });
}

bool CContext::bVDemarreServeur(Text pszHost, Text pszServer) {
    // The answer of the manager is not used: a failure shows only as an exception from the
    // exchange.
    return __bRunCommand([&] { sAskManager("START", pszHost, pszServer); });
}

bool CContext::bVEtatServeur(int32_t* pnState, Text pszHost, Text pszServer) {
    *pnState = serverstate::Unreachable;
    return __bRunCommand([&] {
        *pnState = serverstate::Unreachable;
        CTString sHost = pszHost ? pszHost : "";
        // Without a server name, the first argument may be the name of a connection. If the table
        // manager knows it, the host comes from its description; otherwise the argument itself is
        // taken as the host.
        if (bIsEmpty(pszServer)) {
            const auto pclDescription = CRef<CNAVXConnectionDescription>::Share(
                m_clTableManager.xpclGetConnectionDescriptionCSIfExist(pszHost));
            if (pclDescription) sHost = pclDescription->pszGetConnectionDataBase();
        }
        const CTString sAnswer = sAskManager("STATUS", sHost.pszGet(), pszServer);
        // The whole answer has to match, apart from case: "status", a tab and "stopped" gives 2.
        // Anything else leaves the 0 set above.
        if (STR_nEmptyNullCompare(sAnswer.pszGet(), "STATUS\tSTOPPED", strmode::IgnoreCase) == 0)
            *pnState = serverstate::Stopped;
        else if (STR_nEmptyNullCompare(sAnswer.pszGet(), "STATUS\tRUNNING", strmode::IgnoreCase) == 0)
            *pnState = serverstate::Running;
    });
}

bool CContext::bVSupprimeBaseDeDonnees(Text pszConnection, Text pszDatabase) {
    // Options of 0 select the plain deletion request.
    return bVSupprimeBaseDeDonneesEx(pszConnection, pszDatabase, 0);
}

bool CContext::bVSupprimeBaseDeDonneesEx(Text pszConnection, Text pszDatabase, uint32_t dwOptions) {
    return __bRunCommand([&] {
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::DeleteDatabase, 105);
        const CNAVXConnectionDescription& clDescription = *pclConnection->pclGetConnectionDescription();
        // An empty name means the default database of the connection. The lambda captures by
        // reference, so this changes the method's own parameter.
        if (bIsEmpty(pszDatabase)) pszDatabase = clDescription.pszGetConnectionDefaultDataBase();
        // Still empty when the connection has no default database either; the deletion then stops
        // before anything is closed.
        if (bIsEmpty(pszDatabase))
            xThrowError(family::Context, 106, err::DatabaseNameMissing, clDescription.pszGetName());
        // Checked only when options are given, so a server without this function can still do a
        // plain deletion.
        if (dwOptions != 0)
            CTableManager::xRequireFunction(*pclConnection, eFONC_CS::DeletionOptions, family::Context, 89);
        // The name may point into the connection's description, so it is copied before the data
        // accesses are closed.
        const CTString sDatabase = pszDatabase;
        // The local data accesses on the database are closed before the server is asked to delete
        // it.
        __CloseDataAccessCSFromDataBaseName(pclConnection, sDatabase.pszGet());
        CVXClient* pclClient = pclConnection->pclGetVXClient();
        CSerialiseClientServeur clBody;
        // Options of 0 use the older, shorter request, and other values the extended one, whose
        // function was required above.
        pclConnection->xdwCheck(
            dwOptions == 0 ? pclClient->dwVSupprimeBDD(pclConnection, sDatabase.pszGet(), &clBody)
                           : pclClient->dwVSupprimeBDDEx(pclConnection, sDatabase.pszGet(), dwOptions, &clBody),
            &clBody);
    });
}

bool CContext::bVActionSurClient(Text pszConnection, uint32_t dwAction, uint32_t nValues, CAny* aclValues) {
    return __bRunCommand([&] {
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::ClientActions, 109);
        CSerialiseClientServeur clBody;
        // The body is opened, filled and ended before it is sent. The order of the parts counts:
        // client information first, then the values.
        clBody.InitSerialisation();
        clBody.AddPart([&](CRZBuffer& clPart) { m_clClientInfo.Serialize(&clPart); });
        // An array with its count forms a single part, whatever the number of values.
        clBody.AddPart([&](CRZBuffer& clPart) { CSerializeRPC::bSerializetabCAny(&clPart, nValues, aclValues); });
        clBody.bTermineSerialisation();
        pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwActionClient(pclConnection, dwAction, &clBody),
                                &clBody);
    });
}

// Registers the procedure that answers a server call. The call object is built first, so an
// unknown procedure is refused before the manager learns of it. An empty name skips the building
// and passes a null call on.
bool CContext::bVSurAppelServeur(uint32_t dwAction, IVM* piVM, Text pszProcedure) {
    return __bRunCommand([&] {
        IAppelMethode* piCall = nullptr;
        const bool bWebServer = CInformationDLL::ms_nCodeProduitExecution == setting::WebServerProduct;
        if (!bIsEmpty(pszProcedure)) {
            // Without a virtual machine the kind stays Unknown, so the name is treated as a
            // procedure; no call can then be built and one of the errors below is raised.
            const uint32_t dwKind = piVM ? piVM->dwGetNameKind(pszProcedure) : namekind::Unknown;
            const bool bWindow = dwKind == namekind::Window || dwKind == namekind::InternalWindow;
            // Outside a web server, the name of a window goes to the manager as a name only, with
            // a null call. On a web server even such a name has to give a call.
            if (bWebServer || !bWindow) {
                const STCallDescription stDescription{.pszName = pszProcedure};
                // The reason given by piBuildCall is dropped, since an error of this context is
                // raised in its place.
                CXError clIgnored;
                piCall = piVM ? piVM->piBuildCall(&stDescription, 0, &clIgnored) : nullptr;
                if (!piCall && bWebServer)
                    xThrowError(family::Context, 108, err::ServerCallProcedureUnknown, pszProcedure);
                if (!piCall) xThrowError(family::Context, 107, err::ProcedureUnknown, pszProcedure);
            }
        }
        gpclVXManager->VSurAppelServeur(dwAction, pszProcedure, piCall);
    });
}

// ---- The history of a record

bool CContext::bVDerniereModification(char** ppszResult, Text pszFile, Text pszKey, const CAny* pclValue, Text pszItems,
                                      uint32_t dwOptions) {
    // Null separators make the extended form use its defaults: a tab between fields, a carriage
    // return and line feed between lines.
    return bVDerniereModificationEx(ppszResult, pszFile, pszKey, pclValue, pszItems, dwOptions, nullptr, nullptr);
}

bool CContext::bVDerniereModificationEx(char** ppszResult, Text pszFile, Text pszKey, const CAny* pclValue,
                                        Text pszItems, uint32_t dwOptions, Text pszFieldSeparator,
                                        Text pszLineSeparator) {
    return __bRunForText(ppszResult, pszFile, shape::Full, [&](CCommand& clCommand) {
        // The history is collected here and copied to the caller only at the end, so an exception
        // during the search leaves no partial text in the result.
        CTString sHistory;
        clCommand.xclAccess(eOPENTIME::Write)
            .vxSearchHistory(&sHistory, pszKey, pclValue, pszItems, dwOptions,
                             bIsEmpty(pszFieldSeparator) ? "\t" : pszFieldSeparator,
                             bIsEmpty(pszLineSeparator) ? "\r\n" : pszLineSeparator);
        *ppszResult = STR_xpszCreate(sHistory.pszGet());
    });
}
