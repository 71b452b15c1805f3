#pragma once
// The main run loop: GLib's default main context plus our timers, driven by a Clock.
//
// With the real clock, run() blocks in GLib and timers fire at their deadlines.
// With the manual clock (tests, headless runner), time moves only through advance(): every
// timer that falls due fires in deadline order, the clock showing each timer's own deadline
// as it fires, and pending I/O and hand-offs are dispatched between firings. Work that is
// in flight outside the loop (an HTTP exchange, a background parse) can hold an Activity;
// advance() lets such work settle, in real time up to a limit, before it moves the clock,
// so loopback network answers arrive "instantly" in virtual time.
//
// Everything but post(), postAndWait(), runInBackground() and Activity is main-thread only.

#include "platform/foundation/Clock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

typedef struct _GMainContext GMainContext;

namespace platform {

class Timer;

class RunLoop {
public:
    // The loop of the main thread: the thread that first calls main() becomes the main thread.
    static RunLoop& main();

    Clock& clock() { return *clock_; }
    double now() const { return clock_->now(); }
    bool isManual() const { return clock_->isManual(); }
    // Switches to a fresh manual clock starting at `start` (tests and headless mode). Timers
    // already scheduled keep their deadlines.
    void useManualClock(double start = ManualClock::kDefaultStart);
    void useRealClock();

    // Blocks until quit(). With the manual clock, only I/O and hand-offs run (time stands still).
    void run();
    void quit();
    // Dispatches everything ready now (I/O, hand-offs, due timers) without blocking.
    void runUntilIdle();
    // Manual clock: moves time forward by `seconds`, firing due timers in order.
    // Real clock: runs the loop for that long.
    void advance(double seconds);
    // Runs the loop (dispatching I/O, and with the real clock, timers) until `done` is true or
    // `realTimeLimit` real seconds have passed. Answers whether `done` became true. For tests
    // that wait on network I/O; time on a manual clock stands still meanwhile.
    bool runUntil(const std::function<bool()>& done, double realTimeLimit = 10.0);

    // The real-time limit advance() waits for in-flight activities before moving the clock.
    void setSettleLimit(double realSeconds) { settleLimit_ = realSeconds; }
    double settleLimit() const { return settleLimit_; }

    // Runs `task` on the main thread during a later pass of the loop. Any thread.
    void post(std::function<void()> task);
    // Runs `task` on the main thread and waits for it; runs it at once when called on the
    // main thread. Any thread.
    void postAndWait(std::function<void()> task);
    // Runs `task` on a new thread of its own; the loop counts it as in-flight work until it ends.
    void runInBackground(std::function<void()> task);
    // Runs `work` on a new thread of its own, then `completion` on the main thread. Both closures,
    // and whatever they hold, are released on the main thread: work that holds the last
    // reference to an object never tears it down on its thread.
    void runInBackground(std::function<void()> work, std::function<void()> completion);
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Marks work in flight outside the loop for as long as it lives. Any thread.
    class Activity {
    public:
        explicit Activity(RunLoop& loop);
        ~Activity();
        Activity(const Activity&) = delete;
        Activity& operator=(const Activity&) = delete;

    private:
        RunLoop& loop_;
    };
    std::unique_ptr<Activity> beginActivity() { return std::make_unique<Activity>(*this); }
    int activitiesInFlight() const { return activities_.load(); }

    GMainContext* context() const { return context_; }

    // Timers (used by Timer).
    void schedule(const std::shared_ptr<Timer>& timer);
    void unschedule(Timer* timer);
    size_t scheduledTimerCount() const { return timers_.size(); }
    // The deadline of the next valid timer, or a negative value when none.
    double nextTimerDeadline() const;

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    RunLoop();
    ~RunLoop() = delete; // lives as long as the process
    struct TimerOrder {
        bool operator()(const std::shared_ptr<Timer>& a, const std::shared_ptr<Timer>& b) const;
    };

    bool dispatchPending(); // non-blocking pass; answers whether anything ran
    void fireDueTimers(double upTo);
    void settle();
    void waitForEvents();
    void rearmRealTimerSource();
    static int onRealTimerSource(void* self);
    static int onWakeup(void* self);

    void installClock(std::unique_ptr<Clock> clock);

    std::unique_ptr<Clock> clock_;
    // Clocks replaced by another; kept because other threads may still be reading them.
    std::vector<std::unique_ptr<Clock>> retiredClocks_;
    GMainContext* context_;
    std::thread::id mainThread_;
    std::set<std::shared_ptr<Timer>, TimerOrder> timers_;
    unsigned long long nextSequence_ = 0;
    unsigned timerSourceId_ = 0;
    double armedDeadline_ = -1; // the deadline timerSourceId_ waits for
    std::atomic<int> activities_{0};
    double settleLimit_ = 5.0;
    bool quit_ = false;
    int runDepth_ = 0;

    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
};

} // namespace platform
