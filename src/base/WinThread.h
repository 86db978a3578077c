// Plain threads under their Windows names. A stack size is a minimum: no thread gets less than the system's
// default. The security and flag arguments are ignored.
#pragma once

#include <pthread.h>

using ThreadStart = void* (*)(void*);

/// What _beginthread returns when it fails.
inline constexpr pthread_t INVALID_THREAD = static_cast<pthread_t>(-1);

/// A joinable thread; 0 when it cannot be created.
pthread_t CreateThread(void* pSecurity, unsigned nStackSize, ThreadStart pfStart, void* pArg, unsigned nFlags,
                       pthread_t* pnThreadId);
pthread_t _beginthreadex(void* pSecurity, unsigned nStackSize, ThreadStart pfStart, void* pArg, unsigned nFlags,
                         pthread_t* pnThreadId);

/// A detached thread; INVALID_THREAD, with errno set, when it cannot be created.
pthread_t _beginthread(ThreadStart pfStart, unsigned nStackSize, void* pArg);

/// False, with errno set, when the system refuses.
bool SetThreadPriority(pthread_t nThread, int nPriority);
