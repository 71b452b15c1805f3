#pragma once
// The program's outer loop, in one of two shells that run the same application code:
//   - the window shell: a resizable GTK 3 window showing the composited screen scaled to
//     fit, mouse presses, drags and releases as touches, keys as text for the focused field
//     or as named keys for panels, destinations and the window's keyboard focus; closing
//     the window (or SIGTERM) ends the program;
//   - the headless shell: no display; the run loop's clock is virtual and the script's
//     taps, drags, typing, waits and screenshots drive the application.
// Both create the application delegate, launch it, run, and terminate the Application
// (releasing the delegate) before answering the exit status. Main thread only.

#include "platform/ui/core/ApplicationDelegate.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

struct ShellOptions {
    bool headless = false;
    std::string scriptPath;   // headless only
    int scale = 0;            // pixels per point at the start; 0: headless 1, a window fits the monitor
    std::string programName = "tollywump";
    std::string title = "Tollywump"; // the window's title
    std::string iconPath;            // the window's icon; none when empty
    // Runs after the shell stops and before the Application terminates.
    std::function<void()> willExit;
};

// Answers 0 on a normal end, 1 when the window could not open or the script failed.
int runApplication(const ShellOptions& options, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate);

} // namespace platform
