/*
 * Keyboard handling for a window. The focus is held as a weak pointer and checked again with
 * canHoldFocus on every read, so a view that is removed, hidden or stops taking touches loses the
 * focus without being told. focusableViews lists the candidates depth first, focusNextView cycles
 * through them, and pressFocusedView turns a key into a touch through Application. handleKeyPress
 * offers the key to the responder chain before falling back to Tab and the activation keys.
 * Showing a window also moves it to the front of Application's list.
 */
#include "platform/ui/core/Window.h"

#include "platform/ui/core/Application.h"

#include <algorithm>

namespace platform {

// Calls the base class directly, so constructing a window does not ask Application to redraw.
Window::Window(const Rect& frame) : View(frame) { View::setHidden(true); }

void Window::makeKeyAndVisible() {
    auto& app = Application::shared();
    app.bringWindowToFront(sharedAs<Window>());
    makeKeyWindow();
    setHidden(false);
}

void Window::makeKeyWindow() { Application::shared().setKeyWindow(sharedAs<Window>()); }

namespace {

void collectFocusable(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out) {
    // A hidden or non-interactive view removes its whole subtree. A parent is listed before its
    // children, which gives depth-first tree order.
    if (view->isHidden() || !view->isUserInteractionEnabled()) return;
    if (view->isKeyboardFocusable()) out.push_back(view);
    for (const auto& subview : view->subviews()) collectFocusable(subview, out);
}

} // namespace

std::vector<std::shared_ptr<View>> Window::focusableViews() const {
    std::vector<std::shared_ptr<View>> views;
    // The window itself is never a candidate, only its descendants.
    for (const auto& subview : subviews()) collectFocusable(subview, views);
    return views;
}

bool Window::canHoldFocus(const View& view) const {
    if (!view.isKeyboardFocusable() || !view.isDescendantOf(this)) return false;
    // The walk stops at the window, so the window's own hidden state is not checked here.
    for (const View* v = &view; v && v != this; v = v->superview().get())
        if (v->isHidden() || !v->isUserInteractionEnabled()) return false;
    return true;
}

std::shared_ptr<View> Window::focusedView() const {
    auto view = focusedView_.lock();
    // focusedView_ is not cleared, so a view that becomes able to hold the focus again gets it
    // back.
    return view && canHoldFocus(*view) ? view : nullptr;
}

bool Window::setFocusedView(const std::shared_ptr<View>& view) {
    // Passing null always succeeds and clears the focus.
    if (view && !canHoldFocus(*view)) return false;
    focusedView_ = view;
    Application::shared().setNeedsDisplay();
    return true;
}

bool Window::focusNextView(bool backwards) {
    auto views = focusableViews();
    if (views.empty()) return false;
    auto current = std::find(views.begin(), views.end(), focusedView());
    size_t index;
    // With no current focus, forward starts at 0 and backward starts at the last view. With 3
    // views, going backward from index 0 gives (0+3-1)%3 = 2, and going forward from 2 gives
    // (2+1)%3 = 0.
    if (current == views.end()) index = backwards ? views.size() - 1 : 0;
    else if (backwards) index = (size_t(current - views.begin()) + views.size() - 1) % views.size();
    else index = (size_t(current - views.begin()) + 1) % views.size();
    showsFocus_ = true;
    return setFocusedView(views[index]);
}

bool Window::pressFocusedView() {
    auto view = focusedView();
    if (!view) {
        auto views = focusableViews();
        if (views.empty()) return false;
        view = views.front();
        setFocusedView(view);
    }
    showsFocus_ = true;
    auto& app = Application::shared();
    // A press of a key is a tap at the view's centre, so the view's own rules for taps apply
    // (a disabled button ignores it, an ad view records it like any touch). Not while a
    // finger is down.
    if (app.hasTouchDown()) return true;
    Point center = view->transformToScreen().apply(view->bounds().center());
    app.sendTouch(TouchPhase::Began, center);
    // Ended is sent only when Began left a touch down, so no unmatched end reaches the views.
    if (app.hasTouchDown()) app.sendTouch(TouchPhase::Ended, center);
    app.setNeedsDisplay();
    return true;
}

bool Window::handleKeyPress(const std::string& keyName) {
    std::shared_ptr<Responder> start = focusedView();
    // With no focused view, the chain starts from the last subview, which is the frontmost root
    // view.
    if (!start && !subviews().empty()) start = subviews().back();
    // The loop stops before reaching the window, so the window is asked only once, after the whole
    // chain.
    for (auto responder = start; responder && responder.get() != this; responder = responder->nextResponder())
        if (responder->keyPressed(keyName)) return true;
    if (keyPressed(keyName)) return true;

    // The built-in keys are handled only after the chain and the window decline, so a view can
    // take Tab for itself.
    if (keyName == KeyName::Tab || keyName == KeyName::ShiftTab) return focusNextView(keyName == KeyName::ShiftTab);
    if (keyName == KeyName::Return || keyName == KeyName::KeypadEnter || keyName == KeyName::Space)
        return pressFocusedView();
    return false;
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setHidden(bool hidden) {
    View::setHidden(hidden);
    // Showing any window moves it in front of the others.
    if (!hidden) Application::shared().bringWindowToFront(sharedAs<Window>());
    Application::shared().setNeedsDisplay();
}

} // namespace platform
