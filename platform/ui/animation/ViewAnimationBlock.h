#pragma once
// ViewAnimationBlock: one named view animation, from View::beginAnimations() to
// View::commitAnimations(). While a block is open, changes to a view's frame, bounds,
// centre, transform, alpha and background colour are remembered with the values shown
// before them; at commit each becomes a BasicAnimation on that view's layer from the old
// value to the new one, with the block's duration, delay, curve and repeats. A transition
// set on a container snapshots its content at once and, at commit, adds a
// TransitionAnimation showing that picture giving way to the live content.
//
// The block's did-stop callback runs from a Timer at the exact end of the block (delay +
// active duration), finished unless one of its animations was taken off early. The
// will-start callback runs at the block's start. Callbacks are skipped when a delegate was
// given and no longer lives. Blocks nest; changes go to the innermost. Internal to
// platform/ui: callers use View's static functions. Main thread only.

#include "platform/ui/animation/Animation.h"
#include "platform/ui/core/View.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ViewAnimationBlock {
public:
    static void begin(const std::string& animationID, std::any context);
    static void commit();
    // The innermost open block; null when none is open.
    static ViewAnimationBlock* current();

    // Called by View before a property changes.
    static void viewWillChange(View& view, ViewProperty property);

    static bool enabled;

    std::string animationID;
    std::any context;
    double duration = 0.2;
    double delay = 0;
    ViewAnimationCurve curve = ViewAnimationCurve::EaseInOut;
    double repeatCount = 0;
    bool autoreverses = false;
    bool beginsFromCurrentState = false;
    std::weak_ptr<void> delegate;
    View::AnimationWillStartCallback willStart;
    View::AnimationDidStopCallback didStop;

    void setTransition(ViewAnimationTransition transition, const std::shared_ptr<View>& view, bool cache);

private:
    struct Change {
        std::weak_ptr<View> view;
        const View* identity = nullptr;
        LayerState before;
        std::vector<ViewProperty> properties;
    };

    void record(View& view, ViewProperty property);
    void run();
    MediaTimingFunction timingFunction() const;
    void configure(Animation& animation, double begin) const;

    std::vector<Change> changes_;
    ViewAnimationTransition transition_ = ViewAnimationTransition::None;
    std::weak_ptr<View> transitionView_;
    Image oldContent_;
};

} // namespace platform
