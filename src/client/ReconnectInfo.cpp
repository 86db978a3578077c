// The reconnection of the sessions whose link to a server was lost, and the request that restores their objects.
#include "client/ReconnectInfo.h"

#include "base/RZBuffer.h"
#include "client/Handles.h"
#include "client/SerializeRPC.h"
#include "client/SessionFactory.h"
#include "client/VXClient.h"
#include "client/VXSocket.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"

namespace {

// The site number tells apart the errors raised under the same family.
constexpr uint32_t nNoReconnectionSite = 1;
constexpr uint32_t nNestedPartSite = 2;

/// The server address, by which the errors of a session's reconnection name it.
const char* pszServerOf(const CNAVXConnection* pclSession) {
    const CNAVXConnectionDescription* pclDescription = pclSession->pclGetConnectionDescription();
    return pclDescription ? pclDescription->pszGetConnectionDataBase() : pclSession->pszGetSourceName();
}

}  // namespace

CReconnectInfo::~CReconnectInfo() = default;

void CReconnectInfo::AddSession(CNAVXConnection* pclSession) {
    if (m_mapSessions.contains(pclSession)) return;
    // Grouped by the client the session has now, as xExecute asks for it again after the
    // reconnection and may get another.
    m_mapClients[pclSession->pclGetVXClient()].push_back(pclSession);
    // The null request marks the session as part of the set; pclGetPartie creates the request when
    // a first object writes.
    m_mapSessions.emplace(pclSession, nullptr);
    m_apclSessions.push_back(CRef<CNAVXConnection>::Share(pclSession));
}

void CReconnectInfo::xReconnectSession() {
    for (auto& [pclFormer, apclSessions] : m_mapClients) {
        if (apclSessions.empty()) continue;
        // The sessions of one lost connection open again in one exchange; those that had none may name any server.
        if (pclFormer) {
            CSessionFactory().xpclGetSession(false, apclSessions.data(), static_cast<uint32_t>(apclSessions.size()));
        } else {
            for (CNAVXConnection* pclSession : apclSessions) CSessionFactory().xpclGetSession(false, &pclSession, 1);
        }
        // Support can be checked only once the sessions are open, since it depends on the server
        // reached. A throw here leaves the remaining groups unopened.
        for (const CNAVXConnection* pclSession : apclSessions)
            if (!pclSession->bIsFoncSupported(eFONC_CS::Reconnection))
                xThrowError(family::Reconnection, nNoReconnectionSite, err::ServerCannotReconnect,
                            pszServerOf(pclSession));
    }
}

bool CReconnectInfo::bMustReconnect(CNAVXConnection* pclSession, IReconnectable* piObject) const {
    return m_mapSessions.contains(pclSession) && !m_mapDone.contains(piObject);
}

CRZBuffer* CReconnectInfo::pclGetPartie(CNAVXConnection* pclSession, IReconnectable* piObject) {
    // Null also for an object that has already written, so one reached by several paths is sent
    // once.
    if (!bMustReconnect(pclSession, piObject)) return nullptr;
    // A part is written whole before another one opens.
    if (m_pclCurrentRequest) {
        const CXError clError = clMakeInternalError(family::Reconnection, nNestedPartSite);
        xThrowError(&clError);
    }
    std::unique_ptr<CSerialiseClientServeur>& pclRequest = m_mapSessions[pclSession];
    if (!pclRequest) {
        pclRequest = std::make_unique<CSerialiseClientServeur>();
        pclRequest->InitSerialisation();
    }
    CRZBuffer* pclPart = pclRequest->pclGetBufferPourAjoutPartie();
    // The number has 32 bits but travels as 64, the width at which xExecute reads it back. The
    // caller's own state follows it in the part.
    const uint32_t dwIdentity = CHandle::s_dwNewNumber();
    *pclPart << piObject->veGetReconnectID() << uint64_t{dwIdentity};
    // Noted as soon as the part opens, before the caller has written its state; from here on
    // bMustReconnect is false for this object.
    m_mapDone[piObject] = {pclSession, dwIdentity};
    m_pclCurrentRequest = pclRequest.get();
    return pclPart;
}

void CReconnectInfo::FinPartie() {
    // Does nothing when no part is open. The pointer is cleared first, so that the next
    // pclGetPartie is accepted.
    if (CSerialiseClientServeur* pclRequest = std::exchange(m_pclCurrentRequest, nullptr))
        pclRequest->bFinBufferPourAjoutPartie();
}

// Runs after xReconnectSession and once the objects have written their parts. Sessions are handled
// one by one in the order they were added, and a failure stops those that follow.
void CReconnectInfo::xExecute() {
    for (const CRef<CNAVXConnection>& pclHeld : m_apclSessions) {
        CNAVXConnection* pclSession = pclHeld.get();
        CSerialiseClientServeur* pclRequest = m_mapSessions[pclSession].get();
        if (!pclRequest) continue;
        const char* pszServer = pszServerOf(pclSession);
        // This is the client of the reopened session, no longer the one it was grouped under.
        CVXClient* pclClient = pclSession->pclGetVXClient();
        if (!pclClient) xThrowInvalidMessage(pszServer);
        pclRequest->bTermineSerialisation();

        CSerialiseClientServeur clReply;
        // Whatever the result but an error, the server's answers are taken: a server that calls itself done may still
        // have answered some objects, and a reply without parts answers none.
        clReply.xdwCheck(pclClient->dwReconnect(pclSession, pclRequest, &clReply), pclClient, pszServer);
        if (!clReply.bDeserialisation()) xThrowInvalidMessage(pszServer);

        // Limited to this session, so a number sent for another session is refused as unknown. If
        // 41 was sent here, an answer quoting 41 goes to its object and one quoting 42 throws.
        std::unordered_map<uint64_t, IReconnectable*> mapSent;
        for (const auto& [piObject, stSent] : m_mapDone)
            if (stSent.pclSession == pclSession) mapSent.emplace(stSent.dwIdentity, piObject);
        for (int nPart = 0; nPart < clReply.nGetNbPartieTotal(); ++nPart) {
            CRZBuffer* pclAnswer = clReply.pclGetRZBufferPartie(nPart, true);
            const auto itObject = mapSent.find(pclAnswer->Read<uint64_t>());
            if (itObject == mapSent.end()) xThrowInvalidMessage(pszServer);
            // The cursor stands just after the identity, so the object reads only its own data.
            itObject->second->vxReconnectPatch(this, pclAnswer);
        }
    }
}

void CReconnectInfo::Disconnect() {
    // The former client serves only as a key and is never followed, here or in xReconnectSession.
    // The socket is looked up through each session's present client, and either may be null when
    // the reconnection failed midway.
    for (const auto& [pclFormer, apclSessions] : m_mapClients)
        for (const CNAVXConnection* pclSession : apclSessions)
            if (CVXClient* pclClient = pclSession->pclGetVXClient())
                if (CVXSocket* pclSocket = pclClient->pclGetVXSocket()) pclSocket->Shutdown();
}
