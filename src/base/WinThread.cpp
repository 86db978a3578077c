#include "base/WinThread.h"

#include <sched.h>

#include <cerrno>

#include "base/Scope.h"

namespace {

/// Returns 0, with errno set, on failure.
pthread_t nStartThread(unsigned nStackSize, ThreadStart pfStart, void* pArg, int nDetachState) {
    pthread_t nThread = 0;
    int nError = 0;
    {
        pthread_attr_t stAttributes;
        pthread_attr_init(&stAttributes);
        const ScopeExit clDestroy([&] { pthread_attr_destroy(&stAttributes); });
        size_t nDefaultSize = 0;
        pthread_attr_getstacksize(&stAttributes, &nDefaultSize);
        if (nStackSize > nDefaultSize) pthread_attr_setstacksize(&stAttributes, nStackSize);
        pthread_attr_setdetachstate(&stAttributes, nDetachState);
        nError = pthread_create(&nThread, &stAttributes, pfStart, pArg);
    }
    if (nError == 0) return nThread;
    errno = nError;
    return 0;
}

}  // namespace

pthread_t CreateThread(void* /*pSecurity*/, unsigned nStackSize, ThreadStart pfStart, void* pArg, unsigned /*nFlags*/,
                       pthread_t* pnThreadId) {
    const pthread_t nThread = nStartThread(nStackSize, pfStart, pArg, PTHREAD_CREATE_JOINABLE);
    if (pnThreadId) *pnThreadId = nThread;
    return nThread;
}

pthread_t _beginthreadex(void* pSecurity, unsigned nStackSize, ThreadStart pfStart, void* pArg, unsigned nFlags,
                         pthread_t* pnThreadId) {
    return CreateThread(pSecurity, nStackSize, pfStart, pArg, nFlags, pnThreadId);
}

pthread_t _beginthread(ThreadStart pfStart, unsigned nStackSize, void* pArg) {
    const pthread_t nThread = nStartThread(nStackSize, pfStart, pArg, PTHREAD_CREATE_DETACHED);
    return nThread != 0 ? nThread : INVALID_THREAD;
}

bool SetThreadPriority(pthread_t nThread, int nPriority) {
    sched_param stParameters{};
    stParameters.sched_priority = nPriority;
    const int nError = pthread_setschedparam(nThread, SCHED_OTHER, &stParameters);
    if (nError != 0) errno = nError;
    return nError == 0;
}
