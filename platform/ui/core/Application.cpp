/*
 * Holds the one process-wide UI state: windows kept weakly in back-to-front order, the key window,
 * the first responder, the delegate, and a display generation that each visible change bumps.
 * Pointer input enters through sendTouch. A Began hit-tests the windows front to back and builds a
 * single Touch with a tap count. Later phases update that Touch, and deliver() hands every phase
 * to the hit view. Keys go to the first responder's chain, then to the key window. openURL always
 * records the URL before it optionally asks GIO to open it.
 */
#include "platform/ui/core/Application.h"

#include "platform/foundation/GLibPtr.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/core/Responder.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"

#include <gio/gio.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// A second tap this soon and this close to the first counts as a double tap.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 10;
} // namespace

Application& Application::shared() {
    // The pointer is never deleted, so the instance stays reachable even while other static
    // objects are being destroyed at exit.
    static Application* application = new Application(); // lives as long as the process
    return *application;
}

// ---- life ----

void Application::launch(std::shared_ptr<ApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
    // delegate_ is stored before the callback, so the delegate can already reach itself through
    // delegate() while it builds the first window.
    if (delegate_) delegate_->applicationDidFinishLaunching(*this);
}

void Application::terminate() {
    // A touch still down gets its Cancelled phase before the delegate tears anything down.
    cancelTouches();
    // Moving the delegate out clears delegate_ before the callback, so delegate() answers null
    // during applicationWillTerminate and a second terminate() calls nothing; the local copy keeps
    // the delegate alive until this method returns.
    auto delegate = std::move(delegate_);
    if (delegate) delegate->applicationWillTerminate(*this);
}

// ---- windows ----

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    keyWindow_ = window;
    setNeedsDisplay();
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> live;
    for (const auto& weak : windows_) {
        // Expired entries are skipped here but stay in windows_ until bringWindowToFront prunes
        // them.
        if (auto window = weak.lock()) live.push_back(window);
    }
    return live;
}

void Application::bringWindowToFront(const std::shared_ptr<Window>& window) {
    // Drops expired entries and any earlier entry of this window, so the window appears once, at
    // the back of the list, which is the front of the screen. Example: [A, B, expired] with A
    // brought forward becomes [B, A].
    std::erase_if(windows_, [&](const std::weak_ptr<Window>& weak) {
        auto other = weak.lock();
        return !other || other == window;
    });
    windows_.push_back(window);
    setNeedsDisplay();
}

// ---- status bar ----

void Application::setStatusBarHidden(bool hidden) {
    // An unchanged value leaves the display generation alone, so the compositor does not redraw
    // for it.
    if (hidden == statusBarHidden_) return;
    statusBarHidden_ = hidden;
    setNeedsDisplay();
}

Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return {};
    return {0, 0, Screen::kWidth, Screen::kStatusBarHeight};
}

// ---- URLs ----

bool Application::openURL(const URL& url) {
    const std::string& text = url.absoluteString();
    logf("Application: opening URL %s", text.c_str());
    // The URL is recorded even when launching is off or the launch fails, so tests see every
    // request.
    openedURLs_.push_back(text);
    if (!launchesURLs_) return true;
    GErrorPtr error;
    if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, error.out())) {
        logf("Application: no handler opened %s: %s", text.c_str(), error.message());
        return false;
    }
    return true;
}

// ---- touches ----

void Application::sendTouch(TouchPhase phase, Point screenPoint) {
    double now = RunLoop::main().now();
    if (phase == TouchPhase::Began) {
        // Only one finger is tracked: the old touch's view gets touchesCancelled before the new
        // touch starts.
        if (activeTouch_) cancelTouches();
        touchSwallowed_ = false;
        // The status bar lies above every window and keeps its touches.
        if (statusBarFrame().contains(screenPoint)) {
            touchSwallowed_ = true;
            return;
        }
        // Layout runs first so the hit test sees current frames.
        layoutIfNeeded();
        auto windows = this->windows();
        // Walks front to back. Hidden windows and windows the point misses are skipped, and the
        // first window whose hit test returns a view takes the touch. If no window takes it, the
        // touch is dropped.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            const auto& window = *it;
            Point local = window->convertPointFromScreen(screenPoint);
            if (window->isHidden() || !window->pointInside(local, nullptr)) continue;
            Event probe{now, {}};
            auto hit = window->hitTest(local, &probe);
            if (!hit) continue;
            // A negative lastTapTime_ means no tap has ended yet. Example: the last tap ended at
            // 10.0 at (100,100) with count 1, and a new Began at 10.3 at (104,103) gives 0.3 ≤
            // 0.35 and a distance of 5 ≤ 10, so the count is 2; at 10.4 it would be 1.
            bool repeat = lastTapTime_ >= 0 && now - lastTapTime_ <= kMultiTapInterval &&
                          std::hypot(screenPoint.x - lastTapPoint_.x, screenPoint.y - lastTapPoint_.y) <= kMultiTapDistance;
            int tapCount = repeat ? lastTapCount_ + 1 : 1;
            activeTouch_ = std::make_shared<Touch>(hit, window, local, now, tapCount);
            deliver(TouchPhase::Began);
            return;
        }
        return;
    }
    // Phases with no touch down are ignored: the finger landed on the status bar, missed every
    // window, or its touch was already cancelled.
    if (!activeTouch_) return;
    if (phase == TouchPhase::Cancelled) {
        cancelTouches();
        return;
    }
    Point local = activeTouch_->window()->convertPointFromScreen(screenPoint);
    // Coordinates stay in the window that took the Began, even after the finger leaves it.
    activeTouch_->update(phase, local, now);
    if (phase == TouchPhase::Ended) {
        // Only Ended records a tap, so a cancelled touch never counts toward a double tap.
        lastTapTime_ = now;
        lastTapPoint_ = screenPoint;
        lastTapCount_ = activeTouch_->tapCount();
    }
    deliver(phase);
}

void Application::cancelTouches() {
    if (!activeTouch_) return;
    // With a null view, Touch::convert answers the window location unchanged, so the cancel
    // repeats the last position.
    Point location = activeTouch_->locationInView(nullptr);
    activeTouch_->update(TouchPhase::Cancelled, location, RunLoop::main().now());
    deliver(TouchPhase::Cancelled);
}

void Application::deliver(TouchPhase phase) {
    // Keep the touch (and through it the view) alive while the view handles it.
    auto touch = activeTouch_;
    // The touch is cleared before the handler runs, so a handler that calls sendTouch or
    // cancelTouches sees no touch down; the local copy keeps the Touch alive meanwhile.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) activeTouch_.reset();
    TouchSet touches{touch};
    Event event{touch->timestamp(), touches};
    auto& view = touch->view();
    switch (phase) {
    case TouchPhase::Began: view->touchesBegan(touches, event); break;
    case TouchPhase::Moved:
    // A Stationary phase reaches the view as a move.
    case TouchPhase::Stationary: view->touchesMoved(touches, event); break;
    case TouchPhase::Ended: view->touchesEnded(touches, event); break;
    case TouchPhase::Cancelled: view->touchesCancelled(touches, event); break;
    }
}

// ---- keyboard ----

bool Application::insertText(const std::string& text) {
    // Text goes only to the first responder, never along its chain.
    auto responder = firstResponder();
    if (!responder) return false;
    responder->insertText(text);
    return true;
}

bool Application::deleteBackward() {
    auto responder = firstResponder();
    if (!responder) return false;
    responder->deleteBackward();
    return true;
}

bool Application::handleKeyPress(const std::string& keyName) {
    for (auto responder = firstResponder(); responder; responder = responder->nextResponder()) {
        if (responder->keyPressed(keyName)) return true;
    }
    // BackSpace is the delete key for any responder that takes text.
    if (keyName == KeyName::BackSpace) return deleteBackward();
    // While a field or a panel holds the keyboard, keys it does not take go nowhere else: a
    // Return or a Space there must not press something behind it.
    if (firstResponder()) return false;
    if (auto window = keyWindow(); window && !window->isHidden()) return window->handleKeyPress(keyName);
    return false;
}

// ---- display ----

void Application::layoutIfNeeded() {
    // windows() returns strong references, so no window can vanish during the loop.
    for (auto& window : windows()) window->layoutIfNeeded();
}

void Application::resetForTesting() {
    // The touch is dropped without any cancel reaching its view. launchesURLs_ is not reset, and
    // the generation is bumped rather than reset, so the next frame() redraws.
    activeTouch_.reset();
    delegate_.reset();
    windows_.clear();
    keyWindow_.reset();
    firstResponder_.reset();
    statusBarHidden_ = false;
    openedURLs_.clear();
    lastTapTime_ = -1;
    lastTapCount_ = 0;
    setNeedsDisplay();
}

} // namespace platform
