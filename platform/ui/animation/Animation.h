#pragma once
// Layer animations: the timing every animation shares (Animation), animations of one layer
// property (BasicAnimation from/to/by, KeyframeAnimation through a list of values),
// AnimationGroup (several animations on one clock), and AnimationDelegate, told when an
// animation starts and stops.
//
// Time: a top-level animation runs on the run loop clock. A beginTime of 0 means "when it is
// added to a layer" (the layer fills it in); any other value is a time on that clock.
// Inside a group, begin times count from the group's start. The active duration is
// duration (0 means 0.25 s) × repeat count (0 means 1; fractions allowed; infinity repeats
// for ever) × 2 when autoreversing, or repeatDuration when that is set; `speed` scales
// the animation's time against its parent's, and `timeOffset` starts it part-way through.
// Outside the active span the fill mode decides whether the first (backwards) or last
// (forwards) value holds, or whether the animation shows nothing (removed).
//
// A layer copies an animation when it is added (clone()), so one animation object may be
// given to several layers and changed afterwards without touching the running copies. The
// delegate is not owned; it hears of the running copy.
//
// Main thread only.

#include "platform/ui/animation/AnimationValue.h"
#include "platform/ui/animation/LayerState.h"
#include "platform/ui/animation/MediaTimingFunction.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Animation;

enum class FillMode { Removed, Forwards, Backwards, Both };

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    // At the animation's begin time, once it is on a layer.
    virtual void animationDidStart(const Animation& animation) {}
    // At the end of its active duration (finished), or soon after it was taken off its layer
    // before that (not finished). Sent once per added animation.
    virtual void animationDidStop(const Animation& animation, bool finished) {}
};

class Animation {
public:
    static constexpr double kDefaultDuration = 0.25;
    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    virtual ~Animation() = default;
    virtual std::shared_ptr<Animation> clone() const = 0;

    // ---- timing ----
    double beginTime = 0;
    double duration = 0;
    double speed = 1;
    double timeOffset = 0;
    double repeatCount = 0;
    double repeatDuration = 0;
    bool autoreverses = false;
    FillMode fillMode = FillMode::Removed;
    bool removedOnCompletion = true;
    // Paces the whole animation; none means linear.
    std::optional<MediaTimingFunction> timingFunction;

    std::weak_ptr<AnimationDelegate> delegate;

    // ---- derived timing ----
    double effectiveDuration() const { return duration > 0 ? duration : kDefaultDuration; }
    // Length of the active span in the animation's own time (before speed).
    double activeDuration() const;
    // When the active span ends in the parent's time; infinity when it never does.
    double endTime() const;
    // The time within the current iteration (0 ... effectiveDuration, already reversed on
    // the way back and paced by the timing function) at `parentTime`; nothing when the
    // animation shows nothing at that time.
    std::optional<double> iterationTime(double parentTime) const;
    // Whether the animation still changes at `parentTime` or later (a frame is wanted).
    bool isRunning(double parentTime) const;

    // Writes what the animation shows at `parentTime` into `state`.
    virtual void apply(double parentTime, LayerState& state) const = 0;

protected:
    Animation() = default;
    Animation(const Animation&) = default;
    Animation& operator=(const Animation&) = default;
};

// An animation of one key path (see LayerState for the paths).
class PropertyAnimation : public Animation {
public:
    std::string keyPath;

protected:
    PropertyAnimation() = default;
    explicit PropertyAnimation(std::string path) : keyPath(std::move(path)) {}
    // The value for `fraction` (0 ... 1 through one iteration) given the current value.
    virtual std::optional<AnimationValue> valueAt(double fraction, const AnimationValue& current) const = 0;
    void apply(double parentTime, LayerState& state) const override;
};

// From one value to another. With from and to, between them; with only one of them, between
// it and the layer's current value; `by` gives the other end relative to the one known
// (from + by, to − by, or current + by).
class BasicAnimation : public PropertyAnimation {
public:
    BasicAnimation() = default;
    explicit BasicAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
    static std::shared_ptr<BasicAnimation> create(std::string keyPath) {
        return std::make_shared<BasicAnimation>(std::move(keyPath));
    }
    std::shared_ptr<Animation> clone() const override { return std::make_shared<BasicAnimation>(*this); }

    std::optional<AnimationValue> fromValue;
    std::optional<AnimationValue> toValue;
    std::optional<AnimationValue> byValue;

protected:
    std::optional<AnimationValue> valueAt(double fraction, const AnimationValue& current) const override;
};

enum class KeyframeCalculationMode { Linear, Discrete };

// Through a list of values at given key times (fractions of the duration). Without valid key
// times (one per value, rising from 0 to at most 1) the values are spaced evenly. Each
// interval may have a timing function of its own (one per interval, else none is used).
// Discrete mode holds each value until the next key time.
class KeyframeAnimation : public PropertyAnimation {
public:
    KeyframeAnimation() = default;
    explicit KeyframeAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
    static std::shared_ptr<KeyframeAnimation> create(std::string keyPath) {
        return std::make_shared<KeyframeAnimation>(std::move(keyPath));
    }
    std::shared_ptr<Animation> clone() const override { return std::make_shared<KeyframeAnimation>(*this); }

    std::vector<AnimationValue> values;
    std::vector<double> keyTimes;
    std::vector<MediaTimingFunction> timingFunctions;
    KeyframeCalculationMode calculationMode = KeyframeCalculationMode::Linear;

protected:
    std::optional<AnimationValue> valueAt(double fraction, const AnimationValue& current) const override;

private:
    std::vector<double> effectiveKeyTimes() const;
};

// Runs its animations on its own time line: their begin times count from the group's start,
// and the group's duration cuts them off. Only the group's delegate is told of start and stop.
class AnimationGroup : public Animation {
public:
    AnimationGroup() = default;
    static std::shared_ptr<AnimationGroup> create() { return std::make_shared<AnimationGroup>(); }
    // Copies the children too, so that the copy shares nothing with this group.
    std::shared_ptr<Animation> clone() const override;

    std::vector<std::shared_ptr<Animation>> animations;

    void apply(double parentTime, LayerState& state) const override;
};

} // namespace platform
