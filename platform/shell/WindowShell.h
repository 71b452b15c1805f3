#pragma once
// WindowShell: the composited screen in a resizable GTK 3 window. The 320 × 480 point screen
// is scaled to fit the window with its shape kept (black bars beside or above it where the
// window's shape differs) and drawn at the pixel size it shows, so it stays sharp at any
// size, maximized or full screen (F11). The window opens at a whole scale: the one asked for,
// or the largest that fits the monitor.
//
// Input is mapped back to screen points: mouse button 1 becomes one finger (press, drag,
// release; a press on a bar is ignored; a broken grab cancels the finger). Typed text goes
// through the desktop's input method to the first responder. Return, keypad Enter, Escape,
// Backspace, Tab and, when no field has the keyboard, Space go to Application as named keys
// (so fields, alerts, destinations and the window's keyboard focus hear them); F11 toggles
// full screen. Web pages' widgets lie over the screen where their views are (NativeViewHost).
//
// Closing by any way (the window manager's close button or Alt+F4, the window destroyed from
// outside, SIGTERM, SIGINT or SIGHUP) quits the run loop; the window is then torn down in the
// order GTK expects. A frame is drawn only when the compositor has a new one; the first one
// the window presents is logged (kFirstFrameLogLine), so a launch can be timed from outside.
// The run loop must be on the real clock. Main thread only.

#include <functional>
#include <string>

namespace platform {

class WindowShell {
public:
    static constexpr const char* kFirstFrameLogLine = "WindowShell: first frame shown";

    struct Options {
        int scale = 0;        // pixels per point at the start; 0: the largest that fits the monitor
        std::string title;    // the window's title
        std::string iconPath; // the window's icon (a picture file); none when empty
    };

    // Opens the display; answers false (with the reason) when there is none.
    static bool initialize(std::string& error);
    // Builds the window, calls `launch`, shows the window and runs until it closes.
    static void run(const Options& options, const std::function<void()>& launch);

    // The largest whole scale at which a window of the screen's shape, with room for the
    // window manager's title bar, fits in `width` × `height` pixels; at least 1.
    static int largestScaleFitting(int width, int height);
};

} // namespace platform
