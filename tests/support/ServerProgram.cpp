/*
 * Runs the server as a child process whose standard output is a pipe. Start waits for the first
 * line, which is the port, and takes an empty one as a failed start. Signal and __End then act on
 * m_nProcess, where -1 means that no process is left to signal or wait for.
 */
#include "support/ServerProgram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

void CServerProgram::Start(const std::string& sProgram, const std::string& sData, const std::string& sUsers,
                           const std::string& sPort, const std::vector<std::string>& asOthers) {
    std::vector<std::string> asArguments = {sProgram, "--data", sData, "--port", sPort, "--users", sUsers};
    asArguments.insert(asArguments.end(), asOthers.begin(), asOthers.end());
    std::vector<char*> apszArguments;
    // The pointers lead into the strings, so they are taken only once asArguments has stopped
    // growing.
    for (std::string& sArgument : asArguments) apszArguments.push_back(sArgument.data());
    apszArguments.push_back(nullptr);

    int ahOutput[2];
    if (pipe2(ahOutput, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    m_nProcess = fork();
    if (m_nProcess < 0) {
        close(ahOutput[0]);
        close(ahOutput[1]);
        throw std::runtime_error("cannot start the server");
    }
    if (m_nProcess == 0) {
        dup2(ahOutput[1], STDOUT_FILENO);
        execv(sProgram.c_str(), apszArguments.data());
        _exit(127);
    }
    // If the parent kept this end open, read would never meet the end of the pipe after the child
    // died.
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

void CServerProgram::Signal(int nSignal) const {
    if (m_nProcess > 0) kill(m_nProcess, nSignal);
}

void CServerProgram::__End(int nSignal) {
    if (m_nProcess <= 0) return;
    kill(m_nProcess, nSignal);
    TEMP_FAILURE_RETRY(waitpid(m_nProcess, nullptr, 0));
    m_nProcess = -1;
}
