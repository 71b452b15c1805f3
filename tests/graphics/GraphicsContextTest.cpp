#include "platform/graphics/GraphicsContext.h"

#include "Pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::ArcDirection;
using platform::Color;
using platform::GraphicsContext;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Size;
using pixels::colorNear;
using pixels::render;

namespace {

const Color kRed = Color::rgba(1, 0, 0);
const Color kBlue = Color::rgba(0, 0, 1);
const Color kClear = Color::clear();

// The rounded-rect outline the bevelled icons clip to: down the left edge, then tangent arcs
// through each corner in turn.
void addTangentArcRoundedRect(GraphicsContext& context, const Rect& r, double radius) {
    context.moveTo({r.minX(), r.minY() + radius});
    context.addArcToPoint({r.minX(), r.maxY()}, {r.minX() + radius, r.maxY()}, radius);
    context.addArcToPoint({r.maxX(), r.maxY()}, {r.maxX(), r.maxY() - radius}, radius);
    context.addArcToPoint({r.maxX(), r.minY()}, {r.maxX() - radius, r.minY()}, radius);
    context.addArcToPoint({r.minX(), r.minY()}, {r.minX(), r.minY() + radius}, radius);
}

} // namespace

TEST(GraphicsContextTest, TangentArcsRoundEveryCornerOfARect) {
    const Rect box(10, 10, 80, 40);
    const double radius = 15;
    Image image = render({100, 60}, [&](GraphicsContext& c) {
        addTangentArcRoundedRect(c, box, radius);
        c.setFillColor(kRed);
        c.fillPath();
    });

    // Each corner: its arc's centre, and the diagonal direction out towards the corner.
    struct Corner {
        Point centre;
        double dx, dy;
    } corners[] = {
        {{25, 25}, -1, -1}, {{75, 25}, 1, -1}, {{25, 35}, -1, 1}, {{75, 35}, 1, 1},
    };
    for (const Corner& corner : corners) {
        auto along = [&](double distance) {
            double step = distance / std::sqrt(2.0);
            return image.pixelColor(static_cast<int>(corner.centre.x + corner.dx * step),
                                    static_cast<int>(corner.centre.y + corner.dy * step));
        };
        EXPECT_TRUE(colorNear(along(radius - 3), kRed)) << "inside the arc near " << platform::describe(corner.centre);
        EXPECT_TRUE(colorNear(along(radius + 3), kClear)) << "cut-off corner near " << platform::describe(corner.centre);
    }
    // Straight edges stay straight and filled up to the rect's edges.
    EXPECT_TRUE(colorNear(image.pixelColor(50, 10), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(50, 49), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(10, 30), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(89, 30), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(50, 9), kClear));
    EXPECT_TRUE(colorNear(image.pixelColor(90, 30), kClear));
}

TEST(GraphicsContextTest, TangentArcEndsOnTheSecondLeg) {
    struct Case {
        const char* name;
        Point start, corner, towards;
        double radius;
        Point end;
    } cases[] = {
        {"right angle, turning clockwise", {0, 0}, {50, 0}, {50, 50}, 20, {50, 20}},
        {"right angle, turning anticlockwise", {0, 0}, {50, 0}, {50, -50}, 20, {50, -20}},
        // 45 degrees between the legs: the tangent points lie 10 / tan(22.5°) from the corner.
        {"acute", {0, 0}, {100, 0}, {0, 100}, 10, {100 - 24.1421356 / std::sqrt(2.0), 24.1421356 / std::sqrt(2.0)}},
        {"straight on: no turn", {0, 0}, {50, 0}, {80, 0}, 20, {50, 0}},
        {"zero radius", {0, 0}, {50, 0}, {50, 50}, 0, {50, 0}},
    };
    for (const Case& c : cases) {
        GraphicsContext context(Size{10, 10});
        context.moveTo(c.start);
        context.addArcToPoint(c.corner, c.towards, c.radius);
        Point end = context.currentPoint();
        // cairo keeps path points in fixed point: 1/256 of a unit.
        EXPECT_NEAR(end.x, c.end.x, 0.005) << c.name;
        EXPECT_NEAR(end.y, c.end.y, 0.005) << c.name;
    }

    // Without a current point the path simply starts at the corner.
    GraphicsContext context(Size{10, 10});
    context.addArcToPoint({5, 6}, {9, 9}, 3);
    EXPECT_EQ(context.currentPoint(), (Point{5, 6}));
}

TEST(GraphicsContextTest, CentredArcsRunInTheGivenDirection) {
    struct Case {
        ArcDirection direction;
        Color bottomRight, topLeft, topRight;
    } cases[] = {
        // From 0 to π/2 with increasing angle: the quarter from the right to the bottom.
        {ArcDirection::IncreasingAngle, kRed, kClear, kClear},
        // The same angles the other way round: the other three quarters.
        {ArcDirection::DecreasingAngle, kClear, kRed, kRed},
    };
    for (const Case& c : cases) {
        Image image = render({100, 100}, [&](GraphicsContext& context) {
            context.moveTo({50, 50});
            context.addArc({50, 50}, 30, 0, M_PI / 2, c.direction);
            context.closePath();
            context.setFillColor(kRed);
            context.fillPath();
        });
        EXPECT_TRUE(colorNear(image.pixelColor(65, 65), c.bottomRight));
        EXPECT_TRUE(colorNear(image.pixelColor(35, 35), c.topLeft));
        EXPECT_TRUE(colorNear(image.pixelColor(65, 35), c.topRight));
    }
}

TEST(GraphicsContextTest, LinearGradientPaintsOnlyTheSidesAskedFor) {
    // Blue at y 20 to red at y 60, as the banners' shine is drawn.
    struct Case {
        const char* name;
        unsigned extension;
        Color beforeStart, afterEnd;
    } cases[] = {
        {"after end only", platform::GradientDrawsAfterEnd, kClear, kRed},
        {"both sides", platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd, kBlue, kRed},
        {"before start only", platform::GradientDrawsBeforeStart, kBlue, kClear},
        {"neither", platform::GradientExtendNone, kClear, kClear},
    };
    for (const Case& c : cases) {
        Image image = render({100, 100}, [&](GraphicsContext& context) {
            context.drawLinearGradient(kBlue, kRed, {50, 20}, {50, 60}, c.extension);
        });
        EXPECT_TRUE(colorNear(image.pixelColor(50, 10), c.beforeStart)) << c.name;
        EXPECT_TRUE(colorNear(image.pixelColor(5, 90), c.afterEnd)) << c.name;
        // Within the band the colours run from the start colour to the end colour.
        EXPECT_TRUE(colorNear(image.pixelColor(50, 20), kBlue, 0.05)) << c.name;
        EXPECT_TRUE(colorNear(image.pixelColor(50, 59), kRed, 0.05)) << c.name;
        Color middle = image.pixelColor(50, 40);
        EXPECT_NEAR(middle.red, 0.5, 0.05) << c.name;
        EXPECT_NEAR(middle.blue, 0.5, 0.05) << c.name;
    }
}

TEST(GraphicsContextTest, LinearGradientAlongADiagonalAndWithinTheClip) {
    Image image = render({100, 100}, [&](GraphicsContext& context) {
        context.clipToRect({0, 0, 100, 90});
        context.drawLinearGradient(kBlue, kRed, {50, 50}, {70, 70}, platform::GradientDrawsAfterEnd);
    });
    EXPECT_TRUE(colorNear(image.pixelColor(20, 20), kClear));   // before the start line
    EXPECT_TRUE(colorNear(image.pixelColor(70, 20), kClear));   // still before it (x + y < 100)
    EXPECT_TRUE(colorNear(image.pixelColor(85, 85), kRed));     // past the end
    EXPECT_TRUE(colorNear(image.pixelColor(60, 42), kBlue, 0.1));  // just past the start line
    EXPECT_TRUE(colorNear(image.pixelColor(85, 95), kClear));   // outside the clip

    // Coinciding points: past the end is everywhere.
    Image flat = render({20, 20}, [&](GraphicsContext& context) {
        context.drawLinearGradient(kBlue.withAlpha(0.0), kRed, {10, 0}, {10, 0}, platform::GradientDrawsAfterEnd);
    });
    EXPECT_TRUE(colorNear(flat.pixelColor(10, 0), kRed));
    EXPECT_TRUE(colorNear(flat.pixelColor(19, 19), kRed));
}

TEST(GraphicsContextTest, ClipLimitsDrawingUntilRestored) {
    Image image = render({100, 100}, [&](GraphicsContext& context) {
        context.save();
        context.addEllipseInRect({20, 20, 60, 60});
        context.clip();
        context.clipToRect({0, 0, 50, 100});  // clips intersect: the left half of the circle
        context.setFillColor(kRed);
        context.fillRect({0, 0, 100, 100});
        context.restore();
        context.setFillColor(kBlue);
        context.fillRect({90, 90, 10, 10});
    });
    EXPECT_TRUE(colorNear(image.pixelColor(35, 50), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(65, 50), kClear));  // right half of the circle
    EXPECT_TRUE(colorNear(image.pixelColor(22, 22), kClear));  // outside the circle
    EXPECT_TRUE(colorNear(image.pixelColor(95, 95), kBlue));   // the clip ended with restore
}

TEST(GraphicsContextTest, SaveAndRestoreCoverColoursWidthAlphaAndTransform) {
    GraphicsContext context(Size{50, 50}, 2.0);
    context.setFillColor(kRed);
    context.setStrokeColor(kBlue);
    context.setLineWidth(3);
    context.save();
    context.setFillColor(Color::white());
    context.setStrokeColor(Color::black());
    context.setLineWidth(0.5);
    context.setAlpha(0.2);
    context.translate(10, 5);
    context.scaleBy(2, 2);
    EXPECT_EQ(context.currentTransform(), (platform::AffineTransform{2, 0, 0, 2, 10, 5}));
    context.restore();
    EXPECT_EQ(context.fillColor(), kRed);
    EXPECT_EQ(context.strokeColor(), kBlue);
    EXPECT_EQ(context.lineWidth(), 3);
    EXPECT_EQ(context.alpha(), 1);
    EXPECT_TRUE(context.currentTransform().isIdentity());
    context.restore();  // one too many: ignored
    EXPECT_EQ(context.fillColor(), kRed);
}

TEST(GraphicsContextTest, RectFillsLeaveTheCurrentPathAlone) {
    Image image = render({40, 20}, [&](GraphicsContext& context) {
        context.addRect({0, 0, 10, 10});
        context.setFillColor(kBlue);
        context.fillRect({20, 0, 10, 10});
        context.setFillColor(kRed);
        context.fillPath();
    });
    EXPECT_TRUE(colorNear(image.pixelColor(5, 5), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(25, 5), kBlue));
}

TEST(GraphicsContextTest, StrokesFollowTheLineWidthInUserSpace) {
    Image image = render({40, 40}, [&](GraphicsContext& context) {
        context.setStrokeColor(kRed);
        context.setLineWidth(4);
        context.strokeRect({10, 10, 20, 20});
    });
    EXPECT_TRUE(colorNear(image.pixelColor(9, 20), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(11, 20), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(13, 20), kClear));
    EXPECT_TRUE(colorNear(image.pixelColor(20, 20), kClear));
}

TEST(GraphicsContextTest, AlphaAndTransparencyLayers) {
    Image image = render({60, 20}, [&](GraphicsContext& context) {
        context.setFillColor(kRed);
        context.setAlpha(0.5);
        context.fillRect({0, 0, 20, 20});
        context.setAlpha(1);
        // Two overlapping opaque rects made translucent together: the overlap is no darker.
        context.beginTransparencyLayer();
        context.setFillColor(kBlue);
        context.fillRect({20, 0, 30, 20});
        context.fillRect({30, 0, 30, 20});
        context.endTransparencyLayer(0.5);
    });
    EXPECT_NEAR(image.pixelColor(10, 10).alpha, 0.5, 0.01);
    EXPECT_NEAR(image.pixelColor(25, 10).alpha, 0.5, 0.01);
    EXPECT_NEAR(image.pixelColor(40, 10).alpha, 0.5, 0.01);
    EXPECT_NEAR(image.pixelColor(55, 10).alpha, 0.5, 0.01);
}

TEST(GraphicsContextTest, ImagesDrawAtTheirPointSizeOrScaledIntoARect) {
    // 2 x 2 pixels at scale 2, one point square: a red column and a blue one.
    Image twoPixels = render({1, 1}, [&](GraphicsContext& c) {
        c.setFillColor(kRed);
        c.fillRect({0, 0, 0.5, 1});
        c.setFillColor(kBlue);
        c.fillRect({0.5, 0, 0.5, 1});
    }, 2.0);
    ASSERT_EQ(twoPixels.pixelWidth(), 2);
    ASSERT_EQ(twoPixels.size(), (Size{1, 1}));

    Image image = render({100, 60}, [&](GraphicsContext& c) {
        c.drawImage(twoPixels, Rect{0, 0, 100, 50});
        c.setAlpha(0.5);
        c.drawImage(twoPixels, Point{10, 55});
    });
    EXPECT_TRUE(colorNear(image.pixelColor(5, 25), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(20, 25), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(80, 25), kBlue));
    EXPECT_GT(image.pixelColor(45, 25).red, image.pixelColor(55, 25).red);
    EXPECT_TRUE(colorNear(image.pixelColor(99, 0), kBlue));  // the edges do not fade out
    EXPECT_TRUE(colorNear(image.pixelColor(50, 52), kClear));
    // At a point, the image covers one point, at half alpha.
    EXPECT_NEAR(image.pixelColor(10, 55).alpha, 0.5, 0.02);
    EXPECT_TRUE(colorNear(image.pixelColor(11, 55), kClear));
    EXPECT_TRUE(colorNear(image.pixelColor(10, 56), kClear));
}

TEST(GraphicsContextTest, ScaleTwoDrawsInPointsWithTwiceThePixels) {
    GraphicsContext context(Size{30, 20}, 2.0);
    context.setFillColor(kRed);
    context.fillRect({5, 5, 10, 10});
    Image image = context.makeImage();
    EXPECT_EQ(image.pixelWidth(), 60);
    EXPECT_EQ(image.pixelHeight(), 40);
    EXPECT_EQ(image.size(), (Size{30, 20}));
    EXPECT_TRUE(colorNear(image.pixelColor(10, 10), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(29, 29), kRed));
    EXPECT_TRUE(colorNear(image.pixelColor(30, 30), kClear));
    // The snapshot does not change with later drawing.
    context.fillRect({0, 0, 30, 20});
    EXPECT_TRUE(colorNear(image.pixelColor(0, 0), kClear));
}

TEST(GraphicsContextTest, SnapshotKeepsWhatWasDrawnBeforeABrokenTransformAndAnEmptyContextHasOne) {
    // A non-finite or singular transform puts cairo's context in a lasting error state; what
    // was drawn before stays in the snapshot, at its full size.
    for (double broken : {std::numeric_limits<double>::infinity(), 0.0}) {
        SCOPED_TRACE(broken);
        GraphicsContext context(Size{20, 10}, 1.0);
        context.setFillColor(kRed);
        context.fillRect({0, 0, 10, 10});
        context.scaleBy(broken, broken);
        context.fillRect({0, 0, 20, 10});
        Image image = context.makeImage();
        ASSERT_EQ(image.pixelWidth(), 20);
        ASSERT_EQ(image.pixelHeight(), 10);
        EXPECT_TRUE(colorNear(image.pixelColor(5, 5), kRed));
        EXPECT_TRUE(colorNear(image.pixelColor(15, 5), kClear));
    }
    // No pixels at all: an empty image, and nothing copied from nowhere.
    GraphicsContext empty(Size{0, 0}, 1.0);
    EXPECT_EQ(empty.makeImage().pixelWidth(), 0);
}
