/*
 * Lays out a folder for the test server and starts the server on it. The server program runs
 * twice: first briefly, to turn the password on its input into the users file, then lastingly with
 * that file and the data folder.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Work.h"

namespace {

std::string sBesideProgram(const char* pszName) {
    // Resolves the link to the running program, so the working directory does not matter.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / pszName).string();
}

/// Runs `asArguments` with the file `sInput` on its standard input and its output into the file `sOutput`, or throws.
void Run(std::vector<std::string> asArguments, const std::string& sInput, const std::string& sOutput) {
    const int nPid = fork();
    if (nPid < 0) Fail("cannot fork");
    if (nPid == 0) {
        std::vector<char*> apszArguments;
        apszArguments.reserve(asArguments.size() + 1);
        for (std::string& sArgument : asArguments) apszArguments.push_back(sArgument.data());
        apszArguments.push_back(nullptr);
        const int hIn = open(sInput.c_str(), O_RDONLY);
        const int hOut = open(sOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit leaves the stdio buffers copied from the parent unflushed. The parent takes 126
        // and 127, like any status but 0, as a failure.
        if (hIn < 0 || hOut < 0) _exit(126);
        dup2(hIn, STDIN_FILENO);
        dup2(hOut, STDOUT_FILENO);
        execv(apszArguments[0], apszArguments.data());
        _exit(127);
    }
    int nStatus = 0;
    if (TEMP_FAILURE_RETRY(waitpid(nPid, &nStatus, 0)) != nPid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        Fail(asArguments[0] + " failed");
}

}  // namespace

void CServerProcess::Start(const std::string& sFolder) {
    const std::string sProgram = sBesideProgram("vardex-test-server");
    std::filesystem::create_directories(sFolder + "/data/" + pszDatabase);
    {
        std::FILE* const pPassword = std::fopen((sFolder + "/password").c_str(), "w");
        if (!pPassword) Fail("cannot write in " + sFolder);
        std::fprintf(pPassword, "%s\n", pszPassword);
        // Closing writes out the buffered line before Run gives the file to the child.
        std::fclose(pPassword);
    }
    Run({sProgram, "--user-entry", pszUser}, sFolder + "/password", sFolder + "/users");

    m_clProgram.Start(sProgram, sFolder + "/data", sFolder + "/users", "0");
}
