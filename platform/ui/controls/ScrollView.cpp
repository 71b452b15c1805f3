/*
 * Moves its bounds origin over the content with the finger and with eased, timer-driven movements,
 * and decides for each touch whether it belongs to the scroll view or to the content under it.
 * hitTest claims every touch and records the content hit. touchesBegan holds that touch back or
 * delivers it, and touchesMoved turns it into a drag once it passes kDragThreshold, cancelling it
 * at the content. touchesEnded either hands a tap to the content or ends the drag, choosing a page
 * and starting a deceleration. Every offset change goes through scrollTo or setContentOffset,
 * which notify the delegate.
 */
#include "platform/ui/controls/ScrollView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/animation/MediaTimingFunction.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {
// This gives 60 movement steps per second.
constexpr double kFrameInterval = 1.0 / 60;
}

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
    // The timer callbacks hold the view only weakly, but invalidating them stops them from firing
    // again.
    if (contentTouchTimer_) contentTouchTimer_->invalidate();
    if (movementTimer_) movementTimer_->invalidate();
}

void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
    didChange(ViewProperty::Other);
}

Point ScrollView::clampedOffset(Point offset) const {
    // The largest offset is the content's excess over the bounds: 640-wide content in a 320-wide
    // view gives 320. Content smaller than the view gives 0.
    double maxX = std::max(0.0, contentSize_.width - bounds().width());
    double maxY = std::max(0.0, contentSize_.height - bounds().height());
    // std::clamp passes NaN through unchanged, so any non-finite coordinate is replaced by 0
    // first.
    if (!std::isfinite(offset.x)) offset.x = 0;
    if (!std::isfinite(offset.y)) offset.y = 0;
    return {std::clamp(offset.x, 0.0, maxX), std::clamp(offset.y, 0.0, maxY)};
}

void ScrollView::scrollTo(Point offset) {
    Rect b = bounds();
    // An unchanged offset produces no delegate call.
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
    // The delegate may drop the last reference to this view.
    auto self = sharedAs<ScrollView>();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset) {
    // Any running movement is stopped first, so its next timer step cannot overwrite the offset
    // set here.
    stopMovement();
    // Set as given, as the phone does; only the finger and the movements stay in range.
    Rect b = bounds();
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
    // This holds the view alive through the delegate call, as scrollTo does.
    auto self = sharedAs<ScrollView>();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!animated) return setContentOffset(offset);
    // An animated change ends with scrollViewDidEndScrollingAnimation rather than
    // scrollViewDidEndDecelerating.
    moveTo(offset, kAnimatedScrollDuration, Movement::Animation);
}

// ---- movements ----

void ScrollView::moveTo(Point target, double duration, Movement movement) {
    // Only one movement runs at a time; starting a new one cancels the old one.
    stopMovement();
    movement_ = movement;
    movementFrom_ = contentOffset();
    movementTo_ = target;
    movementStart_ = RunLoop::main().now();
    movementDuration_ = duration;
    // isDecelerating reports true only for page settling, not for animated setContentOffset.
    decelerating_ = movement == Movement::Deceleration;
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    // The timer repeats and holds the view weakly, so a released view is not kept alive by its own
    // movement.
    movementTimer_ = Timer::scheduled(kFrameInterval, true, [weak](Timer&) {
        if (auto view = weak.lock()) view->movementStep();
    });
}

void ScrollView::stopMovement() {
    if (movementTimer_) movementTimer_->invalidate();
    movementTimer_.reset();
    decelerating_ = false;
}

void ScrollView::movementStep() {
    auto self = sharedAs<ScrollView>();
    // A zero duration completes on the first step. Otherwise, for example, 0.15 seconds into a
    // 0.3-second move gives progress 0.5, which easeOut then maps to a point further along.
    double progress = movementDuration_ > 0 ? (RunLoop::main().now() - movementStart_) / movementDuration_ : 1;
    progress = std::clamp(progress, 0.0, 1.0);
    double eased = MediaTimingFunction::easeOut().evaluate(progress);
    Point at{movementFrom_.x + (movementTo_.x - movementFrom_.x) * eased,
             movementFrom_.y + (movementTo_.y - movementFrom_.y) * eased};
    // The last step lands exactly on the target instead of on an interpolated value.
    if (progress >= 1) at = movementTo_;
    scrollTo(at);
    if (progress < 1) return;
    // The kind of movement is read before stopMovement, and stopMovement clears decelerating_
    // first, so the delegate sees isDecelerating as false.
    Movement finished = movement_;
    stopMovement();
    if (auto d = delegate()) {
        if (finished == Movement::Deceleration) d->scrollViewDidEndDecelerating(*this);
        else d->scrollViewDidEndScrollingAnimation(*this);
    }
}

// ---- touches ----

std::shared_ptr<View> ScrollView::hitTest(Point point, const Event* event) {
    auto hit = View::hitTest(point, event);
    if (!hit) return nullptr;
    // Every touch inside comes here first; the content under it is kept for later.
    hitContent_ = hit.get() == this ? std::shared_ptr<View>() : hit;
    return sharedAs<View>();
}

void ScrollView::deliverPendingBegin() {
    if (contentTouchTimer_) contentTouchTimer_->invalidate();
    contentTouchTimer_.reset();
    if (!contentTarget_ || contentBegan_ || pendingTouches_.empty()) return;
    contentBegan_ = true;
    // A local copy keeps the target alive even if the call leads to forgetContentTouch.
    auto target = contentTarget_;
    target->touchesBegan(pendingTouches_, pendingEvent_);
}

void ScrollView::forgetContentTouch() {
    if (contentTouchTimer_) contentTouchTimer_->invalidate();
    contentTouchTimer_.reset();
    contentTarget_.reset();
    contentBegan_ = false;
    // Touches hold their window: kept past the touch, they would keep this view's whole
    // window alive through its own subviews.
    pendingTouches_.clear();
    pendingEvent_ = {};
}

void ScrollView::touchesBegan(const TouchSet& touches, const Event& event) {
    // Only the first touch of the set is followed.
    if (touches.empty() || !touches.front()) return;
    auto self = sharedAs<ScrollView>();
    const Touch& touch = *touches.front();
    bool wasMoving = movementTimer_ != nullptr;
    stopMovement();
    // Anything left over from an earlier touch is dropped before the new one is set up.
    forgetContentTouch();
    tracking_ = true;
    dragging_ = false;
    // Every sample starts at the touch-down point, so the release velocity is defined even after a
    // single move.
    touchStart_ = lastLocation_ = previousLocation_ = touch.locationInView(nullptr);
    lastTime_ = previousTime_ = touch.timestamp();
    offsetAtTouchStart_ = contentOffset();
    // A finger that stops a moving view only stops it.
    if (wasMoving) return;
    // The content recorded by hitTest is taken and cleared at once. If that view has gone, the
    // touch is the scroll view's alone.
    contentTarget_ = std::exchange(hitContent_, {}).lock();
    if (!contentTarget_) return;
    pendingTouches_ = touches;
    pendingEvent_ = event;
    if (!delaysContentTouches_) {
        deliverPendingBegin();
        return;
    }
    std::weak_ptr<ScrollView> weak = self;
    // This is a one-shot timer. If a drag begins first, forgetContentTouch invalidates it and the
    // content never hears the touch.
    contentTouchTimer_ = Timer::scheduled(kContentTouchDelay, false, [weak](Timer&) {
        if (auto view = weak.lock()) view->deliverPendingBegin();
    });
}

void ScrollView::beginDragging() {
    dragging_ = true;
    if (contentTarget_) {
        if (contentBegan_ && !canCancelContentTouches_) {
            // The content keeps the touch; nothing scrolls.
            dragging_ = false;
            return;
        }
        // Copies are taken before forgetContentTouch clears the pending touch, so the cancel can
        // still carry them to the content.
        if (contentBegan_) {
            auto target = contentTarget_;
            TouchSet touches = pendingTouches_;
            Event event = pendingEvent_;
            forgetContentTouch();
            target->touchesCancelled(touches, event);
        } else {
            // A start still held back is simply dropped; the content never sees the touch.
            forgetContentTouch();
        }
    }
    // The delegate hears about the drag only once it really begins.
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::touchesMoved(const TouchSet& touches, const Event& event) {
    if (touches.empty() || !touches.front() || !tracking_) return;
    auto self = sharedAs<ScrollView>();
    const Touch& touch = *touches.front();
    Point location = touch.locationInView(nullptr);
    previousLocation_ = lastLocation_, previousTime_ = lastTime_;
    lastLocation_ = location, lastTime_ = touch.timestamp();
    // Distances are measured from touch-down rather than from the last sample, so slow movement
    // still adds up to a drag.
    double dx = location.x - touchStart_.x, dy = location.y - touchStart_.y;
    // An axis scrolls only when the content is larger than the bounds. For 320 by 1000 content in
    // a 320 by 480 view, only the vertical axis scrolls.
    bool horizontal = contentSize_.width > bounds().width();
    bool vertical = contentSize_.height > bounds().height();
    if (!dragging_) {
        // Movement counts only along a scrollable axis. On the vertical-only example, dy of 11
        // starts a drag but dx of 50 does not.
        bool farEnough = (horizontal && std::fabs(dx) > kDragThreshold) || (vertical && std::fabs(dy) > kDragThreshold);
        bool contentKeepsTouch = contentBegan_ && !canCancelContentTouches_;
        if (farEnough && !contentKeepsTouch) beginDragging();
    }
    if (!dragging_) {
        // Moves reach the content only after its start has been delivered.
        if (contentTarget_ && contentBegan_) contentTarget_->touchesMoved(touches, event);
        return;
    }
    // The offset moves against the finger: dragging up by 50 raises the offset by 50, within
    // clampedOffset's range.
    scrollTo(clampedOffset({offsetAtTouchStart_.x - (horizontal ? dx : 0), offsetAtTouchStart_.y - (vertical ? dy : 0)}));
}

void ScrollView::endDragging(Point velocity) {
    dragging_ = false;
    tracking_ = false;
    Point rest = contentOffset();
    bool willDecelerate = false;
    if (pagingEnabled_) {
        // This picks the page index for one axis. On a 320-wide view that started at offset 320
        // (page 1), a velocity of 500 goes back to page 0. A velocity of 100 ending at offset 500
        // rounds 1.5625 to page 2, which is offset 640.
        auto pageFor = [](double offset, double start, double pageSize, double speed) {
            // Zero-sized bounds always give page 0, avoiding a division by zero.
            if (pageSize <= 0) return 0.0;
            double startPage = std::round(start / pageSize);
            if (speed > kFlickVelocity) return startPage - 1; // the finger went right: back a page
            if (speed < -kFlickVelocity) return startPage + 1;
            return std::round(offset / pageSize);
        };
        double w = bounds().width(), h = bounds().height();
        rest = clampedOffset({pageFor(rest.x, offsetAtTouchStart_.x, w, velocity.x) * w,
                              pageFor(rest.y, offsetAtTouchStart_.y, h, velocity.y) * h});
        // A deceleration starts only when the chosen page differs from where the finger left the
        // view.
        willDecelerate = rest != contentOffset();
    }
    auto self = sharedAs<ScrollView>();
    // The movement starts before the delegate call, so scrollViewDidEndDragging sees
    // isDecelerating as true.
    if (willDecelerate) moveTo(rest, kDecelerationDuration, Movement::Deceleration);
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
}

void ScrollView::touchesEnded(const TouchSet& touches, const Event& event) {
    if (touches.empty() || !touches.front() || !tracking_) return;
    auto self = sharedAs<ScrollView>();
    const Touch& touch = *touches.front();
    if (dragging_) {
        Point location = touch.locationInView(nullptr);
        // The velocity of the last movement, measured from the sample before the release.
        double dt = touch.timestamp() - previousTime_;
        Point velocity;
        if (dt > 0) velocity = {(location.x - previousLocation_.x) / dt, (location.y - previousLocation_.y) / dt};
        endDragging(velocity);
        return;
    }
    // No drag happened, so this is a tap.
    tracking_ = false;
    // A tap: the content hears its start now if it has not yet, then its end.
    deliverPendingBegin();
    if (auto target = contentTarget_) {
        // The touch is forgotten before the content is told, so state is clear even if the
        // content's handler starts something new.
        forgetContentTouch();
        target->touchesEnded(touches, event);
    }
}

void ScrollView::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!tracking_) return;
    auto self = sharedAs<ScrollView>();
    if (dragging_) {
        // A cancelled drag ends like a release with no velocity, so with paging it settles on the
        // nearer page.
        endDragging({});
        return;
    }
    tracking_ = false;
    auto target = contentTarget_;
    bool began = contentBegan_;
    forgetContentTouch();
    // Only content that has heard the start of the touch is told it was cancelled.
    if (target && began) target->touchesCancelled(touches, event);
}

} // namespace platform
