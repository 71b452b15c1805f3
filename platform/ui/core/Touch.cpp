/*
 * A Touch holds its hit view and window, plus the current and previous locations in window
 * coordinates. update() moves the current location into the previous one, and the location queries
 * convert from the window into any view.
 */
#include "platform/ui/core/Touch.h"

#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"

namespace platform {

Touch::Touch(std::shared_ptr<View> view, std::shared_ptr<Window> window, Point locationInWindow, double timestamp,
             int tapCount)
    : view_(std::move(view)),
      window_(std::move(window)),
      location_(locationInWindow),
      previousLocation_(locationInWindow),
      timestamp_(timestamp),
      tapCount_(tapCount) {}

Point Touch::convert(Point inWindow, const View* view) const {
    // A null view or missing window answers window coordinates unchanged; cancelTouches relies on
    // this.
    if (!view || !window_) return inWindow;
    return view->convertPointFromView(inWindow, window_.get());
}

Point Touch::locationInView(const View* view) const { return convert(location_, view); }

Point Touch::previousLocationInView(const View* view) const { return convert(previousLocation_, view); }

void Touch::update(TouchPhase phase, Point locationInWindow, double timestamp) {
    phase_ = phase;
    // The old location is saved before it is overwritten, so after a Began and one Moved the
    // previous location is the Began point.
    previousLocation_ = location_;
    location_ = locationInWindow;
    timestamp_ = timestamp;
}

} // namespace platform
