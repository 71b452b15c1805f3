#pragma once
// Finding views by what they show (View::accessibilityLabel()), front to back over every
// window, for the headless runner's label commands and for tests. A view counts as visible
// when it, its ancestors and its window are shown (not hidden, not fully transparent) and
// some of it lies on the screen. Main thread only.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class View;

class ViewLookup {
public:
    // The frontmost visible view whose label is exactly `text`: windows front to back, and
    // within a window the views in the reverse of drawing order (front subviews first,
    // then their superview). Null when no visible view shows it.
    static std::shared_ptr<View> frontmostViewShowing(const std::string& text);
    // The labels of every visible view that shows one, front to back (for error messages).
    static std::vector<std::string> visibleLabels();
    // Whether `view` would be drawn on the screen now.
    static bool isVisibleOnScreen(const View& view);
    // The centre of `view`'s bounds in screen points; for a view partly off the screen, the
    // centre of its part on the screen.
    static Point centerOnScreen(const View& view);
};

} // namespace platform
