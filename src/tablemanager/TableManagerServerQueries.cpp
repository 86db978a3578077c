// Queries that a database server runs: the request with the query's files, and the result set or the counts that the
// server answers.
#include <cstring>
#include <vector>

#include "access/SnapShot.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/RZBuffer.h"
#include "base/Ref.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "base/TStringArray.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "client/VXClient.h"
#include "clientcache/SnapShotVXClient.h"
#include "context/Context.h"
#include "host/CommandeSql.h"
#include "host/RequeteManager.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

// Base of the numbers that tell the errors of this code apart. Each place adds its own offset, up
// to QuerySite + 8, which is 118, so a new one needs an offset not yet used.
constexpr uint32_t QuerySite = 110;
/// The counts with which a server query's result set is opened.
constexpr uint32_t TextQueryCount = 1000;
// Passed to xVCreeVue for compiled queries, while text queries pass the larger count.
constexpr uint32_t CompiledQueryCount = 100;
/// The query mode whose result writes each change to its file first: the server keeps it.
constexpr uint32_t WriteThroughMode = viewopt::WriteThrough;
/// An automatic identifier that a command query did not give.
constexpr uint64_t NoAutoId = ~uint64_t{0};

}  // namespace

// Runs a query given as text. The body goes out with the list of files and comes back holding the
// server's reply, which __xpclTakeQueryReplyCS then reads. Returns null when the server ran a
// command that has no result set.
CDataAccess* CTableManager::__xpclInitNewQueryCS(Text pszName, ConnectionDesc* pclConnection, uint32_t dwMode,
                                                 const CAUStringManip& clText, ICommandeSql* piCommand) {
    CSerialiseClientServeur clBody(0, 10000);
    std::vector<CRef<CNAVXConnection>> apclConnections;
    CRef<CNAVXConnection> pclSession;
    // A given connection is used as it is. Without one, pclSession stays empty until
    // __xCheckAndSerializeQuery chooses it from the files of the statement.
    if (pclConnection) pclSession = CRef<CNAVXConnection>::Share(xpclGetConnection(pclConnection, true, true));
    const uint32_t dwIdentifier = s_dwNextServerResultSetId();
    uint32_t dwResult = 0;
    {
        // Other threads use the manager while the server works.
        const CCriticalRelease clOutside(*this);
        clBody.InitSerialisation();
        // With a given connection the statement is not parsed and its files are not checked. The
        // part then holds a file count of 0 and the byte 1, where a checked query writes its real
        // count and the byte 0.
        if (!pclSession)
            __xCheckAndSerializeQuery(pszName, piCommand, &pclSession, clText, &apclConnections, &clBody);
        else
            clBody.AddPart([](CRZBuffer& clPart) { clPart << uint32_t{0} << uint8_t{1}; });
        clBody.bTermineSerialisation();
        CVXClient* pclClient = pclSession->pclGetVXClient();
        if (!pclClient) xThrowError(family::TableManager, QuerySite, err::ServerLinkFailed, pszName);
        // A server without this function takes the text as a plain string, so it is converted
        // first.
        if (pclSession->bIsFoncSupported(eFONC_CS::UnicodeQuery)) {
            dwResult = pclClient->dwVExecuteRequeteSQLSessionAU(pclSession.get(), __nGetContextID(), pszName,
                                                                static_cast<int32_t>(dwMode), clText, &clBody);
        } else {
            CTString sText;
            clText.Get(&sText);
            dwResult = pclClient->dwVExecuteRequeteSQLSession(pclSession.get(), __nGetContextID(), pszName,
                                                              static_cast<int32_t>(dwMode), sText.pszGet(), &clBody);
        }
    }
    // Runs after the block above has taken the manager's lock back. apclConnections is empty when
    // the caller gave the connection.
    return __xpclTakeQueryReplyCS(pclSession.get(), dwIdentifier, pszName, dwMode, &clText, dwResult, &clBody,
                                  apclConnections, TextQueryCount);
}

// Runs a query that is already compiled, with its parameter values in the body. The connection has
// to come from the caller, because no file list is built from which it could be chosen.
CDataAccess* CTableManager::__xpclInitNewQueryCompiledCS(Text pszName, ConnectionDesc* pclConnection, uint32_t dwMode,
                                                         CSimpleBuffer* pclCompiled, uint32_t nValues,
                                                         CAny* pclValues) {
    const auto pclSession = CRef<CNAVXConnection>::Share(xpclGetConnection(pclConnection, true, true));
    CSerialiseClientServeur clBody(0, 10000);
    clBody.InitSerialisation();
    // Values that cannot be written end the call here, before anything is sent.
    clBody.AddPart([&](CRZBuffer& clPart) {
        if (!CSerializeRPC::bSerializetabCAny(&clPart, nValues, pclValues)) xThrowInvalidMessage(pszName);
    });
    clBody.bTermineSerialisation();
    const uint32_t dwIdentifier = s_dwNextServerResultSetId();
    uint32_t dwResult = 0;
    {
        // The body is complete by now, so only the exchange with the server runs without the
        // manager's lock.
        const CCriticalRelease clOutside(*this);
        CVXClient* pclClient = pclSession->pclGetVXClient();
        if (!pclClient) xThrowError(family::TableManager, QuerySite + 1, err::ServerLinkFailed, pszName);
        dwResult = pclClient->dwVExecuteRequeteSession(pclSession.get(), __nGetContextID(), pclCompiled, pszName,
                                                       static_cast<int32_t>(dwMode), 1, &clBody);
    }
    // Null for the text and an empty list of connections: the result set gets neither.
    return __xpclTakeQueryReplyCS(pclSession.get(), dwIdentifier, pszName, dwMode, nullptr, dwResult, &clBody, {},
                                  CompiledQueryCount);
}

// The write-through bit has the same value in both modes and is copied; the breakable bit is
// translated. Other bits of the query mode are dropped.
uint32_t CTableManager::xnConvertQueryModeToViewMode(uint32_t dwMode) {
    return (dwMode & WriteThroughMode) | (dwMode & querymode::Breakable ? viewopt::Breakable : 0);
}

// Turns the reply into one of three outcomes. Executed stores the counts in the context and
// returns null, Answer opens a result set and returns it, and another code throws. A null return
// is therefore success.
CDataAccess* CTableManager::__xpclTakeQueryReplyCS(CNAVXConnection* pclSession, uint32_t dwIdentifier, Text pszName,
                                                   uint32_t dwMode, const CAUStringManip* pclText, uint32_t dwResult,
                                                   CSerialiseClientServeur* pclReply,
                                                   const std::vector<CRef<CNAVXConnection>>& apclConnections,
                                                   uint32_t nCount) {
    // Has to come first, since the result code and the reply may carry a server error instead of
    // data.
    pclSession->xdwCheck(dwResult, pclReply);
    if (dwResult == reply::Executed) {
        // Part 0 is read below, so a reply with no part is refused here.
        if (!pclReply->bDeserialisation() || pclReply->nGetNbPartieTotal() < 1)
            xThrowInvalidMessage(pclSession->pszGetSourceName());
        CRZBuffer& clCounts = *pclReply->pclGetRZBufferPartie(0, true);
        // The identifier has to be read before the count, because each read moves on in the
        // buffer. When all its bits are set, the IdAuto of the context keeps its earlier value.
        const auto qwAutoId = clCounts.Read<uint64_t>();
        if (qwAutoId != NoAutoId) m_pclContext->pstGetVariableSQL55()->IdAuto = static_cast<int64_t>(qwAutoId);
        // Read only if the server supports it; otherwise the context keeps the number it had.
        if (pclSession->bIsFoncSupported(eFONC_CS::QueryRecordCount))
            m_pclContext->SetNbModifiedRecord(static_cast<int32_t>(clCounts.Read<uint32_t>()));
        return nullptr;
    }
    if (dwResult != reply::Answer) xThrowInvalidMessage(pclSession->pszGetSourceName());

    const CCriticalScope clSection(*this);
    CDataAccess* pclAccess = xpclGetNewSnapShotQueryClientServeur(pclSession, dwIdentifier, pszName, pclReply);
    // If a later step throws, the new access is closed and not left open in the manager. On a
    // normal return this does nothing.
    const ScopeFail clClose([&] { CloseDataAccess(pclAccess); });
    auto* pclResultSet = static_cast<CSnapShotVXClient*>(pclAccess);
    // Gives the result set the connections of the files that the query reads.
    for (const CRef<CNAVXConnection>& pclOther : apclConnections) pclResultSet->AddConnection(pclOther.get());
    pclResultSet->SetQueryMode();
    pclResultSet->SetServerKept(dwMode & WriteThroughMode);
    if (pclText) pclResultSet->SetQueryText(*pclText);
    // The settings above have to be in place by now: the lock is released right after this and
    // other threads may then enter the manager.
    pclResultSet->Register();
    {
        // Covers only the opening of the view. If that throws, this block ends first and takes the
        // lock back, so clClose closes the access under the lock.
        const CCriticalRelease clWaiting(*this);
        pclAccess->xVCreeVue(static_cast<const char*>(nullptr), CAUStringManip(""),
                             xnConvertQueryModeToViewMode(dwMode), nCount);
    }
    return pclAccess;
}

// Parses the text if the caller has no command, finds the connection that serves the files and
// writes their list into the body. On return *ppclSession is set and *papclConnections has one
// entry for each distinct file.
void CTableManager::__xCheckAndSerializeQuery(Text pszName, ICommandeSql* piCommand, CRef<CNAVXConnection>* ppclSession,
                                              const CAUStringManip& clText,
                                              std::vector<CRef<CNAVXConnection>>* papclConnections,
                                              CSerialiseClientServeur* pclBody) {
    ICommandeSql* piParsed = nullptr;
    // Releases only a command parsed here. One that the caller passed in stays the caller's, as
    // piParsed is then null.
    const ScopeExit clRelease([&] {
        if (piParsed) piParsed->Release();
    });
    if (!piCommand) {
        CXError clUnavailable;
        const CSQLService<IRequeteManager> piService(service::RequeteManager, &clUnavailable);
        if (!piService) {
            clUnavailable.AddDebugMessageNoFormat(CInternalErrorText(family::TableManager, QuerySite + 2).pszGet());
            xThrowError(&clUnavailable);
        }
        // Cleared so that an error found after the parse comes from this parse and not from
        // earlier work.
        m_clError.RAZ();
        const CHeapPtr<char> pszText(clText.pszCreateNatif());
        piParsed = piService->piParseCommand(&m_clError, this, pszText.get());
        if (!piParsed) {
            // The error is copied and the member cleared before the throw, so nothing of it stays
            // behind in the manager. A parse that gives no command and no error is reported as a
            // query across servers.
            CXError clError(m_clError, true);
            m_clError.RAZ();
            if (clError.bIsError()) throw clError;
            xThrowError(family::TableManager, QuerySite + 3, err::QueryAcrossServers);
        }
        piCommand = piParsed;
    }
    // Sets *ppclSession or throws, so the pointer can be used below without a test.
    const std::vector<stQueryFileCS> astFiles = __xCheckQueryFile(piCommand, ppclSession);
    if (!(*ppclSession)->bUserOpened()) (*ppclSession)->xOpen(this);

    CVXClient* pclClient = (*ppclSession)->pclGetVXClient();
    pclBody->AddPart([&](CRZBuffer& clPart) {
        // The file count and the byte 0 come first. Each file then adds its name, either the byte
        // 0 or a description, and a connection number, in that order.
        clPart << static_cast<uint32_t>(astFiles.size()) << uint8_t{0};
        for (const stQueryFileCS& stFile : astFiles) {
            CSerializeRPC::SetString(&clPart, stFile.sName.pszGet());
            // A file that is already open is marked with the byte 0 in place of its description,
            // and the two checks on the server's functions are skipped.
            if (pclGetUserDataAccessIfOpened(stFile.sName.pszGet())) {
                clPart << uint8_t{0};
            } else {
                const auto pclDesc = CRef<CTableDesc>::Share(xpclGetTableDesc(stFile.sName.pszGet()));
                // Both checks come before the description is written, so a table that the server
                // cannot handle stops the query before it is sent.
                if (pclDesc->bType12() && !(*ppclSession)->bIsFoncSupported(eFONC_CS::UnicodeItems))
                    xThrowError(family::TableManager, QuerySite + 4, err::ServerLacksFunction,
                                (*ppclSession)->pszGetSourceName());
                if (pclDesc->bType13() && !(*ppclSession)->bIsFoncSupported(eFONC_CS::FullTextIndexes))
                    xThrowError(family::TableManager, QuerySite + 5, err::ServerLacksFunction,
                                (*ppclSession)->pszGetSourceName());
                if (!pclDesc->bSerializeCS(&clPart, pclClient, 0)) xThrowInvalidMessage(pszName);
            }
            CVXClient* pclOwn = stFile.pclSession->pclGetVXClient();
            // A session without a client is written as 0, so the entry keeps its length.
            clPart << (pclOwn ? pclOwn->dwGetConnectionId() : 0);
            papclConnections->push_back(stFile.pclSession);
        }
    });
}

// Finds the server connection of each file and makes sure that they all share one client. If
// *ppclSession is empty, the first file decides it. The list has no duplicates and follows the
// order of the names.
std::vector<CTableManager::stQueryFileCS> CTableManager::__xCheckQueryFile(ICommandeSql* piCommand,
                                                                           CRef<CNAVXConnection>* ppclSession) {
    CTStringArray tabNames;
    piCommand->GetFileNames(&tabNames);
    std::vector<stQueryFileCS> astFiles;
    for (int i = 0; i < tabNames.nGetNbElement(); ++i) {
        const char* pszFile = tabNames[i]->pszGet();
        bool bTwice = false;
        // A statement can name a file more than once: the names A, B, A give two entries, A and B.
        for (const stQueryFileCS& stKnown : astFiles)
            bTwice = bTwice || STR_nCmpLogiqueAnsiFast(stKnown.sName.pszGet(), pszFile) == 0;
        if (bTwice) continue;
        CNAVXConnection* pclServer = nullptr;
        // An open server result set brings its own connection. An open access of another type
        // falls through to the description, which must name a server.
        if (CDataAccess* pclOpened = pclGetUserDataAccessIfOpened(pszFile);
            pclOpened && pclOpened->eGetAccessType() == eDATAACCESSTYPE::ServerSnapShot) {
            pclServer = static_cast<CSnapShotVXClient*>(pclOpened)->pclGetConnection();
        } else if (const auto pclConnection = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pszFile));
                   pclConnection && pclConnection->eGetProvider() == ePROVIDER::Server) {
            pclServer = xpclGetConnection(pclConnection.get(), true, true);
        }
        if (!pclServer) xThrowError(family::TableManager, QuerySite + 6, err::QueryAcrossServers);
        // Two files may have different connections as long as these lead to the same client; the
        // clients are compared, not the connections.
        if (!*ppclSession)
            *ppclSession = CRef<CNAVXConnection>::Share(pclServer);
        else if ((*ppclSession)->pclGetVXClient() != pclServer->pclGetVXClient())
            xThrowError(family::TableManager, QuerySite + 7, err::QueryAcrossServers);
        stQueryFileCS& stFile = astFiles.emplace_back();
        stFile.sName = pszFile;
        stFile.pclSession = CRef<CNAVXConnection>::Share(pclServer);
    }
    // Reached with an empty session when the statement names no file and the caller gave no
    // connection.
    if (!*ppclSession) xThrowError(family::TableManager, QuerySite + 8, err::QueryAcrossServers);
    return astFiles;
}
