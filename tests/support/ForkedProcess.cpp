/*
 * Forks a child that runs a function and reports its result over a socket pair. Parent and child
 * each keep one end, so the closing of either end tells the other that its partner is gone.
 */
#include "support/ForkedProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

CForkedProcess::CForkedProcess(const std::function<int()>& fnBody) {
    int ahChannel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ahChannel) != 0 || (m_nProcess = fork()) < 0)
        throw std::runtime_error("cannot start a process");
    close(ahChannel[m_nProcess == 0 ? 0 : 1]);
    m_hChannel = ahChannel[m_nProcess == 0 ? 1 : 0];
    if (m_nProcess != 0) return;

    try {
        int nValue = fnBody();
        // The read returns only when the parent is gone.
        if (write(m_hChannel, &nValue, sizeof nValue) > 0) TEMP_FAILURE_RETRY(read(m_hChannel, &nValue, 1));
    } catch (...) {
        // Ends without sending a result, so the parent's read gets 0 bytes and nResult throws.
        _exit(1);
    }
    _exit(0);
}

int CForkedProcess::nResult() {
    int nValue = 0;
    if (TEMP_FAILURE_RETRY(read(m_hChannel, &nValue, sizeof nValue)) != sizeof nValue)
        throw std::runtime_error("the second process failed");
    return nValue;
}

bool CForkedProcess::bEndsWithin(int nMilliseconds) const {
    pollfd stChannel = {m_hChannel, POLLIN, 0};
    // A child that died counts as ended too, since its closed end wakes poll.
    return TEMP_FAILURE_RETRY(poll(&stChannel, 1, nMilliseconds)) > 0;
}

void CForkedProcess::Kill() {
    // Makes a second call harmless: the number is -1 by then, and kill would take that as every
    // process it may signal.
    if (m_nProcess <= 0) return;
    kill(m_nProcess, SIGKILL);
    TEMP_FAILURE_RETRY(waitpid(m_nProcess, nullptr, 0));
    close(m_hChannel);
    m_nProcess = m_hChannel = -1;
}
