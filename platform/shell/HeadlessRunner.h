#pragma once
// HeadlessRunner: plays a Script against the running Application without a display. Waits
// advance the run loop's manual clock (so timers fire at once, in order, while network I/O is
// still dispatched), touches go through Application's touch dispatch, and screenshots are
// the compositor's frames written as PNG into regular files only (see ScreenshotFile). Requires the run loop on the manual clock.
// Main thread only.

#include "platform/shell/Script.h"
#include "platform/ui/core/Compositor.h"

namespace platform {

class HeadlessRunner {
public:
    explicit HeadlessRunner(double scale = 1.0);

    // Runs the commands in order until the end or "quit". On the first failing command
    // answers false with its line and reason in `error`.
    bool run(const Script& script, ScriptError& error);
    bool quitRequested() const { return quit_; }
    Compositor& compositor() { return compositor_; }

    // Steps per second of a drag's movement.
    static constexpr double kDragStepsPerSecond = 30;
    // How far a run's waits and drags may move the virtual clock past its start.
    static constexpr double kMaxVirtualTime = 365 * 24 * 60 * 60.0;

private:
    bool execute(const ScriptCommand& command, ScriptError& error);
    // Moves the virtual clock on as a screen would see it (see the .cpp).
    void advance(double seconds);

    Compositor compositor_;
    bool quit_ = false;
    double start_ = 0; // the clock when run() began
};

} // namespace platform
