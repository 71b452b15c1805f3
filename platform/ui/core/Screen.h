#pragma once
// The phone's screen: 320 × 480 points with a 20-point status bar along the top. The
// application frame is the part below the status bar, or the whole screen while the status
// bar is hidden (Application owns that flag). A value source; main thread only.

#include "platform/graphics/Geometry.h"

namespace platform {

class Screen {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 480;
    static constexpr double kStatusBarHeight = 20;

    static Screen& main();

    Rect bounds() const { return {0, 0, kWidth, kHeight}; }
    // The screen minus the status bar when it is shown.
    Rect applicationFrame() const;
};

} // namespace platform
