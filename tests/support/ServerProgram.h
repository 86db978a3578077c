// The stand-in database server as a child process: started with its command line, it writes on a line the port
// where it listens.
#pragma once

#include <csignal>
#include <string>
#include <vector>

class CServerProgram {
public:
    CServerProgram() = default;
    ~CServerProgram() { Stop(); }
    CServerProgram(const CServerProgram&) = delete;
    CServerProgram& operator=(const CServerProgram&) = delete;

    /// Runs `sProgram` with the data folder, the users file and the port (0 for any free one), then the other
    /// arguments, and returns once it listens. Throws std::runtime_error when it ends before.
    void Start(const std::string& sProgram, const std::string& sData, const std::string& sUsers,
               const std::string& sPort, const std::vector<std::string>& asOthers = {});
    /// "127.0.0.1:port" once it listens.
    const std::string& sAddress() const { return m_sAddress; }
    const std::string& sPort() const { return m_sPort; }

    /// Sends a signal that the server takes without ending.
    void Signal(int nSignal) const;
    /// Asks the process to end, and waits for it.
    void Stop() { __End(SIGTERM); }
    /// Kills the process at once, and waits for it.
    void Kill() { __End(SIGKILL); }

private:
    void __End(int nSignal);

    int m_nProcess = -1;
    std::string m_sPort;
    std::string m_sAddress;
};
