#pragma once
// The time source of a run loop, in seconds since 1970. Programs use the real clock; tests
// and the headless runner use a manual clock that moves only when told to, so timers and
// animations can be checked at exact instants without sleeping.

#include <atomic>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual bool isManual() const = 0;
};

class RealClock final : public Clock {
public:
    double now() const override;
    bool isManual() const override { return false; }
};

// Starts at a fixed, plausible instant so that dates formatted in tests are stable.
class ManualClock final : public Clock {
public:
    static constexpr double kDefaultStart = 1244160000.0; // 2009-06-05 00:00:00 UTC
    explicit ManualClock(double start = kDefaultStart) : now_(start) {}
    double now() const override { return now_.load(); }
    bool isManual() const override { return true; }
    // Moving backwards is refused: timers rely on time never decreasing.
    void set(double seconds) { if (seconds > now_.load()) now_.store(seconds); }

private:
    std::atomic<double> now_;
};

} // namespace platform
