#pragma once
// ScrollView: a view that shows part of a larger content area (contentSize) and moves over
// it with the finger. The content offset is the bounds' origin, so subviews added to the
// scroll view are the content. It clips to its bounds and draws no scroll indicators.
//
// Touches: the scroll view takes every touch that lands in it, and hands it to the content
// view under the finger unless the touch turns into a drag. With delaysContentTouches, the
// start of a touch reaches the content only after kContentTouchDelay without a drag (or at
// once when the finger lifts first), so a swipe never shows as a tap. Once a drag begins, a
// touch already given to the content is cancelled there (canCancelContentTouches); without
// that the touch stays with the content and nothing scrolls.
//
// Paging: with pagingEnabled the scroll view comes to rest on a multiple of its bounds' size.
// A flick (a release faster than kFlickVelocity) turns one page in its direction; a slower
// release rests on the nearer page, so a drag past half a page turns it. The move to rest is
// a short deceleration of kDecelerationDuration; without paging the view stops where the
// finger left it.
//
// The delegate (not owned) hears of every change of offset, of the start and end of a drag,
// of the end of a deceleration and of the end of an animated setContentOffset. Movements
// run on main-loop timers, so on the manual clock they complete as time is advanced.
// Main thread only.

#include "platform/ui/core/View.h"

#include <memory>

namespace platform {

class ScrollView;
class Timer;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
public:
    // Movement along a scrollable axis before a touch counts as a drag, in points.
    static constexpr double kDragThreshold = 10;
    static constexpr double kContentTouchDelay = 0.15;
    // Points per second.
    static constexpr double kFlickVelocity = 300;
    static constexpr double kDecelerationDuration = 0.3;
    static constexpr double kAnimatedScrollDuration = 0.3;

    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    // Animated: moves over kAnimatedScrollDuration and then tells the delegate.
    void setContentOffset(Point offset, bool animated);

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool cancels) { canCancelContentTouches_ = cancels; }
    // Recorded for callers; nothing is drawn for them.
    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalScrollIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalScrollIndicator_ = shows; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    Point clampedOffset(Point offset) const;
    void scrollTo(Point offset);
    void beginDragging();
    void endDragging(Point velocity);
    enum class Movement { Deceleration, Animation };
    void moveTo(Point target, double duration, Movement movement);
    void stopMovement();
    void movementStep();
    void deliverPendingBegin();
    void forgetContentTouch();

    Size contentSize_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    bool pagingEnabled_ = false;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    bool showsHorizontalScrollIndicator_ = true;
    bool showsVerticalScrollIndicator_ = true;
    bool scrollsToTop_ = true;

    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    // The touch in progress: where it started (window coordinates), the offset then, and the
    // last two samples for the release velocity.
    Point touchStart_;
    Point offsetAtTouchStart_;
    Point lastLocation_, previousLocation_;
    double lastTime_ = 0, previousTime_ = 0;
    // The content view the touch is for, whether its start has reached it, and the start
    // still held back.
    std::weak_ptr<View> hitContent_;
    std::shared_ptr<View> contentTarget_;
    bool contentBegan_ = false;
    TouchSet pendingTouches_;
    Event pendingEvent_;
    std::shared_ptr<Timer> contentTouchTimer_;

    // The movement under way.
    std::shared_ptr<Timer> movementTimer_;
    Movement movement_ = Movement::Animation;
    Point movementFrom_, movementTo_;
    double movementStart_ = 0, movementDuration_ = 0;
};

} // namespace platform
