// The threads kept for the background fills: each task on a thread of its own, the threads used again, and their end.
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "access/FillThreadPool.h"
#include "support/ForkedProcess.h"

namespace {

using namespace std::chrono_literals;

/// Runs the task and waits for its end.
void RunAndWait(CFillThreadPool& clPool, const std::function<void()>& fnTask) {
    std::promise<void> clDone;
    ASSERT_TRUE(clPool.bRun([&] {
        fnTask();
        clDone.set_value();
    }));
    ASSERT_EQ(clDone.get_future().wait_for(10s), std::future_status::ready);
}

TEST(FillThreadPool, RunsATaskThatWaitsForALaterOneOnAThreadOfItsOwn) {
    // A fill may read a view that another fill is filling: a later task never waits behind a busy thread.
    CFillThreadPool clPool;
    std::promise<void> clSecondRan;
    std::promise<bool> clFirstSaw;
    ASSERT_TRUE(clPool.bRun(
        [&] { clFirstSaw.set_value(clSecondRan.get_future().wait_for(10s) == std::future_status::ready); }));
    ASSERT_TRUE(clPool.bRun([&] { clSecondRan.set_value(); }));
    EXPECT_TRUE(clFirstSaw.get_future().get());
}

TEST(FillThreadPool, UsesItsThreadsAgainForTasksThatComeOneAfterTheOther) {
    CFillThreadPool clPool;
    std::mutex clMutex;
    std::set<pthread_t> setThreads;
    for (int n = 0; n < 200; ++n) {
        RunAndWait(clPool, [&] {
            const std::scoped_lock clLock(clMutex);
            setThreads.insert(pthread_self());
        });
    }
    // A thread that has just ended its task may not be waiting yet when the next one comes, which then gets another.
    EXPECT_LE(setThreads.size(), 8U);
    EXPECT_LE(clPool.nGetThreadCount(), 8U);
}

TEST(FillThreadPool, StopEndsEveryThreadAndALaterTaskRunsAgain) {
    CFillThreadPool clPool;
    RunAndWait(clPool, [] {});
    RunAndWait(clPool, [] { std::this_thread::sleep_for(10ms); });
    clPool.Stop();
    EXPECT_EQ(clPool.nGetThreadCount(), 0U);
    bool bRan = false;
    RunAndWait(clPool, [&] { bRan = true; });
    EXPECT_TRUE(bRan);
}

TEST(FillThreadPool, AThreadLeftIdleEnds) {
    CFillThreadPool clPool(20ms);
    RunAndWait(clPool, [] {});
    const auto tLimit = std::chrono::steady_clock::now() + 10s;
    while (clPool.nGetThreadCount() > 0 && std::chrono::steady_clock::now() < tLimit) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clPool.nGetThreadCount(), 0U);
    // The ended thread is joined, and a new one takes the next task.
    bool bRan = false;
    RunAndWait(clPool, [&] { bRan = true; });
    EXPECT_TRUE(bRan);
}

TEST(FillThreadPool, AProcessForkedAfterTasksRunsItsOwn) {
    // The child has none of the threads that wait in the parent. A thread build lets this test's child start threads.
    CFillThreadPool& clPool = CFillThreadPool::s_clGet();
    RunAndWait(clPool, [] {});
    CForkedProcess clChild([] {
        std::promise<int> clResult;
        if (!CFillThreadPool::s_clGet().bRun([&] { clResult.set_value(7); })) return 1;
        auto clFuture = clResult.get_future();
        return clFuture.wait_for(10s) == std::future_status::ready ? clFuture.get() : 2;
    });
    EXPECT_EQ(clChild.nResult(), 7);
}

}  // namespace
