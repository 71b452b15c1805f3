/*
 * Works out each animation's timing and writes what it shows into a LayerState. activeDuration and
 * endTime give the span, and iterationTime turns a parent time into a time within one iteration,
 * after fill mode, time offset, autoreversing and the timing function. PropertyAnimation::apply
 * passes that time, as a fraction of the duration, to the subclass's valueAt, which reads and
 * writes one key path. A group gives its own iteration time to its children as their parent time,
 * so their begin times count from its start and stop growing at its duration.
 */
#include "platform/ui/animation/Animation.h"

#include <algorithm>
#include <cmath>

namespace platform {

// ---- timing ----

double Animation::activeDuration() const {
    // A set repeatDuration replaces the count and the doubling for autoreverse.
    if (repeatDuration > 0) return repeatDuration;
    // Example: duration 0 gives 0.25 s, autoreversing doubles it to 0.5, and repeatCount 3 makes
    // the active span 1.5 s; repeatCount 0.5 would make it 0.25 s.
    double cycle = effectiveDuration() * (autoreverses ? 2 : 1);
    double repeats = repeatCount > 0 ? repeatCount : 1;
    return cycle * repeats;
}

double Animation::endTime() const {
    double active = activeDuration();
    // With no forward speed or endless repeats the span never ends, so isRunning stays true.
    // Example: beginTime 10, active 1.5, speed 2 ends at 10.75.
    if (speed <= 0 || std::isinf(active)) return std::numeric_limits<double>::infinity();
    return beginTime + active / speed;
}

std::optional<double> Animation::iterationTime(double parentTime) const {
    const double d = effectiveDuration();
    const double active = activeDuration();
    const double cycle = autoreverses ? 2 * d : d;
    // Speed 0 freezes the animation at its own time 0.
    double elapsed = speed == 0 ? 0 : (parentTime - beginTime) * speed;
    double t;
    if (elapsed < 0) {
        if (fillMode != FillMode::Backwards && fillMode != FillMode::Both) return std::nullopt;
        // Backwards fill shows where the animation will start, at its time offset; a negative
        // offset counts as 0.
        t = std::fmod(std::max(0.0, timeOffset), cycle);
    } else if (elapsed >= active) {
        if (fillMode != FillMode::Forwards && fillMode != FillMode::Both) return std::nullopt;
        // The state at the very end of the active span: a whole number of iterations ends
        // on the last value (or, autoreversing, back on the first).
        double within = std::fmod(active, cycle);
        // Example: duration 1 repeated twice gives active 2 and cycle 1, so fmod is 0 and t
        // becomes 1, the last value. Autoreversing once gives t = 2, which the fold below turns
        // into 0. repeatCount 1.5 gives t = 0.5.
        t = within == 0 ? cycle : within;
    } else {
        // A time offset starts part-way through and wraps round within the active span.
        double shifted = elapsed + timeOffset;
        // Example: elapsed 0.8 s plus offset 0.5 s in a 1 s span wraps to 0.3 s. An endless span
        // is not wrapped.
        if (std::isfinite(active) && active > 0) shifted = std::fmod(shifted, active);
        t = std::fmod(shifted, cycle);
    }
    // Timing read from outside (a markup's numbers) may be anything: show nothing for nonsense.
    if (std::isnan(t)) return std::nullopt;
    // Folds the way back. With d = 1, t = 1.3 becomes 0.7.
    if (autoreverses && t > d) t = 2 * d - t;
    // Keeps rounding from leaving the iteration.
    t = std::clamp(t, 0.0, d);
    // The timing function works on the fraction 0 to 1 and is scaled back to seconds.
    if (timingFunction) t = timingFunction->evaluate(t / d) * d;
    return t;
}

// Times before the begin time count as running too, because only the end is compared.
bool Animation::isRunning(double parentTime) const { return parentTime < endTime(); }

// ---- property animations ----

void PropertyAnimation::apply(double parentTime, LayerState& state) const {
    auto t = iterationTime(parentTime);
    // When the fill mode hides the animation, the state keeps its model value.
    if (!t) return;
    auto current = state.value(keyPath);
    // A key path the state has no value for is left alone.
    if (!current) return;
    if (auto value = valueAt(*t / effectiveDuration(), *current)) state.setValue(keyPath, *value);
}

std::optional<AnimationValue> BasicAnimation::valueAt(double fraction, const AnimationValue& current) const {
    std::optional<AnimationValue> from, to;
    // From and to together win even when by is set too.
    if (fromValue && toValue) {
        from = fromValue, to = toValue;
    } else if (fromValue && byValue) {
        from = fromValue, to = addValues(*fromValue, *byValue);
    } else if (toValue && byValue) {
        from = subtractValues(*toValue, *byValue), to = toValue;
    } else if (fromValue) {
        from = fromValue, to = current;
    } else if (toValue) {
        from = current, to = toValue;
    } else if (byValue) {
        // By alone moves from the current value to the current value plus by.
        from = current, to = addValues(current, *byValue);
    } else {
        return std::nullopt;
    }
    // addValues or subtractValues answer nothing when the two values are of different kinds.
    if (!from || !to) return std::nullopt;
    return interpolate(*from, *to, fraction);
}

std::vector<double> KeyframeAnimation::effectiveKeyTimes() const {
    const size_t n = values.size();
    // Equal neighbouring key times pass this check; they make a jump (see below).
    bool valid = keyTimes.size() == n && n > 0 && keyTimes.front() >= 0 && keyTimes.back() <= 1 &&
                 std::is_sorted(keyTimes.begin(), keyTimes.end());
    if (valid) return keyTimes;
    std::vector<double> even(n);
    if (calculationMode == KeyframeCalculationMode::Discrete) {
        // Discrete spacing leaves room for the last value. For 4 values it gives 0, 0.25, 0.5,
        // 0.75, and linear spacing gives 0, 1/3, 2/3, 1.
        for (size_t i = 0; i < n; ++i) even[i] = double(i) / double(n);
    } else {
        for (size_t i = 0; i < n; ++i) even[i] = n > 1 ? double(i) / double(n - 1) : 0;
    }
    return even;
}

std::optional<AnimationValue> KeyframeAnimation::valueAt(double fraction, const AnimationValue&) const {
    if (values.empty()) return std::nullopt;
    const std::vector<double> times = effectiveKeyTimes();
    // The last key time at or before the fraction.
    size_t i = size_t(std::upper_bound(times.begin(), times.end(), fraction) - times.begin());
    // A fraction before the first key time shows the first value.
    if (i == 0) return values.front();
    --i;
    // At or after the last key time the last value holds.
    if (calculationMode == KeyframeCalculationMode::Discrete || i + 1 >= values.size()) return values[i];
    double span = times[i + 1] - times[i];
    // A zero-length interval jumps straight to the next value.
    double local = span > 0 ? (fraction - times[i]) / span : 1;
    // Per-interval timing functions are used only when there is exactly one for each interval.
    if (timingFunctions.size() == values.size() - 1) local = timingFunctions[i].evaluate(local);
    return interpolate(values[i], values[i + 1], local);
}

// ---- groups ----

std::shared_ptr<Animation> AnimationGroup::clone() const {
    // The copy starts out sharing its children's pointers, so each one is cloned in its place.
    auto copy = std::make_shared<AnimationGroup>(*this);
    for (auto& child : copy->animations) {
        if (child) child = child->clone();
    }
    return copy;
}

void AnimationGroup::apply(double parentTime, LayerState& state) const {
    auto t = iterationTime(parentTime);
    if (!t) return;
    for (const auto& child : animations) {
        // Children are applied in order, so a later child writes over an earlier one on the same
        // key path.
        if (child) child->apply(*t, state);
    }
}

} // namespace platform
