#pragma once
// WindowShell: the composited screen in a GTK 3 window of 320 × 480 points at 1× or 2×.
// Mouse button 1 becomes one finger (press, drag, release; a broken grab cancels it); keys
// become text for the first responder (Backspace deletes, Return types a new line); closing
// the window quits the run loop. A frame is drawn only when the compositor has a new one.
// The run loop must be on the real clock. Main thread only.

#include <functional>
#include <string>

namespace platform {

class WindowShell {
public:
    // Opens the display; answers false (with the reason) when there is none.
    static bool initialize(std::string& error);
    // Builds the window, calls `launch`, shows the window and runs until it closes.
    static void run(int scale, const std::string& title, const std::function<void()>& launch);
};

} // namespace platform
