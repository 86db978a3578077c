// The stand-in server, started for the benchmark on a free port of loopback with a data folder of its own.
#pragma once

#include <string>

#include "support/ServerProgram.h"

class CServerProcess {
public:
    static constexpr const char* pszUser = "bench";
    static constexpr const char* pszPassword = "bench password";
    static constexpr const char* pszDatabase = "bench";

    /// Starts the program that lies beside this one, on a data folder and a users file made in `sFolder`, and returns
    /// once it listens; throws when it cannot.
    void Start(const std::string& sFolder);
    /// Asks the process to end, and waits for it.
    void Stop() { m_clProgram.Stop(); }
    /// "127.0.0.1:port".
    const std::string& sAddress() const { return m_clProgram.sAddress(); }

private:
    CServerProgram m_clProgram;
};
