#pragma once
// Window: the root of a view tree, placed on the screen by its frame (screen points).
// Windows start hidden; makeKeyAndVisible() shows one in front of the others and gives it
// the keyboard. Application lists the windows but does not own them: whoever creates a
// window keeps it (shared_ptr) for as long as it should exist.
//
// Keys that no first responder took come to the key window (Application::handleKeyPress).
// The window offers them along the responder chain from its focused view, or, with none, from
// its frontmost root view (so a view controller shown in the window, such as a destination
// that closes on Escape, hears them). What nobody takes, the window handles itself: Tab moves
// the keyboard focus through the views marked keyboard-focusable (in tree order, wrapping),
// and Return, keypad Enter and Space press the focused view as a tap at its centre does (the
// first focusable view when none has the focus yet). Once the keyboard has moved the focus,
// the compositor rings the focused view. Main thread only.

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

    // ---- keyboard focus ----
    // The focused view while it can still hold the focus (in this window, visible, taking
    // touches); null otherwise.
    std::shared_ptr<View> focusedView() const;
    // Gives `view` the focus (null clears it); answers false when it cannot hold it.
    bool setFocusedView(const std::shared_ptr<View>& view);
    // Moves the focus to the next (or previous) focusable view, wrapping; answers false when
    // the window has none.
    bool focusNextView(bool backwards = false);
    // Whether the focus should be shown: set once the keyboard has moved or used it.
    bool showsFocus() const { return showsFocus_ && focusedView() != nullptr; }
    // Views that can take the focus now, in tree order (back to front, depth first).
    std::vector<std::shared_ptr<View>> focusableViews() const;
    // A key no first responder took (Application routes it here). Answers whether it was used.
    bool handleKeyPress(const std::string& keyName);

    Point convertPointFromScreen(Point point) const { return transformToScreen().inverted().apply(point); }
    Point convertPointToScreen(Point point) const { return transformToScreen().apply(point); }

private:
    bool canHoldFocus(const View& view) const;
    bool pressFocusedView();

    std::weak_ptr<View> focusedView_;
    bool showsFocus_ = false;
};

} // namespace platform
