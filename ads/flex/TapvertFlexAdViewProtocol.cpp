/*
 * Starts a view's stored animation on a layer and keeps per-view touch records timed by the
 * container's clock. It also shapes any list of touch records into the history form that both the
 * container and the element views report.
 */
#include "ads/flex/TapvertFlexAdViewProtocol.h"

#include "ads/flex/TapvertFlexAdContainerView.h"
#include "ads/views/TapvertSingleAdView.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/animation/Transaction.h"

#include <cmath>

namespace tapvert {

void TapvertFlexAdViewProtocol::startAnimation(platform::Layer& layer) const {
    if (!animation_) return;
    // A zero or non-finite begin time is added unchanged; adding an offset to infinity or NaN
    // would not move it anyway.
    if (animation_->beginTime == 0 || !std::isfinite(animation_->beginTime)) {
        layer.addAnimation(animation_);
        return;
    }
    // A clone keeps the stored offset relative. Example: begin time 0.5 at transaction time 1000
    // gives a clone starting at 1000.5, while the stored animation keeps 0.5 for any later start.
    auto started = animation_->clone();
    started->beginTime = platform::Transaction::currentTime() + animation_->beginTime;
    layer.addAnimation(started);
}

void TapvertFlexAdTouchRecorder::record(const platform::TouchSet& touches, bool isTouchEnd, const platform::View& view) {
    if (touches.empty() || !touches.front()) return;
    auto container = container_.lock();
    // With the container gone or never set, the touch is still recorded, at time 0.
    double time = container ? container->timeIntervalSinceFirstRender() : 0.0;
    storedTouches_ = TapvertSingleAdView::recordTouch(*touches.front(), isTouchEnd, &view, time, storedTouches_);
}

json::JSONValue TapvertFlexAdTouchRecorder::history() const {
    // Before the first recorded touch there is no history, and an empty value leaves the view out
    // of the gathered interactions.
    if (!storedTouches_) return {};
    return touchesHistory(*storedTouches_);
}

json::JSONValue touchesHistory(const std::vector<std::string>& records) {
    json::JSONArray array;
    array.reserve(records.size());
    for (const auto& record : records) array.push_back(json::JSONValue::fromUTF8(record));
    return json::JSONValue::fromDictionary(json::JSONDictionary{{"touches", json::JSONValue::fromArray(std::move(array))}});
}

} // namespace tapvert
