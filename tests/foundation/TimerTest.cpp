/*
 * Tests Timer on the main run loop's manual clock. advance fires every timer due within the step
 * in deadline order, ties in scheduling order, with now() set to each timer's own deadline while
 * it runs. Repeating timers stay on the grid of their first schedule, and the loop keeps a
 * scheduled timer alive until it ends. Callbacks may invalidate timers or schedule new ones, which
 * then fire in the same advance. fire runs the callback at once and ends a one-shot timer.
 */
#include "ManualClockFixture.h"

#include <string>
#include <vector>

using platform::Timer;

using TimerTest = ManualClockTest;

TEST_F(TimerTest, DueTimersFireInDeadlineOrderWithTheClockAtEachDeadline) {
    std::vector<std::pair<std::string, double>> fired;
    auto record = [&](std::string name) {
        // name is captured by value because record returns before the timer fires; fired lives in
        // the test and is captured by reference.
        return [&fired, name](Timer&) { fired.emplace_back(name, loop().now()); };
    };
    auto late = Timer::scheduled(2.0, false, record("late"));
    auto early = Timer::scheduled(0.5, false, record("early"));
    auto middle = Timer::scheduled(1.5, false, record("middle"));
    auto tooLate = Timer::scheduled(5.0, false, record("too late"));

    loop().advance(3.0);

    ASSERT_EQ(fired.size(), 3u);
    // start + 0.5 and not start + 3.0: the clock is set to each deadline in turn, not jumped to
    // the end first.
    EXPECT_EQ(fired[0], std::make_pair(std::string("early"), start + 0.5));
    EXPECT_EQ(fired[1], std::make_pair(std::string("middle"), start + 1.5));
    EXPECT_EQ(fired[2], std::make_pair(std::string("late"), start + 2.0));
    EXPECT_DOUBLE_EQ(elapsed(), 3.0);
    EXPECT_FALSE(early->isValid()) << "a one-shot timer ends after it fires";
    EXPECT_TRUE(tooLate->isValid());
    // tooLate is still scheduled on the main loop, which outlives this test, so it is invalidated
    // here.
    tooLate->invalidate();
}

TEST_F(TimerTest, EqualDeadlinesFireInScheduleOrder) {
    std::string order;
    auto a = Timer::scheduled(1.0, false, [&](Timer&) { order += "a"; });
    auto b = Timer::scheduled(1.0, false, [&](Timer&) { order += "b"; });
    auto c = Timer::scheduled(1.0, false, [&](Timer&) { order += "c"; });
    loop().advance(1.0);
    EXPECT_EQ(order, "abc");
}

TEST_F(TimerTest, RepeatingTimerKeepsItsPeriodFromTheFirstSchedule) {
    std::vector<double> firings;
    auto timer = Timer::scheduled(60.0, true, [&](Timer&) { firings.push_back(elapsed()); });
    // Advancing in uneven steps must not shift the grid.
    loop().advance(45.0);
    loop().advance(50.0);
    loop().advance(7.0);
    loop().advance(90.0);
    EXPECT_EQ(firings, (std::vector<double>{60.0, 120.0, 180.0}));
    timer->invalidate();
}

TEST_F(TimerTest, InvalidateInsideTheCallbackStopsARepeatingTimer) {
    int count = 0;
    auto timer = Timer::scheduled(1.0, true, [&](Timer& self) {
        // Invalidating on the third firing stops the timer even though seven more periods remain
        // in the advance, and removes it from the loop's timers.
        if (++count == 3) self.invalidate();
    });
    loop().advance(10.0);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(loop().scheduledTimerCount(), 0u);
}

TEST_F(TimerTest, TheRunLoopKeepsAScheduledTimerAliveUntilItFires) {
    bool fired = false;
    // Only a weak pointer is kept, so the loop's own reference alone keeps the timer alive until
    // it fires.
    std::weak_ptr<Timer> weak = Timer::scheduled(1.0, false, [&](Timer&) { fired = true; });
    EXPECT_FALSE(weak.expired());
    loop().advance(1.0);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(weak.expired()) << "a fired one-shot timer is released by the loop";
}

TEST_F(TimerTest, CallbackMayScheduleATimerThatFallsDueWithinTheSameAdvance) {
    std::vector<double> firings;
    auto outer = Timer::scheduled(1.0, false, [&](Timer&) {
        firings.push_back(elapsed());
        // The inner timer is scheduled at 1.0 and due at 1.5, inside the advance to 2.0, so it
        // fires in the same call; its pointer is discarded and the loop holds it.
        Timer::scheduled(0.5, false, [&](Timer&) { firings.push_back(elapsed()); });
    });
    loop().advance(2.0);
    EXPECT_EQ(firings, (std::vector<double>{1.0, 1.5}));
}

TEST_F(TimerTest, InvalidatingOneTimerFromAnotherPreventsItsFiring) {
    bool victimFired = false;
    auto victim = Timer::scheduled(2.0, false, [&](Timer&) { victimFired = true; });
    // killer fires at 1.0, so victim is already invalid when its deadline of 2.0 comes.
    auto killer = Timer::scheduled(1.0, false, [&](Timer&) { victim->invalidate(); });
    loop().advance(3.0);
    EXPECT_FALSE(victimFired);
}

TEST_F(TimerTest, FireRunsAtOnceAndEndsAOneShotTimer) {
    int count = 0;
    // The fourth argument becomes userInfo, kept as std::any and read back with any_cast.
    auto timer = Timer::scheduled(10.0, false, [&](Timer&) { ++count; }, std::string("info"));
    EXPECT_EQ(std::any_cast<std::string>(timer->userInfo()), "info");
    timer->fire();
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(timer->isValid());
    // Advancing past the original 10 second deadline does not fire it again.
    loop().advance(20.0);
    EXPECT_EQ(count, 1);
}
