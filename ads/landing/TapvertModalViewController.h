#pragma once
// TapvertModalViewController: the base of every full-screen click destination (the embedded
// browser, the canvas, the search screen). It takes the screen over from the host application
// with a transition that starts at the banner, shows the destination's view in a window of its
// own, and hands the screen back with the reverse transition.
//
//   transition 1, background expand: a dark backdrop grows from the banner's rectangle to the
//     application frame (0.4 s), then the destination's window fades in (0.4 s);
//   transition 2, ad moves to top: a picture of the banner slides to the top of the screen
//     (y / 480 x 0.8 s), then the destination fades in;
//   transition 0, none: the destination fades in directly.
//
// At most one destination has the screen at a time. A destination presented while another is
// shown fades in without a transition and then removes the other at once; its own dismissal
// returns to the host's window, never to the destination it replaced.
//
// Ownership: whoever presents a destination owns it (the banner's controller keeps the latest
// of each kind). While shown, it owns the banner view it came from, the window to give the
// screen back to and its own window; the backdrop lives in the banner's window. The process-wide
// onScreenModalViewController() does not own. Animation callbacks hold the controller weakly:
// one dropped mid-transition simply stops.
//
// Main thread only. Create subclasses with std::make_shared.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"

#include <any>
#include <memory>
#include <string>

namespace tapvert {

class TapvertModalViewController : public platform::ViewController {
public:
    enum Transition : int { kTransitionNone = 0, kTransitionBackgroundExpand = 1, kTransitionAdMovesToTop = 2 };

    static constexpr const char* kBackgroundExpandAnimationID = "TapvertModalBackgroundExpand";
    static constexpr const char* kBackgroundShrinkAnimationID = "TapvertModalBackgroundShrink";
    static constexpr const char* kAdMoveToTopAnimationID = "TapvertModalAdMoveToTop";
    static constexpr const char* kFadeInAnimationID = "LandingPageFadeIn";
    static constexpr const char* kFadeOutAnimationID = "LandingPageFadeOut";
    static constexpr double kBackgroundAnimationDuration = 0.4;
    static constexpr double kFadeDuration = 0.4;
    static const platform::Color kBackdropColor; // white 0.2, alpha 0.9

    // The slide of the banner picture for a start (or end) at `y` in a 480-point screen:
    // y / 480 x 0.8 seconds, rounded to float as the platform's animation duration is.
    static double adMoveDuration(double y);

    // The destination that has the screen now, if any.
    static std::shared_ptr<TapvertModalViewController> onScreenModalViewController();

    ~TapvertModalViewController() override;

    // Presents the destination from `adView` (the banner) with `animation` (a Transition).
    void commandeerScreenFromAdView(const std::shared_ptr<platform::View>& adView, int animation);
    // Gives the screen back: fades out and reverses the transition when in front, or leaves at
    // once when another window has the screen.
    void relinquishScreen();

    // Hooks for the destinations.
    virtual void loadViewWithBounds(const platform::Rect& bounds) {}
    virtual void landingPageDidAppear() {}
    virtual void landingPageDidDisappear() {}
    // Orientation in the phone's numbering (1 portrait).
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const { return true; }

    // Escape gives the screen back while this destination has it (the key window's keys reach
    // its controller along the responder chain). A destination with a close of its own
    // overrides this to run it instead.
    bool keyPressed(const std::string& keyName) override;

    // Whether the application's key window is this destination's window.
    bool isKeyWindow() const;
    const std::shared_ptr<platform::Window>& previousKeyWindow() const { return previousKeyWindow_; }
    const std::shared_ptr<platform::Window>& modalWindow() const { return modalWindow_; }
    const std::shared_ptr<platform::View>& adView() const { return adView_; }
    int transitionAnimation() const { return transitionAnimation_; }
    const std::shared_ptr<platform::View>& background() const { return background_; }
    const std::shared_ptr<platform::ImageView>& screenshotOfAd() const { return screenshotOfAd_; }

    // The stages, in the order they run; each is the did-stop callback of the one before.
    void adStartAnimationDidStop(const std::string& animationID, bool finished, const std::any& context);
    void fadeInDidStop(const std::string& animationID, bool finished, const std::any& context);
    void fadeOutDidStop(const std::string& animationID, bool finished, const std::any& context);
    void adFinishAnimationDidStop(const std::string& animationID, bool finished, const std::any& context);

protected:
    TapvertModalViewController() = default;

private:
    using Stage = void (TapvertModalViewController::*)(const std::string&, bool, const std::any&);
    // Opens a named view animation whose did-stop runs `stage` while this controller lives.
    void beginAnimation(const char* animationID, double duration, Stage stage);
    void startBackgroundExpand();
    void startAdMoveToTop();

    std::shared_ptr<platform::View> adView_;
    std::shared_ptr<platform::Window> previousKeyWindow_;
    std::shared_ptr<platform::Window> modalWindow_;
    int transitionAnimation_ = kTransitionNone;
    std::shared_ptr<platform::View> background_;
    std::shared_ptr<platform::ImageView> screenshotOfAd_;
    bool fadingOut_ = false;
};

} // namespace tapvert
