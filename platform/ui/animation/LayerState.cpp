/*
 * Reads and writes a LayerState's values by key path, which is how animations sample a value and
 * write back the one they animate. value() returns a field directly or works out a transform
 * component; setValue() checks that the value is of the kind the path needs and then writes it.
 * For a transform component, setValue() changes only that component and keeps the rest of the
 * transform. The helpers in the anonymous namespace read scale and rotation from the transform's
 * rows and rescale one row in place. isKnownKeyPath asks value() on a default state, so value()'s
 * list of paths is the one that decides which paths are known.
 */
#include "platform/ui/animation/LayerState.h"

#include <cmath>

namespace platform {

namespace {

// Only a plain double counts as a number, so the numeric paths reject a Point, Size or any other
// kind of value.
std::optional<double> number(const AnimationValue& value) {
    if (auto* n = std::get_if<double>(&value)) return *n;
    return std::nullopt;
}

// The length of the x row of the upper 3×3 part: a scale of 2 turned by any angle about z gives a
// row (2·cos a, 2·sin a, 0), whose length is 2.
double scaleX(const Transform3D& t) { return std::hypot(t.m11, t.m12, t.m13); }
double scaleY(const Transform3D& t) { return std::hypot(t.m21, t.m22, t.m23); }
// For an x row (s·cos a, s·sin a, …) with s > 0, atan2 gives back a whatever the scale s is.
double rotationZ(const Transform3D& t) { return std::atan2(t.m12, t.m11); }
// Read against m33, which neither a turn about z nor a scale in x and y changes, so a turn
// about x or y keeps its angle when a z turn or a scale is animated alongside it.
double rotationX(const Transform3D& t) { return std::atan2(t.m23, t.m33); }
// Like rotationX, this is read against m33, here with m13 negated.
double rotationY(const Transform3D& t) { return std::atan2(-t.m13, t.m33); }

// Replaces the x (row 1) or y (row 2) scale of `t` by `scale`.
void setRowScale(Transform3D& t, int row, double scale) {
    // m points at the first of three adjacent members, so m[1] and m[2] reach m12 and m13 (or m22
    // and m23); this depends on those doubles lying next to each other in Transform3D.
    double* m = row == 1 ? &t.m11 : &t.m21;
    double current = std::hypot(m[0], m[1], m[2]);
    if (current == 0) {
        // Nothing to rescale: the row becomes the plain axis at that scale.
        m[0] = row == 1 ? scale : 0;
        m[1] = row == 1 ? 0 : scale;
        m[2] = 0;
        return;
    }
    // Multiplying all three entries by one factor keeps the row's direction: for a row (1, 1, 0)
    // of length √2 set to 2, each entry is multiplied by 2/√2, giving (√2, √2, 0), still at 45°.
    for (int i = 0; i < 3; ++i) m[i] *= scale / current;
}

} // namespace

// A default-constructed state has every field, so a path is known exactly when value() answers it.
bool LayerState::isKnownKeyPath(std::string_view keyPath) { return LayerState{}.value(keyPath).has_value(); }

std::optional<AnimationValue> LayerState::value(std::string_view keyPath) const {
    if (keyPath == "position") return position;
    if (keyPath == "position.x") return position.x;
    if (keyPath == "position.y") return position.y;
    if (keyPath == "bounds") return bounds;
    if (keyPath == "bounds.origin") return bounds.origin;
    if (keyPath == "bounds.size") return bounds.size;
    if (keyPath == "bounds.size.width") return bounds.size.width;
    if (keyPath == "bounds.size.height") return bounds.size.height;
    if (keyPath == "opacity") return opacity;
    if (keyPath == "transform") return transform;
    // "transform.scale" reads the x row only, so a transform scaled 2 in x and 3 in y reads as 2.
    if (keyPath == "transform.scale" || keyPath == "transform.scale.x") return scaleX(transform);
    if (keyPath == "transform.scale.y") return scaleY(transform);
    if (keyPath == "transform.rotation" || keyPath == "transform.rotation.z") return rotationZ(transform);
    if (keyPath == "transform.rotation.x") return rotationX(transform);
    if (keyPath == "transform.rotation.y") return rotationY(transform);
    // Translation sits in the fourth row (m41, m42) and is read back as a Size; the z offset m43
    // is not reachable by any key path.
    if (keyPath == "transform.translation") return Size{transform.m41, transform.m42};
    if (keyPath == "transform.translation.x") return transform.m41;
    if (keyPath == "transform.translation.y") return transform.m42;
    // A state with no background colour reads as clear, so an animation from no colour to a colour
    // still has a start value.
    if (keyPath == "backgroundColor") return backgroundColor.value_or(Color::clear());
    return std::nullopt;
}

// n holds the number only when the value is a double; each branch accepts only the kind its path
// needs, so "opacity" given a Point falls through to false and leaves opacity unchanged.
bool LayerState::setValue(std::string_view keyPath, const AnimationValue& value) {
    auto n = number(value);
    if (keyPath == "position") {
        // The comma expression assigns first and then returns true.
        if (auto* p = std::get_if<Point>(&value)) return position = *p, true;
    } else if (keyPath == "position.x") {
        if (n) return position.x = *n, true;
    } else if (keyPath == "position.y") {
        if (n) return position.y = *n, true;
    } else if (keyPath == "bounds") {
        if (auto* r = std::get_if<Rect>(&value)) return bounds = *r, true;
    } else if (keyPath == "bounds.origin") {
        if (auto* p = std::get_if<Point>(&value)) return bounds.origin = *p, true;
    } else if (keyPath == "bounds.size") {
        if (auto* s = std::get_if<Size>(&value)) return bounds.size = *s, true;
    } else if (keyPath == "bounds.size.width") {
        if (n) return bounds.size.width = *n, true;
    } else if (keyPath == "bounds.size.height") {
        if (n) return bounds.size.height = *n, true;
    } else if (keyPath == "opacity") {
        if (n) return opacity = *n, true;
    } else if (keyPath == "transform") {
        if (auto* t = std::get_if<Transform3D>(&value)) return transform = *t, true;
        // An AffineTransform is also accepted; makeAffine widens it to a 3D transform.
        if (auto* a = std::get_if<AffineTransform>(&value)) return transform = Transform3D::makeAffine(*a), true;
    } else if (keyPath == "transform.scale") {
        if (n) {
            // Both rows are rescaled to the same value, so a transform scaled 2 in x and 3 in y
            // becomes a uniform n.
            setRowScale(transform, 1, *n);
            setRowScale(transform, 2, *n);
            return true;
        }
    } else if (keyPath == "transform.scale.x") {
        if (n) return setRowScale(transform, 1, *n), true;
    } else if (keyPath == "transform.scale.y") {
        if (n) return setRowScale(transform, 2, *n), true;
    } else if (keyPath == "transform.rotation" || keyPath == "transform.rotation.z") {
        if (n) {
            // Turn about z by the difference, before the rest of the transform.
            transform = Transform3D::makeRotation(*n - rotationZ(transform), 0, 0, 1).concat(transform);
            return true;
        }
    } else if (keyPath == "transform.rotation.x" || keyPath == "transform.rotation.y") {
        if (n) {
            bool aboutX = keyPath == "transform.rotation.x";
            double current = aboutX ? rotationX(transform) : rotationY(transform);
            // The axis is (1, 0, 0) for x and (0, 1, 0) for y; the turn is the difference from the
            // current angle, as for z.
            transform = Transform3D::makeRotation(*n - current, aboutX ? 1 : 0, aboutX ? 0 : 1, 0).concat(transform);
            return true;
        }
    } else if (keyPath == "transform.translation") {
        if (auto* s = std::get_if<Size>(&value)) {
            // Only the x and y offsets are written; m43 keeps its value.
            transform.m41 = s->width;
            transform.m42 = s->height;
            return true;
        }
    } else if (keyPath == "transform.translation.x") {
        if (n) return transform.m41 = *n, true;
    } else if (keyPath == "transform.translation.y") {
        if (n) return transform.m42 = *n, true;
    } else if (keyPath == "backgroundColor") {
        // The colour is stored as given, so a state that had none now has one.
        if (auto* c = std::get_if<Color>(&value)) return backgroundColor = *c, true;
    }
    // Reached for an unknown path or for a value of the wrong kind; in both cases nothing has been
    // written.
    return false;
}

} // namespace platform
