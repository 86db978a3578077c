#include "launcher/Daemon.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "base/Scope.h"
#include "launcher/ServerMain.h"

CServiceImp* gpclServiceImp = nullptr;

namespace {

constexpr pid_t InitProcess = 1;
constexpr char NullDevice[] = "/dev/null";

std::atomic<pthread_t> gnHandlerThread{};
std::atomic<bool> gbTerminated{false};

/// Never destroyed: the machine's thread may still be inside the stop callback while the process exits.
void EnsureService() {
    if (!gpclServiceImp) gpclServiceImp = new CServerMain;
}

void LogCritical(const char* pszText) {
    gpclServiceImp->pclGetLogger()->AddLog(ePRIORITY::Critical, "%s", pszText);
}

template <MessageArgument... Args>
void LogMessage(MessageFor<Args...> nMessage, const Args&... args) {
    CTString clText;
    DLLRES_bFormatMessageList(nMessage, &clText, MakeMessageArgs(args...));
    LogCritical(clText.pszGet());
}

pid_t nForkOrLog() {
    const pid_t nChild = fork();
    if (nChild < 0) LogCritical("Fork ne marche pas");
    return nChild;
}

void CloseAllDescriptors() {
    if (close_range(0, ~0U, 0) == 0) return;
    // Without that call, ask which are open: the table itself can have a billion entries.
    std::vector<int> afdOpen;
    std::error_code clError;
    for (const auto& clEntry : std::filesystem::directory_iterator("/proc/self/fd", clError))
        afdOpen.push_back(std::stoi(clEntry.path().filename()));
    for (const int fd : afdOpen) close(fd);
    for (int fd = clError ? getdtablesize() : -1; fd >= 0; --fd) close(fd);
}

/// Runs a system command to its end, without a shell and without output.
void RunCommand(std::vector<const char*> apszArguments) {
    apszArguments.push_back(nullptr);
    posix_spawn_file_actions_t stActions;
    posix_spawn_file_actions_init(&stActions);
    const ScopeExit clDestroy([&] { posix_spawn_file_actions_destroy(&stActions); });
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&stActions, fd, NullDevice, O_WRONLY, 0);
    pid_t nChild = 0;
    if (posix_spawnp(&nChild, apszArguments[0], &stActions, nullptr, const_cast<char**>(apszArguments.data()),
                     environ) == 0)
        TEMP_FAILURE_RETRY(waitpid(nChild, nullptr, 0));
}

void HandOverOwnDirectory(const char* pszUser) {
    char szDirectory[MAX_PATH] = "";
    if (!gpclServiceImp->vbGetOwnDirectory(szDirectory) || !*szDirectory) return;
    // With "./" before it, no relative name can pass for an option.
    const std::filesystem::path clDirectory = std::filesystem::path(".") / szDirectory;
    const std::string sOwner = std::string(pszUser) + ':';
    RunCommand({"chown", "-R", "--", sOwner.c_str(), clDirectory.c_str()});
    RunCommand(
        {"find", clDirectory.c_str(), "-type", "d", "-not", "-perm", "-u=rwx", "-exec", "chmod", "u+rwx", "{}", ";"});
}

bool bApplyUserAndLimits() {
    if (gpclServiceImp->vbWithCoreDump()) AllowCoreDump();
    char szUser[MAX_PATH] = "";
    if (!gpclServiceImp->vbGetServiceUser(szUser)) return true;
    const bool bChanged = bChangeUser(-1, szUser);
    if (gpclServiceImp->vbWithCoreDump()) AllowCoreDump();
    return bChanged;
}

void RunMainLoop() {
    gpclServiceImp->MainLoop();
    if (gbTerminated.exchange(false)) gpclServiceImp->Stop();
}

bool bRunDaemon(const char* pszPIDFile) {
    if (!bApplyUserAndLimits()) return false;
    if (!gpclServiceImp->bStart()) {
        LogMessage(err::ServiceStartFailed);
        return false;
    }
    // Whoever finds the PID file may send the signal at once, so the handler comes first.
    SetTermHandler();
    int fd = -1;
    if (!bCreatePIDFile(pszPIDFile, fd)) {
        gpclServiceImp->Stop();
        return false;
    }
    const ScopeExit clRemove([&] {
        unlink(pszPIDFile);
        close(fd);
    });
    RunMainLoop();
    return true;
}

}  // namespace

int ServiceMain(const char* pszName) {
    EnsureService();
    // The PID file is overwritten and removed, usually by the superuser: its name must not lead elsewhere.
    if (std::string_view(pszName).find('/') != std::string_view::npos) {
        LogMessage(err::ServiceStartFailed);
        return nExitFailure;
    }
    const CTStringFormat clPIDFile("/var/run/%s.pid", pszName);
    const eDAEMON eRole = daemonize();
    return eRole == eDAEMON::Starter || (eRole == eDAEMON::Continue && bRunDaemon(clPIDFile.pszGet())) ? 0
                                                                                                       : nExitFailure;
}

void RunDebugMode() {
    EnsureService();
    if (!gpclServiceImp->bStart()) return;
    SetTermHandler();
    RunMainLoop();
}

eDAEMON daemonize() {
    if (getppid() != InitProcess) {
        if (const pid_t nChild = nForkOrLog(); nChild != 0) return nChild > 0 ? eDAEMON::Starter : eDAEMON::Failed;
        setsid();
        signal(SIGHUP, SIG_IGN);
        // The second child leads no session, and so can never acquire a terminal.
        const pid_t nGrandchild = nForkOrLog();
        if (nGrandchild < 0) return eDAEMON::Failed;
        if (nGrandchild > 0) _exit(0);
    }
    CloseAllDescriptors();
    const int fdNull = open(NullDevice, O_RDWR);
    dup2(fdNull, STDOUT_FILENO);
    dup2(fdNull, STDERR_FILENO);
    umask(022);
    std::error_code clIgnored;
    std::filesystem::current_path("/tmp/", clIgnored);
    return eDAEMON::Continue;
}

bool bCreatePIDFile(const char* pszPath, int& fd) {
    constexpr char FailureText[] = "Echec de la création du fichier de lock du demon";
    fd = open(pszPath, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        LogCritical(FailureText);
        return false;
    }
    if (lockf(fd, F_TLOCK, 0) == 0) {
        const std::string sProcess = std::to_string(getpid()) + '\n';
        if (ftruncate(fd, 0) == 0 && write(fd, sProcess.data(), sProcess.size()) == std::ssize(sProcess)) return true;
        LogCritical(FailureText);
    }
    close(std::exchange(fd, -1));
    return false;
}

void AllowCoreDump() {
    const rlimit stUnlimited{RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_CORE, &stUnlimited) != 0) LogMessage(err::CoreLimitFailed);
}

bool bChangeUser(int /*fd*/, const char* pszUser) {
    const passwd* pstUser = getpwnam(pszUser);
    if (!pstUser) {
        LogMessage(err::ServiceUserUnknown, pszUser);
        return false;
    }
    const uid_t nUser = pstUser->pw_uid;
    const gid_t nGroup = pstUser->pw_gid;
    if (geteuid() == 0 || getuid() == 0) HandOverOwnDirectory(pszUser);

    // The superuser's supplementary groups must not stay with the new user.
    const bool bChanged = (geteuid() != 0 || initgroups(pszUser, nGroup) == 0) && setregid(nGroup, nGroup) == 0 &&
                          setreuid(nUser, nUser) == 0;
    if (!bChanged) LogMessage(err::ServiceUserChangeFailed, pszUser);
    return bChanged;
}

void SetTermHandler() {
    gnHandlerThread = pthread_self();
    struct sigaction stAction {};
    stAction.sa_handler = TermHandler;
    stAction.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &stAction, nullptr);
}

void TermHandler(int /*nSignal*/) {
    if (gnHandlerThread != pthread_self()) return;
    const int nInterruptedError = errno;
    gnHandlerThread = pthread_t{};
    gbTerminated = true;
    gpclServiceImp->StopMainLoop();
    errno = nInterruptedError;
}
