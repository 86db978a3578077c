#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "client/Reconnectable.h"
#include "client/SerialiseClientServeur.h"

class CNAVXConnection;

/// One reconnection: the sessions to open again, and for each the request that its objects write.
class CReconnectInfo {
public:
    void AddSession(CNAVXConnection* pclSession);
    /// Opens the sessions again, those of one lost connection in one exchange.
    void xReconnectSession();

    /// True when the session is being reconnected and the object has not written its part yet.
    bool bMustReconnect(CNAVXConnection* pclSession, IReconnectable* piObject) const;
    /// Opens the object's part, after its kind and its identity; null when bMustReconnect is false.
    CRZBuffer* pclGetPartie(CNAVXConnection* pclSession, IReconnectable* piObject);
    void FinPartie();

    /// Sends the requests, and gives each object its answer.
    void xExecute();
    /// After a failure: shuts down the connection of every session.
    void Disconnect();

private:
    struct stIdentity {
        CNAVXConnection* pclSession;
        uint32_t dwIdentity;
    };

    std::unordered_map<CVXClient*, std::vector<CNAVXConnection*>> m_mapClients;
    std::unordered_map<CNAVXConnection*, std::unique_ptr<CSerialiseClientServeur>> m_mapSessions;
    CSerialiseClientServeur* m_pclCurrentRequest = nullptr;
    std::unordered_map<IReconnectable*, stIdentity> m_mapDone;
};
