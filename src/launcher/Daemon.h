// The life of a daemon. Everything here works on gpclServiceImp, and logs through its logger; the first two functions
// make it a CServerMain when there is none.
#pragma once

/// Detaches and runs the service under /var/run/<name>.pid. Returns the exit code, in every process that returns.
int ServiceMain(const char* pszName);

/// Runs the service in this process, without a PID file.
void RunDebugMode();

enum class eDAEMON {
    Continue,  ///< This process is the daemon.
    Starter,   ///< Another process is.
    Failed,
};

/// Leaves the terminal, the descriptors and the working directory behind. A child of init does not fork.
eDAEMON daemonize();

/// Locks the file and writes the process identifier to it; the lock lasts until `fd` is closed.
/// False, with `fd` -1 and the file untouched, when another process holds it.
bool bCreatePIDFile(const char* pszPath, int& fd);

void AllowCoreDump();

/// Hands the service's own directory to the user, then becomes that user for good. `fd` is not used.
bool bChangeUser(int fd, const char* pszUser);

/// Makes SIGTERM, when it reaches the calling thread, end the main loop and then stop the service.
void SetTermHandler();
void TermHandler(int nSignal);
