// The stand-in server, started for the benchmark on a free port of loopback with a data folder of its own.
#pragma once

#include <string>

class CServerProcess {
public:
    static constexpr const char* pszUser = "bench";
    static constexpr const char* pszPassword = "bench password";
    static constexpr const char* pszDatabase = "bench";

    CServerProcess() = default;
    ~CServerProcess() { Stop(); }
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    /// Starts the program that lies beside this one, on a data folder and a users file made in `sFolder`; throws a
    /// CCheckFailure when it cannot.
    void Start(const std::string& sFolder);
    /// Asks the process to end, and waits for it.
    void Stop();
    bool bStarted() const { return m_nProcess > 0; }
    /// "127.0.0.1:port".
    const std::string& sAddress() const { return m_sAddress; }

private:
    int m_nProcess = -1;
    std::string m_sAddress;
};
