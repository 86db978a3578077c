/*
 * Lays out a folder with a users file and a database folder, then runs the server program on it.
 * That layout must be complete before __Start, which passes both paths. Restart uses them again as
 * they are, with the port it had.
 */
#include "support/TestServer.h"

#include <csignal>
#include <filesystem>

#include "platform/server/Users.h"
#include "support/Paths.h"

CTestServer::CTestServer(std::string sCapabilities, std::vector<std::string> asOptions)
    : m_asOptions(std::move(asOptions)) {
    if (!sCapabilities.empty()) m_asOptions.insert(m_asOptions.begin(), {"--capabilities", std::move(sCapabilities)});
    const std::string sUsers = m_clFolder.sWrite(
        "users", CUsers::sLineFor(pszUser, pszPassword) + "\n" + CUsers::sLineFor("bob", "other") + "\n");
    // The server reads no users file that others may read.
    std::filesystem::permissions(sUsers, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    m_clFolder.sWrite(std::string("data/") + pszDatabase + "/.keep", "");
    __Start("0");
}

std::string CTestServer::sDatabasePath(std::string_view sName) const {
    return m_clFolder.sPath(std::string("data/") + pszDatabase + (sName.empty() ? "" : "/") + std::string(sName));
}

void CTestServer::__Start(const std::string& sPort) {
    m_clProgram.Start(BuiltFile("vardex-test-server"), m_clFolder.sPath("data"), m_clFolder.sPath("users"), sPort,
                      m_asOptions);
}

void CTestServer::DropConnections() const {
    // The default action of SIGUSR1 would end the process, so this relies on the server handling
    // it.
    m_clProgram.Signal(SIGUSR1);
}

void CTestServer::Restart() {
    const std::string sPort = m_clProgram.sPort();
    // Kill waits until the process is gone, so its listening socket is closed before the new one
    // asks for the port.
    Kill();
    __Start(sPort);
}
