#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "client/Reconnectable.h"
#include "client/SerialiseClientServeur.h"

class CNAVXConnection;

/// One reconnection: the sessions to open again, and for each the request that its objects write.
///
/// Each object that asks for a part is named in it by a number that lasts for this request only; the server's
/// answer quotes that number, which leads back to the object. The set is used by one thread and has no lock.
class CReconnectInfo {
public:
    CReconnectInfo() = default;
    ~CReconnectInfo();
    CReconnectInfo(const CReconnectInfo&) = delete;
    CReconnectInfo& operator=(const CReconnectInfo&) = delete;

    /// Once for each session; a session given again is ignored. The set holds it until its end, as the thread of its
    /// context may close it meanwhile.
    void AddSession(CNAVXConnection* pclSession);
    /// Opens the sessions again, those of one lost connection in one exchange.
    void xReconnectSession();

    /// True when the session is being reconnected and the object has not written its part yet.
    bool bMustReconnect(CNAVXConnection* pclSession, IReconnectable* piObject) const;
    /// Opens the object's part, after its kind and its identity; null when bMustReconnect is false. One part is open at
    /// a time: FinPartie closes it.
    CRZBuffer* pclGetPartie(CNAVXConnection* pclSession, IReconnectable* piObject);
    void FinPartie();

    /// Sends the requests, and gives each object its answer. A session whose objects wrote nothing sends none. An
    /// answer for an object that the request did not name is refused.
    void xExecute();
    /// After a failure: shuts down the connection of every session.
    void Disconnect();

private:
    struct stIdentity {
        CNAVXConnection* pclSession;
        uint32_t dwIdentity;
    };

    /// By the connection that was lost; null for sessions that had none left.
    std::unordered_map<CVXClient*, std::vector<CNAVXConnection*>> m_mapClients;
    std::unordered_map<CNAVXConnection*, std::unique_ptr<CSerialiseClientServeur>> m_mapSessions;
    std::vector<CRef<CNAVXConnection>> m_apclSessions;  ///< in the order in which they came
    CSerialiseClientServeur* m_pclCurrentRequest = nullptr;
    std::unordered_map<IReconnectable*, stIdentity> m_mapDone;
};
