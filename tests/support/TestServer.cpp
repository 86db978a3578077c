#include "support/TestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "platform/server/Users.h"
#include "support/Paths.h"

CTestServer::CTestServer(std::string sCapabilities, std::vector<std::string> asOptions)
    : m_sCapabilities(std::move(sCapabilities)), m_asOptions(std::move(asOptions)) {
    m_clFolder.sWrite("users", CUsers::sLineFor(pszUser, pszPassword) + "\n" + CUsers::sLineFor("bob", "other") + "\n");
    m_clFolder.sWrite(std::string("data/") + pszDatabase + "/.keep", "");
    __Start("0");
}

std::string CTestServer::sDatabasePath(std::string_view sName) const {
    return m_clFolder.sPath(std::string("data/") + pszDatabase + (sName.empty() ? "" : "/") + std::string(sName));
}

void CTestServer::__Start(const std::string& sPort) {
    int ahOutput[2];
    if (pipe2(ahOutput, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    const std::string sProgram = BuiltFile("vardex-test-server");
    std::vector<std::string> asArguments = {sProgram, "--data",  m_clFolder.sPath("data"), "--port",
                                            sPort,    "--users", m_clFolder.sPath("users")};
    if (!m_sCapabilities.empty()) asArguments.insert(asArguments.end(), {"--capabilities", m_sCapabilities});
    asArguments.insert(asArguments.end(), m_asOptions.begin(), m_asOptions.end());
    std::vector<char*> apszArguments;
    for (std::string& sArgument : asArguments) apszArguments.push_back(sArgument.data());
    apszArguments.push_back(nullptr);

    m_nProcess = fork();
    if (m_nProcess < 0) throw std::runtime_error("cannot start the server");
    if (m_nProcess == 0) {
        dup2(ahOutput[1], STDOUT_FILENO);
        execv(sProgram.c_str(), apszArguments.data());
        _exit(127);
    }
    close(ahOutput[1]);
    std::string sLine;
    char c = 0;
    while (TEMP_FAILURE_RETRY(read(ahOutput[0], &c, 1)) == 1 && c != '\n') sLine += c;
    close(ahOutput[0]);
    if (sLine.empty()) {
        Kill();
        throw std::runtime_error("the server did not start");
    }
    m_sPort = sLine;
    m_sAddress = "127.0.0.1:" + sLine;
}

void CTestServer::DropConnections() const {
    if (m_nProcess > 0) kill(m_nProcess, SIGUSR1);
}

void CTestServer::Restart() {
    Kill();
    __Start(m_sPort);
}

void CTestServer::Kill() {
    if (m_nProcess <= 0) return;
    kill(m_nProcess, SIGKILL);
    TEMP_FAILURE_RETRY(waitpid(m_nProcess, nullptr, 0));
    m_nProcess = -1;
}

void CTestServer::Stop() {
    if (m_nProcess <= 0) return;
    kill(m_nProcess, SIGTERM);
    TEMP_FAILURE_RETRY(waitpid(m_nProcess, nullptr, 0));
    m_nProcess = -1;
}
