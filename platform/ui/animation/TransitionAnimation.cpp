/*
 * Divides the time within the current iteration by the effective duration; when that time is
 * absent, nothing is passed on.
 */
#include "platform/ui/animation/TransitionAnimation.h"

namespace platform {

std::optional<double> TransitionAnimation::progress(double parentTime) const {
    auto t = iterationTime(parentTime);
    if (!t) return std::nullopt;
    return *t / effectiveDuration();
}

} // namespace platform
