/*
 * Tests the main RunLoop on the fixture's manual clock. Tasks posted from other threads run only
 * when the loop runs, and in posting order. postAndWait blocks its caller until the main thread
 * has run the task. advance waits for runInBackground work before virtual time moves, and values
 * held by that work are released on the main thread. A last test switches to the real clock and
 * afterwards back to the manual one.
 */
#include "ManualClockFixture.h"

#include <atomic>
#include <thread>

using platform::RunLoop;
using platform::Timer;

using RunLoopTest = ManualClockTest;

TEST_F(RunLoopTest, PostFromABackgroundThreadRunsOnTheMainThread) {
    std::atomic<bool> ranOnMain{false};
    bool done = false;
    std::thread worker([&] {
        loop().post([&] {
            ranOnMain = loop().isMainThread();
            done = true;
        });
    });
    worker.join();
    // The worker has joined, so the post has happened, yet the task waits until runUntilIdle
    // drains the queue on this thread.
    EXPECT_FALSE(done) << "a posted task waits for the loop";
    loop().runUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(ranOnMain);
}

TEST_F(RunLoopTest, PostedTasksRunInOrder) {
    std::string order;
    for (char c : std::string("abcdef")) loop().post([&order, c] { order += c; });
    loop().runUntilIdle();
    EXPECT_EQ(order, "abcdef");
}

TEST_F(RunLoopTest, PostAndWaitBlocksTheCallerUntilTheMainThreadRanTheTask) {
    int value = 0;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        loop().postAndWait([&] { value = 42; });
        returned = true;
    });
    // This thread must keep running the loop: joining the worker first would leave it blocked,
    // since only the loop running here can run its task. runUntil gives up after 5 seconds.
    ASSERT_TRUE(loop().runUntil([&] { return returned.load(); }, 5.0));
    worker.join();
    EXPECT_EQ(value, 42);
}

TEST_F(RunLoopTest, AdvanceWaitsForBackgroundWorkBeforeMovingTheClock) {
    // A background task's result must arrive before a timer that is due later in virtual time.
    std::vector<std::string> events;
    loop().runInBackground([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // real work, off the main thread
        loop().post([&] { events.push_back("parsed at " + std::to_string(elapsed())); });
    });
    auto timer = Timer::scheduled(1.0, false, [&](Timer&) { events.push_back("timer"); });
    // The background task sleeps 30 ms of real time, yet its post records elapsed 0, before the
    // timer due at 1.0, so advance waited for it before moving the clock.
    loop().advance(2.0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "parsed at " + std::to_string(0.0));
    EXPECT_EQ(events[1], "timer");
    EXPECT_EQ(loop().activitiesInFlight(), 0);
}

TEST_F(RunLoopTest, BackgroundWorkReleasesWhatItHoldsOnTheMainThread) {
    // Records the thread that drops the last reference, as an ad's teardown would run there.
    struct Held {
        std::thread::id* releasedOn;
        ~Held() { *releasedOn = std::this_thread::get_id(); }
    };
    std::thread::id workHeldReleasedOn, completionHeldReleasedOn, workRanOn;
    bool completed = false;
    {
        auto workHeld = std::make_shared<Held>(Held{&workHeldReleasedOn});
        auto completionHeld = std::make_shared<Held>(Held{&completionHeldReleasedOn});
        // Each closure captures one Held, and the block then drops the test's own references. The
        // last references live in the work and completion closures, and both destructors must run
        // on this thread even though the work ran elsewhere.
        loop().runInBackground([workHeld, &workRanOn] { workRanOn = std::this_thread::get_id(); },
                               [completionHeld, &completed] { completed = true; });
    }
    // Waiting also for activitiesInFlight to reach zero lets the loop finish releasing both
    // closures before the thread ids are compared.
    ASSERT_TRUE(loop().runUntil([&] { return completed && loop().activitiesInFlight() == 0; }, 5.0));
    EXPECT_NE(workRanOn, std::this_thread::get_id());
    EXPECT_EQ(workHeldReleasedOn, std::this_thread::get_id());
    EXPECT_EQ(completionHeldReleasedOn, std::this_thread::get_id());
}

TEST_F(RunLoopTest, TimeStandsStillOnTheManualClockWhileTheLoopRuns) {
    bool fired = false;
    auto timer = Timer::scheduled(0.001, false, [&](Timer&) { fired = true; });
    // The 0.05 limit runs out while virtual time stays at 0, so the timer due at 0.001 waits for
    // advance.
    loop().runUntil([] { return false; }, 0.05);
    EXPECT_FALSE(fired);
    EXPECT_DOUBLE_EQ(elapsed(), 0.0);
    loop().advance(0.001);
    EXPECT_TRUE(fired);
}

TEST(RealClockRunLoop, TimersFireOnTheRealClock) {
    RunLoop& loop = RunLoop::main();
    loop.useRealClock();
    bool fired = false;
    auto timer = Timer::scheduled(0.02, false, [&](Timer&) { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 5.0));
    // The manual clock is restored for the tests that follow on the shared main loop.
    loop.useManualClock();
}
