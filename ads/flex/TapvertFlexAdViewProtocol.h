#pragma once
// TapvertFlexAdViewProtocol: what every view of a flex ad offers the container: it starts its
// animation when the ad first appears (viewDidAppear), tells what the user did with it
// (userInteractionHistory: none when there is nothing to tell), and carries the tag under
// which that history is sent (uiTag). Views that record touches also take the container,
// the source of the time since the ad was first drawn.
//
// The animation and the tag are kept here for every implementer. Main thread only.

#include "json/JSONValue.h"
#include "platform/ui/animation/Animation.h"
#include "platform/ui/core/Touch.h"
#include "platform/ui/core/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Layer;
}

namespace tapvert {

class TapvertFlexAdContainerView;

class TapvertFlexAdViewProtocol {
public:
    virtual ~TapvertFlexAdViewProtocol() = default;

    virtual void viewDidAppear() = 0;
    virtual json::JSONValue userInteractionHistory() const = 0;

    const std::optional<std::string>& uiTag() const { return uiTag_; }
    void setUiTag(std::optional<std::string> tag) { uiTag_ = std::move(tag); }
    const std::shared_ptr<platform::Animation>& animation() const { return animation_; }
    void setAnimation(std::shared_ptr<platform::Animation> animation) { animation_ = std::move(animation); }

    // Whether the view takes the container (setContainerView); the optional part.
    virtual bool acceptsContainerView() const { return false; }
    virtual void setContainerView(std::weak_ptr<TapvertFlexAdContainerView>) {}

protected:
    // Adds the animation, when there is one, to `layer` with no key. A begin time in the
    // markup counts from now (the moment the ad appears, or its transaction's start): taken
    // as a time on the clock it would have passed long ago.
    void startAnimation(platform::Layer& layer) const;

private:
    std::shared_ptr<platform::Animation> animation_;
    std::optional<std::string> uiTag_;
};

// The touch records of one view, for the views that keep them (label, image, plain): each
// touch start and end is recorded in the view's own coordinates, at the container's time
// since first render, whatever the container later makes of the touch.
class TapvertFlexAdTouchRecorder {
public:
    void setContainer(std::weak_ptr<TapvertFlexAdContainerView> container) { container_ = std::move(container); }
    void record(const platform::TouchSet& touches, bool isTouchEnd, const platform::View& view);
    // {"touches": [...]}, or none before the first touch.
    json::JSONValue history() const;
    const std::shared_ptr<std::vector<std::string>>& storedTouches() const { return storedTouches_; }

private:
    std::weak_ptr<TapvertFlexAdContainerView> container_;
    std::shared_ptr<std::vector<std::string>> storedTouches_;
};

// {"touches": records}, the history form shared by the container and the touch-keeping views.
json::JSONValue touchesHistory(const std::vector<std::string>& records);

} // namespace tapvert
