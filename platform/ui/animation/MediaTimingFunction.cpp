#include "platform/ui/animation/MediaTimingFunction.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// One coordinate of the cubic Bézier from 0 to 1 with inner control values p1 and p2.
double bezier(double p1, double p2, double t) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}
double bezierSlope(double p1, double p2, double t) {
    double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}
} // namespace

MediaTimingFunction::MediaTimingFunction(double c1x, double c1y, double c2x, double c2y)
    // x must stay monotonic for the curve to be a function of time.
    : c1x_(std::clamp(c1x, 0.0, 1.0)), c1y_(c1y), c2x_(std::clamp(c2x, 0.0, 1.0)), c2y_(c2y) {}

MediaTimingFunction MediaTimingFunction::named(MediaTimingFunctionName name) {
    switch (name) {
    case MediaTimingFunctionName::Linear: return {};
    case MediaTimingFunctionName::EaseIn: return {0.42, 0, 1, 1};
    case MediaTimingFunctionName::EaseOut: return {0, 0, 0.58, 1};
    case MediaTimingFunctionName::EaseInEaseOut: return {0.42, 0, 0.58, 1};
    case MediaTimingFunctionName::Default: return {0.25, 0.1, 0.25, 1};
    }
    return {};
}

Point MediaTimingFunction::controlPoint(int index) const {
    switch (index) {
    case 0: return {0, 0};
    case 1: return {c1x_, c1y_};
    case 2: return {c2x_, c2y_};
    default: return {1, 1};
    }
}

double MediaTimingFunction::evaluate(double x) const {
    x = std::clamp(x, 0.0, 1.0);
    if (c1x_ == c1y_ && c2x_ == c2y_) return x; // a straight line
    if (x == 0 || x == 1) return x;
    // Find the curve parameter whose x is `x`: Newton's method, then bisection if it strays.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(c1x_, c2x_, t) - x;
        if (std::fabs(error) < 1e-9) return bezier(c1y_, c2y_, t);
        double slope = bezierSlope(c1x_, c2x_, t);
        if (std::fabs(slope) < 1e-9) break;
        t -= error / slope;
        if (t < 0 || t > 1) break;
    }
    double low = 0, high = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        double value = bezier(c1x_, c2x_, t);
        if (std::fabs(value - x) < 1e-9) break;
        if (value < x) low = t; else high = t;
        t = (low + high) / 2;
    }
    return bezier(c1y_, c2y_, t);
}

} // namespace platform
