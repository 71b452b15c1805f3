/*
 * Implements the click feedback that ad views share: the highlight, the touch records and a timed
 * run of pulse, spinner and restoration. animateForClick turns touches off and starts the pulse.
 * The pulse's end schedules addSpinner. restoreAdAfterClickAnimation schedules
 * stopAnimationAndRestore; while the pulse runs it only sets a flag, and addSpinner turns that
 * flag into the schedule. The two timer members hold the pending steps; they are invalidated when
 * replaced and in the destructor.
 */
#include "ads/views/TapvertSingleAdView.h"

#include "ads/core/TapvertAd.h"

#include <cstdio>

namespace tapvert {

using namespace platform;

TapvertSingleAdView::TapvertSingleAdView(const Rect& frame) : View(frame) { setOpaque(true); }

TapvertSingleAdView::~TapvertSingleAdView() {
    ad_.reset();
    // Invalidating stops pending steps from firing at all, beyond the weak reference the timers
    // already hold.
    if (addSpinnerTimer_) addSpinnerTimer_->invalidate();
    addSpinnerTimer_.reset();
    if (removeSpinnerTimer_) removeSpinnerTimer_->invalidate();
    removeSpinnerTimer_.reset();
    highlightView_.reset();
}

void TapvertSingleAdView::setAd(std::shared_ptr<TapvertAd> ad) { ad_ = std::move(ad); }

// ---- touch records ----

std::string TapvertSingleAdView::touchRecord(bool isTouchEnd, Point location, double time) {
    char record[128];
    // Example: the end of a touch at (12.4, 30.6) at 1.5 s gives "1,12,31,1.500000"; the
    // coordinates are rounded to whole points.
    std::snprintf(record, sizeof record, "%i,%.0f,%.0f,%f", isTouchEnd ? 1 : 0, location.x, location.y, time);
    return record;
}

std::shared_ptr<TouchHistory> TapvertSingleAdView::recordTouch(const Touch& touch, bool isTouchEnd, const View* view,
                                                               double time, std::shared_ptr<TouchHistory> history) {
    if (!history) {
        history = std::make_shared<TouchHistory>();
        // Room for two records: a touch start and its end.
        history->reserve(2);
    }
    history->push_back(touchRecord(isTouchEnd, touch.locationInView(view), time));
    return history;
}

// ---- highlight ----

void TapvertSingleAdView::setTouched(bool touched) {
    // A repeated state returns here, so the overlay is never added twice.
    if (touched == touched_) return;
    if (!highlightView_) {
        // The overlay is made on first use at the current bounds; it ignores touches so that they
        // still reach this view.
        highlightView_ = std::make_shared<View>(bounds());
        highlightView_->setUserInteractionEnabled(false);
        highlightView_->setBackgroundColor(Color::white(0.5, 0.5));
    }
    if (touched) {
        addSubview(highlightView_);
    } else {
        highlightView_->removeFromSuperview();
    }
    touched_ = touched;
}

// ---- click feedback ----

std::shared_ptr<KeyframeAnimation> TapvertSingleAdView::pulseAnimationWithDelegate(
    std::weak_ptr<AnimationDelegate> delegate) {
    auto pulse = KeyframeAnimation::create("transform");
    pulse->values = {Transform3D::identity(), Transform3D::makeScale(1.4, 1.4, 1.0),
                     Transform3D::makeScale(0.001, 0.001, 1.0)};
    // With 0.5 s: scale 1.4 at 0.2 s, then almost nothing at 0.5 s.
    pulse->keyTimes = {0.0, 0.4, 1.0};
    pulse->duration = kPulseDuration;
    // The pulse is held at its end, so the view stays shrunk until stopAnimationAndRestore removes
    // the animation.
    pulse->removedOnCompletion = false;
    pulse->fillMode = FillMode::Forwards;
    pulse->delegate = std::move(delegate);
    return pulse;
}

std::shared_ptr<Animation> TapvertSingleAdView::pulseAnimation() {
    auto self = std::static_pointer_cast<TapvertSingleAdView>(shared_from_this());
    // The delegate is weak, so the animation does not keep this view alive.
    return pulseAnimationWithDelegate(std::weak_ptr<AnimationDelegate>(self));
}

std::shared_ptr<Timer> TapvertSingleAdView::scheduleFeedbackTimer(void (TapvertSingleAdView::*target)(Timer&),
                                                                  std::any userInfo) {
    std::weak_ptr<TapvertSingleAdView> weak = std::static_pointer_cast<TapvertSingleAdView>(shared_from_this());
    return Timer::scheduled(
        kClickFeedbackDelay, false,
        [weak, target](Timer& timer) {
            // A timer that fires after the view is gone finds no self and does nothing.
            if (auto self = weak.lock()) ((*self).*target)(timer);
        },
        std::move(userInfo));
}

void TapvertSingleAdView::animateForClick() {
    setUserInteractionEnabled(false);
    auto animated = clickAnimationView();
    // Without a click animation view, animatingForClick_ stays false, so a later restore is
    // scheduled at once.
    if (!animated) return;
    animatingForClick_ = true;
    animated->layer().addAnimation(pulseAnimation(), kPulseAnimationKey);
}

void TapvertSingleAdView::animationDidStop(const Animation&, bool) {
    auto animated = clickAnimationView();
    // The spinner goes where the click animation view is (the middle of its frame).
    Point centre = animated ? animated->frame().center() : bounds().center();
    // Any earlier pending spinner step is dropped, so only one spinner is scheduled.
    if (addSpinnerTimer_) addSpinnerTimer_->invalidate();
    addSpinnerTimer_ = scheduleFeedbackTimer(&TapvertSingleAdView::addSpinner, centre);
}

void TapvertSingleAdView::addSpinner(Timer& timer) {
    // Style 1 when there is no ad.
    int style = ad_ ? ad_->spinnerStyle() : 1;
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle(style));
    spinner_ = spinner;
    if (auto* centre = std::any_cast<Point>(&timer.userInfo())) spinner->setCenter(*centre);
    auto animated = clickAnimationView();
    // Without a parent the spinner is owned by nothing after this call, and spinner_ then expires.
    if (auto parent = animated ? animated->superview() : nullptr) parent->addSubview(spinner);
    spinner->startAnimating();
    animatingForClick_ = false;
    // A restoration asked for during the pulse starts now, 0.3 s after the spinner appears.
    if (removeSpinnerRequested_) {
        if (removeSpinnerTimer_) removeSpinnerTimer_->invalidate();
        removeSpinnerTimer_ = scheduleFeedbackTimer(&TapvertSingleAdView::stopAnimationAndRestore);
    }
    // Only the timer still held is cleared, so a newer pending timer is kept.
    if (&timer == addSpinnerTimer_.get()) {
        addSpinnerTimer_->invalidate();
        addSpinnerTimer_.reset();
    }
}

void TapvertSingleAdView::restoreAdAfterClickAnimation() {
    if (animatingForClick_) {
        // The spinner is not up yet; addSpinner schedules the restoration.
        removeSpinnerRequested_ = true;
        return;
    }
    if (removeSpinnerTimer_) removeSpinnerTimer_->invalidate();
    removeSpinnerTimer_ = scheduleFeedbackTimer(&TapvertSingleAdView::stopAnimationAndRestore);
}

void TapvertSingleAdView::stopAnimationAndRestore(Timer& timer) {
    if (auto spinner = spinner_.lock()) spinner->removeFromSuperview();
    spinner_.reset();
    if (&timer == removeSpinnerTimer_.get()) {
        removeSpinnerTimer_->invalidate();
        removeSpinnerTimer_.reset();
    }
    // Removing the held pulse returns the view to its full size.
    if (auto animated = clickAnimationView()) animated->layer().removeAnimation(kPulseAnimationKey);
    removeSpinnerRequested_ = false;
    // Touches are turned back on last, after the spinner and the pulse are gone.
    setUserInteractionEnabled(true);
}

} // namespace tapvert
