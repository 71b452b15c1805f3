#pragma once
// TapvertSingleAdView: the view that shows one ad inside the banner, and the base of the
// classic banner and the flex ad container. It does not handle touches itself; it gives its
// subclasses the banner's click feedback:
//   - a grey highlight over the ad while a finger is down (setTouched);
//   - the text record of each touch, "%i,%.0f,%.0f,%f" (recordTouch);
//   - the click animation: the click animation view swells to 1.4 times its size and shrinks
//     to nothing over 0.5 s (the layer animation "TapvertPulseAnimation"), then, 0.3 s later,
//     a spinner takes its place;
//   - the restoration once the controller has the click's answer: 0.3 s after the later of
//     the answer and the spinner's appearance, the spinner goes, the click animation view is
//     back at its size and touches are accepted again.
// Without a click animation view a click only turns touches off until 0.3 s after the answer.
//
// Ownership: the view owns its ad (shared_ptr), its pending timers and the highlight; the
// controller, the click animation view and the spinner are weak (the view tree keeps the
// latter two). Timers reach the view through weak references, so a view that is gone
// hears nothing. Views live in shared_ptr (std::make_shared). Main thread only.

#include "platform/foundation/Timer.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/animation/Animation.h"
#include "platform/ui/core/Touch.h"
#include "platform/ui/core/View.h"

#include <memory>
#include <string>
#include <vector>

namespace tapvert {

class TapvertAd;
class TapvertController;

// A touch history: touch records in the order of the events. Shared, because the same
// history grows over several calls (and a flex ad gathers several of them).
using TouchHistory = std::vector<std::string>;

class TapvertSingleAdView : public platform::View, public platform::AnimationDelegate {
public:
    static constexpr const char* kPulseAnimationKey = "TapvertPulseAnimation";
    // Each of the three click feedback timers.
    static constexpr double kClickFeedbackDelay = 0.3;
    static constexpr double kPulseDuration = 0.5;

    explicit TapvertSingleAdView(const platform::Rect& frame);
    ~TapvertSingleAdView() override;

    const std::shared_ptr<TapvertAd>& ad() const { return ad_; }
    virtual void setAd(std::shared_ptr<TapvertAd> ad);
    std::shared_ptr<TapvertController> controller() const { return controller_.lock(); }
    void setController(std::weak_ptr<TapvertController> controller) { controller_ = std::move(controller); }
    std::shared_ptr<platform::View> clickAnimationView() const { return clickAnimationView_.lock(); }
    void setClickAnimationView(std::weak_ptr<platform::View> view) { clickAnimationView_ = std::move(view); }
    std::shared_ptr<platform::ActivityIndicatorView> spinner() const { return spinner_.lock(); }
    void setSpinner(std::weak_ptr<platform::ActivityIndicatorView> spinner) { spinner_ = std::move(spinner); }

    // Starts the click feedback; the controller sends it right after the click.
    void animateForClick();
    // Ends the click feedback 0.3 s from now, or 0.3 s after the spinner appears when the
    // pulse is still running; the controller sends it on the click's answer.
    void restoreAdAfterClickAnimation();
    // The pulse ended (finished or not): the spinner follows 0.3 s later.
    void animationDidStop(const platform::Animation& animation, bool finished) override;

    // Shows or hides the highlight overlay.
    void setTouched(bool touched);
    bool touched() const { return touched_; }

    bool animatingForClick() const { return animatingForClick_; }
    bool removeSpinnerRequested() const { return removeSpinnerRequested_; }

    // Seconds since the view first drew its ad (0 before that); the time of touch records.
    virtual double timeIntervalSinceFirstRender() const { return 0; }

    // The pulse: a keyframe animation of "transform" through identity, scale 1.4 and scale
    // 0.001 at 0, 0.4 and 1 of 0.5 s, held at its end until removed.
    static std::shared_ptr<platform::KeyframeAnimation> pulseAnimationWithDelegate(
        std::weak_ptr<platform::AnimationDelegate> delegate);
    // Appends the record of `touch` (its location in `view`) to `history`, creating the
    // history when it is null; answers the history.
    static std::shared_ptr<TouchHistory> recordTouch(const platform::Touch& touch, bool isTouchEnd,
                                                     const platform::View* view, double time,
                                                     std::shared_ptr<TouchHistory> history);
    // The record text alone.
    static std::string touchRecord(bool isTouchEnd, platform::Point location, double time);

protected:
    // The pulse this view runs; subclasses may give another.
    virtual std::shared_ptr<platform::Animation> pulseAnimation();
    // Timer targets.
    void addSpinner(platform::Timer& timer);
    void stopAnimationAndRestore(platform::Timer& timer);

private:
    std::shared_ptr<platform::Timer> scheduleFeedbackTimer(void (TapvertSingleAdView::*target)(platform::Timer&),
                                                          std::any userInfo = {});

    std::shared_ptr<TapvertAd> ad_;
    std::weak_ptr<TapvertController> controller_;
    std::weak_ptr<platform::View> clickAnimationView_;
    std::weak_ptr<platform::ActivityIndicatorView> spinner_;
    bool animatingForClick_ = false;
    bool removeSpinnerRequested_ = false;
    std::shared_ptr<platform::Timer> removeSpinnerTimer_;
    std::shared_ptr<platform::Timer> addSpinnerTimer_;
    std::shared_ptr<platform::View> highlightView_;
    bool touched_ = false;
};

} // namespace tapvert
