/*
 * Runs GLib's default main context together with a set of timers, all driven by a clock that can
 * be swapped between real and manual time. Timers sit in a set ordered by deadline and then by
 * sequence. With a real clock, one GLib timeout source is kept armed for the earliest deadline.
 * With a manual clock no source is armed, and advance() steps the clock from one deadline to the
 * next. Other threads hand work over as idle sources attached to the context. Activity objects
 * count background work in an atomic, which settle() waits on before virtual time moves.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Timer.h"

#include <glib.h>

#include <chrono>
#include <cmath>
#include <condition_variable>

namespace platform {

// Sequence breaks ties, so two timers due at 2.0 with sequences 4 and 7 are distinct keys and 4
// fires first. A timer's deadline_ and sequence_ must not change while it sits in timers_, or find
// and erase no longer locate it.
bool RunLoop::TimerOrder::operator()(const std::shared_ptr<Timer>& a, const std::shared_ptr<Timer>& b) const {
    if (a->deadline_ != b->deadline_) return a->deadline_ < b->deadline_;
    return a->sequence_ < b->sequence_;
}

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop(); // never destroyed: timers and sources outlive main()
    return *loop;
}

RunLoop::RunLoop()
    : clock_(std::make_unique<RealClock>()),
      context_(g_main_context_default()),
      mainThread_(std::this_thread::get_id()) {
    setLogClock(clock_.get());
}

void RunLoop::installClock(std::unique_ptr<Clock> clock) {
    // The replaced clock is parked in retiredClocks_ instead of being destroyed. Rearming
    // afterwards drops the GLib source when switching to a manual clock, and arms one again when
    // switching back.
    setLogClock(clock.get());
    if (clock_) retiredClocks_.push_back(std::move(clock_));
    clock_ = std::move(clock);
    rearmRealTimerSource();
}

void RunLoop::useManualClock(double start) { installClock(std::make_unique<ManualClock>(start)); }

void RunLoop::useRealClock() { installClock(std::make_unique<RealClock>()); }

// ---- timers ---------------------------------------------------------------------------

void RunLoop::schedule(const std::shared_ptr<Timer>& timer) {
    // A fresh sequence is given at every schedule, so a rescheduled repeating timer queues behind
    // timers already waiting at the same deadline.
    timer->sequence_ = nextSequence_++;
    timer->inSchedule_ = true;
    timers_.insert(timer);
    rearmRealTimerSource();
}

void RunLoop::unschedule(Timer* timer) {
    // Timers that fireDueTimers has already taken out return here, for example when a callback
    // invalidates its own timer.
    if (!timer->inSchedule_) return;
    // The schedule orders by (deadline, sequence), both unique per timer: find it by key.
    auto it = timers_.find(timer->shared_from_this());
    if (it != timers_.end()) timers_.erase(it);
    timer->inSchedule_ = false;
    rearmRealTimerSource();
}

double RunLoop::nextTimerDeadline() const { return timers_.empty() ? -1.0 : (*timers_.begin())->deadline_; }

// Takes the earliest timer one at a time and looks again at begin() each round, because callbacks
// may add or remove timers. Each timer is erased before it fires, so fireScheduled can change its
// deadline and reinsert it. With a manual clock and upTo 2.0, timers due at 1.0 and 1.5 see now()
// read 1.0 and then 1.5.
void RunLoop::fireDueTimers(double upTo) {
    while (!timers_.empty()) {
        std::shared_ptr<Timer> timer = *timers_.begin();
        if (timer->deadline_ > upTo) break;
        timers_.erase(timers_.begin());
        timer->inSchedule_ = false;
        if (auto* manual = dynamic_cast<ManualClock*>(clock_.get())) manual->set(timer->deadline_);
        timer->fireScheduled();
    }
    rearmRealTimerSource();
}

void RunLoop::rearmRealTimerSource() {
    // Called after every schedule change and every dispatch pass: keep the armed source when
    // the earliest deadline has not moved.
    double next = (clock_->isManual() || timers_.empty()) ? -1.0 : nextTimerDeadline();
    // Keeps the armed source when the earliest deadline is unchanged, which is the common case
    // after a dispatch pass.
    if (timerSourceId_ && next == armedDeadline_) return;
    if (timerSourceId_) {
        g_source_remove(timerSourceId_);
        timerSourceId_ = 0;
    }
    armedDeadline_ = next;
    if (next < 0) return;
    double wait = next - now();
    // Rounds up so the source never wakes before the deadline: a wait of 0.0012 s becomes 2 ms. A
    // deadline already past gives 0 ms, which is due on the next iteration.
    guint milliseconds = wait <= 0 ? 0 : static_cast<guint>(std::ceil(wait * 1000.0));
    GSource* source = g_timeout_source_new(milliseconds);
    g_source_set_callback(source, &RunLoop::onRealTimerSource, this, nullptr);
    timerSourceId_ = g_source_attach(source, context_);
    g_source_unref(source);
}

int RunLoop::onRealTimerSource(void* self) {
    auto* loop = static_cast<RunLoop*>(self);
    loop->timerSourceId_ = 0; // this source ends by returning G_SOURCE_REMOVE
    // Fires everything due by the current time, and fireDueTimers then arms the source for
    // whatever comes next.
    loop->fireDueTimers(loop->now());
    return G_SOURCE_REMOVE;
}

// ---- dispatch -------------------------------------------------------------------------

bool RunLoop::dispatchPending() {
    bool any = false;
    // Bounded so that a source that is always ready cannot hang a manual-clock test.
    for (int i = 0; i < 10000 && g_main_context_iteration(context_, FALSE); ++i) any = true;
    // Catches real-clock timers whose deadline has passed but whose GLib source has not been
    // dispatched yet.
    if (!clock_->isManual()) fireDueTimers(now());
    return any;
}

void RunLoop::waitForEvents() {
    // Sleeps in GLib until something happens, waking after a few milliseconds at the latest
    // so that callers can re-check conditions that change on other threads.
    GSource* tick = g_timeout_source_new(5);
    g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(tick, context_);
    g_main_context_iteration(context_, TRUE);
    g_source_destroy(tick);
    g_source_unref(tick);
    dispatchPending();
}

void RunLoop::settle() {
    dispatchPending();
    auto start = std::chrono::steady_clock::now();
    auto limit = std::chrono::duration<double>(settleLimit_);
    // Each Activity destructor wakes the context, so this wait ends soon after the last in-flight
    // work finishes, or at settleLimit_ real seconds.
    while (activities_.load() > 0 && std::chrono::steady_clock::now() - start < limit) {
        waitForEvents();
    }
    // Work that ended just now may have posted its result after our last pass.
    dispatchPending();
}

void RunLoop::run() {
    // Resetting here discards a quit() made before run(). Resetting again on exit lets an outer
    // nested run() keep going after an inner one quits.
    quit_ = false;
    ++runDepth_;
    while (!quit_) g_main_context_iteration(context_, TRUE);
    --runDepth_;
    quit_ = false;
}

void RunLoop::quit() {
    quit_ = true;
    // Wakes a blocking iteration so the loop re-reads quit_.
    g_main_context_wakeup(context_);
}

void RunLoop::runUntilIdle() {
    dispatchPending();
    // With a manual clock, fires timers due at the current time without moving the clock.
    if (clock_->isManual()) fireDueTimers(now());
}

void RunLoop::advance(double seconds) {
    if (!clock_->isManual()) {
        double end = now() + seconds;
        // The extra real second is headroom so the wait for `end` is not cut short by the limit.
        runUntil([&] { return now() >= end; }, seconds + 1.0);
        return;
    }
    auto* manual = static_cast<ManualClock*>(clock_.get());
    // Negative seconds are clamped, so the target is never earlier than now.
    double target = now() + std::max(0.0, seconds);
    settle();
    // Fires each earliest deadline up to the target, settling in between. From now 10, advance(3)
    // with a repeating 1 s timer fires it at 11, 12 and 13; its next deadline of 14 ends the loop,
    // and the clock is then set to 13.
    while (true) {
        double next = nextTimerDeadline();
        if (next < 0 || next > target) break;
        fireDueTimers(next);
        settle();
    }
    manual->set(target);
    settle();
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeLimit) {
    auto start = std::chrono::steady_clock::now();
    auto limit = std::chrono::duration<double>(realTimeLimit);
    while (!done()) {
        // The limit is checked only after done(), so a condition already true returns true even
        // with a zero limit.
        if (std::chrono::steady_clock::now() - start >= limit) return false;
        waitForEvents();
    }
    return true;
}

// ---- hand-off -------------------------------------------------------------------------

namespace {
// A heap box handed to GLib as user data; the destroy notify deletes it when the source goes away.
struct PostedTask {
    std::function<void()> task;
};

gboolean runPostedTask(gpointer data) {
    auto* posted = static_cast<PostedTask*>(data);
    // Moving the task out lets its captures be released on the main thread as soon as the task
    // returns.
    auto task = std::move(posted->task);
    if (task) task();
    return G_SOURCE_REMOVE;
}
} // namespace

void RunLoop::post(std::function<void()> task) {
    GSource* source = g_idle_source_new();
    // Lifts the source from the idle priority to the priority of I/O and timeouts.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &runPostedTask, new PostedTask{std::move(task)},
                          [](gpointer data) { delete static_cast<PostedTask*>(data); });
    g_source_attach(source, context_);
    g_source_unref(source);
    // Wakes a main thread that is blocked in an iteration, so the new source is dispatched.
    g_main_context_wakeup(context_);
}

void RunLoop::postAndWait(std::function<void()> task) {
    // Waiting on the main thread would block the only thread able to run the task, so it runs
    // inline instead.
    if (isMainThread()) {
        task();
        return;
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    post([&] {
        task();
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    // The locals captured by reference stay alive because this wait returns only after the closure
    // has set done under the lock.
    finished.wait(lock, [&] { return done; });
}

void RunLoop::runInBackground(std::function<void()> task) {
    // The Activity exists before the thread starts, so settle() counts the work from the moment it
    // is requested.
    auto activity = std::make_shared<Activity>(*this);
    std::thread([task = std::move(task), activity]() mutable {
        task();
        task = nullptr;
        activity.reset();
    }).detach();
}

void RunLoop::runInBackground(std::function<void()> work, std::function<void()> completion) {
    struct Job {
        std::function<void()> work;
        std::function<void()> completion;
    };
    auto job = std::make_shared<Job>(Job{std::move(work), std::move(completion)});
    auto activity = std::make_shared<Activity>(*this);
    // The thread hands the job to post() and keeps no reference to it, so the work closure and the
    // completion closure are both released on the main thread.
    std::thread([this, job = std::move(job), activity]() mutable {
        job->work();
        // The job goes back whole: this thread keeps no reference to it.
        post([job = std::move(job)] {
            auto completion = std::move(job->completion);
            job->work = nullptr;
            completion();
        });
        // The completion is posted before the count drops, so settle()'s final dispatchPending()
        // finds it.
        activity.reset();
    }).detach();
}

RunLoop::Activity::Activity(RunLoop& loop) : loop_(loop) { loop_.activities_.fetch_add(1); }

RunLoop::Activity::~Activity() {
    loop_.activities_.fetch_sub(1);
    g_main_context_wakeup(loop_.context_);
}

} // namespace platform
