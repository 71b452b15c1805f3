#pragma once
// A one-shot or repeating timer on the main run loop. The run loop holds a scheduled timer
// (shared ownership) until it is invalidated or, for a one-shot timer, until it has fired;
// callers keep a weak_ptr or a shared_ptr as they please. A repeating timer keeps the period
// of its first schedule: deadlines are start + n * interval, so late firings never drift.
//
// Main thread only.

#include <any>
#include <functional>
#include <memory>

namespace platform {

class RunLoop;

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // Schedules on the main run loop, like a scheduled timer of the phone's frameworks.
    // An interval below 0.0001 s is raised to that (no busy loop from a zero interval).
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback,
                                            std::any userInfo = {});
    static std::shared_ptr<Timer> scheduled(RunLoop& loop, double interval, bool repeats,
                                            Callback callback, std::any userInfo = {});

    // Stops the timer for good; safe inside its own callback and on an invalid timer.
    void invalidate();
    bool isValid() const { return valid_; }
    bool repeats() const { return repeats_; }
    double interval() const { return interval_; }
    double fireDate() const { return deadline_; }
    const std::any& userInfo() const { return userInfo_; }
    // Fires now, outside the schedule; a one-shot timer is then invalidated.
    void fire();

    Timer(RunLoop& loop, double interval, bool repeats, Callback callback, std::any userInfo);

private:
    friend class RunLoop;
    void fireScheduled(); // called by the run loop at deadline_

    RunLoop& loop_;
    double interval_;
    bool repeats_;
    Callback callback_;
    std::any userInfo_;
    double start_ = 0;
    double deadline_ = 0;
    unsigned long long firings_ = 0;
    unsigned long long sequence_ = 0; // tie-breaker: equal deadlines fire in schedule order
    bool valid_ = true;
    bool inSchedule_ = false; // owned by RunLoop: whether the timer sits in its schedule
};

} // namespace platform
