#pragma once
// One finger on the screen, from touch-down to lift-off, and the event that carries it.
// Application's touch dispatch creates a Touch when a finger comes down, hit-tests the view
// it lands on, and delivers every later phase to that same view, which the touch keeps alive
// (shared) until it ends. Locations are kept in the window's coordinates and converted on
// request. Main thread only.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

namespace platform {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    Touch(std::shared_ptr<View> view, std::shared_ptr<Window> window, Point locationInWindow, double timestamp,
          int tapCount);

    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    // The view the finger came down on (the hit-test result), and its window.
    const std::shared_ptr<View>& view() const { return view_; }
    const std::shared_ptr<Window>& window() const { return window_; }

    // The location in `view`'s coordinates; in the window's when `view` is null.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

    // Used by the dispatcher as the finger moves.
    void update(TouchPhase phase, Point locationInWindow, double timestamp);

private:
    Point convert(Point inWindow, const View* view) const;

    std::shared_ptr<View> view_;
    std::shared_ptr<Window> window_;
    TouchPhase phase_ = TouchPhase::Began;
    Point location_;
    Point previousLocation_;
    double timestamp_;
    int tapCount_;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The touches of one delivery; `allTouches` are every finger currently down.
struct Event {
    double timestamp = 0;
    TouchSet allTouches;
};

} // namespace platform
