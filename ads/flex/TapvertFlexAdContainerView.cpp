/*
 * Runs the container side of a flex ad, driven by drawing and touch callbacks. The first drawRect
 * stamps the render time and walks the whole view tree so each flex view starts its animation,
 * optionally inside one transaction. Touch callbacks pass the first touch through touchIsInSelf,
 * which needs both the touchable area and enough time since that first draw. A touch that ends
 * inside is recorded and triggers click, which walks the tree a second time to collect the tagged
 * histories and hands them to the weakly held controller.
 */
#include "ads/flex/TapvertFlexAdContainerView.h"

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/animation/Transaction.h"

namespace tapvert {

using namespace platform;

std::shared_ptr<TapvertFlexAdContainerView> TapvertFlexAdContainerView::create(const Rect& frame) {
    return std::make_shared<TapvertFlexAdContainerView>(frame);
}

TapvertFlexAdContainerView::TapvertFlexAdContainerView(const Rect& frame) : TapvertSingleAdView(frame) {
    setOpaque(true);
    setUiTag("container");
}

// Drops the ad through the same setter used to show it, rather than leaving it to member
// destruction.
TapvertFlexAdContainerView::~TapvertFlexAdContainerView() { setAd(nullptr); }

void TapvertFlexAdContainerView::drawRect(GraphicsContext&, const Rect&) {
    // Only the first draw enters, so the appearance walk and the animation starts happen once per
    // view however often it redraws.
    if (!dateOfFirstRender_) {
        dateOfFirstRender_ = RunLoop::main().now();
        if (useCATransaction_) Transaction::begin();
        recursivelySendViewDidAppearToView(*this);
        if (useCATransaction_) Transaction::commit();
    }
    if (const auto& current = ad()) current->loadAccountingPixel();
}

double TapvertFlexAdContainerView::timeIntervalSinceFirstRender() const {
    // Before the first draw this gives 0, which never exceeds a non-negative ignore duration, so
    // touchIsInSelf rejects every touch until the ad has been drawn.
    if (!dateOfFirstRender_) return 0.0;
    return RunLoop::main().now() - *dateOfFirstRender_;
}

void TapvertFlexAdContainerView::viewDidAppear() { startAnimation(layer()); }

void TapvertFlexAdContainerView::recursivelySendViewDidAppearToView(View& view) {
    // Views that do not take part are skipped, but their subviews are still visited.
    if (auto* flexView = dynamic_cast<TapvertFlexAdViewProtocol*>(&view)) flexView->viewDidAppear();
    // A copy: starting an animation may not change the tree, but a view's hook might.
    auto subviews = view.subviews();
    for (const auto& subview : subviews) recursivelySendViewDidAppearToView(*subview);
}

json::JSONValue TapvertFlexAdContainerView::userInteractionHistory() const {
    // An empty value has no content, so the gatherer leaves the container out of the interactions
    // until it has a touch.
    if (!storedTouches_) return {};
    return touchesHistory(*storedTouches_);
}

void TapvertFlexAdContainerView::recursivelyGatherUserInteractionHistoryFromView(View& view,
                                                                                json::JSONDictionary& gathered) {
    if (auto* flexView = dynamic_cast<TapvertFlexAdViewProtocol*>(&view)) {
        json::JSONValue history = flexView->userInteractionHistory();
        // A later view with the same tag replaces an earlier one.
        if (history.hasValue() && flexView->uiTag()) gathered.set(*flexView->uiTag(), std::move(history));
    }
    // Parents are visited before children, depth first, so a descendant that shares a tag with an
    // earlier view overwrites it; the container itself, tagged in the constructor, comes first.
    for (const auto& subview : view.subviews()) recursivelyGatherUserInteractionHistoryFromView(*subview, gathered);
}

void TapvertFlexAdContainerView::click() {
    json::JSONDictionary gathered;
    recursivelyGatherUserInteractionHistoryFromView(*this, gathered);
    json::JSONDictionary data{{"interactions", json::JSONValue::fromDictionary(std::move(gathered))}};
    // The controller is weak; if it is gone, the gathered click is dropped without a request.
    if (auto owner = controller()) owner->click(*this, data);
}

bool TapvertFlexAdContainerView::touchIsInSelf(const Touch& touch) const {
    Point location = touch.locationInView(this);
    // Example: ignore duration 0.5, first draw at t=10, touch at t=10.3 gives 0.3, which is not
    // above 0.5, so the touch is ignored even inside the area.
    return touchableArea_.contains(location) && timeIntervalSinceFirstRender() > initialTouchIgnoreDuration_;
}

void TapvertFlexAdContainerView::touchesBegan(const TouchSet& touches, const Event&) {
    // Only the first touch of the set is considered; the others are ignored.
    if (touches.empty() || !touches.front()) return;
    const Touch& touch = *touches.front();
    if (!touchIsInSelf(touch)) return;
    setTouched(true);
    storedTouches_ = recordTouch(touch, false, this, timeIntervalSinceFirstRender(), storedTouches_);
}

void TapvertFlexAdContainerView::touchesMoved(const TouchSet& touches, const Event&) {
    if (touches.empty() || !touches.front()) return;
    // Moves only update the highlighted state and are not recorded, so leaving the area clears it
    // and coming back sets it again.
    setTouched(touchIsInSelf(*touches.front()));
}

void TapvertFlexAdContainerView::touchesEnded(const TouchSet& touches, const Event&) {
    // Cleared before any check, so a touch that ends outside, or an empty set, still removes the
    // highlight.
    setTouched(false);
    if (touches.empty() || !touches.front()) return;
    const Touch& touch = *touches.front();
    if (!touchIsInSelf(touch)) return;
    // Holds a strong reference until the method returns, since the controller's click may release
    // this view.
    auto self = sharedAs<TapvertFlexAdContainerView>();
    // Recorded before click so the ending touch is part of the history click gathers.
    storedTouches_ = recordTouch(touch, true, this, timeIntervalSinceFirstRender(), storedTouches_);
    click();
}

void TapvertFlexAdContainerView::touchesCancelled(const TouchSet&, const Event&) { setTouched(false); }

} // namespace tapvert
