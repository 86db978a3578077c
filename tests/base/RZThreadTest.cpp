/*
 * Runs the critical section, the semaphore and the thread class with real threads. CountAndSleep
 * is the routine that several of the thread tests start: it gets its CRZThread as argument and
 * reaches its counter through pGetParam, so that counter has to outlive the run. The routines call
 * Started and Stopped themselves, and a test steers them from outside with Resume and Stop.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <thread>

#include "base/RZThread.h"
#include "base/Scope.h"
#include "base/WinTime.h"
#include "base/XError.h"

namespace {

using Counter = std::atomic<int>;

/// Counts one step for each time that it gets past Wait, and sleeps until it is stopped.
void CountAndSleep(void* pThread) {
    CRZThread& clThread = *static_cast<CRZThread*>(pThread);
    clThread.Started();
    clThread.Wait();
    while (!clThread.bMustStop()) {
        ++*static_cast<Counter*>(clThread.pGetParam());
        clThread.SleepOrStop();
    }
    clThread.Stopped();
}

// Asks from a second thread, since the owner itself could enter again. The join comes before the
// return, so bEntered is complete when it is read.
bool bFreeForOthers(CCriticalSection& clSection) {
    bool bEntered = false;
    std::thread([&] {
        // Leaving without holding the section reports 0, which also makes the LeaveCritical below
        // harmless after a failed try.
        EXPECT_EQ(clSection.nLeaveCritical(), 0);
        bEntered = clSection.bTryEnterCritical();
        clSection.LeaveCritical();
    }).join();
    return bEntered;
}

TEST(CriticalSectionTest, IsLeftEntirelyAndTakenBackAtTheSameDepth) {
    CCriticalSection clSection;
    {
        const CCriticalScope clOuter(clSection);
        {
            const CCriticalScope clInner(clSection);
            {
                // Gives up both levels at once: the depth goes from 2 to 0, another thread gets
                // in, and the destructor brings back 2.
                const CCriticalRelease clRelease(clSection);
                EXPECT_TRUE(bFreeForOthers(clSection));
            }
            EXPECT_EQ(clSection.nGetDepth(), 2);
        }
        EXPECT_FALSE(bFreeForOthers(clSection));
    }
    EXPECT_TRUE(bFreeForOthers(clSection));
}

TEST(RZSemTest, CountsAndTimesOut) {
    CRZSem clSem;
    EXPECT_EQ(clSem.Wait(), sem::Error);
    clSem.Init(1, 1);
    EXPECT_EQ(clSem.TryWait(), sem::Ok);
    EXPECT_EQ(clSem.TryWait(), sem::NotAvailable);
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_EQ(clSem.WaitTimeout(20), sem::Timeout);
    // Leaves one millisecond of tolerance for the rounding of the two clocks.
    EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(19));
    for (const unsigned nTimeout : {60999U, sem::Infinite}) {
        // The jthread joins at the end of each round, so a post cannot run into the next one.
        const std::jthread clPoster([&] { clSem.Post(); });
        EXPECT_EQ(clSem.WaitTimeout(nTimeout), sem::Ok);
    }
}

TEST(RZThreadTest, SuspendsResumesAndRestartsWithoutStaleWakeUps) {
    CRZThread clThread;
    for (int nRun = 0; nRun < 2; ++nRun) {
        Counter nSteps = 0;
        // A stop that meets no running thread must not end the run that starts next, nor may the
        // second round inherit the Resume of the first.
        clThread.Stop(true);
        ASSERT_TRUE(clThread.xbStart(CountAndSleep, &nSteps, true, true));
        // Starting while a run is under way reports success but must not call the new routine.
        EXPECT_TRUE(clThread.xbStart([](void*) { ADD_FAILURE(); }, nullptr));
        Sleep(10);
        EXPECT_EQ(nSteps, 0);
        clThread.Resume();
        while (nSteps == 0) Sleep(1);
        // Time for a wrong second step: if SleepOrStop returned early, nSteps would be 2.
        Sleep(10);
        clThread.Stop(true);
        EXPECT_EQ(nSteps, 1);
        EXPECT_FALSE(clThread.bThreadRunning());
    }
    // A routine that reports Stopped without Started makes the start return false.
    EXPECT_FALSE(clThread.xbStart([](void* pThread) { static_cast<CRZThread*>(pThread)->Stopped(); }, nullptr));
}

TEST(RZThreadTest, AWaitingStopOutlastsTheEndEventOfEveryRun) {
    static Counter s_nStarted, s_nEnded;
    s_nStarted = s_nEnded = 0;
    CRZThread::s_SetEventHook([](int nEvent) {
        // Ending takes 30 ms until the fiftieth run has started. The count rises only after that
        // delay, so a wait that ended too early would leave s_nEnded below 50.
        if (nEvent == CRZThread::EventEnded) Sleep(s_nStarted < 50 ? 30 : 0);
        ++(nEvent == CRZThread::EventStarted ? s_nStarted : s_nEnded);
    });
    const ScopeExit clUnhook([] { CRZThread::s_SetEventHook(nullptr); });
    {
        // Declared before clThread and so destroyed after it, because the routine may still count
        // while the thread object is being destroyed.
        Counter nSteps = 0;
        CRZThread clThread;
        for (int n = 0; n < 50; ++n) {
            clThread.xbStart(CountAndSleep, &nSteps, false, n % 2 == 0);
            clThread.Stop(false);
        }
    }
    EXPECT_EQ(s_nStarted, 50);
    EXPECT_EQ(s_nEnded, 50);
}

TEST(RZThreadTest, ARoutineMayDestroyItsOwnObject) {
    static CRZSem s_clDone(0, 1);
    const auto Routine = [](void* pThread) {
        static_cast<CRZThread*>(pThread)->Started();
        // The post follows the delete, so it arrives only if the destructor does not wait for the
        // thread that runs it.
        delete static_cast<CRZThread*>(pThread);
        s_clDone.Post();
    };
    (new CRZThread)->xbStart(Routine, nullptr, false);
    EXPECT_EQ(s_clDone.WaitTimeout(60000), sem::Ok);
}

TEST(RZThreadTest, StaysStoppedWhenTheSystemGrantsNoThread) {
    pthread_attr_t stUsual, stImpossible;
    pthread_getattr_default_np(&stUsual);
    pthread_attr_init(&stImpossible);
    // No address space holds a stack of 2^60 bytes, so creating a thread with these defaults
    // fails. The defaults apply to the whole process and must be restored.
    pthread_attr_setstacksize(&stImpossible, size_t{1} << 60);
    pthread_setattr_default_np(&stImpossible);
    const ScopeExit clRestore([&] { pthread_setattr_default_np(&stUsual); });

    CRZThread clThread;
    try {
        clThread.xbStart(CountAndSleep, nullptr, true, true);
        FAIL();
    } catch (const CXError& clError) {
        EXPECT_EQ(clError.nGetUserErrorCode(), 72340U);
        EXPECT_NE(clError.dwGetSystemErrorCode(), 0U);
    }
    EXPECT_TRUE(clThread.bMustStop());
}

}  // namespace
