/*
 * Keeps the animations added to one view's layer, each as an Entry holding its own clone, its key,
 * and timers for its start and its end on the run loop clock. Timer callbacks reach the layer
 * again through a weak pointer to the view and find their entry by the clone's address, so a late
 * timer for a gone view or a removed entry does nothing. didReachEnd reports a finished stop and
 * detach posts an unfinished one. presentationState applies each entry over the model values read
 * from the view, and each change tells the view through didChange.
 */
#include "platform/ui/animation/Layer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/animation/Transaction.h"
#include "platform/ui/core/View.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Runs `task` at `when` on the run loop clock: from a timer, or on the next pass of the loop
// when that moment has already come. Answers the timer, if one was needed.
std::shared_ptr<Timer> runAt(double when, std::function<void()> task) {
    auto& loop = RunLoop::main();
    double delay = when - loop.now();
    // A moment already past is run on the next pass. An infinite or NaN moment schedules nothing,
    // so an endless animation gets no end timer.
    if (delay <= 0 || !std::isfinite(delay)) {
        if (std::isfinite(delay)) loop.post(std::move(task));
        return nullptr;
    }
    return Timer::scheduled(delay, false, [task = std::move(task)](Timer&) { task(); });
}

void invalidate(std::shared_ptr<Timer>& timer) {
    // Invalidating keeps the timer from firing; the reset drops the entry's hold on it.
    if (timer) timer->invalidate();
    timer.reset();
}

} // namespace

Layer::Layer(View& view) : view_(view) {}

// Stops every pending start and end timer, so none stays scheduled for this layer.
Layer::~Layer() {
    for (auto& entry : entries_) {
        invalidate(entry.startTimer);
        invalidate(entry.stopTimer);
    }
}

std::weak_ptr<View> Layer::weakView() const {
    // weak_from_this answers the base's pointer; it is cast down because that object is this view.
    auto responder = view_.weak_from_this().lock();
    return std::static_pointer_cast<View>(responder);
}

// Entries are matched by the clone's address, the identity the timers carry.
Layer::Entry* Layer::find(const Animation* animation) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.animation.get() == animation; });
    return it == entries_.end() ? nullptr : &*it;
}

void Layer::changed() { view_.didChange(ViewProperty::Other); }

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
    if (!animation) return;
    // A new animation under a used key replaces the old one, whose delegate then hears an
    // unfinished stop. Animations with no key never replace one another.
    if (!key.empty()) removeAnimation(key);
    auto copy = animation->clone();
    // A begin time of 0 means now, on the transaction's clock.
    if (copy->beginTime == 0) copy->beginTime = Transaction::currentTime();

    Entry entry{key, copy, nullptr, nullptr};
    auto weak = weakView();
    // A raw address, so the timers do not keep the animation alive after it is removed.
    const Animation* identity = copy.get();
    // The start timer exists only for the delegate. The end timer is always set, because removal
    // on completion relies on it.
    if (!copy->delegate.expired()) {
        entry.startTimer = runAt(copy->beginTime, [weak, identity] {
            if (auto view = weak.lock()) view->layer().didStart(identity);
        });
    }
    entry.stopTimer = runAt(copy->endTime(), [weak, identity] {
        if (auto view = weak.lock()) view->layer().didReachEnd(identity);
    });
    entries_.push_back(std::move(entry));
    changed();
}

void Layer::didStart(const Animation* animation) {
    Entry* entry = find(animation);
    if (!entry) return; // taken off before it began
    entry->startTimer.reset();
    auto keep = entry->animation;
    if (auto delegate = keep->delegate.lock()) delegate->animationDidStart(*keep);
}

void Layer::didReachEnd(const Animation* animation) {
    Entry* entry = find(animation);
    // `ended` keeps a second end from reporting again.
    if (!entry || entry->ended) return;
    entry->ended = true;
    entry->stopTimer.reset();
    auto keep = entry->animation;
    // When removedOnCompletion is false the entry stays, so a forwards fill keeps showing its last
    // value.
    if (keep->removedOnCompletion) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.animation == keep; });
        invalidate(it->startTimer);
        entries_.erase(it);
    }
    changed();
    // The delegate may change this layer; `keep` holds the animation it is told about.
    if (auto delegate = keep->delegate.lock()) delegate->animationDidStop(*keep, true);
}

void Layer::detach(size_t index, bool early) {
    // Moved out first, so the timers and the animation outlive the erase.
    Entry entry = std::move(entries_[index]);
    entries_.erase(entries_.begin() + long(index));
    invalidate(entry.startTimer);
    invalidate(entry.stopTimer);
    // Only an early removal of an unended animation with a delegate is reported. It is posted, so
    // the delegate runs after this call, not inside it.
    if (early && !entry.ended && !entry.animation->delegate.expired()) {
        std::weak_ptr<AnimationDelegate> delegate = entry.animation->delegate;
        // This shared pointer keeps the animation alive until the posted task runs.
        std::shared_ptr<const Animation> animation = entry.animation;
        RunLoop::main().post([delegate, animation] {
            if (auto d = delegate.lock()) d->animationDidStop(*animation, false);
        });
    }
    changed();
}

void Layer::removeAnimation(const std::string& key) {
    if (key.empty()) return;
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (it != entries_.end()) detach(size_t(it - entries_.begin()), true);
}

void Layer::removeAllAnimations() {
    while (!entries_.empty()) detach(0, true);
}

std::shared_ptr<const Animation> Layer::animationForKey(const std::string& key) const {
    if (key.empty()) return nullptr;
    for (const auto& entry : entries_) {
        if (entry.key == key) return entry.animation;
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : entries_) {
        if (!entry.key.empty()) keys.push_back(entry.key);
    }
    return keys;
}

// Model values come from the view; its transform is affine, so it is wrapped as a 3D one.
LayerState Layer::modelState() const {
    LayerState state;
    state.position = view_.center();
    state.bounds = view_.bounds();
    state.transform = Transform3D::makeAffine(view_.transform());
    state.opacity = view_.alpha();
    state.backgroundColor = view_.backgroundColor();
    return state;
}

LayerState Layer::presentationState(double time) const {
    LayerState state = modelState();
    // Entries apply in the order they were added, so a later animation overrides an earlier one on
    // the same key path.
    for (const auto& entry : entries_) entry.animation->apply(time, state);
    return state;
}

bool Layer::isAnimating(double time) const {
    // An animation that never ends keeps the layer animating for good.
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.animation->isRunning(time); });
}

std::optional<Layer::TransitionFrame> Layer::transitionAt(double time) const {
    // The newest transition that shows progress at this time wins.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        auto transition = std::dynamic_pointer_cast<const TransitionAnimation>(it->animation);
        if (!transition) continue;
        if (auto progress = transition->progress(time)) return TransitionFrame{transition, *progress};
    }
    return std::nullopt;
}

} // namespace platform
