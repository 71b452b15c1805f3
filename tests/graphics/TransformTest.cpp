/*
 * Pins down the conventions of AffineTransform and Transform3D with worked points: a.concat(b)
 * applies a first, translated() applies its offset before the receiver, positive rotation turns +x
 * toward +y, and inverses undo their transforms. Transform3D is checked against AffineTransform
 * for rotations about z, then with a perspective term in m34, where affineApproximation must agree
 * with the true projection at the centre and at two edge midpoints of a rect.
 */
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Transform3D.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::AffineTransform;
using platform::Point;
using platform::Rect;
using platform::Transform3D;

namespace {

// 1e-9 allows only rounding error, so each expected point must be exact in principle.
void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << "y";
}

} // namespace

TEST(AffineTransformTest, ConcatAppliesTheReceiverFirst) {
    // (1, 1) scaled by 2 and 3 is (2, 3), then moved by (10, 20) is (12, 23).
    auto scaleThenMove = AffineTransform::scale(2, 3).concat(AffineTransform::translation(10, 20));
    expectNear(scaleThenMove.apply(Point{1, 1}), {12, 23});
    // (1, 1) moved is (11, 21), then scaled is (22, 63).
    auto moveThenScale = AffineTransform::translation(10, 20).concat(AffineTransform::scale(2, 3));
    expectNear(moveThenScale.apply(Point{1, 1}), {22, 63});
    // translated() moves first, then applies the receiver.
    expectNear(AffineTransform::scale(2, 3).translated(10, 20).apply(Point{1, 1}), {22, 63});
}

TEST(AffineTransformTest, RotationTurnsXTowardsYAndInverts) {
    auto quarter = AffineTransform::rotation(M_PI / 2);
    expectNear(quarter.apply(Point{1, 0}), {0, 1});
    auto t = AffineTransform::rotation(0.3).concat(AffineTransform::scale(2, 0.5)).concat(AffineTransform::translation(7, -4));
    // Undoing a rotate, scale and move chain must return the original point.
    expectNear(t.inverted().apply(t.apply(Point{3, 5})), {3, 5});
    EXPECT_FALSE(AffineTransform::scale(0, 1).isInvertible());
    // Transformed bounds: a 10 x 20 rect turned a quarter turn becomes 20 wide.
    EXPECT_EQ(AffineTransform::rotation(M_PI / 2).apply(Rect(0, 0, 10, 20)).size.width, 20);
}

TEST(Transform3DTest, RotationAboutZMatchesTheAffineRotation) {
    auto affine = AffineTransform::rotation(0.7).concat(AffineTransform::translation(5, 6));
    auto t3 = Transform3D::makeRotation(0.7, 0, 0, 1).concat(Transform3D::makeTranslation(5, 6, 0));
    EXPECT_TRUE(t3.isAffine());
    expectNear(t3.apply(Point{3, -2}), affine.apply(Point{3, -2}));
    // affine() takes the 2D part and makeAffine builds a 3D one from 2D; both must agree with the
    // original.
    expectNear(t3.affine().apply(Point{3, -2}), affine.apply(Point{3, -2}));
    expectNear(Transform3D::makeAffine(affine).apply(Point{1, 9}), affine.apply(Point{1, 9}));
}

TEST(Transform3DTest, ScaleHelpersAndInverse) {
    // The move comes before the scale, so (0, 0) goes to (10, 0) and then to (14, 0).
    auto t = Transform3D::makeScale(1.4, 1.4, 1).translated(10, 0, 0);
    // Translated first, then scaled.
    expectNear(t.apply(Point{0, 0}), {14, 0});
    auto inverse = t.inverted();
    expectNear(inverse.concat(t).apply(Point{8, 9}), {8, 9});
    EXPECT_TRUE(Transform3D::makeRotation(1, 0, 0, 0).isIdentity());  // no axis, no rotation
    // Halfway between scales 1 and 0.001 gives m11 = (1 + 0.001) / 2 = 0.5005, linear in the entry
    // for this pure scale.
    auto half = Transform3D::interpolate(Transform3D::identity(), Transform3D::makeScale(0.001, 0.001, 1), 0.5);
    EXPECT_NEAR(half.m11, 0.5005, 1e-12);
}

TEST(Transform3DTest, PerspectiveFlipNarrowsTheLayerEvenly) {
    // A layer 100 x 60 centred on the origin, turned 60 degrees about the y axis, seen with
    // perspective.
    Transform3D perspective;
    // Perspective with a viewing distance of 500 units.
    perspective.m34 = -1.0 / 500;
    auto flip = Transform3D::makeRotation(M_PI / 3, 0, 1, 0).concat(perspective);
    EXPECT_FALSE(flip.isAffine());

    Point right = flip.apply(Point{50, 0}), left = flip.apply(Point{-50, 0});
    // One edge comes nearer and grows, the other recedes: the projection is not symmetric.
    EXPECT_GT(std::fabs(right.x), 20.0);
    EXPECT_LT(std::fabs(right.x), 50.0);
    EXPECT_NE(std::fabs(right.x), std::fabs(left.x));

    // Must match the true projection exactly at the centre, the right-edge midpoint and the
    // bottom-edge midpoint.
    auto approximation = flip.affineApproximation(Rect(-50, -30, 100, 60));
    expectNear(approximation.apply(Point{0, 0}), flip.apply(Point{0, 0}));
    expectNear(approximation.apply(Point{50, 0}), right);
    expectNear(approximation.apply(Point{0, 30}), flip.apply(Point{0, 30}));
    EXPECT_NEAR(approximation.a, right.x / 50, 1e-12);
    // A point on the y axis keeps depth 0, so (0, 30) projects to itself and the y scale d is 1.
    EXPECT_NEAR(approximation.d, 1.0, 1e-12);
}
