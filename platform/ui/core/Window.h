#pragma once
// Window: the root of a view tree, placed on the screen by its frame (screen points).
// Windows start hidden; makeKeyAndVisible() shows one in front of the others and gives it
// the keyboard. Application lists the windows but does not own them: whoever creates a
// window keeps it (shared_ptr) for as long as it should exist. Main thread only.

#include "platform/ui/core/View.h"

namespace platform {

class Window : public View {
public:
    explicit Window(const Rect& frame);

    // Shows the window in front of the others and makes it the key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;

    Point convertPointFromScreen(Point point) const { return transformToScreen().inverted().apply(point); }
    Point convertPointToScreen(Point point) const { return transformToScreen().apply(point); }
};

} // namespace platform
