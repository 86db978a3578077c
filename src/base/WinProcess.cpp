#include "base/WinProcess.h"

#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/WinTime.h"

namespace {

constexpr size_t MaxCommandLine = 1024;
constexpr int ExitCodeNotRun = 255;
constexpr int ExitCodeSignalBase = 128;
constexpr std::string_view WhiteSpace = " \t\n\v\f\r";

char gszCommandLine[MaxCommandLine + 1];

/// Splits at white space outside double quotes. Inside a word, a quote after a backslash is an ordinary character.
std::vector<std::string> asSplitCommandLine(std::string_view sLine) {
    std::vector<std::string> asWords;
    std::string sWord;
    const auto EndWord = [&] {
        sWord.erase(sWord.find_last_not_of(WhiteSpace) + 1);
        if (!sWord.empty()) asWords.push_back(sWord);
        sWord.clear();
    };
    bool bQuoted = false;
    for (const char c : sLine) {
        if (c == '"' && !sWord.ends_with('\\'))
            bQuoted = !bQuoted;
        else if (!bQuoted && WhiteSpace.find(c) != std::string_view::npos)
            EndWord();
        else
            sWord += c;
    }
    EndWord();
    return asWords;
}

void Store(int* pnOut, int nValue) {
    if (pnOut) *pnOut = nValue;
}

}  // namespace

bool GetModuleFileName(HINSTANCE /*hModule*/, char* pszOut, unsigned nSize) {
    if (nSize == 0) return false;
    if (const ssize_t nLength = readlink("/proc/self/exe", pszOut, nSize - 1); nLength > 0) {
        pszOut[nLength] = '\0';
        return true;
    }
    std::ifstream clMaps("/proc/self/maps");
    std::string sLine;
    std::getline(clMaps, sLine);
    const size_t nPath = sLine.find('/');
    if (nPath == std::string::npos) return false;
    pszOut[sLine.copy(pszOut, nSize - 1, nPath)] = '\0';
    return true;
}

void SetCommandLine(int argc, const char* const* argv) {
    std::string sLine;
    for (int n = 0; n < argc; ++n) {
        std::string sArgument = argv[n];
        if (const size_t nSpace = sArgument.find(' '); nSpace != std::string::npos) {
            const size_t nEquals = sArgument.find('=');
            sArgument.insert(nEquals < nSpace ? nEquals + 1 : 0, 1, '"');
            sArgument += '"';
        }
        sLine += sArgument + ' ';
    }
    gszCommandLine[sLine.copy(gszCommandLine, MaxCommandLine)] = '\0';
}

const char* GetCommandLine() {
    return gszCommandLine;
}

bool CreateProcess(const char* pszPath, const char* pszCommandLine, int* pnPid, int* pbStillRunning, int* pnExitCode) {
    Store(pbStillRunning, false);
    Store(pnExitCode, ExitCodeNotRun);

    // Everything is allocated before the fork: another thread may hold the heap's lock at that moment.
    std::vector<std::string> asWords = asSplitCommandLine(pszCommandLine ? pszCommandLine : "");
    if (pszPath)
        asWords.emplace(asWords.begin(), pszPath);
    else if (asWords.empty())
        asWords.emplace_back(pszCommandLine ? pszCommandLine : "");
    std::vector<char*> apszArguments;
    apszArguments.reserve(asWords.size() + 1);
    for (std::string& sWord : asWords) apszArguments.push_back(sWord.data());
    apszArguments.push_back(nullptr);

    const pid_t nPid = fork();
    if (nPid < 0) return false;
    if (nPid == 0) {
        execve(apszArguments[0], apszArguments.data(), environ);
        _exit(ExitCodeNotRun);
    }

    int nExitCode = 0;
    const int nWaited = WaitPid(nPid, 1000, &nExitCode);
    Store(pnPid, nPid);
    Store(pbStillRunning, nWaited == 0);
    Store(pnExitCode, nExitCode);
    return nExitCode != ExitCodeNotRun;
}

bool TerminateProcess(int nPid, int /*nExitCode*/) {
    return nPid > 0 && kill(nPid, SIGTERM) == 0;
}

int WaitPid(int nPid, unsigned nMilliseconds, int* pnExitCode) {
    // Sleeping, unlike an alarm, works in any thread and leaves the program's signals alone.
    constexpr uint32_t PollMilliseconds = 10;
    int64_t llLeft = (int64_t{nMilliseconds} + 999) / 1000 * 1000;
    int nStatus = 0;
    pid_t nResult = 0;
    while ((nResult = waitpid(nPid, &nStatus, WNOHANG)) == 0 && llLeft > 0) {
        Sleep(PollMilliseconds);
        llLeft -= PollMilliseconds;
    }
    if (nResult > 0)
        Store(pnExitCode, WIFSIGNALED(nStatus) ? ExitCodeSignalBase + WTERMSIG(nStatus) : WEXITSTATUS(nStatus));
    return nResult;
}

void InitAlarmHandler(void (*pfHandler)(int)) {
    struct sigaction stAction {};
    stAction.sa_handler = pfHandler ? pfHandler : +[](int) {};
    sigaction(SIGALRM, &stAction, nullptr);
}

unsigned GetEnvironmentVariable(const char* pszName, char* pszOut, unsigned nSize) {
    const char* pszValue = getenv(pszName);
    if (!pszValue) return 0;
    const std::string_view sValue = pszValue;
    if (nSize == 0) return static_cast<unsigned>(sValue.size());
    const size_t nLength = sValue.copy(pszOut, nSize);
    pszOut[nLength] = '\0';
    return static_cast<unsigned>(nLength);
}

bool SetEnvironmentVariable(const char* pszName, const char* pszValue) {
    return (pszValue ? setenv(pszName, pszValue, 1) : unsetenv(pszName)) == 0;
}

int GetStdHandle(unsigned nStream) {
    switch (nStream) {
    case STD_INPUT_HANDLE: return STDIN_FILENO;
    case STD_OUTPUT_HANDLE: return STDOUT_FILENO;
    case STD_ERROR_HANDLE: return STDERR_FILENO;
    default: return -1;
    }
}

bool GetVersionEx(OSVERSIONINFO* pstVersion) {
    const uint32_t dwSize = pstVersion->dwOSVersionInfoSize;
    memset(pstVersion, 0, dwSize);
    pstVersion->dwOSVersionInfoSize = dwSize;
    pstVersion->dwPlatformId = VER_PLATFORM_LINUX;
    utsname stSystem{};
    return uname(&stSystem) == 0;
}
