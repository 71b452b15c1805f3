#pragma once
// MediaTimingFunction: the pacing curve of an animation, a cubic Bézier from (0, 0) to (1, 1)
// with two control points, mapping the fraction of time elapsed to the fraction of the
// change applied. The named curves are the usual linear, ease-in, ease-out and ease-in-out,
// plus the default curve of implicit animations. A value; any thread may use it.

#include "platform/graphics/Geometry.h"

#include <string>

namespace platform {

enum class MediaTimingFunctionName { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

class MediaTimingFunction {
public:
    // Linear.
    MediaTimingFunction() = default;
    MediaTimingFunction(double c1x, double c1y, double c2x, double c2y);
    static MediaTimingFunction named(MediaTimingFunctionName name);
    static MediaTimingFunction linear() { return {}; }
    static MediaTimingFunction easeIn() { return named(MediaTimingFunctionName::EaseIn); }
    static MediaTimingFunction easeOut() { return named(MediaTimingFunctionName::EaseOut); }
    static MediaTimingFunction easeInEaseOut() { return named(MediaTimingFunctionName::EaseInEaseOut); }

    // The control points: index 0 is (0, 0), 1 and 2 the two given ones, 3 is (1, 1).
    Point controlPoint(int index) const;
    // The curve's y for the time fraction `x` (clamped to 0..1).
    double evaluate(double x) const;

    friend bool operator==(const MediaTimingFunction&, const MediaTimingFunction&) = default;

private:
    double c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
};

} // namespace platform
