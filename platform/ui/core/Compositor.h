#pragma once
// Compositor: draws the whole screen (every visible window's view tree, back to front, then
// the status bar with its clock) into one image at a scale of 1 or 2 pixels per point. The
// shells show or save that image. A frame is drawn only when the screen changed since the
// last one (Application's display generation moved, or the status bar clock turned over);
// otherwise the last frame is answered again.
//
// Views are drawn at their presentation state for the run loop clock's current time, so an
// animation only has to keep the screen dirty (setNeedsDisplay on a view in a window) while
// it runs; each frame then shows it at the moment of drawing. Main thread only.

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

#include <string>

namespace platform {

class Compositor {
public:
    explicit Compositor(double scale = 1.0);

    double scale() const { return scale_; }
    // Whether the next frame() call would draw.
    bool needsFrame() const;
    // The screen as it is now, drawing a new frame only when needed.
    const Image& frame();
    // Draws a new frame whatever the state.
    const Image& drawFrame();
    unsigned long long framesDrawn() const { return framesDrawn_; }

    // Draws the screen into `context` (points), for callers with a context of their own.
    static void drawScreen(GraphicsContext& context, double time);
    // The status bar's clock text for `time` ("9:41 AM"), in local time.
    static std::string clockText(double time);

private:
    double scale_;
    Image frame_;
    unsigned long long drawnGeneration_ = 0;
    std::string drawnClock_;
    unsigned long long framesDrawn_ = 0;
};

} // namespace platform
