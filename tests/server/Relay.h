// A go-between on loopback that passes the frames of each client's link to a server and back, and can make the server
// meet one function as a function that it does not know, or cut the link when a client calls that function.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "client/Functions.h"

class CRelay {
public:
    enum class eTREATMENT {
        Pass,
        /// The call reaches the server under a number that names no function, and the server's answer comes back as
        /// it stands: what a server that lacks the function answers.
        Unknown,
        /// The link ends instead of passing the call on.
        Cut,
    };

    /// `sServer` is "127.0.0.1:port".
    explicit CRelay(const std::string& sServer);
    ~CRelay();
    CRelay(const CRelay&) = delete;
    CRelay& operator=(const CRelay&) = delete;

    /// "127.0.0.1:port", where the clients connect.
    const std::string& sAddress() const { return m_sAddress; }

    void Treat(eFUNCTION eFunction, eTREATMENT eTreatment);
    /// How many calls of the function the clients have made so far.
    int nCallsOf(eFUNCTION eFunction) const;

private:
    struct stLink {
        int hClient = -1;
        int hServer = -1;
        std::thread clUp;
        std::thread clDown;
    };

    void __Accept();
    /// From the client to the server, frame by frame.
    void __PassUp(stLink& stOn);
    /// From the server to the client, as the bytes come.
    static void __PassDown(const stLink& stOn);
    eTREATMENT __eCalled(int16_t nFunction);

    uint16_t m_wServerPort = 0;
    int m_hListener = -1;
    std::string m_sAddress;
    std::atomic<bool> m_bEnding = false;
    mutable std::mutex m_clMutex;  ///< guards what follows
    std::map<int16_t, eTREATMENT> m_mapTreatments;
    std::map<int16_t, int> m_mapCalls;
    std::list<stLink> m_astLinks;
    std::thread m_clAccepting;
};
