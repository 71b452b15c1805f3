/*
 * Computes 2-D affine transforms held as six coefficients. These form the 3×3 matrix with rows (a,
 * b, 0), (c, d, 0) and (tx, ty, 1). concat multiplies this matrix by t, inverted uses the
 * determinant of the 2×2 part, and the Rect overload bounds the four transformed corners.
 */
#include "platform/graphics/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

AffineTransform AffineTransform::rotation(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c,        a * t.b + b * t.d,
            c * t.a + d * t.c,        c * t.b + d * t.d,
            tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    // A singular transform has no inverse, so it comes back unchanged.
    if (det == 0)
        return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
    Point corners[] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                       apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Point& p : corners) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // This is the axis-aligned bounding box. A 90° rotation of a 4×2 rect gives a 2×4 box.
    return {left, top, right - left, bottom - top};
}

} // namespace platform
