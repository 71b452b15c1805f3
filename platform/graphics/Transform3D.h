#pragma once
// A 4x4 transform for layers, applied to row vectors: [x y z 1]·M. The fields are named
// m<row><column>; m34 is the perspective term (commonly -1/distance). `a.concat(b)` applies
// a first, then b. The make/translate/scale/rotate helpers follow the layer conventions:
// `t.translated(...)` translates first and then applies t. A value; any thread may use it.

#include "platform/graphics/AffineTransform.h"

namespace platform {

struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static Transform3D identity() { return {}; }
    static Transform3D makeTranslation(double tx, double ty, double tz);
    static Transform3D makeScale(double sx, double sy, double sz);
    // Rotation by `angle` radians about the axis (x, y, z); a zero axis gives the identity.
    static Transform3D makeRotation(double angle, double x, double y, double z);
    // The affine transform embedded in the x/y plane.
    static Transform3D makeAffine(const AffineTransform& t);

    friend bool operator==(const Transform3D&, const Transform3D&) = default;
    bool isIdentity() const { return *this == Transform3D{}; }
    // Whether the transform keeps z = 0 points in the plane without perspective.
    bool isAffine() const;

    Transform3D concat(const Transform3D& then) const;
    Transform3D translated(double tx, double ty, double tz) const { return makeTranslation(tx, ty, tz).concat(*this); }
    Transform3D scaled(double sx, double sy, double sz) const { return makeScale(sx, sy, sz).concat(*this); }
    Transform3D rotated(double angle, double x, double y, double z) const { return makeRotation(angle, x, y, z).concat(*this); }
    // The inverse; the transform itself when it cannot be inverted.
    Transform3D inverted() const;

    // Maps a point of the z = 0 plane, dividing by w for perspective.
    Point apply(Point p) const;
    // The x/y part, ignoring z and perspective (exact when isAffine()).
    AffineTransform affine() const;
    // The affine transform that agrees with the projection at the centre of `rect` and at the
    // middles of its right and bottom edges: how a perspective transform of a layer with those
    // bounds is drawn with a 2-D context (a flip about the y axis narrows the layer evenly).
    AffineTransform affineApproximation(const Rect& rect) const;

    // Component-wise blend; t = 0 gives `from`, 1 gives `to`. Good enough for scales,
    // translations and small rotations, which is what the animations use.
    static Transform3D interpolate(const Transform3D& from, const Transform3D& to, double t);
};

} // namespace platform
