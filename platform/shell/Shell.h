#pragma once
// The program's outer loop, in one of two shells that run the same application code:
//   - the window shell: a GTK 3 window showing the composited screen at 1× or 2×, mouse
//     presses, drags and releases as touches, key presses as text for the focused field;
//     closing the window ends the program;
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
    int scale = 1;            // pixels per point: 1 or 2
    std::string programName = "tollywump";
    // Runs after the shell stops and before the Application terminates.
    std::function<void()> willExit;
};

// Answers 0 on a normal end, 1 when the window could not open or the script failed.
int runApplication(const ShellOptions& options, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate);

} // namespace platform
