#pragma once
// Application: the process-wide state of the user interface. It owns the delegate from
// launch to terminate, lists the windows in back-to-front order (weak: their creators own
// them), knows the key window, the status bar and the first responder, turns the shell's
// pointer input into touches delivered along the responder chain, hands URLs to the system,
// and counts display changes so the compositor draws only when something changed.
//
// One instance (shared()); main thread only.

#include "platform/foundation/URL.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/core/ApplicationDelegate.h"
#include "platform/ui/core/Responder.h"
#include "platform/ui/core/Touch.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Responder;
class View;
class Window;

class Application {
public:
    static Application& shared();

    // ---- life ----
    // Takes the delegate and tells it the launch has finished.
    void launch(std::shared_ptr<ApplicationDelegate> delegate);
    // Tells the delegate, then releases it (its teardown runs now if nothing else holds it).
    void terminate();
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }

    // ---- windows ----
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window);
    // Live windows, back to front (hidden ones included).
    std::vector<std::shared_ptr<Window>> windows() const;
    void bringWindowToFront(const std::shared_ptr<Window>& window);

    // ---- status bar ----
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden);
    // (0, 0, 320, 20) while shown; an empty rect while hidden.
    Rect statusBarFrame() const;

    // ---- URLs ----
    // Whether openURL() also asks the system (GIO's default handler) to open the URL. Off in
    // the headless runner and in tests, which only record.
    void setLaunchesURLs(bool launches) { launchesURLs_ = launches; }
    // Logs and records the URL, then, when launching, hands it to the system. Answers false
    // only when the system could not open it.
    bool openURL(const URL& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    // ---- touches (screen points, status bar included) ----
    // One finger at a time: a new Began cancels a touch still down.
    void sendTouch(TouchPhase phase, Point screenPoint);
    void cancelTouches();
    bool hasTouchDown() const { return activeTouch_ != nullptr; }

    // ---- keyboard ----
    std::shared_ptr<Responder> firstResponder() const { return firstResponder_.lock(); }
    void setFirstResponder(std::weak_ptr<Responder> responder) { firstResponder_ = std::move(responder); }
    // Answer false when no responder has the keyboard focus.
    bool insertText(const std::string& text);
    bool deleteBackward();
    // A named key (KeyName) offered to the first responder, then along its responder chain;
    // an unhandled BackSpace is deleteBackward(). When no responder holds the keyboard, the key
    // window gets the key instead (Window::handleKeyPress: its focused view's chain, Tab focus,
    // Return and Space pressing the focused view). Answers whether one handled it. The shells
    // call this for keys that are not text.
    bool handleKeyPress(const std::string& keyName);

    // ---- display ----
    void setNeedsDisplay() { ++displayGeneration_; }
    // Grows with every change that may alter the screen.
    unsigned long long displayGeneration() const { return displayGeneration_; }
    // Lays out every window's views.
    void layoutIfNeeded();

    // Drops windows, delegate, touches, recorded URLs and the status bar state (tests).
    void resetForTesting();

private:
    Application() = default;
    void deliver(TouchPhase phase);

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
    std::weak_ptr<Responder> firstResponder_;
    bool statusBarHidden_ = false;
    bool launchesURLs_ = true;
    std::vector<std::string> openedURLs_;
    std::shared_ptr<Touch> activeTouch_;
    bool touchSwallowed_ = false; // the finger came down on the status bar
    double lastTapTime_ = -1;
    Point lastTapPoint_;
    int lastTapCount_ = 0;
    unsigned long long displayGeneration_ = 1;
};

} // namespace platform
