#pragma once
// Layer: the animation side of a View. Every view has one (View::layer()), owned by the view
// and living exactly as long. Its model values are the view's own (centre as "position",
// bounds, transform, alpha as "opacity", background colour); animations added to it change
// what is drawn, never the view's values. The compositor asks the view for its presentation
// state at the time of drawing, which the layer computes by applying its animations, in the
// order they were added, over the model values.
//
// Keyed animations: adding an animation stores a copy under a key (an empty key is never
// replaced or found); adding another under the same key removes the first. The copy gets
// the current time as its begin time when it has none (see Transaction for a shared one).
// Each added animation ends on a main-loop Timer at its exact end time: it is then taken
// off the layer if removedOnCompletion, and its delegate hears animationDidStop(finished
// true). An animation taken off earlier (removeAnimation, replaced, removeAllAnimations)
// has its delegate told animationDidStop(finished false) on the next pass of the run loop.
// animationDidStart comes at the begin time. Nothing is told once the view is gone.
//
// While an animation runs, drawing the view marks the screen dirty again, so frames keep
// coming until it ends. Timers reach the layer through a weak reference to its view: the
// view must live in a shared_ptr for the end callbacks to arrive. Main thread only.

#include "platform/ui/animation/Animation.h"
#include "platform/ui/animation/LayerState.h"
#include "platform/ui/animation/TransitionAnimation.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Timer;
class View;

class Layer {
public:
    explicit Layer(View& view);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    View& view() const { return view_; }

    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key = {});
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    // The running copy under `key`; null when there is none.
    std::shared_ptr<const Animation> animationForKey(const std::string& key) const;
    // Keys of the keyed animations, in the order they were added.
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !entries_.empty(); }

    // The view's values.
    LayerState modelState() const;
    // The values drawn at `time`.
    LayerState presentationState(double time) const;
    // Whether any animation still changes what is drawn at `time` or later.
    bool isAnimating(double time) const;

    // The transition to draw at `time` (the latest added that shows something), with its
    // progress 0 ... 1.
    struct TransitionFrame {
        std::shared_ptr<const TransitionAnimation> transition;
        double progress = 0;
    };
    std::optional<TransitionFrame> transitionAt(double time) const;

private:
    struct Entry {
        std::string key;
        std::shared_ptr<Animation> animation;
        std::shared_ptr<Timer> startTimer;
        std::shared_ptr<Timer> stopTimer;
        bool ended = false; // its delegate has heard animationDidStop
    };

    std::weak_ptr<View> weakView() const;
    Entry* find(const Animation* animation);
    // Takes the entry at `index` off the layer; `early` tells the delegate it did not finish.
    void detach(size_t index, bool early);
    void didStart(const Animation* animation);
    void didReachEnd(const Animation* animation);
    void changed();

    View& view_;
    std::vector<Entry> entries_;
};

} // namespace platform
