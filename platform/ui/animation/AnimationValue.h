#pragma once
// AnimationValue: what an animation moves a layer property between: a number (opacity, a
// scale, an angle), a point, a size, a rectangle, a colour or a transform. Values of one
// kind interpolate; values of different kinds do not (the nearer one is taken). A value;
// any thread may use it.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Transform3D.h"

#include <optional>
#include <variant>

namespace platform {

using AnimationValue = std::variant<double, Point, Size, Rect, Color, AffineTransform, Transform3D>;

// The value a fraction `t` of the way from `from` to `to` (t may leave 0..1 for curves that
// overshoot). Transforms without perspective are taken apart into translation, rotation,
// scale and shear and put back together, so that a turn stays a turn on the way.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t);

// `a` changed by `by`: sums for numbers and geometry, `by` applied after `a` for transforms.
// Nothing for values of different kinds.
std::optional<AnimationValue> addValues(const AnimationValue& a, const AnimationValue& by);
// The value that `by` changes into `a` (the inverse of addValues).
std::optional<AnimationValue> subtractValues(const AnimationValue& a, const AnimationValue& by);

} // namespace platform
