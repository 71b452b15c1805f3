/*
 * 4×4 transforms in row-vector form: a point is a row multiplied on the left, so the translation
 * sits in m41 to m43 and each factory starts from Transform3D{}, which serves as the identity.
 * concat chains two transforms, inverted undoes one by Gauss-Jordan elimination, and apply maps a
 * 2D point with perspective division. affine and affineApproximation reduce a transform to 2D, the
 * latter by sampling it around a rect; interpolate blends the matrices element by element.
 */
#include "platform/graphics/Transform3D.h"

#include <array>
#include <cmath>
#include <utility>

namespace platform {
namespace {

using Matrix = std::array<std::array<double, 4>, 4>;

Matrix toMatrix(const Transform3D& t) {
    return {{{t.m11, t.m12, t.m13, t.m14},
             {t.m21, t.m22, t.m23, t.m24},
             {t.m31, t.m32, t.m33, t.m34},
             {t.m41, t.m42, t.m43, t.m44}}};
}

Transform3D fromMatrix(const Matrix& m) {
    return {m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
            m[2][0], m[2][1], m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]};
}

} // namespace

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz) {
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::makeRotation(double angle, double x, double y, double z) {
    double length = std::sqrt(x * x + y * y + z * z);
    // A zero-length axis gives the default identity transform.
    if (length == 0)
        return {};
    x /= length;
    y /= length;
    z /= length;
    // Axis-angle rotation in row-vector form, with k = 1 − cos, built from the axis after it has
    // been normalised to unit length.
    double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    Transform3D t;
    t.m11 = x * x * k + c;     t.m12 = x * y * k + z * s; t.m13 = x * z * k - y * s;
    t.m21 = x * y * k - z * s; t.m22 = y * y * k + c;     t.m23 = y * z * k + x * s;
    t.m31 = x * z * k + y * s; t.m32 = y * z * k - x * s; t.m33 = z * z * k + c;
    return t;
}

Transform3D Transform3D::makeAffine(const AffineTransform& a) {
    Transform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

bool Transform3D::isAffine() const {
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 &&
           m43 == 0 && m44 == 1;
}

Transform3D Transform3D::concat(const Transform3D& then) const {
    Matrix a = toMatrix(*this), b = toMatrix(then), r{};
    // The product this × then: with row vectors, this applies first. For example, translation (10,
    // 0, 0) concat scale (2, 2, 1) maps (1, 0) to (11, 0) and then to (22, 0).
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return fromMatrix(r);
}

Transform3D Transform3D::inverted() const {
    // Gauss-Jordan elimination with partial pivoting.
    Matrix m = toMatrix(*this), inverse = toMatrix(Transform3D{});
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(m[row][column]) > std::fabs(m[pivot][column]))
                pivot = row;
        // A pivot below 1e-12 means the matrix is treated as singular, and the transform is then
        // returned unchanged rather than inverted.
        if (std::fabs(m[pivot][column]) < 1e-12)
            return *this;
        // The same row swaps and operations are applied to both matrices, so the identity turns
        // into the inverse as m turns into the identity.
        std::swap(m[pivot], m[column]);
        std::swap(inverse[pivot], inverse[column]);
        double divisor = m[column][column];
        for (int j = 0; j < 4; ++j) {
            m[column][j] /= divisor;
            inverse[column][j] /= divisor;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == column)
                continue;
            double factor = m[row][column];
            for (int j = 0; j < 4; ++j) {
                m[row][j] -= factor * m[column][j];
                inverse[row][j] -= factor * inverse[column][j];
            }
        }
    }
    return fromMatrix(inverse);
}

Point Transform3D::apply(Point p) const {
    double x = p.x * m11 + p.y * m21 + m41;
    double y = p.x * m12 + p.y * m22 + m42;
    // z is taken as 0, so the third row never contributes. When w is 0 the division is skipped and
    // the undivided x and y are returned.
    double w = p.x * m14 + p.y * m24 + m44;
    if (w == 0)
        return {x, y};
    return {x / w, y / w};
}

AffineTransform Transform3D::affine() const {
    // Keeps only the 2D scale, shear and translation terms, dropping z and the perspective column.
    return {m11, m12, m21, m22, m41, m42};
}

AffineTransform Transform3D::affineApproximation(const Rect& rect) const {
    double halfWidth = rect.width() / 2, halfHeight = rect.height() / 2;
    // An empty width or height gives no span to sample across, so the plain affine part is used
    // instead.
    if (halfWidth == 0 || halfHeight == 0)
        return affine();
    Point centre = rect.center();
    Point c = apply(centre);
    // The images of the rect's centre, its right-edge midpoint and its bottom-edge midpoint give
    // the linear part as changes per point. The result is exact for affine transforms and a local
    // fit around the centre otherwise.
    Point right = apply(Point{rect.maxX(), centre.y});
    Point bottom = apply(Point{centre.x, rect.maxY()});
    AffineTransform t;
    t.a = (right.x - c.x) / halfWidth;
    t.b = (right.y - c.y) / halfWidth;
    t.c = (bottom.x - c.x) / halfHeight;
    t.d = (bottom.y - c.y) / halfHeight;
    // The translation is chosen so that the centre maps exactly to its transformed point.
    t.tx = c.x - t.a * centre.x - t.c * centre.y;
    t.ty = c.y - t.b * centre.x - t.d * centre.y;
    return t;
}

Transform3D Transform3D::interpolate(const Transform3D& from, const Transform3D& to, double t) {
    Matrix a = toMatrix(from), b = toMatrix(to), r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][j] + (b[i][j] - a[i][j]) * t;
    return fromMatrix(r);
}

} // namespace platform
