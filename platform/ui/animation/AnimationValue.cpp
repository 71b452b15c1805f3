/*
 * Interpolates and combines AnimationValue variants by visiting both operands at once. Pairs of
 * the same kind reach a typed overload, and pairs of different kinds reach the template fallback.
 * Affine transforms are taken apart into scale, shear, rotation and translation, blended part by
 * part and put back together. A 3D transform is treated this way only when both ends are affine.
 * Adder is instantiated with Sign +1 for addValues and −1 for subtractValues, so one set of
 * overloads serves both.
 */
#include "platform/ui/animation/AnimationValue.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// An affine transform as translate · rotate · shear · scale, applied (to row vectors) in the
// order scale, shear, rotate, translate.
struct Decomposed {
    double scaleX = 1, scaleY = 1, shear = 0, angle = 0, tx = 0, ty = 0;
};

// Takes the first row as scale and angle, then removes its direction from the second row. Example:
// a=0, b=2, c=−2, d=0 (a 90° turn at scale 2) gives scaleX 2, angle π/2, dot 0, scaleY 2 and shear
// 0.
Decomposed decompose(const AffineTransform& m) {
    Decomposed d;
    d.tx = m.tx;
    d.ty = m.ty;
    d.scaleX = std::hypot(m.a, m.b);
    // With a zero first row there is no direction, so angle and shear stay 0 and only the second
    // row's length is kept.
    if (d.scaleX == 0) {
        // Degenerate: keep it as a pure y scale.
        d.scaleY = std::hypot(m.c, m.d);
        return d;
    }
    double ax = m.a / d.scaleX, ay = m.b / d.scaleX;
    d.angle = std::atan2(ay, ax);
    // What is left of the second row after removing the rotation.
    double dot = m.c * ax + m.d * ay;
    double cx = m.c - dot * ax, cy = m.d - dot * ay;
    d.scaleY = std::hypot(cx, cy);
    // A mirrored transform keeps its handedness in the y scale.
    if (m.a * m.d - m.b * m.c < 0) d.scaleY = -d.scaleY;
    // Shear is stored relative to scaleY because recompose multiplies it back by scaleY.
    d.shear = d.scaleY != 0 ? dot / d.scaleY : 0;
    return d;
}

// The inverse of decompose. The example above gives back a=0, b=2, c=−2, d=0.
AffineTransform recompose(const Decomposed& d) {
    double cosA = std::cos(d.angle), sinA = std::sin(d.angle);
    // Rows: first (scaleX, 0) rotated; second (shear·scaleY, scaleY) rotated.
    AffineTransform m;
    m.a = d.scaleX * cosA;
    m.b = d.scaleX * sinA;
    m.c = d.scaleY * (d.shear * cosA - sinA);
    m.d = d.scaleY * (d.shear * sinA + cosA);
    m.tx = d.tx;
    m.ty = d.ty;
    return m;
}

AffineTransform interpolateAffine(const AffineTransform& from, const AffineTransform& to, double t) {
    Decomposed a = decompose(from), b = decompose(to);
    // Turn the shorter way round.
    double delta = b.angle - a.angle;
    if (delta > std::numbers::pi) delta -= 2 * std::numbers::pi;
    if (delta < -std::numbers::pi) delta += 2 * std::numbers::pi;
    Decomposed r;
    r.scaleX = lerp(a.scaleX, b.scaleX, t);
    r.scaleY = lerp(a.scaleY, b.scaleY, t);
    r.shear = lerp(a.shear, b.shear, t);
    // The angle may leave ±π here; cos and sin do not mind.
    r.angle = a.angle + delta * t;
    r.tx = lerp(a.tx, b.tx, t);
    r.ty = lerp(a.ty, b.ty, t);
    return recompose(r);
}

struct Interpolator {
    double t;
    // lerp does not clamp, so a t outside 0 to 1 overshoots, for every kind here.
    AnimationValue operator()(double a, double b) const { return lerp(a, b, t); }
    AnimationValue operator()(Point a, Point b) const { return Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
    AnimationValue operator()(Size a, Size b) const {
        return Size{lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
    }
    AnimationValue operator()(const Rect& a, const Rect& b) const {
        return Rect(lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t),
                    lerp(a.size.width, b.size.width, t), lerp(a.size.height, b.size.height, t));
    }
    AnimationValue operator()(const Color& a, const Color& b) const {
        return Color::rgba(lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t),
                           lerp(a.alpha, b.alpha, t));
    }
    AnimationValue operator()(const AffineTransform& a, const AffineTransform& b) const {
        return interpolateAffine(a, b, t);
    }
    AnimationValue operator()(const Transform3D& a, const Transform3D& b) const {
        // When either end has perspective, Transform3D's own interpolation is used.
        if (a.isAffine() && b.isAffine()) return Transform3D::makeAffine(interpolateAffine(a.affine(), b.affine(), t));
        return Transform3D::interpolate(a, b, t);
    }
    template <typename A, typename B>
    AnimationValue operator()(const A& a, const B& b) const {
        // Values of different kinds snap at halfway: t 0.49 keeps `a`, and t 0.5 gives `b`.
        if (t < 0.5) return a;
        return b;
    }
};

template <int Sign>
struct Adder {
    // Example: Adder<−1> on 10 and 3 gives 7.
    std::optional<AnimationValue> operator()(double a, double b) const { return a + Sign * b; }
    std::optional<AnimationValue> operator()(Point a, Point b) const { return Point{a.x + Sign * b.x, a.y + Sign * b.y}; }
    std::optional<AnimationValue> operator()(Size a, Size b) const {
        return Size{a.width + Sign * b.width, a.height + Sign * b.height};
    }
    std::optional<AnimationValue> operator()(const Rect& a, const Rect& b) const {
        return Rect(a.origin.x + Sign * b.origin.x, a.origin.y + Sign * b.origin.y, a.size.width + Sign * b.size.width,
                    a.size.height + Sign * b.size.height);
    }
    std::optional<AnimationValue> operator()(const Color& a, const Color& b) const {
        return Color::rgba(a.red + Sign * b.red, a.green + Sign * b.green, a.blue + Sign * b.blue,
                           a.alpha + Sign * b.alpha);
    }
    std::optional<AnimationValue> operator()(const AffineTransform& a, const AffineTransform& b) const {
        // Subtraction concatenates the inverse of `by`, which undoes the concat that addition
        // does.
        return Sign > 0 ? a.concat(b) : a.concat(b.inverted());
    }
    std::optional<AnimationValue> operator()(const Transform3D& a, const Transform3D& b) const {
        return Sign > 0 ? a.concat(b) : a.concat(b.inverted());
    }
    template <typename A, typename B>
    std::optional<AnimationValue> operator()(const A&, const B&) const {
        // Values of different kinds give nothing, and BasicAnimation then shows nothing.
        return std::nullopt;
    }
};

} // namespace

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t) {
    // Two-variant visit picks the overload from both values' kinds together.
    return std::visit(Interpolator{t}, from, to);
}

std::optional<AnimationValue> addValues(const AnimationValue& a, const AnimationValue& by) {
    return std::visit(Adder<1>{}, a, by);
}

std::optional<AnimationValue> subtractValues(const AnimationValue& a, const AnimationValue& by) {
    return std::visit(Adder<-1>{}, a, by);
}

} // namespace platform
