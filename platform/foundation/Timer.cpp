#include "platform/foundation/Timer.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kMinimumInterval = 0.0001;
}

Timer::Timer(RunLoop& loop, double interval, bool repeats, Callback callback, std::any userInfo)
    : loop_(loop),
      interval_(std::max(interval, kMinimumInterval)),
      repeats_(repeats),
      callback_(std::move(callback)),
      userInfo_(std::move(userInfo)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback, std::any userInfo) {
    return scheduled(RunLoop::main(), interval, repeats, std::move(callback), std::move(userInfo));
}

std::shared_ptr<Timer> Timer::scheduled(RunLoop& loop, double interval, bool repeats, Callback callback,
                                        std::any userInfo) {
    auto timer = std::make_shared<Timer>(loop, interval, repeats, std::move(callback), std::move(userInfo));
    timer->start_ = loop.now();
    timer->deadline_ = timer->start_ + timer->interval_;
    loop.schedule(timer);
    return timer;
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    loop_.unschedule(this);
    // Whatever the callback holds (often the target object) is released with the timer's
    // validity, as the run loop releases an invalidated timer's target.
    callback_ = nullptr;
    userInfo_.reset();
}

void Timer::fire() {
    if (!valid_) return;
    auto self = shared_from_this();
    Callback callback = callback_; // the callback may invalidate the timer
    if (callback) callback(*this);
    if (!repeats_) invalidate();
}

void Timer::fireScheduled() {
    // The run loop has already taken this timer out of its schedule.
    auto self = shared_from_this();
    ++firings_;
    Callback callback = callback_;
    if (callback) callback(*this);
    if (!valid_) return;
    if (!repeats_) {
        invalidate();
        return;
    }
    // Next deadline on the original grid start + k * interval, skipping any missed ones.
    double now = loop_.now();
    double k = std::floor((now - start_) / interval_) + 1;
    double next = start_ + k * interval_;
    if (next <= deadline_) next = deadline_ + interval_;
    deadline_ = next;
    loop_.schedule(self);
}

} // namespace platform
