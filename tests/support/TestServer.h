// The stand-in database server, started for a test on a free port of loopback, with a data folder of its own.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/ServerProgram.h"
#include "support/TempFolder.h"

class CTestServer {
public:
    static constexpr const char* pszUser = "ann";
    static constexpr const char* pszPassword = "open sesame";
    static constexpr const char* pszDatabase = "shop";

    /// Starts it at once; `sCapabilities` is its option, a list of bit numbers, or empty for its own. The other options
    /// are given as they stand.
    explicit CTestServer(std::string sCapabilities = "", std::vector<std::string> asOptions = {});
    ~CTestServer() { Stop(); }
    CTestServer(const CTestServer&) = delete;
    CTestServer& operator=(const CTestServer&) = delete;

    /// "127.0.0.1:port".
    const std::string& sAddress() const { return m_clProgram.sAddress(); }
    const CTempFolder& clGetFolder() const { return m_clFolder; }
    /// The folder of the test database.
    std::string sDatabasePath(std::string_view sName = "") const;

    /// Ends every connection, as a lost network would.
    void DropConnections() const;
    /// Kills the process at once, and starts it again on the same port and data.
    void Restart();
    void Kill() { m_clProgram.Kill(); }
    /// Asks the process to end, and waits for it.
    void Stop() { m_clProgram.Stop(); }

private:
    void __Start(const std::string& sPort);

    CTempFolder m_clFolder;
    std::vector<std::string> m_asOptions;
    CServerProgram m_clProgram;
};
