/*
 * Runs the presentation and dismissal of a full-screen destination as a chain of view animations,
 * each stage started by the did-stop callback of the one before. Presenting records the banner and
 * the window to return to, builds a separate window and picks a transition. After the fade-in, the
 * destination registers itself in a process-wide weak slot and pushes out any earlier destination.
 * Dismissing fades the window out, gives key status back and reverses the transition;
 * adFinishAnimationDidStop() then clears all shown state and the slot.
 */
#include "ads/landing/TapvertModalViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Screen.h"

#include <algorithm>

namespace tapvert {

namespace {

// Not owned: the presenter owns each destination.
std::weak_ptr<TapvertModalViewController>& onScreen() {
    static std::weak_ptr<TapvertModalViewController> controller;
    return controller;
}

platform::Application& app() { return platform::Application::shared(); }

// `view`'s frame in its window's coordinates.
platform::Rect frameInWindow(const platform::View& view) {
    auto superview = view.superview();
    return superview ? superview->convertRect(view.frame(), nullptr) : view.frame();
}

} // namespace

const platform::Color TapvertModalViewController::kBackdropColor{0.2, 0.2, 0.2, 0.9};

double TapvertModalViewController::adMoveDuration(double y) {
    // Example: a banner at y = 240 slides for 240 / 480 × 0.8 = 0.4 s, and one already at y = 0
    // takes no time.
    return static_cast<float>(y / 480.0 * 0.8);
}

std::shared_ptr<TapvertModalViewController> TapvertModalViewController::onScreenModalViewController() {
    return onScreen().lock();
}

TapvertModalViewController::~TapvertModalViewController() {
    // A destination dropped while shown leaves nothing of itself on screen.
    if (background_) background_->removeFromSuperview();
    if (screenshotOfAd_) screenshotOfAd_->removeFromSuperview();
    if (adView_) adView_->setHidden(false);
    if (modalWindow_) modalWindow_->setHidden(true);
    if (previousKeyWindow_ && modalWindow_ && modalWindow_->isKeyWindow()) previousKeyWindow_->makeKeyAndVisible();
}

bool TapvertModalViewController::isKeyWindow() const { return modalWindow_ && modalWindow_->isKeyWindow(); }

void TapvertModalViewController::beginAnimation(const char* animationID, double duration, Stage stage) {
    platform::View::beginAnimations(animationID);
    platform::View::setAnimationDuration(duration);
    platform::View::setAnimationDelegate(weak_from_this());
    // The callback holds only a weak reference, so a controller destroyed before the animation
    // ends is never called. Otherwise the stage member function runs with the platform's
    // arguments.
    std::weak_ptr<TapvertModalViewController> weak = sharedAs<TapvertModalViewController>();
    platform::View::setAnimationDidStopSelector(
        [weak, stage](const std::string& animationID, bool finished, const std::any& context) {
            if (auto self = weak.lock()) ((*self).*stage)(animationID, finished, context);
        });
}

// ---------------------------------------------------------------- presenting

void TapvertModalViewController::commandeerScreenFromAdView(const std::shared_ptr<platform::View>& adView,
                                                            int animation) {
    auto self = sharedAs<TapvertModalViewController>();
    adView_ = adView;

    // A chain of destinations always returns to the host's window.
    auto shown = onScreenModalViewController();
    if (shown && shown != self) {
        previousKeyWindow_ = shown->previousKeyWindow();
    } else {
        previousKeyWindow_ = app().keyWindow();
    }

    modalWindow_ = std::make_shared<platform::Window>(platform::Screen::main().bounds());
    auto content = view();
    modalWindow_->addSubview(content);
    loadViewWithBounds(content->bounds());

    auto keyWindow = app().keyWindow();
    // Example of the choice: a request for transition 2 while the key window holds three subviews
    // becomes transition 0. Any request made while another destination is shown also becomes 0.
    if (shown && shown != self) {
        transitionAnimation_ = kTransitionNone;
    } else if (animation == kTransitionAdMovesToTop && (!keyWindow || keyWindow->subviews().size() != 1)) {
        transitionAnimation_ = kTransitionNone;
    } else {
        transitionAnimation_ = animation;
    }

    // A banner that is not in a window has no rectangle to start from, so it goes straight to the
    // fade-in whatever transition was chosen.
    if (transitionAnimation_ == kTransitionBackgroundExpand && adView_ && adView_->window()) {
        startBackgroundExpand();
    } else if (transitionAnimation_ == kTransitionAdMovesToTop && adView_ && adView_->window()) {
        startAdMoveToTop();
    } else {
        adStartAnimationDidStop({}, true, {});
    }
}

void TapvertModalViewController::startBackgroundExpand() {
    // The backdrop starts exactly over the banner, in the banner's window; the animated frame
    // change then grows it to the application frame.
    background_ = std::make_shared<platform::View>(frameInWindow(*adView_));
    background_->setBackgroundColor(kBackdropColor);
    adView_->window()->addSubview(background_);

    beginAnimation(kBackgroundExpandAnimationID, kBackgroundAnimationDuration,
                   &TapvertModalViewController::adStartAnimationDidStop);
    background_->setFrame(platform::Screen::main().applicationFrame());
    platform::View::commitAnimations();
}

void TapvertModalViewController::startAdMoveToTop() {
    auto window = adView_->window();
    const platform::Rect statusBar = app().statusBarFrame();
    const platform::Size statusBarSize =
        app().isStatusBarHidden() ? platform::Size{0, 0} : statusBar.size;
    const platform::Rect applicationFrame = platform::Screen::main().applicationFrame();

    // A host whose one full-screen view sits below the status bar gets the picture in that view.
    std::shared_ptr<platform::View> container = window;
    if (window->subviews().size() == 1) {
        const auto& only = window->subviews().front();
        const platform::Rect onlyBounds = only->bounds();
        // Example: an application frame of 320×460 sums to 780 and a status bar of 320×20 sums to
        // 340. An only view of 320×460 gives 340 + 780 + 1 = 1121 > 780, so the picture goes into
        // that view. An only view of 100×100 gives 541, so the picture stays in the window.
        if (statusBarSize.width + statusBarSize.height + onlyBounds.size.width + onlyBounds.size.height + 1.0 >
            applicationFrame.size.width + applicationFrame.size.height)
            container = only;
    }

    const platform::Image picture = adView_->snapshot(2.0, platform::RunLoop::main().now());
    screenshotOfAd_ = std::make_shared<platform::ImageView>(picture);
    auto superview = adView_->superview();
    const platform::Rect start =
        superview ? superview->convertRect(adView_->frame(), container.get()) : adView_->frame();
    screenshotOfAd_->setFrame(start);
    container->addSubview(screenshotOfAd_);
    // The live banner is hidden and the picture stands in for it during the slide; the teardown
    // unhides the banner.
    adView_->setHidden(true);

    // The smaller side of the status bar is its thickness, whichever way it lies. The picture
    // clears the bar only when it sits in the window itself.
    const double top = (container == window && !app().isStatusBarHidden())
                           ? std::min(statusBarSize.width, statusBarSize.height)
                           : 0.0;
    const platform::Rect target{0, top, window->bounds().size.width, adView_->bounds().size.height};
    if (start == target) {
        adStartAnimationDidStop(kFadeInAnimationID, true, {});
        return;
    }
    beginAnimation(kAdMoveToTopAnimationID, adMoveDuration(start.origin.y),
                   &TapvertModalViewController::adStartAnimationDidStop);
    platform::View::setAnimationBeginsFromCurrentState(true);
    platform::View::setAnimationCurve(platform::ViewAnimationCurve::EaseIn);
    screenshotOfAd_->setFrame(target);
    platform::View::commitAnimations();
}

void TapvertModalViewController::adStartAnimationDidStop(const std::string&, bool, const std::any&) {
    if (!modalWindow_) return; // dismissed before the transition ended
    // Alpha is set to 0 before the window becomes visible, so it appears through the fade rather
    // than all at once.
    modalWindow_->setAlpha(0);
    modalWindow_->makeKeyAndVisible();
    beginAnimation(kFadeInAnimationID, kFadeDuration, &TapvertModalViewController::fadeInDidStop);
    modalWindow_->setAlpha(1.0);
    platform::View::commitAnimations();
}

void TapvertModalViewController::fadeInDidStop(const std::string&, bool, const std::any&) {
    auto self = sharedAs<TapvertModalViewController>();
    if (!modalWindow_) return;
    // The one shown before leaves at once: its window is no longer key.
    if (auto shown = onScreenModalViewController(); shown && shown != self) shown->relinquishScreen();
    onScreen() = self;
    landingPageDidAppear();
}

// ---------------------------------------------------------------- dismissing

bool TapvertModalViewController::keyPressed(const std::string& keyName) {
    if (keyName != platform::KeyName::Escape || !modalWindow_ || fadingOut_) return false;
    relinquishScreen();
    return true;
}

void TapvertModalViewController::relinquishScreen() {
    auto self = sharedAs<TapvertModalViewController>();
    if (!modalWindow_ || fadingOut_) return; // not shown, or already leaving
    if (isKeyWindow()) {
        // Set before the animation so that a second Escape or call is ignored until the teardown
        // resets it.
        fadingOut_ = true;
        beginAnimation(kFadeOutAnimationID, kFadeDuration, &TapvertModalViewController::fadeOutDidStop);
        modalWindow_->setAlpha(0);
        platform::View::commitAnimations();
        // This runs outside the animation block, so the backdrop snaps to the view's frame at once
        // instead of animating.
        if (background_ && isViewLoaded()) background_->setFrame(view()->frame());
        return;
    }
    // Not key: there is no fade and no reverse transition. The teardown runs at once and the
    // disappear hook follows it.
    if (isViewLoaded()) view()->removeFromSuperview();
    adFinishAnimationDidStop({}, true, {});
    landingPageDidDisappear();
}

void TapvertModalViewController::fadeOutDidStop(const std::string&, bool, const std::any&) {
    auto self = sharedAs<TapvertModalViewController>();
    if (!modalWindow_) return;
    if (isViewLoaded()) view()->removeFromSuperview();
    landingPageDidDisappear();
    // Key status goes back to the host before the reverse transition, so the shrink or slide plays
    // in a visible host window.
    if (previousKeyWindow_) previousKeyWindow_->makeKeyAndVisible();

    if (background_) {
        beginAnimation(kBackgroundShrinkAnimationID, kBackgroundAnimationDuration,
                       &TapvertModalViewController::adFinishAnimationDidStop);
        // Without a banner the backdrop keeps its frame, but the animation still ends and its
        // did-stop still runs the teardown.
        background_->setFrame(adView_ ? frameInWindow(*adView_) : background_->frame());
        platform::View::commitAnimations();
    } else if (screenshotOfAd_ && adView_) {
        auto adSuperview = adView_->superview();
        auto pictureSuperview = screenshotOfAd_->superview();
        const platform::Rect target = adSuperview ? adSuperview->convertRect(adView_->frame(), pictureSuperview.get())
                                                  : adView_->frame();
        beginAnimation(kAdMoveToTopAnimationID, adMoveDuration(target.origin.y),
                       &TapvertModalViewController::adFinishAnimationDidStop);
        platform::View::setAnimationCurve(platform::ViewAnimationCurve::EaseOut);
        screenshotOfAd_->setFrame(target);
        platform::View::commitAnimations();
    } else {
        adFinishAnimationDidStop(kFadeOutAnimationID, true, {});
    }
}

void TapvertModalViewController::adFinishAnimationDidStop(const std::string&, bool, const std::any&) {
    auto self = sharedAs<TapvertModalViewController>();
    if (background_) {
        background_->removeFromSuperview();
        background_.reset();
    }
    if (screenshotOfAd_) {
        screenshotOfAd_->removeFromSuperview();
        screenshotOfAd_.reset();
    }
    if (adView_) {
        adView_->setHidden(false);
        adView_.reset();
    }
    if (modalWindow_) {
        modalWindow_->setHidden(true);
        modalWindow_.reset();
    }
    previousKeyWindow_.reset();
    fadingOut_ = false;
    // The slot is cleared only when it points here, so a successor that has already registered is
    // not removed.
    if (onScreen().lock() == self) onScreen().reset();
}

} // namespace tapvert
