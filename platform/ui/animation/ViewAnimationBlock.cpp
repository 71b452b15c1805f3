/*
 * Keeps a stack of open blocks. View calls viewWillChange before each property change, and the
 * innermost block records the view together with its state before that view's first change.
 * commit() pops the innermost block, and run() compares each recorded state with the view's model
 * state at that moment. For each changed key path it adds a BasicAnimation, plus a
 * TransitionAnimation when a transition was set; all of these share one begin time and one
 * BlockTracker as delegate. The block's own callbacks run at the computed begin and end, and read
 * the tracker to learn whether any animation stopped early.
 */
#include "platform/ui/animation/ViewAnimationBlock.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/animation/TransitionAnimation.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The stack owns the blocks; commit() moves the innermost one out, so a block lives only until
// run() returns, and its callbacks keep copies of what they use.
std::vector<std::unique_ptr<ViewAnimationBlock>>& openBlocks() {
    static std::vector<std::unique_ptr<ViewAnimationBlock>> blocks;
    return blocks;
}

// Whether a weak pointer was ever given something (an expired one was; an empty one not).
bool wasGiven(const std::weak_ptr<void>& pointer) {
    std::weak_ptr<void> empty;
    // owner_before is false in both directions only when both pointers share an owner, and an
    // empty weak_ptr has none, so an expired pointer that was once set still differs from it.
    return pointer.owner_before(empty) || empty.owner_before(pointer);
}

// The key paths a changed view property is animated by.
std::vector<const char*> keyPaths(ViewProperty property) {
    switch (property) {
    case ViewProperty::Geometry: return {"position", "bounds"};
    case ViewProperty::Transform: return {"transform"};
    case ViewProperty::Alpha: return {"opacity"};
    case ViewProperty::BackgroundColor: return {"backgroundColor"};
    // A property with no key path makes viewWillChange return early, so it is never recorded.
    default: return {};
    }
}

// Hears whether any animation of a block was taken off early.
class BlockTracker : public AnimationDelegate {
public:
    void animationDidStop(const Animation&, bool finished) override {
        // Only an early stop sets the flag, and nothing clears it, so a single interrupted
        // animation marks the whole block unfinished.
        if (!finished) interrupted = true;
    }
    bool interrupted = false;
};

// Runs `task` at `when`: from a timer, or on the next pass of the loop when that is now.
void runAt(double when, std::function<void()> task) {
    auto& loop = RunLoop::main();
    double delay = when - loop.now();
    // Written as !(delay > 0) so that a zero delay, a past time and NaN all go to post and run on
    // the next pass of the loop.
    if (!(delay > 0)) {
        loop.post(std::move(task));
        return;
    }
    if (std::isfinite(delay)) Timer::scheduled(delay, false, [task = std::move(task)](Timer&) { task(); });
}

} // namespace

// When false, viewWillChange records nothing and run() adds no animations; the willStart and
// didStop callbacks are still scheduled, both at the begin time.
bool ViewAnimationBlock::enabled = true;

void ViewAnimationBlock::begin(const std::string& animationID, std::any context) {
    // The new block starts with the defaults from the header (0.2 s, ease-in-out, no delay);
    // callers change them through current() before commit().
    auto block = std::make_unique<ViewAnimationBlock>();
    block->animationID = animationID;
    block->context = std::move(context);
    openBlocks().push_back(std::move(block));
}

void ViewAnimationBlock::commit() {
    auto& blocks = openBlocks();
    if (blocks.empty()) return;
    // The block is taken off the stack before run(), so current() during run() gives the enclosing
    // block, if there is one; the unique_ptr frees the block when commit() returns.
    std::unique_ptr<ViewAnimationBlock> block = std::move(blocks.back());
    blocks.pop_back();
    block->run();
}

ViewAnimationBlock* ViewAnimationBlock::current() {
    auto& blocks = openBlocks();
    return blocks.empty() ? nullptr : blocks.back().get();
}

void ViewAnimationBlock::viewWillChange(View& view, ViewProperty property) {
    if (!enabled || keyPaths(property).empty()) return;
    if (auto* block = current()) block->record(view, property);
}

void ViewAnimationBlock::record(View& view, ViewProperty property) {
    // Views are matched by address; identity keeps that address apart from the weak pointer, which
    // may expire.
    auto it = std::find_if(changes_.begin(), changes_.end(), [&](const Change& c) { return c.identity == &view; });
    if (it == changes_.end()) {
        Change change;
        auto shared = view.weak_from_this().lock();
        if (!shared) return; // only views in shared_ptr can be animated
        change.view = std::static_pointer_cast<View>(shared);
        change.identity = &view;
        double now = RunLoop::main().now();
        // With beginsFromCurrentState the starting values are what is drawn now, running
        // animations included, so a new animation continues from where an earlier one has got to
        // instead of jumping back to the model values.
        change.before = beginsFromCurrentState ? view.layer().presentationState(now) : view.layer().modelState();
        changes_.push_back(std::move(change));
        it = changes_.end() - 1;
    }
    // Only the first change of a property counts: its value before is what was shown.
    if (std::find(it->properties.begin(), it->properties.end(), property) == it->properties.end()) {
        it->properties.push_back(property);
    }
}

void ViewAnimationBlock::setTransition(ViewAnimationTransition transition, const std::shared_ptr<View>& view, bool) {
    // Each call drops the previous picture, so only the last transition set in a block is used;
    // the third argument is not read.
    transition_ = transition;
    transitionView_ = view;
    oldContent_ = Image();
    if (!view || transition == ViewAnimationTransition::None) return;
    // Pictured at twice the point size, enough for either screen scale.
    oldContent_ = view->snapshot(2.0, RunLoop::main().now());
}

MediaTimingFunction ViewAnimationBlock::timingFunction() const {
    switch (curve) {
    case ViewAnimationCurve::EaseIn: return MediaTimingFunction::easeIn();
    case ViewAnimationCurve::EaseOut: return MediaTimingFunction::easeOut();
    case ViewAnimationCurve::Linear: return MediaTimingFunction::linear();
    // EaseInOut breaks out to the final return, which also covers any value not listed in the
    // switch.
    case ViewAnimationCurve::EaseInOut: break;
    }
    return MediaTimingFunction::easeInEaseOut();
}

void ViewAnimationBlock::configure(Animation& animation, double begin) const {
    animation.beginTime = begin;
    animation.duration = duration;
    animation.repeatCount = repeatCount;
    animation.autoreverses = autoreverses;
    animation.timingFunction = timingFunction();
    // During a delay the old value stays on screen.
    animation.fillMode = delay > 0 ? FillMode::Backwards : FillMode::Removed;
}

void ViewAnimationBlock::run() {
    const double now = RunLoop::main().now();
    // A negative delay counts as no delay.
    const double begin = now + std::max(0.0, delay);
    auto tracker = std::make_shared<BlockTracker>();
    // A zero duration would mean the default to an animation; a block of zero takes no time.
    const bool animates = enabled && duration > 0;

    double end = begin;
    if (animates) {
        for (const Change& change : changes_) {
            auto view = change.view.lock();
            if (!view) continue;
            LayerState after = view->layer().modelState();
            for (ViewProperty property : change.properties) {
                for (const char* keyPath : keyPaths(property)) {
                    auto from = change.before.value(keyPath);
                    auto to = after.value(keyPath);
                    // A path whose value ends where it began, such as alpha set to its current
                    // value or changed and then changed back, gets no animation.
                    if (!from || !to || *from == *to) continue;
                    auto animation = BasicAnimation::create(keyPath);
                    animation->fromValue = from;
                    animation->toValue = to;
                    configure(*animation, begin);
                    animation->delegate = tracker;
                    // Keyed by path, so a later block animating the same property replaces this
                    // animation; the replaced animation reports stopping early to this block's
                    // tracker, which marks this block interrupted.
                    view->layer().addAnimation(animation, keyPath);
                    // end becomes the latest end among all the animations added.
                    end = std::max(end, animation->endTime());
                }
            }
        }
        if (auto view = transitionView_.lock(); view && transition_ != ViewAnimationTransition::None) {
            // The enum is converted by its number, so this depends on ViewAnimationTransition
            // listing its values in the same order as TransitionType.
            auto transition = std::make_shared<TransitionAnimation>(TransitionType(int(transition_)), oldContent_);
            configure(*transition, begin);
            transition->delegate = tracker;
            view->layer().addAnimation(transition, "transition");
            end = std::max(end, transition->endTime());
        }
        if (end == begin) {
            // Nothing changed: the block still takes its time, as the caller asked.
            double repeats = repeatCount > 0 ? repeatCount : 1;
            // For example, with a duration of 0.2, repeatCount 0 and autoreverses set, the end is
            // begin + 0.2 × 1 × 2 = begin + 0.4.
            end = begin + duration * repeats * (autoreverses ? 2 : 1);
        }
    }

    // Worked out once: a block given no delegate always calls back, while one given a delegate
    // skips its callbacks after that delegate is gone.
    const bool hasDelegate = wasGiven(delegate);
    auto guarded = [weakDelegate = delegate, hasDelegate](auto&& call) {
        // The delegate is held for as long as the callback runs.
        std::shared_ptr<void> keep = weakDelegate.lock();
        if (hasDelegate && !keep) return;
        call();
    };
    if (willStart) {
        runAt(begin, [guarded, callback = willStart, id = animationID, context = context] {
            guarded([&] { callback(id, context); });
        });
    }
    if (didStop) {
        // The lambda's copy of tracker keeps the tracker alive until didStop runs, even after the
        // block has been freed.
        runAt(end, [guarded, callback = didStop, id = animationID, context = context, tracker] {
            guarded([&] { callback(id, !tracker->interrupted, context); });
        });
    }
}

} // namespace platform
