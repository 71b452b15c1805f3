#include "platform/graphics/Geometry.h"

#include <gtest/gtest.h>

using platform::EdgeInsets;
using platform::Point;
using platform::Rect;

TEST(RectTest, ContainsItsMinimumEdgesButNotItsMaximumEdges) {
    const Rect button(155, 274, 165, 138);
    struct Case {
        Point point;
        bool inside;
    } cases[] = {
        {{155, 274}, true},   {{319.9, 411.9}, true}, {{200, 300}, true},
        {{320, 300}, false},  {{200, 412}, false},    {{154.9, 300}, false},
        {{200, 273.9}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(button.contains(c.point), c.inside) << platform::describe(c.point);

    // A rect given with a negative size covers the same area.
    EXPECT_TRUE(Rect(320, 412, -165, -138).contains(Point{155, 274}));
    EXPECT_FALSE(Rect(320, 412, -165, -138).contains(Point{320, 412}));
}

TEST(RectTest, IntersectionAndUnion) {
    const Rect a(0, 0, 100, 50), b(60, 20, 100, 100);
    EXPECT_EQ(a.intersection(b), Rect(60, 20, 40, 30));
    EXPECT_TRUE(a.intersects(b));
    EXPECT_EQ(a.unionWith(b), Rect(0, 0, 160, 120));

    // Rects that only share an edge have no common area.
    const Rect touching(100, 0, 10, 10);
    EXPECT_TRUE(a.intersection(touching).isEmpty());
    EXPECT_FALSE(a.intersects(touching));
    // An empty rect adds nothing to a union, wherever it is.
    EXPECT_EQ(a.unionWith(Rect(500, 500, 0, 0)), a);

    EXPECT_TRUE(a.contains(Rect(10, 10, 90, 40)));
    EXPECT_FALSE(a.contains(b));
}

TEST(RectTest, InsetOffsetAndIntegral) {
    const Rect r(10, 20, 100, 40);
    EXPECT_EQ(r.insetBy(2, 3), Rect(12, 23, 96, 34));
    EXPECT_EQ(r.insetBy(-1, -1), Rect(9, 19, 102, 42));
    EXPECT_TRUE(r.insetBy(60, 0).isEmpty());  // insets larger than the rect leave nothing
    EXPECT_EQ(r.inset(EdgeInsets{1, 2, 3, 4}), Rect(12, 21, 94, 36));
    EXPECT_EQ(r.offsetBy(5, -5), Rect(15, 15, 100, 40));
    EXPECT_EQ(Rect(0.5, 1.25, 10, 10).integral(), Rect(0, 1, 11, 11));
    EXPECT_EQ(Rect(2, 3, 4, 5).integral(), Rect(2, 3, 4, 5));
    EXPECT_EQ(r.center(), (Point{60, 40}));
}
